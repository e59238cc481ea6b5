/*
 * Checks qo::mpf_binary_op when at least one operand is an mpf, and the mpf_from_value and
 * mpf_parse_decimal conversions it relies on. Small helpers build mpf, Fraction and decimal-text
 * operands at chosen precisions. IsFloat and IsError compare each PyResult exactly, so rounding at
 * every stage is pinned down. Other tests cover errors, the whole-number power limit, cases the
 * operation declines, and concurrent calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>

#include "qo/runtime/pympf.h"

namespace {

using qo::PyErrorKind;
using qo::PyKind;
using qo::PyResult;
using qo::PyValue;

// At 53 bits every double, including NaN, infinities and -0.0, is held exactly, so the operand
// equals x.
PyValue mpf(double x) {
  qo::MpfNumber n(53);
  mpfr_set_d(n.get(), x, MPFR_RNDN);
  return qo::py_mpf_value(n);
}

// Lets a test build operands wider than a double, such as the 117-bit and 200-bit values below.
PyValue mpf_text(const char* text, mpfr_prec_t prec) { return qo::py_mpf_value(qo::mpf_parse_decimal(text, prec)); }

PyValue fraction(long n, long d) { return qo::py_new_fraction(mpq_class(n, d)); }

::testing::AssertionResult IsFloat(const PyResult& r, double want) {
  if (!r.ok()) return ::testing::AssertionFailure() << "not a value";
  if (!r.value().is_float()) return ::testing::AssertionFailure() << "kind " << r.value().type_name();
  double got = r.value().as_float();
  if (std::isnan(want) ? std::isnan(got) : got == want) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << std::hexfloat << "got " << got << ", want " << want;
}

::testing::AssertionResult IsError(const PyResult& r, PyErrorKind kind, const std::string& text = {}) {
  if (!r.is_error()) return ::testing::AssertionFailure() << "not an error";
  if (r.error().kind != kind || r.error().text != text)
    return ::testing::AssertionFailure() << "error " << r.error().debug_text();
  return ::testing::AssertionSuccess();
}

// One table row: operands, operator string, expected double, and a label printed when the row
// fails.
struct OpCase {
  const char* what;
  PyValue a, b;
  const char* op;
  double want;
};

// Rows put the mpf on either side and mix it with int, bool, float, Fraction and BigInt; overflow
// gives inf rather than an error.
TEST(MpfOperands, ArithmeticGivesFloats) {
  const double inf = std::numeric_limits<double>::infinity();
  const OpCase cases[] = {
      {"0.5 + 1", mpf(0.5), qo::py_int(1), "+", 1.5},
      {"1 / 3", mpf(1), qo::py_int(3), "/", 1.0 / 3.0},
      {"True - mpf 2", qo::py_bool(true), mpf(2), "-", -1.0},
      {"2.5 * 4.0", mpf(2.5), qo::py_float(4.0), "*", 10.0},
      {"1 + Fraction(1, 3)", mpf(1), fraction(1, 3), "+", 1.3333333333333333},
      {"2 ** 10", mpf(2), qo::py_int(10), "**", 1024.0},
      {"2 ** -2", mpf(2), qo::py_int(-2), "**", 0.25},
      {"0 ** 0.5", mpf(0), qo::py_float(0.5), "**", 0.0},
      {"-2 ** 3", mpf(-2), qo::py_int(3), "**", -8.0},
      {"-2 ** -3", mpf(-2), qo::py_int(-3), "**", -0.125},
      {"nan ** 0", mpf(std::nan("")), qo::py_int(0), "**", 1.0},
      {"2 ** 0.5", mpf(2), qo::py_float(0.5), "**", 1.4142135623730951},
      {"3 ** mpf 2", qo::py_int(3), mpf(2), "**", 9.0},
      {"inf ** 0.5", mpf(inf), qo::py_float(0.5), "**", inf},
      {"2 ** 1e9 (general path)", mpf(2), qo::py_float(1e9), "**", inf},
      {"1e300 * 1e300 overflows", mpf(1e300), qo::py_float(1e300), "*", inf},
      {"1 / inf", mpf(1), qo::py_float(inf), "/", 0.0},
      {"0.1 + 0.2 at 117 bits", mpf(0.1), qo::py_float(0.2), "+", 0.30000000000000004},
      {"2**64 + 1 as BigInt", mpf(1), qo::bigint_to_value(mpz_class("18446744073709551617")), "+",
       18446744073709551616.0},
  };
  // Streaming c.what onto the expectation names the failing row.
  for (const OpCase& c : cases) EXPECT_TRUE(IsFloat(qo::mpf_binary_op(c.a, c.b, c.op), c.want)) << c.what;
}

TEST(MpfOperands, QuotientComesFromTheWideResult) {
  // 1/3 at 117 bits rounds to the double nearest one third.
  PyResult r = qo::mpf_binary_op(mpf(1), qo::py_int(3), "/");
  // The expected value is the double nearest one third, the same as 1.0 / 3.0.
  ASSERT_TRUE(IsFloat(r, 0x1.5555555555555p-2));
  // A 117-bit operand keeps its bits through the sum: (1 + 2^-100) - 1.
  PyValue wide = mpf_text("1.000000000000000000000000000000788860905221011805411728565282786229673206435109023004770278930664062", 117);
  // Rounding the operand to 53 bits first would give 1 - 1 = 0; getting 2^-100 shows the full 117
  // bits took part.
  EXPECT_TRUE(IsFloat(qo::mpf_binary_op(wide, qo::py_int(1), "-"), 0x1p-100));
}

TEST(MpfOperands, FractionOperandIsRoundedTo64Bits) {
  // Fraction(1, 3) - mpf(float(1/3)): the difference between one third at 64
  // and at 53 bits, exact at 117 bits.
  PyResult d = qo::mpf_binary_op(fraction(1, 3), mpf(1.0 / 3.0), "-");
  EXPECT_TRUE(IsFloat(d, 0x1.558p-56));
  // Numerator and denominator are each rounded to 64 bits (ties to even)
  // before dividing: (2^64 + 1) / (2^64 + 3) becomes 2^64 / (2^64 + 4), whose
  // 64-bit quotient is 1 - 2^-62.
  PyValue q = qo::py_new_fraction(mpq_class(mpz_class("18446744073709551617"), mpz_class("18446744073709551619")));
  // Subtracting the 64-bit quotient 1 - 2^-62 from 1 leaves exactly 2^-62.
  EXPECT_TRUE(IsFloat(qo::mpf_binary_op(mpf(1), q, "-"), 0x1p-62));
}

TEST(MpfOperands, Errors) {
  const std::string complex_power = "a complex power (mpc) of a negative mpf";
  EXPECT_TRUE(IsError(qo::mpf_binary_op(mpf(1), qo::py_int(0), "/"), PyErrorKind::ZeroDivision));
  // A negative zero divisor is still division by zero.
  EXPECT_TRUE(IsError(qo::mpf_binary_op(mpf(1), mpf(-0.0), "/"), PyErrorKind::ZeroDivision));
  // Zero raised to any negative exponent, including -inf, is a ZeroDivision error.
  EXPECT_TRUE(IsError(qo::mpf_binary_op(mpf(0), qo::py_int(-1), "**"), PyErrorKind::ZeroDivision));
  EXPECT_TRUE(IsError(qo::mpf_binary_op(mpf(0), qo::py_float(-0.5), "**"), PyErrorKind::ZeroDivision));
  EXPECT_TRUE(IsError(qo::mpf_binary_op(mpf(0), qo::py_float(-INFINITY), "**"), PyErrorKind::ZeroDivision));
  // Negative bases with non-integral exponents are refused. So is 1e9, which lies beyond the
  // whole-number path, and so is a -inf base.
  EXPECT_TRUE(IsError(qo::mpf_binary_op(mpf(-8), qo::py_float(1.0 / 3.0), "**"), PyErrorKind::Unsupported,
                      complex_power));
  EXPECT_TRUE(IsError(qo::mpf_binary_op(mpf(-2), qo::py_float(1e9), "**"), PyErrorKind::Unsupported, complex_power));
  EXPECT_TRUE(IsError(qo::mpf_binary_op(mpf(-INFINITY), qo::py_float(0.5), "**"), PyErrorKind::Unsupported,
                      complex_power));
  // Type error messages name only the operator, whichever side holds the non-number.
  EXPECT_TRUE(IsError(qo::mpf_binary_op(mpf(1), qo::py_new_str("a"), "+"), PyErrorKind::Type,
                      "unsupported operand type(s) for +"));
  EXPECT_TRUE(IsError(qo::mpf_binary_op(qo::py_none(), mpf(1), "**"), PyErrorKind::Type,
                      "unsupported operand type(s) for **"));
}

TEST(MpfOperands, WholePowersUpToABillion) {
  // Exponents just below a billion take the whole-number path (and finish at
  // once); a billion itself takes the general path.
  PyResult big = qo::mpf_binary_op(mpf(1.0000001), qo::py_int(999999999), "**");
  ASSERT_TRUE(big.ok());
  // Compared as a ratio within 1e-12, since the check is relative rather than bit-exact.
  EXPECT_NEAR(big.value().as_float() / 2.6881035894041057e+43, 1.0, 1e-12);
  EXPECT_TRUE(IsFloat(qo::mpf_binary_op(mpf(-1), qo::py_int(999999999), "**"), -1.0));
  // A float exponent with an integral value also takes the whole-number path, so an even exponent
  // gives 1.
  EXPECT_TRUE(IsFloat(qo::mpf_binary_op(mpf(-1), qo::py_float(-999999998.0), "**"), 1.0));
  // At exactly a billion the exponent is no longer treated as whole, so a negative base becomes a
  // complex-power error.
  EXPECT_TRUE(IsError(qo::mpf_binary_op(mpf(-1), qo::py_int(1000000000), "**"), PyErrorKind::Unsupported,
                      "a complex power (mpc) of a negative mpf"));
  // 10^-400 underflows to 0 and 10^400 overflows to inf, while 10^-320 survives as a subnormal
  // double.
  EXPECT_TRUE(IsFloat(qo::mpf_binary_op(mpf(10), qo::py_int(-400), "**"), 0.0));
  EXPECT_TRUE(IsFloat(qo::mpf_binary_op(mpf(10), qo::py_int(400), "**"), INFINITY));
  EXPECT_TRUE(IsFloat(qo::mpf_binary_op(mpf(10), qo::py_int(-320), "**"), 1e-320));
}

TEST(MpfOperands, DeclinesWithoutMpfOrWithComplex) {
  // is_na results: neither operand is an mpf, or either one is complex.
  EXPECT_TRUE(qo::mpf_binary_op(qo::py_int(1), qo::py_float(2.0), "+").is_na());
  EXPECT_TRUE(qo::mpf_binary_op(mpf(1), qo::py_complex(1, 2), "+").is_na());
  EXPECT_TRUE(qo::mpf_binary_op(qo::py_complex(1, 2), mpf(1), "*").is_na());
}

TEST(MpfOperands, FromValue) {
  EXPECT_FALSE(qo::mpf_from_value(qo::py_new_str("1")).has_value());
  EXPECT_FALSE(qo::mpf_from_value(qo::py_none()).has_value());
  // 2^65 - 1 needs 65 bits; at the 64 bits checked next it rounds up to 2^65.
  auto big = qo::mpf_from_value(qo::bigint_to_value(mpz_class("36893488147419103231")));  // 2^65 - 1
  ASSERT_TRUE(big.has_value());
  EXPECT_EQ(mpfr_get_prec(big->get()), 64);
  EXPECT_EQ(mpfr_cmp_d(big->get(), 0x1p65), 0);  // rounded up to 2^65
  // INT64_MIN fits in 64 bits, so it converts without rounding.
  auto i = qo::mpf_from_value(qo::py_int(INT64_MIN));
  ASSERT_TRUE(i.has_value());
  EXPECT_EQ(mpfr_get_si(i->get(), MPFR_RNDN), INT64_MIN);
  // An mpf operand is copied exactly, whatever its precision.
  PyValue wide = mpf_text("0.1", 200);
  auto w = qo::mpf_from_value(wide);
  ASSERT_TRUE(w.has_value());
  // The copy equals a fresh 200-bit parse, so the conversion does not narrow a wide mpf.
  EXPECT_TRUE(mpfr_equal_p(w->get(), qo::mpf_parse_decimal("0.1", 200).get()));
}

TEST(MpfOperands, ParseDecimalRoundsToPrecision) {
  qo::MpfNumber x = qo::mpf_parse_decimal("0.1", 53);
  EXPECT_EQ(mpfr_get_d(x.get(), MPFR_RNDN), 0.1);
  // Unparsable text gives NaN rather than an error.
  EXPECT_TRUE(mpfr_nan_p(qo::mpf_parse_decimal("abc", 64).get()));
}

TEST(MpfOperands, GeneralPowerOnManyThreads) {
  // Each thread has its own constant cache; results agree.
  double results[4] = {};
  std::thread ts[4];
  for (int t = 0; t < 4; ++t) {
    ts[t] = std::thread([&results, t] {
      PyResult r = qo::mpf_binary_op(mpf(10), qo::py_float(0.5), "**");
      results[t] = r.ok() ? r.value().as_float() : -1.0;
    });
  }
  for (auto& t : ts) t.join();
  // Each thread must produce the same double, sqrt(10).
  for (double r : results) EXPECT_EQ(r, 3.1622776601683795);
}

}  // namespace
