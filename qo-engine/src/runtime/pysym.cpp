// Symbolic values as the runtime sees them. The operations that need the
// symbolic algebra itself fail with Unsupported "symbolic algebra" for now.
#include "qo/runtime/pysym.h"

#include <cmath>
#include <limits>

namespace qo {

namespace {

PyError no_algebra() { return unsupported_error("symbolic algebra"); }

const std::vector<SymExpr>& no_parts() {
  static const std::vector<SymExpr> none;
  return none;
}

template <class... A>
std::string cat(const A&... parts) {
  std::string out;
  (out.append(std::string_view(parts)), ...);
  return out;
}

std::string rational_text(const mpq_class& q) {
  if (q.get_den() == 1) return q.get_num().get_str();
  return cat(q.get_num().get_str(), "/", q.get_den().get_str());
}

}  // namespace

const mpq_class& SymExpr::rational() const { return node->rat; }
std::string_view SymExpr::symbol_name() const { return node->name.as_str(); }
const std::vector<SymExpr>& SymExpr::parts() const { return node ? node->parts : no_parts(); }
std::uint8_t SymExpr::function_kind() const { return node ? node->func : 0; }
bool SymExpr::is_zero() const { return kind == SymKind::Rational && sgn(node->rat) == 0; }

SymExpr sym_rational(mpq_class q) {
  auto* n = new SymNode();
  n->rat = std::move(q);
  SymExpr e;
  e.kind = SymKind::Rational;
  e.node = Rc<SymNode>(n);
  return e;
}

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

std::string sym_to_text(const SymExpr& e) {
  switch (e.kind) {
    case SymKind::Rational: return rational_text(e.rational());
    case SymKind::Pi: return "pi";
    case SymKind::E: return "E";
    case SymKind::Zoo: return "zoo";
    case SymKind::Nan: return "nan";
    case SymKind::Symbol: return std::string(e.symbol_name());
    case SymKind::Sum:
    case SymKind::Product: {
      std::string out;
      const char* sep = e.kind == SymKind::Sum ? " + " : "*";
      for (std::size_t i = 0; i < e.parts().size(); ++i) {
        if (i) out += sep;
        out += cat("(", sym_to_text(e.parts()[i]), ")");
      }
      return out;
    }
    case SymKind::Power: return cat("(", sym_to_text(e.parts()[0]), ")**(", sym_to_text(e.parts()[1]), ")");
    case SymKind::Function: return cat("f", std::to_string(e.function_kind()), "(", sym_to_text(e.parts()[0]), ")");
  }
  return "?";
}

SymExpr poly_to_sym(const Poly& p) {
  std::vector<SymExpr> terms;
  SymExpr gen = sym_node(SymKind::Symbol, {});
  gen.node->name = p.name;
  for (std::size_t i = 0; i < p.coeffs.size(); ++i) {
    if (sgn(p.coeffs[i]) == 0) continue;
    if (i == 0) {
      terms.push_back(sym_rational(p.coeffs[i]));
      continue;
    }
    SymExpr x = i == 1 ? gen : sym_node(SymKind::Power, {gen, sym_rational(mpq_class(static_cast<long>(i)))});
    terms.push_back(p.coeffs[i] == 1 ? x : sym_node(SymKind::Product, {sym_rational(p.coeffs[i]), x}));
  }
  if (terms.empty()) return sym_rational(mpq_class(0));
  if (terms.size() == 1) return terms[0];
  return sym_node(SymKind::Sum, std::move(terms));
}

PyRes<SymExpr> py_to_expr(const PyValue& v) {
  if (v.kind() == PyKind::Poly) return poly_to_sym(poly_of(v));
  auto r = py_to_sym(v);
  if (r.ok()) return r;
  return type_error(std::string("cannot use ") + v.type_name() + " as an expression");
}

PyRes<SymExpr> py_to_sym(const PyValue& v) {
  switch (v.kind()) {
    case PyKind::Bool:
    case PyKind::Int: return sym_rational(mpq_class(mpz_class(static_cast<long>(v.as_small_int()))));
    case PyKind::BigInt: return sym_rational(mpq_class(v.as_bigint()));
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

std::optional<double> sym_evalf(const SymExpr& e, const SymLookup& lookup) {
  switch (e.kind) {
    case SymKind::Rational: return e.rational().get_d();
    case SymKind::Pi: return 3.141592653589793;
    case SymKind::E: return 2.718281828459045;
    case SymKind::Symbol: return lookup ? lookup(e.symbol_name()) : std::nullopt;
    case SymKind::Sum:
    case SymKind::Product: {
      double acc = e.kind == SymKind::Sum ? 0.0 : 1.0;
      for (const auto& p : e.parts()) {
        auto x = sym_evalf(p, lookup);
        if (!x) return std::nullopt;
        acc = e.kind == SymKind::Sum ? acc + *x : acc * *x;
      }
      return acc;
    }
    case SymKind::Power: {
      auto b = sym_evalf(e.parts()[0], lookup);
      auto x = b ? sym_evalf(e.parts()[1], lookup) : std::nullopt;
      if (!x) return std::nullopt;
      return std::pow(*b, *x);
    }
    default: return std::nullopt;
  }
}

void sym_free_symbols(const SymExpr& e, std::vector<std::string>& names) {
  if (e.kind == SymKind::Symbol) {
    std::string n(e.symbol_name());
    for (const auto& m : names)
      if (m == n) return;
    names.push_back(std::move(n));
    return;
  }
  for (const auto& p : e.parts()) sym_free_symbols(p, names);
}

bool sym_equal(const SymExpr& x, const SymExpr& y) {
  if (x.kind != y.kind) return false;
  switch (x.kind) {
    case SymKind::Rational: return x.rational() == y.rational();
    case SymKind::Pi:
    case SymKind::E:
    case SymKind::Zoo:
    case SymKind::Nan: return true;
    case SymKind::Symbol: return x.symbol_name() == y.symbol_name();
    case SymKind::Function:
      if (x.function_kind() != y.function_kind()) return false;
      [[fallthrough]];
    case SymKind::Sum:
    case SymKind::Product:
    case SymKind::Power: {
      if (x.node == y.node) return true;
      const auto& a = x.parts();
      const auto& b = y.parts();
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i)
        if (!sym_equal(a[i], b[i])) return false;
      return true;
    }
  }
  return false;
}

PyResult sym_binary_op(const PyValue& a, const PyValue& b, std::string_view op) {
  bool sa = a.is(PyKind::Expr) || a.is(PyKind::Poly);
  bool sb = b.is(PyKind::Expr) || b.is(PyKind::Poly);
  if (!sa && !sb) return not_applicable;
  if (!a.is(PyKind::Poly) && !b.is(PyKind::Poly)) {
    // Expr operands: the other side must read as an expression.
    if (!py_to_sym(a).ok() || !py_to_sym(b).ok())
      return type_error(cat("unsupported operand for ", op));
  }
  return no_algebra();
}

SymExpr sym_neg(const SymExpr& e) {
  if (e.kind == SymKind::Rational) return sym_rational(-e.rational());
  return sym_node(SymKind::Product, {sym_rational(mpq_class(-1)), e});
}

Poly poly_neg(const Poly& p) {
  Poly out = p;
  for (auto& c : out.coeffs) c = -c;
  return out;
}

PyResult sympy_call(std::string_view name, std::span<const PyValue> args) {
  if (name == "N" && args.size() == 1) {
    const PyValue& v = args[0];
    if (v.is_int()) return py_float(static_cast<double>(v.as_int()));
    if (v.is_float()) return v;
    PY_TRY(SymExpr e, py_to_expr(v));
    auto d = sym_evalf(e, SymLookup());
    return py_float(d ? *d : std::numeric_limits<double>::quiet_NaN());
  }
  if (name == "diff" && args.size() < 2) return type_error("diff() needs a variable");
  return no_algebra();
}

SymExpr sym_subs(const SymExpr& e, const SubsPairs& pairs) {
  if (e.kind == SymKind::Symbol) {
    for (const auto& [name, repl] : pairs)
      if (name == e.symbol_name()) return repl;
    return e;
  }
  if (e.parts().empty()) return e;
  std::vector<SymExpr> parts;
  for (const auto& p : e.parts()) parts.push_back(sym_subs(p, pairs));
  SymExpr out = sym_node(e.kind, std::move(parts));
  out.node->func = e.function_kind();
  return out;
}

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
  if (v.is(PyKind::Expr) && expr_of(v).kind == SymKind::Symbol) return std::string(expr_of(v).symbol_name());
  return type_error("a variable is expected");
}

PyValue poly_monic(const Poly& p) {
  Poly out = p;
  if (!out.coeffs.empty()) {
    mpq_class lead = out.coeffs.back();
    for (auto& c : out.coeffs) c /= lead;
  }
  return py_new_poly(std::move(out));
}

PyValue poly_diff(const Poly& p) {
  Poly out;
  out.name = p.name;
  for (std::size_t i = 1; i < p.coeffs.size(); ++i) out.coeffs.push_back(p.coeffs[i] * static_cast<long>(i));
  while (!out.coeffs.empty() && sgn(out.coeffs.back()) == 0) out.coeffs.pop_back();
  return py_new_poly(std::move(out));
}

PyError eval_point_error() { return type_error("eval() needs a point"); }

bool sym_value_truthy(const PyValue& v) {
  if (v.is(PyKind::Poly)) return !poly_of(v).coeffs.empty();
  const SymExpr& e = expr_of(v);
  return !(e.kind == SymKind::Rational && sgn(e.rational()) == 0);
}

}  // namespace qo
