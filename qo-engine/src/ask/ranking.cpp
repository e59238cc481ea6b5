// Capability ranking and word similarity.
#include "qo/ask/ranking.h"

#include <algorithm>
#include <unordered_set>

#include "qo/ask/tokens.h"

namespace qo::ask {

namespace {

// similar_words keeps at most this many variants, the highest weights first.
constexpr std::size_t kMaxVariants = 40;
// Only the first 40 code points of each word are compared, which caps the distance table at 41 by
// 41 cells.
constexpr std::size_t kEditChars = 40;

// A word without an idf weighs 0, so its postings add nothing.
float idf_of(const QuestionIndex& index, const std::string& w) {
  auto it = index.idf.find(w);
  return it == index.idf.end() ? 0.0f : it->second;
}

// Levenshtein distance of a and b when it is at most m, else m + 1.
std::size_t bounded_distance(const std::u32string& a, const std::u32string& b, std::size_t m) {
  // The length difference is a lower bound on the distance: with lengths 3 and 6 and m = 1, the
  // result is 2 without filling the table.
  const std::size_t la = a.size(), lb = b.size();
  if ((la > lb ? la - lb : lb - la) > m) return m + 1;
  std::vector<std::size_t> row(la + 1), next(la + 1);
  for (std::size_t j = 0; j <= la; ++j) row[j] = j;
  for (std::size_t i = 1; i <= lb; ++i) {
    next[0] = i;
    // A row's smallest cell never falls in later rows, so once every cell of a row is above m, the
    // result can only be m + 1.
    bool within = next[0] <= m;
    for (std::size_t j = 1; j <= la; ++j) {
      const std::size_t sub = row[j - 1] + (a[j - 1] == b[i - 1] ? 0 : 1);
      next[j] = std::min({row[j] + 1, next[j - 1] + 1, sub});
      within = within || next[j] <= m;
    }
    if (!within) return m + 1;
    std::swap(row, next);
  }
  return row[la];
}

}  // namespace

// For each query word, a capability adds once its best product of field weight, variant weight and
// idf over that word's variants. Capabilities with total 0 are dropped. Each remaining one gets a
// bonus of 4 times the idf of its name words matched exactly, divided by name_weight. With name
// idfs 2.4 and 0.7 and only the first word matched, the bonus is 4 × 2.4 / 3.1 ≈ 3.1. Ties are
// ordered by key.
Ranking rank_capabilities(const QuestionIndex& index, const std::vector<QueryWord>& query) {
  const std::size_t n = index.capabilities.size();
  std::vector<float> total(n, 0.0f), best(n, 0.0f);
  std::vector<std::uint32_t> touched;
  std::unordered_set<std::string> exact;
  for (const QueryWord& q : query) {
    touched.clear();
    for (const WordVariant& v : q) {
      // Only variants of weight 1 or more, the word itself, count as exact hits for the name
      // bonus.
      if (v.weight >= 1.0f) exact.insert(v.text);
      auto it = index.postings.find(v.text);
      if (it == index.postings.end()) continue;
      const float i = idf_of(index, v.text);
      for (const auto& [c, weight] : it->second) {
        const float s = (weight * v.weight) * i;
        if (best[c] == 0.0f) touched.push_back(c);
        best[c] = std::max(best[c], s);
      }
    }
    // Each query word adds its best (variant, field) product once.
    for (std::uint32_t c : touched) {
      // best is reset here so the next query word starts from zero for each capability it touches.
      total[c] = total[c] + best[c];
      best[c] = 0.0f;
    }
  }
  Ranking out;
  for (std::size_t c = 0; c < n; ++c) {
    float t = total[c];
    if (!(t > 0.0f)) continue;
    const NameWords& nw = index.name_words[c];
    if (nw.name_weight > 0.0f) {
      float s = 0.0f;
      for (const std::string& w : nw.words)
        if (exact.count(w)) s = s + idf_of(index, w);
      t = t + 4.0f * s / nw.name_weight;
    }
    out.push_back({c, t});
  }
  std::stable_sort(out.begin(), out.end(), [&index](const RankedCapability& a, const RankedCapability& b) {
    if (a.score != b.score) return a.score > b.score;
    return index.capabilities[a.position].key < index.capabilities[b.position].key;
  });
  return out;
}

// Gives weight 1 to an exact match. A longer vocabulary word that starts with word gets 0.85 while
// typing and 0.7 otherwise. Failing that, a word within edit distance m gets 0.65 at distance 1
// and 0.5 at distance 2. n counts code points.
QueryWord similar_words(const std::vector<std::string>& vocabulary, std::string_view word, bool typing) {
  const std::u32string w = decode(word);
  const std::size_t n = w.size();
  const float p = typing ? 0.85f : 0.7f;
  // No typo tolerance below 4 code points, one edit for 4 to 6, two edits for 7 or more.
  const std::size_t m = n >= 7 ? 2 : (n >= 4 ? 1 : 0);
  const std::u32string wcut = w.substr(0, kEditChars);
  QueryWord out;
  for (const std::string& v : vocabulary) {
    if (v == word) {
      out.push_back({v, 1.0f});
      continue;
    }
    if (n <= 1) continue;
    if (v.size() > word.size() && v.compare(0, word.size(), word) == 0) {
      // A two-code-point word gets prefix variants only while typing. A prefix match is not also
      // checked by distance.
      if (n >= 3 || typing) out.push_back({v, p});
      continue;
    }
    if (m == 0) continue;
    const std::u32string vcut = decode(v).substr(0, kEditChars);
    const std::size_t d = bounded_distance(vcut, wcut, m);
    if (d <= m) out.push_back({v, d < 2 ? 0.65f : 0.5f});
  }
  std::stable_sort(out.begin(), out.end(), [](const WordVariant& a, const WordVariant& b) {
    if (a.weight != b.weight) return a.weight > b.weight;
    return a.text < b.text;
  });
  if (out.size() > kMaxVariants) out.resize(kMaxVariants);
  return out;
}

}  // namespace qo::ask
