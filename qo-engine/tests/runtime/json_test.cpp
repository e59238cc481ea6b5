/*
 * Tests the JSON reader and writer: numbers kept as their exact source text, objects that keep
 * insertion order, string escapes and UTF-8 checks, errors located by line and character column, a
 * nesting limit, and written text that reads back equal. parse_ok from the shared support header
 * serves where a parse must succeed, and parse_err where it must fail.
 */
#include "qo/runtime/json.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

using qo::Json;
using qo::JsonError;
using qo::parse_json;

namespace {

using qo::test_support::parse_ok;

// A success is recorded as a test failure and yields a default JsonError, so later checks on it
// fail rather than crash.
JsonError parse_err(std::string_view text) {
  auto r = parse_json(text);
  if (std::holds_alternative<Json>(r)) {
    ADD_FAILURE() << "parse succeeded unexpectedly for " << text;
    return {};
  }
  return std::get<JsonError>(r);
}

}  // namespace

TEST(Json, NumberTextsRoundTripExactly) {
  // Numbers are not normalized: "1.50" keeps its zero, "-0" its sign, and "1e999" is not turned
  // into infinity.
  for (const char* text : {"1.50", "-0", "1e999", "12345678901234567890", "0.1e-400", "3E+5", "-12.0"}) {
    Json j = parse_ok(text);
    ASSERT_TRUE(j.is_number()) << text;
    EXPECT_EQ(j.number_text(), text);
    EXPECT_EQ(qo::to_json_text(j), text);
  }
  Json arr = parse_ok("[1.50, -0 ,1e999]");
  // The writer drops the blanks between elements but keeps each number's text.
  EXPECT_EQ(qo::to_json_text(arr), "[1.50,-0,1e999]");
}

TEST(Json, InvalidNumbersAreRefused) {
  for (const char* text : {"01", "1.", ".5", "+1", "1e", "1e+", "-", "0x10", "NaN", "Infinity", "1.5.2"}) {
    auto r = parse_json(text);
    EXPECT_TRUE(std::holds_alternative<JsonError>(r)) << text;
  }
}

TEST(Json, ObjectsKeepOrderAndReplaceInPlace) {
  Json o = parse_ok(R"({"b": 1, "a": 2, "c": 3})");
  ASSERT_TRUE(o.is_object());
  ASSERT_EQ(o.members().size(), 3u);
  EXPECT_EQ(o.members()[0].first, "b");
  EXPECT_EQ(o.members()[1].first, "a");
  // Setting an existing key replaces its value where it stands; a new key is appended at the end.
  o.set("a", Json("x"));
  o.set("d", Json(true));
  EXPECT_EQ(qo::to_json_text(o), R"({"b":1,"a":"x","c":3,"d":true})");
  // A repeated key in the text replaces the earlier value where it stood.
  Json dup = parse_ok(R"({"k": 1, "m": 2, "k": 3})");
  EXPECT_EQ(qo::to_json_text(dup), R"({"k":3,"m":2})");
  EXPECT_EQ(dup.get("k")->number_text(), "3");
  EXPECT_EQ(dup.get("zz"), nullptr);
}

TEST(Json, StringsDecodeEscapesAndSurrogatePairs) {
  Json s = parse_ok(R"("a\"b\\c\/d\n\u00e9\ud83d\ude00")");
  ASSERT_TRUE(s.is_string());
  EXPECT_EQ(s.as_string(), "a\"b\\c/d\n\xc3\xa9\xf0\x9f\x98\x80");
  Json raw = parse_ok("\"\xe2\x82\xac\"");  // euro sign as raw UTF-8
  EXPECT_EQ(raw.as_string(), "\xe2\x82\xac");
}

TEST(Json, InvalidUtf8AndLoneSurrogatesAreRefused) {
  // Refused: a byte that never starts UTF-8, a cut-off sequence, an overlong form, an encoded
  // surrogate, a code point above U+10FFFF, and escaped surrogates that are lone or not followed
  // by their pair.
  for (std::string text : {std::string("\"\xff\""), std::string("\"\xc3\""), std::string("\"\xc0\xaf\""),
                           std::string("\"\xed\xa0\x80\""), std::string("\"\xf4\x90\x80\x80\""),
                           std::string(R"("\ud800")"), std::string(R"("\udc00")"),
                           std::string(R"("\ud800\u0041")"), std::string(R"("\ud800x")")}) {
    auto r = parse_json(text);
    EXPECT_TRUE(std::holds_alternative<JsonError>(r)) << text;
  }
}

