/*
 * Decodes JSON expression nodes into ExprNode trees, evaluates them over complex doubles, and
 * computes values together with absolute error bounds. decode_expr recurses through
 * decode_expr_array and decode_expr_list, and the first failure's message is passed up unchanged.
 * eval_expr walks a tree, takes symbol values from an ExprValues map, and uses the cx_* helpers,
 * which have real fast paths that keep imaginary parts exactly zero. eval_formula walks the same
 * tree, adding per-node error bounds, and calls eval_expr again for function nodes. Lambert W is
 * solved by Halley iteration from a series or logarithmic starting guess.
 */
#include "qo/engine/expr.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "qo/runtime/floattext.h"
#include "qo/runtime/py.h"
#include "qo/runtime/pymath.h"

namespace qo {
namespace {

constexpr double kE = 2.718281828459045;
constexpr double kPi = 3.141592653589793;
// kU is the relative rounding charge eval_formula adds per leaf or operation; kTwoU is the charge
// added for a function result.
constexpr double kU = 2.220446049250313e-16;       // 2^-52
constexpr double kTwoU = 4.440892098500626e-16;    // 2^-51
// Used as a floor for denominators in function_k so that singular points give a huge but finite
// factor.
constexpr double kTiny = 2.2250738585072014e-308;  // 2^-1022

// ---- Decoding helpers -------------------------------------------------------

// A JSON number's exact text as a finite double.
std::optional<double> finite_number(const Json& v) {
  if (!v.is_number()) return std::nullopt;
  auto d = parse_decimal(v.number_text());
  // Rejects non-numbers, unreadable text, and text that reads as an infinity or NaN.
  if (!d || !std::isfinite(*d)) return std::nullopt;
  return d;
}

double item_or(const JsonArray& items, std::size_t i, double fallback) {
  // Past the end, or an unusable item, gives the fallback, so a "q" of [] decodes as 0/1.
  if (i >= items.size()) return fallback;
  auto d = finite_number(items[i]);
  return d ? *d : fallback;
}

// Plain decimal notation with the fewest round-trip digits ("1", "-2", "0.5").
std::string plain_decimal(double x) {
  if (x == 0) return "0";
  ShortestDigits sd = shortest_digits(x);
  std::string out = x < 0 ? "-" : "";
  const std::string& d = sd.digits;
  // Takes the exponent as the power of ten of the first digit. Digits "5" with e=-2 give "0.05",
  // "1" with e=2 gives "100", and "125" with e=1 gives "12.5".
  int e = sd.exponent;
  if (e < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-e - 1), '0');
    out += d;
  } else if (static_cast<int>(d.size()) <= e + 1) {
    out += d;
    out.append(static_cast<std::size_t>(e + 1 - static_cast<int>(d.size())), '0');
  } else {
    out += d.substr(0, static_cast<std::size_t>(e + 1));
    out += '.';
    out += d.substr(static_cast<std::size_t>(e + 1));
  }
  return out;
}

// Names are case-sensitive ("Abs", "LambertW"). LambertWm1 has no name here; decode_expr selects
// it from a branch argument.
std::optional<ExprFunc> func_by_name(std::string_view n) {
  if (n == "sin") return ExprFunc::Sin;
  if (n == "cos") return ExprFunc::Cos;
  if (n == "tan") return ExprFunc::Tan;
  if (n == "asin") return ExprFunc::Asin;
  if (n == "acos") return ExprFunc::Acos;
  if (n == "atan") return ExprFunc::Atan;
  if (n == "exp") return ExprFunc::Exp;
  if (n == "expm1") return ExprFunc::Expm1;
  if (n == "log") return ExprFunc::Log;
  if (n == "log1p") return ExprFunc::Log1p;
  if (n == "Abs") return ExprFunc::Abs;
  if (n == "sinh") return ExprFunc::Sinh;
  if (n == "cosh") return ExprFunc::Cosh;
  if (n == "tanh") return ExprFunc::Tanh;
  if (n == "LambertW") return ExprFunc::LambertW;
  return std::nullopt;
}

}  // namespace

