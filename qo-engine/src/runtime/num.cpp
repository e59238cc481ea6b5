// Correctly rounded conversions between big integers, exact ratios and
// binary64.
#include "qo/runtime/num.h"

#include <cmath>
#include <limits>

namespace qo {

// Counts the bits in the magnitude of n and gives 0 for zero; the explicit test is needed because
// mpz_sizeinbase reports 1 for zero.
std::uint64_t bit_length(const mpz_class& n) {
  if (sgn(n) == 0) return 0;
  return mpz_sizeinbase(n.get_mpz_t(), 2);
}

// Returns nullopt when the value would round to infinity. Up to 64 bits of magnitude, the value
// goes straight through uint64_t and rounds once. Wider values keep their top 64 bits plus a
// sticky bit, so the single 64-to-53-bit rounding still sees whether anything lay below a tie. For
// example, 2^64 + 1 has len 65, so m = 2^63 | 1 rounds to 2^63 and is scaled back to 2^64.
std::optional<double> bigint_to_f64(const mpz_class& n) {
  std::uint64_t len = bit_length(n);
  if (len <= 64) {
    // Fits in 64 bits of magnitude: one conversion, one rounding.
    mpz_class a = abs(n);
    std::uint64_t m = 0;
    mpz_export(&m, nullptr, -1, sizeof m, 0, 0, a.get_mpz_t());
    double d = static_cast<double>(m);
    return sgn(n) < 0 ? -d : d;
  }
  // Leading 64 bits with a sticky lowest bit when anything below is set.
  mpz_class a = abs(n);
  mpz_class top;
  mpz_tdiv_q_2exp(top.get_mpz_t(), a.get_mpz_t(), len - 64);
  std::uint64_t m = 0;
  mpz_export(&m, nullptr, -1, sizeof m, 0, 0, top.get_mpz_t());
  // mpz_scan1 gives the index of the lowest set bit; an index below len - 64 means a discarded bit
  // was nonzero.
  if (mpz_scan1(a.get_mpz_t(), 0) < len - 64) m |= 1;
  std::uint64_t shift = len - 64;
  // With m at least 2^63, a shift above 1024 is certainly beyond binary64 range, and the test also
  // keeps the int cast below in range.
  if (shift > 1024) return std::nullopt;
  double d = std::ldexp(static_cast<double>(m), static_cast<int>(shift));
  // ldexp overflows to infinity when the value reaches 2^1024, which can also happen after m
  // rounds up.
  if (std::isinf(d)) return std::nullopt;
  return sgn(n) < 0 ? -d : d;
}

// Expects the canonical form with a positive denominator, so the sign lives in the numerator
// alone. It shifts one operand so that one integer division yields well over 53 quotient bits. It
// then rounds that quotient once, half to even, using the division remainder as a sticky bit, and
// scales by a power of two.
double ratio_to_f64(const mpq_class& q) {
  const mpz_class& n = q.get_num();
  const mpz_class& d = q.get_den();
  if (sgn(n) == 0) return 0.0;
  mpz_class a = abs(n);
  mpz_class b = d;
  long na = static_cast<long>(bit_length(a));
  long nd = static_cast<long>(bit_length(b));
  // Scale so that the integer quotient has 54 or 55 significant bits.
  long s = 55 - (na - nd);
  if (s > 0)
    a <<= static_cast<mp_bitcnt_t>(s);
  else if (s < 0)
    b <<= static_cast<mp_bitcnt_t>(-s);
  mpz_class quo, rem;
  mpz_tdiv_qr(quo.get_mpz_t(), rem.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
  bool sticky = sgn(rem) != 0;
  long bq = static_cast<long>(bit_length(quo));
  // quo * 2^-s: its leading bit has binary exponent bq - 1 - s.
  long top_exp = bq - 1 - s;
  long prec = 53;
  // Below the smallest normal exponent, fewer bits are kept, so the one rounding lands on the
  // subnormal grid; top_exp = -1030 keeps 45 bits, and prec can fall to zero or below for values
  // under half the smallest subnormal.
  if (top_exp < -1022) prec = 53 - (-1022 - top_exp);
  long drop = bq - prec;
  if (drop > 0) {
    mpz_class kept;
    mpz_tdiv_q_2exp(kept.get_mpz_t(), quo.get_mpz_t(), static_cast<mp_bitcnt_t>(drop));
    mpz_class low = quo - (kept << static_cast<mp_bitcnt_t>(drop));
    mpz_class half = mpz_class(1) << static_cast<mp_bitcnt_t>(drop - 1);
    int c = cmp(low, half);
    // Round half to even: above half rounds up, and an exact half rounds up only if the remainder
    // was nonzero or the kept part is odd.
    if (c > 0 || (c == 0 && (sticky || mpz_odd_p(kept.get_mpz_t())))) kept += 1;
    quo = kept;
    // Lowering s by the dropped bit count keeps quo * 2^-s equal to the rounded value.
    s -= drop;
  }
  // quo now has at most 54 bits (a carry may reach 2^53), exactly representable.
  double m = quo.get_d();
  double r;
  long e = -s;
  // The bounds of ±2000 keep the int cast in range and lie far outside binary64, so the result is
  // plainly infinity or zero.
  if (e > 2000)
    r = std::numeric_limits<double>::infinity();
  else if (e < -2000)
    r = 0.0;
  else
    r = std::ldexp(m, static_cast<int>(e));
  return sgn(n) < 0 ? -r : r;
}

PyRes<mpq_class> float_to_ratio(double x) {
  if (std::isnan(x)) return value_error("cannot convert NaN to integer ratio");
  if (std::isinf(x)) return overflow_error();
  mpq_class q;
  mpq_set_d(q.get_mpq_t(), x);  // exact, canonical
  return q;
}

// A finite value is man * 2^exp. The magnitude is left-justified into 64 bits, rounded half to
// even to 53 bits from the low 11 bits plus a sticky bit, and multiplied by 2^(e - 53) in bounded
// steps.
double mpf_to_f64(const PyMpfObj& m) {
  if (m.cls == PyMpfObj::Class::Nan) return std::numeric_limits<double>::quiet_NaN();
  if (m.cls == PyMpfObj::Class::Inf)
    return m.neg ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  if (sgn(m.man) == 0) return 0.0;
  mpz_class a = abs(m.man);
  std::uint64_t len = bit_length(a);
  // The value is 0.1xxx (base two) times 2^e.
  std::int64_t e = m.exp + static_cast<std::int64_t>(len);
  std::uint64_t t64 = 0;
  bool sticky = false;
  if (len > 64) {
    mpz_class top;
    mpz_tdiv_q_2exp(top.get_mpz_t(), a.get_mpz_t(), len - 64);
    mpz_export(&t64, nullptr, -1, sizeof t64, 0, 0, top.get_mpz_t());
    sticky = mpz_scan1(a.get_mpz_t(), 0) < len - 64;
  } else {
    mpz_export(&t64, nullptr, -1, sizeof t64, 0, 0, a.get_mpz_t());
    // Left-justifying short mantissas puts the leading 1 at bit 63 in both branches, so the same
    // 53/11 split applies.
    t64 <<= (64 - len);
  }
  std::uint64_t q = t64 >> 11;
  std::uint64_t rem = t64 & 0x7ff;
  // 0x400 is half of the 11 dropped bits' range; a carry can make q equal 2^53, which is still
  // exact.
  if (rem > 0x400 || (rem == 0x400 && (sticky || (q & 1)))) ++q;
  double r = static_cast<double>(q);  // at most 2^53: exact
  std::int64_t k = e - 53;
  const double up = std::ldexp(1.0, 1023);
  const double down = std::ldexp(1.0, -969);
  // Each factor stays within ldexp's normal range; the loops stop early once r has become infinity
  // or zero, since further steps change nothing.
  while (k > 1023 && !std::isinf(r)) {
    r *= up;
    k -= 1023;
  }
  while (k < -969 && r != 0.0) {
    r *= down;
    k += 969;
  }
  // After an early loop exit, k may still be out of range; clamping it keeps the last ldexp
  // argument finite, and the result is already infinity or zero.
  if (k > 1023) k = 1023;
  if (k < -969) k = -969;
  r *= std::ldexp(1.0, static_cast<int>(k));
  return m.neg ? -r : r;
}

}  // namespace qo
