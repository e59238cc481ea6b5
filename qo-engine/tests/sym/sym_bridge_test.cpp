// Runtime operators and conversions with Expr and Poly operands.
#include "qo/runtime/py.h"
#include "qo/runtime/pybridge.h"
#include "qo/runtime/pympf.h"
#include "sym_util.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qo;

namespace {

PyValue X() { return py_new_sym(sym_symbol("x")); }
PyValue Y() { return py_new_sym(sym_symbol("y")); }
PyValue PX() { return py_new_poly(poly_new({0, 1}, py_new_str("x"))); }
PyValue PY() { return py_new_poly(poly_new({0, 1}, py_new_str("y"))); }
// Wraps n/d as an exact runtime fraction operand.
PyValue frac(long n, long d) { return py_new_fraction(mpq_class(n, d)); }
PyValue pi_value() { return py_new_sym(sym_constant(SymKind::Pi)); }

using BinFn = PyResult (*)(const PyValue&, const PyValue&);

// "Expr text", "Poly text" (its repr), or "error <kind> <text>".
std::string outcome(const PyResult& r) {
  // n/a means the operator declined the operand pair, which is kept distinct from an error.
  if (r.is_na()) return "n/a";
  if (r.is_error()) return "error " + r.error().debug_text();
  const PyValue& v = r.value();
  if (v.is(PyKind::Expr)) return "Expr " + py_repr(v);
  // A Poly repr already begins with Poly(, so it gets no kind prefix, unlike Expr.
  if (v.is(PyKind::Poly)) return py_repr(v);
  // Other kinds are prefixed with their type name so a result of the wrong type stands out.
  return std::string(v.type_name()) + " " + py_repr(v);
}

}  // namespace

TEST(SymBridge, OperatorsOverMixedOperands) {
  // Floats convert to exact binary fractions: 1.5 becomes 3/2 and 0.1 becomes
  // 3602879701896397/36028797018963968. Dividing by a zero int or zero expression gives zoo, not
  // an error.
  struct Case {
    BinFn op;
    PyValue a, b;
    const char* want;
  } cases[] = {
      {py_add, X(), py_bool(true), "Expr x + 1"},
      {py_mul, X(), py_float(1.5), "Expr 3*x/2"},
      {py_add, X(), py_float(0.1), "Expr x + 3602879701896397/36028797018963968"},
      {py_sub, py_int(2), X(), "Expr -x + 2"},
      {py_mul, frac(1, 3), X(), "Expr x/3"},
      {py_pow, X(), frac(1, 2), "Expr sqrt(x)"},
      {py_pow, py_int(2), X(), "Expr 2**x"},
      {py_truediv, X(), py_int(0), "Expr zoo"},
      {py_truediv, py_new_sym(sym_int(0)), py_int(0), "Expr zoo"},
      {py_truediv, py_int(1), py_new_sym(sym_int(0)), "Expr zoo"},
      {py_truediv, X(), Y(), "Expr x/y"},
      {py_add, bigint_to_value(mpz_class("100000000000000000000")), X(), "Expr x + 100000000000000000000"},
      // Polynomials stay polynomials where they can.
      {py_add, PX(), py_int(1), "Poly(x + 1, x, domain='QQ')"},
      {py_add, PX(), py_sub(py_pow(X(), py_int(2)).value(), py_int(-1)).value(), "Poly(x**2 + x + 1, x, domain='QQ')"},
      {py_mul, PX(), PX(), "Poly(x**2, x, domain='QQ')"},
      {py_sub, PX(), PX(), "Poly(0, x, domain='QQ')"},
      {py_mul, py_float(0.5), PX(), "Poly(x/2, x, domain='QQ')"},
      {py_mul, PX(), pi_value(), "Expr pi*x"},
      {py_add, PX(), py_new_sym(symtest::sin(symtest::sym("x"))), "Expr x + sin(x)"},
      {py_truediv, PX(), py_int(2), "Expr x/2"},
      {py_pow, py_int(2), PX(), "Expr 2**x"},
      {py_pow, PX(), py_int(0), "Poly(1, x, domain='QQ')"},
      {py_pow, py_add(PX(), py_int(1)).value(), py_int(2), "Poly(x**2 + 2*x + 1, x, domain='QQ')"},
      {py_pow, PX(), py_int(513), "Expr x**513"},
      {py_pow, PX(), py_int(-1), "Expr 1/x"},
      {py_pow, PX(), frac(1, 2), "Expr sqrt(x)"},
      // Different generators meet through expressions.
      {py_add, PX(), PY(), "Expr x + y"},
      {py_mul, PX(), PY(), "Expr x*y"},
      {py_add, PX(), py_new_poly(poly_new({2}, py_new_str("y"))), "Poly(x + 2, x, domain='QQ')"},
      // Errors.
      {py_add, X(), py_new_str("a"), "error Type(\"unsupported operand for +\")"},
      {py_mul, X(), py_float(NAN), "error Type(\"unsupported operand for *\")"},
      {py_add, PX(), py_new_str("a"), "error Type(\"cannot use str as an expression\")"},
      {py_add, PX(), py_float(INFINITY), "error Type(\"cannot use float as an expression\")"},
      {py_mul, PX(), py_complex(1, 2), "error Type(\"cannot use complex as an expression\")"},
      {py_add, X(), py_none(), "error Type(\"unsupported operand for +\")"},
  };
  // Poly results stay Poly under +, -, * and small integer powers. Division, negative, fractional
  // or 513th powers, pi or sin terms and a second generator fall back to Expr. A constant Poly in
  // y keeps the x generator.
  for (const auto& c : cases) EXPECT_EQ(outcome(c.op(c.a, c.b)), c.want) << py_repr(c.a) << " , " << py_repr(c.b);
  // An expansion that would take unreasonable work keeps the power instead.
  std::vector<mpq_class> c(31, mpq_class(0));
  c[0] = c[30] = 1;
  PyValue wide = py_new_poly(poly_new(c, py_new_str("x")));
  // (1 + x**30)**512 would have degree 15360, so it stays an unexpanded power, while squaring the
  // same polynomial still expands.
  EXPECT_EQ(outcome(py_pow(wide, py_int(512))), "Expr (x**30 + 1)**512");
  EXPECT_EQ(py_repr(py_pow(wide, py_int(2)).value()), "Poly(x**60 + 2*x**30 + 1, x, domain='QQ')");
  // Two ints or two strings have no expression operand, so the symbolic handler returns n/a rather
  // than an error.
  EXPECT_TRUE(sym_binary_op(py_int(1), py_int(2), "+").is_na());
  EXPECT_TRUE(sym_binary_op(py_new_str("a"), py_new_str("b"), "+").is_na());
}

