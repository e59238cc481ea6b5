// Helpers of the figure tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "qo/engine/engine.h"

namespace figures_test {

// Request inputs all given as texts.
inline qo::RequestInputs texts(std::vector<std::pair<std::string, std::string>> in) {
  qo::RequestInputs out;
  for (auto& [n, v] : in) out.emplace_back(n, qo::InputValue::text(v));
  return out;
}

}  // namespace figures_test
