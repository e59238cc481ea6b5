// Words around stated values, their scores against inputs, and the greedy
// assignment of values to inputs.
#include <algorithm>
#include <cmath>

#include "qo/ask/words.h"

namespace qo::ask {

namespace {

// A number, a list, sentence punctuation, a comma or "and" ends the walk for context words, so
// context does not reach past them.
bool ends_walk(const Token& t) {
  if (t.kind == Number || t.kind == List) return true;
  if (t.kind == Punct)
    return t.text == "." || t.text == "?" || t.text == "!" || t.text == ";" || t.text == ",";
  return t.lower == "and";
}

// A hyphenated token gives one entry per piece, all at the same weight; stop-word pieces are
// dropped.
void take_word(const Token& t, float weight, std::vector<ContextWord>& out) {
  for (std::string& piece : split_normalized(without_char(t.lower, '\''), '-'))
    if (!is_stop_word(piece)) out.push_back({std::move(piece), weight});
}

}  // namespace

// Empty pieces between adjacent separators, or at either end, are skipped.
std::vector<std::string> split_normalized(std::string_view text, char separator) {
  std::vector<std::string> out;
  std::size_t a = 0;
  while (a <= text.size()) {
    std::size_t b = text.find(separator, a);
    if (b == std::string_view::npos) b = text.size();
    if (b > a) out.push_back(normalize_word(text.substr(a, b - a)));
    a = b + 1;
  }
  return out;
}

// Walks back from the value over up to 6 word tokens, weighting the nearest two at 1.0 and the
// rest at 0.8. It then walks forward from past the value and its unit_tokens unit tokens over up
// to 3, at 1.5 for the first and 0.5 after; other non-word tokens are passed over uncounted.
std::vector<ContextWord> context_words(const Tokens& tokens, std::size_t n, std::size_t index, std::size_t unit_tokens) {
  n = std::min(n, tokens.size());
  std::vector<ContextWord> out;
  std::size_t taken = 0;
  for (std::size_t i = index; i > 0 && taken < 6;) {
    const Token& t = tokens[--i];
    if (ends_walk(t)) break;
    if (t.kind != Word) continue;
    take_word(t, taken < 2 ? 1.0f : 0.8f, out);
    ++taken;
  }
  taken = 0;
  for (std::size_t i = index + unit_tokens + 1; i < n && taken < 3; ++i) {
    const Token& t = tokens[i];
    if (ends_walk(t)) break;
    if (t.kind != Word) continue;
    take_word(t, taken == 0 ? 1.5f : 0.5f, out);
    ++taken;
  }
  return out;
}

// Each distinct word counts once, at the weight of its first matching entry (backward entries,
// nearest first, come before forward ones). That weight is multiplied by its map weight floored at
// 0.5, or by 1 when the word is absent from the map. Example: weight 1.5 with map weight 0.2 gives
// 0.75.
float match_score(const std::vector<ContextWord>& context, const WordSet& words, const WeightMap& weights) {
  if (context.empty() || words.empty()) return 0.0f;
  float sum = 0.0f;
  WordSet counted;
  for (const ContextWord& c : context) {
    if (!words.count(c.word) || !counted.insert(c.word).second) continue;
    float factor = 1.0f;
    if (auto it = weights.find(c.word); it != weights.end()) factor = std::max(it->second, 0.5f);
    sum = sum + c.weight * factor;
  }
  return sum;
}

ScoreMatrix zero_matrix(std::size_t rows, std::size_t columns) {
  return ScoreMatrix(rows, std::vector<float>(columns, 0.0f));
}

// Each step takes the highest positive cell among rows and columns that are open and not unclear,
// the first in row-major order on ties. Its rivals are the highest other cells in its row and in
// its column, closed ones included.
Assignment assign_greedy(const ScoreMatrix& m, float margin) {
  const std::size_t rows = m.size(), cols = rows ? m[0].size() : 0;
  std::vector<std::uint8_t> row_open(rows, 1), col_open(cols, 1), row_unclear(rows, 0), col_unclear(cols, 0);
  Assignment out;
  for (std::size_t step = 0; step < rows + cols; ++step) {
    std::size_t br = rows, bc = cols;
    float best = 0.0f;
    for (std::size_t r = 0; r < rows; ++r) {
      if (!row_open[r] || row_unclear[r]) continue;
      for (std::size_t c = 0; c < cols; ++c) {
        if (!col_open[c] || col_unclear[c]) continue;
        if (m[r][c] > best) {
          best = m[r][c];
          br = r;
          bc = c;
        }
      }
    }
    if (br == rows) break;
    float row_rival = 0.0f, col_rival = 0.0f;
    for (std::size_t c = 0; c < cols; ++c)
      if (c != bc && m[br][c] > row_rival) row_rival = m[br][c];
    for (std::size_t r = 0; r < rows; ++r)
      if (r != br && m[r][bc] > col_rival) col_rival = m[r][bc];
    // Example: margin 1.5, best 3 and row rival 2.5 give 3 < 3.75, so the row is set aside as
    // unclear rather than paired. Each step pairs or sets aside at least one row or column, so
    // rows + cols steps suffice. Unclear rows and columns stay open and are reported as open.
    if (best < margin * row_rival) {
      row_unclear[br] = 1;
    } else if (best < margin * col_rival) {
      col_unclear[bc] = 1;
    } else {
      row_open[br] = 0;
      col_open[bc] = 0;
      out.pairs.emplace_back(br, bc);
    }
  }
  for (std::size_t r = 0; r < rows; ++r)
    if (row_open[r]) out.open_rows.push_back(r);
  for (std::size_t c = 0; c < cols; ++c)
    if (col_open[c]) out.open_columns.push_back(c);
  return out;
}

std::vector<std::string> phrase_words(std::string_view text) {
  std::string lower = lower_text(text);
  for (char& c : lower)
    if (c == '-' || c == '_') c = ' ';
  return question_word_parts(tokenize_question(lower));
}

WordSet word_set(const std::vector<std::string>& words) { return WordSet(words.begin(), words.end()); }

std::size_t overlap_count(const WordSet& a, const WordSet& b) {
  // Probes the larger set with each word of the smaller.
  const WordSet& small = a.size() <= b.size() ? a : b;
  const WordSet& large = a.size() <= b.size() ? b : a;
  std::size_t n = 0;
  for (const std::string& w : small) n += large.count(w);
  return n;
}

}  // namespace qo::ask
