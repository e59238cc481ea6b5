// Complex outputs in the complex plane: markers, paths over the first axis,
// the unit circle, and the window that keeps one scale for both axes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "figures/figure_fixtures.h"
#include "figures/svg_check.h"
#include "qo/figures/axes.h"
#include "qo/figures/chart_kinds.h"

namespace qo::figures {
namespace {

using figtest::FakeClock;
using figtest::FakeEngine;
using figtest::input_number;
using figtest::OutValue;
using figtest::PackBuilder;
using figtest::solved;
using test_support::count_of;

// std::to_string prints six decimals, so c = 4 gives the text "{\"re\": 0.000000, \"im\":
// 2.000000}".
std::string complex_json(double re, double im) {
  std::string s = "{\"re\": ";
  s += std::to_string(re);
  s += ", \"im\": ";
  s += std::to_string(im);
  s += "}";
  return s;
}

// The roots of z^2 + c (and, with `extra`, more values).
struct Roots {
  // The single input c has the range 1 to 9, and the procedure declares no output meanings.
  Pack pack = PackBuilder().procedure("syn_roots", "r1", {{"c", "number", "number", "constant term", {}, 1.0, 9.0}}, {})
                  .build();
  std::vector<OutValue> extra;
  // For c the roots are ±i·√c; the values in extra are appended after r1 and r2 on every call,
  // samples included.
  FakeEngine engine{[this](const RequestInputs& in) {
    const double c = input_number(in, "c");
    std::vector<OutValue> values = {{"r1", complex_json(0, std::sqrt(c))}, {"r2", complex_json(0, -std::sqrt(c))}};
    values.insert(values.end(), extra.begin(), extra.end());
    return solved(values);
  }};
  FakeClock clock;
  // c = 4 gives the base roots 2i and -2i, which the caption checks expect.
  RequestInputs entered = {{"c", InputValue::text("4")}};

  // Without axes, the figure must come from the base answer alone. The axes are kept in a member
  // so the tests can size the sampling grid from them.
  std::optional<FigureBody> figure(bool with_axes) {
    const std::optional<FigurePlan> plan = build_plan(pack, "syn_roots", engine.answer(entered), entered);
    EXPECT_TRUE(plan);
    Sampler sampler(pack, "syn_roots", std::nullopt, 400, std::nullopt, figtest::hooks(engine, clock));
    axes = with_axes ? collect_axes(*plan, sampler) : std::vector<Axis>{};
    return complex_roots_figure(sampler, *plan, axes);
  }
  std::vector<Axis> axes;
};

void check(const FigureBody& fig, std::string_view dump = {}) {
  test_support::expect_sound_figure(fig, "roots", dump);
}

TEST(ChartComplexRoots, MarkersAndPathsOverTheFirstAxis) {
  Roots r;
  const std::optional<FigureBody> fig = r.figure(true);
  ASSERT_TRUE(fig);
  ASSERT_FALSE(r.axes.empty());
  EXPECT_EQ(fig->title, "The roots in the complex plane as c varies");
  EXPECT_EQ(fig->caption.substr(0, 38), "Your inputs give r1 = 0 + 2i, r2 = 0 -");
  EXPECT_NE(fig->caption.find(" The lines trace each root as c runs from "), std::string::npos);
  EXPECT_NE(fig->body.find("<path class=\"qop-c\" d=\"M"), std::string::npos);
  EXPECT_NE(fig->body.find("<path class=\"qop-c2\" d=\"M"), std::string::npos);
  EXPECT_EQ(count_of(fig->body, "<circle class=\"qop-m\""), 2u);
  EXPECT_NE(fig->body.find(">r2 = 0 - 2i</text>"), std::string::npos);
  // every grid value is sampled, the entered value included (not taken from the base answer)
  EXPECT_EQ(r.engine.calls.size(), sample_grid(r.axes.front(), 31).size());
  // The grid for 31 points may add the entered value, so at most 32 calls.
  EXPECT_LE(r.engine.calls.size(), 32u);
  bool entered_sampled = false;
  // Only a call whose c equals 4 exactly sets the flag.
  for (const auto& call : r.engine.calls) entered_sampled = entered_sampled || input_number(call, "c") == 4;
  EXPECT_TRUE(entered_sampled);
  check(*fig, "complex-roots");
}

TEST(ChartComplexRoots, WithoutAxesOnlyTheAnswersPoints) {
  Roots r;
  const std::optional<FigureBody> fig = r.figure(false);
  ASSERT_TRUE(fig);
  EXPECT_EQ(fig->title, "The roots in the complex plane");
  EXPECT_EQ(fig->caption, "Your inputs give r1 = 0 + 2i, r2 = 0 - 2i.");
  EXPECT_EQ(fig->body.find("<path"), std::string::npos);
  EXPECT_TRUE(r.engine.calls.empty());
}

TEST(ChartComplexRoots, UnitCircleAndFourOutputsAtMost) {
  Roots r;
  // The radius output of 1 adds the unit circle. r5 is the fifth complex output and is left out of
  // the drawing.
  r.extra = {{"radius", "1"}, {"r3", complex_json(1, 0)}, {"r4", complex_json(-1, 0)}, {"r5", complex_json(2, 2)}};
  const std::optional<FigureBody> fig = r.figure(true);
  ASSERT_TRUE(fig);
  EXPECT_NE(fig->body.find("<circle class=\"qop-c4\" stroke-dasharray=\"5 4\" cx=\"300.0\""), std::string::npos);
  EXPECT_EQ(fig->caption.substr(fig->caption.size() - 25), " Dashed: the unit circle.");
  EXPECT_EQ(count_of(fig->body, "<circle class=\"qop-m\""), 4u);
  EXPECT_NE(fig->body.find(">r3 = 1</text>"), std::string::npos);  // imaginary part 0: the real part alone
  EXPECT_EQ(fig->body.find("r5"), std::string::npos);
  EXPECT_NE(fig->body.find("<path class=\"qop-c4\""), std::string::npos);
  check(*fig, "complex-circle");
}

TEST(ChartComplexRoots, AllPointsAtZeroKeepAFiniteWindow) {
  // With every point at the origin, the window still gets a positive width, and 0 maps to the plot
  // centre (300, 161).
  const auto [xs, ys] = equal_scale_ranges({{0, 0}, {0, 0}});
  EXPECT_TRUE(xs.drawable());
  EXPECT_TRUE(ys.drawable());
  EXPECT_GT(xs.hi, xs.lo);
  EXPECT_DOUBLE_EQ(xs.map(0), 300.0);
  EXPECT_DOUBLE_EQ(ys.map(0), 161.0);
  // Points at ±1e308 make the span overflow, so at least one range cannot be drawn.
  const auto [hx, hy] = equal_scale_ranges({{-1e308, 0}, {1e308, 0}});
  EXPECT_FALSE(hx.drawable() && hy.drawable());
}

}  // namespace
}  // namespace qo::figures
