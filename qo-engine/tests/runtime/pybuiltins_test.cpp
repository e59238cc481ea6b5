// abs, int and float. Expected texts are CPython 3.11's (repr of the result,
// or the error), except where the runtime departs on purpose (noted).
#include "qo/runtime/pybuiltins.h"
#include "qo/runtime/py.h"
#include "qo/runtime/pysym.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <variant>
#include <vector>

using namespace qo;

namespace {

using namespace qo::test_support;

// The largest finite double; with both complex parts at it the norm, about 1.414 times kMax, has
// no finite double, so the table expects OverflowError, while 1e308 in each part still fits.
const double kMax = std::numeric_limits<double>::max();

// "<type> <repr>", or the error's debug text: the form of the expected texts.
std::string outcome_text(const PyResult& r) {
  // A value renders as type name and repr, so abs of -7 becomes "int 7"; the type name tells int 1
  // from float 1.0 and from True.
  if (r.ok()) return std::string(r.value().type_name()) + " " + py_repr(r.value());
  if (r.is_error()) return r.error().debug_text();
  // A result that is neither a value nor an error maps to a fixed text, so every row still yields
  // a string to compare.
  return "not applicable";
}

struct Case {
  PyValue x;
  Expect expect;
};

// Both build the ValueError text CPython gives for a rejected string; the argument is the quoted
// repr, as in "'12a'", appended unchanged.
PyError invalid_int(const char* repr) { return value_error(std::string("invalid literal for int() with base 10: ") + repr); }
PyError bad_float(const char* repr) { return value_error(std::string("could not convert string to float: ") + repr); }

}  // namespace

// INT64_MIN's magnitude is one past the int64 range, so it must come back widened; bools become
// int, a complex gives the float norm of its parts with an infinite part winning over NaN, and a
// Fraction stays a Fraction.
TEST(PyAbs, Table) {
  const Case cases[] = {
      {py_int(INT64_MIN), ok("int 9223372036854775808")},
      {py_int(-7), ok("int 7")},
      {py_bool(true), ok("int 1")},
      {py_bool(false), ok("int 0")},
      {big("-9223372036854775809"), ok("int 9223372036854775809")},
      {py_float(-0.0), ok("float 0.0")},
      {py_float(-kInf), ok("float inf")},
      {py_float(-2.5), ok("float 2.5")},
      {py_complex(3, 4), ok("float 5.0")},
      {py_complex(-0.0, -3), ok("float 3.0")},
      {py_complex(0.1, 0.7), ok("float 0.7071067811865475")},
      {py_complex(kInf, kNan), ok("float inf")},
      {py_complex(kNan, -kInf), ok("float inf")},
      {py_complex(kNan, 1), ok("float nan")},
      // Finite, as the norm gives (and CPython).
      {py_complex(1e308, 1e308), ok("float 1.4142135623730951e+308")},
      {py_complex(kMax, kMax), err(overflow_error())},
      // The subnormal path of the norm.
      {py_complex(1e-320, 1e-320), ok("float 1.414e-320")},
      {frac(-3, 4), ok("Fraction Fraction(3, 4)")},
      {frac(0, 1), ok("Fraction Fraction(0, 1)")},
      {mpf(-3, -1), ok("float 1.5")},
      {str("x"), err(type_error("unsupported operand for abs"))},
      {py_none(), err(type_error("unsupported operand for abs"))},
      {py_new_list({}), err(type_error("unsupported operand for abs"))},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome_text(py_abs(c.x)), expect_text(c.expect)) << py_repr(c.x);
}

// A NaN's repr shows no sign, so this reads the sign bit of the returned double directly.
TEST(PyAbs, NanLosesItsSign) {
  auto r = py_abs(py_float(-kNan));
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(std::isnan(r.value().as_float()));
  EXPECT_FALSE(std::signbit(r.value().as_float()));
}

