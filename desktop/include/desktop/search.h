// Capability search for the window: the question reader's ranking of a
// query, completed with the catalog's titles and topics, put in a fixed
// order, and kept in a one-entry cache so that a search box redrawn every
// frame with unchanged text does not rank again.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/data.h"
#include "qo/runtime/json.h"

namespace desktop {

// One capability offered to the user.
struct SearchHit {
  std::string key;
  std::string title;          // catalog title; else the caller's name; else the key
  std::string topic;          // first catalog topic listing the key; else the caller's topic
  std::string model_display;  // catalog display name of the model; else the model id
  std::string_view model_id;  // static id of the registered model (empty for an unknown id)
  float score = 0.0f;         // rank score; 0 when not ranked

  friend bool operator==(const SearchHit&, const SearchHit&) = default;
};

// The record of one capability: titles and topic from the catalog index,
// `name` and `topic` only where the catalog does not list the key.
SearchHit search_records(std::string_view model_id, std::string_view key, std::string_view name, float score,
                         std::string_view topic);
// The same against a given catalog (the embedded one above).
SearchHit search_records(const CatalogIndex& catalog, std::string_view model_id, std::string_view key,
                         std::string_view name, float score, std::string_view topic);

// The ranking behind the search: a query and a limit in, the hit list as
// JSON text out ([{"key","name","topic","score",...}, ...]).
using CapabilityRanking = std::function<std::string(std::string_view query, std::size_t limit)>;

// The registered model's own ranking (loads its pack first).
std::string rank_capabilities(std::string_view query, std::size_t limit);

// The hits of one ranking text: items without a text "key" skipped, scores
// that are not finite numbers read as 0; sorted by score (highest first),
// then model id, then key; at most `limit`. A text that is not a JSON list
// gives no hits.
std::vector<SearchHit> hits_from_ranking(std::string_view ranking_text, std::size_t limit);

// Score read from a JSON number text: 0 when it is not a finite number that
// single precision can hold.
float score_from_text(std::string_view number_text);

// The score of one item of a ranking text: its "score" number read as above;
// 0 when it has none.
float ranking_score(const qo::Json& item);

// One remembered search: its query (leading blanks removed), limit and hits.
// Thread-safe; the lock is held only to compare, copy and store.
class SearchCache {
 public:
  std::optional<std::vector<SearchHit>> find(std::string_view query, std::size_t limit) const;
  void store(std::string_view query, std::size_t limit, const std::vector<SearchHit>& hits);

 private:
  struct Entry {
    std::string query;
    std::size_t limit = 0;
    std::vector<SearchHit> hits;
  };
  mutable std::mutex mutex_;
  std::optional<Entry> entry_;
};

// The ranked hits for a query, best first, at most `limit`, through the
// process-wide cache. A query of white space only gives no hits and leaves
// the cache alone. Any thread.
std::vector<SearchHit> search_capabilities(std::string_view query, std::size_t limit);

// The same with a given cache and ranking (tests, benchmarks).
std::vector<SearchHit> search_capabilities(std::string_view query, std::size_t limit, SearchCache& cache,
                                           const CapabilityRanking& rank);

}  // namespace desktop
