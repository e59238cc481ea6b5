/*
 * Capability search is tested at each stage: building a hit from the catalog, parsing and ordering
 * the ranking's JSON text, and the SearchCache that spares repeated calls to the ranking.
 * FakeRanking stands in for the ranking function and records each query and limit that reaches it,
 * so a test can tell a cached answer from a fresh one. The cache tests call search_capabilities
 * with an explicit cache and ranking. The last test uses the two-argument form against the real
 * model and checks the hits against the loaded catalog index.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "desktop/data.h"
#include "desktop/search.h"
#include "hp/lib.h"

namespace {

using desktop::SearchCache;
using desktop::SearchHit;

// Keys in hit order, so orderings can be compared as plain string vectors.
std::vector<std::string> keys_of(const std::vector<SearchHit>& hits) {
  std::vector<std::string> keys;
  for (const SearchHit& h : hits) keys.push_back(h.key);
  return keys;
}

// A ranking that answers with a fixed text and remembers what it was asked.
struct FakeRanking {
  // The same JSON text is returned for every query, whatever was asked.
  std::string text;
  // Each query that reached the ranking, in call order; nothing is added while the cache answers.
  std::vector<std::string> queries;
  std::vector<std::size_t> limits;
  // The returned function captures this, so the FakeRanking must outlive the function, and every
  // call appends to its vectors.
  desktop::CapabilityRanking fn() {
    return [this](std::string_view q, std::size_t limit) {
      queries.emplace_back(q);
      limits.push_back(limit);
      return text;
    };
  }
};

// When the catalog lists the key under the model, the title and topic come from the catalog and
// the caller's are ignored. Otherwise the caller's name and topic are used, with the key as title
// when the name is empty. An unknown model is displayed by its own id and gets an empty model_id.
// The score passes through unchanged.
TEST(SearchRecords, TitleAndTopicComeFromTheCatalogElseFromTheCaller) {
  struct Case {
    const char* model;
    const char* key;
    const char* name;
    const char* topic;
    const char* title_out;
    const char* topic_out;
    const char* display_out;
    std::string_view model_out;
  };
  const Case cases[] = {
      // listed in the catalog: the caller's name and topic are ignored
      {"human_physiology", "hp_aa_gradient", "Other name", "Other topic",
       "Alveolar-arterial oxygen gradient, a/A ratio and P/F ratio", "Respiratory", "Human Physiology",
       hp::kModelId},
      // not listed: the caller's name and topic
      {"human_physiology", "hp_unlisted", "Given name", "Given topic", "Given name", "Given topic",
       "Human Physiology", hp::kModelId},
      // not listed and no name: the key
      {"human_physiology", "hp_unlisted", "", "", "hp_unlisted", "", "Human Physiology", hp::kModelId},
      // a model the catalog does not know: its id as display, no registered id
      {"other_model", "hp_aa_gradient", "Name", "T", "Name", "T", "other_model", {}},
  };
  for (const Case& c : cases) {
    const SearchHit hit = desktop::search_records(c.model, c.key, c.name, 2.5f, c.topic);
    EXPECT_EQ(hit.key, c.key);
    EXPECT_EQ(hit.title, c.title_out) << c.key;
    EXPECT_EQ(hit.topic, c.topic_out) << c.key;
    EXPECT_EQ(hit.model_display, c.display_out) << c.model;
    EXPECT_EQ(hit.model_id, c.model_out) << c.model;
    EXPECT_EQ(hit.score, 2.5f);
  }
}

// The lookup takes the first catalog entry with the model's id, then the first topic in order that
// lists the key. Key k is in Beta and Gamma, so Beta wins, and its empty catalog title beats the
// caller's "Name". The second entry with the same id is never reached, so y falls back to the key
// as title and the caller's topic.
TEST(SearchRecords, FirstTopicInCatalogOrderAndFirstEntryOfTheModel) {
  desktop::CatalogIndex catalog(2);
  catalog[0].id = "human_physiology";
  catalog[0].display = "First";
  catalog[0].topics = {{"Alpha", {{"a", "A title", "procedure"}}},
                       {"Beta", {{"k", "", "procedure"}, {"x", "X", "formula"}}},
                       {"Gamma", {{"k", "Later title", "procedure"}}}};
  catalog[1].id = "human_physiology";
  catalog[1].display = "Second";
  catalog[1].topics = {{"Delta", {{"y", "Y title", "procedure"}}}};

  const SearchHit k = desktop::search_records(catalog, hp::kModelId, "k", "Name", 0, "T");
  EXPECT_EQ(k.topic, "Beta");
  EXPECT_EQ(k.title, "");  // the catalog's own title, even when empty
  EXPECT_EQ(k.model_display, "First");
  // A later entry with the same id is not searched.
  const SearchHit y = desktop::search_records(catalog, hp::kModelId, "y", "", 0, "T");
  EXPECT_EQ(y.title, "y");
  EXPECT_EQ(y.topic, "T");
}

// Hits are sorted by score descending, then key ascending for equal scores, whatever the input
// order, so hp_aa_gradient precedes hp_bmi at 3.5.
TEST(SearchOrder, ScoreFirstThenKeyWhateverTheRankingOrder) {
  const std::string a = R"({"key":"hp_bmi","name":"n","topic":"t","score":3.5})";
  const std::string b = R"({"key":"hp_aa_gradient","name":"n","topic":"t","score":3.5})";
  const std::string c = R"({"key":"hp_zzz","name":"n","topic":"t","score":7.25})";
  const std::string d = R"({"key":"hp_low","score":0.001})";
  const std::vector<std::string> expected = {"hp_zzz", "hp_aa_gradient", "hp_bmi", "hp_low"};
  for (const std::string& text : {"[" + a + "," + b + "," + c + "," + d + "]",
                                  "[" + d + "," + b + "," + a + "," + c + "]",
                                  "[" + a + "," + d + "," + c + "," + b + "]"}) {
    const auto hits = desktop::hits_from_ranking(text, 60);
    EXPECT_EQ(keys_of(hits), expected) << text;
  }
  // The limit keeps the best after sorting.
  EXPECT_EQ(keys_of(desktop::hits_from_ranking("[" + d + "," + a + "," + c + "]", 2)),
            (std::vector<std::string>{"hp_zzz", "hp_bmi"}));
}

// Items that are not objects, or whose key is missing or not a string, are dropped. A score that
// is not a number, not finite, or beyond single precision becomes 0. So hp_bmi, hp_huge and hp_big
// tie at 0 and sort by key into hp_big, hp_bmi, hp_huge, between hp_ok at 1.25 and hp_fine at
// -0.5.
TEST(SearchOrder, MalformedItemsAndScoresAreAbsorbed) {
  const std::string text = R"([
    {"key":"hp_bmi","score":"9"},
    {"name":"no key","score":50},
    {"key":7,"score":40},
    "hp_not_an_object",
    {"key":"hp_huge","score":1e999},
    {"key":"hp_big","score":1e300},
    {"key":"hp_fine","score":-0.5,"name":"Fine","topic":"Top"},
    {"key":"hp_ok","score":1.25}
  ])";
  const auto hits = desktop::hits_from_ranking(text, 60);
  EXPECT_EQ(keys_of(hits), (std::vector<std::string>{"hp_ok", "hp_big", "hp_bmi", "hp_huge", "hp_fine"}));
  for (const SearchHit& h : hits) {
    if (h.key == "hp_ok") {
      EXPECT_EQ(h.score, 1.25f);
    }
    if (h.key == "hp_fine") {
      EXPECT_EQ(h.score, -0.5f);
      EXPECT_EQ(h.title, "Fine");
      EXPECT_EQ(h.topic, "Top");
    }
    // not a number, not finite, or beyond single precision: 0
    if (h.key == "hp_bmi" || h.key == "hp_huge" || h.key == "hp_big") {
      EXPECT_EQ(h.score, 0.0f) << h.key;
    }
  }
  // Text that is not a JSON array, including a lone object and null, yields no hits rather than an
  // error.
  for (const char* bad : {"", "not json", "{\"key\":\"hp_bmi\"}", "[", "null"})
    EXPECT_TRUE(desktop::hits_from_ranking(bad, 60).empty()) << bad;
}

// The cache is keyed on the query with its leading white space removed, no-break space U+00A0 and
// ideographic space U+3000 included, together with the limit. Five repeats and two padded variants
// therefore reach the ranking only once.
TEST(SearchCacheUse, RepeatedQueriesReuseTheHits) {
  SearchCache cache;
  FakeRanking rank{R"([{"key":"hp_bmi","score":2},{"key":"hp_aa_gradient","score":1}])", {}, {}};
  const auto fn = rank.fn();
  const auto first = desktop::search_capabilities("energy", 60, cache, fn);
  ASSERT_EQ(first.size(), 2u);
  for (int frame = 0; frame < 5; ++frame) EXPECT_EQ(desktop::search_capabilities("energy", 60, cache, fn), first);
  // Leading white space, also U+00A0 and U+3000, does not matter.
  EXPECT_EQ(desktop::search_capabilities("  energy", 60, cache, fn), first);
  EXPECT_EQ(desktop::search_capabilities("\xC2\xA0\xE3\x80\x80\tenergy", 60, cache, fn), first);
  EXPECT_EQ(rank.queries, std::vector<std::string>{"energy"});
  EXPECT_EQ(rank.limits, std::vector<std::size_t>{60});
}

// Trailing blanks stay in the key and the limit is part of it, so each new query-and-limit pair
// ranks. Only the exact repeat of "energy " with limit 6 is answered from the cache.
TEST(SearchCacheUse, TrailingBlanksAndAnotherLimitRankAgain) {
  SearchCache cache;
  FakeRanking rank{R"([{"key":"hp_bmi","score":2}])", {}, {}};
  const auto fn = rank.fn();
  desktop::search_capabilities("energy", 60, cache, fn);
  desktop::search_capabilities("energy ", 60, cache, fn);  // the last word is complete: a new query
  desktop::search_capabilities("energy ", 6, cache, fn);
  desktop::search_capabilities("energy ", 6, cache, fn);
  desktop::search_capabilities("energy", 6, cache, fn);
  EXPECT_EQ(rank.queries, (std::vector<std::string>{"energy", "energy ", "energy ", "energy"}));
  EXPECT_EQ(rank.limits, (std::vector<std::size_t>{60, 60, 6, 6}));
}

// A query made only of white space, including U+00A0, U+3000 and U+2003, returns nothing without
// calling the ranking. The earlier entry for "bmi" still answers afterwards, so the ranking is
// asked once in all.
TEST(SearchCacheUse, BlankQueriesGiveNothingAndLeaveTheCacheAlone) {
  SearchCache cache;
  FakeRanking rank{R"([{"key":"hp_bmi","score":2}])", {}, {}};
  const auto fn = rank.fn();
  const auto first = desktop::search_capabilities("bmi", 60, cache, fn);
  for (const char* blank : {"", "   ", "\t\n", "\xC2\xA0", "\xE3\x80\x80", " \xE2\x80\x83 "})
    EXPECT_TRUE(desktop::search_capabilities(blank, 60, cache, fn).empty()) << blank;
  EXPECT_EQ(desktop::search_capabilities("bmi", 60, cache, fn), first);
  EXPECT_EQ(rank.queries.size(), 1u);
}

// Four threads each run 200 searches over four queries on one cache, starting at different
// offsets. The ranking names its single hit after the query, so a hit handed over from another
// thread's query shows up as a wrong key.
TEST(SearchCacheUse, ThreadsSharingTheCacheEachGetTheirOwnQuerysHits) {
  SearchCache cache;
  // Each query ranks to one hit named after it.
  const desktop::CapabilityRanking rank = [](std::string_view q, std::size_t) {
    return R"([{"key":")" + std::string(q) + R"(","score":1}])";
  };
  const std::vector<std::string> queries = {"alpha", "beta", "gamma", "delta"};
  std::vector<int> wrong(queries.size(), 0);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < queries.size(); ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        const std::string& q = queries[(t + static_cast<std::size_t>(i)) % queries.size()];
        const auto hits = desktop::search_capabilities(q, 60, cache, rank);
        if (hits.size() != 1 || hits[0].key != q) ++wrong[t];
      }
    });
  for (std::thread& th : threads) th.join();
  for (int w : wrong) EXPECT_EQ(w, 0);
}

// The default ranking runs over the real model. Every hit must belong to it, have a positive
// score, come in non-increasing order of score, and carry the title and topic of the first catalog
// topic listing its key.
TEST(SearchCapabilities, RanksTheModelWithCatalogRecords) {
  const auto hits = desktop::search_capabilities("energy expenditure", 60);
  ASSERT_FALSE(hits.empty());
  EXPECT_LE(hits.size(), 60u);
  EXPECT_TRUE(std::any_of(hits.begin(), hits.end(), [](const SearchHit& h) { return h.key == "hp_met_energy"; }));
  const desktop::IndexModel* entry = desktop::find_index_model(desktop::load_catalog_index(), hp::kModelId);
  ASSERT_NE(entry, nullptr);
  for (std::size_t i = 0; i < hits.size(); ++i) {
    const SearchHit& h = hits[i];
    EXPECT_EQ(h.model_id, hp::kModelId);
    EXPECT_EQ(h.model_display, entry->display);
    EXPECT_GT(h.score, 0.0f) << h.key;
    if (i > 0) {
      EXPECT_GE(hits[i - 1].score, h.score);
    }
    // found stops at the first topic that lists the key, matching the first-topic rule of
    // search_records.
    bool found = false;
    for (const desktop::IndexTopic& t : entry->topics)
      for (const desktop::IndexCapability& cap : t.caps)
        if (!found && cap.key == h.key) {
          found = true;
          EXPECT_EQ(h.title, cap.title);
          EXPECT_EQ(h.topic, t.name);
        }
    EXPECT_TRUE(found) << h.key;
  }
  EXPECT_LE(desktop::search_capabilities("energy expenditure", 3).size(), 3u);
  // Ideographic space followed by a blank counts as blank, so the real ranking is not asked
  // either.
  EXPECT_TRUE(desktop::search_capabilities("\xE3\x80\x80 ", 60).empty());
}

}  // namespace
