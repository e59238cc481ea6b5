/*
 * Checks how build_plan turns a pack and an answer into a figure plan: which output values become
 * curves, how the one-line summary is built and capped, how declared inputs become input specs and
 * coerced values, and how inputs and requests are shortened into a note and a cache key. The last
 * two tests drive build_figures_with through FakeEngine and FakeClock and count the engine's
 * recorded calls. That count shows when a cached answer is reused and how the sample budget limits
 * runs. Every plan test builds from synthetic_pack, so the input indexes and the primary p1 used
 * below follow its declaration order.
 */
#include <gtest/gtest.h>

#include "figures/figure_fixtures.h"
#include "qo/figures/axes.h"
#include "qo/figures/figures.h"
#include "qo/figures/value_text.h"

namespace qo::figures {
namespace {

using figtest::FakeClock;
using figtest::FakeEngine;
using figtest::OutValue;
using figtest::PackBuilder;
using figtest::solved;

// The procedure declares nine inputs, one of each type the plan reads: bounded number, bounded
// integer, choice, boolean, vector, text, matrix, edges and an empty type. Its primary is p1, and
// p1 and p2 are declared outputs. The relation's quantities F and a carry the kinds mass and
// number. Tests index plan->inputs[0] to [8] by this order.
Pack synthetic_pack() {
  return PackBuilder()
      .kind("pressure", "mmHg")
      .kind("mass", "kg")
      .procedure("syn_cap", "p1",
                 {{"w", "number", "mass", "body weight", {}, 0.0},
                  {"n", "integer", "number", "count", {}, 1.0, 6.0},
                  {"mode", "choice", "number", "series or parallel", {"series", "parallel"}},
                  {"flag", "boolean", "number", ""},
                  {"v", "vector"},
                  {"note", "text"},
                  {"m", "matrix"},
                  {"g", "edges"},
                  {"t", ""}},
                 {{"p1", "first pressure"}, {"p2", "second pressure"}})
      .relation("syn_rel", {{"F", "mass", "positive", "the force"}, {"a", "number", "any", "acceleration"}})
      .build();
}

// Gives each curve its text form, so a whole list can be compared with EXPECT_EQ against strings
// such as "p1" or "a[1]".
std::vector<std::string> curve_texts(const std::vector<Curve>& curves) {
  std::vector<std::string> out;
  for (const auto& c : curves) out.push_back(curve_text(c));
  return out;
}

TEST(FigurePlan, CurvesPickOneUnitWithinAFactorOfThirty) {
  const Pack pack = synthetic_pack();
  struct Case {
    std::vector<OutValue> values;
    std::vector<std::string> curves;
  } cases[] = {
      // 200 is more than 30 times 3.2; the mL value has another unit.
      {{{"p1", "3.2", "mmHg"}, {"p2", "5.0", "mmHg"}, {"p3", "200", "mmHg"}, {"vol", "7", "mL"}}, {"p1", "p2"}},
      // The primary comes first even when listed later.
      {{{"x", "3", "mmHg"}, {"p1", "4", "mmHg"}, {"y", "5", "mmHg"}, {"z", "6", "mmHg"}}, {"p1", "x", "y"}},
      // A primary of 0 gets no companions; a unit of "1" neither.
      {{{"p1", "0", "mmHg"}, {"p2", "5", "mmHg"}}, {"p1"}},
      {{{"p1", "2", "1"}, {"p2", "3", "1"}}, {"p1"}},
      // Not a finite number: passed over.
      {{{"p1", "1e999", "mmHg"}, {"p2", "\"x\""}, {"p3", "3", "mmHg"}}, {"p3"}},
      // No number: the first list of 1 to 6 numbers, at most 4 entries.
      {{{"a", "[1, 2, 3, 4, 5]"}}, {"a[1]", "a[2]", "a[3]", "a[4]"}},
      {{{"a", "[1, 2, 3, 4, 5, 6, 7]"}}, {}},
      {{{"a", "[1, 2, 3, 4, 5, 6, 7]"}, {"b", "[1, \"x\"]"}, {"c", "[8, 9]"}}, {"c[1]", "c[2]"}},
      {{{"a", "[5]"}, {"p1", "[1, 2]"}}, {"p1[1]", "p1[2]"}},
  };
  // The cases carry no label, so the failure message names the first value of the case.
  for (const auto& c : cases) {
    // The fourth argument is the entered inputs; it is empty here, so only the pack and the answer
    // decide the curves.
    auto plan = build_plan(pack, "syn_cap", solved(c.values), {});
    ASSERT_TRUE(plan);
    EXPECT_EQ(curve_texts(plan->curves), c.curves) << c.values.front().name << " " << c.values.front().json;
  }
}

// Each case gives the output values and the exact summary expected. The second case keeps only
// p1's line even though the joined text would be 62 characters, so the join has its own stricter
// test than the 64 cap checked below.
TEST(FigurePlan, SummaryJoinsASecondValueWhenItFits) {
  const Pack pack = synthetic_pack();
  struct Case {
    std::vector<OutValue> values;
    std::string summary;
  } cases[] = {
      {{{"p1", "95.3", "mmHg"}, {"p2", "19.81", "mL/dL"}}, "p1 = 95.3 mmHg;  p2 = 19.81 mL/dL"},
      {{{"p1", "95.3", "mmHg"}, {"long_name_of_an_output_value", "123456789", "mmHg"}}, "p1 = 95.3 mmHg"},
      // The primary's line first even when the primary is listed second.
      {{{"class", "\"normal\""}, {"p1", "2"}}, "p1 = 2;  class = normal"},
      // A text primary is joined with the first finite number, whichever order fits.
      {{{"p1", "\"high\""}, {"x", "2", "kg"}}, "p1 = high;  x = 2 kg"},
      {{{"p1", "\"" + std::string(46, 'q') + "\""}, {"x", "2.5", "kg"}},
       "x = 2.5 kg;  p1 = " + std::string(46, 'q')},
  };
  for (const auto& c : cases) {
    auto plan = build_plan(pack, "syn_cap", solved(c.values), {});
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->summary, c.summary);
    EXPECT_LE(text_chars(plan->summary), 64u);
  }
  // Always within 64 characters.
  auto plan = build_plan(pack, "syn_cap", solved({{"p1", "\"" + std::string(48, 'q') + "\""}, {"x", "123456", "kg"}}), {});
  // The expected result is exactly 64 characters ending in three dots, so over-long text is cut
  // rather than the summary going empty.
  EXPECT_EQ(text_chars(plan->summary), 64u);
  EXPECT_TRUE(plan->summary.ends_with("..."));
}

// A single plan is used to check the text output, the mapping of declared inputs into InputSpec,
// and the names of output meanings. A hand-built formula answer then checks the one-value plan
// made for a relation.
TEST(FigurePlan, InputSpecsTextOutputAndFormulaAnswers) {
  const Pack pack = synthetic_pack();
  auto plan = build_plan(pack, "syn_cap",
                         solved({{"p1", "1", "mmHg"}, {"x_exact", "\"1/3\""}, {"formula", "\"a+b\""}, {"c", "false"}}), {});
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->primary, "p1");
  // Besides the primary, the values include the strings x_exact and formula and the boolean c. The
  // expected text output is c.
  EXPECT_EQ(plan->text_output, "c");
  ASSERT_EQ(plan->inputs.size(), 9u);
  const InputSpec& w = plan->inputs[0];
  // w's unit comes from its kind, mass, which the pack declares with unit kg. Its min of 0 is the
  // lower bound given in its InputDecl, and no upper bound was given.
  EXPECT_EQ(w.unit, "kg");
  EXPECT_EQ(w.label, "body weight");
  EXPECT_EQ(w.min, 0.0);
  EXPECT_EQ(w.max, std::nullopt);
  ASSERT_TRUE(w.decl);
  EXPECT_EQ(plan->inputs[1].max, 6.0);
  EXPECT_EQ(plan->inputs[2].choices, (std::vector<std::string>{"series", "parallel"}));
  // The boolean input flag declares no choices, yet its spec is expected to offer true and false
  // in that order.
  EXPECT_EQ(plan->inputs[3].choices, (std::vector<std::string>{"true", "false"}));
  // Input t was declared with an empty type and is expected to read as number.
  EXPECT_EQ(plan->inputs[8].input_type, "number");
  EXPECT_EQ(plan->values[0].meaning, "first pressure");

