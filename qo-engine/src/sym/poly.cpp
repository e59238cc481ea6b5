// One-variable polynomials with rational coefficients, and expressions read
// as polynomials in one symbol.
#include "qo/sym/sym.h"

namespace qo {

namespace {

// Drops trailing zero coefficients, so a non-empty vector always ends in a nonzero leading
// coefficient and the zero polynomial becomes an empty vector.
void trim(std::vector<mpq_class>& c) {
  while (!c.empty() && sgn(c.back()) == 0) c.pop_back();
}

// Every constructor below except poly_neg goes through here, so each result has trimmed
// coefficients, stored lowest degree first, and carries gen as its name.
Poly with_coeffs(std::vector<mpq_class> c, const PyValue& gen) {
  trim(c);
  Poly p;
  p.coeffs = std::move(c);
  p.name = gen;
  return p;
}

// Exponent above which a power of a polynomial in the generator is reported too large without
// estimating its work.
constexpr long kMaxExpandedPower = 512;
// Coefficient products an expanded power may take (about n*n*len*len/2).
constexpr double kMaxExpansionWork = 5e7;

}  // namespace

// Coefficients are given lowest degree first, so {1, 2, 0} is trimmed to {1, 2}, that is 1 + 2x.
Poly poly_new(std::vector<mpq_class> coeffs, PyValue generator) { return with_coeffs(std::move(coeffs), generator); }

// The result takes a's name and never checks b's. Cancelling leading terms shrinks the vector: (1
// + x) + (1 - x) gives {2}.
Poly poly_add(const Poly& a, const Poly& b) {
  std::vector<mpq_class> c(std::max(a.coeffs.size(), b.coeffs.size()));
  for (std::size_t i = 0; i < a.coeffs.size(); ++i) c[i] += a.coeffs[i];
  for (std::size_t i = 0; i < b.coeffs.size(); ++i) c[i] += b.coeffs[i];
  return with_coeffs(std::move(c), a.name);
}

// Negation keeps a polynomial's symbolic coefficients, negated.
Poly poly_neg(const Poly& a) {
  // Built without with_coeffs because negating keeps each coefficient nonzero exactly when it was,
  // so the vector stays trimmed.
  Poly out;
  out.name = a.name;
  out.coeffs.reserve(a.coeffs.size());
  for (const auto& c : a.coeffs) out.coeffs.push_back(-c);
  // The symbolic coefficient list, when present, is rebuilt entry by entry with each entry negated
  // through sym_neg.
  if (a.irrational) {
    auto* list = new SymList();
    for (const auto& c : a.irrational->items) list->items.push_back(sym_neg(c));
    out.irrational = Rc<SymList>(list);
  }
  return out;
}

Poly poly_mul(const Poly& a, const Poly& b) {
  // An empty vector is the zero polynomial, and returning early keeps the size computation below
  // from wrapping around.
  if (a.coeffs.empty() || b.coeffs.empty()) return with_coeffs({}, a.name);
  // Degrees add, so the lengths add minus one: (1 + x)(1 - x) needs 2 + 2 - 1 = 3 slots and ends
  // as {1, 0, -1}.
  std::vector<mpq_class> c(a.coeffs.size() + b.coeffs.size() - 1);
  for (std::size_t i = 0; i < a.coeffs.size(); ++i)
    for (std::size_t j = 0; j < b.coeffs.size(); ++j) c[i + j] += a.coeffs[i] * b.coeffs[j];
  return with_coeffs(std::move(c), a.name);
}

// Multiplies n times, so n = 0 gives the constant 1, even for the zero polynomial. There is no
// size check here; poly_power_too_large is the estimate callers can consult.
Poly poly_pow(const Poly& a, unsigned n) {
  Poly acc = with_coeffs({mpq_class(1)}, a.name);
  for (unsigned i = 0; i < n; ++i) acc = poly_mul(acc, a);
  return acc;
}

// Computed in double so large lengths and exponents cannot overflow integer arithmetic. For len =
// 100 and n = 100 the work is 0.5*100*100*100*100 = 5e7, which equals the limit and is still
// allowed.
bool poly_power_too_large(std::size_t len, unsigned long n) {
  const double work = 0.5 * static_cast<double>(n) * static_cast<double>(n) * static_cast<double>(len) *
                      static_cast<double>(len);
  return work > kMaxExpansionWork;
}

Poly poly_make_monic(const Poly& a) {
  if (a.coeffs.empty()) return a;
  // The leading coefficient is nonzero because every Poly built here is trimmed. For example, 2x +
  // 4 becomes x + 2.
  mpq_class q = 1 / a.coeffs.back();
  std::vector<mpq_class> c = a.coeffs;
  for (auto& x : c) x *= q;
  return with_coeffs(std::move(c), a.name);
}

Poly poly_derivative(const Poly& a) {
  // Constants and the zero polynomial both differentiate to the empty vector.
  if (a.coeffs.size() < 2) return with_coeffs({}, a.name);
  std::vector<mpq_class> c(a.coeffs.size() - 1);
  // The coefficient of x^(i+1) times i+1 moves to slot i, so {5, 3, 2} (5 + 3x + 2x^2) becomes {3,
  // 4}.
  for (std::size_t i = 0; i + 1 < a.coeffs.size(); ++i) c[i] = a.coeffs[i + 1] * static_cast<long>(i + 1);
  return with_coeffs(std::move(c), a.name);
}

// This is poly_mul's convolution over symbolic coefficients, with each slot folded through sym_sum
// and sym_product so it stays canonical. coeffs_or_why only ever passes it non-empty lists.
std::vector<SymExpr> coeffs_mul(const std::vector<SymExpr>& a, const std::vector<SymExpr>& b) {
  std::vector<SymExpr> out(a.size() + b.size() - 1, sym_int(0));
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t j = 0; j < b.size(); ++j) out[i + j] = sym_sum({out[i + j], sym_product({a[i], b[j]})});
  return out;
}

