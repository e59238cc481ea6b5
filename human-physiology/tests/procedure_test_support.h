// What the procedure tests of the topics share: requests through the engine's
// compute entry with the model's pack, the checks of solved and refused
// answers, the documented questions, and direct adapter calls for values the
// engine never hands over.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hp/lib.h"
#include "hp/procedures.h"
#include "qo/engine/engine.h"
#include "qo/runtime/json.h"
#include "qo/engine/pack.h"
#include "qo/runtime/pyfmt.h"

namespace procedure_test {

// An output whose published figure is not quoted.
inline constexpr double kNotQuoted = std::numeric_limits<double>::quiet_NaN();

struct Output {
  const char* name;
  double exact;                    // recomputed independently and rounded to twelve significant digits
  double published = kNotQuoted;  // the documented figure (about six digits), or kNotQuoted
};

// One solved request: the inputs as a user writes them (value and unit text)
// and the outputs in result order.
struct SolvedCase {
  const char* key;
  const char* label;
  std::vector<std::pair<std::string, std::string>> inputs;
  std::vector<Output> outputs;
};

inline std::ostream& operator<<(std::ostream& os, const SolvedCase& c) { return os << c.key << " (" << c.label << ")"; }

// One refused request and the procedure's own message.
struct RefusedCase {
  const char* key;
  std::vector<std::pair<std::string, std::string>> inputs;
  const char* message;
};

inline std::ostream& operator<<(std::ostream& os, const RefusedCase& c) { return os << c.key << ": " << c.message; }

inline qo::Answer compute(std::string_view key, const std::vector<std::pair<std::string, std::string>>& inputs) {
  qo::RequestInputs request;
  for (const auto& [name, value] : inputs) request.emplace_back(name, qo::InputValue::text(value));
  return qo::compute_capability(hp::model_pack(), key, request);
}

// Two values agree to twelve significant digits exactly when these texts are equal.
inline std::string twelve_digits(double x) { return qo::format_significant(12, x); }

// The number an answer value holds (NaN for anything else).
inline double number_of(const qo::Json& v) {
  if (!v.is_number()) return std::numeric_limits<double>::quiet_NaN();
  return std::strtod(v.number_text().c_str(), nullptr);
}

// The outputs of an answer, or of a procedure's result, as "name=value "
// pairs: two lists agree exactly when these texts are equal.
inline std::string values_text(const qo::Answer& a) {
  std::string out;
  for (const qo::AnswerValue& v : a.values) out += v.name + "=" + qo::to_json_text(v.value) + " ";
  return out;
}

inline std::string values_text(const std::vector<qo::ProcedureOutput>& outputs) {
  std::string out;
  for (const qo::ProcedureOutput& v : outputs) out += v.name + "=" + qo::to_json_text(v.value) + " ";
  return out;
}

// SOLVED with exactly these outputs, in this order, each equal to its exact
// value to twelve digits and within six significant digits of its figure.
inline void expect_solved(const SolvedCase& c) {
  const qo::Answer a = compute(c.key, c.inputs);
  ASSERT_EQ(a.outcome, "SOLVED") << a.message;
  ASSERT_EQ(a.values.size(), c.outputs.size());
  for (std::size_t k = 0; k < c.outputs.size(); ++k) {
    const Output& want = c.outputs[k];
    const qo::AnswerValue& got = a.values[k];
    EXPECT_EQ(got.name, want.name) << "output " << k;
    const double x = number_of(got.value);
    EXPECT_EQ(twelve_digits(x), twelve_digits(want.exact)) << want.name;
    if (!std::isnan(want.published)) {
      if (want.published == 0.0)
        EXPECT_EQ(x, 0.0) << want.name;
      else
        EXPECT_NEAR(x, want.published, 5e-6 * std::fabs(want.published)) << want.name;
    }
  }
}

// INVALID_INPUT with "{capability name}: {message}." and no values.
inline void expect_invalid_answer(const qo::Answer& a, std::string_view key, std::string_view message) {
  const qo::PackProcedure* p = qo::find_procedure(hp::model_pack().procedures, key);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(a.outcome, "INVALID_INPUT");
  EXPECT_EQ(a.message, p->name + ": " + std::string(message) + ".");
  EXPECT_TRUE(a.values.empty());
}

inline void expect_refused(const RefusedCase& c) { expect_invalid_answer(compute(c.key, c.inputs), c.key, c.message); }

// ---- Documented questions ----------------------------------------------------------

inline std::string text_of(const qo::Json& obj, std::string_view key) {
  const qo::Json* v = obj.get(key);
  return v != nullptr && v->is_string() ? v->as_string() : std::string();
}

inline qo::RequestInputs request_of(const qo::Json& inputs) {
  qo::RequestInputs request;
  for (const auto& [name, value] : inputs.members()) request.emplace_back(name, qo::json_to_input_value(value));
  return request;
}

// How many documented questions a run met: the SOLVED ones per capability and
// their check copies.
struct QuestionTally {
  std::map<std::string, int> questions;
  int copies = 0;
};

// Every SOLVED documented question of these capabilities, computed from its
// form's inputs, is solved with outputs, and so is each of its check copies;
// every capability has at least one such question.
inline void expect_documented_questions_solved(const std::set<std::string>& keys, QuestionTally* tally = nullptr) {
  const qo::Pack& pack = hp::model_pack();
  QuestionTally seen;
  for (const qo::Json& form : pack.forms) {
    const std::string key = text_of(form, "key");
    if (!keys.contains(key) || text_of(form, "outcome") != "SOLVED") continue;
    ++seen.questions[key];
    const std::string q = text_of(form, "q");
    const qo::Json* inputs = form.get("inputs");
    ASSERT_NE(inputs, nullptr) << q;
    const qo::Answer a = qo::compute_capability(pack, key, request_of(*inputs));
    EXPECT_EQ(a.outcome, "SOLVED") << q << ": " << a.message;
    EXPECT_FALSE(a.values.empty()) << q;
    const qo::Json* checks = form.get("checks");
    ASSERT_NE(checks, nullptr) << q;
    for (const qo::Json& check : checks->items()) {
      ++seen.copies;
      const qo::Json* changed = check.get("inputs");
      ASSERT_NE(changed, nullptr) << text_of(check, "q");
      const qo::Answer b = qo::compute_capability(pack, key, request_of(*changed));
      EXPECT_EQ(b.outcome, "SOLVED") << text_of(check, "q") << ": " << b.message;
    }
  }
  std::set<std::string> covered;
  for (const auto& [key, n] : seen.questions) covered.insert(key);
  EXPECT_EQ(covered, keys);
  if (tally != nullptr) *tally = std::move(seen);
}

// ---- Direct adapter calls ------------------------------------------------------------

inline qo::PyResult call(std::string_view id, std::vector<qo::PyPair> kwargs) {
  auto cap = hp::find_capability(id);
  if (!cap) return qo::other_error("no capability " + std::string(id));
  return hp::call_adapter(*cap, qo::py_new_dict(std::move(kwargs)));
}

inline qo::PyPair arg(std::string_view name, qo::PyValue v) { return {qo::py_new_str(name), std::move(v)}; }
inline qo::PyValue num(double x) { return qo::py_float(x); }
inline qo::PyValue integer(std::int64_t x) { return qo::py_int(x); }
inline qo::PyValue text(std::string_view s) { return qo::py_new_str(s); }
inline qo::PyValue floats(std::vector<double> xs) { return qo::py_new_float_list(xs); }

// The Value error's text, or a description of what came back instead.
inline std::string value_error_of(const qo::PyResult& r) {
  if (r.ok()) return "<result " + qo::py_repr(r.value()) + ">";
  if (r.is_na()) return "<not applicable>";
  if (r.error().kind != qo::PyErrorKind::Value) return "<error " + r.error().debug_text() + ">";
  return r.error().text;
}

// The Float stored under a key of a result Dict (NaN when absent or not a Float).
inline double item(const qo::PyResult& r, std::string_view key) {
  if (!r.ok() || !r.value().is_dict()) return std::numeric_limits<double>::quiet_NaN();
  auto v = qo::py_dict_lookup_str(r.value(), key);
  return v && v->is_float() ? v->as_float() : std::numeric_limits<double>::quiet_NaN();
}

inline std::vector<std::string> keys(const qo::PyResult& r) {
  std::vector<std::string> out;
  if (!r.ok() || !r.value().is_dict()) return out;
  for (const auto& [k, v] : qo::dict_obj(r.value()).items) out.push_back(qo::py_str(k));
  return out;
}

}  // namespace procedure_test

// The two parameterized suites of a topic's test file: PREFIX##Solved over the
// file's kSolved cases and PREFIX##Refused over its kRefused cases.
#define HP_SOLVED_AND_REFUSED_SUITES(GROUP, PREFIX)                                         \
  class PREFIX##Solved : public testing::TestWithParam<::procedure_test::SolvedCase> {};   \
  TEST_P(PREFIX##Solved, MatchesTheRecomputedAndPublishedFigures) {                         \
    ::procedure_test::expect_solved(GetParam());                                            \
  }                                                                                         \
  INSTANTIATE_TEST_SUITE_P(GROUP, PREFIX##Solved, testing::ValuesIn(kSolved));             \
  class PREFIX##Refused : public testing::TestWithParam<::procedure_test::RefusedCase> {}; \
  TEST_P(PREFIX##Refused, AnswersInvalidInputWithTheProcedureMessage) {                     \
    ::procedure_test::expect_refused(GetParam());                                           \
  }                                                                                         \
  INSTANTIATE_TEST_SUITE_P(GROUP, PREFIX##Refused, testing::ValuesIn(kRefused))
