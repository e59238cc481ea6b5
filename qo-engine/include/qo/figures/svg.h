// Drawing side of the figures: the SVG figure document and its style sheet,
// the element and number writers every chart uses, label texts, and the plot
// primitives (scales, ticks, frame, legend, paths) with the whole line chart.
//
// Every computed coordinate is written with exactly one decimal; a value that
// is not finite never reaches the text: the number writer refuses it and the
// element that would carry it is left out.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qo/figures/figures.h"
#include "qo/figures/plan.h"

namespace qo::figures {

// ---- document --------------------------------------------------------------

// What a chart builder returns: title and caption unescaped; the body is an
// SVG fragment whose texts are already escaped, in which `id="CLIPID"` and
// `clip-path="url(#CLIPID)"` stand for the figure's clip-path id.
struct FigureBody {
  std::string title;
  std::string body;
  std::string caption;
};

inline constexpr std::size_t kMaxFigures = 4;

// The figure style sheet, 30 rules, one line.
extern const std::string_view kFigureStyleSheet;

// Appends the record of `body` as a complete document to `out`; nothing when
// the body is absent or four records exist already.
void svg_document(std::string_view inputs_note, std::string_view figure_stem, std::vector<FigureRecord>& out,
                  std::optional<FigureBody> body);

// Text for element content and attribute values: & < > " become entities (in
// that order), line feed and carriage return character references;
// characters XML forbids (C0 controls but tab, U+FFFE, U+FFFF) are dropped
// and a byte that is not UTF-8 becomes U+FFFD.
std::string escape_xml(std::string_view text);

// ---- numbers and elements -----------------------------------------------------

// Appends v with one decimal (ties to even on the exact value, "-0.0" kept);
// false and nothing appended when v is not finite.
bool append_coord(std::string& out, double v);
// v with one decimal, or nothing when v is not finite.
std::optional<std::string> coord_text(double v);
// Appends v with `decimals` digits after the point (0 to 2; no point for 0),
// correctly rounded with ties to even; false and nothing appended when v is
// not finite.
bool append_fixed(std::string& out, double v, int decimals);

// One element written attribute by attribute, appended to a body only when
// every computed number in it was finite.
class SvgElement {
 public:
  explicit SvgElement(std::string_view name);
  // An attribute written exactly as given.
  SvgElement& attr(std::string_view name, std::string_view value);
  // An attribute holding a computed number, one decimal (or `decimals`).
  SvgElement& num(std::string_view name, double value, int decimals = 1);
  // Appends "<name .../>"; false (nothing appended) when a number was not finite.
  bool close(std::string& body) const;
  // Appends "<name ...>content</name>" (content already escaped); false as close().
  bool content(std::string& body, std::string_view escaped) const;

 private:
  std::string name_;
  std::string open_;
  bool ok_ = true;
};

// Member i of a style class family: "qop-c", "qop-c2", "qop-c3", "qop-c4" for
// family "qop-c" and i = 0, 1, 2, 3 (i taken modulo 4).
std::string class_member(std::string_view family, std::size_t i);

// ---- labels ------------------------------------------------------------------

// At most n characters, keeping the end: ".." and the last n - 2 characters.
std::string shorten_left(std::string_view text, std::size_t n);
// The first character replaced by its full upper-case mapping.
std::string capitalize_first(std::string_view text);
// `first` (one character) lower-cased, then `rest`.
std::string lowercase_first(std::string_view first, std::string_view rest);
// A label made fit for the middle of a sentence: its first word is lowered
// only when it is a capitalised word (Heart rate -> heart rate; PaO2, pH stay).
std::string sentence_case_label(std::string_view text);
// The text without a trailing " (...)" unit.
std::string strip_unit_suffix(std::string_view text);
// Axis label of a plotted output: meaning (or name) capitalised, entry and unit.
std::string curve_axis_label(const std::vector<AnswerValue>& values, const Curve& curve);
// "label: value" for each index in [from, to); "no answer" for a missing value.
std::vector<std::string> labelled_values(const std::vector<std::string>& labels,
                                         const std::vector<std::optional<double>>& values, std::size_t from,
                                         std::size_t to);

// ---- plot geometry -------------------------------------------------------------

inline constexpr double kPlotLeft = 96;
inline constexpr double kPlotRight = 504;
inline constexpr double kPlotTop = 44;
inline constexpr double kPlotBottom = 278;

struct AxisScale {
  double lo = 0;
  double hi = 1;
  double p0 = kPlotLeft;
  double p1 = kPlotRight;
  bool log = false;

  static AxisScale x(double lo, double hi, bool log = false) { return {lo, hi, kPlotLeft, kPlotRight, log}; }
  static AxisScale y(double lo, double hi, bool log = false) { return {lo, hi, kPlotBottom, kPlotTop, log}; }
  // Pixel of a data value (not clamped; may be non-finite on a degenerate scale).
  double map(double v) const;
  // lo and hi finite, the span finite, and lo > 0 for a log scale.
  bool drawable() const;
};

struct PlotPoint {
  bool present = false;
  double x = 0;
  double y = 0;
};

struct PlotSeries {
  std::string name;
  std::vector<PlotPoint> points;
};

struct BandPoint {
  double x = 0;
  std::optional<std::string> label;
};

struct MarkedPoint {
  double x = 0;
  double y = 0;
};

struct LegendEntry {
  std::string label;
  std::string cls;
};

// Widens an empty or reversed (or overflowing) range around lo: by a tenth
// of |lo| on each side, or by 1 when lo is 0.
void widen_degenerate(double& lo, double& hi);

// Tick values of a scale, ascending, at most 12.
std::vector<double> tick_values(const AxisScale& scale);

// Grid lines with tick labels, the frame, the axis titles and the corner note.
void plot_frame(std::string& body, const std::optional<AxisScale>& x, const std::optional<AxisScale>& y,
                std::string_view x_title, std::string_view y_title, std::string_view note);
// The note above the plot, when not empty.
void corner_note(std::string& body, std::string_view note);
// Opens a group clipped to the plot area (with its clip path); the caller
// closes it with "</g>".
void open_plot_clip(std::string& body);
// The `d` of a path through the drawable points; empty when none is.
std::string svg_path_data(const std::vector<PlotPoint>& points, const AxisScale& x, const AxisScale& y);
// Legend swatches and texts, right-aligned above the plot (at most 4).
void legend_row(std::string& body, const std::vector<LegendEntry>& entries);

// What a line chart draws.
struct LineChart {
  std::vector<PlotSeries> series;
  std::vector<BandPoint> bands;
  double x_lo = 0;
  double x_hi = 1;
  std::string x_title;
  std::string y_title;
  std::optional<MarkedPoint> mark;
  std::string mark_label;
  std::string note;
  bool x_margins = false;     // widen the x range and dot every point
  bool log_x_allowed = false;  // a positive x range may be logarithmic
};

// The body of a whole line chart; nothing when a scale's span is not finite
// even after widening (such a chart is not drawn at all).
std::optional<std::string> line_chart(const LineChart& chart);

}  // namespace qo::figures
