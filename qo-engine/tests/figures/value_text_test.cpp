/*
 * Tests the helpers that turn values into text for figures. They cover saturating conversion from
 * double to integer and saturating arithmetic, the text of each input variant, and shortening
 * labels by characters rather than bytes. Also covered are splitting UTF-8 text into characters,
 * joining, and the one-line text of output values, including complex numbers and lists. Each test
 * runs a table of cases through one helper and traces the input, so a failure names its case.
 */
#include "qo/figures/value_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "figures/figure_fixtures.h"

namespace qo::figures {
namespace {

using figtest::json_of;

// Values past either end of the type clamp to its limit, NaN gives 0, and negatives give 0 when
// unsigned. The saturating conversions truncate toward zero (2.5 gives 2), while
// round_half_away_i64 moves halves away from zero (-2.5 gives -3). 0.49999999999999994 must round
// to 0, although adding 0.5 to it gives exactly 1.0 in doubles. 9.2233720368547758e18 is 2^63:
// above the int64 maximum, so it is clamped, but it fits in uint64.
TEST(FigureNumbers, FloatToIntegerSaturatesInsteadOfUndefinedBehaviour) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr auto kMaxI = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMinI = std::numeric_limits<std::int64_t>::min();
  constexpr auto kMaxU = std::numeric_limits<std::uint64_t>::max();
  struct Case {
    double x;
    std::int64_t i;
    std::uint64_t u;
    std::int64_t rounded;
  } cases[] = {
      {inf, kMaxI, kMaxU, kMaxI},   {-inf, kMinI, 0, kMinI}, {nan, 0, 0, 0},
      {1e300, kMaxI, kMaxU, kMaxI}, {-1e300, kMinI, 0, kMinI}, {2.5, 2, 2, 3},
      {-2.5, -2, 0, -3},            {0.49999999999999994, 0, 0, 0}, {9.2233720368547758e18, kMaxI, 9223372036854775808u, kMaxI},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(saturating_i64(c.x), c.i);
    EXPECT_EQ(saturating_u64(c.x), c.u);
    EXPECT_EQ(round_half_away_i64(c.x), c.rounded);
  }
  // Sums and products that would wrap stop at the uint64 maximum instead.
  EXPECT_EQ(sat_mul(kMaxU / 2, 3), kMaxU);
  EXPECT_EQ(sat_add(kMaxU - 1, 5), kMaxU);
}

// Floats keep a decimal point, so 2.0 stays "2.0". JSON strings lose their quotes and booleans
// read "true". JSON numbers, null, arrays and objects give no text.
TEST(ValueTexts, InputValueTextByVariant) {
  EXPECT_EQ(input_value_text(InputValue::text("3 kg")), "3 kg");
  EXPECT_EQ(input_value_text(InputValue::integer(-12)), "-12");
  EXPECT_EQ(input_value_text(InputValue::floating(0.1)), "0.1");
  EXPECT_EQ(input_value_text(InputValue::floating(2.0)), "2.0");
  EXPECT_EQ(input_value_text(InputValue::json(json_of("\"5\""))), "5");
  EXPECT_EQ(input_value_text(InputValue::json(json_of("true"))), "true");
  for (const char* none : {"5", "null", "[1]", "{}"})
    EXPECT_EQ(input_value_text(InputValue::json(json_of(none))), std::nullopt) << none;
}

// Text up to the limit is kept as it is. Longer text keeps limit - 3 characters plus "...", so 70
// letters at 50 become 47 and the dots. White space just before the cut is trimmed: "abcd
// efghijkl" at 10 keeps "abcd   ", which trims to "abcd".
TEST(ValueTexts, ShortenLabelCountsCharactersAndTrimsBeforeTheDots) {
  const std::string seventy(70, 'a');
  EXPECT_EQ(shorten_label(seventy, 50), std::string(47, 'a') + "...");
  EXPECT_EQ(shorten_label(std::string(50, 'a'), 50), std::string(50, 'a'));
  EXPECT_EQ(shorten_label("abcd   efghijkl", 10), "abcd...");
  std::string greek;
  for (int i = 0; i < 30; ++i) greek += "\xCE\xB1";  // 30 two-byte letters
  EXPECT_EQ(shorten_label(greek, 30), greek);
  // 31 two-byte letters at a limit of 30 keep 27 letters, which is 54 bytes.
  EXPECT_EQ(shorten_label(greek + "\xCE\xB1", 30), greek.substr(0, 54) + "...");
  // A no-break space before the cut is white space too.
  EXPECT_EQ(shorten_label("abc\xC2\xA0" "defghij", 7), "abc...");
}

// Each complete UTF-8 sequence stays whole. A byte that cannot start a sequence, and each byte of
// a sequence that is cut short, comes out on its own.
TEST(ValueTexts, TextCharactersKeepSequencesWholeAndStrayBytesAlone) {
  using Chars = std::vector<std::string_view>;
  const struct {
    std::string_view text;
    Chars chars;
  } cases[] = {
      {"", {}},
      {"ab", {"a", "b"}},
      {"a\xCE\xB1" "b", {"a", "\xCE\xB1", "b"}},
      {"\xF0\x9F\x98\x80!", {"\xF0\x9F\x98\x80", "!"}},
      {"\xFFx", {"\xFF", "x"}},            // not a lead byte
      {"\xE2\x82" "a", {"\xE2", "\x82", "a"}},  // a sequence cut short
      {"\xCE\xB1\x80", {"\xCE\xB1", "\x80"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(text_characters(c.text), c.chars);
  }
}

TEST(ValueTexts, JoinedPutsTheSeparatorOnlyBetweenItems) {
  EXPECT_EQ(joined({}, ", "), "");
  EXPECT_EQ(joined({"a"}, ", "), "a");
  // Empty items still get their separators.
  EXPECT_EQ(joined({"a", "", "b"}, "; "), "a; ; b");
}

// short_value_text gives yes or no for booleans and a short non-empty string as it is; an empty
// string, a 49-character one and a number give none. complex_value reads an object with numeric re
// and im, or a plain number with im 0; a string part or a number beyond double range gives none.
// complex_text writes "a - bi" for a negative imaginary part, the real part alone when that part
// is 0, and large parts in exponent form.
TEST(ValueTexts, ShortValueTextComplexAndNumbers) {
  EXPECT_EQ(short_value_text(json_of("true")), "yes");
  EXPECT_EQ(short_value_text(json_of("false")), "no");
  EXPECT_EQ(short_value_text(json_of("\"high\"")), "high");
  EXPECT_EQ(short_value_text(json_of("\"\"")), std::nullopt);
  EXPECT_EQ(short_value_text(Json(std::string(49, 'x'))), std::nullopt);
  EXPECT_EQ(short_value_text(json_of("3")), std::nullopt);

  EXPECT_EQ(complex_value(json_of("{\"re\": 1, \"im\": -2}")), std::make_pair(1.0, -2.0));
  EXPECT_EQ(complex_value(json_of("{\"re\": 1, \"im\": \"2\"}")), std::nullopt);
  EXPECT_EQ(complex_value(json_of("2.5")), std::make_pair(2.5, 0.0));
  EXPECT_EQ(complex_value(json_of("1e999")), std::nullopt);
  EXPECT_EQ(complex_text(1, -2), "1 - 2i");
  EXPECT_EQ(complex_text(1.5, 0), "1.5");
  EXPECT_EQ(complex_text(0, 123456), "0 + 1.235e+05i");

  // Every item must be a finite number; one string or one out-of-range number rejects the whole
  // list.
  EXPECT_EQ(json_numbers(json_of("[1, 2.5, -3e2]").items()), (std::vector<double>{1, 2.5, -300}));
  EXPECT_EQ(json_numbers(json_of("[]").items()), std::vector<double>{});
  EXPECT_EQ(json_numbers(json_of("[1, \"2\"]").items()), std::nullopt);
  EXPECT_EQ(json_numbers(json_of("[1, 1e400]").items()), std::nullopt);
}

// Lines read "name = value unit", and a unit of "1" or an empty unit is left out. Numbers get four
// significant digits (0.123456 becomes 0.1235). Lists longer than four items show four and "...".
// A text output drops its unit. Empty strings, numbers beyond double range, mixed lists and
// objects that are not complex give no line.
TEST(ValueTexts, OutputValueLine) {
  struct Case {
    const char* name;
    const char* json;
    const char* unit;
    std::optional<std::string> line;
  } cases[] = {
      {"PaO2", "95.3", "mmHg", "PaO2 = 95.3 mmHg"},
      {"ratio", "0.123456", "1", "ratio = 0.1235"},
      {"n", "123456", "", "n = 1.235e+05"},
      {"z", "{\"re\": 1, \"im\": 2}", "V", "z = 1 + 2i"},
      {"v", "[1, 2, 3, 4]", "mL", "v = [1, 2, 3, 4] mL"},
      {"v", "[1, 2, 3, 4, 5]", "", "v = [1, 2, 3, 4, ...]"},
      {"stable", "true", "", "stable = yes"},
      {"c", "\"normal\"", "mmHg", "c = normal"},
      {"e", "\"\"", "", std::nullopt},
      {"big", "1e999", "", std::nullopt},
      {"l", "[1, \"a\"]", "", std::nullopt},
      {"o", "{\"a\": 1}", "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(output_value_line(AnswerValue{c.name, c.unit, "", json_of(c.json)}), c.line);
  }
  std::string many = "[";
  // Builds a list of 401 ones; a list that long gives no line.
  for (int i = 0; i < 401; ++i) many += (i ? ",1" : "1");
  EXPECT_EQ(output_value_line(AnswerValue{"w", "", "", json_of(many + "]")}), std::nullopt);
  EXPECT_EQ(output_value_line(AnswerValue{"s", "", "", Json(std::string(49, 'x'))}), std::nullopt);
}

}  // namespace
}  // namespace qo::figures
