// Math trees of the model document: the node notation and its validation.
//
// A node is a JSON array whose first element is its kind text ("g", "i", "f",
// "^_", ...) followed by the node's arguments by position. The typesetter lays
// out a tree only after check_math_tree accepted it.
#pragma once

#include <optional>
#include <string>

#include "qo/runtime/json.h"

namespace desktop {

// None when the whole tree is well-formed, else the text of the first problem
// found in a depth-first walk, children from left to right.
std::optional<std::string> check_math_tree(const qo::Json& tree);

}  // namespace desktop
