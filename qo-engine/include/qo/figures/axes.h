// The planning side of the figures: the plan of a request, the axes taken
// from the entered inputs, their ranges and sample grids, and probing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qo/figures/plan.h"
#include "qo/figures/sampler.h"

namespace qo::figures {

// ---- plan ------------------------------------------------------------------------

// The answer's outputs as AnswerValues (a formula answer gives its primary value).
std::vector<AnswerValue> answer_values(const Pack& pack, std::string_view key, const Answer& answer);
// The plan of a base answer; nothing when the answer has no values.
std::optional<FigurePlan> build_plan(const Pack& pack, std::string_view key, const Answer& base,
                                     const RequestInputs& entered);
// " Your inputs: a = 1, b = 2." or empty.
std::string inputs_note(const RequestInputs& entered);
// The curve's finite number in a list of values.
std::optional<double> curve_value(const std::vector<AnswerValue>& values, const Curve& curve);
// The curve's number in one sample run at these inputs; nothing when the run
// is refused or gives no such number.
std::optional<double> sampled_curve_value(Sampler& sampler, const RequestInputs& inputs, const Curve& curve);
// Among the present values, largest minus smallest exceeds 1e-12 of the larger magnitude.
bool values_vary(const std::vector<std::optional<double>>& values);

// ---- axes ------------------------------------------------------------------------

std::vector<Axis> collect_axes(const FigurePlan& plan, const Sampler& sampler);
// The entered inputs with the axis's input set to x.
RequestInputs axis_inputs(const RequestInputs& entered, const Axis& axis, double x);

std::pair<double, double> axis_range(const Axis& axis);
std::vector<double> sample_grid(const Axis& axis, std::uint64_t n);
std::vector<double> pick_evenly(const std::vector<double>& list, std::uint64_t n);
std::vector<std::uint64_t> sampling_order(std::uint64_t n);

// Keeps the axes that change the answer, strongest first, with their curves,
// shade output and range kind set.
std::vector<Axis> probe_axes(const FigurePlan& plan, std::vector<Axis> axes, Sampler& sampler);

// Draws the figures of a planned request into `out` (the figure sequence).
void run_figures(Sampler& sampler, const FigurePlan& plan, std::vector<Axis> axes, std::string_view inputs_note,
                 std::string_view figure_stem, std::vector<FigureRecord>& out);

}  // namespace qo::figures
