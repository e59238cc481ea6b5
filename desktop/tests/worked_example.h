// The worked example of a capability as the desktop's form sends it: each
// row with an example value, its unit after a space when it has one.
#pragma once

#include <string>
#include <utility>

#include "desktop/data.h"
#include "qo/engine/engine.h"

namespace desktop::testing {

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

}  // namespace desktop::testing
