// Every documented question of the body-composition, metabolism and
// nerve-muscle capabilities that should be solved is solved from its form's
// inputs, and so is each of its check copies.
#include "procedure_test_support.h"

namespace {

using namespace procedure_test;

TEST(CompositionMetabolismForms, EverySolvedQuestionAndEachCheckCopyIsSolved) {
  expect_documented_questions_solved({"hp_bmi", "hp_body_surface_area", "hp_lean_body_mass_boer",
                                      "hp_body_fat_from_density", "hp_hydrostatic_weighing", "hp_bmr_harris_benedict",
                                      "hp_bmr_katch_mcardle", "hp_bmr_mifflin_st_jeor", "hp_met_energy",
                                      "hp_weir_energy_expenditure", "hp_atwater_energy", "hp_heart_rate_reserve",
                                      "hp_elimination_half_life"});
}

}  // namespace
