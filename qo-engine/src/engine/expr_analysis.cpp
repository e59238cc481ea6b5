// What the solver and the answer texts read off an expression without
// solving it: whether its value is certain, its order of magnitude and sign,
// and the texts of JSON values in messages.
#include "qo/engine/expr.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "qo/runtime/floattext.h"
#include "qo/runtime/py.h"
#include "qo/runtime/pymath.h"

namespace qo {
namespace {

constexpr double kLn10 = 2.302585092994046;

}  // namespace

// Certain means value and bound are finite and the bound is at most half the magnitude: a value of
// 3 with bound 1.5 passes, with bound 1.6 it fails. An exact zero passes only with a zero bound,
// since any positive bound exceeds half of 0.
bool value_certain(const ExprNode& node, const ExprValues& values) {
  auto v = eval_formula(node, values);
  if (!v) return false;
  if (!std::isfinite(v->value.re) || !std::isfinite(v->value.im) || !std::isfinite(v->bound)) return false;
  double m = cx_abs(v->value);
  if (v->bound <= 0.5 * m) return true;
  return m == 0 && v->bound == 0;
}

// The node is evaluated directly, so this gives nothing when the value is not finite or is exactly
// zero. A complex value is measured by its modulus, and -250 gives about 2.398.
std::optional<double> leaf_log10_magnitude(const ExprNode& node, const ExprValues& values) {
  auto v = eval_expr(node, values);
  if (!v || !std::isfinite(v->re) || !std::isfinite(v->im)) return std::nullopt;
  double m = cx_abs(*v);
  if (!(m > 0)) return std::nullopt;
  return math_log10(m);
}

namespace {
// A real, finite value of eval_expr (imaginary part exactly 0).
std::optional<double> real_value(const ExprNode& node, const ExprValues& values) {
  auto v = eval_expr(node, values);
  if (!v || v->im != 0 || !std::isfinite(v->re)) return std::nullopt;
  return v->re;
}

bool is_exp(const ExprNode& node) {
  return node.kind == ExprNode::Kind::Function && node.func == ExprFunc::Exp && !node.children.empty();
}
}  // namespace

// Works in log space, so magnitudes past double range can still be found. Products add logs, and
// powers and exp scale them. Only the other kinds need a finite direct value.
std::optional<double> log10_magnitude(const ExprNode& node, const ExprValues& values) {
  switch (node.kind) {
    case ExprNode::Kind::Sum: {
      // A sum is first evaluated whole, and its terms are compared only when that fails.
      if (auto whole = leaf_log10_magnitude(node, values)) return whole;
      std::vector<double> mags;
      for (const ExprNode& t : node.children) {
        auto m = log10_magnitude(t, values);
        if (!m) return std::nullopt;
        mags.push_back(*m);
      }
      if (mags.empty()) return std::nullopt;
      // g is the largest term magnitude, f the next smaller distinct one, and at_g counts the
      // terms tied at g.
      double g = *std::max_element(mags.begin(), mags.end());
      double f = -std::numeric_limits<double>::infinity();
      int at_g = 0;
      for (double m : mags) {
        if (m == g) ++at_g;
        else if (m < g && m > f) f = m;
      }
      // The sum takes its largest term's magnitude only when that term is unique and exceeds every
      // other by more than 17 decades. Magnitudes {400, 10} give 400, while {400, 400} give
      // nothing because two equal terms could cancel. A single term leaves f at minus infinity and
      // always passes.
      if (g - f > 17 && at_g == 1) return g;
      return std::nullopt;
    }
    case ExprNode::Kind::Product: {
      // Factor magnitudes add, so 1e200 times 1e300 gives 500 even though the product overflows a
      // double. One factor without a magnitude, such as a zero, fails the whole product.
      double total = 0;
      for (const ExprNode& f : node.children) {
        auto m = log10_magnitude(f, values);
        if (!m) return std::nullopt;
        total += *m;
      }
      return total;
    }
    case ExprNode::Kind::Power: {
      // The exponent must evaluate to a finite real, and base 1e300 raised to 3 gives 900.
      auto e = real_value(node.exponent(), values);
      if (!e) return std::nullopt;
      auto m = log10_magnitude(node.base(), values);
      if (!m) return std::nullopt;
      return *e * *m;
    }
    case ExprNode::Kind::Function:
      if (is_exp(node)) {
        // exp(a) has log10 magnitude a / ln 10 without being evaluated, so exp(1000) gives about
        // 434.29.
        auto a = real_value(node.children[0], values);
        if (!a) return std::nullopt;
        return *a / kLn10;
      }
      return leaf_log10_magnitude(node, values);
    default: return leaf_log10_magnitude(node, values);
  }
}

// Recurses the same way log10_magnitude does and asks whether its result holds to about half a
// decade. Leaves and functions other than exp need a certain value.
bool magnitude_reliable(const ExprNode& node, const ExprValues& values) {
  switch (node.kind) {
    case ExprNode::Kind::Sum:
      // A certain whole value suffices. Otherwise a magnitude must exist and every term must be
      // reliable too.
      if (value_certain(node, values)) return true;
      if (!log10_magnitude(node, values)) return false;
      for (const ExprNode& t : node.children)
        if (!magnitude_reliable(t, values)) return false;
      return true;
    case ExprNode::Kind::Product:
      for (const ExprNode& f : node.children)
        if (!magnitude_reliable(f, values)) return false;
      return true;
    case ExprNode::Kind::Power: {
      auto x = eval_formula(node.exponent(), values);
      if (!x || x->value.im != 0 || !std::isfinite(x->value.re) || !std::isfinite(x->bound)) return false;
      if (!magnitude_reliable(node.base(), values)) return false;
      // A base with no magnitude, for instance a certain exact zero, counts as m = 0, and then the
      // test below passes.
      double m = log10_magnitude(node.base(), values).value_or(0.0);
      double v = x->value.re, e = x->bound;
      // The power's log10 magnitude is v*m, and an exponent error e moves it by about e*|m|. That
      // shift must stay within 0.5 decades or 1e-9 of |v*m|. With m = 300 and v = 3, e = 0.001
      // gives 0.3 and passes, while e = 0.002 gives 0.6 and fails.
      return e * std::fabs(m) <= std::max(std::fabs(v * m) * 1e-9, 0.5);
    }
    case ExprNode::Kind::Function:
      if (is_exp(node)) {
        auto x = eval_formula(node.children[0], values);
        if (!x || x->value.im != 0 || !std::isfinite(x->value.re) || !std::isfinite(x->bound)) return false;
        // The same rule holds for exp, where an argument error shifts the log10 magnitude by bound
        // / ln 10. Argument 1000 with bound 1 shifts it about 0.43, which passes.
        return x->bound / kLn10 <= std::max(std::fabs(x->value.re / kLn10) * 1e-9, 0.5);
      }
      return value_certain(node, values);
    default: return value_certain(node, values);
  }
}

namespace {
// Only a finite, real, non-zero value has a sign here.
std::optional<double> value_sign(const ExprNode& node, const ExprValues& values) {
  auto v = real_value(node, values);
  if (!v || *v == 0) return std::nullopt;
  return *v > 0 ? 1.0 : -1.0;
}
}  // namespace

std::optional<double> sign_estimate(const ExprNode& node, const ExprValues& values) {
  switch (node.kind) {
    case ExprNode::Kind::Sum: {
      // The direct value's sign is used when it exists. Otherwise the sign comes from the first
      // term whose magnitude equals the sum's magnitude exactly.
      if (auto s = value_sign(node, values)) return s;
      auto g = log10_magnitude(node, values);
      if (!g) return std::nullopt;
      for (const ExprNode& t : node.children) {
        auto m = log10_magnitude(t, values);
        if (m && *m == *g) return sign_estimate(t, values);
      }
      return std::nullopt;
    }
    case ExprNode::Kind::Product: {
      double s = 1.0;
      for (const ExprNode& f : node.children) {
        auto fs = sign_estimate(f, values);
        // Signs multiply, so one factor of unknown sign leaves the product's sign unknown.
        if (!fs) return std::nullopt;
        s *= *fs;
      }
      return s;
    }
    case ExprNode::Kind::Power: {
      auto bs = sign_estimate(node.base(), values);
      if (!bs) return std::nullopt;
      // A positive base gives +1. A negative base needs an integral exponent: (-2)^3 gives -1, an
      // exponent of -4 gives +1, and 0.5 gives nothing.
      if (*bs > 0) return 1.0;
      auto e = eval_expr(node.exponent(), values);
      if (!e || e->im != 0 || !std::isfinite(e->re) || e->re != std::trunc(e->re)) return std::nullopt;
      return std::fmod(e->re, 2.0) == 0 ? 1.0 : -1.0;
    }
    case ExprNode::Kind::Function:
      // exp counts as positive without its argument being evaluated.
      if (is_exp(node)) return 1.0;
      return value_sign(node, values);
    default: return value_sign(node, values);
  }
}

bool contains_log1p(const ExprNode& node) {
  // Depth-first search of the whole tree for a log1p call.
  if (node.kind == ExprNode::Kind::Function && node.func == ExprFunc::Log1p) return true;
  for (const ExprNode& c : node.children)
    if (contains_log1p(c)) return true;
  return false;
}

// ---- JSON values in messages ---------------------------------------------------------

namespace {
// Renders JSON in a Python-literal style: null, true and false become None, True and False, and
// strings and keys go through str_repr. Arrays and objects use ', ' and ': ' separators in their
// stored order.
void write_values_text(std::string& out, const Json& v) {
  switch (v.type()) {
    case Json::Type::Null: out += "None"; return;
    case Json::Type::Bool: out += v.as_bool() ? "True" : "False"; return;
    case Json::Type::Number: {
      const std::string& t = v.number_text();
      std::int64_t i = 0;
      // Number text that reads entirely as an int64 is printed as an integer. '12.0' stops at the
      // dot and '99999999999999999999' overflows, so both take the float path.
      auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), i);
      if (ec == std::errc() && p == t.data() + t.size()) {
        out += std::to_string(i);
        return;
      }
      auto d = parse_decimal(t);
      // Text that does not parse, or parses to infinity, is shown as the float_repr of NaN.
      double x = (d && !std::isinf(*d)) ? *d : std::numeric_limits<double>::quiet_NaN();
      out += float_repr(x);
      return;
    }
    case Json::Type::String: out += str_repr(v.as_string()); return;
    case Json::Type::Array: {
      out += '[';
      bool first = true;
      for (const Json& item : v.items()) {
        if (!first) out += ", ";
        first = false;
        write_values_text(out, item);
      }
      out += ']';
      return;
    }
    case Json::Type::Object: {
      out += '{';
      bool first = true;
      for (const auto& [key, val] : v.members()) {
        if (!first) out += ", ";
        first = false;
        out += str_repr(key);
        out += ": ";
        write_values_text(out, val);
      }
      out += '}';
      return;
    }
  }
}
}  // namespace

std::string values_text(const Json& value) {
  std::string out;
  write_values_text(out, value);
  return out;
}

std::string map_entry_text(std::string_view key, const Json& value) {
  // One 'key: value' entry written the same way as inside an object's text.
  return str_repr(key) + ": " + values_text(value);
}

}  // namespace qo
