// Respiratory: ventilation, dead space, the time constant, alveolar Laplace
// pressure, lung volumes, spirometry and ventilator mechanics.
#include "procedures_respiratory.h"
#include "procedures_shared.h"

namespace hp {

using rt::f;
using rt::s;

// ---- Minute and alveolar ventilation ---------------------------------------------------------

PyResult hp_minute_ventilation_core(PyValue VT, PyValue RR, PyValue VD) {
  PY_TRY(VT, check_positive(VT, "VT"));
  PY_TRY(RR, check_positive(RR, "RR"));
  PY_TRY(VD, check_nonnegative(VD, "VD"));
  // VD must be strictly below VT so that the alveolar part VT - VD stays positive; VD equal to VT
  // is refused.
  PY_CHECK(require(rt::lt(VD, VT), "the dead space must be smaller than the tidal volume"));

  // Worked example: VT = 500, RR = 12, VD = 150 gives VE = 6000 / 1000 = 6.0, VA = 350 * 12 / 1000
  // = 4.2 and VD_VT = 150 / 500 = 0.3.
  PY_TRY(PyValue minute_ml, rt::mul(VT, RR));
  PY_TRY(PyValue VE, rt::div(minute_ml, f(1000.0)));  // mL/min -> L/min
  PY_TRY(PyValue alveolar_tidal, rt::sub(VT, VD));
  PY_TRY(PyValue alveolar_ml, rt::mul(alveolar_tidal, RR));
  PY_TRY(PyValue VA, rt::div(alveolar_ml, f(1000.0)));
  PY_TRY(PyValue VD_VT, rt::div(VD, VT));
  // round_result takes the freshly built dict as an rvalue, so its values are rounded to twelve
  // significant digits in place.
  return round_result(qo::py_new_dict({{s("VE"), VE}, {s("VA"), VA}, {s("VD_VT"), VD_VT}}));
}

PyResult hp_minute_ventilation(PyValue kwargs) {
  // VT and VD go through the kMicro unit entry before the core runs, while RR has no entry and
  // reaches the core as given; the last list names the keywords passed to the core, in its
  // parameter order.
  return call_core<hp_minute_ventilation_core>({{"VT", kMicro}, {"VD", kMicro}}, kwargs, {"VT", "RR", "VD"});
}

// The alveolar ventilation equation: VA_FACTOR turns a CO2 output at STPD
// into a ventilation at BTPS.
PyResult hp_alveolar_ventilation_co2(PyValue kwargs) {
  // Only VCO2 and PaCO2 are unit-converted; a missing key makes getitem raise a KeyError before
  // any check runs.
  PY_TRY(PyValue d, apply_unit_table({{"VCO2", kMlPerMin}, {"PaCO2", kMmHg}}, kwargs));
  PY_TRY(PyValue VCO2, rt::getitem(d, "VCO2"));
  PY_TRY(PyValue PaCO2, rt::getitem(d, "PaCO2"));
  PY_TRY(VCO2, check_positive(VCO2, "VCO2"));
  PY_TRY(PaCO2, check_positive(PaCO2, "PaCO2"));

  // VA = VCO2 * VA_FACTOR / PaCO2 / 1000, the last division taking mL/min to L/min; PaCO2 was
  // checked positive, so the division is never by zero.
  PY_TRY(PyValue scaled, rt::mul(VCO2, VA_FACTOR()));
  PY_TRY(PyValue ml_per_min, rt::div(scaled, PaCO2));
  PY_TRY(PyValue VA, rt::div(ml_per_min, f(1000.0)));
  return round_result(qo::py_new_dict({{s("VA"), VA}}));
}

// ---- Bohr dead space -----------------------------------------------------------------------------

PyResult hp_bohr_dead_space_core(PyValue PaCO2, PyValue PECO2, PyValue VT) {
  PY_TRY(PaCO2, check_positive(PaCO2, "PaCO2"));
  PY_TRY(PECO2, check_nonnegative(PECO2, "PECO2"));
  PY_TRY(VT, check_positive(VT, "VT"));
  // PECO2 must be strictly below PaCO2, which keeps VD_VT in (0, 1]; PECO2 = 0 gives VD_VT = 1.
  PY_CHECK(require(rt::lt(PECO2, PaCO2), "the mixed expired PCO2 must be below the arterial PCO2"));

  PY_TRY(PyValue difference, rt::sub(PaCO2, PECO2));
  // Example: PaCO2 = 40, PECO2 = 28, VT = 500 gives VD_VT = 12 / 40 = 0.3 and VD = 150.
  PY_TRY(PyValue VD_VT, rt::div(difference, PaCO2));
  PY_TRY(PyValue VD, rt::mul(VD_VT, VT));
  return round_result(qo::py_new_dict({{s("VD_VT"), VD_VT}, {s("VD"), VD}}));
}

PyResult hp_bohr_dead_space(PyValue kwargs) {
  return call_core<hp_bohr_dead_space_core>({{"PaCO2", kMmHg}, {"PECO2", kMmHg}, {"VT", kMicro}}, kwargs,
                                            {"PaCO2", "PECO2", "VT"});
}

// ---- Time constant -------------------------------------------------------------------------------

PyResult hp_respiratory_time_constant_core(PyValue R, PyValue C, PyValue t) {
  PY_TRY(R, check_positive(R, "R"));
  PY_TRY(C, check_positive(C, "C"));

  PY_TRY(PyValue RC, rt::mul(R, C));
  // Example: R = 10, C = 50 gives tau = 500 / 1000 = 0.5 s and t_95 = 1.5 s, three time constants.
  PY_TRY(PyValue tau, rt::div(RC, f(1000.0)));  // cmH2O s/L x mL/cmH2O -> s
  PY_TRY(PyValue t_95, rt::mul(f(3.0), tau));
  PyValue result = qo::py_new_dict({{s("tau"), tau}, {s("t_95"), t_95}});

  // t defaults to None in the wrapper, so fraction_exhaled is added only when the caller gives t;
  // with t = 0.5 and tau = 0.5 it is 1 - e^-1, about 0.632.
  if (!t.is_none()) {
    PY_TRY(t, check_nonnegative(t, "t"));
    PY_TRY(PyValue fraction_exhaled, fraction_done_after(t, tau));
    PY_CHECK(rt::setitem(result, s("fraction_exhaled"), fraction_exhaled));
  }
  return round_result(result);
}

PyResult hp_respiratory_time_constant(PyValue kwargs) {
  // Only t has a unit entry; R and C must be given, while t is optional with None as its default.
  return call_core<hp_respiratory_time_constant_core>({{"t", kSi}}, kwargs, {"R", "C"}, {"t", PyValue()});
}

// ---- Alveolar Laplace pressure ---------------------------------------------------------------------

PyResult hp_alveolar_laplace_pressure(PyValue kwargs) {
  PY_TRY(PyValue d, apply_unit_table({{"gamma", kMilli}, {"r", kMicro}}, kwargs));
  PY_TRY(PyValue gamma, rt::getitem(d, "gamma"));
  PY_TRY(PyValue r, rt::getitem(d, "r"));
  PY_TRY(gamma, check_positive(gamma, "gamma"));
  PY_TRY(r, check_positive(r, "r"));

  // Example: gamma = 25, r = 100 gives 2 * 25 * 0.001 = 0.05 N/m over 1e-4 m, so P = 500 Pa;
  // P_cmH2O divides that by PA_PER_CMH2O().
  PY_TRY(PyValue twice, rt::mul(f(2.0), gamma));
  PY_TRY(PyValue tension_si, rt::mul(twice, f(0.001)));  // mN/m -> N/m
  PY_TRY(PyValue radius_si, rt::mul(r, f(1e-6)));        // um -> m
  PY_TRY(PyValue P, rt::div(tension_si, radius_si));
  PY_TRY(PyValue P_cmH2O, rt::div(P, PA_PER_CMH2O()));
  return round_result(qo::py_new_dict({{s("P"), P}, {s("P_cmH2O"), P_cmH2O}}));
}

// ---- Lung capacities -------------------------------------------------------------------------------

PyResult hp_lung_capacities_core(PyValue TV, PyValue IRV, PyValue ERV, PyValue RV) {
  // TV and RV must be positive, while IRV and ERV may be zero.
  PY_TRY(TV, check_positive(TV, "TV"));
  PY_TRY(IRV, check_nonnegative(IRV, "IRV"));
  PY_TRY(ERV, check_nonnegative(ERV, "ERV"));
  PY_TRY(RV, check_positive(RV, "RV"));

  // Example: TV = 500, IRV = 3000, ERV = 1100, RV = 1200 gives IC = 3500, FRC = 2300, VC = 4600
  // and TLC = 5800.
  PY_TRY(PyValue IC, rt::add(TV, IRV));
  PY_TRY(PyValue FRC, rt::add(ERV, RV));
  PY_TRY(PyValue inspired, rt::add(IRV, TV));
  PY_TRY(PyValue VC, rt::add(inspired, ERV));
  PY_TRY(PyValue inspired_again, rt::add(IRV, TV));
  PY_TRY(PyValue vital_again, rt::add(inspired_again, ERV));
  PY_TRY(PyValue TLC, rt::add(vital_again, RV));
  return round_result(qo::py_new_dict({{s("IC"), IC}, {s("FRC"), FRC}, {s("VC"), VC}, {s("TLC"), TLC}}));
}

PyResult hp_lung_capacities(PyValue kwargs) {
  return call_core<hp_lung_capacities_core>({{"TV", kMicro}, {"IRV", kMicro}, {"ERV", kMicro}, {"RV", kMicro}}, kwargs,
                                            {"TV", "IRV", "ERV", "RV"});
}

// ---- FEV1/FVC ----------------------------------------------------------------------------------------

PyResult hp_fev1_fvc_ratio(PyValue kwargs) {
  PY_TRY(PyValue d, apply_unit_table({{"FEV1", kMilli}, {"FVC", kMilli}}, kwargs));
  PY_TRY(PyValue FEV1, rt::getitem(d, "FEV1"));
  PY_TRY(PyValue FVC, rt::getitem(d, "FVC"));
  PY_TRY(FEV1, check_positive(FEV1, "FEV1"));
  PY_TRY(FVC, check_positive(FVC, "FVC"));
  // FEV1 equal to FVC is allowed and gives ratio 1 and percent 100.
  PY_CHECK(require(rt::le(FEV1, FVC), "FEV1 cannot exceed FVC"));

  PY_TRY(PyValue ratio, rt::div(FEV1, FVC));
  // percent is formed as 100 * FEV1 / FVC from the inputs, not from ratio; with FEV1 = 3.2 and FVC
  // = 4.0 they give 0.8 and 80.0.
  PY_TRY(PyValue scaled, rt::mul(f(100.0), FEV1));
  PY_TRY(PyValue percent, rt::div(scaled, FVC));
  return round_result(qo::py_new_dict({{s("ratio"), ratio}, {s("percent"), percent}}));
}

// ---- Ventilator mechanics ----------------------------------------------------------------------------

PyResult hp_respiratory_mechanics_core(PyValue VT, PyValue Ppeak, PyValue Pplat, PyValue PEEP, PyValue flow) {
  PY_TRY(VT, check_positive(VT, "VT"));
  // Ppeak and Pplat may be any finite number here; their order against PEEP is enforced by the
  // check below.
  PY_TRY(Ppeak, check_finite(Ppeak, "Ppeak"));
  PY_TRY(Pplat, check_finite(Pplat, "Pplat"));
  PY_TRY(PEEP, check_nonnegative(PEEP, "PEEP"));
  PY_TRY(flow, check_positive(flow, "flow"));
  // at_least_then_above requires Ppeak >= Pplat and Pplat > PEEP, which keeps both compliance
  // denominators positive; Ppeak equal to Pplat is accepted and gives R_aw = 0.
  PY_CHECK(require(at_least_then_above(Ppeak, Pplat, PEEP), "need Ppeak >= Pplat > PEEP"));

  // Example: VT = 500, Ppeak = 30, Pplat = 25, PEEP = 5, flow = 60 gives C_static = 500 / 20 = 25,
  // C_dynamic = 500 / 25 = 20, R_aw = 5 / 1 = 5 and driving_pressure = 20.
  PY_TRY(PyValue static_pressure, rt::sub(Pplat, PEEP));
  PY_TRY(PyValue C_static, rt::div(VT, static_pressure));
  PY_TRY(PyValue peak_pressure, rt::sub(Ppeak, PEEP));
  PY_TRY(PyValue C_dynamic, rt::div(VT, peak_pressure));
  PY_TRY(PyValue resistive_pressure, rt::sub(Ppeak, Pplat));
  // Dividing by 60 turns the per-minute flow into a per-second one before it divides the resistive
  // pressure.
  PY_TRY(PyValue litres_per_second, rt::div(flow, f(60.0)));
  PY_TRY(PyValue R_aw, rt::div(resistive_pressure, litres_per_second));
  PY_TRY(PyValue driving_pressure, rt::sub(Pplat, PEEP));
  return round_result(qo::py_new_dict({{s("C_static"), C_static},
                                       {s("C_dynamic"), C_dynamic},
                                       {s("R_aw"), R_aw},
                                       {s("driving_pressure"), driving_pressure}}));
}

PyResult hp_respiratory_mechanics(PyValue kwargs) {
  // Only VT and flow carry unit entries; the three pressures reach the core as given.
  return call_core<hp_respiratory_mechanics_core>({{"VT", kMicro}, {"flow", kLPerMin}}, kwargs,
                                                  {"VT", "Ppeak", "Pplat", "PEEP", "flow"});
}

}  // namespace hp
