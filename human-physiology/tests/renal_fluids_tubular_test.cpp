// Tubular handling and plasma osmolality: filtered load and reabsorption, the
// glucose titration curve, fractional excretion and plasma osmolality.
#include "renal_fluids_support.h"

namespace {

using namespace renal_fluids_test;

// Each worked example appears twice: once as bare SI numbers and once in clinical units. The
// figures agree with plain arithmetic. For the second case, 125 × 15 / 100 = 18.75 filtered, 600 ×
// 1 / 100 = 6 excreted and 18.75 − 6 = 12.75 reabsorbed. In the first case the bare GFR 2e-06 and
// V 1.6666666666666667e-08 stand for 120 mL/min and 1 mL/min, which is why its filtered load is
// 120.
TEST(TubularHandling, WorkedExamplesAndTemplates) {
  // The glucose figures agree with reabsorption as the smaller of filtered load and Tm, and with a
  // threshold of Tm / GFR × 100. With 500 filtered, 375 is reabsorbed and 125 excreted, and 375 /
  // 125 × 100 = 300; at GFR 120, 375 / 120 × 100 = 312.5. Fractional excretion agrees with (40 /
  // 140) / (100 / 1). Osmolality agrees with 2 × 140 + 90 / 18 + 14 / 2.8 = 290, the effective
  // value drops the BUN term (285), and the gap is measured minus calculated.
  const SolvedCase cases[] = {
      {"hp_tubular_handling", R"({"GFR": "2e-06", "Px": "100", "Ux": "0", "V": "1.6666666666666667e-08"})",
       {{"filtered_load", 120.0, 120.0}, {"excreted", 0.0, 0.0}, {"reabsorbed", 120.0, 120.0}}},
      {"hp_tubular_handling", R"({"GFR": "125 mL/min", "Px": 15, "Ux": 600, "V": "1 mL/min"})",
       {{"filtered_load", 18.75, 18.75}, {"excreted", 6.0, 6.0}, {"reabsorbed", 12.75, 12.75}}},
      {"hp_glucose_titration", R"({"GFR": "2.0833333333333334e-06", "Pglucose": "400", "Tm": "6.25e-06"})",
       {{"filtered_load", 500.0, 500.0}, {"reabsorbed", 375.0, 375.0}, {"excreted", 125.0, 125.0},
        {"threshold", 300.0, 300.0}}},
      {"hp_glucose_titration", R"({"GFR": "120 mL/min", "Pglucose": 100, "Tm": "375 mg/min"})",
       {{"filtered_load", 120.0, 120.0}, {"reabsorbed", 120.0, 120.0}, {"excreted", 0.0, 0.0},
        {"threshold", 312.5, 312.5}}},
      {"hp_fractional_excretion", R"({"Ux": "40", "Px": "140", "Ucr": "100", "Pcr": "1"})",
       {{"FE", 0.00285714285714, 0.00285714}, {"FE_percent", 0.285714285714, 0.285714}}},
      {"hp_fractional_excretion", R"({"Ux": 2, "Px": 140, "Ucr": 120, "Pcr": 1.5})",
       {{"FE", 0.000178571428571, 0.000178571}, {"FE_percent", 0.0178571428571, 0.0178571}}},
      {"hp_plasma_osmolality", R"({"Na": "140", "glucose": "90", "BUN": "14"})",
       {{"calculated", 290.0, 290.0}, {"effective", 285.0, 285.0}}},
      {"hp_plasma_osmolality", R"({"Na": "135 mmol/L", "glucose": 180, "BUN": 28, "measured": 300})",
       {{"calculated", 290.0, 290.0}, {"effective", 280.0, 280.0}, {"osmolal_gap", 10.0, 10.0}}},
  };
  // An ASSERT inside expect_solved returns only from that helper. A failing case therefore still
  // lets every later case in the array run.
  for (const SolvedCase& c : cases) expect_solved(c);
}

// The edges follow the same arithmetic. GFR 100 and Px 1 filter 1 while 6 is excreted, leaving −5
// reabsorbed. Pglucose 300 at GFR 125 filters 125 × 300 / 100 = 375, exactly the Tm.
TEST(TubularHandling, EdgesOfTheCurves) {
  // Only the exact value is listed for each output here; no published figure is given to compare
  // against.
  const SolvedCase cases[] = {
      // More excreted than filtered: net secretion, reported as a negative reabsorption.
      {"hp_tubular_handling", R"({"GFR": "100 mL/min", "Px": 1, "Ux": 600, "V": "1 mL/min"})",
       {{"filtered_load", 1.0}, {"excreted", 6.0}, {"reabsorbed", -5.0}}},
      // No glucose: nothing filtered, the threshold unchanged.
      {"hp_glucose_titration", R"({"GFR": "125 mL/min", "Pglucose": 0, "Tm": "375 mg/min"})",
       {{"filtered_load", 0.0}, {"reabsorbed", 0.0}, {"excreted", 0.0}, {"threshold", 300.0}}},
      // A filtered load exactly at the transport maximum is all reabsorbed.
      {"hp_glucose_titration", R"({"GFR": "125 mL/min", "Pglucose": 300, "Tm": "375 mg/min"})",
       {{"filtered_load", 375.0}, {"reabsorbed", 375.0}, {"excreted", 0.0}, {"threshold", 300.0}}},
      {"hp_fractional_excretion", R"({"Ux": 0, "Px": 140, "Ucr": 100, "Pcr": 1})", {{"FE", 0.0}, {"FE_percent", 0.0}}},
      // A measured value below the calculated one: a negative gap, as the third key.
      {"hp_plasma_osmolality", R"({"Na": "140 mmol/L", "glucose": 90, "BUN": 14, "measured": 280})",
       {{"calculated", 290.0}, {"effective", 285.0}, {"osmolal_gap", -10.0}}},
  };
  // Each edge case goes through the same exact-equality check as the worked examples.
  for (const SolvedCase& c : cases) expect_solved(c);
}

// Each case expects the message of the first check that fails. Where two inputs are bad, the
// expected text shows the order of the checks: Pglucose before Tm, Ux before Px in fractional
// excretion, and BUN before measured.
TEST(TubularHandling, RefusedInputs) {
  // Flows, Tm, the divisors of fractional excretion, Na and measured must be strictly positive.
  // Concentrations such as Px in tubular handling, Ux, Pglucose, glucose and BUN may be zero.
  const InvalidCase cases[] = {
      {"hp_tubular_handling", R"({"GFR": "0 mL/min", "Px": 100, "Ux": 0, "V": "1 mL/min"})", "GFR must be positive"},
      {"hp_tubular_handling", R"({"GFR": "120 mL/min", "Px": -1, "Ux": 0, "V": "1 mL/min"})",
       "Px must be zero or positive"},
      {"hp_tubular_handling", R"({"GFR": "120 mL/min", "Px": 100, "Ux": -1, "V": "1 mL/min"})",
       "Ux must be zero or positive"},
      {"hp_tubular_handling", R"({"GFR": "120 mL/min", "Px": 100, "Ux": 0, "V": "0 mL/min"})", "V must be positive"},
      {"hp_glucose_titration", R"({"GFR": "125 mL/min", "Pglucose": 400, "Tm": "0 mg/min"})", "Tm must be positive"},
      {"hp_glucose_titration", R"({"GFR": "125 mL/min", "Pglucose": -1, "Tm": "0 mg/min"})",
       "Pglucose must be zero or positive"},
      {"hp_fractional_excretion", R"({"Ux": 40, "Px": 0, "Ucr": 100, "Pcr": 1})", "Px must be positive"},
      {"hp_fractional_excretion", R"({"Ux": -40, "Px": 0, "Ucr": 100, "Pcr": 1})", "Ux must be zero or positive"},
      {"hp_fractional_excretion", R"({"Ux": 40, "Px": 140, "Ucr": 0, "Pcr": 1})", "Ucr must be positive"},
      {"hp_fractional_excretion", R"({"Ux": 40, "Px": 140, "Ucr": 100, "Pcr": 0})", "Pcr must be positive"},
      {"hp_plasma_osmolality", R"({"Na": "0 mmol/L", "glucose": 90, "BUN": 14})", "Na must be positive"},
      {"hp_plasma_osmolality", R"({"Na": "140 mmol/L", "glucose": 90, "BUN": 14, "measured": 0})",
       "measured must be positive"},
      {"hp_plasma_osmolality", R"({"Na": "140 mmol/L", "glucose": -90, "BUN": 14})", "glucose must be zero or positive"},
      {"hp_plasma_osmolality", R"({"Na": "140 mmol/L", "glucose": 90, "BUN": -14, "measured": 0})",
       "BUN must be zero or positive"},
  };
  // expect_invalid prefixes the capability name to each message, as its own comment describes, and
  // also requires the answer to carry no values.
  for (const InvalidCase& c : cases) expect_invalid(c);
}

// The positional capability takes its four values straight from the
// dispatcher, in the declared order.
TEST(TubularHandling, FractionalExcretionKeepsTheDeclaredOrder) {
  // The JSON lists the inputs in the reverse of the declared order, with the same numbers as the
  // second fractional-excretion case above.
  qo::Answer a = compute("hp_fractional_excretion", R"({"Pcr": 1.5, "Ucr": 120, "Px": 140, "Ux": 2})");
  ASSERT_EQ(a.outcome, "SOLVED") << a.message;
  // Only if each value is bound by name to its declared place does the result equal that case's FE
  // exactly. Taking the values in JSON order would divide different quantities.
  EXPECT_EQ(output_of(a, "FE"), 0.000178571428571);
}

}  // namespace
