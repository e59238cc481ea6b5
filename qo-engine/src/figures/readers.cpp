/*
 * Recognises three kinds of short typed text, and each reader returns nullopt unless the whole
 * text fits: a boolean formula with one to six variables and at least one operator, a list of up
 * to six distinct name-to-truth-value entries, and a number with an optional trailing unit. The
 * first two reject text over 400 bytes. The formula and list readers record byte offsets into the
 * text they were given, so callers can locate the variable or value there.
 */
#include "qo/figures/readers.h"

#include <cmath>

#include "qo/ask/input_lists.h"
#include "qo/runtime/floattext.h"
#include "qo/runtime/typed_input.h"
#include "qo/runtime/utf8.h"

namespace qo::figures {

namespace {

bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool ascii_alnum(char c) { return ascii_letter(c) || ascii_digit(c); }

// Folds case for ASCII A to Z only. Every other byte must match exactly, so non-ASCII letters
// never match across case.
bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Code points that count as operators when they appear as symbols. Word operators are matched
// separately in the formula reader.
bool is_operator_symbol(char32_t c) {
  switch (c) {
    case U'!': case U'&': case U'^': case U'|': case U'~': case U'\u00AC': case U'\u2192':
    case U'\u2194': case U'\u21D2': case U'\u21D4': case U'\u2227': case U'\u2228': case U'\u2295':
      return true;
    default:
      return false;
  }
}

}  // namespace

// Scans byte by byte. A word is an operator (case-insensitive), a true/false constant, or a
// variable, and each variable occurrence is recorded with its start and end offsets. For example,
// "a and not b" has 2 operators and occurrences a at (0, 1) and b at (10, 11).
std::optional<FormulaReading> read_boolean_formula(std::string_view text) {
  if (text.size() > 400) return std::nullopt;
  FormulaReading reading;
  std::size_t operators = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (ascii_letter(c) || c == '_') {
      const std::size_t start = i;
      while (i < text.size() && (ascii_alnum(text[i]) || text[i] == '_')) ++i;
      const std::string_view word = text.substr(start, i - start);
      static constexpr std::string_view kOps[] = {"or", "and", "not", "xor", "iff", "nor", "nand", "xnor", "implies"};
      bool op = false;
      for (auto k : kOps) op = op || iequals(word, k);
      if (op) {
        ++operators;
      } else if (!iequals(word, "true") && !iequals(word, "false")) {
        reading.occurrences.push_back({start, i, std::string(word)});
      }
      continue;
    }
    if (c == '0' || c == '1') {
      // 0 and 1 are constants only when they stand alone. "10", "1.5" or "1a" rejects the whole
      // text.
      const bool next_ok = i + 1 >= text.size() || !(text[i + 1] == '.' || ascii_alnum(text[i + 1]));
      if (!next_ok) return std::nullopt;
      ++i;
      continue;
    }
    // '-' and '=' are accepted only as the start of -> or =>. So "a = b" is not a formula.
    if (c == '-' || c == '=') {
      if (i + 1 < text.size() && text[i + 1] == '>') {
        ++operators;
        i += 2;
        continue;
      }
      return std::nullopt;
    }
    if (c == '<') {
      if (text.substr(i, 3) == "<->" || text.substr(i, 3) == "<=>") {
        ++operators;
        i += 3;
        continue;
      }
      return std::nullopt;
    }
    // Any other character is read as one UTF-8 code point. Parentheses and whitespace are skipped
    // without checking that they balance, and any unknown sign rejects the text.
    std::size_t j = i;
    const char32_t cp = utf8::next(text, j);
    if (cp == U'(' || cp == U')' || is_unicode_white_space(cp)) {
      i = j;
      continue;
    }
    if (is_operator_symbol(cp)) {
      ++operators;
      i = j;
      continue;
    }
    return std::nullopt;
  }
  // A lone name such as "x" has no operator and is not read as a formula.
  if (operators == 0) return std::nullopt;
  for (const auto& o : reading.occurrences) reading.variables.push_back(o.name);
  sort_strings(reading.variables);
  dedup_strings(reading.variables);
  // variables is sorted and deduplicated, while occurrences keeps every appearance. The limit of 6
  // applies to distinct names.
  if (reading.variables.empty() || reading.variables.size() > 6) return std::nullopt;
  return reading;
}

