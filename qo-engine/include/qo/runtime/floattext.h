// Text forms of 64-bit floats, correctly rounded (std::to_chars / from_chars).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qo {

// Shortest text that reads back to the same double ("0.1", "1e+16", "inf",
// "-nan" never: NaN is "nan"). Whole numbers have no ".0" here.
std::string shortest_text(double x);

// Shortest round-trip digits of a finite non-zero |x|: the digit string without
// leading or trailing zeros and the decimal exponent of its first digit, so that
// |x| == 0.d1d2d3... * 10^(exponent + 1).
struct ShortestDigits {
  std::string digits;
  int exponent = 0;
};
ShortestDigits shortest_digits(double x);

// The same digits without allocating: the first `count` chars of `digits`
// (a double needs at most 17).
struct DigitRun {
  char digits[17];
  int count = 0;
  int exponent = 0;
  std::string_view text() const { return {digits, static_cast<std::size_t>(count)}; }
};
DigitRun shortest_digit_run(double x);

// Fixed notation with `precision` digits after the point ("%.{p}f").
std::string fixed_text(double x, int precision);
// Exponent notation with `precision` digits after the point ("%.{p}e").
std::string exponent_text(double x, int precision);

// Reads a decimal number: optional sign, digits with an optional point (at
// least one digit in all), optional exponent; nothing else (no blanks, no
// "inf" or "nan"). Correctly rounded; overflow gives a signed infinity,
// underflow a signed zero or the exact subnormal. Anything else: nullopt.
std::optional<double> parse_decimal(std::string_view text);

}  // namespace qo
