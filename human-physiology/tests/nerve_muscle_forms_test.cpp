// Every documented question of the nerve-muscle capabilities that should be
// solved is solved from its form's inputs, and so is each of its check copies.
#include "procedure_test_support.h"

namespace {

using namespace procedure_test;

TEST(NerveMuscleForms, EverySolvedQuestionAndEachCheckCopyIsSolved) {
  expect_documented_questions_solved({"hp_nernst_potential", "hp_ghk_voltage", "hp_chord_conductance",
                                      "hp_ionic_current", "hp_membrane_charge", "hp_membrane_time_constant",
                                      "hp_length_constant", "hp_conduction_velocity_scaling",
                                      "hp_nerve_conduction_velocity", "hp_strength_duration",
                                      "hp_hill_force_velocity", "hp_muscle_max_power"});
}

}  // namespace
