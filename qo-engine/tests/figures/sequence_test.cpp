#include <gtest/gtest.h>

#include <cmath>

#include "figures/figure_fixtures.h"
#include "qo/figures/charts.h"

namespace qo::figures {
namespace {

using namespace std::chrono_literals;
using figtest::FakeEngine;
using figtest::float_json;
using figtest::input_number;
using figtest::input_text;
using figtest::solved;

Pack sequence_pack() {
  return figtest::PackBuilder()
      .kind("pressure", "mmHg")
      .procedure("cap", "y",
                 {{"a", "number", "number", "First input"},
                  {"b", "number", "number", "Second input"},
                  {"mode", "choice", "number", "Mode", {"slow", "fast"}}},
                 {{"y", "result"}, {"w", "companion"}, {"cls", "class"}})
      .build();
}

// y = a + b^2 (+10 when fast), w in the same unit, cls by the sum.
Answer model(const RequestInputs& in) {
  double a = input_number(in, "a"), b = input_number(in, "b");
  if (std::isnan(a)) a = 0;
  if (std::isnan(b)) b = 0;
  const double y = a + b * b + (input_text(in, "mode") == "fast" ? 10 : 0);
  return solved({{"y", float_json(y), "mmHg"}, {"w", float_json(y / 2), "mmHg"}, {"cls", y > 12 ? "\"high\"" : "\"low\""}});
}

struct SequenceFixture {
  explicit SequenceFixture(std::vector<std::pair<std::string, std::string>> in, std::uint64_t limit = 400)
      : engine(model) {
    for (auto& [n, t] : in) entered.emplace_back(n, InputValue::text(t));
    sampler.emplace(pack, "cap", std::nullopt, limit, std::nullopt, figtest::hooks(engine, clock));
    auto base = sampler->sample_answer(entered);
    EXPECT_TRUE(base);
    plan = *build_plan(pack, "cap", *base, entered);
    axes = probe_axes(plan, collect_axes(plan, *sampler), *sampler);
  }
  std::vector<std::string> run(std::vector<Axis> list) {
    std::vector<FigureRecord> out;
    run_figure_sequence(*sampler, plan, std::move(list), " Your inputs: x.", "cap", out);
    std::vector<std::string> titles;
    for (const auto& f : out) titles.push_back(f.title);
    return titles;
  }
  Pack pack = sequence_pack();
  FakeEngine engine;
  figtest::FakeClock clock;
  RequestInputs entered;
  std::optional<Sampler> sampler;
  FigurePlan plan;
  std::vector<Axis> axes;
};

TEST(FigureSequence, SweepsThenChoiceBarsInTheirOrder) {
  SequenceFixture f({{"a", "2"}, {"b", "3"}, {"mode", "slow"}});
  ASSERT_EQ(f.axes.size(), 2u);
  EXPECT_EQ(f.axes[0].input, "b");
  // Axis 0 shades by cls, so the grid follows: three figures end the sequence.
  const auto titles = f.run(f.axes);
  EXPECT_EQ(titles, (std::vector<std::string>{"Result as second input varies", "Result for each choice of mode",
                                               "Class over b and a"}));
}

TEST(FigureSequence, LaterSweepAndItsSpareAxis) {
  SequenceFixture f({{"a", "2"}, {"b", "3"}});
  auto axes = f.axes;
  for (auto& a : axes) a.shade_output.reset();  // no grid
  EXPECT_EQ(f.run(axes), (std::vector<std::string>{"Result as second input varies", "Result as first input varies"}));
  // The first sweep cannot draw (no curves, no shade): the later sweep takes
  // axis 0, which cannot draw either, then its spare, axis 1; one figure is
  // then joined by the fallback value bars.
  SequenceFixture g({{"a", "2"}, {"b", "3"}});
  axes = g.axes;
  for (auto& a : axes) a.shade_output.reset();
  axes[0].curves.clear();
  EXPECT_EQ(g.run(axes), (std::vector<std::string>{"Result as first input varies", "The computed values side by side"}));
}

TEST(FigureSequence, ClosedSamplerAndNoAxisFallBackToBars) {
  SequenceFixture f({{"a", "2"}, {"b", "3"}});
  f.clock.advance(250ms);
  const std::size_t runs = f.engine.calls.size();
  EXPECT_EQ(f.run(f.axes), (std::vector<std::string>{"The computed values side by side"}));
  EXPECT_EQ(f.engine.calls.size(), runs);
  // No axis at all: straight to the fallbacks.
  SequenceFixture g(std::vector<std::pair<std::string, std::string>>{{"mode", "slow"}});
  EXPECT_TRUE(g.axes.empty());
  EXPECT_EQ(g.run({}), (std::vector<std::string>{"Result for each choice of mode", "The computed values side by side"}));
}

TEST(FigureSequence, TheWindowClosesInTheMiddle) {
  SequenceFixture f({{"a", "2"}, {"b", "3"}});
  auto axes = f.axes;
  for (auto& a : axes) a.shade_output.reset();
  // From now on every clock reading moves 20 ms: the window closes during the
  // first sweep, which draws what it has; no later sweep, then the fallback.
  *f.clock.step = 20ms;
  const auto titles = f.run(axes);
  EXPECT_EQ(titles, (std::vector<std::string>{"Result as second input varies", "The computed values side by side"}));
  EXPECT_FALSE(f.sampler->open());
  EXPECT_EQ(f.sampler->samples_left(), 0u);
}

TEST(FigureSequence, EndToEndThroughBuildFigures) {
  const Pack pack = sequence_pack();
  FakeEngine engine(model);
  figtest::FakeClock clock;
  RequestInputs in;
  in.emplace_back("a", InputValue::text("2"));
  in.emplace_back("b", InputValue::text("3"));
  auto figures = build_figures_with(figtest::hooks(engine, clock), pack, "cap", in, std::nullopt, std::nullopt,
                                    std::nullopt, std::nullopt);
  ASSERT_GE(figures.size(), 2u);
  EXPECT_LE(figures.size(), 4u);
  EXPECT_EQ(figures[0].slug, "cap-live-1");
  EXPECT_TRUE(figures[0].caption.ends_with(" Your inputs: a = 2, b = 3.")) << figures[0].caption;
  // The same request, the same frozen clock: the same figures.
  FakeEngine again(model);
  auto second = build_figures_with(figtest::hooks(again, clock), pack, "cap", in, std::nullopt, std::nullopt,
                                   std::nullopt, std::nullopt);
  ASSERT_EQ(second.size(), figures.size());
  for (std::size_t i = 0; i < figures.size(); ++i) EXPECT_EQ(second[i].svg, figures[i].svg);
  EXPECT_LE(engine.calls.size(), 400u);
}

}  // namespace
}  // namespace qo::figures
