// The symbolic algebra: canonical constructors of sums, products, powers and
// functions over SymExpr (the expression type the runtime holds, declared in
// qo/runtime/pysym.h), their text form, derivative, substitution, numeric
// value, and one-variable polynomials with rational coefficients.
//
// Every constructor returns the canonical form: sums and products flattened,
// numbers folded into one constant or coefficient, like terms and like bases
// collected, entries sorted by sym_cmp. Nothing fails: undefined results are
// the values zoo (complex infinity) and nan.
#pragma once

#include "qo/runtime/pysym.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qo {

// Function kinds, in code order.
enum class SymFunc : std::uint8_t {
  Sin, Cos, Tan, Sec, Csc, Cot, Asin, Acos, Atan, Sinh, Cosh, Tanh, Exp, Log, Abs
};
inline constexpr int kSymFuncCount = 15;
const char* sym_func_name(SymFunc f);
std::optional<SymFunc> sym_func_from_name(std::string_view name);

// ---------------------------------------------------------------------------
// Order and leaves

// Total order: variant rank first, then payload. Negative, zero or positive.
int sym_cmp(const SymExpr& a, const SymExpr& b);
struct SymLess {
  bool operator()(const SymExpr& a, const SymExpr& b) const { return sym_cmp(a, b) < 0; }
};

SymExpr sym_int(long n);
// n/d reduced (d > 0).
SymExpr sym_ratio(long n, long d);
inline bool sym_is_rational(const SymExpr& e) { return e.kind == SymKind::Rational; }
bool sym_is_one(const SymExpr& e);
bool sym_is_integer(const SymExpr& e);  // a Rational with denominator 1

// (coefficient, rest) with x = coefficient * rest.
std::pair<mpq_class, SymExpr> sym_split_coeff(const SymExpr& x);

// ---------------------------------------------------------------------------
// Constructors

SymExpr sym_sum(std::vector<SymExpr> terms);
SymExpr sym_product(std::vector<SymExpr> factors);
SymExpr sym_mul(SymExpr a, SymExpr b);
SymExpr sym_add(SymExpr a, SymExpr b);
SymExpr sym_sub(SymExpr a, SymExpr b);
// c * t for a term t without a rational coefficient of its own.
SymExpr sym_scale_term(const mpq_class& c, const SymExpr& t);
std::vector<SymExpr> sym_scale_terms(const mpq_class& c, const std::vector<SymExpr>& terms);

SymExpr sym_pow(SymExpr base, SymExpr exponent);
std::vector<SymExpr> sym_pow_factors(const std::vector<SymExpr>& factors, const SymExpr& exponent);
// Exact power of two rationals; none when it cannot (or may not) be evaluated.
std::optional<SymExpr> sym_numeric_pow(const mpq_class& b, const mpq_class& e);
// (a, m) with n = a**q * m, every q-th power factor below 100000 pulled out
// (and the whole of n when it is a perfect q-th power). n > 0, q >= 2.
std::pair<mpz_class, mpz_class> sym_root_split(const mpz_class& n, unsigned long q);

SymExpr sym_apply_function(SymFunc kind, SymExpr arg);
SymExpr sym_div(SymExpr a, SymExpr b);
SymExpr sym_sqrt(SymExpr x);
std::optional<SymExpr> sym_sin_pi(const mpq_class& r);
bool sym_looks_negative(const SymExpr& x);
std::optional<SymExpr> sym_extract_minus(const SymExpr& x);
bool sym_is_constant(const SymExpr& e);
bool sym_has_symbol(const SymExpr& e, std::string_view name);
// True when e is zoo or nan or holds one anywhere.
bool sym_contains_undefined(const SymExpr& e);

// ---------------------------------------------------------------------------
// Derivative, substitution, numeric value

SymExpr sym_diff(const SymExpr& e, std::string_view name);

enum class EvalFail : std::uint8_t { None, Undefined, Domain };
struct SymNumber {
  double value = 0.0;
  EvalFail fail = EvalFail::None;
  bool ok() const { return fail == EvalFail::None; }
};
// The numeric value with the given symbol values (a null lookup knows none).
SymNumber sym_evalf_number(const SymExpr& e, const SymLookup& lookup);
// The looser numeric value of the namespace's "N": no final finiteness check.
SymNumber sym_eval_n(const SymExpr& e);

// ---------------------------------------------------------------------------
// Polynomials

Poly poly_new(std::vector<mpq_class> coeffs, PyValue generator);
Poly poly_add(const Poly& a, const Poly& b);
Poly poly_mul(const Poly& a, const Poly& b);
Poly poly_pow(const Poly& a, unsigned n);
// Whether expanding a polynomial of `len` coefficients to the power n would
// take unreasonable work (its callers then keep the power unexpanded).
bool poly_power_too_large(std::size_t len, unsigned long n);
Poly poly_make_monic(const Poly& a);
Poly poly_derivative(const Poly& a);
inline bool poly_is_symbolic(const Poly& p) { return static_cast<bool>(p.irrational); }

// Coefficients of e as a polynomial in the symbol `gen`, lowest degree first;
// none when e is not one (a function of gen, a non-integer power) or when its
// expansion would be too large (a power beyond 512 or past the work limit).
std::optional<std::vector<SymExpr>> sym_coeffs(const SymExpr& e, std::string_view gen);
std::vector<SymExpr> coeffs_mul(const std::vector<SymExpr>& a, const std::vector<SymExpr>& b);
// TooLarge: a polynomial whose expansion would be too large (a power beyond
// 512 or past the work limit).
enum class ToPolyFail : std::uint8_t { None, NotPolynomial, NotRational, TooLarge };
struct ToPoly {
  Poly poly;
  ToPolyFail fail = ToPolyFail::None;
  // NotRational: the coefficients as sym_coeffs gives them.
  std::vector<SymExpr> symbolic;
};
ToPoly sym_to_poly(const SymExpr& e, const PyValue& generator);

}  // namespace qo
