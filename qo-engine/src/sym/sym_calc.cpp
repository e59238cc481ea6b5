// Derivative, substitution and numeric value of expressions.
#include "qo/runtime/num.h"
#include "qo/runtime/pymath.h"
#include "qo/sym/sym.h"

#include <climits>
#include <cmath>

namespace qo {

namespace {

// fn and sq are shorthands: fn applies a function with its simplifications, and sq squares through
// sym_pow.
SymExpr fn(SymFunc k, SymExpr a) { return sym_apply_function(k, std::move(a)); }
SymExpr sq(SymExpr w) { return sym_pow(std::move(w), sym_int(2)); }

// d/du of f(u).
SymExpr outer_derivative(SymFunc kind, const SymExpr& u) {
  switch (kind) {
    case SymFunc::Sin: return fn(SymFunc::Cos, u);
    case SymFunc::Cos: return sym_neg(fn(SymFunc::Sin, u));
    case SymFunc::Tan: return sym_add(sym_int(1), sq(fn(SymFunc::Tan, u)));
    case SymFunc::Sec: return sym_mul(fn(SymFunc::Sec, u), fn(SymFunc::Tan, u));
    case SymFunc::Csc: return sym_neg(sym_mul(fn(SymFunc::Cot, u), fn(SymFunc::Csc, u)));
    case SymFunc::Cot: return sym_neg(sym_add(sym_int(1), sq(fn(SymFunc::Cot, u))));
    case SymFunc::Asin: return sym_pow(sym_sub(sym_int(1), sq(u)), sym_ratio(-1, 2));
    case SymFunc::Acos: return sym_neg(sym_pow(sym_sub(sym_int(1), sq(u)), sym_ratio(-1, 2)));
    case SymFunc::Atan: return sym_pow(sym_add(sym_int(1), sq(u)), sym_int(-1));
    case SymFunc::Sinh: return fn(SymFunc::Cosh, u);
    case SymFunc::Cosh: return fn(SymFunc::Sinh, u);
    case SymFunc::Tanh: return sym_sub(sym_int(1), sq(fn(SymFunc::Tanh, u)));
    case SymFunc::Exp: return fn(SymFunc::Exp, u);
    case SymFunc::Log: return sym_pow(u, sym_int(-1));
    case SymFunc::Abs: return sym_mul(u, sym_pow(fn(SymFunc::Abs, u), sym_int(-1)));
  }
  // Reached only for a kind value outside the listed functions.
  return sym_int(0);
}

SymNumber fail(EvalFail f) { return {0.0, f}; }
SymNumber num(double v) { return {v, EvalFail::None}; }

// Square-and-multiply: for n = 5 (binary 101), r ends as v * v^4. The magnitude is taken in uint64
// so that negating the most negative int64 cannot overflow, and a negative n inverts the result at
// the end.
double int_power(double v, std::int64_t n) {
  std::uint64_t m = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  double r = 1.0, b = v;
  while (m) {
    if (m & 1) r *= b;
    m >>= 1;
    // Skipping the final squaring avoids an extra multiply that could overflow b to infinity for
    // no use.
    if (m) b *= b;
  }
  return n < 0 ? 1.0 / r : r;
}

// The two numeric walks share one body; `loose` selects the rules of "N".
struct Evaluator {
  const SymLookup* lookup;
  bool loose;

  // This is the strict mode's single overflow and NaN gate; in loose mode infinities pass through
  // unchanged.
  SymNumber finite(double v) const {
    if (!loose && !std::isfinite(v)) return fail(EvalFail::Undefined);
    return num(v);
  }

  SymNumber power(const SymExpr& e) const {
    SymNumber b = eval(e.parts()[0]);
    if (!b.ok()) return b;
    const double v = b.value;
    const SymExpr& p = e.parts()[1];
    if (sym_is_integer(p)) {
      const mpz_class& z = p.rational().get_num();
      std::int64_t n;
      // An exponent too big for int is clamped in loose mode to INT_MIN or INT_MAX, so int_power
      // still yields 0, 1 or an infinity. Strict mode fails instead.
      if (mpz_fits_sint_p(z.get_mpz_t()))
        n = z.get_si();
      else if (loose)
        n = sgn(z) < 0 ? INT_MIN : INT_MAX;
      else
        return fail(EvalFail::Undefined);
      // Zero raised to a negative integer power is undefined in both modes.
      if (v == 0.0 && n < 0) return fail(EvalFail::Undefined);
      return num(int_power(v, n));
    }
    // An exponent of exactly 1/2 uses sqrt, and a negative base is a domain error.
    if (p.kind == SymKind::Rational && p.rational() == mpq_class(1, 2)) {
      if (v < 0) return fail(EvalFail::Domain);
      return num(std::sqrt(v));
    }
    SymNumber y = eval(p);
    if (!y.ok()) return y;
    // In loose mode a negative base fails only for a finite non-integer exponent, so an infinite
    // exponent goes on to std::pow.
    if (loose) {
      if (v == 0.0 && y.value < 0) return fail(EvalFail::Undefined);
      if (v < 0 && std::isfinite(y.value) && y.value != std::trunc(y.value)) return fail(EvalFail::Domain);
      return num(std::pow(v, y.value));
    }
    // The test is written with ! so that a NaN exponent on a negative base also counts as
    // non-integer and gives Domain.
    if (v < 0 && !(y.value == std::trunc(y.value))) return fail(EvalFail::Domain);
    if (v == 0.0 && y.value < 0) return fail(EvalFail::Undefined);
    return finite(math_pow(v, y.value));
  }

