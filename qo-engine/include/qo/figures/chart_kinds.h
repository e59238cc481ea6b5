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

// ---- truth table and Karnaugh map ----------------------------------------------

struct TruthCell {
  bool defined = false;
  double value = 0;
};

struct TruthColumn {
  std::string name;
  std::vector<TruthCell> cells;  // one per row, 2^n
};

// The table of every assignment of 0 and 1 to the variables (1 to 4), with
// one column per value column; `ringed` rows are outlined.
std::string truth_table_body(const std::vector<std::string>& variables, const std::vector<TruthColumn>& columns,
                             std::optional<std::size_t> ringed, std::string_view note);
// The same values as a Karnaugh map of 5 or 6 variables, one column of cells.
std::string karnaugh_map_body(const std::vector<std::string>& variables, const std::vector<TruthCell>& cells,
                              std::optional<std::size_t> ringed, std::string_view note);
// The truth table of a capability that takes an assignment or boolean
// formulas as text inputs; every row is one run of the capability.
std::optional<FigureBody> truth_table_figure(const FigurePlan& plan, Sampler& sampler);

}  // namespace qo::figures
