#include <gtest/gtest.h>

#include "figures/figure_fixtures.h"
#include "figures/svg_check.h"
#include "qo/figures/charts.h"

namespace qo::figures {
namespace {

using figtest::solved;
using test_support::count_of;

std::string one_group(std::vector<std::optional<double>> values, std::vector<std::size_t> highlights = {}) {
  std::vector<std::string> labels;
  for (std::size_t i = 0; i < values.size(); ++i) labels.push_back("category " + std::to_string(i + 1));
  return bar_chart(labels, {BarGroup{"", std::move(values)}}, highlights, "", "y", "");
}

TEST(BarChart, ScaleTurnsLogarithmicPastFourDecades) {
  // 1 and 20000: log scale from 1/1.3 to 26000; the bar of 1 rises from the bottom.
  const std::string log = one_group({1, 20000});
  EXPECT_NE(log.find("height=\"5.9\""), std::string::npos) << log;
  // 1 and 10000: linear from -600 to 10600; the bar of 1 is a sliver on the zero line.
  const std::string lin = one_group({1, 10000});
  EXPECT_NE(lin.find("y=\"265.4\" width=\"59.0\" height=\"0.5\""), std::string::npos) << lin;
  // All zero: -1.12 to 1.12 with the zero line in the middle.
  const std::string zero = one_group({0, 0});
  EXPECT_NE(zero.find("y=\"161.0\""), std::string::npos) << zero;
  // A negative bar hangs below zero, its label 13 below its end.
  const std::string neg = one_group({-2, 8});
  EXPECT_NE(neg.find("<text class=\"qop-bt\" x=\"198.0\" y=\"278.5\" text-anchor=\"middle\">-2</text>"), std::string::npos)
      << neg;
  for (const auto* body : {&log, &lin, &zero, &neg})
    EXPECT_TRUE(test_support::svg_parses("<svg xmlns=\"http://www.w3.org/2000/svg\">" + *body + "</svg>"));
}

TEST(BarChart, LabelsHighlightsAndLegend) {
  std::vector<std::optional<double>> sixteen(16, 1.0), seventeen(17, 1.0), fifteen(15, 2.0);
  EXPECT_EQ(count_of(one_group(sixteen), "qop-bt"), 16u);
  EXPECT_EQ(count_of(one_group(seventeen), "qop-bt"), 0u);
  const std::string f = one_group(fifteen);
  EXPECT_EQ(count_of(f, "y=\"298\""), 8u);       // every second category
  EXPECT_NE(f.find(">cat...<"), std::string::npos);  // cut to 6 characters
  EXPECT_NE(one_group({1, 2}).find(">category 1<"), std::string::npos);
  const std::string h = one_group({1, 2, 3}, {1});
  EXPECT_EQ(count_of(h, "class=\"qop-b\""), 1u);
  EXPECT_EQ(count_of(h, "class=\"qop-b4\""), 2u);
  // Two groups: colours by group, highlights ignored, a legend (one swatch each).
  const std::string two = bar_chart({"a", "b"}, {BarGroup{"first", {1, 2}}, BarGroup{"second", {3}}}, {0}, "", "", "");
  EXPECT_EQ(count_of(two, "class=\"qop-b\""), 3u);
  EXPECT_EQ(count_of(two, "class=\"qop-b2\""), 2u);
  EXPECT_NE(two.find(">second<"), std::string::npos);
  // Nothing to draw: not even a frame.
  EXPECT_EQ(one_group({std::nullopt}), "");
  EXPECT_EQ(bar_chart({}, {BarGroup{"", {1}}}, {}, "", "", ""), "");
}

TEST(BarChart, ValuesThatCannotBeScaledDrawNothing) {
  EXPECT_EQ(one_group({-1e308, 1e308}), "");   // the span overflows even when widened
  EXPECT_EQ(one_group({1, 1.5e308}), "");      // 1.3 x hi overflows on the log scale
  EXPECT_NE(one_group({1e300, 2e300}), "");
}

FigurePlan plan_of(std::vector<figtest::OutValue> values, std::string summary = "S") {
  static const Pack pack =
      figtest::PackBuilder().procedure("cap", "a", {}, {{"a", "first"}, {"b", "the second"}, {"c", ""}}).build();
  auto plan = *build_plan(pack, "cap", solved(std::move(values)), {});
  plan.summary = std::move(summary);
  return plan;
}

TEST(ValueBars, LargestGroupOfOneUnit) {
  auto fig = value_bars(plan_of({{"a", "3", "mmHg"}, {"c", "1", "kPa"}, {"b", "5", "mmHg"}}), 2);
  ASSERT_TRUE(fig);
  EXPECT_EQ(fig->title, "The computed values side by side");
  EXPECT_EQ(fig->caption, "Every answer of one unit for your inputs: a (first) = 3; b (the second) = 5.");
  EXPECT_NE(fig->body.find("Value (mmHg)"), std::string::npos);
  EXPECT_FALSE(value_bars(plan_of({{"a", "3", "mmHg"}, {"c", "1", "kPa"}}), 2));
  auto one = value_bars(plan_of({{"a", "3", "mmHg"}, {"c", "\"x\""}}), 1);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->title, "The computed first");
  EXPECT_EQ(one->caption, "The answer for your inputs: a (first) = 3.");
  auto the = value_bars(plan_of({{"b", "2.5", "1"}}), 1);
  ASSERT_TRUE(the);
  EXPECT_EQ(the->title, "The second, as computed");
  // A value that cannot be scaled gives no figure, not a title over an empty body.
  EXPECT_FALSE(value_bars(plan_of({{"a", "1e308"}, {"b", "-1e308"}}), 2));
}

TEST(KeyedValues, FirstQualifyingObject) {
  auto fig = keyed_values_chart(
      plan_of({{"a", "{\"re\": 1, \"im\": 2}"}, {"b", "{\"x\": 1, \"long key name\": 2.5, \"s\": \"t\"}", "mL"}}), 2);
  ASSERT_TRUE(fig);
  EXPECT_EQ(fig->title, "The second, as computed");
  EXPECT_EQ(fig->caption, "The second for your inputs: x 1, long key name 2.5.");
  EXPECT_NE(fig->body.find(">long ke...<"), std::string::npos);
  std::string many = "{";
  for (int i = 0; i < 31; ++i) many += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":1";
  EXPECT_FALSE(keyed_values_chart(plan_of({{"a", many + "}"}}), 1));
  EXPECT_FALSE(keyed_values_chart(plan_of({{"a", "{\"x\": 1}"}}), 2));
  EXPECT_TRUE(keyed_values_chart(plan_of({{"a", "{\"x\": 1}"}}), 1));
}

TEST(ComputedTitle, TheOrTheComputed) {
  EXPECT_EQ(computed_title("the alveolar gas"), "The alveolar gas, as computed");
  EXPECT_EQ(computed_title("THE end"), "THE end, as computed");
  EXPECT_EQ(computed_title("Heart rate"), "The computed heart rate");
  EXPECT_EQ(computed_title("PaO2"), "The computed PaO2");
  EXPECT_EQ(computed_title("the"), "The computed the");
}

}  // namespace
}  // namespace qo::figures
