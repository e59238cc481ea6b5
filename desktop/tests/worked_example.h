// Worked examples for the tests and benchmarks: the inputs of a
// capability's example as the desktop's form sends them, an example solved,
// and the figures of one example.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "desktop/data.h"
#include "hp/lib.h"
#include "qo/engine/engine.h"
#include "qo/figures/figures.h"
#include "qo/runtime/py.h"

namespace desktop::testing {

// Each row with an example value, its unit after a space when it has one.
inline qo::RequestInputs example_inputs(const CapabilityForm& form) {
  qo::RequestInputs in;
  for (const auto& row : form.rows) {
    if (row.example_value.empty()) continue;
    std::string text = row.example_value;
    if (!row.example_unit.empty()) text += " " + row.example_unit;
    in.emplace_back(row.name, qo::InputValue::text(std::move(text)));
  }
  return in;
}

// A worked example computed with the inputs its form sends.
struct SolvedExample {
  qo::RequestInputs inputs;
  qo::Answer answer;
  std::uint64_t steps = 0;  // the work the computation counted
};

// The registered model's worked example of `key` computed on `pack`; none
// when the model has no form for the key.
inline std::optional<SolvedExample> solve_example(const qo::Pack& pack, std::string_view key) {
  const std::optional<CapabilityForm> form = example_form_rows(key);
  if (!form) return std::nullopt;
  SolvedExample solved;
  solved.inputs = example_inputs(*form);
  const std::uint64_t before = qo::work_limit_steps();
  solved.answer = qo::compute_capability(pack, key, solved.inputs);
  solved.steps = qo::work_limit_steps() - before;
  return solved;
}

// The figures of the alveolar gas equation's worked example (the caller
// drops them).
inline std::vector<qo::FigureRecord> alveolar_example_figures() {
  qo::RequestInputs inputs;
  for (auto [name, text] : {std::pair{"FiO2", "0.21"}, {"Patm", "760 mmHg"}, {"PH2O", "47 mmHg"},
                            {"PaCO2", "40 mmHg"}, {"RQ", "0.8"}})
    inputs.emplace_back(name, qo::InputValue::text(text));
  return qo::build_figures(hp::model_pack(), "hp_alveolar_gas_equation", inputs, std::nullopt, std::nullopt,
                           std::nullopt, std::nullopt);
}

}  // namespace desktop::testing
