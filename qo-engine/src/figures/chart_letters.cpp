// Charts of texts made of letters: the shift of each letter between a text
// input and a text output, and the primary output over growing prefixes of
// one or two text inputs.
#include <unicode/uchar.h>

#include <cmath>

#include "qo/figures/axes.h"
#include "qo/figures/chart_kinds.h"
#include "qo/figures/charts.h"
#include "qo/figures/value_text.h"
#include "qo/runtime/py.h"
#include "qo/runtime/pyfmt.h"

namespace qo::figures {

namespace {

// Decodes one UTF-8 character given as its bytes. The lead byte keeps its low 5, 4 or 3 bits for a
// length of 2, 3 or 4 or more. Each following byte then adds its low 6 bits. For example, "é" is
// C3 A9, giving (0x03 << 6) | 0x29 = 0xE9. A lone byte of 0x80 or above becomes U+FFFD. The view
// must not be empty, because ch[0] is read unchecked.
char32_t decode(std::string_view ch) {
  const auto b0 = static_cast<unsigned char>(ch[0]);
  if (ch.size() == 1) return b0 < 0x80 ? b0 : 0xFFFD;
  char32_t cp = ch.size() == 2 ? (b0 & 0x1F) : ch.size() == 3 ? (b0 & 0x0F) : (b0 & 0x07);
  for (std::size_t k = 1; k < ch.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(ch[k]) & 0x3F);
  return cp;
}

// Concatenates the first n character views. An n past the end yields the whole text, and n of 0
// yields an empty string.
std::string first_chars(const std::vector<std::string_view>& chars, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n && i < chars.size(); ++i) out += chars[i];
  return out;
}

// Keeps only the bytes A–Z and a–z, so spaces, digits and every multi-byte UTF-8 letter are
// dropped. Positions in the shift chart count within this filtered string.
std::string ascii_letters(std::string_view s) {
  std::string out;
  for (char c : s)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) out += c;
  return out;
}

// Builds one axis label per prefix length: the prefix text, passed through shorten_left with a
// width of 6.
std::vector<std::string> prefix_labels(const std::vector<std::size_t>& lengths,
                                       const std::vector<std::string_view>& chars) {
  std::vector<std::string> out;
  for (std::size_t L : lengths) out.push_back(shorten_left(first_chars(chars, L), 6));
  return out;
}

}  // namespace

// Collects at most two text inputs, in the order of plan.entered. Each must have between 3 and 400
// characters, and every character must be a space or Unicode-alphabetic by ICU. An input that
// fails these checks is skipped, and the search goes on to later inputs.
std::vector<LetterTextInput> letter_text_inputs(const FigurePlan& plan) {
  std::vector<LetterTextInput> out;
  for (const auto& [name, value] : plan.entered) {
    // Checked before each entry, so a third qualifying input is never examined.
    if (out.size() == 2) break;
    const InputSpec* spec = input_spec(plan, name);
    if (!spec || spec->input_type != "text") continue;
    const std::optional<std::string> text = input_value_text(value);
    if (!text) continue;
    const std::vector<std::string_view> chars = text_characters(*text);
    if (chars.size() < 3 || chars.size() > 400) continue;
    bool letters = true;
    for (std::string_view ch : chars) {
      const char32_t cp = decode(ch);
      // Any other character, such as a digit, punctuation or a tab, rejects the whole input.
      if (cp != U' ' && !u_isUAlphabetic(static_cast<UChar32>(cp))) letters = false;
    }
    if (letters) out.push_back({name, *text});
  }
  return out;
}

