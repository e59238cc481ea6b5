// Plot primitives: tick values on linear and log scales, the frame with its
// grid, labels and titles, path data with gaps and poles, and the legend.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "figures/svg_check.h"
#include "qo/figures/svg.h"
#include "qo/runtime/pyfmt.h"

namespace qo::figures {
namespace {

using test_support::count_of;
using test_support::expect_sound_svg;

// Bounds used by the extreme-range cases below.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kMax = std::numeric_limits<double>::max();

// Ticks are compared as text formatted to four significant figures, which is why log ticks read as
// "1e-06" and "1e+06".
std::vector<std::string> labels_of(const std::vector<double>& ticks) {
  std::vector<std::string> out;
  for (double t : ticks) out.push_back(format_significant(4, t));
  return out;
}

// Wraps a body in a full document under the stem "test" and checks that it is sound. When
// QO_FIGURE_DUMP is set, it is written out under the dump name.
std::string document(const std::string& body, std::string_view dump = {}) {
  std::vector<FigureRecord> out;
  svg_document("", "test", out, FigureBody{"t", body, "c"});
  expect_sound_svg(out.at(0).svg, dump);
  return out.at(0).svg;
}

TEST(SvgTicks, LinearAndLogScales) {
  using V = std::vector<std::string>;
  struct Case {
    AxisScale scale;
    V labels;
  };
  // The linear step depends on the span: 0 to 10 steps by 2, 0 to 7 by 1, -1 to 1 by 0.5. An empty
  // span gives its single value. Log scales tick at powers of ten inside the range, with 1e-6 to
  // 1e6 thinned to every third decade.
  const Case cases[] = {
      {AxisScale::x(0, 10), {"0", "2", "4", "6", "8", "10"}},
      {AxisScale::x(0, 7), {"0", "1", "2", "3", "4", "5", "6", "7"}},
      {AxisScale::x(0, 1), {"0", "0.2", "0.4", "0.6", "0.8", "1"}},
      {AxisScale::y(-1, 1), {"-1", "-0.5", "0", "0.5", "1"}},
      {AxisScale::x(5, 5), {"5"}},
      {AxisScale::x(-0.3, 0.3), {"-0.2", "-0.1", "0", "0.1", "0.2", "0.3"}},
      {AxisScale::y(0.5, 5000, true), {"1", "10", "100", "1000"}},
      {AxisScale::y(1e-6, 1e6, true), {"1e-06", "0.001", "1", "1000", "1e+06"}},
      {AxisScale::x(2, 8, true), {"4"}},
  };
  for (const Case& c : cases) {
    const std::vector<double> ticks = tick_values(c.scale);
    EXPECT_EQ(labels_of(ticks), c.labels) << c.scale.lo << " .. " << c.scale.hi;
    EXPECT_LE(ticks.size(), 12u);
  }
  // Zero is exactly zero, not a residue of the additions.
  const std::vector<double> t = tick_values(AxisScale::y(-1, 1));
  // The middle tick of -1 to 1 must be +0.0, so that it is labelled "0" and not "-0".
  EXPECT_TRUE(t.at(2) == 0.0 && !std::signbit(t.at(2)));
}

// Degenerate and extreme ranges give a bounded, finite list (possibly
// empty) and never a tick at zero on a log scale.
TEST(SvgTicks, ExtremeRangesStayFiniteAndBounded) {
  struct Case {
    AxisScale scale;
    std::size_t max_count;
  };
  // A log scale with an infinite, zero or NaN bound gives no ticks, and -max to max on a linear
  // scale gives at most one. Subnormal bounds still give a bounded list.
  const Case cases[] = {
      {AxisScale::y(1, kInf, true), 0},
      {AxisScale::y(0, 10, true), 0},
      {AxisScale::y(std::nan(""), 10, true), 0},
      {AxisScale::y(1, kMax, true), 12},
      {AxisScale::y(1e-310, 1, true), 12},
      {AxisScale::y(std::numeric_limits<double>::denorm_min(), kMax, true), 12},
      {AxisScale::x(-kMax, kMax), 1},
      {AxisScale::x(0, 1e-320), 12},
  };
  for (const Case& c : cases) {
    const std::vector<double> ticks = tick_values(c.scale);
    EXPECT_LE(ticks.size(), c.max_count) << c.scale.lo << " .. " << c.scale.hi;
    for (double t : ticks) {
      if (c.scale.log) {
        EXPECT_GT(t, 0.0);
      }
      // A non-finite tick is only accepted when the lower bound itself is not finite, as with the
      // NaN case.
      EXPECT_TRUE(std::isfinite(t) || !std::isfinite(c.scale.lo));
    }
  }
  // Even with a subnormal lower bound, the log ticks stay inside the requested range.
  const std::vector<double> sub = tick_values(AxisScale::y(1e-310, 1, true));
  ASSERT_FALSE(sub.empty());
  EXPECT_GE(sub.front(), 1e-310);
  EXPECT_LE(sub.back(), 1.0);
}

TEST(SvgFrame, GridLabelsFrameTitlesAndNote) {
  std::string body;
  // The plot area runs from x 96 to 504 and from y 278 up to 44. The x tick 0.2 lands at 96 + 0.2
  // × 408 = 177.6. The y tick 2 lands at 278 − 0.2 × 234 = 231.2, and its label sits 5 lower, at
  // 236.2. Grid and tick labels come first, then the frame, the axis titles and the note.
  plot_frame(body, AxisScale::x(0, 1), AxisScale::y(0, 10), "Time (s)", "Volume & flow", "V = 5 L");
  const std::string expected =
      "<line class=\"qop-g\" x1=\"96.0\" y1=\"44\" x2=\"96.0\" y2=\"278\"/>"
      "<text class=\"qop-t\" x=\"96.0\" y=\"298\" text-anchor=\"middle\">0</text>"
      "<line class=\"qop-g\" x1=\"177.6\" y1=\"44\" x2=\"177.6\" y2=\"278\"/>"
      "<text class=\"qop-t\" x=\"177.6\" y=\"298\" text-anchor=\"middle\">0.2</text>"
      "<line class=\"qop-g\" x1=\"259.2\" y1=\"44\" x2=\"259.2\" y2=\"278\"/>"
      "<text class=\"qop-t\" x=\"259.2\" y=\"298\" text-anchor=\"middle\">0.4</text>"
      "<line class=\"qop-g\" x1=\"340.8\" y1=\"44\" x2=\"340.8\" y2=\"278\"/>"
      "<text class=\"qop-t\" x=\"340.8\" y=\"298\" text-anchor=\"middle\">0.6</text>"
      "<line class=\"qop-g\" x1=\"422.4\" y1=\"44\" x2=\"422.4\" y2=\"278\"/>"
      "<text class=\"qop-t\" x=\"422.4\" y=\"298\" text-anchor=\"middle\">0.8</text>"
      "<line class=\"qop-g\" x1=\"504.0\" y1=\"44\" x2=\"504.0\" y2=\"278\"/>"
      "<text class=\"qop-t\" x=\"504.0\" y=\"298\" text-anchor=\"middle\">1</text>"
      "<line class=\"qop-g\" x1=\"96\" y1=\"278.0\" x2=\"504\" y2=\"278.0\"/>"
      "<text class=\"qop-t\" x=\"90\" y=\"283.0\" text-anchor=\"end\">0</text>"
      "<line class=\"qop-g\" x1=\"96\" y1=\"231.2\" x2=\"504\" y2=\"231.2\"/>"
      "<text class=\"qop-t\" x=\"90\" y=\"236.2\" text-anchor=\"end\">2</text>"
      "<line class=\"qop-g\" x1=\"96\" y1=\"184.4\" x2=\"504\" y2=\"184.4\"/>"
      "<text class=\"qop-t\" x=\"90\" y=\"189.4\" text-anchor=\"end\">4</text>"
      "<line class=\"qop-g\" x1=\"96\" y1=\"137.6\" x2=\"504\" y2=\"137.6\"/>"
      "<text class=\"qop-t\" x=\"90\" y=\"142.6\" text-anchor=\"end\">6</text>"
      "<line class=\"qop-g\" x1=\"96\" y1=\"90.8\" x2=\"504\" y2=\"90.8\"/>"
      "<text class=\"qop-t\" x=\"90\" y=\"95.8\" text-anchor=\"end\">8</text>"
      "<line class=\"qop-g\" x1=\"96\" y1=\"44.0\" x2=\"504\" y2=\"44.0\"/>"
      "<text class=\"qop-t\" x=\"90\" y=\"49.0\" text-anchor=\"end\">10</text>"
      "<rect class=\"qop-f\" x=\"96\" y=\"44\" width=\"408\" height=\"234\"/>"
      "<text class=\"qop-l\" x=\"300.0\" y=\"326\" text-anchor=\"middle\">Time (s)</text>"
      "<text class=\"qop-l\" transform=\"translate(16,161.0) rotate(-90)\" text-anchor=\"middle\">Volume &amp; flow</text>"
      "<text class=\"qop-mt\" x=\"96\" y=\"20\">V = 5 L</text>";
  EXPECT_EQ(body, expected);
  document(body, "frame");
}

// With no scales no grid is drawn. The x title is cut to 59 characters plus "..." (62 in all), and
// the y title to 31 plus "..." (34).
TEST(SvgFrame, LongTitlesAreShortenedAndEmptyOnesLeftOut) {
  std::string body;
  const std::string x_title(70, 'x');
  const std::string y_title = "Pulmonary capillary wedge pressure (mmHg)";
  plot_frame(body, std::nullopt, std::nullopt, x_title, y_title, "");
  EXPECT_NE(body.find(">" + std::string(59, 'x') + "...</text>"), std::string::npos);
  EXPECT_NE(body.find(">Pulmonary capillary wedge press...</text>"), std::string::npos);  // 34 characters
  EXPECT_EQ(count_of(body, "<line"), 0u);

  body.clear();
  // With empty titles and an empty note, only the frame rectangle remains.
  plot_frame(body, std::nullopt, std::nullopt, "", "", "");
  EXPECT_EQ(body, "<rect class=\"qop-f\" x=\"96\" y=\"44\" width=\"408\" height=\"234\"/>");
}

// A scale whose ticks cannot be placed draws no grid line or label at all,
// rather than one at a "nan" position.
TEST(SvgFrame, TicksWithoutAFinitePlaceAreLeftOut) {
  // A NaN upper bound and an infinite lower bound leave no grid or tick labels, but the frame and
  // both titles are still drawn and the document stays valid.
  std::string body;
  plot_frame(body, AxisScale::x(0, std::nan("")), AxisScale::y(-kInf, 0), "x", "y", "");
  EXPECT_EQ(count_of(body, "class=\"qop-g\""), 0u);
  EXPECT_EQ(count_of(body, "class=\"qop-t\""), 0u);
  document(body);
}

TEST(SvgPath, PointsGapsPolesAndLogScales) {
  const AxisScale xs = AxisScale::x(0, 10);
  const AxisScale ys = AxisScale::y(-100, 100);
  struct Case {
    std::vector<PlotPoint> points;
    AxisScale y;
    std::string d;
  };
  // Each valid point after the first is joined with L. An invalid point ends the line, so the next
  // valid point starts with M. On the log scale, y = 0 cannot be placed and acts as a gap, while
  // 10 maps to the middle of 1 to 100 (161.0). Here x = 4 gives 96 + 0.4 × 408 = 259.2, and y =
  // -90 gives 278 − 0.05 × 234 = 266.3.
  const Case cases[] = {
      {{{true, 0, -100}, {true, 5, 0}, {true, 10, 100}}, ys, "M96.0,278.0 L300.0,161.0 L504.0,44.0"},
      {{{true, 0, 0}, {false, 5, 0}, {true, 10, 0}}, ys, "M96.0,161.0 M504.0,161.0"},
      // across a pole: a large jump through zero starts a new subpath
      {{{true, 4, -90}, {true, 5, 90}}, ys, "M259.2,266.3 M300.0,55.7"},
      // a small step through zero stays joined
      {{{true, 4, -10}, {true, 5, 10}}, ys, "M259.2,172.7 L300.0,149.3"},
      {{{true, 0, 10}, {true, 5, 0}, {true, 10, 100}}, AxisScale::y(1, 100, true), "M96.0,161.0 M504.0,44.0"},
      {{{false, 0, 1}}, ys, ""},
      {{}, ys, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(svg_path_data(c.points, xs, c.y), c.d);
}

TEST(SvgLegend, RightAlignedFromTheLastEntry) {
  std::string body;
  // Entries are laid out right to left, starting from the last. An entry with an empty label is
  // skipped without leaving a gap. Each swatch is 12 by 10 at y 28, with its label 16 to the right
  // at y 37.
  legend_row(body, {{"a", "qop-b"}, {"", "qop-b2"}, {"bb", "qop-b3"}});
  EXPECT_EQ(body,
            "<rect class=\"qop-b3\" x=\"468.0\" y=\"28\" width=\"12\" height=\"10\"/>"
            "<text class=\"qop-lt\" x=\"484.0\" y=\"37\">bb</text>"
            "<rect class=\"qop-b\" x=\"439.0\" y=\"28\" width=\"12\" height=\"10\"/>"
            "<text class=\"qop-lt\" x=\"455.0\" y=\"37\">a</text>");

  body.clear();
  // Only the last four entries are drawn. The long label is cut to "a label well beyond..." before
  // its ampersand, so no entity appears in it.
  legend_row(body, {{"one", "qop-b"}, {"two", "qop-b2"}, {"three", "qop-b3"}, {"four", "qop-b4"},
                    {"a label well beyond the limit & more", "qop-b"}});
  EXPECT_EQ(count_of(body, "<rect"), 4u);
  EXPECT_EQ(body.find(">one<"), std::string::npos);  // only the last four
  EXPECT_NE(body.find(">a label well beyond...<"), std::string::npos);
  document(body);
}

}  // namespace
}  // namespace qo::figures
