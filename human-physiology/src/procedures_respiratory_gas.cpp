// Respiratory: the A-a gradient, gas volume conversion, barometric pressure
// at altitude and Fick diffusion.
#include "procedures_respiratory.h"
#include "procedures_shared.h"

namespace hp {

using rt::f;
using rt::i;
using rt::s;

// ---- A-a gradient --------------------------------------------------------------------

PyResult hp_aa_gradient_core(PyValue FiO2, PyValue Patm, PyValue PH2O, PyValue PaCO2, PyValue PaO2, PyValue RQ) {
  // These checks match the alveolar gas equation's, plus PaO2, but RQ has no upper bound here.
  PY_TRY(FiO2, check_fraction(FiO2, "FiO2", true, false));
  PY_TRY(Patm, check_positive(Patm, "Patm"));
  PY_TRY(PH2O, check_nonnegative(PH2O, "PH2O"));
  PY_TRY(PaCO2, check_nonnegative(PaCO2, "PaCO2"));
  PY_TRY(PaO2, check_positive(PaO2, "PaO2"));
  PY_TRY(RQ, check_positive(RQ, "RQ"));
  PY_CHECK(require(rt::lt(PH2O, Patm), "the barometric pressure must exceed the water vapour pressure"));

  PY_TRY(AlveolarPo2 po2, alveolar_po2_of(FiO2, Patm, PH2O, PaCO2, RQ));
  const PyValue& PAO2 = po2.alveolar;
  // PAO2 divides the a/A ratio, so it must be above zero. A high PaCO2/RQ can push it below: PiO2
  // 149.73 with PaCO2 130 and RQ 0.8 gives 149.73 − 162.5 < 0.
  PY_CHECK(require(rt::lt(i(0), PAO2), "the computed alveolar PO2 is not positive"));

  // With PaO2 90 and PAO2 99.73, the gradient is 9.73, a/A ≈ 0.902, and P/F = 90/0.21 ≈ 428.6.
  PY_TRY(PyValue gradient, rt::sub(PAO2, PaO2));
  PY_TRY(PyValue a_A, rt::div(PaO2, PAO2));
  PY_TRY(PyValue PF, rt::div(PaO2, FiO2));
  return round_result(qo::py_new_dict(
      {{s("PAO2"), PAO2}, {s("Aa_gradient"), gradient}, {s("a_A_ratio"), a_A}, {s("PF_ratio"), PF}}));
}

PyResult hp_aa_gradient(PyValue kwargs) {
  // PaO2 gets its own kMmHg entry, unlike the inputs shared with the alveolar gas equation.
  return call_core<hp_aa_gradient_core>({{"Patm", kMmHg}, {"PH2O", kMmHg}, {"PaCO2", kMmHg}, {"PaO2", kMmHg}}, kwargs,
                                        {"FiO2", "Patm", "PH2O", "PaCO2", "PaO2", "RQ"});
}

// ---- ATPS to BTPS and STPD -------------------------------------------------------------

PyResult hp_gas_volume_conversion_core(PyValue V, PyValue T, PyValue Patm, PyValue PH2O) {
  PY_TRY(V, check_positive(V, "V"));
  PY_TRY(T, check_finite(T, "T"));
  PY_TRY(Patm, check_positive(Patm, "Patm"));
  PY_TRY(PH2O, check_nonnegative(PH2O, "PH2O"));
  {
    // -50 < T < 60 and PH2O < Patm and 47 < Patm, stopping at the first false part.
    static constexpr std::string_view kMessage = "temperature -50..60 degC, Patm above the vapour pressures";
    // Each later comparison runs only if the earlier ones held, and a comparison error returns at
    // once through PY_TRY.
    PY_TRY(bool ok, rt::lt(i(-50), T));
    if (ok) { PY_TRY(bool next, rt::lt(T, i(60))); ok = next; }
    if (ok) { PY_TRY(bool next, rt::lt(PH2O, Patm)); ok = next; }
    // Patm above 47 keeps the BTPS divisor Patm − 47 positive.
    if (ok) { PY_TRY(bool next, rt::lt(i(47), Patm)); ok = next; }
    PY_CHECK(require(ok, kMessage));
  }

  // The following steps compute V_BTPS = V·(body K / T_K)·(Patm − PH2O)/(Patm − 47). For example,
  // Patm 760 and PH2O 20 give a pressure factor of 740/713 ≈ 1.038.
  PY_TRY(PyValue T_K, rt::add(T, ZERO_CELSIUS_K()));
  PY_TRY(PyValue body_ratio, rt::div(BODY_TEMPERATURE_K(), T_K));
  PY_TRY(PyValue v_body, rt::mul(V, body_ratio));
  PY_TRY(PyValue dry, rt::sub(Patm, PH2O));
  PY_TRY(PyValue v_body_dry, rt::mul(v_body, dry));
  PY_TRY(PyValue saturated, rt::sub(Patm, f(47.0)));
  PY_TRY(PyValue V_BTPS, rt::div(v_body_dry, saturated));

  // V_STPD = V·(0 °C in K / T_K)·(Patm − PH2O)/760. It shares the dry-gas pressure with BTPS but
  // uses the standard temperature and pressure.
  PY_TRY(PyValue std_ratio, rt::div(ZERO_CELSIUS_K(), T_K));
  PY_TRY(PyValue v_std, rt::mul(V, std_ratio));
  // This recomputes the same value as dry.
  PY_TRY(PyValue dry_again, rt::sub(Patm, PH2O));
  PY_TRY(PyValue v_std_dry, rt::mul(v_std, dry_again));
  PY_TRY(PyValue V_STPD, rt::div(v_std_dry, f(760.0)));

  return round_result(qo::py_new_dict({{s("V_BTPS"), V_BTPS}, {s("V_STPD"), V_STPD}}));
}

PyResult hp_gas_volume_conversion(PyValue kwargs) {
  // Both outputs scale linearly with V, so they come out in whatever unit V has on reaching the
  // core.
  return call_core<hp_gas_volume_conversion_core>(
      {{"V", kMilli}, {"T", kCelsius}, {"Patm", kMmHg}, {"PH2O", kMmHg}},
      kwargs, {"V", "T", "Patm", "PH2O"});
}

// ---- Standard troposphere ----------------------------------------------------------------

PyResult hp_barometric_altitude(PyValue kwargs) {
  PY_TRY(PyValue d, apply_unit_table({{"h", kSi}}, kwargs));
  PY_TRY(PyValue h, rt::getitem(d, "h"));
  // FiO2 is optional and has no unit entry. An omitted FiO2 takes 0.2095.
  PyValue FiO2 = rt::dict_get(d, "FiO2", f(0.2095));  // dry air

  PY_TRY(h, check_finite(h, "h"));
  PY_TRY(FiO2, check_fraction(FiO2, "FiO2", true, false));
  // Both bounds are inclusive. Over 0..11000 m the base below stays between about 0.752 and 1, so
  // the power is always of a positive number.
  PY_CHECK(require(between(i(0), true, h, i(11000), true), "altitude must be between 0 and 11000 m (troposphere)"));

  // P = 101325·(1 − 0.0065·h/288.15)^exponent Pa. At h 0 the base is 1 and P is 101325 Pa. At 5000
  // m the base is 1 − 32.5/288.15 ≈ 0.887.
  PY_TRY(PyValue lapse, rt::mul(f(0.0065), h));
  PY_TRY(PyValue relative, rt::div(lapse, f(288.15)));
  PY_TRY(PyValue base, rt::sub(f(1.0), relative));
  PY_TRY(PyValue power, rt::pow(base, BAROMETRIC_EXPONENT()));
  PY_TRY(PyValue P, rt::mul(f(101325.0), power));  // Pa
  PY_TRY(PyValue Patm, rt::div(P, PA_PER_MMHG()));

  // The inspired gas is taken as saturated, so 47 mmHg is subtracted whatever the altitude.
  PY_TRY(PyValue humid, rt::sub(Patm, f(47.0)));
  PY_TRY(PyValue PiO2, rt::mul(FiO2, humid));
  // Patm_kPa comes from the pascal value directly, not from the mmHg result.
  PY_TRY(PyValue kPa, rt::div(P, f(1000.0)));
  return round_result(qo::py_new_dict({{s("Patm"), Patm}, {s("PiO2"), PiO2}, {s("Patm_kPa"), kPa}}));
}

// ---- Fick diffusion ------------------------------------------------------------------------

PyResult hp_fick_diffusion_core(PyValue D, PyValue A, PyValue dC, PyValue T) {
  PY_TRY(D, check_positive(D, "D"));
  PY_TRY(A, check_positive(A, "A"));
  // dC may be negative or zero, and J then takes its sign.
  PY_TRY(dC, check_finite(dC, "dC"));
  PY_TRY(T, check_positive(T, "T"));

  // Multiplying by 0.0001 turns the micrometre thickness into centimetres, matching D and A given
  // through kCm2.
  PY_TRY(PyValue T_cm, rt::mul(T, f(0.0001)));
  PY_TRY(PyValue DA, rt::mul(D, A));
  // J = D·A·(dC·0.001)/T_cm. The mmol/L gradient becomes mmol per cm³, so the flux is in mmol per
  // time unit of D.
  PY_TRY(PyValue per_cm3, rt::mul(dC, f(0.001)));  // mmol/L -> mmol/cm^3
  PY_TRY(PyValue flux, rt::mul(DA, per_cm3));
  PY_TRY(PyValue J, rt::div(flux, T_cm));

  // t = T²/(2D). With T 0.5 µm, T_cm is 5e-5 and T² is 2.5e-9. A D of 1e-5 then gives 2.5e-9/2e-5
  // = 1.25e-4.
  PY_TRY(PyValue T2, rt::mul(T_cm, T_cm));
  PY_TRY(PyValue twoD, rt::mul(f(2.0), D));
  PY_TRY(PyValue t_diffusion, rt::div(T2, twoD));
  return round_result(qo::py_new_dict({{s("J"), J}, {s("t_diffusion"), t_diffusion}}));
}

PyResult hp_fick_diffusion(PyValue kwargs) {
  return call_core<hp_fick_diffusion_core>({{"D", kCm2}, {"A", kCm2}, {"dC", kSi}, {"T", kMicro}}, kwargs,
                                           {"D", "A", "dC", "T"});
}

}  // namespace hp
