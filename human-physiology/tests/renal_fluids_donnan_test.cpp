// Gibbs-Donnan equilibrium with an impermeant anion.
#include "renal_fluids_support.h"

namespace {

using namespace renal_fluids_test;
using qo::TypedInput;

// Na_in − Cl_in = A and Na_in × Cl_in = c², so Na_in = A/2 + √(A²/4 + c²) = 10 + √22600 = 160.333.
// Then Cl_in = 140.333, r = 150 / 140.333 = 1.06889, and the excess is 160.333 + 140.333 − 300 =
// 0.666.
TEST(GibbsDonnan, WorkedExampleAndTemplate) {
  // The 99.9 degC case shares every concentration with the first; only V_mV grows, by 373.05 /
  // 310.15, from −1.78 to −2.14 mV.
  const SolvedCase cases[] = {
      {"hp_gibbs_donnan", R"({"A": "20", "c": "150"})",
       {{"Na_in", 160.332963784, 160.333},
        {"Cl_in", 140.332963784, 140.333},
        {"r", 1.06888642522, 1.06889},
        {"V_mV", -1.78046007183, -1.78046},
        {"osmotic_excess", 0.665927567458, 0.665928}}},
      {"hp_gibbs_donnan", R"({"A": 10, "c": "100 mmol/L", "T": "25 degC"})",
       {{"Na_in", 105.124921973, 105.125},
        {"Cl_in", 95.1249219725, 95.1249},
        {"r", 1.05124921973, 1.05125},
        {"V_mV", -1.28409429524, -1.28409},
        {"osmotic_excess", 0.249843945008, 0.249844}}},
      // A small against c: r near 1, V near 0, the excess near A^2 / (4 c).
      {"hp_gibbs_donnan", R"({"A": 1, "c": "150 mmol/L"})",
       {{"Na_in", 150.500833331},
        {"Cl_in", 149.500833331},
        {"r", 1.00333888887},
        {"V_mV", -0.0890886987283},
        {"osmotic_excess", 0.00166666203705, 0.00166666}}},
      {"hp_gibbs_donnan", R"({"A": 20, "c": "150 mmol/L", "T": "99.9 degC"})",
       {{"Na_in", 160.332963784},
        {"Cl_in", 140.332963784},
        {"r", 1.06888642522},
        {"V_mV", -2.14154644461},
        {"osmotic_excess", 0.665927567458}}},
  };
  for (const SolvedCase& c : cases) expect_solved(c);
}

// Electroneutrality inside and the Donnan product hold up to rounding.
TEST(GibbsDonnan, OutputsKeepTheDefiningRelations) {
  // The requests cover A tiny against c, A far above c, and both at 1e6, so the relations are
  // checked away from the worked cases.
  const char* requests[] = {R"({"A": 20, "c": "150 mmol/L"})", R"({"A": 0.001, "c": "150 mmol/L"})",
                            R"({"A": 500, "c": "2 mmol/L"})", R"({"A": 1e6, "c": "1e6 mmol/L"})"};
  for (const char* request : requests) {
    SCOPED_TRACE(request);
    qo::Answer a = compute("hp_gibbs_donnan", request);
    ASSERT_EQ(a.outcome, "SOLVED") << a.message;
    // A and c are read by position from the answer's SI list, so this relies on si holding A first
    // and c second.
    const double A = a.si[0].second, c = a.si[1].second;
    const double na = output_of(a, "Na_in"), cl = output_of(a, "Cl_in");
    // Tolerances are scaled by the value or taken on a ratio, so the 1e6 request is held to the
    // same precision as the small ones.
    EXPECT_NEAR(na - cl, A, 1e-11 * na);
    EXPECT_NEAR(na * cl / (c * c), 1.0, 1e-11);
    EXPECT_NEAR(output_of(a, "r"), c / cl, 1e-11 * output_of(a, "r"));
    EXPECT_LT(output_of(a, "V_mV"), 0.0);
    EXPECT_GT(output_of(a, "osmotic_excess"), 0.0);
  }
}

// Without T the potential is that of 37 degC.
TEST(GibbsDonnan, BodyTemperatureByDefault) {
  qo::Answer implicit = compute("hp_gibbs_donnan", R"({"A": 20, "c": "150 mmol/L"})");
  // 310.15 K is 37 degC, and the two answers must print identical value text.
  qo::Answer explicit_37 = compute("hp_gibbs_donnan", R"({"A": 20, "c": "150 mmol/L", "T": "310.15 K"})");
  ASSERT_EQ(implicit.outcome, "SOLVED");
  EXPECT_EQ(values_text(implicit), values_text(explicit_37));
}

// A is checked before c and before the temperature range, as the cases with two bad inputs show.
TEST(GibbsDonnan, RefusedInputs) {
  const InvalidCase cases[] = {
      {"hp_gibbs_donnan", R"({"A": 0, "c": "150 mmol/L"})", "A must be positive"},
      {"hp_gibbs_donnan", R"({"A": 20, "c": "0 mmol/L"})", "c must be positive"},
      {"hp_gibbs_donnan", R"({"A": -1, "c": "0 mmol/L"})", "A must be positive"},
      {"hp_gibbs_donnan", R"({"A": 20, "c": "150 mmol/L", "T": "-20 degC"})",
       "temperature must be between -20 and 100 degC"},
      {"hp_gibbs_donnan", R"({"A": 20, "c": "150 mmol/L", "T": "100 degC"})",
       "temperature must be between -20 and 100 degC"},
      {"hp_gibbs_donnan", R"({"A": 0, "c": "150 mmol/L", "T": "100 degC"})", "A must be positive"},
  };
  for (const InvalidCase& c : cases) expect_invalid(c);
}

// NaN fails a finiteness check that names T before the range check could give the temperature
// message.
TEST(GibbsDonnan, NonFiniteTemperatureIsRefusedByName) {
  EXPECT_EQ(rejection_of("hp_gibbs_donnan",
                         {{"A", TypedInput::number(20)}, {"c", TypedInput::number(150)}, {"T", TypedInput::number(NAN)}}),
            "T must be a finite number");
}

}  // namespace