std::string_view expr_func_name(ExprFunc f) {
  switch (f) {
    case ExprFunc::Sin: return "sin";
    case ExprFunc::Cos: return "cos";
    case ExprFunc::Tan: return "tan";
    case ExprFunc::Asin: return "asin";
    case ExprFunc::Acos: return "acos";
    case ExprFunc::Atan: return "atan";
    case ExprFunc::Exp: return "exp";
    case ExprFunc::Expm1: return "expm1";
    case ExprFunc::Log: return "log";
    case ExprFunc::Log1p: return "log1p";
    case ExprFunc::Abs: return "Abs";
    case ExprFunc::Sinh: return "sinh";
    case ExprFunc::Cosh: return "cosh";
    case ExprFunc::Tanh: return "tanh";
    case ExprFunc::LambertW:
    // Both Lambert W codes print as "LambertW", so error messages do not reveal the branch.
    case ExprFunc::LambertWm1: return "LambertW";
  }
  return "";
}

// The two numeric fields are reused by kind: Number keeps its value in a, Rational keeps numerator
// a and denominator b, and Complex keeps re in a and im in b.
ExprNode ExprNode::number(double v) {
  ExprNode n;
  n.kind = Kind::Number;
  n.a = v;
  return n;
}
ExprNode ExprNode::rational(double num, double den) {
  ExprNode n;
  n.kind = Kind::Rational;
  n.a = num;
  n.b = den;
  return n;
}
ExprNode ExprNode::complex(double re, double im) {
  ExprNode n;
  n.kind = Kind::Complex;
  n.a = re;
  n.b = im;
  return n;
}
ExprNode ExprNode::symbol(std::string name) {
  ExprNode n;
  n.kind = Kind::Symbol;
  n.name = std::move(name);
  return n;
}
ExprNode ExprNode::sum(std::vector<ExprNode> terms) {
  ExprNode n;
  n.kind = Kind::Sum;
  n.children = std::move(terms);
  return n;
}
ExprNode ExprNode::product(std::vector<ExprNode> factors) {
  ExprNode n;
  n.kind = Kind::Product;
  n.children = std::move(factors);
  return n;
}
// A power always has exactly two children, base then exponent, which base() and exponent() are
// read from.
ExprNode ExprNode::power(ExprNode base, ExprNode exponent) {
  ExprNode n;
  n.kind = Kind::Power;
  n.children.push_back(std::move(base));
  n.children.push_back(std::move(exponent));
  return n;
}
ExprNode ExprNode::function(ExprFunc f, std::vector<ExprNode> args) {
  ExprNode n;
  n.kind = Kind::Function;
  n.func = f;
  n.children = std::move(args);
  return n;
}

// ---- Decoding ---------------------------------------------------------------

