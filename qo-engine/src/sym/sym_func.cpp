// Function application: exact values at special arguments, signs taken out of
// odd functions and dropped from even ones, otherwise the unevaluated node.
#include "qo/sym/sym.h"

namespace qo {

namespace {

// Builds the node without any simplification; every simplifying path below ends here when no rule
// applies.
SymExpr function_node(SymFunc kind, SymExpr arg) {
  SymExpr e = sym_node(SymKind::Function, {std::move(arg)});
  e.node->func = static_cast<std::uint8_t>(kind);
  return e;
}

bool is_rational(const SymExpr& e, long n) { return e.kind == SymKind::Rational && e.rational() == n; }

// r with arg = r*pi, for pi, c*pi and 0 only.
std::optional<mpq_class> pi_coefficient(const SymExpr& arg) {
  if (arg.kind == SymKind::Pi) return mpq_class(1);
  if (arg.is_zero()) return mpq_class(0);
  if (arg.kind == SymKind::Product && arg.parts().size() == 2 && arg.parts()[0].kind == SymKind::Rational &&
      arg.parts()[1].kind == SymKind::Pi)
    return arg.parts()[0].rational();
  return std::nullopt;
}

SymExpr pi_over(long d) { return sym_div(sym_constant(SymKind::Pi), sym_int(d)); }

// Exact values use cos(r*pi) = sin((r + 1/2)*pi). For r = 1/3, s = 3^(1/2)/2 and c = sin(5/6*pi) =
// 1/2, so tan gives 3^(1/2). A zero denominator gives zoo, as in tan(pi/2).
SymExpr trig(SymFunc kind, const SymExpr& arg) {
  if (auto r = pi_coefficient(arg)) {
    auto s = sym_sin_pi(*r);
    auto c = sym_sin_pi(*r + mpq_class(1, 2));
    if (s && c) {
      const auto zoo = [] { return sym_constant(SymKind::Zoo); };
      switch (kind) {
        case SymFunc::Sin: return *s;
        case SymFunc::Cos: return *c;
        case SymFunc::Tan: return c->is_zero() ? zoo() : sym_div(*s, *c);
        case SymFunc::Sec: return c->is_zero() ? zoo() : sym_div(sym_int(1), *c);
        case SymFunc::Csc: return s->is_zero() ? zoo() : sym_div(sym_int(1), *s);
        // Only the six trigonometric kinds reach trig, so this default is cot.
        default: return s->is_zero() ? zoo() : sym_div(*c, *s);  // cot
      }
    }
  }
  // The sign comes out of odd functions and is dropped from even ones: cos(-x) gives cos(x), and
  // sin(-x) gives -sin(x).
  if (auto m = sym_extract_minus(arg)) {
    if (kind == SymFunc::Cos || kind == SymFunc::Sec) return sym_apply_function(kind, *m);
    return sym_neg(sym_apply_function(kind, *m));
  }
  return function_node(kind, arg);
}

// Sinh and Tanh also come here, where only the zero value and the sign rule apply.
SymExpr odd_inverse(SymFunc kind, const SymExpr& arg) {
  if (arg.is_zero()) return sym_int(0);
  if (kind == SymFunc::Atan && is_rational(arg, 1)) return pi_over(4);
  if (kind == SymFunc::Atan && is_rational(arg, -1)) return sym_neg(pi_over(4));
  if (kind == SymFunc::Asin && is_rational(arg, 1)) return pi_over(2);
  if (kind == SymFunc::Asin && is_rational(arg, -1)) return sym_neg(pi_over(2));
  if (auto m = sym_extract_minus(arg)) return sym_neg(sym_apply_function(kind, *m));
  return function_node(kind, arg);
}

}  // namespace

SymExpr sym_apply_function(SymFunc kind, SymExpr arg) {
  // A zoo argument gives zoo for log and Abs, and Nan for every other function.
  if (arg.kind == SymKind::Zoo)
    return sym_constant(kind == SymFunc::Log || kind == SymFunc::Abs ? SymKind::Zoo : SymKind::Nan);
  if (arg.kind == SymKind::Nan) return sym_constant(SymKind::Nan);
  switch (kind) {
    case SymFunc::Sin:
    case SymFunc::Cos:
    case SymFunc::Tan:
    case SymFunc::Sec:
    case SymFunc::Csc:
    case SymFunc::Cot: return trig(kind, arg);
    case SymFunc::Asin:
    case SymFunc::Atan:
    case SymFunc::Sinh:
    case SymFunc::Tanh: return odd_inverse(kind, arg);
    // acos is not odd, so no sign is taken out; only 0, 1 and -1 have exact values.
    case SymFunc::Acos:
      if (arg.is_zero()) return pi_over(2);
      if (is_rational(arg, 1)) return sym_int(0);
      if (is_rational(arg, -1)) return sym_constant(SymKind::Pi);
      return function_node(kind, std::move(arg));
    case SymFunc::Cosh:
      if (arg.is_zero()) return sym_int(1);
      if (auto m = sym_extract_minus(arg)) return sym_apply_function(kind, *m);
      return function_node(kind, std::move(arg));
    case SymFunc::Exp:
      if (arg.is_zero()) return sym_int(1);
      if (is_rational(arg, 1)) return sym_constant(SymKind::E);
      // exp(log u) gives u, and below, log(exp u) gives u, with no condition on u.
      if (arg.kind == SymKind::Function && arg.function_kind() == static_cast<std::uint8_t>(SymFunc::Log))
        return arg.parts()[0];
      return function_node(kind, std::move(arg));
    case SymFunc::Log:
      if (is_rational(arg, 1)) return sym_int(0);
      if (arg.is_zero()) return sym_constant(SymKind::Zoo);
      if (arg.kind == SymKind::E) return sym_int(1);
      if (arg.kind == SymKind::Function && arg.function_kind() == static_cast<std::uint8_t>(SymFunc::Exp))
        return arg.parts()[0];
      return function_node(kind, std::move(arg));
    case SymFunc::Abs:
      if (arg.kind == SymKind::Rational) return sym_rational(abs(arg.rational()));
      if (auto m = sym_extract_minus(arg)) return sym_apply_function(kind, *m);
      // An even integer power is returned as is, so |x^2| gives x^2; |Abs u| gives Abs u.
      if (arg.kind == SymKind::Power && sym_is_integer(arg.parts()[1]) &&
          mpz_even_p(arg.parts()[1].rational().get_num().get_mpz_t()) != 0)
        return arg;
      if (arg.kind == SymKind::Function && arg.function_kind() == static_cast<std::uint8_t>(SymFunc::Abs)) return arg;
      return function_node(kind, std::move(arg));
  }
  return function_node(kind, std::move(arg));
}

// Exact sin(r*pi) for r whose reduced value is 0, 1/6, 1/4, 1/3 or 1/2. For r = 7/6: x = 7/6 >= 1,
// so sign = -1 and x = 1/6, giving -1/2. For r = -1/4: floor is -1, which is odd, so x = -1/4 + 2
// = 7/4; then sign = -1 and x = 3/4, reflected to 1/4, giving -2^(1/2)/2.
std::optional<SymExpr> sym_sin_pi(const mpq_class& r) {
  // x = r mod 2 in [0, 2).
  mpq_class x = r;
  mpz_class k;
  mpz_fdiv_q(k.get_mpz_t(), x.get_num().get_mpz_t(), x.get_den().get_mpz_t());  // floor(r)
  // An odd floor is lowered by one so that the shift is a whole period of 2.
  mpz_class floor2 = k - (mpz_odd_p(k.get_mpz_t()) ? 1 : 0);                  // largest even <= r
  x -= mpq_class(floor2);
  long sign = 1;
  if (x >= 1) {
    sign = -1;
    x -= 1;
  }
  // sin((1 - x)*pi) = sin(x*pi) folds (1/2, 1) onto (0, 1/2).
  if (x > mpq_class(1, 2)) x = 1 - x;
  SymExpr v;
  if (sgn(x) == 0)
    v = sym_int(0);
  else if (x == mpq_class(1, 6))
    v = sym_ratio(1, 2);
  else if (x == mpq_class(1, 4))
    v = sym_product({sym_pow(sym_int(2), sym_ratio(1, 2)), sym_pow(sym_int(2), sym_int(-1))});
  else if (x == mpq_class(1, 3))
    v = sym_product({sym_pow(sym_int(3), sym_ratio(1, 2)), sym_pow(sym_int(2), sym_int(-1))});
  else if (x == mpq_class(1, 2))
    v = sym_int(1);
  else
    return std::nullopt;
  return sym_product({sym_int(sign), v});
}

// Negative means a negative leading coefficient, or a Sum whose first non-Rational term, in stored
// order, has a negative coefficient.
bool sym_looks_negative(const SymExpr& x) {
  if (sgn(sym_split_coeff(x).first) < 0) return true;
  if (x.kind == SymKind::Sum) {
    for (const auto& t : x.parts()) {
      if (t.kind == SymKind::Rational) continue;
      return sgn(sym_split_coeff(t).first) < 0;
    }
  }
  return false;
}

std::optional<SymExpr> sym_extract_minus(const SymExpr& x) {
  if (!sym_looks_negative(x)) return std::nullopt;
  SymExpr m = sym_neg(x);
  // When both x and -x look negative, only the one that sorts lower is rewritten. Otherwise trig,
  // odd_inverse, Cosh and Abs would recurse back and forth between the two forms.
  if (sym_looks_negative(m) && sym_cmp(m, x) > 0) return std::nullopt;
  return m;
}

}  // namespace qo
