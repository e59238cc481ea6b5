/*
 * Tests the text readers used by the figures. One reads a boolean formula into its variables and
 * the byte span of each occurrence. Another reads an assignment list into each name with the byte
 * span of its value, and a third reads a leading number with an optional unit. The accept and
 * refuse lists fix each format's edges, including length and count limits.
 */
#include "qo/figures/readers.h"

#include <gtest/gtest.h>

namespace qo::figures {
namespace {

TEST(FormulaReader, ReadsTokensAndCollectsVariables) {
  auto r = read_boolean_formula("a & b");
  ASSERT_TRUE(r);
  // variables are sorted and unique, while occurrences keep text order as start byte, end byte
  // past the name, and name: a spans 0 to 1 and b spans 4 to 5.
  EXPECT_EQ(r->variables, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(r->occurrences, (std::vector<VariableOccurrence>{{0, 1, "a"}, {4, 5, "b"}}));

  r = read_boolean_formula("b or a or b");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->variables, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(r->occurrences.size(), 3u);

  r = read_boolean_formula("P and p");
  ASSERT_TRUE(r);
  // Names are case-sensitive, so P and p are two variables.
  EXPECT_EQ(r->variables, (std::vector<std::string>{"P", "p"}));
  // Byte offsets past a multi-byte operator.
  r = read_boolean_formula("x1 \xE2\x8A\x95 x2 \xE2\x86\x92 \xC2\xACx3");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->variables, (std::vector<std::string>{"x1", "x2", "x3"}));
  // x2 starts at byte 7: x1 and a space take three bytes, the operator three more, then one space.
  EXPECT_EQ(r->occurrences[1], (VariableOccurrence{7, 9, "x2"}));
}

TEST(FormulaReader, AcceptsAndRefuses) {
  const char* formulas[] = {"a <=> b", "a <-> b", "a & 1", "p AND q", "a and", "and a b", "((a -> b",
                            "a => b", "~a | !b ^ c", "T xor F", "a\vand b"};
  for (const char* f : formulas) EXPECT_TRUE(read_boolean_formula(f)) << f;
  const char* not_formulas[] = {"a",       "true or false", "a = b",  "a <= b", "a & 10", "a & 1.0", "a & 2",
                                "a, b & c", "a - b",        "\xC3\xA9 and b",
                                "a and b and c and d and e and f and g"};
  // The refused texts include a lone variable, constants with no variable, numbers other than 0
  // and 1, and seven variables.
  for (const char* f : not_formulas) EXPECT_FALSE(read_boolean_formula(f)) << f;
  std::string long_text = "a and b";
  long_text += std::string(394, ' ');
  EXPECT_EQ(long_text.size(), 401u);
  // 401 bytes are refused while the first 400 of the same text are read, so 400 is the limit.
  EXPECT_FALSE(read_boolean_formula(long_text));
  EXPECT_TRUE(read_boolean_formula(long_text.substr(0, 400)));
}

TEST(AssignmentReader, EntriesWithValueOffsets) {
  auto r = read_assignment_list("a=1, b=0");
  ASSERT_TRUE(r);
  // In "a=1, b=0" the value 1 sits at bytes 2 to 3 and 0 at bytes 7 to 8.
  EXPECT_EQ(*r, (std::vector<AssignmentEntry>{{"a", 2, 3}, {"b", 7, 8}}));
  EXPECT_EQ(read_assignment_list("a: True; b = F")->size(), 2u);
  EXPECT_EQ(read_assignment_list("a=1 b=0")->size(), 2u);
  EXPECT_EQ(read_assignment_list("a=1_b=0")->size(), 2u);
  // Refused are duplicate names, values that are not boolean, empty or separator-only text, a name
  // after its value, and seven entries.
  for (const char* bad : {"a=1, a=0", "a=yes", "a=1-b=0", "", " ,; ", "1=a", "a 1", "a=\v1",
                          "a=1,b=1,c=1,d=1,e=1,f=1,g=1"})
    EXPECT_FALSE(read_assignment_list(bad)) << bad;
}

TEST(NumberAndUnitReader, Cases) {
  struct Case {
    const char* text;
    std::optional<double> value;
    const char* unit;
  } cases[] = {
      {"\xE2\x88\x92" "3.5e2 mmHg", -350, "mmHg"}, {"5kg", 5, "kg"},  {"5e", 5, "e"},
      {" 7 ", 7, ""},                              {"+.5", 0.5, ""},  {"1.2e308 kg", 1.2e308, "kg"},
      {"2 * x", std::nullopt, ""},                 {".", std::nullopt, ""}, {"1.2.3", std::nullopt, ""},
      {"1e999", std::nullopt, ""},                 {"kg", std::nullopt, ""}, {"3 (a)", std::nullopt, ""},
      {"-2e-3 L/min", -0.002, "L/min"},
  };
  // A trailing word is read as the unit, so 5e gives 5 with unit e. 1e999 overflows and is refused
  // while 1.2e308 is kept. Any other text after the number, such as * x or (a), refuses the whole
  // input.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto r = read_number_and_unit(c.text);
    ASSERT_EQ(r.has_value(), c.value.has_value());
    if (!r) continue;
    EXPECT_EQ(r->value, *c.value);
    EXPECT_EQ(r->unit, c.unit);
  }
}

}  // namespace
}  // namespace qo::figures
