// Small helpers the typesetter's files share: UTF-8 decoding and reading a
// node's arguments by position.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "qo/runtime/json.h"

namespace desktop::detail {

// The Unicode scalar values of a UTF-8 text; a malformed byte reads as
// U+FFFD on its own.
std::vector<char32_t> decode_utf8(std::string_view text);

// Whether the value is a node: a non-empty array whose first element is a
// text.
bool is_math_node(const qo::Json& v);

// The kind text of a node (the empty text when it is not a node).
std::string_view node_kind(const qo::Json& v);

// Argument i (numbered from 1 after the kind), or nullptr when missing.
const qo::Json* node_arg(const qo::Json& node, std::size_t i);

// Argument i as a text; the empty text when it is missing or not a text.
std::string_view node_text(const qo::Json& node, std::size_t i);

}  // namespace desktop::detail
