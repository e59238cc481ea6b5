// math functions by name. Expected texts are CPython 3.11's results (repr),
// except where the runtime departs on purpose (noted at the case).
#include "qo/runtime/pymathfn.h"
#include "qo/runtime/py.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <variant>

using namespace qo;

namespace {

using namespace qo::test_support;

// The repr of the result, or the error's debug text: the form of the expected texts.
std::string outcome_text(const PyResult& r) {
  // A successful call is rendered with py_repr, so a float result is compared by its exact
  // shortest text: 0.0 and -0.0 differ, and an Int from floor prints without a decimal point.
  if (r.ok()) return py_repr(r.value());
  // Errors become their debug text, so an expected error is checked on both its kind and its
  // message, for example a value error with "math domain error" as against an overflow error.
  if (r.is_error()) return r.error().debug_text();
  // A result that is neither a value nor an error gets a fixed text, so a failing case prints that
  // text instead of reading a value that is not there.
  return "not applicable";
}

// One call of a one-argument math function: the name and argument passed to py_math_call, and the
// outcome expected back.
struct MathCase {
  // Looked up by py_math_call; a name outside its table gives an unsupported error spelled "math."
  // plus the name, so the empty name gives "math.".
  const char* name;
  // Any PyValue, not only numbers: strings, lists and complex values are used to reach the type
  // error.
  PyValue x;
  // Turned into comparable text by expect_text and checked against outcome_text of the actual
  // result.
  Expect expect;
};

}  // namespace

