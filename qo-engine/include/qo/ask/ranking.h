// Ranking the capabilities of the question index by a handful of words.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "qo/ask/index.h"

namespace qo::ask {

struct WordVariant {
  std::string text;
  float weight = 1.0f;
};
using QueryWord = std::vector<WordVariant>;

struct RankedCapability {
  std::size_t position = 0;  // in the index's capabilities
  float score = 0.0f;        // > 0
};
using Ranking = std::vector<RankedCapability>;

// Capabilities scoring above 0, best first, equal scores by key.
Ranking rank_capabilities(const QuestionIndex& index, const std::vector<QueryWord>& query);

// Vocabulary words like `word` (equal, longer with it as prefix, within one
// or two edits), best first, at most 40.
QueryWord similar_words(const std::vector<std::string>& vocabulary, std::string_view word, bool typing);

}  // namespace qo::ask
