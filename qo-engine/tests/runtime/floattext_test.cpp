/*
 * Tests the conversions between doubles and decimal text: shortest round-trip text,
 * digit-and-exponent pairs from both the allocating and the allocation-free forms, fixed and
 * exponent formatting with correct rounding, and strict decimal parsing.
 */
#include "qo/runtime/floattext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(FloatText, ShortestRoundTrip) {
  EXPECT_EQ(qo::shortest_text(0.1), "0.1");
  EXPECT_EQ(qo::shortest_text(1e16), "1e+16");
  EXPECT_EQ(qo::shortest_text(-2.5), "-2.5");
  EXPECT_EQ(qo::shortest_text(5e-324), "5e-324");
  EXPECT_EQ(qo::shortest_text(INFINITY), "inf");
  EXPECT_EQ(qo::shortest_text(NAN), "nan");
  // The exponent is that of the first digit: 123.45 is 1.2345 x 10^2, and -0.000675 is 6.75 x
  // 10^-4 with the sign left out of the digits.
  auto d = qo::shortest_digits(123.45);
  EXPECT_EQ(d.digits, "12345");
  EXPECT_EQ(d.exponent, 2);
  d = qo::shortest_digits(-0.000675);
  EXPECT_EQ(d.digits, "675");
  EXPECT_EQ(d.exponent, -4);
  d = qo::shortest_digits(1e300);
  EXPECT_EQ(d.digits, "1");
  EXPECT_EQ(d.exponent, 300);
}

// The allocation-free digits hold up to 17 of them, trailing zeros dropped.
TEST(FloatText, DigitRunHoldsTheLongestShortestDigits) {
  struct Case {
    double x;
    const char* digits;
    int exponent;
  };
  // 0.1 + 0.2, the largest double and the smallest normal one need all 17 digits; 120.0 shows
  // trailing zeros dropped, leaving "12".
  for (Case c : {Case{0.1 + 0.2, "30000000000000004", -1}, Case{-1.7976931348623157e308, "17976931348623157", 308},
                 Case{5e-324, "5", -324}, Case{2.2250738585072014e-308, "22250738585072014", -308},
                 Case{1e16, "1", 16}, Case{120.0, "12", 2}}) {
    const qo::DigitRun run = qo::shortest_digit_run(c.x);
    EXPECT_EQ(run.text(), c.digits) << c.x;
    EXPECT_EQ(run.exponent, c.exponent) << c.x;
    EXPECT_EQ(qo::shortest_digits(c.x).digits, c.digits) << c.x;
  }
}

TEST(FloatText, FixedAndExponentAreCorrectlyRounded) {
  EXPECT_EQ(qo::fixed_text(2.675, 2), "2.67");  // 2.675 is below the tie
  EXPECT_EQ(qo::fixed_text(0.125, 2), "0.12");  // exact tie goes to even
  // 1e22 is exactly representable, so all its integer digits appear.
  EXPECT_EQ(qo::fixed_text(1e22, 1), "10000000000000000000000.0");
  EXPECT_EQ(qo::exponent_text(12345.0, 2), "1.23e+04");
  // 5e-324, the smallest subnormal, is exactly 4.9406... x 10^-324, which rounds to 4.941 at three
  // places.
  EXPECT_EQ(qo::exponent_text(5e-324, 3), "4.941e-324");
}

TEST(FloatText, ParseDecimal) {
  struct Case {
    const char* text;
    double value;
  };
  // Exponents out of range overflow to infinity or underflow to zero; 9007199254740993, which is
  // 2^53 + 1, ties and rounds to the even neighbour 2^53.
  for (Case c : {Case{"1e999", INFINITY}, Case{"-1e999", -INFINITY}, Case{"1e-999", 0.0},
                 Case{"4.9406564584124654e-324", 5e-324}, Case{"2.2250738585072011e-308", 2.225073858507201e-308},
                 Case{"+3.5", 3.5}, Case{".5", 0.5}, Case{"5.", 5.0}, Case{"1E3", 1000.0},
                 Case{"0.1", 0.1}, Case{"9007199254740993", 9007199254740992.0}}) {
    auto v = qo::parse_decimal(c.text);
    ASSERT_TRUE(v.has_value()) << c.text;
    EXPECT_EQ(*v, c.value) << c.text;
  }
  auto neg_zero = qo::parse_decimal("-1e-999");
  ASSERT_TRUE(neg_zero);
  EXPECT_TRUE(std::signbit(*neg_zero));
  // Only a bare decimal is accepted: no surrounding blanks, special names, hex, decimal comma or
  // missing digits.
  for (const char* bad : {"", " 1", "1 ", "inf", "nan", "1e", ".", "-", "1.2.3", "0x1p3", "1,5", "e5"})
    EXPECT_FALSE(qo::parse_decimal(bad).has_value()) << bad;
}