// Edge cases sit at the edges of the double range: exp(709.0) is about 8.2e+307 and still finite,
// while exp(710.0) would pass the largest double (about 1.8e+308) and must raise an overflow
// error. In the other direction, exp(-745.2) underflows to 0.0 with no error. gamma(171.0) is
// finite but gamma(171.7) overflows. floor(1e+300) prints every digit of the double's exact value,
// because floor returns an Int.
TEST(PyMathCall, MatchesCPython) {
  // Ints and bools are taken as numbers, so log(True) is log(1.0) = 0.0. The Int 9007199254740993
  // (2^53 + 1) floors to 9007199254740992 because it is first rounded to a double.
  const MathCase cases[] = {
      {"exp", py_float(0.0), ok("1.0")},
      {"exp", py_float(1.0), ok("2.718281828459045")},
      {"exp", py_float(-1.0), ok("0.36787944117144233")},
      {"exp", py_float(709.0), ok("8.218407461554972e+307")},
      {"exp", py_float(710.0), err(overflow_error())},
      {"exp", py_float(-kInf), ok("0.0")},
      {"exp", py_float(kInf), ok("inf")},
      {"exp", py_float(kNan), ok("nan")},
      {"exp", py_float(-745.2), ok("0.0")},
      {"exp", py_float(1e-300), ok("1.0")},
      {"exp", py_float(0.5), ok("1.6487212707001282")},
      {"exp", py_float(-20.25), ok("1.6052280551856116e-09")},
      {"expm1", py_float(1e-10), ok("1.00000000005e-10")},
      {"expm1", py_float(1.0), ok("1.718281828459045")},
      {"expm1", py_float(-40.0), ok("-1.0")},
      {"expm1", py_float(709.5), ok("1.3549863193146328e+308")},
      {"expm1", py_float(710.0), err(overflow_error())},
      {"expm1", py_float(kNan), ok("nan")},
      {"log", py_float(1.0), ok("0.0")},
      {"log", py_float(2.0), ok("0.6931471805599453")},
      {"log", py_float(0.5), ok("-0.6931471805599453")},
      {"log", py_float(10.0), ok("2.302585092994046")},
      {"log", py_float(1e-310), ok("-713.8013788281542")},
      {"log", py_float(0.0), err(value_error("math domain error"))},
      {"log", py_float(-1.0), err(value_error("math domain error"))},
      {"log", py_float(-kInf), err(value_error("math domain error"))},
      {"log", py_float(kInf), ok("inf")},
      {"log", py_float(kNan), ok("nan")},
      {"log", py_int(7LL), ok("1.9459101490553132")},
      {"log", py_bool(true), ok("0.0")},
      {"log2", py_float(8.0), ok("3.0")},
      {"log2", py_float(3.0), ok("1.584962500721156")},
      {"log2", py_float(0.1), ok("-3.321928094887362")},
      {"log2", py_float(0.0), err(value_error("math domain error"))},
      {"log2", py_float(5e-324), ok("-1074.0")},
      {"log10", py_float(1000.0), ok("3.0")},
      {"log10", py_float(2.0), ok("0.3010299956639812")},
      {"log10", py_float(0.001), ok("-3.0")},
      {"log10", py_float(-0.0), err(value_error("math domain error"))},
      {"log10", py_float(1e+308), ok("308.0")},
      {"log1p", py_float(-0.5), ok("-0.6931471805599453")},
      {"log1p", py_float(1e-20), ok("1e-20")},
      {"log1p", py_float(-1.0), err(value_error("math domain error"))},
      {"log1p", py_float(-2.0), err(value_error("math domain error"))},
      {"log1p", py_float(3.0), ok("1.3862943611198906")},
      {"log1p", py_float(kNan), ok("nan")},
      {"sqrt", py_float(4.0), ok("2.0")},
      {"sqrt", py_float(2.0), ok("1.4142135623730951")},
      {"sqrt", py_float(-0.0), ok("-0.0")},
      {"sqrt", py_float(-1.0), err(value_error("math domain error"))},
      {"sqrt", py_float(kInf), ok("inf")},
      {"sqrt", py_float(kNan), ok("nan")},
      {"sqrt", py_float(0.0), ok("0.0")},
      {"sqrt", py_int(9LL), ok("3.0")},
      {"sin", py_float(0.5), ok("0.479425538604203")},
      {"sin", py_float(3.0), ok("0.1411200080598672")},
      {"sin", py_float(kInf), err(value_error("math domain error"))},
      {"sin", py_float(kNan), ok("nan")},
      {"sin", py_float(1e+22), ok("-0.8522008497671888")},
      {"cos", py_float(0.5), ok("0.8775825618903728")},
      {"cos", py_float(-kInf), err(value_error("math domain error"))},
      {"cos", py_float(2.0), ok("-0.4161468365471424")},
      {"tan", py_float(1.0), ok("1.5574077246549023")},
      {"tan", py_float(kInf), err(value_error("math domain error"))},
      {"asin", py_float(0.5), ok("0.5235987755982989")},
      {"asin", py_float(1.0), ok("1.5707963267948966")},
      {"asin", py_float(-1.0), ok("-1.5707963267948966")},
      {"asin", py_float(2.0), err(value_error("math domain error"))},
      {"asin", py_float(-1.5), err(value_error("math domain error"))},
      {"acos", py_float(0.5), ok("1.0471975511965979")},
      {"acos", py_float(1.0), ok("0.0")},
      {"acos", py_float(-1.0), ok("3.141592653589793")},
      {"acos", py_float(1.0000001), err(value_error("math domain error"))},
      {"atan", py_float(1.0), ok("0.7853981633974483")},
      {"atan", py_float(kInf), ok("1.5707963267948966")},
      {"atan", py_float(-kInf), ok("-1.5707963267948966")},
      {"atan", py_float(kNan), ok("nan")},
      {"sinh", py_float(1.0), ok("1.1752011936438014")},
      {"sinh", py_float(710.0), ok("1.1169973830808557e+308")},
      {"sinh", py_float(711.0), err(overflow_error())},
      {"sinh", py_float(-kInf), ok("-inf")},
      {"sinh", py_float(kNan), ok("nan")},
      {"cosh", py_float(1.0), ok("1.5430806348152437")},
      {"cosh", py_float(1000.0), err(overflow_error())},
      {"cosh", py_float(-710.5), err(overflow_error())},
      {"cosh", py_float(kInf), ok("inf")},
      {"tanh", py_float(0.5), ok("0.46211715726000974")},
      {"tanh", py_float(-30.0), ok("-1.0")},
      {"tanh", py_float(kInf), ok("1.0")},
      {"asinh", py_float(1.0), ok("0.881373587019543")},
      {"asinh", py_float(-1e+300), ok("-691.4686750787736")},
      {"acosh", py_float(1.0), ok("0.0")},
      {"acosh", py_float(2.0), ok("1.3169578969248166")},
      {"acosh", py_float(0.5), err(value_error("math domain error"))},
      {"acosh", py_float(kInf), ok("inf")},
      {"acosh", py_float(kNan), ok("nan")},
      {"atanh", py_float(0.5), ok("0.5493061443340548")},
      {"atanh", py_float(1.0), err(value_error("math domain error"))},
      {"atanh", py_float(-1.0), err(value_error("math domain error"))},
      {"atanh", py_float(-0.25), ok("-0.25541281188299536")},
      {"atanh", py_float(kNan), ok("nan")},
      {"erf", py_float(0.5), ok("0.5204998778130465")},
      {"erf", py_float(-3.0), ok("-0.9999779095030014")},
      {"erf", py_float(kNan), ok("nan")},
      {"erfc", py_float(0.5), ok("0.4795001221869535")},
      {"erfc", py_float(30.0), ok("0.0")},
      {"erfc", py_float(-1.0), ok("1.842700792949715")},
      {"gamma", py_float(5.0), ok("24.0")},
      {"gamma", py_float(0.5), ok("1.7724538509055159")},
      {"gamma", py_float(1.5), ok("0.886226925452758")},
      {"gamma", py_float(-0.5), ok("-3.544907701811032")},
      {"gamma", py_float(-1.0), err(value_error("math domain error"))},
      {"gamma", py_float(0.0), err(value_error("math domain error"))},
      {"gamma", py_float(-0.0), err(value_error("math domain error"))},
      {"gamma", py_float(171.0), ok("7.257415615307998e+306")},
      {"gamma", py_float(171.7), err(overflow_error())},
      {"gamma", py_float(172.0), err(overflow_error())},
      {"gamma", py_float(-200.5), ok("-0.0")},
      {"gamma", py_float(-250.5), ok("-0.0")},
      {"gamma", py_float(1e-21), ok("1.0000000000000001e+21")},
      {"gamma", py_float(-1e-21), ok("-1.0000000000000001e+21")},
      {"gamma", py_float(1e-310), err(overflow_error())},
      {"gamma", py_float(23.0), ok("1.1240007277776077e+21")},
      {"gamma", py_float(24.0), ok("2.585201673888497e+22")},
      {"gamma", py_float(30.5), ok("4.8226969334909095e+31")},
      {"gamma", py_float(150.5), ok("4.661072627097377e+261")},
      {"gamma", py_float(-150.5), ok("-4.478447658150641e-264")},
      {"gamma", py_float(10.1), ok("454760.7514415857")},
      {"gamma", py_float(-kInf), err(value_error("math domain error"))},
      {"gamma", py_float(kInf), ok("inf")},
      {"gamma", py_float(kNan), ok("nan")},
      {"gamma", py_float(-2.5), ok("-0.9453087204829417")},
      {"gamma", py_float(3.7), ok("4.170651783796603")},
      {"gamma", py_float(4.9999), ok("23.996385616343904")},
      {"gamma", py_float(5.001), ok("24.0361767180818")},
      {"gamma", py_float(180.5), err(overflow_error())},
      {"gamma", py_float(-170.5), ok("-3.312739521538607e-308")},
      {"lgamma", py_float(1.0), ok("0.0")},
      {"lgamma", py_float(2.0), ok("0.0")},
      {"lgamma", py_float(0.0), err(value_error("math domain error"))},
      {"lgamma", py_float(-1.0), err(value_error("math domain error"))},
      {"lgamma", py_float(0.5), ok("0.5723649429247004")},
      {"lgamma", py_float(3.5), ok("1.2009736023470738")},
      {"lgamma", py_float(-0.5), ok("1.265512123484645")},
      {"lgamma", py_float(-2.5), ok("-0.05624371649767457")},
      {"lgamma", py_float(100.0), ok("359.1342053695754")},
      {"lgamma", py_float(1e-21), ok("48.35428695287496")},
      {"lgamma", py_float(1e+305), ok("7.01288453363184e+307")},
      {"lgamma", py_float(1e+308), err(overflow_error())},
      {"lgamma", py_float(kInf), ok("inf")},
      {"lgamma", py_float(-kInf), ok("inf")},
      {"lgamma", py_float(kNan), ok("nan")},
      {"lgamma", py_float(-100.5), ok("-364.90096830942736")},
      {"lgamma", py_float(6.0), ok("4.787491742782047")},
      {"lgamma", py_float(4.25), ok("2.114456927450371")},
      {"fabs", py_float(-3.5), ok("3.5")},
      {"fabs", py_float(-0.0), ok("0.0")},
      {"radians", py_float(180.0), ok("3.141592653589793")},
      {"radians", py_int(90LL), ok("1.5707963267948966")},
      {"degrees", py_float(3.141592653589793), ok("180.0")},
      {"degrees", py_float(1.0), ok("57.29577951308232")},
      {"floor", py_float(2.5), ok("2")},
      {"floor", py_float(-2.5), ok("-3")},
      {"floor", py_float(0.0), ok("0")},
      {"floor", py_float(-0.5), ok("-1")},
      {"floor", py_float(1e+300), ok("1000000000000000052504760255204420248704468581108159154915854115511802457988908195786371375080447864043704443832883878176942523235360430575644792184786706982848387200926575803737830233794788090059368953234970799945081119038967640880074652742780142494579258788820056842838115669472196386865459400540160")},
      {"floor", py_float(kInf), err(overflow_error())},
      {"floor", py_float(kNan), err(value_error("cannot convert float NaN to integer"))},
      {"floor", py_int(9007199254740993LL), ok("9007199254740992")},
      {"floor", py_bool(true), ok("1")},
      {"floor", py_float(-9.3e+18), ok("-9300000000000000000")},
      {"ceil", py_float(-2.5), ok("-2")},
      {"ceil", py_float(2.1), ok("3")},
      {"ceil", py_float(-0.5), ok("0")},
      {"ceil", py_float(1e+19), ok("10000000000000000000")},
      {"trunc", py_float(-2.5), ok("-2")},
      {"trunc", py_float(2.9), ok("2")},
      {"trunc", py_float(-1e+19), ok("-10000000000000000000")},
      {"isnan", py_float(kNan), ok("True")},
      {"isnan", py_float(1.0), ok("False")},
      {"isnan", py_int(7LL), ok("False")},
      {"isinf", py_float(-kInf), ok("True")},
      {"isinf", py_float(1e+308), ok("False")},
      {"isfinite", py_float(kInf), ok("False")},
      {"isfinite", py_float(kNan), ok("False")},
      {"isfinite", py_float(0.0), ok("True")},
  };
  // EXPECT_EQ goes on after a mismatch, so every row is checked in one run; the streamed name and
  // argument repr say which row failed.
  for (const auto& c : cases)
    EXPECT_EQ(outcome_text(py_math_call(c.name, c.x)), expect_text(c.expect)) << c.name << "(" << py_repr(c.x) << ")";
}

