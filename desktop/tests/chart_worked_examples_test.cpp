// The special chart kinds (truth tables, genotypes, networks, points and
// vectors, complex roots, list entries, tables, keyed values, letter and
// prefix charts) do not suit any worked example of this model: each gives
// nothing and takes no sample, so the examples keep the figures of the
// sweeps, choice bars, grids and value bars alone.
#include <gtest/gtest.h>

#include "desktop/data.h"
#include "desktop/render.h"
#include "hp/lib.h"
#include "worked_example.h"
#include "qo/figures/axes.h"
#include "qo/figures/chart_kinds.h"
#include "qo/figures/charts.h"
#include "qo/figures/special.h"

namespace {

using desktop::testing::SolvedExample;
using desktop::testing::solve_example;

TEST(ChartWorkedExamples, NoSpecialChartSuitsThisModel) {
  using namespace qo::figures;
  const qo::Pack& pack = hp::MODELS[0].get_pack();
  std::size_t examples = 0;
  for (const auto& proc : pack.procedures) {
    SCOPED_TRACE(proc.key);
    const std::optional<SolvedExample> example = solve_example(pack, proc.key);
    ASSERT_TRUE(example);
    ASSERT_EQ(example->answer.outcome, "SOLVED") << example->answer.message;
    const std::optional<FigurePlan> plan = build_plan(pack, proc.key, example->answer, example->inputs);
    ASSERT_TRUE(plan);
    // A clock that stands still: every sample would be allowed.
    const auto t0 = std::chrono::steady_clock::now();
    Sampler sampler(pack, proc.key, std::nullopt, 400, std::nullopt, FigureHooks{{}, [t0] { return t0; }});
    const std::vector<Axis> axes = collect_axes(*plan, sampler);
    std::vector<qo::FigureRecord> out;
    EXPECT_FALSE(truth_table_place(sampler, *plan));
    EXPECT_TRUE(genotype_place(sampler, *plan).empty());
    prepared_charts_place(sampler, *plan, axes, "", "k", out);
    EXPECT_TRUE(out.empty()) << (out.empty() ? "" : out.front().title);
    EXPECT_FALSE(text_charts_place(sampler, *plan));
    EXPECT_EQ(sampler.count, 0u);
    ++examples;
  }
  EXPECT_EQ(examples, 96u);
}

// A control character typed into an input reaches the figures' captions
// through the inputs note; every document stays one line that librsvg draws.
TEST(ChartWorkedExamples, ControlCharactersInAnInputKeepTheFiguresDrawable) {
  const qo::Pack& pack = hp::MODELS[0].get_pack();
  qo::RequestInputs in;
  in.emplace_back("weight", qo::InputValue::text("70 kg\v"));
  in.emplace_back("height", qo::InputValue::text("1.75 m"));
  const std::vector<qo::FigureRecord> figures =
      qo::build_figures(pack, "hp_bmi", in, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
  ASSERT_FALSE(figures.empty());
  for (const auto& f : figures) {
    SCOPED_TRACE(f.slug);
    EXPECT_NE(f.caption.find("70 kg\v"), std::string::npos);  // the record keeps the text as entered
    for (char c : f.svg) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20) << int(c);
    EXPECT_TRUE(desktop::render_svg(f.svg, false, 1.0f)) << "librsvg refused the document";
  }
}

}  // namespace