// Entries are separated by blanks, commas or semicolons. Each entry is a name, then ':' or '=',
// then a truth word, and the value's byte span is recorded. For example, "a=1, b: false" gives a
// with span (2, 3) and b with span (8, 13).
std::optional<std::vector<AssignmentEntry>> read_assignment_list(std::string_view text) {
  if (text.empty() || text.size() > 400) return std::nullopt;
  auto blank = [](char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; };
  std::vector<AssignmentEntry> entries;
  std::size_t i = 0;
  while (true) {
    while (i < text.size() && (blank(text[i]) || text[i] == ',' || text[i] == ';')) ++i;
    if (i >= text.size()) break;
    if (!(ascii_letter(text[i]) || text[i] == '_')) return std::nullopt;
    const std::size_t ns = i;
    while (i < text.size() && (ascii_alnum(text[i]) || text[i] == '_')) ++i;
    std::string name(text.substr(ns, i - ns));
    while (i < text.size() && blank(text[i])) ++i;
    if (i >= text.size() || (text[i] != ':' && text[i] != '=')) return std::nullopt;
    ++i;
    while (i < text.size() && blank(text[i])) ++i;
    // The value runs over letters and digits only. So "1x" or "truth" is read whole and then
    // rejected, rather than being cut short to an accepted prefix.
    const std::size_t vs = i;
    while (i < text.size() && ascii_alnum(text[i])) ++i;
    const std::string_view value = text.substr(vs, i - vs);
    bool ok = false;
    for (auto k : {"true", "false", "1", "0", "t", "f"}) ok = ok || iequals(value, k);
    if (!ok) return std::nullopt;
    // A repeated name or a seventh entry rejects the whole list.
    for (const auto& e : entries)
      if (e.name == name) return std::nullopt;
    if (entries.size() == 6) return std::nullopt;
    entries.push_back({std::move(name), vs, i});
    if (i >= text.size()) break;
  }
  if (entries.empty()) return std::nullopt;
  return entries;
}

// Reads an optional sign, then a run of digits and dots with at least one digit, then an exponent.
// The rest, trimmed, is the unit. For example, "−2.5e3 kg" gives -2500 and "kg".
std::optional<NumberAndUnit> read_number_and_unit(std::string_view raw) {
  // U+2212 MINUS SIGN reads as "-".
  std::string text;
  const std::string_view trimmed = trim_unicode_white_space(raw);
  for (std::size_t k = 0; k < trimmed.size(); ++k) {
    if (trimmed.substr(k, 3) == "\xE2\x88\x92") {
      text += '-';
      k += 2;
    } else {
      text += trimmed[k];
    }
  }
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const std::size_t run_start = i;
  bool digit = false;
  // Dots are not counted here. parse_decimal receives the whole run and decides whether it is a
  // number.
  while (i < text.size() && (ascii_digit(text[i]) || text[i] == '.')) {
    digit = digit || ascii_digit(text[i]);
    ++i;
  }
  if (!digit) return std::nullopt;
  (void)run_start;
  // The exponent is taken only when a digit follows, so in "3e" or "3 eV" the e stays in the unit.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && ascii_digit(text[j])) {
      while (j < text.size() && ascii_digit(text[j])) ++j;
      i = j;
    }
  }
  std::string number = text.substr(0, i);
  if (!number.empty() && number[0] == '+') number.erase(0, 1);
  const auto value = parse_decimal(number);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  std::string unit(trim_unicode_white_space(std::string_view(text).substr(i)));
  // A unit starting with an operator sign or '(' means the text is arithmetic such as "2*3" or
  // "5-2", not a number with a unit.
  if (!unit.empty() && (unit[0] == '(' || unit[0] == '*' || unit[0] == '+' || unit[0] == '-' || unit[0] == '/' ||
                        unit[0] == '^'))
    return std::nullopt;
  return NumberAndUnit{*value, std::move(unit)};
}

}  // namespace qo::figures
