// round_significant gives the number that the text of format_significant
// reads back to.
#include "qo/runtime/pyfmt.h"
#include "qo/runtime/typed_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

std::uint64_t bits(double x) {
  std::uint64_t u;
  std::memcpy(&u, &x, sizeof u);
  return u;
}

TEST(RoundSignificant, ReadsBackAsTheFormattedText) {
  const double inf = std::numeric_limits<double>::infinity();
  const double xs[] = {
      1.0, -1.0, 0.0, -0.0, 0.1, 2.0 / 3.0, -149.73000000000002, 6.02214076e23, 1e-7, 12345678901234.5,
      // Exact ties at the twelfth digit: ties to even.
      123456789012.5, 123456789013.5, 0.5, 2.5e-5, 9.999999999995, 99999999999.95,
      // Ends of the range: the largest double, subnormals, the smallest.
      1.7976931348623157e308, 2.2250738585072014e-308, 4.9e-324, 1.23456789012345e-310, -inf, inf,
  };
  for (unsigned n : {1u, 6u, 12u, 15u, 17u}) {
    for (double x : xs) {
      SCOPED_TRACE(qo::format_significant(17, x) + " to " + std::to_string(n));
      const std::optional<double> want = qo::parse_float_text(qo::format_significant(n, x));
      ASSERT_TRUE(want.has_value());
      EXPECT_EQ(bits(qo::round_significant(n, x)), bits(*want));
    }
  }
  EXPECT_TRUE(std::isnan(qo::round_significant(12, std::numeric_limits<double>::quiet_NaN())));
}

// Many doubles of every magnitude, and decimals whose shortest form ends in a
// 5 just past the kept digits (whose exact values lie just off the midpoint).
TEST(RoundSignificant, AgreesWithTheTextOverManyValues) {
  std::vector<double> xs;
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  for (int i = 0; i < 4000; ++i) {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    double x;
    const std::uint64_t u = (state & ~(std::uint64_t(0x7ff) << 52)) | (std::uint64_t((state >> 52) % 0x7ff) << 52);
    std::memcpy(&x, &u, sizeof x);
    xs.push_back(x);
    xs.push_back(static_cast<double>(state % 100000007) / 64.0);
    xs.push_back(std::ldexp(static_cast<double>(state >> 11), static_cast<int>(state % 120) - 113));
  }
  for (const char* t : {"0.1234567890125", "1.0000000000005", "2.675", "0.0000123456789015", "98765.4321098765",
                        "1.5", "0.25", "12.5", "1234567.8901235", "3.14159265358979"})
    xs.push_back(*qo::parse_float_text(t));
  for (unsigned n = 1; n <= 17; ++n)
    for (double x : xs) {
      const double got = qo::round_significant(n, x);
      const double want = *qo::parse_float_text(qo::format_significant(n, x));
      ASSERT_EQ(bits(got), bits(want)) << qo::format_significant(17, x) << " to " << n;
    }
}

TEST(RoundSignificant, Examples) {
  EXPECT_EQ(qo::round_significant(12, 123456789012.5), 123456789012.0);
  EXPECT_EQ(qo::round_significant(12, 123456789013.5), 123456789014.0);
  EXPECT_EQ(qo::round_significant(3, 0.12549999), 0.125);
}

}  // namespace