TextResult<ExprNode> decode_expr(const Json& node) {
  // Keys are tried in a fixed order (n, k, q, c, s, +, *, ^, then f/a), and the first one present
  // decides the node, so {"n":1,"s":"x"} is the number 1.
  if (!node.is_object()) return TextError{"an expression node must be an object"};

  if (const Json* n = node.get("n")) {
    auto d = finite_number(*n);
    if (!d) return TextError{"bad number"};
    return ExprNode::number(*d);
  }
  // A non-string "k" (or a non-array "q") does not decide the node and falls through to the later
  // keys, whereas a non-array "c" is an error.
  if (const Json* k = node.get("k"); k && k->is_string()) {
    if (k->as_string() == "e") return ExprNode::number(kE);
    if (k->as_string() == "pi") return ExprNode::number(kPi);
    return TextError{"unknown constant " + k->as_string()};
  }
  if (const Json* q = node.get("q"); q && q->is_array()) {
    // Missing or unreadable parts take the defaults 0 and 1.
    return ExprNode::rational(item_or(q->items(), 0, 0.0), item_or(q->items(), 1, 1.0));
  }
  if (const Json* c = node.get("c")) {
    if (!c->is_array()) return TextError{"bad complex"};
    return ExprNode::complex(item_or(c->items(), 0, 0.0), item_or(c->items(), 1, 0.0));
  }
  if (const Json* s = node.get("s")) {
    if (!s->is_string()) return TextError{"bad symbol"};
    return ExprNode::symbol(s->as_string());
  }
  if (const Json* p = node.get("+")) {
    auto terms = decode_expr_array(*p);
    if (!terms) return TextError{terms.error()};
    return ExprNode::sum(std::move(*terms));
  }
  if (const Json* p = node.get("*")) {
    auto factors = decode_expr_array(*p);
    if (!factors) return TextError{factors.error()};
    return ExprNode::product(std::move(*factors));
  }
  if (const Json* p = node.get("^")) {
    auto items = decode_expr_array(*p);
    if (!items) return TextError{items.error()};
    auto& v = *items;
    // Every item is decoded and must be valid, but only the last two are kept: ["a","b","c"]
    // becomes b^c.
    if (v.size() < 2) return TextError{"bad power"};
    ExprNode exponent = std::move(v.back());
    ExprNode base = std::move(v[v.size() - 2]);
    return ExprNode::power(std::move(base), std::move(exponent));
  }
  const Json* f = node.get("f");
  const Json* a = node.get("a");
  if (f || a) {
    // An "f" without "a", or an "a" without "f", is rejected.
    if (!f || !a) return TextError{"unknown expression node"};
    std::string name = f->is_string() ? f->as_string() : std::string();
    auto code = func_by_name(name);
    if (!code) return TextError{"unsupported function " + name};
    // The optional second LambertW argument must be a node {"n": 0} or {"n": -1}; -1 selects the
    // lower branch. The branch node is still decoded into the argument list, but evaluation reads
    // only the first child.
    if (*code == ExprFunc::LambertW) {
      if (!a->is_array() || a->items().empty() || a->items().size() > 2) return TextError{"bad LambertW arguments"};
      if (a->items().size() == 2) {
        const Json& branch = a->items()[1];
        const Json* bn = branch.is_object() ? branch.get("n") : nullptr;
        auto bv = bn ? finite_number(*bn) : std::nullopt;
        if (!bv) return TextError{"bad LambertW branch"};
        if (*bv == -1.0) {
          code = ExprFunc::LambertWm1;
        } else if (*bv != 0.0) {
          // The branch value is shown in plain notation, e.g. "unsupported LambertW branch 2".
          return TextError{"unsupported LambertW branch " + plain_decimal(*bv)};
        }
      }
    }
    auto args = decode_expr_array(*a);
    if (!args) return TextError{args.error()};
    return ExprNode::function(*code, std::move(*args));
  }
  return TextError{"unknown expression node"};
}

TextResult<std::vector<ExprNode>> decode_expr_list(const JsonArray& items) {
  std::vector<ExprNode> out;
  out.reserve(items.size());
  for (const Json& item : items) {
    auto n = decode_expr(item);
    if (!n) return TextError{n.error()};
    out.push_back(std::move(*n));
  }
  return out;
}

TextResult<std::vector<ExprNode>> decode_expr_array(const Json& value) {
  if (!value.is_array()) return TextError{"bad list"};
  return decode_expr_list(value.items());
}

// A missing key and a non-array value give the same error.
TextResult<std::vector<ExprNode>> expr_list_at(const Json& object, std::string_view key) {
  const Json* v = object.get(key);
  if (!v || !v->is_array()) return TextError{"expected a list"};
  return decode_expr_list(v->items());
}

// ---- Complex functions --------------------------------------------------------

