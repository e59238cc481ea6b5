/*
 * Checks how expressions print, how polynomials become expressions, which function values evaluate
 * exactly and which stay symbolic, and the free-symbol queries. Printing moves a negative rational
 * coefficient's sign to the front and its denominator below a slash, and puts a sum's numeric
 * constant last. Exact function values are compared with sym_equal against built expressions,
 * while unevaluated ones are compared by their text.
 */
#include "sym_util.h"

#include <gtest/gtest.h>

using namespace qo;
using namespace symtest;

namespace {

SymExpr x() { return sym("x"); }
SymExpr y() { return sym("y"); }
SymExpr z() { return sym("z"); }
// sqrt(2) built through pow, so it takes the same canonical form any other build of it has.
SymExpr sqrt2() { return pow(S(2), Q(1, 2)); }
SymExpr F(SymFunc k, SymExpr a) { return f(k, std::move(a)); }

}  // namespace

TEST(SymText, Forms) {
  // A bare power prints with a slash only for the exponents -1 and -1/2, so x**-2 keeps its
  // exponent, and the exponent 1/2 prints as sqrt.
  struct Case {
    SymExpr e;
    const char* want;
  } cases[] = {
      {S(0), "0"},
      {S(-7), "-7"},
      {Q(6, 4), "3/2"},
      {Q(-1, 2), "-1/2"},
      {pi(), "pi"},
      {E(), "E"},
      {zoo(), "zoo"},
      {nan(), "nan"},
      // Products.
      {-x(), "-x"},
      {2 * x(), "2*x"},
      {Q(1, 2) * x(), "x/2"},
      {Q(-3, 2) * x() * y(), "-3*x*y/2"},
      {x() / y(), "x/y"},
      {S(1) / (x() * y()), "1/(x*y)"},
      {S(2) / pow(x(), Q(1, 2)), "2/sqrt(x)"},
      {x() / (x() + 1), "x/(x + 1)"},
      {2 * y() * (x() + 1), "2*y*(x + 1)"},
      {S(3) / pow(x(), 2), "3/x**2"},
      {-x() / pow(y(), 2), "-x/y**2"},
      {x() * y() / (2 * z()), "x*y/(2*z)"},
      {S(1) / (2 * x()), "1/(2*x)"},
      {S(2) / (x() + 1), "2/(x + 1)"},
      // Sums.
      {x() + 1, "x + 1"},
      {S(1) - x(), "-x + 1"},
      {x() + y(), "x + y"},
      {sin(x()) + 1, "sin(x) + 1"},
      {x() + pow(x(), y()), "x + x**y"},
      {sqrt2() + 1, "sqrt(2) + 1"},
      {x() + 2 * x() * y() + pow(x(), 3), "x**3 + 2*x*y + x"},
      {pow(x(), 2) + x() + 1, "x**2 + x + 1"},
      {x() - 2 * y(), "x - 2*y"},
      {x() + S(-1), "x - 1"},
      // Powers.
      {pow(x(), Q(1, 2)), "sqrt(x)"},
      {pow(x(), -1), "1/x"},
      {pow(x(), Q(-1, 2)), "1/sqrt(x)"},
      {pow(x(), -2), "x**(-2)"},
      {pow(x(), Q(2, 3)), "x**(2/3)"},
      {pow(x(), Q(-3, 2)), "x**(-3/2)"},
      {pow(Q(1, 2), x()), "(1/2)**x"},
      {pow(S(-2), x()), "(-2)**x"},
      {pow(pow(x(), 3), Q(1, 3)), "(x**3)**(1/3)"},
      {pow(x(), -y()), "x**(-y)"},
      {pow(x(), y() + 1), "x**(y + 1)"},
      {pow(x(), sin(y())), "x**(sin(y))"},
      {pow(S(2), pi()), "2**pi"},
      {pow(x() + 1, 3), "(x + 1)**3"},
      {pow(x() + 1, Q(1, 2)), "sqrt(x + 1)"},
      {pow(x() + 1, -1), "1/(x + 1)"},
      // Exact values print through the same rules.
      {pow(S(12), Q(1, 2)), "2*sqrt(3)"},
      {sin(pi() / S(4)), "sqrt(2)/2"},
      {F(SymFunc::Abs, x() + S(-1)), "Abs(x - 1)"},
      {F(SymFunc::Exp, 2 * x()), "exp(2*x)"},
  };
  // Non-symbol bases and compound exponents get parentheses, as in (1/2)**x, (-2)**x, x**(y + 1)
  // and x**(sin(y)), but 2**pi has none.
  for (const auto& c : cases) EXPECT_EQ(text(c.e), c.want);
}

TEST(SymText, PolynomialAsExpression) {
  PyValue g = py_new_str("x");
  // Trailing zeros vanish, so {3, 0, 0} prints 3, and the empty polynomial prints 0.
  EXPECT_EQ(text(poly_to_sym(poly_new({3, 0, 0}, g))), "3");
  EXPECT_EQ(text(poly_to_sym(poly_new({1, 0, 3}, g))), "3*x**2 + 1");
  EXPECT_EQ(text(poly_to_sym(poly_new({0, 1}, g))), "x");
  EXPECT_EQ(text(poly_to_sym(poly_new({}, g))), "0");
  // The repr wraps the expression text with the generator name and the domain QQ.
  EXPECT_EQ(py_repr(py_new_poly(poly_new({1, 0, 3}, g))), "Poly(3*x**2 + 1, x, domain='QQ')");
}

