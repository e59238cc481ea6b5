/*
 * Tests which output of a procedure a question asks for. A small builder makes procedures with
 * chosen outputs and primary symbols. Each question is tokenized and passed to find_asked_output,
 * and "none" stands for no output chosen.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "qo/ask/words.h"

namespace qo::ask {
namespace {

// Only the name, primary symbol and output symbols and meanings are set. The key is the same for
// every procedure built here.
PackProcedure procedure(std::string name, std::string primary, std::vector<std::pair<std::string, std::string>> outputs) {
  PackProcedure p;
  p.key = "hp_p";
  p.name = std::move(name);
  p.primary = std::move(primary);
  for (auto& [symbol, meaning] : outputs) {
    PackOutput o;
    o.symbol = symbol;
    o.meaning = meaning;
    p.outputs.push_back(std::move(o));
  }
  return p;
}

// "none" is returned when find_asked_output gives no value.
std::string asked(const PackProcedure& p, const char* question) {
  return find_asked_output(p, tokenize_question(question)).value_or("none");
}

TEST(AskAskedOutput, ChoosesTheOutputTheQuestionNames) {
  const PackProcedure gas = procedure("Alveolar gradient and ratios", "Aa",
                                      {{"PAO2", "alveolar oxygen pressure"},
                                       {"Aa", "alveolar-arterial oxygen gradient"},
                                       {"a_A_ratio", "arterial to alveolar oxygen ratio"},
                                       {"PF_ratio", "PaO2 to FiO2 ratio"}});
  const PackProcedure one = procedure("Body mass index", "BMI", {{"BMI", "body mass index"}});
  struct Case {
    const PackProcedure* p;
    const char* question;
    const char* symbol;
  } cases[] = {
      {&gas, "What is the alveolar oxygen pressure at 90 mmHg?", "PAO2"},
      {&gas, "What is the gradient?", "Aa"},
      // Both ratios hold "ratio"; "arterial" and "alveolar" tell the a/A ratio.
      {&gas, "What is the arterial to alveolar ratio?", "a_A_ratio"},
      {&gas, "What is the ratio?", "none"},
      // Only generic nouns and one-letter words: the second method reads the clause.
      {&gas, "What is the value x of the alveolar oxygen pressure?", "PAO2"},
      {&one, "What is the index for 70 kg?", "BMI"},
      {&one, "Find the BMI", "BMI"},
      {&one, "Given 70 kg and 1.75 m", "none"},
      {&one, "What is the body mass?", "BMI"},
      {&one, "What is it?", "none"},
  };
  for (const Case& c : cases) EXPECT_EQ(asked(*c.p, c.question), c.symbol) << c.question;
}

// The question repeats the procedure name. With a primary symbol that primary is chosen; with an
// empty primary and no output meaning matching the name, nothing is chosen.
TEST(AskAskedOutput, NameHeadWordPicksThePrimaryOutput) {
  const PackProcedure p = procedure("Cardiac output", "CO", {{"SV", "stroke volume"}, {"CO", "flow per minute"}});
  EXPECT_EQ(asked(p, "What is the cardiac output?"), "CO");
  const PackProcedure no_primary = procedure("Cardiac output", "", {{"SV", "stroke volume"}, {"X", "flow"}});
  EXPECT_EQ(asked(no_primary, "What is the cardiac output?"), "none");
}

}  // namespace
}  // namespace qo::ask
