// Excitability and muscle mechanics: the strength-duration curve, Hill's
// force-velocity relation and the maximal power of a muscle.
#include <limits>

#include "procedure_test_support.h"

namespace {

using namespace procedure_test;

// Strength-duration rows trace as I_weiss = rheobase (1 + chronaxie/t) and I_lapicque = rheobase /
// (1 - 2^(-t/chronaxie)), and both equal 2 x rheobase at t = chronaxie. At t = 0.1 ms with
// chronaxie 0.5 ms, Weiss gives 6 and Lapicque 1/(1 - 2^-0.2) = 7.725. Hill rows follow (F + a)(v
// + b) = (F0 + a) b: 125 x 0.3 / 0.4 - 25 = 68.75 N, power F v = 6.875 W, vmax = b F0/a = 1.2 m/s.
// Maximal power lies at v_opt = 0.3 (sqrt(5) - 1) = 0.3708 m/s.
const SolvedCase kSolved[] = {
    {"hp_strength_duration", "example", {{"rheobase", "1"}, {"chronaxie", "0.0005"}, {"t", "0.0005"}}, {{"I_lapicque", 2.0, 2.0}, {"I_weiss", 2.0, 2.0}}},
    {"hp_strength_duration", "question 1", {{"rheobase", "1"}, {"chronaxie", "0.5 ms"}, {"t", "0.5 ms"}}, {{"I_lapicque", 2.0, 2.0}, {"I_weiss", 2.0, 2.0}}},
    {"hp_strength_duration", "question 2", {{"rheobase", "1"}, {"chronaxie", "0.5 ms"}, {"t", "0.1 ms"}}, {{"I_lapicque", 7.72502395887, 7.72502}, {"I_weiss", 6.0, 6.0}}},
    {"hp_strength_duration", "question 3", {{"rheobase", "0.4"}, {"chronaxie", "0.3 ms"}, {"t", "1 ms"}}, {{"I_lapicque", 0.444055927947, 0.444056}, {"I_weiss", 0.52, 0.52}}},
    {"hp_strength_duration", "very short pulse", {{"rheobase", "1"}, {"chronaxie", "0.5 ms"}, {"t", "1e-7 ms"}}, {{"I_lapicque", 7213475.70444, kNotQuoted}, {"I_weiss", 5000001.0, kNotQuoted}}},
    {"hp_hill_force_velocity", "example", {{"F0", "100"}, {"a", "25"}, {"b", "0.3"}, {"v", "0.1"}}, {{"F", 68.75, 68.75}, {"power", 6.875, 6.875}, {"vmax", 1.2, 1.2}}},
    {"hp_hill_force_velocity", "question 1", {{"F0", "100 N"}, {"a", "25 N"}, {"b", "0.3 m/s"}, {"v", "0.1 m/s"}}, {{"F", 68.75, 68.75}, {"power", 6.875, 6.875}, {"vmax", 1.2, 1.2}}},
    {"hp_hill_force_velocity", "question 2", {{"F0", "400 N"}, {"a", "80 N"}, {"b", "0.5 m/s"}, {"v", "0.3 m/s"}}, {{"F", 220.0, 220.0}, {"power", 66.0, 66.0}, {"vmax", 2.5, 2.5}}},
    {"hp_hill_force_velocity", "isometric", {{"F0", "100 N"}, {"a", "25 N"}, {"b", "0.3 m/s"}, {"v", "0 m/s"}}, {{"F", 100.0, 100.0}, {"power", 0.0, 0.0}, {"vmax", 1.2, 1.2}}},
    {"hp_hill_force_velocity", "at vmax", {{"F0", "100 N"}, {"a", "25 N"}, {"b", "0.3 m/s"}, {"v", "1.2 m/s"}}, {{"F", 0.0, kNotQuoted}, {"power", 0.0, kNotQuoted}, {"vmax", 1.2, kNotQuoted}}},
    {"hp_hill_force_velocity", "at v_opt", {{"F0", "100 N"}, {"a", "25 N"}, {"b", "0.3 m/s"}, {"v", "0.37082039324993686 m/s"}}, {{"F", 30.9016994375, kNotQuoted}, {"power", 11.4589803375, kNotQuoted}, {"vmax", 1.2, kNotQuoted}}},
    {"hp_muscle_max_power", "example", {{"F0", "100"}, {"a", "25"}, {"b", "0.3"}}, {{"v_opt", 0.37082039325, 0.37082}, {"F_opt", 30.9016994375, 30.9017}, {"P_max", 11.4589803375, 11.459}, {"vmax", 1.2, 1.2}}},
    {"hp_muscle_max_power", "question 1", {{"F0", "100 N"}, {"a", "25 N"}, {"b", "0.3 m/s"}}, {{"v_opt", 0.37082039325, 0.37082}, {"F_opt", 30.9016994375, 30.9017}, {"P_max", 11.4589803375, 11.459}, {"vmax", 1.2, 1.2}}},
    {"hp_muscle_max_power", "question 2", {{"F0", "400 N"}, {"a", "80 N"}, {"b", "0.5 m/s"}}, {{"v_opt", 0.724744871392, 0.724745}, {"F_opt", 115.959179423, 115.959}, {"P_max", 84.0408205773, 84.0408}, {"vmax", 2.5, 2.5}}},
};

// Rows with two bad inputs pin the order of the checks: rheobase is checked before chronaxie. v =
// 5 m/s exceeds vmax = 0.3 x 100/25 = 1.2 m/s, while v equal to vmax is solved with F = 0.
const RefusedCase kRefused[] = {
    {"hp_strength_duration", {{"rheobase", "1"}, {"chronaxie", "0 ms"}, {"t", "0.5 ms"}}, "chronaxie must be positive"},
    {"hp_strength_duration", {{"rheobase", "0"}, {"chronaxie", "0 ms"}, {"t", "0.5 ms"}}, "rheobase must be positive"},
    {"hp_strength_duration", {{"rheobase", "1"}, {"chronaxie", "0.5 ms"}, {"t", "0 ms"}}, "t must be positive"},
    {"hp_hill_force_velocity", {{"F0", "100 N"}, {"a", "25 N"}, {"b", "0.3 m/s"}, {"v", "5 m/s"}},
     "the shortening velocity cannot exceed vmax = b F0/a"},
    {"hp_hill_force_velocity", {{"F0", "100 N"}, {"a", "25 N"}, {"b", "0.3 m/s"}, {"v", "-1 m/s"}}, "v must be zero or positive"},
    {"hp_hill_force_velocity", {{"F0", "0 N"}, {"a", "25 N"}, {"b", "0.3 m/s"}, {"v", "0.1 m/s"}}, "F0 must be positive"},
    {"hp_hill_force_velocity", {{"F0", "100 N"}, {"a", "25 N"}, {"b", "0 m/s"}, {"v", "0.1 m/s"}}, "b must be positive"},
    {"hp_muscle_max_power", {{"F0", "100 N"}, {"a", "0 N"}, {"b", "0.3 m/s"}}, "a must be positive"},
    {"hp_muscle_max_power", {{"F0", "100 N"}, {"a", "25 N"}, {"b", "-0.3 m/s"}}, "b must be positive"},
};

// Adds MechanicsSolved and MechanicsRefused over this file's two tables.
HP_SOLVED_AND_REFUSED_SUITES(Mechanics, Mechanics);

// Below the chronaxie the exponential law asks for more current than the
// linear one, above it less; both approach the rheobase for long pulses.
TEST(MechanicsDirect, StrengthDurationLawsCrossAtTheChronaxie) {
  // Rheobase 1 and chronaxie 0.5 ms stay fixed, so both laws give 2 when t_s = 0.0005.
  auto run = [](double t_s) {
    return call("hp_strength_duration", {arg("rheobase", num(1.0)), arg("chronaxie", num(0.0005)), arg("t", num(t_s))});
  };
  // 0.1 ms lies below the chronaxie, 2 ms above it, and 1 s is 2000 chronaxies.
  const qo::PyResult short_pulse = run(0.0001), long_pulse = run(0.002), very_long = run(1.0);
  EXPECT_GT(item(short_pulse, "I_lapicque"), item(short_pulse, "I_weiss"));
  EXPECT_LT(item(long_pulse, "I_lapicque"), item(long_pulse, "I_weiss"));
  // At 2000 chronaxies the exponential term underflows to zero, so Lapicque gives the rheobase
  // exactly.
  EXPECT_EQ(item(very_long, "I_lapicque"), 1.0);
  // Weiss gives 1 + 0.0005 = 1.0005, within the 1e-3 tolerance but not equal to 1.
  EXPECT_NEAR(item(very_long, "I_weiss"), 1.0, 1e-3);
}

// Hill's force at the velocity of maximal power is the force and power that
// the maximal-power capability reports, with the same vmax.
TEST(MechanicsDirect, ForceVelocityAtTheOptimumAgreesWithMaximalPower) {
  // F0, a, b triples: the two table examples and one small muscle.
  const double cases[][3] = {{100.0, 25.0, 0.3}, {400.0, 80.0, 0.5}, {2.5, 0.7, 0.05}};
  for (const auto& c : cases) {
    const qo::PyResult best = call("hp_muscle_max_power", {arg("F0", num(c[0])), arg("a", num(c[1])), arg("b", num(c[2]))});
    // The max-power outputs are the reference, so this case stops if they are refused.
    ASSERT_TRUE(best.ok());
    // The unrounded optimum: b (sqrt(1 + F0/a) - 1).
    const double v_opt = c[2] * (std::sqrt(1.0 + c[0] / c[1]) - 1.0);
    // Feeds the unrounded optimum back into Hill's relation with the same F0, a and b.
    const qo::PyResult at = call("hp_hill_force_velocity",
                                 {arg("F0", num(c[0])), arg("a", num(c[1])), arg("b", num(c[2])), arg("v", num(v_opt))});
    ASSERT_TRUE(at.ok());
    // The tolerance is relative, 1e-11 of the value, so the two capabilities must agree to about
    // eleven digits.
    EXPECT_NEAR(item(at, "F"), item(best, "F_opt"), 1e-11 * item(best, "F_opt"));
    EXPECT_NEAR(item(at, "power"), item(best, "P_max"), 1e-11 * item(best, "P_max"));
    // vmax must be the identical double in both results, with no tolerance.
    EXPECT_EQ(item(at, "vmax"), item(best, "vmax"));
  }
}

// Both non-finite and non-numeric inputs get the "<name> must be a finite number" message.
TEST(MechanicsDirect, NonFiniteInputsAreRefusedByName) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(value_error_of(call("hp_muscle_max_power", {arg("F0", num(inf)), arg("a", num(25.0)), arg("b", num(0.3))})),
            "F0 must be a finite number");
  // On a direct call the text "1" is not converted; it is refused like an infinite number.
  EXPECT_EQ(value_error_of(call("hp_strength_duration",
                                {arg("rheobase", text("1")), arg("chronaxie", num(0.0005)), arg("t", num(0.0005))})),
            "rheobase must be a finite number");
}

}  // namespace
