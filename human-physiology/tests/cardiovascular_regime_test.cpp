// Blood velocity, Bernoulli pressure drop, Reynolds and Womersley numbers.
#include "procedure_test_support.h"

namespace {

using namespace procedure_test;

// Bare inputs are in SI units, while velocities come out in cm/s. For example, Q 8.333e-05 m^3/s
// through 0.0004 m^2 is 0.2083 m/s, or 20.83 cm/s. For Bernoulli, 0.5 × 1060 × (4² - 1²) = 7950
// Pa, and the simplified form is 4 × 4² = 64. For Reynolds, eta 3.5 acts as 0.0035 Pa·s, so 1060 ×
// 0.3 × 0.025 / 0.0035 = 2271.4. For Womersley, omega = 2π × 72/60 = 7.54.
const SolvedCase kSolved[] = {
    {"hp_blood_velocity_area", "example", {{"Q", "8.333333333333334e-05"}, {"A", "0.0004"}}, {{"v", 20.8333333333, 20.8333}}},
    {"hp_blood_velocity_area", "template2", {{"Q", "5 L/min"}, {"A", "3000 cm^2"}}, {{"v", 0.0277777777778, 0.0277778}}},
    {"hp_bernoulli_pressure_drop", "example", {{"v1", "1"}, {"v2", "4"}, {"rho", "1060"}}, {{"dP", 7950.0, 7950.0}, {"dP_mmHg", 59.6298952797, 59.6299}, {"dP_simplified", 64.0, 64.0}}},
    {"hp_bernoulli_pressure_drop", "template2", {{"v1", "0.5 m/s"}, {"v2", "3 m/s"}, {"rho", "1000 kg/m^3"}}, {{"dP", 4375.0, 4375.0}, {"dP_mmHg", 32.8151939432, 32.8152}, {"dP_simplified", 36.0, 36.0}}},
    {"hp_vessel_reynolds", "example", {{"rho", "1060"}, {"v", "0.3"}, {"D", "0.025"}, {"eta", "3.5"}}, {{"Re", 2271.42857143, 2271.43}, {"v_critical", 26.4150943396, 26.4151}}},
    {"hp_vessel_reynolds", "template2", {{"rho", "1050 kg/m^3"}, {"v", "5 cm/s"}, {"D", "4 mm"}, {"eta", "4"}}, {{"Re", 52.5, 52.5}, {"v_critical", 190.476190476, 190.476}}},
    {"hp_womersley_number", "example", {{"r", "0.0125"}, {"HR", "72"}, {"rho", "1060"}, {"eta", "3.5"}}, {{"alpha", 18.8890223584, 18.889}, {"omega", 7.53982236862, 7.53982}}},
    {"hp_womersley_number", "template2", {{"r", "2 mm"}, {"HR", "60"}, {"rho", "1050 kg/m^3"}, {"eta", "4"}}, {{"alpha", 2.56852965187, 2.56853}, {"omega", 6.28318530718, 6.28319}}},
};

// v2 equal to v1 is refused, so the jet velocity must be strictly higher. v1 may be zero but not
// negative.
const RefusedCase kRefused[] = {
    {"hp_blood_velocity_area", {{"Q", "5 L/min"}, {"A", "0 cm^2"}}, "A must be positive"},
    {"hp_blood_velocity_area", {{"Q", "0 L/min"}, {"A", "4 cm^2"}}, "Q must be positive"},
    {"hp_bernoulli_pressure_drop", {{"v1", "4 m/s"}, {"v2", "1 m/s"}, {"rho", "1060 kg/m^3"}}, "the downstream (jet) velocity v2 must exceed v1"},
    {"hp_bernoulli_pressure_drop", {{"v1", "2 m/s"}, {"v2", "2 m/s"}, {"rho", "1060 kg/m^3"}}, "the downstream (jet) velocity v2 must exceed v1"},
    {"hp_bernoulli_pressure_drop", {{"v1", "1 m/s"}, {"v2", "0 m/s"}, {"rho", "1060 kg/m^3"}}, "v2 must be positive"},
    {"hp_bernoulli_pressure_drop", {{"v1", "-1 m/s"}, {"v2", "4 m/s"}, {"rho", "1060 kg/m^3"}}, "v1 must be zero or positive"},
    {"hp_vessel_reynolds", {{"rho", "1060 kg/m^3"}, {"v", "30 cm/s"}, {"D", "0 mm"}, {"eta", "3.5"}}, "D must be positive"},
    {"hp_vessel_reynolds", {{"rho", "1060 kg/m^3"}, {"v", "30 cm/s"}, {"D", "25 mm"}, {"eta", "0"}}, "eta must be positive"},
    {"hp_womersley_number", {{"r", "12.5 mm"}, {"HR", "0"}, {"rho", "1060 kg/m^3"}, {"eta", "3.5"}}, "HR must be positive"},
    {"hp_womersley_number", {{"r", "12.5 mm"}, {"HR", "72"}, {"rho", "-1 kg/m^3"}, {"eta", "3.5"}}, "rho must be positive"},
};

// kSolved and kRefused are used only through this macro, under the Cardiovascular and Regime
// names.
HP_SOLVED_AND_REFUSED_SUITES(Cardiovascular, Regime);

// With v1 at zero, the full term is 0.5 × 1000 × 3² = 4500 Pa. The simplified drop is 4 × 3² = 36
// whatever v1 is.
TEST(Bernoulli, ZeroUpstreamVelocityGivesTheWholeJetTerm) {
  auto r = call("hp_bernoulli_pressure_drop", {arg("v1", num(0.0)), arg("v2", num(3.0)), arg("rho", num(1000.0))});
  EXPECT_EQ(item(r, "dP"), 4500.0);  // 0.5 rho v2^2
  EXPECT_EQ(item(r, "dP_simplified"), 36.0);
  auto faster_upstream = call("hp_bernoulli_pressure_drop", {arg("v1", num(2.0)), arg("v2", num(3.0)), arg("rho", num(1000.0))});
  EXPECT_EQ(item(faster_upstream, "dP_simplified"), 36.0);  // depends on v2 alone
}

// The critical velocity does not depend on the velocity given, and equals
// v x 2000 / Re; a Reynolds number above 2000 is reported without a message.
TEST(VesselReynolds, CriticalVelocityIsIndependentOfTheGivenVelocity) {
  // Velocities are given in cm/s and passed as m/s. The same cm/s figure is then used in the ratio
  // check against Re.
  for (double v_cm_s : {5.0, 30.0, 120.0}) {
    auto r = call("hp_vessel_reynolds", {arg("rho", num(1060.0)), arg("v", num(v_cm_s * 0.01)), arg("D", num(0.025)), arg("eta", num(3.5))});
    // The critical velocity is 2000 × 0.0035 / (1060 × 0.025) = 0.26415 m/s, reported as 26.415
    // cm/s for every velocity tried.
    EXPECT_EQ(item(r, "v_critical"), 26.4150943396) << v_cm_s;
    EXPECT_NEAR(item(r, "v_critical"), v_cm_s * 2000.0 / item(r, "Re"), 1e-9) << v_cm_s;
  }
}

TEST(Womersley, OmegaFollowsHeartRateAndAlphaIsProportionalToRadius) {
  auto base = call("hp_womersley_number", {arg("r", num(0.0125)), arg("HR", num(60.0)), arg("rho", num(1060.0)), arg("eta", num(3.5))});
  auto wide = call("hp_womersley_number", {arg("r", num(0.025)), arg("HR", num(60.0)), arg("rho", num(1060.0)), arg("eta", num(3.5))});
  // At 60 beats per minute, omega is 2π × 60/60 = 2π. A wider vessel leaves omega unchanged, and
  // doubling r doubles alpha.
  EXPECT_EQ(item(base, "omega"), 6.28318530718);
  EXPECT_EQ(item(wide, "omega"), item(base, "omega"));
  EXPECT_NEAR(item(wide, "alpha") / item(base, "alpha"), 2.0, 1e-11);
}

TEST(Regime, AnIntegerInputIsTakenAsItsFloat) {
  // The Int 1 is read as the float 1.0. Then 1 m^3/s through 0.0004 m^2 is 2500 m/s, reported as
  // 250000 cm/s.
  auto r = call("hp_blood_velocity_area", {arg("Q", qo::py_int(1)), arg("A", num(0.0004))});
  EXPECT_EQ(item(r, "v"), 250000.0);  // 1 m^3/s (60000 L/min) through 4 cm^2
}

}  // namespace
