// The symbolic namespace called by name, and the Expr methods that reach it.
#include "qo/runtime/py.h"
#include "qo/runtime/pymethods.h"
#include "sym_util.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qo;
using namespace symtest;

namespace {

// Wraps the symbol x as a runtime value, for the argument positions where a call expects sympy's
// x.
PyValue X() { return py_new_sym(sym_symbol("x")); }
// Wraps any SymExpr as a runtime value; it is unrelated to symtest::E(), the constant e, which is
// why the tests below qualify symtest names.
PyValue E(const SymExpr& e) { return py_new_sym(e); }
PyValue str(const char* s) { return py_new_str(s); }

// Reaches a function of the symbolic namespace by its name, as sympy.<name>(...) would, so unknown
// or wrongly cased names come back as Unsupported("sympy.<name>").
PyResult call(std::string_view name, std::vector<PyValue> args) { return sympy_call(name, args); }

// Flattens a result into one comparable line: the error's debug text after "error", or the value's
// type name and repr, so N of the integer 3 reads "float 3.0".
std::string outcome(const PyResult& r) {
  if (r.is_error()) return "error " + r.error().debug_text();
  const PyValue& v = r.value();
  return std::string(v.type_name()) + " " + py_repr(v);
}

}  // namespace

// Each case calls one namespace function and compares the flattened outcome; the cases cover
// unknown names, argument type errors, exact simplification such as sin(pi/6) = 1/2, N's float and
// complex results, and the edges of diff, Poly, sign and prod.
TEST(SymSpace, Functions) {
  using symtest::pow;
  SymExpr x = sym_symbol("x");
  // x**3 is the base of the diff cases: order 2 gives 6*x, orders 0 and -1 leave it unchanged, and
  // 2.7 acts as order 2.
  const SymExpr x3 = pow(x, 3);
  struct Case {
    const char* name;
    std::vector<PyValue> args;
    const char* want;
  } cases[] = {
      {"ln", {py_int(1)}, "error Unsupported(\"sympy.ln\")"},
      {"Sin", {py_int(1)}, "error Unsupported(\"sympy.Sin\")"},
      {"sqrt", {py_int(4)}, "Expr 2"},
      {"sqrt", {py_int(2)}, "Expr sqrt(2)"},
      {"sin", {E(symtest::pi() / symtest::S(6))}, "Expr 1/2"},
      {"Abs", {py_int(-3)}, "Expr 3"},
      {"log", {str("x")}, "error Type(\"cannot use str as an expression\")"},
      {"atan", {py_int(1)}, "Expr pi/4"},
      {"S", {str("2x^2")}, "Expr 2*x**2"},
      {"S", {py_float(0.5)}, "Expr 1/2"},
      {"S", {str("")}, "error Value(\"the expression is missing or too long\")"},
      {"N", {py_int(3)}, "float 3.0"},
      {"N", {E(symtest::pi())}, "float 3.141592653589793"},
      {"N", {X()}, "float nan"},
      {"N", {E(symtest::f(SymFunc::Asin, symtest::S(2)))}, "complex (nan+nanj)"},
      {"N", {E(symtest::zoo())}, "float nan"},
      {"N", {bigint_to_value(mpz_class(1) << 1400)}, "float inf"},
      {"diff", {E(x3), X()}, "Expr 3*x**2"},
      {"diff", {E(x3), X(), py_int(2)}, "Expr 6*x"},
      {"diff", {E(x3), X(), py_int(0)}, "Expr x**3"},
      {"diff", {E(x3), X(), py_int(-1)}, "Expr x**3"},
      {"diff", {E(x3), X(), py_float(2.7)}, "Expr 6*x"},
      {"diff", {E(x * sym_symbol("y") * x), str("x"), str("y")}, "Expr 2*x"},
      {"diff", {E(x3)}, "error Type(\"diff() needs a variable\")"},
      {"diff", {E(x3), py_int(2)}, "error Type(\"a variable is expected\")"},
      {"diff", {E(x3), X(), py_bool(true)}, "error Type(\"a variable is expected\")"},
      {"Poly", {E(pow(x, 2) - symtest::S(1)), X()}, "Poly Poly(x**2 - 1, x, domain='QQ')"},
      {"Poly", {E(x)}, "error Unsupported(\"Poly without a generator\")"},
      {"Poly", {E(symtest::sin(x)), X()}, "error Other(\"PolynomialError\")"},
      {"Poly", {E(pow(pow(x, 30) + symtest::S(1), 512)), X()},
       "error Other(\"PolynomialError: the polynomial is too large to expand\")"},
      {"Poly", {E(symtest::pi() * x), X()}, "Poly Poly(pi*x, x, domain='QQ')"},
      {"Poly", {E(sym_symbol("y")), str("x")}, "Poly Poly(y, x, domain='QQ')"},
      {"Poly", {E(x), py_int(1)}, "error Type(\"a variable is expected\")"},
      {"sign", {py_float(-2.5)}, "Expr -1"},
      {"sign", {py_int(0)}, "Expr 0"},
      {"sign", {E(symtest::pi() - symtest::S(4))}, "Expr -1"},
      {"sign", {X()}, "error Unsupported(\"sign\")"},
      {"sign", {str("a")}, "error Type(\"sign() of this value\")"},
      {"prod", {py_list_of({py_int(2), py_int(3)})}, "Expr 6"},
      {"prod", {py_list_of({})}, "Expr 1"},
      {"prod", {py_list_of({X(), X()})}, "Expr x**2"},
      {"prod", {}, "error Type(\"sympy.prod() missing an argument\")"},
  };
  // The name is streamed on failure so a mismatch shows which function was under test.
  for (auto& c : cases) EXPECT_EQ(outcome(call(c.name, c.args)), c.want) << c.name;
  // prod of a non-iterable fails inside the runtime's own iteration, so only the error status is
  // checked, not its text.
  EXPECT_TRUE(call("prod", {py_int(5)}).is_error()) << "the runtime's iteration error";
  PyValue poly = call("Poly", {E(x), X()}).value();
  // The object pointers are compared, not the reprs, so this proves S hands back the very Poly it
  // was given.
  EXPECT_EQ(call("S", {poly}).value().obj(), poly.obj()) << "S of a Poly is the same value";
}

