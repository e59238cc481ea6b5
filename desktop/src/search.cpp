// Capability search: ranking, catalog records, order and the one-entry cache.
#include "desktop/search.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

#include "desktop/app_state.h"
#include "hp/lib.h"
#include "json_members.h"
#include "qo/ask/ask.h"
#include "qo/runtime/floattext.h"
#include "qo/runtime/json.h"
#include "qo/runtime/typed_input.h"

namespace desktop {

namespace {

using detail::text_member;

// The query without its leading white space (trailing white space stays: it
// tells the ranking that the last word is complete).
std::string_view without_leading_blanks(std::string_view query) {
  // The trimmed core is a view into query, so its offset marks where the blanks end: "  ab "
  // becomes "ab ". Input that is all blank gives an empty view.
  const std::string_view core = qo::trim_unicode_white_space(query);
  if (core.empty()) return {};
  return query.substr(static_cast<std::size_t>(core.data() - query.data()));
}

SearchCache& process_search_cache() {
  // One cache for the process, built on first use and shared by every call of the two-argument
  // search_capabilities.
  static SearchCache cache;
  return cache;
}

}  // namespace

SearchHit search_records(std::string_view model_id, std::string_view key, std::string_view name, float score,
                         std::string_view topic) {
  return search_records(load_catalog_index(), model_id, key, name, score, topic);
}

SearchHit search_records(const CatalogIndex& catalog, std::string_view model_id, std::string_view key,
                         std::string_view name, float score, std::string_view topic) {
  SearchHit hit;
  hit.key = std::string(key);
  // model_id comes from the registered model, so an unregistered id leaves it empty while the
  // display name still shows the raw id.
  const hp::ModelEntry* model = registered_model(model_id);
  hit.model_id = model != nullptr ? model->model_id : std::string_view();
  hit.score = score;
  const IndexModel* entry = find_index_model(catalog, model_id);
  hit.model_display = entry != nullptr ? entry->display : std::string(model_id);
  if (entry != nullptr) {
    // A catalog listing wins for title and topic; otherwise the ranking's name (or the key when
    // the name is empty) and the ranking's topic are used.
    if (const std::optional<IndexListing> listed = find_index_listing(*entry, key)) {
      hit.title = listed->cap->title;
      hit.topic = listed->topic->name;
      return hit;
    }
  }
  hit.title = std::string(name.empty() ? key : name);
  hit.topic = std::string(topic);
  return hit;
}

std::string rank_capabilities(std::string_view query, std::size_t limit) {
  // Ranking runs over the first registered model's pack only; hits_from_ranking tags every hit
  // with hp::kModelId.
  const qo::Pack& pack = hp::MODELS[0].get_pack();
  return qo::search_capability_index(pack, query, limit);
}

float score_from_text(std::string_view number_text) {
  const std::optional<double> v = qo::parse_decimal(number_text);
  // Unparseable, infinite and out-of-float-range values score 0 rather than turning into infinity
  // in the cast.
  if (!v || !std::isfinite(*v) || std::fabs(*v) > std::numeric_limits<float>::max()) return 0.0f;
  return static_cast<float>(*v);
}

float ranking_score(const qo::Json& item) {
  const qo::Json* score = item.get("score");
  // A missing or non-numeric score counts as 0.
  return score != nullptr && score->is_number() ? score_from_text(score->number_text()) : 0.0f;
}

std::vector<SearchHit> hits_from_ranking(std::string_view ranking_text, std::size_t limit) {
  std::vector<SearchHit> hits;
  auto parsed = qo::parse_json(ranking_text);
  const qo::Json* list = std::get_if<qo::Json>(&parsed);
  // A ranking that does not parse, or is not a JSON array, gives no hits.
  if (list == nullptr || !list->is_array()) return hits;
  hits.reserve(list->items().size());
  for (const qo::Json& item : list->items()) {
    const std::string* key = text_member(item, "key");
    // Entries without a text key are dropped.
    if (key == nullptr) continue;
    hits.push_back(search_records(hp::kModelId, *key, detail::text_or_empty(item, "name"), ranking_score(item),
                                  detail::text_or_empty(item, "topic")));
  }
  // Highest score first; ties go by model id, then by key, so equal scores come out in a fixed
  // order.
  std::stable_sort(hits.begin(), hits.end(), [](const SearchHit& a, const SearchHit& b) {
    if (a.score > b.score) return true;
    if (a.score < b.score) return false;
    if (a.model_id != b.model_id) return a.model_id < b.model_id;
    return a.key < b.key;
  });
  // The cut comes after sorting, so the limit keeps the best-scored hits.
  if (hits.size() > limit) hits.resize(limit);
  return hits;
}

std::optional<std::vector<SearchHit>> SearchCache::find(std::string_view query, std::size_t limit) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // A hit needs both the same query and the same limit; the hits are returned as a copy taken
  // under the lock.
  if (entry_ && entry_->limit == limit && entry_->query == query) return entry_->hits;
  return std::nullopt;
}

void SearchCache::store(std::string_view query, std::size_t limit, const std::vector<SearchHit>& hits) {
  Entry fresh{std::string(query), limit, hits};  // copied outside the lock
  std::lock_guard<std::mutex> lock(mutex_);
  // The single entry is replaced, so only the latest query and limit are remembered.
  entry_ = std::move(fresh);
}

std::vector<SearchHit> search_capabilities(std::string_view query, std::size_t limit, SearchCache& cache,
                                           const CapabilityRanking& rank) {
  // The trimmed query is also the cache key, so "  ab" and "ab" share one entry.
  const std::string_view q = without_leading_blanks(query);
  // An empty query reaches neither the cache nor the ranking.
  if (q.empty()) return {};
  if (auto cached = cache.find(q, limit)) return std::move(*cached);
  std::vector<SearchHit> hits = hits_from_ranking(rank(q, limit), limit);
  // Empty results are cached too.
  cache.store(q, limit, hits);
  return hits;
}

std::vector<SearchHit> search_capabilities(std::string_view query, std::size_t limit) {
  static const CapabilityRanking ranking = rank_capabilities;
  return search_capabilities(query, limit, process_search_cache(), ranking);
}

}  // namespace desktop
