// The entries chart of list outputs: an x-y chart when one list ascends and
// others of its length hold non-whole numbers, otherwise the entries of the
// first list (with related lists beside it) as bars or as a line.
#include <algorithm>
#include <cmath>

#include "qo/figures/chart_kinds.h"
#include "qo/figures/charts.h"
#include "qo/figures/value_text.h"
#include "qo/runtime/py.h"
#include "qo/runtime/pyfmt.h"

namespace qo::figures {

namespace {

// Every entry must equal its truncation: NaN fails, infinity passes, and an empty list counts as
// whole.
bool whole(const std::vector<double>& xs) {
  return std::all_of(xs.begin(), xs.end(), [](double x) { return x == std::trunc(x); });
}

// Strictly ascending: equal neighbours or NaN return false, and lists shorter than two pass.
bool ascending(const std::vector<double>& xs) {
  for (std::size_t i = 1; i < xs.size(); ++i)
    if (!(xs[i] > xs[i - 1])) return false;
  return true;
}

// Names agree when equal, when both are under 3 bytes, or when they share a prefix or suffix of at
// least 3 characters. For example, "speed_x" and "speed_y" agree through "spe".
bool names_agree(std::string_view a, std::string_view b) {
  if (a == b) return true;
  if (a.size() < 3 && b.size() < 3) return true;
  const auto ca = text_characters(a), cb = text_characters(b);
  std::size_t start = 0;
  while (start < ca.size() && start < cb.size() && ca[start] == cb[start]) ++start;
  if (start >= 3) return true;
  std::size_t end = 0;
  while (end < ca.size() && end < cb.size() && ca[ca.size() - 1 - end] == cb[cb.size() - 1 - end]) ++end;
  return end >= 3;
}

// A degenerate range widened, then a margin of 6% on each side.
void widen(double& lo, double& hi) {
  widen_degenerate(lo, hi);
  // For example, 0..10 gets a margin of 0.6 and becomes -0.6..10.6.
  const double m = (hi - lo) * 0.06;
  lo -= m;
  hi += m;
}

std::string output_label(const FigurePlan& plan, const NumericList& list) {
  return curve_axis_label(plan.values, Curve::whole(list.value->name));
}

// Every y list must have as many numbers as x; entries_figure only passes same-length lists.
std::optional<FigureBody> xy_form(const FigurePlan& plan, const NumericList& x,
                                  const std::vector<const NumericList*>& ys) {
  const std::size_t n = x.numbers.size();
  std::vector<PlotSeries> series;
  double ylo = INFINITY, yhi = -INFINITY;
  for (const NumericList* y : ys) {
    PlotSeries s{y->value->name, {}};
    for (std::size_t k = 0; k < n; ++k) {
      s.points.push_back({true, x.numbers[k], y->numbers[k]});
      ylo = std::min(ylo, y->numbers[k]);
      yhi = std::max(yhi, y->numbers[k]);
    }
    series.push_back(std::move(s));
  }
  double xlo = *std::min_element(x.numbers.begin(), x.numbers.end());
  double xhi = *std::max_element(x.numbers.begin(), x.numbers.end());
  // The y range always includes zero because the stems are drawn from the zero line.
  ylo = std::min(ylo, 0.0);
  yhi = std::max(yhi, 0.0);
  widen(xlo, xhi);
  widen(ylo, yhi);
  const AxisScale xs = AxisScale::x(xlo, xhi);
  const AxisScale ysc = AxisScale::y(ylo, yhi);
  if (!xs.drawable() || !ysc.drawable()) return std::nullopt;

  const std::string x_title = output_label(plan, x);
  const std::string y_title = ys.size() == 1 ? output_label(plan, *ys.front()) : "Value";
  std::string body;
  plot_frame(body, xs, ysc, x_title, y_title, plan.summary);
  const double y0 = ysc.map(0);
  for (std::size_t i = 0; i < series.size(); ++i) {
    const std::string d = svg_path_data(series[i].points, xs, ysc);
    if (!d.empty()) SvgElement("path").attr("class", class_member("qop-c", i)).attr("d", d).close(body);
    const std::string dot = class_member("qop-d", i);
    // Stems are drawn only for series of at most 40 points, and dots only for the first 200 points
    // of each series.
    const bool stems = series[i].points.size() <= 40;
    for (std::size_t k = 0; k < series[i].points.size() && k < 200; ++k) {
      const double px = xs.map(series[i].points[k].x);
      const double py = ysc.map(series[i].points[k].y);
      if (stems) SvgElement("line").attr("class", "qop-g").num("x1", px).num("y1", y0).num("x2", px).num("y2", py).close(body);
      SvgElement("circle").attr("class", dot).num("cx", px).num("cy", py).attr("r", "3.5").close(body);
    }
  }
  // A single series is named by the y axis title, so a legend appears only from two series on.
  if (series.size() >= 2) {
    std::vector<LegendEntry> legend;
    for (std::size_t i = 0; i < series.size(); ++i) legend.push_back({series[i].name, class_member("qop-b", i)});
    legend_row(body, legend);
  }
  std::vector<std::string> names;
  for (const NumericList* y : ys) names.push_back(y->value->name);
  FigureBody fig;
  fig.title = shorten_label(strip_unit_suffix(y_title), 50) + " against " +
              sentence_case_label(shorten_label(strip_unit_suffix(x_title), 50));
  fig.body = std::move(body);
  fig.caption = "The computed " + joined(names, " and ") + " plotted against " + x.value->name + " (" + count_text(n) +
                " points, from your inputs).";
  return fig;
}

// related always starts with r itself, since r matches itself on every test and is first in lists;
// at most three lists are drawn.
std::optional<FigureBody> entries_form(const FigurePlan& plan, const std::vector<NumericList>& lists) {
  const NumericList& r = lists.front();
  const std::size_t n = r.numbers.size();
  const std::vector<const NumericList*> related = related_lists(lists, r);

  std::vector<std::string> labels;
  // Entry labels come from the first answer value that is an array of exactly n strings, each cut
  // to 10; otherwise they are the numbers 1..n.
  for (const AnswerValue& v : plan.values) {
    if (!v.value.is_array() || v.value.items().size() != n) continue;
    const JsonArray& items = v.value.items();
    if (!std::all_of(items.begin(), items.end(), [](const Json& j) { return j.is_string(); })) continue;
    for (const Json& j : items) labels.push_back(shorten_label(j.as_string(), 10));
    break;
  }
  if (labels.empty())
    for (std::size_t k = 1; k <= n; ++k) labels.push_back(count_text(k));

  std::string value_title;
  // A single list takes its own axis label; several share "Value" with r's unit, unless the unit
  // is empty or "1".
  if (related.size() == 1) {
    value_title = output_label(plan, r);
  } else {
    value_title = "Value";
    const std::string& unit = r.value->unit;
    if (!unit.empty() && unit != "1") value_title += " (" + unit + ")";
  }
  std::vector<std::string> names;
  for (const NumericList* l : related) names.push_back(l->value->name);

  std::string body;
  // Up to 40 entries are drawn as grouped bars; more become lines over entry numbers 1..n with
  // margins on x.
  if (n <= 40) {
    std::vector<BarGroup> groups;
    for (const NumericList* l : related) {
      BarGroup g{l->value->name, {}};
      for (double v : l->numbers) g.values.push_back(v);
      groups.push_back(std::move(g));
    }
    body = bar_chart(labels, groups, {}, "Entry", value_title, plan.summary);
    if (body.empty()) return std::nullopt;
  } else {
    LineChart chart;
    for (const NumericList* l : related) {
      PlotSeries s{l->value->name, {}};
      for (std::size_t k = 0; k < n; ++k) s.points.push_back({true, static_cast<double>(k + 1), l->numbers[k]});
      chart.series.push_back(std::move(s));
    }
    chart.x_lo = 1;
    chart.x_hi = static_cast<double>(n);
    chart.x_title = "Entry";
    chart.y_title = value_title;
    chart.note = plan.summary;
    chart.x_margins = true;
    std::optional<std::string> drawn = line_chart(chart);
    if (!drawn) return std::nullopt;
    body = std::move(*drawn);
  }

  FigureBody fig;
  fig.title = related.size() == 1 ? computed_title(strip_unit_suffix(value_title)) : "The computed " + joined(names, ", ");
  fig.body = std::move(body);
  std::vector<std::string> firsts;
  // The caption quotes at most the first eight entries of r, and adds "..." exactly when n ≥ 9
  // leaves some out.
  for (std::size_t k = 0; k < n && k < 8; ++k) firsts.push_back(format_significant(4, r.numbers[k]));
  fig.caption = "Every entry of " + joined(names, ", ") + " as computed for your inputs (" + count_text(n) + " entries" +
                (related.size() >= 2 ? ", " + r.value->name + " first" : std::string()) + ": " + joined(firsts, ", ") +
                (n >= 9 ? ", ..." : "") + ").";
  return fig;
}

}  // namespace

// Keeps arrays of 2 to 400 items that json_numbers fully converts. Each result points into values,
// which must outlive it.
std::vector<NumericList> numeric_lists(const std::vector<AnswerValue>& values) {
  std::vector<NumericList> out;
  for (const AnswerValue& v : values) {
    if (!v.value.is_array()) continue;
    const std::size_t count = v.value.items().size();
    if (count < 2 || count > 400) continue;
    std::optional<std::vector<double>> numbers = json_numbers(v.value.items());
    if (numbers) out.push_back({&v, std::move(*numbers)});
  }
  return out;
}

// Returns up to three lists matching the reference in length, unit, wholeness and agreeing name,
// in the order of lists.
std::vector<const NumericList*> related_lists(const std::vector<NumericList>& lists, const NumericList& reference) {
  std::vector<const NumericList*> out;
  const bool ref_whole = whole(reference.numbers);
  for (const NumericList& l : lists) {
    if (out.size() == 3) break;
    if (l.numbers.size() != reference.numbers.size()) continue;
    if (l.value->unit != reference.value->unit) continue;
    if (whole(l.numbers) != ref_whole) continue;
    if (!names_agree(l.value->name, reference.value->name)) continue;
    out.push_back(&l);
  }
  return out;
}

// The first strictly ascending list of at least four entries with a same-length, non-whole partner
// becomes x, with up to three such partners as y. A nullopt from xy_form is returned as is,
// without trying the entries form.
std::optional<FigureBody> entries_figure(const FigurePlan& plan) {
  const std::vector<NumericList> lists = numeric_lists(plan.values);
  if (lists.empty()) return std::nullopt;
  for (const NumericList& x : lists) {
    if (x.numbers.size() < 4 || !ascending(x.numbers)) continue;
    std::vector<const NumericList*> ys;
    for (const NumericList& y : lists) {
      if (ys.size() == 3) break;
      // Whole lists are left out as y, so integer counts beside an ascending list never trigger
      // the x-y form.
      if (y.value->name == x.value->name || y.numbers.size() != x.numbers.size() || whole(y.numbers)) continue;
      ys.push_back(&y);
    }
    if (!ys.empty()) return xy_form(plan, x, ys);
  }
  return entries_form(plan, lists);
}

}  // namespace qo::figures