namespace {

// Exact square of v as h + l (Dekker).
void exact_square(double v, double& h, double& l) {
  // h is the rounded square and l its rounding error, so h + l equals v*v exactly when nothing
  // overflows or underflows. v is first split into high and low halves vh and vl whose products
  // are exact.
  h = v * v;
  double c = v * 134217729.0;
  double vh = (v - c) + c;
  double vl = v - vh;
  l = ((vh * vh - h) + 2 * vh * vl) + vl * vl;
}

Cx cx_add(Cx x, Cx y) { return {x.re + y.re, x.im + y.im}; }

Cx cx_mul(Cx x, Cx y) {
  // The real fast path keeps the imaginary part exactly 0; the general formula would give 0 * inf
  // = NaN there when a real part is infinite.
  if (x.im == 0 && y.im == 0) return {x.re * y.re, 0.0};
  return {x.re * y.re - x.im * y.im, x.re * y.im + x.im * y.re};
}

Cx cx_div(Cx s, Cx c) {
  double den = c.re * c.re + c.im * c.im;
  return {(s.re * c.re + s.im * c.im) / den, (s.im * c.re - s.re * c.im) / den};
}

// NaN is never whole, and infinities count as whole.
bool is_whole(double x) { return x == std::trunc(x); }

}  // namespace

// Orders |re| and |im| by their bit patterns, which for non-negative doubles matches numeric
// order, so x >= y. Non-finite inputs return early, and when both are non-finite y is returned, so
// an infinity wins over a NaN. A gap of more than 64 in exponent makes y negligible. Otherwise
// both are scaled by 2^-700 or 2^700 when exponents are extreme, squared exactly, and summed
// smallest first before the square root.
double cx_abs(Cx z) {
  double x = std::fabs(z.re);
  double y = std::fabs(z.im);
  std::uint64_t bx = std::bit_cast<std::uint64_t>(x);
  std::uint64_t by = std::bit_cast<std::uint64_t>(y);
  if (bx < by) {
    std::swap(x, y);
    std::swap(bx, by);
  }
  int ex = static_cast<int>(bx >> 52);
  int ey = static_cast<int>(by >> 52);
  if (ey == 2047) return y;
  if (ex == 2047 || y == 0) return x;
  if (ex - ey > 64) return x + y;
  double scale = 1.0;
  if (ex > 1023 + 510) {
    scale = 0x1p700;
    x *= 0x1p-700;
    y *= 0x1p-700;
  } else if (ey < 1023 - 450) {
    scale = 0x1p-700;
    x *= 0x1p700;
    y *= 0x1p700;
  }
  double hx, lx, hy, ly;
  exact_square(x, hx, lx);
  exact_square(y, hy, ly);
  return std::sqrt(((ly + lx) + hy) + hx) * scale;
}

Cx cx_log(Cx z) {
  // A positive real argument takes the real logarithm directly. A negative real gets an imaginary
  // part from atan2, which is pi for +0 and -pi for -0.
  if (z.re > 0 && z.im == 0) return {math_log(z.re), 0.0};
  return {math_log(cx_abs(z)), std::atan2(z.im, z.re)};
}

Cx cx_exp(Cx z) {
  // A zero imaginary part skips cos/sin, so the result stays exactly real.
  if (z.im == 0) return {math_exp(z.re), 0.0};
  double ea = math_exp(z.re);
  return {ea * std::cos(z.im), ea * std::sin(z.im)};
}

Cx cx_sin(Cx z) {
  if (z.im == 0) return {std::sin(z.re), 0.0};
  return {std::sin(z.re) * math_cosh(z.im), std::cos(z.re) * math_sinh(z.im)};
}

Cx cx_cos(Cx z) {
  if (z.im == 0) return {std::cos(z.re), 0.0};
  return {std::cos(z.re) * math_cosh(z.im), -std::sin(z.re) * math_sinh(z.im)};
}

namespace {
// log(i z + sqrt(1 - z^2)), shared by asin and acos.
Cx asin_log(Cx z) {
  double a = z.re, b = z.im;
  // Computes w = 1 - z*z componentwise, then s, the principal square root via cx_pow, then log(i*z
  // + s), where i*z = (-b, a).
  Cx w = b == 0 ? Cx{1 - a * a, 0.0} : Cx{1 - (a * a - b * b), -2 * a * b};
  Cx s = cx_pow(w, {0.5, 0.0});
  return cx_log({s.re - b, s.im + a});
}
}  // namespace

Cx cx_asin(Cx z) {
  if (z.im == 0 && std::fabs(z.re) <= 1) return {std::asin(z.re), 0.0};
  Cx l = asin_log(z);
  // asin is -i times the logarithm, which turns (l.re, l.im) into (l.im, -l.re).
  return {l.im, -l.re};
}