// Floats truncate toward zero (-3.99 gives -3), and 1e300 yields the exact decimal expansion of
// its binary value; Fractions truncate too, -7/2 giving -3 rather than the floor -4; strings allow
// blanks around, one sign, leading zeros and single underscores between digits, but no prefix,
// point or inner blank.
TEST(PyInt, Table) {
  const Case cases[] = {
      {py_bool(true), ok("int 1")},
      {big("123456789012345678901234567890"), ok("int 123456789012345678901234567890")},
      {py_float(3.99), ok("int 3")},
      {py_float(-3.99), ok("int -3")},
      {py_float(-0.0), ok("int 0")},
      {py_float(1e19), ok("int 10000000000000000000")},
      {py_float(-9.2e18), ok("int -9200000000000000000")},
      {py_float(9.19e18), ok("int 9190000000000000000")},
      {py_float(1e300), ok("int " + std::string("1000000000000000052504760255204420248704468581108159154915854115511802457988908195786371375080447864043704443832883878176942523235360430575644792184786706982848387200926575803737830233794788090059368953234970799945081119038967640880074652742780142494579258788820056842838115669472196386865459400540160"))},
      {py_float(kNan), err(value_error("cannot convert float NaN to integer"))},
      {py_float(kInf), err(overflow_error())},
      {py_float(-kInf), err(overflow_error())},
      {frac(-7, 2), ok("int -3")},
      {frac(7, 2), ok("int 3")},
      {mpf(7, -1), ok("int 3")},
      {str(" 42 "), ok("int 42")},
      {str("-1_000"), ok("int -1000")},
      {str("+7"), ok("int 7")},
      {str("-0"), ok("int 0")},
      {str("007"), ok("int 7")},
      {str("\xc2\xa0" "12\xe2\x80\x83"), ok("int 12")},  // Unicode blanks around
      {str("99999999999999999999"), ok("int 99999999999999999999")},
      {str("1__0"), err(invalid_int("'1__0'"))},
      {str("_1"), err(invalid_int("'_1'"))},
      {str("1_"), err(invalid_int("'1_'"))},
      {str(""), err(invalid_int("''"))},
      {str(" 4.0 "), err(invalid_int("' 4.0 '"))},
      {str("12a"), err(invalid_int("'12a'"))},
      {str("+"), err(invalid_int("'+'"))},
      {str("- 1"), err(invalid_int("'- 1'"))},
      {str("0x10"), err(invalid_int("'0x10'"))},
      {str("+-1"), err(invalid_int("'+-1'"))},
      // Only ASCII digits (CPython also reads other decimal digits).
      {str("\xef\xbc\x90"), err(invalid_int("'\xef\xbc\x90'"))},
      {py_complex(1, 0), err(type_error("unsupported operand for int"))},
      {py_none(), err(type_error("unsupported operand for int"))},
      {py_new_list({}), err(type_error("unsupported operand for int"))},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome_text(py_int(c.x)), expect_text(c.expect)) << py_repr(c.x);
}

// 4300 digits sit exactly at the limit and must parse to the same big integer GMP reads from the
// text.
TEST(PyInt, DigitLimit) {
  std::string digits(4300, '7');
  auto r = py_int(str(digits.c_str()));
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(r.value().is_bigint());
  EXPECT_EQ(r.value().as_bigint(), mpz_class(digits));
  // Underscores do not count; a sign does not either.
  std::string with_marks = std::string("-").append(digits, 0, 2150).append("_").append(digits, 2150);
  // A sign, 4300 digits and one underscore, 4302 characters, still parse because only digits
  // count.
  EXPECT_TRUE(py_int(str(with_marks.c_str())).ok());
  // A sign and 4301 digits cross the limit by one, and the error reports that count.
  std::string too_many = std::string("+").append(digits).append("1");
  EXPECT_EQ(py_int(str(too_many.c_str())).error(),
            value_error("Exceeds the limit (4300 digits) for integer string conversion: value has 4301 digits; use "
                        "sys.set_int_max_str_digits() to increase the limit"));
}

