// The symbolic namespace: functions of the symbolic algebra called by name
// with runtime values.
#include "qo/runtime/num.h"
#include "qo/sym/mathtext.h"
#include "qo/sym/sym.h"

#include <cmath>
#include <limits>

namespace qo {

namespace {

// Repetitions of one derivative that may pass without reaching 0.
constexpr std::uint64_t kMaxDerivativeOrder = 10000;
// Size of a repeated derivative (nodes, shared ones counted each time) past
// which it is refused: some derivatives double in size at every order.
constexpr std::uint64_t kMaxDerivativeNodes = 50000;

// Nodes of e, counting stops past `cap`.
std::uint64_t node_count(const SymExpr& e, std::uint64_t cap) {
  // The count is the node itself plus the count of each part, found recursively. Each child gets
  // the budget left over, `cap - n`, and the loop stops once `n` passes `cap`. Callers can
  // therefore only trust that a result above `cap` means too large; the exact size is not
  // returned.
  std::uint64_t n = 1;
  for (const auto& p : e.parts()) {
    if (n > cap) break;
    n += node_count(p, cap - n);
  }
  return n;
}

// Returns the first argument, or a type error that names the called function when there is none.
PyRes<PyValue> first_argument(std::span<const PyValue> args, std::string_view name) {
  if (args.empty()) return type_error("sympy." + std::string(name) + "() missing an argument");
  return args[0];
}

// Turns an int or float count into an unsigned repeat count. Negative ints give 0. Floats are
// truncated, so 2.7 becomes 2. Anything not above zero, NaN included, gives 0, so no derivative is
// taken.
std::uint64_t repeat_count(const PyValue& v) {
  if (v.is_int()) {
    std::int64_t i = v.as_int();
    return i < 0 ? 0 : static_cast<std::uint64_t>(i);
  }
  const double x = v.as_float();
  if (!(x > 0)) return 0;  // negative and NaN
  // Values at or above 2^64 saturate to UINT64_MAX, because casting them would be undefined.
  if (x >= 18446744073709551616.0) return UINT64_MAX;
  return static_cast<std::uint64_t>(std::trunc(x));
}

// The arguments are the expression, then variables, each optionally followed by a numeric order.
// For example, diff(f, x, 2, y) differentiates by x twice, then by y once.
PyResult diff_call(std::span<const PyValue> args) {
  PY_TRY(PyValue f, first_argument(args, "diff"));
  PY_TRY(SymExpr e, py_to_expr(f));
  if (args.size() < 2) return type_error("diff() needs a variable");
  for (std::size_t k = 1; k < args.size(); ++k) {
    PY_TRY(std::string name, variable_name_of(args[k]));
    std::uint64_t n = 1;
    // A number right after a variable is that variable's order, and `++k` consumes it. Without a
    // number the order stays 1.
    if (k + 1 < args.size() && (args[k + 1].is_int() || args[k + 1].is_float())) {
      n = repeat_count(args[k + 1]);
      ++k;
    }
    // The loop stops as soon as the result is zero. For x**2 with order 1e18, the steps are 2*x,
    // then 2, then 0, so it ends after three steps and never reaches the order limit.
    for (std::uint64_t i = 0; i < n && !e.is_zero(); ++i) {
      // Orders up to 10000 are computed. The refusal only happens when the 10001st step would
      // still be needed on a nonzero expression.
      if (i == kMaxDerivativeOrder) return unsupported_error("a derivative of order beyond 10000");
      e = sym_diff(e, name);
      // The size limit applies only to repeated derivatives (`n > 1`), so a single derivative is
      // never refused for its size.
      if (n > 1 && node_count(e, kMaxDerivativeNodes) > kMaxDerivativeNodes)
        return unsupported_error("a derivative too large to compute");
    }
  }
  return py_new_sym(std::move(e));
}

// Poly(subject, generator) requires a generator argument; it is read as a variable name and stored
// as a string value.
PyResult poly_call(std::span<const PyValue> args) {
  PY_TRY(PyValue subject, first_argument(args, "Poly"));
  if (args.size() < 2) return unsupported_error("Poly without a generator");
  PY_TRY(std::string g, variable_name_of(args[1]));
  PyValue gen = py_new_str(g);
  // An existing Poly keeps its coefficients, and its symbolic part if it has one, under the new
  // generator name.
  if (subject.is(PyKind::Poly)) {
    // Relabelled with the new generator, symbolic coefficients included.
    const Poly& p = poly_of(subject);
    Poly out = poly_new(p.coeffs, gen);
    out.irrational = p.irrational;
    return py_new_poly(std::move(out));
  }
  PY_TRY(SymExpr e, py_to_expr(subject));
  // A conversion with no failure gives a plain Poly. Non-polynomial and oversized inputs become
  // PolynomialError. Any other failure keeps the symbolic coefficients instead.
  ToPoly t = sym_to_poly(e, gen);
  if (t.fail == ToPolyFail::None) return py_new_poly(std::move(t.poly));
  if (t.fail == ToPolyFail::NotPolynomial) return other_error("PolynomialError");
  if (t.fail == ToPolyFail::TooLarge) return other_error("PolynomialError: the polynomial is too large to expand");
  auto* list = new SymList();
  list->items = std::move(t.symbolic);
  while (!list->items.empty() && list->items.back().is_zero()) list->items.pop_back();
  Poly out;
  out.name = gen;
  out.irrational = Rc<SymList>(list);
  return py_new_poly(std::move(out));
}

// Rationals get their exact sign. Any other value is evaluated numerically, and a failed
// evaluation is reported as unsupported instead of guessed.
PyResult sign_call(std::span<const PyValue> args) {
  PY_TRY(PyValue subject, first_argument(args, "sign"));
  auto e = py_to_sym(subject);
  if (!e.ok()) return type_error("sign() of this value");
  long s;
  if (e.value().kind == SymKind::Rational) {
    s = sgn(e.value().rational());
  } else {
    SymNumber v = sym_eval_n(e.value());
    if (!v.ok()) return unsupported_error("sign");
    s = v.value > 0 ? 1 : (v.value < 0 ? -1 : 0);
  }
  return py_new_sym(sym_int(s));
}

PyResult prod_call(std::span<const PyValue> args) {
  // Starting at symbolic 1 makes an empty iterable give 1. Items are multiplied left to right
  // through the runtime's own multiplication, so its type rules apply.
  PyValue acc = py_new_sym(sym_int(1));
  PY_TRY(PyValue subject, first_argument(args, "prod"));
  PY_TRY(std::vector<PyValue> items, py_iter_list(subject));
  for (const auto& item : items) {
    PY_TRY(PyValue next, py_mul(acc, item));
    acc = std::move(next);
  }
  return acc;
}

// Ints and floats become floats directly. Other values are evaluated: a domain failure gives a
// complex NaN, an undefined value gives a float NaN, and anything else gives the computed value.
PyResult numeric_call(std::span<const PyValue> args) {
  PY_TRY(PyValue subject, first_argument(args, "N"));
  if (subject.is_int() || subject.is_float()) {
    PY_TRY(double x, py_to_float(subject));
    return py_float(x);
  }
  PY_TRY(SymExpr e, py_to_expr(subject));
  SymNumber v = sym_eval_n(e);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  if (v.fail == EvalFail::Domain) return py_complex(nan, nan);
  if (v.fail == EvalFail::Undefined) return py_float(nan);
  return py_float(v.value);
}

// Strings are parsed as math text, and a parse failure becomes a value error carrying the parser's
// message. Poly values pass through unchanged; anything else is converted to an expression.
PyResult read_call(std::span<const PyValue> args) {
  PY_TRY(PyValue subject, first_argument(args, "S"));
  if (subject.is_str()) {
    MathTextResult r = parse_math_text(subject.as_str());
    if (!r.expr) return value_error(std::move(r.message));
    return py_new_sym(std::move(*r.expr));
  }
  if (subject.is(PyKind::Poly)) return subject;
  PY_TRY(SymExpr e, py_to_expr(subject));
  return py_new_sym(std::move(e));
}

}  // namespace

// Dispatch goes by exact name. `sqrt` is handled before the general function table, and names
// matching nothing are unsupported.
PyResult sympy_call(std::string_view name, std::span<const PyValue> args) {
  if (name == "S") return read_call(args);
  if (name == "N") return numeric_call(args);
  if (name == "diff") return diff_call(args);
  if (name == "Poly") return poly_call(args);
  if (name == "sign") return sign_call(args);
  if (name == "prod") return prod_call(args);
  if (name == "sqrt") {
    PY_TRY(PyValue subject, first_argument(args, name));
    PY_TRY(SymExpr e, py_to_expr(subject));
    return py_new_sym(sym_sqrt(std::move(e)));
  }
  if (auto f = sym_func_from_name(name)) {
    PY_TRY(PyValue subject, first_argument(args, name));
    PY_TRY(SymExpr e, py_to_expr(subject));
    return py_new_sym(sym_apply_function(*f, std::move(e)));
  }
  return unsupported_error("sympy." + std::string(name));
}

}  // namespace qo
