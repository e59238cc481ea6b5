// Units after numbers, lists written as text, and closeness of read values.
#include "qo/ask/stated.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "qo/runtime/floattext.h"

namespace qo::ask {

namespace {

// kMaxListElements caps each array of a read list. kGlue lists the punctuation allowed inside a
// unit after its first token.
constexpr std::size_t kMaxListElements = 2000;
constexpr std::string_view kGlue = "/^*()%-";

bool glue_punct(const Token& t) {
  if (t.text == "\xC2\xB0") return true;  // degree sign
  return t.text.size() == 1 && kGlue.find(t.text[0]) != std::string_view::npos;
}

// A unit ending in one of these characters cannot be complete, so parsing waits for more tokens.
bool ends_open(const std::string& buffer) {
  if (buffer.empty()) return false;
  const char c = buffer.back();
  return c == '(' || c == '*' || c == '-' || c == '/' || c == '^';
}

// Shape limits of a read list; every leaf must be a finite number, so that a
// number beyond the float range never enters a reading as a list element.
bool list_shape_ok(int depth, const Json& value) {
  // Arrays may nest only while depth < 2, which allows three levels of nesting.
  if (!value.is_array() || value.items().size() > kMaxListElements) return false;
  for (const Json& e : value.items()) {
    if (e.is_number()) {
      const auto v = json_number_value(e);
      if (!v || !std::isfinite(*v)) return false;
    } else if (!(e.is_array() && depth < 2 && list_shape_ok(depth + 1, e))) {
      return false;
    }
  }
  return true;
}

// On success pos ends just past the closing bracket. Number characters are taken greedily and must
// parse as a finite decimal. A comma directly before the closing bracket is accepted.
std::optional<Json> read_list_text(const std::u32string& s, std::size_t end, std::size_t& pos, int depth) {
  if (pos >= end || s[pos] != '[' || depth > 3) return std::nullopt;
  ++pos;
  Json list = Json::array();
  for (;;) {
    while (pos < end && is_white_space(s[pos])) ++pos;
    if (pos >= end) return std::nullopt;
    if (s[pos] == ']') {
      ++pos;
      return list;
    }
    if (s[pos] == '[') {
      auto inner = read_list_text(s, end, pos, depth + 1);
      if (!inner) return std::nullopt;
      list.push(std::move(*inner));
    } else {
      const std::size_t a = pos;
      while (pos < end && ((s[pos] >= '0' && s[pos] <= '9') || s[pos] == '+' || s[pos] == '-' || s[pos] == '.' ||
                           s[pos] == 'e' || s[pos] == 'E'))
        ++pos;
      const auto v = parse_decimal(encode(std::u32string_view(s).substr(a, pos - a)));
      if (!v || !std::isfinite(*v)) return std::nullopt;
      list.push(float_json(*v));
    }
    if (list.items().size() > kMaxListElements) return std::nullopt;
    while (pos < end && is_white_space(s[pos])) ++pos;
    if (pos >= end) return std::nullopt;
    if (s[pos] == ',') {
      ++pos;
      continue;
    }
    if (s[pos] == ']') {
      ++pos;
      return list;
    }
    return std::nullopt;
  }
}

}  // namespace

// The value is parsed from the number's own text.
std::optional<double> json_number_value(const Json& number) {
  if (!number.is_number()) return std::nullopt;
  return parse_decimal(number.number_text());
}

Json float_json(double x) { return Json::number(shortest_text(x)); }

// Closeness is relative to the larger magnitude, floored at 1e-300. With tolerance 1e-9, 1.0 and
// 1.0000000005 differ by 5e-10, which is within 1e-9, so they are close. Non-finite values are
// never close, not even to themselves.
bool numbers_close(double a, double b, double tolerance) {
  if (!std::isfinite(a) || !std::isfinite(b)) return false;
  const double scale = std::max({std::fabs(a), std::fabs(b), 1e-300});
  return std::fabs(a - b) <= scale * tolerance;
}

// The longest run of up to seven following tokens that parses as a unit wins. The first token must
// be a word, "%" or the degree sign. Later tokens must not be spaced or lists, and any punctuation
// must be glue.
std::optional<UnitReading> join_tokens(const Tokens& tokens, std::size_t count, std::size_t index) {
  std::optional<UnitReading> best;
  std::string buffer;
  for (std::size_t k = 1; k <= 7 && index + k < count; ++k) {
    const Token& t = tokens[index + k];
    if (k == 1) {
      if (!(t.kind == Word || (t.kind == Punct && (t.text == "%" || t.text == "\xC2\xB0")))) break;
    } else {
      if (t.spaced || t.kind == List) break;
      if (t.kind == Punct && !glue_punct(t)) break;
    }
    buffer += t.text;
    if (ends_open(buffer)) continue;
    auto unit = parse_quantity(buffer);
    if (unit.ok()) best = UnitReading{buffer, k, *unit};
  }
  return best;
}

// Parentheses around the whole text become brackets, so "(1, 2)" is read as a list. Text that
// parses as JSON but is not a valid list, such as "5", is rejected without the text fallback. The
// fallback must consume the whole text.
std::optional<Json> read_number_text(std::string_view text) {
  std::string t = trim_white(text);
  if (t.size() >= 2 && t.front() == '(' && t.back() == ')') {
    t.front() = '[';
    t.back() = ']';
  }
  auto parsed = parse_json(t);
  if (Json* j = std::get_if<Json>(&parsed)) {
    if (list_shape_ok(0, *j)) return std::move(*j);
    return std::nullopt;
  }
  const std::u32string s = decode(trim_white(t));
  std::size_t pos = 0;
  auto list = read_list_text(s, s.size(), pos, 0);
  if (!list || pos != s.size() || !list_shape_ok(0, *list)) return std::nullopt;
  return list;
}

// Numbers compare with a 1e-9 tolerance and arrays compare element by element. Any other pairing
// is not close.
bool values_close(const Json& a, const Json& b) {
  if (a.is_number() && b.is_number()) {
    const auto x = json_number_value(a), y = json_number_value(b);
    return x && y && numbers_close(*x, *y, 1e-9);
  }
  if (a.is_array() && b.is_array()) {
    if (a.items().size() != b.items().size()) return false;
    for (std::size_t i = 0; i < a.items().size(); ++i)
      if (!values_close(a.items()[i], b.items()[i])) return false;
    return true;
  }
  return false;
}

// Only first elements are followed, so [[1], [[2]]] has depth 2 and an empty list has depth 1.
int list_depth(const Json& v) {
  if (!v.is_array()) return 0;
  if (v.items().empty() || !v.items()[0].is_array()) return 1;
  return 1 + list_depth(v.items()[0]);
}

}  // namespace qo::ask
