// The plan of one figures request, which every chart reads: the base
// answer's values, the plotted curves, the answer summary, the declared
// inputs, and the axes a chart may vary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qo/engine/engine.h"
#include "qo/engine/pack.h"
#include "qo/runtime/json.h"

namespace qo::figures {

// One output value of an answer, in answer order.
struct AnswerValue {
  std::string name;     // the output's symbol
  std::string unit;     // the answer's unit text; empty when none
  std::string meaning;  // the declared output's meaning; empty when none
  Json value;
};

// One plotted quantity: a whole numeric output, or an entry of a list output.
struct Curve {
  enum class Kind : std::uint8_t { Whole, Entry };
  Kind kind = Kind::Whole;
  std::string name;
  std::size_t index = 0;  // Entry only, counted from 0

  static Curve whole(std::string name) { return Curve{Kind::Whole, std::move(name), 0}; }
  static Curve entry(std::string name, std::size_t index) { return Curve{Kind::Entry, std::move(name), index}; }
  bool is_entry() const { return kind == Kind::Entry; }
  friend bool operator==(const Curve&, const Curve&) = default;
};

// The name for a Whole curve, "{name}[{index + 1}]" for an Entry.
std::string curve_text(const Curve& curve);

// One declared input of the capability, in declaration order.
struct InputSpec {
  std::optional<double> min;
  std::optional<double> max;
  std::optional<PackInput> decl;  // absent for the quantities of a formula
  std::string name;
  std::string label;
  std::string input_type;  // "number" when the declaration gives none
  std::string unit;        // the kind's unit; empty for "number" or an unknown kind
  std::vector<std::string> choices;  // ["true", "false"] for a boolean
};

struct FigurePlan {
  std::string primary;
  std::vector<AnswerValue> values;
  std::vector<Curve> curves;  // 0 to 4
  std::string summary;        // at most 64 characters
  std::vector<InputSpec> inputs;
  std::optional<std::string> text_output;
  RequestInputs entered;
};

// The first declared input of this name; null when there is none.
const InputSpec* input_spec(const FigurePlan& plan, std::string_view name);
// The value read as the input's declared type; nothing without a spec or a
// declaration, or when the value does not read as that type.
std::optional<TypedInput> coerced_input(const InputSpec* spec, const InputValue& value);

// One entered input, or one entry of it, that a chart may vary.
struct Axis {
  enum class Source : std::uint8_t { Scalar, Entry };
  Source source = Source::Scalar;
  std::uint64_t entry_index = 0;
  std::optional<double> min;
  std::optional<double> max;
  std::optional<double> step;
  std::optional<std::uint64_t> columns;
  std::string input;
  std::string typed_unit;
  std::string label;
  std::string unit;
  std::vector<double> entries;
  std::vector<Curve> curves;
  std::optional<std::string> text;
  std::size_t span_start = 0;
  std::size_t span_end = 0;
  std::optional<std::string> shade_output;
  std::optional<std::vector<double>> values;
  double value = 0.0;
  bool integer = false;
  bool wide = false;
  bool log = false;
  bool unit_steps = false;
};

}  // namespace qo::figures
