/*
 * Tests the helpers that place sample points along an axis. axis_range picks a span from an axis's
 * value and flags, and sample_grid fills that span with points while keeping the entered value.
 * pick_evenly and sampling_order then choose which points run and in what order. axis_at builds an
 * axis with only value and integer set, and each case sets the one flag it tests.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "qo/figures/axes.h"

namespace qo::figures {
namespace {

Axis axis_at(double v, bool integer = false) {
  Axis a;
  a.value = v;
  a.integer = integer;
  return a;
}

TEST(AxisRange, RulesInOrderThenBounds) {
  struct Case {
    Axis axis;
    double lo, hi;
  };
  Axis log_neg = axis_at(-5);
  log_neg.log = true;
  Axis log_pos = axis_at(5);
  log_pos.log = true;
  Axis wide0 = axis_at(0);
  wide0.wide = true;
  Axis wide = axis_at(-2);
  wide.wide = true;
  Axis step = axis_at(0.5);
  step.step = 1;
  Axis min8 = axis_at(5);
  min8.min = 8;
  Axis max1 = axis_at(5);
  max1.max = 1;
  Axis int_max = axis_at(3, true);
  int_max.min = 5;
  // A plain non-zero v spans 0.25v to 1.75v, so 4 gives 1 to 7 and -2 gives -3.5 to -0.5, while 0
  // spans -1 to 1. A negative log axis follows that plain rule, and a positive one spans v/10 to
  // 10v. A wide axis spans v ± 2|v| (-3 to 3 at 0), and a step axis spans v ± 8 steps. min8 raises
  // the low end to 8 and keeps 8.75.
  const Case cases[] = {
      {axis_at(3, true), 0, 7},    {axis_at(9, true), 2, 16},   {axis_at(10, true), -10, 30},
      {axis_at(-3, true), -7, 1},  {axis_at(-20, true), -35, -5}, {axis_at(0, true), 0, 4},
      {axis_at(-2), -3.5, -0.5},   {axis_at(0), -1, 1},         {axis_at(4), 1, 7},
      {log_neg, -8.75, -1.25},     {log_pos, 0.5, 50},          {wide0, -3, 3},
      {wide, -6, 2},               {step, -7.5, 8.5},           {min8, 8, 8.75},
      {max1, 1.25, 2.25},          {int_max, 5, 7},
  };
  for (const auto& c : cases) {
    // The trace names the case's value so a failure shows which entry broke.
    SCOPED_TRACE(testing::Message() << "v=" << c.axis.value);
    auto [lo, hi] = axis_range(c.axis);
    EXPECT_DOUBLE_EQ(lo, c.lo);
    EXPECT_DOUBLE_EQ(hi, c.hi);
  }
}

TEST(SampleGrid, GridsAndTheEnteredValue) {
  struct Case {
    Axis axis;
    std::uint64_t n;
    std::vector<double> grid;
  };
  Axis step = axis_at(0.5);
  step.step = 1;
  Axis log = axis_at(10);
  log.log = true;
  Axis listed = axis_at(2);
  listed.values = std::vector<double>{5, NAN, 1, INFINITY, 2};
  Axis empty_step = axis_at(0);
  empty_step.step = 1;
  empty_step.min = 100;
  // Plain grids place n points evenly over axis_range and add the entered value when it is not
  // already a point, so 2 with n = 2 gives 0.5 and 3.5 plus 2. A log axis spaces points by a
  // factor, so 10 gives 1, 10 and 100. The listed axis drops NAN and INFINITY.
  const Case cases[] = {
      {axis_at(3, true), 4, {0, 2, 3, 4, 6}},                  // N = 8, m = 2, then 3 inserted
      {axis_at(4), 3, {1, 4, 7}},                              // 4 is already a grid point
      {axis_at(2), 2, {0.5, 2, 3.5}},
      {step, 5, {-1.5, -0.5, 0.5, 1.5, 2.5}},
      {log, 3, {1, 10, 100}},
      {listed, 2, {5, 1, 2}},                                  // explicit list keeps its order
      {axis_at(0), 5, {-1, -0.5, 0, 0.5, 1}},
      {axis_at(-20, true), 3, {-35, -24, -20, -13}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "v=" << c.axis.value << " n=" << c.n);
    const auto g = sample_grid(c.axis, c.n);
    ASSERT_EQ(g.size(), c.grid.size());
    // The tolerance is 1e-12 of the expected point, with 1e-12 itself as the floor near zero.
    for (std::size_t i = 0; i < g.size(); ++i) EXPECT_NEAR(g[i], c.grid[i], 1e-12 * std::max(1.0, std::fabs(c.grid[i])));
  }
  // A step grid whose points all fall outside the range gives only the entered value.
  EXPECT_EQ(sample_grid(empty_step, 4), (std::vector<double>{0}));
  // Seventy listed values with n = 5 are expected to give 65 points, neither 70 nor 5, with the
  // entered 1000 appended last because the list lacks it.
  Axis seventy = axis_at(1000);
  seventy.values.emplace();
  for (int i = 0; i < 70; ++i) seventy.values->push_back(i);
  const auto g = sample_grid(seventy, 5);
  ASSERT_EQ(g.size(), 65u);
  EXPECT_EQ(g.back(), 1000);
}

TEST(SampleGrid, HugeTinyAndOverflowingValuesGiveOnlyFiniteSortedPoints) {
  // 1.2e308 overflows 1.75 v; 1e308 overflows 10 v on a log axis and 2|v| on a wide one.
  Axis huge = axis_at(1.2e308);
  Axis log = axis_at(1e308);
  log.log = true;
  Axis wide = axis_at(-1.5e308);
  wide.wide = true;
  Axis tiny = axis_at(1e-300);
  Axis big_int = axis_at(1e15, true);
  for (const Axis& a : {huge, log, wide, tiny, big_int}) {
    SCOPED_TRACE(a.value);
    for (std::uint64_t n : {2u, 3u, 41u}) {
      const auto g = sample_grid(a, n);
      ASSERT_FALSE(g.empty());
      for (double x : g) EXPECT_TRUE(std::isfinite(x)) << x;
      EXPECT_TRUE(std::is_sorted(g.begin(), g.end()));
      // The entered value, or a point within 1e-12 of it.
      EXPECT_TRUE(std::any_of(g.begin(), g.end(), [&](double x) { return std::fabs(x - a.value) <= 1e-12 * std::fabs(a.value); }));
    }
  }
  // Tiny magnitudes keep their spread.
  const auto t = sample_grid(tiny, 3);
  EXPECT_EQ(t.size(), 3u);
  // The lowest point is 0.25 times 1e-300, the same lower end a plain axis uses.
  EXPECT_DOUBLE_EQ(t.front(), 0.25e-300);
}

TEST(PickEvenlyAndSamplingOrder, Cases) {
  std::vector<double> eleven;
  for (int i = 0; i < 11; ++i) eleven.push_back(i);
  // From 0 to 10, five picks land on 0, 2, 5, 7 and 10, keeping both ends. Asking for as many or
  // more than exist returns the input unchanged.
  EXPECT_EQ(pick_evenly(eleven, 5), (std::vector<double>{0, 2, 5, 7, 10}));
  EXPECT_EQ(pick_evenly(eleven, 11), eleven);
  EXPECT_EQ(pick_evenly(eleven, 20), eleven);
  EXPECT_EQ(pick_evenly({}, 3), std::vector<double>{});
  EXPECT_EQ(sampling_order(0), std::vector<std::uint64_t>{});
  EXPECT_EQ(sampling_order(1), (std::vector<std::uint64_t>{0}));
  EXPECT_EQ(sampling_order(2), (std::vector<std::uint64_t>{0, 1}));
  EXPECT_EQ(sampling_order(3), (std::vector<std::uint64_t>{0, 2, 1}));
  EXPECT_EQ(sampling_order(5), (std::vector<std::uint64_t>{0, 4, 2, 1, 3}));
  // The order starts at both ends and then halves the gaps: for 9 it is 0, 8, the middle 4, then 2
  // and 6, then the odd indices.
  EXPECT_EQ(sampling_order(9), (std::vector<std::uint64_t>{0, 8, 4, 2, 6, 1, 3, 5, 7}));
  // For any n the order is a permutation of 0 to n-1, which sorting checks.
  for (std::uint64_t n : {7u, 41u, 64u}) {
    auto o = sampling_order(n);
    std::sort(o.begin(), o.end());
    for (std::uint64_t i = 0; i < n; ++i) EXPECT_EQ(o[i], i);
  }
}

}  // namespace
}  // namespace qo::figures
