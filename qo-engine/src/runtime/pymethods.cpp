// Method dispatch by receiver kind and name, the shared argument readers, and
// the methods of Pattern, Match, Expr and Poly receivers (handed over to the
// re module and the symbolic algebra).
#include "qo/runtime/pymethods.h"

#include "pymethods_internal.h"
#include "qo/runtime/num.h"
#include "qo/runtime/pyre.h"
#include "qo/runtime/pysym.h"

#include <string>
#include <vector>

namespace qo {

// Hands back the first argument itself; extra arguments are ignored, and `name` only appears in
// the error when there are none.
PyResult method_first_arg(std::span<const PyValue> args, std::string_view name) {
  if (args.empty()) return type_error(std::string(name) + "() missing an argument");
  return args[0];
}

// Returns an owned copy of argument i, so the text outlives the argument span; an index past the
// end and a non-str value are both type errors.
PyRes<std::string> method_arg_text(std::span<const PyValue> args, std::size_t i) {
  if (i >= args.size()) return type_error("missing argument");
  if (!args[i].is_str()) return type_error("a str is required");
  return std::string(args[i].as_str());
}

namespace methods {

// An unknown method name is reported as unsupported rather than as a type error, with the name
// after a dot.
PyError missing_method(std::string_view name) { return unsupported_error("method ." + std::string(name)); }

namespace {

// ---------------------------------------------------------------------------
// Pattern and Match

PyResult pattern_method(const PyValue& p, std::string_view name, std::span<const PyValue> args) {
  // match and split share their checks: a str subject first, then an optional integer second
  // argument that defaults to 0. The subject's kind is checked before the integer is converted.
  if (name == "match" || name == "split") {
    if (args.empty()) return type_error(std::string(name) + "()");
    if (!args[0].is_str()) return type_error("a str is required");
    std::int64_t n = 0;
    if (args.size() >= 2) {
      PY_TRY(std::int64_t v, py_to_i64(args[1]));
      n = v;
    }
    // match receives the subject as a value, while split receives its text.
    if (name == "match") return re_call(pattern_ref(p), "match", args[0], n);
    return re_split(pattern_ref(p), args[0].as_str(), n);
  }
  if (name == "sub") {
    // sub needs at least two arguments, but only the second is checked to be a str; the first goes
    // to re_sub as it is.
    if (args.size() < 2) return type_error("sub()");
    if (!args[1].is_str()) return type_error("a str is required");
    return re_sub(pattern_ref(p), args[0], args[1]);
  }
  return unsupported_error("re." + std::string(name));
}

// ---------------------------------------------------------------------------
// Expr

// A symbolic namespace call; it answers with a value or an error, never
// declines.
PyResult symbolic_call(std::string_view fn, std::span<const PyValue> args) {
  // A not-applicable result from sympy_call ends the run, so callers only ever see a value or an
  // error.
  PyResult r = sympy_call(fn, args);
  if (r.is_na()) py_fatal("the symbolic namespace declined a call");
  return r;
}

// Whether e occurs in x: x itself, or depth first among its parts.
bool occurs_in(const SymExpr& x, const SymExpr& e) {
  // Equality is tested before descending, so a whole matching subtree stops the walk at once. Only
  // Sum, Product, Power and Function are descended into; every other kind counts as a leaf.
  if (sym_equal(x, e)) return true;
  switch (x.kind) {
    case SymKind::Sum:
    case SymKind::Product:
    case SymKind::Power:
    case SymKind::Function:
      for (const auto& part : x.parts())
        if (occurs_in(part, e)) return true;
      return false;
    default: return false;
  }
}

PyResult expr_subs(const SymExpr& x, std::span<const PyValue> args) {
  if (args.empty()) return type_error(".subs() missing an argument");
  SubsPairs pairs;
  // A single argument must be a dict of replacements; with two or more, the first names the
  // variable and the second is its replacement, and any further arguments are ignored.
  if (args.size() == 1) {
    if (!args[0].is_dict()) return type_error("subs() arguments");
    PY_TRY(SubsPairs from_dict, subs_pairs_from_items(args[0]));
    pairs = std::move(from_dict);
  } else {
    PY_TRY(std::string var, variable_name_of(args[0]));
    PY_TRY(SymExpr repl, py_to_expr(args[1]));
    pairs.emplace_back(std::move(var), std::move(repl));
  }
  return py_new_sym(sym_subs(x, pairs));
}

PyResult expr_method(const PyValue& recv, std::string_view name, std::span<const PyValue> args) {
  const SymExpr& x = expr_of(recv);
  if (name == "evalf") {
    // N takes one argument, so a fresh value wrapping x is made and passed as a one-item span.
    PyValue copy = py_new_sym(x);
    return symbolic_call("N", std::span<const PyValue>(&copy, 1));
  }
  if (name == "has") {
    // Arguments that are not Expr are skipped silently, so `has()` with no Expr argument answers
    // False.
    for (const auto& a : args)
      if (a.is(PyKind::Expr) && occurs_in(x, expr_of(a))) return py_bool(true);
    return py_bool(false);
  }
  if (name == "subs") return expr_subs(x, args);
  if (name == "diff") {
    std::vector<PyValue> call;
    call.reserve(args.size() + 1);
    // The receiver goes first, so `e.diff(a, b)` becomes `diff(e, a, b)` in the symbolic
    // namespace.
    call.push_back(py_new_sym(x));
    call.insert(call.end(), args.begin(), args.end());
    return symbolic_call("diff", call);
  }
  return unsupported_error("expression method ." + std::string(name));
}

// ---------------------------------------------------------------------------
// Poly

PyResult poly_eval(const Poly& p, std::span<const PyValue> args) {
  // Horner's rule runs from the last coefficient back, so coeffs[i] multiplies x**i. For coeffs
  // [1, 2, 3] at x = 2: acc = 3, then 3*2+2 = 8, then 8*2+1 = 17.
  if (args.empty()) return eval_point_error();
  const PyValue& x = args[0];
  // A non-float point is first tried as an exact rational. If the conversion fails or yields
  // another kind, evaluation falls through to the float path, where py_to_float may still fail.
  if (!x.is_float()) {
    auto exact = py_to_sym(x);
    if (exact.ok() && exact.value().kind == SymKind::Rational) {
      const mpq_class& q = exact.value().rational();
      mpq_class acc = 0;
      for (auto c = p.coeffs.rbegin(); c != p.coeffs.rend(); ++c) {
        acc = acc * q + *c;
        // Horner at a huge exact point grows without bound; refuse it like
        // every other oversized exact result.
        if (bit_length(acc.get_num()) > kMaxExactBits || bit_length(acc.get_den()) > kMaxExactBits)
          return unsupported_error("an integer beyond 64 bits");
      }
      return py_new_sym(sym_rational(std::move(acc)));
    }
  }
  PY_TRY(double xf, py_to_float(x));
  double acc = 0.0;
  for (auto c = p.coeffs.rbegin(); c != p.coeffs.rend(); ++c) {
    double prod = acc * xf;  // a multiplication and an addition, no fused step
    acc = prod + ratio_to_f64(*c);
  }
  return py_float(acc);
}

PyResult poly_method(const PyValue& recv, std::string_view name, std::span<const PyValue> args) {
  const Poly& p = poly_of(recv);
  // Irrational coefficients are refused before the name is looked at, so even an unknown method
  // reports the irrational case.
  if (p.irrational)
    return unsupported_error("method ." + std::string(name) + " of a polynomial with irrational coefficients");
  if (name == "monic") return poly_monic(p);
  if (name == "diff") return poly_diff(p);
  if (name == "eval") return poly_eval(p, args);
  return unsupported_error("polynomial method ." + std::string(name));
}

}  // namespace

}  // namespace methods

// Match receivers go straight to the re module, while the other kinds go to the method sets. A
// receiver of any other kind gets the unsupported "method .name" error.
PyResult py_call_method(const PyValue& receiver, std::string_view name, std::span<const PyValue> args) {
  switch (receiver.kind()) {
    case PyKind::Str: return methods::str_method(receiver, name, args);
    case PyKind::List: return methods::list_method(receiver, name, args);
    case PyKind::Tuple: return methods::tuple_method(receiver, name, args);
    case PyKind::Dict: return methods::dict_method(receiver, name, args);
    case PyKind::Set: return methods::set_method(receiver, name, args);
    case PyKind::Pattern: return methods::pattern_method(receiver, name, args);
    case PyKind::Match: return re_match_method(receiver, name, args);
    case PyKind::Expr: return methods::expr_method(receiver, name, args);
    case PyKind::Poly: return methods::poly_method(receiver, name, args);
    default: return methods::missing_method(name);
  }
}

}  // namespace qo
