// Plans and axes of real worked examples of the model.
#include <gtest/gtest.h>

#include "hp/lib.h"
#include "qo/figures/axes.h"
#include "qo/figures/value_text.h"

#include "figures_test_support.h"

namespace {

using figures_test::texts;
using qo::figures::Axis;
using qo::figures::FigurePlan;

// Holds one capability's figure plan together with the axes collected from it.
struct Planned {
  FigurePlan plan;
  std::vector<Axis> axes;
};

// Solves the request, builds its plan and collects its axes. When there is no plan it returns an
// empty Planned, so the caller's size assertions fail instead of reading empty vectors.
Planned plan_of(const std::string& key, const qo::RequestInputs& in) {
  const qo::Pack& pack = hp::MODELS[0].get_pack();
  qo::Answer a = qo::compute_capability(pack, key, in);
  EXPECT_EQ(a.outcome, "SOLVED") << key << ": " << a.message;
  auto plan = qo::figures::build_plan(pack, key, a, in);
  EXPECT_TRUE(plan) << key;
  if (!plan) return {};
  qo::figures::Sampler sampler(pack, key, std::nullopt, 400, std::nullopt, {});
  auto axes = qo::figures::collect_axes(*plan, sampler);
  return {std::move(*plan), std::move(axes)};
}

TEST(FigurePlanOfWorkedExamples, NumbersWithUnits) {
  auto p = plan_of("hp_bmi", texts({{"weight", "70 kg"}, {"height", "1.75 m"}}));
  ASSERT_EQ(p.plan.curves.size(), 1u);
  EXPECT_EQ(p.plan.curves[0].name, "BMI");
  // The summary rounds 70 / 1.75^2 = 22.857 to two places.
  EXPECT_EQ(p.plan.summary, "BMI = 22.86");
  ASSERT_EQ(p.plan.inputs.size(), 2u);
  EXPECT_EQ(p.plan.inputs[0].name, "weight");
  EXPECT_EQ(p.plan.inputs[0].unit, "kg");
  EXPECT_EQ(p.plan.inputs[1].unit, "m");
  EXPECT_EQ(p.plan.inputs[0].input_type, "number");
  ASSERT_EQ(p.axes.size(), 2u);
  // Axis values are kept in the typed unit, here 70 in kg.
  EXPECT_EQ(p.axes[0].value, 70);
  EXPECT_EQ(p.axes[0].typed_unit, "kg");
  EXPECT_EQ(p.axes[1].typed_unit, "m");
}

TEST(FigurePlanOfWorkedExamples, VectorAndChoice) {
  auto p = plan_of("hp_vessels_series_parallel", texts({{"R", "2, 3, 6"}, {"arrangement", "parallel"}}));
  EXPECT_EQ(p.plan.primary, "R_total");
  ASSERT_EQ(p.plan.curves.size(), 1u);  // no unit: no companion curves
  // In parallel, 1 / (1/2 + 1/3 + 1/6) = 1, and G_total is 1 as well.
  EXPECT_EQ(p.plan.summary, "R_total = 1;  G_total = 1");
  ASSERT_EQ(p.plan.inputs.size(), 2u);
  EXPECT_EQ(p.plan.inputs[1].input_type, "choice");
  EXPECT_EQ(p.plan.inputs[1].choices, (std::vector<std::string>{"series", "parallel"}));
  // The three entries of R give three Entry axes, each carrying the whole vector and its own
  // index. The choice input adds no axis.
  ASSERT_EQ(p.axes.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(p.axes[i].source, Axis::Source::Entry);
    EXPECT_EQ(p.axes[i].entry_index, i);
    EXPECT_EQ(p.axes[i].entries, (std::vector<double>{2, 3, 6}));
  }
  EXPECT_TRUE(p.axes[2].label.ends_with(", entry 3")) << p.axes[2].label;
}

TEST(FigurePlanOfWorkedExamples, IntegerWithBounds) {
  auto p = plan_of("hp_nernst_potential", texts({{"z", "1"}, {"Cout", "4"}, {"Cin", "140"}}));
  ASSERT_GE(p.plan.inputs.size(), 1u);
  EXPECT_EQ(p.plan.inputs[0].input_type, "integer");
  EXPECT_EQ(p.plan.inputs[0].min, -3.0);
  EXPECT_EQ(p.plan.inputs[0].max, 3.0);
  ASSERT_EQ(p.axes.size(), 3u);
  EXPECT_TRUE(p.axes[0].integer);
  // The integer axis spans 0 to 3, not the declared -3 to 3 of the input.
  EXPECT_EQ(qo::figures::axis_range(p.axes[0]), std::make_pair(0.0, 3.0));
  EXPECT_FALSE(p.axes[1].integer);
}

}  // namespace
