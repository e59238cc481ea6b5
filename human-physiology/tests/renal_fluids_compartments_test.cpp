// Body fluid compartments and osmolarity: the 60-40-20 split, Watson total
// body water, the two-compartment fluid shift, solution osmolarity and
// osmotic pressure.
#include "renal_fluids_support.h"

namespace {

using namespace renal_fluids_test;
using qo::TypedInput;

// Compartments split TBW = weight × fraction (0.6 when TBW_fraction is absent, as 42 / 70 shows)
// into ICF 2/3 and ECF 1/3, and then the ECF into ISF 3/4 and plasma 1/4: 70 × 0.6 = 42, then 28,
// 14, 10.5 and 3.5.
TEST(BodyFluids, WorkedExamplesAndTemplates) {
  // The fluid shift keeps the total osmoles: (42 × 290 + 1 × 600) / 43 = 297.209. The ICF keeps
  // its 28 × 290 = 8120 osmoles, so ICF = 8120 / 297.209 = 27.32 and the ECF takes the rest of 43
  // L. For solutions, 9 g/L over 58.44 g/mol is 154.004 mmol/L, doubled by i = 2. Osmotic pressure
  // is osm × R × T, which matches 310.15 K when T is absent.
  const SolvedCase cases[] = {
      {"hp_body_fluid_compartments", R"({"weight": "70"})",
       {{"TBW", 42.0, 42.0}, {"ICF", 28.0, 28.0}, {"ECF", 14.0, 14.0}, {"ISF", 10.5, 10.5}, {"plasma", 3.5, 3.5}}},
      {"hp_body_fluid_compartments", R"({"weight": "60 kg", "TBW_fraction": 0.5})",
       {{"TBW", 30.0, 30.0}, {"ICF", 20.0, 20.0}, {"ECF", 10.0, 10.0}, {"ISF", 7.5, 7.5}, {"plasma", 2.5, 2.5}}},
      {"hp_watson_total_body_water", R"({"age": "40", "height": "1.75", "weight": "70", "sex": "male"})",
       {{"TBW", 40.9696, 40.9696}}},
      {"hp_watson_total_body_water", R"({"age": 40, "height": "165 cm", "weight": "60 kg", "sex": "female"})",
       {{"TBW", 30.3375, 30.3375}}},
      {"hp_fluid_shift", R"({"TBW": "0.042", "Posm": "290", "V_added": "0.002", "C_added": "0"})",
       {{"osm_final", 276.818181818, 276.818}, {"ICF", 29.3333333333, 29.3333}, {"ECF", 14.6666666667, 14.6667}}},
      {"hp_fluid_shift", R"({"TBW": "42 L", "Posm": 290, "V_added": "1 L", "C_added": 600})",
       {{"osm_final", 297.209302326, 297.209}, {"ICF", 27.3208137715, 27.3208}, {"ECF", 15.6791862285, 15.6792}}},
      {"hp_solution_osmolarity", R"({"conc": "9", "molar_mass": "0.05844", "i": "2"})",
       {{"molarity", 154.004106776, 154.004}, {"osmolarity", 308.008213552, 308.008}}},
      {"hp_solution_osmolarity", R"({"conc": "50 g/L", "molar_mass": "180.156 g/mol", "i": 1})",
       {{"molarity", 277.537245498, 277.537}, {"osmolarity", 277.537245498, 277.537}}},
      {"hp_osmotic_pressure", R"({"osm": "300"})",
       {{"pi", 773619.174292, 773619.0}, {"pi_mmHg", 5802.62016974, 5802.62}, {"pi_atm", 7.63502762686, 7.63503}}},
      {"hp_osmotic_pressure", R"({"osm": 10, "T": "25 degC"})",
       {{"pi", 24789.5702956, 24789.6}, {"pi_mmHg", 185.937041604, 185.937}, {"pi_atm", 0.244654036966, 0.244654}}},
  };
  for (const SolvedCase& c : cases) expect_solved(c);
}

// Age changes only the male result: 43.06312 at 18 against 40.9696 at 40 is 0.09516 L per year.
// The female value stays 30.3375 at both 40 and 90.
TEST(BodyFluids, BoundaryValuesThatAreAccepted) {
  // TBW_fraction 1 is the top of its range, while 0 and 1.01 are refused. phi 0.93 scales 308.008
  // to 286.448, osm 0 gives zero pressure, and 99.9 degC is accepted though 100 degC is not.
  const SolvedCase cases[] = {
      // All of the weight is water.
      {"hp_body_fluid_compartments", R"({"weight": "70 kg", "TBW_fraction": 1})",
       {{"TBW", 70.0}, {"ICF", 46.6666666667}, {"ECF", 23.3333333333}, {"ISF", 17.5}, {"plasma", 5.83333333333}}},
      {"hp_watson_total_body_water", R"({"age": 18, "height": "175 cm", "weight": "70 kg", "sex": "male"})",
       {{"TBW", 43.06312}}},
      // Age enters only the male equation.
      {"hp_watson_total_body_water", R"({"age": 90, "height": "165 cm", "weight": "60 kg", "sex": "female"})",
       {{"TBW", 30.3375}}},
      // An isotonic addition stays in the ECF.
      {"hp_fluid_shift", R"({"TBW": "42 L", "Posm": 290, "V_added": "1 L", "C_added": 290})",
       {{"osm_final", 290.0}, {"ICF", 28.0}, {"ECF", 15.0}}},
      {"hp_solution_osmolarity", R"({"conc": "9 g/L", "molar_mass": "58.44 g/mol", "i": 2, "phi": 0.93})",
       {{"molarity", 154.004106776}, {"osmolarity", 286.447638604, 286.448}}},
      {"hp_osmotic_pressure", R"({"osm": 0})", {{"pi", 0.0}, {"pi_mmHg", 0.0}, {"pi_atm", 0.0}}},
      {"hp_osmotic_pressure", R"({"osm": 300, "T": "99.9 degC"})",
       {{"pi", 930513.083893}, {"pi_mmHg", 6979.4211005}, {"pi_atm", 9.18345012478}}},
  };
  for (const SolvedCase& c : cases) expect_solved(c);
}

// The pairs show that height is checked before the adult age and Posm before V_added; for
// temperature, -20 and 100 degC themselves are both refused.
TEST(BodyFluids, RefusedInputs) {
  // ICF_fraction must lie strictly between 0 and 1, while C_added may be 0 and only a negative
  // value is refused.
  const InvalidCase cases[] = {
      {"hp_body_fluid_compartments", R"({"weight": "0 kg"})", "weight must be positive"},
      {"hp_body_fluid_compartments", R"({"weight": "70 kg", "TBW_fraction": 0})",
       "TBW_fraction must be a fraction between 0 and 1"},
      {"hp_body_fluid_compartments", R"({"weight": "70 kg", "TBW_fraction": 1.01})",
       "TBW_fraction must be a fraction between 0 and 1"},
      {"hp_watson_total_body_water", R"({"age": 10, "height": "140 cm", "weight": "35 kg", "sex": "male"})",
       "the Watson equations are for adults"},
      {"hp_watson_total_body_water", R"({"age": 17.9, "height": "140 cm", "weight": "35 kg", "sex": "female"})",
       "the Watson equations are for adults"},
      {"hp_watson_total_body_water", R"({"age": 10, "height": "0 cm", "weight": "35 kg", "sex": "male"})",
       "height must be positive"},
      {"hp_fluid_shift", R"({"TBW": "42 L", "Posm": 290, "V_added": "0 L", "C_added": 0})", "V_added must be positive"},
      {"hp_fluid_shift", R"({"TBW": "42 L", "Posm": 290, "V_added": "1 L", "C_added": -1})",
       "C_added must be zero or positive"},
      {"hp_fluid_shift", R"({"TBW": "42 L", "Posm": 0, "V_added": "0 L", "C_added": 0})", "Posm must be positive"},
      {"hp_fluid_shift", R"({"TBW": "42 L", "Posm": 290, "V_added": "1 L", "C_added": 0, "ICF_fraction": 1})",
       "ICF_fraction must be a fraction between 0 and 1"},
      {"hp_fluid_shift", R"({"TBW": "42 L", "Posm": 290, "V_added": "1 L", "C_added": 0, "ICF_fraction": 0})",
       "ICF_fraction must be a fraction between 0 and 1"},
      {"hp_solution_osmolarity", R"({"conc": "9 g/L", "molar_mass": "0 g/mol", "i": 2})", "molar_mass must be positive"},
      {"hp_solution_osmolarity", R"({"conc": "9 g/L", "molar_mass": "58.44 g/mol", "i": 2, "phi": 0})",
       "phi must be positive"},
      {"hp_osmotic_pressure", R"({"osm": -5})", "osm must be zero or positive"},
      {"hp_osmotic_pressure", R"({"osm": 300, "T": "-20 degC"})", "temperature must be between -20 and 100 degC"},
      {"hp_osmotic_pressure", R"({"osm": 300, "T": "100 degC"})", "temperature must be between -20 and 100 degC"},
  };
  for (const InvalidCase& c : cases) expect_invalid(c);
}

// The particle count as the procedure receives it: a whole number from 1 to
// 6; a whole Float counts as that Int.
TEST(BodyFluids, ParticleCountMustBeAWholeNumberFromOneToSix) {
  // Inputs are built as TypedInput values rather than JSON text, so the integer, float, text and
  // boolean kinds reach the procedure as they are.
  auto with_i = [](TypedInput i) {
    return outputs_of("hp_solution_osmolarity",
                      {{"conc", TypedInput::number(9)}, {"molar_mass", TypedInput::number(0.05844)}, {"i", std::move(i)}});
  };
  // with_i's result is compared against both the name=value listing (each pair followed by a
  // space) and this refusal text, so one string carries either outcome.
  const std::string refused = "i must be a whole number of particles from 1 to 6";
  EXPECT_EQ(with_i(TypedInput::integer(2)), "molarity=154.004106776 osmolarity=308.008213552 ");
  EXPECT_EQ(with_i(TypedInput::number(2.0)), "molarity=154.004106776 osmolarity=308.008213552 ");
  // i = 6 is the top of the range and multiplies the molarity: 154.004106776 × 6 = 924.024640657.
  EXPECT_EQ(with_i(TypedInput::integer(6)), "molarity=154.004106776 osmolarity=924.024640657 ");
  EXPECT_EQ(with_i(TypedInput::integer(0)), refused);
  EXPECT_EQ(with_i(TypedInput::integer(7)), refused);
  EXPECT_EQ(with_i(TypedInput::integer(-2)), refused);
  // Non-whole, infinite and NaN floats, a numeric string and a boolean all get the same message as
  // an out-of-range integer.
  EXPECT_EQ(with_i(TypedInput::number(2.5)), refused);
  EXPECT_EQ(with_i(TypedInput::number(INFINITY)), refused);
  EXPECT_EQ(with_i(TypedInput::number(NAN)), refused);
  EXPECT_EQ(with_i(TypedInput::text("2")), refused);
  EXPECT_EQ(with_i(TypedInput::boolean(true)), refused);
}

// The particle count is checked after conc and molar_mass and before phi.
TEST(BodyFluids, ParticleCountIsCheckedBetweenTheMassesAndPhi) {
  // molar_mass 0 is reported although i = 9 is also out of range, so the masses are checked first.
  EXPECT_EQ(rejection_of("hp_solution_osmolarity", {{"conc", TypedInput::number(9)},
                                                    {"molar_mass", TypedInput::number(0)},
                                                    {"i", TypedInput::integer(9)}}),
            "molar_mass must be positive");
  // Here i = 9 and phi = 0 are both bad, and the particle message wins.
  EXPECT_EQ(rejection_of("hp_solution_osmolarity", {{"conc", TypedInput::number(9)},
                                                    {"molar_mass", TypedInput::number(0.05844)},
                                                    {"i", TypedInput::integer(9)},
                                                    {"phi", TypedInput::number(0)}}),
            "i must be a whole number of particles from 1 to 6");
}

// The Watson adult check comes after the sex check.
TEST(BodyFluids, WatsonReportsAnInvalidSexBeforeTheAge) {
  // Age 10 would fail the adult check, yet the sex message is returned.
  EXPECT_EQ(rejection_of("hp_watson_total_body_water", {{"age", TypedInput::number(10)},
                                                        {"height", TypedInput::number(1.4)},
                                                        {"weight", TypedInput::number(35)},
                                                        {"sex", TypedInput::text("x")}}),
            "sex must be female or male");
}

}  // namespace
