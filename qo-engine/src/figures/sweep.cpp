// The sweep line chart: one input moved over its range, every other input as
// entered, with bands of a text output and the user's own point marked.
#include <algorithm>
#include <cmath>

#include "qo/figures/charts.h"
#include "qo/figures/value_text.h"

namespace qo::figures {

namespace {

// One sweep position: a value for each curve of the axis, in the axis's curve order, plus the
// optional band text. has_data is true when either the band or any value is set.
struct SweepSample {
  double x = 0;
  std::vector<std::optional<double>> values;
  std::optional<std::string> band;
  bool has_data() const {
    if (band) return true;
    for (const auto& v : values)
      if (v) return true;
    return false;
  }
};

// An empty unit and "1" get no suffix.
std::string unit_suffix(const std::string& unit) { return (unit.empty() || unit == "1") ? "" : " " + unit; }

const AnswerValue* value_named(const std::vector<AnswerValue>& values, std::string_view name) {
  for (const auto& v : values)
    if (v.name == name) return &v;
  return nullptr;
}

// values holds exactly one entry per curve, which sweep_chart relies on when it indexes by curve.
SweepSample sample_from(const std::vector<AnswerValue>& values, const Axis& axis, double x) {
  SweepSample s;
  s.x = x;
  for (const auto& c : axis.curves) s.values.push_back(curve_value(values, c));
  if (axis.shade_output)
    if (const AnswerValue* v = value_named(values, *axis.shade_output)) s.band = short_value_text(v->value);
  return s;
}

// Gathers samples across one or more passes. The samples and too_long lists are public because
// sweep_chart reads them afterwards. The referenced plan, sampler and axis must outlive the
// collector.
class SweepCollector {
 public:
  SweepCollector(const FigurePlan& plan, Sampler& sampler, const Axis& axis) : plan_(plan), sampler_(sampler), axis_(axis) {}

  // A missing answer goes to too_long when the sampler aborted. Otherwise it is stored as an empty
  // sample, which later counts as a value where the inputs admit no answer.
  void take(double x) {
    auto answer = sampler_.sample_answer(axis_inputs(plan_.entered, axis_, x));
    if (!answer) {
      if (sampler_.aborted) too_long.push_back(x);
      else samples.push_back(empty_sample(x));
      return;
    }
    samples.push_back(sample_from(answer_values(sampler_.pack, sampler_.key, *answer), axis_, x));
  }

  // Skips any x already sampled or already listed as too long, so a later pass with a finer grid
  // adds only new positions.
  void grid_pass(const std::vector<double>& grid) {
    const double v = axis_.value;
    for (std::uint64_t idx : sampling_order(grid.size())) {
      const double x = grid[idx];
      if (!std::isfinite(x)) continue;
      bool seen = std::find(too_long.begin(), too_long.end(), x) != too_long.end();
      for (const auto& s : samples) seen = seen || s.x == x;
      if (seen) continue;
      // A grid point equal to the entered value, within a relative 1e-12 (floor 1e-300 when the
      // value is 0), reuses the plan's own values at exactly v instead of sampling.
      if (std::fabs(x - v) <= std::max(std::fabs(v), 1e-300) * 1e-12) {
        samples.push_back(sample_from(plan_.values, axis_, v));
      } else if (sampler_.open()) {
        take(x);
      }
    }
    // Both passes leave samples sorted by x, so sweep_chart can take the data range from the first
    // and last data samples.
    std::stable_sort(samples.begin(), samples.end(), [](const SweepSample& a, const SweepSample& b) { return a.x < b.x; });
  }

  // Starts from the entered value and steps outward by whole units: v-1, v+1, v-2, v+2 and so on,
  // up to ±400. Steps outside min/max are skipped without counting as runs. With n = 10, at most
  // 4·24 = 96 runs are made.
  void unit_steps(std::uint64_t n) {
    const double v = axis_.value;
    samples.push_back(sample_from(plan_.values, axis_, v));
    const std::uint64_t max_runs = 4 * std::max<std::uint64_t>(n, 24);
    std::uint64_t runs = 0;
    std::size_t with_data = samples.back().has_data() ? 1 : 0;
    for (int d = 1; d <= 400; ++d) {
      for (double x : {v - d, v + d}) {
        // Stops once more than 15 samples have data, the sampler closes or the run budget is
        // spent. The goto leaves both loops at once.
        if (with_data > 15 || !sampler_.open() || runs >= max_runs) goto done;
        if ((axis_.min && *axis_.min > x) || (axis_.max && *axis_.max < x)) continue;
        take(x);
        ++runs;
        // take adds no sample for a too-long x, so the last sample is checked before counting.
        if (!samples.empty() && samples.back().x == x && samples.back().has_data()) ++with_data;
      }
    }
  done:
    std::stable_sort(samples.begin(), samples.end(), [](const SweepSample& a, const SweepSample& b) { return a.x < b.x; });
  }

  std::vector<SweepSample> samples;
  std::vector<double> too_long;

