/*
 * Checks the rational polynomial helpers and the conversion from expressions to polynomials.
 * Coefficient vectors run from the constant term upward, so {1, 2, 3} means 1 + 2x + 3x**2, and
 * each result is compared as such a vector. Further tests show how sym_coeffs and sym_to_poly tell
 * apart three cases: symbolic coefficients, non-polynomials and expansions that grow too large.
 * The last test shows how a Poly holding symbolic coefficients prints and negates.
 */
#include "sym_util.h"

#include <gtest/gtest.h>

using namespace qo;
using namespace symtest;

namespace {

using Coeffs = std::vector<mpq_class>;
// Builds a polynomial from ascending coefficients with generator g, x by default; the last check
// in Operations expects trailing zeros to be dropped, so P({1, 2, 0, 0}) equals P({1, 2}).
Poly P(Coeffs c, const char* g = "x") { return poly_new(std::move(c), py_new_str(g)); }

}  // namespace

TEST(PolyArith, Operations) {
  // Cancelling every term leaves the empty vector, which is the zero polynomial, not {0, 0}.
  EXPECT_EQ(poly_add(P({1, 1}), P({-1, -1})).coeffs, Coeffs{});
  // (1 + 2x + 3x**2) + (-3x**2) = 1 + 2x: the cancelled top term is trimmed and the degree drops.
  EXPECT_EQ(poly_add(P({1, 2, 3}), P({0, 0, -3})).coeffs, (Coeffs{1, 2}));
  EXPECT_EQ(poly_mul(P({1, 2}), P({})).coeffs, Coeffs{});
  // (1 + x)(-1 + x) = -1 + x**2, giving {-1, 0, 1}.
  EXPECT_EQ(poly_mul(P({1, 1}), P({-1, 1})).coeffs, (Coeffs{-1, 0, 1}));
  EXPECT_EQ(poly_pow(P({1, 1}), 0).coeffs, (Coeffs{1}));
  // (1 + x)**3 expands to the binomial row 1, 3, 3, 1, while power 0 gives the constant 1.
  EXPECT_EQ(poly_pow(P({1, 1}), 3).coeffs, (Coeffs{1, 3, 3, 1}));
  // Making monic divides by the leading coefficient: 4 + 2x over 2 gives 2 + x; the zero
  // polynomial stays empty.
  EXPECT_EQ(poly_make_monic(P({4, 2})).coeffs, (Coeffs{2, 1}));
  EXPECT_EQ(poly_make_monic(P({0, 0, 3})).coeffs, (Coeffs{0, 0, 1}));
  EXPECT_EQ(poly_make_monic(P({})).coeffs, Coeffs{});
  EXPECT_EQ(poly_derivative(P({7})).coeffs, Coeffs{});
  // d/dx(x + x**3) = 1 + 3x**2, and a constant's derivative is the empty zero polynomial.
  EXPECT_EQ(poly_derivative(P({0, 1, 0, 1})).coeffs, (Coeffs{1, 0, 3}));
  // Rational coefficients stay exact: d/dx(1/2 + x/3) = 1/3.
  EXPECT_EQ(poly_derivative(P({mpq_class(1, 2), mpq_class(1, 3)})).coeffs, (Coeffs{mpq_class(1, 3)}));
  EXPECT_EQ(poly_neg(P({1, -2})).coeffs, (Coeffs{-1, 2}));
  EXPECT_EQ(P({1, 2, 0, 0}).coeffs, (Coeffs{1, 2})) << "trailing zeros removed";
  // The generator is the left operand's.
  EXPECT_EQ(poly_add(P({1}, "t"), P({0, 1})).name.as_str(), "t");
  EXPECT_EQ(poly_mul(P({1}, "t"), P({0, 1})).name.as_str(), "t");
}

