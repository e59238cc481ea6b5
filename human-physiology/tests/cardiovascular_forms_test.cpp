// Every documented question of the cardiovascular capabilities that should be
// solved is solved from its form's inputs, and so is each of its check copies;
// every worked example of the model document is solved as the capability page
// computes it.
#include <set>
#include <string>
#include <variant>

#include "procedure_test_support.h"
#include "hp/data.h"
#include "qo/runtime/json.h"

namespace {

using namespace procedure_test;

const std::set<std::string>& cardiovascular_keys() {
  static const std::set<std::string> keys = {
      "hp_poiseuille_flow",       "hp_poiseuille_resistance",        "hp_radius_flow_ratio",
      "hp_vessels_series_parallel", "hp_systemic_vascular_resistance", "hp_pulmonary_vascular_resistance",
      "hp_blood_velocity_area",   "hp_bernoulli_pressure_drop",      "hp_vessel_reynolds",
      "hp_womersley_number",      "hp_mean_arterial_pressure",       "hp_hydrostatic_pressure",
      "hp_laplace_wall_tension",  "hp_moens_korteweg",               "hp_vascular_compliance",
      "hp_starling_filtration",   "hp_cardiac_output",               "hp_cardiac_index",
      "hp_fick_cardiac_output",   "hp_fick_saturations",             "hp_qp_qs",
      "hp_stroke_volume_ef",      "hp_teichholz_volumes",            "hp_stroke_work",
      "hp_qt_correction",         "hp_qrs_axis"};
  return keys;
}

TEST(CardiovascularForms, EverySolvedQuestionAndEachCheckCopyIsSolved) {
  QuestionTally tally;
  expect_documented_questions_solved(cardiovascular_keys(), &tally);
  int questions = 0;
  for (const auto& [key, n] : tally.questions) questions += n;
  EXPECT_GE(questions, 2 * 26 - 1);  // two templates each, one for the saturation form of Fick
  EXPECT_GT(tally.copies, questions);
}

TEST(CardiovascularForms, EveryWorkedExampleIsSolvedWithItsPrimaryOutput) {
  auto parsed = qo::parse_json(hp::model_document_text());
  ASSERT_TRUE(std::holds_alternative<qo::Json>(parsed));
  const qo::Json* caps = std::get<qo::Json>(parsed).get("caps");
  ASSERT_NE(caps, nullptr);
  for (const std::string& key : cardiovascular_keys()) {
    const qo::Json* cap = caps->get(key);
    ASSERT_NE(cap, nullptr) << key;
    const qo::Json* example = cap->get("example");
    ASSERT_NE(example, nullptr) << key;
    qo::RequestInputs request;
    for (const auto& [name, pair] : example->members()) {
      ASSERT_TRUE(pair.is_array() && pair.items().size() == 2) << key;
      std::string text = pair.items()[0].as_string();
      const std::string& unit = pair.items()[1].as_string();
      if (!unit.empty()) text += " " + unit;
      request.emplace_back(name, qo::InputValue::text(text));
    }
    const qo::Answer a = qo::compute_capability(hp::model_pack(), key, request);
    EXPECT_EQ(a.outcome, "SOLVED") << key << ": " << a.message;
    const qo::PackProcedure* p = qo::find_procedure(hp::model_pack().procedures, key);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(a.value.has_value()) << key;
    EXPECT_EQ(a.solved_for.value_or(""), p->primary) << key;
  }
}

// Validated but extreme inputs make the arithmetic underflow to a zero divisor,
// overflow a power or give an infinite quotient; none of them may come back
// as a solved answer.
TEST(CardiovascularExtremes, ArithmeticBeyondTheDoubleRangeIsNeverSolved) {
  const RefusedCase rows[] = {
      {"hp_poiseuille_resistance", {{"eta", "3.5"}, {"L", "0.1"}, {"r", "1e-90"}}, "fourth power underflows"},
      {"hp_poiseuille_flow", {{"dP", "1000"}, {"eta", "3.5"}, {"L", "0.1"}, {"r", "1e90"}}, "fourth power overflows"},
      {"hp_radius_flow_ratio", {{"r1", "1e100"}, {"r2", "1e-100"}}, "flow ratio underflows"},
      {"hp_radius_flow_ratio", {{"r1", "1e-100"}, {"r2", "1e100"}}, "flow ratio overflows"},
      {"hp_teichholz_volumes", {{"LVIDd", "1e120"}, {"LVIDs", "1"}}, "cube overflows"},
      {"hp_vessel_reynolds", {{"rho", "1e300"}, {"v", "1e300"}, {"D", "1"}, {"eta", "1"}}, "infinite quotient"},
      {"hp_moens_korteweg", {{"E", "1000"}, {"h", "0.001"}, {"D", "1e-200"}, {"rho", "1e-200"}}, "divisor underflows"},
  };
  for (const RefusedCase& row : rows) {
    const qo::Answer a = compute(row.key, row.inputs);
    EXPECT_NE(a.outcome, "SOLVED") << row.key << ": " << row.message;
    EXPECT_FALSE(a.message.empty()) << row.key << ": " << row.message;
  }
}

}  // namespace
