/*
 * Reads a number typed as text in the manner of Python's float(). It trims Unicode white space,
 * takes one optional sign, and accepts inf, infinity and nan in any ASCII case. It drops
 * underscores that sit between two digits and leaves the decimal form itself to parse_decimal.
 * Trimming walks UTF-8 code points through utf8::next and runs before any other check, so
 * surrounding blanks of any kind are ignored.
 */
#include "qo/runtime/typed_input.h"

#include <limits>

#include "qo/runtime/floattext.h"
#include "qo/runtime/utf8.h"

namespace qo {

bool is_unicode_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string_view trim_unicode_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t next = begin;
    if (!is_unicode_white_space(utf8::next(text, next))) break;
    begin = next;
  }
  // end tracks the byte offset just past the last non-blank code point, so trailing blanks are
  // cut. Text made only of blanks yields an empty view.
  std::size_t end = begin;  // end of the last non-blank character
  for (std::size_t i = begin; i < text.size();) {
    if (!is_unicode_white_space(utf8::next(text, i))) end = i;
  }
  return text.substr(begin, end - begin);
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

std::optional<double> parse_float_text(std::string_view text) {
  std::string_view rest = trim_unicode_white_space(text);
  double sign = 1.0;
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    sign = rest.front() == '-' ? -1.0 : 1.0;
    rest.remove_prefix(1);
  }
  if (rest.empty()) return std::nullopt;

  const std::string lower = ascii_lower(rest);
  if (lower == "inf" || lower == "infinity") return sign * std::numeric_limits<double>::infinity();
  // A sign in front of nan is accepted and then ignored.
  if (lower == "nan") return std::numeric_limits<double>::quiet_NaN();

  std::string body;
  body.reserve(rest.size());
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const char c = rest[i];
    if (c == '_') {
      // An underscore must have a digit on each side: "1_000" is read, while "_1", "1_", "1__0"
      // and "1._5" are refused.
      if (i == 0 || i + 1 >= rest.size() || !is_digit(rest[i - 1]) || !is_digit(rest[i + 1])) return std::nullopt;
      continue;
    }
    body += c;
  }

  // parse_decimal checks the decimal form; only a second sign is left to refuse.
  if (body.empty() || body.front() == '+' || body.front() == '-') return std::nullopt;
  const std::optional<double> value = parse_decimal(body);
  if (!value) return std::nullopt;
  return sign * *value;
}

}  // namespace qo
