/*
 * Checks how sweepable axes are gathered from a figure plan, and how a swept value is written back
 * into the inputs. Fixture builds a pack with one procedure, cap, whose inputs cover number,
 * integer, choice, boolean, vector, matrix, text and edges. It adds an engine that answers y = 1
 * to every request and a sampler with a limit of 400. Fixture::axes runs build_plan on the entered
 * inputs and then collect_axes on the resulting plan. The last test calls axis_inputs directly and
 * needs no fixture.
 */
#include "qo/figures/axes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "figures/figure_fixtures.h"

namespace qo::figures {
namespace {

using figtest::FakeClock;
using figtest::FakeEngine;
using figtest::PackBuilder;
using figtest::solved;

// Input w carries the label "body weight" and the range 0 to 500, which the first test expects
// back on its axis. Input p has an empty label, so its axis label falls back to the input name.
Pack axis_pack() {
  return PackBuilder()
      .kind("mass", "kg")
      .kind("pressure", "mmHg")
      .procedure("cap", "y",
                 {{"w", "number", "mass", "body weight", {}, 0.0, 500.0},
                  {"p", "number", "pressure", ""},
                  {"n", "integer", "number", "count", {}, 1.0, 6.0},
                  {"mode", "choice", "number", "", {"a", "b"}},
                  {"flag", "boolean"},
                  {"R", "vector", "pressure", "resistances"},
                  {"M", "matrix", "number", "table"},
                  {"note", "text"},
                  {"G", "edges"}},
                 {{"y", "result"}})
      .build();
}

struct Fixture {
  Pack pack = axis_pack();
  // Every request the engine receives is solved with y = 1, so no sample fails.
  FakeEngine engine{[](const RequestInputs&) { return solved({{"y", "1"}}); }, 10};
  FakeClock clock;
  // The limit of 400 is the sample budget; CutToATenthOfTheSamplesLeft overwrites it through
  // sampler.limit before collecting.
  Sampler sampler{pack, "cap", std::nullopt, 400, std::nullopt, figtest::hooks(engine, clock)};

