// The catalog index: its strict reader and the once-read entries of the
// registered models.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "data_json.h"
#include "desktop/data.h"
#include "hp/data.h"
#include "hp/lib.h"

namespace desktop {
namespace {

using detail::FieldSet;
using detail::JsonCursor;

// Reads a topic with the fields name and caps. Each cap is a tuple of three strings: key, title
// and kind, in that order.
bool read_topic(JsonCursor& c, IndexTopic& topic) {
  enum { kName, kCaps };
  FieldSet fields{"name", "caps"};
  // The enum values index the FieldSet, so the two must list the fields in the same order.
  return detail::read_struct(c, "struct IndexTopic", fields, {kName, kCaps}, [&](int field) {
    if (field == kName) return c.read_string(topic.name);
    return detail::read_list(c, topic.caps, [&](IndexCapability& cap) {
      std::string* parts[] = {&cap.key, &cap.title, &cap.kind};
      return detail::read_tuple(c, 3, [&](std::size_t i) { return c.read_string(*parts[i]); });
    });
  });
}

// Follows the same pattern as read_topic over six fields, with the enum order matching the
// FieldSet.
bool read_model(JsonCursor& c, IndexModel& model) {
  enum { kId, kDisplay, kField, kSummary, kVersion, kTopics };
  FieldSet fields{"id", "display", "field", "summary", "version", "topics"};
  return detail::read_struct(c, "struct IndexModel", fields, {kId, kDisplay, kField, kSummary, kVersion, kTopics},
                             [&](int field) {
                               switch (field) {
                                 case kId: return c.read_string(model.id);
                                 case kDisplay: return c.read_string(model.display);
                                 case kField: return c.read_string(model.field);
                                 case kSummary: return c.read_string(model.summary);
                                 case kVersion: return c.read_string(model.version);
                                 case kTopics:
                                   return detail::read_list(c, model.topics, [&](IndexTopic& topic) {
                                     return read_topic(c, topic);
                                   });
                               }
                               // A field index outside the enum fails the read.
                               return false;
                             });
}

// Passes every registered model id to the reader. If the bundled index fails to read, the message
// goes to stderr and the process aborts.
const CatalogIndex& build_catalog_index() {
  std::vector<std::string_view> ids;
  for (const hp::ModelEntry& entry : hp::MODELS) ids.push_back(entry.model_id);
  auto read = read_catalog_index(hp::catalog_index_text(), ids);
  if (const std::string* error = std::get_if<std::string>(&read)) {
    const std::string message = catalog_failure_message(*error) + "\n";
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::abort();
  }
  // Never freed: every thread may hold the reference until the process ends.
  return *new CatalogIndex(std::move(std::get<CatalogIndex>(read)));
}

}  // namespace

// Reads the models in order and keeps only those with a listed id. Any read error, or text left
// after the sequence, returns the cursor's error text instead of a partial index.
std::variant<CatalogIndex, std::string> read_catalog_index(std::string_view text,
                                                           const std::vector<std::string_view>& model_ids) {
  JsonCursor c(text);
  CatalogIndex kept;
  const bool ok = detail::read_sequence(c, [&] {
    IndexModel model;
    if (!read_model(c, model)) return false;
    // Foreign entries are read as strictly as the kept ones, then dropped.
    if (std::find(model_ids.begin(), model_ids.end(), model.id) != model_ids.end()) {
      kept.push_back(std::move(model));
    }
    return true;
  });
  if (!ok || !c.finish()) return c.error_text();
  return kept;
}

std::string catalog_failure_message(std::string_view error) {
  return "the bundled index is valid: " + std::string(error);
}

// The first call may abort the process if the index does not read.
const CatalogIndex& load_catalog_index() {
  // A function-local static is the process-wide once-guard.
  static const CatalogIndex& index = build_catalog_index();
  return index;
}

// Returns the first model with that id, or null if none matches.
const IndexModel* find_index_model(const CatalogIndex& index, std::string_view model_id) {
  for (const IndexModel& model : index) {
    if (model.id == model_id) return &model;
  }
  return nullptr;
}

// Returns the first listing of the key, searching topics in order. Its pointers point into model.
std::optional<IndexListing> find_index_listing(const IndexModel& model, std::string_view key) {
  for (const IndexTopic& topic : model.topics)
    for (const IndexCapability& cap : topic.caps)
      if (cap.key == key) return IndexListing{&topic, &cap};
  return std::nullopt;
}

std::string window_title(const CatalogIndex& index, std::string_view model_id) {
  const IndexModel* model = find_index_model(index, model_id);
  // A model missing from the index gives the bare name alone.
  return model ? "Morvane " + model->display : "Morvane";
}

}  // namespace desktop