// Integers too large for a double are checked, along with fractions, which floor, ceil and trunc
// handle without going through a float.
TEST(PyMathCall, BigIntegersAndFractions) {
  // 2^2000 made by a shift, so log2 must come out as exactly 2000.0 from its bit length, with no
  // float conversion.
  mpz_class two2000 = mpz_class(1) << 2000;
  // 10^400, 3^1000 (about 10^477) and 7^500 (about 10^422.5) are all above the largest double, so
  // only the mantissa-and-bit-length route for logarithms can succeed on them.
  mpz_class ten400_z, three1000, seven500;
  // 10^400 computed exactly with GMP; its expected values follow from it: log10 gives 400.0, and
  // log gives 400 × ln 10 ≈ 921.034.
  mpz_ui_pow_ui(ten400_z.get_mpz_t(), 10, 400);
  // Converted once and reused by several rows; its negation, made from the mpz, checks that the
  // big-integer log route still refuses values below zero.
  PyValue ten400 = bigint_to_value(ten400_z);
  // 3^1000 gives log2 = 1000 × log2(3) ≈ 1584.96, which checks that the fractional part from the
  // mantissa is kept and not only the bit count.
  mpz_ui_pow_ui(three1000.get_mpz_t(), 3, 1000);
  // 7^500 gives log10 = 500 × log10(7) ≈ 422.549.
  mpz_ui_pow_ui(seven500.get_mpz_t(), 7, 500);
  // The 31-digit literal is 2^100, which fits in a double, so log gives 100 × ln 2 ≈ 69.3147 by
  // the ordinary route. frac(-7, 2) is -3.5: floor gives -4, while ceil and trunc both give -3,
  // since trunc rounds toward zero. sqrt(10^400) must fail with overflow, because sqrt has no
  // big-integer route.
  const MathCase cases[] = {
      // Too large for a float: the logarithm from mantissa and bit length.
      {"log", ten400, ok("921.0340371976182")},
      {"log10", ten400, ok("400.0")},
      {"log2", bigint_to_value(two2000), ok("2000.0")},
      {"log2", bigint_to_value(three1000), ok("1584.9625007211562")},
      {"log10", bigint_to_value(seven500), ok("422.54902000712843")},
      {"log", bigint_to_value(mpz_class(-ten400_z)), err(value_error("math domain error"))},
      // Within the float range: the ordinary route.
      {"log", big("1267650600228229401496703205376"), ok("69.31471805599453")},
      {"log", big("-1267650600228229401496703205376"), err(value_error("math domain error"))},
      // floor, ceil, trunc keep big integers and work exactly on fractions.
      {"floor", ten400, ok(py_repr(ten400).c_str())},
      {"trunc", big("-98765432109876543210"), ok("-98765432109876543210")},
      {"floor", frac(-7, 2), ok("-4")},
      {"ceil", frac(-7, 2), ok("-3")},
      {"trunc", frac(-7, 2), ok("-3")},
      {"floor", frac(7, 1), ok("7")},
      // Other functions of a big integer beyond the float range fail its conversion.
      {"sqrt", ten400, err(overflow_error())},
      {"exp", frac(1, 2), ok("1.6487212707001282")},
      // An Int beyond 2^53 takes the float route (rounded to a double).
      {"floor", py_int(9007199254740993LL), ok("9007199254740992")},
  };
  // Same check and failure message as the first table.
  for (const auto& c : cases)
    EXPECT_EQ(outcome_text(py_math_call(c.name, c.x)), expect_text(c.expect)) << c.name << "(" << py_repr(c.x) << ")";
}

