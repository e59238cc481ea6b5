// Reading the pack's relations (formula capabilities) among the ranked
// capabilities.
#pragma once

#include <string>
#include <vector>

#include "qo/ask/index.h"
#include "qo/ask/ranking.h"
#include "qo/ask/reply.h"

namespace qo::ask {

struct Placement {
  std::vector<Candidate> candidates;
  std::vector<std::string> notes;
};

// Candidates of the relations among the ranked capabilities, and notes.
Placement place_values(const QuestionIndex& index, const Pack& pack, const Tokens& tokens, const Ranking& ranking);

}  // namespace qo::ask