Cx cx_acos(Cx z) {
  if (z.im == 0 && std::fabs(z.re) <= 1) return {std::acos(z.re), 0.0};
  Cx l = asin_log(z);
  // Subtracts the asin real part from the fixed constant; negating asin's imaginary part -l.re
  // gives +l.re.
  return {1.5707963267948966 - l.im, l.re};
}

Cx cx_pow(Cx z, Cx w) {
  double a = z.re, b = z.im, c = w.re, d = w.im;
  if (b == 0 && d == 0) {
    // A real base that is positive, or an integer exponent, uses the real pow. A zero base with a
    // non-integer exponent gives 0 or infinity by the exponent's sign. A negative base with a
    // fractional exponent falls through to exp(w log z), so (-8)^(1/3) gives the principal root,
    // about 1 + 1.732i, not -2.
    if (a > 0 || is_whole(c)) return {math_pow(a, c), 0.0};
    if (a == 0) return {c > 0 ? 0.0 : std::numeric_limits<double>::infinity(), 0.0};
  } else if (b == 0 && a == 0) {
    return {c > 0 ? 0.0 : std::numeric_limits<double>::quiet_NaN(), 0.0};
  }
  Cx l = cx_log(z);
  if (d == 0 && l.im == 0) return {math_exp(c * l.re), 0.0};
  // p and q are the real and imaginary parts of w*log(z); q == 0 returns a purely real result.
  double p = c * l.re - d * l.im;
  double q = c * l.im + d * l.re;
  double r = math_exp(p);
  if (q == 0) return {r, 0.0};
  return {r * std::cos(q), r * std::sin(q)};
}

// ---- Lambert W ---------------------------------------------------------------

TextResult<double> lambert_w(double x, bool lower) {
  if (std::isnan(x)) return TextError{"LambertW of NaN"};
  // t is the scaled distance above the branch point. Values slightly below it, within the
  // tolerance, are snapped to W = -1, and anything further below is an error.
  double t = (kE * x + 1) + 1.4456468917292502e-16 * x;
  if (t < 0) {
    if (t >= -1.7763568394002505e-15) return -1.0;
    return TextError{"LambertW below -1/e has no real value"};
  }
  // The lower branch requires x < 0. Zero and +infinity are then returned as themselves.
  if (lower && x >= 0) return TextError{"the lower branch of LambertW is real only for -1/e <= x < 0"};
  if (x == 0) return 0.0;
  if (x == std::numeric_limits<double>::infinity()) return x;
  double p = std::sqrt(2 * t);
  double q = lower ? -p : p;
  auto series = [](double v) {
    return -1 + v - v * v / 3 + 0.1527777777777778 * v * v * v - 0.07962962962962963 * v * v * v * v;
  };
  // Very close to the branch point the series in q = +-sqrt(2t) is accurate enough on its own.
  // Further away it only seeds the iteration.
  if (p < 0.001) return series(q);
  double w;
  if (p < 0.5) {
    w = series(q);
  } else if (!lower) {
    if (x < 3) {
      w = math_log(1 + x);
    } else {
      double l1 = math_log(x), l2 = math_log(l1);
      w = (l1 - l2) + l2 / l1;
    }
  } else {
    // Asymptotic start for the lower branch: x = -0.1 gives l1 = -2.303, l2 = 0.834 and w =
    // -3.499, which iteration moves to about -3.577.
    double l1 = math_log(-x), l2 = math_log(-l1);
    w = (l1 - l2) + l2 / l1;
  }
  for (int round = 0; round < 64; ++round) {
    double ew = math_exp(w);
    double f = w * ew - x;
    // Halley step on f = w*e^w - x. The loop stops when the step is within a few ulps of |w| + 1,
    // and gives up on a zero or non-finite denominator.
    double d = ew * (w + 1) - (w + 2) * f / (2 * (w + 1));
    if (d == 0 || !std::isfinite(d)) break;
    double delta = f / d;
    w = w - delta;
    if (std::fabs(delta) <= (std::fabs(w) + 1) * 8.881784197001252e-16) return w;
  }
  // After 64 rounds, or an early break, w is still accepted if its residual is within a relative
  // 1e-13 of x.
  if (std::isfinite(w) && std::fabs(w * math_exp(w) - x) <= std::max(std::fabs(x), 1e-300) * 1e-13) return w;
  return TextError{"LambertW did not converge"};
}

