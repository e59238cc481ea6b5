/*
 * Tests parse_float_text, which reads numbers as Python's float() does, and
 * trim_unicode_white_space.
 */
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "qo/typed_input.h"

namespace {

using qo::parse_float_text;

struct FloatTextCase {
  const char* text;
  std::optional<double> expected;
};

TEST(ParseFloatText, ReadsNumbersLikePythonFloat) {
  const double inf = std::numeric_limits<double>::infinity();
  // Underscores are allowed only singly between digits. Infinity words ignore case, out-of-range
  // exponents give infinity or zero, and hex, inner blanks and non-ASCII digits are refused.
  const FloatTextCase cases[] = {
      {" 1_000.5 ", 1000.5},
      {"1", 1.0},
      {"-2.5e3", -2500.0},
      {"+.5", 0.5},
      {"5.", 5.0},
      {"1E-2", 0.01},
      {"\xC2\xA0" "7\xE3\x80\x80", 7.0},  // no-break space and ideographic space
      {"1e400", inf},
      {"-inf", -inf},
      {"Infinity", inf},
      {"+INF", inf},
      {"1e-400", 0.0},
      {"1__0", std::nullopt},
      {"_1", std::nullopt},
      {"1_", std::nullopt},
      {"1_.5", std::nullopt},
      {"+-1", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {".", std::nullopt},
      {"1.2.3", std::nullopt},
      {"1e", std::nullopt},
      {"1-2", std::nullopt},
      {"e5", std::nullopt},
      {"0x10", std::nullopt},
      {"1 000", std::nullopt},
      {"infinit", std::nullopt},
      {"٣", std::nullopt},  // non-ASCII digits are not read
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<double> got = parse_float_text(c.text);
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    // The values are compared only after both sides agree that a number was read.
    if (got) {
      EXPECT_EQ(*got, *c.expected);
    }
  }
}

TEST(ParseFloatText, NanIgnoresSignAndNegativeZeroKeepsIt) {
  // Any sign on nan is dropped, leaving the sign bit clear. -0 keeps its sign bit yet compares
  // equal to 0.0.
  for (const char* t : {"nan", "-nan", "NaN", " +NAN "}) {
    const auto v = parse_float_text(t);
    ASSERT_TRUE(v.has_value()) << t;
    EXPECT_TRUE(std::isnan(*v)) << t;
    EXPECT_FALSE(std::signbit(*v)) << t;
  }
  const auto z = parse_float_text("-0");
  ASSERT_TRUE(z.has_value());
  EXPECT_EQ(*z, 0.0);
  EXPECT_TRUE(std::signbit(*z));
}

TEST(TrimUnicodeWhiteSpace, TrimsOnlyWhiteSpace) {
  // White space is trimmed from both ends only, so inner blanks stay.
  EXPECT_EQ(qo::trim_unicode_white_space("\t a b \xE2\x80\xA8"), "a b");
  EXPECT_EQ(qo::trim_unicode_white_space(" \xE2\x80\x8B "), "\xE2\x80\x8B");  // zero-width space is not White_Space
  EXPECT_EQ(qo::trim_unicode_white_space("\xC2\x85\xE1\x9A\x80"), "");
}

}  // namespace
