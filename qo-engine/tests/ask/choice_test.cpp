/*
 * Tests how choose() turns sorted candidate readings into a reply: its outcome, the chosen
 * capability, the alternatives, the message text and the order of the reply's members. Candidates
 * are built by hand against the fixture pack and ranked by the single word "demo". Further tests
 * check that negating words keep read_question from solving, and how many ranking entries
 * visited_entries reads.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ask_fixture.h"
#include "qo/ask/ask.h"
#include "qo/ask/read.h"

namespace qo::ask {
namespace {

// Every candidate has input x = 3. An incomplete one also lists x as still needed, and the target
// is optional.
Candidate candidate(const char* key, float score, bool complete, std::optional<std::string> target = std::nullopt) {
  Candidate c;
  c.key = key;
  c.score = score;
  c.inputs = {{"x", InputValue::integer(3)}};
  if (!complete) c.needs = {"x"};
  c.target = std::move(target);
  return c;
}

Json choose_of(std::vector<Candidate> cands, std::vector<std::string> notes = {}) {
  // The question index is built once from the fixture pack. Candidates are sorted before choose()
  // sees them, so callers may pass them in any order.
  static const auto index = build_question_index(fixture::pack());
  sort_candidates(cands);
  const Ranking ranking = rank_capabilities(*index, {{WordVariant{"demo", 1.0f}}});
  return choose(fixture::pack(), cands, notes, *index, ranking);
}

// Dereferences the alternatives member directly, so it may only be called when the reply has one.
// Each key is followed by a space.
std::string keys_of(const Json& reply) {
  std::string out;
  for (const Json& a : reply.get("alternatives")->items()) out += a.get("capability")->as_string() + " ";
  return out;
}

TEST(AskChoice, NoCandidateIsOutOfScope) {
  const Json r = choose_of({});
  EXPECT_EQ(r.get("outcome")->as_string(), "OUT_OF_SCOPE");
  EXPECT_EQ(r.get("message")->as_string(),
            "No capability of this model reads this question. Search the capabilities, or use a documented example.");
  // With no candidate, every fixture procedure is offered, in alphabetical key order.
  EXPECT_EQ(keys_of(r), "hp_half hp_press hp_sum hp_twice ");
  EXPECT_EQ(choose_of({}, {"the wording is odd", "no relation"}).get("message")->as_string(),
            "No capability of this model reads this question (the wording is odd; no relation). Search the "
            "capabilities, or use a documented example.");
}

// A second reading with the first key is not listed as an alternative; only the other keys are.
TEST(AskChoice, IncompleteOnlyGivesTheFirstWithOthers) {
  const Json r = choose_of({candidate("hp_twice", 9, false), candidate("hp_twice", 8, false),
                            candidate("hp_half", 7, false), candidate("hp_sum", 6, false)});
  EXPECT_EQ(r.get("capability")->as_string(), "hp_twice");
  EXPECT_EQ(r.get("outcome")->as_string(), "NEEDS_INPUT");
  EXPECT_EQ(keys_of(r), "hp_half hp_sum ");
}

// Complete rivals are ambiguous at 8.4 against 10 but solved at 8.3. When both readings name
// target y, 8.3 still competes and 4.9 does not. An incomplete reading of another key makes a
// complete 10 ambiguous at 15 but not at 14.9. An incomplete reading with the same key never does.
TEST(AskChoice, RivalsAndBetterIncompleteReadings) {
  struct Case {
    std::vector<Candidate> cands;
    const char* outcome;
    const char* capability;
    const char* alternatives;
  } cases[] = {
      {{candidate("hp_twice", 10, true), candidate("hp_half", 8.4f, true)}, "AMBIGUOUS", "hp_twice", "hp_half "},
      {{candidate("hp_twice", 10, true), candidate("hp_half", 8.3f, true)}, "SOLVED", "hp_twice", ""},
      {{candidate("hp_twice", 10, true, "y"), candidate("hp_half", 8.3f, true, "y")}, "AMBIGUOUS", "hp_twice", "hp_half "},
      {{candidate("hp_twice", 10, true, "y"), candidate("hp_half", 4.9f, true, "y")}, "SOLVED", "hp_twice", ""},
      {{candidate("hp_half", 15, false), candidate("hp_twice", 10, true)}, "AMBIGUOUS", "hp_half", "hp_twice "},
      {{candidate("hp_half", 14.9f, false), candidate("hp_twice", 10, true)}, "SOLVED", "hp_twice", ""},
      {{candidate("hp_twice", 15, false), candidate("hp_twice", 10, true)}, "SOLVED", "hp_twice", ""},
  };
  for (const Case& c : cases) {
    const Json r = choose_of(c.cands);
    EXPECT_EQ(r.get("outcome")->as_string(), c.outcome) << to_json_text(r);
    EXPECT_EQ(r.get("capability")->as_string(), c.capability);
    EXPECT_EQ(r.get("alternatives") ? keys_of(r) : "", c.alternatives);
    // An ambiguous reply carries no answer member.
    if (std::string(c.outcome) == "AMBIGUOUS") {
      EXPECT_EQ(r.get("answer"), nullptr);
    }
  }
}

// The low-scoring hp_sum is left out of the rival list. Rivals that are both complete are named by
// key; an incomplete rival is named by procedure name, and its reply gains a `needs` member before
// the message.
TEST(AskChoice, AmbiguousMessagesAndKeyOrder) {
  const Json r4 = choose_of({candidate("hp_twice", 10, true), candidate("hp_half", 9, true), candidate("hp_sum", 1, true)});
  EXPECT_EQ(r4.get("message")->as_string(), "This question can be read by several capabilities (hp_twice, hp_half): choose one.");
  std::string keys;
  for (const auto& [k, v] : r4.members()) keys += k + " ";
  EXPECT_EQ(keys, "capability name kind inputs target request reading alternatives outcome message ");
  const Json r6 = choose_of({candidate("hp_half", 20, false), candidate("hp_twice", 10, true)});
  EXPECT_EQ(r6.get("message")->as_string(), "This could be Half demo or Twice demo: choose one.");
  keys.clear();
  for (const auto& [k, v] : r6.members()) keys += k + " ";
  EXPECT_EQ(keys, "capability name kind inputs target request reading alternatives outcome needs message ");
}

// A trailing "not", an "anti-" prefix and a negative contraction all keep the question from being
// solved. The last case shows the message quoting the word after the prefix.
TEST(AskChoice, NegationMakesEveryReadingIncomplete) {
  for (const char* q : {"twice demo of x 3, not half", "twice demo of x 3 anti-clockwise", "Isn't it twice demo of x 3"}) {
    const Json r = read_question(fixture::pack(), q);
    EXPECT_NE(r.get("outcome")->as_string(), "SOLVED") << q;
    EXPECT_NE(r.get("message")->as_string().find("changes the meaning in a way this reader does not read"),
              std::string::npos)
        << q << " " << to_json_text(r);
  }
  const Json words = read_question(fixture::pack(), "twice demo of x 3 anti-clockwise not");
  EXPECT_NE(words.get("message")->as_string().find("the word 'clockwise'"), std::string::npos);
}

TEST(AskChoice, VisitedRankingEntries) {
  // Builds a ranking whose entry `i` has the given score.
  auto ranking = [](std::vector<float> scores) {
    Ranking r;
    for (std::size_t i = 0; i < scores.size(); ++i) r.push_back({i, scores[i]});
    return r;
  };
  EXPECT_EQ(visited_entries(ranking({10, 3, 2.9f, 2.9f})), 2u) << "3 = 0.3 x 10 is visited, 2.9 ends the loop";
  // Thirteen equal scores read only twelve entries, so twelve is the most ever visited.
  EXPECT_EQ(visited_entries(ranking(std::vector<float>(13, 5.0f))), 12u) << "a 13th entry is never read";
  EXPECT_EQ(visited_entries(ranking({})), 0u);
  EXPECT_EQ(visited_entries(ranking({1e-30f})), 1u);
}

}  // namespace
}  // namespace qo::ask
