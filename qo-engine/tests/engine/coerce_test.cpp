/*
 * Tests how declared pack inputs turn raw values into typed inputs. It covers the float reader and
 * white-space trimmer, coerce_input for each declared type, and the helpers that read numbers,
 * split list text, spot whole numbers and display values. Each coerce case gives a declaration, a
 * raw value, and the expected typed result or message, and run_cases compares both parts. Messages
 * start with the input's symbol and show refused values in a Python-like repr such as None, True
 * or quoted text.
 */
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "qo/engine/coerce.h"
#include "qo/runtime/typed_input.h"
#include "test_support.h"

namespace {

using qo::parse_float_text;

struct FloatTextCase {
  const char* text;
  std::optional<double> expected;
};

TEST(ParseFloatText, ReadsNumbersLikePythonFloat) {
  const double inf = std::numeric_limits<double>::infinity();
  // Underscores are allowed only singly between digits, so 1__0, _1, 1_ and 1_.5 fail. Surrounding
  // Unicode blanks are trimmed, 1e400 overflows to infinity, and 1e-400 underflows to zero.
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
    // Presence is compared first, and the value only when one was read. A NaN would never compare
    // equal here, which is why NaN is tested on its own below.
    const std::optional<double> got = parse_float_text(c.text);
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (got) {
      EXPECT_EQ(*got, *c.expected);
    }
  }
}

TEST(ParseFloatText, NanIgnoresSignAndNegativeZeroKeepsIt) {
  // Every nan spelling loses its sign, while -0 keeps its sign bit and still equals 0.0.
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
  // Trimming touches both ends and leaves inner blanks. The last call shows that a string of white
  // space alone becomes empty.
  EXPECT_EQ(qo::trim_unicode_white_space("\t a b \xE2\x80\xA8"), "a b");
  EXPECT_EQ(qo::trim_unicode_white_space(" \xE2\x80\x8B "), "\xE2\x80\x8B");  // zero-width space is not White_Space
  EXPECT_EQ(qo::trim_unicode_white_space("\xC2\x85\xE1\x9A\x80"), "");
}

// ---- coerce_input -------------------------------------------------------------------

using qo::CoerceResult;
using qo::InputValue;
using qo::Json;
using qo::PackInput;
using qo::TypedInput;

using qo::test_support::floating;
using qo::test_support::integer;
using qo::test_support::json;
using qo::test_support::text;
// Wraps the parsed JSON as an input value. std::get throws std::bad_variant_access if parse_json
// returned its other alternative, so t must be valid JSON.
InputValue raw_json(const char* t) { return InputValue::json(std::get<Json>(qo::parse_json(t))); }

// Sets only symbol and type, so bounds and choices keep their defaults for each test to adjust.
PackInput declared(const char* symbol, const char* type) {
  PackInput in;
  in.symbol = symbol;
  in.type = type;
  return in;
}

// One coercion and what it must give: a typed input, a message, or neither
// (a refusal without message).
struct CoerceCase {
  const char* name;
  PackInput input;
  InputValue value;
  std::optional<TypedInput> typed;
  std::optional<std::string> message;
};

void run_cases(const std::vector<CoerceCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both parts are compared, so a case that expects neither checks that coerce_input refuses
    // without a message.
    const CoerceResult r = qo::coerce_input(c.input, c.value);
    EXPECT_EQ(r.value, c.typed);
    EXPECT_EQ(r.message, c.message);
  }
}

// Empty optionals, named so that the case tables read as no typed value and no message.
std::optional<TypedInput> none;
std::optional<std::string> no_message;

TEST(CoerceInput, UnknownTypes) {
  // The type string is matched exactly. "number" is not a coercible type, an empty type is
  // reported as '', and a capitalised Integer is unknown.
  run_cases({
      {"number is not coerced", declared("x", "number"), integer(1), none, "x: unknown input type 'number'"},
      {"empty type", declared("x", ""), integer(1), none, "x: unknown input type ''"},
      {"case matters", declared("x", "Integer"), integer(1), none, "x: unknown input type 'Integer'"},
  });
}

