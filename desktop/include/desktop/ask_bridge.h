// The ask bridge: a question in words, read by the question reader, turned
// into what the window shows: a reading of one capability (with the values
// read, the output asked for and the other capabilities the reader named), or
// a message with the closest capabilities. Synchronous, stateless; the
// records it returns belong to the caller and may cross threads.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "desktop/search.h"
#include "qo/runtime/json.h"

namespace desktop {

// One value read from the question, as the form row `name` takes it.
struct ReadInput {
  std::string name;
  std::string value;
  std::string unit;  // empty when the value carries no unit of its own

  friend bool operator==(const ReadInput&, const ReadInput&) = default;
};

// The reply named a capability.
struct AskReading {
  SearchHit hit;                        // the capability read, scored by the search
  std::vector<ReadInput> inputs;        // in the reply's order
  std::vector<SearchHit> alternatives;  // other capabilities named, at most 6, score 0
  std::string outcome;
  std::string message;
  std::vector<std::string> needs;     // inputs still missing
  std::optional<std::string> target;  // the output asked for
  bool answered = false;              // the reader computed an answer
};

// The reply named no capability: why, and what to offer instead (at most 6).
struct AskResults {
  std::string message;
  std::vector<SearchHit> hits;
};

using AskOutcome = std::variant<AskReading, AskResults>;

inline constexpr std::string_view kEmptyQuestionMessage = "Type a question, e.g. one of the worked examples.";
inline constexpr std::string_view kUnreadQuestionMessage =
    "No model reads this question. Try other words, use a worked example's wording, or search on the left.";

// What the bridge calls.
struct AskServices {
  std::function<qo::Json(std::string_view question)> read;
  CapabilityRanking rank;
  std::function<std::vector<SearchHit>(std::string_view query, std::size_t limit)> search;
};

// Reads a question (trimmed of white space here). Never fails. Without
// services: the registered model's reader and ranking, and the window's
// capability search.
AskOutcome ask_bridge(std::string_view question);
AskOutcome ask_bridge(std::string_view question, const AskServices& services);

// One value of the reply's inputs as form texts: "3 kg" splits into "3" and
// "kg"; numbers keep their JSON text; lists of plain items are joined by
// ", "; anything else is its compact JSON text.
ReadInput read_input(std::string_view name, const qo::Json& value);

}  // namespace desktop