  // A formula answer: one value named after the solved-for quantity.
  Answer a;
  // The answer is built by hand because solved() fills values, while a formula answer carries only
  // value, unit and solved_for.
  a.outcome = "SOLVED";
  a.value = 12.5;
  a.unit = "kg";
  a.solved_for = "F";
  auto rel = build_plan(pack, "syn_rel", a, {});
  ASSERT_TRUE(rel);
  ASSERT_EQ(rel->values.size(), 1u);
  EXPECT_EQ(rel->values[0].name, "F");
  EXPECT_EQ(rel->values[0].meaning, "the force");
  EXPECT_EQ(json_finite(rel->values[0].value), 12.5);
  EXPECT_EQ(rel->primary, "F");
  ASSERT_EQ(rel->inputs.size(), 2u);
  // F is expected to get min 0 and unit kg from its positive sign and its mass kind. a, with sign
  // any, gets no min, and neither quantity has a declaration behind it.
  EXPECT_EQ(rel->inputs[0].min, 0.0);
  EXPECT_EQ(rel->inputs[0].unit, "kg");
  EXPECT_FALSE(rel->inputs[0].decl);
  EXPECT_EQ(rel->inputs[1].min, std::nullopt);
  // With no numeric value the formula answer yields no plan, and an answer with no values yields
  // none for the procedure either.
  a.value.reset();
  EXPECT_FALSE(build_plan(pack, "syn_rel", a, {}));
  EXPECT_FALSE(build_plan(pack, "syn_cap", solved({}), {}));
}

