// Respiratory: acid-base balance by the Henderson-Hasselbalch equation, and
// the anion gap.
#include "procedures_respiratory.h"
#include "procedures_shared.h"

namespace hp {

using rt::f;
using rt::s;

namespace {

// 6.5 <= pH <= 8.0, the upper bound tested only when the lower holds.
PyStatus require_ph_range(const PyValue& pH) {
  // Both inverse adapters call this after check_finite, so only a finite pH outside 6.5..8.0 is
  // rejected here.
  return require(between(f(6.5), true, pH, f(8.0), true), "pH must be between 6.5 and 8.0");
}

}  // namespace

PyResult hp_ph_henderson_hasselbalch(PyValue kwargs) {
  // PaCO2 goes through the kMmHg entry to match the pressure unit of the solubility product, while
  // HCO3 keeps its kSi entry.
  PY_TRY(PyValue d, apply_unit_table({{"HCO3", kSi}, {"PaCO2", kMmHg}}, kwargs));
  PY_TRY(PyValue HCO3, rt::getitem(d, "HCO3"));
  PY_TRY(PyValue PaCO2, rt::getitem(d, "PaCO2"));
  PY_TRY(HCO3, check_positive(HCO3, "HCO3"));
  PY_TRY(PaCO2, check_positive(PaCO2, "PaCO2"));

  // pH = pK + log10(HCO3 / (s·PaCO2)). Were s 0.03 and pK 6.1, HCO3 24 and PaCO2 40 would give
  // dissolved 1.2, ratio 20 and pH ≈ 7.40.
  PY_TRY(PyValue dissolved, rt::mul(CO2_SOLUBILITY(), PaCO2));
  PY_TRY(PyValue ratio, rt::div(HCO3, dissolved));
  // Both inputs are checked positive, so the ratio is positive and log10 is defined.
  PY_TRY(PyValue log_ratio, rt::math_call("log10", ratio));
  PY_TRY(PyValue pH, rt::add(BICARBONATE_PK(), log_ratio));
  PY_TRY(PyValue nano_exponent, rt::sub(f(9.0), pH));  // mol/L -> nmol/L
  // H is in nmol/L: pH 7.4 gives 10^1.6 ≈ 39.8.
  PY_TRY(PyValue H, rt::pow(f(10.0), nano_exponent));
  return round_result(qo::py_new_dict({{s("pH"), pH}, {s("H"), H}}));
}

PyResult hp_pco2_from_ph(PyValue kwargs) {
  PY_TRY(PyValue d, apply_unit_table({{"HCO3", kSi}}, kwargs));
  PY_TRY(PyValue pH, rt::getitem(d, "pH"));
  PY_TRY(PyValue HCO3, rt::getitem(d, "HCO3"));
  // Only finiteness is checked here. The 6.5..8.0 range is checked after HCO3 is validated.
  PY_TRY(pH, check_finite(pH, "pH"));
  PY_TRY(HCO3, check_positive(HCO3, "HCO3"));
  PY_CHECK(require_ph_range(pH));

  PY_TRY(PyValue exponent, rt::sub(pH, BICARBONATE_PK()));
  // The next steps give PaCO2 = HCO3 / (s·10^(pH − pK)), the Henderson-Hasselbalch equation solved
  // for PaCO2.
  PY_TRY(PyValue power, rt::pow(f(10.0), exponent));
  PY_TRY(PyValue divisor, rt::mul(CO2_SOLUBILITY(), power));
  PY_TRY(PyValue PaCO2, rt::div(HCO3, divisor));
  return round_result(qo::py_new_dict({{s("PaCO2"), PaCO2}}));
}

PyResult hp_bicarbonate_from_ph(PyValue kwargs) {
  PY_TRY(PyValue d, apply_unit_table({{"PaCO2", kMmHg}}, kwargs));
  PY_TRY(PyValue pH, rt::getitem(d, "pH"));
  PY_TRY(PyValue PaCO2, rt::getitem(d, "PaCO2"));
  PY_TRY(pH, check_finite(pH, "pH"));
  PY_TRY(PaCO2, check_positive(PaCO2, "PaCO2"));
  PY_CHECK(require_ph_range(pH));

  // HCO3 = s·PaCO2·10^(pH − pK), the same equation solved for bicarbonate.
  PY_TRY(PyValue dissolved, rt::mul(CO2_SOLUBILITY(), PaCO2));
  PY_TRY(PyValue exponent, rt::sub(pH, BICARBONATE_PK()));
  PY_TRY(PyValue power, rt::pow(f(10.0), exponent));
  PY_TRY(PyValue HCO3, rt::mul(dissolved, power));
  return round_result(qo::py_new_dict({{s("HCO3"), HCO3}}));
}

// albumin is always present, because the adapter defaults it to 4.0.
PyResult hp_anion_gap_core(PyValue Na, PyValue Cl, PyValue HCO3, PyValue albumin) {
  PY_TRY(Na, check_positive(Na, "Na"));
  PY_TRY(Cl, check_positive(Cl, "Cl"));
  PY_TRY(HCO3, check_positive(HCO3, "HCO3"));
  PY_TRY(albumin, check_positive(albumin, "albumin"));

  PY_TRY(PyValue measured_anions, rt::add(Cl, HCO3));
  // AG = Na − (Cl + HCO3). For example, 140 − (104 + 24) = 12.
  PY_TRY(PyValue AG, rt::sub(Na, measured_anions));
  // 2.5 mmol/L per g/dL of albumin below the normal 4.0 g/dL.
  PY_TRY(PyValue deficit, rt::sub(f(4.0), albumin));
  // Albumin 2.0 gives a correction of 2.5 × 2 = 5, so AG_corrected = 17. Albumin above 4.0 makes
  // the correction negative.
  PY_TRY(PyValue correction, rt::mul(f(2.5), deficit));
  PY_TRY(PyValue AG_corrected, rt::add(AG, correction));
  return round_result(qo::py_new_dict({{s("AG"), AG}, {s("AG_corrected"), AG_corrected}}));
}

PyResult hp_anion_gap(PyValue kwargs) {
  // albumin is left out of the required names and has no unit entry. When it is omitted, the 4.0
  // default makes AG_corrected equal AG.
  return call_core<hp_anion_gap_core>({{"Na", kSi}, {"Cl", kSi}, {"HCO3", kSi}}, kwargs,
                                      {"Na", "Cl", "HCO3"}, {"albumin", f(4.0)});  // normal albumin
}

}  // namespace hp
