// The whole line chart: ranges and scales, bands, clipped series and dots,
// legend and marked point; and charts that cannot be drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "figures/svg_check.h"
#include "qo/figures/svg.h"

namespace qo::figures {
namespace {

using test_support::count_of;
using test_support::expect_sound_svg;

// The largest finite double; ranges built from it overflow once they are widened, which is what
// the non-finite span cases rely on.
constexpr double kMax = std::numeric_limits<double>::max();

// Wraps a chart body in a full figure document and checks the first figure's SVG with
// expect_sound_svg, passing the dump name on unchanged. at(0) throws if svg_document produced no
// figure.
std::string document(const std::string& body, std::string_view dump = {}) {
  std::vector<FigureRecord> out;
  svg_document(" Your inputs: x = 1.", "test-line", out, FigureBody{"A line chart", body, "Caption."});
  expect_sound_svg(out.at(0).svg, dump);
  return out.at(0).svg;
}

// Every point gets true as its first field; a point with false there, as in the frame-only test,
// is not drawn.
PlotSeries series_of(std::string name, const std::vector<std::pair<double, double>>& xy) {
  PlotSeries s{std::move(name), {}};
  for (auto [x, y] : xy) s.points.push_back({true, x, y});
  return s;
}

// line_chart returns nullopt when it cannot draw the chart. Here that counts as a failure, and the
// empty string lets the later checks still run and report.
std::string drawn(const LineChart& c) {
  const std::optional<std::string> body = line_chart(c);
  EXPECT_TRUE(body.has_value());
  return body.value_or("");
}

// The plot area is x 96 to 504 (408 wide) and y 44 to 278 (234 high), as the frame rect shows. x
// maps 0..2 onto 96..504, so x = 1 lands at 300.
TEST(SvgLineChart, WholeChartIsExact) {
  LineChart c;
  c.series = {series_of("y", {{0, 0}, {1, 5}, {2, 10}})};
  c.x_lo = 0;
  c.x_hi = 2;
  c.x_title = "Dose (mg)";
  c.y_title = "Effect";
  // The mark label starts 10 to the right of the point and 10 above it: the point 300,161 gives
  // the label at 310,151.
  c.mark = MarkedPoint{1, 5};
  c.mark_label = "y = 5 at x = 1";
  c.note = "y = 5";
  // y maps -0.6..10.6 onto 278..44: y = 0 gives 278 - 0.6 / 11.2 * 234 = 265.46, written 265.5.
  // Grid lines and ticks come first, then the frame, the axis titles, the note, the clipped path
  // with its dots, and last the mark and its label.
  const std::string body = drawn(c);
  // x ticks every 0.5; y range 0 .. 10 widened by 6 percent: -0.6 .. 10.6, ticks 0, 2, ... 10.
  const std::string expected =
      "<line class=\"qop-g\" x1=\"96.0\" y1=\"44\" x2=\"96.0\" y2=\"278\"/>"
      "<text class=\"qop-t\" x=\"96.0\" y=\"298\" text-anchor=\"middle\">0</text>"
      "<line class=\"qop-g\" x1=\"198.0\" y1=\"44\" x2=\"198.0\" y2=\"278\"/>"
      "<text class=\"qop-t\" x=\"198.0\" y=\"298\" text-anchor=\"middle\">0.5</text>"
      "<line class=\"qop-g\" x1=\"300.0\" y1=\"44\" x2=\"300.0\" y2=\"278\"/>"
      "<text class=\"qop-t\" x=\"300.0\" y=\"298\" text-anchor=\"middle\">1</text>"
      "<line class=\"qop-g\" x1=\"402.0\" y1=\"44\" x2=\"402.0\" y2=\"278\"/>"
      "<text class=\"qop-t\" x=\"402.0\" y=\"298\" text-anchor=\"middle\">1.5</text>"
      "<line class=\"qop-g\" x1=\"504.0\" y1=\"44\" x2=\"504.0\" y2=\"278\"/>"
      "<text class=\"qop-t\" x=\"504.0\" y=\"298\" text-anchor=\"middle\">2</text>"
      "<line class=\"qop-g\" x1=\"96\" y1=\"265.5\" x2=\"504\" y2=\"265.5\"/>"
      "<text class=\"qop-t\" x=\"90\" y=\"270.5\" text-anchor=\"end\">0</text>"
      "<line class=\"qop-g\" x1=\"96\" y1=\"223.7\" x2=\"504\" y2=\"223.7\"/>"
      "<text class=\"qop-t\" x=\"90\" y=\"228.7\" text-anchor=\"end\">2</text>"
      "<line class=\"qop-g\" x1=\"96\" y1=\"181.9\" x2=\"504\" y2=\"181.9\"/>"
      "<text class=\"qop-t\" x=\"90\" y=\"186.9\" text-anchor=\"end\">4</text>"
      "<line class=\"qop-g\" x1=\"96\" y1=\"140.1\" x2=\"504\" y2=\"140.1\"/>"
      "<text class=\"qop-t\" x=\"90\" y=\"145.1\" text-anchor=\"end\">6</text>"
      "<line class=\"qop-g\" x1=\"96\" y1=\"98.3\" x2=\"504\" y2=\"98.3\"/>"
      "<text class=\"qop-t\" x=\"90\" y=\"103.3\" text-anchor=\"end\">8</text>"
      "<line class=\"qop-g\" x1=\"96\" y1=\"56.5\" x2=\"504\" y2=\"56.5\"/>"
      "<text class=\"qop-t\" x=\"90\" y=\"61.5\" text-anchor=\"end\">10</text>"
      "<rect class=\"qop-f\" x=\"96\" y=\"44\" width=\"408\" height=\"234\"/>"
      "<text class=\"qop-l\" x=\"300.0\" y=\"326\" text-anchor=\"middle\">Dose (mg)</text>"
      "<text class=\"qop-l\" transform=\"translate(16,161.0) rotate(-90)\" text-anchor=\"middle\">Effect</text>"
      "<text class=\"qop-mt\" x=\"96\" y=\"20\">y = 5</text>"
      "<clipPath id=\"CLIPID\"><rect x=\"96\" y=\"44\" width=\"408\" height=\"234\"/></clipPath>"
      "<g clip-path=\"url(#CLIPID)\">"
      "<path class=\"qop-c\" d=\"M96.0,265.5 L300.0,161.0 L504.0,56.5\"/>"
      "<circle class=\"qop-d\" cx=\"96.0\" cy=\"265.5\" r=\"3\"/>"
      "<circle class=\"qop-d\" cx=\"300.0\" cy=\"161.0\" r=\"3\"/>"
      "<circle class=\"qop-d\" cx=\"504.0\" cy=\"56.5\" r=\"3\"/>"
      "</g>"
      "<circle class=\"qop-m\" cx=\"300.0\" cy=\"161.0\" r=\"6\"/>"
      "<text class=\"qop-mt\" x=\"310.0\" y=\"151.0\" text-anchor=\"start\">y = 5 at x = 1</text>";
  // The comparison is byte for byte, so it fixes element order and number format: scaled positions
  // get one decimal, and the fixed frame edges get none.
  EXPECT_EQ(body, expected);
  document(body, "line-chart");
}

// The y values span 1 to 1e5, five powers of ten, so the y axis becomes logarithmic. Ticks fall on
// powers of ten, and a linear tick such as 2000 must not appear.
TEST(SvgLineChart, WideRangeOfPositiveValuesGetsALogAxis) {
  LineChart c;
  c.series = {series_of("k", {{1, 1}, {2, 10}, {3, 100}, {4, 1e4}, {5, 1e5}})};
  c.x_lo = 1;
  c.x_hi = 5;
  c.y_title = "Rate";
  const std::string body = drawn(c);
  // From 1e4 upward the tick labels switch to exponent form.
  for (const char* label : {">1<", ">10<", ">100<", ">1000<", ">1e+04<", ">1e+05<"})
    EXPECT_NE(body.find(label), std::string::npos) << label;
  EXPECT_EQ(body.find(">2000<"), std::string::npos);
  document(body, "line-log");
}

// One point at 1e6 sits far above a bulk that runs 0 to 9. The range is set by the bulk, so the
// outlier is clipped away while the marked point stays in view.
TEST(SvgLineChart, OutlierIsCutButTheMarkStaysInside) {
  LineChart c;
  std::vector<std::pair<double, double>> xy;
  for (int i = 0; i < 10; ++i) xy.push_back({i, i});
  xy.push_back({10, 1e6});
  c.series = {series_of("y", xy)};
  c.x_lo = 0;
  c.x_hi = 10;
  c.mark = MarkedPoint{9, 9};
  c.mark_label = "mine";
  const std::string body = drawn(c);
  // The bulk 0 .. 9 sets the range (cut at 17), so no tick reaches the outlier.
  EXPECT_NE(body.find(">15<"), std::string::npos);
  EXPECT_EQ(body.find(">20<"), std::string::npos);
  const std::size_t mark = body.find("<circle class=\"qop-m\"");
  ASSERT_NE(mark, std::string::npos);
  // stod parses the number that starts after cy=" and stops at the closing quote.
  const double cy = std::stod(body.substr(body.find("cy=\"", mark) + 4));
  // The mark's centre must lie strictly inside the plot area, which runs from 44 to 278.
  EXPECT_GT(cy, 44);
  EXPECT_LT(cy, 278);
  document(body, "line-outlier");
}

// Dots are drawn for up to twelve points. With thirteen points there are none unless x margins are
// on, and with margins 70 points give 64 dots.
TEST(SvgLineChart, DotsUpToTwelvePointsOrWithMargins) {
  struct Case {
    int points;
    bool margins;
    std::size_t dots;
  };
  for (const Case& k : {Case{12, false, 12}, Case{13, false, 0}, Case{13, true, 13}, Case{70, true, 64}}) {
    std::vector<std::pair<double, double>> xy;
    // The sine keeps the y values varying, so the range is never flat.
    for (int i = 0; i < k.points; ++i) xy.push_back({i, std::sin(i)});
    LineChart c;
    c.series = {series_of("s", xy)};
    c.x_lo = 0;
    c.x_hi = k.points - 1;
    c.x_margins = k.margins;
    EXPECT_EQ(count_of(drawn(c), "class=\"qop-d\""), k.dots) << k.points;
  }
}

// By default the label sits 10 right of and 10 above the point, anchored at its start. x = 10 maps
// to the right edge 504, so the label is anchored at its end at 494. y = 10 maps to 56.5 near the
// top, so the label goes below, at 78.5. A 38-letter label fits on neither side and is centred on
// 300.
TEST(SvgLineChart, MarkLabelPlacement) {
  struct Case {
    MarkedPoint mark;
    std::string label;
    std::string text;  // the label's element up to its content
  };
  const Case cases[] = {
      // near the right edge: anchored at its end, left of the point
      {{10, 5}, "right", "<text class=\"qop-mt\" x=\"494.0\" y=\"151.0\" text-anchor=\"end\">"},
      // near the top: below the point
      {{0, 10}, "top", "<text class=\"qop-mt\" x=\"106.0\" y=\"78.5\" text-anchor=\"start\">"},
      // too wide on both sides: centred
      {{5, 5}, std::string(38, 'w'), "<text class=\"qop-mt\" x=\"300.0\" y=\"151.0\" text-anchor=\"middle\">"},
  };
  for (const Case& k : cases) {
    LineChart c;
    c.series = {series_of("s", {{0, 0}, {10, 10}})};
    c.x_lo = 0;
    c.x_hi = 10;
    c.mark = k.mark;
    c.mark_label = k.label;
    const std::string body = drawn(c);
    // The label's text must follow its opening tag directly.
    EXPECT_NE(body.find(k.text + k.label + "</text>"), std::string::npos) << body;
  }
}

// Five series share a legend that names only the last four, s2 to s5. The series classes cycle
// through four families, so the first and fifth series both get qop-c, and the first of them
// starts at the left edge, 96.0.
TEST(SvgLineChart, LegendNamesTheLastFourOfFiveSeries) {
  LineChart c;
  const char* names[] = {"s1", "s2", "s3", "s4", "s5"};
  for (int i = 0; i < 5; ++i) c.series.push_back(series_of(names[i], {{0, i}, {1, i + 1.0}}));
  c.x_lo = 0;
  c.x_hi = 1;
  const std::string body = drawn(c);
  EXPECT_EQ(body.find(">s1<"), std::string::npos);
  for (const char* name : {">s2<", ">s3<", ">s4<", ">s5<"}) EXPECT_NE(body.find(name), std::string::npos);
  // series classes cycle through the four families
  EXPECT_NE(body.find("<path class=\"qop-c\" d=\"M96.0,"), std::string::npos);
  EXPECT_EQ(count_of(body, "<path class=\"qop-c\""), 2u);
  // There is one legend swatch for each of the four named series.
  EXPECT_EQ(count_of(body, "<rect class=\"qop-b"), 4u);
  document(body, "line-legend");
}

// Each band covers its sample x values, with edges halfway between neighbours. At 81.6 per unit
// (408 / 5), "low" over 0..1.5 is 122.4 wide. "high" starts at 96 + 122.4 = 218.4. x = 4 has no
// band, so 3.5..4.5 is left bare, and "low" over 4.5..5 starts at 463.2 and is 40.8 wide. The
// legend lists each band text once, in the order first seen, and the second text gets class
// qop-s2.
TEST(SvgLineChart, BandsAndTheirLegend) {
  LineChart c;
  c.series = {series_of("s", {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}})};
  c.bands = {{0, "low"}, {1, "low"}, {2, "high"}, {3, "high"}, {4, std::nullopt}, {5, "low"}};
  c.x_lo = 0;
  c.x_hi = 5;
  const std::string body = drawn(c);
  // low over 0 .. 1.5, high over 1.5 .. 3.5, low again over 4.5 .. 5
  const std::string bands =
      "<rect class=\"qop-s\" x=\"96.0\" y=\"44\" width=\"122.4\" height=\"234\"/>"
      "<rect class=\"qop-s2\" x=\"218.4\" y=\"44\" width=\"163.2\" height=\"234\"/>"
      "<rect class=\"qop-s\" x=\"463.2\" y=\"44\" width=\"40.8\" height=\"234\"/>"
      "<rect class=\"qop-s\" x=\"104\" y=\"245.0\" width=\"12\" height=\"10\"/>"
      "<text class=\"qop-lt\" x=\"120\" y=\"254.0\">low</text>"
      "<rect class=\"qop-s2\" x=\"104\" y=\"261.0\" width=\"12\" height=\"10\"/>"
      "<text class=\"qop-lt\" x=\"120\" y=\"270.0\">high</text>";
  // The bands and their legend open the body, before any grid line.
  EXPECT_EQ(body.substr(0, bands.size()), bands);
  document(body, "line-bands");
}

// The only point is flagged absent and x_lo equals x_hi, yet line_chart still returns a body: the
// frame without a clip group, because nothing is plotted.
TEST(SvgLineChart, WithoutPointsOrMarkOnlyTheFrame) {
  LineChart c;
  c.series = {PlotSeries{"s", {{false, 0, 0}}}};
  c.x_lo = 3;
  c.x_hi = 3;
  c.x_title += "x";  // appended: GCC 12 warns falsely on assigning a literal here
  const std::string body = drawn(c);
  EXPECT_EQ(body.find("clipPath"), std::string::npos);
  EXPECT_NE(body.find("<rect class=\"qop-f\""), std::string::npos);
  document(body);
}

// Ranges whose span overflows even after widening give no chart at all.
TEST(SvgLineChart, NonFiniteSpanIsNotDrawn) {
  // Each case must give nullopt: spans of infinite size, x or y ranges that overflow once widened
  // or on a log axis, and a NaN bound.
  struct Case {
    double x_lo, x_hi, y0, y1;
    bool log_x;
  };
  const Case cases[] = {
      {-kMax, kMax, 0, 1, false},
      {0, 1, -kMax, kMax, false},
      {0, 1, -1.7e308, 1.7e308, false},
      {1, kMax, 0, 1, true},      // log x widened by the margins overflows
      {0, 1, 1, 1.5e308, false},   // log y: 1.3 times the top overflows
      {std::nan(""), 1, 0, 1, false},
  };
  for (const Case& k : cases) {
    LineChart c;
    c.series = {series_of("s", {{0.5, k.y0}, {0.7, k.y1}})};
    c.x_lo = k.x_lo;
    c.x_hi = k.x_hi;
    c.log_x_allowed = k.log_x;
    // Margins are turned on only together with the log x axis, which is where their widening
    // overflows.
    c.x_margins = k.log_x;
    EXPECT_EQ(line_chart(c), std::nullopt) << k.x_lo << " " << k.x_hi << " " << k.y0 << " " << k.y1;
  }
  // Large but finite spans are drawn, and every number in them is finite.
  LineChart c;
  // Spans of 2e307 stay finite after widening; document then checks the SVG of this chart.
  c.series = {series_of("s", {{-1e307, -1e307}, {0, 0}, {1e307, 1e307}})};
  c.x_lo = -1e307;
  c.x_hi = 1e307;
  document(drawn(c));
}

}  // namespace
}  // namespace qo::figures
