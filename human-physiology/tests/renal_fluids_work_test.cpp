// The work each renal and body-fluid procedure does, in the runtime's steps
// (one per +, -, *, /, < and <=): the unit conversions, the validators'
// comparisons, every operation of the formulas (recomputed products
// included) and one step per rounded Float. A procedure that computed in plain
// doubles, skipped a validation or reused a value it should form afresh would
// take a different number of steps; past the limit it fails with the work
// limit error and nothing else.
#include "renal_fluids_support.h"

namespace {

using qo::PyValue;

PyValue flt(double x) { return qo::py_float(x); }

struct WorkCase {
  const char* id;
  std::vector<qo::PyPair> kwargs;  // the worked example, in SI
  std::uint64_t steps;
};

std::vector<WorkCase> cases() {
  auto s = [](const char* t) { return qo::py_new_str(t); };
  return {
      // 2 (V to mL/min) + 3 validators + (U*V)/P and (U*V)/100 + 2 rounded.
      {"hp_renal_clearance", {{s("U"), flt(30)}, {s("V"), flt(1.6666666666666667e-08)}, {s("P"), flt(0.25)}}, 11},
      // 4 units + 5 validators (the default BSA too) + 6 + 3 rounded.
      {"hp_creatinine_clearance_timed",
       {{s("Ucr"), flt(100)}, {s("Vurine"), flt(0.0014399999999999999)}, {s("hours"), flt(86400)}, {s("Pcr"), flt(1)}},
       18},
      // 4 + 2 + the GFR < RPF test + 3 + 2.
      {"hp_filtration_fraction", {{s("GFR"), flt(2e-06)}, {s("RPF"), flt(1e-05)}}, 12},
      // 2 + 3 positives + two fractions of 2 comparisons + 5 + 3.
      {"hp_pah_renal_flow",
       {{s("U_PAH"), flt(600)}, {s("V"), flt(1.6666666666666667e-08)}, {s("P_PAH"), flt(1)}, {s("Hct"), flt(0.45)},
        {s("E"), flt(0.9)}},
       17},
      {"hp_free_water_clearance", {{s("V"), flt(3.3333333333333334e-08)}, {s("Uosm"), flt(150)}, {s("Posm"), flt(300)}},
       10},
      {"hp_tubular_handling",
       {{s("GFR"), flt(2e-06)}, {s("Px"), flt(100)}, {s("Ux"), flt(0)}, {s("V"), flt(1.6666666666666667e-08)}},
       16},
      // The minimum is one comparison.
      {"hp_glucose_titration",
       {{s("GFR"), flt(2.0833333333333334e-06)}, {s("Pglucose"), flt(400)}, {s("Tm"), flt(6.25e-06)}},
       17},
      {"hp_fractional_excretion", {{s("Ux"), flt(40)}, {s("Px"), flt(140)}, {s("Ucr"), flt(100)}, {s("Pcr"), flt(1)}},
       10},
      // The effective osmolality is formed afresh: 8 operations.
      {"hp_plasma_osmolality", {{s("Na"), flt(140)}, {s("glucose"), flt(90)}, {s("BUN"), flt(14)}}, 15},
      // The age range is two comparisons.
      {"hp_cockcroft_gault", {{s("age"), flt(60)}, {s("weight"), flt(72)}, {s("Scr"), flt(1)}, {s("sex"), s("male")}},
       12},
      // Powers and negations take no step.
      {"hp_egfr_ckd_epi_2021", {{s("Scr"), flt(1)}, {s("age"), flt(50)}, {s("sex"), s("male")}}, 11},
      {"hp_egfr_ckd_epi_2021_cys",
       {{s("Scr"), flt(1)}, {s("Scys"), flt(0.001)}, {s("age"), flt(50)}, {s("sex"), s("male")}},
       19},
      {"hp_body_fluid_compartments", {{s("weight"), flt(70)}}, 16},
      {"hp_watson_total_body_water",
       {{s("age"), flt(40)}, {s("height"), flt(1.75)}, {s("weight"), flt(70)}, {s("sex"), s("male")}},
       14},
      // The default 2.0 / 3.0 is one division; TBW + V_added is formed twice.
      {"hp_fluid_shift", {{s("TBW"), flt(0.042)}, {s("Posm"), flt(290)}, {s("V_added"), flt(0.002)}, {s("C_added"), flt(0)}},
       24},
      // The particle count's range is two comparisons.
      {"hp_solution_osmolarity", {{s("conc"), flt(9)}, {s("molar_mass"), flt(0.05844)}, {s("i"), qo::py_int(2)}}, 15},
      {"hp_osmotic_pressure", {{s("osm"), flt(300)}}, 11},
      {"hp_gibbs_donnan", {{s("A"), flt(20)}, {s("c"), flt(150)}}, 28},
  };
}

TEST(RenalFluidsWork, EachProcedureTakesItsStepsExactly) {
  for (const WorkCase& c : cases()) {
    SCOPED_TRACE(c.id);
    std::optional<hp::Capability> cap = hp::find_capability(c.id);
    ASSERT_TRUE(cap.has_value());
    const PyValue kwargs = qo::py_new_dict(c.kwargs);

    const std::uint64_t before = qo::work_limit_steps();
    qo::PyResult r = hp::call_adapter(*cap, kwargs);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(qo::work_limit_steps() - before, c.steps);

    // One step short of the need, the procedure fails with the work limit.
    const qo::WorkLimit saved = qo::tls_work_limit;
    qo::work_limit_set(qo::work_limit_steps() + c.steps - 1);
    qo::PyResult short_of_one = hp::call_adapter(*cap, kwargs);
    qo::tls_work_limit = saved;
    ASSERT_FALSE(short_of_one.ok());
    EXPECT_EQ(short_of_one.error(), qo::work_limit_error());
  }
}

}  // namespace