// Picks up to k prefix lengths spread from 1 to n, always ending at n when n > 0. With k >= n,
// every length from 1 to n is returned, and n = 0 gives an empty list. With k <= 1, only the full
// length is returned.
std::vector<std::size_t> prefix_lengths(std::size_t n, std::size_t k) {
  std::vector<std::size_t> out;
  if (k >= n) {
    for (std::size_t L = 1; L <= n; ++L) out.push_back(L);
    return out;
  }
  if (k <= 1) return {n};
  for (std::size_t i = 0; i < k; ++i) {
    // Integer division spaces the lengths evenly. For example, n=10 and k=4 gives 1, 4 (9/3+1), 7
    // (18/3+1) and 10.
    const std::size_t L = i * (n - 1) / (k - 1) + 1;
    if (out.empty() || out.back() != L) out.push_back(L);
  }
  return out;
}

// Takes text inputs in entered order. It pairs one with the first string answer that has the same
// count of ASCII letters, and draws the shift at each position. If a text input's value cannot be
// read as text, the whole chart is abandoned instead of trying the next input.
std::optional<FigureBody> letter_shift_chart(const FigurePlan& plan) {
  for (const auto& [name, value] : plan.entered) {
    const InputSpec* spec = input_spec(plan, name);
    if (!spec || spec->input_type != "text") continue;
    const std::optional<std::string> text = input_value_text(value);
    if (!text) return std::nullopt;
    const std::string in = ascii_letters(*text);
    const std::size_t n = in.size();
    for (const AnswerValue& v : plan.values) {
      if (!v.value.is_string()) continue;
      const std::string out = ascii_letters(v.value.as_string());
      // Requires equal letter counts, with between 2 and 400 letters; otherwise the next answer is
      // tried.
      if (out.size() != n || n < 2 || n > 400) continue;
      std::vector<std::string> labels;
      BarGroup group{"", {}};
      // Only the first 40 positions get bars, and the caption says so when n > 40.
      for (std::size_t i = 0; i < n && i < 40; ++i) {
        labels.push_back(std::string{in[i], out[i]});
        // The shift is taken forward around the alphabet after ascii_upper on both letters. For
        // example, 'x' to 'b' gives 'B'-'X' = -22, which wraps to 4.
        int shift = ascii_upper(out[i]) - ascii_upper(in[i]);
        if (shift < 0) shift += 26;
        group.values.push_back(static_cast<double>(shift));
      }
      std::string body = bar_chart(labels, {group}, {}, "Letter (in, out)", "Shift in the alphabet", plan.summary);
      // An empty body from bar_chart means there is nothing to draw, so no figure is made.
      if (body.empty()) return std::nullopt;
      FigureBody fig;
      fig.title = "How far each letter of " + name + " moves";
      fig.body = std::move(body);
      fig.caption = "For each letter of " + name + " and the same position of " + v.name +
                    ": how many places along the alphabet (A to Z, wrapping round) it moved" +
                    (n > 40 ? " (first 40 letters)" : "") + ".";
      return fig;
    }
  }
  return std::nullopt;
}

// Plots the first curve against prefix lengths of one text input. The sampler's remaining samples,
// capped at 40, bound how many lengths are tried. The full-length point reuses the computed answer
// (base) instead of sampling again.
std::optional<FigureBody> prefix_chart(Sampler& sampler, const FigurePlan& plan, const LetterTextInput& input) {
  if (plan.curves.empty()) return std::nullopt;
  const Curve& curve = plan.curves.front();
  const std::vector<std::string_view> chars = text_characters(input.text);
  const std::size_t n = chars.size();
  const std::optional<double> base = curve_value(plan.values, curve);
  // Length is counted in characters from text_characters, not in ASCII letters.
  const std::vector<std::size_t> lengths = prefix_lengths(n, std::min<std::uint64_t>(sampler.samples_left(), 40));
  PlotSeries series;
  std::vector<std::optional<double>> present;
  for (std::size_t L : lengths) {
    const std::optional<double> v =
        L == n ? base
               : sampled_curve_value(sampler, inputs_with_text(plan.entered, input.name, first_chars(chars, L)), curve);
    // A prefix with no value keeps its x position but is flagged absent, with y set to 0.
    series.points.push_back({v.has_value(), static_cast<double>(L), v.value_or(0)});
    if (v) present.push_back(v);
  }
  // Needs at least three real values that differ from one another, plus the full-input value,
  // which becomes the marked point.
  if (present.size() < 3 || !values_vary(present) || !base) return std::nullopt;
  const std::string label = curve_axis_label(plan.values, curve);
  LineChart chart;
  chart.series.push_back(std::move(series));
  chart.x_lo = 1;
  chart.x_hi = static_cast<double>(n);
  chart.x_title = "Length of the prefix of " + input.name;
  chart.y_title = label;
  chart.mark = MarkedPoint{static_cast<double>(n), *base};
  chart.mark_label = "your full input";
  chart.note = plan.summary;
  chart.x_margins = true;
  std::optional<std::string> body = line_chart(chart);
  if (!body) return std::nullopt;
  FigureBody fig;
  fig.title = shorten_label(strip_unit_suffix(label), 50) + " for growing prefixes of " + input.name;
  fig.body = std::move(*body);
  fig.caption = capitalize_first(strip_unit_suffix(label)) + " for the first 1, 2, ... letters of " + input.name +
                "; the last point is your full input (" + curve_text(curve) + " = " + format_significant(4, *base) + ").";
  return fig;
}

