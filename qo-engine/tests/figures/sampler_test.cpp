#include "qo/figures/sampler.h"

#include <gtest/gtest.h>

#include <limits>

#include "figures/figure_fixtures.h"

namespace qo::figures {
namespace {

using namespace std::chrono_literals;
using figtest::FakeClock;
using figtest::FakeEngine;

const Pack& empty_pack() {
  static const Pack pack;
  return pack;
}

RequestInputs one_input(std::string text) {
  RequestInputs in;
  in.emplace_back("x", InputValue::text(std::move(text)));
  return in;
}

struct SamplerCase {
  std::uint64_t first_steps;
  std::uint64_t limit;
  std::optional<double> solve_ms;
  std::uint64_t first_cost, budget, allowance, cap;
};

TEST(Sampler, FirstRunSetsCostAndLaterRunsGetTheirAllowance) {
  const SamplerCase cases[] = {
      {500, 400, std::nullopt, 2000, 1200000, 150000, 400},            // cheap first run counts as 2000
      {2000, 400, std::nullopt, 2000, 1200000, 150000, 400},
      {100000, 400, std::nullopt, 100000, 60000000, 7500000, 400},
      {2000, 10, std::nullopt, 2000, 30000, 3750, 10},                 // an eighth of the budget...
      {2000, 1, std::nullopt, 2000, 3000, 1000, 1},                    // ...capped by what is left
      {3000, 400, 1.5, 3000, 900000, 112500, 400},                     // time plan: 300 x c
      {3000, 400, 9.0, 3000, 150000, 18750, 400},                      // 50 x c
      {25000, 10, 9.0, 25000, 1250000, 156250, 400},                   // expensive: cap lifted to 400
      {3000, 10, 9.0, 3000, 150000, 18750, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first_steps << " steps, limit " << c.limit);
    FakeEngine engine{[](const RequestInputs&) { return figtest::solved({{"y", "1"}}); }, c.first_steps};
    FakeClock clock;
    Sampler s(empty_pack(), "k", std::nullopt, c.limit, c.solve_ms, figtest::hooks(engine, clock));
    ASSERT_TRUE(s.sample_answer(one_input("1")));
    EXPECT_EQ(s.first_cost, c.first_cost);
    EXPECT_EQ(s.spent, c.first_cost);
    EXPECT_EQ(s.budget(), c.budget);
    EXPECT_EQ(s.count_cap(), c.cap);
    // A run that would take more than its allowance is cut off exactly there.
    engine.steps = 100000000;
    const std::uint64_t before = work_limit_steps();
    const std::uint64_t spent_before = s.spent;
    if (s.count < s.count_cap()) {
      EXPECT_FALSE(s.sample_answer(one_input("2")));
      EXPECT_TRUE(s.aborted);
      EXPECT_EQ(s.runs, 1u);
      EXPECT_EQ(s.count, 2u);
      const std::uint64_t expected = std::min(c.allowance, c.budget - spent_before) + 1;
      EXPECT_EQ(work_limit_steps() - before, expected);
      EXPECT_EQ(s.spent, spent_before + expected);
    }
    // The thread's limit is always left unlimited and clear.
    EXPECT_EQ(tls_work_limit.limit, std::numeric_limits<std::uint64_t>::max());
    EXPECT_FALSE(tls_work_limit.limit_hit);
  }
}

TEST(Sampler, RefusesByCountBudgetAndWindowWithoutCharging) {
  FakeEngine engine{[](const RequestInputs&) { return figtest::solved({{"y", "1"}}); }, 2000};
  FakeClock clock;
  Sampler s(empty_pack(), "k", std::nullopt, 3, std::nullopt, figtest::hooks(engine, clock));
  EXPECT_EQ(s.samples_left(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(s.sample_answer(one_input("1")));
  EXPECT_FALSE(s.open());
  EXPECT_FALSE(s.sample_answer(one_input("1")));
  EXPECT_EQ(s.count, 3u);
  EXPECT_EQ(engine.calls.size(), 3u);
  EXPECT_EQ(s.samples_left(), 0u);

  // Budget: count plan 2000 x 400 x 3 / 2 = 1,200,000; runs of 100,000 steps
  // fill it, the last one cut off at what is left.
  FakeEngine big{[](const RequestInputs&) { return figtest::solved({{"y", "1"}}); }, 2000};
  Sampler b(empty_pack(), "k", std::nullopt, 400, std::nullopt, figtest::hooks(big, clock));
  ASSERT_TRUE(b.sample_answer(one_input("1")));
  big.steps = 100000;
  int taken = 0;
  while (b.sample_answer(one_input("1"))) ++taken;
  EXPECT_EQ(taken, 11);
  EXPECT_TRUE(b.aborted);
  EXPECT_EQ(b.spent, 1200001u);
  EXPECT_FALSE(b.open());
  EXPECT_EQ(b.samples_left(), 0u);

  // Window: 250 ms after the start nothing more runs.
  FakeEngine w{[](const RequestInputs&) { return figtest::solved({{"y", "1"}}); }, 10};
  Sampler t(empty_pack(), "k", std::nullopt, 400, std::nullopt, figtest::hooks(w, clock));
  clock.advance(249999us);
  EXPECT_TRUE(t.open());
  EXPECT_TRUE(t.sample_answer(one_input("1")));
  clock.advance(1us);
  EXPECT_FALSE(t.open());
  EXPECT_FALSE(t.sample_answer(one_input("1")));
  EXPECT_EQ(t.samples_left(), 0u);
  EXPECT_EQ(w.calls.size(), 1u);
}

TEST(Sampler, FailedRunsAreCountedAndChargedButGiveNothing) {
  FakeEngine engine{[](const RequestInputs& in) {
                      return figtest::input_text(in, "x") == "bad" ? figtest::invalid() : figtest::solved({{"y", "1"}});
                    },
                    3000};
  FakeClock clock;
  Sampler s(empty_pack(), "k", std::nullopt, 400, std::nullopt, figtest::hooks(engine, clock));
  // A first run that is not SOLVED still sets the first cost.
  EXPECT_FALSE(s.sample_answer(one_input("bad")));
  EXPECT_EQ(s.first_cost, 3000u);
  EXPECT_EQ(s.count, 1u);
  EXPECT_FALSE(s.sample_answer(one_input("bad")));
  EXPECT_FALSE(s.aborted);
  EXPECT_EQ(s.count, 2u);
  EXPECT_EQ(s.spent, 6000u);
  EXPECT_EQ(s.runs, 1u);
}

TEST(Sampler, SamplesLeftFollowsMeanCostAndTimeRate) {
  FakeEngine engine{[](const RequestInputs&) { return figtest::solved({{"y", "1"}}); }, 2000};
  FakeClock clock;
  Sampler s(empty_pack(), "k", std::nullopt, 400, std::nullopt, figtest::hooks(engine, clock));
  // A known first cost without a counted sample (as with a cached answer):
  // no time rate yet.
  s.first_cost = 2000;
  clock.advance(200000us);
  EXPECT_EQ(s.samples_left(), 400u);
  // One sample after 200 ms: 50 ms left at 200 ms a sample.
  ASSERT_TRUE(s.sample_answer(one_input("1")));
  EXPECT_EQ(s.samples_left(), 0u);

  FakeClock c2;
  Sampler r(empty_pack(), "k", std::nullopt, 400, std::nullopt, figtest::hooks(engine, c2));
  ASSERT_TRUE(r.sample_answer(one_input("1")));  // first cost 2000, spent 2000
  engine.steps = 10000;
  ASSERT_TRUE(r.sample_answer(one_input("1")));  // mean run cost 10000
  c2.advance(10000us);                           // 5 ms a sample, 240 ms left: 48
  EXPECT_EQ(r.samples_left(), std::min<std::uint64_t>(48, (1200000 - 12000) / 10000));
}

TEST(Sampler, InputsWithTextReplacesEveryInputOfTheName) {
  RequestInputs in;
  in.emplace_back("a", InputValue::integer(3));
  in.emplace_back("b", InputValue::text("x"));
  in.emplace_back("a", InputValue::floating(1.5));
  RequestInputs out = inputs_with_text(in, "a", "true");
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(*out[0].second.as_text(), "true");
  EXPECT_EQ(*out[1].second.as_text(), "x");
  EXPECT_EQ(*out[2].second.as_text(), "true");
  EXPECT_EQ(out[2].first, "a");
}

}  // namespace
}  // namespace qo::figures
