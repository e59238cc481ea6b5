// Mean arterial and hydrostatic pressure, Laplace wall tension, pulse wave
// velocity, compliance and Starling filtration.
#include "procedure_test_support.h"

namespace {

using namespace procedure_test;

// Bare pressures are in pascals: SBP 15998.69 Pa is 120 mmHg and DBP 10665.79 Pa is 80 mmHg, so
// MAP = 80 + 40/3 = 93.33. The hydrostatic value is rho g h = 1060 × 9.80665 × 1.3 = 13513.56 Pa,
// or 101.36 mmHg. The cylinder tension is P r = 13332.24 × 0.015 = 199.98, and the stress printed
// is T/h divided by 1000. For Starling, (35 - 0) - (28 - 3) = 10 mmHg, and Kf 0.5 gives Jv = 5.
const SolvedCase kSolved[] = {
    {"hp_mean_arterial_pressure", "example", {{"SBP", "15998.6864898"}, {"DBP", "10665.7909932"}}, {{"MAP", 93.3333333333, 93.3333}, {"PP", 40.0, 40.0}}},
    {"hp_mean_arterial_pressure", "template2", {{"SBP", "150 mmHg"}, {"DBP", "90 mmHg"}}, {{"MAP", 110.0, 110.0}, {"PP", 60.0, 60.0}}},
    {"hp_hydrostatic_pressure", "example", {{"h", "1.3"}, {"rho", "1060"}}, {{"dP", 13513.5637, 13513.6}, {"dP_mmHg", 101.360048841, 101.36}}},
    {"hp_hydrostatic_pressure", "template2", {{"h", "50 cm"}, {"rho", "1000 kg/m^3"}}, {{"dP", 4903.325, 4903.325}, {"dP_mmHg", 36.7779567638, kNotQuoted}}},
    {"hp_laplace_wall_tension", "example", {{"P", "13332.238741500001"}, {"r", "0.015"}, {"shape", "cylinder"}, {"h", "0.002"}}, {{"T", 199.983581123, 199.984}, {"stress", 99.9917905613, 99.9918}}},
    {"hp_laplace_wall_tension", "template2", {{"P", "20 mmHg"}, {"r", "5 cm"}, {"shape", "sphere"}, {"h", "1 mm"}}, {{"T", 66.6611937075, 66.6612}, {"stress", 66.6611937075, 66.6612}}},
    {"hp_laplace_wall_tension", "without h", {{"P", "100 mmHg"}, {"r", "1.5 cm"}, {"shape", "cylinder"}}, {{"T", 199.983581123, 199.984}}},
    {"hp_moens_korteweg", "example", {{"E", "500000"}, {"h", "0.0015"}, {"D", "0.025"}, {"rho", "1060"}}, {{"PWV", 5.31995176599, 5.31995}}},
    {"hp_moens_korteweg", "template2", {{"E", "1000 kPa"}, {"h", "1 mm"}, {"D", "20 mm"}, {"rho", "1050 kg/m^3"}}, {{"PWV", 6.90065559342, 6.90066}}},
    {"hp_vascular_compliance", "example", {{"dV", "7e-05"}, {"dP", "5332.8954966"}}, {{"C", 1.75, 1.75}, {"E", 0.571428571429, 0.571429}}},
    {"hp_vascular_compliance", "template2", {{"dV", "50 mL"}, {"dP", "25 mmHg"}}, {{"C", 2.0, 2.0}, {"E", 0.5, 0.5}}},
    {"hp_starling_filtration", "example", {{"Pc", "4666.283559525"}, {"Pi", "0"}, {"pic", "3733.0268476200004"}, {"pii", "399.96716224500005"}, {"Kf", "0.5"}}, {{"NFP", 10.0, 10.0}, {"Jv", 5.0, 5.0}}},
    {"hp_starling_filtration", "template2", {{"Pc", "55 mmHg"}, {"Pi", "15 mmHg"}, {"pic", "30 mmHg"}, {"pii", "0 mmHg"}, {"Kf", "12.5"}}, {{"NFP", 10.0, 10.0}, {"Jv", 125.0, 125.0}}},
};

// Equal systolic and diastolic pressures are refused, and DBP must be above zero. In the last row,
// pic is negative and Kf is zero, and the pic message is the one expected, so pic is checked
// before Kf.
const RefusedCase kRefused[] = {
    {"hp_mean_arterial_pressure", {{"SBP", "80 mmHg"}, {"DBP", "120 mmHg"}}, "the systolic pressure must exceed the diastolic"},
    {"hp_mean_arterial_pressure", {{"SBP", "90 mmHg"}, {"DBP", "90 mmHg"}}, "the systolic pressure must exceed the diastolic"},
    {"hp_mean_arterial_pressure", {{"SBP", "120 mmHg"}, {"DBP", "0 mmHg"}}, "DBP must be positive"},
    {"hp_hydrostatic_pressure", {{"h", "130 cm"}, {"rho", "0 kg/m^3"}}, "rho must be positive"},
    {"hp_laplace_wall_tension", {{"P", "100 mmHg"}, {"r", "0 cm"}, {"shape", "cylinder"}, {"h", "2 mm"}}, "r must be positive"},
    {"hp_laplace_wall_tension", {{"P", "100 mmHg"}, {"r", "1.5 cm"}, {"shape", "cylinder"}, {"h", "0 mm"}}, "h must be positive"},
    {"hp_moens_korteweg", {{"E", "0 kPa"}, {"h", "1.5 mm"}, {"D", "25 mm"}, {"rho", "1060 kg/m^3"}}, "E must be positive"},
    {"hp_vascular_compliance", {{"dV", "70 mL"}, {"dP", "0 mmHg"}}, "dP must be positive"},
    {"hp_starling_filtration", {{"Pc", "35 mmHg"}, {"Pi", "0 mmHg"}, {"pic", "28 mmHg"}, {"pii", "3 mmHg"}, {"Kf", "0"}}, "Kf must be positive"},
    {"hp_starling_filtration", {{"Pc", "35 mmHg"}, {"Pi", "0 mmHg"}, {"pic", "28 mmHg"}, {"pii", "3 mmHg"}, {"Kf", "0.5"}, {"sigma", "1.5"}},
     "sigma must be a fraction between 0 and 1"},
    {"hp_starling_filtration", {{"Pc", "35 mmHg"}, {"Pi", "0 mmHg"}, {"pic", "-28 mmHg"}, {"pii", "3 mmHg"}, {"Kf", "0"}},
     "pic must be zero or positive"},
};

// kSolved and kRefused are used only through this macro, under the Cardiovascular and Pressure
// names.
HP_SOLVED_AND_REFUSED_SUITES(Cardiovascular, Pressure);

// Without h there is no stress output, only T. The sphere's tension is half the cylinder's to
// within a relative 1e-11. Adding h brings in stress after T.
TEST(Laplace, SphereCarriesHalfTheTensionAndStressNeedsTheWall) {
  auto cylinder = call("hp_laplace_wall_tension", {arg("P", num(13332.2387415)), arg("r", num(0.015)), arg("shape", text("cylinder"))});
  auto sphere = call("hp_laplace_wall_tension", {arg("P", num(13332.2387415)), arg("r", num(0.015)), arg("shape", text("sphere"))});
  EXPECT_EQ(keys(cylinder), std::vector<std::string>{"T"});
  EXPECT_NEAR(item(sphere, "T") * 2.0, item(cylinder, "T"), 1e-11 * item(cylinder, "T"));
  auto with_wall = call("hp_laplace_wall_tension",
                        {arg("P", num(13332.2387415)), arg("r", num(0.015)), arg("shape", text("sphere")), arg("h", num(0.002))});
  EXPECT_EQ(keys(with_wall), (std::vector<std::string>{"T", "stress"}));
}

// Each call carries two faults to show the order of checks. A zero P is reported before an unknown
// shape. "Cylinder" with a capital letter is refused before the negative h is looked at, so the
// shape match is case-sensitive. A number given as the shape is refused with the same message.
TEST(Laplace, ShapeIsTestedAfterPressureAndRadiusAndBeforeTheWall) {
  EXPECT_EQ(value_error_of(call("hp_laplace_wall_tension", {arg("P", num(0.0)), arg("r", num(0.015)), arg("shape", text("cone"))})),
            "P must be positive");
  EXPECT_EQ(value_error_of(call("hp_laplace_wall_tension",
                                {arg("P", num(100.0)), arg("r", num(0.015)), arg("shape", text("Cylinder")), arg("h", num(-1.0))})),
            "shape must be cylinder or sphere");
  EXPECT_EQ(value_error_of(call("hp_laplace_wall_tension", {arg("P", num(100.0)), arg("r", num(0.015)), arg("shape", num(1.0))})),
            "shape must be cylinder or sphere");
}

// Height is only required to be finite. Zero height gives 0 Pa, and -0.5 m gives -1000 × 9.80665 ×
// 0.5 = -4903.325 Pa, a negative pressure in mmHg as well.
TEST(Hydrostatic, HeightMayBeZeroOrNegative) {
  auto level = call("hp_hydrostatic_pressure", {arg("h", num(0.0)), arg("rho", num(1060.0))});
  EXPECT_EQ(item(level, "dP"), 0.0);
  auto above = call("hp_hydrostatic_pressure", {arg("h", num(-0.5)), arg("rho", num(1000.0))});
  EXPECT_EQ(item(above, "dP"), -4903.325);
  EXPECT_LT(item(above, "dP_mmHg"), 0.0);
  EXPECT_EQ(value_error_of(call("hp_hydrostatic_pressure", {arg("h", num(NAN)), arg("rho", num(1000.0))})), "h must be a finite number");
}

// The helper converts each mmHg value to pascals with 133.322387415 and adds sigma only when one
// is given. Sigma 0 drops the oncotic term, leaving NFP = 35, and sigma 1 matches the omitted case
// with 35 - 25 = 10. Pi of -5 gives 40 - 25 = 15. Pc of 20 gives 20 - 25 = -5, so Jv = 0.5 × -5 =
// -2.5, a net absorption.
TEST(Starling, ReflectionCoefficientWeighsTheOncoticDifference) {
  const double mmHg = 133.322387415;
  auto run = [&](double Pc, double Pi, double pic, double pii, double Kf, std::optional<double> sigma) {
    std::vector<qo::PyPair> kw = {arg("Pc", num(Pc * mmHg)), arg("Pi", num(Pi * mmHg)), arg("pic", num(pic * mmHg)),
                                  arg("pii", num(pii * mmHg)), arg("Kf", num(Kf))};
    if (sigma) kw.push_back(arg("sigma", num(*sigma)));
    return call("hp_starling_filtration", std::move(kw));
  };
  EXPECT_EQ(item(run(35, 0, 28, 3, 0.5, 0.0), "NFP"), 35.0);       // no oncotic term
  EXPECT_EQ(item(run(35, 0, 28, 3, 0.5, 1.0), "NFP"), 10.0);       // same as omitted
  EXPECT_EQ(item(run(35, -5, 28, 3, 0.5, std::nullopt), "NFP"), 15.0);  // negative interstitial pressure
  auto absorbing = run(20, 0, 28, 3, 0.5, std::nullopt);
  EXPECT_EQ(item(absorbing, "NFP"), -5.0);
  EXPECT_EQ(item(absorbing, "Jv"), -2.5);
  EXPECT_EQ(value_error_of(run(35, 0, 28, 3, 0.5, -0.1)), "sigma must be a fraction between 0 and 1");
}

}  // namespace
