/*
 * Tests the word-matching helpers: weighting the words around a stated value, scoring them against
 * a word set, greedily pairing rows with columns of a score matrix, and finding head words and the
 * asked clause of a question.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qo/ask/words.h"

namespace qo::ask {
namespace {

std::string context_text(const char* text, std::size_t value_index, std::size_t unit_tokens) {
  const Tokens t = tokenize_question(text);
  std::string out;
  for (const ContextWord& w : context_words(t, t.size(), value_index, unit_tokens)) {
    if (!out.empty()) out += ' ';
    // std::to_string on a float prints six decimals, so the first three characters give one
    // decimal for weights below 10.
    out += w.word + ":" + std::to_string(w.weight).substr(0, 3);
  }
  return out;
}

TEST(AskWords, ContextAroundAValue) {
  struct Case {
    const char* text;
    std::size_t index, units;
    const char* words;
  } cases[] = {
      {"x, PaCO2 = 40 mmHg", 4, 1, "paco2:1.0"},
      // "in" is the first word after the value: taken, and dropped as a stop word.
      {"alveolar oxygen of the blood is 40 mmHg in arteries today", 6, 1, "blood:1.0 oxygen:0.8 alveolar:0.8 artery:0.5 today:0.5"},
      {"pressure and 40 mmHg", 2, 1, ""},
      {"pressure. 40", 2, 0, ""},
      {"a b c d e f g h 40", 8, 0, "h:1.0 g:1.0 f:0.8 e:0.8 d:0.8 c:0.8"},
      {"heart-rate 40", 1, 0, "heart:1.0 rate:1.0"},
  };
  // In the second case, blood, nearest before the value, weighs 1.0, farther words weigh 0.8, and
  // words after the unit weigh 0.5. An "and" or a period before the value leaves no context, and
  // at most six words before it are taken.
  for (const Case& c : cases) EXPECT_EQ(context_text(c.text, c.index, c.units), c.words) << c.text;
}

TEST(AskWords, MatchScoreCountsEachWordOnceWithItsWeight) {
  const std::vector<ContextWord> context = {{"flow", 1.0f}, {"rate", 0.8f}, {"flow", 1.5f}, {"other", 1.0f}};
  const WordSet words = {"flow", "rate"};
  // Each set word counts once, at its first context weight (flow at 1.0, not 1.5), times its
  // factor. The expected sum counts rate's 0.1 factor as 0.5; with no factors it is 1.0 + 0.8.
  EXPECT_FLOAT_EQ(match_score(context, words, {{"flow", 2.0f}, {"rate", 0.1f}}), 1.0f * 2.0f + 0.8f * 0.5f);
  EXPECT_FLOAT_EQ(match_score(context, words, {}), 1.8f);
  EXPECT_EQ(match_score({}, words, {}), 0.0f);
  EXPECT_EQ(match_score(context, {}, {}), 0.0f);
}

TEST(AskWords, GreedyAssignmentWithMargin) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    ScoreMatrix m;
    float margin;
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    std::vector<std::size_t> open_rows, open_columns;
  } cases[] = {
      {{{3.0f, 2.0f}}, 1.5f, {{0, 0}}, {}, {1}},
      {{{2.9f, 2.0f}}, 1.5f, {}, {0}, {0, 1}},
      {{{3.0f, 0.0f}, {3.0f, 0.0f}}, 1.5f, {}, {0, 1}, {0, 1}},
      {{{2.0f, 0.0f}, {0.0f, 2.0f}}, 1.5f, {{0, 0}, {1, 1}}, {}, {}},
      {{{nan, 1.0f}, {5.0f, nan}}, 1.5f, {{1, 0}, {0, 1}}, {}, {}},
      {{{0.0f}}, 1.5f, {}, {0}, {0}},
      {{}, 1.5f, {}, {}, {}},
      {{{4.0f, 1.0f, 0.0f}, {3.0f, 0.0f, 0.0f}}, 1.25f, {{0, 0}}, {1}, {1, 2}},
  };
  for (const Case& c : cases) {
    // A cell pairs only if it is at least margin times its rivals. For example, 3.0 against 2.0 x
    // 1.5 = 3.0 passes and 2.9 fails. Ties, NaN and zero never pair, and 4.0 beats 3.0 x 1.25 =
    // 3.75.
    const Assignment a = assign_greedy(c.m, c.margin);
    EXPECT_EQ(a.pairs, c.pairs);
    EXPECT_EQ(a.open_rows, c.open_rows);
    EXPECT_EQ(a.open_columns, c.open_columns);
  }
}

TEST(AskWords, PhraseWordsAndHeadWords) {
  EXPECT_EQ(phrase_words("Left-ventricle_Stroke work"),
            (std::vector<std::string>{"left", "ventricle", "stroke", "work"}));
  const Tokens t = tokenize_question("the total alveolar oxygen pressure of the blood in lungs at rest");
  const HeadWords h = phrase_head_words(t, t.size(), 0, t.size());
  // The head leaves out "the" and "total", only blood follows "of", the head keeps at most 8
  // words, and the number and % are skipped.
  EXPECT_EQ(h.head, (std::vector<std::string>{"alveolar", "oxygen", "pressure"}));
  EXPECT_EQ(h.of, (std::vector<std::string>{"blood"}));
  const Tokens nine = tokenize_question("a b c d e f g h i j");
  EXPECT_EQ(phrase_head_words(nine, nine.size(), 0, nine.size()).head.size(), 8u);
  const Tokens num = tokenize_question("3 % flow, rest");
  EXPECT_EQ(phrase_head_words(num, num.size(), 0, num.size()).head, (std::vector<std::string>{"flow"}));
}

TEST(AskWords, AskedClauseAndWords) {
  struct Case {
    const char* text;
    std::size_t start, end;
    std::vector<std::string> words;
  } cases[] = {
      {"PaO2 is 90. What is the alveolar gradient? Thanks", 4, 9, {"alveolar", "gradient"}},
      {"Given a flow of 5, the pressure", 0, 8, {}},
      {"Cardiac output at rest", 0, 4, {"cardiac", "output"}},
      {"How much flow passes?", 0, 4, {"flow", "passes"}},
  };
  for (const Case& c : cases) {
    const Tokens t = tokenize_question(c.text);
    // asked_clause gives the question sentence without its closing mark, for example [4, 9) in the
    // first case. asked_words then drops stop and question words.
    const auto [s, e] = asked_clause(t, t.size());
    EXPECT_EQ(s, c.start) << c.text;
    EXPECT_EQ(e, c.end) << c.text;
    EXPECT_EQ(asked_words(t, t.size()), c.words) << c.text;
  }
}

}  // namespace
}  // namespace qo::ask
