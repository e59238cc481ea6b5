// Fractions: exact powers and the fraction of a float's decimal text.
#include "qo/runtime/pyfrac.h"

#include "qo/runtime/num.h"

#include <cmath>

namespace qo {

// Works from the decimal text that float_repr produces, not from the binary value, so the fraction
// is the one that text spells; NaN and infinities give no value. Example "-1.5e-3": the sign is
// dropped, exp10 = -3, the digits are "15" with one fractional digit, so k = -4 and the result is
// -15/10^4, reduced to -3/2000.
std::optional<mpq_class> fraction_from_float(double x) {
  if (!std::isfinite(x)) return std::nullopt;
  std::string text = float_repr(x);
  bool neg = !text.empty() && text[0] == '-';
  std::string_view rest(text);
  if (neg) rest.remove_prefix(1);
  long exp10 = 0;
  if (auto e = rest.find('e'); e != std::string_view::npos) {
    exp10 = std::stol(std::string(rest.substr(e + 1)));
    rest = rest.substr(0, e);
  }
  std::string digits;
  long frac_digits = 0;
  if (auto dot = rest.find('.'); dot != std::string_view::npos) {
    digits = std::string(rest.substr(0, dot)) + std::string(rest.substr(dot + 1));
    frac_digits = static_cast<long>(rest.size() - dot - 1);
  } else {
    digits = std::string(rest);
  }
  // Leading zeros are dropped before parsing, and a string of zeros only, as from "0.0", maps
  // straight to 0.
  std::size_t nz = digits.find_first_not_of('0');
  mpz_class d = nz == std::string::npos ? mpz_class(0) : mpz_class(digits.substr(nz));
  long k = exp10 - frac_digits;
  mpz_class p;
  mpz_ui_pow_ui(p.get_mpz_t(), 10, static_cast<unsigned long>(k < 0 ? -k : k));
  mpq_class q = k >= 0 ? mpq_class(d * p) : mpq_class(d, p);
  // d and the power of ten can share factors (15/10000 above), so the quotient must be reduced.
  q.canonicalize();
  if (neg) q = -q;
  return q;
}

PyRes<mpq_class> ratio_power_limited(const mpq_class& q, std::int64_t e) {
  if (e > 100000 || e < -100000) return unsupported_error("an exact power beyond 100000");
  if (e < 0 && sgn(q) == 0) return zero_division_error();
  std::uint64_t n = e < 0 ? static_cast<std::uint64_t>(-e) : static_cast<std::uint64_t>(e);
  // Bounded like a big-integer power: each part may grow to the same size.
  std::uint64_t bits = std::max(bit_length(q.get_num()), bit_length(q.get_den()));
  // A part of one bit or less does not grow under a power. A part of b bits is at least 2^(b-1),
  // so its n-th power has at least n*(b-1)+1 bits, which is why n is capped at
  // kMaxExactBits/(bits-1). For q = 3/2, bits = 2, so n may reach kMaxExactBits.
  if (bits > 1 && n > kMaxExactBits / (bits - 1)) return unsupported_error("an integer beyond 64 bits");
  mpz_class num, den;
  mpz_pow_ui(num.get_mpz_t(), q.get_num_mpz_t(), n);
  mpz_pow_ui(den.get_mpz_t(), q.get_den_mpz_t(), n);
  // A negative exponent inverts the power, which leaves a negative base's sign on the denominator:
  // (-2/3)^-1 gives 3 over -2, and the next step turns that into -3/2.
  if (e < 0) std::swap(num, den);
  if (sgn(den) < 0) {
    num = -num;
    den = -den;
  }
  // Powers of coprime parts stay coprime: already in lowest terms.
  mpq_class r;
  // Swapping the parts into r moves them without copying. No canonicalize call is made, since the
  // parts are already in lowest terms.
  mpz_swap(mpq_numref(r.get_mpq_t()), num.get_mpz_t());
  mpz_swap(mpq_denref(r.get_mpq_t()), den.get_mpz_t());
  return r;
}

}  // namespace qo
