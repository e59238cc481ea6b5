// The special places of the figure sequence: every prepared chart is built
// (and samples), only the first two present ones are offered, the matrix
// candidate, and the text charts only for a whole primary output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "figures/figure_fixtures.h"
#include "figures/svg_check.h"
#include "qo/figures/axes.h"
#include "qo/figures/special.h"

namespace qo::figures {
namespace {

using figtest::FakeClock;
using figtest::FakeEngine;
using figtest::OutValue;
using figtest::PackBuilder;
using figtest::solved;
using test_support::expect_sound_svg;

// Fixture for prepared_charts_place: one procedure syn_prep with primary output z, one number
// input c, and an output m described as "gain table", which the matrix title uses.
struct Prepared {
  Pack pack = PackBuilder().procedure("syn_prep", "z", {{"c", "number", "number", "", {}, 1.0, 9.0}}, {{"m", "gain table"}})
                  .build();
  std::vector<OutValue> values;
  // The engine answers every sample with whatever values holds when it is called, read through the
  // captured this. A copied Prepared would still read the original's values, so each test builds
  // its own.
  FakeEngine engine{[this](const RequestInputs&) { return solved(values); }};
  FakeClock clock;
  RequestInputs entered = {{"c", InputValue::text("4")}};

  // Builds the plan from values and the entered c = 4. Calls the place with out already holding
  // `already` blank records for earlier figures, and returns out including them. The sampler
  // allows up to 400 samples.
  std::vector<FigureRecord> run(std::size_t already) {
    const std::optional<FigurePlan> plan = build_plan(pack, "syn_prep", solved(values), entered);
    EXPECT_TRUE(plan);
    Sampler sampler(pack, "syn_prep", std::nullopt, 400, std::nullopt, figtest::hooks(engine, clock));
    const std::vector<Axis> axes = collect_axes(*plan, sampler);
    std::vector<FigureRecord> out(already);
    prepared_charts_place(sampler, *plan, axes, "", "prep", out);
    return out;
  }
};

TEST(ChartPlaces, FirstTwoPreparedChartsAreOffered) {
  Prepared p;
  // With z a complex object, k a list and m a 2 x 2 matrix, only two charts come out: the complex
  // roots first, then k. The matrix would be a third and is not offered.
  p.values = {{"z", "{\"re\": 1, \"im\": 2}"}, {"k", "[1.5, 2, 3]"}, {"m", "[[1, 2], [3, 4]]"}};
  const std::vector<FigureRecord> out = p.run(0);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].title.substr(0, 30), "The roots in the complex plane");
  EXPECT_EQ(out[1].title, "The computed K");
  for (const FigureRecord& f : out) expect_sound_svg(f.svg);

  // With three figures already, only the first is kept, but the complex roots
  // still take their samples.
  Prepared full;
  full.values = p.values;
  const std::vector<FigureRecord> three = full.run(3);
  ASSERT_EQ(three.size(), 4u);
  EXPECT_EQ(three[3].title.substr(0, 30), "The roots in the complex plane");
  EXPECT_FALSE(full.engine.calls.empty());
  // With four figures already, nothing is appended. Yet the engine sees exactly as many calls as
  // with three, so the roots are sampled whether or not their chart is kept.
  Prepared four;
  four.values = p.values;
  EXPECT_EQ(four.run(4).size(), 4u);
  EXPECT_EQ(four.engine.calls.size(), full.engine.calls.size());
}

TEST(ChartPlaces, MatrixCandidate) {
  struct Case {
    std::vector<OutValue> values;
    std::string title;  // empty: no chart
  };
  // m is titled by its description "gain table". edges is left alone. A lone 1 x 1 matrix gives
  // nothing. Beside it, row has no description, so it is titled by its name with its rows x
  // columns.
  const Case cases[] = {
      {{{"m", "[[1, 2, 3], [4, 5, 6]]"}}, "The computed gain table (2 x 3)"},
      {{{"edges", "[[1, 2], [3, 4]]"}}, ""},  // left to the network chart, which finds no pairs of names here
      {{{"one", "[[7]]"}}, ""},
      {{{"one", "[[7]]"}, {"row", "[[1, 2]]"}}, "The computed row (1 x 2)"},
  };
  for (const Case& c : cases) {
    Prepared p;
    p.values = c.values;
    const std::vector<FigureRecord> out = p.run(0);
    std::string titles;
    for (const FigureRecord& f : out) titles += f.title + "|";
    // A case without a chart is checked by no title containing " x ", which every matrix title
    // carries between its row and column counts.
    if (c.title.empty()) {
      EXPECT_EQ(titles.find(" x "), std::string::npos) << titles;
    } else {
      ASSERT_FALSE(out.empty());
      EXPECT_EQ(out.front().title, c.title);
      EXPECT_EQ(out.front().caption,
                "Each cell is one entry of " + c.values.back().name + " for your inputs (row by row; shade by size and sign).");
      // Only the single-value gain-table case passes a dump name; every other case passes an empty
      // one.
      expect_sound_svg(out.front().svg, c.values.size() == 1 ? "matrix-candidate" : "");
    }
  }
}

TEST(ChartPlaces, TextChartsOnlyForAWholePrimaryCurve) {
  // The primary output is blank and the one input s is text; the engine answers y as the length of
  // s, 6 for "abcdef".
  Pack pack = PackBuilder().procedure("syn_t", "", {{"s", "text"}}, {}).build();
  const RequestInputs in = {{"s", InputValue::text("abcdef")}};
  FakeEngine engine{[](const RequestInputs& r) {
    return solved({{"y", std::to_string(figtest::input_text(r, "s").size())}});
  }};
  FakeClock clock;
  const std::optional<FigurePlan> whole = build_plan(pack, "syn_t", engine.answer(in), in);
  Sampler sampler(pack, "syn_t", std::nullopt, 400, std::nullopt, figtest::hooks(engine, clock));
  // A single whole number as the answer admits the text charts.
  EXPECT_TRUE(text_charts_place(sampler, *whole));

  // An answer that is a list makes the plan's first curve an entry curve, and then the text charts
  // are declined.
  FakeEngine lists{[](const RequestInputs&) { return solved({{"ys", "[1, 2, 3]"}}); }};
  const std::optional<FigurePlan> entry = build_plan(pack, "syn_t", lists.answer(in), in);
  ASSERT_FALSE(entry->curves.empty());
  ASSERT_TRUE(entry->curves.front().is_entry());
  Sampler s2(pack, "syn_t", std::nullopt, 400, std::nullopt, figtest::hooks(lists, clock));
  EXPECT_FALSE(text_charts_place(s2, *entry));
  // engine.answer does not record calls, so this empty list shows text_charts_place took no
  // samples when it declined.
  EXPECT_TRUE(lists.calls.empty());
}

}  // namespace
}  // namespace qo::figures