TEST(CoerceInput, Text) {
  PackInput five = declared("name", "text");
  five.min_length = 5;
  PackInput two = declared("name", "text");
  two.max_length = 2;
  // Text keeps its blanks. Bounds count characters, so two two-byte characters pass a limit of 2.
  // A JSON string skips the length bounds, and any non-text value is refused with its repr.
  run_cases({
      {"kept with its blanks", declared("name", "text"), text("  padded  "), TypedInput::text("  padded  "), no_message},
      {"too short", five, text("abc"), none, "name: needs at least 5 entries, got 3"},
      {"characters, not bytes", two, text("\xC3\xA9\xC3\xA9"), TypedInput::text("\xC3\xA9\xC3\xA9"), no_message},
      {"too long", two, text("abc"), none, "name: allows at most 2 entries, got 3"},
      {"a JSON string takes no bounds", five, raw_json(R"("ab")"), TypedInput::text("ab"), no_message},
      {"an integer", declared("name", "text"), integer(5), none, "name: expected text, got 5"},
      {"a float", declared("name", "text"), floating(2.5), none, "name: expected text, got 2.5"},
      {"a list", declared("name", "text"), json(R"([1, "a"])"), none, "name: expected text, got [1, 'a']"},
  });
}

TEST(CoerceInput, Boolean) {
  const PackInput b = declared("flag", "boolean");
  // Text is trimmed and matched regardless of case, and the integers 0 and 1 count. "on", a float
  // 1.0 and null are refused.
  run_cases({
      {"Yes", b, text(" Yes "), TypedInput::boolean(true), no_message},
      {"FALSE", b, text("FALSE"), TypedInput::boolean(false), no_message},
      {"JSON true", b, json("true"), TypedInput::boolean(true), no_message},
      {"integer 1", b, integer(1), TypedInput::boolean(true), no_message},
      {"integer 0", b, integer(0), TypedInput::boolean(false), no_message},
      {"on", b, text("on"), none, "flag: expected true or false, got 'on'"},
      {"float 1.0", b, floating(1.0), none, "flag: expected true or false, got 1.0"},
      {"null", b, json("null"), none, "flag: expected true or false, got None"},
  });
}

TEST(CoerceInput, Choice) {
  PackInput sex = declared("sex", "choice");
  sex.choices = {"female", "male"};
  PackInput mixed = declared("mode", "choice");
  mixed.choices = {"Fast", " slow"};
  // The given text is trimmed and lowercased, matched against the lowercased choices, and returned
  // in the declared spelling. Choices are not trimmed, so " slow" never matches and the message
  // shows a double space after the comma.
  run_cases({
      {"trimmed and lowercased", sex, text(" Male"), TypedInput::text("male"), no_message},
      {"declared spelling", mixed, text("FAST"), TypedInput::text("Fast"), no_message},
      {"choices are not trimmed", mixed, text("slow"), none, "mode: one of Fast,  slow; got 'slow'"},
      {"no match", sex, text("x"), none, "sex: one of female, male; got 'x'"},
      {"a number", sex, integer(1), none, "sex: one of female, male; got 1"},
      {"no choices", declared("sex", "choice"), text("x"), none, "sex: one of ; got 'x'"},
      {"non-ASCII lower case", [] {
         PackInput in = declared("c", "choice");
         in.choices = {"\xC3\x89t\xC3\xA9"};  // Été
         return in;
       }(), text("\xC3\xA9T\xC3\x89"), TypedInput::text("\xC3\x89t\xC3\xA9"), no_message},
  });
}