// A derivative stops as soon as it is 0, and refuses an endless order.
TEST(SymSpace, DerivativeOrderIsBounded) {
  using symtest::pow;
  SymExpr x = sym_symbol("x");
  // Order 1000000 still ends in 0, because x**3 reaches 0 after four derivatives and the
  // differentiation stops there.
  EXPECT_EQ(outcome(call("diff", {E(pow(x, 3)), X(), py_int(1000000)})), "Expr 0");
  // 2**64 - 1 is not taken as an order at all and is reported as a bad variable.
  EXPECT_EQ(outcome(call("diff", {E(symtest::sin(x)), X(), bigint_to_value(mpz_class("18446744073709551615"))})),
            "error Type(\"a variable is expected\")");
  EXPECT_EQ(outcome(call("diff", {E(symtest::sin(x)), X(), py_float(1e30)})),
            "error Unsupported(\"a derivative of order beyond 10000\")");
  // 10000 is the largest order accepted: 10001 and 1e30 are refused.
  EXPECT_EQ(outcome(call("diff", {E(symtest::sin(x)), X(), py_int(10001)})),
            "error Unsupported(\"a derivative of order beyond 10000\")");
  // sin(x) returns to itself here because its derivatives repeat every four orders and 10000 is a
  // multiple of 4.
  EXPECT_EQ(outcome(call("diff", {E(symtest::sin(x)), X(), py_int(10000)})), "Expr sin(x)");
  // x**x doubles in size with every order: refused long before it fills memory.
  EXPECT_EQ(outcome(call("diff", {E(pow(x, x)), X(), py_int(40)})),
            "error Unsupported(\"a derivative too large to compute\")");
  // Order 3 of x**x succeeds, which shows that the size limit, not the order, is what refuses
  // order 40.
  EXPECT_EQ(call("diff", {E(pow(x, x)), X(), py_int(3)}).value().kind(), PyKind::Expr);
}

// Relabelling a polynomial keeps its symbolic coefficients.
TEST(SymSpace, RelabelledPolyKeepsSymbolicCoefficients) {
  SymExpr x = sym_symbol("x");
  PyValue p = call("Poly", {E(symtest::pi() * x), X()}).value();
  // Passing a Poly back to Poly with a new generator name relabels x as y and keeps the
  // coefficient pi.
  PyValue q = call("Poly", {p, str("y")}).value();
  EXPECT_EQ(py_repr(q), "Poly(pi*y, y, domain='QQ')");
  EXPECT_EQ(py_repr(call("Poly", {call("Poly", {E(x * x), X()}).value(), str("t")}).value()),
            "Poly(t**2, t, domain='QQ')");
  // Arithmetic with symbolic coefficients goes through expressions.
  EXPECT_EQ(outcome(py_add(p, py_int(1))), "Expr pi*x + 1");
  EXPECT_EQ(outcome(py_pow(p, py_int(2))), "Expr pi**2*x**2");
  // monic is refused outright when a coefficient such as pi is not rational.
  EXPECT_EQ(outcome(py_call_method(p, "monic", {})),
            "error Unsupported(\"method .monic of a polynomial with irrational coefficients\")");
}

// Methods called on an Expr value reach the same namespace functions: diff by a symbol, evalf as a
// float like N, and subs with a name and a number. A method that is not wired in, such as expand,
// is Unsupported.
TEST(SymSpace, ExprMethodsByName) {
  using symtest::pow;
  SymExpr x = sym_symbol("x");
  PyValue e = E(pow(x, 2) + symtest::S(1));
  std::vector<PyValue> d{X()};
  EXPECT_EQ(outcome(py_call_method(e, "diff", d)), "Expr 2*x");
  EXPECT_EQ(outcome(py_call_method(E(symtest::pi()), "evalf", {})), "float 3.141592653589793");
  std::vector<PyValue> s{str("x"), py_int(3)};
  // Substituting x = 3 into x**2 + 1 gives 9 + 1 = 10.
  EXPECT_EQ(outcome(py_call_method(e, "subs", s)), "Expr 10");
  EXPECT_EQ(outcome(py_call_method(e, "expand", {})), "error Unsupported(\"expression method .expand\")");
}
