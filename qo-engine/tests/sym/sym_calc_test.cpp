// Derivative, substitution and numeric value.
#include "sym_util.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qo;
using namespace symtest;

namespace {

SymExpr x() { return sym("x"); }
SymExpr y() { return sym("y"); }
// Applies one function kind to one argument, which keeps the single-argument cases short.
SymExpr F(SymFunc k, SymExpr a) { return f(k, std::move(a)); }

}  // namespace

TEST(SymDiff, Rules) {
  struct Case {
    SymExpr e;
    const char* want;
  } cases[] = {
      {pow(x(), 3), "3*x**2"},
      {pow(x(), x()), "(log(x) + 1)*x**x"},
      {pow(S(2), x()), "2**x*log(2)"},
      {F(SymFunc::Exp, 2 * x()), "2*exp(2*x)"},
      {F(SymFunc::Log, x()), "1/x"},
      {sin(x()) * cos(x()), "-sin(x)**2 + cos(x)**2"},
      {F(SymFunc::Asin, x()), "1/sqrt(-x**2 + 1)"},
      {F(SymFunc::Acos, x()), "-1/sqrt(-x**2 + 1)"},
      {F(SymFunc::Atan, x()), "1/(x**2 + 1)"},
      {F(SymFunc::Abs, x()), "x/Abs(x)"},
      {sin(x()), "cos(x)"},
      {cos(x()), "-sin(x)"},
      {F(SymFunc::Tan, x()), "tan(x)**2 + 1"},
      {F(SymFunc::Sec, x()), "tan(x)*sec(x)"},
      {F(SymFunc::Csc, x()), "-csc(x)*cot(x)"},
      {F(SymFunc::Cot, x()), "-cot(x)**2 - 1"},
      {F(SymFunc::Sinh, x()), "cosh(x)"},
      {F(SymFunc::Cosh, x()), "sinh(x)"},
      {F(SymFunc::Tanh, x()), "-tanh(x)**2 + 1"},
      {F(SymFunc::Exp, x()), "exp(x)"},
      // The chain rule and products.
      {sin(pow(x(), 2)), "2*x*cos(x**2)"},
      {x() * F(SymFunc::Log, x()), "log(x) + 1"},
      {pow(x() + 1, Q(1, 2)), "1/(2*sqrt(x + 1))"},
      {x() * y(), "y"},
      {zoo(), "nan"},
      {pi() * E(), "0"},
  };
  // The last cases show zoo differentiating to nan and x-free factors like pi*E to 0, while y in
  // x*y acts as a constant; x**3 taken in y is 0 too.
  for (const auto& c : cases) EXPECT_EQ(text(sym_diff(c.e, "x")), c.want) << text(c.e);
  EXPECT_EQ(text(sym_diff(pow(x(), 3), "y")), "0");
}

TEST(SymSubs, Simultaneous) {
  // All pairs apply at once, so x->y with y->x swaps the symbols rather than chaining, and for a
  // repeated x the case with 1 then 2 expects the first pair to win.
  struct Case {
    SymExpr e;
    SubsPairs pairs;
    const char* want;
  } cases[] = {
      {x() + y(), {{"x", S(2)}}, "y + 2"},
      {x() * y(), {{"x", y()}, {"y", x()}}, "x*y"},
      {x() - y(), {{"x", y()}, {"y", x()}}, "y - x"},
      {sin(x()), {{"x", pi() / S(6)}}, "1/2"},
      {x(), {{"x", S(1)}, {"x", S(2)}}, "1"},
      {pow(x(), 2), {{"x", S(0)}}, "0"},
      {S(1) / x(), {{"x", S(0)}}, "zoo"},
      {x() + 1, {{"x", S(2)}}, "3"},
  };
  for (const auto& c : cases) EXPECT_EQ(text(sym_subs(c.e, c.pairs)), c.want);
}

TEST(SymEval, StrictValues) {
  // Strict evaluation with an empty lookup: a free symbol fails as Undefined, while log(-1),
  // asin(2) and the cube root of -8 fail as Domain, though (-2)**3 is -8.
  auto v = [](const SymExpr& e) { return sym_evalf_number(e, SymLookup()); };
  EXPECT_EQ(v(pi()).value, 3.141592653589793);
  EXPECT_EQ(v(Q(1, 3)).value, 0.3333333333333333);
  EXPECT_EQ(v(x() + 1).fail, EvalFail::Undefined);
  EXPECT_EQ(v(pow(S(-8), Q(1, 3))).fail, EvalFail::Domain);
  EXPECT_EQ(v(F(SymFunc::Log, S(-1))).fail, EvalFail::Domain);
  EXPECT_EQ(v(F(SymFunc::Asin, S(2))).fail, EvalFail::Domain);
  EXPECT_EQ(v(pow(S(-2), 3)).value, -8.0);
  // pi**1000 overflows to infinity yet counts as ok, whereas adding 1 to it, or converting the
  // rational 2**1100, reports Undefined.
  SymNumber big = v(pow(pi(), 1000));
  ASSERT_TRUE(big.ok());
  EXPECT_TRUE(std::isinf(big.value)) << "integer powering keeps its overflow";
  EXPECT_EQ(v(pow(pi(), 1000) + 1).fail, EvalFail::Undefined);
  EXPECT_EQ(v(zoo()).fail, EvalFail::Undefined);
  EXPECT_EQ(v(pow(pi(), Q(1, 2))).value, std::sqrt(3.141592653589793));
  mpz_class huge = mpz_class(1) << 1100;
  EXPECT_EQ(v(sym_rational(mpq_class(huge))).fail, EvalFail::Undefined);
  // A lookup supplies symbol values.
  SymLookup at2 = [](std::string_view n) -> std::optional<double> {
    if (n == "x") return 2.0;
    return std::nullopt;
  };
  EXPECT_EQ(sym_evalf_number(pow(x(), 2) + 1, at2).value, 5.0);
}

TEST(SymEval, LooseValues) {
  // Loose evaluation still fails on symbols and domain errors, but lets overflow through as
  // infinity instead of Undefined.
  EXPECT_EQ(sym_eval_n(x()).fail, EvalFail::Undefined);
  EXPECT_EQ(sym_eval_n(F(SymFunc::Asin, S(2))).fail, EvalFail::Domain);
  mpz_class huge = mpz_class(1) << 1100;
  EXPECT_TRUE(std::isinf(sym_eval_n(sym_rational(mpq_class(huge))).value));
  EXPECT_TRUE(std::isinf(sym_eval_n(pow(pi(), 1000) + 1).value));
  // 0*x and pi - pi both fold to 0 before the function applies, so these reach cot(0) and csc(0).
  EXPECT_EQ(sym_eval_n(F(SymFunc::Cot, S(0) * x())).value, sym_eval_n(zoo()).value);
  EXPECT_EQ(sym_eval_n(F(SymFunc::Csc, pi() - pi())).fail, EvalFail::Undefined);
}
