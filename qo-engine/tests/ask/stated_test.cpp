/*
 * Tests the readers for stated values: the unit joined after a number, that unit's conversion
 * factor, lists written as text, and the closeness check used to compare values.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "qo/ask/stated.h"

namespace qo::ask {
namespace {

// The unit text and token count read after the first number of the text.
std::string unit_after(const char* text) {
  const Tokens t = tokenize_question(text);
  // Only the first Number token is examined, because the loop returns on it; "no number" comes
  // back when there is none.
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i].kind != Number) continue;
    const auto r = join_tokens(t, t.size(), i);
    return r ? r->unit_text + "/" + std::to_string(r->unit_tokens) : "none";
  }
  return "no number";
}

TEST(AskStated, UnitAfterNumber) {
  struct Case {
    const char* text;
    const char* unit;
  } cases[] = {
      {"47 mmHg", "mmHg/1"},
      {"5 mL/min", "mL/min/3"},
      {"5 mL / min", "mL/1"},
      {"150%", "%/1"},
      {"25 degC", "degC/1"},
      {"1000 kg/m^3 next", "kg/m^3/5"},
      {"3 (kg)", "none"},
      {"3 apples", "none"},
      {"3", "none"},
      {"2 m^2, 4", "m^2/3"},
  };
  // A spaced slash ends the unit, so "5 mL / min" keeps only mL while "5 mL/min" joins three
  // tokens. A comma also ends it, as "m^2, 4" shows.
  for (const Case& c : cases) EXPECT_EQ(unit_after(c.text), c.unit) << c.text;
}

TEST(AskStated, UnitTermsAreSi) {
  const Tokens t = tokenize_question("760 mmHg");
  const auto r = join_tokens(t, t.size(), 0);
  ASSERT_TRUE(r);
  // The factor converts one unit to SI, so 760 times the mmHg factor must land within 1e-3 of
  // 101325.0144.
  EXPECT_NEAR(r->terms.factor * 760, 101325.0144, 1e-3);
}

TEST(AskStated, ListsWrittenAsText) {
  struct Case {
    const char* text;
    const char* list;  // compact JSON, or "none"
  } cases[] = {
      {"[2, 3, 6]", "[2,3,6]"},
      {" (2, 3.50) ", "[2,3.50]"},
      {"[1, 2,]", "[1,2]"},
      {"[1 2]", "none"},
      {"3", "none"},
      {"[[[[1]]]]", "none"},
      {"[[[1]]]", "[[[1]]]"},
      {"[1, infinity]", "none"},
      {"[1e999, 3, 6]", "none"},
      {"[1e999, 3, 6,]", "none"},
      {"[]", "[]"},
      {"[1,[2,3]]", "[1,[2,3]]"},
      {"[\"a\"]", "none"},
  };
  for (const Case& c : cases) {
    const auto got = read_number_text(c.text);
    EXPECT_EQ(got ? to_json_text(*got) : "none", c.list) << c.text;
  }
  std::string big = "[";
  for (int i = 0; i < 2001; ++i) big += i ? ",1" : "1";
  // A list of 2001 ones is refused, both with and without a trailing comma.
  EXPECT_FALSE(read_number_text(big + "]"));
  EXPECT_FALSE(read_number_text(big + ",]")) << "the lenient reader stops at 2001 elements too";
}

TEST(AskStated, Closeness) {
  auto num = [](const char* t) { return Json::number(t); };
  // These pairs place the relative tolerance between 1e-10 and 1e-8. Zero matches a subnormal, an
  // infinity never matches itself, and lists match only lists of the same length.
  EXPECT_TRUE(values_close(num("1"), num("1.0000000001")));
  EXPECT_FALSE(values_close(num("1"), num("1.00000001")));
  EXPECT_TRUE(values_close(num("0"), num("1e-310")));
  EXPECT_FALSE(values_close(num("1e999"), num("1e999")));
  EXPECT_FALSE(values_close(*read_number_text("[1, 2]"), *read_number_text("[1]")));
  EXPECT_TRUE(values_close(*read_number_text("[]"), *read_number_text("[]")));
  EXPECT_FALSE(values_close(num("1"), *read_number_text("[1]")));
}

}  // namespace
}  // namespace qo::ask
