// The arithmetic operators + - * / ** and unary minus over the numeric tower,
// texts, lists, tuples and sets.
#include "qo/runtime/num.h"
#include "qo/runtime/py.h"
#include "qo/runtime/pyfrac.h"
#include "qo/runtime/pymath.h"
#include "qo/runtime/pympf.h"
#include "qo/runtime/pysym.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace qo {

namespace {

enum class Op { Add, Sub, Mul, Div };

constexpr const char* op_text(Op op) {
  switch (op) {
    case Op::Add: return "+";
    case Op::Sub: return "-";
    case Op::Mul: return "*";
    case Op::Div: return "/";
  }
  return "?";
}

// Builds a TypeError naming the operator, e.g. "unsupported operand for +".
PyError unsupported_operand(const char* op) { return type_error(std::string("unsupported operand for ") + op); }

bool is_list_or_set(const PyValue& v) { return v.is_list() || v.is_set(); }

// Handlers tried before the operator's own stages.
PyResult handlers(const PyValue& a, const PyValue& b, std::string_view op) {
  // The Mpf handler gets the first chance when either side is an Mpf; if it declines, the symbolic
  // handler's result, which may itself be not_applicable, is returned.
  if (a.is(PyKind::Mpf) || b.is(PyKind::Mpf)) {
    auto r = mpf_binary_op(a, b, op);
    if (!r.is_na()) return r;
  }
  return sym_binary_op(a, b, op);
}

// A cheap kind test, so plain numbers skip both handler calls.
bool needs_handlers(const PyValue& a, const PyValue& b) {
  auto special = [](PyKind k) { return k == PyKind::Mpf || k == PyKind::Expr || k == PyKind::Poly; };
  return special(a.kind()) || special(b.kind());
}

// Caps repetition results at 2^31 bytes for texts and 2^26 elements for lists.
constexpr std::size_t kMaxRepeatBytes = std::size_t(1) << 31;
constexpr std::size_t kMaxRepeatItems = std::size_t(1) << 26;

// A count of zero or below, or an empty text, gives "". The bound is checked by division so that
// it cannot overflow: for a 3-byte text, 2^31 / 3 = 715827882, so n = 715827883 is refused.
PyResult repeat_str(std::string_view s, std::int64_t n) {
  if (n <= 0 || s.empty()) return py_new_str("");
  if (static_cast<std::uint64_t>(n) > kMaxRepeatBytes / s.size())
    return unsupported_error("repeated string is too long");
  std::string out;
  out.reserve(s.size() * static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) out += s;
  return py_new_str(out);
}

// Works from a snapshot copy of the elements; a non-positive count gives a new empty list, and the
// same division-based bound applies to the element count.
PyResult repeat_list(const PyValue& l, std::int64_t n) {
  std::vector<PyValue> items = py_items_copy(l);
  if (n <= 0 || items.empty()) return py_new_list({});
  if (static_cast<std::uint64_t>(n) > kMaxRepeatItems / items.size())
    return unsupported_error("repeated list is too long");
  std::vector<PyValue> out;
  out.reserve(items.size() * static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) out.insert(out.end(), items.begin(), items.end());
  return py_new_list(std::move(out));
}

// Either operand may be a list or a set, and the result is always a set. Each left element is
// compared against every right element with py_equal, so the cost is proportional to the product
// of the sizes; the final set_from_values also removes duplicates that a list operand can bring.
PyResult set_difference(const PyValue& a, const PyValue& b) {
  std::vector<PyValue> left = py_items_copy(a);
  std::vector<PyValue> right = py_items_copy(b);
  std::vector<PyValue> kept;
  for (auto& x : left) {
    bool drop = false;
    for (const auto& y : right)
      if (py_equal(x, y)) {
        drop = true;
        break;
      }
    if (!drop) kept.push_back(std::move(x));
  }
  return set_from_values(std::move(kept));
}

// Handles only str+str, list+list and tuple+tuple; mixing a list with a tuple is not_applicable.
PyResult concat(const PyValue& a, const PyValue& b) {
  if (a.is_str() && b.is_str()) {
    std::string out;
    out.reserve(a.as_str().size() + b.as_str().size());
    out += a.as_str();
    out += b.as_str();
    return py_new_str(out);
  }
  if ((a.is_list() && b.is_list()) || (a.is_tuple() && b.is_tuple())) {
    std::vector<PyValue> out = py_items_copy(a);
    std::vector<PyValue> tail = py_items_copy(b);
    out.insert(out.end(), std::make_move_iterator(tail.begin()), std::make_move_iterator(tail.end()));
    return a.is_list() ? py_new_list(std::move(out)) : py_new_tuple(std::move(out));
  }
  return not_applicable;
}

ComplexPair cmul(ComplexPair p, ComplexPair q) { return {p.re * q.re - p.im * q.im, p.re * q.im + p.im * q.re}; }

// Divides by scaling with the ratio of the smaller to the larger divisor component, which avoids
// squaring them. For b = 3+4j: r = 0.75 and d = 4 + 3 * 0.75 = 6.25. A zero divisor takes the
// first branch and fails on b.re == 0; only a NaN component fails both comparisons and yields a
// NaN pair.
PyRes<ComplexPair> cdiv(ComplexPair a, ComplexPair b) {
  double abr = std::fabs(b.re), abi = std::fabs(b.im);
  if (abr >= abi) {
    if (b.re == 0.0) return zero_division_error();
    double r = b.im / b.re;
    double d = b.re + b.im * r;
    return ComplexPair{(a.re + a.im * r) / d, (a.im - a.re * r) / d};
  }
  if (abi >= abr) {
    double r = b.re / b.im;
    double d = b.im + b.re * r;
    return ComplexPair{(a.re * r + a.im) / d, (a.im * r - a.re) / d};
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  return ComplexPair{nan, nan};
}

// + - * of two integers of which at least one is a BigInt or whose 64-bit
// result overflowed.
template <Op op>
PyResult big_op(const PyValue& a, const PyValue& b) {
  if constexpr (op == Op::Add) return int_add(a, b);
  if constexpr (op == Op::Sub) return int_sub(a, b);
  return int_mul(a, b);
}

PyResult fraction_with_float(Op op, const PyValue& a, const PyValue& b);

// + - * after the work step.
template <Op op>
PyResult additive(const PyValue& a, const PyValue& b) {
  constexpr const char* text = op_text(op);
  // The stage order decides which type wins: handlers, set difference, 64-bit ints, big ints,
  // complex, fractions, repetition, floats, then concatenation. A stage whose conversion fails
  // falls through to the next one.
  if (needs_handlers(a, b)) {
    auto r = handlers(a, b, text);
    if (!r.is_na()) return r;
  }
  if constexpr (op == Op::Sub) {
    if (is_list_or_set(a) && is_list_or_set(b)) return set_difference(a, b);
  }
  // 64-bit integers.
  if (a.is_small_int() && b.is_small_int()) {
    // On overflow the same operation is redone with big integers; for example, INT64_MAX + 1
    // becomes a BigInt.
    std::int64_t x = a.as_small_int(), y = b.as_small_int(), r;
    bool over;
    if constexpr (op == Op::Add)
      over = __builtin_add_overflow(x, y, &r);
    else if constexpr (op == Op::Sub)
      over = __builtin_sub_overflow(x, y, &r);
    else
      over = __builtin_mul_overflow(x, y, &r);
    if (!over) [[likely]]
      return py_int(r);
    return big_op<op>(a, b);
  }
  // Big integers.
  if ((a.is_bigint() || b.is_bigint()) && a.is_integer() && b.is_integer()) return big_op<op>(a, b);
  // Complex.
  if (a.is_complex() || b.is_complex()) {
    // If either side does not convert to a complex value, later stages get the operands unchanged.
    auto x = py_to_complex(a);
    auto y = py_to_complex(b);
    if (x && y) {
      if constexpr (op == Op::Add) return py_complex(x->re + y->re, x->im + y->im);
      if constexpr (op == Op::Sub) return py_complex(x->re - y->re, x->im - y->im);
      ComplexPair p = cmul(*x, *y);
      return py_complex(p.re, p.im);
    }
  }
  // Fractions.
  if (a.is_fraction() || b.is_fraction()) {
    // py_to_ratio failing on one side is how a Fraction mixed with a float is detected; that mix
    // is then computed in floating point.
    auto x = py_to_ratio(a);
    auto y = py_to_ratio(b);
    if (x.ok() && y.ok()) {
      if constexpr (op == Op::Add) return py_new_fraction(x.value() + y.value());
      if constexpr (op == Op::Sub) return py_new_fraction(x.value() - y.value());
      return py_new_fraction(x.value() * y.value());
    }
    if ((a.is_fraction() && b.is_float()) || (a.is_float() && b.is_fraction())) return fraction_with_float(op, a, b);
  }
  // Repetition.
  if constexpr (op == Op::Mul) {
    // Repetition accepts the count on either side, but only for texts and lists.
    if (a.is_str() && b.is_int()) return repeat_str(a.as_str(), b.as_int());
    if (a.is_int() && b.is_str()) return repeat_str(b.as_str(), a.as_int());
    if (a.is_list() && b.is_int()) return repeat_list(a, b.as_int());
    if (a.is_int() && b.is_list()) return repeat_list(b, a.as_int());
  }
  // Floats.
  if (a.is_float_operand() && b.is_float_operand()) {
    PY_TRY(double x, py_to_float(a));
    PY_TRY(double y, py_to_float(b));
    if constexpr (op == Op::Add) return py_float(x + y);
    if constexpr (op == Op::Sub) return py_float(x - y);
    return py_float(x * y);
  }
  if constexpr (op == Op::Add) {
    // Concatenation is tried only for +, last of all; when it declines, the result is a TypeError.
    auto r = concat(a, b);
    if (!r.is_na()) return r;
  }
  return unsupported_operand(text);
}

// Unlike +, - and *, there is no 64-bit integer stage: two small ints reach the float stage, so 7
// / 2 yields 3.5. Complex division comes first, and fractions stay exact.
PyResult divide(const PyValue& a, const PyValue& b) {
  if (needs_handlers(a, b)) {
    auto r = handlers(a, b, "/");
    if (!r.is_na()) return r;
  }
  // Complex.
  if (a.is_complex() || b.is_complex()) {
    auto x = py_to_complex(a);
    auto y = py_to_complex(b);
    if (x && y) {
      PY_TRY(ComplexPair q, cdiv(*x, *y));
      return py_complex(q.re, q.im);
    }
  }
  // Fractions.
  if (a.is_fraction() || b.is_fraction()) {
    auto x = py_to_ratio(a);
    auto y = py_to_ratio(b);
    if (x.ok() && y.ok()) {
      if (sgn(y.value()) == 0) return zero_division_error();
      return py_new_fraction(x.value() / y.value());
    }
    if ((a.is_fraction() && b.is_float()) || (a.is_float() && b.is_fraction()))
      return fraction_with_float(Op::Div, a, b);
  }
  // Big integers: the exact quotient rounded once.
  if (a.is_bigint() || b.is_bigint()) {
    auto x = py_to_bigint(a);
    auto y = py_to_bigint(b);
    if (x.ok() && y.ok()) {
      if (sgn(y.value()) == 0) return zero_division_error();
      // canonicalize moves a negative divisor's sign to the numerator, e.g. 3 / -2 becomes -3/2,
      // which ratio_to_f64 requires.
      mpq_class q(x.value(), y.value());
      q.canonicalize();
      double d = ratio_to_f64(q);
      // A quotient too large for binary64 is an overflow error, not infinity.
      if (std::isinf(d)) return overflow_error();
      return py_float(d);
    }
  }
  // Floats.
  if (a.is_float_operand() && b.is_float_operand()) {
    // The divisor is converted and tested before the dividend; -0.0 also compares equal to zero.
    PY_TRY(double y, py_to_float(b));
    if (y == 0.0) return zero_division_error();
    PY_TRY(double x, py_to_float(a));
    return py_float(x / y);
  }
  return unsupported_operand("/");
}

// Both sides are turned into doubles and dispatched again through the public operators, which
// charges one more work step, so the result is a float.
PyResult fraction_with_float(Op op, const PyValue& a, const PyValue& b) {
  PY_TRY(double x, py_to_float(a));
  PY_TRY(double y, py_to_float(b));
  PyValue fa = py_float(x), fb = py_float(y);
  switch (op) {
    case Op::Add: return py_add(fa, fb);
    case Op::Sub: return py_sub(fa, fb);
    case Op::Mul: return py_mul(fa, fb);
    case Op::Div: return py_truediv(fa, fb);
  }
  return unsupported_operand(op_text(op));
}

}  // namespace

// ---------------------------------------------------------------------------
// Operators

PyResult py_add(const PyValue& a, const PyValue& b) {
  // Each operator charges one work step before anything else, and two floats take a fast path past
  // the staged dispatch.
  if (!work_step()) [[unlikely]]
    return work_limit_error();
  if (a.is_float() && b.is_float()) return py_float(a.as_float() + b.as_float());
  return additive<Op::Add>(a, b);
}

PyResult py_sub(const PyValue& a, const PyValue& b) {
  if (!work_step()) [[unlikely]]
    return work_limit_error();
  if (a.is_float() && b.is_float()) return py_float(a.as_float() - b.as_float());
  return additive<Op::Sub>(a, b);
}

PyResult py_mul(const PyValue& a, const PyValue& b) {
  if (!work_step()) [[unlikely]]
    return work_limit_error();
  if (a.is_float() && b.is_float()) return py_float(a.as_float() * b.as_float());
  return additive<Op::Mul>(a, b);
}

PyResult py_truediv(const PyValue& a, const PyValue& b) {
  if (!work_step()) [[unlikely]]
    return work_limit_error();
  if (a.is_float() && b.is_float()) {
    if (b.as_float() == 0.0) return zero_division_error();
    return py_float(a.as_float() / b.as_float());
  }
  return divide(a, b);
}

// Keeps the first of each group of py_equal elements in input order; the cost grows with the
// square of the length.
PyValue set_from_values(std::vector<PyValue> items) {
  std::vector<PyValue> out;
  out.reserve(items.size());
  for (auto& x : items) {
    bool seen = false;
    for (const auto& y : out)
      if (py_equal(x, y)) {
        seen = true;
        break;
      }
    if (!seen) out.push_back(std::move(x));
  }
  return py_new_set_unchecked(std::move(out));
}

// ---------------------------------------------------------------------------
// Big-integer support

PyRes<mpz_class> py_to_bigint(const PyValue& v) {
  // Bool and Int widen to a big integer; other kinds give not_applicable, which callers test with
  // ok().
  switch (v.kind()) {
    case PyKind::Bool:
    case PyKind::Int: return mpz_from_i64(v.as_small_int());
    case PyKind::BigInt: return v.as_bigint();
    default: return not_applicable;
  }
}

PyResult bigint_product_to_value(mpz_class product) {
  // Results wider than kMaxExactBits are refused before any boxing.
  if (bit_length(product) > kMaxExactBits) return unsupported_error("an integer beyond 64 bits");
  return bigint_to_value(product);
}

// x^e has at least e*(len - 1) + 1 bits, so the check refuses only powers whose smallest possible
// size already exceeds the cap. Bases 0, 1 and -1 (len at most 1) are exempt and answered without
// mpz_pow_ui.
PyResult bigint_power_limited(const mpz_class& x, std::uint64_t e) {
  std::uint64_t len = bit_length(x);
  if (len > 1 && e > kMaxExactBits / (len - 1)) return unsupported_error("an integer beyond 64 bits");
  if (e == 0) return py_int(1);
  if (len <= 1) {
    // 0, 1 or -1.
    if (len == 0) return py_int(0);
    return py_int(sgn(x) < 0 && (e & 1) ? -1 : 1);
  }
  mpz_class r;
  mpz_pow_ui(r.get_mpz_t(), x.get_mpz_t(), static_cast<unsigned long>(e));
  return bigint_to_value(r);
}

// ---------------------------------------------------------------------------
// Powers

double complex_abs(double a, double b) {
  // A hypot-style magnitude. After the swap, x holds the larger value, and a NaN is moved out of y
  // so that an infinity in either part still wins.
  auto bits = [](double v) {
    std::uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    return u;
  };
  double x = std::fabs(a), y = std::fabs(b);
  if (x < y || std::isnan(y)) std::swap(x, y);
  std::uint64_t ux = bits(x), uy = bits(y);
  // The fabs calls clear the sign bit, so shifting by 52 leaves the biased exponent.
  int ex = static_cast<int>(ux >> 52), ey = static_cast<int>(uy >> 52);
  if (ey == 0x7ff) return y;
  if (ex == 0x7ff || uy == 0) return x;
  // Exponents more than 64 apart leave the smaller value below the rounding of the larger one.
  if (ex - ey > 64) return x + y;
  double z = 1.0;
  // Scales by 2^±700 when the larger value is at least 2^511 or the smaller is below 2^-450, so
  // that the squares neither overflow nor underflow; z undoes the scaling afterwards.
  if (ex >= 0x5fe) {
    z = 0x1p700;
    x *= 0x1p-700;
    y *= 0x1p-700;
  } else if (ey < 0x23d) {
    z = 0x1p-700;
    x *= 0x1p700;
    y *= 0x1p700;
  }
  // Each square as an exact head and tail, split with 2^27 + 1.
  auto sq = [](double v, double& hi, double& lo) {
    double c = v * 134217729.0;
    double h = v - c + c;
    double l = v - h;
    hi = v * v;
    lo = h * h - hi + 2 * h * l + l * l;
  };
  double hx, lx, hy, ly;
  sq(x, hx, lx);
  sq(y, hy, ly);
  return z * std::sqrt(ly + lx + hy + hx);
}

PyRes<ComplexPair> complex_pow(ComplexPair a, ComplexPair b) {
  ComplexPair r;
  // Whole real exponents up to 100 in magnitude use binary powering; the size bound also keeps the
  // int64 cast exact. For example, an exponent of 5 multiplies in a, a^4 and skips the unused
  // final square.
  if (b.im == 0.0 && b.re == std::trunc(b.re) && std::fabs(b.re) <= 100.0) {
    auto n = static_cast<std::int64_t>(b.re);
    std::uint64_t m = static_cast<std::uint64_t>(n < 0 ? -n : n);
    ComplexPair acc{1.0, 0.0}, p = a;
    while (m) {
      if (m & 1) acc = cmul(acc, p);
      m >>= 1;
      if (!m) break;
      p = cmul(p, p);
    }
    if (n > 0) {
      r = acc;
    } else {
      // The reciprocal as the complex quotient 1 / q, term by term as in
      // the division operator, so that zero parts keep CPython's signs
      // ((2+0j) ** -1 is (0.5+0j), z ** 0 is (1+0j)).
      PY_TRY(r, cdiv({1.0, 0.0}, acc));
    }
  } else if (a.re == 0.0 && a.im == 0.0) {
    // Zero raised to a negative or non-real power is a division by zero; any other power of zero
    // is 0.
    if (b.re < 0.0 || b.im != 0.0) return zero_division_error();
    r = {0.0, 0.0};
  } else {
    // Polar form: the modulus becomes |a|^b.re / e^(arg * b.im), and the angle becomes arg * b.re
    // + b.im * ln|a|.
    double m = complex_abs(a.re, a.im);
    double len = math_pow(m, b.re);
    double at = std::atan2(a.im, a.re);
    double phase = at * b.re;
    if (b.im != 0.0) {
      len = len / math_exp(at * b.im);
      phase = phase + b.im * math_log(m);
    }
    r = {len * std::cos(phase), len * std::sin(phase)};
  }
  // Finite inputs that give a non-finite result are an overflow error; non-finite inputs pass
  // their result through.
  if ((!std::isfinite(r.re) || !std::isfinite(r.im)) && std::isfinite(a.re) && std::isfinite(a.im) &&
      std::isfinite(b.re) && std::isfinite(b.im))
    return overflow_error();
  return r;
}

// The special cases are ordered: any base to the power 0.0 is 1.0, even NaN; a NaN base gives NaN;
// a NaN exponent gives 1.0 only for base 1.0; and 0.0 to a negative finite power is a division
// error.
PyResult float_pow(double x, double y) {
  if (y == 0.0) return py_float(1.0);
  if (std::isnan(x)) return py_float(x);
  if (std::isnan(y)) return py_float(x == 1.0 ? 1.0 : std::numeric_limits<double>::quiet_NaN());
  if (x == 0.0 && std::isfinite(y) && y < 0.0) return zero_division_error();
  // A negative finite base with a fractional exponent has a complex value;
  // -inf is left to the real power, as in CPython ((-inf) ** 0.5 is inf).
  if (std::isfinite(y) && x < 0.0 && std::isfinite(x) && std::trunc(y) != y) {
    PY_TRY(ComplexPair c, complex_pow({x, 0.0}, {y, 0.0}));
    return py_complex(c.re, c.im);
  }
  // Finite operands whose power overflows to infinity raise an overflow error instead.
  double v = math_pow(x, y);
  if (std::isfinite(x) && std::isfinite(y) && std::isinf(v)) return overflow_error();
  return py_float(v);
}

namespace {

PyResult float_path(const PyValue& a, const PyValue& b) {
  PY_TRY(double x, py_to_float(a));
  PY_TRY(double y, py_to_float(b));
  return float_pow(x, y);
}

// Negative exponents go to the float path, so 2 ** -1 is 0.5 and 0 ** -1 is a division error.
// Bases -1, 0 and 1 are answered before the exponent cap, so 1 ** 2^40 still works.
PyResult small_int_pow(std::int64_t x, std::int64_t e) {
  if (e < 0) {
    if (x == 0) return zero_division_error();
    return float_pow(static_cast<double>(x), static_cast<double>(e));
  }
  if (x == -1) return py_int(e & 1 ? -1 : 1);
  if (x == 0) return py_int(e == 0 ? 1 : 0);
  if (x == 1) return py_int(1);
  if (e >= (std::int64_t(1) << 32)) return unsupported_error("an integer beyond 64 bits");
  // Binary powering with an overflow check on each product; on overflow the whole power restarts
  // with big integers under the size cap. The break skips the final squaring, which would be
  // unused and could overflow needlessly.
  std::int64_t result = 1, square = x;
  std::uint64_t m = static_cast<std::uint64_t>(e);
  while (m) {
    if (m & 1) {
      if (__builtin_mul_overflow(result, square, &result)) return bigint_power_limited(mpz_from_i64(x), e);
    }
    m >>= 1;
    if (!m) break;
    if (__builtin_mul_overflow(square, square, &square)) return bigint_power_limited(mpz_from_i64(x), e);
  }
  return py_int(result);
}

// True for the bases that the float path can convert, and for fractions.
bool fraction_path_base(const PyValue& a) { return a.is_float_operand() || a.is_fraction(); }

// A whole exponent, from a small int or a Fraction with denominator 1, keeps integer and fraction
// bases exact. An integer base with a non-negative exponent goes back through py_pow, so 2 **
// Fraction(3) is the int 8, while a negative exponent gives a Fraction. Any non-whole exponent
// falls to floats.
PyResult fraction_pow(const PyValue& a, const PyValue& b) {
  std::optional<std::int64_t> whole;
  if (b.is_small_int()) {
    whole = b.as_small_int();
  } else if (b.is_fraction() && b.as_fraction().get_den() == 1) {
    const mpz_class& n = b.as_fraction().get_num();
    if (!mpz_fits_slong_p(n.get_mpz_t())) return unsupported_error("an integer beyond 64 bits");
    whole = mpz_get_si(n.get_mpz_t());
  }
  if (whole) {
    std::int64_t e = *whole;
    switch (a.kind()) {
      case PyKind::Bool:
      case PyKind::Int:
      case PyKind::BigInt: {
        if (e >= 0) return py_pow(a, py_int(e));
        PY_TRY(mpq_class q, py_to_ratio(a));
        PY_TRY(mpq_class r, ratio_power_limited(q, e));
        return py_new_fraction(std::move(r));
      }
      case PyKind::Fraction: {
        PY_TRY(mpq_class r, ratio_power_limited(a.as_fraction(), e));
        return py_new_fraction(std::move(r));
      }
      case PyKind::Float:
      case PyKind::Mpf: return float_path(a, b);
      default: return unsupported_operand("**");
    }
  }
  if (fraction_path_base(a)) return float_path(a, b);
  return unsupported_operand("**");
}

}  // namespace

// Complex is checked before fractions, and fractions before both integer stages, so a Fraction
// exponent with an int base is decided by fraction_pow.
PyResult py_pow(const PyValue& a, const PyValue& b) {
  // 1. Handlers.
  if (needs_handlers(a, b)) {
    auto r = handlers(a, b, "**");
    if (!r.is_na()) return r;
  }
  // 2. Complex.
  if (a.is_complex() || b.is_complex()) {
    auto x = py_to_complex(a);
    auto y = py_to_complex(b);
    if (x && y) {
      PY_TRY(ComplexPair c, complex_pow(*x, *y));
      return py_complex(c.re, c.im);
    }
  }
  // 3. Fractions.
  if (a.is_fraction() || b.is_fraction()) return fraction_pow(a, b);
  // 4. 64-bit integers.
  if (a.is_small_int() && b.is_small_int()) return small_int_pow(a.as_small_int(), b.as_small_int());
  // 5. Big integers.
  if (a.is_bigint() || b.is_bigint()) {
    auto x = py_to_bigint(a);
    auto y = py_to_bigint(b);
    if (x.ok() && y.ok()) {
      const mpz_class& base = x.value();
      const mpz_class& e = y.value();
      // A negative big exponent uses floats; bases 0, 1 and -1 are answered before the size check,
      // so they accept an exponent of any size, and 0 ** 0 is 1.
      if (sgn(e) < 0) return float_path(a, b);
      if (sgn(base) == 0) return py_int(sgn(e) == 0 ? 1 : 0);
      if (base == 1) return py_int(1);
      if (base == -1) return py_int(mpz_odd_p(e.get_mpz_t()) ? -1 : 1);
      if (!mpz_fits_slong_p(e.get_mpz_t())) return unsupported_error("an integer beyond 64 bits");
      return bigint_power_limited(base, static_cast<std::uint64_t>(mpz_get_si(e.get_mpz_t())));
    }
  }
  // 6. Floats.
  if (a.is_float_operand() && b.is_float_operand()) return float_path(a, b);
  return unsupported_operand("**");
}

// Charges no work step; the result keeps the operand's kind, except for Bool, which becomes an
// int, and Mpf, which becomes a float.
PyResult py_neg(const PyValue& a) {
  switch (a.kind()) {
    case PyKind::Bool: return py_int(a.as_bool() ? -1 : 0);
    case PyKind::Int:
      // -INT64_MIN does not fit in 64 bits, so the result is the BigInt 2^63 built from one limb;
      // the flag is false here and, for BigInt, true exactly when the input is positive.
      if (a.as_int() == INT64_MIN) {
        const mp_limb_t magnitude = static_cast<mp_limb_t>(INT64_MAX) + 1;
        return bigint_from_limbs(&magnitude, 1, false);
      }
      return py_int(-a.as_int());
    case PyKind::BigInt: {
      mpz_srcptr z = a.as_bigint().get_mpz_t();
      return bigint_from_limbs(mpz_limbs_read(z), mpz_size(z), mpz_sgn(z) > 0);
    }
    case PyKind::Float: return py_float(-a.as_float());
    case PyKind::Complex: return py_complex(-a.real(), -a.imag());
    case PyKind::Fraction: return py_new_fraction(mpq_class(-a.as_fraction()));
    case PyKind::Expr: return py_new_sym(sym_neg(expr_of(a)));
    case PyKind::Poly: return py_new_poly(poly_neg(poly_of(a)));
    case PyKind::Mpf: {
      double d = mpf_to_f64(a.payload<PyMpfObj>());
      // Mpf negation goes through a double, and NaN keeps its own bits instead of having its sign
      // flipped.
      return py_float(std::isnan(d) ? d : -d);
    }
    default: return unsupported_operand("unary -");
  }
}

}  // namespace qo
