// Renal clearance and blood flow: clearance, timed creatinine clearance,
// filtration fraction, PAH renal flow and free water clearance.
#include "renal_fluids_support.h"

namespace {

using namespace renal_fluids_test;

// The first case for each capability passes bare strings, read as SI: 1.6666666666666667e-08 m^3/s
// is 1 mL/min, 0.00144 m^3 is 1440 mL and 86400 s is 24 h. So clearance is 30 × 1 / 0.25 = 120 and
// creatinine clearance is 100 × 1 / 1 = 100.
TEST(RenalClearance, WorkedExamplesAndTemplates) {
  // Some expectations carry a second, rounded figure beside the full value. Traced: excretion is U
  // × V / 100 with V in mL/min (30 × 1 / 100 = 0.3, 100 × 1.5 / 100 = 1.5). For creatinine, 1800
  // mL over 24 h is 1.25 mL/min, so CrCl = 80 × 1.25 / 1.2 = 83.33; BSA 2 scales it by 1.73 / 2 to
  // 72.08, and without BSA it equals CrCl. PAH gives RPF = 600 / 0.9 and RBF = RPF / (1 − 0.45) =
  // 1212.12. Free water is V − Cosm, so 1 − 900 × 1 / 300 = −2.
  const SolvedCase cases[] = {
      {"hp_renal_clearance", R"({"U": "30", "V": "1.6666666666666667e-08", "P": "0.25"})",
       {{"C", 120.0, 120.0}, {"excretion", 0.3, 0.3}}},
      {"hp_renal_clearance", R"({"U": 100, "V": "1.5 mL/min", "P": 1.2})", {{"C", 125.0}, {"excretion", 1.5}}},
      {"hp_creatinine_clearance_timed",
       R"({"Ucr": "100", "Vurine": "0.0014399999999999999", "hours": "86400", "Pcr": "1"})",
       {{"urine_flow", 1.0, 1.0}, {"CrCl", 100.0, 100.0}, {"CrCl_normalized", 100.0, 100.0}}},
      {"hp_creatinine_clearance_timed",
       R"({"Ucr": 80, "Vurine": "1800 mL", "hours": "24 h", "Pcr": 1.2, "BSA": "2 m^2"})",
       {{"urine_flow", 1.25, 1.25}, {"CrCl", 83.3333333333, 83.3333}, {"CrCl_normalized", 72.0833333333, 72.0833}}},
      {"hp_filtration_fraction", R"({"GFR": "2e-06", "RPF": "1e-05"})", {{"FF", 0.2, 0.2}, {"FF_percent", 20.0, 20.0}}},
      {"hp_filtration_fraction", R"({"GFR": "100 mL/min", "RPF": "400 mL/min"})",
       {{"FF", 0.25}, {"FF_percent", 25.0}}},
      {"hp_pah_renal_flow",
       R"({"U_PAH": "600", "V": "1.6666666666666667e-08", "P_PAH": "1", "Hct": "0.45", "E": "0.9"})",
       {{"eRPF", 600.0, 600.0}, {"RPF", 666.666666667, 666.667}, {"RBF", 1212.12121212, 1212.12}}},
      {"hp_pah_renal_flow", R"({"U_PAH": 650, "V": "1 mL/min", "P_PAH": 1, "Hct": 0.35})",
       {{"eRPF", 650.0, 650.0}, {"RPF", 650.0, 650.0}, {"RBF", 1000.0, 1000.0}}},
      {"hp_free_water_clearance", R"({"V": "3.3333333333333334e-08", "Uosm": "150", "Posm": "300"})",
       {{"Cosm", 1.0, 1.0}, {"CH2O", 1.0, 1.0}}},
      {"hp_free_water_clearance", R"({"V": "1 mL/min", "Uosm": 900, "Posm": 300})",
       {{"Cosm", 3.0, 3.0}, {"CH2O", -2.0, -2.0}}},
  };
  for (const SolvedCase& c : cases) expect_solved(c);
}

// With RefusedInputs these cases fix the ranges: U may be 0, Hct may be 0 but not 1, and E may be
// 1 but not 0 or above 1.
TEST(RenalClearance, BoundaryValuesThatAreAccepted) {
  // In the last case RBF = 600 / (1 − 0.45) = 1090.91; eRPF and RPF stay at 600, since without E
  // the true plasma flow is not divided by anything.
  const SolvedCase cases[] = {
      // No solute in the urine: nothing cleared, nothing excreted.
      {"hp_renal_clearance", R"({"U": 0, "V": "1 mL/min", "P": 0.25})", {{"C", 0.0}, {"excretion", 0.0}}},
      // No red cells: blood flow equals plasma flow; complete extraction.
      {"hp_pah_renal_flow", R"({"U_PAH": 600, "V": "1 mL/min", "P_PAH": 1, "Hct": 0, "E": 1})",
       {{"eRPF", 600.0}, {"RPF", 600.0}, {"RBF", 600.0}}},
      // Without E the true plasma flow is the effective one.
      {"hp_pah_renal_flow", R"({"U_PAH": 600, "V": "1 mL/min", "P_PAH": 1, "Hct": 0.45})",
       {{"eRPF", 600.0}, {"RPF", 600.0}, {"RBF", 1090.90909091}}},
  };
  for (const SolvedCase& c : cases) expect_solved(c);
}

// The cases with two bad inputs show the check order: U is checked before V and P for clearance,
// Vurine before Pcr for creatinine, and P_PAH before Hct for PAH flow.
TEST(RenalClearance, RefusedInputs) {
  // GFR equal to RPF is refused as well as GFR above it, so FF stays below 1. Ucr and Uosm must be
  // strictly positive, although plain U may be zero.
  const InvalidCase cases[] = {
      {"hp_renal_clearance", R"({"U": 30, "V": "1 mL/min", "P": 0})", "P must be positive"},
      {"hp_renal_clearance", R"({"U": -1, "V": "1 mL/min", "P": 0.25})", "U must be zero or positive"},
      {"hp_renal_clearance", R"({"U": 30, "V": "0 mL/min", "P": 0.25})", "V must be positive"},
      // The first failing validator decides the message.
      {"hp_renal_clearance", R"({"U": -1, "V": "0 mL/min", "P": 0})", "U must be zero or positive"},
      {"hp_creatinine_clearance_timed", R"({"Ucr": 100, "Vurine": "1440 mL", "hours": "0 h", "Pcr": 1})",
       "hours must be positive"},
      {"hp_creatinine_clearance_timed", R"({"Ucr": 100, "Vurine": "1440 mL", "hours": "24 h", "Pcr": 1, "BSA": "0 m^2"})",
       "BSA must be positive"},
      {"hp_creatinine_clearance_timed", R"({"Ucr": 0, "Vurine": "1440 mL", "hours": "24 h", "Pcr": 1})",
       "Ucr must be positive"},
      {"hp_creatinine_clearance_timed", R"({"Ucr": 100, "Vurine": "0 mL", "hours": "24 h", "Pcr": 0})",
       "Vurine must be positive"},
      {"hp_filtration_fraction", R"({"GFR": "700 mL/min", "RPF": "600 mL/min"})",
       "GFR must be smaller than the renal plasma flow"},
      {"hp_filtration_fraction", R"({"GFR": "600 mL/min", "RPF": "600 mL/min"})",
       "GFR must be smaller than the renal plasma flow"},
      {"hp_filtration_fraction", R"({"GFR": "0 mL/min", "RPF": "600 mL/min"})", "GFR must be positive"},
      {"hp_filtration_fraction", R"({"GFR": "120 mL/min", "RPF": "-1 mL/min"})", "RPF must be positive"},
      {"hp_pah_renal_flow", R"({"U_PAH": 600, "V": "1 mL/min", "P_PAH": 1, "Hct": 1})",
       "Hct must be a fraction between 0 and 1"},
      {"hp_pah_renal_flow", R"({"U_PAH": 600, "V": "1 mL/min", "P_PAH": 1, "Hct": -0.1})",
       "Hct must be a fraction between 0 and 1"},
      {"hp_pah_renal_flow", R"({"U_PAH": 600, "V": "1 mL/min", "P_PAH": 1, "Hct": 0.45, "E": 0})",
       "E must be a fraction between 0 and 1"},
      {"hp_pah_renal_flow", R"({"U_PAH": 600, "V": "1 mL/min", "P_PAH": 1, "Hct": 0.45, "E": 1.1})",
       "E must be a fraction between 0 and 1"},
      {"hp_pah_renal_flow", R"({"U_PAH": 600, "V": "1 mL/min", "P_PAH": 0, "Hct": 1})", "P_PAH must be positive"},
      {"hp_free_water_clearance", R"({"V": "2 mL/min", "Uosm": 150, "Posm": 0})", "Posm must be positive"},
      {"hp_free_water_clearance", R"({"V": "2 mL/min", "Uosm": 0, "Posm": 300})", "Uosm must be positive"},
  };
  for (const InvalidCase& c : cases) expect_invalid(c);
}

}  // namespace
