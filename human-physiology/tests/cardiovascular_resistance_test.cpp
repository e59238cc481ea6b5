// Vascular resistance and flow: Poiseuille flow and resistance, radius change,
// beds in series or parallel, systemic and pulmonary vascular resistance.
#include "procedure_test_support.h"

namespace {

using namespace procedure_test;

// Bare inputs are in SI units. Poiseuille gives Q = π × 1333.22 × 0.002⁴ / (8 × 0.0035 × 0.1) =
// 2.393e-5 m^3/s, reported as 23.93 mL/s or 1436 mL/min. v_mean is Q / (π r²) = 190.46 cm/s, and
// tau_wall is ΔP r / (2L) = 13.33 Pa. The radius ratio is (2/1)⁴ = 16. Parallel beds give 1 / (1/2
// + 1/3 + 1/6) = 1. SVR is (93 - 3) / 5 = 18, and PVR is (15 - 8) / 5 = 1.4.
const SolvedCase kSolved[] = {
    {"hp_poiseuille_flow", "example", {{"dP", "1333.22387415"}, {"eta", "3.5"}, {"L", "0.1"}, {"r", "0.002"}}, {{"Q", 23.9339790207, 23.934}, {"Q_mL_min", 1436.03874124, 1436.04}, {"v_mean", 190.46055345, 190.461}, {"tau_wall", 13.3322387415, 13.3322}}},
    {"hp_poiseuille_flow", "template2", {{"dP", "5 mmHg"}, {"eta", "3"}, {"L", "2 cm"}, {"r", "1 mm"}}, {{"Q", 4.36296492565, 4.36296}, {"Q_mL_min", 261.777895539, 261.778}, {"v_mean", 138.877486891, 138.877}, {"tau_wall", 16.6652984269, 16.6653}}},
    {"hp_poiseuille_resistance", "example", {{"eta", "3.5"}, {"L", "0.1"}, {"r", "0.002"}}, {{"R", 55704230.0822, 55704200.0}, {"R_mmHg", 0.00696360043278, 0.0069636}}},
    {"hp_poiseuille_resistance", "template2", {{"eta", "4"}, {"L", "5 cm"}, {"r", "1.5 mm"}}, {{"R", 100601643.041, 100602000.0}, {"R_mmHg", 0.0125762378186, 0.0125762}}},
    {"hp_radius_flow_ratio", "example", {{"r1", "1"}, {"r2", "2"}}, {{"flow_ratio", 16.0, 16.0}, {"resistance_ratio", 0.0625, 0.0625}}},
    {"hp_radius_flow_ratio", "template2", {{"r1", "1"}, {"r2", "0.8"}}, {{"flow_ratio", 0.4096, 0.4096}, {"resistance_ratio", 2.44140625, 2.44141}}},
    {"hp_vessels_series_parallel", "example", {{"R", "2, 3, 6"}, {"arrangement", "parallel"}}, {{"R_total", 1.0, 1.0}, {"G_total", 1.0, 1.0}}},
    {"hp_vessels_series_parallel", "template2", {{"R", "2, 3, 6"}, {"arrangement", "series"}}, {{"R_total", 11.0, 11.0}, {"G_total", 0.0909090909091, 0.0909091}}},
    {"hp_systemic_vascular_resistance", "example", {{"MAP", "12398.982029595001"}, {"CVP", "399.96716224500005"}, {"CO", "8.333333333333334e-05"}}, {{"SVR", 18.0, 18.0}, {"SVR_dyn", 1439.88178408, 1439.88}}},
    {"hp_systemic_vascular_resistance", "template2", {{"MAP", "100 mmHg"}, {"CVP", "0 mmHg"}, {"CO", "5 L/min"}}, {{"SVR", 20.0, 20.0}, {"SVR_dyn", 1599.86864898, 1599.87}}},
    {"hp_pulmonary_vascular_resistance", "example", {{"mPAP", "1999.835811225"}, {"PCWP", "1066.57909932"}, {"CO", "8.333333333333334e-05"}}, {{"PVR", 1.4, 1.4}, {"PVR_dyn", 111.990805429, 111.991}, {"TPG", 7.0, 7.0}}},
    {"hp_pulmonary_vascular_resistance", "template2", {{"mPAP", "40 mmHg"}, {"PCWP", "10 mmHg"}, {"CO", "4 L/min"}}, {{"PVR", 7.5, 7.5}, {"PVR_dyn", 599.950743367, 599.951}, {"TPG", 30.0, 30.0}}},
};

// Rows with two faults fix the order of checks. L is reported before r, r1 before r2, and a
// negative CVP before a zero CO.
const RefusedCase kRefused[] = {
    {"hp_poiseuille_flow", {{"dP", "10 mmHg"}, {"eta", "-3.5"}, {"L", "10 cm"}, {"r", "2 mm"}}, "eta must be positive"},
    {"hp_poiseuille_flow", {{"dP", "0 mmHg"}, {"eta", "3.5"}, {"L", "10 cm"}, {"r", "2 mm"}}, "dP must be positive"},
    {"hp_poiseuille_flow", {{"dP", "10 mmHg"}, {"eta", "3.5"}, {"L", "-1 cm"}, {"r", "0 mm"}}, "L must be positive"},
    {"hp_poiseuille_resistance", {{"eta", "3.5"}, {"L", "10 cm"}, {"r", "0 mm"}}, "r must be positive"},
    {"hp_radius_flow_ratio", {{"r1", "1"}, {"r2", "0"}}, "r2 must be positive"},
    {"hp_radius_flow_ratio", {{"r1", "0"}, {"r2", "-2"}}, "r1 must be positive"},
    {"hp_vessels_series_parallel", {{"R", "2, -3"}, {"arrangement", "series"}}, "every resistance must be positive"},
    {"hp_vessels_series_parallel", {{"R", "2, 0"}, {"arrangement", "parallel"}}, "every resistance must be positive"},
    {"hp_systemic_vascular_resistance", {{"MAP", "93 mmHg"}, {"CVP", "3 mmHg"}, {"CO", "0 L/min"}}, "CO must be positive"},
    {"hp_systemic_vascular_resistance", {{"MAP", "93 mmHg"}, {"CVP", "93 mmHg"}, {"CO", "5 L/min"}},
     "the mean arterial pressure must exceed the venous pressure"},
    {"hp_systemic_vascular_resistance", {{"MAP", "93 mmHg"}, {"CVP", "-1 mmHg"}, {"CO", "0 L/min"}}, "CVP must be zero or positive"},
    {"hp_pulmonary_vascular_resistance", {{"mPAP", "8 mmHg"}, {"PCWP", "15 mmHg"}, {"CO", "5 L/min"}},
     "the mean pulmonary artery pressure must exceed the wedge pressure"},
    {"hp_pulmonary_vascular_resistance", {{"mPAP", "15 mmHg"}, {"PCWP", "15 mmHg"}, {"CO", "5 L/min"}},
     "the mean pulmonary artery pressure must exceed the wedge pressure"},
    {"hp_pulmonary_vascular_resistance", {{"mPAP", "15 mmHg"}, {"PCWP", "-2 mmHg"}, {"CO", "5 L/min"}}, "PCWP must be zero or positive"},
};

// kSolved and kRefused are used only through this macro, under the Cardiovascular and Resistance
// names.
HP_SOLVED_AND_REFUSED_SUITES(Cardiovascular, Resistance);

// Called directly, with the inputs that the engine's vector and choice checks
// never let through; the first failing rule decides the message.
TEST(SeriesParallel, DirectCallsReportTheFirstFailingRule) {
  // Eleven entries is one past the allowed count, and the copy with a NaN in its last slot tests
  // which rule speaks first.
  std::vector<double> eleven(11, 1.0);
  std::vector<double> eleven_with_nan(11, 1.0);
  eleven_with_nan[10] = std::nan("");
  struct Row {
    const char* what;
    qo::PyValue R;
    qo::PyValue arrangement;
    const char* message;
  };
  // Eleven finite entries fail on the count, but eleven with a NaN fail on finiteness, so each
  // entry is checked before the count. A Bool is not taken as a number. A negative entry is
  // reported ahead of a capitalised arrangement, so the entries are checked before the arrangement
  // is.
  const Row rows[] = {
      {"not a list", num(5.0), text("series"), "R must be a list of numbers"},
      {"a text", text("2, 3"), text("series"), "R must be a list of numbers"},
      {"empty", floats({}), text("series"), "R needs between 1 and 10 entries"},
      {"eleven entries", floats(eleven), text("parallel"), "R needs between 1 and 10 entries"},
      {"a NaN among eleven", floats(eleven_with_nan), text("series"), "R must be a finite number"},
      {"a Bool", qo::py_list_of({num(2.0), qo::py_bool(true)}), text("series"), "R must be a finite number"},
      {"an infinity", floats({2.0, INFINITY}), text("series"), "R must be a finite number"},
      {"a zero", floats({2.0, 0.0}), text("parallel"), "every resistance must be positive"},
      {"capitalised", floats({2.0, 3.0, 6.0}), text("Series"), "arrangement must be series or parallel"},
      {"not a text", floats({2.0, 3.0, 6.0}), num(1.0), "arrangement must be series or parallel"},
      {"negative before arrangement", floats({2.0, -3.0}), text("Series"), "every resistance must be positive"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(value_error_of(call("hp_vessels_series_parallel", {arg("R", row.R), arg("arrangement", row.arrangement)})),
              row.message)
        << row.what;
}

// A single bed gives R_total 5 and G_total 1/5 = 0.2 under either arrangement. A tuple of Ints is
// accepted, and its series sum comes back as the float 11.0, listed before G_total.
TEST(SeriesParallel, OneBedIsItsOwnTotalAndTuplesAndIntsAreAccepted) {
  for (const char* arrangement : {"series", "parallel"}) {
    auto r = call("hp_vessels_series_parallel", {arg("R", floats({5.0})), arg("arrangement", text(arrangement))});
    EXPECT_EQ(item(r, "R_total"), 5.0) << arrangement;
    EXPECT_EQ(item(r, "G_total"), 0.2) << arrangement;
  }
  auto r = call("hp_vessels_series_parallel",
                {arg("R", qo::py_tuple_of({qo::py_int(2), qo::py_int(3), qo::py_int(6)})), arg("arrangement", text("series"))});
  EXPECT_EQ(keys(r), (std::vector<std::string>{"R_total", "G_total"}));
  EXPECT_EQ(item(r, "R_total"), 11.0);  // a Float, not the Int sum
}

// Flow goes with r^4, mean velocity with r^2 and wall shear with r at a fixed
// pressure drop.
TEST(Poiseuille, DoublingTheRadiusScalesFlowVelocityAndShear) {
  // The expected factors follow the order the values come back in: Q and Q_mL_min rise by 2⁴ = 16,
  // v_mean by 2² = 4 and tau_wall by 2. The size checks come first so that the loop never indexes
  // past the answer's values.
  const qo::Answer narrow = compute("hp_poiseuille_flow", {{"dP", "10 mmHg"}, {"eta", "3.5"}, {"L", "10 cm"}, {"r", "2 mm"}});
  const qo::Answer wide = compute("hp_poiseuille_flow", {{"dP", "10 mmHg"}, {"eta", "3.5"}, {"L", "10 cm"}, {"r", "4 mm"}});
  ASSERT_EQ(narrow.values.size(), 4u);
  ASSERT_EQ(wide.values.size(), 4u);
  const double factors[] = {16.0, 16.0, 4.0, 2.0};
  for (int k = 0; k < 4; ++k) {
    const double a = number_of(narrow.values[k].value), b = number_of(wide.values[k].value);
    EXPECT_NEAR(b / a, factors[k], 1e-10) << narrow.values[k].name;
  }
}

// Both outputs, R and R_mmHg, are checked. Doubling L doubles them, and halving r multiplies them
// by 2⁴ = 16.
TEST(Poiseuille, ResistanceDoublesWithLengthAndGrowsSixteenfoldWhenTheRadiusHalves) {
  const qo::Answer base = compute("hp_poiseuille_resistance", {{"eta", "3.5"}, {"L", "10 cm"}, {"r", "2 mm"}});
  const qo::Answer longer = compute("hp_poiseuille_resistance", {{"eta", "3.5"}, {"L", "20 cm"}, {"r", "2 mm"}});
  const qo::Answer narrower = compute("hp_poiseuille_resistance", {{"eta", "3.5"}, {"L", "10 cm"}, {"r", "1 mm"}});
  ASSERT_EQ(base.values.size(), 2u);
  for (int k = 0; k < 2; ++k) {
    const double r = number_of(base.values[k].value);
    EXPECT_NEAR(number_of(longer.values[k].value) / r, 2.0, 1e-10);
    EXPECT_NEAR(number_of(narrower.values[k].value) / r, 16.0, 1e-10);
  }
}

TEST(RadiusFlowRatio, EqualRadiiLeaveFlowAndResistanceUnchanged) {
  // Equal radii give (3/3)⁴ = 1 for the flow ratio and 1 for the resistance ratio.
  auto r = call("hp_radius_flow_ratio", {arg("r1", num(3.0)), arg("r2", num(3.0))});
  EXPECT_EQ(item(r, "flow_ratio"), 1.0);
  EXPECT_EQ(item(r, "resistance_ratio"), 1.0);
}

TEST(PulmonaryVascularResistance, ZeroWedgePressureMakesTheGradientTheArterialPressure) {
  // CO of 5 × 1.6667e-05 m^3/s is 5 L/min. With a wedge pressure of zero, the gradient is the full
  // 20 mmHg, and PVR = 20 / 5 = 4.
  auto r = call("hp_pulmonary_vascular_resistance", {arg("mPAP", num(20 * 133.322387415)), arg("PCWP", num(0.0)),
                                                    arg("CO", num(5 * 1.6666666666666667e-05))});
  EXPECT_EQ(item(r, "TPG"), 20.0);
  EXPECT_EQ(item(r, "PVR"), 4.0);
}

// The figure sampler arms the per-thread work limit; a procedure that runs out
// stops with the runtime's Unsupported error rather than a partial answer.
TEST(WorkLimit, AnArmedLimitStopsTheProcedure) {
  // The limit is armed a few steps past the count returned by work_limit_steps(), which the
  // Poiseuille call then exceeds.
  qo::work_limit_set(qo::work_limit_steps() + 5);
  auto r = call("hp_poiseuille_flow", {arg("dP", num(1333.22387415)), arg("eta", num(3.5)), arg("L", num(0.1)), arg("r", num(0.002))});
  // The limit is reset and its hit flag cleared before any ASSERT. An ASSERT that fails returns
  // from the test at once, which would otherwise leave the limit armed for the tests that follow.
  qo::work_limit_reset();
  qo::work_limit_clear_hit();
  ASSERT_TRUE(r.is_error());
  EXPECT_EQ(r.error().kind, qo::PyErrorKind::Unsupported);
  EXPECT_EQ(r.error().text, "work limit");
}

}  // namespace
