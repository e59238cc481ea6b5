// The chart kinds for answers that are not plain numbers over numeric inputs:
// list outputs, tables of numbers, truth tables of logic inputs, genotypes,
// graphs, points and vectors, complex roots and texts of letters.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qo/figures/plan.h"
#include "qo/figures/sampler.h"
#include "qo/figures/svg.h"
#include "qo/runtime/json.h"

namespace qo::figures {

using NumberRows = std::vector<std::vector<double>>;

// ---- heat map ----------------------------------------------------------------

// A JSON list of 1 to 40 rows of 1 to 40 finite numbers, all rows equally long.
std::optional<NumberRows> json_matrix(const Json& value);
// The cells of a table of numbers coloured by sign and size, with row labels
// to the left, column labels below and the corner note.
std::string heat_map_body(const NumberRows& rows, const std::vector<std::string>& row_labels,
                          const std::vector<std::string>& column_labels, std::string_view note);

}  // namespace qo::figures