TEST(FigurePlan, DeclaredInputLookupAndCoercion) {
  const Pack pack = synthetic_pack();
  auto plan = build_plan(pack, "syn_cap", solved({{"p1", "1", "mmHg"}}), {});
  ASSERT_TRUE(plan);
  EXPECT_EQ(input_spec(*plan, "nope"), nullptr);
  const InputSpec* v = input_spec(*plan, "v");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->input_type, "vector");
  // Of two inputs with one name, the first declared.
  plan->inputs.push_back(plan->inputs[0]);
  plan->inputs.back().label = "later";
  EXPECT_EQ(input_spec(*plan, "w"), &plan->inputs[0]);

  // A vector spec reads comma-separated text as numbers, here 1 and 2.5. Words in place of
  // numbers, or a null spec, give no value.
  const std::optional<TypedInput> vec = coerced_input(v, InputValue::text("1, 2.5"));
  ASSERT_TRUE(vec && vec->as_vector());
  EXPECT_EQ(*vec->as_vector(), (std::vector<double>{1, 2.5}));
  EXPECT_FALSE(coerced_input(v, InputValue::text("one, two")));
  EXPECT_FALSE(coerced_input(nullptr, InputValue::text("1, 2")));
  // A formula's quantities have no declaration to read a value by.
  Answer a;
  a.outcome = "SOLVED";
  a.value = 2;
  a.solved_for = "F";
  auto rel = build_plan(pack, "syn_rel", a, {});
  ASSERT_TRUE(rel);
  EXPECT_FALSE(coerced_input(input_spec(*rel, "a"), InputValue::text("3")));
}

// In the expected note a list shows as (list), and the 40-character text is cut to 25 characters
// plus three dots. Only x0 to x3 appear, so the note stops after eight inputs. An empty list gives
// an empty note; otherwise the note starts with a space.
TEST(FigurePlan, InputsNote) {
  EXPECT_EQ(inputs_note({}), "");
  RequestInputs in;
  in.emplace_back("hr", InputValue::text("72"));
  in.emplace_back("sv", InputValue::integer(70));
  EXPECT_EQ(inputs_note(in), " Your inputs: hr = 72, sv = 70.");
  in.emplace_back("R", InputValue::json(figtest::json_of("[1, 2]")));
  in.emplace_back("long", InputValue::text(std::string(40, 'z')));
  for (int i = 0; i < 6; ++i) in.emplace_back("x" + std::to_string(i), InputValue::floating(0.5));
  EXPECT_EQ(inputs_note(in), " Your inputs: hr = 72, sv = 70, R = (list), long = " + std::string(25, 'z') +
                                 "..., x0 = 0.5, x1 = 0.5, x2 = 0.5, x3 = 0.5.");
}