TEST(CoerceInput, Integer) {
  PackInput z = declared("z", "integer");
  z.min = qo::InputBound{-3, "-3"};
  z.max = qo::InputBound{3, "3"};
  const PackInput n = declared("n", "integer");
  // Whole-number text may carry a sign, commas and underscores, and a comma is never a decimal
  // point, so 1,5 gives 15. Floats pass only while whole and no larger than 2^53: 9007199254740992
  // passes, while the next double, 9007199254740994, fails. A value outside the bounds is shown
  // with six significant digits, so 1234567 becomes 1.23457e+06.
  run_cases({
      {"integer", z, integer(2), TypedInput::integer(2), no_message},
      {"text 2.0", z, text("2.0"), TypedInput::integer(2), no_message},
      {"minus sign", z, text("\xE2\x88\x92" "3"), TypedInput::integer(-3), no_message},
      {"plus sign", z, text(" +3 "), TypedInput::integer(3), no_message},
      {"thousands", n, text("1,000"), TypedInput::integer(1000), no_message},
      {"underscores", n, text("1_000"), TypedInput::integer(1000), no_message},
      {"comma is not a decimal point", n, text("1,5"), TypedInput::integer(15), no_message},
      {"JSON whole number", n, raw_json("12"), TypedInput::integer(12), no_message},
      {"float 3.0", n, floating(3.0), TypedInput::integer(3), no_message},
      {"2^53 passes", n, floating(9007199254740992.0), TypedInput::integer(9007199254740992), no_message},
      {"2.5", z, text("2.5"), none, "z: expected a whole number written exactly, got '2.5'"},
      {"1e20", n, floating(1e20), none, "n: expected a whole number written exactly, got 1e+20"},
      {"beyond 2^53", n, floating(9007199254740994.0), none,
       "n: expected a whole number written exactly, got 9007199254740994.0"},
      {"twenty digits", n, text("12345678901234567890"), none,
       "n: expected a whole number written exactly, got '12345678901234567890'"},
      {"JSON boolean", n, json("true"), none, "n: expected a whole number, got True"},
      {"a word", n, text("two"), none, "n: 'two' is not a number"},
      {"infinite", n, text("inf"), none, "n: 'inf' is not a finite number"},
      {"above the maximum", z, integer(4), none, "z: must be at most 3, got 4"},
      {"far above, six digits shown", z, integer(1234567), none, "z: must be at most 3, got 1.23457e+06"},
      {"below the minimum", z, text("-4"), none, "z: must be at least -3, got -4"},
  });
}

TEST(CoerceInput, Vector) {
  PackInput r = declared("R", "vector");
  r.min_length = 1;
  r.max_length = 3;
  const auto vec = [](std::vector<double> v) { return TypedInput::vector(std::move(v)); };
  // Text splits at brackets, commas, semicolons and blanks, so "1 000" is two items. JSON list
  // items may be numeric strings, and a JSON object gives its keys. Length bounds count items. A
  // lone number or boolean has no vector reading and is refused without a message.
  run_cases({
      {"brackets, commas and semicolons", r, text("[1, 2; 3]"), vec({1, 2, 3}), no_message},
      {"blanks split", r, text("1 000"), vec({1, 0}), no_message},
      {"JSON list", r, json(R"([1, 2.5, "3"])"), vec({1, 2.5, 3}), no_message},
      {"JSON object keys", r, json(R"({"4": 0, "5": 1})"), vec({4, 5}), no_message},
      {"empty text", r, text(""), none, "R: needs at least 1 entries, got 0"},
      {"too many", r, text("1 2 3 4"), none, "R: allows at most 3 entries, got 4"},
      {"not a number", r, text("abc"), none, "R: 'abc' is not a number"},
      {"boolean item", r, json("[true]"), none, "R: expected a number, got True"},
      {"null item", r, json("[null]"), none, "R: None is not a number"},
      {"nested list", r, json("[[1]]"), none, "R: [1] is not a number"},
      {"item beyond the float range", r, json("[1e400]"), none, "R: nan is not a finite number"},
      {"a single number has no reading", r, integer(1), none, no_message},
      {"a JSON boolean has no reading", r, json("true"), none, no_message},
  });
}

TEST(CoerceInput, Matrix) {
  const PackInput m = declared("M", "matrix");
  const auto mat = [](TypedInput::Matrix v) { return TypedInput::matrix(std::move(v)); };
  const char* rect = "M: expected a rectangular matrix (rows of equal length)";
  // Rows split at semicolons and entries at commas or blanks, with or without nested brackets.
  // Empty rows are dropped, and a row given as text is read one character per entry, so "12" gives
  // 1, 2. Ragged or empty input fails the rectangle check, and single brackets leave "[1" as an
  // unreadable entry.
  run_cases({
      {"semicolons", m, text("1 2; 3 4"), mat({{1, 2}, {3, 4}}), no_message},
      {"commas", m, text("1,2;3,4"), mat({{1, 2}, {3, 4}}), no_message},
      {"nested brackets", m, text(" [[1, 2], [3, 4]] "), mat({{1, 2}, {3, 4}}), no_message},
      {"nested brackets without comma", m, text("[[1 2] [3 4]]"), mat({{1, 2}, {3, 4}}), no_message},
      {"blank rows dropped", m, text("1 2;;3 4;"), mat({{1, 2}, {3, 4}}), no_message},
      {"JSON rows", m, json("[[1, 2], [3, 4]]"), mat({{1, 2}, {3, 4}}), no_message},
      {"rows given as texts", m, json(R"(["12", "34"])"), mat({{1, 2}, {3, 4}}), no_message},
      {"ragged", m, text("1 2; 3"), none, rect},
      {"empty list", m, json("[]"), none, rect},
      {"empty first row", m, json("[[]]"), none, rect},
      {"single brackets", m, text("[1 2; 3 4]"), none, "M: '[1' is not a number"},
      {"a row that is a number", m, json("[1, 2]"), none, no_message},
      {"not a list", m, floating(1.5), none, no_message},
  });
}

