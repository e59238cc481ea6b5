// Complex outputs in the complex plane: the answer's values as marked points
// and, when an input can vary, the path each value follows as it does.
#include <algorithm>
#include <cmath>

#include "qo/figures/axes.h"
#include "qo/figures/chart_kinds.h"
#include "qo/figures/charts.h"
#include "qo/figures/value_text.h"
#include "qo/runtime/pyfmt.h"

namespace qo::figures {

namespace {

using Pair = std::pair<double, double>;

// Returns the converted value of the first entry with that name, even when that conversion fails,
// so later entries of the same name are never tried; nullopt when no name matches.
std::optional<Pair> first_named(const std::vector<AnswerValue>& values, std::string_view name) {
  for (const AnswerValue& v : values)
    if (v.name == name) return complex_value(v.value);
  return std::nullopt;
}

// One sampled axis value with one optional point per tracked name, in the order of names; an empty
// slot means that name gave no complex value at that x.
struct RootSample {
  double x = 0;
  std::vector<std::optional<Pair>> values;
};

}  // namespace

std::pair<AxisScale, AxisScale> equal_scale_ranges(const std::vector<Pair>& points) {
  double xmin = INFINITY, xmax = -INFINITY, ymin = INFINITY, ymax = -INFINITY;
  for (const auto& [x, y] : points) {
    if (!std::isnan(x)) {
      xmin = std::min(xmin, x);
      xmax = std::max(xmax, x);
    }
    if (!std::isnan(y)) {
      ymin = std::min(ymin, y);
      ymax = std::max(ymax, y);
    }
  }
  const double xd = xmax - xmin, yd = ymax - ymin;
  double span = std::isnan(yd) ? xd : std::max(xd, yd);
  // The negated test also catches a NaN span, not just zero or a negative, and floors it at a tiny
  // positive width before widen_degenerate.
  if (!(span >= 1e-300)) span = 1e-300;
  const double cx = (xmin + xmax) / 2, cy = (ymin + ymax) / 2;
  // 0.58 rather than 0.5 leaves a margin of 8% of the span beyond the points on each side.
  const double half = 0.58 * span;
  const double half_width = half * (kPlotRight - kPlotLeft) / (kPlotBottom - kPlotTop);
  double xlo = cx - half_width, xhi = cx + half_width, ylo = cy - half, yhi = cy + half;
  widen_degenerate(xlo, xhi);
  widen_degenerate(ylo, yhi);
  return {AxisScale::x(xlo, xhi), AxisScale::y(ylo, yhi)};
}

// Tracks at most four answer values that carry both "re" and "im"; nullopt when there are none or
// the ranges cannot be drawn.
std::optional<FigureBody> complex_roots_figure(Sampler& sampler, const FigurePlan& plan, const std::vector<Axis>& axes) {
  std::vector<std::string> names;
  for (const AnswerValue& v : plan.values) {
    if (names.size() == 4) break;
    if (v.value.get("re") != nullptr && v.value.get("im") != nullptr) names.push_back(v.name);
  }
  if (names.empty()) return std::nullopt;

  struct Point {
    std::string name;
    double re, im;
  };
  std::vector<Point> base;
  // base keeps only names whose first match converts to a complex pair, so it can be shorter than
  // names.
  for (const std::string& name : names)
    if (const std::optional<Pair> p = first_named(plan.values, name)) base.push_back({name, p->first, p->second});

  // One path per tracked name, in the same order; all stay empty when no axis is given.
  std::vector<std::vector<Pair>> paths(names.size());
  if (!axes.empty()) {
    const Axis& axis = axes.front();
    const std::uint64_t r = sampler.samples_left();
    // Samples about 30% of the remaining budget, at least min(r, 9), then clamped to 2..31. For
    // example, r=100 gives 30, r=5 gives 5, r=0 gives 2 and r=200 gives 31.
    const std::uint64_t m = std::max<std::uint64_t>(std::min<std::uint64_t>(r, 9), r * 3 / 10);
    const std::uint64_t n = std::min<std::uint64_t>(std::max<std::uint64_t>(m, 2), 31);
    const std::vector<double> grid = sample_grid(axis, n);
    std::vector<RootSample> samples;
    for (std::uint64_t index : sampling_order(grid.size())) {
      // Once the sampler closes, the remaining grid points are simply absent, so which x values
      // exist depends on sampling_order.
      if (!sampler.open()) break;
      const double x = grid[index];
      std::optional<Answer> answer = sampler.sample_answer(axis_inputs(plan.entered, axis, x));
      // A failed sample leaves a gap in every path rather than a placeholder point.
      if (!answer) continue;
      const std::vector<AnswerValue> values = answer_values(sampler.pack, sampler.key, *answer);
      RootSample s{x, {}};
      for (const std::string& name : names) s.values.push_back(first_named(values, name));
      samples.push_back(std::move(s));
    }
    // Sorting by x restores axis order whatever order the grid was sampled in, so each path runs
    // in input order.
    std::stable_sort(samples.begin(), samples.end(), [](const RootSample& a, const RootSample& b) { return a.x < b.x; });
    for (const RootSample& s : samples)
      for (std::size_t j = 0; j < names.size(); ++j)
        if (s.values[j]) paths[j].push_back(*s.values[j]);
  }

  bool radius = false;
  for (const AnswerValue& v : plan.values)
    if (v.meaning.find("radius") != std::string::npos || v.name == "radius") radius = true;
  // The origin is always in view; with a radius value the unit circle's bounding corners are added
  // too.
  std::vector<Pair> extent = {{0, 0}};
  for (const auto& path : paths) extent.insert(extent.end(), path.begin(), path.end());
  for (const Point& p : base) extent.push_back({p.re, p.im});
  if (radius) {
    extent.push_back({-1, -1});
    extent.push_back({1, 1});
  }
  const auto [xs, ys] = equal_scale_ranges(extent);
  if (!xs.drawable() || !ys.drawable()) return std::nullopt;

  std::string body;
  plot_frame(body, xs, ys, "Real part", "Imaginary part", plan.summary);
  // The clip group holds only the circle and paths; the markers and labels after the closing
  // "</g>" may overhang the plot.
  open_plot_clip(body);
  if (radius)
    SvgElement("circle")
        .attr("class", "qop-c4")
        .attr("stroke-dasharray", "5 4")
        .num("cx", xs.map(0))
        .num("cy", ys.map(0))
        .num("r", std::fabs(xs.map(1) - xs.map(0)))
        .close(body);
  for (std::size_t j = 0; j < paths.size(); ++j) {
    std::vector<PlotPoint> points;
    for (const auto& [re, im] : paths[j]) points.push_back({true, re, im});
    const std::string d = svg_path_data(points, xs, ys);
    if (!d.empty()) SvgElement("path").attr("class", class_member("qop-c", j)).attr("d", d).close(body);
  }
  body += "</g>";
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < base.size(); ++i) {
    const double px = xs.map(base[i].re), py = ys.map(base[i].im);
    const std::string text = base[i].name + " = " + complex_text(base[i].re, base[i].im);
    texts.push_back(text);
    SvgElement("circle").attr("class", "qop-m").num("cx", px).num("cy", py).attr("r", "6").close(body);
    SvgElement("text")
        .attr("class", "qop-mt")
        .num("x", px + 9)
        .num("y", py - 8 + 16 * static_cast<double>(i))
        .content(body, escape_xml(text));
  }

  FigureBody fig;
  fig.title = "The roots in the complex plane";
  if (!axes.empty()) fig.title += " as " + axis_short_label(axes.front()) + " varies";
  fig.body = std::move(body);
  fig.caption = "Your inputs give " + joined(texts, ", ") + ".";
  if (!axes.empty()) {
    const auto [lo, hi] = axis_range(axes.front());
    fig.caption += " The lines trace each root as " + axis_short_label(axes.front()) + " runs from " +
                   format_significant(4, lo) + " to " + format_significant(4, hi) + " (the other inputs as entered).";
  }
  if (radius) fig.caption += " Dashed: the unit circle.";
  return fig;
}

}  // namespace qo::figures