// Builds a heat map of the first curve over prefix pairs of two text inputs. The grid side is
// floor(sqrt(samples_left)), so at least 9 samples are required. It is capped at 10, so at most
// 100 cells are made. For example, 50 samples left gives a side of 7 and up to 49 cells.
std::optional<FigureBody> prefix_grid(Sampler& sampler, const FigurePlan& plan, const LetterTextInput& first,
                                      const LetterTextInput& second) {
  if (plan.curves.empty()) return std::nullopt;
  const Curve& curve = plan.curves.front();
  const std::size_t s = static_cast<std::size_t>(std::floor(std::sqrt(static_cast<double>(sampler.samples_left()))));
  if (s < 3) return std::nullopt;
  const std::size_t k = std::min<std::size_t>(s, 10);
  const std::vector<std::string_view> pc = text_characters(first.text), qc = text_characters(second.text);
  const std::vector<std::size_t> rows = prefix_lengths(pc.size(), k), cols = prefix_lengths(qc.size(), k);
  const std::optional<double> base = curve_value(plan.values, curve);
  // Cells start as NaN, so a prefix pair with no value stays NaN in the map.
  NumberRows cells(rows.size(), std::vector<double>(cols.size(), std::nan("")));
  std::size_t finite = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (std::size_t j = 0; j < cols.size(); ++j) {
      std::optional<double> v;
      // Only the cell with both full lengths skips sampling and uses the computed answer.
      if (rows[i] == pc.size() && cols[j] == qc.size()) {
        v = base;
      } else {
        // Replaces both inputs: the first prefix goes into the entered inputs, then the second
        // prefix goes into that result.
        RequestInputs in = inputs_with_text(plan.entered, first.name, first_chars(pc, rows[i]));
        in = inputs_with_text(in, second.name, first_chars(qc, cols[j]));
        v = sampled_curve_value(sampler, in, curve);
      }
      if (v) cells[i][j] = *v;
      if (v && std::isfinite(*v)) ++finite;
    }
  }
  // At least four finite cells are needed to draw the map.
  if (finite < 4) return std::nullopt;
  const std::string label = curve_axis_label(plan.values, curve);
  FigureBody fig;
  fig.title = shorten_label(strip_unit_suffix(label), 50) + " for the prefixes of " + first.name + " and " + second.name;
  fig.body = heat_map_body(cells, prefix_labels(rows, pc), prefix_labels(cols, qc), plan.summary);
  fig.caption = "Each cell: " + sentence_case_label(strip_unit_suffix(label)) + " for the first letters of " +
                first.name + " (row, its last letters shown) and of " + second.name +
                " (column); the bottom-right cell is your full input.";
  return fig;
}

}  // namespace qo::figures
