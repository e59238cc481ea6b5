/*
 * Checks two functions on the fixture index. rank_capabilities scores capabilities against query
 * words whose variants carry weights. similar_words expands one word into weighted vocabulary
 * words by exact match, prefix and near spelling. The index is built once and shared, and each
 * expected score is written out as field weight, idf and name-bonus arithmetic.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ask_fixture.h"
#include "qo/ask/ranking.h"

namespace qo::ask {
namespace {

// Each pair becomes a QueryWord with a single variant.
std::vector<QueryWord> words(std::initializer_list<std::pair<const char*, float>> list) {
  std::vector<QueryWord> out;
  for (const auto& [w, weight] : list) out.push_back({WordVariant{w, weight}});
  return out;
}

const QuestionIndex& index() {
  static const auto i = build_question_index(fixture::pack());
  return *i;
}

// Returns -1 when the key is absent from the ranking, so a missing capability fails the score
// comparison.
float score_of(const Ranking& r, std::string_view key) {
  for (const RankedCapability& e : r)
    if (index().capabilities[e.position].key == key) return e.score;
  return -1.0f;
}

TEST(AskRanking, FieldWeightsIdfAndNameBonus) {
  const QuestionIndex& ix = index();
  // "doubling" is a keyword (3.0) of hp_twice alone.
  const Ranking kw = rank_capabilities(ix, words({{"doubling", 1.0f}}));
  ASSERT_EQ(kw.size(), 1u);
  EXPECT_FLOAT_EQ(kw[0].score, 3.0f * ix.idf.at("doubling"));
  // "twice" is in the name (4.0) and the key (3.5): only the best counts,
  // and the name bonus adds 4 x idf(twice) / (idf(twice) + idf(demo)).
  const Ranking name = rank_capabilities(ix, words({{"twice", 1.0f}}));
  ASSERT_EQ(name.size(), 1u);
  const float twice = ix.idf.at("twice"), demo = ix.idf.at("demo");
  EXPECT_FLOAT_EQ(name[0].score, 4.0f * twice + 4.0f * twice / (twice + demo));
  // Every name word exact: the bonus is 4 exactly; a repeated word counts twice.
  const Ranking both = rank_capabilities(ix, words({{"twice", 1.0f}, {"demo", 1.0f}, {"demo", 1.0f}}));
  EXPECT_FLOAT_EQ(score_of(both, "hp_twice"), 4.0f * twice + 2 * 4.0f * demo + 4.0f);
  // A variant below weight 1 gives no name bonus.
  const Ranking typed = rank_capabilities(ix, words({{"twice", 0.85f}}));
  EXPECT_FLOAT_EQ(typed[0].score, 4.0f * 0.85f * twice);
}

// An empty query, a word found in no field, and a QueryWord with no variants all give an empty
// ranking rather than zero scores.
TEST(AskRanking, OrderAndEmptyQueries) {
  // "demo" is everywhere: equal scores come in key order.
  const Ranking r = rank_capabilities(index(), words({{"demo", 1.0f}}));
  std::vector<std::string> keys;
  for (const RankedCapability& e : r) keys.push_back(index().capabilities[e.position].key);
  EXPECT_EQ(keys, (std::vector<std::string>{"hp_half", "hp_press", "hp_sum", "hp_twice"}));
  EXPECT_TRUE(rank_capabilities(index(), {}).empty());
  EXPECT_TRUE(rank_capabilities(index(), words({{"zebra", 1.0f}})).empty());
  EXPECT_TRUE(rank_capabilities(index(), {QueryWord{}}).empty());
}

// Expected weights: 1.00 for an exact word, 0.70 for a longer word starting with it, and 0.85 for
// that when typing. A word missing one letter gets 0.65 and one missing two gets 0.50, as
// 'presure' to 'pressures' shows, yet 'oxgn' gets nothing. 'ab' gets prefix matches only when
// typing, 'pres' without, and the one-letter 'a' gets nothing.
TEST(AskRanking, SimilarWords) {
  const std::vector<std::string> vocab = {"ab", "abc", "abdomen", "oxygen", "pres", "pressure", "pressures"};
  auto text = [&](std::string_view w, bool typing) {
    std::string out;
    // std::to_string writes six decimals; keeping four characters turns 0.850000 into 0.85.
    for (const WordVariant& v : similar_words(vocab, w, typing)) out += v.text + ":" + std::to_string(v.weight).substr(0, 4) + " ";
    return out;
  };
  EXPECT_EQ(text("pres", false), "pres:1.00 pressure:0.70 pressures:0.70 ");
  EXPECT_EQ(text("pres", true), "pres:1.00 pressure:0.85 pressures:0.85 ");
  EXPECT_EQ(text("presure", false), "pressure:0.65 pressures:0.50 ");
  EXPECT_EQ(text("oxgen", false), "oxygen:0.65 ");
  EXPECT_EQ(text("oxgn", false), "");
  EXPECT_EQ(text("ab", false), "ab:1.00 ");
  EXPECT_EQ(text("ab", true), "ab:1.00 abc:0.85 abdomen:0.85 ");
  EXPECT_EQ(text("a", true), "");
  // Fifty words share the prefix 'word'; only 40 are kept, the first 40 in vocabulary order.
  std::vector<std::string> many;
  for (int i = 0; i < 50; ++i) many.push_back("word" + std::to_string(100 + i));
  const QueryWord capped = similar_words(many, "word", false);
  ASSERT_EQ(capped.size(), 40u);
  EXPECT_EQ(capped.front().text, "word100");
  EXPECT_EQ(capped.back().text, "word139");
}

}  // namespace
}  // namespace qo::ask
