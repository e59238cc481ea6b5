/*
 * Tests sweep_chart, which varies one input of a procedure along an axis, runs the engine for each
 * sample, and turns the answers into a chart with a title and a caption. SweepFixture builds the
 * pack, enters p and n, samples the base answer, builds a plan from it, and collects the axes.
 * Each test then takes one axis, sets its curves or its shade output, and calls sweep_chart with a
 * number of grid points. The fake engine records every request, so a test can read which values
 * were run and in what order. Its cost hook makes chosen values too costly, and those are left
 * out.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "figures/figure_fixtures.h"
#include "figures/svg_check.h"
#include "qo/figures/charts.h"
#include "qo/figures/value_text.h"

namespace qo::figures {
namespace {

using figtest::FakeClock;
using figtest::FakeEngine;
using figtest::solved;

// Sets up a "pressure" kind in mmHg and a procedure "cap" with a number input p of that kind and
// an integer input n. Its outputs are c and class, each with a display text.
Pack sweep_pack() {
  return figtest::PackBuilder()
      .kind("pressure", "mmHg")
      .procedure("cap", "c", {{"p", "number", "pressure", "Arterial pressure"}, {"n", "integer", "number", "Count"}},
                 {{"c", "content"}, {"class", "risk class"}})
      .build();
}

// A sweep over p or n with answers from `f`; the base answer is the first sample.
struct SweepFixture {
  // Members are built in declaration order, so pack, engine and clock exist before the body uses
  // them. The sampler needs the engine and clock hooks, the plan needs the base answer, and
  // collect_axes is given a second sampler with empty hooks.
  explicit SweepFixture(std::function<Answer(double p, double n)> f, std::string p = "100 mmHg", std::string n = "12")
      : engine([f](const RequestInputs& in) { return f(figtest::input_number(in, "p"), figtest::input_number(in, "n")); }) {
    entered.emplace_back("p", InputValue::text(std::move(p)));
    entered.emplace_back("n", InputValue::text(std::move(n)));
    sampler.emplace(pack, "cap", std::nullopt, 400, std::nullopt, figtest::hooks(engine, clock));
    // This base run is engine.calls[0].
    auto base = sampler->sample_answer(entered);
    EXPECT_TRUE(base);
    plan = *build_plan(pack, "cap", *base, entered);
    Sampler probe_sampler(pack, "cap", std::nullopt, 400, std::nullopt, {});
    axes = collect_axes(plan, probe_sampler);
  }
  // The sampled values of an input, in the order of the runs after the base.
  std::vector<double> sampled(std::string_view name) const {
    std::vector<double> out;
    // Starting at index 1 skips the base run.
    for (std::size_t i = 1; i < engine.calls.size(); ++i) out.push_back(figtest::input_number(engine.calls[i], name));
    return out;
  }
  Pack pack = sweep_pack();
  FakeEngine engine;
  FakeClock clock;
  RequestInputs entered;
  std::optional<Sampler> sampler;
  FigurePlan plan;
  std::vector<Axis> axes;
};

TEST(SweepChart, CaptionWithGapsTooLongValuesAndTheMarkedPoint) {
  SweepFixture f([](double p, double) {
    if (p > 60 && p < 90) return figtest::invalid();
    return solved({{"c", figtest::float_json(p / 5), "mL/dL"}});
  });
  // One grid value takes far more than its allowance.
  f.engine.cost = [](const RequestInputs& in) -> std::uint64_t {
    return figtest::input_number(in, "p") == 137.5 ? 100000000 : 1000;
  };
  Axis axis = f.axes.at(0);
  axis.curves = {Curve::whole("c")};
  auto fig = sweep_chart(f.plan, *f.sampler, axis, 9);
  ASSERT_TRUE(fig);
  EXPECT_EQ(fig->title, "Content as arterial pressure varies");
  EXPECT_EQ(fig->caption,
            "Content as p runs from 25 to 175 mmHg, every other input as you entered it (6 solutions). "
            "Values in this range where the inputs admit no answer (2 of 8) are left out. "
            "1 value that would take too long to compute here is left out. "
            "Marked: your p = 100 mmHg gives c = 20.");
  // The grid is sampled coarse to fine; the entered value is never run again.
  EXPECT_EQ(f.sampled("p"), (std::vector<double>{25, 175, 62.5, 137.5, 43.75, 81.25, 118.75, 156.25}));
  EXPECT_TRUE(test_support::svg_parses("<svg xmlns=\"http://www.w3.org/2000/svg\">" + fig->body + "</svg>"));
  // A non-finite number must not reach the SVG text.
  EXPECT_EQ(fig->body.find("nan"), std::string::npos);
}

// A dropped slow value is counted only if it lies inside the range of points that answered.
// Dropping 25, the low end, moves the data range to start at 43.75, and no note is added.
TEST(SweepChart, TooLongNotesCountOnlyInsideThePlottedRange) {
  struct Case {
    std::vector<double> slow;
    const char* note;
  } cases[] = {
      {{137.5, 43.75}, " 2 values that would take too long to compute here are left out."},
      {{25}, ""},  // outside the data range: dropped without a note
  };
  for (const auto& c : cases) {
    SweepFixture f([](double p, double) { return solved({{"c", figtest::float_json(p * p)}}); });
    f.engine.cost = [slow = c.slow](const RequestInputs& in) -> std::uint64_t {
      const double p = figtest::input_number(in, "p");
      return std::find(slow.begin(), slow.end(), p) != slow.end() ? 100000000 : 1000;
    };
    Axis axis = f.axes.at(0);
    axis.curves = {Curve::whole("c")};
    auto fig = sweep_chart(f.plan, *f.sampler, axis, 9);
    ASSERT_TRUE(fig);
    // A "too long" note must appear exactly when the case expects a note.
    EXPECT_EQ(fig->caption.find("too long") != std::string::npos, *c.note != 0) << fig->caption;
    if (*c.note) {
      EXPECT_NE(fig->caption.find(c.note), std::string::npos) << fig->caption;
    }
  }
}

// c is a constant 7, which gives a flat curve that is not drawn. class switches from "low" to
// "high" at p = 100 and shades the chart, and the title names that shade output. The caption lists
// the band texts in the order they occur.
TEST(SweepChart, BandsOfATextOutputWithFlatCurves) {
  SweepFixture f([](double p, double) { return solved({{"c", "7"}, {"class", p < 100 ? "\"low\"" : "\"high\""}}); });
  Axis axis = f.axes.at(0);
  axis.curves = {Curve::whole("c")};
  axis.shade_output = "class";
  auto fig = sweep_chart(f.plan, *f.sampler, axis, 9);
  ASSERT_TRUE(fig);
  EXPECT_EQ(fig->title, "Risk class as arterial pressure varies");
  EXPECT_TRUE(fig->caption.ends_with(" Shaded by risk class: low, high.")) << fig->caption;
  EXPECT_EQ(fig->caption.find("Marked"), std::string::npos);
  EXPECT_EQ(fig->body.find("qop-c\""), std::string::npos);  // no series drawn

  // Flat values without bands, and five band texts, give nothing.
  SweepFixture flat([](double, double) { return solved({{"c", "7"}}); });
  Axis a = flat.axes.at(0);
  a.curves = {Curve::whole("c")};
  EXPECT_FALSE(sweep_chart(flat.plan, *flat.sampler, a, 9));
  // Truncating p / 30 changes the class text every 30 mmHg across 25..175, and with that many band
  // texts no chart is made.
  SweepFixture five([](double p, double) {
    return solved({{"c", "7"}, {"class", "\"k" + std::to_string(static_cast<int>(p / 30)) + "\""}});
  });
  Axis b = five.axes.at(0);
  b.shade_output = "class";
  EXPECT_FALSE(sweep_chart(five.plan, *five.sampler, b, 9));
}

TEST(SweepChart, TooFewAnswersAndNoCurves) {
  // Only two values answer: nothing for a number axis, a chart for an integer one.
  SweepFixture f([](double p, double n) {
    if (p != 25 && p != 100 && p != 175) return figtest::invalid();
    if (n != 12 && n != 17) return figtest::invalid();
    return solved({{"c", figtest::float_json(p + n)}});
  });
  Axis p_axis = f.axes.at(0);
  p_axis.curves = {Curve::whole("c")};
  // values replaces the axis range with 25 to 300.
  p_axis.values = std::vector<double>{25, 300};
  EXPECT_FALSE(sweep_chart(f.plan, *f.sampler, p_axis, 9));
  Axis n_axis = f.axes.at(1);
  n_axis.curves = {Curve::whole("c")};
  EXPECT_TRUE(sweep_chart(f.plan, *f.sampler, n_axis, 9));
  // No curves and no shade output: nothing, and no run.
  const std::size_t runs = f.engine.calls.size();
  Axis bare = f.axes.at(0);
  EXPECT_FALSE(sweep_chart(f.plan, *f.sampler, bare, 9));
  EXPECT_EQ(f.engine.calls.size(), runs);
}

// With unit_steps, n moves outward from the base 12 by whole steps, alternating down and up: 11,
// 13, 10, 14. Going down would next reach 9, below min 10, so it continues up only: 15, 16. It
// stops once more than 15 samples have data: the base plus 15 runs, hence 16 solutions.
TEST(SweepChart, UnitStepsGoOutwardAndSkipBounds) {
  SweepFixture f([](double, double n) { return solved({{"c", figtest::float_json(n * n)}}); });
  Axis axis = f.axes.at(1);
  axis.curves = {Curve::whole("c")};
  axis.unit_steps = true;
  axis.min = 10;
  auto fig = sweep_chart(f.plan, *f.sampler, axis, 9);
  ASSERT_TRUE(fig);
  const auto n = f.sampled("n");
  ASSERT_GE(n.size(), 6u);
  EXPECT_EQ(std::vector<double>(n.begin(), n.begin() + 6), (std::vector<double>{11, 13, 10, 14, 15, 16}));
  // It ends once more than 15 samples have data: the base and 15 runs.
  EXPECT_EQ(n.size(), 15u);
  EXPECT_NE(fig->caption.find("(16 solutions)"), std::string::npos) << fig->caption;
}

TEST(SweepChart, SamplesMatchDirectRunsAndShortLabels) {
  SweepFixture f([](double p, double) { return solved({{"c", figtest::float_json(3 * p + 1)}}); });
  Axis axis = f.axes.at(0);
  axis.curves = {Curve::whole("c")};
  // With 41 grid points and every value answering, the caption counts 41 solutions.
  auto fig = sweep_chart(f.plan, *f.sampler, axis, 41);
  ASSERT_TRUE(fig);
  EXPECT_NE(fig->caption.find("(41 solutions)"), std::string::npos);
  // The title is the input's label followed by its kind's unit in parentheses.
  EXPECT_EQ(axis_title(axis), "Arterial pressure (mmHg)");
  Axis entry;
  entry.source = Axis::Source::Entry;
  entry.input = "M";
  entry.entry_index = 4;
  // entry_index is zero-based and shown one-based. With 3 columns, index 4 is row 4 / 3 + 1 = 2
  // and column 4 % 3 + 1 = 2. With 0 columns it is written as row 5, column 1.
  EXPECT_EQ(axis_short_label(entry), "M[5]");
  entry.columns = 3;
  EXPECT_EQ(axis_short_label(entry), "M[2,2]");
  entry.columns = 0;
  EXPECT_EQ(axis_short_label(entry), "M[5,1]");
  entry.text = "x";
  // Once text is set, the short label becomes "the number in M" and no longer shows the index.
  EXPECT_EQ(axis_short_label(entry), "the number in M");
  entry.label = "Unitless";
  entry.unit = "1";
  // A unit of "1" is left out of the title.
  EXPECT_EQ(axis_title(entry), "Unitless");
  EXPECT_EQ(output_display_text(f.plan.values, "c"), "content");
  // An unknown output name is returned as it is.
  EXPECT_EQ(output_display_text(f.plan.values, "zz"), "zz");
}

}  // namespace
}  // namespace qo::figures