  // Each call builds a fresh plan from the same base answer, so results depend only on the entered
  // inputs and the sampler's limit.
  std::vector<Axis> axes(RequestInputs entered) {
    auto plan = build_plan(pack, "cap", solved({{"y", "1"}}), entered);
    return collect_axes(*plan, sampler);
  }
};

// Keeps the pairs in the given order, which the axis order in the tests relies on.
RequestInputs inputs(std::vector<std::pair<std::string, InputValue>> list) { return list; }

// Only eight axes come out: w, p, n, three entries of R and two numbers from note. mode, flag and
// the undeclared input give none.
TEST(Axes, FromNumbersIntegersVectorsAndTexts) {
  Fixture f;
  auto axes = f.axes(inputs({{"mode", InputValue::text("a")},
                             {"w", InputValue::text("70 lb")},
                             {"p", InputValue::floating(95.5)},
                             {"n", InputValue::text("4.0")},
                             {"flag", InputValue::text("true")},
                             {"R", InputValue::text("1, 2, 3")},
                             {"note", InputValue::text("take 12 tablets of 2.5 mg every 8 hours, 3 days")},
                             {"unknown", InputValue::text("5")}}));
  ASSERT_EQ(axes.size(), 8u);
  // Numbers and integers first, then vector entries and numbers in texts, in entered order.
  EXPECT_EQ(axes[0].input, "w");
  // "70 lb" splits into the value 70 and the typed unit lb, and lb becomes the axis unit even
  // though w's kind is mass in kg.
  EXPECT_EQ(axes[0].value, 70);
  EXPECT_EQ(axes[0].typed_unit, "lb");
  EXPECT_EQ(axes[0].unit, "lb");
  EXPECT_EQ(axes[0].min, 0.0);
  EXPECT_EQ(axes[0].max, 500.0);
  EXPECT_EQ(axes[0].label, "body weight");
  EXPECT_EQ(axes[1].input, "p");
  EXPECT_EQ(axes[1].unit, "mmHg");  // no unit typed: the kind's
  EXPECT_EQ(axes[1].typed_unit, "");
  EXPECT_EQ(axes[1].label, "p");
  EXPECT_TRUE(axes[2].integer);
  // The text "4.0" is accepted as the integer 4.
  EXPECT_EQ(axes[2].value, 4);
  EXPECT_EQ(axes[2].max, 6.0);
  EXPECT_EQ(axes[3].source, Axis::Source::Entry);
  EXPECT_EQ(axes[3].label, "resistances, entry 1");
  // The third R entry has index 2 and keeps the whole parsed list, so the sample value can be
  // written back in place.
  EXPECT_EQ(axes[5].entry_index, 2u);
  EXPECT_EQ(axes[5].entries, (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(axes[5].unit, "mmHg");
  EXPECT_EQ(axes[6].value, 12);
  EXPECT_EQ(axes[7].value, 8);
  EXPECT_TRUE(axes[7].integer);
  EXPECT_EQ(axes[7].min, 0.0);
  // A number in free text labels its axis with the value, the input name and the start of the text
  // cut off with dots.
  EXPECT_EQ(axes[7].label, "the number 8 in note (take 12 tablets of 2....)");
}

TEST(Axes, InputsThatGiveNoAxis) {
  Fixture f;
  const char* integers[] = {"3 kg", "2e16", "2.5", "x"};
  // None of these texts gives an integer axis for n.
  for (const char* t : integers) EXPECT_TRUE(f.axes(inputs({{"n", InputValue::text(t)}})).empty()) << t;
  EXPECT_TRUE(f.axes(inputs({{"note", InputValue::text("1234567 and 1.5")}})).empty());
  EXPECT_TRUE(f.axes(inputs({{"note", InputValue::text("a=1, b=0")}})).empty());
  EXPECT_TRUE(f.axes(inputs({{"note", InputValue::text("x1 and x2")}})).empty());
  std::string sixty_five;
  for (int i = 0; i < 65; ++i) sixty_five += (i ? ", 1" : "1");
  // A 65-entry vector gives no axes at all, while the ten-entry one below is cut to six.
  EXPECT_TRUE(f.axes(inputs({{"R", InputValue::text(sixty_five)}})).empty());
  EXPECT_EQ(f.axes(inputs({{"R", InputValue::text("1,2,3,4,5,6,7,8,9,10")}})).size(), 6u);
}

TEST(Axes, ListOrderMatrixOnlyAloneAndGraphNodes) {
  Fixture f;
  // Matrix entries only when nothing else gives an axis.
  auto m = f.axes(inputs({{"M", InputValue::text("1 2 3; 4 5 6")}}));
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(m[3].label, "table, row 2 column 1");
  EXPECT_EQ(m[3].columns, 3u);
  auto both = f.axes(inputs({{"M", InputValue::text("1 2; 3 4")}, {"p", InputValue::text("5")}}));
  ASSERT_EQ(both.size(), 1u);
  EXPECT_EQ(both[0].input, "p");
  // A number naming a node of the graph loses its axis; an integer keeps it.
  auto g = f.axes(inputs({{"p", InputValue::text("2")}, {"n", InputValue::text("2")}, {"G", InputValue::text("1-2, 2-3")}}));
  ASSERT_EQ(g.size(), 1u) << (g.empty() ? "" : g[0].input);
  EXPECT_EQ(g[0].input, "n");
}

TEST(Axes, CutToATenthOfTheSamplesLeft) {
  struct Case {
    std::uint64_t limit;
    std::size_t axes;
  } cases[] = {{400, 3}, {25, 2}, {5, 1}};
  for (const auto& c : cases) {
    Fixture f;
    f.sampler.limit = c.limit;
    auto axes = f.axes(inputs({{"w", InputValue::text("1")}, {"p", InputValue::text("2")}, {"n", InputValue::text("3")}}));
    EXPECT_EQ(axes.size(), c.axes) << c.limit;
  }
}

TEST(Axes, AxisInputsWriteTheSampleValue) {
  RequestInputs entered = inputs({{"a", InputValue::integer(1)}, {"x", InputValue::text("old")}});
  auto text_of = [&](const Axis& axis, double x) { return figtest::input_text(axis_inputs(entered, axis, x), "x"); };
  Axis number;
  number.input = "x";
  number.typed_unit = "kg";
  EXPECT_EQ(text_of(number, 2.5), "2.5 kg");
  number.typed_unit = "";
  EXPECT_EQ(text_of(number, 1e22), "1e+22");
  Axis integer;
  integer.input = "x";
  integer.integer = true;
  // Rounding goes half away from zero: 2.5 becomes 3 and -2.5 becomes -3.
  EXPECT_EQ(text_of(integer, 2.5), "3");
  EXPECT_EQ(text_of(integer, -2.5), "-3");
  // Infinity is clamped to the largest 64-bit integer, and NaN is written as 0.
  EXPECT_EQ(text_of(integer, std::numeric_limits<double>::infinity()), "9223372036854775807");
  EXPECT_EQ(text_of(integer, std::nan("")), "0");
  Axis vec;
  vec.input = "x";
  vec.source = Axis::Source::Entry;
  vec.entries = {1, 2, 3};
  vec.entry_index = 1;
  // The entry at index 1 is replaced, and each entry is written with one decimal, separated by ",
  // ".
  EXPECT_EQ(text_of(vec, 5), "1.0, 5.0, 3.0");
  Axis mat = vec;
  mat.entries = {1, 2, 3, 4, 5};
  mat.columns = 2;
  // With two columns the five entries form rows of two joined by "; ", and the last row stays
  // short.
  EXPECT_EQ(text_of(mat, 0.5), "1.0 0.5; 3.0 4.0; 5.0");
  Axis in_text;
  in_text.input = "x";
  in_text.integer = true;
  in_text.text = "take 12 tablets";
  in_text.span_start = 5;
  in_text.span_end = 7;
  // The span 5 to 7 covers "12"; 15.5 rounds to 16 and only that span is rewritten.
  EXPECT_EQ(text_of(in_text, 15.5), "take 16 tablets");
  // The other inputs are copied unchanged.
  auto out = axis_inputs(entered, number, 1);
  EXPECT_EQ(*out[0].second.as_integer(), 1);
}

}  // namespace
}  // namespace qo::figures