 private:
  SweepSample empty_sample(double x) const {
    SweepSample s;
    s.x = x;
    s.values.assign(axis_.curves.size(), std::nullopt);
    return s;
  }
  const FigurePlan& plan_;
  Sampler& sampler_;
  const Axis& axis_;
};

}  // namespace

std::string axis_title(const Axis& axis) {
  return shorten_label(capitalize_first(axis.label), 52) + (unit_suffix(axis.unit).empty() ? "" : " (" + axis.unit + ")");
}

std::string output_display_text(const std::vector<AnswerValue>& values, std::string_view name) {
  if (const AnswerValue* v = value_named(values, name)) return v->meaning.empty() ? v->name : v->meaning;
  return std::string(name);
}

// Builds a 1-based position. Entry 5 with 3 columns reads "[2,3]", and 0 columns are treated as 1.
std::string axis_short_label(const Axis& axis) {
  if (axis.text) return "the number in " + axis.input;
  if (axis.source == Axis::Source::Scalar) return axis.input;
  if (!axis.columns) return axis.input + "[" + count_text(axis.entry_index + 1) + "]";
  const std::uint64_t c = *axis.columns == 0 ? 1 : *axis.columns;
  return axis.input + "[" + count_text(axis.entry_index / c + 1) + "," + count_text(axis.entry_index % c + 1) + "]";
}

std::optional<FigureBody> sweep_chart(const FigurePlan& plan, Sampler& sampler, const Axis& axis, std::uint64_t n) {
  // Neither curves nor a shaded output means there is nothing to plot.
  if (axis.curves.empty() && !axis.shade_output) return std::nullopt;
  const double v = axis.value;
  SweepCollector col(plan, sampler, axis);
  if (axis.unit_steps) {
    col.unit_steps(n);
  } else {
    // The grid has at least 3 positions even for a smaller n.
    col.grid_pass(sample_grid(axis, std::max<std::uint64_t>(n, 3)));
    std::size_t with_data = 0;
    for (const auto& s : col.samples) with_data += s.has_data();
    // On a continuous axis where under half the samples have data, and at least 8 samples remain,
    // the range around the data is sampled again. Its ends come one sample beyond the first and
    // last data samples.
    if (!axis.step && !axis.values && !axis.integer && with_data > 0 && 2 * with_data < col.samples.size() &&
        sampler.samples_left() >= 8) {
      std::size_t first = col.samples.size(), last = 0;
      for (std::size_t i = 0; i < col.samples.size(); ++i)
        if (col.samples[i].has_data()) {
          first = std::min(first, i);
          last = i;
        }
      const double lo = col.samples[first == 0 ? 0 : first - 1].x;
      const double hi = col.samples[last + 1 < col.samples.size() ? last + 1 : last].x;
      const std::uint64_t r = sampler.samples_left();
      // With r = 30 samples left, m = max(8, 15) = 15 and c = 15, so 14 evenly spaced interior
      // points are added. The cap is 24 points from c = 25.
      const std::uint64_t m = std::max<std::uint64_t>(std::min<std::uint64_t>(r, 8), r / 2);
      const std::uint64_t c = std::min<std::uint64_t>(m, 25);
      std::vector<double> grid;
      if (m >= 2)
        for (std::uint64_t j = 1; j < c; ++j) grid.push_back(lo + static_cast<double>(j) * (hi - lo) / static_cast<double>(c));
      col.grid_pass(grid);
    }
  }

  std::vector<const SweepSample*> data;
  for (const auto& s : col.samples)
    if (s.has_data()) data.push_back(&s);
  const std::size_t k = data.size();
  // A chart needs 3 samples with data, or 2 for stepped or integer axes.
  if (k < ((axis.step || axis.integer) ? 2u : 3u)) return std::nullopt;

  // Bands: 2 to 4 distinct texts.
  std::vector<std::string> band_texts;
  std::size_t band_count = 0;
  for (const SweepSample* s : data) {
    if (!s->band) continue;
    ++band_count;
    if (std::find(band_texts.begin(), band_texts.end(), *s->band) == band_texts.end()) band_texts.push_back(*s->band);
  }
  // Shading is used only with 2 to 4 distinct band texts.
  const bool bands = band_count > 0 && band_texts.size() >= 2 && band_texts.size() <= 4;

  std::optional<double> lowest, highest;
  for (const SweepSample* s : data)
    for (const auto& y : s->values) {
      if (!y) continue;
      if (!lowest || *y < *lowest) lowest = *y;
      if (!highest || *y > *highest) highest = *y;
    }
  // Curves count as flat when there is no value, or when their spread is within 1e-12 of the
  // largest magnitude. A flat chart is only drawn when shading can carry it, and then it has no
  // series.
  const bool flat = !lowest || std::max(std::fabs(*lowest), std::fabs(*highest)) * 1e-12 >= *highest - *lowest;
  if (flat && !bands) return std::nullopt;

  // data is in x order, so these are its ends. The plot range is then stretched to include the
  // entered value unless it is NaN.
  const double data_lo = data.front()->x, data_hi = data.back()->x;
  double plot_lo = data_lo, plot_hi = data_hi;
  if (!std::isnan(v)) {
    plot_lo = std::min(plot_lo, v);
    plot_hi = std::max(plot_hi, v);
  }
  // Samples without data inside the range are kept, so their missing points break the lines.
  std::vector<const SweepSample*> kept;
  for (const auto& s : col.samples)
    if (s.x >= plot_lo && s.x <= plot_hi) kept.push_back(&s);

  LineChart chart;
  if (!flat) {
    for (std::size_t c = 0; c < axis.curves.size(); ++c) {
      PlotSeries series;
      series.name = curve_text(axis.curves[c]);
      std::size_t present = 0;
      for (const SweepSample* s : kept) {
        PlotPoint p;
        p.x = s->x;
        if (s->values[c]) {
          p.present = true;
          p.y = *s->values[c];
          ++present;
        }
        series.points.push_back(p);
      }
      // A curve with fewer than 2 present points is left out.
      if (present >= 2) chart.series.push_back(std::move(series));
    }
  }
  if (bands)
    for (const SweepSample* s : kept) chart.bands.push_back(BandPoint{s->x, s->band});

  const Curve* first_curve = axis.curves.empty() ? nullptr : &axis.curves.front();
  const std::string first_short = first_curve ? curve_text(*first_curve) : "";
  if (chart.series.empty()) {
    chart.y_title = "";
  } else if (axis.curves.size() == 1 || chart.series.size() == 1) {
    const std::string label = curve_axis_label(plan.values, *first_curve);
    // The full label is used when it is under 35 characters. Otherwise the short curve text is
    // used, plus the unit.
    if (text_chars(label) < 35) {
      chart.y_title = label;
    } else {
      const AnswerValue* bv = value_named(plan.values, first_curve->name);
      const std::string u = bv ? bv->unit : "";
      chart.y_title = first_short + (unit_suffix(u).empty() ? "" : " (" + u + ")");
    }
  } else {
    const AnswerValue* bv = value_named(plan.values, first_curve->name);
    // With several curves the title is "Value", with the first curve's unit when that curve is not
    // an entry and has a unit.
    if (!first_curve->is_entry() && bv && !unit_suffix(bv->unit).empty()) chart.y_title = "Value (" + bv->unit + ")";
    else chart.y_title = "Value";
  }

  const std::string short_label = axis_short_label(axis);
  std::optional<double> y_base;
  // The entered point is marked only on a non-flat chart whose first curve has a value in the
  // entered answer.
  if (!flat && first_curve) y_base = curve_value(plan.values, *first_curve);
  if (y_base) {
    chart.mark = MarkedPoint{v, *y_base};
    chart.mark_label = first_short + " = " + sig4(*y_base) + " at " + short_label + " = " + sig4(v);
  } else {
    chart.mark_label = "your " + short_label + " = " + sig4(v);
  }
  chart.x_lo = plot_lo;
  chart.x_hi = plot_hi;
  chart.x_title = axis_title(axis);
  chart.note = plan.summary;
  // Integer and stepped axes get x margins, which also keep dots on long series.
  chart.x_margins = axis.integer || axis.step.has_value();
  chart.log_x_allowed = axis.log;
  auto body = line_chart(chart);
  if (!body) return std::nullopt;

  std::string subject;
  if (first_curve && !flat) subject = curve_axis_label(plan.values, *first_curve);
  else if (axis.shade_output) subject = output_display_text(plan.values, *axis.shade_output);
  FigureBody fig;
  fig.title = capitalize_first(shorten_label(strip_unit_suffix(subject), 60)) + " as " +
              sentence_case_label(shorten_label(axis.label, 50)) + " varies";
  const std::string usuf = unit_suffix(axis.unit);
  // k counts every sample with data, and each one lies inside the plot range.
  std::string cap = capitalize_first(strip_unit_suffix(subject)) + " as " + short_label + " runs from " + sig4(data_lo) +
                    " to " + sig4(data_hi) + usuf + ", every other input as you entered it (" + count_text(k) +
                    " solutions).";
  std::size_t empty = 0;
  for (const SweepSample* s : kept) empty += !s->has_data();
  if (empty > 0)
    cap += " Values in this range where the inputs admit no answer (" + count_text(empty) + " of " +
           count_text(kept.size()) + ") are left out.";
  std::size_t t = 0;
  // Only too-long values inside the plotted range are mentioned.
  for (double x : col.too_long) t += (x >= plot_lo && x <= plot_hi);
  if (t > 0)
    cap += " " + count_text(t) + (t == 1 ? " value" : " values") + " that would take too long to compute here " +
           (t == 1 ? "is" : "are") + " left out.";
  if (chart.mark)
    cap += " Marked: your " + short_label + " = " + sig4(v) + usuf + " gives " + first_short + " = " + sig4(*y_base) + ".";
  if (bands) {
    cap += " Shaded by " + sentence_case_label(output_display_text(plan.values, *axis.shade_output)) + ": " +
           joined(band_texts, ", ") + ".";
  }
  fig.body = std::move(*body);
  fig.caption = std::move(cap);
  return fig;
}

}  // namespace qo::figures
