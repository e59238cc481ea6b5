/*
 * Tests two sampled charts. choice_bars takes the first choice or boolean input whose choices
 * change the primary answer, samples each other choice with every other input as entered, and
 * reuses the entered choice. two_input_grid fills a square grid around the entered values of two
 * axes, coloured by a class output, sized by the samples left. Each fixture takes its base answer
 * through the sampler, so that run counts against the limit before the plan is built.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "figures/figure_fixtures.h"
#include "figures/svg_check.h"
#include "qo/figures/charts.h"

namespace qo::figures {
namespace {

using figtest::FakeEngine;
using figtest::float_json;
using figtest::input_text;
using figtest::solved;

// Thirteen choice names, c0 to c12, more than choice_bars will chart.
std::vector<std::string> thirteen() {
  std::vector<std::string> c;
  for (int i = 0; i < 13; ++i) {
    std::string name = "c";
    name += std::to_string(i);
    c.push_back(name);
  }
  return c;
}

Pack choice_pack() {
  // Inputs are a boolean on and the choices many (13), same and shape; shape's description becomes
  // the title. x and y2 are numbers for the grid. y is described as "wall tension" and cls as
  // "class".
  return figtest::PackBuilder()
      .procedure("cap", "y",
                 {{"on", "boolean", "number", "Heater on"},
                  {"many", "choice", "number", "", thirteen()},
                  {"same", "choice", "number", "no effect", {"p", "q"}},
                  {"shape", "choice", "number", "cylinder or sphere", {"cylinder", "sphere", "cone"}},
                  {"x", "number"},
                  {"y2", "number"}},
                 {{"y", "wall tension"}, {"cls", "class"}})
      .build();
}

struct Fixture {
  Fixture(std::function<Answer(const RequestInputs&)> f, std::vector<std::pair<std::string, std::string>> in,
          std::uint64_t limit = 400)
      : engine(std::move(f)) {
    for (auto& [n, t] : in) entered.emplace_back(n, InputValue::text(t));
    sampler.emplace(pack, "cap", std::nullopt, limit, std::nullopt, figtest::hooks(engine, clock));
    // The base run goes through the sampler, so it uses one of the limit's samples.
    auto base = sampler->sample_answer(entered);
    EXPECT_TRUE(base);
    plan = *build_plan(pack, "cap", *base, entered);
  }
  Pack pack = choice_pack();
  FakeEngine engine;
  figtest::FakeClock clock;
  RequestInputs entered;
  std::optional<Sampler> sampler;
  FigurePlan plan;
};

// Maps cylinder to 1, sphere in either case to 2, and any other text to 4.
double shape_value(const std::string& s) { return s == "cylinder" ? 1 : (s == "sphere" || s == "Sphere") ? 2 : 4; }
bool on(const RequestInputs& in) {
  const std::string t = input_text(in, "on");
  // True only for "true" or "TRUE " with its trailing blank.
  return t == "true" || t == "TRUE ";
}

TEST(ChoiceBars, FirstInputThatChangesThePrimary) {
  Fixture f(
      [](const RequestInputs& in) {
        const std::string shape = input_text(in, "shape");
        if (shape == "cone") return figtest::invalid();
        return solved({{"y", float_json(shape_value(shape))}});
      },
      {{"many", "c1"}, {"on", "TRUE "}, {"same", "p"}, {"shape", "Sphere"}});
  auto fig = choice_bars(*f.sampler, f.plan);
  ASSERT_TRUE(fig);
  // 13 choices are too many; the boolean and "same" do not change y; the shape does.
  EXPECT_EQ(fig->title, "Wall tension for each choice of cylinder or sphere");
  EXPECT_EQ(fig->caption,
            "Wall tension for every choice of shape, every other input as you entered it (highlighted: your "
            "choice). cylinder: 1; sphere: 2; cone: no answer.");
  // The entered choice (matched without case) is highlighted and not sampled again.
  EXPECT_NE(fig->body.find("class=\"qop-b\""), std::string::npos);
  // The entered "Sphere" is matched to sphere without regard to case, so sphere is never sampled
  // again.
  for (const auto& call : f.engine.calls) EXPECT_NE(input_text(call, "shape"), "sphere");
  EXPECT_TRUE(test_support::svg_parses("<svg xmlns=\"http://www.w3.org/2000/svg\">" + fig->body + "</svg>"));
}

TEST(ChoiceBars, BooleanEnteredWithBlanksAndNoMatch) {
  Fixture f([](const RequestInputs& in) { return solved({{"y", on(in) ? "5" : "3"}}); },
            {{"on", "TRUE "}});
  auto fig = choice_bars(*f.sampler, f.plan);
  ASSERT_TRUE(fig);
  // The entered true gives 5 and the sampled false gives 3.
  EXPECT_TRUE(fig->caption.ends_with("true: 5; false: 3.")) << fig->caption;
  EXPECT_EQ(f.engine.calls.size(), 2u);  // only "false" was sampled
  // A value that matches no choice highlights nothing: every bar in the plain colour.
  Fixture g([](const RequestInputs& in) { return solved({{"y", on(in) ? "5" : "3"}}); },
            {{"on", "maybe"}});
  auto none = choice_bars(*g.sampler, g.plan);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->body.find("class=\"qop-b4\""), std::string::npos);
  // Too few samples left for the choices: skipped.
  Fixture h([](const RequestInputs& in) { return solved({{"y", on(in) ? "5" : "3"}}); },
            {{"on", "true"}}, 1);
  // With a limit of 1, the base run uses the only sample, so nothing is left for the choices.
  EXPECT_FALSE(choice_bars(*h.sampler, h.plan));
}

struct GridFixture : Fixture {
  explicit GridFixture(std::function<Answer(double, double)> f, std::uint64_t limit = 400)
      : Fixture([f](const RequestInputs& in) { return f(figtest::input_number(in, "x"), figtest::input_number(in, "y2")); },
                {{"x", "2"}, {"y2", "3"}}, limit) {
    Sampler s(pack, "cap", std::nullopt, 400, std::nullopt, {});
    axes = collect_axes(plan, s);
    axes.at(0).shade_output = "cls";
  }
  std::vector<Axis> axes;
};

// y = x + y, and cls is high above 5; the entered 2 + 3 = 5 gives low, as the caption says.
Answer classed(double x, double y) {
  return solved({{"y", float_json(x + y)}, {"cls", x + y > 5 ? "\"high\"" : "\"low\""}});
}

TEST(TwoInputGrid, SideFromTheSamplesLeftAndTheCaption) {
  struct Case {
    std::uint64_t limit;  // the base run takes one
    std::optional<std::size_t> cells;
  } cases[] = {{25, std::nullopt}, {26, 25}, {61, 25}, {101, 49}, {400, 121}};
  for (const auto& c : cases) {
    GridFixture f(classed, c.limit);
    const std::size_t before = f.engine.calls.size();
    auto fig = two_input_grid(*f.sampler, f.plan, f.axes[0], f.axes[1]);
    ASSERT_EQ(fig.has_value(), c.cells.has_value()) << c.limit;
    if (!fig) {
      EXPECT_EQ(f.engine.calls.size(), before);  // no sample taken
      continue;
    }
    // The side is recovered as the square root of the cell count, so 121 gives 11.
    const std::size_t side = static_cast<std::size_t>(std::sqrt(static_cast<double>(*c.cells)));
    EXPECT_EQ(fig->caption, "Class for " + std::to_string(*c.cells) + " " + std::to_string(side) + " x " +
                                std::to_string(side) +
                                " combinations of x and y2 around your inputs (the other inputs as entered); the ring "
                                "marks your inputs, which give low. Blank cells admit no answer.");
    EXPECT_EQ(fig->title, "Class over x and y2");
    EXPECT_TRUE(test_support::svg_parses("<svg xmlns=\"http://www.w3.org/2000/svg\">" + fig->body + "</svg>"));
  }
}

TEST(TwoInputGrid, FifthClassOrTooFewCellsDropTheChart) {
  GridFixture five([](double x, double y) {
    // The class is k followed by the whole part of (x + y) / 1.5, which gives more than four
    // classes over the grid and drops the chart.
    std::string cls = "\"k";
    cls += std::to_string(static_cast<int>((x + y) / 1.5));
    cls += "\"";
    return solved({{"y", "1"}, {"cls", cls}});
  });
  EXPECT_FALSE(two_input_grid(*five.sampler, five.plan, five.axes[0], five.axes[1]));
  // Two classes but only 7 answered cells.
  int answered = 0;
  GridFixture seven([&answered](double x, double y) {
    // The counter lets the first eight runs answer, the base and seven cells, and every later run
    // fails.
    if (answered++ >= 8) return figtest::invalid();  // the base run and 7 cells
    return classed(x, y);
  });
  EXPECT_FALSE(two_input_grid(*seven.sampler, seven.plan, seven.axes[0], seven.axes[1]));
}

TEST(TwoInputGrid, ARangeThatCannotBeScaledDrawsNothing) {
  GridFixture f(classed);
  Axis a0 = f.axes[0];
  a0.values = std::vector<double>{-1e308, 1e308};  // their span overflows
  EXPECT_FALSE(two_input_grid(*f.sampler, f.plan, a0, f.axes[1]));
}

}  // namespace
}  // namespace qo::figures
