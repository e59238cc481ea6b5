// Energy expenditure, exercise and drug elimination: MET energy, the Weir
// equation, Atwater factors, heart-rate reserve, first-order elimination.
#include <limits>

#include "procedure_test_support.h"

namespace {

using namespace procedure_test;

// Each row gives a capability key, a label, the inputs as text, and the expected outputs as a
// name, an exact value and a rounded figure (1737.288 is quoted as 1737.29). kNotQuoted marks edge
// rows that have no rounded figure. Each "example" row gives bare SI numbers that match a question
// with units: 1800 s is 30 min and 0.3 kg is 300 g. For MET 8 at 70 kg: VO2 = 8 × 3.5 × 70 = 1960
// mL/min, 1960 / 1000 × 5 = 9.8 kcal/min, and × 30 = 294 kcal. For Weir at 250 and 200 mL/min:
// (3.941 × 0.25 + 1.106 × 0.2) × 1440 = 1737.288, and × 4.184 = 7268.81 kJ.
const SolvedCase kSolved[] = {
    {"hp_met_energy", "example", {{"MET", "8"}, {"weight", "70"}, {"duration", "1800"}}, {{"VO2", 1960.0, 1960.0}, {"kcal_per_min", 9.8, 9.8}, {"kcal", 294.0, 294.0}}},
    {"hp_met_energy", "question 1", {{"MET", "8"}, {"weight", "70 kg"}, {"duration", "30 min"}}, {{"VO2", 1960.0, 1960.0}, {"kcal_per_min", 9.8, 9.8}, {"kcal", 294.0, 294.0}}},
    {"hp_met_energy", "question 2", {{"MET", "3.5"}, {"weight", "60 kg"}, {"duration", "60 min"}}, {{"VO2", 735.0, 735.0}, {"kcal_per_min", 3.675, 3.675}, {"kcal", 220.5, 220.5}}},
    {"hp_weir_energy_expenditure", "example", {{"VO2", "4.166666666666667e-06"}, {"VCO2", "3.3333333333333333e-06"}}, {{"RQ", 0.8, 0.8}, {"EE", 1737.288, 1737.29}, {"EE_kJ", 7268.812992, 7268.81}}},
    {"hp_weir_energy_expenditure", "question 1", {{"VO2", "250 mL/min"}, {"VCO2", "200 mL/min"}}, {{"RQ", 0.8, 0.8}, {"EE", 1737.288, 1737.29}, {"EE_kJ", 7268.812992, 7268.81}}},
    {"hp_weir_energy_expenditure", "question 2", {{"VO2", "300 mL/min"}, {"VCO2", "270 mL/min"}}, {{"RQ", 0.9, 0.9}, {"EE", 2132.5248, 2132.52}, {"EE_kJ", 8922.4837632, 8922.48}}},
    {"hp_atwater_energy", "example", {{"carbohydrate", "0.3"}, {"fat", "0.07"}, {"protein", "0.08"}}, {{"kcal", 2150.0, 2150.0}, {"kJ", 8995.6, 8995.6}}},
    {"hp_atwater_energy", "question 1", {{"carbohydrate", "300 g"}, {"fat", "70 g"}, {"protein", "80 g"}}, {{"kcal", 2150.0, 2150.0}, {"kJ", 8995.6, 8995.6}}},
    {"hp_atwater_energy", "question 2", {{"carbohydrate", "300 g"}, {"fat", "70 g"}, {"protein", "80 g"}, {"alcohol", "20 g"}}, {{"kcal", 2290.0, 2290.0}, {"kJ", 9581.36, 9581.36}}},
    {"hp_atwater_energy", "alcohol only", {{"carbohydrate", "0 g"}, {"fat", "0 g"}, {"protein", "0 g"}, {"alcohol", "10 g"}}, {{"kcal", 70.0, kNotQuoted}, {"kJ", 292.88, kNotQuoted}}},
    {"hp_heart_rate_reserve", "example", {{"age", "40"}, {"HR_rest", "60"}, {"intensity", "0.7"}}, {{"HRmax", 180.0, 180.0}, {"HRmax_Tanaka", 180.0, 180.0}, {"HRR", 120.0, 120.0}, {"target", 144.0, 144.0}}},
    {"hp_heart_rate_reserve", "question 1", {{"age", "40"}, {"HR_rest", "60"}, {"intensity", "0.7"}}, {{"HRmax", 180.0, 180.0}, {"HRmax_Tanaka", 180.0, 180.0}, {"HRR", 120.0, 120.0}, {"target", 144.0, 144.0}}},
    {"hp_heart_rate_reserve", "question 2", {{"age", "55"}, {"HR_rest", "65"}, {"intensity", "0.6"}}, {{"HRmax", 165.0, 165.0}, {"HRmax_Tanaka", 169.5, 169.5}, {"HRR", 100.0, 100.0}, {"target", 125.0, 125.0}}},
    {"hp_heart_rate_reserve", "age 5, intensity 0", {{"age", "5"}, {"HR_rest", "80"}, {"intensity", "0"}}, {{"HRmax", 215.0, kNotQuoted}, {"HRmax_Tanaka", 204.5, kNotQuoted}, {"HRR", 135.0, kNotQuoted}, {"target", 80.0, kNotQuoted}}},
    {"hp_heart_rate_reserve", "age 100, intensity 1", {{"age", "100"}, {"HR_rest", "70"}, {"intensity", "1"}}, {{"HRmax", 120.0, kNotQuoted}, {"HRmax_Tanaka", 138.0, kNotQuoted}, {"HRR", 50.0, kNotQuoted}, {"target", 120.0, kNotQuoted}}},
    {"hp_elimination_half_life", "example", {{"CL", "1.3888888888888887e-06"}, {"Vd", "0.05"}, {"t", "43200"}}, {{"k", 0.1, 0.1}, {"half_life", 6.9314718056, 6.93147}, {"fraction_remaining", 0.301194211912, 0.301194}}},
    {"hp_elimination_half_life", "question 1", {{"CL", "5 L/h"}, {"Vd", "50 L"}, {"t", "12 h"}}, {{"k", 0.1, 0.1}, {"half_life", 6.9314718056, 6.93147}, {"fraction_remaining", 0.301194211912, 0.301194}}},
    {"hp_elimination_half_life", "question 2", {{"CL", "3 L/h"}, {"Vd", "40 L"}, {"t", "24 h"}}, {{"k", 0.075, 0.075}, {"half_life", 9.24196240747, 9.24196}, {"fraction_remaining", 0.165298888222, 0.165299}}},
    {"hp_elimination_half_life", "question 3", {{"CL", "5 L/h"}, {"Vd", "50 L"}}, {{"k", 0.1, 0.1}, {"half_life", 6.9314718056, 6.93147}}},
    {"hp_elimination_half_life", "no time elapsed", {{"CL", "5 L/h"}, {"Vd", "50 L"}, {"t", "0 h"}}, {{"k", 0.1, 0.1}, {"half_life", 6.9314718056, 6.93147}, {"fraction_remaining", 1.0, 1.0}}},
};

// Each row gives a key, the inputs and the exact error message expected. The boundaries follow
// from pairing these rows with the solved table. Age 5 and age 100 solve, while 4.5 and 101 are
// refused. Intensity 0 and 1 solve, while -0.1 and 1.5 do not. A resting rate of 180 at age 40
// equals 220 − 40 and is refused. With both carbohydrate and fat negative, the carbohydrate
// message is the one reported, so carbohydrate is checked before fat. Amounts that are all zero
// fail even when an alcohol entry is present.
const RefusedCase kRefused[] = {
    {"hp_met_energy", {{"MET", "0"}, {"weight", "70 kg"}, {"duration", "30 min"}}, "MET must be positive"},
    {"hp_met_energy", {{"MET", "8"}, {"weight", "0 kg"}, {"duration", "30 min"}}, "weight must be positive"},
    {"hp_met_energy", {{"MET", "8"}, {"weight", "70 kg"}, {"duration", "0 min"}}, "duration must be positive"},
    {"hp_weir_energy_expenditure", {{"VO2", "0 mL/min"}, {"VCO2", "200 mL/min"}}, "VO2 must be positive"},
    {"hp_weir_energy_expenditure", {{"VO2", "250 mL/min"}, {"VCO2", "-1 mL/min"}}, "VCO2 must be positive"},
    {"hp_atwater_energy", {{"carbohydrate", "0 g"}, {"fat", "0 g"}, {"protein", "0 g"}}, "at least one amount must be positive"},
    {"hp_atwater_energy", {{"carbohydrate", "0 g"}, {"fat", "0 g"}, {"protein", "0 g"}, {"alcohol", "0 g"}},
     "at least one amount must be positive"},
    {"hp_atwater_energy", {{"carbohydrate", "300 g"}, {"fat", "-70 g"}, {"protein", "80 g"}}, "fat must be zero or positive"},
    {"hp_atwater_energy", {{"carbohydrate", "-1 g"}, {"fat", "-70 g"}, {"protein", "80 g"}},
     "carbohydrate must be zero or positive"},
    {"hp_atwater_energy", {{"carbohydrate", "0 g"}, {"fat", "0 g"}, {"protein", "-1 g"}}, "protein must be zero or positive"},
    {"hp_atwater_energy", {{"carbohydrate", "300 g"}, {"fat", "70 g"}, {"protein", "80 g"}, {"alcohol", "-20 g"}},
     "alcohol must be zero or positive"},
    {"hp_heart_rate_reserve", {{"age", "40"}, {"HR_rest", "60"}, {"intensity", "1.5"}}, "intensity must be a fraction between 0 and 1"},
    {"hp_heart_rate_reserve", {{"age", "40"}, {"HR_rest", "60"}, {"intensity", "-0.1"}}, "intensity must be a fraction between 0 and 1"},
    {"hp_heart_rate_reserve", {{"age", "4.5"}, {"HR_rest", "60"}, {"intensity", "0.7"}}, "age must be between 5 and 100"},
    {"hp_heart_rate_reserve", {{"age", "101"}, {"HR_rest", "60"}, {"intensity", "0.7"}}, "age must be between 5 and 100"},
    {"hp_heart_rate_reserve", {{"age", "-30"}, {"HR_rest", "60"}, {"intensity", "0.7"}}, "age must be between 5 and 100"},
    {"hp_heart_rate_reserve", {{"age", "40"}, {"HR_rest", "180"}, {"intensity", "0.7"}},
     "the resting heart rate must be below the estimated maximum"},
    {"hp_heart_rate_reserve", {{"age", "40"}, {"HR_rest", "0"}, {"intensity", "0.7"}}, "HR_rest must be positive"},
    {"hp_elimination_half_life", {{"CL", "0 L/h"}, {"Vd", "50 L"}, {"t", "12 h"}}, "CL must be positive"},
    {"hp_elimination_half_life", {{"CL", "5 L/h"}, {"Vd", "0 L"}}, "Vd must be positive"},
    {"hp_elimination_half_life", {{"CL", "5 L/h"}, {"Vd", "50 L"}, {"t", "-1 h"}}, "t must be zero or positive"},
    // The time is checked only after the clearance and the volume.
    {"hp_elimination_half_life", {{"CL", "0 L/h"}, {"Vd", "50 L"}, {"t", "-1 h"}}, "CL must be positive"},
};

HP_SOLVED_AND_REFUSED_SUITES(Energy, Energy);

// The heart-rate reserve takes its three values positionally, in the pack's order.
TEST(EnergyDirect, HeartRateReserveTakesAgeRestAndIntensityInOrder) {
  // The lookup by key can come back empty, so has_value is asserted before the capability is
  // dereferenced.
  auto cap = hp::find_capability("hp_heart_rate_reserve");
  ASSERT_TRUE(cap.has_value());
  // Calling without names needs a positional entry point, and that pointer may be null, so it is
  // checked before the call.
  ASSERT_NE(cap->positional, nullptr);
  // Age 55, rest 65, intensity 0.6 gives a Fox maximum of 220 − 55 = 165, a reserve of 165 − 65 =
  // 100 and a target of 65 + 0.6 × 100 = 125.
  std::vector<qo::PyValue> args = {num(55.0), num(65.0), num(0.6)};
  const qo::PyResult r = cap->positional(args);
  // The result keys come back in a fixed order, with both maxima before the reserve and the
  // target.
  EXPECT_EQ(keys(r), (std::vector<std::string>{"HRmax", "HRmax_Tanaka", "HRR", "target"}));
  EXPECT_EQ(item(r, "target"), 125.0);
  // Tanaka gives 208 − 0.7 × 55 = 169.5, which differs from Fox here, while at age 40 both give
  // 180. The target of 125 comes from 165, so the reserve uses the Fox value.
  EXPECT_EQ(item(r, "HRmax_Tanaka"), 169.5);

  std::vector<qo::PyValue> nan_age = {num(std::numeric_limits<double>::quiet_NaN()), num(65.0), num(0.6)};
  // A NaN age must produce its own finiteness message rather than the age-range message.
  EXPECT_EQ(value_error_of(cap->positional(nan_age)), "age must be a finite number");
  // A resting rate equal to the Fox maximum is refused.
  std::vector<qo::PyValue> at_max = {num(40.0), num(180.0), num(0.5)};
  EXPECT_EQ(value_error_of(cap->positional(at_max)), "the resting heart rate must be below the estimated maximum");
}

// The fraction remaining comes after the half-life, and only when a time is given.
TEST(EnergyDirect, FractionRemainingOnlyWithATime) {
  // A CL of 1.3888888888888887e-06 m³/s is 5 L/h and a Vd of 0.05 m³ is 50 L. So k = 5 / 50 = 0.1,
  // and the half-life is ln 2 / 0.1 ≈ 6.93. The table expects k = 0.1 for these same SI inputs, so
  // the rate is reported per hour.
  const qo::PyResult without = call("hp_elimination_half_life", {arg("CL", num(1.3888888888888887e-06)), arg("Vd", num(0.05))});
  EXPECT_EQ(keys(without), (std::vector<std::string>{"k", "half_life"}));
  // A default-constructed PyValue given for t must behave exactly as if t were left out.
  const qo::PyResult with_none = call("hp_elimination_half_life",
                                      {arg("CL", num(1.3888888888888887e-06)), arg("Vd", num(0.05)), arg("t", qo::PyValue())});
  EXPECT_EQ(keys(with_none), (std::vector<std::string>{"k", "half_life"}));
  // A t of 43200 s is 12 h, so exp(−0.1 × 12) ≈ 0.3012 of the dose remains.
  const qo::PyResult with = call("hp_elimination_half_life",
                                 {arg("CL", num(1.3888888888888887e-06)), arg("Vd", num(0.05)), arg("t", num(43200.0))});
  // fraction_remaining is appended after the other two keys rather than inserted among them.
  EXPECT_EQ(keys(with), (std::vector<std::string>{"k", "half_life", "fraction_remaining"}));
}

}  // namespace
