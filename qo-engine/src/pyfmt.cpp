// Number formatting of the runtime.
#include "qo/pyfmt.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace qo {

// ---- significant-digit formatting -------------------------------------------

namespace {

// Largest digit count: the exponent-form conversion takes at most 65535
// digits after the point.
constexpr unsigned kMaxSignificant = 65536;

[[noreturn]] void formatting_out_of_range() {
  std::fputs("Formatting argument out of range\n", stderr);
  std::abort();
}

// Drops trailing '0' characters from s.
void strip_zeros(std::string& s) {
  std::size_t end = s.find_last_not_of('0');
  s.erase(end == std::string::npos ? 0 : end + 1);
}

}  // namespace

std::string format_significant(unsigned n, double x) {
  unsigned d = n == 0 ? 1 : n;
  if (d > kMaxSignificant) formatting_out_of_range();
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  std::string result = std::signbit(x) ? "-" : "";
  if (x == 0.0) return result + "0";

  // Exactly rounded (ties to even) digits and exponent: "D.DDDDe+XX".
  std::string buf(d + 16, '\0');
  auto conv = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(x), std::chars_format::scientific,
                            static_cast<int>(d - 1));
  if (conv.ec != std::errc()) formatting_out_of_range();
  buf.resize(static_cast<std::size_t>(conv.ptr - buf.data()));
  std::size_t epos = buf.find('e');
  std::string digits;
  digits.reserve(d);
  digits += buf[0];
  if (d > 1) digits.append(buf, 2, epos - 2);
  int e = 0;
  std::from_chars(buf.data() + epos + (buf[epos + 1] == '+' ? 2 : 1), buf.data() + buf.size(), e);
  int sd = static_cast<int>(d);

  if (e < -4 || e >= sd) {
    std::string rest = digits.substr(1);
    strip_zeros(rest);
    result += digits[0];
    if (!rest.empty()) {
      result += '.';
      result += rest;
    }
    result += 'e';
    result += e < 0 ? '-' : '+';
    unsigned ae = static_cast<unsigned>(e < 0 ? -e : e);
    if (ae < 10) result += '0';
    result += std::to_string(ae);
  } else if (e >= 0) {
    std::string rest = digits.substr(static_cast<std::size_t>(e) + 1);
    strip_zeros(rest);
    result.append(digits, 0, static_cast<std::size_t>(e) + 1);
    if (!rest.empty()) {
      result += '.';
      result += rest;
    }
  } else {
    std::string frac(static_cast<std::size_t>(-e - 1), '0');
    frac += digits;
    strip_zeros(frac);
    result += "0.";
    result += frac;
  }
  return result;
}

}  // namespace qo
