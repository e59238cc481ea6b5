// Pieces of read_question that its tests and the relation readers use.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "qo/ask/index.h"
#include "qo/ask/ranking.h"
#include "qo/ask/reply.h"
#include "qo/ask/tokens.h"

namespace qo::ask {

// The question's ranking words from tokens[start, end): normalised, no stop
// words, no repeats, at most 60, each its own single variant.
std::vector<QueryWord> question_query_words(const Tokens& tokens, std::size_t start, std::size_t end);
// How many ranked entries form reading visits: at most 12, none scoring
// below 0.3 x the best (32-bit floats).
std::size_t visited_entries(const Ranking& ranking);
// Score descending, equal scores by key.
void sort_candidates(std::vector<Candidate>& candidates);
// Whether r (after c in the list) is a rival of the chosen complete reading c.
bool next_rival(const Pack& pack, const Candidate& c, const Candidate& r);
std::optional<std::vector<std::string>> target_meaning_words(const Pack& pack, const Candidate& c);
std::vector<std::string> ranked_keys(const QuestionIndex& index, const Ranking& ranking, std::size_t n);
// The choice among sorted candidates and its reply.
Json choose(const Pack& pack, std::vector<Candidate>& candidates, const std::vector<std::string>& notes,
            const QuestionIndex& index, const Ranking& ranking);

}  // namespace qo::ask