// The mpf handler comes first and refuses an expression operand itself.
TEST(SymBridge, MpfOperandsMeetExpressions) {
  PyValue m = py_mpf_value(mpf_parse_decimal("0.5", 64));
  // The message reads "operand type(s)", unlike the symbolic handler's "operand for", which shows
  // the mpf handler refused first in either operand order.
  EXPECT_EQ(outcome(py_add(X(), m)), "error Type(\"unsupported operand type(s) for +\")");
  EXPECT_EQ(outcome(py_mul(m, PX())), "error Type(\"unsupported operand type(s) for *\")");
}

TEST(SymBridge, ConversionsAndTexts) {
  // Built through the runtime operators, so e is an Expr value holding 2*x + 1.
  PyValue e = py_add(py_mul(py_int(2), X()).value(), py_int(1)).value();
  EXPECT_EQ(py_repr(e), "2*x + 1");
  EXPECT_EQ(py_str(e), "2*x + 1");
  // Constant expressions such as sqrt(2) convert to float; one with a free symbol is a type error.
  EXPECT_EQ(py_to_float(py_new_sym(sym_sqrt(sym_int(2)))).value(), std::sqrt(2.0));
  EXPECT_EQ(py_to_float(e).error(), type_error("Cannot convert expression to float"));
  // A constant rational goes to JSON as a number, while an expression with symbols and a Poly go
  // as their expression text in a string.
  EXPECT_EQ(to_json_text(py_to_json(py_new_sym(sym_ratio(1, 4))).value()), "0.25");
  EXPECT_EQ(to_json_text(py_to_json(e).value()), "\"2*x + 1\"");
  EXPECT_EQ(to_json_text(py_to_json(PX()).value()), "\"x\"");
  EXPECT_EQ(py_repr(py_neg(PX()).value()), "Poly(-x, x, domain='QQ')");
  EXPECT_EQ(py_repr(py_neg(e).value()), "-2*x - 1");
  // Lists and None have no expression form, and the error names the type.
  EXPECT_EQ(py_to_expr(py_new_list({})).error(), type_error("cannot use list as an expression"));
  EXPECT_EQ(py_to_expr(py_none()).error(), type_error("cannot use NoneType as an expression"));
}
