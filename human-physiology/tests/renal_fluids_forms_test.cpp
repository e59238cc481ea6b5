// Every SOLVED documented question of the renal and body-fluid capabilities,
// computed from its form's inputs, is SOLVED, and so is each of its check
// copies (the question with one input changed).
#include <optional>
#include <set>
#include <string>

#include "renal_fluids_support.h"

namespace {

using namespace renal_fluids_test;

const std::set<std::string> kCapabilities = {
    "hp_renal_clearance",         "hp_creatinine_clearance_timed", "hp_filtration_fraction",
    "hp_pah_renal_flow",          "hp_free_water_clearance",       "hp_tubular_handling",
    "hp_glucose_titration",       "hp_fractional_excretion",       "hp_plasma_osmolality",
    "hp_cockcroft_gault",         "hp_egfr_ckd_epi_2021",          "hp_egfr_ckd_epi_2021_cys",
    "hp_body_fluid_compartments", "hp_watson_total_body_water",    "hp_fluid_shift",
    "hp_solution_osmolarity",     "hp_osmotic_pressure",           "hp_gibbs_donnan",
};

TEST(RenalFluidsForms, EverySolvedQuestionAndItsChecksAreSolved) {
  QuestionTally tally;
  expect_documented_questions_solved(kCapabilities, &tally);
  // Each capability documents at least its two templates, with check copies.
  for (const auto& [key, n] : tally.questions) EXPECT_GE(n, 2) << key;
  EXPECT_GT(tally.copies, 0);
}

// Each capability is a native procedure of the pack with a dispatch entry.
TEST(RenalFluidsForms, EveryCapabilityIsDispatched) {
  const qo::Pack& pack = hp::model_pack();
  for (const std::string& key : kCapabilities) {
    const qo::PackProcedure* proc = qo::find_procedure(pack.procedures, key);
    ASSERT_NE(proc, nullptr) << key;
    EXPECT_TRUE(proc->native) << key;
    std::optional<hp::Capability> cap = hp::find_capability(key);
    ASSERT_TRUE(cap.has_value()) << key;
    // The dispatch line names the declared inputs in the pack's order.
    ASSERT_EQ(cap->inputs.size(), proc->inputs.size()) << key;
    for (std::size_t i = 0; i < proc->inputs.size(); ++i) EXPECT_EQ(cap->inputs[i], proc->inputs[i].symbol) << key;
  }
}

}  // namespace