TEST(Json, ControlCharactersInStringsAreRefused) {
  EXPECT_TRUE(std::holds_alternative<JsonError>(parse_json("\"a\tb\"")));
  EXPECT_TRUE(std::holds_alternative<JsonError>(parse_json("\"a\nb\"")));
}

TEST(Json, ErrorsCarryLineAndColumn) {
  JsonError e = parse_err("{\n  \"a\": 1,\n  \"b\": tru\n}");
  EXPECT_EQ(e.line, 3u);
  EXPECT_EQ(e.column, 8u);
  EXPECT_EQ(e.text(), e.description + " at line 3 column 8");
  // Columns count characters: the é before the error is one column.
  JsonError u = parse_err("[\"\xc3\xa9\", x]");
  EXPECT_EQ(u.line, 1u);
  EXPECT_EQ(u.column, 7u);
  // Text after a complete value is an error, reported at column 4 where the x stands.
  JsonError trailing = parse_err("{} x");
  EXPECT_EQ(trailing.column, 4u);
  // At end of input the column is one past the last character: "[1, 2" has five, so column 6.
  JsonError eof = parse_err("[1, 2");
  EXPECT_EQ(eof.line, 1u);
  EXPECT_EQ(eof.column, 6u);
  EXPECT_FALSE(parse_err("").description.empty());
}

TEST(Json, BlanksAroundTheValueAreAllowed) {
  EXPECT_EQ(qo::to_json_text(parse_ok(" \t\r\n[ ] \n")), "[]");
  // Other white space is not JSON white space.
  EXPECT_TRUE(std::holds_alternative<JsonError>(parse_json("\v1")));
}

TEST(Json, TooDeepNestingIsRefusedWithAMessage) {
  // Exactly kJsonMaxDepth nested arrays still parse.
  std::string ok(qo::kJsonMaxDepth, '[');
  ok += std::string(qo::kJsonMaxDepth, ']');
  EXPECT_TRUE(std::holds_alternative<Json>(parse_json(ok)));

  std::string deep(100000, '[');
  JsonError e = parse_err(deep);
  EXPECT_EQ(e.description, "nesting too deep");
  std::string objects;
  // The unfinished objects must report nesting, not the missing end, so depth is checked before
  // the input runs out.
  for (int i = 0; i < 1000; ++i) objects += "{\"a\":";
  EXPECT_EQ(parse_err(objects).description, "nesting too deep");
}

TEST(Json, WriterEscapesControlCharactersOnly) {
  std::string s;
  // The length 16 keeps the trailing NUL in the string; only bytes below 0x20 are escaped, with
  // short forms where JSON has them, while 0x7f, "/" and UTF-8 pass through unchanged.
  qo::write_json_string(s, std::string("q\"b\\\b\t\n\f\r\x01\x1f\x7f/\xc3\xa9\0", 16));
  EXPECT_EQ(s, "\"q\\\"b\\\\\\b\\t\\n\\f\\r\\u0001\\u001f\x7f/\xc3\xa9\\u0000\"");
}

TEST(Json, WrittenTextReadsBackEqual) {
  const char* text = R"({"key":"hp_x","inputs":{"a":"1 kPa","b":[1,2.50,{"c":null}]},"target":null,"t":true})";
  Json j = parse_ok(text);
  EXPECT_EQ(qo::to_json_text(j), text);
  // Reading the written text back gives a value equal to the original.
  EXPECT_EQ(parse_ok(qo::to_json_text(j)), j);
}

TEST(Json, NumberTextPredicate) {
  // The whole text must be one number, so a trailing blank or empty text fails.
  EXPECT_TRUE(qo::is_json_number_text("-0.5e-3"));
  EXPECT_FALSE(qo::is_json_number_text("1 "));
  EXPECT_FALSE(qo::is_json_number_text(""));
}
