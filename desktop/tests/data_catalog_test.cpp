/*
 * Checks how the catalog index is read. The embedded index is loaded once, holds the registered
 * model, and is compared with the model document for titles, topic order, keys and per-topic
 * counts. Entries whose id is not registered are dropped, and repeated registered ids are kept in
 * order. The window title comes from the model's display name in the index. Malformed index text
 * is refused with a message that gives the fault with its line and column.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <variant>

#include "desktop/data.h"
#include "hp/data.h"
#include "hp/lib.h"
#include "qo/runtime/json.h"

namespace {

using desktop::CatalogIndex;

// The only model id the reader keeps; entries with any other id are dropped from the result.
const std::vector<std::string_view> kRegistered = {"human_physiology"};

// One index entry whose one topic holds one capability tuple [key, title, kind]. extra is spliced
// in just before "topics", so it must end with a comma.
std::string entry(const std::string& id, const std::string& extra = "") {
  return R"({"id":")" + id + R"(","display":"D","field":"F","summary":"S","version":"1",)" + extra +
         R"("topics":[{"name":"T","caps":[["k","Title","procedure"]]}]})";
}

// A JSON array of the given entries.
std::string array_of(std::initializer_list<std::string> entries) {
  std::string out = "[";
  for (const std::string& e : entries) {
    // A size above 1 means an entry already follows "[", so a comma is due.
    if (out.size() > 1) out += ',';
    out += e;
  }
  out += ']';
  return out;
}

// Returns "(read)" on success, so a case that expected an error fails with a visible mismatch.
std::string read_error(const std::string& text) {
  auto r = desktop::read_catalog_index(text, kRegistered);
  if (auto* e = std::get_if<std::string>(&r)) return *e;
  return "(read)";
}

TEST(CatalogIndex, TheEmbeddedIndexKeepsTheRegisteredModelWithItsSevenTopics) {
  const CatalogIndex& index = desktop::load_catalog_index();
  ASSERT_EQ(index.size(), 1u);
  const desktop::IndexModel* model = desktop::find_index_model(index, "human_physiology");
  // find_index_model returns a pointer into the index itself, here to its only element.
  ASSERT_EQ(model, &index[0]);
  EXPECT_EQ(model->display, "Human Physiology");
  EXPECT_EQ(model->field, "Life Sciences");
  EXPECT_EQ(model->version, "1.0.0");
  EXPECT_FALSE(model->summary.empty());
  // Per-topic capability counts, in index order; they add up to 96.
  const std::vector<std::pair<std::string, std::size_t>> expected = {
      {"Body composition", 5}, {"Body fluids", 6}, {"Cardiovascular", 26}, {"Metabolism", 8},
      {"Nerve and muscle", 12}, {"Renal", 12},     {"Respiratory", 27}};
  ASSERT_EQ(model->topics.size(), expected.size());
  std::size_t total = 0;
  const desktop::ModelDocument& doc = desktop::model_document(0);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(model->topics[i].name, expected[i].first);
    EXPECT_EQ(model->topics[i].caps.size(), expected[i].second) << expected[i].first;
    for (const desktop::IndexCapability& cap : model->topics[i].caps) {
      EXPECT_EQ(cap.kind, "procedure") << cap.key;
      // Each capability in the index has a document entry whose name equals the index title.
      const desktop::CapData* data = doc.cap(cap.key);
      ASSERT_NE(data, nullptr) << cap.key;
      EXPECT_EQ(cap.title, data->name) << cap.key;
      ++total;
    }
  }
  EXPECT_EQ(total, 96u);

  // Titles stand in alphabetical order (ignoring case) inside each topic, and
  // the topics and keys are those of the model document's own topic list.
  auto lower = [](std::string t) {
    // Casting to unsigned char keeps std::tolower defined for bytes above 127.
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
  };
  // Topic order and keys are compared with the raw "topics" list of the model document text.
  auto doc_json = qo::parse_json(hp::model_document_text());
  ASSERT_TRUE(std::holds_alternative<qo::Json>(doc_json));
  const qo::Json* doc_topics = std::get<qo::Json>(doc_json).get("topics");
  ASSERT_TRUE(doc_topics && doc_topics->is_array());
  ASSERT_EQ(doc_topics->items().size(), model->topics.size());
  for (std::size_t t = 0; t < model->topics.size(); ++t) {
    const auto& caps = model->topics[t].caps;
    for (std::size_t i = 1; i < caps.size(); ++i) {
      EXPECT_LE(lower(caps[i - 1].title), lower(caps[i].title)) << model->topics[t].name;
    }
    const qo::Json& doc_topic = doc_topics->items()[t];
    EXPECT_EQ(doc_topic.get("name")->as_string(), model->topics[t].name);
    const qo::JsonArray& keys = doc_topic.get("caps")->items();
    ASSERT_EQ(keys.size(), caps.size());
    for (std::size_t i = 0; i < caps.size(); ++i) EXPECT_EQ(keys[i].as_string(), caps[i].key);
  }
  const desktop::IndexCapability& first = model->topics[0].caps[0];
  EXPECT_EQ(first.key, "hp_hydrostatic_weighing");
  EXPECT_EQ(first.title, "Body density and fat by hydrostatic weighing");
  // A second call returns the same object, so the index is loaded once and kept.
  EXPECT_EQ(&desktop::load_catalog_index(), &index);
}

TEST(CatalogIndex, TheWindowTitleNamesTheModelOrFallsBackToTheProduct) {
  EXPECT_EQ(desktop::window_title(desktop::load_catalog_index(), "human_physiology"), "Morvane Human Physiology");
  // An empty index still gives a title: the product name alone, without a model display name.
  EXPECT_EQ(desktop::window_title(CatalogIndex{}, "human_physiology"), "Morvane");
  EXPECT_EQ(desktop::find_index_model(desktop::load_catalog_index(), "other"), nullptr);
}

TEST(CatalogIndex, ForeignEntriesAreDroppedAndRegisteredOnesKeptInOrder) {
  // An index with only foreign entries reads as an empty index, not as an error.
  auto all_foreign = desktop::read_catalog_index(array_of({entry("a"), entry("b")}), kRegistered);
  ASSERT_TRUE(std::holds_alternative<CatalogIndex>(all_foreign));
  EXPECT_TRUE(std::get<CatalogIndex>(all_foreign).empty());

  // An unknown "extra" member in an entry is read past. Two entries with the same registered id
  // are both kept as separate models.
  auto mixed = desktop::read_catalog_index(
      array_of({entry("a"), entry("human_physiology", R"("extra":{"x":[1]},)"), entry("human_physiology")}),
      kRegistered);
  ASSERT_TRUE(std::holds_alternative<CatalogIndex>(mixed));
  const CatalogIndex& kept = std::get<CatalogIndex>(mixed);
  ASSERT_EQ(kept.size(), 2u);  // not merged
  EXPECT_EQ(kept[0].topics[0].caps[0].title, "Title");
  // Whitespace around an empty array is allowed and gives an empty index.
  EXPECT_TRUE(std::get<CatalogIndex>(desktop::read_catalog_index(" [ ] \n", kRegistered)).empty());
}

struct BrokenCase {
  std::string text;
  std::string error;
};

class BrokenCatalogIndex : public ::testing::TestWithParam<BrokenCase> {};

// Every text here uses id "a", which would be dropped, so each entry is checked in full before
// foreign entries are filtered out.
TEST_P(BrokenCatalogIndex, IsRefusedEvenInAForeignEntry) {
  EXPECT_EQ(read_error(GetParam().text), GetParam().error) << GetParam().text;
}

// Each message gives the fault and a line and column. Capability tuples must have exactly three
// items, a repeated member is refused, the top level must be an array, and anything after it is
// refused ("[] []" at column 4).
INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenCatalogIndex,
    ::testing::Values(
        BrokenCase{R"([{"id":"a","display":"D","field":"F","version":"1","topics":[]}])",
                   "missing field `summary` at line 1 column 64"},
        BrokenCase{R"([{"id":"a","display":"D","field":"F","summary":"S","version":"1","topics":[{"name":"T","caps":[{"k":1}]}]}])",
                   "invalid type: map, expected a tuple of size 3 at line 1 column 96"},
        BrokenCase{R"([{"id":"a","display":"D","field":"F","summary":"S","version":"1","topics":[{"name":"T","caps":[["k","t"]]}]}])",
                   "invalid length 2, expected a tuple of size 3 at line 1 column 105"},
        BrokenCase{R"([{"id":"a","display":"D","field":"F","summary":"S","version":"1","topics":[{"name":"T","caps":[["k","t","p","q"]]}]}])",
                   "invalid length 4, expected a tuple of size 3 at line 1 column 113"},
        BrokenCase{R"([{"id":"a","id":"a"}])", "duplicate field `id` at line 1 column 17"},
        BrokenCase{R"([{"id":"a","display":"D","field":"F","summary":"S","version":"1","topics":[{"caps":[]}]}])",
                   "missing field `name` at line 1 column 87"},
        BrokenCase{R"({"id":"a"})", "invalid type: map, expected a sequence at line 1 column 1"},
        BrokenCase{R"([1])", "invalid type: integer `1`, expected struct IndexModel at line 1 column 2"},
        BrokenCase{R"([] [])", "trailing characters at line 1 column 4"}));

}  // namespace
