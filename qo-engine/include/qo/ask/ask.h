// The question reader's entry points.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "qo/engine/pack.h"
#include "qo/runtime/json.h"

namespace qo {

// Reads one question in words (the caller trims it) against the pack and
// answers with the reply object: a reading of one capability (computed when
// complete), its alternatives, the inputs it still needs, or why it cannot be
// read. Never fails.
Json read_question(const Pack& pack, std::string_view question);

// Ranks the capabilities for a search box query (half-typed or misspelt
// words allowed) and returns at most `limit` hits as compact JSON text:
// [{"key","name","kind","topic","score","snippet"}, ...], best first.
std::string search_capability_index(const Pack& pack, std::string_view query, std::size_t limit);

}  // namespace qo
