// Membrane potentials: Nernst, Goldman-Hodgkin-Katz, chord conductance, ionic current.
#include <cmath>
#include <cstdint>
#include <limits>

#include "procedure_test_support.h"

namespace {

using namespace procedure_test;

// Nernst rows trace as E = (RT/F)/z ln(Cout/Cin) in mV: 26.7267 x ln(4/140) = -95.02 mV, and for z
// = 3 it is 26.7267/3 x ln 4 = 12.35 mV. RT_F is 26.7267 mV both with no T and with 310.15 K, and
// 25.6926 at 25 degC. GHK puts chloride's inside concentration over its outside one: (4 + 0.04 x
// 145 + 0.45 x 4.2)/(140 + 0.04 x 12 + 0.45 x 116) = 11.69/192.68, whose log times 26.7267 is
// -74.90 mV.
const SolvedCase kSolved[] = {
    {"hp_nernst_potential", "example", {{"z", "1"}, {"Cout", "4"}, {"Cin", "140"}}, {{"E", -95.0225756641, -95.0226}, {"RT_F", 26.7266591121, 26.7267}}},
    {"hp_nernst_potential", "question 1", {{"z", "1"}, {"Cout", "4"}, {"Cin", "140"}}, {{"E", -95.0225756641, -95.0226}, {"RT_F", 26.7266591121, 26.7267}}},
    {"hp_nernst_potential", "question 2", {{"z", "1"}, {"Cout", "145"}, {"Cin", "12"}}, {{"E", 66.598213271, 66.5982}, {"RT_F", 26.7266591121, kNotQuoted}}},
    {"hp_nernst_potential", "question 3", {{"z", "2"}, {"Cout", "2.5"}, {"Cin", "0.0001"}}, {{"E", 135.325508733, 135.326}, {"RT_F", 26.7266591121, kNotQuoted}}},
    {"hp_nernst_potential", "chloride", {{"z", "-1"}, {"Cout", "116"}, {"Cin", "4.2"}}, {{"E", -88.6925696917, -88.6926}, {"RT_F", 26.7266591121, kNotQuoted}}},
    {"hp_nernst_potential", "valence 3", {{"z", "3"}, {"Cout", "2"}, {"Cin", "0.5"}}, {{"E", 12.3503389395, kNotQuoted}, {"RT_F", 26.7266591121, kNotQuoted}}},
    {"hp_nernst_potential", "valence -3", {{"z", "-3"}, {"Cout", "2"}, {"Cin", "0.5"}}, {{"E", -12.3503389395, kNotQuoted}, {"RT_F", 26.7266591121, kNotQuoted}}},
    {"hp_nernst_potential", "equal concentrations", {{"z", "2"}, {"Cout", "7"}, {"Cin", "7"}}, {{"E", 0.0, 0.0}, {"RT_F", 26.7266591121, kNotQuoted}}},
    {"hp_nernst_potential", "at 25 degC", {{"z", "1"}, {"Cout", "4"}, {"Cin", "140"}, {"T", "25 degC"}}, {{"E", -91.3460613711, kNotQuoted}, {"RT_F", 25.6925791206, 25.6926}}},
    {"hp_nernst_potential", "in kelvin", {{"z", "1"}, {"Cout", "4"}, {"Cin", "140"}, {"T", "310.15 K"}}, {{"E", -95.0225756641, kNotQuoted}, {"RT_F", 26.7266591121, kNotQuoted}}},
    {"hp_ghk_voltage", "example", {{"PK", "1"}, {"PNa", "0.04"}, {"PCl", "0.45"}, {"K_o", "4"}, {"K_i", "140"}, {"Na_o", "145"}, {"Na_i", "12"}, {"Cl_o", "116"}, {"Cl_i", "4.2"}}, {{"Vm", -74.8960368175, -74.896}}},
    {"hp_ghk_voltage", "question 1", {{"PK", "1"}, {"PNa", "0.04"}, {"PCl", "0.45"}, {"K_o", "4"}, {"K_i", "140"}, {"Na_o", "145"}, {"Na_i", "12"}, {"Cl_o", "116"}, {"Cl_i", "4.2"}}, {{"Vm", -74.8960368175, -74.896}}},
    {"hp_ghk_voltage", "question 2", {{"PK", "1"}, {"PNa", "0.05"}, {"PCl", "0"}, {"K_o", "5"}, {"K_i", "150"}, {"Na_o", "145"}, {"Na_i", "15"}, {"Cl_o", "110"}, {"Cl_i", "10"}}, {{"Vm", -67.0865041475, -67.0865}}},
    {"hp_ghk_voltage", "potassium only", {{"PK", "1"}, {"PNa", "0"}, {"PCl", "0"}, {"K_o", "4"}, {"K_i", "140"}, {"Na_o", "145"}, {"Na_i", "12"}, {"Cl_o", "116"}, {"Cl_i", "4.2"}}, {{"Vm", -95.0225756641, kNotQuoted}}},
    {"hp_chord_conductance", "example", {{"gK", "1"}, {"gNa", "0.05"}, {"gCl", "0.3"}, {"EK", "-0.095"}, {"ENa", "0.067"}, {"ECl", "-0.09"}}, {{"Vm", -87.8888888889, -87.8889}}},
    {"hp_chord_conductance", "question 1", {{"gK", "1"}, {"gNa", "0.05"}, {"gCl", "0.3"}, {"EK", "-95 mV"}, {"ENa", "67 mV"}, {"ECl", "-90 mV"}}, {{"Vm", -87.8888888889, -87.8889}}},
    {"hp_chord_conductance", "question 2", {{"gK", "10"}, {"gNa", "1"}, {"gCl", "0"}, {"EK", "-90 mV"}, {"ENa", "60 mV"}, {"ECl", "-70 mV"}}, {{"Vm", -76.3636363636, -76.3636}}},
    {"hp_chord_conductance", "sodium only", {{"gK", "0"}, {"gNa", "2"}, {"gCl", "0"}, {"EK", "-95 mV"}, {"ENa", "67 mV"}, {"ECl", "-90 mV"}}, {{"Vm", 67.0, 67.0}}},
    {"hp_ionic_current", "example", {{"g", "1e-08"}, {"Vm", "-0.07"}, {"E", "-0.095"}}, {{"I", 250.0, 250.0}, {"driving_force", 25.0, 25.0}}},
    {"hp_ionic_current", "question 1", {{"g", "10 nS"}, {"Vm", "-70 mV"}, {"E", "-95 mV"}}, {{"I", 250.0, 250.0}, {"driving_force", 25.0, 25.0}}},
    {"hp_ionic_current", "question 2", {{"g", "2 nS"}, {"Vm", "-70 mV"}, {"E", "60 mV"}}, {{"I", -260.0, -260.0}, {"driving_force", -130.0, -130.0}}},
    {"hp_ionic_current", "closed channel", {{"g", "0 nS"}, {"Vm", "-70 mV"}, {"E", "-95 mV"}}, {{"I", 0.0, 0.0}, {"driving_force", 25.0, 25.0}}},
};

// Both -20 and 100 degC are refused, so the temperature range excludes its ends; -10 degC is
// solved further down. PK must be positive, while PNa, PCl and each conductance may be zero as
// long as one conductance is positive. 1e-200/1e200 underflows to zero, and its logarithm is
// refused as "math domain error" rather than by a named check.
const RefusedCase kRefused[] = {
    {"hp_nernst_potential", {{"z", "0"}, {"Cout", "4"}, {"Cin", "140"}}, "the valence must be a nonzero whole number from -3 to 3"},
    {"hp_nernst_potential", {{"z", "1"}, {"Cout", "4"}, {"Cin", "140"}, {"T", "-20 degC"}},
     "temperature must be between -20 and 100 degC"},
    {"hp_nernst_potential", {{"z", "1"}, {"Cout", "4"}, {"Cin", "140"}, {"T", "100 degC"}},
     "temperature must be between -20 and 100 degC"},
    {"hp_nernst_potential", {{"z", "1"}, {"Cout", "0"}, {"Cin", "140"}}, "Cout must be positive"},
    {"hp_nernst_potential", {{"z", "1"}, {"Cout", "4"}, {"Cin", "-140"}}, "Cin must be positive"},
    // The concentrations are validated before the valence.
    {"hp_nernst_potential", {{"z", "0"}, {"Cout", "4"}, {"Cin", "0"}}, "Cin must be positive"},
    // A quotient that underflows has no logarithm.
    {"hp_nernst_potential", {{"z", "1"}, {"Cout", "1e-200"}, {"Cin", "1e200"}}, "math domain error"},
    {"hp_ghk_voltage",
     {{"PK", "0"}, {"PNa", "0.04"}, {"PCl", "0.45"}, {"K_o", "4"}, {"K_i", "140"}, {"Na_o", "145"}, {"Na_i", "12"}, {"Cl_o", "116"}, {"Cl_i", "4.2"}},
     "PK must be positive"},
    {"hp_ghk_voltage",
     {{"PK", "1"}, {"PNa", "0.04"}, {"PCl", "-0.45"}, {"K_o", "4"}, {"K_i", "140"}, {"Na_o", "145"}, {"Na_i", "12"}, {"Cl_o", "116"}, {"Cl_i", "4.2"}},
     "PCl must be zero or positive"},
    {"hp_ghk_voltage",
     {{"PK", "1"}, {"PNa", "-0.04"}, {"PCl", "0.45"}, {"K_o", "4"}, {"K_i", "140"}, {"Na_o", "145"}, {"Na_i", "12"}, {"Cl_o", "116"}, {"Cl_i", "4.2"}},
     "PNa must be zero or positive"},
    {"hp_ghk_voltage",
     {{"PK", "1"}, {"PNa", "0.04"}, {"PCl", "0.45"}, {"K_o", "4"}, {"K_i", "0"}, {"Na_o", "145"}, {"Na_i", "12"}, {"Cl_o", "116"}, {"Cl_i", "4.2"}},
     "concentrations must be positive"},
    {"hp_ghk_voltage",
     {{"PK", "1"}, {"PNa", "0.04"}, {"PCl", "0.45"}, {"K_o", "4"}, {"K_i", "140"}, {"Na_o", "145"}, {"Na_i", "12"}, {"Cl_o", "116"}, {"Cl_i", "-4.2"}},
     "concentrations must be positive"},
    {"hp_ghk_voltage",
     {{"PK", "1"}, {"PNa", "0.04"}, {"PCl", "0.45"}, {"K_o", "4"}, {"K_i", "140"}, {"Na_o", "145"}, {"Na_i", "12"}, {"Cl_o", "116"}, {"Cl_i", "4.2"}, {"T", "100 degC"}},
     "temperature must be between -20 and 100 degC"},
    {"hp_chord_conductance", {{"gK", "0"}, {"gNa", "0"}, {"gCl", "0"}, {"EK", "-95 mV"}, {"ENa", "67 mV"}, {"ECl", "-90 mV"}},
     "at least one conductance must be positive"},
    {"hp_chord_conductance", {{"gK", "1"}, {"gNa", "-1"}, {"gCl", "0"}, {"EK", "-95 mV"}, {"ENa", "67 mV"}, {"ECl", "-90 mV"}},
     "gNa must be zero or positive"},
    {"hp_ionic_current", {{"g", "-1 nS"}, {"Vm", "-70 mV"}, {"E", "-95 mV"}}, "g must be zero or positive"},
};

// Adds PotentialsSolved and PotentialsRefused over the two tables above.
HP_SOLVED_AND_REFUSED_SUITES(Potentials, Potentials);

// Each call breaks one rule and expects the message that names the failing input.
TEST(PotentialsDirect, FirstFailingCheckDecidesTheMessage) {
  // Quiet NaN is the non-finite value given in each call below.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The valence is a PyValue so that it can be an int or a float, while Cout and Cin are always
  // floats.
  auto nernst = [](qo::PyValue z, double Cout, double Cin) {
    return value_error_of(
        call("hp_nernst_potential", {arg("z", std::move(z)), arg("Cout", num(Cout)), arg("Cin", num(Cin))}));
  };
  // The engine keeps the valence within -3..3; the procedure refuses the rest itself.
  EXPECT_EQ(nernst(integer(4), 4.0, 140.0), "the valence must be a nonzero whole number from -3 to 3");
  // Valences past 3 in either direction are refused, not clamped.
  EXPECT_EQ(nernst(integer(-4), 4.0, 140.0), "the valence must be a nonzero whole number from -3 to 3");
  // A fractional valence is truncated first: 0.5 becomes 0.
  EXPECT_EQ(nernst(num(0.5), 4.0, 140.0), "the valence must be a nonzero whole number from -3 to 3");
  // A NaN Cout gets the finiteness message, not "Cout must be positive".
  EXPECT_EQ(nernst(integer(1), nan, 140.0), "Cout must be a finite number");
  // An explicit NaN T is refused by name, not with the temperature-range message.
  EXPECT_EQ(value_error_of(call("hp_nernst_potential",
                                {arg("z", integer(1)), arg("Cout", num(4.0)), arg("Cin", num(140.0)), arg("T", num(nan))})),
            "T must be a finite number");
  // Chord conductance weights each reversal potential by its g, e.g. (-95 + 0.05 x 67 - 0.3 x
  // 90)/1.35 = -87.89 mV. Here only gK is nonzero, yet a NaN EK is still refused by name.
  EXPECT_EQ(value_error_of(call("hp_chord_conductance", {arg("gK", num(1.0)), arg("gNa", num(0.0)), arg("gCl", num(0.0)),
                                                         arg("EK", num(nan)), arg("ENa", num(0.067)), arg("ECl", num(-0.09))})),
            "EK must be a finite number");
  // Ionic current is g (Vm - E), e.g. 10 nS x 25 mV = 250 pA; a NaN Vm is refused by name.
  EXPECT_EQ(value_error_of(call("hp_ionic_current", {arg("g", num(1e-08)), arg("Vm", num(nan)), arg("E", num(-0.095))})),
            "Vm must be a finite number");
}

// A fractional valence that truncates to a valid one gives the potential of
// that whole valence.
TEST(PotentialsDirect, ValenceIsTruncatedToAWholeNumber) {
  // 2.9 is truncated, not rounded, so it behaves as z = 2 rather than 3.
  const qo::PyResult r = call("hp_nernst_potential", {arg("z", num(2.9)), arg("Cout", num(2.5)), arg("Cin", num(0.0001))});
  const qo::PyResult two = call("hp_nernst_potential", {arg("z", integer(2)), arg("Cout", num(2.5)), arg("Cin", num(0.0001))});
  // Both requests must solve before their E values are compared.
  ASSERT_TRUE(r.ok() && two.ok());
  // The equality is exact, so the fractional part leaves no trace in E.
  EXPECT_EQ(item(r, "E"), item(two, "E"));
}

// Equal concentrations give a zero potential for every valence, never a
// negative zero (a negative valence times log 1 would give one unrounded).
TEST(PotentialsDirect, EqualConcentrationsGivePositiveZero) {
  // Negative and positive valences, with 7 on both sides so that the log of the ratio is zero.
  for (std::int64_t z : {-3, -1, 1, 2}) {
    const qo::PyResult r = call("hp_nernst_potential", {arg("z", integer(z)), arg("Cout", num(7.0)), arg("Cin", num(7.0))});
    ASSERT_TRUE(r.ok()) << z;
    // This alone cannot catch -0.0, because -0.0 == 0.0 holds.
    EXPECT_EQ(item(r, "E"), 0.0) << z;
    // signbit tells -0.0 from 0.0, so this is the check that the zero is positive.
    EXPECT_FALSE(std::signbit(item(r, "E"))) << z;
  }
}

// With sodium and chloride impermeable, the GHK potential is potassium's
// Nernst potential at the same temperature.
TEST(PotentialsDirect, GhkWithPotassiumAloneIsItsNernstPotential) {
  // Body, room and below-freezing temperatures, all inside the open -20 to 100 degC range.
  for (const char* T : {"37 degC", "20 degC", "-10 degC"}) {
    // With PNa and PCl zero, PK = 0.7 cancels from the GHK ratio, leaving 5.5/150.
    const qo::Answer ghk = compute("hp_ghk_voltage", {{"PK", "0.7"}, {"PNa", "0"}, {"PCl", "0"}, {"K_o", "5.5"}, {"K_i", "150"},
                                                      {"Na_o", "145"}, {"Na_i", "12"}, {"Cl_o", "116"}, {"Cl_i", "4.2"}, {"T", T}});
    // The same potassium concentrations, z = 1 and the same T text.
    const qo::Answer nernst = compute("hp_nernst_potential", {{"z", "1"}, {"Cout", "5.5"}, {"Cin", "150"}, {"T", T}});
    ASSERT_EQ(ghk.outcome, "SOLVED") << T;
    ASSERT_EQ(nernst.outcome, "SOLVED") << T;
    // values[0] is Vm for GHK and E for Nernst. The tolerance is an absolute 1e-9 mV, 1e-11 of a
    // scale of 100 mV.
    EXPECT_NEAR(number_of(ghk.values[0].value), number_of(nernst.values[0].value), 1e-11 * 100.0) << T;
  }
}

}  // namespace
