/*
 * Checks the canonical form that expressions are built into: the total order from sym_cmp,
 * splitting off a rational coefficient, and how sym_sum, sym_product and pow fold their inputs.
 * Expected values use raw constructors, which skip all simplification, so each check compares the
 * exact tree shape, not just mathematical equality. Because the builders sort and merge,
 * expressions built in different orders must end up structurally equal and print the same.
 */
#include "sym_util.h"

#include <gtest/gtest.h>

using namespace qo;
using namespace symtest;

namespace {

SymExpr x() { return sym("x"); }
SymExpr y() { return sym("y"); }
// raw builds nodes as given, so expected trees must already be written in the canonical order,
// such as x before y, for sym_equal to match.
SymExpr P(std::vector<SymExpr> f) { return raw(SymKind::Product, std::move(f)); }
SymExpr Sm(std::vector<SymExpr> t) { return raw(SymKind::Sum, std::move(t)); }
SymExpr Pw(SymExpr b, SymExpr e) { return raw(SymKind::Power, {std::move(b), std::move(e)}); }

::testing::AssertionResult same(const SymExpr& got, const SymExpr& want) {
  if (sym_equal(got, want)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << text(got) << ", want " << text(want);
}

}  // namespace

TEST(SymOrder, AscendingChain) {
  // Each entry is strictly below the next.
  const std::vector<SymExpr> chain = {
      S(-5), Q(1, 3), Q(1, 2), Q(2, 3), pi(), E(), sym("Z"), sym("a"), sym("ab"), sym("b"),
      Sm({S(1), x()}), Sm({S(1), x(), y()}), P({S(2), x()}), Pw(x(), S(2)), Pw(x(), S(3)), Pw(y(), Q(1, 2)),
      sin(y()), cos(x()), f(SymFunc::Exp, x()), f(SymFunc::Abs, x()), zoo(), nan()};
  // Every ordered pair is checked, so the order must be total over the chain: numbers by value,
  // then pi, E, symbols by name with Z before a, then sums, products, powers, functions, zoo and
  // nan.
  for (std::size_t i = 0; i < chain.size(); ++i)
    for (std::size_t j = 0; j < chain.size(); ++j) {
      int want = i < j ? -1 : (i > j ? 1 : 0);
      EXPECT_EQ(sym_cmp(chain[i], chain[j]), want) << text(chain[i]) << " vs " << text(chain[j]);
      EXPECT_EQ(sym_equal(chain[i], chain[j]), i == j);
    }
  // zoo and nan each compare equal to themselves, though nan is unordered as a float.
  EXPECT_EQ(sym_cmp(zoo(), zoo()), 0);
  EXPECT_EQ(sym_cmp(nan(), nan()), 0);
}

TEST(SymOrder, SplitCoefficient) {
  // sym_split_coeff returns the leading rational factor and the rest; a number splits into itself
  // times 1, and an expression with no numeric factor into 1 times itself.
  struct Case {
    SymExpr in;
    mpq_class c;
    SymExpr rest;
  } cases[] = {
      {S(3), 3, S(1)},
      {S(0), 0, S(1)},
      {P({S(-2), x(), y()}), -2, P({x(), y()})},
      {P({S(-2), x()}), -2, x()},
      {P({x(), y()}), 1, P({x(), y()})},
      {pi(), 1, pi()},
      {Sm({S(1), x()}), 1, Sm({S(1), x()})},
  };
  for (const auto& c : cases) {
    // A product with only one other factor left is unwrapped: -2*x splits into -2 and x, not a
    // one-factor product.
    auto [coeff, rest] = sym_split_coeff(c.in);
    EXPECT_EQ(coeff, c.c) << text(c.in);
    EXPECT_TRUE(same(rest, c.rest));
  }
}

TEST(SymConstruct, Sums) {
  struct Case {
    std::vector<SymExpr> terms;
    SymExpr want;
  } cases[] = {
      {{}, S(0)},
      {{x()}, x()},
      {{x(), -x()}, S(0)},
      {{S(2), x(), S(3)}, Sm({S(5), x()})},
      {{x(), x()}, P({S(2), x()})},
      {{y(), x()}, Sm({x(), y()})},
      {{2 * y(), x()}, Sm({x(), P({S(2), y()})})},
      {{pow(x(), 2), x()}, Sm({x(), Pw(x(), S(2))})},
      {{zoo(), x()}, zoo()},
      {{zoo(), zoo()}, nan()},
      {{nan(), S(1)}, nan()},
      {{x() + 1, y() + S(-1)}, Sm({x(), y()})},
      {{3 * x(), -(3 * x()), S(5)}, S(5)},
  };
  // An empty sum is 0. Numbers add into one constant and equal terms merge, so x + x is 2*x. Zoo
  // absorbs finite terms, but zoo + zoo and any sum with nan give nan. Constants cancel across
  // sums, so (x + 1) + (y - 1) is x + y.
  for (auto& c : cases) EXPECT_TRUE(same(sym_sum(c.terms), c.want));
}

TEST(SymConstruct, Products) {
  struct Case {
    std::vector<SymExpr> factors;
    SymExpr want;
  } cases[] = {
      {{}, S(1)},
      {{S(2), S(3)}, S(6)},
      {{x(), x()}, Pw(x(), S(2))},
      {{x(), pow(x(), -1)}, S(1)},
      {{S(0), x()}, S(0)},
      {{S(0), zoo()}, nan()},
      {{zoo(), x()}, zoo()},
      {{S(2), x() + y()}, Sm({P({S(2), x()}), P({S(2), y()})})},
      {{S(-1), x() + y()}, Sm({P({S(-1), x()}), P({S(-1), y()})})},
      {{S(2), x(), x() + y()}, P({S(2), x(), Sm({x(), y()})})},
      {{f(SymFunc::Exp, x()), f(SymFunc::Exp, y())}, f(SymFunc::Exp, Sm({x(), y()}))},
      {{E(), f(SymFunc::Exp, x())}, f(SymFunc::Exp, Sm({S(1), x()}))},
      {{y(), x()}, P({x(), y()})},
      {{pow(S(2), Q(1, 2)), pow(S(2), Q(1, 2))}, S(2)},
      {{S(2), pow(S(2), Q(1, 2))}, P({S(2), Pw(S(2), Q(1, 2))})},
      {{x(), S(1)}, x()},
      {{Q(1, 2), S(2)}, S(1)},
  };
  // An empty product is 1. Equal bases add exponents, so x*x**-1 is 1, and 0*zoo is nan. A number
  // distributes over a sum only when nothing else is multiplied, so 2*x*(x + y) stays a product.
  // exp factors merge, with E as exp(1). sqrt(2)*sqrt(2) gives 2, but 2*sqrt(2) is not merged into
  // 2**(3/2).
  for (auto& c : cases) EXPECT_TRUE(same(sym_product(c.factors), c.want));
}

TEST(SymConstruct, IndependentBuildsAreEqual) {
  // The same value built in a different order, with (x + 1) squared by multiplication on one side
  // and pow on the other, must give equal trees and text.
  SymExpr a = (x() + 1) * (x() + 1) * sin(y()) + 3 * pow(x(), Q(1, 3));
  SymExpr b = 3 * pow(x(), Q(1, 3)) + sin(y()) * pow(x() + 1, 2);
  EXPECT_TRUE(same(a, b));
  EXPECT_EQ(text(a), text(b));
}

TEST(SymPow, Rules) {
  struct Case {
    SymExpr got;
    SymExpr want;
  } cases[] = {
      {pow(S(0), 0), S(1)},
      {pow(zoo(), 0), S(1)},
      {pow(nan(), 0), nan()},
      {pow(S(1), x()), S(1)},
      {pow(x(), 1), x()},
      {pow(E(), x()), f(SymFunc::Exp, x())},
      {pow(E(), 1), E()},
      {pow(zoo(), 2), zoo()},
      {pow(zoo(), -1), S(0)},
      {pow(zoo(), x()), nan()},
      {pow(S(0), -1), zoo()},
      {pow(S(0), Q(-1, 2)), zoo()},
      {pow(S(0), Q(3, 2)), S(0)},
      {pow(S(2), 10), S(1024)},
      {pow(S(2), -2), Q(1, 4)},
      {pow(Q(2, 3), -3), Q(27, 8)},
      {pow(S(4), Q(1, 2)), S(2)},
      {pow(S(12), Q(1, 2)), P({S(2), Pw(S(3), Q(1, 2))})},
      {pow(S(8), Q(2, 3)), S(4)},
      {pow(S(2), Q(3, 2)), P({S(2), Pw(S(2), Q(1, 2))})},
      {pow(Q(1, 2), Q(1, 2)), Pw(S(2), Q(-1, 2))},
      {pow(Q(8, 27), Q(2, 3)), Q(4, 9)},
      {pow(Q(2, 3), Q(1, 2)), P({Pw(S(2), Q(1, 2)), Pw(S(3), Q(-1, 2))})},
      {pow(Q(3, 2), Q(1, 2)), P({Pw(S(3), Q(1, 2)), Pw(S(2), Q(-1, 2))})},
      {pow(S(-8), Q(1, 3)), Pw(S(-8), Q(1, 3))},
      {pow(S(-1), Q(1, 2)), Pw(S(-1), Q(1, 2))},
      {pow(S(-2), 3), S(-8)},
      {pow(pow(x(), Q(1, 2)), 2), x()},
      {pow(pow(x(), 2), Q(1, 2)), f(SymFunc::Abs, x())},
      {pow(pow(x(), 3), Q(1, 2)), Pw(Pw(x(), S(3)), Q(1, 2))},
      {pow(pow(pi(), 2), Q(1, 2)), Pw(Pw(pi(), S(2)), Q(1, 2))},
      {pow(f(SymFunc::Abs, x()), 2), Pw(x(), S(2))},
      {pow(f(SymFunc::Abs, x()), 3), Pw(f(SymFunc::Abs, x()), S(3))},
      {pow(2 * x(), 3), P({S(8), Pw(x(), S(3))})},
      {pow(x() + 1, 2), Pw(Sm({S(1), x()}), S(2))},
      {pow(f(SymFunc::Exp, x()), 2), f(SymFunc::Exp, P({S(2), x()}))},
      {pow(pow(x(), y()), 2), Pw(x(), P({S(2), y()}))},
  };
  // 0**0 and zoo**0 are 1 but nan**0 is nan. Roots pull out perfect factors, so 12**(1/2) is
  // 2*sqrt(3). Fractional roots of negative bases stay unevaluated. (x**2)**(1/2) becomes Abs(x),
  // but (x**3)**(1/2) is kept. A root of 1/2 turns into 2**(-1/2).
  for (auto& c : cases) EXPECT_TRUE(same(c.got, c.want));
}

TEST(SymPow, RootSplitBeyondTheTrialDivisors) {
  // 100003 is a prime above the trial divisors: its square is found by the
  // final root test, twice its square is not.
  mpz_class p2 = mpz_class(100003) * 100003;
  // The root of 100003**2 must come out exactly as 100003.
  EXPECT_TRUE(same(pow(sym_rational(mpq_class(p2)), Q(1, 2)), S(100003)));
  SymExpr twice = sym_rational(mpq_class(2 * p2));
  EXPECT_TRUE(same(pow(twice, Q(1, 2)), Pw(twice, Q(1, 2))));
  // 360 = 2**3 * 3**2 * 5; for a square root the extracted part is 2*3 = 6 and the radicand left
  // is 2*5 = 10.
  auto [a, m] = sym_root_split(mpz_class(2 * 2 * 2 * 3 * 3 * 5), 2);
  EXPECT_EQ(a, 6);
  EXPECT_EQ(m, 10);
}

// Huge degrees of a root, and exact powers past the runtime's size bound,
// finish at once and leave the power unevaluated.
TEST(SymPow, OversizedPowersStayUnevaluated) {
  const mpq_class tiny_root(1, 4294967295UL);
  // A root of degree 4294967295 stays a Power, both for 4 and, below, for the base 2**200 + 1.
  EXPECT_TRUE(same(pow(S(4), sym_rational(tiny_root)), Pw(S(4), sym_rational(tiny_root))));
  mpz_class big = mpz_class(1) << 200;
  big += 1;
  SymExpr b = sym_rational(mpq_class(big));
  EXPECT_TRUE(same(pow(b, sym_rational(mpq_class(1, 4294967295UL))), Pw(b, sym_rational(mpq_class(1, 4294967295UL)))));

  SymExpr two64 = pow(S(2), 64);
  SymExpr tower = pow(pow(two64, 64), 64);  // 2**262144: within the bound
  EXPECT_EQ(tower.kind, SymKind::Rational);
  SymExpr beyond = pow(tower, 64);  // 2**16777216: past it
  EXPECT_EQ(beyond.kind, SymKind::Power);
  // Squaring beyond multiplies only the outer exponent, 64*2 = 128, over tower; it does not become
  // one power of 2.
  EXPECT_TRUE(same(pow(beyond, 2), Pw(tower, S(128)))) << "a power of a power folds its exponent only";
  // (1/2)**-5000000 would be 2**5000000, which also stays a Power.
  EXPECT_EQ(pow(Q(1, 2), -5000000).kind, SymKind::Power);
  // ±1 stays exact at any exponent.
  EXPECT_TRUE(same(pow(S(-1), sym_rational(mpq_class(mpz_class("1000000000000000001")))), S(-1)));
  // The integer part of a fractional exponent is bounded too.
  SymExpr frac = sym_rational(mpq_class(mpz_class("1000000000000000000"), 7));
  // 10**18/7 has an integer part near 1.4*10**17, so 3 to that power stays unevaluated, while 0 to
  // it is 0.
  EXPECT_TRUE(same(pow(S(3), frac), Pw(S(3), frac)));
  EXPECT_TRUE(same(pow(S(0), frac), S(0)));
}
