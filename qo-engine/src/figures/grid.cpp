// The two-input grid: a short text output shaded over a grid of two inputs
// around the entered values.
#include <algorithm>
#include <cmath>

#include "qo/figures/charts.h"
#include "qo/figures/value_text.h"

namespace qo::figures {

namespace {

// Cycles through four styles; there are at most four classes, so each class gets its own style.
const char* grid_class(std::size_t i) {
  static constexpr const char* kStyles[] = {"qop-b", "qop-b2", "qop-b3", "qop-b4"};
  return kStyles[i % 4];
}

// Indexes into the x values, the y values and the list of distinct output texts.
struct GridCell {
  std::size_t x = 0, y = 0;
  std::size_t cls = 0;
};

// The widened data range of a list of grid values.
std::pair<double, double> grid_range(const std::vector<double>& v) {
  // The first and last values are the bounds, so v must be non-empty and ascending. A range that
  // is empty or not finite is padded by a tenth of |a|, or by 1 when a is 0; then both ends widen
  // by 6% of the span, so 2 to 10 gives 1.52 to 10.48.
  const double a = v.front(), b = v.back();
  double lo = a, hi = b;
  if (!(a < b && std::isfinite(b - a))) {
    const double pad = a == 0 ? 1 : 0.1 * std::fabs(a);
    lo = a - pad;
    hi = b + pad;
  }
  const double span = hi - lo;
  return {lo - 0.06 * span, hi + 0.06 * span};
}

// Lower and upper edge of cell i in data units.
std::pair<double, double> cell_edges(const std::vector<double>& v, std::size_t i) {
  // Edges lie halfway to the neighbouring values, and an outer edge extends by half the gap to its
  // one neighbour: for {0, 1, 3}, cell 2 runs from 2 to 4.
  const std::size_t n = v.size();
  double lower, upper;
  if (i > 0) lower = (v[i - 1] + v[i]) / 2;
  else lower = n == 1 ? v[0] : v[0] - (v[1] - v[0]) / 2;
  if (i + 1 < n) upper = (v[i] + v[i + 1]) / 2;
  else upper = v[i] + (v[i] - v[i == 0 ? 0 : i - 1]) / 2;
  return {lower, upper};
}

}  // namespace

std::optional<std::string> output_short_text(const std::vector<AnswerValue>& values,
                                             const std::optional<std::string>& name) {
  // No name gives nothing, and only the first value with the name is read.
  if (!name) return std::nullopt;
  for (const auto& v : values)
    if (v.name == *name) return short_value_text(v.value);
  return std::nullopt;
}

std::optional<FigureBody> two_input_grid(Sampler& sampler, const FigurePlan& plan, const Axis& a0, const Axis& a1) {
  const std::uint64_t s = sampler.samples_left();
  // Runs allowed are at least min(s, 25), else six tenths of s, at most 121, and the grid side is
  // their square root: 100 samples left give 60 runs and a 7 by 7 grid, while fewer than 25 give a
  // side under 5 and no grid.
  const std::uint64_t t = std::min<std::uint64_t>(std::max<std::uint64_t>(std::min<std::uint64_t>(s, 25), s * 6 / 10), 121);
  const std::uint64_t j = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(t)));
  if (j < 5) return std::nullopt;
  const std::uint64_t n = std::min<std::uint64_t>(j, 11);
  const std::vector<double> xs = pick_evenly(sample_grid(a0, n - 1), n);
  const std::vector<double> ys = pick_evenly(sample_grid(a1, n - 1), n);
  if (xs.empty() || ys.empty()) return std::nullopt;

  std::vector<GridCell> cells;
  std::vector<std::string> classes;
  for (std::size_t i = 0; i < ys.size(); ++i) {
    for (std::size_t jx = 0; jx < xs.size(); ++jx) {
      // Both axis inputs are replaced and the other entered inputs are kept.
      const RequestInputs in = axis_inputs(axis_inputs(plan.entered, a0, xs[jx]), a1, ys[i]);
      auto answer = sampler.sample_answer(in);
      // The first axis's shade output colours the whole grid; refused runs and outputs without a
      // short text leave the cell blank.
      if (!answer || !a0.shade_output) continue;
      auto text = output_short_text(answer_values(sampler.pack, sampler.key, *answer), a0.shade_output);
      if (!text) continue;
      // Distinct texts become classes in the order first seen; a fifth distinct text abandons the
      // figure.
      auto it = std::find(classes.begin(), classes.end(), *text);
      if (it == classes.end()) {
        if (classes.size() == 4) return std::nullopt;
        classes.push_back(*text);
        it = classes.end() - 1;
      }
      cells.push_back(GridCell{jx, i, static_cast<std::size_t>(it - classes.begin())});
    }
  }
  // A figure needs at least two classes and eight shaded cells.
  if (classes.size() < 2 || cells.size() < 8) return std::nullopt;

  const auto [xlo, xhi] = grid_range(xs);
  const auto [ylo, yhi] = grid_range(ys);
  const AxisScale xs_scale = AxisScale::x(xlo, xhi);
  const AxisScale ys_scale = AxisScale::y(ylo, yhi);
  // A grid whose scale is not finite is not drawn.
  if (!xs_scale.drawable() || !ys_scale.drawable()) return std::nullopt;
  // The plot area runs from 96 to 504 in x and from 278 up to 44 in y.
  auto map_x = [&](double x) { return 96 + (x - xlo) / (xhi - xlo) * 408; };
  auto map_y = [&](double y) { return 278 - (y - ylo) / (yhi - ylo) * 234; };

  std::string body;
  for (const GridCell& c : cells) {
    const auto [l, r] = cell_edges(xs, c.x);
    const auto [b, tp] = cell_edges(ys, c.y);
    // Cells are clipped to the plot area, and a cell with nothing left is not drawn.
    const double left = std::max(map_x(l), 96.0), right = std::min(map_x(r), 504.0);
    const double top = std::max(map_y(tp), 44.0), bottom = std::min(map_y(b), 278.0);
    if (right > left && bottom > top)
      SvgElement("rect").attr("class", grid_class(c.cls)).num("x", left).num("y", top).num("width", right - left)
          .num("height", bottom - top).close(body);
  }
  plot_frame(body, xs_scale, ys_scale, axis_title(a0), axis_title(a1), plan.summary);
  // An outer ring and an inner dot mark the entered values of both axes.
  const double cx = map_x(a0.value), cy = map_y(a1.value);
  SvgElement("circle").attr("class", "qop-k").num("cx", cx).num("cy", cy).attr("r", "8").close(body);
  SvgElement("circle").attr("class", "qop-m").num("cx", cx).num("cy", cy).attr("r", "4").close(body);
  std::vector<LegendEntry> legend;
  for (std::size_t i = 0; i < classes.size(); ++i) legend.push_back(LegendEntry{classes[i], grid_class(i)});
  legend_row(body, legend);

  const std::string d = output_display_text(plan.values, *a0.shade_output);
  FigureBody fig;
  fig.title = shorten_label(capitalize_first(d), 50) + " over " + axis_short_label(a0) + " and " + axis_short_label(a1);
  fig.caption = capitalize_first(d) + " for " + count_text(cells.size()) + " " + count_text(xs.size()) + " x " +
                count_text(ys.size()) + " combinations of " + axis_short_label(a0) + " and " + axis_short_label(a1) +
                " around your inputs (the other inputs as entered); the ring marks your inputs, which give " +
                output_short_text(plan.values, a0.shade_output).value_or("") + ". Blank cells admit no answer.";
  fig.body = std::move(body);
  return fig;
}

}  // namespace qo::figures
