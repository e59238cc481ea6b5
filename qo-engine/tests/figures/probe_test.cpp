/*
 * Tests how candidate axes are scored and probed. ProbeFixture builds a one-procedure pack, runs a
 * base sample through a Sampler that has a run limit, then builds the plan from that answer.
 * probe() collects the axes and hands them to probe_axes, noting the run count first so that
 * tried() lists only the values probing sent. The cases cover ordering by score, which curve an
 * axis plots, the sequence of trial offsets, shading on label changes, fallbacks when few runs
 * remain, and finite trials for huge values.
 */
#include <gtest/gtest.h>

#include "figures/figure_fixtures.h"
#include "qo/figures/axes.h"

namespace qo::figures {
namespace {

using figtest::FakeEngine;
using figtest::float_json;
using figtest::solved;

// The sampler's hooks hold a pointer to this fixture's engine, so a fixture must stay where it was
// built.
struct ProbeFixture {
  ProbeFixture(std::function<Answer(const RequestInputs&)> f, std::vector<std::pair<std::string, std::string>> in,
               std::uint64_t limit = 400)
      : engine(std::move(f)) {
    pack = figtest::PackBuilder()
               .procedure("cap", "y",
                          {{"a", "number"}, {"b", "number"}, {"k", "integer"}, {"z", "number"}, {"v", "vector"}},
                          {{"y", "result"}, {"w", "second"}, {"cls", "class"}})
               .build();
    for (auto& [n, t] : in) entered.emplace_back(n, InputValue::text(t));
    // limit is the sampler's run budget, and the base sample below spends one run of it.
    sampler.emplace(pack, "cap", std::nullopt, limit, std::nullopt, figtest::hooks(engine, clock));
    auto base = sampler->sample_answer(entered);
    EXPECT_TRUE(base);
    // The plan is dereferenced unchecked, because every base answer here solves y.
    plan = *build_plan(pack, "cap", *base, entered);
  }
  std::vector<Axis> probe() {
    auto axes = collect_axes(plan, *sampler);
    runs_before = engine.calls.size();
    return probe_axes(plan, std::move(axes), *sampler);
  }
  // Reads the named input's leading number from each run after runs_before; text after the first
  // space is ignored.
  std::vector<double> tried(std::string_view name) const {
    std::vector<double> out;
    for (std::size_t i = runs_before; i < engine.calls.size(); ++i) out.push_back(figtest::input_number(engine.calls[i], name));
    return out;
  }
  Pack pack;
  FakeEngine engine;
  figtest::FakeClock clock;
  RequestInputs entered;
  std::optional<Sampler> sampler;
  FigurePlan plan;
  std::size_t runs_before = 0;
};

double num(const RequestInputs& in, const char* n) { return figtest::input_number(in, n); }

// y is b squared plus 0.01 times a and z, so b scores highest and a and z tie. z was entered
// before a and is expected first, so tied axes keep the entered order.
TEST(Probing, StrongestAxisFirstAndEqualScoresKeepTheirOrder) {
  // y reacts strongly to b, equally weakly to a and z.
  ProbeFixture f(
      [](const RequestInputs& in) {
        return solved({{"y", float_json(num(in, "b") * num(in, "b") + 0.01 * (num(in, "a") + num(in, "z")))}});
      },
      {{"z", "2"}, {"a", "2"}, {"b", "5"}});
  auto axes = f.probe();
  ASSERT_EQ(axes.size(), 3u);
  EXPECT_EQ(axes[0].input, "b");
  EXPECT_EQ(axes[1].input, "z");
  EXPECT_EQ(axes[2].input, "a");
  // Every axis changes y, so each one plots the plan's own curves.
  for (const auto& a : axes) EXPECT_EQ(a.curves, f.plan.curves);
}

TEST(Probing, AnAxisThatLeavesThePrimaryPlotsTheCurveThatChanged) {
  ProbeFixture f([](const RequestInputs& in) { return solved({{"y", float_json(num(in, "a"))}, {"w", float_json(num(in, "z"))}}); },
                 {{"a", "2"}, {"z", "2"}});
  auto axes = f.probe();
  ASSERT_EQ(axes.size(), 2u);
  EXPECT_EQ(axes[0].input, "a");
  EXPECT_EQ(axes[0].curves, f.plan.curves);
  EXPECT_EQ(axes[1].input, "z");
  EXPECT_EQ(axes[1].curves, (std::vector<Curve>{Curve::whole("w")}));
}

TEST(Probing, SetsTriedInOrderUntilOneChangesTheAnswer) {
  // Nothing changes: every set is tried and the axis is dropped.
  ProbeFixture zero([](const RequestInputs&) { return solved({{"y", "1"}}); }, {{"a", "0"}});
  EXPECT_TRUE(zero.probe().empty());
  // The ten trials form five pairs around 0: ±0.5, ±0.05, two step sets at ±0.5 and ±1, and a wide
  // pair at ±3. The vector case below shows the step sets by skipping them.
  EXPECT_EQ(zero.tried("a"), (std::vector<double>{-0.5, 0.5, -0.05, 0.05, -0.5, 0.5, -1, 1, -3, 3}));
  // A vector entry at 0 skips the two step sets.
  ProbeFixture entry([](const RequestInputs&) { return solved({{"y", "1"}}); }, {{"v", "0, 4"}});
  entry.probe();
  std::vector<double> v;
  for (std::size_t i = entry.runs_before; i < entry.engine.calls.size(); ++i) {
    const std::string t = figtest::input_text(entry.engine.calls[i], "v");
    // Only the first vector entry is probed here, and the text before the first comma is its trial
    // value.
    v.push_back(std::stod(t.substr(0, t.find(','))));
  }
  ASSERT_GE(v.size(), 6u);
  EXPECT_EQ(std::vector<double>(v.begin(), v.begin() + 6), (std::vector<double>{-0.5, 0.5, -0.05, 0.05, -3, 3}));
  // An integer at 3 without bounds: the set {-3, 9} lies outside [0, 7] and takes no sample.
  ProbeFixture k([](const RequestInputs&) { return solved({{"y", "1"}}); }, {{"k", "3"}});
  k.probe();
  // For an integer the first two sets both come out as 2 and 4.
  EXPECT_EQ(k.tried("k"), (std::vector<double>{2, 4, 2, 4, 1, 5, 0, 6, 7}));
  // The wide set is accepted when only it changes the answer, and marks the axis wide.
  ProbeFixture wide([](const RequestInputs& in) { return solved({{"y", num(in, "a") > 2.5 ? "2" : "1"}}); }, {{"a", "1"}});
  auto axes = wide.probe();
  ASSERT_EQ(axes.size(), 1u);
  // y changes only past 2.5, which from a = 1 only the wide pair at ±3 reaches, so the axis is
  // marked wide and has no step.
  EXPECT_TRUE(axes[0].wide);
  EXPECT_FALSE(axes[0].step);
}

// y never changes and only the class label flips above 2.2, so the axis plots no curve and shades
// by cls.
TEST(Probing, ALabelChangeAloneScoresOneAndShadesTheAxis) {
  ProbeFixture f(
      [](const RequestInputs& in) { return solved({{"y", "1"}, {"cls", num(in, "a") > 2.2 ? "\"high\"" : "\"low\""}}); },
      {{"a", "2"}});
  auto axes = f.probe();
  ASSERT_EQ(axes.size(), 1u);
  EXPECT_TRUE(axes[0].curves.empty());
  EXPECT_EQ(axes[0].shade_output, "cls");
}

TEST(Probing, ShortcutWithFewSamplesLeft) {
  // Limit 10: the base run leaves 9; only the first axis stays, unprobed.
  ProbeFixture f([](const RequestInputs& in) { return solved({{"y", float_json(num(in, "a") + num(in, "b"))}}); },
                 {{"a", "2"}, {"b", "5"}}, 10);
  Axis first = collect_axes(f.plan, *f.sampler).front();
  auto axes = probe_axes(f.plan, {first}, *f.sampler);
  ASSERT_EQ(axes.size(), 1u);
  EXPECT_EQ(axes[0].input, "a");
  EXPECT_EQ(axes[0].curves, f.plan.curves);
  // values stays unset and the single engine call is the base run, so no trial was sent for this
  // axis.
  EXPECT_FALSE(axes[0].values);
  EXPECT_EQ(f.engine.calls.size(), 1u);
  // With 5 left a number axis gets the two values 0.7v and 1.3v.
  ProbeFixture g([](const RequestInputs& in) { return solved({{"y", float_json(num(in, "a"))}}); }, {{"a", "2"}}, 6);
  axes = probe_axes(g.plan, collect_axes(g.plan, *g.sampler), *g.sampler);
  ASSERT_EQ(axes.size(), 1u);
  ASSERT_TRUE(axes[0].values);
  // With a = 2 these are 1.4 and 2.6.
  EXPECT_EQ(*axes[0].values, (std::vector<double>{0.7 * 2, 1.3 * 2}));
  // An integer of at least 16 with 2 or fewer left gets fractions of its value on a log scale.
  ProbeFixture h([](const RequestInputs& in) { return solved({{"y", float_json(num(in, "k"))}}); }, {{"k", "16"}}, 3);
  axes = probe_axes(h.plan, collect_axes(h.plan, *h.sampler), *h.sampler);
  ASSERT_EQ(axes.size(), 1u);
  ASSERT_TRUE(axes[0].values);
  // For k = 16 these are k/2, k/4, 3k/4, k/8, 3k/8, k/16 and 7k/8.
  EXPECT_EQ(*axes[0].values, (std::vector<double>{8, 4, 12, 2, 6, 1, 14}));
  EXPECT_TRUE(axes[0].log);
}

// a = 1.2e308 is close to the largest double, so every text sent to the engine is checked for inf
// and nan.
TEST(Probing, HugeEnteredValuesNeverSendNonFiniteTrials) {
  ProbeFixture f([](const RequestInputs& in) { return solved({{"y", float_json(num(in, "a") / 2)}}); }, {{"a", "1.2e308"}});
  auto axes = f.probe();
  for (const auto& call : f.engine.calls) {
    const std::string t = figtest::input_text(call, "a");
    EXPECT_EQ(t.find("inf"), std::string::npos) << t;
    EXPECT_EQ(t.find("nan"), std::string::npos) << t;
  }
  ASSERT_EQ(axes.size(), 1u);
}

}  // namespace
}  // namespace qo::figures