// ---- Evaluation ------------------------------------------------------------------

namespace {

TextError no_argument(const ExprNode& node) {
  return TextError{std::string(expr_func_name(node.func)) + " needs an argument"};
}

TextResult<Cx> eval_power(const ExprNode& node, const ExprValues& values) {
  const ExprNode& ex = node.exponent();
  // An exponent that is literally the rational 1/3 or -1/3 over a non-negative real base uses
  // cbrt, so 8^(1/3) is exactly 2 and 8^(-1/3) is 0.5. Other bases take the principal complex
  // root.
  if (ex.kind == ExprNode::Kind::Rational && ex.b == 3 && (ex.a == 1 || ex.a == -1)) {
    auto base = eval_expr(node.base(), values);
    if (!base) return base;
    if (base->im == 0 && base->re >= 0) {
      double r = std::cbrt(base->re);
      return Cx{ex.a == 1 ? r : 1 / r, 0.0};
    }
    return cx_pow(*base, {ex.a / 3, 0.0});
  }
  auto base = eval_expr(node.base(), values);
  if (!base) return base;
  auto e = eval_expr(ex, values);
  if (!e) return e;
  return cx_pow(*base, *e);
}

TextResult<Cx> eval_function(const ExprNode& node, const ExprValues& values) {
  if (node.children.empty()) return no_argument(node);
  const ExprNode& arg = node.children[0];
  // log of a power with a positive real base and real exponent is computed as exponent*log(base),
  // so log(10^400) is about 921 instead of log(inf).
  if (node.func == ExprFunc::Log && arg.kind == ExprNode::Kind::Power) {
    auto base = eval_expr(arg.base(), values);
    if (!base) return base;
    auto e = eval_expr(arg.exponent(), values);
    if (!e) return e;
    if (base->re > 0 && base->im == 0 && e->im == 0) return Cx{e->re * math_log(base->re), 0.0};
    return cx_log(cx_pow(*base, *e));
  }
  auto zr = eval_expr(arg, values);
  if (!zr) return zr;
  Cx z = *zr;
  double a = z.re, b = z.im;
  switch (node.func) {
    case ExprFunc::Sin: return cx_sin(z);
    case ExprFunc::Cos: return cx_cos(z);
    case ExprFunc::Tan: return cx_div(cx_sin(z), cx_cos(z));
    case ExprFunc::Asin: return cx_asin(z);
    case ExprFunc::Acos: return cx_acos(z);
    case ExprFunc::Atan:
      // atan of a non-real argument is refused rather than computed.
      if (b != 0) return TextError{"complex atan"};
      return Cx{std::atan(a), 0.0};
    case ExprFunc::Exp: return cx_exp(z);
    case ExprFunc::Expm1:
      if (b == 0) return Cx{math_expm1(a), 0.0};
      return cx_add(cx_exp(z), {-1.0, 0.0});
    case ExprFunc::Log: return cx_log(z);
    case ExprFunc::Log1p:
      if (b == 0 && a > -1) return Cx{math_log1p(a), 0.0};
      return cx_log({1 + a, b});
    case ExprFunc::Abs: return Cx{cx_abs(z), 0.0};
    case ExprFunc::Sinh: return Cx{math_sinh(a), 0.0};
    case ExprFunc::Cosh: return Cx{math_cosh(a), 0.0};
    case ExprFunc::Tanh: return Cx{math_tanh(a), 0.0};
    case ExprFunc::LambertW:
    case ExprFunc::LambertWm1: {
      // An imaginary part within 1e-12 of max(|re|, 1) is treated as rounding residue, and the
      // real branch is computed.
      if (std::fabs(b) > std::max(std::fabs(a), 1.0) * 1e-12) return TextError{"LambertW of a complex number"};
      auto w = lambert_w(a, node.func == ExprFunc::LambertWm1);
      if (!w) return TextError{w.error()};
      return Cx{*w, 0.0};
    }
  }
  // Reached only for a function code not handled above; it reports a missing argument.
  return no_argument(node);
}

}  // namespace

