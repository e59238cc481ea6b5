// Number formatting of the runtime.
#include "qo/pyfmt.h"

#include <charconv>
#include <cstring>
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

}  // namespace

std::string format_significant(unsigned n, double x) {
  unsigned d = n == 0 ? 1 : n;
  if (d > kMaxSignificant) formatting_out_of_range();
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  bool negative = std::signbit(x);
  if (x == 0.0) return negative ? "-0" : "0";

  // Exactly rounded (ties to even) digits and exponent: "D.DDDDe+XX". Small
  // counts use a buffer on the stack.
  char small[96];
  std::string large;
  char* first = small;
  std::size_t cap = sizeof small;
  if (d + 16 > cap) {
    large.resize(d + 16);
    first = large.data();
    cap = large.size();
  }
  auto conv = std::to_chars(first, first + cap, std::fabs(x), std::chars_format::scientific, static_cast<int>(d - 1));
  if (conv.ec != std::errc()) formatting_out_of_range();
  const char* epos = static_cast<const char*>(std::memchr(first, 'e', static_cast<std::size_t>(conv.ptr - first)));
  int e = 0;
  std::from_chars(epos + (epos[1] == '+' ? 2 : 1), conv.ptr, e);
  // The digits after the first one, without trailing zeros.
  const char* rest = d > 1 ? first + 2 : first + 1;
  const char* rest_end = d > 1 ? epos : first + 1;
  auto stripped = [](const char* b, const char* end) {
    while (end > b && end[-1] == '0') --end;
    return end;
  };
  int sd = static_cast<int>(d);

  std::string result;
  result.reserve(d + 8);
  if (negative) result += '-';
  if (e < -4 || e >= sd) {
    result += first[0];
    const char* end = stripped(rest, rest_end);
    if (end != rest) {
      result += '.';
      result.append(rest, end);
    }
    result += 'e';
    result += e < 0 ? '-' : '+';
    unsigned ae = static_cast<unsigned>(e < 0 ? -e : e);
    if (ae < 10) result += '0';
    char ebuf[8];
    auto ec = std::to_chars(ebuf, ebuf + sizeof ebuf, ae);
    result.append(ebuf, ec.ptr);
  } else if (e >= 0) {
    // Integer part: the first e + 1 digits.
    result += first[0];
    result.append(rest, rest + e);
    const char* frac = rest + e;
    const char* end = stripped(frac, rest_end);
    if (end != frac) {
      result += '.';
      result.append(frac, end);
    }
  } else {
    result += "0.";
    result.append(static_cast<std::size_t>(-e - 1), '0');
    result += first[0];
    result.append(rest, stripped(rest, rest_end));
  }
  return result;
}

}  // namespace qo
