// Respiratory: oxygen content, delivery, consumption and shunt; oxygen
// binding by the Hill and the Severinghaus dissociation curves.
#include "procedures_respiratory.h"
#include "procedures_shared.h"
#include "qo/runtime/pybridge.h"

namespace hp {

using rt::f;
using rt::i;
using rt::s;

// ---- Oxygen content ----------------------------------------------------------------------

PyResult hp_oxygen_content_core(PyValue Hb, PyValue SaO2, PyValue PaO2) {
  // SaO2 is passed different flags from FiO2, so the two fraction checks are not interchangeable.
  PY_TRY(Hb, check_positive(Hb, "Hb"));
  PY_TRY(SaO2, check_fraction(SaO2, "SaO2", false, false));
  PY_TRY(PaO2, check_nonnegative(PaO2, "PaO2"));

  // CaO2 = Hüfner factor·Hb·SaO2 + solubility·PaO2. Were the constants 1.34 and 0.003, Hb 15, SaO2
  // 0.98 and PaO2 100 would give 19.70 + 0.3 = 20.0.
  PY_TRY(PyValue per_gram, rt::mul(HUFNER_FACTOR(), Hb));
  PY_TRY(PyValue bound, rt::mul(per_gram, SaO2));
  PY_TRY(PyValue dissolved, rt::mul(O2_SOLUBILITY(), PaO2));
  PY_TRY(PyValue CaO2, rt::add(bound, dissolved));
  return round_result(qo::py_new_dict({{s("CaO2"), CaO2}, {s("bound"), bound}, {s("dissolved"), dissolved}}));
}

PyResult hp_oxygen_content(PyValue kwargs) {
  // Only PaO2 has a unit entry. Hb and SaO2 reach the core as given.
  return call_core<hp_oxygen_content_core>({{"PaO2", kMmHg}}, kwargs, {"Hb", "SaO2", "PaO2"});
}

// ---- Oxygen delivery ---------------------------------------------------------------------

PyResult hp_oxygen_delivery_core(PyValue CO, PyValue Hb, PyValue SaO2, PyValue PaO2) {
  PY_TRY(CO, check_positive(CO, "CO"));
  PY_TRY(Hb, check_positive(Hb, "Hb"));
  PY_TRY(SaO2, check_fraction(SaO2, "SaO2", false, false));
  PY_TRY(PaO2, check_nonnegative(PaO2, "PaO2"));

  // CaO2 comes from the shared helper, not from the content adapter, so this method's round_result
  // is the only rounding step it adds.
  PY_TRY(PyValue CaO2, oxygen_content_of(Hb, SaO2, PaO2));
  PY_TRY(PyValue flow_content, rt::mul(CO, CaO2));
  // For example, CO 5 L/min and CaO2 20 mL/dL give 5·20·10 = 1000 mL/min.
  PY_TRY(PyValue DO2, rt::mul(flow_content, f(10.0)));  // mL/dL x L/min -> mL/min
  return round_result(qo::py_new_dict({{s("DO2"), DO2}, {s("CaO2"), CaO2}}));
}

PyResult hp_oxygen_delivery(PyValue kwargs) {
  return call_core<hp_oxygen_delivery_core>({{"CO", kLPerMin}, {"PaO2", kMmHg}}, kwargs, {"CO", "Hb", "SaO2", "PaO2"});
}

// ---- Oxygen consumption (reverse Fick) -------------------------------------------------------

PyResult hp_oxygen_consumption_core(PyValue CO, PyValue Hb, PyValue SaO2, PyValue SvO2, PyValue PaO2,
                                    PyValue PvO2) {
  PY_TRY(CO, check_positive(CO, "CO"));
  // This method checks only CO. Hb, both saturations and both pressures go unchecked to
  // arteriovenous_contents_of, which returns both contents.
  PY_TRY(OxygenContents contents, arteriovenous_contents_of(Hb, SaO2, SvO2, PaO2, PvO2));
  const PyValue& CaO2 = contents.arterial;
  const PyValue& CvO2 = contents.venous;

  // VO2 = CO·(CaO2 − CvO2)·10. With CO 5, CaO2 20 and CvO2 15, that is 5·5·10 = 250 mL/min.
  PY_TRY(PyValue difference, rt::sub(CaO2, CvO2));
  PY_TRY(PyValue flow_difference, rt::mul(CO, difference));
  PY_TRY(PyValue VO2, rt::mul(flow_difference, f(10.0)));
  // This recomputes the same difference, used as the numerator of the extraction ratio. With the
  // numbers above, O2ER is 5/20 = 0.25.
  PY_TRY(PyValue difference_again, rt::sub(CaO2, CvO2));
  PY_TRY(PyValue O2ER, rt::div(difference_again, CaO2));
  return round_result(
      qo::py_new_dict({{s("VO2"), VO2}, {s("O2ER"), O2ER}, {s("CaO2"), CaO2}, {s("CvO2"), CvO2}}));
}

PyResult hp_oxygen_consumption(PyValue kwargs) {
  return call_core<hp_oxygen_consumption_core>({{"CO", kLPerMin}, {"PaO2", kMmHg}, {"PvO2", kMmHg}}, kwargs,
                                               {"CO", "Hb", "SaO2", "SvO2", "PaO2", "PvO2"});
}

// ---- Shunt equation --------------------------------------------------------------------------

PyResult hp_shunt_fraction(PyValue CcO2, PyValue CaO2, PyValue CvO2) {
  // The positional form takes contents directly, with no unit table.
  PY_TRY(CcO2, check_positive(CcO2, "CcO2"));
  PY_TRY(CaO2, check_positive(CaO2, "CaO2"));
  PY_TRY(CvO2, check_nonnegative(CvO2, "CvO2"));
  // The required order, per its message, keeps total positive and shunted between 0 and total, so
  // Qs_Qt lies in 0..1. For example, 21, 19 and 14 give 2/7 ≈ 0.286.
  PY_CHECK(require(at_least_then_above(CcO2, CaO2, CvO2), "need CcO2 >= CaO2 > CvO2"));
  PY_TRY(PyValue shunted, rt::sub(CcO2, CaO2));
  PY_TRY(PyValue total, rt::sub(CcO2, CvO2));
  PY_TRY(PyValue Qs_Qt, rt::div(shunted, total));
  return round_result(qo::py_new_dict({{s("Qs_Qt"), Qs_Qt}}));
}

// ---- Hill equation -----------------------------------------------------------------------------

PyResult hp_hill_saturation_core(PyValue PO2, PyValue P50, PyValue n) {
  PY_TRY(PO2, check_nonnegative(PO2, "PO2"));
  PY_TRY(P50, check_positive(P50, "P50"));
  PY_TRY(n, check_positive(n, "n"));

  // The ratio is raised to the power, not each pressure on its own.
  PY_TRY(PyValue x, rt::div(PO2, P50));
  PY_TRY(PyValue t, rt::pow(x, n));
  PY_TRY(PyValue denominator, rt::add(f(1.0), t));
  // S = x^n/(1 + x^n). x = 1 gives 0.5 for any n, and PO2 0 gives 0. PO2 52, P50 26 and n 2 give x
  // 2, t 4 and S 0.8.
  PY_TRY(PyValue SO2, rt::div(t, denominator));
  return round_result(qo::py_new_dict({{s("SO2"), SO2}}));
}

PyResult hp_hill_saturation(PyValue kwargs) {
  // n has no unit entry. Only the two pressures are converted.
  return call_core<hp_hill_saturation_core>({{"PO2", kMmHg}, {"P50", kMmHg}}, kwargs, {"PO2", "P50", "n"});
}

PyResult hp_hill_po2_core(PyValue SO2, PyValue P50, PyValue n) {
  PY_TRY(SO2, check_fraction(SO2, "SO2", true, true));
  PY_TRY(P50, check_positive(P50, "P50"));
  PY_TRY(n, check_positive(n, "n"));

  // The next steps give PO2 = P50·(S/(1 − S))^(1/n), the inverse of the saturation core. S 0.8 and
  // n 2 give odds 4 and scale 2, so P50 26 returns PO2 52.
  PY_TRY(PyValue unbound, rt::sub(f(1.0), SO2));
  PY_TRY(PyValue odds, rt::div(SO2, unbound));
  PY_TRY(PyValue e, rt::div(f(1.0), n));
  PY_TRY(PyValue scale, rt::pow(odds, e));
  PY_TRY(PyValue PO2, rt::mul(P50, scale));
  return round_result(qo::py_new_dict({{s("PO2"), PO2}}));
}

PyResult hp_hill_po2(PyValue kwargs) {
  return call_core<hp_hill_po2_core>({{"P50", kMmHg}}, kwargs, {"SO2", "P50", "n"});
}

// The Hill plot through two points: n is the slope of log(S/(1-S)) against
// log PO2, and P50 follows from the first point.
PyResult hp_hill_fit_core(PyValue P1, PyValue S1, PyValue P2, PyValue S2) {
  PY_TRY(P1, check_positive(P1, "P1"));
  PY_TRY(P2, check_positive(P2, "P2"));
  PY_TRY(S1, check_fraction(S1, "S1", true, true));
  PY_TRY(S2, check_fraction(S2, "S2", true, true));
  // Equal pressures would make log_pressure zero. Equal saturations would make n zero before 1/n
  // is taken.
  PY_CHECK(require(!rt::equal(P1, P2) && !rt::equal(S1, S2), "the two points must differ"));
  {
    // The product is positive exactly when P and S move in the same direction, so the two points
    // may come in either order.
    PY_TRY(PyValue dP, rt::sub(P2, P1));
    PY_TRY(PyValue dS, rt::sub(S2, S1));
    PY_TRY(PyValue product, rt::mul(dP, dS));
    PY_CHECK(require(rt::lt(i(0), product), "saturation must increase with PO2"));
  }

  // n = ln(o2/o1)/ln(P2/P1). With points (26, 0.5) and (52, 0.8), o1 is 1 and o2 is 4, so n = ln
  // 4/ln 2 = 2.
  PY_TRY(PyValue free2, rt::sub(i(1), S2));
  PY_TRY(PyValue o2, rt::div(S2, free2));
  PY_TRY(PyValue free1, rt::sub(i(1), S1));
  PY_TRY(PyValue o1, rt::div(S1, free1));

  PY_TRY(PyValue odds_ratio, rt::div(o2, o1));
  PY_TRY(PyValue log_odds, rt::math_call("log", odds_ratio));
  PY_TRY(PyValue pressure_ratio, rt::div(P2, P1));
  PY_TRY(PyValue log_pressure, rt::math_call("log", pressure_ratio));
  PY_TRY(PyValue n, rt::div(log_odds, log_pressure));

  // P50 = P1·((1 − S1)/S1)^(1/n). With S1 0.5 the scale is 1, so P50 equals P1, here 26.
  PY_TRY(PyValue unbound1, rt::sub(i(1), S1));
  PY_TRY(PyValue inverse_odds, rt::div(unbound1, S1));
  PY_TRY(PyValue e, rt::div(f(1.0), n));
  PY_TRY(PyValue scale, rt::pow(inverse_odds, e));
  PY_TRY(PyValue P50, rt::mul(P1, scale));
  return round_result(qo::py_new_dict({{s("n"), n}, {s("P50"), P50}}));
}

PyResult hp_hill_fit(PyValue kwargs) {
  return call_core<hp_hill_fit_core>({{"P1", kMmHg}, {"P2", kMmHg}}, kwargs, {"P1", "S1", "P2", "S2"});
}

// ---- Severinghaus curve ------------------------------------------------------------------------

PyResult severinghaus_saturation_of(const PyValue& P) {
  // For example, P 40 gives 64000 + 6000 = 70000, then 23400/70000 ≈ 0.334, and S ≈ 1/1.334 ≈
  // 0.750.
  PY_TRY(PyValue a, rt::pow(P, i(3)));
  PY_TRY(PyValue b, rt::mul(f(150.0), P));
  PY_TRY(PyValue c, rt::add(a, b));
  PY_TRY(PyValue d, rt::div(f(23400.0), c));
  PY_TRY(PyValue e, rt::add(d, f(1.0)));
  return rt::div(f(1.0), e);
}

PyResult hp_severinghaus_saturation(PyValue kwargs) {
  PY_TRY(PyValue d, apply_unit_table({{"PO2", kMmHg}}, kwargs));
  PY_TRY(PyValue PO2, rt::getitem(d, "PO2"));
  // A positive PO2 keeps the sum P³ + 150 P above zero before it divides 23400.
  PY_TRY(PO2, check_positive(PO2, "PO2"));
  PY_TRY(PyValue SO2, severinghaus_saturation_of(PO2));
  return round_result(qo::py_new_dict({{s("SO2"), SO2}}));
}

namespace {

// The real cube root of x, through its magnitude: a negative Float to a
// fractional power would give a Complex.
PyResult real_cube_root(const PyValue& x) {
  PY_TRY(PyValue third, rt::div(f(1.0), f(3.0)));
  PY_TRY(PyValue magnitude, rt::abs(x));
  PY_TRY(PyValue root, rt::pow(magnitude, third));
  // For example, x = −8 gives magnitude 8 and root 2, and copysign returns −2.
  return qo::py_math_copysign(root, x);
}

}  // namespace

// The inverse of the curve: the one real root of P^3 + 150 P - R = 0 with
// R = 23400 S / (1 - S), by Cardano's formula, then three Newton steps.
PyResult hp_severinghaus_po2(PyValue SO2) {
  PY_TRY(PyValue S, check_fraction(SO2, "SO2", true, true));
  PY_TRY(PyValue scaled, rt::mul(f(23400.0), S));
  PY_TRY(PyValue unbound, rt::sub(f(1.0), S));
  // R = 23400·S/(1 − S). S 0.75 gives 23400·3 = 70200. q = −R is the constant of the depressed
  // cubic P³ + 150 P + q.
  PY_TRY(PyValue R, rt::div(scaled, unbound));
  PY_TRY(PyValue q, rt::neg(R));

  PY_TRY(PyValue q2, rt::mul(q, q));
  PY_TRY(PyValue q_term, rt::div(q2, f(4.0)));
  // p³/27 = 3375000/27 = 125000 is positive, so disc exceeds q²/4 and its square root is real.
  PY_TRY(PyValue p3, rt::pow(f(150.0), i(3)));
  PY_TRY(PyValue p_term, rt::div(p3, f(27.0)));
  PY_TRY(PyValue disc, rt::add(q_term, p_term));
  PY_TRY(PyValue sq, rt::math_call("sqrt", disc));

  PY_TRY(PyValue minus_q, rt::neg(q));
  PY_TRY(PyValue half, rt::div(minus_q, f(2.0)));
  PY_TRY(PyValue A, rt::add(half, sq));
  PY_TRY(PyValue minus_q_again, rt::neg(q));
  PY_TRY(PyValue half_again, rt::div(minus_q_again, f(2.0)));
  // Because sq exceeds |q|/2, B is always negative. This is why the real cube root, not a plain
  // power, is taken.
  PY_TRY(PyValue B, rt::sub(half_again, sq));

  PY_TRY(PyValue u, real_cube_root(A));
  PY_TRY(PyValue v, real_cube_root(B));
  // For R 70200 the root lies near 40.04, since P 40 gives 70000 and the slope there is 4950.
  PY_TRY(PyValue P, rt::add(u, v));

  // Exactly three Newton steps are taken, with no convergence test. The derivative 3P² + 150 is
  // never below 150, so the division cannot hit zero.
  for (int step = 0; step < 3; ++step) {
    PY_TRY(PyValue cube, rt::pow(P, i(3)));
    PY_TRY(PyValue linear, rt::mul(f(150.0), P));
    PY_TRY(PyValue lhs, rt::add(cube, linear));
    PY_TRY(PyValue fx, rt::sub(lhs, R));
    PY_TRY(PyValue threeP, rt::mul(i(3), P));
    PY_TRY(PyValue square, rt::mul(threeP, P));
    PY_TRY(PyValue fp, rt::add(square, f(150.0)));
    PY_TRY(PyValue correction, rt::div(fx, fp));
    PY_TRY(P, rt::sub(P, correction));
  }
  return round_result(qo::py_new_dict({{s("PO2"), P}}));
}

// ---- Virtual PO2 ---------------------------------------------------------------------------------

PyResult hp_virtual_po2_core(PyValue PO2, PyValue T, PyValue pH, PyValue PCO2) {
  PY_TRY(PO2, check_positive(PO2, "PO2"));
  PY_TRY(T, check_finite(T, "T"));
  PY_TRY(pH, check_finite(pH, "pH"));
  PY_TRY(PCO2, check_positive(PCO2, "PCO2"));
  {
    // 25 <= T <= 43 and 6.8 <= pH <= 7.8, stopping at the first false comparison.
    PY_TRY(bool ok, between(i(25), true, T, i(43), true));
    // Both ranges are inclusive. The pH range is tested only when the temperature range holds.
    if (ok) { PY_TRY(bool next, between(f(6.8), true, pH, f(7.8), true)); ok = next; }
    PY_CHECK(require(ok, "temperature 25-43 degC and pH 6.8-7.8"));
  }

  // exponent = 0.024(37 − T) + 0.4(pH − 7.4) + 0.06·log10(40/PCO2). At 37 °C, pH 7.4 and PCO2 40
  // every term is zero and factor is 1. T 35 alone gives 10^0.048 ≈ 1.117.
  PY_TRY(PyValue dT, rt::sub(f(37.0), T));
  PY_TRY(PyValue temperature_term, rt::mul(f(0.024), dT));
  PY_TRY(PyValue dpH, rt::sub(pH, f(7.4)));
  PY_TRY(PyValue ph_term, rt::mul(f(0.4), dpH));
  PY_TRY(PyValue x, rt::add(temperature_term, ph_term));
  PY_TRY(PyValue co2_ratio, rt::div(f(40.0), PCO2));
  // PCO2 is checked positive, so the log10 argument is positive. PCO2 80 adds 0.06·log10(0.5) ≈
  // −0.018.
  PY_TRY(PyValue co2_log, rt::math_call("log10", co2_ratio));
  PY_TRY(PyValue y, rt::mul(f(0.06), co2_log));
  PY_TRY(PyValue exponent, rt::add(x, y));
  PY_TRY(PyValue factor, rt::pow(f(10.0), exponent));

  PY_TRY(PyValue PO2_virtual, rt::mul(PO2, factor));
  // PO2 and factor are both positive, so the curve gets a positive pressure, as the Severinghaus
  // adapter requires of its own input.
  PY_TRY(PyValue SO2, severinghaus_saturation_of(PO2_virtual));
  return round_result(
      qo::py_new_dict({{s("PO2_virtual"), PO2_virtual}, {s("SO2"), SO2}, {s("factor"), factor}}));
}

PyResult hp_virtual_po2(PyValue kwargs) {
  // pH has no unit entry. T goes through kCelsius and the pressures through kMmHg.
  return call_core<hp_virtual_po2_core>({{"PO2", kMmHg}, {"T", kCelsius}, {"PCO2", kMmHg}}, kwargs,
                                        {"PO2", "T", "pH", "PCO2"});
}

}  // namespace hp
