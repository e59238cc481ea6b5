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

#include "desktop/data.h"
#include "hp/lib.h"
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
// compute entry and returns the answer text. Updates this thread's
// last_solve (below) unless the request cannot be read.
std::string compute_request_text(const qo::Pack& pack, std::string_view request);

// ---- The desktop's road to the engine ----------------------------------------------------

// One result line as the answer panel shows it.
struct ValueLine {
  std::string name;
  std::string label;  // what the line is
  std::string text;   // the value as displayed
  std::string exact;  // the value's full text, what Copy copies
  std::string unit;   // empty for a pure number
};

// The desktop's display form of one answer.
struct AnswerView {
  std::string outcome;  // "INTERNAL_ERROR" when the answer text has none
  std::string message;
  std::vector<ValueLine> values;  // only when solved
  std::string heading;            // name and equation; only when solved
  std::vector<std::string> assumptions;
  std::optional<std::string> explanation;
  double ms = 0.0;  // duration of the computation
  bool solved = false;
};

// The last SOLVED answer of this thread, with the figure cache key of the
// request it answered and the work-limit steps it took.
struct LastSolve {
  qo::Answer answer;
  std::string cache_key;
  std::uint64_t steps = 0;
};

// This thread's last solve: set by every readable request of answer_request
// (emptied unless SOLVED), read by the figures bridge on the same thread.
const std::optional<LastSolve>& last_solve();

// The request text of a form: every row but the target's, with a non-blank
// value, as "value" or "value unit" (no unit for a pure-number kind).
std::string form_request_text(const CapabilityForm& form);

// The explanation context's typed inputs of the rows the request uses.
qo::Json form_typed_inputs(const CapabilityForm& form);

// The one road from a form to the engine: writes the request text, solves
// it, writes and reads back the answer text. Never fails: failures are
// outcomes in the view. Returns the view and the request text.
std::pair<AnswerView, std::string> answer_request(const hp::ModelEntry& model, const CapabilityForm& form);

// The answer view of an answer text (the form gives labels and the fallback
// line name); `ms` is left 0.
AnswerView read_answer_view(std::string_view answer_text, const CapabilityForm& form,
                            std::string_view model_id, const qo::Json& typed_inputs);

}  // namespace desktop
