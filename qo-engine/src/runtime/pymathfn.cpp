// math functions by name: domain checks, range checks and dispatch.
#include "qo/runtime/pymathfn.h"

#include "qo/runtime/num.h"
#include "qo/runtime/pybuiltins.h"
#include "qo/runtime/pymath.h"

#include <cmath>
#include <limits>

namespace qo {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

PyError domain_error() { return value_error("math domain error"); }

// A float result, or the error of a domain or range check.
enum class MathFail : std::uint8_t { None, Domain, Range };
// Carries the Domain or Range outcome of math_gamma and math_lgamma to to_result.
struct MathOut {
  double value = 0.0;
  MathFail fail = MathFail::None;
};
MathOut domain_fail() { return {kNan, MathFail::Domain}; }
MathOut range_fail() { return {kInf, MathFail::Range}; }

// Domain maps to domain_error and Range to overflow_error; value is used only when fail is None.
PyResult to_result(MathOut r) {
  switch (r.fail) {
    case MathFail::Domain: return domain_error();
    case MathFail::Range: return overflow_error();
    case MathFail::None: break;
  }
  return py_float(r.value);
}

// A NaN from a finite argument is a domain error, an infinity from a finite
// argument a range error.
PyResult math_float_result(bool argument_finite, double y) {
  // Infinite or NaN arguments pass through unchecked, so exp(inf) gives inf and exp(nan) gives
  // nan.
  if (argument_finite && std::isnan(y)) return domain_error();
  if (argument_finite && std::isinf(y)) return overflow_error();
  return py_float(y);
}

double math_log_by_name(std::string_view name, double m) {
  if (name == "log") return math_log(m);
  if (name == "log10") return math_log10(m);
  // Any name other than log or log10 selects log2. log_of_huge, its only caller, runs only after
  // is_log.
  return math_log2(m);
}

// ---------------------------------------------------------------------------
// Gamma and log-gamma (Lanczos approximation, as in CPython's math module)

constexpr double kLanczosG = 6.024680040776729583740234375;
// g - 0.5 is kept as its own constant, so y = a + g - 0.5 is formed with one rounding.
constexpr double kLanczosGMinusHalf = 5.524680040776729583740234375;
constexpr int kLanczosN = 13;
constexpr double kLanczosNum[kLanczosN] = {
    23531376880.41075968857200767445163675473, 42919803642.64909876895789904700198885093,
    35711959237.35566804944018545154716670596, 17921034426.03720969991975575445893111267,
    6039542586.35202800506429164430729792107,  1439720407.311721673663223072794912393972,
    248874557.8620541565114603864132294232163, 31426415.58540019438061423162831820536287,
    2876370.628935372441225409051620849613599, 186056.2653952234950402949897160456992822,
    8071.672002365816210638002902272250613822, 210.8242777515793458725097339207133627117,
    2.506628274631000270164908177133837338626};
// x(x+1)...(x+11) expanded, constant term first.
constexpr double kLanczosDen[kLanczosN] = {0.0,        39916800.0, 120543840.0, 150917976.0, 105258076.0,
                                           45995730.0, 13339535.0, 2637558.0,   357423.0,    32670.0,
                                           1925.0,     66.0,       1.0};
// Gamma(n) = (n - 1)! for n = 1..23.
constexpr double kGammaTable[23] = {1.0,
                                    1.0,
                                    2.0,
                                    6.0,
                                    24.0,
                                    120.0,
                                    720.0,
                                    5040.0,
                                    40320.0,
                                    362880.0,
                                    3628800.0,
                                    39916800.0,
                                    479001600.0,
                                    6227020800.0,
                                    87178291200.0,
                                    1307674368000.0,
                                    20922789888000.0,
                                    355687428096000.0,
                                    6402373705728000.0,
                                    121645100408832000.0,
                                    2432902008176640000.0,
                                    51090942171709440000.0,
                                    1124000727777607680000.0};
constexpr double kLogPi = 1.1447298858494002;

double lanczos_sum(double x) {
  // While x is small this is Horner from the top coefficient. For x >= 5 the loop runs from the
  // constant term, dividing by x, which yields num and den each divided by x^12, so their ratio is
  // unchanged.
  double num = 0.0, den = 0.0;
  if (x < 5.0) {
    for (int i = kLanczosN; --i >= 0;) {
      num = num * x + kLanczosNum[i];
      den = den * x + kLanczosDen[i];
    }
  } else {
    // In 1/x: the same ratio without overflow.
    for (int i = 0; i < kLanczosN; ++i) {
      num = num / x + kLanczosNum[i];
      den = den / x + kLanczosDen[i];
    }
  }
  return num / den;
}

// sin(pi * x) for finite x, exact at the whole and half numbers.
double sin_pi(double x) {
  // y = |x| mod 2 lies in [0, 2), and round(2y) picks the nearest multiple of 1/2. Each case then
  // evaluates sin or cos on an argument within pi/4 of zero.
  double y = std::fmod(std::fabs(x), 2.0);
  double r = 0.0;
  switch (static_cast<int>(std::round(2.0 * y))) {
    case 0: r = std::sin(kPi * y); break;
    case 1: r = std::cos(kPi * (y - 0.5)); break;
    case 2: r = std::sin(kPi * (1.0 - y)); break;  // not -sin(pi(y-1)): that gives -0.0 at y = 1
    case 3: r = -std::cos(kPi * (y - 1.5)); break;
    default: r = std::sin(kPi * (y - 2.0)); break;
  }
  // sin(pi x) is odd, so x's sign is applied last. For x = -1.5: y = 1.5, case 3 gives r = -cos(0)
  // = -1, and the result is 1.
  return std::copysign(1.0, x) * r;
}

MathOut math_gamma(double x) {
  if (!std::isfinite(x)) {
    // NaN and +inf return themselves, and -inf is a domain error.
    if (std::isnan(x) || x > 0.0) return {x};
    return domain_fail();
  }
  if (x == 0.0) return domain_fail();
  if (x == std::floor(x)) {
    if (x < 0.0) return domain_fail();
    // Whole numbers up to 23 come from the table at index x - 1: gamma(5) = kGammaTable[4] = 24.
    if (x <= 23.0) return {kGammaTable[static_cast<int>(x) - 1]};
  }
  double a = std::fabs(x);
  if (a < 1e-20) {
    // For tiny |x|, gamma(x) is about 1/x; if that reciprocal overflows, the result is a range
    // error.
    double r = 1.0 / x;
    if (std::isinf(r)) return range_fail();
    return {r};
  }
  if (a > 200.0) {
    if (x >= 0.0) return range_fail();
    // Large negative non-integers underflow. The sign of gamma(x) there equals the sign of sin(pi
    // x), so 0/sin_pi(x) returns a zero with the right sign.
    return {0.0 / sin_pi(x)};
  }
  double y = a + kLanczosGMinusHalf;
  // Rounding error of y, so that the result stays accurate.
  double z;
  // z is the rounding error of y = a + (g - 1/2), found by subtracting the larger addend back
  // first.
  if (a > kLanczosGMinusHalf) {
    double q = y - a;
    z = q - kLanczosGMinusHalf;
  } else {
    double q = y - kLanczosGMinusHalf;
    z = q - a;
  }
  // Scaled by g/y, z becomes the relative correction that is applied to r below.
  z = z * kLanczosG / y;
  double r;
  if (x < 0.0) {
    // Reflection: gamma(x) = -pi / (sin(pi a) * a * gamma(a)) with a = -x. Since gamma(a) =
    // lanczos_sum(a) * y^(a - 0.5) / e^y, those factors appear inverted here.
    r = -kPi / sin_pi(a) / a * math_exp(y) / lanczos_sum(a);
    r -= z * r;
    if (a < 140.0) {
      r /= math_pow(y, a - 0.5);
    } else {
      // For a >= 140 the power y^(a - 0.5) alone could overflow, so it is applied as two equal
      // halves s*s.
      double s = math_pow(y, a / 2.0 - 0.25);
      r /= s;
      r /= s;
    }
  } else {
    r = lanczos_sum(a) / math_exp(y);
    r += z * r;
    if (a < 140.0) {
      r *= math_pow(y, a - 0.5);
    } else {
      double s = math_pow(y, a / 2.0 - 0.25);
      r *= s;
      r *= s;
    }
  }
  if (std::isinf(r)) return range_fail();
  return {r};
}

MathOut math_lgamma(double x) {
  if (std::isnan(x)) return {x};
  if (std::isinf(x)) return {kInf};
  // lgamma(1) = lgamma(2) = 0, and whole numbers at or below 0 are poles.
  if (x == std::floor(x) && x <= 2.0) {
    if (x <= 0.0) return domain_fail();
    return {0.0};
  }
  double a = std::fabs(x);
  // For tiny |x|, gamma is about 1/x, so lgamma is -log|x|.
  if (a < 1e-20) return {-math_log(a)};
  // This is log(lanczos_sum(a) * y^(a - 1/2) / e^y) with y = a + g - 1/2, regrouped using -y = -g
  // - (a - 1/2).
  double r = math_log(lanczos_sum(a)) - kLanczosG;
  r += (a - 0.5) * (math_log(a + kLanczosG - 0.5) - 1.0);
  // Reflection in logs: log|gamma(x)| = log pi - log|sin(pi a)| - log a - lgamma(a).
  if (x < 0.0) r = kLogPi - math_log(std::fabs(sin_pi(a))) - math_log(a) - r;
  if (std::isinf(r)) return range_fail();
  return {r};
}

// ---------------------------------------------------------------------------
// Integer-valued functions

PyResult rounding_of_float(std::string_view name, double x) {
  if (std::isnan(x)) return value_error("cannot convert float NaN to integer");
  if (std::isinf(x)) return overflow_error();
  // Names other than floor and ceil truncate.
  double r = name == "floor" ? std::floor(x) : name == "ceil" ? std::ceil(x) : std::trunc(x);
  return int_value_of_float(r);
}

PyResult rounding_of_fraction(std::string_view name, const mpq_class& q) {
  mpz_class z;
  // GMP's fdiv, cdiv and tdiv round toward -inf, +inf and zero, so -7/2 gives -4, -3 and -3.
  if (name == "floor")
    mpz_fdiv_q(z.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t());
  else if (name == "ceil")
    mpz_cdiv_q(z.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t());
  else
    mpz_tdiv_q(z.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t());
  return bigint_to_value(z);
}

bool is_rounding(std::string_view name) { return name == "floor" || name == "ceil" || name == "trunc"; }
bool is_log(std::string_view name) { return name == "log" || name == "log2" || name == "log10"; }

// The logarithm of a big integer too large for a float: n = m * 2^e with m
// in [0.5, 1].
PyResult log_of_huge(std::string_view name, const mpz_class& n) {
  if (sgn(n) < 0) return domain_error();
  auto e = static_cast<std::int64_t>(bit_length(n));
  // n / 2^e with e = bit_length(n) lies in [0.5, 1). The two-integer mpq constructor does not
  // reduce, hence the canonicalize.
  mpq_class ratio(n, mpz_class(1) << static_cast<mp_bitcnt_t>(e));
  ratio.canonicalize();
  double m = ratio_to_f64(ratio);
  // The conversion to double can round up to 1.0; 0.5 * 2^(e+1) is the same value and keeps m in
  // range.
  if (m == 1.0) {
    m = 0.5;
    ++e;
  }
  // w is the logarithm of 2 in the chosen base, so the result is log m + e*w.
  double w = name == "log" ? math_log(2.0) : name == "log10" ? 0.3010299956639812 : 1.0;
  return py_float(math_log_by_name(name, m) + w * static_cast<double>(e));
}

// y, or a domain error when the argument is outside the domain.
PyResult float_if(bool in_domain, double y) {
  if (!in_domain) return domain_error();
  return py_float(y);
}

PyResult float_function(std::string_view name, double x) {
  const bool finite = std::isfinite(x);
  // Switching on the length first narrows the string comparisons.
  switch (name.size()) {
    case 3:
      if (name == "exp") return math_float_result(finite, math_exp(x));
      // Zero and negatives are domain errors, while NaN passes through to the kernel.
      if (name == "log") return float_if(x > 0.0 || std::isnan(x), math_log(x));
      // Infinite arguments to sin, cos and tan are domain errors; NaN is not.
      if (name == "sin") return float_if(!std::isinf(x), std::sin(x));
      if (name == "cos") return float_if(!std::isinf(x), std::cos(x));
      if (name == "tan") return float_if(!std::isinf(x), std::tan(x));
      if (name == "erf") return py_float(std::erf(x));
      break;
    case 4:
      if (name == "log2") return float_if(x > 0.0 || std::isnan(x), math_log2(x));
      if (name == "sqrt") return float_if(x >= 0.0 || std::isnan(x), std::sqrt(x));
      if (name == "asin") return float_if(std::fabs(x) <= 1.0, std::asin(x));
      if (name == "acos") return float_if(std::fabs(x) <= 1.0, std::acos(x));
      if (name == "atan") return py_float(std::atan(x));
      if (name == "sinh") return math_float_result(finite, math_sinh(x));
      if (name == "cosh") return math_float_result(finite, math_cosh(x));
      if (name == "tanh") return py_float(math_tanh(x));
      if (name == "erfc") return py_float(std::erfc(x));
      if (name == "fabs") return py_float(std::fabs(x));
      if (name == "ceil") return rounding_of_float(name, x);
      break;
    case 5:
      if (name == "expm1") return math_float_result(finite, math_expm1(x));
      if (name == "log10") return float_if(x > 0.0 || std::isnan(x), math_log10(x));
      if (name == "log1p") return float_if(x > -1.0 || std::isnan(x), math_log1p(x));
      if (name == "asinh") return py_float(std::asinh(x));
      if (name == "acosh") return float_if(x >= 1.0 || std::isnan(x), std::acosh(x));
      if (name == "atanh") return float_if(std::fabs(x) < 1.0 || std::isnan(x), std::atanh(x));
      if (name == "gamma") return to_result(math_gamma(x));
      if (name == "floor" || name == "trunc") return rounding_of_float(name, x);
      if (name == "isnan") return py_bool(std::isnan(x));
      if (name == "isinf") return py_bool(std::isinf(x));
      break;
    case 6:
      if (name == "lgamma") return to_result(math_lgamma(x));
      break;
    case 7:
      if (name == "radians") return py_float(x * 0.017453292519943295);
      if (name == "degrees") return py_float(x * 57.29577951308232);
      break;
    case 8:
      if (name == "isfinite") return py_bool(finite);
      break;
    default: break;
  }
  // Names not matched above are reported as unsupported.
  return unsupported_error("math." + std::string(name));
}

}  // namespace

