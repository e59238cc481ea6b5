// Coercion of a request input to its declared type (whole number, text,
// choice, truth value, vector, matrix, graph edges), accepting both JSON values
// and the ways people write such values as text, and the display forms of
// request inputs used in messages.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qo/engine/engine.h"
#include "qo/engine/pack.h"
#include "qo/runtime/typed_input.h"
#include "qo/engine/units.h"  // TextResult

namespace qo {

// The result of coerce_input: a typed input, a refusal with a message (no
// final full stop; it names the input first), or a refusal without message
// when the value has no reading of this type at all (the caller words it).
struct CoerceResult {
  std::optional<TypedInput> value;
  std::optional<std::string> message;

  static CoerceResult ok(TypedInput v) { return CoerceResult{std::move(v), std::nullopt}; }
  static CoerceResult refused(std::string m) { return CoerceResult{std::nullopt, std::move(m)}; }
  static CoerceResult mismatch() { return CoerceResult{}; }
  bool is_mismatch() const { return !value && !message; }
};

CoerceResult coerce_input(const PackInput& declared, const InputValue& value);

// The items of a value read as a list: a JSON array's elements (read as
// request inputs), a JSON object's keys as texts; nothing for anything else.
std::optional<std::vector<InputValue>> input_value_list(const InputValue& value);

// A finite number, or a message naming the input.
TextResult<double> input_number(const InputValue& value, std::string_view name);

// The item texts of a list written as text: "[1, 2; 3]" gives 1, 2, 3.
std::vector<std::string> split_list_text(std::string_view text);

// Trimmed, one optional sign ("+", "-", U+2212), then an ASCII digit followed
// by digits, "," and "_" only.
bool looks_like_whole_number(std::string_view text);

// Plain text of a value: a text unchanged, numbers as the runtime writes
// them, JSON values as Python reprs.
std::string input_value_text(const InputValue& value);
// As input_value_text, but a text is shown quoted with escapes.
std::string input_value_repr(const InputValue& value);
// "[" + the displays of the items joined with ", " + "]".
std::string input_list_repr(const std::vector<InputValue>& items);

}  // namespace qo