// Covers cases where the runtime departs from CPython on purpose, and calls rejected by name or by
// argument type.
TEST(PyMathCall, DeparturesAndErrors) {
  // frexp with a float gives the unsupported-name error, but frexp with a string gives the type
  // error, so the argument is checked before the name is looked up.
  const MathCase cases[] = {
      // asin and acos refuse NaN (CPython returns nan).
      {"asin", py_float(kNan), err(value_error("math domain error"))},
      {"acos", py_float(kNan), err(value_error("math domain error"))},
      // Names outside the table, and arguments that are not numbers.
      {"frexp", py_float(1.0), err(unsupported_error("math.frexp"))},
      {"pow", py_float(1.0), err(unsupported_error("math.pow"))},
      {"", py_int(1), err(unsupported_error("math."))},
      {"isnan", py_new_str("x"), err(type_error("a number is required"))},
      {"isinf", py_new_str("x"), err(type_error("a number is required"))},
      {"isfinite", py_new_str("x"), err(type_error("a number is required"))},
      {"sqrt", py_complex(1, 1), err(type_error("a number is required"))},
      {"exp", py_new_list({}), err(type_error("a number is required"))},
      {"frexp", py_new_str("x"), err(type_error("a number is required"))},
  };
  // Same check and failure message as the other tables.
  for (const auto& c : cases)
    EXPECT_EQ(outcome_text(py_math_call(c.name, c.x)), expect_text(c.expect)) << c.name << "(" << py_repr(c.x) << ")";
}

