// Cardiac output and index, the two Fick forms and Qp/Qs.
#include "procedure_test_support.h"

namespace {

using namespace procedure_test;

// Each row gives a key, a label, the inputs as text and the expected outputs, each output with a
// full value and a second, shorter figure or kNotQuoted. Bare numbers are in SI units: SV 7e-05
// m^3 is 70 mL, so 72 × 70 mL gives 5040 mL/min, or 5.04 L/min. For Fick, VO2 4.1667e-06 m^3/s is
// 250 mL/min, and 250 / ((20 - 15) × 10) gives 5 L/min. For Qp/Qs, (0.95 - 0.65) / (0.98 - 0.8)
// gives 1.6667.
const SolvedCase kSolved[] = {
    {"hp_cardiac_output", "example", {{"HR", "72"}, {"SV", "7e-05"}}, {{"CO", 5.04, 5.04}, {"CO_mL", 5040.0, 5040.0}}},
    {"hp_cardiac_output", "template2", {{"HR", "60"}, {"SV", "80 mL"}}, {{"CO", 4.8, 4.8}, {"CO_mL", 4800.0, 4800.0}}},
    {"hp_cardiac_index", "example", {{"CO", "8.400000000000001e-05"}, {"BSA", "1.8"}, {"HR", "72"}}, {{"CI", 2.8, 2.8}, {"SVI", 38.8888888889, 38.8889}, {"SV", 70.0, 70.0}}},
    {"hp_cardiac_index", "template2", {{"CO", "6 L/min"}, {"BSA", "2 m^2"}, {"HR", "75"}}, {{"CI", 3.0, 3.0}, {"SVI", 40.0, 40.0}, {"SV", 80.0, 80.0}}},
    {"hp_fick_cardiac_output", "example", {{"VO2", "4.166666666666667e-06"}, {"CaO2", "20"}, {"CvO2", "15"}}, {{"CO", 5.0, 5.0}, {"avDO2", 5.0, 5.0}}},
    {"hp_fick_cardiac_output", "template2", {{"VO2", "300 mL/min"}, {"CaO2", "19.5"}, {"CvO2", "14.5"}}, {{"CO", 6.0, 6.0}, {"avDO2", 5.0, kNotQuoted}}},
    {"hp_fick_saturations", "example", {{"VO2", "4.166666666666667e-06"}, {"Hb", "15"}, {"SaO2", "0.98"}, {"SvO2", "0.75"}, {"PaO2", "12665.626804425001"}, {"PvO2", "5332.8954966"}}, {{"CO", 5.22138680033, 5.22139}, {"CaO2", 19.983, 19.983}, {"CvO2", 15.195, 15.195}}},
    {"hp_qp_qs", "example", {{"SaO2", "0.95"}, {"SvO2", "0.65"}, {"SpvO2", "0.98"}, {"SpaO2", "0.8"}}, {{"Qp_Qs", 1.66666666667, 1.66667}}},
    {"hp_qp_qs", "template2", {{"SaO2", "0.97"}, {"SvO2", "0.7"}, {"SpvO2", "0.98"}, {"SpaO2", "0.85"}}, {{"Qp_Qs", 2.07692307692, 2.07692}}},
};

// Rows with more than one bad input fix which check reports first. In the saturation Fick row with
// SaO2 1.5 and PvO2 -40, the PvO2 sign check wins over the SaO2 fraction check. Equal arterial and
// venous contents are refused as well, so the venous content must be strictly lower.
const RefusedCase kRefused[] = {
    {"hp_cardiac_output", {{"HR", "0"}, {"SV", "70 mL"}}, "HR must be positive"},
    {"hp_cardiac_index", {{"CO", "5 L/min"}, {"BSA", "0 m^2"}, {"HR", "70"}}, "BSA must be positive"},
    {"hp_cardiac_index", {{"CO", "5 L/min"}, {"BSA", "1.8 m^2"}, {"HR", "0"}}, "HR must be positive"},
    {"hp_fick_cardiac_output", {{"VO2", "250 mL/min"}, {"CaO2", "15"}, {"CvO2", "20"}}, "the venous oxygen content must be below the arterial"},
    {"hp_fick_cardiac_output", {{"VO2", "250 mL/min"}, {"CaO2", "20"}, {"CvO2", "20"}}, "the venous oxygen content must be below the arterial"},
    {"hp_fick_cardiac_output", {{"VO2", "250 mL/min"}, {"CaO2", "20"}, {"CvO2", "-1"}}, "CvO2 must be zero or positive"},
    {"hp_fick_saturations",
     {{"VO2", "250 mL/min"}, {"Hb", "15"}, {"SaO2", "0.75"}, {"SvO2", "0.98"}, {"PaO2", "95 mmHg"}, {"PvO2", "40 mmHg"}},
     "the venous oxygen content must be below the arterial"},
    {"hp_fick_saturations",
     {{"VO2", "250 mL/min"}, {"Hb", "15"}, {"SaO2", "1.5"}, {"SvO2", "0.75"}, {"PaO2", "95 mmHg"}, {"PvO2", "-40 mmHg"}},
     "PvO2 must be zero or positive"},
    {"hp_fick_saturations",
     {{"VO2", "250 mL/min"}, {"Hb", "15"}, {"SaO2", "1.5"}, {"SvO2", "0.75"}, {"PaO2", "95 mmHg"}, {"PvO2", "40 mmHg"}},
     "SaO2 must be a fraction between 0 and 1"},
    {"hp_qp_qs", {{"SaO2", "0.6"}, {"SvO2", "0.65"}, {"SpvO2", "0.98"}, {"SpaO2", "0.8"}}, "need SaO2 > SvO2 and SpvO2 > SpaO2"},
    {"hp_qp_qs", {{"SaO2", "0.95"}, {"SvO2", "0.65"}, {"SpvO2", "0.8"}, {"SpaO2", "0.8"}}, "need SaO2 > SvO2 and SpvO2 > SpaO2"},
    {"hp_qp_qs", {{"SaO2", "0.95"}, {"SvO2", "0.65"}, {"SpvO2", "1.2"}, {"SpaO2", "0.8"}}, "SpvO2 must be a fraction between 0 and 1"},
};

// kSolved and kRefused are used only through this macro, under the Cardiovascular and Output
// names.
HP_SOLVED_AND_REFUSED_SUITES(Cardiovascular, Output);

TEST(CardiacIndex, WithoutHeartRateOnlyTheIndexIsGiven) {
  auto r = call("hp_cardiac_index", {arg("CO", num(8.4e-05)), arg("BSA", num(1.8))});
  EXPECT_EQ(keys(r), std::vector<std::string>{"CI"});
  EXPECT_EQ(item(r, "CI"), 2.8);
  auto with_hr = call("hp_cardiac_index", {arg("CO", num(8.4e-05)), arg("BSA", num(1.8)), arg("HR", num(72.0))});
  EXPECT_EQ(keys(with_hr), (std::vector<std::string>{"CI", "SVI", "SV"}));
}

// Zero venous content is at the allowed lower end. avDO2 is then the whole arterial content of 20,
// and CO = 250 mL/min / 200 mL/L = 1.25 L/min.
TEST(Fick, ZeroVenousContentIsAccepted) {
  auto r = call("hp_fick_cardiac_output", {arg("VO2", num(4.166666666666667e-06)), arg("CaO2", num(20.0)), arg("CvO2", num(0.0))});
  EXPECT_EQ(item(r, "avDO2"), 20.0);
  EXPECT_EQ(item(r, "CO"), 1.25);
}

// SaO2 of 1.0 is the inclusive upper end of the fraction range. The venous content is 1.34 × 15 ×
// 0.75 + 0.003 × 40 = 15.195, so CO = 250 / ((20.4 - 15.195) × 10) ≈ 4.803.
TEST(FickSaturations, FullArterialSaturationIsAcceptedAndContentsUseTheSharedFormula) {
  auto r = call("hp_fick_saturations", {arg("VO2", num(4.166666666666667e-06)), arg("Hb", num(15.0)), arg("SaO2", num(1.0)),
                                        arg("SvO2", num(0.75)), arg("PaO2", num(100 * 133.322387415)), arg("PvO2", num(40 * 133.322387415))});
  EXPECT_EQ(item(r, "CaO2"), 20.4);   // 1.34 x 15 x 1 + 0.003 x 100
  EXPECT_EQ(item(r, "CvO2"), 15.195);
  EXPECT_EQ(item(r, "CO"), 4.80307396734);
}

// In the first run SaO2 0.6 still exceeds SvO2 -0.1, so the message comes from the range check on
// SvO2 alone. A NaN is refused as not finite. With saturations 1, 0, 1 and 0, the ratio is (1 - 0)
// / (1 - 0) = 1.
TEST(QpQs, EachSaturationIsCheckedInOrderBeforeTheirRelation) {
  auto run = [](double a, double v, double pv, double pa) {
    return call("hp_qp_qs", {arg("SaO2", num(a)), arg("SvO2", num(v)), arg("SpvO2", num(pv)), arg("SpaO2", num(pa))});
  };
  EXPECT_EQ(value_error_of(run(0.6, -0.1, 0.98, 0.8)), "SvO2 must be a fraction between 0 and 1");
  EXPECT_EQ(value_error_of(run(0.95, 0.65, 0.98, NAN)), "SpaO2 must be a finite number");
  EXPECT_EQ(item(run(1.0, 0.0, 1.0, 0.0), "Qp_Qs"), 1.0);  // both ends of the interval are allowed
}

}  // namespace
