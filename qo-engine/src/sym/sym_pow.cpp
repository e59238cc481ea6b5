// Canonical powers and exact powers of rationals, with the perfect powers
// pulled out of a radicand.
#include "qo/runtime/num.h"
#include "qo/sym/sym.h"

#include <limits>

namespace qo {

namespace {

bool fits_i64(const mpz_class& z) { return mpz_fits_slong_p(z.get_mpz_t()) != 0; }

// Whether |n|**k stays within the runtime's bound for exact integers:
// k * (bit length of n - 1) at most kMaxExactBits, so that 0 and ±1 pass.
bool power_fits(const mpz_class& n, std::uint64_t k) {
  std::uint64_t bits = bit_length(n);
  if (bits <= 1) return true;
  // Dividing instead of multiplying keeps a huge k from overflowing. The floor division still
  // admits exactly those k with k * (bits - 1) <= kMaxExactBits.
  return k <= kMaxExactBits / (bits - 1);
}

// Raises b to the integer power k exactly, or gives nullopt when the power of the numerator or the
// denominator would pass the bit bound. Callers handle a zero b before this, since a negative k
// swaps the zero numerator into the denominator.
std::optional<mpq_class> bounded_power(const mpq_class& b, std::int64_t k) {
  if (k == 0) return mpq_class(1);
  std::uint64_t m = k < 0 ? 0 - static_cast<std::uint64_t>(k) : static_cast<std::uint64_t>(k);
  if (!power_fits(b.get_num(), m) || !power_fits(b.get_den(), m)) return std::nullopt;
  mpz_class n, d;
  mpz_pow_ui(n.get_mpz_t(), b.get_num().get_mpz_t(), m);
  mpz_pow_ui(d.get_mpz_t(), b.get_den().get_mpz_t(), m);
  mpq_class out = k > 0 ? mpq_class(n, d) : mpq_class(d, n);
  // Canonicalizing moves a negative sign up from the denominator: b = -2/3, k = -1 gives n = -2, d
  // = 3 and out = 3/(-2), stored as -3/2.
  out.canonicalize();
  return out;
}

SymExpr power_node(SymExpr b, SymExpr e) { return sym_node(SymKind::Power, {std::move(b), std::move(e)}); }

bool is_even_integer(const SymExpr& e) {
  return sym_is_integer(e) && mpz_even_p(e.rational().get_num().get_mpz_t()) != 0;
}

bool is_function(const SymExpr& e, SymFunc f) {
  return e.kind == SymKind::Function && e.function_kind() == static_cast<std::uint8_t>(f);
}

}  // namespace

// Writes n as a**q * m and returns {a, m}, pulling q-th powers of divisors into a. Example n = 72,
// q = 2: t = 2 removes 4 once (m = 18, a = 2), t = 3 removes 9 once (m = 2, a = 6), then 16 > 2
// stops the loop, giving {6, 2}, as 72 = 6**2 * 2.
std::pair<mpz_class, mpz_class> sym_root_split(const mpz_class& n, unsigned long q) {
  mpz_class a = 1, m = n;
  // No integer t >= 2 has t**q <= m: nothing to pull out (and no t**q to
  // build, however large q is).
  if (q >= bit_length(m)) return {a, m};
  mpz_class tq;
  for (unsigned long t = 2; t < 100000; ++t) {
    if (mpz_cmp_ui(m.get_mpz_t(), t * t) < 0) break;
    if (mpz_divisible_ui_p(m.get_mpz_t(), t) == 0) continue;
    // t**q >= 2**((bit length of t - 1) * q) > m: neither t nor any later
    // divisor can divide out.
    const std::uint64_t tbits = bit_length(mpz_class(t));
    if ((tbits - 1) * q >= bit_length(m)) break;
    mpz_ui_pow_ui(tq.get_mpz_t(), t, q);
    // Every factor t**q at once.
    const mp_bitcnt_t times = mpz_remove(m.get_mpz_t(), m.get_mpz_t(), tq.get_mpz_t());
    if (times > 0) {
      mpz_class f;
      mpz_ui_pow_ui(f.get_mpz_t(), t, times);
      a *= f;
    }
  }
  // After trial division the rest may still be an exact q-th power of a factor above the trial
  // limit. mpz_root returns nonzero only for an exact root, and then the whole remainder moves
  // into a.
  if (m > 1 && q < bit_length(m)) {
    mpz_class s;
    if (mpz_root(s.get_mpz_t(), m.get_mpz_t(), q) != 0) {
      a *= s;
      m = 1;
    }
  }
  return {a, m};
}

// Evaluates b**e exactly, or gives nullopt for a negative base under a fractional exponent, an
// exponent part outside the limits checked below, or too many bits. A fractional e = p/q splits
// into k = floor(p/q) and r/q: b**k is exact and the q-th root of b**r is partly extracted.
// Example b = 8, e = 5/2: k = 2, r = 1, acc = 64, sym_root_split gives {2, 2}, so acc becomes 128
// and the result is 128 * 2**(1/2).
std::optional<SymExpr> sym_numeric_pow(const mpq_class& b, const mpq_class& e) {
  const bool zero = sgn(b) == 0;
  if (e.get_den() == 1) {
    if (!fits_i64(e.get_num())) return std::nullopt;
    if (zero) return sgn(e) > 0 ? sym_int(0) : sym_constant(SymKind::Zoo);
    auto r = bounded_power(b, e.get_num().get_si());
    if (!r) return std::nullopt;
    return sym_rational(std::move(*r));
  }
  if (zero) return sgn(e) > 0 ? sym_int(0) : sym_constant(SymKind::Zoo);
  if (sgn(b) < 0) return std::nullopt;
  const mpz_class& q = e.get_den();
  if (q >= mpz_class(4294967296.0)) return std::nullopt;
  mpz_class k, r;
  // Floor division keeps r in [0, q): e = -1/2 gives k = -1 and r = 1, that is b**-1 * b**(1/2).
  mpz_fdiv_qr(k.get_mpz_t(), r.get_mpz_t(), e.get_num().get_mpz_t(), q.get_mpz_t());
  if (!fits_i64(k)) return std::nullopt;
  auto acc = bounded_power(b, k.get_si());
  if (!acc) return std::nullopt;
  const unsigned long qq = q.get_ui();
  auto [an, bn] = sym_root_split(b.get_num(), qq);
  auto [ad, bd] = sym_root_split(b.get_den(), qq);
  const unsigned long rr = r.get_ui();
  mpz_class pn, pd;
  mpz_pow_ui(pn.get_mpz_t(), an.get_mpz_t(), rr);
  mpz_pow_ui(pd.get_mpz_t(), ad.get_mpz_t(), rr);
  mpq_class scale(pn, pd);
  scale.canonicalize();
  *acc *= scale;
  mpq_class ex(r, q);
  ex.canonicalize();
  std::vector<SymExpr> powers;
  if (bn != 1) powers.push_back(power_node(sym_rational(mpq_class(bn)), sym_rational(ex)));
  // The leftover root of the denominator gets the negated exponent: b = 1/2, e = 1/2 gives
  // 2**(-1/2).
  if (bd != 1) powers.push_back(power_node(sym_rational(mpq_class(bd)), sym_rational(-ex)));
  if (powers.empty()) return sym_rational(std::move(*acc));
  if (powers.size() == 1) return sym_scale_term(*acc, powers[0]);
  return sym_scale_term(*acc, sym_node(SymKind::Product, std::move(powers)));
}

std::vector<SymExpr> sym_pow_factors(const std::vector<SymExpr>& factors, const SymExpr& exponent) {
  std::vector<SymExpr> out;
  out.reserve(factors.size());
  for (const auto& f : factors) out.push_back(sym_pow(f, exponent));
  return out;
}

SymExpr sym_pow(SymExpr b, SymExpr e) {
  if (b.kind == SymKind::Nan || e.kind == SymKind::Nan) return sym_constant(SymKind::Nan);
  // The zero exponent is tested before any base case, so 0**0 and zoo**0 both give 1.
  if (e.is_zero()) return sym_int(1);
  if (sym_is_one(e)) return b;
  if (sym_is_one(b)) return sym_int(1);
  if (b.kind == SymKind::E) return sym_apply_function(SymFunc::Exp, std::move(e));
  if (b.kind == SymKind::Zoo) {
    if (e.kind != SymKind::Rational) return sym_constant(SymKind::Nan);
    return sgn(e.rational()) > 0 ? sym_constant(SymKind::Zoo) : sym_int(0);
  }
  // Everything below needs a rational exponent; any other exponent leaves the power unevaluated.
  if (e.kind != SymKind::Rational) return power_node(std::move(b), std::move(e));
  if (is_function(b, SymFunc::Abs) && is_even_integer(e)) return sym_pow(b.parts()[0], std::move(e));
  // (x**(2n))**(1/2) becomes Abs(x)**n: (x**4)**(1/2) gives Abs(x)**2, and the recursion then
  // drops the Abs because 2 is even.
  if (b.kind == SymKind::Power && e.rational() == mpq_class(1, 2) && is_even_integer(b.parts()[1]) &&
      sgn(b.parts()[1].rational()) > 0 && !sym_is_constant(b.parts()[0])) {
    mpq_class half = b.parts()[1].rational() / 2;
    return sym_pow(sym_apply_function(SymFunc::Abs, b.parts()[0]), sym_rational(half));
  }
  if (b.kind == SymKind::Rational) {
    if (auto r = sym_numeric_pow(b.rational(), e.rational())) return *r;
    if (b.is_zero()) return sgn(e.rational()) > 0 ? sym_int(0) : sym_constant(SymKind::Zoo);
  }
  // Only integer exponents are pushed into exp, nested powers and products; a fractional one stays
  // as a power.
  if (sym_is_integer(e)) {
    if (is_function(b, SymFunc::Exp)) return sym_apply_function(SymFunc::Exp, sym_mul(b.parts()[0], e));
    if (b.kind == SymKind::Power) return sym_pow(b.parts()[0], sym_mul(b.parts()[1], e));
    if (b.kind == SymKind::Product) return sym_product(sym_pow_factors(b.parts(), e));
  }
  return power_node(std::move(b), std::move(e));
}

}  // namespace qo