PyResult py_math_call(std::string_view name, const PyValue& x) {
  if (x.is_bigint()) {
    // A big integer is already whole, so floor, ceil and trunc return it unchanged.
    if (is_rounding(name)) return x;
    if (is_log(name)) {
      // Logs of a big integer that fits a double go through the float path, and larger ones split
      // off a power of two.
      if (auto d = bigint_to_f64(x.as_bigint())) return float_function(name, *d);
      return log_of_huge(name, x.as_bigint());
    }
  }
  // Fractions round exactly rather than through a float.
  if (x.is_fraction() && is_rounding(name)) return rounding_of_fraction(name, x.as_fraction());
  // Everything else is converted to float, and PY_TRY returns any error from that conversion.
  PY_TRY(double v, py_to_float(x));
  return float_function(name, v);
}

PyResult py_math_atan2(const PyValue& y, const PyValue& x) {
  PY_TRY(double a, py_to_float(y));
  PY_TRY(double b, py_to_float(x));
  return py_float(std::atan2(a, b));
}

PyResult py_math_hypot(const PyValue& x, const PyValue& y) {
  PY_TRY(double a, py_to_float(x));
  PY_TRY(double b, py_to_float(y));
  const double parts[2] = {std::fabs(a), std::fabs(b)};
  bool nan = std::isnan(a) || std::isnan(b);
  // With a NaN part, max is 0 and the flag is passed instead. An infinite part overrides this
  // because the next line runs afterwards, so hypot(inf, nan) gets max = inf.
  double max = nan ? 0.0 : std::max(parts[0], parts[1]);
  if (std::isinf(parts[0]) || std::isinf(parts[1])) max = kInf;
  return py_float(vector_norm(parts, max, nan));
}

}  // namespace qo
