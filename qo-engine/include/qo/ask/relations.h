// Reading the pack's relations (formula capabilities) among the ranked
// capabilities: what the question states and asks, placed into the symbols
// of each relation.
#pragma once

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "qo/ask/index.h"
#include "qo/ask/ranking.h"
#include "qo/ask/reply.h"
#include "qo/ask/words.h"

namespace qo::ask {

struct StatedQuantity {
  std::string text;  // "{number} {unit}" or the number alone
  std::vector<ContextWord> nearby_words;
  Dimension dimension;
};

struct AskedLabel {
  std::string kind;
  std::string role;
};

// What a question states and asks, worked out once for every relation.
struct PlacementFacts {
  std::vector<std::string> words;
  std::vector<std::string> notes;
  std::unordered_set<std::string> situation_tags;
  std::vector<StatedQuantity> quantities;
  std::unordered_set<std::string> asked_word_set;
  std::optional<AskedLabel> asked_label;
  std::vector<std::string> residual_asked_words;  // ascending
};

struct Placement {
  std::vector<Candidate> candidates;
  std::vector<std::string> notes;
};

// Candidates of the relations among the first 40 ranked capabilities, and notes.
Placement place_values(const QuestionIndex& index, const Pack& pack, const Tokens& tokens, const Ranking& ranking);

// The reading of one relation, or nothing.
std::optional<Candidate> read_relation(const PlacementFacts& facts, const QuestionIndex& index, const Pack& pack,
                                       const PackRelation& relation, float score);

}  // namespace qo::ask
