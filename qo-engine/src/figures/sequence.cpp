// The figure sequence: which figures an answer gets, in a fixed order that is
// also the order in which they share the sampling budget.
#include <algorithm>

#include "qo/figures/charts.h"
#include "qo/figures/special.h"

namespace qo::figures {

std::uint64_t first_sweep_points(std::uint64_t r) {
  return std::min<std::uint64_t>(std::max<std::uint64_t>(std::min<std::uint64_t>(r, 9), r * 4 / 10), 41);
}

namespace {

// Points of a later sweep; 0 when it gets fewer than 5.
std::uint64_t later_sweep_points(std::uint64_t r) {
  const std::uint64_t n = std::max<std::uint64_t>(std::min<std::uint64_t>(r, 9), r * 6 / 10);
  return n < 5 ? 0 : std::min<std::uint64_t>(n, 29);
}

}  // namespace

void run_figure_sequence(Sampler& sampler, const FigurePlan& plan, std::vector<Axis> axes,
                         std::string_view inputs_note, std::string_view figure_stem, std::vector<FigureRecord>& out) {
  auto offer = [&](std::optional<FigureBody> body) { svg_document(inputs_note, figure_stem, out, std::move(body)); };
  bool first_sweep_drawn = false;

  // 1. The first sweep, over the most telling axis.
  if (!sampler.open()) {
    axes.clear();
  } else if (!axes.empty()) {
    auto body = sweep_chart(plan, sampler, axes[0], first_sweep_points(sampler.samples_left()));
    first_sweep_drawn = body.has_value();
    offer(std::move(body));
  }
  // 2. Choice bars.
  if (!plan.curves.empty()) offer(choice_bars(sampler, plan));
  // 3 to 5. The special figures.
  offer(truth_table_place(sampler, plan));
  for (auto& body : genotype_place(sampler, plan)) offer(std::move(body));
  prepared_charts_place(sampler, plan, axes, inputs_note, figure_stem, out);
  // 6. The two-input grid.
  if (axes.size() >= 2 && axes[0].source == Axis::Source::Scalar && !axes[0].text &&
      axes[1].source == Axis::Source::Scalar && !axes[1].text && axes[0].shade_output)
    offer(two_input_grid(sampler, plan, axes[0], axes[1]));
  // 7. A later sweep.
  const std::size_t drawn = first_sweep_drawn ? 1 : 0;
  if (axes.size() > drawn) {
    if (out.size() >= 3) return;
    const std::size_t sweep_axis = drawn;
    const std::size_t spare = sweep_axis + 1;
    if (std::uint64_t n = later_sweep_points(sampler.samples_left())) {
      auto body = sweep_chart(plan, sampler, axes[sweep_axis], n);
      const bool drew = body.has_value();
      offer(std::move(body));
      if (!drew && spare < axes.size()) {
        if (std::uint64_t m = later_sweep_points(sampler.samples_left()))
          offer(sweep_chart(plan, sampler, axes[spare], m));
      }
    }
  }
  // 8. Text charts and the fallback bars for answers with fewer than two figures.
  if (out.size() >= 2) return;
  if (!plan.curves.empty() && !plan.curves.front().is_entry()) offer(text_charts_place(sampler, plan));
  if (out.size() < 2) offer(value_bars(plan, 2));
  if (out.empty()) offer(keyed_values_chart(plan, 1));
  if (out.empty()) offer(value_bars(plan, 1));
}

void run_figures(Sampler& sampler, const FigurePlan& plan, std::vector<Axis> axes, std::string_view inputs_note,
                 std::string_view figure_stem, std::vector<FigureRecord>& out) {
  run_figure_sequence(sampler, plan, std::move(axes), inputs_note, figure_stem, out);
}

}  // namespace qo::figures
