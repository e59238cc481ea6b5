// What the cardiovascular tests share: requests through the engine's compute
// entry with the model's pack, direct adapter calls, and the comparisons.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "hp/lib.h"
#include "hp/procedures.h"
#include "qo/engine.h"
#include "qo/pack.h"
#include "qo/pyfmt.h"

namespace cardio_test {

// An output the documents do not quote.
inline constexpr double kNotQuoted = std::numeric_limits<double>::quiet_NaN();

struct Output {
  const char* name;
  double exact;       // recomputed independently, rounded to twelve significant digits
  double documented;  // the published figure (about six digits), or kNotQuoted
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

// The text of a double at twelve significant digits: two values agree to
// twelve digits exactly when their texts are equal.
inline std::string twelve_digits(double x) { return qo::format_significant(12, x); }

inline double number_of(const qo::Json& v) {
  if (!v.is_number()) return std::numeric_limits<double>::quiet_NaN();
  return std::strtod(v.number_text().c_str(), nullptr);
}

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
    if (!std::isnan(want.documented)) {
      EXPECT_NEAR(x, want.documented, 1e-5 * std::fabs(want.documented)) << want.name;
    }
  }
}

inline void expect_refused(const RefusedCase& c) {
  const qo::Answer a = compute(c.key, c.inputs);
  const qo::PackProcedure* p = qo::find_procedure(hp::model_pack().procedures, c.key);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(a.outcome, "INVALID_INPUT");
  EXPECT_EQ(a.message, p->name + ": " + c.message + ".");
}

// ---- Direct adapter calls, for inputs the engine would never hand over -------------

inline qo::PyResult call(std::string_view id, std::vector<qo::PyPair> kwargs) {
  auto cap = hp::find_capability(id);
  if (!cap) return qo::other_error("no capability " + std::string(id));
  return hp::call_adapter(*cap, qo::py_new_dict(std::move(kwargs)));
}

inline qo::PyPair arg(std::string_view name, qo::PyValue v) { return {qo::py_new_str(name), std::move(v)}; }
inline qo::PyValue num(double x) { return qo::py_float(x); }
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

}  // namespace cardio_test
