// Word tools of the readers: head words of a phrase, the asked clause of a
// question and its asked words, and the output a question asks for.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "qo/ask/tokens.h"
#include "qo/engine/pack.h"

namespace qo::ask {

struct HeadWords {
  std::vector<std::string> head;
  std::vector<std::string> of;
};

// The head words and of-words read from tokens[from, min(n, to)).
HeadWords phrase_head_words(const Tokens& tokens, std::size_t n, std::size_t from, std::size_t to);

// From the last asking word ("what", "find", ...) to the next sentence mark.
std::pair<std::size_t, std::size_t> asked_clause(const Tokens& tokens, std::size_t n);

// The words that name what the question asks for.
std::vector<std::string> asked_words(const Tokens& tokens, std::size_t n);

bool is_asking_word(std::string_view word);
bool is_phrase_ending_word(std::string_view word);

// ---- Placing stated values by the words around them ----

struct ContextWord {
  std::string word;
  float weight = 0.0f;
};
using WordSet = std::unordered_set<std::string>;
using WeightMap = std::unordered_map<std::string, float>;
using ScoreMatrix = std::vector<std::vector<float>>;

struct Assignment {
  std::vector<std::pair<std::size_t, std::size_t>> pairs;  // (row, column) in the order taken
  std::vector<std::size_t> open_rows;
  std::vector<std::size_t> open_columns;
};

// Words before (up to 6) and after (up to 3) the value at `index` whose unit
// spans `unit_tokens` tokens; nearest first, backward words first.
std::vector<ContextWord> context_words(const Tokens& tokens, std::size_t n, std::size_t index, std::size_t unit_tokens);
float match_score(const std::vector<ContextWord>& context, const WordSet& words, const WeightMap& weights);
// Takes the best pairs one at a time, each at least `margin` times every
// other value of its row and its column.
Assignment assign_greedy(const ScoreMatrix& matrix, float margin);
ScoreMatrix zero_matrix(std::size_t rows, std::size_t columns);
// The lower-cased words of a phrase, "-" and "_" read as blanks.
std::vector<std::string> phrase_words(std::string_view text);
WordSet word_set(const std::vector<std::string>& words);
std::size_t overlap_count(const WordSet& a, const WordSet& b);
// The non-empty pieces of text split at `separator`, each normalised.
std::vector<std::string> split_normalized(std::string_view text, char separator);

// The symbol of the output that the question asks for, or nothing.
std::optional<std::string> find_asked_output(const PackProcedure& procedure, const Tokens& tokens);

}  // namespace qo::ask