TEST(PolyArith, ExpressionCoefficients) {
  SymExpr x = sym("x"), y = sym("y");
  // Renders each coefficient to text; an empty optional, meaning not a polynomial, becomes an
  // empty list.
  auto texts = [](const std::optional<std::vector<SymExpr>>& l) {
    std::vector<std::string> out;
    if (l)
      for (const auto& e : *l) out.push_back(text(e));
    return out;
  };
  using T = std::vector<std::string>;
  // Coefficients come back constant term first, with missing powers filled by 0.
  EXPECT_EQ(texts(sym_coeffs(pow(x, 2) + 3, "x")), (T{"3", "0", "1"}));
  EXPECT_EQ(texts(sym_coeffs(pow(x + 1, 2), "x")), (T{"1", "2", "1"}));
  // Other symbols stay inside the coefficients: x*y + 1 in x has coefficients 1 and y.
  EXPECT_EQ(texts(sym_coeffs(x * y + 1, "x")), (T{"1", "y"}));
  EXPECT_EQ(texts(sym_coeffs(y, "x")), (T{"y"}));
  EXPECT_FALSE(sym_coeffs(sin(x), "x"));
  EXPECT_FALSE(sym_coeffs(pow(x, Q(1, 2)), "x"));
  // Degree 512 is accepted and 513 refused, so the degree limit sits between them.
  EXPECT_FALSE(sym_coeffs(pow(x, 513), "x"));
  EXPECT_TRUE(sym_coeffs(pow(x, 512), "x"));

  PyValue g = py_new_str("x");
  ToPoly p = sym_to_poly(2 * x + 1, g);
  // ASSERT stops the test here, so p.poly is read only after a successful conversion.
  ASSERT_EQ(p.fail, ToPolyFail::None);
  EXPECT_EQ(p.poly.coeffs, (Coeffs{1, 2}));
  // y*x is polynomial in x, but its coefficient y is not rational, which is reported apart from
  // sin(x).
  EXPECT_EQ(sym_to_poly(y * x, g).fail, ToPolyFail::NotRational);
  EXPECT_EQ(sym_to_poly(sin(x), g).fail, ToPolyFail::NotPolynomial);
  // NotRational comes with the coefficients sym_coeffs gives.
  for (const SymExpr& e : {y * x, pow(x + y, 2) + 1}) {
    const ToPoly t = sym_to_poly(e, g);
    EXPECT_EQ(t.fail, ToPolyFail::NotRational) << text(e);
    // A non-empty list shows the coefficients are handed back along with the failure kind.
    EXPECT_FALSE(t.symbolic.empty()) << text(e);
    EXPECT_EQ(texts(t.symbolic), texts(sym_coeffs(e, "x"))) << text(e);
  }
}

// A polynomial too large to expand is told apart from no polynomial at all.
TEST(PolyArith, ExpansionsPastTheWorkLimitAreTooLargeNotNonPolynomial) {
  SymExpr x = sym("x"), y = sym("y");
  PyValue g = py_new_str("x");
  // The cases set degrees past the limit, such as (x**30 + 1)**512 with degree 30*512 = 15360 or
  // the exponent 2**40, against non-polynomials that must not be labelled TooLarge.
  struct Case {
    SymExpr e;
    ToPolyFail want;
  } cases[] = {
      {pow(pow(x, 30) + 1, 512), ToPolyFail::TooLarge},
      {pow(x, 513), ToPolyFail::TooLarge},
      {pow(x + 1, 1L << 40), ToPolyFail::TooLarge},
      {y * pow(x + 1, 600) + 1, ToPolyFail::TooLarge},
      {pow(sin(x), 600), ToPolyFail::NotPolynomial},
      {pow(x + 1, -600), ToPolyFail::NotPolynomial},
      {pow(y + 1, 600), ToPolyFail::NotRational},  // no x: one coefficient, never expanded
  };
  for (const Case& c : cases) EXPECT_EQ(sym_to_poly(c.e, g).fail, c.want) << text(c.e);
}

// A polynomial with symbolic coefficients reads, prints and negates with
// them, rather than as the zero polynomial.
TEST(PolyArith, SymbolicCoefficientsAreKept) {
  Poly p;
  p.name = py_new_str("x");
  auto* list = new SymList();
  list->items = {S(0), pi()};
  // Leaves coeffs default-constructed and sets the symbolic list to 0 and pi, constant first, so
  // the polynomial is pi*x.
  p.irrational = Rc<SymList>(list);
  EXPECT_EQ(text(poly_to_sym(p)), "pi*x");
  EXPECT_EQ(py_repr(py_new_poly(p)), "Poly(pi*x, x, domain='QQ')");
  // value() assumes negation succeeded; the kind check then confirms the result is still a Poly
  // rather than an Expr.
  PyValue neg = py_neg(py_new_poly(p)).value();
  ASSERT_TRUE(neg.is(PyKind::Poly));
  EXPECT_EQ(text(poly_to_sym(poly_of(neg))), "-pi*x");
  // Truthiness counts the symbolic coefficients, so pi*x is true.
  EXPECT_TRUE(py_truthy(py_new_poly(p)));
}