TextResult<Cx> eval_expr(const ExprNode& node, const ExprValues& values) {
  switch (node.kind) {
    case ExprNode::Kind::Number: return Cx{node.a, 0.0};
    // Divides the stored numerator by the denominator.
    case ExprNode::Kind::Rational: return Cx{node.a / node.b, 0.0};
    case ExprNode::Kind::Complex: return Cx{node.a, node.b};
    case ExprNode::Kind::Symbol: {
      auto it = values.find(node.name);
      if (it == values.end()) return TextError{"no value for " + node.name};
      // Symbol values are real; an unknown name is an error.
      return Cx{it->second, 0.0};
    }
    case ExprNode::Kind::Sum: {
      // Starting at 0 and 1 makes an empty sum 0 and an empty product 1. The first failing child
      // stops the walk.
      Cx acc{0.0, 0.0};
      for (const ExprNode& t : node.children) {
        auto v = eval_expr(t, values);
        if (!v) return v;
        acc = cx_add(acc, *v);
      }
      return acc;
    }
    case ExprNode::Kind::Product: {
      Cx acc{1.0, 0.0};
      for (const ExprNode& f : node.children) {
        auto v = eval_expr(f, values);
        if (!v) return v;
        acc = cx_mul(acc, *v);
      }
      return acc;
    }
    case ExprNode::Kind::Power: return eval_power(node, values);
    case ExprNode::Kind::Function: return eval_function(node, values);
  }
  return TextError{"unknown expression node"};
}

// ---- Error bounds -------------------------------------------------------------------

namespace {

// Returns k, the factor by which an absolute error in the argument grows in the result (a
// derivative-size bound). It sets cap to a square-root-shaped limit where the derivative is
// singular: asin/acos near +-1 and Lambert W at its branch point. NaN means no cap. For asin at
// a=1 with argument error 1e-16, k is about 1/kTiny, but the cap is sqrt(2e-16), about 1.4e-8.
double function_k(ExprFunc f, Cx arg, Cx w, double& cap, double ea) {
  double a = arg.re;
  double aw = cx_abs(w);
  cap = std::numeric_limits<double>::quiet_NaN();
  switch (f) {
    case ExprFunc::Sin:
    case ExprFunc::Cos:
    case ExprFunc::Abs:
    case ExprFunc::Tanh: return 1.0;
    // 1 + |tan|^2 matches the size of the derivative sec^2.
    case ExprFunc::Tan: return aw * aw + 1;
    case ExprFunc::Asin:
    case ExprFunc::Acos:
      cap = std::sqrt(2 * ea);
      return 1 / std::max(std::sqrt(std::fabs(1 - a * a)), kTiny);
    case ExprFunc::Atan: return 1 / (a * a + 1);
    case ExprFunc::Exp: return aw;
    case ExprFunc::Expm1: return std::max(aw + 1, math_exp(a));
    case ExprFunc::Log: return 1 / cx_abs(arg);
    case ExprFunc::Log1p: return 1 / std::max(std::fabs(a + 1), kTiny);
    case ExprFunc::Sinh:
    case ExprFunc::Cosh: return math_cosh(a);
    case ExprFunc::LambertW:
    case ExprFunc::LambertWm1:
      cap = std::sqrt(5.43656365691809 * ea);
      return 1 / std::max(std::fabs((w.re + 1) * math_exp(w.re)), kTiny);
  }
  return 1.0;
}

}  // namespace