  SymNumber function(const SymExpr& e) const {
    SymNumber a = eval(e.parts()[0]);
    if (!a.ok()) return a;
    const double w = a.value;
    switch (static_cast<SymFunc>(e.function_kind())) {
      case SymFunc::Sin: return finite(std::sin(w));
      case SymFunc::Cos: return finite(std::cos(w));
      case SymFunc::Tan: return finite(std::tan(w));
      case SymFunc::Sec: return finite(1.0 / std::cos(w));
      // In loose mode an exact zero sine must be caught here, because finite() would let 1/0 = inf
      // through. In strict mode finite() rejects that infinity anyway.
      case SymFunc::Csc:
        if (loose && std::sin(w) == 0.0) return fail(EvalFail::Undefined);
        return finite(1.0 / std::sin(w));
      case SymFunc::Cot:
        if (loose && std::sin(w) == 0.0) return fail(EvalFail::Undefined);
        return finite(std::cos(w) / std::sin(w));
      case SymFunc::Asin:
        if (std::fabs(w) > 1) return fail(EvalFail::Domain);
        return finite(std::asin(w));
      case SymFunc::Acos:
        if (std::fabs(w) > 1) return fail(EvalFail::Domain);
        return finite(std::acos(w));
      case SymFunc::Atan: return finite(std::atan(w));
      case SymFunc::Sinh: return finite(math_sinh(w));
      case SymFunc::Cosh: return finite(math_cosh(w));
      case SymFunc::Tanh: return finite(math_tanh(w));
      case SymFunc::Exp: return finite(math_exp(w));
      case SymFunc::Log:
        if (w < 0) return fail(EvalFail::Domain);
        // log(0) is -infinity in loose mode and Undefined in strict mode; negative arguments are a
        // domain error in both.
        if (w == 0.0) return loose ? num(-INFINITY) : fail(EvalFail::Undefined);
        return finite(math_log(w));
      case SymFunc::Abs: return finite(std::fabs(w));
    }
    return fail(EvalFail::Undefined);
  }