TEST(SymFunctions, ExactValues) {
  struct Case {
    SymExpr got;
    SymExpr want;
  } cases[] = {
      {sin(pi()), S(0)},
      {sin(pi() / S(6)), Q(1, 2)},
      {sin(pi() / S(4)), Q(1, 2) * sqrt2()},
      {sin(pi() / S(3)), Q(1, 2) * pow(S(3), Q(1, 2))},
      {sin(pi() / S(2)), S(1)},
      {sin(Q(7, 6) * pi()), Q(-1, 2)},
      {sin(-pi() / S(2)), S(-1)},
      {sin(Q(5, 2) * pi()), S(1)},
      {cos(Q(2, 3) * pi()), Q(-1, 2)},
      {cos(S(0)), S(1)},
      {F(SymFunc::Tan, pi() / S(2)), zoo()},
      {F(SymFunc::Sec, pi() / S(2)), zoo()},
      {F(SymFunc::Csc, pi()), zoo()},
      {F(SymFunc::Cot, S(0)), zoo()},
      {F(SymFunc::Cot, pi() / S(2)), S(0)},
      {F(SymFunc::Tan, pi() / S(4)), (Q(1, 2) * sqrt2()) / (Q(1, 2) * sqrt2())},
      {sin(-x()), -sin(x())},
      {cos(-x()), cos(x())},
      {F(SymFunc::Sec, -x()), F(SymFunc::Sec, x())},
      {F(SymFunc::Tan, -2 * x()), -F(SymFunc::Tan, 2 * x())},
      {sin(S(1) - x()), -sin(x() + S(-1))},
      {F(SymFunc::Cosh, -x()), F(SymFunc::Cosh, x())},
      {F(SymFunc::Atan, S(1)), pi() / S(4)},
      {F(SymFunc::Atan, S(-1)), -(pi() / S(4))},
      {F(SymFunc::Asin, S(-1)), -(pi() / S(2))},
      {F(SymFunc::Asin, S(-2)), -F(SymFunc::Asin, S(2))},
      {F(SymFunc::Acos, S(0)), pi() / S(2)},
      {F(SymFunc::Acos, S(-1)), pi()},
      {F(SymFunc::Acos, S(1)), S(0)},
      {F(SymFunc::Exp, S(0)), S(1)},
      {F(SymFunc::Exp, S(1)), E()},
      {F(SymFunc::Exp, F(SymFunc::Log, x())), x()},
      {F(SymFunc::Log, F(SymFunc::Exp, x())), x()},
      {F(SymFunc::Log, E()), S(1)},
      {F(SymFunc::Log, S(1)), S(0)},
      {F(SymFunc::Log, S(0)), zoo()},
      {F(SymFunc::Abs, Q(-3, 4)), Q(3, 4)},
      {F(SymFunc::Abs, -x()), F(SymFunc::Abs, x())},
      {F(SymFunc::Abs, pow(x(), 2)), pow(x(), 2)},
      {F(SymFunc::Abs, pow(x(), -2)), pow(x(), -2)},
      {F(SymFunc::Abs, F(SymFunc::Abs, x())), F(SymFunc::Abs, x())},
      {F(SymFunc::Log, zoo()), zoo()},
      {F(SymFunc::Abs, zoo()), zoo()},
      {F(SymFunc::Exp, zoo()), nan()},
      {sin(zoo()), nan()},
  };
  // Multiples of pi over 1, 2, 3, 4 and 6 evaluate, with the angle reduced: 7pi/6 gives -1/2 and
  // 5pi/2 gives 1. Poles give zoo. Odd functions pull a minus out and even ones drop it, so sin(1
  // - x) is -sin(x - 1). Abs drops for even powers of x.
  for (auto& c : cases) EXPECT_TRUE(sym_equal(c.got, c.want)) << text(c.got) << " want " << text(c.want);
  // Each index below kSymFuncCount is cast to a kind, so every function kind applied to nan must
  // give nan.
  for (int k = 0; k < kSymFuncCount; ++k) EXPECT_EQ(F(static_cast<SymFunc>(k), nan()).kind, SymKind::Nan);
}

TEST(SymFunctions, StayUnevaluated) {
  struct Case {
    SymExpr e;
    const char* want;
  } cases[] = {
      {sin(pi() / S(5)), "sin(pi/5)"},
      {sin(pi() / S(12)), "sin(pi/12)"},
      {sin(2 * pi() * x()), "sin(2*pi*x)"},
      {F(SymFunc::Acos, -x()), "acos(-x)"},
      {sin(S(1)), "sin(1)"},
      {F(SymFunc::Log, S(2)), "log(2)"},
      {F(SymFunc::Asin, S(2)), "asin(2)"},
      {F(SymFunc::Abs, pow(x(), 3)), "Abs(x**3)"},
      {F(SymFunc::Abs, pi()), "Abs(pi)"},
  };
  // pi/5 and pi/12 have no exact form here; acos keeps its minus sign, and Abs stays on x**3 and
  // pi.
  for (const auto& c : cases) EXPECT_EQ(text(c.e), c.want);
}

TEST(SymFunctions, FreeSymbols) {
  std::vector<std::string> names;
  // Names are expected in sorted order, and x, which appears twice, is listed once.
  sym_free_symbols(x() * y() + pow(sin(x()), z()), names);
  EXPECT_EQ(names, (std::vector<std::string>{"x", "y", "z"}));
  // 2*pi counts as constant and 2*pi*x does not, since only a symbol makes it non-constant.
  EXPECT_TRUE(sym_is_constant(2 * pi()));
  EXPECT_FALSE(sym_is_constant(2 * pi() * x()));
  EXPECT_TRUE(sym_is_one(S(1)));
  EXPECT_FALSE(sym_is_one(Q(1, 2)));
}
