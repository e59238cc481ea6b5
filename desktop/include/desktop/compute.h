// The texts of the desktop's bridge to the engine: the compute request it
// writes and reads back, and the answer text it writes from the engine's
// answer.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "qo/engine/engine.h"
#include "qo/runtime/json.h"
#include "qo/engine/pack.h"

namespace desktop {

// One request input as the form sends it: the name and either the value text
// alone or the value, one blank and the unit.
using RequestField = std::pair<std::string, std::string>;

// The request text: compact JSON {"key":..., "inputs":{name: text, ...},
// "target": text or null}. A later field with the same name replaces the
// earlier value in place.
std::string request_text(std::string_view key, const std::vector<RequestField>& inputs,
                         const std::optional<std::string>& target);

// A request read back: its key ("" unless a string), its inputs in order, its
// target (only when a string) and the whole document.
struct ComputeRequest {
  std::string key;
  qo::RequestInputs inputs;
  std::optional<std::string> target;
  qo::Json document;
};

// Reads a request text. "inputs" may be an object (member name to value) or an
// array of [name, value] items; anything else gives no inputs. Failure: the
// JSON reader's error text.
std::variant<ComputeRequest, std::string> read_request(std::string_view text);

// The answer text: compact JSON with the members "outcome", "message",
// "value", "unit", "solved_for", "si", "values", "target", "phrase",
// "assumptions", "name", "equation" in this order, the optional ones only
// when present or non-empty.
std::string answer_text(const qo::Answer& answer);

// The answer to a request that cannot be read.
std::string unreadable_request_answer(std::string_view reader_error);

// Reads one request text, computes it with the pack through the engine's
// compute entry and returns the answer text.
std::string compute_request_text(const qo::Pack& pack, std::string_view request);

}  // namespace desktop
