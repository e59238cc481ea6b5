// Stated lists and stated numbers placed into a procedure's inputs.
#include <cmath>
#include <limits>

#include "qo/ask/form.h"
#include "qo/ask/stated.h"

namespace qo::ask {

namespace {

bool list_fits(const PackInput& input, const Json& list) {
  const int d = list_depth(list);
  // Vector inputs take depth 1, while matrix and edges inputs take depth 2. Other input types take
  // no list.
  if (input.type == "vector") return d == 1;
  return (input.type == "matrix" || input.type == "edges") && d == 2;
}

struct FoundList {
  std::size_t position;
  Json value;
};

// A run of at least three numbers separated by commas and "and", from j.
std::vector<std::size_t> number_run(const FormState& s, std::size_t j) {
  const Tokens& t = s.tokens;
  std::vector<std::size_t> run{j};
  if (!std::isfinite(t[j].value)) return run;
  // Each step needs a comma, an "and", or both before the next number, and "and" ends the run. "1,
  // 2, 3 and 4" gives four positions, while "and ," stops at once. The run stops at a used or
  // non-finite number and never exceeds 2000 items.
  for (;;) {
    std::size_t p = run.back() + 1;
    bool comma = false, and_word = false;
    if (p < t.size() && t[p].text == ",") {
      comma = true;
      ++p;
    }
    if (p < t.size() && t[p].lower == "and") {
      and_word = true;
      ++p;
      if (p < t.size() && t[p].text == ",") break;
    }
    if ((!comma && !and_word) || p >= t.size()) break;
    if (t[p].kind != Number || s.used[p] || !std::isfinite(t[p].value)) break;
    if (run.size() >= 2000) break;
    run.push_back(p);
    if (and_word) break;
  }
  return run;
}

}  // namespace

void read_stated_lists(FormState& s) {
  const Tokens& t = s.tokens;
  bool has_list_input = false;
  for (const PackInput& in : s.procedure.inputs) has_list_input = has_list_input || input_family(in) == InputFamily::List;
  std::size_t tuples = 0;
  // Counts lists written in parentheses. Two or more of them signal points written as pairs.
  for (const Token& tok : t) tuples += tok.kind == List && !tok.text.empty() && tok.text[0] == '(';

  std::vector<FoundList> found;
  for (std::size_t j = 0; j < t.size();) {
    if (s.used[j]) {
      ++j;
      continue;
    }
    if (t[j].kind == List) {
      if (t[j].text[0] == '(' && tuples >= 2) s.doubt.push_back("points written as pairs are read only by a documented form");
      if (auto list = read_number_text(t[j].text)) {
        found.push_back({j, std::move(*list)});
      } else {
        s.doubt.push_back("a list that is not a list of numbers");
      }
      // Every list token is consumed, even one that does not read as numbers.
      s.used[j] = 1;
      ++j;
      continue;
    }
    // Bare runs of numbers are gathered only when the procedure has a list input, and only runs of
    // three or more are taken.
    if (t[j].kind == Number && has_list_input) {
      const std::vector<std::size_t> run = number_run(s, j);
      if (run.size() >= 3) {
        Json list = Json::array();
        for (std::size_t p : run) {
          list.push(float_json(t[p].value));
          s.used[p] = 1;
        }
        found.push_back({j, std::move(list)});
        j = run.back() + 1;
        continue;
      }
    }
    ++j;
  }
  if (found.empty()) return;

  std::vector<const PackInput*> open;
  for (const PackInput& in : s.procedure.inputs)
    if (input_family(in) == InputFamily::List && !s.has(in.symbol)) open.push_back(&in);

  // With several lists and several open list inputs, each fitting pair is scored by the words
  // before the list against the input's words. The lists are placed only when greedy assignment
  // pairs every one of them.
  if (found.size() >= 2 && open.size() >= 2) {
    ScoreMatrix m = zero_matrix(found.size(), open.size());
    bool any = false;
    for (std::size_t c = 0; c < open.size(); ++c) {
      const WordSet words = input_word_set(*open[c]);
      for (std::size_t r = 0; r < found.size(); ++r) {
        if (!list_fits(*open[c], found[r].value)) continue;
        m[r][c] = match_score(context_words(t, t.size(), found[r].position, 0), words, s.index.idf);
        any = any || m[r][c] > 0.0f;
      }
    }
    const Assignment a = assign_greedy(m, 1.25f);
    if (a.pairs.size() == found.size() && a.open_rows.empty()) {
      for (const auto& [r, c] : a.pairs) s.assigned.insert_or_assign(open[c]->symbol, InputValue::json(found[r].value));
      return;
    }
    if (any) s.doubt.push_back("which list is which is not clear from the words before them");
  }
  // Fallback in stated order: k skips optional inputs that do not fit. A required input that does
  // not fit stops the skipping, so the list counts as unread and k stays put for later lists.
  std::size_t k = 0;
  for (FoundList& f : found) {
    while (k < open.size() && !list_fits(*open[k], f.value) && !open[k]->required) ++k;
    if (k >= open.size() || !list_fits(*open[k], f.value)) {
      s.unread += 1;
      continue;
    }
    s.assigned.insert_or_assign(open[k]->symbol, InputValue::json(std::move(f.value)));
    ++k;
  }
}

void read_stated_numbers(FormState& s) {
  const Tokens& t = s.tokens;
  const std::size_t n = t.size();
  struct Stated {
    std::size_t position;
    std::optional<UnitReading> unit;
    bool percent;
    bool plain;
    std::vector<ContextWord> context;
  };
  std::vector<Stated> numbers;
  for (std::size_t p = 0; p < n; ++p) {
    // Numbers already used and exponents after "^" are skipped.
    if (t[p].kind != Number || s.used[p] || (p > 0 && t[p - 1].text == "^")) continue;
    Stated st{p, join_tokens(t, n, p), p + 1 < n && t[p + 1].text == "%", false, {}};
    st.plain = !st.unit || st.unit->terms.dim.dimensionless();
    // Context words are taken while skipping the "%" or the unit tokens after the number.
    const std::size_t k = st.percent ? 1 : (st.unit ? st.unit->unit_tokens : 0);
    st.context = context_words(t, n, p, k);
    numbers.push_back(std::move(st));
  }
  std::vector<const PackInput*> open;
  std::vector<WordSet> open_words;
  for (const PackInput& in : s.procedure.inputs)
    if (input_family(in) == InputFamily::Numeric && !s.has(in.symbol)) {
      open.push_back(&in);
      open_words.push_back(input_word_set(in));
    }
  std::vector<WordSet> output_words;
  WordSet all_output_meanings;
  for (const PackOutput& o : s.procedure.outputs) {
    WordSet w = word_set(content_words(o.meaning));
    all_output_meanings.insert(w.begin(), w.end());
    for (std::string& part : split_normalized(lower_text(o.symbol), '_')) w.insert(std::move(part));
    output_words.push_back(std::move(w));
  }
  auto whole = [](double v) { return std::isfinite(v) && std::trunc(v) == v; };
  auto compatible = [&](const Stated& st, const PackInput& in) {
    // A number beyond the float range fits no input.
    if (!std::isfinite(t[st.position].value)) return false;
    if (const auto dim = dimensioned_kind(s.pack, in.kind)) {
      if (!st.unit || !(st.unit->terms.dim == *dim)) return false;
    } else if (!st.plain || (!st.percent && !pure_number_unit(st.unit))) {
      return false;
    }
    return in.type != "integer" || (whole(t[st.position].value) && !st.percent);
  };

  ScoreMatrix m = zero_matrix(numbers.size(), open.size());
  for (std::size_t r = 0; r < numbers.size(); ++r)
    for (std::size_t c = 0; c < open.size(); ++c)
      if (compatible(numbers[r], *open[c])) m[r][c] = match_score(numbers[r].context, open_words[c], s.index.idf);
  Assignment a = assign_greedy(m, 1.5f);

  std::vector<std::size_t> required_open;
  for (std::size_t c : a.open_columns)
    if (open[c]->required) required_open.push_back(c);
  // One leftover number and one leftover required input are paired anyway. This happens only when
  // no input scored with that number, the number fits as a plain value, the input's meaning has no
  // telling word, and the number's context does not resemble any output meaning.
  if (a.open_rows.size() == 1 && required_open.size() == 1) {
    const std::size_t r = a.open_rows[0], c = required_open[0];
    const Stated& st = numbers[r];
    const PackInput& in = *open[c];
    bool zero_row = true;
    for (float x : m[r]) zero_row = zero_row && x == 0.0f;
    bool fits = !dimensioned_kind(s.pack, in.kind) && st.plain && pure_number_unit(st.unit) &&
                std::isfinite(t[st.position].value) && (in.type != "integer" || whole(t[st.position].value));
    bool telling_words = false;
    for (const std::string& w : content_words(in.meaning))
      telling_words = telling_words || (!is_generic_data_word(w) && char_count(w) >= 2);
    if (zero_row && fits && !telling_words && !(match_score(st.context, all_output_meanings, s.index.idf) > 0.0f)) {
      a.pairs.emplace_back(r, c);
      a.open_rows.clear();
    }
  }
  s.unread += static_cast<unsigned>(a.open_rows.size());

  for (const auto& [r, c] : a.pairs) {
    const Stated& st = numbers[r];
    const PackInput& in = *open[c];
    const float own = match_score(st.context, open_words[c], s.index.idf);
    for (const WordSet& ow : output_words)
      if (match_score(st.context, ow, s.index.idf) > own) {
        s.doubt.push_back("the words before " + t[st.position].text + " describe a result, not " + in.symbol);
        break;
      }
    const double v = t[st.position].value;
    InputValue value = InputValue::floating(v);
    // Every pair reaching this branch has a unit. compatible requires one for dimensioned inputs,
    // and the fallback pairs only undimensioned inputs.
    if (dimensioned_kind(s.pack, in.kind)) {
      value = InputValue::text(t[st.position].text + " " + st.unit->unit_text);
    } else if (st.percent && lower_text(in.meaning).find("percent") == std::string::npos) {
      value = InputValue::floating(v / 100);
    } else if (in.type == "integer") {
      std::int64_t i = 0;
      // The value is clamped to the int64 range, and NaN becomes 0.
      if (v >= 9223372036854775807.0) {
        i = std::numeric_limits<std::int64_t>::max();
      } else if (v <= -9223372036854775808.0) {
        i = std::numeric_limits<std::int64_t>::min();
      } else if (!std::isnan(v)) {
        i = static_cast<std::int64_t>(v);
      }
      value = InputValue::integer(i);
    }
    s.assigned.insert_or_assign(in.symbol, std::move(value));
  }
}

}  // namespace qo::ask
