/*
 * Turns numbers, JSON values and input values into short display text. It covers saturating
 * conversions from double to 64-bit integers, saturating unsigned arithmetic,
 * four-significant-digit formatting, and character-aware counting, splitting and shortening of
 * UTF-8 text. JSON numbers are read from their stored text by json_finite, and the array, complex
 * and answer-line helpers all build on it, so a number whose text overflows a double counts as no
 * number at all. output_value_line tries the real, complex, numeric array and short text forms in
 * that order and returns nothing when none applies.
 */
#include "qo/figures/value_text.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "qo/runtime/floattext.h"
#include "qo/runtime/py.h"
#include "qo/runtime/pyfmt.h"
#include "qo/runtime/typed_input.h"
#include "qo/runtime/utf8.h"
#include "text_parts.h"

namespace qo::figures {

// NaN maps to 0 and values beyond either end clamp to that end. Values in range are truncated
// toward zero, so 2.9 gives 2 and -2.9 gives -2.
std::int64_t saturating_i64(double x) {
  if (std::isnan(x)) return 0;
  // 2^63 is exactly representable; anything at or above it saturates.
  if (x >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  // -2^63 is exact, so the equal case returns the same minimum the cast would give.
  if (x <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(x);
}

std::uint64_t saturating_u64(double x) {
  // NaN, zero and negatives give 0. The bound 2^64 is exact in a double, so anything at or above
  // it clamps to the maximum.
  if (std::isnan(x) || x <= 0) return 0;
  if (x >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(x);
}

// std::round sends halves away from zero, so 2.5 gives 3 and -2.5 gives -3; the result then clamps
// like saturating_i64.
std::int64_t round_half_away_i64(double x) { return saturating_i64(std::round(x)); }

std::uint64_t sat_add(std::uint64_t a, std::uint64_t b) {
  // Unsigned addition wraps modulo 2^64, and a wrapped sum is always smaller than a, which is how
  // overflow is detected.
  const std::uint64_t s = a + b;
  return s < a ? std::numeric_limits<std::uint64_t>::max() : s;
}

std::uint64_t sat_mul(std::uint64_t a, std::uint64_t b) {
  // The product overflows exactly when b exceeds max / a; a zero a skips the division and gives 0.
  if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a) return std::numeric_limits<std::uint64_t>::max();
  return a * b;
}

std::optional<double> json_finite(const Json& value) {
  if (!value.is_number()) return std::nullopt;
  // Parses the stored number text, so text beyond the double range such as 1e400 becomes infinite
  // and is rejected here.
  auto d = parse_decimal(value.number_text());
  if (!d || !std::isfinite(*d)) return std::nullopt;
  return d;
}

std::string count_text(std::uint64_t n) {
  char buf[24];
  // Twenty-four bytes hold the twenty digits of the largest 64-bit value.
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  return std::string(buf, r.ptr);
}

std::string sig4(double x) { return format_significant(4, x); }

std::optional<std::string> input_value_text(const InputValue& value) {
  // Only text, integers, floats, and JSON strings and booleans have a text form; JSON numbers,
  // null, arrays and objects give nothing.
  switch (value.kind()) {
    case InputValue::Kind::Text: return *value.as_text();
    case InputValue::Kind::Integer: return i64_to_text(*value.as_integer());
    case InputValue::Kind::Float: return float_repr(*value.as_float());
    case InputValue::Kind::Json: {
      const Json& j = *value.as_json();
      if (j.is_string()) return j.as_string();
      if (j.is_bool()) return std::string(j.as_bool() ? "true" : "false");
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::size_t text_chars(std::string_view text) { return utf8::count(text); }

std::vector<std::string_view> text_characters(std::string_view text) {
  std::vector<std::string_view> out;
  for (std::size_t i = 0; i < text.size();) {
    // Each slice spans one character, with its byte length taken from str_next_char, so multi-byte
    // characters stay whole.
    const std::size_t len = str_next_char(text, i);
    out.push_back(text.substr(i, len));
    i += len;
  }
  return out;
}

std::string joined(const std::vector<std::string>& items, std::string_view sep) {
  return text_parts::join(items, sep);
}

// Texts of at most n characters pass through. Longer ones keep n - 3 characters, drop white space
// at their end and add three dots. With n = 9, "hello big world" keeps "hello ", trims it to
// "hello" and gives "hello...". For n below 3 only the dots remain.
std::string shorten_label(std::string_view text, std::size_t n) {
  if (utf8::count(text) <= n) return std::string(text);
  const std::size_t keep = n >= 3 ? n - 3 : 0;
  // Byte offsets of the kept characters' ends, to trim white space from the right.
  std::vector<std::size_t> ends;
  std::vector<char32_t> cps;
  std::size_t i = 0;
  while (i < text.size() && cps.size() < keep) {
    cps.push_back(utf8::next(text, i));
    ends.push_back(i);
  }
  while (!cps.empty() && is_unicode_white_space(cps.back())) {
    cps.pop_back();
    ends.pop_back();
  }
  // ends.back() is the byte end of the last kept character, so the cut never splits a multi-byte
  // sequence.
  std::string out(text.substr(0, ends.empty() ? 0 : ends.back()));
  out += "...";
  return out;
}

// Any non-number or non-finite item rejects the whole array; an empty array gives an empty vector.
std::optional<std::vector<double>> json_numbers(const JsonArray& items) {
  std::vector<double> out;
  out.reserve(items.size());
  for (const Json& item : items) {
    auto d = json_finite(item);
    if (!d) return std::nullopt;
    out.push_back(*d);
  }
  return out;
}

std::optional<std::string> short_value_text(const Json& value) {
  // Strings of 1 to 48 characters are kept whole; empty or longer strings and every other type
  // give nothing.
  if (value.is_bool()) return std::string(value.as_bool() ? "yes" : "no");
  if (value.is_string()) {
    const std::size_t n = utf8::count(value.as_string());
    if (n >= 1 && n <= 48) return value.as_string();
  }
  return std::nullopt;
}

// Accepts an object with finite re and im members, ignoring any other members, or a plain finite
// number read as a real with zero imaginary part.
std::optional<std::pair<double, double>> complex_value(const Json& value) {
  if (value.is_object()) {
    const Json* re = value.get("re");
    const Json* im = value.get("im");
    if (!re || !im) return std::nullopt;
    auto r = json_finite(*re);
    auto m = json_finite(*im);
    if (!r || !m) return std::nullopt;
    return std::pair{*r, *m};
  }
  if (auto x = json_finite(value)) return std::pair{*x, 0.0};
  return std::nullopt;
}

std::string complex_text(double re, double im) {
  // A zero imaginary part shows only the real part. Otherwise the sign goes between the parts, so
  // (1.5, -2) gives 1.5 - 2i.
  if (im == 0) return sig4(re);
  return sig4(re) + (im < 0 ? " - " : " + ") + sig4(std::fabs(im)) + "i";
}

std::optional<std::string> output_value_line(const AnswerValue& v) {
  // An empty unit or "1" adds no suffix, and any other unit follows after a space. The complex and
  // short text lines never carry the unit.
  const std::string u = (v.unit.empty() || v.unit == "1") ? std::string() : " " + v.unit;
  // A finite number is tried first, so a plain number never reaches the complex path.
  if (auto x = json_finite(v.value)) return v.name + " = " + sig4(*x) + u;
  if (v.value.is_object()) {
    if (auto c = complex_value(v.value)) return v.name + " = " + complex_text(c->first, c->second);
  }
  if (v.value.is_array()) {
    const auto& items = v.value.items();
    // Only arrays of 1 to 400 finite numbers are summarized: the first four values, then ", ..."
    // when there are five or more. So [1, 2, 3, 4, 5] with name x and unit m gives x = [1, 2, 3,
    // 4, ...] m.
    if (!items.empty() && items.size() <= 400) {
      if (auto nums = json_numbers(items)) {
        std::string s = v.name + " = [";
        for (std::size_t k = 0; k < nums->size() && k < 4; ++k) {
          if (k) s += ", ";
          s += sig4((*nums)[k]);
        }
        if (nums->size() >= 5) s += ", ...";
        return s + "]" + u;
      }
    }
  }
  // The last fallback is yes or no for booleans, or a string of 1 to 48 characters.
  if (auto t = short_value_text(v.value)) return v.name + " = " + *t;
  return std::nullopt;
}

}  // namespace qo::figures
