// The answer engine's entry: request inputs as received, the answer record
// with its outcome code, and the procedure path that checks the inputs,
// converts them to SI, runs the capability and builds the answer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "qo/runtime/json.h"
#include "qo/engine/pack.h"

namespace qo {

// ---- Request inputs -------------------------------------------------------------

// One request input as the caller supplies it: a JSON value (null, boolean,
// array or object), a text, a 64-bit integer or a 64-bit float. Other
// producers than json_to_input_value may build any variant.
class InputValue {
 public:
  enum class Kind : std::uint8_t { Json, Text, Integer, Float };

  static InputValue json(Json v) { return InputValue(std::in_place_index<0>, std::move(v)); }
  static InputValue text(std::string v) { return InputValue(std::in_place_index<1>, std::move(v)); }
  static InputValue integer(std::int64_t v) { return InputValue(std::in_place_index<2>, v); }
  static InputValue floating(double v) { return InputValue(std::in_place_index<3>, v); }

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  const Json* as_json() const { return std::get_if<0>(&data_); }
  const std::string* as_text() const { return std::get_if<1>(&data_); }
  const std::int64_t* as_integer() const { return std::get_if<2>(&data_); }
  const double* as_float() const { return std::get_if<3>(&data_); }

 private:
  template <std::size_t I, class T>
  InputValue(std::in_place_index_t<I> tag, T&& v) : data_(tag, std::forward<T>(v)) {}
  std::variant<Json, std::string, std::int64_t, double> data_;
};

// A request's inputs in request order; names may repeat.
using RequestInputs = std::vector<std::pair<std::string, InputValue>>;

// A string gives Text; a number written as an optional "-" and digits within
// the 64-bit range gives Integer ("-0" gives 0); any other number gives Float
// (NaN when its text does not read as a finite float, as 1e400); null,
// booleans, arrays and objects give Json.
InputValue json_to_input_value(const Json& value);

// ---- Answers --------------------------------------------------------------------

inline constexpr std::string_view kSolved = "SOLVED";
inline constexpr std::string_view kNeedsInput = "NEEDS_INPUT";
inline constexpr std::string_view kInvalidInput = "INVALID_INPUT";
inline constexpr std::string_view kAmbiguous = "AMBIGUOUS";
inline constexpr std::string_view kOutOfScope = "OUT_OF_SCOPE";
inline constexpr std::string_view kInternalError = "INTERNAL_ERROR";

// A computed output: its symbol, its value as the procedure returned it, and
// the SI unit text of its kind (empty for "number" or an unknown kind).
struct AnswerValue {
  std::string name;
  Json value;
  std::string unit;
};

// An input as the computation used it. `si` is NaN for an input without a
// number; `text` holds the text of a text input.
struct GivenInput {
  std::string name;
  std::string unit;
  double si = 0.0;
  std::string text;
};

struct Answer {
  std::string outcome;
  std::string message;                     // empty when SOLVED
  std::optional<double> value;             // the finite primary result of a SOLVED answer
  std::optional<std::string> unit;         // empty text for a dimensionless kind
  std::optional<std::string> solved_for;
  std::vector<std::pair<std::string, double>> si;  // numeric inputs in SI, each name once
  std::vector<AnswerValue> values;                 // outputs; empty unless SOLVED
  std::optional<std::string> target;
  std::string phrase;
  std::vector<std::string> assumptions;
  std::string name;
  std::string equation;
  std::vector<GivenInput> given;
};

// An answer with only an outcome and a message: no unit, solved_for or
// target, every list empty and every other text empty.
Answer answer_from_message(std::string_view outcome, std::string message);

// An independent deep copy.
Answer clone_answer(const Answer& answer);

// ---- Computing ------------------------------------------------------------------

// The one entry for every computed answer. A procedure key runs the procedure
// path (the target is ignored), a relation key the formula path; any other
// key is INVALID_INPUT "unknown capability '{key}'". Never throws; reads the
// pack and the inputs only.
Answer compute_capability(const Pack& pack, std::string_view key, const RequestInputs& inputs,
                          const std::optional<std::string>& target = std::nullopt);

// The procedure path for a key among the pack's procedures.
Answer run_procedure_capability(const Pack& pack, std::string_view key, const RequestInputs& inputs);

// ---- Answer builders and helpers of the procedure path ----------------------------

// INVALID_INPUT "{name}: {message}." with `si` and solved_for = primary.
Answer answer_invalid_input(const PackProcedure& procedure, const std::vector<std::pair<std::string, double>>& si,
                            std::string_view message);
// "cannot read {name}={value}: give a number and a unit of {kind} (e.g. '3 {unit}')."
Answer cannot_read_answer(std::string_view name, const InputValue& value, const PackKind& kind);
// "{name} is a {kind}: its unit must be like {kind unit}, not '{unit}'."
Answer wrong_unit_answer(std::string_view name, const PackKind& kind, std::string_view unit);
// INTERNAL_ERROR with the defect message.
Answer answer_internal_error();

// Empty for "number" and for a kind the pack lacks; else the kind's unit text.
std::string unit_of_kind(const Pack& pack, std::string_view kind);

// A quantity split into its number and its unit text (the kind's unit when
// the value carries none). Nothing when there is no number to read.
struct SplitQuantity {
  double number = 0.0;
  std::string unit;
};
std::optional<SplitQuantity> split_quantity(const InputValue& value, std::string_view kind_unit);

// The outputs with the units of the declared outputs of the same symbol.
std::vector<AnswerValue> outputs_to_values(const std::vector<ProcedureOutput>& outputs,
                                           const PackProcedure& procedure, const Pack& pack);

}  // namespace qo
