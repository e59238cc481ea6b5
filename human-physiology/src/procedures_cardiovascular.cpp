// Cardiovascular procedures: flow, pressure and resistance, cardiac output and work, vessels, ECG measures.
//
// Every step is one runtime operation, in the order and grouping written, so
// that the rounding, the work limit and the error kinds are the runtime's.
#include "hp/procedures.h"
#include "procedures_shared.h"
#include "qo/runtime/pybridge.h"
#include "qo/runtime/pymathfn.h"

namespace hp {

using rt::f;
using rt::i;
using rt::s;

// ---- Vascular resistance and flow ---------------------------------------------------------

// Poiseuille resistance in Pa s/m^3 from eta in cP, L in cm and r in mm.
PyResult poiseuille_resistance_of(const PyValue& eta, const PyValue& L, const PyValue& r) {
  // Computes R = 8 eta L / (pi r^4) after turning cP into Pa s, cm into m and mm into m. Example:
  // eta 3.5, L 10 and r 2 give 8 * 0.0035 * 0.1 = 0.0028 over pi * 1.6e-11, so R is about 5.57e7.
  PY_TRY(PyValue eta_si, rt::mul(eta, f(0.001)));
  PY_TRY(PyValue a, rt::mul(f(8.0), eta_si));
  PY_TRY(PyValue L_si, rt::mul(L, f(0.01)));
  PY_TRY(PyValue b, rt::mul(a, L_si));
  PY_TRY(PyValue r_si, rt::mul(r, f(0.001)));
  PY_TRY(PyValue r4, rt::pow(r_si, i(4)));
  PY_TRY(PyValue c, rt::mul(PI, r4));
  return rt::div(b, c);
}

// Each input is validated in turn before any arithmetic, and the first failure ends the call.
PyResult hp_poiseuille_flow_core(PyValue dP, PyValue eta, PyValue L, PyValue r) {
  PY_TRY(dP, check_positive(dP, "dP"));
  PY_TRY(eta, check_positive(eta, "eta"));
  PY_TRY(L, check_positive(L, "L"));
  PY_TRY(r, check_positive(r, "r"));

  // Q = dP / R in m^3/s, with dP turned from mmHg into Pa. The outputs rescale it: times 1e6 for
  // mL/s and times 6e7 for mL/min.
  PY_TRY(PyValue dP_Pa, rt::mul(dP, PA_PER_MMHG));
  PY_TRY(PyValue R, poiseuille_resistance_of(eta, L, r));
  PY_TRY(PyValue Q, rt::div(dP_Pa, R));  // m^3/s
  PY_TRY(PyValue r_m, rt::mul(r, f(0.001)));

  PY_TRY(PyValue Q_mL_s, rt::mul(Q, f(1000000.0)));
  PY_TRY(PyValue Q_mL_min, rt::mul(Q, f(60000000.0)));
  // v_mean divides Q by the lumen area pi r^2 and scales m/s to cm/s. tau_wall = 4 eta Q / (pi
  // r^3), with eta in Pa s.
  PY_TRY(PyValue pr, rt::mul(PI, r_m));
  PY_TRY(PyValue area, rt::mul(pr, r_m));
  PY_TRY(PyValue v_m_s, rt::div(Q, area));
  PY_TRY(PyValue v_mean, rt::mul(v_m_s, f(100.0)));
  PY_TRY(PyValue four_eta, rt::mul(f(4.0), eta));
  PY_TRY(PyValue eta_term, rt::mul(four_eta, f(0.001)));
  PY_TRY(PyValue shear_num, rt::mul(eta_term, Q));
  PY_TRY(PyValue r3, rt::pow(r_m, i(3)));
  PY_TRY(PyValue shear_den, rt::mul(PI, r3));
  PY_TRY(PyValue tau_wall, rt::div(shear_num, shear_den));

  return round_result(result_dict({{"Q", Q_mL_s}, {"Q_mL_min", Q_mL_min}, {"v_mean", v_mean}, {"tau_wall", tau_wall}}));
}

PyResult hp_poiseuille_flow(PyValue kwargs) {
  // The unit table covers dP, L and r, and eta has no entry. The names list follows the core's
  // parameter order.
  return call_core<hp_poiseuille_flow_core>({{"dP", kMmHg}, {"L", kCenti}, {"r", kMilli}}, kwargs,
                                            {"dP", "eta", "L", "r"});
}

PyResult hp_poiseuille_resistance_core(PyValue eta, PyValue L, PyValue r) {
  PY_TRY(eta, check_positive(eta, "eta"));
  PY_TRY(L, check_positive(L, "L"));
  PY_TRY(r, check_positive(r, "r"));

  PY_TRY(PyValue R, poiseuille_resistance_of(eta, L, r));
  // R_mmHg rescales Pa s/m^3 to mmHg min/mL: times 1e-6 for m^3 to mL, divided by 60 for seconds
  // to minutes, then divided by PA_PER_MMHG.
  PY_TRY(PyValue per_mL, rt::mul(R, f(1e-06)));
  PY_TRY(PyValue per_min, rt::div(per_mL, f(60.0)));
  PY_TRY(PyValue R_mmHg, rt::div(per_min, PA_PER_MMHG));

  return round_result(result_dict({{"R", R}, {"R_mmHg", R_mmHg}}));
}

PyResult hp_poiseuille_resistance(PyValue kwargs) {
  return call_core<hp_poiseuille_resistance_core>({{"L", kCenti}, {"r", kMilli}}, kwargs, {"eta", "L", "r"});
}

// The two radii only need to share a unit, so there is no unit table.
PyResult hp_radius_flow_ratio(PyValue r1, PyValue r2) {
  PY_TRY(r1, check_positive(r1, "r1"));
  PY_TRY(r2, check_positive(r2, "r2"));

  // Flow scales with the fourth power of the radius ratio: r2 = 2 r1 gives flow_ratio 16 and
  // resistance_ratio 0.0625.
  PY_TRY(PyValue ratio, rt::div(r2, r1));
  PY_TRY(PyValue flow_ratio, rt::pow(ratio, i(4)));
  PY_TRY(PyValue resistance_ratio, rt::div(f(1.0), flow_ratio));

  return round_result(result_dict({{"flow_ratio", flow_ratio}, {"resistance_ratio", resistance_ratio}}));
}

PyResult hp_vessels_series_parallel(PyValue R, PyValue arrangement) {
  // The rules run in a fixed order: R must be a list or tuple, each entry must be finite, the
  // count must lie in 1..10, each entry must be positive, then the arrangement is checked. The
  // first rule that fails names the error.
  PY_CHECK(require(R.is_list() || R.is_tuple(), "R must be a list of numbers"));

  std::vector<PyValue> checked;
  for (const PyValue& x : qo::py_items_copy(R)) {
    PY_TRY(PyValue v, check_finite(x, "R"));
    checked.push_back(std::move(v));
  }
  PY_TRY(PyValue n, rt::len(qo::py_new_list(checked)));
  // The message is built from runtime string forms and reads: R needs between 1 and 10 entries.
  const std::string count_message = rt::str(s("R")) + " needs between " + rt::str(i(1)) + " and " + rt::str(i(10)) + " entries";
  PY_TRY(bool at_least_one, rt::le(i(1), n));
  bool count_ok = at_least_one;
  // The upper bound is compared only when the lower one holds.
  if (count_ok) {
    PY_TRY(bool at_most_ten, rt::le(n, i(10)));
    count_ok = at_most_ten;
  }
  PY_CHECK(require(count_ok, count_message));
  // R is replaced by a new list of the checked entries, so the series sum adds exactly those
  // values.
  R = qo::py_new_list(checked);

  for (const PyValue& x : checked) PY_CHECK(require(rt::lt(i(0), x), "every resistance must be positive"));
  PY_CHECK(require_one_of(arrangement, "series", "parallel", "arrangement must be series or parallel"));

  PyValue R_total;
  // Series sums the resistances, while parallel sums the conductances 1/R and inverts. Example [2,
  // 2]: series gives 4 with G_total 0.25, and parallel gives 1 with G_total 1.
  if (rt::equal(arrangement, s("series"))) {
    PY_TRY(R_total, qo::py_sum(R));
  } else {
    std::vector<PyValue> conductances;
    for (const PyValue& x : checked) {
      PY_TRY(PyValue g, rt::div(f(1.0), x));
      conductances.push_back(std::move(g));
    }
    PY_TRY(PyValue G, qo::py_sum(qo::py_new_list(std::move(conductances))));
    PY_TRY(R_total, rt::div(f(1.0), G));
  }
  PY_TRY(PyValue G_total, rt::div(f(1.0), R_total));

  return round_result(result_dict({{"R_total", R_total}, {"G_total", G_total}}));
}

// SVR = (MAP - CVP) / CO in Wood units, and MAP must exceed CVP. Example: MAP 93, CVP 5 and CO 5
// give 17.6 Wood units, which are then scaled by WOOD_TO_DYN.
PyResult hp_systemic_vascular_resistance_core(PyValue MAP, PyValue CVP, PyValue CO) {
  PY_TRY(MAP, check_finite(MAP, "MAP"));
  PY_TRY(CVP, check_nonnegative(CVP, "CVP"));
  PY_TRY(CO, check_positive(CO, "CO"));
  PY_CHECK(require(rt::lt(CVP, MAP), "the mean arterial pressure must exceed the venous pressure"));

  PY_TRY(PyValue gradient, rt::sub(MAP, CVP));
  PY_TRY(PyValue SVR, rt::div(gradient, CO));  // Wood units
  PY_TRY(PyValue SVR_dyn, rt::mul(SVR, WOOD_TO_DYN));

  return round_result(result_dict({{"SVR", SVR}, {"SVR_dyn", SVR_dyn}}));
}

PyResult hp_systemic_vascular_resistance(PyValue kwargs) {
  return call_core<hp_systemic_vascular_resistance_core>({{"MAP", kMmHg}, {"CVP", kMmHg}, {"CO", kLPerMin}}, kwargs,
                                                         {"MAP", "CVP", "CO"});
}

// Same form as SVR, with the wedge pressure in place of CVP. TPG is the same difference mPAP -
// PCWP, reported as its own output.
PyResult hp_pulmonary_vascular_resistance_core(PyValue mPAP, PyValue PCWP, PyValue CO) {
  PY_TRY(mPAP, check_finite(mPAP, "mPAP"));
  PY_TRY(PCWP, check_nonnegative(PCWP, "PCWP"));
  PY_TRY(CO, check_positive(CO, "CO"));
  PY_CHECK(require(rt::lt(PCWP, mPAP), "the mean pulmonary artery pressure must exceed the wedge pressure"));

  PY_TRY(PyValue gradient, rt::sub(mPAP, PCWP));
  PY_TRY(PyValue PVR, rt::div(gradient, CO));
  PY_TRY(PyValue PVR_dyn, rt::mul(PVR, WOOD_TO_DYN));
  PY_TRY(PyValue TPG, rt::sub(mPAP, PCWP));

  return round_result(result_dict({{"PVR", PVR}, {"PVR_dyn", PVR_dyn}, {"TPG", TPG}}));
}

PyResult hp_pulmonary_vascular_resistance(PyValue kwargs) {
  return call_core<hp_pulmonary_vascular_resistance_core>({{"mPAP", kMmHg}, {"PCWP", kMmHg}, {"CO", kLPerMin}}, kwargs,
                                                          {"mPAP", "PCWP", "CO"});
}

// ---- Blood velocity, pressure drop and flow regime -----------------------------------------

PyResult hp_blood_velocity_area(PyValue kwargs) {
  // The unit table is applied to the whole dictionary first, then Q and A are read by name, and a
  // missing name is a Key error. Since mL is cm^3, mL/s over cm^2 is cm/s: Q 5 L/min and A 4 cm^2
  // give 83.33 mL/s and v about 20.83 cm/s.
  PY_TRY(PyValue d, apply_unit_table({{"Q", kLPerMin}, {"A", kCm2}}, kwargs));
  PY_TRY(PyValue Q, rt::getitem(d, "Q"));
  PY_TRY(PyValue A, rt::getitem(d, "A"));
  PY_TRY(Q, check_positive(Q, "Q"));
  PY_TRY(A, check_positive(A, "A"));

  PY_TRY(PyValue Q_mL_min, rt::mul(Q, f(1000.0)));
  PY_TRY(PyValue Q_mL_s, rt::div(Q_mL_min, f(60.0)));
  PY_TRY(PyValue v, rt::div(Q_mL_s, A));  // cm/s

  return round_result(result_dict({{"v", v}}));
}

// v1 may be zero, but v2 must be positive and above v1. dP = 0.5 rho (v2^2 - v1^2) in Pa.
// dP_simplified is 4 v2^2 in mmHg, which ignores v1 and rho: v2 of 4 m/s gives 64.
PyResult hp_bernoulli_pressure_drop_core(PyValue v1, PyValue v2, PyValue rho) {
  PY_TRY(v1, check_nonnegative(v1, "v1"));
  PY_TRY(v2, check_positive(v2, "v2"));
  PY_TRY(rho, check_positive(rho, "rho"));
  PY_CHECK(require(rt::lt(v1, v2), "the downstream (jet) velocity v2 must exceed v1"));

  PY_TRY(PyValue half_rho, rt::mul(f(0.5), rho));
  PY_TRY(PyValue v2_sq, rt::mul(v2, v2));
  PY_TRY(PyValue v1_sq, rt::mul(v1, v1));
  PY_TRY(PyValue diff, rt::sub(v2_sq, v1_sq));
  PY_TRY(PyValue dP, rt::mul(half_rho, diff));  // Pa
  PY_TRY(PyValue dP_mmHg, rt::div(dP, PA_PER_MMHG));
  PY_TRY(PyValue four_v2, rt::mul(f(4.0), v2));
  PY_TRY(PyValue dP_simplified, rt::mul(four_v2, v2));  // mmHg with v2 in m/s

  return round_result(result_dict({{"dP", dP}, {"dP_mmHg", dP_mmHg}, {"dP_simplified", dP_simplified}}));
}

PyResult hp_bernoulli_pressure_drop(PyValue kwargs) {
  return call_core<hp_bernoulli_pressure_drop_core>({{"v1", kSi}, {"v2", kSi}, {"rho", kSi}}, kwargs,
                                                    {"v1", "v2", "rho"});
}

// Re = rho v D / eta, with v from cm/s, D from mm and eta from cP converted to SI. Example: rho
// 1060, v 30, D 25 and eta 3.5 give 1060 * 0.3 * 0.025 / 0.0035, about 2271.
PyResult hp_vessel_reynolds_core(PyValue rho, PyValue v, PyValue D, PyValue eta) {
  PY_TRY(rho, check_positive(rho, "rho"));
  PY_TRY(v, check_positive(v, "v"));
  PY_TRY(D, check_positive(D, "D"));
  PY_TRY(eta, check_positive(eta, "eta"));

  PY_TRY(PyValue v_m_s, rt::div(v, f(100.0)));
  PY_TRY(PyValue rho_v, rt::mul(rho, v_m_s));
  PY_TRY(PyValue D_m, rt::div(D, f(1000.0)));
  PY_TRY(PyValue inertia, rt::mul(rho_v, D_m));
  PY_TRY(PyValue eta_si, rt::div(eta, f(1000.0)));
  PY_TRY(PyValue Re, rt::div(inertia, eta_si));

  // The mean velocity (cm/s) at which Re would reach 2000, from fresh terms.
  PY_TRY(PyValue eta_si2, rt::div(eta, f(1000.0)));
  // v_crit = 2000 eta / (rho D). With the same numbers, 7 / 26.5 is about 0.264 m/s, so v_critical
  // is about 26.4 cm/s.
  PY_TRY(PyValue num, rt::mul(f(2000.0), eta_si2));
  PY_TRY(PyValue rho_D, rt::mul(rho, D));
  PY_TRY(PyValue den, rt::div(rho_D, f(1000.0)));
  PY_TRY(PyValue v_crit_m_s, rt::div(num, den));
  PY_TRY(PyValue v_critical, rt::mul(v_crit_m_s, f(100.0)));

  return round_result(result_dict({{"Re", Re}, {"v_critical", v_critical}}));
}

PyResult hp_vessel_reynolds(PyValue kwargs) {
  return call_core<hp_vessel_reynolds_core>({{"rho", kSi}, {"v", kCenti}, {"D", kMilli}}, kwargs,
                                            {"rho", "v", "D", "eta"});
}

PyResult hp_womersley_number_core(PyValue r, PyValue HR, PyValue rho, PyValue eta) {
  PY_TRY(r, check_positive(r, "r"));
  PY_TRY(HR, check_positive(HR, "HR"));
  PY_TRY(rho, check_positive(rho, "rho"));
  PY_TRY(eta, check_positive(eta, "eta"));

  // alpha = r sqrt(omega rho / eta), with omega = 2 pi HR / 60. Example: HR 60, rho 1060, eta 3.5
  // and r 12.5 mm give omega about 6.283, a ratio about 1.90e6 with root about 1380, and alpha
  // about 17.2.
  PY_TRY(PyValue two_pi, rt::mul(f(2.0), PI));
  PY_TRY(PyValue per_min, rt::mul(two_pi, HR));
  PY_TRY(PyValue omega, rt::div(per_min, f(60.0)));  // rad/s
  PY_TRY(PyValue r_m, rt::div(r, f(1000.0)));
  PY_TRY(PyValue inertia, rt::mul(omega, rho));
  PY_TRY(PyValue eta_si, rt::div(eta, f(1000.0)));
  PY_TRY(PyValue ratio, rt::div(inertia, eta_si));
  PY_TRY(PyValue root, rt::math_call("sqrt", ratio));
  PY_TRY(PyValue alpha, rt::mul(r_m, root));

  return round_result(result_dict({{"alpha", alpha}, {"omega", omega}}));
}

PyResult hp_womersley_number(PyValue kwargs) {
  return call_core<hp_womersley_number_core>({{"r", kMilli}, {"rho", kSi}}, kwargs, {"r", "HR", "rho", "eta"});
}

// ---- Blood pressure, vessel walls and capillary filtration ---------------------------------

PyResult hp_mean_arterial_pressure(PyValue kwargs) {
  // MAP = DBP + (SBP - DBP) / 3, so 120 over 80 gives 93.33 and PP 40. SBP must exceed DBP.
  PY_TRY(PyValue d, apply_unit_table({{"SBP", kMmHg}, {"DBP", kMmHg}}, kwargs));
  PY_TRY(PyValue SBP, rt::getitem(d, "SBP"));
  PY_TRY(PyValue DBP, rt::getitem(d, "DBP"));
  PY_TRY(SBP, check_positive(SBP, "SBP"));
  PY_TRY(DBP, check_positive(DBP, "DBP"));
  PY_CHECK(require(rt::lt(DBP, SBP), "the systolic pressure must exceed the diastolic"));

  PY_TRY(PyValue pulse, rt::sub(SBP, DBP));
  PY_TRY(PyValue third, rt::div(pulse, f(3.0)));
  PY_TRY(PyValue MAP, rt::add(DBP, third));
  PY_TRY(PyValue PP, rt::sub(SBP, DBP));

  return round_result(result_dict({{"MAP", MAP}, {"PP", PP}}));
}

PyResult hp_hydrostatic_pressure(PyValue kwargs) {
  PY_TRY(PyValue d, apply_unit_table({{"h", kCenti}, {"rho", kSi}}, kwargs));
  PY_TRY(PyValue h, rt::getitem(d, "h"));
  PY_TRY(PyValue rho, rt::getitem(d, "rho"));
  PY_TRY(h, check_finite(h, "h"));  // a negative height gives a negative difference
  PY_TRY(rho, check_positive(rho, "rho"));

  // dP = rho g h, with h divided by 100 to go from cm to m. So h of 100 cm gives rho times
  // STANDARD_GRAVITY in Pa.
  PY_TRY(PyValue rho_g, rt::mul(rho, STANDARD_GRAVITY));
  PY_TRY(PyValue rho_g_h, rt::mul(rho_g, h));
  PY_TRY(PyValue dP, rt::div(rho_g_h, f(100.0)));  // Pa, h from cm to m
  PY_TRY(PyValue dP_mmHg, rt::div(dP, PA_PER_MMHG));

  return round_result(result_dict({{"dP", dP}, {"dP_mmHg", dP_mmHg}}));
}

PyResult hp_laplace_wall_tension_core(PyValue P, PyValue r, PyValue shape, PyValue h) {
  PY_TRY(P, check_positive(P, "P"));
  PY_TRY(r, check_positive(r, "r"));
  PY_CHECK(require_one_of(shape, "cylinder", "sphere", "shape must be cylinder or sphere"));

  // T = P r for a cylinder and half that for a sphere, with P in Pa and r converted from cm to m.
  // A shape other than these two is refused before this point.
  PY_TRY(PyValue P_Pa, rt::mul(P, PA_PER_MMHG));
  PY_TRY(PyValue P_r, rt::mul(P_Pa, r));
  PY_TRY(PyValue cylinder_T, rt::div(P_r, f(100.0)));
  const PyValue k = rt::equal(shape, s("cylinder")) ? f(1.0) : f(0.5);
  PY_TRY(PyValue T, rt::mul(cylinder_T, k));  // N/m

  PyValue result = result_dict({{"T", T}});
  // Wall stress T / h is added only when h is given, with h converted from mm to m and the result
  // in kPa. h is validated only in that case.
  if (!h.is_none()) {
    PY_TRY(h, check_positive(h, "h"));
    PY_TRY(PyValue h_m, rt::div(h, f(1000.0)));
    PY_TRY(PyValue stress_Pa, rt::div(T, h_m));
    PY_TRY(PyValue stress, rt::div(stress_Pa, f(1000.0)));  // kPa
    PY_CHECK(rt::setitem(result, s("stress"), stress));
  }
  return round_result(result);
}

PyResult hp_laplace_wall_tension(PyValue kwargs) {
  // h defaults to None, which leaves stress out of the result.
  return call_core<hp_laplace_wall_tension_core>({{"P", kMmHg}, {"r", kCenti}, {"h", kMilli}}, kwargs,
                                                 {"P", "r", "shape"}, {"h", PyValue()});
}

PyResult hp_moens_korteweg_core(PyValue E, PyValue h, PyValue D, PyValue rho) {
  PY_TRY(E, check_positive(E, "E"));
  PY_TRY(h, check_positive(h, "h"));
  PY_TRY(D, check_positive(D, "D"));
  PY_TRY(rho, check_positive(rho, "rho"));

  // PWV = sqrt(E h / (rho D)), with E from kPa to Pa and h and D from mm to m. Example: E 500, h
  // 1, D 25 and rho 1060 give 500 / 26.5, about 18.9, so PWV is about 4.34 m/s.
  PY_TRY(PyValue a, rt::mul(E, f(1000.0)));
  PY_TRY(PyValue b, rt::div(h, f(1000.0)));
  PY_TRY(PyValue c, rt::mul(a, b));
  PY_TRY(PyValue dd, rt::mul(rho, D));
  PY_TRY(PyValue e, rt::div(dd, f(1000.0)));
  PY_TRY(PyValue ratio, rt::div(c, e));
  PY_TRY(PyValue PWV, rt::math_call("sqrt", ratio));  // m/s

  return round_result(result_dict({{"PWV", PWV}}));
}

PyResult hp_moens_korteweg(PyValue kwargs) {
  return call_core<hp_moens_korteweg_core>({{"E", kKpa}, {"h", kMilli}, {"D", kMilli}, {"rho", kSi}}, kwargs,
                                           {"E", "h", "D", "rho"});
}

PyResult hp_vascular_compliance(PyValue kwargs) {
  PY_TRY(PyValue d, apply_unit_table({{"dV", kMicro}, {"dP", kMmHg}}, kwargs));
  PY_TRY(PyValue dV, rt::getitem(d, "dV"));
  PY_TRY(PyValue dP, rt::getitem(d, "dP"));
  PY_TRY(dV, check_positive(dV, "dV"));
  PY_TRY(dP, check_positive(dP, "dP"));

  // C and E are reciprocals: dV 2 and dP 4 give C 0.5 mL/mmHg and E 2 mmHg/mL.
  PY_TRY(PyValue C, rt::div(dV, dP));  // mL/mmHg
  PY_TRY(PyValue E, rt::div(dP, dV));  // mmHg/mL

  return round_result(result_dict({{"C", C}, {"E", E}}));
}

PyResult hp_starling_filtration_core(PyValue Pc, PyValue Pi, PyValue pic, PyValue pii, PyValue Kf, PyValue sigma) {
  PY_TRY(Pc, check_finite(Pc, "Pc"));
  PY_TRY(Pi, check_finite(Pi, "Pi"));
  PY_TRY(pic, check_nonnegative(pic, "pic"));
  PY_TRY(pii, check_nonnegative(pii, "pii"));
  PY_TRY(Kf, check_positive(Kf, "Kf"));
  PY_TRY(sigma, check_fraction(sigma, "sigma", false, false));

  // NFP = (Pc - Pi) - sigma (pic - pii). Example: 30, -3, 25 and 8 with sigma 1 give 33 - 17 = 16
  // mmHg, so Jv = 16 Kf. The hydrostatic pressures may be negative, but the oncotic ones may not.
  PY_TRY(PyValue a, rt::sub(Pc, Pi));
  PY_TRY(PyValue b, rt::sub(pic, pii));
  PY_TRY(PyValue c, rt::mul(sigma, b));
  PY_TRY(PyValue NFP, rt::sub(a, c));  // mmHg; negative means absorption
  PY_TRY(PyValue Jv, rt::mul(Kf, NFP));  // mL/min

  return round_result(result_dict({{"NFP", NFP}, {"Jv", Jv}}));
}

PyResult hp_starling_filtration(PyValue kwargs) {
  return call_core<hp_starling_filtration_core>(
      {{"Pc", kMmHg}, {"Pi", kMmHg}, {"pic", kMmHg}, {"pii", kMmHg}},
      kwargs, {"Pc", "Pi", "pic", "pii", "Kf"}, {"sigma", f(1.0)});  // an ideal membrane when omitted
}

// ---- Cardiac output and the Fick principle ----------------------------------------------

PyResult hp_cardiac_output(PyValue kwargs) {
  PY_TRY(PyValue d, apply_unit_table({{"SV", kMicro}}, kwargs));
  PY_TRY(PyValue HR, rt::getitem(d, "HR"));
  PY_TRY(PyValue SV, rt::getitem(d, "SV"));
  PY_TRY(HR, check_positive(HR, "HR"));
  PY_TRY(SV, check_positive(SV, "SV"));

  // HR 70 and SV 70 mL give 4900 mL/min, so CO is 4.9 L/min. CO_mL is the same product without the
  // division.
  PY_TRY(PyValue per_min, rt::mul(HR, SV));
  PY_TRY(PyValue CO, rt::div(per_min, f(1000.0)));  // L/min
  PY_TRY(PyValue CO_mL, rt::mul(HR, SV));            // mL/min

  return round_result(result_dict({{"CO", CO}, {"CO_mL", CO_mL}}));
}

PyResult hp_cardiac_index_core(PyValue CO, PyValue BSA, PyValue HR) {
  PY_TRY(CO, check_positive(CO, "CO"));
  PY_TRY(BSA, check_positive(BSA, "BSA"));

  // HR is optional, and without it only CI is returned. With it, SVI = 1000 CI / HR and SV = 1000
  // CO / HR: CO 5, BSA 2 and HR 50 give CI 2.5, SVI 50 and SV 100.
  PY_TRY(PyValue CI, rt::div(CO, BSA));  // L/min/m^2
  PyValue result = result_dict({{"CI", CI}});
  if (!HR.is_none()) {
    PY_TRY(HR, check_positive(HR, "HR"));
    PY_TRY(PyValue CI_mL, rt::mul(CI, f(1000.0)));
    PY_TRY(PyValue SVI, rt::div(CI_mL, HR));  // mL/m^2
    PY_CHECK(rt::setitem(result, s("SVI"), SVI));
    PY_TRY(PyValue CO_mL, rt::mul(CO, f(1000.0)));
    PY_TRY(PyValue SV, rt::div(CO_mL, HR));  // mL
    PY_CHECK(rt::setitem(result, s("SV"), SV));
  }
  return round_result(result);
}

PyResult hp_cardiac_index(PyValue kwargs) {
  return call_core<hp_cardiac_index_core>({{"CO", kLPerMin}, {"BSA", kSi}}, kwargs, {"CO", "BSA"}, {"HR", PyValue()});
}

PyResult hp_fick_cardiac_output_core(PyValue VO2, PyValue CaO2, PyValue CvO2) {
  PY_TRY(VO2, check_positive(VO2, "VO2"));
  PY_TRY(CaO2, check_positive(CaO2, "CaO2"));
  PY_TRY(CvO2, check_nonnegative(CvO2, "CvO2"));
  PY_CHECK(require(rt::lt(CvO2, CaO2), "the venous oxygen content must be below the arterial"));

  // CaO2 - CvO2 is per dL, so multiplying by 10 gives per L. Example: VO2 250, CaO2 20 and CvO2 15
  // give 250 / 50 = 5 L/min.
  PY_TRY(PyValue avDO2, rt::sub(CaO2, CvO2));
  PY_TRY(PyValue per_L, rt::mul(avDO2, f(10.0)));  // content per dL to per L
  PY_TRY(PyValue CO, rt::div(VO2, per_L));          // L/min

  return round_result(result_dict({{"CO", CO}, {"avDO2", avDO2}}));
}

PyResult hp_fick_cardiac_output(PyValue kwargs) {
  return call_core<hp_fick_cardiac_output_core>({{"VO2", kMlPerMin}}, kwargs, {"VO2", "CaO2", "CvO2"});
}

PyResult hp_fick_saturations_core(PyValue VO2, PyValue Hb, PyValue SaO2, PyValue SvO2, PyValue PaO2, PyValue PvO2) {
  PY_TRY(VO2, check_positive(VO2, "VO2"));
  // Both contents come from arteriovenous_contents_of, which takes the hemoglobin, the saturations
  // and the partial pressures. The rest follows the Fick form and also returns the two contents.
  PY_TRY(OxygenContents contents, arteriovenous_contents_of(Hb, SaO2, SvO2, PaO2, PvO2));
  const PyValue& CaO2 = contents.arterial;
  const PyValue& CvO2 = contents.venous;

  PY_TRY(PyValue avDO2, rt::sub(CaO2, CvO2));
  PY_TRY(PyValue per_L, rt::mul(avDO2, f(10.0)));
  PY_TRY(PyValue CO, rt::div(VO2, per_L));  // L/min

  return round_result(result_dict({{"CO", CO}, {"CaO2", CaO2}, {"CvO2", CvO2}}));
}

PyResult hp_fick_saturations(PyValue kwargs) {
  return call_core<hp_fick_saturations_core>({{"VO2", kMlPerMin}, {"PaO2", kMmHg}, {"PvO2", kMmHg}}, kwargs,
                                             {"VO2", "Hb", "SaO2", "SvO2", "PaO2", "PvO2"});
}

PyResult hp_qp_qs(PyValue SaO2, PyValue SvO2, PyValue SpvO2, PyValue SpaO2) {
  PY_TRY(SaO2, check_fraction(SaO2, "SaO2", false, false));
  PY_TRY(SvO2, check_fraction(SvO2, "SvO2", false, false));
  PY_TRY(SpvO2, check_fraction(SpvO2, "SpvO2", false, false));
  PY_TRY(SpaO2, check_fraction(SpaO2, "SpaO2", false, false));
  // The pulmonary comparison runs only if the systemic one holds, and both must hold before the
  // division.
  PY_TRY(bool systemic, rt::lt(SvO2, SaO2));
  bool both = systemic;
  if (both) {
    PY_TRY(bool pulmonary, rt::lt(SpaO2, SpvO2));
    both = pulmonary;
  }
  PY_CHECK(require(both, "need SaO2 > SvO2 and SpvO2 > SpaO2"));

  PY_TRY(PyValue systemic_diff, rt::sub(SaO2, SvO2));
  PY_TRY(PyValue pulmonary_diff, rt::sub(SpvO2, SpaO2));
  // Qp/Qs = (SaO2 - SvO2) / (SpvO2 - SpaO2). Example: 0.95, 0.65, 0.98 and 0.80 give 0.30 / 0.18,
  // about 1.67.
  PY_TRY(PyValue Qp_Qs, rt::div(systemic_diff, pulmonary_diff));

  return round_result(result_dict({{"Qp_Qs", Qp_Qs}}));
}

// ---- Ventricular volumes, stroke work and ECG measures -------------------------------------

// Teichholz volume in mL of a diameter D in cm: 7 D^3 / (2.4 + D).
PyResult teichholz_volume_of(const PyValue& D) {
  // Grouped as (7 / (2.4 + D)) * D^3, so D of 5 cm gives 7 / 7.4 * 125, about 118.2 mL.
  PY_TRY(PyValue sum, rt::add(f(2.4), D));
  PY_TRY(PyValue q, rt::div(f(7.0), sum));
  PY_TRY(PyValue c, rt::pow(D, i(3)));
  return rt::mul(q, c);
}

PyResult hp_stroke_volume_ef(PyValue kwargs) {
  PY_TRY(PyValue d, apply_unit_table({{"EDV", kMicro}, {"ESV", kMicro}}, kwargs));
  PY_TRY(PyValue EDV, rt::getitem(d, "EDV"));
  PY_TRY(PyValue ESV, rt::getitem(d, "ESV"));
  PY_TRY(EDV, check_positive(EDV, "EDV"));
  PY_TRY(ESV, check_nonnegative(ESV, "ESV"));
  PY_CHECK(require(rt::lt(ESV, EDV), "ESV must be smaller than EDV"));

  // ESV may be zero but must stay below EDV. EF_percent is 100 SV / EDV computed on its own, not
  // EF times 100. Example: 120 and 50 give SV 70, EF about 0.583 and EF_percent about 58.3.
  PY_TRY(PyValue SV, rt::sub(EDV, ESV));
  PY_TRY(PyValue EF, rt::div(SV, EDV));
  PY_TRY(PyValue SV_percent, rt::mul(f(100.0), SV));
  PY_TRY(PyValue EF_percent, rt::div(SV_percent, EDV));

  return round_result(result_dict({{"SV", SV}, {"EF", EF}, {"EF_percent", EF_percent}}));
}

PyResult hp_teichholz_volumes(PyValue kwargs) {
  PY_TRY(PyValue d, apply_unit_table({{"LVIDd", kCenti}, {"LVIDs", kCenti}}, kwargs));
  PY_TRY(PyValue LVIDd, rt::getitem(d, "LVIDd"));
  PY_TRY(PyValue LVIDs, rt::getitem(d, "LVIDs"));
  PY_TRY(LVIDd, check_positive(LVIDd, "LVIDd"));
  PY_TRY(LVIDs, check_positive(LVIDs, "LVIDs"));
  PY_CHECK(require(rt::lt(LVIDs, LVIDd), "the end-systolic diameter must be smaller than the end-diastolic"));

  // EF comes from the two Teichholz volumes, while FS comes from the diameters alone as (LVIDd -
  // LVIDs) / LVIDd.
  PY_TRY(PyValue EDV, teichholz_volume_of(LVIDd));
  PY_TRY(PyValue ESV, teichholz_volume_of(LVIDs));
  PY_TRY(PyValue ejected, rt::sub(EDV, ESV));
  PY_TRY(PyValue EF, rt::div(ejected, EDV));
  PY_TRY(PyValue shortening, rt::sub(LVIDd, LVIDs));
  PY_TRY(PyValue FS, rt::div(shortening, LVIDd));

  return round_result(result_dict({{"EDV", EDV}, {"ESV", ESV}, {"EF", EF}, {"FS", FS}}));
}

PyResult hp_stroke_work_core(PyValue SV, PyValue MAP, PyValue HR) {
  PY_TRY(SV, check_positive(SV, "SV"));
  PY_TRY(MAP, check_positive(MAP, "MAP"));

  // SW = MAP times SV, with MAP in Pa and SV converted from mL to m^3 (times 1e-6), giving J.
  // SW_gm divides by g times 0.001, the weight of one gram, giving gram-metres.
  PY_TRY(PyValue MAP_Pa, rt::mul(MAP, PA_PER_MMHG));
  PY_TRY(PyValue work, rt::mul(MAP_Pa, SV));
  PY_TRY(PyValue SW, rt::mul(work, f(1e-06)));  // J
  PY_TRY(PyValue g_per_gram, rt::mul(STANDARD_GRAVITY, f(0.001)));
  PY_TRY(PyValue SW_gm, rt::div(SW, g_per_gram));  // g m

  PyValue r = result_dict({{"SW", SW}, {"SW_gm", SW_gm}});
  // power = SW HR / 60 in W, added only when HR is given. HR defaults to None in the wrapper.
  if (!HR.is_none()) {
    PY_TRY(HR, check_positive(HR, "HR"));
    PY_TRY(PyValue per_min, rt::mul(SW, HR));
    PY_TRY(PyValue power, rt::div(per_min, f(60.0)));  // W
    PY_CHECK(rt::setitem(r, s("power"), power));
  }
  return round_result(r);
}

PyResult hp_stroke_work(PyValue kwargs) {
  return call_core<hp_stroke_work_core>({{"SV", kMicro}, {"MAP", kMmHg}}, kwargs, {"SV", "MAP"}, {"HR", PyValue()});
}

PyResult hp_qt_correction(PyValue kwargs) {
  PY_TRY(PyValue d, apply_unit_table({{"QT", kMilli}}, kwargs));
  PY_TRY(PyValue QT, rt::getitem(d, "QT"));
  PY_TRY(PyValue HR, rt::getitem(d, "HR"));
  PY_TRY(QT, check_positive(QT, "QT"));
  PY_TRY(HR, check_positive(HR, "HR"));

  // RR = 60 / HR in seconds. At HR 60, RR is 1 and all three corrections return QT unchanged. The
  // cube root is RR raised to the float 1/3.
  PY_TRY(PyValue RR, rt::div(f(60.0), HR));  // s
  PY_TRY(PyValue root, rt::math_call("sqrt", RR));
  PY_TRY(PyValue QTc_Bazett, rt::div(QT, root));
  PY_TRY(PyValue third, rt::div(f(1.0), f(3.0)));
  PY_TRY(PyValue cube_root, rt::pow(RR, third));
  PY_TRY(PyValue QTc_Fridericia, rt::div(QT, cube_root));
  PY_TRY(PyValue shortfall, rt::sub(f(1.0), RR));
  PY_TRY(PyValue correction, rt::mul(f(154.0), shortfall));
  PY_TRY(PyValue QTc_Framingham, rt::add(QT, correction));

  return round_result(result_dict(
      {{"RR", RR}, {"QTc_Bazett", QTc_Bazett}, {"QTc_Fridericia", QTc_Fridericia}, {"QTc_Framingham", QTc_Framingham}}));
}

PyResult hp_qrs_axis(PyValue lead_I, PyValue aVF) {
  PY_TRY(lead_I, check_finite(lead_I, "lead_I"));
  PY_TRY(aVF, check_finite(aVF, "aVF"));
  // A negative zero counts as zero.
  PY_CHECK(require(!rt::equal(lead_I, i(0)) || !rt::equal(aVF, i(0)), "at least one net deflection must be nonzero"));

  // atan2 takes aVF first, then lead_I: lead_I 0 with aVF 5 gives 90 degrees, and lead_I 5 with
  // aVF 0 gives 0. The amplitude is the hypotenuse of the two.
  PY_TRY(PyValue radians, qo::py_math_atan2(aVF, lead_I));
  PY_TRY(PyValue axis, rt::math_call("degrees", radians));  // principal value, -180 to 180
  PY_TRY(PyValue amplitude, qo::py_math_hypot(lead_I, aVF));

  return round_result(result_dict({{"axis", axis}, {"amplitude", amplitude}}));
}

// ---- Dispatch: one line per capability of this topic -------------------------------------

std::optional<Capability> find_cardiovascular(std::string_view id) {
  // The kwargs entries take the input dictionary. The positional entries list their inputs in the
  // order of the function's parameters.
  HP_KWARGS(hp_poiseuille_flow, "dP", "eta", "L", "r")
  HP_KWARGS(hp_poiseuille_resistance, "eta", "L", "r")
  HP_POSITIONAL(hp_radius_flow_ratio, "r1", "r2")
  HP_POSITIONAL(hp_vessels_series_parallel, "R", "arrangement")
  HP_KWARGS(hp_systemic_vascular_resistance, "MAP", "CVP", "CO")
  HP_KWARGS(hp_pulmonary_vascular_resistance, "mPAP", "PCWP", "CO")
  HP_KWARGS(hp_blood_velocity_area, "Q", "A")
  HP_KWARGS(hp_bernoulli_pressure_drop, "v1", "v2", "rho")
  HP_KWARGS(hp_vessel_reynolds, "rho", "v", "D", "eta")
  HP_KWARGS(hp_womersley_number, "r", "HR", "rho", "eta")
  HP_KWARGS(hp_mean_arterial_pressure, "SBP", "DBP")
  HP_KWARGS(hp_hydrostatic_pressure, "h", "rho")
  HP_KWARGS(hp_laplace_wall_tension, "P", "r", "shape", "h")
  HP_KWARGS(hp_moens_korteweg, "E", "h", "D", "rho")
  HP_KWARGS(hp_vascular_compliance, "dV", "dP")
  HP_KWARGS(hp_starling_filtration, "Pc", "Pi", "pic", "pii", "Kf", "sigma")
  HP_KWARGS(hp_cardiac_output, "HR", "SV")
  HP_KWARGS(hp_cardiac_index, "CO", "BSA", "HR")
  HP_KWARGS(hp_fick_cardiac_output, "VO2", "CaO2", "CvO2")
  HP_KWARGS(hp_fick_saturations, "VO2", "Hb", "SaO2", "SvO2", "PaO2", "PvO2")
  HP_POSITIONAL(hp_qp_qs, "SaO2", "SvO2", "SpvO2", "SpaO2")
  HP_KWARGS(hp_stroke_volume_ef, "EDV", "ESV")
  HP_KWARGS(hp_teichholz_volumes, "LVIDd", "LVIDs")
  HP_KWARGS(hp_stroke_work, "SV", "MAP", "HR")
  HP_KWARGS(hp_qt_correction, "QT", "HR")
  HP_POSITIONAL(hp_qrs_axis, "lead_I", "aVF")
  return std::nullopt;
}

}  // namespace hp
