// Readers of the texts a user entered: boolean formulas, assignments of
// truth values, and a number followed by a unit. Pure; nothing on failure.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qo::figures {

struct VariableOccurrence {
  std::size_t start = 0;  // byte offsets, end exclusive
  std::size_t end = 0;
  std::string name;
  friend bool operator==(const VariableOccurrence&, const VariableOccurrence&) = default;
};

struct FormulaReading {
  std::vector<std::string> variables;  // distinct, by bytes, 1 to 6
  std::vector<VariableOccurrence> occurrences;
};

struct AssignmentEntry {
  std::string name;
  std::size_t value_start = 0;
  std::size_t value_end = 0;
  friend bool operator==(const AssignmentEntry&, const AssignmentEntry&) = default;
};

struct NumberAndUnit {
  double value = 0;  // finite
  std::string unit;
};

std::optional<FormulaReading> read_boolean_formula(std::string_view text);
std::optional<std::vector<AssignmentEntry>> read_assignment_list(std::string_view text);
std::optional<NumberAndUnit> read_number_and_unit(std::string_view text);

}  // namespace qo::figures
