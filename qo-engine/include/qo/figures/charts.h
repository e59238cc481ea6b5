// The chart builders that sample (sweeps, bars, choice bars, the two-input
// grid) and the figure sequence that calls them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qo/figures/axes.h"
#include "qo/figures/svg.h"

namespace qo::figures {

// ---- charts ----------------------------------------------------------------------

std::string axis_title(const Axis& axis);
std::string output_display_text(const std::vector<AnswerValue>& values, std::string_view name);
std::string axis_short_label(const Axis& axis);
std::optional<FigureBody> sweep_chart(const FigurePlan& plan, Sampler& sampler, const Axis& axis, std::uint64_t n);

struct BarGroup {
  std::string name;
  std::vector<std::optional<double>> values;
};
// Empty when nothing can be drawn.
std::string bar_chart(const std::vector<std::string>& labels, const std::vector<BarGroup>& groups,
                      const std::vector<std::size_t>& highlights, std::string_view x_title, std::string_view y_title,
                      std::string_view note);
std::string single_group_bars(const std::vector<std::string>& labels, const BarGroup& group,
                              const std::vector<std::size_t>& highlights, std::string_view x_title,
                              std::string_view y_title, std::string_view note);
std::string computed_title(std::string_view text);
std::optional<FigureBody> value_bars(const FigurePlan& plan, std::size_t min);
std::optional<FigureBody> keyed_values_chart(const FigurePlan& plan, std::size_t min);
std::optional<FigureBody> choice_bars(Sampler& sampler, const FigurePlan& plan);

std::optional<std::string> output_short_text(const std::vector<AnswerValue>& values,
                                             const std::optional<std::string>& name);
std::optional<FigureBody> two_input_grid(Sampler& sampler, const FigurePlan& plan, const Axis& a0, const Axis& a1);

// Points of the first sweep when r samples are left: 40% of r, at least
// min(r, 9), at most 41.
std::uint64_t first_sweep_points(std::uint64_t r);
// The figures of a planned request, in their fixed order, at most four.
void run_figure_sequence(Sampler& sampler, const FigurePlan& plan, std::vector<Axis> axes,
                         std::string_view inputs_note, std::string_view figure_stem, std::vector<FigureRecord>& out);

}  // namespace qo::figures
