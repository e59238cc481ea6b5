/*
 * Tests tokenize_question and the helpers built on it. The tokenizer splits a question into word,
 * number, list and punctuation tokens, each carrying text, lowercase text, numeric value and a
 * spacing flag. The helpers cover request-phrase trimming, word normalization, content words and
 * stop words.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qo/ask/tokens.h"

namespace qo::ask {
namespace {

// "kind:text" per token, e.g. "N:-3 W:kg".
std::string shape(const Tokens& tokens) {
  std::string out;
  for (const Token& t : tokens) {
    if (!out.empty()) out += ' ';
    // The letter is picked by the kind's numeric value, so this string must follow the order of
    // the kind enumeration.
    out += "WNLP"[t.kind];
    out += ':';
    out += t.text;
  }
  return out;
}

TEST(AskTokens, KindsAndBoundaries) {
  struct Case {
    const char* text;
    const char* tokens;
  } cases[] = {
      {"", ""},
      {"   ", ""},
      {"-3 kg", "N:-3 W:kg"},
      {"5-3", "N:5 P:- N:3"},
      {"x=-2", "W:x P:= N:-2"},
      {"(1, 2.5)", "L:(1, 2.5)"},
      {"(3,4)", "L:(3, 4)"},
      {"(1)", "P:( N:1 P:)"},
      {"(1 2, 3)", "P:( N:1 N:2 P:, N:3 P:)"},
      {"(a, b)", "P:( W:a P:, W:b P:)"},
      {"(1, (2, 3))", "P:( N:1 P:, L:(2, 3) P:)"},
      {"[[1,2],[3,4]] m", "L:[[1,2],[3,4]] W:m"},
      {"[1, 2", "P:[ N:1 P:, N:2"},
      {"\xE2\x89\xA4 5", "P:< P:= N:5"},
      {"1.5e-3 s", "N:1.5e-3 W:s"},
      {"2e", "N:2 W:e"},
      {"3e2kg", "N:3 W:e2kg"},
      {"1.2.3", "N:1.2 N:.3"},
      {"37\xC2\xB0" "C", "N:37 P:\xC2\xB0 W:C"},
      {"x-ray can't x-2", "W:x-ray W:can't W:x P:- N:2"},
      {"m\xC2\xB2 _a1", "W:m\xC2\xB2 W:_a1"},
      {"a \xE2\x88\x92" "4 \xE2\x80\x9Cq\xE2\x80\x9D 2\xC3\x97" "3", "W:a N:-4 P:\" W:q P:\" N:2 P:* N:3"},
      {"+.5 and 5.", "N:+.5 W:and N:5 P:."},
      {"\xFF" "a", "P:\xEF\xBF\xBD W:a"},
  };
  // A sign joins a number only where it cannot be a binary minus, so "5-3" splits and "x=-2" does
  // not. Parentheses form a List only with a comma and numbers alone, and are re-spaced; brackets
  // keep their text.
  for (const Case& c : cases) EXPECT_EQ(shape(tokenize_question(c.text)), c.tokens) << c.text;
}

TEST(AskTokens, ValuesLowerAndSpacing) {
  const Tokens t = tokenize_question("FiO2 1E5 37\xC2\xB0 \xCE\xA3\xCE\xA3 \xC4\xB0 1e999 (1,2)");
  ASSERT_EQ(t.size(), 8u);
  EXPECT_EQ(t[0].lower, "fio2");
  EXPECT_TRUE(std::isnan(t[0].value));
  EXPECT_EQ(t[1].lower, "1e5");
  EXPECT_EQ(t[1].value, 1e5);
  // spaced is true when whitespace precedes the token, as it does for 37.
  EXPECT_TRUE(t[2].spaced);
  EXPECT_FALSE(t[3].spaced) << "the degree sign follows the number directly";
  EXPECT_EQ(t[4].lower, "\xCF\x83\xCF\x82") << "final sigma at the end of a word";
  EXPECT_EQ(t[5].lower, "i\xCC\x87") << "full mapping of a dotted capital I";
  EXPECT_TRUE(std::isinf(t[6].value)) << "overflow reads as infinity";
  EXPECT_EQ(t[7].kind, List);
  EXPECT_EQ(t[7].lower, "(1, 2)");
}

TEST(AskTokens, Limits) {
  std::string long_text(2500, 'a');
  const Tokens one = tokenize_question(long_text);
  ASSERT_EQ(one.size(), 1u);
  // A single word is cut to 2000 characters, and 1000 words yield only 400 tokens.
  EXPECT_EQ(one[0].text.size(), 2000u);
  std::string words;
  for (int i = 0; i < 1000; ++i) words += "a ";
  EXPECT_EQ(tokenize_question(words).size(), 400u);
}

TEST(AskTokens, TrimsRequestPhrasesAndClosingMarks) {
  struct Case {
    const char* text;
    std::size_t start, end;
  } cases[] = {
      {"", 0, 0},
      {"Please could you calculate the alveolar gas equation?", 5, 8},
      {"find", 0, 1},
      {"what is the flow ?!", 3, 4},
      {"tell me me the", 3, 4},
      {"gradient.", 0, 1},
  };
  for (const Case& c : cases) {
    // The pair is a start and end token index. In the first case the five request tokens and the
    // closing ? are dropped, leaving [5, 8). "find" and "tell me me the" still keep one token.
    const auto [s, e] = trim_question_tokens(tokenize_question(c.text));
    EXPECT_EQ(s, c.start) << c.text;
    EXPECT_EQ(e, c.end) << c.text;
  }
}

TEST(AskWords, Normalize) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"\xCE\xBC", "mu"}, {"\xC2\xB5", "mu"}, {"\xCE\x94", "delta"}, {"\xCF\x82", "\xCF\x82"},
      {"times", "times"}, {"gas", "gas"},     {"arteries", "artery"}, {"ties", "tie"},
      {"series", "sery"}, {"pass", "pass"},   {"cells", "cell"},      {"virus", "virus"},
      {"basis", "basis"}, {"mass", "mass"},
  };
  // Plurals in -ies become -y in arteries and series but not in ties. Words ending in -ss, -us or
  // -is stay unchanged, and two different byte forms both map to mu.
  for (const Case& c : cases) EXPECT_EQ(normalize_word(c.in), c.out) << c.in;
}

TEST(AskWords, ContentWordsAndWordParts) {
  // Hyphenated words come whole, then as their parts, with stop words dropped. question_word_parts
  // strips apostrophes, and is_stop_word is case-sensitive.
  EXPECT_EQ(content_words("What's the O2-saturation of blood?"),
            (std::vector<std::string>{"o2-saturation", "o2", "saturation", "blood"}));
  EXPECT_EQ(content_words("heart-rate of cells"), (std::vector<std::string>{"heart-rate", "heart", "rate", "cell"}));
  EXPECT_EQ(question_word_parts(tokenize_question("Isn't it anti-clockwise?")),
            (std::vector<std::string>{"isnt", "it", "anti", "clockwise"}));
  EXPECT_TRUE(is_stop_word("what's"));
  EXPECT_FALSE(is_stop_word("What"));
}

}  // namespace
}  // namespace qo::ask
