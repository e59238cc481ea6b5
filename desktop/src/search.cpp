// Capability search: ranking, catalog records, order and the one-entry cache.
#include "desktop/search.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

#include "hp/lib.h"
#include "qo/ask/ask.h"
#include "qo/runtime/floattext.h"
#include "qo/runtime/json.h"
#include "qo/runtime/typed_input.h"

namespace desktop {

namespace {

std::string_view registered_id(std::string_view model_id) {
  for (const hp::ModelEntry& entry : hp::MODELS)
    if (entry.model_id == model_id) return entry.model_id;
  return {};
}

const std::string* text_member(const qo::Json& object, std::string_view name) {
  const qo::Json* v = object.get(name);
  return v != nullptr && v->is_string() ? &v->as_string() : nullptr;
}

// The query without its leading white space (trailing white space stays: it
// tells the ranking that the last word is complete).
std::string_view without_leading_blanks(std::string_view query) {
  const std::string_view core = qo::trim_unicode_white_space(query);
  if (core.empty()) return {};
  return query.substr(static_cast<std::size_t>(core.data() - query.data()));
}

SearchCache& process_search_cache() {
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
  hit.model_id = registered_id(model_id);
  hit.score = score;
  const IndexModel* entry = find_index_model(catalog, model_id);
  bool listed = false;
  if (entry != nullptr) {
    for (const IndexTopic& t : entry->topics) {
      for (const IndexCapability& cap : t.caps) {
        if (cap.key != key) continue;
        hit.title = cap.title;
        hit.topic = t.name;
        listed = true;
        break;
      }
      if (listed) break;
    }
    hit.model_display = entry->display;
  } else {
    hit.model_display = std::string(model_id);
  }
  if (!listed) {
    hit.title = std::string(name.empty() ? key : name);
    hit.topic = std::string(topic);
  }
  return hit;
}

std::string rank_capabilities(std::string_view query, std::size_t limit) {
  const qo::Pack& pack = hp::MODELS[0].get_pack();
  return qo::search_capability_index(pack, query, limit);
}

float score_from_text(std::string_view number_text) {
  const std::optional<double> v = qo::parse_decimal(number_text);
  if (!v || !std::isfinite(*v) || std::fabs(*v) > std::numeric_limits<float>::max()) return 0.0f;
  return static_cast<float>(*v);
}

std::vector<SearchHit> hits_from_ranking(std::string_view ranking_text, std::size_t limit) {
  std::vector<SearchHit> hits;
  auto parsed = qo::parse_json(ranking_text);
  const qo::Json* list = std::get_if<qo::Json>(&parsed);
  if (list == nullptr || !list->is_array()) return hits;
  hits.reserve(list->items().size());
  for (const qo::Json& item : list->items()) {
    const std::string* key = text_member(item, "key");
    if (key == nullptr) continue;
    const qo::Json* score = item.get("score");
    const float s = score != nullptr && score->is_number() ? score_from_text(score->number_text()) : 0.0f;
    const std::string* name = text_member(item, "name");
    const std::string* topic = text_member(item, "topic");
    hits.push_back(search_records(hp::kModelId, *key, name != nullptr ? *name : std::string_view(), s,
                                  topic != nullptr ? *topic : std::string_view()));
  }
  std::stable_sort(hits.begin(), hits.end(), [](const SearchHit& a, const SearchHit& b) {
    if (a.score > b.score) return true;
    if (a.score < b.score) return false;
    if (a.model_id != b.model_id) return a.model_id < b.model_id;
    return a.key < b.key;
  });
  if (hits.size() > limit) hits.resize(limit);
  return hits;
}

std::optional<std::vector<SearchHit>> SearchCache::find(std::string_view query, std::size_t limit) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (entry_ && entry_->limit == limit && entry_->query == query) return entry_->hits;
  return std::nullopt;
}

void SearchCache::store(std::string_view query, std::size_t limit, const std::vector<SearchHit>& hits) {
  Entry fresh{std::string(query), limit, hits};  // copied outside the lock
  std::lock_guard<std::mutex> lock(mutex_);
  entry_ = std::move(fresh);
}

std::vector<SearchHit> search_capabilities(std::string_view query, std::size_t limit, SearchCache& cache,
                                           const CapabilityRanking& rank) {
  const std::string_view q = without_leading_blanks(query);
  if (q.empty()) return {};
  if (auto cached = cache.find(q, limit)) return std::move(*cached);
  std::vector<SearchHit> hits = hits_from_ranking(rank(q, limit), limit);
  cache.store(q, limit, hits);
  return hits;
}

std::vector<SearchHit> search_capabilities(std::string_view query, std::size_t limit) {
  static const CapabilityRanking ranking = rank_capabilities;
  return search_capabilities(query, limit, process_search_cache(), ranking);
}

}  // namespace desktop
