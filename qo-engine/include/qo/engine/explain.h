// Explanation templates: short texts of a model's authors whose placeholders
// ("{in:x}", "{out:Q}", "{val:x}", "{unit:Q}") stand for the values of one
// computation.
#pragma once

#include "qo/runtime/json.h"

#include <optional>
#include <string>
#include <string_view>

namespace qo {

// Fills `tmpl` from a reply whose members "inputs" and "outputs" map names
// to entries {"value": ..., "unit": ...}. Empty when any placeholder cannot
// be filled; a malformed placeholder is ordinary text.
std::optional<std::string> render_explanation(std::string_view tmpl, const Json& reply);

// The display text of one JSON value: numbers with a point or exponent to 6
// significant digits, integers as written, booleans as "yes"/"no", {"re",
// "im"} objects as complex numbers. Empty for null and for containers that
// hold a null.
std::optional<std::string> value_text(const Json& value);

}  // namespace qo
