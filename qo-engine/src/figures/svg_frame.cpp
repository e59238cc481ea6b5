// Plot primitives: scale mapping, tick values, the plot frame with grid and
// tick labels, the corner note, path data of a point series and the legend.
#include <cmath>
#include <cstdint>

#include "qo/figures/svg.h"
#include "qo/figures/value_text.h"
#include "qo/runtime/pyfmt.h"

namespace qo::figures {

namespace {

// 10^k for k >= 0 by repeated multiplication.
double positive_power_of_ten(std::int64_t k) {
  // The loop stops as soon as p overflows to infinity, so a huge k costs at most about 309
  // multiplications and returns infinity.
  double p = 1;
  for (std::int64_t i = 0; i < k && std::isfinite(p); ++i) p *= 10;
  return p;
}

// 10^k; a negative power by division, in two steps below 1e-308 so that
// subnormal powers stay above zero.
double power_of_ten(std::int64_t k) {
  if (k >= 0) return positive_power_of_ten(k);
  const std::int64_t m = -k;
  if (m <= 308) return 1.0 / positive_power_of_ten(m);
  // Splitting the division keeps tiny powers representable: k = -320 gives 1e-308 / 1e12, which is
  // about 1e-320, while 1 / 1e320 would be 1 / infinity, which is 0.
  return (1.0 / positive_power_of_ten(308)) / positive_power_of_ten(m - 308);
}

// Ticks are whole powers of ten inside [lo, hi]. For lo = 0.5 and hi = 2000, a = 0 and b = 3,
// giving 1, 10, 100 and 1000. Bad or non-positive bounds give no ticks.
std::vector<double> log_ticks(double lo, double hi) {
  if (!std::isfinite(lo) || !std::isfinite(hi) || !(lo > 0) || !(hi > 0)) return {};
  const auto a = static_cast<std::int64_t>(std::ceil(std::log10(lo)));
  const auto b = static_cast<std::int64_t>(std::floor(std::log10(hi)));
  std::int64_t n = b - a + 1;
  if (n < 2) n = 1;
  // Spreads wide ranges to about six ticks. Twenty decades give step (20+5)/6 = 4, so every fourth
  // power is used.
  const std::int64_t step = std::max<std::int64_t>((n + 5) / 6, 1);
  // No whole power of ten lies inside the range, so one tick goes at the geometric middle. For lo
  // = 2 and hi = 8 that is 2·sqrt(4) = 4.
  if (b < a) return {lo * std::sqrt(hi / lo)};
  std::vector<double> out;
  for (std::int64_t k = a; k <= b && out.size() < 12; k += step) out.push_back(power_of_ten(k));
  return out;
}

// Ticks use a 1-2-5-10 step near a fifth of the span. For 0..23, raw is 4.6, e is 1 and f is 4.6,
// so the step is 5 and the ticks are 0, 5, 10, 15, 20. An empty, reversed or non-finite span gives
// just {lo}.
std::vector<double> linear_ticks(double lo, double hi) {
  const double d = hi - lo;
  if (!(d > 0) || !std::isfinite(d)) return {lo};
  const double raw = d / 5;
  const double e = std::pow(10.0, std::floor(std::log10(raw)));
  const double f = raw / e;
  const double mult = f < 1.5 ? 1 : f < 3 ? 2 : f < 7 ? 5 : 10;
  const double step = e * mult;
  const double first = std::ceil(lo / step) * step;
  // The tolerance lets a tick that lands on hi survive rounding from repeated addition. Values
  // within it of zero are snapped to 0 so the label reads "0" and not a tiny residue.
  const double eps = 1e-9 * step;
  const double limit = hi + eps;
  std::vector<double> out;
  for (double t = first; t <= limit && out.size() < 12; t += step) out.push_back(std::fabs(t) < eps ? 0.0 : t);
  return out;
}

}  // namespace

// Linear interpolation from [lo, hi] onto [p0, p1], done in log10 space for log scales. On a log
// scale from 1 to 100, v = 10 maps halfway between p0 and p1.
double AxisScale::map(double v) const {
  if (log) return p0 + (std::log10(v) - std::log10(lo)) / (std::log10(hi) - std::log10(lo)) * (p1 - p0);
  return p0 + (v - lo) / (hi - lo) * (p1 - p0);
}

// Needs finite bounds and a finite span, plus positive bounds on a log scale. It does not require
// lo < hi.
bool AxisScale::drawable() const {
  if (!std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(hi - lo)) return false;
  return !log || (lo > 0 && hi > 0);
}

std::vector<double> tick_values(const AxisScale& scale) {
  return scale.log ? log_ticks(scale.lo, scale.hi) : linear_ticks(scale.lo, scale.hi);
}

// Grid lines and tick labels go into body before the frame rectangle, so the frame paints over
// them. The fixed plot area is x 96..504 and y 44..278.
void plot_frame(std::string& body, const std::optional<AxisScale>& x, const std::optional<AxisScale>& y,
                std::string_view x_title, std::string_view y_title, std::string_view note) {
  if (x) {
    for (double t : tick_values(*x)) {
      const double px = x->map(t);
      // Vertical grid lines span the full plot height. Labels sit at y 298, 20 px below the bottom
      // edge at 278.
      SvgElement("line").attr("class", "qop-g").num("x1", px).attr("y1", "44").num("x2", px).attr("y2", "278").close(body);
      SvgElement("text")
          .attr("class", "qop-t")
          .num("x", px)
          .attr("y", "298")
          .attr("text-anchor", "middle")
          .content(body, escape_xml(format_significant(4, t)));
    }
  }
  if (y) {
    for (double t : tick_values(*y)) {
      const double py = y->map(t);
      SvgElement("line").attr("class", "qop-g").attr("x1", "96").num("y1", py).attr("x2", "504").num("y2", py).close(body);
      // Labels are right-aligned 6 px left of the frame. They are moved down 5 px so the text sits
      // roughly centred on the grid line.
      SvgElement("text")
          .attr("class", "qop-t")
          .attr("x", "90")
          .num("y", py + 5)
          .attr("text-anchor", "end")
          .content(body, escape_xml(format_significant(4, t)));
    }
  }
  body += "<rect class=\"qop-f\" x=\"96\" y=\"44\" width=\"408\" height=\"234\"/>";
  if (!x_title.empty()) {
    // x 300 is the horizontal middle of 96..504.
    body += "<text class=\"qop-l\" x=\"300.0\" y=\"326\" text-anchor=\"middle\">";
    body += escape_xml(shorten_label(x_title, 62));
    body += "</text>";
  }
  if (!y_title.empty()) {
    // The title is rotated about (16, 161); 161 is the vertical middle of 44..278.
    body += "<text class=\"qop-l\" transform=\"translate(16,161.0) rotate(-90)\" text-anchor=\"middle\">";
    body += escape_xml(shorten_label(y_title, 34));
    body += "</text>";
  }
  corner_note(body, note);
}

void corner_note(std::string& body, std::string_view note) {
  if (note.empty()) return;
  body += "<text class=\"qop-mt\" x=\"96\" y=\"20\">";
  body += escape_xml(note);
  body += "</text>";
}

void open_plot_clip(std::string& body) {
  // The clip rectangle matches the frame. The caller must close the opened group with "</g>" after
  // drawing the series.
  body += "<clipPath id=\"CLIPID\"><rect x=\"96\" y=\"44\" width=\"408\" height=\"234\"/></clipPath>";
  body += "<g clip-path=\"url(#CLIPID)\">";
}

// Builds "M x,y L x,y ..." data. A point that is missing, non-positive on a log axis or maps to a
// non-finite pixel lifts the pen, so the next drawn point starts a new subpath with M.
std::string svg_path_data(const std::vector<PlotPoint>& points, const AxisScale& x, const AxisScale& y) {
  std::string d;
  bool pen_down = false;
  bool drawn = false;
  double last_y = 0;
  double last_py = 0;
  for (const PlotPoint& p : points) {
    bool drawable = p.present && (!y.log || p.y > 0) && (!x.log || p.x > 0);
    const double px = x.map(p.x);
    const double py = y.map(p.y);
    if (drawable && (!std::isfinite(px) || !std::isfinite(py))) drawable = false;
    if (!drawable) {
      pen_down = false;
      continue;
    }
    char letter = pen_down ? 'L' : 'M';
    // Two drawn points in a row on strictly opposite sides of zero that are more than 140.4 px
    // apart vertically are not joined; a new subpath starts instead.
    if (drawn && last_y * p.y < 0 && std::fabs(py - last_py) > 140.4) letter = 'M';
    d += letter;
    append_coord(d, px);
    d += ',';
    append_coord(d, py);
    d += ' ';
    pen_down = true;
    drawn = true;
    last_y = p.y;
    last_py = py;
  }
  while (!d.empty() && d.back() == ' ') d.pop_back();
  return d;
}

// Lays entries out right to left from x 504. Iterating in reverse keeps the rightmost entry last,
// and at most 4 labelled entries are drawn, so with more, the earliest are dropped. Width is
// estimated at 7 px per character plus 22 px for the swatch and gap: "abc" puts the swatch at 461
// and its text at 477.
void legend_row(std::string& body, const std::vector<LegendEntry>& entries) {
  double x = 504;
  int drawn = 0;
  for (auto it = entries.rbegin(); it != entries.rend() && drawn < 4; ++it) {
    if (it->label.empty()) continue;
    const std::string label = shorten_label(it->label, 22);
    x -= 7.0 * static_cast<double>(text_chars(label)) + 22;
    SvgElement("rect").attr("class", it->cls).num("x", x).attr("y", "28").attr("width", "12").attr("height", "10").close(body);
    SvgElement("text").attr("class", "qop-lt").num("x", x + 16).attr("y", "37").content(body, escape_xml(label));
    ++drawn;
  }
}

}  // namespace qo::figures
