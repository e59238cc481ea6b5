// Worked examples for the tests and benchmarks: the inputs of a
// capability's example as the desktop's form sends them, and the figures of
// one example.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "desktop/data.h"
#include "hp/lib.h"
#include "qo/engine/engine.h"
#include "qo/figures/figures.h"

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
