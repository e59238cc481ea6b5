// Symbolic values as the runtime sees them: the Expr and Poly payloads, the
// conversions between runtime values, expressions and polynomials, and the
// operand handler that the arithmetic operators try after the mpf handler.
#include "qo/runtime/pysym.h"

#include "qo/runtime/num.h"
#include "qo/sym/sym.h"

#include <cmath>

namespace qo {

namespace {

// Parts returned by parts() when an expression has no node; it is a static, so the reference
// outlives every call.
const std::vector<SymExpr>& no_parts() {
  static const std::vector<SymExpr> none;
  return none;
}

// sym_binary_op steps aside unless at least one operand is an Expr or a Poly.
bool is_symbolic(const PyValue& v) { return v.is(PyKind::Expr) || v.is(PyKind::Poly); }

// Upper bound on the exponent for which Poly ** n is expanded as a polynomial; exponents above it,
// and negative or non-integer ones, fall through to an expression power.
constexpr long kMaxPolyPower = 512;

// The operand as a polynomial in gen: a Poly in gen without symbolic
// coefficients as it is; any other convertible operand through its
// expression.
std::optional<Poly> py_to_poly(const PyValue& v, const PyValue& gen) {
  std::optional<SymExpr> e;
  if (v.is(PyKind::Poly)) {
    const Poly& p = poly_of(v);
    // A Poly with an irrational part is never turned into a Poly here, so such operands take the
    // expression path in poly_operands.
    if (p.irrational) return std::nullopt;
    if (p.name.as_str() == gen.as_str()) return p;
    // A Poly in another generator is rebuilt as an expression so that sym_to_poly can read it
    // again in gen.
    e = poly_to_sym(p);
  } else {
    auto s = py_to_sym(v);
    if (!s.ok()) return std::nullopt;
    e = std::move(s).value();
  }
  ToPoly t = sym_to_poly(*e, gen);
  // Any failure reported by sym_to_poly becomes nullopt, which sends the caller to the expression
  // fallback.
  if (t.fail != ToPolyFail::None) return std::nullopt;
  return std::move(t.poly);
}

// Any op other than "*", "+", "-" and "/" is treated as a power. Division by an exact rational
// zero yields the Zoo constant instead of reaching sym_div.
SymExpr expr_op(SymExpr a, SymExpr b, std::string_view op) {
  if (op == "*") return sym_mul(std::move(a), std::move(b));
  if (op == "+") return sym_add(std::move(a), std::move(b));
  if (op == "-") return sym_sub(std::move(a), std::move(b));
  if (op == "/") return b.is_zero() ? sym_constant(SymKind::Zoo) : sym_div(std::move(a), std::move(b));
  return sym_pow(std::move(a), std::move(b));
}

PyResult poly_operands(const PyValue& a, const PyValue& b, std::string_view op) {
  // The generator comes from a when a is a Poly, otherwise from b. sym_binary_op calls this only
  // when one of the two is a Poly, so poly_of(b) is then valid.
  const PyValue& gen = a.is(PyKind::Poly) ? poly_of(a).name : poly_of(b).name;
  if (op == "+" || op == "-" || op == "*") {
    auto pa = py_to_poly(a, gen);
    // b is converted only when a was, so a failure on a skips the second conversion.
    auto pb = pa ? py_to_poly(b, gen) : std::nullopt;
    if (pa && pb) {
      if (op == "+") return py_new_poly(poly_add(*pa, *pb));
      if (op == "-") return py_new_poly(poly_add(*pa, poly_neg(*pb)));
      return py_new_poly(poly_mul(*pa, *pb));
    }
  } else if (op == "**" && a.is(PyKind::Poly) && !poly_of(a).irrational) {
    auto n = py_to_sym(b);
    // The exponent must be an integer in 0..kMaxPolyPower. After this bound check, get_ui reads it
    // exactly: x ** 3 gives k = 3.
    if (n.ok() && sym_is_integer(n.value()) && sgn(n.value().rational()) >= 0 &&
        n.value().rational() <= kMaxPolyPower) {
      const unsigned k = static_cast<unsigned>(n.value().rational().get_num().get_ui());
      // poly_power_too_large judges the result from the base's coefficient count and k. When it
      // refuses, the power is built as an expression below.
      if (!poly_power_too_large(poly_of(a).coeffs.size(), k)) return py_new_poly(poly_pow(poly_of(a), k));
    }
  }
  // Fallback for every case the polynomial paths did not take: both operands become expressions,
  // and a failure on either returns its type error.
  PY_TRY(SymExpr ea, py_to_expr(a));
  PY_TRY(SymExpr eb, py_to_expr(b));
  return py_new_sym(expr_op(std::move(ea), std::move(eb), op));
}

}  // namespace

// rational() and symbol_name() read node without a check. They are meaningful only for Rational
// and Symbol expressions, whose constructors below always set a node.
const mpq_class& SymExpr::rational() const { return node->rat; }
std::string_view SymExpr::symbol_name() const { return node->name.as_str(); }
// parts() and function_kind() tolerate nodeless expressions such as constants, returning an empty
// list and 0.
const std::vector<SymExpr>& SymExpr::parts() const { return node ? node->parts : no_parts(); }
std::uint8_t SymExpr::function_kind() const { return node ? node->func : 0; }
// The kind is tested first, so node is read only for Rationals, which always carry one.
bool SymExpr::is_zero() const { return kind == SymKind::Rational && sgn(node->rat) == 0; }

SymExpr sym_rational(mpq_class q) {
  auto* n = new SymNode();
  n->rat = std::move(q);
  SymExpr e;
  e.kind = SymKind::Rational;
  e.node = Rc<SymNode>(n);
  return e;
}

// Constants carry no node; the accessors above that tolerate a null node are the only ones valid
// on them.
SymExpr sym_constant(SymKind k) {
  SymExpr e;
  e.kind = k;
  return e;
}

SymExpr sym_symbol(std::string_view name) {
  auto* n = new SymNode();
  n->name = py_new_str(name);
  SymExpr e;
  e.kind = SymKind::Symbol;
  e.node = Rc<SymNode>(n);
  return e;
}

SymExpr sym_node(SymKind k, std::vector<SymExpr> parts) {
  auto* n = new SymNode();
  n->parts = std::move(parts);
  SymExpr e;
  e.kind = k;
  e.node = Rc<SymNode>(n);
  return e;
}

PyValue py_new_sym(SymExpr e) { return PyValue::adopt(PyKind::Expr, new PyExprObj(std::move(e))); }
PyValue py_new_poly(Poly p) { return PyValue::adopt(PyKind::Poly, new PyPolyObj(std::move(p))); }

// A Poly becomes an expression through poly_to_sym. Anything else goes through py_to_sym, and any
// result from it that is not ok becomes this type error.
PyRes<SymExpr> py_to_expr(const PyValue& v) {
  if (v.kind() == PyKind::Poly) return poly_to_sym(poly_of(v));
  auto r = py_to_sym(v);
  if (r.ok()) return r;
  return type_error(std::string("cannot use ") + v.type_name() + " as an expression");
}

PyRes<SymExpr> py_to_sym(const PyValue& v) {
  switch (v.kind()) {
    case PyKind::Bool:
    case PyKind::Int:
    case PyKind::BigInt: {
      PY_TRY(mpz_class n, py_to_bigint(v));
      return sym_rational(mpq_class(n));
    }
    case PyKind::Float: {
      double x = v.as_float();
      if (!std::isfinite(x)) return not_applicable;
      mpq_class q;
      mpq_set_d(q.get_mpq_t(), x);  // exact
      return sym_rational(std::move(q));
    }
    case PyKind::Fraction: return sym_rational(v.as_fraction());
    case PyKind::Expr: return expr_of(v);
    default: return not_applicable;
  }
}

PyResult sym_binary_op(const PyValue& a, const PyValue& b, std::string_view op) {
  // not_applicable lets the operator dispatcher go on to its other handlers. For example, 1 + 2
  // never reaches the symbolic code.
  if (!is_symbolic(a) && !is_symbolic(b)) return not_applicable;
  // Any Poly operand takes the polynomial route, even when the other operand is an Expr.
  if (a.is(PyKind::Poly) || b.is(PyKind::Poly)) return poly_operands(a, b, op);
  auto ea = py_to_sym(a);
  auto eb = py_to_sym(b);
  // For example, an Expr with 1.5 becomes that expression with 3/2, while an Expr with a list
  // fails here.
  if (!ea.ok() || !eb.ok()) return type_error("unsupported operand for " + std::string(op));
  return py_new_sym(expr_op(std::move(ea).value(), std::move(eb).value(), op));
}

// Items are copied under the read borrow and converted after it is released. Pairs keep dict
// order, and the first key or value that fails to convert aborts the whole call.
PyRes<SubsPairs> subs_pairs_from_items(const PyValue& dict) {
  SubsPairs out;
  std::vector<PyPair> items;
  {
    auto& d = dict_obj(dict);
    ReadAccess r(d.borrow);
    items = d.items;
  }
  for (const auto& [k, v] : items) {
    PY_TRY(std::string name, variable_name_of(k));
    PY_TRY(SymExpr e, py_to_expr(v));
    out.emplace_back(std::move(name), std::move(e));
  }
  return out;
}

PyRes<std::string> variable_name_of(const PyValue& v) {
  if (v.is_str()) return std::string(v.as_str());
  // Besides plain strings, only an Expr whose kind is Symbol names a variable.
  if (v.is(PyKind::Expr) && expr_of(v).kind == SymKind::Symbol) return std::string(expr_of(v).symbol_name());
  return type_error("a variable is expected");
}

PyValue poly_monic(const Poly& p) { return py_new_poly(poly_make_monic(p)); }
PyValue poly_diff(const Poly& p) { return py_new_poly(poly_derivative(p)); }

PyError eval_point_error() { return type_error("eval() needs a point"); }

bool sym_value_truthy(const PyValue& v) {
  if (v.is(PyKind::Poly)) {
    const Poly& p = poly_of(v);
    // A Poly is true when it has coefficients or a non-empty irrational part.
    return !p.coeffs.empty() || (p.irrational && !p.irrational->items.empty());
  }
  // Any value that is not a Poly is read as an Expr. Only an exact rational zero is false;
  // constants such as pi are true.
  return !expr_of(v).is_zero();
}

}  // namespace qo