  SymNumber eval(const SymExpr& e) const {
    switch (e.kind) {
      // In strict mode, a rational too large for double converts to a non-finite value and fails.
      case SymKind::Rational: return finite(ratio_to_f64(e.rational()));
      case SymKind::Pi: return num(3.141592653589793);
      case SymKind::E: return num(2.718281828459045);
      case SymKind::Symbol: {
        // Loose mode never resolves symbols. Strict mode needs a non-null lookup that is not
        // itself empty, and an answer for this name.
        if (loose || !lookup || !*lookup) return fail(EvalFail::Undefined);
        auto v = (*lookup)(e.symbol_name());
        if (!v) return fail(EvalFail::Undefined);
        return finite(*v);
      }
      case SymKind::Sum:
      case SymKind::Product: {
        // Loose mode seeds the accumulator with the first part instead of 0 or 1; a lone -0.0 term
        // therefore stays -0.0, where 0.0 + -0.0 would give +0.0.
        const bool sum = e.kind == SymKind::Sum;
        double acc = sum ? 0.0 : 1.0;
        bool first = true;
        for (const auto& part : e.parts()) {
          SymNumber x = eval(part);
          if (!x.ok()) return x;
          if (loose && first)
            acc = x.value;
          else
            acc = sum ? acc + x.value : acc * x.value;
          first = false;
        }
        // Overflow is judged only on the total in strict mode, so inf - inf, which is NaN, also
        // fails here.
        return finite(acc);
      }
      case SymKind::Power: return power(e);
      case SymKind::Function: return function(e);
      case SymKind::Zoo:
      case SymKind::Nan: return fail(EvalFail::Undefined);
    }
    return fail(EvalFail::Undefined);
  }
};

}  // namespace

// Works by recursion; each result is rebuilt through sym_sum, sym_product and sym_pow, so zero
// terms and like terms fold there.
SymExpr sym_diff(const SymExpr& e, std::string_view x) {
  switch (e.kind) {
    case SymKind::Rational:
    case SymKind::Pi:
    case SymKind::E: return sym_int(0);
    case SymKind::Symbol: return sym_int(e.symbol_name() == x ? 1 : 0);
    case SymKind::Zoo:
    // Zoo and Nan differentiate to Nan.
    case SymKind::Nan: return sym_constant(SymKind::Nan);
    case SymKind::Sum: {
      std::vector<SymExpr> terms;
      for (const auto& t : e.parts()) terms.push_back(sym_diff(t, x));
      return sym_sum(std::move(terms));
    }
    // Product rule: for each factor with a nonzero derivative, the term is the other factors times
    // that derivative. x*y*sin(x) gives y*sin(x) + x*y*cos(x).
    case SymKind::Product: {
      const auto& f = e.parts();
      std::vector<SymExpr> terms;
      for (std::size_t j = 0; j < f.size(); ++j) {
        SymExpr dj = sym_diff(f[j], x);
        if (dj.is_zero()) continue;
        std::vector<SymExpr> t;
        for (std::size_t i = 0; i < f.size(); ++i)
          if (i != j) t.push_back(f[i]);
        t.push_back(std::move(dj));
        terms.push_back(sym_product(std::move(t)));
      }
      return sym_sum(std::move(terms));
    }
    case SymKind::Power: {
      const SymExpr& b = e.parts()[0];
      const SymExpr& p = e.parts()[1];
      SymExpr db = sym_diff(b, x);
      SymExpr dp = sym_diff(p, x);
      // An exponent that depends on x uses b^p*(p'*log b + p*b'/b). Otherwise the rule is
      // p*b^(p-1)*b', so x^3 gives 3*x^2.
      if (!dp.is_zero())
        return sym_product({sym_pow(b, p), sym_sum({sym_product({dp, fn(SymFunc::Log, b)}),
                                                    sym_div(sym_product({p, db}), b)})});
      return sym_product({p, sym_pow(b, sym_sum({p, sym_int(-1)})), db});
    }
    case SymKind::Function: {
      const SymExpr& u = e.parts()[0];
      SymExpr du = sym_diff(u, x);
      // An argument free of x makes the whole derivative 0 without building the outer factor.
      if (du.is_zero()) return sym_int(0);
      return sym_product({outer_derivative(static_cast<SymFunc>(e.function_kind()), u), du});
    }
  }
  return sym_int(0);
}

// Symbols are replaced by name, and the first matching pair wins. Replacements are not substituted
// again. Rebuilding through the constructors re-simplifies, so x*y with x -> 0 gives 0 and sin(x)
// with x -> pi gives 0.
SymExpr sym_subs(const SymExpr& e, const SubsPairs& pairs) {
  switch (e.kind) {
    case SymKind::Symbol:
      for (const auto& [name, repl] : pairs)
        if (name == e.symbol_name()) return repl;
      return e;
    case SymKind::Sum:
    case SymKind::Product: {
      std::vector<SymExpr> parts;
      parts.reserve(e.parts().size());
      for (const auto& p : e.parts()) parts.push_back(sym_subs(p, pairs));
      return e.kind == SymKind::Sum ? sym_sum(std::move(parts)) : sym_product(std::move(parts));
    }
    case SymKind::Power: return sym_pow(sym_subs(e.parts()[0], pairs), sym_subs(e.parts()[1], pairs));
    case SymKind::Function:
      return sym_apply_function(static_cast<SymFunc>(e.function_kind()), sym_subs(e.parts()[0], pairs));
    // Rationals, Pi, E, Zoo and Nan are returned unchanged.
    default: return e;
  }
}

// This is the strict evaluator, where symbols come from lookup.
SymNumber sym_evalf_number(const SymExpr& e, const SymLookup& lookup) { return Evaluator{&lookup, false}.eval(e); }

// This is the loose evaluator, which needs no lookup because it never resolves symbols.
SymNumber sym_eval_n(const SymExpr& e) { return Evaluator{nullptr, true}.eval(e); }

// This is sym_evalf_number with the failure reason dropped.
std::optional<double> sym_evalf(const SymExpr& e, const SymLookup& lookup) {
  SymNumber n = sym_evalf_number(e, lookup);
  if (!n.ok()) return std::nullopt;
  return n.value;
}

}  // namespace qo