namespace {

// The coefficient list; none for no polynomial, with `too_large` set when e
// is one whose expansion would be too large.
std::optional<std::vector<SymExpr>> coeffs_or_why(const SymExpr& e, std::string_view gen, bool& too_large) {
  // Anything free of the generator, including other symbols and functions of them, is a single
  // degree-0 coefficient.
  if (!sym_has_symbol(e, gen)) return std::vector<SymExpr>{e};
  switch (e.kind) {
    // e contains gen at this point, so a Symbol here is gen itself: {0, 1}.
    case SymKind::Symbol: return std::vector<SymExpr>{sym_int(0), sym_int(1)};
    // Coefficient lists are added slot by slot, widening acc to the longest one. For example, x^2
    // + 3x + y gives {y, 3, 1}.
    case SymKind::Sum: {
      std::vector<SymExpr> acc{sym_int(0)};
      for (const auto& t : e.parts()) {
        auto l = coeffs_or_why(t, gen, too_large);
        if (!l) return std::nullopt;
        if (l->size() > acc.size()) acc.resize(l->size(), sym_int(0));
        for (std::size_t i = 0; i < l->size(); ++i) acc[i] = sym_sum({acc[i], (*l)[i]});
      }
      return acc;
    }
    // The factors' lists are convolved in order. One non-polynomial factor fails the whole
    // product, passing its too_large flag through.
    case SymKind::Product: {
      std::vector<SymExpr> acc{sym_int(1)};
      for (const auto& f : e.parts()) {
        auto l = coeffs_or_why(f, gen, too_large);
        if (!l) return std::nullopt;
        acc = coeffs_mul(acc, *l);
      }
      return acc;
    }
    case SymKind::Power: {
      const SymExpr& x = e.parts()[1];
      // Only non-negative integer exponents give a polynomial. x^-1 or x^(1/2) fail with too_large
      // left false.
      if (!sym_is_integer(x) || sgn(x.rational()) < 0) return std::nullopt;
      // The base is checked before the size limits, so sin(x)^1000 reports not-polynomial rather
      // than too large.
      auto base = coeffs_or_why(e.parts()[0], gen, too_large);
      if (!base) return std::nullopt;
      // A polynomial, but too large to expand.
      if (x.rational() > kMaxExpandedPower) {
        too_large = true;
        return std::nullopt;
      }
      const long n = x.rational().get_num().get_si();
      // For (x + 1)^100 the base has length 2, so the work is 0.5*100*100*2*2 = 20000, far under
      // the limit.
      if (poly_power_too_large(base->size(), static_cast<unsigned long>(n))) {
        too_large = true;
        return std::nullopt;
      }
      std::vector<SymExpr> acc{sym_int(1)};
      for (long i = 0; i < n; ++i) acc = coeffs_mul(acc, *base);
      return acc;
    }
    // A function of the generator, such as sin(x), or any other node kind that contains it, is not
    // a polynomial.
    default: return std::nullopt;
  }
}

}  // namespace

// The too-large reason is discarded here; callers only see whether a coefficient list exists.
std::optional<std::vector<SymExpr>> sym_coeffs(const SymExpr& e, std::string_view gen) {
  bool too_large = false;
  return coeffs_or_why(e, gen, too_large);
}

// There are three outcomes. The first is a TooLarge or NotPolynomial failure with nothing else
// filled in. The second is a NotRational failure that keeps the symbolic list. The third is a
// rational Poly named after the generator.
ToPoly sym_to_poly(const SymExpr& e, const PyValue& generator) {
  ToPoly out;
  bool too_large = false;
  auto l = coeffs_or_why(e, generator.as_str(), too_large);
  if (!l) {
    out.fail = too_large ? ToPolyFail::TooLarge : ToPolyFail::NotPolynomial;
    return out;
  }
  std::vector<mpq_class> c;
  c.reserve(l->size());
  for (const auto& x : *l) {
    // Conversion stops at the first slot that is not a plain Rational, such as the y in x*y or the
    // pi in pi*x.
    if (x.kind != SymKind::Rational) {
      out.fail = ToPolyFail::NotRational;
      out.symbolic = std::move(*l);
      return out;
    }
    c.push_back(x.rational());
  }
  out.poly = with_coeffs(std::move(c), generator);
  return out;
}

}  // namespace qo
