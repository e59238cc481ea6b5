// The places of the special figures in the figure sequence: the truth table,
// the genotype charts, the prepared charts (network, points, complex roots,
// entries, matrix, keyed values, letter shifts) and the text charts. Each
// place returns nothing when the answer does not suit it.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "qo/figures/axes.h"
#include "qo/figures/svg.h"

namespace qo::figures {

std::optional<FigureBody> truth_table_place(Sampler& sampler, const FigurePlan& plan);
std::vector<FigureBody> genotype_place(Sampler& sampler, const FigurePlan& plan);
// Builds every prepared chart and offers the first two present ones to `out`.
void prepared_charts_place(Sampler& sampler, const FigurePlan& plan, const std::vector<Axis>& axes,
                           std::string_view inputs_note, std::string_view figure_stem, std::vector<FigureRecord>& out);
std::optional<FigureBody> text_charts_place(Sampler& sampler, const FigurePlan& plan);

}  // namespace qo::figures