// The repr of -0.0 already differs from 0.0, but these checks read the sign bit of the returned
// float directly.
TEST(PyMathCall, SignedZeros) {
  // Calls value() and as_float() on the result, so it is used only on calls that succeed with a
  // float.
  auto sign_of = [](const PyResult& r) { return std::signbit(r.value().as_float()); };
  // The square root of -0.0 keeps the negative sign instead of being refused as a negative
  // argument.
  EXPECT_TRUE(sign_of(py_math_call("sqrt", py_float(-0.0))));
  // On each interval (-n-1, -n), gamma has sign (-1)^(n+1). The value -200.5 lies in (-201, -200),
  // where n = 200, so the tiny underflowed result is -0.0.
  EXPECT_TRUE(sign_of(py_math_call("gamma", py_float(-200.5))));
  // The value -201.5 lies in (-202, -201), where n = 201, so the sign is positive and the
  // underflow gives +0.0.
  EXPECT_FALSE(sign_of(py_math_call("gamma", py_float(-201.5))));
  // sin is odd, so sin(-0.0) must keep the sign.
  EXPECT_TRUE(sign_of(py_math_call("sin", py_float(-0.0))));
  // floor and ceil of small values give the Int 0, not a float.
  EXPECT_TRUE(py_math_call("ceil", py_float(-0.5)).value().is_int());
}

