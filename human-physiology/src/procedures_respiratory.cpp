// Respiratory procedures: gas exchange, oxygen content and transport,
// ventilation, lung volumes and mechanics, acid-base.
#include "hp/procedures.h"
#include "procedures_respiratory.h"

namespace hp {

using rt::f;

// ---- Alveolar gas --------------------------------------------------------------------

PyRes<AlveolarPo2> alveolar_po2_of(const PyValue& FiO2, const PyValue& Patm, const PyValue& PH2O,
                                   const PyValue& PaCO2, const PyValue& RQ) {
  // Subtracting the water vapour pressure gives the pressure of the dry gas. With Patm 760 and
  // PH2O 47 mmHg, dry is 713 mmHg.
  PY_TRY(PyValue dry, rt::sub(Patm, PH2O));
  // PiO2 = FiO2 × dry. With FiO2 0.21: 0.21 × 713 = 149.73 mmHg.
  PY_TRY(PyValue PiO2, rt::mul(FiO2, dry));
  PY_TRY(PyValue co2_term, rt::div(PaCO2, RQ));
  // PAO2 = PiO2 − PaCO2/RQ. With PaCO2 40 and RQ 0.8: 149.73 − 50 = 99.73 mmHg. Nothing is checked
  // here, so both callers check RQ positive and PH2O below Patm before calling.
  PY_TRY(PyValue PAO2, rt::sub(PiO2, co2_term));
  return AlveolarPo2{std::move(PiO2), std::move(PAO2)};
}

PyResult hp_alveolar_gas_equation_core(PyValue FiO2, PyValue Patm, PyValue PH2O, PyValue PaCO2, PyValue RQ) {
  // Each check returns the value it accepted, which replaces the argument. The first failing check
  // returns its error at once through PY_TRY, so later checks never run.
  PY_TRY(FiO2, check_fraction(FiO2, "FiO2", true, false));
  PY_TRY(Patm, check_positive(Patm, "Patm"));
  PY_TRY(PH2O, check_nonnegative(PH2O, "PH2O"));
  PY_TRY(PaCO2, check_nonnegative(PaCO2, "PaCO2"));
  PY_TRY(RQ, check_positive(RQ, "RQ"));
  // PH2O below Patm keeps the dry pressure, and so PiO2, above zero.
  PY_CHECK(require(rt::lt(PH2O, Patm), "the barometric pressure must exceed the water vapour pressure"));
  // This cap exists only in this core. The A-a gradient core, which shares alveolar_po2_of, has no
  // upper bound on RQ.
  PY_CHECK(require(rt::le(RQ, f(1.5)), "RQ must be at most 1.5"));

  // Sharing alveolar_po2_of with the A-a gradient gives both capabilities the same simplified
  // PAO2.
  PY_TRY(AlveolarPo2 po2, alveolar_po2_of(FiO2, Patm, PH2O, PaCO2, RQ));
  const PyValue& PiO2 = po2.inspired;
  const PyValue& PAO2 = po2.alveolar;
  // The next steps add PaCO2·FiO2·(1 − RQ)/RQ to the simplified PAO2. With 40, 0.21 and 0.8 the
  // term is 40·0.21·0.2/0.8 = 2.1, so PAO2_full = 101.83 mmHg.
  PY_TRY(PyValue product, rt::mul(PaCO2, FiO2));
  // At RQ 1 the factor is zero and PAO2_full equals PAO2. An RQ above 1 makes the correction
  // negative.
  PY_TRY(PyValue one_minus_rq, rt::sub(f(1.0), RQ));
  PY_TRY(PyValue numerator, rt::mul(product, one_minus_rq));
  PY_TRY(PyValue correction, rt::div(numerator, RQ));
  PY_TRY(PyValue PAO2_full, rt::add(PAO2, correction));

  // Rounding is applied once, to the whole dict, after every value is computed.
  return round_result(qo::py_new_dict({{rt::s("PiO2"), PiO2}, {rt::s("PAO2"), PAO2}, {rt::s("PAO2_full"), PAO2_full}}));
}

PyResult hp_alveolar_gas_equation(PyValue kwargs) {
  // Only the three pressures have kMmHg entries in the unit table. FiO2 and RQ have none. The name
  // list fixes the order in which values reach the core's parameters.
  return call_core<hp_alveolar_gas_equation_core>({{"Patm", kMmHg}, {"PH2O", kMmHg}, {"PaCO2", kMmHg}}, kwargs,
                                                  {"FiO2", "Patm", "PH2O", "PaCO2", "RQ"});
}

// ---- Dispatch: one line per capability of this topic -------------------------------------

std::optional<Capability> find_respiratory(std::string_view id) {
  // Each line pairs a capability id with its adapter and declared inputs. An id that no line takes
  // reaches the final std::nullopt. hp_shunt_fraction and hp_severinghaus_po2 use the positional
  // form, which matches their one-value-per-input signatures.
  HP_KWARGS(hp_alveolar_gas_equation, "FiO2", "Patm", "PH2O", "PaCO2", "RQ")
  HP_KWARGS(hp_aa_gradient, "FiO2", "Patm", "PH2O", "PaCO2", "PaO2", "RQ")
  HP_KWARGS(hp_gas_volume_conversion, "V", "T", "Patm", "PH2O")
  HP_KWARGS(hp_barometric_altitude, "h", "FiO2")
  HP_KWARGS(hp_fick_diffusion, "D", "A", "dC", "T")
  HP_KWARGS(hp_oxygen_content, "Hb", "SaO2", "PaO2")
  HP_KWARGS(hp_oxygen_delivery, "CO", "Hb", "SaO2", "PaO2")
  HP_KWARGS(hp_oxygen_consumption, "CO", "Hb", "SaO2", "SvO2", "PaO2", "PvO2")
  HP_POSITIONAL(hp_shunt_fraction, "CcO2", "CaO2", "CvO2")
  HP_KWARGS(hp_ph_henderson_hasselbalch, "HCO3", "PaCO2")
  HP_KWARGS(hp_pco2_from_ph, "pH", "HCO3")
  HP_KWARGS(hp_bicarbonate_from_ph, "pH", "PaCO2")
  HP_KWARGS(hp_anion_gap, "Na", "Cl", "HCO3", "albumin")
  HP_KWARGS(hp_hill_saturation, "PO2", "P50", "n")
  HP_KWARGS(hp_hill_po2, "SO2", "P50", "n")
  HP_KWARGS(hp_hill_fit, "P1", "S1", "P2", "S2")
  HP_KWARGS(hp_severinghaus_saturation, "PO2")
  HP_POSITIONAL(hp_severinghaus_po2, "SO2")
  HP_KWARGS(hp_virtual_po2, "PO2", "T", "pH", "PCO2")
  HP_KWARGS(hp_minute_ventilation, "VT", "RR", "VD")
  HP_KWARGS(hp_alveolar_ventilation_co2, "VCO2", "PaCO2")
  HP_KWARGS(hp_bohr_dead_space, "PaCO2", "PECO2", "VT")
  HP_KWARGS(hp_respiratory_time_constant, "R", "C", "t")
  HP_KWARGS(hp_alveolar_laplace_pressure, "gamma", "r")
  HP_KWARGS(hp_lung_capacities, "TV", "IRV", "ERV", "RV")
  HP_KWARGS(hp_fev1_fvc_ratio, "FEV1", "FVC")
  HP_KWARGS(hp_respiratory_mechanics, "VT", "Ppeak", "Pplat", "PEEP", "flow")
  return std::nullopt;
}

}  // namespace hp
