// Figures of real capabilities: sweeps sample the engine at the inputs they
// name, choice bars over the model's two-way choices, and no sample value
// that is not finite.
#include <gtest/gtest.h>

#include <cmath>

#include "hp/lib.h"
#include "qo/figures/sampler.h"
#include "qo/runtime/typed_input.h"

#include "figures_test_support.h"

namespace {

using figures_test::texts;

// The real engine, with every request and its answer recorded, and a frozen
// clock so that a loaded machine never cuts the sampling short.
struct Recorder {
  // One engine request as the sampler made it, with the answer the engine gave.
  struct Call {
    qo::RequestInputs inputs;
    qo::Answer answer;
  };
  // Grows in the order the sampler calls the engine, across all figures of one build.
  std::vector<Call> calls;
  // The compute hook forwards to the real engine and stores a clone of the answer before it
  // returns the original. It captures this, so the Recorder must stay alive while the hooks are in
  // use; figures_of keeps that use within one call.
  qo::figures::FigureHooks hooks() {
    return {[this](const qo::Pack& p, std::string_view k, const qo::RequestInputs& in,
                   const std::optional<std::string>& t) {
              qo::Answer a = qo::compute_capability(p, k, in, t);
              calls.push_back({in, qo::clone_answer(a)});
              return a;
            },
            [] { return std::chrono::steady_clock::time_point{}; }};
  }
};

// Builds the figures for one capability from the first model's pack, with every optional argument
// of build_figures_with left empty.
std::vector<qo::FigureRecord> figures_of(Recorder& rec, const std::string& key, const qo::RequestInputs& in) {
  return qo::figures::build_figures_with(rec.hooks(), hp::MODELS[0].get_pack(), key, in, std::nullopt, std::nullopt,
                                         std::nullopt, std::nullopt);
}

// Returns the first input with that name that holds text, or "" when none does; an empty result
// then fails the callers' unit checks.
std::string text_of(const qo::RequestInputs& in, std::string_view name) {
  for (const auto& [n, v] : in)
    if (n == name && v.as_text()) return *v.as_text();
  return "";
}

// Parses the text before the first space, so "70 kg" gives 70 and "1.75 m" gives 1.75. Text that
// cannot be parsed gives NaN, which fails any EXPECT_NEAR it reaches.
double number_in(const std::string& text) { return qo::parse_float_text(text.substr(0, text.find(' '))).value_or(NAN); }

// Each recorded sample must keep the units the user typed and match a direct engine run at the
// same inputs. When solved, it must also equal weight over height squared.
TEST(FiguresOfTheModel, SweepSamplesAreTheEngineAtTheInputsTheyName) {
  Recorder rec;
  auto figs = figures_of(rec, "hp_bmi", texts({{"weight", "70 kg"}, {"height", "1.75 m"}}));
  ASSERT_EQ(figs.size(), 2u);
  EXPECT_EQ(figs[0].title, "Body mass index in kg/m^2 as height (e.g. in cm) varies");
  std::size_t solved = 0;
  for (const auto& call : rec.calls) {
    const std::string w = text_of(call.inputs, "weight"), h = text_of(call.inputs, "height");
    ASSERT_TRUE(w.ends_with(" kg")) << w;  // in the unit the user typed
    ASSERT_TRUE(h.ends_with(" m")) << h;
    // A direct run at the same inputs gives the same answer.
    qo::Answer direct = qo::compute_capability(hp::MODELS[0].get_pack(), "hp_bmi", call.inputs);
    ASSERT_EQ(direct.outcome, call.answer.outcome);
    if (direct.outcome != "SOLVED") continue;
    ++solved;
    EXPECT_EQ(direct.value, call.answer.value);
    // At the typed example this is 70 / (1.75 * 1.75) = 22.857. The numbers are read in kg and m
    // as typed, so no conversion is needed.
    const double bmi = number_in(w) / (number_in(h) * number_in(h));
    EXPECT_NEAR(*direct.value, bmi, 1e-6 * bmi) << w << " " << h;
  }
  // Requiring more than 60 solved samples catches a sweep that mostly fails.
  EXPECT_GT(solved, 60u);
}

// A weight near the largest double can overflow once swept or squared. Neither the sampled input
// texts nor the SVG may then hold nan or inf.
TEST(FiguresOfTheModel, HugeEnteredValuesNeverReachTheEngineAsNanOrInf) {
  Recorder rec;
  auto figs = figures_of(rec, "hp_bmi", texts({{"weight", "1.2e308 kg"}, {"height", "1.75 m"}}));
  EXPECT_GE(figs.size(), 1u);
  for (const auto& call : rec.calls)
    for (const auto& [n, v] : call.inputs) {
      const std::string t = v.as_text() ? *v.as_text() : "";
      EXPECT_EQ(t.find("nan"), std::string::npos) << n << " = " << t;
      EXPECT_EQ(t.find("inf"), std::string::npos) << n << " = " << t;
    }
  for (const auto& f : figs) {
    EXPECT_EQ(f.svg.find("nan"), std::string::npos);
    // The quote before inf limits the match to a quoted value that opens with inf.
    EXPECT_EQ(f.svg.find("\"inf"), std::string::npos);
  }
}

TEST(FiguresOfTheModel, ChoiceBarsOverTheModelsTwoWayChoices) {
  struct Case {
    std::string key;
    qo::RequestInputs inputs;
    std::string title, values;
  } cases[] = {
      {"hp_vessels_series_parallel", texts({{"R", "2, 3, 6"}, {"arrangement", "parallel"}}),
       "Total resistance for each choice of series or parallel", "series: 11; parallel: 1."},
      {"hp_laplace_wall_tension",
       texts({{"P", "13332.2 Pa"}, {"r", "0.015 m"}, {"shape", "cylinder"}, {"h", "0.002 m"}}), "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    Recorder rec;
    auto figs = figures_of(rec, c.key, c.inputs);
    const qo::FigureRecord* bars = nullptr;
    // If several figures name a choice in their title, the last one wins.
    for (const auto& f : figs)
      if (f.title.find(" for each choice of ") != std::string::npos) bars = &f;
    ASSERT_NE(bars, nullptr);
    // An empty expected title or values skips that check. The wall-tension case therefore checks
    // only that bars exist and mark the user's choice.
    if (!c.title.empty()) {
      EXPECT_EQ(bars->title, c.title);
    }
    if (!c.values.empty()) {
      EXPECT_NE(bars->caption.find(c.values), std::string::npos) << bars->caption;
    }
    EXPECT_NE(bars->caption.find("(highlighted: your choice)"), std::string::npos);
  }
}

TEST(FiguresOfTheModel, RefusedValuesAtTheEndOfARangeAreDroppedWithoutANote) {
  // The valence 0 is refused; it lies at the end of the swept range of z.
  Recorder rec;
  auto figs = figures_of(rec, "hp_nernst_potential", texts({{"z", "1"}, {"Cout", "4"}, {"Cin", "140"}}));
  ASSERT_GE(figs.size(), 1u);
  bool z_sampled_at_zero = false;
  // Scans every recorded call for a sample taken at z = 0.
  for (const auto& call : rec.calls) z_sampled_at_zero = z_sampled_at_zero || text_of(call.inputs, "z") == "0";
  EXPECT_TRUE(z_sampled_at_zero);
  // The refused sample must leave no note in any caption.
  for (const auto& f : figs) EXPECT_EQ(f.caption.find("admit no answer"), std::string::npos) << f.caption;
}

}  // namespace