TEST(CoerceInput, Edges) {
  PackInput g = declared("G", "edges");
  g.max_length = 2;
  const PackInput e = declared("G", "edges");
  const auto edges = [](TypedInput::Edges v) { return TypedInput::edges(std::move(v)); };
  const char* weights = "G: give a weight for every edge or for none";
  // A JSON edge is [u, v] or [u, v, weight]. Names are trimmed, numbers become names, and a
  // two-character string is read as a pair. Weights must be given for all edges or for none, and
  // max_length counts edges.
  run_cases({
      {"JSON weighted", e, json(R"([["A", "B", 1], ["B", "C", "2.5"]])"),
       edges({{"A", "B", 1.0}, {"B", "C", 2.5}}), no_message},
      {"JSON unweighted, names trimmed", e, json(R"([[" A ", "B"]])"), edges({{"A", "B", std::nullopt}}), no_message},
      {"JSON numbers as names", e, json(R"([[1, 2]])"), edges({{"1", "2", std::nullopt}}), no_message},
      {"texts as rows", e, json(R"(["AB"])"), edges({{"A", "B", std::nullopt}}), no_message},
      {"JSON mixed weights", e, json(R"([["A", "B", 1], ["B", "C"]])"), none, weights},
      {"JSON wrong length", e, json(R"([["A"]])"), none, "G: each edge is (u, v) or (u, v, weight); got ['A']"},
      {"JSON blank name", e, json(R"([["A", " "]])"), none, "G: an edge needs two node names; got ['A', ' ']"},
      {"JSON bad weight", e, json(R"([["A", "B", "x"]])"), none, "G: 'x' is not a number"},
      {"too many", g, json(R"([["A", "B"], ["B", "C"], ["C", "D"]])"), none, "G: allows at most 2 entries, got 3"},
      {"not a list", e, integer(3), none, no_message},
  });
}

TEST(CoerceInput, EdgesWrittenAsText) {
  PackInput one = declared("G", "edges");
  one.min_length = 1;
  const PackInput e = declared("G", "edges");
  const auto edges = [](TypedInput::Edges v) { return TypedInput::edges(std::move(v)); };
  // Pieces are split at commas or semicolons, and empty ones are skipped. Each piece is u-v or u v
  // with an optional numeric weight, and the dash may be an en dash or carry blanks. A chain, a
  // lone node or a word weight cannot be read, while an unparsable numeric-looking weight gets the
  // not-a-number message.
  run_cases({
      {"dash form with weights", e, text("A-B 4, B-C 2.5"), edges({{"A", "B", 4.0}, {"B", "C", 2.5}}), no_message},
      {"blank form without weights", e, text("A B; B C"), edges({{"A", "B", std::nullopt}, {"B", "C", std::nullopt}}),
       no_message},
      {"en dash and blanks", e, text(" A \xE2\x80\x93 B "), edges({{"A", "B", std::nullopt}}), no_message},
      {"minus-sign weight", e, text("A-B \xE2\x88\x92" "2"), edges({{"A", "B", -2.0}}), no_message},
      {"exponent weight", e, text("A B 1e3"), edges({{"A", "B", 1000.0}}), no_message},
      {"empty pieces skipped", e, text("A-B,, ;B-C"), edges({{"A", "B", std::nullopt}, {"B", "C", std::nullopt}}),
       no_message},
      {"mixed weights", e, text("A-B 4; B-C"), none, "G: give a weight for every edge or for none"},
      {"one node", e, text("A"), none, "G: cannot read the edge 'A'; write 'A-B 4' or 'A B 4'"},
      {"chain", e, text("A-B-C"), none, "G: cannot read the edge 'A-B-C'; write 'A-B 4' or 'A B 4'"},
      {"word weight", e, text("A B heavy"), none, "G: cannot read the edge 'A B heavy'; write 'A-B 4' or 'A B 4'"},
      {"weight that is no number", e, text("A-B 1.2.3"), none, "G: '1.2.3' is not a number"},
      {"empty text", one, text("  "), none, "G: needs at least 1 entries, got 0"},
  });
}

