// Small helpers on request input lists and text lists, shared by the
// question reader and the figures.
#pragma once

#include <string>
#include <vector>

#include "qo/engine/engine.h"

namespace qo {

// A deep copy (texts copied, JSON values cloned).
InputValue clone_input_value(const InputValue& value);
// An independent copy of the list, in the same order.
RequestInputs clone_input_list(const RequestInputs& inputs);
// Ascending byte order (a prefix first), stable.
void sort_strings(std::vector<std::string>& texts);
// Removes every text equal to the one before it, keeping the first of each run.
void dedup_strings(std::vector<std::string>& texts);

}  // namespace qo
