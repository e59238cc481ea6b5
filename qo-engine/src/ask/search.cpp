// Capability search for the search box.
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "qo/ask/ask.h"
#include "qo/ask/index.h"
#include "qo/ask/ranking.h"
#include "qo/ask/tokens.h"
#include "qo/runtime/py.h"

namespace qo {

namespace {

// The query is cut to 200 characters and reads at most 12 words. Snippets are cut to 160
// characters.
constexpr std::size_t kSearchQueryChars = 200;
constexpr std::size_t kSearchWords = 12;
constexpr std::size_t kSnippetChars = 160;

// The snippet is the first capability text containing any query word, falling back to the formula.
// It is cut by code points, not bytes, so a multi-byte character is never split. A fixed suffix is
// appended when the text is cut.
std::string snippet_of(const ask::IndexedCapability& cap, const std::unordered_set<std::string>& words) {
  const std::string* text = nullptr;
  if (!words.empty())
    for (std::size_t i = 0; i < cap.texts.size() && !text; ++i)
      for (const std::string& w : cap.text_words[i])
        if (words.count(w)) {
          text = &cap.texts[i];
          break;
        }
  const std::string& chosen = text ? *text : cap.formula;
  const std::u32string chars = ask::decode(chosen);
  if (chars.size() <= kSnippetChars) return ask::encode(chars);
  return ask::encode(std::u32string_view(chars).substr(0, kSnippetChars)) + "\xE2\x80\xA6";
}

}  // namespace

// typing is true when the query is empty or does not end in white space. In that case the last
// word counts as still being typed: it is kept even if it is a stop word and is looked up with the
// last flag set.
std::string search_capability_index(const Pack& pack, std::string_view query, std::size_t limit) {
  using namespace ask;
  const auto index = question_index(pack);
  std::u32string q = decode(query);
  if (q.size() > kSearchQueryChars) q.resize(kSearchQueryChars);
  const bool typing = q.empty() || !is_white_space(q.back());
  const std::string qtext = encode(q);

  std::vector<std::string> typed;
  for (const Token& t : tokenize_question(qtext)) {
    if (t.kind != Word) continue;
    typed.push_back(without_char(t.lower, '\''));
    if (typed.size() >= kSearchWords) break;
  }
  std::vector<QueryWord> query_words;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    const std::string& w = typed[i];
    const bool last = i + 1 == typed.size() && typing;
    if (is_stop_word(w) && !last) continue;
    query_words.push_back(similar_words(index->vocabulary, normalize_word(w), last));
    // A hyphenated word also adds each part of two or more characters as its own query word. For
    // example, "x-ray" adds "x-ray" and "ray", but not "x".
    if (w.find('-') == std::string::npos) continue;
    std::size_t a = 0;
    while (a <= w.size()) {
      std::size_t b = w.find('-', a);
      if (b == std::string::npos) b = w.size();
      if (b - a >= 2) query_words.push_back(similar_words(index->vocabulary, normalize_word(std::string_view(w).substr(a, b - a)), false));
      a = b + 1;
    }
  }
  Ranking ranking = rank_capabilities(*index, query_words);
  // No ranked capability gives an empty JSON array.
  if (ranking.empty()) return "[]";

  const std::string ql = lower_text(trim_white(qtext));
  std::string ql_key = ql;
  for (char& c : ql_key)
    if (c == ' ') c = '_';
  const std::size_t ql_chars = char_count(ql);
  // Name words add 3 times the average of their best matching query-variant weight. For example,
  // two name words with weights 1 and 0 add 1.5. A query equal to the key, with spaces read as
  // underscores, adds 10. Otherwise a query of three or more characters found inside the name adds
  // 3.
  for (RankedCapability& r : ranking) {
    const IndexedCapability& cap = index->capabilities[r.position];
    const NameWords& nw = index->name_words[r.position];
    if (!nw.words.empty()) {
      float sum = 0.0f;
      for (const std::string& u : nw.words) {
        float best = 0.0f;
        for (const QueryWord& qw : query_words)
          for (const WordVariant& v : qw)
            if (v.text == u) best = std::max(best, v.weight);
        sum = sum + best;
      }
      r.score = r.score + 3.0f * sum / static_cast<float>(nw.words.size());
    }
    if (!ql.empty() && ql_key == lower_text(cap.key)) {
      r.score = r.score + 10.0f;
    } else if (ql_chars >= 3 && lower_text(cap.name).find(ql) != std::string::npos) {
      r.score = r.score + 3.0f;
    }
  }
  // Equal scores are ordered by key so the results have a fixed order.
  std::stable_sort(ranking.begin(), ranking.end(), [&index](const RankedCapability& a, const RankedCapability& b) {
    if (a.score != b.score) return a.score > b.score;
    return index->capabilities[a.position].key < index->capabilities[b.position].key;
  });
  std::unordered_set<std::string> snippet_words;
  for (const QueryWord& qw : query_words)
    for (const WordVariant& v : qw) snippet_words.insert(v.text);

  std::string out = "[";
  for (std::size_t i = 0; i < ranking.size() && i < limit; ++i) {
    const IndexedCapability& cap = index->capabilities[ranking[i].position];
    if (i) out += ',';
    out += "{\"key\":";
    write_json_string(out, cap.key);
    out += ",\"name\":";
    write_json_string(out, cap.name);
    out += ",\"kind\":";
    write_json_string(out, cap.kind);
    out += ",\"topic\":";
    write_json_string(out, cap.topic);
    out += ",\"score\":";
    // The score is rounded to three decimals before it is written.
    out += float_repr(std::round(static_cast<double>(ranking[i].score) * 1000.0) / 1000.0);
    out += ",\"snippet\":";
    write_json_string(out, snippet_of(cap, snippet_words));
    out += '}';
  }
  return out + "]";
}

}  // namespace qo
