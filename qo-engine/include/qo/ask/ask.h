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

}  // namespace qo