// The key is a JSON array of key, inputs and target, in that order, and budget is left out. Inputs
// keep their written order and number text, so 2.50 stays 2.50. Missing fields become null.
TEST(FigureCacheKey, KeyInputsTargetAsWritten) {
  EXPECT_EQ(figure_cache_key(figtest::json_of(
                R"({"target": "x", "inputs": {"b": "1 kg", "a": 2.50}, "key": "hp_bmi", "budget": 3})")),
            R"(["hp_bmi",{"b":"1 kg","a":2.50},"x"])");
  EXPECT_EQ(figure_cache_key(figtest::json_of(R"({"key": "k"})")), R"(["k",null,null])");
  EXPECT_EQ(figure_cache_key(figtest::json_of("{}")), "[null,null,null]");
}

TEST(BuildFigures, BaseAnswerFromCacheOrFirstSample) {
  const Pack pack = synthetic_pack();
  FakeEngine engine{[](const RequestInputs&) { return solved({{"p1", "1", "mmHg"}}); }, 10};
  FakeClock clock;
  RequestInputs in;
  in.emplace_back("mode", InputValue::text("series"));
  // A SOLVED cached answer is not recomputed.
  build_figures_with(figtest::hooks(engine, clock), pack, "syn_cap", in, std::nullopt, std::nullopt, std::nullopt,
                     CachedAnswer{solved({{"p1", "1", "mmHg"}}), 1500});
  // The run count after the cached case is kept, because the next case is expected to take exactly
  // one run more than it.
  const std::size_t after_cached = engine.calls.size();
  // A cached answer of another outcome is ignored: the first sample decides.
  engine.calls.clear();
  build_figures_with(figtest::hooks(engine, clock), pack, "syn_cap", in, std::nullopt, std::nullopt, std::nullopt,
                     CachedAnswer{figtest::invalid(), 1500});
  EXPECT_EQ(engine.calls.size(), after_cached + 1);
  // Nothing solved: no figure and no further sample.
  FakeEngine failing{[](const RequestInputs&) { return figtest::invalid(); }, 10};
  EXPECT_TRUE(build_figures_with(figtest::hooks(failing, clock), pack, "syn_cap", in, std::nullopt, std::nullopt,
                                 std::nullopt, std::nullopt)
                  .empty());
  // FakeEngine records each call before charging its work steps, so the failing run is counted.
  EXPECT_EQ(failing.calls.size(), 1u);
}

// Each case pairs a budget with the most engine runs it may take. 0 still allows one run, and both
// 1000 and no budget stop at 400.
TEST(BuildFigures, BudgetIsTheSampleCountClampedToOneAndFourHundred) {
  const Pack pack = synthetic_pack();
  FakeClock clock;
  RequestInputs in;
  in.emplace_back("w", InputValue::text("70 kg"));
  in.emplace_back("n", InputValue::text("3"));
  // p1 is w times n, read from the leading numbers of "70 kg" and "3", so changing either input
  // changes the answer.
  auto model = [](const RequestInputs& r) {
    return solved({{"p1", figtest::float_json(figtest::input_number(r, "w") * figtest::input_number(r, "n")), "mmHg"}});
  };
  struct Case {
    std::optional<std::uint64_t> budget;
    std::size_t max_runs;
  } cases[] = {{0, 1}, {1, 1}, {5, 5}, {1000, 400}, {std::nullopt, 400}};
  for (const auto& c : cases) {
    // A fresh engine per case keeps calls limited to that case's runs.
    FakeEngine engine(model, 10);
    auto figs = build_figures_with(figtest::hooks(engine, clock), pack, "syn_cap", in, std::nullopt, c.budget,
                                   std::nullopt, std::nullopt);
    EXPECT_LE(engine.calls.size(), c.max_runs);
    EXPECT_GE(figs.size(), 1u);  // at least the value bars
    // When more than one run is allowed, sampling beyond the base answer is expected to happen.
    if (c.max_runs > 1) {
      EXPECT_GT(engine.calls.size(), 1u);
    }
  }
  // A cached answer is the base: with budget 1 at most one sample runs after it.
  FakeEngine cached_engine(model, 10);
  auto figs = build_figures_with(figtest::hooks(cached_engine, clock), pack, "syn_cap", in, std::nullopt, 1,
                                 std::nullopt, CachedAnswer{model(in), 1500});
  EXPECT_LE(cached_engine.calls.size(), 1u);
  EXPECT_GE(figs.size(), 1u);
}

}  // namespace
}  // namespace qo::figures
