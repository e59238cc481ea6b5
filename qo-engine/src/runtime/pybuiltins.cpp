// abs, int and float, and the accurate Euclidean norm.
#include "qo/runtime/pybuiltins.h"

#include "qo/runtime/num.h"
#include "qo/runtime/pysym.h"
#include "qo/runtime/typed_input.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace qo {

namespace {

PyError unsupported_for(const char* op) { return type_error(std::string("unsupported operand for ") + op); }

// Divides with truncation toward zero, e.g. -7/2 gives -3.
mpz_class truncated(const mpq_class& q) {
  mpz_class z;
  mpz_tdiv_q(z.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t());
  return z;
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// Accepts an optional sign and ASCII digits with single underscores between them, after trimming
// Unicode white space: "1_000" gives 1000, while "_1", "1__0", "1_" and a lone "+" are rejected.
PyResult int_of_text(const PyValue& arg) {
  std::string_view s = trim_unicode_white_space(arg.as_str());
  bool negative = false;
  std::string_view digits = s;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    digits = s.substr(1);
  }
  bool valid = !digits.empty() && digits.front() != '_' && digits.back() != '_' &&
               digits.find("__") == std::string_view::npos;
  for (char c : digits) valid = valid && (is_ascii_digit(c) || c == '_');
  if (!valid) return value_error("invalid literal for int() with base 10: " + py_repr(arg));
  std::string clean;
  clean.reserve(digits.size());
  for (char c : digits)
    if (c != '_') clean += c;
  // The limit counts digits after the underscores are removed, not counting the sign.
  if (clean.size() > kMaxIntStrDigits)
    return value_error("Exceeds the limit (" + std::to_string(kMaxIntStrDigits) +
                       " digits) for integer string conversion: value has " + std::to_string(clean.size()) +
                       " digits; use sys.set_int_max_str_digits() to increase the limit");
  mpz_class n(clean, 10);
  if (negative) n = -n;
  return bigint_product_to_value(std::move(n));
}

}  // namespace

// `max` must be the greatest absolute value in `values`. An infinite max wins over a NaN, and a
// zero max or a list of at most one value returns max as is.
double vector_norm(std::span<const double> values, double max, bool found_nan) {
  if (std::isinf(max)) return max;
  if (found_nan) return std::numeric_limits<double>::quiet_NaN();
  if (max == 0.0 || values.size() <= 1) return max;
  int e = 0;
  std::frexp(max, &e);
  // frexp writes max as m times 2^e with m in [0.5, 1); e below -1023 means max is subnormal.
  if (e < -1023) {
    // Subnormal maximum: 2^-e would overflow; lift everything into the
    // normal range first (exact).
    std::vector<double> lifted(values.begin(), values.end());
    // Multiplying by 2^1022 only changes exponents, so it is exact, and the final multiply by
    // 2^-1022 undoes it.
    for (double& x : lifted) x *= 0x1p1022;
    return vector_norm(lifted, max * 0x1p1022, false) * 0x1p-1022;
  }
  // scale is 2^-e, so every scaled value is below 1 in magnitude; e.g. for max = 3, frexp gives
  // 0.75 times 2^2 and scale is 0.25.
  double scale = std::ldexp(1.0, -e);
  // csum starts at 1 so it stays above every square p below 1, which makes the two-sum below
  // exact; frac1 gathers the fma errors of the squares and frac2 the errors of the sums.
  double csum = 1.0, frac1 = 0.0, frac2 = 0.0;
  for (double x : values) {
    x *= scale;  // exact; |x| < 1
    double p = x * x;
    double p_lo = std::fma(x, x, -p);
    double s = csum + p;  // csum >= 1 > p: fast two-sum is exact
    double s_lo = (csum - s) + p;
    csum = s;
    frac1 += p_lo;
    frac2 += s_lo;
  }
  // The starting 1 is taken away again before the square root.
  double h = std::sqrt(csum - 1.0 + (frac1 + frac2));
  // One differential correction step.
  double q = -h * h;
  double q_lo = std::fma(-h, h, -q);
  double s = csum + q;
  double s_lo = (csum - s) + q;
  csum = s;
  frac1 += q_lo;
  frac2 += s_lo;
  double r = csum - 1.0 + (frac1 + frac2);
  h += r / (2.0 * h);
  // Dividing by a power of two undoes the scaling exactly; e.g. parts 3 and 4 give 5.
  return h / scale;
}

