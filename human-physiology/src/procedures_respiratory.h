// Adapters of the respiratory capabilities, for the topic's dispatch section
// (procedures_respiratory.cpp) and its tests. Each is named by its
// capability id; the kwargs form takes the Dict of the request's inputs in SI
// units, the positional form one value per declared input.
#pragma once

#include "hp/procedures.h"

namespace hp {

// The inspired and the alveolar PO2 of the simplified alveolar gas equation,
// in mmHg: PiO2 = FiO2 (Patm - PH2O), PAO2 = PiO2 - PaCO2 / RQ. The callers
// validate.
struct AlveolarPo2 {
  PyValue inspired;
  PyValue alveolar;
};
PyRes<AlveolarPo2> alveolar_po2_of(const PyValue& FiO2, const PyValue& Patm, const PyValue& PH2O,
                                   const PyValue& PaCO2, const PyValue& RQ);

// Gas exchange, gas laws and altitude.
PyResult hp_aa_gradient(PyValue kwargs);
PyResult hp_gas_volume_conversion(PyValue kwargs);
PyResult hp_barometric_altitude(PyValue kwargs);
PyResult hp_fick_diffusion(PyValue kwargs);

// Oxygen content, delivery, consumption and shunt.
PyResult hp_oxygen_content(PyValue kwargs);
PyResult hp_oxygen_delivery(PyValue kwargs);
PyResult hp_oxygen_consumption(PyValue kwargs);
PyResult hp_shunt_fraction(PyValue CcO2, PyValue CaO2, PyValue CvO2);

// Acid-base.
PyResult hp_ph_henderson_hasselbalch(PyValue kwargs);
PyResult hp_pco2_from_ph(PyValue kwargs);
PyResult hp_bicarbonate_from_ph(PyValue kwargs);
PyResult hp_anion_gap(PyValue kwargs);

// Oxygen binding: Hill and Severinghaus curves.
PyResult hp_hill_saturation(PyValue kwargs);
PyResult hp_hill_po2(PyValue kwargs);
PyResult hp_hill_fit(PyValue kwargs);
PyResult hp_severinghaus_saturation(PyValue kwargs);
PyResult hp_severinghaus_po2(PyValue SO2);
PyResult hp_virtual_po2(PyValue kwargs);
// The standard curve S = 1 / (23400 / (P^3 + 150 P) + 1), P in mmHg; no
// validation, no rounding.
PyResult severinghaus_saturation_of(const PyValue& P);

// Ventilation, dead space, mechanics and lung volumes.
PyResult hp_minute_ventilation(PyValue kwargs);
PyResult hp_alveolar_ventilation_co2(PyValue kwargs);
PyResult hp_bohr_dead_space(PyValue kwargs);
PyResult hp_respiratory_time_constant(PyValue kwargs);
PyResult hp_alveolar_laplace_pressure(PyValue kwargs);
PyResult hp_lung_capacities(PyValue kwargs);
PyResult hp_fev1_fvc_ratio(PyValue kwargs);
PyResult hp_respiratory_mechanics(PyValue kwargs);

}  // namespace hp
