/*
 * Calls the symbolic layer directly: when the binary-operator handler declines or raises type
 * errors, conversions between runtime values and expressions, numeric evaluation through
 * sympy_call, the Poly helpers, and substitution.
 */
#include "qo/runtime/py.h"
#include "qo/runtime/pysym.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qo;

namespace {
PyValue x() { return py_new_sym(sym_symbol("x")); }
}  // namespace

TEST(PySym, HandlerDeclinesWithoutSymbolicOperands) {
  // Without an Expr operand the handler returns not applicable rather than an error, which leaves
  // the other operand kinds to the generic operator path.
  EXPECT_TRUE(sym_binary_op(py_int(1), py_float(2.0), "+").is_na());
  EXPECT_TRUE(sym_binary_op(py_new_str("a"), py_none(), "*").is_na());
}

TEST(PySym, ExprWithANonNumberIsATypeError) {
  auto r = sym_binary_op(x(), py_new_str("a"), "*");
  ASSERT_TRUE(r.is_error());
  EXPECT_EQ(r.error(), type_error("unsupported operand for *"));
  // An Expr on the right is rejected the same way, here with a float on the left under **.
  r = sym_binary_op(py_float(NAN), x(), "**");
  EXPECT_EQ(r.error(), type_error("unsupported operand for **"));
  // Through the operator as well.
  EXPECT_EQ(py_sub(x(), py_new_list({})).error(), type_error("unsupported operand for -"));
}

TEST(PySym, Conversions) {
  EXPECT_EQ(py_to_expr(py_new_str("a")).error(), type_error("cannot use str as an expression"));
  // A Poly converts to an expression whose only free symbol is its generator, here t.
  auto p = py_to_expr(py_new_poly(Poly{{mpq_class(1), mpq_class(2)}, py_new_str("t"), {}}));
  ASSERT_TRUE(p.ok());
  std::vector<std::string> names;
  sym_free_symbols(p.value(), names);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0], "t");
  EXPECT_EQ(variable_name_of(py_new_str("v")).value(), "v");
  EXPECT_EQ(variable_name_of(x()).value(), "x");
  EXPECT_EQ(variable_name_of(py_int(1)).error(), type_error("a variable is expected"));
  EXPECT_EQ(eval_point_error(), type_error("eval() needs a point"));
}

TEST(PySym, NumericEvaluation) {
  EXPECT_EQ(sympy_call("N", std::vector<PyValue>{py_int(3)}).value().as_float(), 3.0);
  EXPECT_EQ(sympy_call("N", std::vector<PyValue>{py_new_sym(sym_constant(SymKind::E))}).value().as_float(),
            2.718281828459045);
  // N of an unbound symbol gives a NaN float rather than an error.
  EXPECT_TRUE(std::isnan(sympy_call("N", std::vector<PyValue>{x()}).value().as_float()));
  EXPECT_EQ(sympy_call("N", std::vector<PyValue>{py_new_str("a")}).error(),
            type_error("cannot use str as an expression"));
  EXPECT_EQ(sympy_call("diff", std::vector<PyValue>{x()}).error(), type_error("diff() needs a variable"));
}

TEST(PySym, PolyHelpers) {
  // Index i holds the coefficient of degree i, as the derivative [0, 8] of 2 + 4x^2 shows. The
  // monic form divides by the leading 4, giving 1/2 at index 0 and 1 at index 2.
  Poly p{{mpq_class(2), mpq_class(0), mpq_class(4)}, py_new_str("x"), {}};
  PyValue m = poly_monic(p);
  EXPECT_EQ(poly_of(m).coeffs[0], mpq_class(1, 2));
  EXPECT_EQ(poly_of(m).coeffs[2], 1);
  PyValue d = poly_diff(p);
  ASSERT_EQ(poly_of(d).coeffs.size(), 2u);
  EXPECT_EQ(poly_of(d).coeffs[0], 0);
  EXPECT_EQ(poly_of(d).coeffs[1], 8);
  // A zero Poly stays empty under poly_monic, and a constant's derivative is empty rather than
  // [0].
  Poly zero{{}, py_new_str("x"), {}};
  EXPECT_TRUE(poly_of(poly_monic(zero)).coeffs.empty());
  EXPECT_TRUE(poly_of(poly_diff(Poly{{mpq_class(5)}, py_new_str("x"), {}})).coeffs.empty());
}

TEST(PySym, Substitution) {
  SymExpr e = sym_symbol("x");
  SymExpr r = sym_subs(e, {{"x", sym_rational(mpq_class(2))}});
  EXPECT_TRUE(sym_equal(r, sym_rational(mpq_class(2))));
  PyValue d = py_new_dict({{py_new_str("x"), py_int(3)}});
  auto pairs = subs_pairs_from_items(d);
  ASSERT_TRUE(pairs.ok());
  EXPECT_EQ(pairs.value()[0].first, "x");
  // Every dict key must name a variable, so an int key gives the same error as variable_name_of.
  PyValue bad = py_new_dict({{py_int(1), py_int(3)}});
  EXPECT_EQ(subs_pairs_from_items(bad).error(), type_error("a variable is expected"));
}
