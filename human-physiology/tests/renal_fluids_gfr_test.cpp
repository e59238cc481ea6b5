// GFR estimation: Cockcroft-Gault and the two CKD-EPI 2021 equations.
#include "renal_fluids_support.h"

namespace {

using namespace renal_fluids_test;
using qo::TypedInput;

TEST(GfrEstimation, WorkedExamplesAndTemplates) {
  const SolvedCase cases[] = {
      {"hp_cockcroft_gault", R"({"age": "60", "weight": "72", "Scr": "1", "sex": "male"})", {{"CrCl", 80.0, 80.0}}},
      {"hp_cockcroft_gault", R"({"age": 70, "weight": "60 kg", "Scr": 1.2, "sex": "female"})",
       {{"CrCl", 41.3194444444, 41.3194}}},
      {"hp_egfr_ckd_epi_2021", R"({"Scr": "1", "age": "50", "sex": "male"})", {{"eGFR", 91.6914786098, 91.6915}}},
      {"hp_egfr_ckd_epi_2021", R"({"Scr": 0.8, "age": 65, "sex": "female"})", {{"eGFR", 81.717115291, 81.7171}}},
      {"hp_egfr_ckd_epi_2021", R"({"Scr": 0.6, "age": 30, "sex": "female"})", {{"eGFR", 123.757864122, 123.758}}},
      {"hp_egfr_ckd_epi_2021_cys", R"({"Scr": "1", "Scys": "0.001", "age": "50", "sex": "male"})",
       {{"eGFR", 88.1439905436, 88.1440}}},
      {"hp_egfr_ckd_epi_2021_cys", R"({"Scr": 0.8, "Scys": "0.9 mg/L", "age": 65, "sex": "female"})",
       {{"eGFR", 85.5671132147, 85.5671}}},
  };
  for (const SolvedCase& c : cases) expect_solved(c);
}

// Cockcroft-Gault accepts 18 and 139.5 (140 − 139.5 = 0.5) but refuses 140 and 17.5; CKD-EPI
// accepts 18 through 120 and refuses 120.5.
TEST(GfrEstimation, AgeBoundsAndKinks) {
  // The two Scys = 0.8 cases differ only in Scr: raising it from kappa 0.9 to 1 lowers eGFR from
  // 111.04 to 104.85.
  const SolvedCase cases[] = {
      {"hp_cockcroft_gault", R"({"age": 18, "weight": "72 kg", "Scr": 1, "sex": "male"})", {{"CrCl", 122.0}}},
      // A fractional age is used as it is; the upper bound is excluded.
      {"hp_cockcroft_gault", R"({"age": 139.5, "weight": "72 kg", "Scr": 1, "sex": "male"})", {{"CrCl", 0.5}}},
      // At Scr = kappa both the min and the max are 1: only the age and sex factors remain.
      {"hp_egfr_ckd_epi_2021", R"({"Scr": 0.9, "age": 18, "sex": "male"})", {{"eGFR", 126.960962961, 126.961}}},
      {"hp_egfr_ckd_epi_2021", R"({"Scr": 0.7, "age": 120, "sex": "female"})", {{"eGFR", 68.131499286, 68.1315}}},
      {"hp_egfr_ckd_epi_2021", R"({"Scr": 1, "age": 120, "sex": "male"})", {{"eGFR", 59.3278274269}}},
      // Scys = 0.8 mg/L makes both cystatin factors 1.
      {"hp_egfr_ckd_epi_2021_cys", R"({"Scr": 1, "Scys": "0.8 mg/L", "age": 50, "sex": "male"})",
       {{"eGFR", 104.854892313}}},
      {"hp_egfr_ckd_epi_2021_cys", R"({"Scr": 0.9, "Scys": "0.8 mg/L", "age": 50, "sex": "male"})",
       {{"eGFR", 111.040337576}}},
  };
  for (const SolvedCase& c : cases) expect_solved(c);
}

// 60.5 years gives 79.5 × 72 / 72 = 79.5 and 79.5 × 0.85 = 67.575; both are compared exactly, not
// within a tolerance.
TEST(GfrEstimation, CockcroftGaultFemaleIsTheMaleValueTimesPointEightyFive) {
  qo::Answer male = compute("hp_cockcroft_gault", R"({"age": 60.5, "weight": "72 kg", "Scr": 1, "sex": "male"})");
  qo::Answer female = compute("hp_cockcroft_gault", R"({"age": 60.5, "weight": "72 kg", "Scr": 1, "sex": "female"})");
  ASSERT_EQ(male.outcome, "SOLVED");
  ASSERT_EQ(female.outcome, "SOLVED");
  EXPECT_EQ(output_of(male, "CrCl"), 79.5);
  EXPECT_EQ(output_of(female, "CrCl"), 67.575);
}

// The pairs of bad inputs show the order: weight before Scr, Scr before age, and Scr before Scys.
TEST(GfrEstimation, RefusedInputs) {
  // Female 17.5 is refused like male 140, so the same age bounds hold for both sexes.
  const InvalidCase cases[] = {
      {"hp_cockcroft_gault", R"({"age": 60, "weight": "72 kg", "Scr": 0, "sex": "male"})", "Scr must be positive"},
      {"hp_cockcroft_gault", R"({"age": 60, "weight": "0 kg", "Scr": 0, "sex": "male"})", "weight must be positive"},
      {"hp_cockcroft_gault", R"({"age": 140, "weight": "72 kg", "Scr": 1, "sex": "male"})",
       "age must be at least 18 and below 140"},
      {"hp_cockcroft_gault", R"({"age": 17.5, "weight": "72 kg", "Scr": 1, "sex": "female"})",
       "age must be at least 18 and below 140"},
      {"hp_egfr_ckd_epi_2021", R"({"Scr": 1, "age": 10, "sex": "male"})", "the CKD-EPI equation applies to ages 18 to 120"},
      {"hp_egfr_ckd_epi_2021", R"({"Scr": 1, "age": 120.5, "sex": "female"})",
       "the CKD-EPI equation applies to ages 18 to 120"},
      {"hp_egfr_ckd_epi_2021", R"({"Scr": 0, "age": 10, "sex": "male"})", "Scr must be positive"},
      {"hp_egfr_ckd_epi_2021_cys", R"({"Scr": 1, "Scys": "0 mg/L", "age": 50, "sex": "male"})", "Scys must be positive"},
      {"hp_egfr_ckd_epi_2021_cys", R"({"Scr": -1, "Scys": "0 mg/L", "age": 50, "sex": "male"})", "Scr must be positive"},
      {"hp_egfr_ckd_epi_2021_cys", R"({"Scr": 1, "Scys": "1 mg/L", "age": 17, "sex": "female"})",
       "the CKD-EPI equation applies to ages 18 to 120"},
  };
  for (const InvalidCase& c : cases) expect_invalid(c);
}

// A sex that reaches the procedure unchecked is refused after the numeric
// checks and before the age range.
TEST(GfrEstimation, SexIsCheckedBetweenTheNumbersAndTheAge) {
  EXPECT_EQ(rejection_of("hp_cockcroft_gault", {{"age", TypedInput::number(10)},
                                                {"weight", TypedInput::number(72)},
                                                {"Scr", TypedInput::number(1)},
                                                {"sex", TypedInput::text("other")}}),
            "sex must be female or male");
  EXPECT_EQ(rejection_of("hp_cockcroft_gault", {{"age", TypedInput::number(10)},
                                                {"weight", TypedInput::number(72)},
                                                {"Scr", TypedInput::number(0)},
                                                {"sex", TypedInput::text("other")}}),
            "Scr must be positive");
  // CKD-EPI also checks sex before age: age 10 is out of range in each of these calls.
  EXPECT_EQ(rejection_of("hp_egfr_ckd_epi_2021",
                         {{"Scr", TypedInput::number(1)}, {"age", TypedInput::number(10)}, {"sex", TypedInput::text("")}}),
            "sex must be female or male");
  // The sex text must match exactly, since "Female" with a capital is refused like "other".
  EXPECT_EQ(rejection_of("hp_egfr_ckd_epi_2021_cys", {{"Scr", TypedInput::number(1)},
                                                      {"Scys", TypedInput::number(0.001)},
                                                      {"age", TypedInput::number(10)},
                                                      {"sex", TypedInput::text("Female")}}),
            "sex must be female or male");
  // A NaN age is refused as not finite before the sex is looked at, so finiteness is checked with
  // the numbers rather than with the age range.
  EXPECT_EQ(rejection_of("hp_egfr_ckd_epi_2021_cys", {{"Scr", TypedInput::number(1)},
                                                      {"Scys", TypedInput::number(0.001)},
                                                      {"age", TypedInput::number(NAN)},
                                                      {"sex", TypedInput::text("Female")}}),
            "age must be a finite number");
}

// The positional capability gets no call when one of its inputs is absent.
TEST(GfrEstimation, PositionalCapabilityWithAnInputMissingGivesNoOutcome) {
  EXPECT_EQ(rejection_of("hp_egfr_ckd_epi_2021", {{"Scr", TypedInput::number(1)}, {"age", TypedInput::number(50)}}),
            "<none>");
  // The trailing space is part of the listing format of outputs_of.
  EXPECT_EQ(outputs_of("hp_egfr_ckd_epi_2021",
                       {{"Scr", TypedInput::number(1)}, {"age", TypedInput::number(50)}, {"sex", TypedInput::text("male")}}),
            "eGFR=91.6914786098 ");
}

}  // namespace
