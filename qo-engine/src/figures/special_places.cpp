// The special figures' places in the sequence: the truth table, the genotype
// charts, the prepared charts (network, points, complex roots, entries,
// matrix, keyed values, letter shifts) and the text charts. Each chart gives
// nothing when the answer does not suit it.
#include "qo/figures/special.h"

#include "qo/figures/chart_kinds.h"
#include "qo/figures/charts.h"
#include "qo/figures/value_text.h"

namespace qo::figures {

namespace {

// The first answer value that reads as a table of at least two numbers.
std::optional<FigureBody> matrix_candidate(const FigurePlan& plan) {
  for (const AnswerValue& v : plan.values) {
    if (v.name.find("edge") != std::string::npos) continue;
    const std::optional<NumberRows> rows = json_matrix(v.value);
    if (!rows || rows->size() * rows->front().size() < 2) continue;
    std::vector<std::string> row_labels, column_labels;
    for (std::size_t i = 1; i <= rows->size(); ++i) row_labels.push_back(count_text(i));
    for (std::size_t j = 1; j <= rows->front().size(); ++j) column_labels.push_back(count_text(j));
    FigureBody fig;
    fig.title = computed_title(shorten_label(v.meaning.empty() ? v.name : v.meaning, 60)) + " (" +
                count_text(rows->size()) + " x " + count_text(rows->front().size()) + ")";
    fig.body = heat_map_body(*rows, row_labels, column_labels, plan.summary);
    fig.caption = "Each cell is one entry of " + v.name + " for your inputs (row by row; shade by size and sign).";
    return fig;
  }
  return std::nullopt;
}

}  // namespace

std::optional<FigureBody> truth_table_place(Sampler& sampler, const FigurePlan& plan) {
  return truth_table_figure(plan, sampler);
}

std::vector<FigureBody> genotype_place(Sampler& sampler, const FigurePlan& plan) { return genotype_figure(sampler, plan); }

void prepared_charts_place(Sampler& sampler, const FigurePlan& plan, const std::vector<Axis>& axes,
                           std::string_view inputs_note, std::string_view figure_stem, std::vector<FigureRecord>& out) {
  // Every candidate is built (the complex roots sample even when unused, so
  // that later charts see the same budget), then the first two are offered.
  std::optional<FigureBody> slots[] = {
      graph_figure(plan),   plane_figure(plan),          complex_roots_figure(sampler, plan, axes),
      entries_figure(plan), matrix_candidate(plan),      keyed_values_chart(plan, 2),
      letter_shift_chart(plan),
  };
  int offered = 0;
  for (auto& slot : slots) {
    if (!slot || offered == 2) continue;
    svg_document(inputs_note, figure_stem, out, std::move(slot));
    ++offered;
  }
}

std::optional<FigureBody> text_charts_place(Sampler& sampler, const FigurePlan& plan) {
  if (plan.curves.empty() || plan.curves.front().is_entry()) return std::nullopt;
  const std::vector<LetterTextInput> inputs = letter_text_inputs(plan);
  if (inputs.empty()) return std::nullopt;
  if (inputs.size() == 1) return prefix_chart(sampler, plan, inputs[0]);
  return prefix_grid(sampler, plan, inputs[0], inputs[1]);
}

}  // namespace qo::figures