// Each leaf is charged |v|*kU for its own rounding, and the result is the value plus an absolute
// bound.
TextResult<BoundedValue> eval_formula(const ExprNode& node, const ExprValues& values) {
  switch (node.kind) {
    case ExprNode::Kind::Number: return BoundedValue{{node.a, 0.0}, std::fabs(node.a) * kU};
    case ExprNode::Kind::Rational: {
      double v = node.a / node.b;
      return BoundedValue{{v, 0.0}, std::fabs(v) * kU};
    }
    case ExprNode::Kind::Complex: {
      Cx v{node.a, node.b};
      return BoundedValue{v, cx_abs(v) * kU};
    }
    case ExprNode::Kind::Symbol: {
      auto it = values.find(node.name);
      if (it == values.end()) return TextError{"no value for " + node.name};
      return BoundedValue{{it->second, 0.0}, std::fabs(it->second) * kU};
    }
    case ExprNode::Kind::Sum: {
      Cx acc{0.0, 0.0};
      double bounds = 0, moduli = 0;
      for (const ExprNode& t : node.children) {
        auto v = eval_formula(t, values);
        if (!v) return v;
        acc = cx_add(acc, v->value);
        bounds += v->bound;
        moduli += cx_abs(v->value);
      }
      // Adds the children's bounds plus kU times the sum of their moduli. For 1 + 2 that is 3kU +
      // 3kU = 6kU.
      return BoundedValue{acc, bounds + moduli * kU};
    }
    case ExprNode::Kind::Product: {
      std::vector<BoundedValue> fs;
      fs.reserve(node.children.size());
      Cx p{1.0, 0.0};
      for (const ExprNode& f : node.children) {
        auto v = eval_formula(f, values);
        if (!v) return v;
        p = cx_mul(p, v->value);
        fs.push_back(*v);
      }
      // Nonzero factors add relative errors, starting from kU for the product's rounding. A zero
      // factor has no relative error, so its absolute bound is scaled by the other factors'
      // moduli. For 2*3 the relative error is 3kU, so the bound is 18kU.
      double r = kU, a = 0;
      for (std::size_t i = 0; i < fs.size(); ++i) {
        double m = cx_abs(fs[i].value);
        if (m > 0) {
          r += fs[i].bound / m;
        } else {
          double others = 1;
          for (std::size_t k = 0; k < fs.size(); ++k)
            if (k != i) others *= cx_abs(fs[k].value);
          a += fs[i].bound * others;
        }
      }
      return BoundedValue{p, a + r * cx_abs(p)};
    }
    case ExprNode::Kind::Power: {
      auto b = eval_formula(node.base(), values);
      if (!b) return b;
      auto x = eval_formula(node.exponent(), values);
      if (!x) return x;
      Cx pv = cx_pow(b->value, x->value);
      double mb = cx_abs(b->value);
      // A negative exponent over a base whose bound reaches its modulus could mean division by
      // zero, so the bound is infinite.
      if (x->value.re < 0 && mb <= b->bound) return BoundedValue{pv, std::numeric_limits<double>::infinity()};
      double mp = cx_abs(pv);
      double bound = mp * kU;
      // First-order terms: the exponent error times |log|b||, and the base error times |x|/|b|,
      // both scaled by |p|. A zero base with a positive bound instead adds bound^max(Re x, 0).
      if (mb > 0) bound += (x->bound * std::fabs(math_log(mb)) + b->bound * cx_abs(x->value) / mb) * mp;
      if (mb == 0 && b->bound > 0) bound += math_pow(b->bound, std::max(x->value.re, 0.0));
      return BoundedValue{pv, bound};
    }
    case ExprNode::Kind::Function: {
      if (node.children.empty()) return no_argument(node);
      auto arg = eval_formula(node.children[0], values);
      if (!arg) return arg;
      // The function value is taken from eval_expr, which evaluates the argument a second time.
      auto w = eval_expr(node, values);
      if (!w) return TextError{w.error()};
      double cap;
      double k = function_k(node.func, arg->value, *w, cap, arg->bound);
      double ke = k * arg->bound;
      if (!std::isnan(cap) && cap < ke) ke = cap;
      // Adds the propagated (possibly capped) argument error to a 2kU relative charge for the
      // function's own rounding.
      return BoundedValue{*w, ke + cx_abs(*w) * kTwoU};
    }
  }
  return TextError{"unknown expression node"};
}

}  // namespace qo