PyResult int_value_of_float(double x) {
  if (std::isnan(x)) return value_error("cannot convert float NaN to integer");
  if (std::isinf(x)) return overflow_error();
  // Below 9.2e18 the truncated value fits an int64, whose limit is about 9.22e18.
  if (std::fabs(x) < 9.2e18) return py_int(static_cast<std::int64_t>(std::trunc(x)));
  mpz_class n;
  mpz_set_d(n.get_mpz_t(), x);  // x is already whole at this size
  return bigint_to_value(n);
}

PyResult py_abs(const PyValue& value) {
  switch (value.kind()) {
    case PyKind::Bool: return py_int(value.as_bool() ? 1 : 0);
    case PyKind::Int: {
      std::int64_t n = value.as_int();
      // The negation of INT64_MIN does not fit an int64, so it is made as a BigInt.
      if (n == std::numeric_limits<std::int64_t>::min()) return bigint_to_value(-mpz_from_i64(n));
      return py_int(n < 0 ? -n : n);
    }
    case PyKind::BigInt: return bigint_to_value(mpz_class(abs(value.as_bigint())));
    case PyKind::Float: return py_float(std::fabs(value.as_float()));
    case PyKind::Complex: {
      double re = std::fabs(value.real()), im = std::fabs(value.imag());
      // An infinite part wins over a NaN part, so a complex of inf and nan has absolute value inf.
      if (std::isinf(re) || std::isinf(im)) return py_float(std::numeric_limits<double>::infinity());
      if (std::isnan(re) || std::isnan(im)) return py_float(std::numeric_limits<double>::quiet_NaN());
      const double parts[2] = {re, im};
      double r = vector_norm(parts, std::max(re, im), false);
      // A modulus beyond the double range is an OverflowError rather than inf.
      if (std::isinf(r)) return overflow_error();
      return py_float(r);
    }
    case PyKind::Fraction: return py_new_fraction(mpq_class(abs(value.as_fraction())));
    // The absolute value of an Mpf is a Float, not an Mpf.
    case PyKind::Mpf: return py_float(std::fabs(mpf_to_f64(value.payload<PyMpfObj>())));
    default: return unsupported_for("abs");
  }
}

PyResult py_int(const PyValue& value) {
  switch (value.kind()) {
    case PyKind::Bool: return py_int(value.as_bool() ? 1 : 0);
    case PyKind::Int:
    // Int and BigInt are returned unchanged.
    case PyKind::BigInt: return value;
    case PyKind::Float: return int_value_of_float(value.as_float());
    case PyKind::Fraction: return bigint_to_value(truncated(value.as_fraction()));
    case PyKind::Str: return int_of_text(value);
    case PyKind::Expr: {
      const SymExpr& e = expr_of(value);
      // A rational expression truncates exactly; any other expression goes through its double
      // value.
      if (e.kind == SymKind::Rational) return bigint_to_value(truncated(e.rational()));
      PY_TRY(double x, py_to_float(value));
      return int_value_of_float(x);
    }
    case PyKind::Mpf: {
      PY_TRY(double x, py_to_float(value));
      return int_value_of_float(x);
    }
    default: return unsupported_for("int");
  }
}

PyResult py_float(const PyValue& value) {
  // Text is parsed with parse_float_text; every other kind goes through py_to_float.
  if (value.is_str()) {
    auto x = parse_float_text(value.as_str());
    if (!x) return value_error("could not convert string to float: " + py_repr(value));
    return py_float(*x);
  }
  PY_TRY(double x, py_to_float(value));
  return py_float(x);
}

}  // namespace qo
