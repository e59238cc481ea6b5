// What the renal and body-fluid tests share: requests written as JSON objects,
// computed through the engine's compute entry with the model's pack, and the
// checks of a solved answer against exact values and rounded reference figures.
#pragma once

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "hp/lib.h"
#include "hp/procedures.h"
#include "qo/engine/engine.h"
#include "procedure_test_support.h"
#include "qo/runtime/json.h"

namespace renal_fluids_test {

using procedure_test::expect_documented_questions_solved;
using procedure_test::expect_invalid_answer;
using procedure_test::number_of;
using procedure_test::Output;
using procedure_test::QuestionTally;
using procedure_test::values_text;

inline constexpr double kNoFigure = procedure_test::kNotQuoted;

// A request's inputs from a JSON object text such as {"U": 30, "V": "1 mL/min"}.
inline qo::RequestInputs request_of(std::string_view json_object) {
  qo::RequestInputs out;
  auto parsed = qo::parse_json(json_object);
  if (!std::holds_alternative<qo::Json>(parsed)) {
    ADD_FAILURE() << "not JSON: " << json_object;
    return out;
  }
  for (const qo::JsonMember& m : std::get<qo::Json>(parsed).members())
    out.emplace_back(m.first, qo::json_to_input_value(m.second));
  return out;
}

inline qo::Answer compute(std::string_view key, std::string_view json_object) {
  return qo::compute_capability(hp::model_pack(), key, request_of(json_object));
}

struct SolvedCase {
  const char* key;
  const char* inputs;
  std::vector<Output> outputs;
};

// SOLVED with exactly these outputs, in this order, each equal to its exact
// value (rounded to twelve significant digits, recomputed independently in the
// formulas' order of operations) and within six significant digits of its
// published figure.
inline void expect_solved(const SolvedCase& c) {
  SCOPED_TRACE(std::string(c.key) + " " + c.inputs);
  qo::Answer a = compute(c.key, c.inputs);
  ASSERT_EQ(a.outcome, "SOLVED") << a.message;
  ASSERT_EQ(a.values.size(), c.outputs.size());
  for (std::size_t i = 0; i < c.outputs.size(); ++i) {
    const Output& want = c.outputs[i];
    EXPECT_EQ(a.values[i].name, want.name);
    const double got = number_of(a.values[i].value);
    EXPECT_EQ(got, want.exact) << want.name;
    if (!std::isnan(want.published)) {
      const double tolerance = want.published == 0.0 ? 1e-12 : 5e-6 * std::fabs(want.published);
      EXPECT_NEAR(got, want.published, tolerance) << want.name;
    }
  }
}

struct InvalidCase {
  const char* key;
  const char* inputs;
  const char* message;  // the procedure's own text, without the capability name
};

// INVALID_INPUT with "{capability name}: {message}." and no values.
inline void expect_invalid(const InvalidCase& c) {
  SCOPED_TRACE(std::string(c.key) + " " + c.inputs);
  expect_invalid_answer(compute(c.key, c.inputs), c.key, c.message);
}

// The value of one output of a SOLVED answer (NaN when absent).
inline double output_of(const qo::Answer& a, std::string_view name) {
  for (const qo::AnswerValue& v : a.values)
    if (v.name == name) return number_of(v.value);
  return kNoFigure;
}

// The dispatcher's outcome for inputs already in SI and of their declared
// type, as the engine hands them over: the rejection message, or
// "<solved>" / "<none>".
inline std::string rejection_of(const std::string& key, const qo::InputMap& inputs) {
  hp::ProcedureOutcome o = hp::run_procedure(key, inputs);
  if (const auto* r = std::get_if<hp::ProcedureRejection>(&o)) return r->message;
  return std::holds_alternative<hp::ProcedureResult>(o) ? "<solved>" : "<none>";
}

// The dispatcher's outputs as "name=value " pairs with the residual checked
// to be zero, or the rejection message.
inline std::string outputs_of(const std::string& key, const qo::InputMap& inputs) {
  hp::ProcedureOutcome o = hp::run_procedure(key, inputs);
  if (const auto* r = std::get_if<hp::ProcedureRejection>(&o)) return r->message;
  const auto* result = std::get_if<hp::ProcedureResult>(&o);
  if (result == nullptr) return "<none>";
  EXPECT_EQ(result->residual, 0.0) << key;
  return values_text(result->outputs);
}

}  // namespace renal_fluids_test
