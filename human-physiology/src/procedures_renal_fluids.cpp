// Renal and body-fluid procedures: clearance, filtration, tubular handling,
// osmolality, GFR estimation, fluid compartments, osmolarity and the
// Gibbs-Donnan equilibrium.
//
// Every step is the runtime's own operation on Floats, in the order the
// formulas are written (explicit parentheses), so that each procedure counts
// against the work limit, fails with the runtime's error kinds and rounds
// exactly as the same formula evaluated with Python semantics.
#include <cmath>

#include "hp/procedures.h"
#include "procedures_shared.h"
#include "qo/runtime/pybuiltins.h"

namespace hp {

using rt::f;

namespace {

// The temperature window of the van 't Hoff and Donnan capabilities, in
// degrees Celsius, both ends excluded.
PyStatus require_temperature(const PyValue& T) {
  // The lower bound -20 is formed by runtime negation. Both flags false exclude both ends, so -20
  // and 100 themselves fail.
  PY_TRY(PyValue low, rt::neg(rt::i(20)));
  return require(between(low, false, T, rt::i(100), false), "temperature must be between -20 and 100 degC");
}

// The sex-specific constant: the first when female, else the second.
PyValue by_sex(bool female, double for_female, double for_male) { return f(female ? for_female : for_male); }

// A negative exponent formed at run time from its stored positive literal.
PyResult negated(double literal) { return rt::neg(f(literal)); }

// eGFR x min(x, 1)^-exponent, or max(x, 1)^-exponent when take_max: the
// bound, the negated exponent, the power, then the product.
PyResult times_clamped_power(const PyValue& eGFR, const PyValue& x, bool take_max, double exponent) {
  // Example: x = 0.5, take_max false, exponent 1.2 gives 0.5^-1.2, about 2.30; with take_max true
  // the bound is 1 and the factor 1. Each call therefore changes eGFR only on its own side of 1.
  PY_TRY(PyValue bound, rt::min_max(x, f(1.0), take_max));
  PY_TRY(PyValue negative, negated(exponent));
  PY_TRY(PyValue factor, rt::pow(bound, negative));
  return rt::mul(eGFR, factor);
}

// eGFR x base^age, then x the factor for a woman (1 for a man).
PyResult times_age_and_sex(const PyValue& eGFR, double base, const PyValue& age, bool female, double for_female) {
  // base^age is a runtime power with a Float base. A man's sex factor is 1.0, so the last product
  // leaves his value unchanged.
  PY_TRY(PyValue age_factor, rt::pow(f(base), age));
  PY_TRY(PyValue aged, rt::mul(eGFR, age_factor));
  return rt::mul(aged, by_sex(female, for_female, 1.0));
}

}  // namespace

// ==== Renal clearance and blood flow ==================================================

PyResult hp_renal_clearance_core(PyValue U, PyValue V, PyValue P) {
  // U may be zero, giving C = 0. V and P must be positive, and P is the divisor.
  PY_TRY(U, check_nonnegative(U, "U"));
  PY_TRY(V, check_positive(V, "V"));
  PY_TRY(P, check_positive(P, "P"));

  // Example: U = 100 mg/dL, V = 1 mL/min, P = 1 mg/dL gives C = 100 mL/min and excretion of 1
  // mg/min.
  PY_TRY(PyValue UV, rt::mul(U, V));
  PY_TRY(PyValue C, rt::div(UV, P));
  // U x V is evaluated again for the excretion rather than reused.
  PY_TRY(PyValue UV_again, rt::mul(U, V));
  PY_TRY(PyValue excretion, rt::div(UV_again, f(100.0)));  // mg/dL x mL/min over 100 mL/dL = mg/min

  return round_result(result_dict({{"C", C}, {"excretion", excretion}}));
}

PyResult hp_renal_clearance(PyValue kwargs) {
  return call_core<hp_renal_clearance_core>({{"V", kMlPerMin}}, kwargs, {"U", "V", "P"});
}

PyResult hp_creatinine_clearance_timed_core(PyValue Ucr, PyValue Vurine, PyValue hours, PyValue Pcr, PyValue BSA) {
  PY_TRY(Ucr, check_positive(Ucr, "Ucr"));
  PY_TRY(Vurine, check_positive(Vurine, "Vurine"));
  PY_TRY(hours, check_positive(hours, "hours"));
  PY_TRY(Pcr, check_positive(Pcr, "Pcr"));
  PY_TRY(BSA, check_positive(BSA, "BSA"));

  // Hours are turned into minutes so urine_flow is a per-minute rate. Example: 1440 over 24 hours
  // gives 1 per minute.
  PY_TRY(PyValue minutes, rt::mul(hours, f(60.0)));
  PY_TRY(PyValue urine_flow, rt::div(Vurine, minutes));
  PY_TRY(PyValue excreted, rt::mul(Ucr, urine_flow));
  PY_TRY(PyValue CrCl, rt::div(excreted, Pcr));
  PY_TRY(PyValue standard, rt::mul(CrCl, f(1.73)));  // 1.73 m^2: the standard adult surface area
  // Scaled by 1.73 / BSA, so with the default BSA of 1.73 the normalized value equals CrCl.
  PY_TRY(PyValue CrCl_normalized, rt::div(standard, BSA));

  return round_result(
      result_dict({{"urine_flow", urine_flow}, {"CrCl", CrCl}, {"CrCl_normalized", CrCl_normalized}}));
}

PyResult hp_creatinine_clearance_timed(PyValue kwargs) {
  // BSA defaults to 1.73 when absent; the other four arguments are required.
  return call_core<hp_creatinine_clearance_timed_core>({{"Vurine", kMicro}, {"hours", kHour}, {"BSA", kSi}}, kwargs,
                                                       {"Ucr", "Vurine", "hours", "Pcr"}, {"BSA", f(1.73)});
}

PyResult hp_filtration_fraction(PyValue kwargs) {
  // Keys are read straight from the unit-converted dictionary, without call_core and without
  // defaults.
  PY_TRY(PyValue d, apply_unit_table({{"GFR", kMlPerMin}, {"RPF", kMlPerMin}}, kwargs));
  PY_TRY(PyValue GFR, rt::getitem(d, "GFR"));
  PY_TRY(PyValue RPF, rt::getitem(d, "RPF"));

  PY_TRY(GFR, check_positive(GFR, "GFR"));
  PY_TRY(RPF, check_positive(RPF, "RPF"));
  // The test is strict, so FF stays below 1. Example: GFR 125 and RPF 625 give FF 0.2 and
  // FF_percent 20.
  PY_CHECK(require(rt::lt(GFR, RPF), "GFR must be smaller than the renal plasma flow"));

  PY_TRY(PyValue FF, rt::div(GFR, RPF));
  PY_TRY(PyValue scaled, rt::mul(f(100.0), GFR));  // the product first, not 100 x FF
  PY_TRY(PyValue FF_percent, rt::div(scaled, RPF));

  return round_result(result_dict({{"FF", FF}, {"FF_percent", FF_percent}}));
}

PyResult hp_pah_renal_flow_core(PyValue U_PAH, PyValue V, PyValue P_PAH, PyValue Hct, PyValue E) {
  PY_TRY(U_PAH, check_positive(U_PAH, "U_PAH"));
  PY_TRY(V, check_positive(V, "V"));
  PY_TRY(P_PAH, check_positive(P_PAH, "P_PAH"));
  PY_TRY(Hct, check_fraction(Hct, "Hct", false, true));  // 0 <= Hct < 1
  PY_TRY(E, check_fraction(E, "E", true, false));        // 0 < E <= 1

  PY_TRY(PyValue UV, rt::mul(U_PAH, V));
  PY_TRY(PyValue eRPF, rt::div(UV, P_PAH));
  // Dividing eRPF by the extraction ratio gives the true plasma flow; E = 1 leaves the two equal.
  PY_TRY(PyValue RPF, rt::div(eRPF, E));
  PY_TRY(PyValue plasma_part, rt::sub(f(1.0), Hct));
  // Hct below 1 keeps 1 - Hct positive. Example: eRPF 600, E 0.9 and Hct 0.45 give RPF about 666.7
  // and RBF about 1212.
  PY_TRY(PyValue RBF, rt::div(RPF, plasma_part));

  return round_result(result_dict({{"eRPF", eRPF}, {"RPF", RPF}, {"RBF", RBF}}));
}

PyResult hp_pah_renal_flow(PyValue kwargs) {
  return call_core<hp_pah_renal_flow_core>(
      {{"V", kMlPerMin}},
      kwargs, {"U_PAH", "V", "P_PAH", "Hct"}, {"E", f(1.0)});  // complete extraction: the effective flow
}

PyResult hp_free_water_clearance_core(PyValue V, PyValue Uosm, PyValue Posm) {
  PY_TRY(V, check_positive(V, "V"));
  PY_TRY(Uosm, check_positive(Uosm, "Uosm"));
  PY_TRY(Posm, check_positive(Posm, "Posm"));

  PY_TRY(PyValue osmoles, rt::mul(Uosm, V));
  // Example: V = 2, Uosm 600, Posm 300 gives Cosm 4 and CH2O -2; urine isosmotic with plasma gives
  // CH2O 0.
  PY_TRY(PyValue Cosm, rt::div(osmoles, Posm));
  PY_TRY(PyValue CH2O, rt::sub(V, Cosm));  // negative when the urine is concentrated

  return round_result(result_dict({{"Cosm", Cosm}, {"CH2O", CH2O}}));
}

PyResult hp_free_water_clearance(PyValue kwargs) {
  return call_core<hp_free_water_clearance_core>({{"V", kMlPerMin}}, kwargs, {"V", "Uosm", "Posm"});
}

// ==== Tubular handling and plasma osmolality ===========================================

PyResult hp_tubular_handling_core(PyValue GFR, PyValue Px, PyValue Ux, PyValue V) {
  PY_TRY(GFR, check_positive(GFR, "GFR"));
  PY_TRY(Px, check_nonnegative(Px, "Px"));
  PY_TRY(Ux, check_nonnegative(Ux, "Ux"));
  PY_TRY(V, check_positive(V, "V"));

  // Both loads are a rate times a mg/dL concentration over 100 mL/dL, giving mg/min. Example: GFR
  // 125 and Px 100 give a filtered load of 125 mg/min.
  PY_TRY(PyValue filtered_mg, rt::mul(GFR, Px));
  PY_TRY(PyValue filtered, rt::div(filtered_mg, f(100.0)));
  PY_TRY(PyValue excreted_mg, rt::mul(Ux, V));
  PY_TRY(PyValue excreted, rt::div(excreted_mg, f(100.0)));
  PY_TRY(PyValue reabsorbed, rt::sub(filtered, excreted));  // negative: net secretion

  return round_result(result_dict({{"filtered_load", filtered}, {"excreted", excreted}, {"reabsorbed", reabsorbed}}));
}

PyResult hp_tubular_handling(PyValue kwargs) {
  return call_core<hp_tubular_handling_core>({{"GFR", kMlPerMin}, {"V", kMlPerMin}}, kwargs, {"GFR", "Px", "Ux", "V"});
}

PyResult hp_glucose_titration_core(PyValue GFR, PyValue Pglucose, PyValue Tm) {
  PY_TRY(GFR, check_positive(GFR, "GFR"));
  PY_TRY(Pglucose, check_nonnegative(Pglucose, "Pglucose"));
  PY_TRY(Tm, check_positive(Tm, "Tm"));

  PY_TRY(PyValue filtered_mg, rt::mul(GFR, Pglucose));
  PY_TRY(PyValue filtered, rt::div(filtered_mg, f(100.0)));
  // An ideal transport maximum, no splay; a tie keeps the filtered load.
  PY_TRY(PyValue reabsorbed, rt::min_max(filtered, Tm, false));
  // Nothing is excreted below the transport maximum; above it, exactly the load beyond Tm is
  // excreted. Example: GFR 125, Pglucose 400, Tm 375 gives filtered 500, reabsorbed 375, excreted
  // 125.
  PY_TRY(PyValue excreted, rt::sub(filtered, reabsorbed));
  // The threshold is the plasma concentration in mg/dL at which the filtered load just equals Tm:
  // 375 / 125 x 100 = 300.
  PY_TRY(PyValue per_ml, rt::div(Tm, GFR));
  PY_TRY(PyValue threshold, rt::mul(per_ml, f(100.0)));

  return round_result(result_dict(
      {{"filtered_load", filtered}, {"reabsorbed", reabsorbed}, {"excreted", excreted}, {"threshold", threshold}}));
}

PyResult hp_glucose_titration(PyValue kwargs) {
  return call_core<hp_glucose_titration_core>({{"GFR", kMlPerMin}, {"Tm", kMlPerMin}}, kwargs,
                                              {"GFR", "Pglucose", "Tm"});  // Tm in mg/min
}

// This procedure is registered as positional, so the four values arrive as given, with no unit
// table.
PyResult hp_fractional_excretion(PyValue Ux, PyValue Px, PyValue Ucr, PyValue Pcr) {
  PY_TRY(Ux, check_nonnegative(Ux, "Ux"));
  PY_TRY(Px, check_positive(Px, "Px"));
  PY_TRY(Ucr, check_positive(Ucr, "Ucr"));
  PY_TRY(Pcr, check_positive(Pcr, "Pcr"));

  // (Ux/Px)/(Ucr/Pcr) is rearranged as one division of two products. Example: Ux 40, Px 140, Ucr
  // 100, Pcr 1 gives 40 / 14000, about 0.00286 or 0.29 percent.
  PY_TRY(PyValue numerator, rt::mul(Ux, Pcr));
  PY_TRY(PyValue denominator, rt::mul(Px, Ucr));
  PY_TRY(PyValue FE, rt::div(numerator, denominator));
  PY_TRY(PyValue FE_percent, rt::mul(f(100.0), FE));

  return round_result(result_dict({{"FE", FE}, {"FE_percent", FE_percent}}));
}

namespace {

// 2 Na + glucose/18, glucose in mg/dL.
PyResult effective_osmolality_of(const PyValue& Na, const PyValue& glucose) {
  PY_TRY(PyValue sodium, rt::mul(f(2.0), Na));
  PY_TRY(PyValue sugar, rt::div(glucose, f(18.0)));
  return rt::add(sodium, sugar);
}

}  // namespace

PyResult hp_plasma_osmolality_core(PyValue Na, PyValue glucose, PyValue BUN, PyValue measured) {
  PY_TRY(Na, check_positive(Na, "Na"));
  PY_TRY(glucose, check_nonnegative(glucose, "glucose"));
  PY_TRY(BUN, check_nonnegative(BUN, "BUN"));

  PY_TRY(PyValue first_terms, effective_osmolality_of(Na, glucose));
  // Example: Na 140, glucose 90, BUN 14 gives 280 + 5 + 5 = 290 calculated and 285 effective.
  PY_TRY(PyValue urea, rt::div(BUN, f(2.8)));
  PY_TRY(PyValue calculated, rt::add(first_terms, urea));
  PY_TRY(PyValue effective, effective_osmolality_of(Na, glucose));  // evaluated afresh

  PyValue result = result_dict({{"calculated", calculated}, {"effective", effective}});
  // measured is optional and defaults to None. It is validated only when given, after both values
  // are computed, and only then is "osmolal_gap" added. Example: measured 310 against 290 gives a
  // gap of 20.
  if (!measured.is_none()) {
    PY_TRY(PyValue checked, check_positive(measured, "measured"));
    PY_TRY(PyValue gap, rt::sub(checked, calculated));
    PY_CHECK(rt::setitem(result, rt::s("osmolal_gap"), gap));
  }
  return round_result(result);
}

PyResult hp_plasma_osmolality(PyValue kwargs) {
  return call_core<hp_plasma_osmolality_core>({{"Na", kSi}}, kwargs,
                                              {"Na", "glucose", "BUN"}, {"measured", PyValue()});  // mol/m^3 is mmol/L
}

// ==== GFR estimation ====================================================================

PyResult hp_cockcroft_gault_core(PyValue age, PyValue weight, PyValue Scr, PyValue sex) {
  PY_TRY(age, check_finite(age, "age"));
  PY_TRY(weight, check_positive(weight, "weight"));
  PY_TRY(Scr, check_positive(Scr, "Scr"));
  PY_TRY(bool female, check_sex(sex));
  // 18 is included and 140 excluded, so 140 - age below is always positive.
  PY_CHECK(require(between(rt::i(18), true, age, rt::i(140), false), "age must be at least 18 and below 140"));

  PY_TRY(PyValue years_left, rt::sub(f(140.0), age));
  PY_TRY(PyValue numerator, rt::mul(years_left, weight));
  PY_TRY(PyValue denominator, rt::mul(f(72.0), Scr));
  // Example: age 40, weight 70, Scr 1 gives 100 x 70 / 72, about 97.2; for a woman, x 0.85 gives
  // about 82.6.
  PY_TRY(PyValue male_value, rt::div(numerator, denominator));
  PY_TRY(PyValue CrCl, rt::mul(male_value, by_sex(female, 0.85, 1.0)));

  return round_result(result_dict({{"CrCl", CrCl}}));
}

PyResult hp_cockcroft_gault(PyValue kwargs) {
  // Only weight goes through the unit table; age, Scr and sex pass as given.
  return call_core<hp_cockcroft_gault_core>({{"weight", kSi}}, kwargs, {"age", "weight", "Scr", "sex"});
}

// This procedure is registered as positional, so there is no unit table and no default.
PyResult hp_egfr_ckd_epi_2021(PyValue Scr, PyValue age, PyValue sex) {
  PY_TRY(Scr, check_positive(Scr, "Scr"));
  PY_TRY(age, check_finite(age, "age"));
  PY_TRY(bool female, check_sex(sex));
  PY_CHECK(require(between(rt::i(18), true, age, rt::i(120), true), "the CKD-EPI equation applies to ages 18 to 120"));

  // kappa and alpha are chosen by sex. r = Scr / kappa is the ratio every clamped factor below
  // uses.
  const PyValue kappa = by_sex(female, 0.7, 0.9);
  PY_TRY(PyValue alpha, negated(female ? 0.241 : 0.302));
  PY_TRY(PyValue r, rt::div(Scr, kappa));

  // The result is 142 x min(r,1)^alpha x max(r,1)^-1.2. Below r = 1 only the first factor differs
  // from 1, above it only the second. At r = 1 both are 1, so eGFR = 142 x 0.9938^age, times 1.012
  // for a woman.
  PY_TRY(PyValue low, rt::min_max(r, f(1.0), false));
  PY_TRY(PyValue low_factor, rt::pow(low, alpha));
  PY_TRY(PyValue eGFR, rt::mul(f(142.0), low_factor));
  PY_TRY(eGFR, times_clamped_power(eGFR, r, true, 1.2));
  PY_TRY(eGFR, times_age_and_sex(eGFR, 0.9938, age, female, 1.012));

  return round_result(result_dict({{"eGFR", eGFR}}));
}

PyResult hp_egfr_ckd_epi_2021_cys_core(PyValue Scr, PyValue Scys, PyValue age, PyValue sex) {
  PY_TRY(Scr, check_positive(Scr, "Scr"));
  PY_TRY(Scys, check_positive(Scys, "Scys"));
  PY_TRY(age, check_finite(age, "age"));
  PY_TRY(bool female, check_sex(sex));
  PY_CHECK(require(between(rt::i(18), true, age, rt::i(120), true), "the CKD-EPI equation applies to ages 18 to 120"));

  const PyValue kappa = by_sex(female, 0.7, 0.9);
  PY_TRY(PyValue alpha, negated(female ? 0.219 : 0.144));
  PY_TRY(PyValue r, rt::div(Scr, kappa));
  // The cystatin ratio c is built like r, and the clamped factors below pair min and max for each.
  // Example: Scr equal to kappa and Scys 0.8 make r = c = 1, so eGFR = 135 x 0.9961^age, times
  // 0.963 for a woman.
  PY_TRY(PyValue c, rt::div(Scys, f(0.8)));

  PY_TRY(PyValue r_low, rt::min_max(r, f(1.0), false));
  PY_TRY(PyValue r_low_factor, rt::pow(r_low, alpha));
  PY_TRY(PyValue eGFR, rt::mul(f(135.0), r_low_factor));
  PY_TRY(eGFR, times_clamped_power(eGFR, r, true, 0.544));
  PY_TRY(eGFR, times_clamped_power(eGFR, c, false, 0.323));
  PY_TRY(eGFR, times_clamped_power(eGFR, c, true, 0.778));
  PY_TRY(eGFR, times_age_and_sex(eGFR, 0.9961, age, female, 0.963));

  return round_result(result_dict({{"eGFR", eGFR}}));
}

PyResult hp_egfr_ckd_epi_2021_cys(PyValue kwargs) {
  // Only Scys goes through the unit table.
  return call_core<hp_egfr_ckd_epi_2021_cys_core>({{"Scys", kMilli}}, kwargs, {"Scr", "Scys", "age", "sex"});  // mg/L
}

// ==== Body fluid compartments and osmolarity ===========================================

PyResult hp_body_fluid_compartments(PyValue kwargs) {
  PY_TRY(PyValue d, apply_unit_table({{"weight", kSi}}, kwargs));
  PY_TRY(PyValue weight, rt::getitem(d, "weight"));
  // TBW_fraction defaults to 0.6 when absent. The flags true, false below allow 0 < fraction <= 1.
  PyValue TBW_fraction = rt::dict_get(d, "TBW_fraction", f(0.6));

  PY_TRY(weight, check_positive(weight, "weight"));
  PY_TRY(TBW_fraction, check_fraction(TBW_fraction, "TBW_fraction", true, false));

  // 60-40-20: ICF two thirds and ECF one third of TBW; plasma a quarter of the ECF.
  PY_TRY(PyValue TBW, rt::mul(TBW_fraction, weight));
  PY_TRY(PyValue ECF, rt::div(TBW, f(3.0)));
  PY_TRY(PyValue twice, rt::mul(f(2.0), TBW));
  PY_TRY(PyValue ICF, rt::div(twice, f(3.0)));
  PY_TRY(PyValue ISF, rt::mul(f(0.75), ECF));
  PY_TRY(PyValue plasma, rt::mul(f(0.25), ECF));

  return round_result(result_dict({{"TBW", TBW}, {"ICF", ICF}, {"ECF", ECF}, {"ISF", ISF}, {"plasma", plasma}}));
}

PyResult hp_watson_total_body_water_core(PyValue age, PyValue height, PyValue weight, PyValue sex) {
  PY_TRY(age, check_finite(age, "age"));
  PY_TRY(height, check_positive(height, "height"));
  PY_TRY(weight, check_positive(weight, "weight"));
  PY_TRY(bool female, check_sex(sex));
  // Age has only a lower bound here.
  PY_CHECK(require(rt::le(rt::i(18), age), "the Watson equations are for adults"));

  PyValue TBW;
  // The female equation has no age term; the male one subtracts 0.09516 per year of age.
  if (female) {
    PY_TRY(PyValue intercept, rt::neg(f(2.097)));
    PY_TRY(PyValue h, rt::mul(f(0.1069), height));
    PY_TRY(PyValue partial, rt::add(intercept, h));
    PY_TRY(PyValue w, rt::mul(f(0.2466), weight));
    PY_TRY(TBW, rt::add(partial, w));
  } else {
    PY_TRY(PyValue a, rt::mul(f(0.09516), age));
    PY_TRY(PyValue partial, rt::sub(f(2.447), a));
    PY_TRY(PyValue h, rt::mul(f(0.1074), height));
    PY_TRY(partial, rt::add(partial, h));
    PY_TRY(PyValue w, rt::mul(f(0.3362), weight));
    PY_TRY(TBW, rt::add(partial, w));
  }
  return round_result(result_dict({{"TBW", TBW}}));
}

PyResult hp_watson_total_body_water(PyValue kwargs) {
  return call_core<hp_watson_total_body_water_core>({{"height", kCenti}, {"weight", kSi}}, kwargs,
                                                    {"age", "height", "weight", "sex"});
}

PyResult hp_fluid_shift_core(PyValue TBW, PyValue Posm, PyValue V_added, PyValue C_added, PyValue ICF_fraction) {
  PY_TRY(TBW, check_positive(TBW, "TBW"));
  PY_TRY(Posm, check_positive(Posm, "Posm"));
  PY_TRY(V_added, check_positive(V_added, "V_added"));
  PY_TRY(C_added, check_nonnegative(C_added, "C_added"));
  // Both ends are excluded, 0 < ICF_fraction < 1, so some water always starts outside the cells.
  PY_TRY(ICF_fraction, check_fraction(ICF_fraction, "ICF_fraction", true, true));

  PY_TRY(PyValue ICF_0, rt::mul(ICF_fraction, TBW));
  // The solute stays in the ECF and water moves until both osmolalities agree.
  PY_TRY(PyValue solute_0, rt::mul(TBW, Posm));
  PY_TRY(PyValue solute_added, rt::mul(V_added, C_added));
  PY_TRY(PyValue solute, rt::add(solute_0, solute_added));
  PY_TRY(PyValue water, rt::add(TBW, V_added));
  PY_TRY(PyValue osm_final, rt::div(solute, water));
  // The intracellular solute is conserved; its water follows osm_final.
  PY_TRY(PyValue ICF_solute, rt::mul(ICF_0, Posm));
  // Example: TBW 42, Posm 290, 1 L of pure water (C_added 0) and ICF fraction 2/3 give osm_final =
  // 12180 / 43, about 283.3. ICF = 8120 / 283.3, about 28.67, and ECF is about 14.33.
  PY_TRY(PyValue ICF, rt::div(ICF_solute, osm_final));
  // The total water is recomputed rather than reused.
  PY_TRY(PyValue water_again, rt::add(TBW, V_added));
  PY_TRY(PyValue ECF, rt::sub(water_again, ICF));

  return round_result(result_dict({{"osm_final", osm_final}, {"ICF", ICF}, {"ECF", ECF}}));
}

PyResult hp_fluid_shift(PyValue kwargs) {
  // This bypasses call_core: only TBW and V_added go through the unit table. ICF_fraction defaults
  // to 2/3, formed by runtime division.
  PY_TRY(PyValue d, apply_unit_table({{"TBW", kMilli}, {"V_added", kMilli}}, kwargs));  // litres
  PY_TRY(PyValue TBW, rt::getitem(d, "TBW"));
  PY_TRY(PyValue Posm, rt::getitem(d, "Posm"));
  PY_TRY(PyValue V_added, rt::getitem(d, "V_added"));
  PY_TRY(PyValue C_added, rt::getitem(d, "C_added"));
  PY_TRY(PyValue two_thirds, rt::div(f(2.0), f(3.0)));
  PyValue ICF_fraction = rt::dict_get(d, "ICF_fraction", two_thirds);
  return hp_fluid_shift_core(TBW, Posm, V_added, C_added, ICF_fraction);
}

namespace {

// The number of particles per formula unit: a whole number from 1 to 6, as an
// Int. A Bool, a text or a Float with a fractional part (or none at all: an
// infinity or NaN) is not a whole number.
PyResult particles_of(const PyValue& i) {
  bool whole = false;
  // Int and BigInt count as whole, and so does a Float only when finite and without a fractional
  // part. Every other value leaves whole false and fails the single require below.
  if (i.is_int() || i.is_bigint()) {
    whole = true;
  } else if (i.is_float()) {
    const double x = i.as_float();
    whole = std::isfinite(x) && std::trunc(x) == x;
  }
  bool in_range = false;
  PyValue particles;
  if (whole) {
    // A whole Float such as 2.0 becomes the Int 2, so a returned value is always an Int.
    PY_TRY(particles, qo::py_int(i));
    PY_TRY(in_range, between(rt::i(1), true, particles, rt::i(6), true));
  }
  PY_CHECK(require(in_range, "i must be a whole number of particles from 1 to 6"));
  return particles;
}

}  // namespace

PyResult hp_solution_osmolarity_core(PyValue conc, PyValue molar_mass, PyValue i, PyValue phi) {
  PY_TRY(conc, check_positive(conc, "conc"));
  PY_TRY(molar_mass, check_positive(molar_mass, "molar_mass"));
  PY_TRY(i, particles_of(i));
  PY_TRY(phi, check_positive(phi, "phi"));

  // Example: conc 9 g/L, molar_mass 58.44 g/mol, i 2 and phi 0.93 give molarity about 154 mmol/L,
  // ideal 308 and osmolarity about 286.
  PY_TRY(PyValue per_litre, rt::div(conc, molar_mass));
  PY_TRY(PyValue molarity, rt::mul(per_litre, f(1000.0)));  // mmol/L
  PY_TRY(PyValue ideal, rt::mul(molarity, i));
  PY_TRY(PyValue osmolarity, rt::mul(ideal, phi));

  return round_result(result_dict({{"molarity", molarity}, {"osmolarity", osmolarity}}));
}

PyResult hp_solution_osmolarity(PyValue kwargs) {
  return call_core<hp_solution_osmolarity_core>({{"conc", kSi}, {"molar_mass", kMilli}}, kwargs,
                                                {"conc", "molar_mass", "i"}, {"phi", f(1.0)});  // g/L, g/mol
}

PyResult hp_osmotic_pressure(PyValue kwargs) {
  PY_TRY(PyValue d, apply_unit_table({{"T", kCelsius}}, kwargs));
  PY_TRY(PyValue osm, rt::getitem(d, "osm"));
  // T defaults to 37 when absent; osm has no default.
  PyValue T = rt::dict_get(d, "T", f(37.0));

  PY_TRY(osm, check_nonnegative(osm, "osm"));
  PY_TRY(T, check_finite(T, "T"));
  PY_CHECK(require_temperature(T));

  // mOsm/L is mol/m^3, so c R T comes out in Pa.
  PY_TRY(PyValue cR, rt::mul(osm, GAS_CONSTANT));
  PY_TRY(PyValue kelvin, rt::add(T, ZERO_CELSIUS_K));
  // Example: 300 mOsm/L at 37 degC gives about 300 x 8.314 x 310.15, roughly 7.7e5 Pa or about 7.6
  // atm.
  PY_TRY(PyValue pi, rt::mul(cR, kelvin));
  PY_TRY(PyValue pi_mmHg, rt::div(pi, PA_PER_MMHG));
  // This divisor is the number of pascals in one standard atmosphere.
  PY_TRY(PyValue pi_atm, rt::div(pi, f(101325.0)));

  return round_result(result_dict({{"pi", pi}, {"pi_mmHg", pi_mmHg}, {"pi_atm", pi_atm}}));
}

// ==== Gibbs-Donnan equilibrium ==========================================================

PyResult hp_gibbs_donnan_core(PyValue A, PyValue c, PyValue T) {
  PY_TRY(A, check_positive(A, "A"));
  PY_TRY(c, check_positive(c, "c"));
  PY_TRY(T, check_finite(T, "T"));
  PY_CHECK(require_temperature(T));

  // Electroneutrality inside (Na = Cl + A) and the Donnan product (Na Cl = c^2)
  // give Cl^2 + A Cl - c^2 = 0; its positive root, in the direct form.
  PY_TRY(PyValue minus_A, rt::neg(A));
  PY_TRY(PyValue A2, rt::mul(A, A));
  PY_TRY(PyValue four_c, rt::mul(f(4.0), c));
  PY_TRY(PyValue four_c2, rt::mul(four_c, c));
  PY_TRY(PyValue discriminant, rt::add(A2, four_c2));
  // With A and c positive, the discriminant exceeds A^2, so root > A and Cl_in is positive.
  // Example: A = 30, c = 20 gives sqrt(900 + 1600) = 50, so Cl_in = 10, Na_in = 40 and r = 2.
  PY_TRY(PyValue root, rt::math_call("sqrt", discriminant));
  PY_TRY(PyValue twice_Cl, rt::add(minus_A, root));
  PY_TRY(PyValue Cl_in, rt::div(twice_Cl, f(2.0)));
  PY_TRY(PyValue Na_in, rt::add(Cl_in, A));

  PY_TRY(PyValue r, rt::div(Na_in, c));

  // The gas constant is negated so that V = -(RT/F) ln(Na_in/c) is negative when Na_in exceeds c.
  // In the example this is about -18.5 mV at 37 degC.
  PY_TRY(PyValue minus_R, rt::neg(GAS_CONSTANT));
  PY_TRY(PyValue kelvin, rt::add(T, ZERO_CELSIUS_K));
  PY_TRY(PyValue RT, rt::mul(minus_R, kelvin));
  PY_TRY(PyValue RT_F, rt::div(RT, FARADAY_CONSTANT));
  // This is the same quotient as r, evaluated again for the logarithm.
  PY_TRY(PyValue ratio, rt::div(Na_in, c));
  PY_TRY(PyValue log_ratio, rt::math_call("log", ratio));
  PY_TRY(PyValue volts, rt::mul(RT_F, log_ratio));
  PY_TRY(PyValue V_mV, rt::mul(volts, f(1000.0)));

  PY_TRY(PyValue inside, rt::add(Na_in, Cl_in));
  PY_TRY(PyValue outside, rt::mul(f(2.0), c));
  // Inside particles minus the 2c outside; in the example 50 - 40 = 10. Because Na_in x Cl_in =
  // c^2 and A > 0 makes the two unequal, their sum exceeds 2c and the excess is always positive.
  PY_TRY(PyValue osmotic_excess, rt::sub(inside, outside));

  return round_result(result_dict(
      {{"Na_in", Na_in}, {"Cl_in", Cl_in}, {"r", r}, {"V_mV", V_mV}, {"osmotic_excess", osmotic_excess}}));
}

PyResult hp_gibbs_donnan(PyValue kwargs) {
  return call_core<hp_gibbs_donnan_core>({{"c", kSi}, {"T", kCelsius}}, kwargs,
                                         {"A", "c"}, {"T", f(37.0)});  // mmol/L, degC
}

// ---- Dispatch: one line per capability of this topic -------------------------------------

std::optional<Capability> find_renal_fluids(std::string_view id) {
  // HP_POSITIONAL marks the two procedures that take their arguments directly rather than as
  // kwargs. When no line returns for id, control reaches the final std::nullopt.
  HP_KWARGS(hp_renal_clearance, "U", "V", "P")
  HP_KWARGS(hp_creatinine_clearance_timed, "Ucr", "Vurine", "hours", "Pcr", "BSA")
  HP_KWARGS(hp_filtration_fraction, "GFR", "RPF")
  HP_KWARGS(hp_pah_renal_flow, "U_PAH", "V", "P_PAH", "Hct", "E")
  HP_KWARGS(hp_free_water_clearance, "V", "Uosm", "Posm")
  HP_KWARGS(hp_tubular_handling, "GFR", "Px", "Ux", "V")
  HP_KWARGS(hp_glucose_titration, "GFR", "Pglucose", "Tm")
  HP_POSITIONAL(hp_fractional_excretion, "Ux", "Px", "Ucr", "Pcr")
  HP_KWARGS(hp_plasma_osmolality, "Na", "glucose", "BUN", "measured")
  HP_KWARGS(hp_cockcroft_gault, "age", "weight", "Scr", "sex")
  HP_POSITIONAL(hp_egfr_ckd_epi_2021, "Scr", "age", "sex")
  HP_KWARGS(hp_egfr_ckd_epi_2021_cys, "Scr", "Scys", "age", "sex")
  HP_KWARGS(hp_body_fluid_compartments, "weight", "TBW_fraction")
  HP_KWARGS(hp_watson_total_body_water, "age", "height", "weight", "sex")
  HP_KWARGS(hp_fluid_shift, "TBW", "Posm", "V_added", "C_added", "ICF_fraction")
  HP_KWARGS(hp_solution_osmolarity, "conc", "molar_mass", "i", "phi")
  HP_KWARGS(hp_osmotic_pressure, "osm", "T")
  HP_KWARGS(hp_gibbs_donnan, "A", "c", "T")
  return std::nullopt;
}

}  // namespace hp