// ---- Helpers and display forms ----------------------------------------------------------

TEST(InputNumber, ReadsEveryKindOfValue) {
  struct Case {
    const char* name;
    InputValue value;
    std::optional<double> number;
    const char* message;
  } cases[] = {
      {"integer", integer(-7), -7.0, ""},
      {"float", floating(0.5), 0.5, ""},
      {"text with minus sign and thousands", text("\xE2\x88\x92" "1,000.5"), -1000.5, ""},
      {"JSON string", raw_json(R"(" 2 ")"), 2.0, ""},
      {"JSON number", raw_json("2.50"), 2.5, ""},
      {"JSON number beyond range", raw_json("1e400"), std::nullopt, "x: nan is not a number"},
      {"JSON boolean", json("false"), std::nullopt, "x: expected a number, got False"},
      {"JSON object", json(R"({"a": [1]})"), std::nullopt, "x: {'a': [1]} is not a number"},
      {"text", text("1 2"), std::nullopt, "x: '1 2' is not a number"},
      {"text nan", text("nan"), std::nullopt, "x: 'nan' is not a finite number"},
      {"float infinity", floating(-std::numeric_limits<double>::infinity()), std::nullopt,
       "x: -inf is not a finite number"},
  };
  // input_number holds either the number or an error text. A JSON number past the double range
  // reads as "nan is not a number", while text nan and infinities get the not-a-finite-number
  // message.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = qo::input_number(c.value, "x");
    ASSERT_EQ(r.ok(), c.number.has_value());
    if (r.ok()) {
      EXPECT_EQ(*r, *c.number);
    } else {
      EXPECT_EQ(r.error(), c.message);
    }
  }
}

TEST(SplitListText, CutsAtSeparatorsAndBlanks) {
  using V = std::vector<std::string>;
  // Only one outer bracket pair is stripped, so [[1]] yields [1]. Empty pieces are dropped, and
  // Unicode blanks split like ASCII ones.
  EXPECT_EQ(qo::split_list_text("[1, 2; 3]"), (V{"1", "2", "3"}));
  EXPECT_EQ(qo::split_list_text("1,,2"), (V{"1", "2"}));
  EXPECT_EQ(qo::split_list_text(" 1\xE3\x80\x80" "2 "), (V{"1", "2"}));
  EXPECT_EQ(qo::split_list_text("[]"), V{});
  EXPECT_EQ(qo::split_list_text("[[1]]"), (V{"[1]"}));
}

TEST(LooksLikeWholeNumber, AcceptsDigitsWithSeparators) {
  // An optional sign is followed by digits, with commas or underscores between them. 1,5 passes
  // here, matching the integer case above, while decimals, exponents, inner blanks and a leading
  // comma fail.
  for (const char* t : {"12", " -1,000 ", "+1_0", "\xE2\x88\x92" "3", "1,5"}) EXPECT_TRUE(qo::looks_like_whole_number(t)) << t;
  for (const char* t : {"", "-", ",1", "1.0", "1e3", "--1", "1 000"}) EXPECT_FALSE(qo::looks_like_whole_number(t)) << t;
}

TEST(InputValueDisplay, TextFormsAndReprs) {
  // input_value_text gives text unquoted. The repr uses double quotes when the text holds a single
  // quote and escapes a tab. It keeps .0 on whole floats, writes 1e16 with an exponent, and shows
  // JSON null and true as None and True.
  EXPECT_EQ(qo::input_value_text(text("a'b")), "a'b");
  EXPECT_EQ(qo::input_value_repr(text("a'b")), "\"a'b\"");
  EXPECT_EQ(qo::input_value_repr(text("tab\there")), "'tab\\there'");
  EXPECT_EQ(qo::input_value_repr(integer(-12)), "-12");
  EXPECT_EQ(qo::input_value_repr(floating(1e16)), "1e+16");
  EXPECT_EQ(qo::input_value_repr(floating(3.0)), "3.0");
  EXPECT_EQ(qo::input_value_repr(json(R"([1, 2.5, "a", null, true])")), "[1, 2.5, 'a', None, True]");
  EXPECT_EQ(qo::input_list_repr({text("A"), integer(1), json("null")}), "['A', 1, None]");
  EXPECT_EQ(qo::input_list_repr({}), "[]");
}

}  // namespace
