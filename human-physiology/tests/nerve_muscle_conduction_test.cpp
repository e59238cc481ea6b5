// Passive membrane properties and nerve conduction: membrane charge, time and
// length constants, conduction-velocity scaling, nerve conduction velocity.
#include <limits>

#include "procedure_test_support.h"

namespace {

using namespace procedure_test;

// Each row gives a capability key, a label, the inputs as a user types them and the outputs in
// result order, each with its twelve-digit value and its published figure or kNotQuoted. The
// bare-number rows hold the SI values that their unit rows convert to, such as 1 uF/cm^2 as about
// 0.01 F/m^2. Charge traces as 0.01 x 0.1 V x 1e-9 m^2 = 1e-12 C = 1 pC, about 6.24e6 elementary
// charges, and the ion count stays positive when dV is negative. The very short t row (t/tau =
// 5e-11) needs fraction to keep twelve digits where 1 - exp(-x) cancels.
const SolvedCase kSolved[] = {
    {"hp_membrane_charge", "example", {{"Cm", "0.009999999999999998"}, {"dV", "0.1"}, {"area", "1e-09"}}, {{"Q_pC", 1.0, 1.0}, {"ions", 6241509.07446, 6241510.0}}},
    {"hp_membrane_charge", "question 1", {{"Cm", "1 uF/cm^2"}, {"dV", "100 mV"}, {"area", "1000 um^2"}}, {{"Q_pC", 1.0, 1.0}, {"ions", 6241509.07446, 6241510.0}}},
    {"hp_membrane_charge", "question 2", {{"Cm", "0.9 uF/cm^2"}, {"dV", "80 mV"}, {"area", "500 um^2"}}, {{"Q_pC", 0.36, 0.36}, {"ions", 2246943.26681, 2246940.0}}},
    {"hp_membrane_charge", "hyperpolarising", {{"Cm", "1 uF/cm^2"}, {"dV", "-100 mV"}, {"area", "1000 um^2"}}, {{"Q_pC", -1.0, -1.0}, {"ions", 6241509.07446, 6241510.0}}},
    {"hp_membrane_time_constant", "example", {{"Rm", "20000"}, {"Cm", "0.009999999999999998"}, {"t", "0.01"}}, {{"tau", 20.0, 20.0}, {"fraction", 0.393469340287, 0.393469}}},
    {"hp_membrane_time_constant", "question 1", {{"Rm", "20000"}, {"Cm", "1 uF/cm^2"}, {"t", "10 ms"}}, {{"tau", 20.0, 20.0}, {"fraction", 0.393469340287, 0.393469}}},
    {"hp_membrane_time_constant", "question 2", {{"Rm", "5000"}, {"Cm", "2 uF/cm^2"}, {"t", "5 ms"}}, {{"tau", 10.0, 10.0}, {"fraction", 0.393469340287, 0.393469}}},
    {"hp_membrane_time_constant", "question 3", {{"Rm", "20000"}, {"Cm", "1 uF/cm^2"}}, {{"tau", 20.0, 20.0}}},
    {"hp_membrane_time_constant", "at t = 0", {{"Rm", "20000"}, {"Cm", "1 uF/cm^2"}, {"t", "0 ms"}}, {{"tau", 20.0, 20.0}, {"fraction", 0.0, 0.0}}},
    {"hp_membrane_time_constant", "at t = tau", {{"Rm", "20000"}, {"Cm", "1 uF/cm^2"}, {"t", "20 ms"}}, {{"tau", 20.0, 20.0}, {"fraction", 0.632120558829, 0.632121}}},
    {"hp_membrane_time_constant", "very short t", {{"Rm", "20000"}, {"Cm", "1 uF/cm^2"}, {"t", "1e-9 ms"}}, {{"tau", 20.0, kNotQuoted}, {"fraction", 4.99999999988e-11, kNotQuoted}}},
    {"hp_length_constant", "example", {{"Rm", "20000"}, {"Ri", "100"}, {"d", "9.999999999999999e-06"}, {"x", "0.001"}}, {{"lambda", 2.2360679775, 2.23607}, {"attenuation", 0.639407319162, 0.639407}}},
    {"hp_length_constant", "question 1", {{"Rm", "20000"}, {"Ri", "100"}, {"d", "10 um"}, {"x", "1 mm"}}, {{"lambda", 2.2360679775, 2.23607}, {"attenuation", 0.639407319162, 0.639407}}},
    {"hp_length_constant", "question 2", {{"Rm", "5000"}, {"Ri", "200"}, {"d", "2 um"}, {"x", "0.5 mm"}}, {{"lambda", 0.353553390593, 0.353553}, {"attenuation", 0.243116734434, 0.243117}}},
    {"hp_length_constant", "question 3", {{"Rm", "20000"}, {"Ri", "100"}, {"d", "10 um"}}, {{"lambda", 2.2360679775, 2.23607}}},
    {"hp_length_constant", "at x = 0", {{"Rm", "20000"}, {"Ri", "100"}, {"d", "10 um"}, {"x", "0 mm"}}, {{"lambda", 2.2360679775, 2.23607}, {"attenuation", 1.0, 1.0}}},
    {"hp_conduction_velocity_scaling", "example", {{"v1", "60"}, {"d1", "9.999999999999999e-06"}, {"d2", "4.9999999999999996e-06"}, {"fiber", "myelinated"}}, {{"v2", 30.0, 30.0}, {"ratio", 0.5, 0.5}}},
    {"hp_conduction_velocity_scaling", "question 1", {{"v1", "60 m/s"}, {"d1", "10 um"}, {"d2", "5 um"}, {"fiber", "myelinated"}}, {{"v2", 30.0, 30.0}, {"ratio", 0.5, 0.5}}},
    {"hp_conduction_velocity_scaling", "question 2", {{"v1", "1 m/s"}, {"d1", "1 um"}, {"d2", "4 um"}, {"fiber", "unmyelinated"}}, {{"v2", 2.0, 2.0}, {"ratio", 2.0, 2.0}}},
    {"hp_conduction_velocity_scaling", "equal diameters", {{"v1", "1 m/s"}, {"d1", "3 um"}, {"d2", "3 um"}, {"fiber", "unmyelinated"}}, {{"v2", 1.0, 1.0}, {"ratio", 1.0, 1.0}}},
    {"hp_conduction_velocity_scaling", "myelinated, larger", {{"v1", "1 m/s"}, {"d1", "1 um"}, {"d2", "4 um"}, {"fiber", "myelinated"}}, {{"v2", 4.0, kNotQuoted}, {"ratio", 4.0, kNotQuoted}}},
    {"hp_nerve_conduction_velocity", "example", {{"distance", "0.25"}, {"latency_proximal", "0.0085"}, {"latency_distal", "0.0035"}}, {{"NCV", 50.0, 50.0}}},
    {"hp_nerve_conduction_velocity", "question 1", {{"distance", "250 mm"}, {"latency_proximal", "8.5 ms"}, {"latency_distal", "3.5 ms"}}, {{"NCV", 50.0, 50.0}}},
    {"hp_nerve_conduction_velocity", "question 2", {{"distance", "300 mm"}, {"latency_proximal", "9 ms"}, {"latency_distal", "4 ms"}}, {{"NCV", 60.0, 60.0}}},
    {"hp_nerve_conduction_velocity", "distal latency 0", {{"distance", "250 mm"}, {"latency_proximal", "5 ms"}, {"latency_distal", "0 ms"}}, {{"NCV", 50.0, kNotQuoted}}},
};

const RefusedCase kRefused[] = {
    {"hp_membrane_charge", {{"Cm", "1 uF/cm^2"}, {"dV", "100 mV"}, {"area", "0 um^2"}}, "area must be positive"},
    {"hp_membrane_charge", {{"Cm", "0 uF/cm^2"}, {"dV", "100 mV"}, {"area", "1000 um^2"}}, "Cm must be positive"},
    {"hp_membrane_charge", {{"Cm", "1 uF/cm^2"}, {"dV", "0 mV"}, {"area", "1000 um^2"}}, "the voltage change must not be zero"},
    {"hp_membrane_charge", {{"Cm", "1 uF/cm^2"}, {"dV", "-0 mV"}, {"area", "1000 um^2"}}, "the voltage change must not be zero"},
    // The area is validated before the voltage change is tested.
    {"hp_membrane_charge", {{"Cm", "1 uF/cm^2"}, {"dV", "0 mV"}, {"area", "-5 um^2"}}, "area must be positive"},
    {"hp_membrane_time_constant", {{"Rm", "0"}, {"Cm", "1 uF/cm^2"}, {"t", "10 ms"}}, "Rm must be positive"},
    {"hp_membrane_time_constant", {{"Rm", "20000"}, {"Cm", "-1 uF/cm^2"}}, "Cm must be positive"},
    {"hp_membrane_time_constant", {{"Rm", "20000"}, {"Cm", "1 uF/cm^2"}, {"t", "-1 ms"}}, "t must be zero or positive"},
    {"hp_length_constant", {{"Rm", "20000"}, {"Ri", "0"}, {"d", "10 um"}, {"x", "1 mm"}}, "Ri must be positive"},
    {"hp_length_constant", {{"Rm", "-1"}, {"Ri", "0"}, {"d", "10 um"}}, "Rm must be positive"},
    {"hp_length_constant", {{"Rm", "20000"}, {"Ri", "100"}, {"d", "0 um"}}, "d must be positive"},
    {"hp_length_constant", {{"Rm", "20000"}, {"Ri", "100"}, {"d", "10 um"}, {"x", "-1 mm"}}, "x must be zero or positive"},
    {"hp_conduction_velocity_scaling", {{"v1", "60 m/s"}, {"d1", "0 um"}, {"d2", "5 um"}, {"fiber", "myelinated"}}, "d1 must be positive"},
    {"hp_conduction_velocity_scaling", {{"v1", "0 m/s"}, {"d1", "10 um"}, {"d2", "5 um"}, {"fiber", "myelinated"}}, "v1 must be positive"},
    {"hp_conduction_velocity_scaling", {{"v1", "60 m/s"}, {"d1", "10 um"}, {"d2", "-5 um"}, {"fiber", "unmyelinated"}},
     "d2 must be positive"},
    {"hp_nerve_conduction_velocity", {{"distance", "250 mm"}, {"latency_proximal", "3.5 ms"}, {"latency_distal", "8.5 ms"}},
     "the proximal latency must exceed the distal latency"},
    {"hp_nerve_conduction_velocity", {{"distance", "250 mm"}, {"latency_proximal", "3.5 ms"}, {"latency_distal", "3.5 ms"}},
     "the proximal latency must exceed the distal latency"},
    {"hp_nerve_conduction_velocity", {{"distance", "0 mm"}, {"latency_proximal", "8.5 ms"}, {"latency_distal", "3.5 ms"}},
     "distance must be positive"},
    {"hp_nerve_conduction_velocity", {{"distance", "250 mm"}, {"latency_proximal", "0 ms"}, {"latency_distal", "3.5 ms"}},
     "latency_proximal must be positive"},
    {"hp_nerve_conduction_velocity", {{"distance", "250 mm"}, {"latency_proximal", "8.5 ms"}, {"latency_distal", "-1 ms"}},
     "latency_distal must be zero or positive"},
};

// Expands into ConductionSolved and ConductionRefused, parameterized over this file's kSolved and
// kRefused, so a new row is tested with no further code.
HP_SOLVED_AND_REFUSED_SUITES(Conduction, Conduction);

// The fiber type is tested only after the numbers: with d1 = 0 the d1 message wins even though the
// fiber text is also invalid.
TEST(ConductionDirect, FiberMustBeOneOfTheTwoTypesAfterTheNumericChecks) {
  // Only d1 and fiber vary, while v1 = 60 m/s and d2 = 5e-06 m stay fixed. The table shows
  // velocity scaling with diameter for myelinated fibers (60 x 5/10 = 30 m/s) and with its square
  // root for unmyelinated ones (1 um to 4 um doubles 1 m/s).
  auto scaling = [](double d1, qo::PyValue fiber) {
    return value_error_of(call("hp_conduction_velocity_scaling", {arg("v1", num(60.0)), arg("d1", num(d1)),
                                                                  arg("d2", num(5e-06)), arg("fiber", std::move(fiber))}));
  };
  // The fiber text must match exactly, so a capital letter is refused.
  EXPECT_EQ(scaling(1e-05, text("Myelinated")), "fiber must be myelinated or unmyelinated");
  // An empty text is refused like any other unknown word.
  EXPECT_EQ(scaling(1e-05, text("")), "fiber must be myelinated or unmyelinated");
  // A number in place of text gets the same message, not a type error.
  EXPECT_EQ(scaling(1e-05, num(1.0)), "fiber must be myelinated or unmyelinated");
  EXPECT_EQ(scaling(0.0, text("other")), "d1 must be positive");
  // A non-finite number is refused by name, with dV's own message rather than the zero-change one.
  EXPECT_EQ(value_error_of(call("hp_membrane_charge", {arg("Cm", num(0.01)), arg("dV", num(std::numeric_limits<double>::infinity())),
                                                       arg("area", num(1e-09))})),
            "dV must be a finite number");
}

// The optional time and distance add their output after the others, and only
// when given.
TEST(ConductionDirect, OptionalOutputsComeLastAndOnlyWhenGiven) {
  // Without t only tau comes back, the same 20 ms as the table's rows for Rm 20000 and Cm 0.01
  // F/m^2.
  EXPECT_EQ(keys(call("hp_membrane_time_constant", {arg("Rm", num(20000.0)), arg("Cm", num(0.01))})),
            (std::vector<std::string>{"tau"}));
  // With t = 0.01 s, half of tau, fraction is 1 - exp(-0.5) = 0.3935, appended after tau.
  EXPECT_EQ(keys(call("hp_membrane_time_constant", {arg("Rm", num(20000.0)), arg("Cm", num(0.01)), arg("t", num(0.01))})),
            (std::vector<std::string>{"tau", "fraction"}));
  // For Rm = 20000, Ri = 100 and d = 10 um the table gives lambda = sqrt(5) = 2.236 mm.
  EXPECT_EQ(keys(call("hp_length_constant", {arg("Rm", num(20000.0)), arg("Ri", num(100.0)), arg("d", num(1e-05))})),
            (std::vector<std::string>{"lambda"}));
  // x = 1 mm adds attenuation = exp(-1/2.236) = 0.639 after lambda.
  EXPECT_EQ(keys(call("hp_length_constant",
                      {arg("Rm", num(20000.0)), arg("Ri", num(100.0)), arg("d", num(1e-05)), arg("x", num(0.001))})),
            (std::vector<std::string>{"lambda", "attenuation"}));
}

// The sign of the charge follows the voltage change; the number of ions does not.
TEST(ConductionDirect, ChargeSignFollowsTheVoltageChange) {
  // Cm x dV x area = 0.009 x 0.08 x 5e-10 = 3.6e-13 C, the 0.36 pC of the table's question 2.
  const qo::PyResult up = call("hp_membrane_charge", {arg("Cm", num(0.009)), arg("dV", num(0.08)), arg("area", num(5e-10))});
  const qo::PyResult down = call("hp_membrane_charge", {arg("Cm", num(0.009)), arg("dV", num(-0.08)), arg("area", num(5e-10))});
  // The equality is exact: the two charges may differ only in sign, with no rounding difference.
  EXPECT_EQ(item(up, "Q_pC"), -item(down, "Q_pC"));
  // ions is a magnitude, so it is the same for both directions.
  EXPECT_EQ(item(up, "ions"), item(down, "ions"));
  // The two equalities above would also pass with the signs reversed; this pins a positive charge
  // to a positive dV.
  EXPECT_GT(item(up, "Q_pC"), 0.0);
}

}  // namespace
