// Label texts of the figures: shortening from the left, case of the first
// letter, unit suffixes, axis labels of outputs and labelled values.
// Lengths are in characters; case mapping is the runtime's (ICU, root locale).
#include <unicode/uchar.h>

#include <cstdint>
#include <vector>

#include "qo/figures/svg.h"
#include "qo/figures/value_text.h"
#include "qo/runtime/pyfmt.h"
#include "qo/runtime/pymethods.h"

namespace qo::figures {

namespace {

// The text through the runtime's str method `method` ("upper" or "lower").
std::string mapped_case(std::string_view text, std::string_view method) {
  // Empty text skips the runtime call. A failed call gives the text back unchanged.
  if (text.empty()) return {};
  PyResult r = py_call_method(py_new_str(text), method, {});
  if (!r.ok()) return std::string(text);
  return std::string(r.value().as_str());
}

// The code point at byte i (U+FFFD for a byte that starts no valid sequence).
char32_t code_point(std::string_view s, std::size_t i, std::size_t len) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (len == 1) return b0 < 0x80 ? b0 : 0xFFFD;
  char32_t cp = len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
  for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return cp;
}

bool is_space(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }

}  // namespace

// Uses the first value whose name matches the curve. It prefers that value's meaning, else the
// curve name, capitalised and cut to 48 characters. An entry adds its 1-based number, and a unit
// other than empty or "1" is appended: index 0 with unit "m" gives ", entry 1 (m)".
std::string curve_axis_label(const std::vector<AnswerValue>& values, const Curve& curve) {
  const AnswerValue* found = nullptr;
  for (const AnswerValue& v : values) {
    if (v.name == curve.name) {
      found = &v;
      break;
    }
  }
  const std::string& base = found && !found->meaning.empty() ? found->meaning : curve.name;
  std::string out = shorten_label(capitalize_first(base), 48);
  if (curve.is_entry()) {
    out += ", entry ";
    out += i64_to_text(static_cast<std::int64_t>(curve.index + 1));
  }
  if (found && !found->unit.empty() && found->unit != "1") {
    out += " (";
    out += found->unit;
    out += ")";
  }
  return out;
}

// Keeps the last n - 2 characters behind "..", for n characters in all. A 10-character
// "abcdefghij" with n = 6 skips 6 and gives "..ghij".
std::string shorten_left(std::string_view text, std::size_t n) {
  const std::size_t count = text_chars(text);
  if (count <= n) return std::string(text);
  std::size_t skip = count - (n >= 2 ? n - 2 : 0);
  std::size_t i = 0;
  while (skip-- > 0) i += str_next_char(text, i);
  std::string out = "..";
  out += text.substr(i);
  return out;
}

// Only the first code point is case-mapped; the rest is appended byte for byte, so the byte length
// can change.
std::string capitalize_first(std::string_view text) {
  if (text.empty()) return {};
  const std::size_t len = str_next_char(text, 0);
  std::string out = mapped_case(text.substr(0, len), "upper");
  out += text.substr(len);
  return out;
}

std::string lowercase_first(std::string_view first, std::string_view rest) {
  std::string out = mapped_case(first, "lower");
  out += rest;
  return out;
}

// Lowers the first letter only when the first word is in title form: one uppercase letter followed
// by lowercase letters, at least 2 characters long. Text that is empty or all white space comes
// back unchanged.
std::string sentence_case_label(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t len = str_next_char(text, i);
    if (!is_space(code_point(text, i, len))) break;
    i += len;
  }
  if (i >= text.size()) return std::string(text);
  // The first word runs from i to the next white space.
  std::size_t chars = 0;
  bool capitalised = true;
  for (std::size_t j = i; j < text.size();) {
    const std::size_t len = str_next_char(text, j);
    const char32_t c = code_point(text, j, len);
    if (is_space(c)) break;
    const bool fits = chars == 0 ? u_isupper(static_cast<UChar32>(c)) : u_islower(static_cast<UChar32>(c));
    if (!fits) capitalised = false;
    ++chars;
    j += len;
  }
  // "Flow rate" becomes "flow rate", while "NASA" (not all lowercase after the first) and "A" (one
  // character) are kept.
  if (!capitalised || chars < 2) return std::string(text);
  const std::size_t len0 = str_next_char(text, 0);
  return lowercase_first(text.substr(0, len0), text.substr(len0));
}

std::string strip_unit_suffix(std::string_view text) {
  // A suffix is cut only when the text ends in ')' and contains " (". "Speed (m/s)" gives "Speed";
  // "f(x)" is kept whole.
  if (text.empty() || text.back() != ')') return std::string(text);
  const std::size_t at = text.rfind(" (");
  if (at == std::string_view::npos) return std::string(text);
  return std::string(text.substr(0, at));
}

std::vector<std::string> labelled_values(const std::vector<std::string>& labels,
                                         const std::vector<std::optional<double>>& values, std::size_t from,
                                         std::size_t to) {
  std::vector<std::string> out;
  // Covers [from, to) clipped to the labels. An index past the values, or an empty value, reads
  // "no answer"; others use 4 significant digits.
  for (std::size_t i = from; i < to && i < labels.size(); ++i) {
    std::string line = labels[i];
    line += ": ";
    if (i < values.size() && values[i])
      line += format_significant(4, *values[i]);
    else
      line += "no answer";
    out.push_back(std::move(line));
  }
  return out;
}

}  // namespace qo::figures
