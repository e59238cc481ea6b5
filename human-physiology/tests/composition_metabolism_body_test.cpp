// Body composition: body mass index, body surface area, Boer lean body mass,
// fat from body density, hydrostatic weighing.
#include <cmath>
#include <limits>

#include "procedure_test_support.h"

namespace {

using namespace procedure_test;

// The worked examples (SI values, no unit), the documented questions and the
// boundaries the procedures accept.
const SolvedCase kSolved[] = {
    {"hp_bmi", "example", {{"weight", "70"}, {"height", "1.75"}}, {{"BMI", 22.8571428571, 22.8571}}},
    {"hp_bmi", "question 1", {{"weight", "70 kg"}, {"height", "175 cm"}}, {{"BMI", 22.8571428571, 22.8571}}},
    {"hp_bmi", "question 2", {{"weight", "95 kg"}, {"height", "182 cm"}}, {{"BMI", 28.6801110977, 28.6801}}},
    {"hp_body_surface_area", "example", {{"weight", "70"}, {"height", "1.75"}}, {{"BSA_DuBois", 1.84814301812, 1.84814}, {"BSA_Mosteller", 1.84466196843, 1.84466}, {"BSA_Haycock", 1.84677634904, 1.84678}, {"BSA_GehanGeorge", 1.85385329752, 1.85385}}},
    {"hp_body_surface_area", "question 1", {{"weight", "70 kg"}, {"height", "175 cm"}}, {{"BSA_DuBois", 1.84814301812, 1.84814}, {"BSA_Mosteller", 1.84466196843, 1.84466}, {"BSA_Haycock", 1.84677634904, 1.84678}, {"BSA_GehanGeorge", 1.85385329752, 1.85385}}},
    {"hp_body_surface_area", "question 2", {{"weight", "55 kg"}, {"height", "160 cm"}}, {{"BSA_DuBois", 1.56317447234, 1.56317}, {"BSA_Mosteller", 1.56347191994, 1.56347}, {"BSA_Haycock", 1.56552681641, 1.56553}, {"BSA_GehanGeorge", 1.57667221987, 1.57667}}},
    {"hp_lean_body_mass_boer", "example", {{"weight", "70"}, {"height", "1.75"}, {"sex", "male"}}, {{"LBM", 56.015, 56.015}, {"fat_mass", 13.985, 13.985}}},
    {"hp_lean_body_mass_boer", "question 1", {{"weight", "70 kg"}, {"height", "175 cm"}, {"sex", "male"}}, {{"LBM", 56.015, 56.015}, {"fat_mass", 13.985, 13.985}}},
    {"hp_lean_body_mass_boer", "question 2", {{"weight", "60 kg"}, {"height", "165 cm"}, {"sex", "female"}}, {{"LBM", 44.865, 44.865}, {"fat_mass", 15.135, 15.135}}},
    {"hp_body_fat_from_density", "example", {{"density", "1050.0000000000002"}}, {{"fat_Siri", 21.4285714286, 21.4286}, {"fat_Brozek", 21.0380952381, 21.0381}}},
    {"hp_body_fat_from_density", "question 1", {{"density", "1.05 g/mL"}}, {{"fat_Siri", 21.4285714286, 21.4286}, {"fat_Brozek", 21.0380952381, 21.0381}}},
    {"hp_body_fat_from_density", "question 2", {{"density", "1.07 g/mL"}}, {{"fat_Siri", 12.6168224299, 12.6168}, {"fat_Brozek", 12.9028037383, 12.9028}}},
    {"hp_hydrostatic_weighing", "example", {{"mass_air", "70"}, {"mass_water", "3"}, {"water_density", "995.7000000000002"}, {"RV", "0.0012"}}, {{"volume", 65.98934418, 65.9893}, {"density", 1.06077732503, 1.06078}, {"fat_Siri", 16.6389338441, 16.6389}}},
    {"hp_hydrostatic_weighing", "question 1", {{"mass_air", "70 kg"}, {"mass_water", "3 kg"}, {"water_density", "0.9957 g/mL"}, {"RV", "1.2 L"}}, {{"volume", 65.98934418, 65.9893}, {"density", 1.06077732503, 1.06078}, {"fat_Siri", 16.6389338441, 16.6389}}},
    {"hp_hydrostatic_weighing", "question 2", {{"mass_air", "80 kg"}, {"mass_water", "3.5 kg"}, {"water_density", "0.997 g/mL"}, {"RV", "1.5 L"}}, {{"volume", 75.1301905717, 75.1302}, {"density", 1.064818276, 1.06482}, {"fat_Siri", 14.8680541625, 14.8681}}},
    {"hp_hydrostatic_weighing", "water density 1.0", {{"mass_air", "70 kg"}, {"mass_water", "3 kg"}, {"water_density", "1 g/mL"}, {"RV", "1.2 L"}}, {{"volume", 65.7, kNotQuoted}, {"density", 1.06544901065, kNotQuoted}, {"fat_Siri", 14.5928571429, kNotQuoted}}},
    {"hp_hydrostatic_weighing", "negative underwater mass, no GI gas", {{"mass_air", "70 kg"}, {"mass_water", "-0.5 kg"}, {"water_density", "0.9957 g/mL"}, {"RV", "1.2 L"}, {"GI", "0 L"}}, {{"volume", 69.6044591745, kNotQuoted}, {"density", 1.00568269376, kNotQuoted}, {"fat_Siri", 42.202961305, kNotQuoted}}},
    {"hp_hydrostatic_weighing", "GI gas given", {{"mass_air", "70 kg"}, {"mass_water", "3 kg"}, {"water_density", "0.9957 g/mL"}, {"RV", "1.2 L"}, {"GI", "0.2 L"}}, {{"volume", 65.88934418, kNotQuoted}, {"density", 1.06238726263, kNotQuoted}, {"fat_Siri", 15.931790987, kNotQuoted}}},
};

// Weight −70 with height 0 names the weight, so weight is checked first. Boer refuses a man of 30
// kg and 200 cm because 0.407·30 + 0.267·200 − 19.2 = 46.41 kg exceeds his weight. It refuses a
// woman of 30 kg and 60 cm because 0.252·30 + 0.473·60 − 48.3 = −12.36 kg. Both density bounds,
// 0.9 and 1.2 g/mL, are refused. Water density 1.0 is solved but 0.95 and 1.001 are not, and equal
// masses are refused.
const RefusedCase kRefused[] = {
    {"hp_bmi", {{"weight", "70 kg"}, {"height", "0 cm"}}, "height must be positive"},
    {"hp_bmi", {{"weight", "-70 kg"}, {"height", "0 cm"}}, "weight must be positive"},
    {"hp_body_surface_area", {{"weight", "0 kg"}, {"height", "175 cm"}}, "weight must be positive"},
    {"hp_body_surface_area", {{"weight", "70 kg"}, {"height", "-1 cm"}}, "height must be positive"},
    {"hp_lean_body_mass_boer", {{"weight", "0 kg"}, {"height", "175 cm"}, {"sex", "male"}}, "weight must be positive"},
    {"hp_lean_body_mass_boer", {{"weight", "30 kg"}, {"height", "200 cm"}, {"sex", "male"}},
     "the formula gives no valid lean mass for these values"},
    {"hp_lean_body_mass_boer", {{"weight", "30 kg"}, {"height", "60 cm"}, {"sex", "female"}},
     "the formula gives no valid lean mass for these values"},
    {"hp_body_fat_from_density", {{"density", "2 g/mL"}}, "body density must be between 0.9 and 1.2 g/mL"},
    {"hp_body_fat_from_density", {{"density", "0.9 g/mL"}}, "body density must be between 0.9 and 1.2 g/mL"},
    {"hp_body_fat_from_density", {{"density", "1.2 g/mL"}}, "body density must be between 0.9 and 1.2 g/mL"},
    {"hp_body_fat_from_density", {{"density", "-1 g/mL"}}, "body density must be between 0.9 and 1.2 g/mL"},
    {"hp_hydrostatic_weighing", {{"mass_air", "70 kg"}, {"mass_water", "80 kg"}, {"water_density", "0.9957 g/mL"}, {"RV", "1.2 L"}},
     "underwater mass below the mass in air; water density 0.95-1.0 g/mL"},
    {"hp_hydrostatic_weighing", {{"mass_air", "70 kg"}, {"mass_water", "70 kg"}, {"water_density", "0.9957 g/mL"}, {"RV", "1.2 L"}},
     "underwater mass below the mass in air; water density 0.95-1.0 g/mL"},
    {"hp_hydrostatic_weighing", {{"mass_air", "70 kg"}, {"mass_water", "3 kg"}, {"water_density", "0.95 g/mL"}, {"RV", "1.2 L"}},
     "underwater mass below the mass in air; water density 0.95-1.0 g/mL"},
    {"hp_hydrostatic_weighing", {{"mass_air", "70 kg"}, {"mass_water", "3 kg"}, {"water_density", "1.001 g/mL"}, {"RV", "1.2 L"}},
     "underwater mass below the mass in air; water density 0.95-1.0 g/mL"},
    {"hp_hydrostatic_weighing", {{"mass_air", "70 kg"}, {"mass_water", "3 kg"}, {"water_density", "0.9957 g/mL"}, {"RV", "70 L"}},
     "the computed body volume is not positive"},
    {"hp_hydrostatic_weighing", {{"mass_air", "70 kg"}, {"mass_water", "3 kg"}, {"water_density", "0.9957 g/mL"}, {"RV", "10 L"}},
     "the computed density is outside 0.9-1.2 g/mL"},
    {"hp_hydrostatic_weighing", {{"mass_air", "0 kg"}, {"mass_water", "3 kg"}, {"water_density", "0.9957 g/mL"}, {"RV", "1.2 L"}},
     "mass_air must be positive"},
    {"hp_hydrostatic_weighing", {{"mass_air", "70 kg"}, {"mass_water", "3 kg"}, {"water_density", "0 g/mL"}, {"RV", "1.2 L"}},
     "water_density must be positive"},
    {"hp_hydrostatic_weighing", {{"mass_air", "70 kg"}, {"mass_water", "3 kg"}, {"water_density", "0.9957 g/mL"}, {"RV", "-1 L"}},
     "RV must be zero or positive"},
    {"hp_hydrostatic_weighing",
     {{"mass_air", "70 kg"}, {"mass_water", "3 kg"}, {"water_density", "0.9957 g/mL"}, {"RV", "1.2 L"}, {"GI", "-0.1 L"}},
     "GI must be zero or positive"},
    // The validators run before the relation between the masses is tested.
    {"hp_hydrostatic_weighing",
     {{"mass_air", "70 kg"}, {"mass_water", "80 kg"}, {"water_density", "0.9957 g/mL"}, {"RV", "1.2 L"}, {"GI", "-0.1 L"}},
     "GI must be zero or positive"},
};

HP_SOLVED_AND_REFUSED_SUITES(BodyComposition, BodyComposition);

// Values that the engine's own checks never let through, handed to the adapters
// directly; the first failing check decides the message.
TEST(BodyCompositionDirect, FirstFailingCheckDecidesTheMessage) {
  // NaN and infinity reach the adapters only as Floats, and each row expects the finite-number
  // message for whichever input carries them.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Each row carries its own keyword arguments, so different procedures and argument sets share
  // one loop. The what field labels a failure.
  struct Row {
    const char* what;
    const char* key;
    std::vector<qo::PyPair> kwargs;
    const char* message;
  };
  // The text "70" is refused like NaN, so a numeric string is not taken as a number. "Male" is
  // refused because the sex words must match exactly. A zero weight outranks an unknown sex in
  // Boer.
  const Row rows[] = {
      {"NaN weight", "hp_bmi", {arg("weight", num(nan)), arg("height", num(1.75))}, "weight must be a finite number"},
      {"infinite height", "hp_body_surface_area", {arg("weight", num(70.0)), arg("height", num(inf))},
       "height must be a finite number"},
      {"a text weight", "hp_bmi", {arg("weight", text("70")), arg("height", num(1.75))}, "weight must be a finite number"},
      {"another sex", "hp_lean_body_mass_boer",
       {arg("weight", num(70.0)), arg("height", num(1.75)), arg("sex", text("Male"))}, "sex must be female or male"},
      {"weight before sex", "hp_lean_body_mass_boer",
       {arg("weight", num(0.0)), arg("height", num(1.75)), arg("sex", text("other"))}, "weight must be positive"},
      {"infinite density", "hp_body_fat_from_density", {arg("density", num(inf))}, "density must be a finite number"},
      {"NaN underwater mass", "hp_hydrostatic_weighing",
       {arg("mass_air", num(70.0)), arg("mass_water", num(nan)), arg("water_density", num(995.7)), arg("RV", num(0.0012))},
       "mass_water must be a finite number"},
  };
  // The row label is streamed so that a failure names its case, not just the two messages.
  for (const Row& row : rows) EXPECT_EQ(value_error_of(call(row.key, row.kwargs)), row.message) << row.what;
}

// Without GI the customary 0.1 L of gastrointestinal gas is taken, in litres
// after the unit table: the same as giving 0.1 L.
TEST(BodyCompositionDirect, AbsentGastrointestinalGasIsTheCustomaryTenthOfALitre) {
  // The volume matches (mass_air − mass_water)/water_density − RV − GI in litres: 67/0.9957 =
  // 67.2893 L, less 1.2 L and 0.1 L, gives 65.9893 L. Density is then 70/65.9893 = 1.06078 g/mL.
  // In the refused table, RV 70 L drives this volume below zero, and RV 10 L leaves 57.19 L and a
  // density of 1.224, above 1.2.
  std::vector<qo::PyPair> base = {arg("mass_air", num(70.0)), arg("mass_water", num(3.0)),
                                  arg("water_density", num(995.7000000000002)), arg("RV", num(0.0012))};
  // The second call reuses the same list with GI appended, so the two calls differ only in that
  // argument.
  const qo::PyResult without = call("hp_hydrostatic_weighing", base);
  // 0.0001 m³ is 0.1 L. The adapter takes SI units, so RV 0.0012 stands for 1.2 L and 995.7 kg/m³
  // for 0.9957 g/mL.
  base.push_back(arg("GI", num(0.0001)));
  const qo::PyResult with = call("hp_hydrostatic_weighing", base);
  // The test ends here if either call is refused, before the volumes are compared.
  ASSERT_TRUE(without.ok() && with.ok());
  // Exact equality requires the default to go through the same arithmetic as an explicit 0.1 L,
  // not merely agree after rounding.
  EXPECT_EQ(item(without, "volume"), item(with, "volume"));
  // The volume also matches the question-1 row of the table to twelve digits.
  EXPECT_EQ(twelve_digits(item(without, "volume")), "65.98934418");
}

// A height whose square underflows cannot be divided by: reported as inputs
// outside the computable range, never as a solved answer.
TEST(BodyCompositionDirect, UnderflowingHeightIsNotSolved) {
  // 1e-170 cm is 1e-172 m. That is positive and finite, so it passes the height checks, but its
  // square, 1e-344, is below the smallest positive double (about 4.9e-324) and becomes 0.
  const qo::Answer a = compute("hp_bmi", {{"weight", "70 kg"}, {"height", "1e-170 cm"}});
  // The outcome is the same kind as a failed validator.
  EXPECT_EQ(a.outcome, "INVALID_INPUT");
  // The message is the procedure's display name, hp::kOutsideRange and a full stop; it names no
  // input.
  EXPECT_EQ(a.message, "Body mass index: " + std::string(hp::kOutsideRange) + ".");
}

}  // namespace
