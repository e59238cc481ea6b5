// The runtime's side of symbolic values: the Expr and Poly payloads and the
// operations that the runtime's operators, conversions, text forms and methods
// call for them. The symbolic algebra itself (qo/sym/sym.h) implements them.
#pragma once

#include "qo/runtime/py.h"

#include <functional>

namespace qo {

enum class SymKind : std::uint8_t { Rational, Pi, E, Symbol, Sum, Product, Power, Function, Zoo, Nan };

struct SymNode;

// A symbolic expression. Copying shares its parts.
struct SymExpr {
  SymKind kind = SymKind::Rational;
  Rc<SymNode> node;  // absent for Pi, E, Zoo and Nan

  const mpq_class& rational() const;          // Rational
  std::string_view symbol_name() const;       // Symbol
  const std::vector<SymExpr>& parts() const;  // Sum terms, Product factors, Power (base, exponent), Function (arg)
  std::uint8_t function_kind() const;         // Function
  bool is_zero() const;                       // a rational constant 0
};

struct SymNode final : PyObj {
  mpq_class rat;               // Rational
  PyValue name;                // Symbol: a Str
  std::vector<SymExpr> parts;  // Sum, Product, Power, Function
  std::uint8_t func = 0;       // Function
};

SymExpr sym_rational(mpq_class q);
SymExpr sym_constant(SymKind k);  // Pi, E, Zoo, Nan
SymExpr sym_symbol(std::string_view name);
// A node of kind k over parts (Sum, Product, Power, Function).
SymExpr sym_node(SymKind k, std::vector<SymExpr> parts);

struct SymList final : PyObj {
  std::vector<SymExpr> items;
};

// One-variable polynomial with rational coefficients, lowest degree first,
// no trailing zero coefficient.
struct Poly {
  std::vector<mpq_class> coeffs;
  PyValue name;               // generator name, a Str
  Rc<SymList> irrational;     // absent unless built from irrational coefficients
};

struct PyExprObj final : PyObj {
  SymExpr e;
  explicit PyExprObj(SymExpr x) : e(std::move(x)) {}
};
struct PyPolyObj final : PyObj {
  Poly p;
  explicit PyPolyObj(Poly x) : p(std::move(x)) {}
};

inline const SymExpr& expr_of(const PyValue& v) { return v.payload<PyExprObj>().e; }
inline const Poly& poly_of(const PyValue& v) { return v.payload<PyPolyObj>().p; }

PyValue py_new_sym(SymExpr e);
PyValue py_new_poly(Poly p);

std::string sym_to_text(const SymExpr& e);
SymExpr poly_to_sym(const Poly& p);
// Poly, Bool, Int, BigInt, Float, Fraction, Expr; else Type "cannot use {} as an expression".
PyRes<SymExpr> py_to_expr(const PyValue& v);
// Numbers and Expr; not applicable for every other kind and for NaN or infinite floats.
PyRes<SymExpr> py_to_sym(const PyValue& v);
using SymLookup = std::function<std::optional<double>(std::string_view)>;
std::optional<double> sym_evalf(const SymExpr& e, const SymLookup& lookup);
void sym_free_symbols(const SymExpr& e, std::vector<std::string>& names);
bool sym_equal(const SymExpr& x, const SymExpr& y);
// The operand handler for Expr and Poly operands; op is "+", "-", "*", "/" or "**".
PyResult sym_binary_op(const PyValue& a, const PyValue& b, std::string_view op);
SymExpr sym_neg(const SymExpr& e);
Poly poly_neg(const Poly& p);
PyResult sympy_call(std::string_view name, std::span<const PyValue> args);
using SubsPairs = std::vector<std::pair<std::string, SymExpr>>;
SymExpr sym_subs(const SymExpr& e, const SubsPairs& pairs);
PyRes<SubsPairs> subs_pairs_from_items(const PyValue& dict);
PyRes<std::string> variable_name_of(const PyValue& v);
PyValue poly_monic(const Poly& p);
PyValue poly_diff(const Poly& p);
PyError eval_point_error();

// Truth value of an Expr or Poly value.
bool sym_value_truthy(const PyValue& v);

}  // namespace qo
