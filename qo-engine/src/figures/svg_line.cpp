// The whole line chart: value ranges and scales, shaded bands with their
// legend, the frame, clipped series lines and dots, the series legend and the
// marked point.
#include <algorithm>
#include <cmath>

#include "qo/figures/svg.h"
#include "qo/figures/value_text.h"

namespace qo::figures {

namespace {

// Adds 6% of the span on each side: 0..100 becomes -6..106.
void widen_six_percent(double& lo, double& hi) {
  const double m = (hi - lo) * 0.06;
  lo -= m;
  hi += m;
}

AxisScale x_scale_of(const LineChart& c) {
  double lo = c.x_lo;
  double hi = c.x_hi;
  // A log x axis needs permission and 0 < lo < hi. Margins on it are multiplicative, so 1..100
  // becomes about 0.77..130.
  if (c.log_x_allowed && lo > 0 && hi > lo) {
    if (c.x_margins) {
      lo /= 1.3;
      hi *= 1.3;
    }
    return AxisScale::x(lo, hi, true);
  }
  const bool given_equal = lo == hi;
  widen_degenerate(lo, hi);
  // A single given x also gets the 6% padding: 5..5 first widens to 4.5..5.5, then to 4.44..5.56.
  if (c.x_margins || given_equal) widen_six_percent(lo, hi);
  return AxisScale::x(lo, hi, false);
}

// Collects the y of every present point plus the marked y. None at all means no y scale, and the
// chart gets only a frame. If every y is NaN, the bounds end up NaN, which drawable rejects.
std::optional<AxisScale> y_scale_of(const LineChart& c) {
  std::vector<double> ys;
  for (const PlotSeries& s : c.series)
    for (const PlotPoint& p : s.points)
      if (p.present) ys.push_back(p.y);
  if (c.mark) ys.push_back(c.mark->y);
  if (ys.empty()) return std::nullopt;

  double lo = INFINITY;
  double hi = -INFINITY;
  for (double v : ys) {
    if (std::isnan(v)) continue;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  // All-positive data spanning more than a factor of 1000 gets a log axis with a factor of 1.3 of
  // room at each end. For 0.01..50 that is about 0.0077..65.
  if (lo > 0 && hi / lo > 1000) {
    const double top = hi > lo ? 1.3 * hi : 1.3 * 10 * lo;
    return AxisScale::y(lo / 1.3, top, true);
  }
  // With at least 10 values, when the full range exceeds 8 times the spread between the 10th and
  // 90th percentile, the range is cut to one spread beyond each. For 1..19 plus 1000, p10 = 3 and
  // p90 = 19, so the range becomes 1..35. The mark is then pulled back into range.
  if (ys.size() >= 10) {
    std::vector<double> sorted;
    for (double v : ys)
      if (!std::isnan(v)) sorted.push_back(v);
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    if (n > 0) {
      const double p10 = sorted[n / 10];
      const double p90 = sorted[9 * n / 10 < n ? 9 * n / 10 : n - 1];
      if (p10 < p90 && hi - lo > 8 * (p90 - p10)) {
        lo = std::max(lo, p10 - (p90 - p10));
        hi = std::min(hi, p90 + (p90 - p10));
        if (c.mark && !std::isnan(c.mark->y)) {
          lo = std::min(lo, c.mark->y);
          hi = std::max(hi, c.mark->y);
        }
      }
    }
  }
  widen_degenerate(lo, hi);
  widen_six_percent(lo, hi);
  return AxisScale::y(lo, hi, false);
}

// Each run of consecutive samples with the same label becomes one rectangle. Its edges sit halfway
// to the neighbouring samples, or at the first and last sample's own x, and are clamped to the
// frame. For labels A, A, B at x 0, 1, 2, A covers 0..1.5 and B covers 1.5..2.
void draw_bands(std::string& body, const std::vector<BandPoint>& bands, const AxisScale& xs) {
  std::vector<std::string> labels;  // distinct, in order of first appearance
  auto index_of = [&](const std::string& label) {
    for (std::size_t i = 0; i < labels.size(); ++i)
      if (labels[i] == label) return i;
    labels.push_back(label);
    return labels.size() - 1;
  };
  const std::size_t n = bands.size();
  // Unlabelled samples break runs and leave gaps. A label keeps the colour index of its first run
  // even when it appears again later.
  for (std::size_t i = 0; i < n;) {
    if (!bands[i].label) {
      ++i;
      continue;
    }
    const std::string& label = *bands[i].label;
    std::size_t j = i;
    while (j + 1 < n && bands[j + 1].label && *bands[j + 1].label == label) ++j;
    const std::size_t k = index_of(label);
    const double xs0 = i == 0 ? bands[i].x : (bands[i - 1].x + bands[i].x) / 2;
    const double xe = j + 1 == n ? bands[j].x : (bands[j].x + bands[j + 1].x) / 2;
    const double left = std::max(xs.map(xs0), kPlotLeft);
    const double right = std::min(xs.map(xe), kPlotRight);
    if (right > left)
      SvgElement("rect")
          .attr("class", class_member("qop-s", k))
          .num("x", left)
          .attr("y", "44")
          .num("width", right - left)
          .attr("height", "234")
          .close(body);
    i = j + 1;
  }
  const std::size_t rows = std::min<std::size_t>(labels.size(), 4);
  for (std::size_t r = 0; r < rows; ++r) {
    // Up to 4 legend rows stack upward so the last baseline is at 270, near the bottom-left inside
    // the frame. Three rows give baselines 238, 254 and 270.
    const double y = 270 - 16.0 * static_cast<double>(rows - 1) + 16.0 * static_cast<double>(r);
    SvgElement("rect").attr("class", class_member("qop-s", r)).attr("x", "104").num("y", y - 9).attr("width", "12").attr("height", "10").close(body);
    SvgElement("text").attr("class", "qop-lt").attr("x", "120").num("y", y).content(body, escape_xml(shorten_label(labels[r], 40)));
  }
}

void draw_mark(std::string& body, const MarkedPoint& mark, std::string_view mark_label, const AxisScale& xs,
               const AxisScale& ys) {
  // On a log y axis a non-positive mark cannot be placed, so nothing is drawn.
  if (!(mark.y > 0 || !ys.log)) return;
  const double px = xs.map(mark.x);
  const double py = ys.map(mark.y);
  const std::string label = shorten_label(mark_label, 40);
  // Label width is estimated at 9 px per character. The label goes right of the dot if it fits,
  // else left, else centred near 300, kept inside the frame.
  const double w = 9.0 * static_cast<double>(text_chars(label));
  double tx;
  std::string_view anchor;
  if (px + 10 + w <= kPlotRight) {
    anchor = "start";
    tx = px + 10;
  } else if (px - 10 - w >= kPlotLeft) {
    anchor = "end";
    tx = px - 10;
  } else {
    anchor = "middle";
    tx = std::clamp(300.0, kPlotLeft + w / 2, kPlotRight - w / 2);
  }
  // A dot within 30 px of the top edge (44) gets its label below it.
  const double ty = py < 74 ? py + 22 : py - 10;
  SvgElement("circle").attr("class", "qop-m").num("cx", px).num("cy", py).attr("r", "6").close(body);
  SvgElement("text").attr("class", "qop-mt").num("x", tx).num("y", ty).attr("text-anchor", anchor).content(body, escape_xml(label));
}

}  // namespace

void widen_degenerate(double& lo, double& hi) {
  if (lo >= hi || !std::isfinite(hi - lo)) {
    const double w = lo == 0 ? 1 : std::fabs(lo) * 0.1;
    lo -= w;
    hi += w;
  }
}

// Returns no chart when either scale cannot be drawn. Paint order is bands, frame, clipped series
// and dots, then legend and mark. The legend and mark come after the clip group closes, so they
// are not clipped.
std::optional<std::string> line_chart(const LineChart& c) {
  const AxisScale xs = x_scale_of(c);
  if (!xs.drawable()) return std::nullopt;
  const std::optional<AxisScale> ys = y_scale_of(c);
  if (ys && !ys->drawable()) return std::nullopt;

  std::string body;
  if (!c.bands.empty()) draw_bands(body, c.bands, xs);
  plot_frame(body, xs, ys, c.x_title, c.y_title, c.note);
  // Without a y scale only the frame, bands and note are returned.
  if (!ys) return body;

  open_plot_clip(body);
  for (std::size_t i = 0; i < c.series.size(); ++i) {
    const PlotSeries& s = c.series[i];
    const std::string d = svg_path_data(s.points, xs, *ys);
    if (!d.empty()) {
      body += "<path class=\"";
      body += class_member("qop-c", i);
      body += "\" d=\"";
      body += d;
      body += "\"/>";
    }
    std::size_t present = 0;
    for (const PlotPoint& p : s.points) present += p.present ? 1 : 0;
    // Dots are skipped for series with more than 12 present points unless x margins are on. At
    // most the first 64 present points get a dot.
    if (!c.x_margins && present > 12) continue;
    const std::string dot = class_member("qop-d", i);
    std::size_t taken = 0;
    for (const PlotPoint& p : s.points) {
      if (!p.present) continue;
      if (taken++ >= 64) break;
      if (ys->log && !(p.y > 0)) continue;
      SvgElement("circle").attr("class", dot).num("cx", xs.map(p.x)).num("cy", ys->map(p.y)).attr("r", "3").close(body);
    }
  }
  body += "</g>";
  if (c.series.size() >= 2) {
    std::vector<LegendEntry> legend;
    for (std::size_t i = 0; i < c.series.size(); ++i) legend.push_back({c.series[i].name, class_member("qop-b", i)});
    legend_row(body, legend);
  }
  if (c.mark) draw_mark(body, *c.mark, c.mark_label, xs, *ys);
  return body;
}

}  // namespace qo::figures
