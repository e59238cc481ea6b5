// Helpers of the respiratory tests: computing a capability through the
// engine's entry with the model's pack, and reading the answer.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "hp/lib.h"
#include "qo/engine/engine.h"
#include "qo/runtime/json.h"

namespace resp_test {

// One request input: a number, or a text holding a number and its unit.
struct In {
  std::string name;
  std::string text;  // used when not numeric
  double number = 0.0;
  bool numeric = false;

  In(std::string n, double x) : name(std::move(n)), number(x), numeric(true) {}
  In(std::string n, const char* t) : name(std::move(n)), text(t) {}
};

inline qo::RequestInputs request(const std::vector<In>& ins) {
  qo::RequestInputs out;
  for (const In& in : ins)
    out.emplace_back(in.name, in.numeric ? qo::InputValue::floating(in.number) : qo::InputValue::text(in.text));
  return out;
}

inline qo::Answer compute(std::string_view key, const qo::RequestInputs& inputs) {
  return qo::compute_capability(hp::model_pack(), key, inputs);
}

inline qo::Answer compute(std::string_view key, const std::vector<In>& ins) { return compute(key, request(ins)); }

// The capability's display name, which opens every INVALID_INPUT message.
inline std::string capability_name(std::string_view key) {
  const qo::PackProcedure* p = qo::find_procedure(hp::model_pack().procedures, key);
  return p == nullptr ? std::string("<unknown>") : p->name;
}

inline std::string invalid_message(std::string_view key, std::string_view message) {
  return capability_name(key) + ": " + std::string(message) + ".";
}

// The number an answer value holds (NaN for anything else).
inline double number_of(const qo::Json& v) {
  if (!v.is_number()) return std::nan("");
  return std::strtod(v.number_text().c_str(), nullptr);
}

// True when a and b agree to twelve significant digits.
inline bool same_12_digits(double a, double b) {
  char ta[32], tb[32];
  std::snprintf(ta, sizeof ta, "%.11e", a);
  std::snprintf(tb, sizeof tb, "%.11e", b);
  return std::string(ta) == std::string(tb);
}

// The answer's outputs, names and values in order.
inline std::vector<std::pair<std::string, double>> outputs_of(const qo::Answer& a) {
  std::vector<std::pair<std::string, double>> out;
  for (const qo::AnswerValue& v : a.values) out.emplace_back(v.name, number_of(v.value));
  return out;
}

// The expected outputs, in order, of a solved answer, each to twelve
// significant digits.
inline void expect_outputs(const qo::Answer& a, const std::vector<std::pair<std::string, double>>& expected,
                           const std::string& where) {
  ASSERT_EQ(a.outcome, "SOLVED") << where << ": " << a.message;
  const auto got = outputs_of(a);
  ASSERT_EQ(got.size(), expected.size()) << where;
  for (std::size_t k = 0; k < got.size(); ++k) {
    EXPECT_EQ(got[k].first, expected[k].first) << where;
    EXPECT_TRUE(same_12_digits(got[k].second, expected[k].second))
        << where << ": " << got[k].first << " = " << got[k].second << ", expected " << expected[k].second;
  }
}

}  // namespace resp_test