// Checks the two-argument entry points, py_math_atan2 and py_math_hypot, with the same text
// comparison.
TEST(PyMathCall, Atan2AndHypot) {
  // One two-argument call, with a flag that picks which function receives the pair.
  struct Case {
    // Passed in order; for atan2, a is the y value and b is the x value: atan2(-0.0, -1) is -π,
    // while a +0.0 first argument would give +π.
    PyValue a, b;
    // True sends the pair to py_math_hypot, and false to py_math_atan2.
    bool hypot;
    // Compared as text, the same way as the one-argument tables.
    Expect expect;
  };
  // hypot of infinity and NaN is inf in either order, but NaN with a finite value is nan.
  // hypot(1e308, 1e308) is about 1.414e+308, so it must not overflow partway through the work.
  // Twice the largest double gives inf, not an overflow error. frac(3, 1) with True gives sqrt(9 +
  // 1) ≈ 3.1623.
  const Case cases[] = {
      {py_int(1), py_float(-0.0), false, ok("1.5707963267948966")},
      {py_float(-0.0), py_int(-1), false, ok("-3.141592653589793")},
      {py_new_str("1"), py_int(1), false, err(type_error("a number is required"))},
      {py_int(1), py_new_str("1"), false, err(type_error("a number is required"))},
      {py_int(3), py_int(4), true, ok("5.0")},
      {py_float(0.1), py_float(0.2), true, ok("0.223606797749979")},
      {py_float(1e308), py_float(1e308), true, ok("1.4142135623730951e+308")},
      {py_float(1e-320), py_float(1e-320), true, ok("1.414e-320")},
      {py_float(kInf), py_float(kNan), true, ok("inf")},
      {py_float(kNan), py_float(-kInf), true, ok("inf")},
      {py_float(kNan), py_int(1), true, ok("nan")},
      {py_float(-0.0), py_float(0.0), true, ok("0.0")},
      {py_float(1.7976931348623157e308), py_float(1.7976931348623157e308), true, ok("inf")},
      {frac(3, 1), py_bool(true), true, ok("3.1622776601683795")},
      {py_complex(3, 4), py_int(1), true, err(type_error("a number is required"))},
  };
  // Each pair is passed in its given order, so the atan2 rows check both argument positions for
  // the type error.
  for (const auto& c : cases) {
    // Picks the function from the case flag; both return a PyResult, so outcome_text handles
    // either.
    auto r = c.hypot ? py_math_hypot(c.a, c.b) : py_math_atan2(c.a, c.b);
    // The message names the function that was called and both argument reprs, so a failing row can
    // be identified.
    EXPECT_EQ(outcome_text(r), expect_text(c.expect)) << (c.hypot ? "hypot" : "atan2") << "(" << py_repr(c.a)
                                                      << ", " << py_repr(c.b) << ")";
  }
}