TEST(PyInt, Expressions) {
  // A rational expression truncates exactly; others go through their float value.
  EXPECT_EQ(outcome_text(py_int(py_new_sym(sym_rational(mpq_class(-7, 2))))), "int -3");
  // Pi's float value truncates to 3; a free symbol has no float value and raises TypeError.
  EXPECT_EQ(outcome_text(py_int(py_new_sym(sym_constant(SymKind::Pi)))), "int 3");
  EXPECT_EQ(py_int(py_new_sym(sym_symbol("x"))).error(), type_error("Cannot convert expression to float"));
}

// Inf and nan are read in any case; "1e400" gives inf and "1e-400" gives 0.0 instead of failing;
// "-0" keeps its sign; hex float text is refused; a big integer rounds to the nearest double.
TEST(PyFloat, Table) {
  const Case cases[] = {
      {str("1.5"), ok("float 1.5")},
      {str(" -inf "), ok("float -inf")},
      {str("nAn"), ok("float nan")},
      {str("1_0.5"), ok("float 10.5")},
      {str("1e400"), ok("float inf")},
      {str("1e-400"), ok("float 0.0")},
      {str("-0"), ok("float -0.0")},
      {str(".5"), ok("float 0.5")},
      {str("5."), ok("float 5.0")},
      {str("\xc2\xa0" "2.5\xe2\x80\xa8"), ok("float 2.5")},
      {str("abc"), err(bad_float("'abc'"))},
      {str(""), err(bad_float("''"))},
      {str("1__0"), err(bad_float("'1__0'"))},
      {str("0x1p3"), err(bad_float("'0x1p3'"))},
      {py_int(7), ok("float 7.0")},
      {py_bool(true), ok("float 1.0")},
      {frac(1, 3), ok("float 0.3333333333333333")},
      {big("123456789012345678901234567890"), ok("float 1.2345678901234568e+29")},
      {mpf(3, -2), ok("float 0.75")},
      {py_float(-0.0), ok("float -0.0")},
      {py_complex(1, 0), err(type_error("a number is required"))},
      {py_none(), err(type_error("a number is required"))},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome_text(py_float(c.x)), expect_text(c.expect)) << py_repr(c.x);
}

// 10**400 is far above the largest double, and converting an integer raises OverflowError, unlike
// the string "1e400", which gives inf.
TEST(PyFloat, BigIntegerBeyondTheRangeOverflows) {
  mpz_class n;
  mpz_ui_pow_ui(n.get_mpz_t(), 10, 400);
  EXPECT_EQ(py_float(bigint_to_value(n)).error(), overflow_error());
}

// Two copies of 5e-324 have an exact norm near 7e-324, nearer to 5e-324 than to the next double
// (about 9.9e-324), so the result rounds back to 5e-324; 1.0 beside 1e-17 stays 1.0.
TEST(VectorNorm, CorrectlyRoundedOnHardCases) {
  // Reference values: CPython 3.11 math.hypot / math.dist on the same inputs.
  struct Case {
    std::vector<double> xs;
    const char* expect;
  };
  const Case cases[] = {
      {{3.0, 4.0}, "5.0"},
      {{1.0, 1.0}, "1.4142135623730951"},
      {{0.1, 0.2}, "0.223606797749979"},
      {{1e-160, 1e-160}, "1.414213562373095e-160"},
      {{5e-324, 5e-324}, "5e-324"},
      {{1e308, 1e308}, "1.4142135623730951e+308"},
      {{1.0, 1e-17}, "1.0"},
      {{3.0}, "3.0"},
      {{0.0, 0.0}, "0.0"},
  };
  for (const auto& c : cases) {
    double m = 0.0;
    // All elements here are non-negative, so the running maximum from 0.0 is the largest
    // magnitude, and it stays 0.0 for {0.0, 0.0}.
    for (double x : c.xs) m = std::max(m, x);
    EXPECT_EQ(float_repr(vector_norm(c.xs, m, false)), c.expect);
  }
  // With the flag set, the result is NaN when the given maximum is finite and inf when it is
  // infinite.
  EXPECT_TRUE(std::isnan(vector_norm(std::vector<double>{1.0, 2.0}, 2.0, true)));
  EXPECT_EQ(vector_norm(std::vector<double>{kInf, 2.0}, kInf, true), kInf);
}
