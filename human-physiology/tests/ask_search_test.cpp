// The capability search over the model's pack.
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "hp/lib.h"
#include "qo/ask/ask.h"

namespace {

// Runs the search and parses the returned JSON text as an array of hits, collecting each hit's key
// in rank order. If the text does not parse, std::get throws std::bad_variant_access and the
// calling test errors.
std::vector<std::string> keys(std::string_view query, std::size_t limit) {
  const std::string text = qo::search_capability_index(hp::MODELS[0].get_pack(), query, limit);
  std::vector<std::string> out;
  const qo::Json hits = std::get<qo::Json>(qo::parse_json(text));
  for (const qo::Json& hit : hits.items()) out.push_back(hit.get("key")->as_string());
  return out;
}

// Each query is run with a limit of 60 and only its top key is compared. The cases cover case
// folding, a half-typed word, misspellings, and empty or blank queries. They also cover length
// caps: only twelve words are read, and text past the 200th character is dropped. So 194 spaces
// plus "nernst" (200 characters) still finds it, while 200 spaces plus "nernst" (206 characters)
// finds nothing.
TEST(AskSearchPack, FirstHits) {
  struct Case {
    std::string query;
    const char* first;  // "" for no hit
  } cases[] = {
      {"Body mass index", "hp_bmi"},
      {"BODY MASS INDEX", "hp_bmi"},
      {"nernst", "hp_nernst_potential"},
      {"nern", "hp_nernst_potential"},  // half typed
      {"creatinin clerance", "hp_creatinine_clearance_timed"},
      {"oxgen content", "hp_oxygen_content"},
      {"hp bmi", "hp_bmi"},
      {"hp_bmi", ""},  // one word that no indexed text holds
      {"alveolar gas", "hp_alveolar_gas_equation"},
      {"xyzzy qqq", ""},
      {"", ""},
      {"   ", ""},
      {"a b c d e f g h i j k nernst", "hp_nernst_potential"},
      {"a b c d e f g h i j k l nernst", "hp_egfr_ckd_epi_2021_cys"},  // the 13th word is not read
      {std::string(200, ' ') + "nernst", ""},                          // beyond 200 characters
      {std::string(194, ' ') + "nernst", "hp_nernst_potential"},
  };
  for (const Case& c : cases) {
    const auto got = keys(c.query, 60);
    EXPECT_EQ(got.empty() ? "" : got[0], c.first) << "'" << c.query << "'";
  }
}

TEST(AskSearchPack, KeyBonusAndLimits) {
  // The whole JSON text is pinned, including member order and scores printed to three decimals.
  // The query "hp bmi" puts hp_bmi at 28.438, far above the runner-up at 2.426, which it outranks
  // by its key.
  const std::string text = qo::search_capability_index(hp::MODELS[0].get_pack(), "hp bmi", 2);
  EXPECT_EQ(text,
            R"x([{"key":"hp_bmi","name":"Body mass index","kind":"procedure","topic":"body composition / anthropometry",)x"
            R"x("score":28.438,"snippet":"BMI = W / H^2 (H in m)"},{"key":"hp_aa_gradient","name":"Alveolar-arterial )x"
            R"x(oxygen gradient, a/A ratio and P/F ratio","kind":"procedure","topic":"respiratory / gas exchange",)x"
            R"x("score":2.426,"snippet":"A-a = FiO2 (PB - PH2O) - PaCO2/R - PaO2"}])x");
  // The limit caps the hit count for every size tried, a limit of 1 gives exactly one hit, and a
  // limit above the number of matches returns them all.
  for (std::size_t limit : {1, 6, 20, 60}) EXPECT_LE(keys("energy", limit).size(), limit);
  EXPECT_EQ(keys("energy", 1).size(), 1u);
  EXPECT_EQ(keys("nernst", 60).size(), 1u) << "a limit above the hits gives all of them";
}

// The query is cut to one hit for both forms, so the difference seen is in the score text.
TEST(AskSearchPack, TypingWidensOnlyTheLastWord) {
  // "pre" still being typed reaches words that start with it at 0.85, a
  // finished "pre " at 0.7: the same capabilities, lower scores.
  const std::string typing = qo::search_capability_index(hp::MODELS[0].get_pack(), "pre", 1);
  const std::string done = qo::search_capability_index(hp::MODELS[0].get_pack(), "pre ", 1);
  EXPECT_NE(typing, "[]");
  EXPECT_NE(done, "[]");
  EXPECT_NE(typing, done);
  // The finished word "the" reaches no capability, while the same three letters still being typed
  // widen to longer words that start with them.
  EXPECT_TRUE(keys("the ", 60).empty());
  EXPECT_FALSE(keys("the", 60).empty());
}

}  // namespace
