// Word tools of the readers: head words of a phrase, the asked clause of a
// question and its asked words, and the output a question asks for.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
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

// The symbol of the output that the question asks for, or nothing.
std::optional<std::string> find_asked_output(const PackProcedure& procedure, const Tokens& tokens);

}  // namespace qo::ask
