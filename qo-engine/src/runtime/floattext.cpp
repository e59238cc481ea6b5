/*
 * Converts doubles to text with std::to_chars in shortest round-trip, fixed and exponent forms,
 * and splits the shortest form into its digit run and decimal exponent. It also parses decimal
 * text strictly. Non-finite values in the fixed and exponent forms fall back to the shortest form.
 * parse_decimal checks the whole text against a plain decimal grammar before converting it, and
 * only then hands it to from_chars or strtod.
 */
#include "qo/runtime/floattext.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace qo {

std::string shortest_text(double x) {
  // NaN gives "nan" whatever its sign bit, while infinities come out as inf or -inf.
  if (std::isnan(x)) return "nan";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, x);
  return std::string(buf, r.ptr);
}

// Works on |x|, so the sign is dropped. 1500 gives 1.5e+03, which becomes digits 15 and exponent
// 3; zero gives digits 0 and exponent 0.
DigitRun shortest_digit_run(double x) {
  // "d.ddde+XX": the digits without the point and trailing zeros, then the
  // exponent.
  char sci[40];
  const auto conv = std::to_chars(sci, sci + sizeof sci, std::fabs(x), std::chars_format::scientific);
  const char* epos = conv.ptr;
  while (*(epos - 1) != 'e') --epos;
  DigitRun out;
  for (const char* p = sci; p < epos - 1; ++p)
    if (*p != '.') out.digits[out.count++] = *p;
  while (out.count > 1 && out.digits[out.count - 1] == '0') --out.count;
  // from_chars does not accept a leading plus sign, so it is skipped.
  std::from_chars(*epos == '+' ? epos + 1 : epos, conv.ptr, out.exponent);
  return out;
}

ShortestDigits shortest_digits(double x) {
  const DigitRun run = shortest_digit_run(x);
  return {std::string(run.text()), run.exponent};
}

std::string fixed_text(double x, int precision) {
  if (!std::isfinite(x)) return shortest_text(x);
  // Large enough for 1e308 with any precision up to the caller's sane limit.
  std::string buf(400 + static_cast<std::size_t>(precision < 0 ? 0 : precision), '\0');
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::fixed, precision);
  buf.resize(static_cast<std::size_t>(r.ptr - buf.data()));
  return buf;
}

std::string exponent_text(double x, int precision) {
  if (!std::isfinite(x)) return shortest_text(x);
  std::string buf(40 + static_cast<std::size_t>(precision < 0 ? 0 : precision), '\0');
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::scientific, precision);
  buf.resize(static_cast<std::size_t>(r.ptr - buf.data()));
  return buf;
}

namespace {
// Accepts an optional sign, digits with an optional fractional part, at least one digit overall,
// and an exponent with at least one digit. So .5 and 5. pass, while inf, nan, hex and surrounding
// blanks fail.
bool is_decimal_text(std::string_view s) {
  std::size_t i = 0, digits = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++exp_digits;
    if (exp_digits == 0) return false;
  }
  return i == s.size();
}
}  // namespace

std::optional<double> parse_decimal(std::string_view text) {
  if (!is_decimal_text(text)) return std::nullopt;
  std::string_view body = text;
  bool negative = false;
  // The sign is taken off because from_chars rejects a leading plus, and the value is negated at
  // the end. So -1e400 gives negative infinity and -0 gives negative zero.
  if (body[0] == '+' || body[0] == '-') {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  double value = 0;
  auto r = std::from_chars(body.data(), body.data() + body.size(), value);
  if (r.ec == std::errc::result_out_of_range) {
    // Overflow or total underflow: strtod (C locale, correctly rounded in
    // glibc) gives the signed infinity or zero.
    std::string copy(body);
    errno = 0;
    value = std::strtod(copy.c_str(), nullptr);
  } else if (r.ec != std::errc() || r.ptr != body.data() + body.size()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

}  // namespace qo
