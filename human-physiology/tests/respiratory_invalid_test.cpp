// Inputs the respiratory capabilities refuse, each with its exact message, and
// the boundary inputs they accept, through the engine's compute entry.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "respiratory_support.h"

namespace {

using resp_test::compute;
using resp_test::In;
using resp_test::invalid_message;

// One refused request: the capability key, its inputs, and the procedure's own message.
// invalid_message turns that message into the full text the answer must carry.
struct Refused {
  const char* key;
  // Each In entry is either a bare number or a "value unit" text such as "760 mmHg"; the engine
  // converts both.
  std::vector<In> inputs;
  const char* message;  // the procedure's message
};

// Several cases have two bad inputs, placed to pin the order of the checks. The expected message
// belongs to the check that runs first: FiO2 before the altitude range, D before A in Fick
// diffusion, Hb and CO before later checks, pressures before saturations in oxygen consumption and
// the Hill fit, HCO3 before the pH range, R and C before t, and the single-input validators before
// the chained condition of respiratory mechanics.
TEST(RespiratoryInvalid, RefusedInputsAnswerInvalidInputWithTheirMessage) {
  // Many refused values have an accepted neighbour in the boundary test below, which shows whether
  // each bound is inclusive. RQ 1.51 is refused but 1.5 passes; altitude 11000.001 m is refused
  // but 11000 m passes. pH 6.49 and 8.01 are refused but 6.5 and 8.0 pass; FiO2 0 and 1.01 are
  // refused but 1.0 passes. For the virtual PO2, 24.9 degC is refused but 25 degC passes. For the
  // volume conversion, 60 and −50 degC are refused while 59.9 and −49.9 degC pass.
  const std::vector<Refused> cases = {
      // Alveolar gas equation (the documented question first).
      {"hp_alveolar_gas_equation",
       {{"FiO2", 0.21}, {"Patm", "40 mmHg"}, {"PH2O", "47 mmHg"}, {"PaCO2", "40 mmHg"}, {"RQ", 0.8}},
       "the barometric pressure must exceed the water vapour pressure"},
      {"hp_alveolar_gas_equation",
       {{"FiO2", 0.0}, {"Patm", "760 mmHg"}, {"PH2O", "47 mmHg"}, {"PaCO2", "40 mmHg"}, {"RQ", 0.8}},
       "FiO2 must be a fraction between 0 and 1"},
      {"hp_alveolar_gas_equation",
       {{"FiO2", 1.01}, {"Patm", "760 mmHg"}, {"PH2O", "47 mmHg"}, {"PaCO2", "40 mmHg"}, {"RQ", 0.8}},
       "FiO2 must be a fraction between 0 and 1"},
      {"hp_alveolar_gas_equation",
       {{"FiO2", 0.21}, {"Patm", "760 mmHg"}, {"PH2O", "760 mmHg"}, {"PaCO2", "40 mmHg"}, {"RQ", 0.8}},
       "the barometric pressure must exceed the water vapour pressure"},
      {"hp_alveolar_gas_equation",
       {{"FiO2", 0.21}, {"Patm", "760 mmHg"}, {"PH2O", "47 mmHg"}, {"PaCO2", "40 mmHg"}, {"RQ", 1.51}},
       "RQ must be at most 1.5"},
      {"hp_alveolar_gas_equation",
       {{"FiO2", 0.21}, {"Patm", "760 mmHg"}, {"PH2O", "-1 mmHg"}, {"PaCO2", "40 mmHg"}, {"RQ", 0.8}},
       "PH2O must be zero or positive"},
      {"hp_alveolar_gas_equation",
       {{"FiO2", 0.21}, {"Patm", "760 mmHg"}, {"PH2O", "47 mmHg"}, {"PaCO2", "40 mmHg"}, {"RQ", 0.0}},
       "RQ must be positive"},
      // A-a gradient.
      {"hp_aa_gradient",
       {{"FiO2", 0.0}, {"Patm", "760 mmHg"}, {"PH2O", "47 mmHg"}, {"PaCO2", "40 mmHg"}, {"PaO2", "90 mmHg"}, {"RQ", 0.8}},
       "FiO2 must be a fraction between 0 and 1"},
      {"hp_aa_gradient",
       {{"FiO2", 0.21}, {"Patm", "760 mmHg"}, {"PH2O", "47 mmHg"}, {"PaCO2", "120 mmHg"}, {"PaO2", "90 mmHg"}, {"RQ", 0.8}},
       "the computed alveolar PO2 is not positive"},
      {"hp_aa_gradient",
       {{"FiO2", 0.21}, {"Patm", "760 mmHg"}, {"PH2O", "47 mmHg"}, {"PaCO2", "40 mmHg"}, {"PaO2", "0 mmHg"}, {"RQ", 0.8}},
       "PaO2 must be positive"},
      // Gas volume conversion.
      {"hp_gas_volume_conversion", {{"V", "0 L"}, {"T", "22 degC"}, {"Patm", "760 mmHg"}, {"PH2O", "19.8 mmHg"}},
       "V must be positive"},
      {"hp_gas_volume_conversion", {{"V", "1 L"}, {"T", "60 degC"}, {"Patm", "760 mmHg"}, {"PH2O", "19.8 mmHg"}},
       "temperature -50..60 degC, Patm above the vapour pressures"},
      {"hp_gas_volume_conversion", {{"V", "1 L"}, {"T", "-50 degC"}, {"Patm", "760 mmHg"}, {"PH2O", "19.8 mmHg"}},
       "temperature -50..60 degC, Patm above the vapour pressures"},
      {"hp_gas_volume_conversion", {{"V", "1 L"}, {"T", "22 degC"}, {"Patm", "47 mmHg"}, {"PH2O", "0 mmHg"}},
       "temperature -50..60 degC, Patm above the vapour pressures"},
      {"hp_gas_volume_conversion", {{"V", "1 L"}, {"T", "22 degC"}, {"Patm", "760 mmHg"}, {"PH2O", "760 mmHg"}},
       "temperature -50..60 degC, Patm above the vapour pressures"},
      // Barometric pressure at altitude.
      {"hp_barometric_altitude", {{"h", "20000 m"}}, "altitude must be between 0 and 11000 m (troposphere)"},
      {"hp_barometric_altitude", {{"h", "-1 m"}}, "altitude must be between 0 and 11000 m (troposphere)"},
      {"hp_barometric_altitude", {{"h", "11000.001 m"}}, "altitude must be between 0 and 11000 m (troposphere)"},
      // A bad FiO2 is reported before an out-of-range altitude.
      {"hp_barometric_altitude", {{"h", "20000 m"}, {"FiO2", 0.0}}, "FiO2 must be a fraction between 0 and 1"},
      // Fick diffusion.
      {"hp_fick_diffusion", {{"D", "1.5e-05 cm^2/s"}, {"A", "2 cm^2"}, {"dC", "0.5 mmol/L"}, {"T", "0 um"}},
       "T must be positive"},
      {"hp_fick_diffusion", {{"D", "0 cm^2/s"}, {"A", "0 cm^2"}, {"dC", "0.5 mmol/L"}, {"T", "2 um"}},
       "D must be positive"},
      // Oxygen content, delivery, consumption, shunt.
      {"hp_oxygen_content", {{"Hb", 15.0}, {"SaO2", 1.2}, {"PaO2", "100 mmHg"}}, "SaO2 must be a fraction between 0 and 1"},
      {"hp_oxygen_content", {{"Hb", 0.0}, {"SaO2", 0.98}, {"PaO2", "100 mmHg"}}, "Hb must be positive"},
      {"hp_oxygen_content", {{"Hb", 15.0}, {"SaO2", -0.01}, {"PaO2", "100 mmHg"}}, "SaO2 must be a fraction between 0 and 1"},
      {"hp_oxygen_delivery", {{"CO", "0 L/min"}, {"Hb", 15.0}, {"SaO2", 0.98}, {"PaO2", "100 mmHg"}}, "CO must be positive"},
      {"hp_oxygen_consumption",
       {{"CO", "5 L/min"}, {"Hb", 15.0}, {"SaO2", 0.6}, {"SvO2", 0.75}, {"PaO2", "30 mmHg"}, {"PvO2", "40 mmHg"}},
       "the venous oxygen content must be below the arterial"},
      // The saturations are tested after both pressures.
      {"hp_oxygen_consumption",
       {{"CO", "0 L/min"}, {"Hb", 15.0}, {"SaO2", 2.0}, {"SvO2", 0.75}, {"PaO2", "100 mmHg"}, {"PvO2", "40 mmHg"}},
       "CO must be positive"},
      {"hp_oxygen_consumption",
       {{"CO", "5 L/min"}, {"Hb", 15.0}, {"SaO2", 2.0}, {"SvO2", 0.75}, {"PaO2", "100 mmHg"}, {"PvO2", "-1 mmHg"}},
       "PvO2 must be zero or positive"},
      {"hp_oxygen_consumption",
       {{"CO", "5 L/min"}, {"Hb", 15.0}, {"SaO2", 0.75}, {"SvO2", 0.75}, {"PaO2", "40 mmHg"}, {"PvO2", "40 mmHg"}},
       "the venous oxygen content must be below the arterial"},
      {"hp_shunt_fraction", {{"CcO2", 18.0}, {"CaO2", 20.0}, {"CvO2", 15.0}}, "need CcO2 >= CaO2 > CvO2"},
      {"hp_shunt_fraction", {{"CcO2", 21.0}, {"CaO2", 15.0}, {"CvO2", 15.0}}, "need CcO2 >= CaO2 > CvO2"},
      {"hp_shunt_fraction", {{"CcO2", 21.0}, {"CaO2", 20.0}, {"CvO2", -1.0}}, "CvO2 must be zero or positive"},
      // Acid-base.
      {"hp_ph_henderson_hasselbalch", {{"HCO3", "0 mmol/L"}, {"PaCO2", "40 mmHg"}}, "HCO3 must be positive"},
      {"hp_ph_henderson_hasselbalch", {{"HCO3", "24 mmol/L"}, {"PaCO2", "0 mmHg"}}, "PaCO2 must be positive"},
      {"hp_pco2_from_ph", {{"pH", 6.0}, {"HCO3", "24 mmol/L"}}, "pH must be between 6.5 and 8.0"},
      {"hp_pco2_from_ph", {{"pH", 8.01}, {"HCO3", "24 mmol/L"}}, "pH must be between 6.5 and 8.0"},
      {"hp_pco2_from_ph", {{"pH", 6.49}, {"HCO3", "24 mmol/L"}}, "pH must be between 6.5 and 8.0"},
      // The range of pH is tested after bicarbonate.
      {"hp_pco2_from_ph", {{"pH", 6.0}, {"HCO3", "0 mmol/L"}}, "HCO3 must be positive"},
      {"hp_bicarbonate_from_ph", {{"pH", 9.0}, {"PaCO2", "40 mmHg"}}, "pH must be between 6.5 and 8.0"},
      {"hp_bicarbonate_from_ph", {{"pH", 9.0}, {"PaCO2", "0 mmHg"}}, "PaCO2 must be positive"},
      {"hp_anion_gap", {{"Na", "0 mmol/L"}, {"Cl", "104 mmol/L"}, {"HCO3", "24 mmol/L"}}, "Na must be positive"},
      {"hp_anion_gap", {{"Na", "140 mmol/L"}, {"Cl", "104 mmol/L"}, {"HCO3", "24 mmol/L"}, {"albumin", 0.0}},
       "albumin must be positive"},
      // Hill curve.
      {"hp_hill_saturation", {{"PO2", "40 mmHg"}, {"P50", "0 mmHg"}, {"n", 2.7}}, "P50 must be positive"},
      {"hp_hill_saturation", {{"PO2", "40 mmHg"}, {"P50", "26.8 mmHg"}, {"n", 0.0}}, "n must be positive"},
      {"hp_hill_saturation", {{"PO2", "-1 mmHg"}, {"P50", "26.8 mmHg"}, {"n", 2.7}}, "PO2 must be zero or positive"},
      {"hp_hill_po2", {{"SO2", 1.0}, {"P50", "26.8 mmHg"}, {"n", 2.7}}, "SO2 must be a fraction between 0 and 1"},
      {"hp_hill_po2", {{"SO2", 0.0}, {"P50", "26.8 mmHg"}, {"n", 2.7}}, "SO2 must be a fraction between 0 and 1"},
      {"hp_hill_fit", {{"P1", "20 mmHg"}, {"S1", 0.9}, {"P2", "60 mmHg"}, {"S2", 0.3}}, "saturation must increase with PO2"},
      {"hp_hill_fit", {{"P1", "20 mmHg"}, {"S1", 0.3}, {"P2", "20 mmHg"}, {"S2", 0.9}}, "the two points must differ"},
      {"hp_hill_fit", {{"P1", "20 mmHg"}, {"S1", 0.5}, {"P2", "60 mmHg"}, {"S2", 0.5}}, "the two points must differ"},
      // A saturation of 0 or 1 fails its own check before the points are compared.
      {"hp_hill_fit", {{"P1", "20 mmHg"}, {"S1", 1.0}, {"P2", "20 mmHg"}, {"S2", 0.5}}, "S1 must be a fraction between 0 and 1"},
      // The pressures are validated before the saturations.
      {"hp_hill_fit", {{"P1", "20 mmHg"}, {"S1", 0.0}, {"P2", "0 mmHg"}, {"S2", 0.5}}, "P2 must be positive"},
      // Severinghaus curve and virtual PO2.
      {"hp_severinghaus_saturation", {{"PO2", "0 mmHg"}}, "PO2 must be positive"},
      {"hp_severinghaus_po2", {{"SO2", 1.0}}, "SO2 must be a fraction between 0 and 1"},
      {"hp_severinghaus_po2", {{"SO2", 0.0}}, "SO2 must be a fraction between 0 and 1"},
      {"hp_virtual_po2", {{"PO2", "80 mmHg"}, {"T", "50 degC"}, {"pH", 7.3}, {"PCO2", "50 mmHg"}},
       "temperature 25-43 degC and pH 6.8-7.8"},
      {"hp_virtual_po2", {{"PO2", "80 mmHg"}, {"T", "24.9 degC"}, {"pH", 7.3}, {"PCO2", "50 mmHg"}},
       "temperature 25-43 degC and pH 6.8-7.8"},
      {"hp_virtual_po2", {{"PO2", "80 mmHg"}, {"T", "37 degC"}, {"pH", 7.81}, {"PCO2", "50 mmHg"}},
       "temperature 25-43 degC and pH 6.8-7.8"},
      {"hp_virtual_po2", {{"PO2", "80 mmHg"}, {"T", "37 degC"}, {"pH", 7.3}, {"PCO2", "0 mmHg"}}, "PCO2 must be positive"},
      // Ventilation and dead space.
      {"hp_minute_ventilation", {{"VT", "500 mL"}, {"RR", 12.0}, {"VD", "600 mL"}},
       "the dead space must be smaller than the tidal volume"},
      {"hp_minute_ventilation", {{"VT", "500 mL"}, {"RR", 12.0}, {"VD", "500 mL"}},
       "the dead space must be smaller than the tidal volume"},
      {"hp_minute_ventilation", {{"VT", "500 mL"}, {"RR", 0.0}, {"VD", "150 mL"}}, "RR must be positive"},
      {"hp_alveolar_ventilation_co2", {{"VCO2", "200 mL/min"}, {"PaCO2", "0 mmHg"}}, "PaCO2 must be positive"},
      {"hp_bohr_dead_space", {{"PaCO2", "30 mmHg"}, {"PECO2", "40 mmHg"}, {"VT", "500 mL"}},
       "the mixed expired PCO2 must be below the arterial PCO2"},
      {"hp_bohr_dead_space", {{"PaCO2", "40 mmHg"}, {"PECO2", "40 mmHg"}, {"VT", "500 mL"}},
       "the mixed expired PCO2 must be below the arterial PCO2"},
      {"hp_respiratory_time_constant", {{"R", 0.0}, {"C", 50.0}, {"t", "0.5 s"}}, "R must be positive"},
      // t is validated only after R and C.
      {"hp_respiratory_time_constant", {{"R", 0.0}, {"C", 50.0}, {"t", "-1 s"}}, "R must be positive"},
      {"hp_respiratory_time_constant", {{"R", 5.0}, {"C", 50.0}, {"t", "-1 s"}}, "t must be zero or positive"},
      {"hp_alveolar_laplace_pressure", {{"gamma", "25 mN/m"}, {"r", "0 um"}}, "r must be positive"},
      // Lung volumes and mechanics.
      {"hp_lung_capacities", {{"TV", "0 mL"}, {"IRV", "3000 mL"}, {"ERV", "1100 mL"}, {"RV", "1200 mL"}},
       "TV must be positive"},
      {"hp_lung_capacities", {{"TV", "500 mL"}, {"IRV", "-1 mL"}, {"ERV", "1100 mL"}, {"RV", "0 mL"}},
       "IRV must be zero or positive"},
      {"hp_lung_capacities", {{"TV", "500 mL"}, {"IRV", "3000 mL"}, {"ERV", "1100 mL"}, {"RV", "0 mL"}},
       "RV must be positive"},
      {"hp_fev1_fvc_ratio", {{"FEV1", "5 L"}, {"FVC", "4 L"}}, "FEV1 cannot exceed FVC"},
      {"hp_fev1_fvc_ratio", {{"FEV1", "0 L"}, {"FVC", "0 L"}}, "FEV1 must be positive"},
      {"hp_respiratory_mechanics",
       {{"VT", "500 mL"}, {"Ppeak", 25.0}, {"Pplat", 4.0}, {"PEEP", 5.0}, {"flow", "60 L/min"}},
       "need Ppeak >= Pplat > PEEP"},
      {"hp_respiratory_mechanics",
       {{"VT", "500 mL"}, {"Ppeak", 25.0}, {"Pplat", 26.0}, {"PEEP", 5.0}, {"flow", "60 L/min"}},
       "need Ppeak >= Pplat > PEEP"},
      {"hp_respiratory_mechanics",
       {{"VT", "500 mL"}, {"Ppeak", 25.0}, {"Pplat", 5.0}, {"PEEP", 5.0}, {"flow", "60 L/min"}},
       "need Ppeak >= Pplat > PEEP"},
      {"hp_respiratory_mechanics",
       {{"VT", "500 mL"}, {"Ppeak", 25.0}, {"Pplat", 20.0}, {"PEEP", -1.0}, {"flow", "60 L/min"}},
       "PEEP must be zero or positive"},
      // The validators run before the chained condition.
      {"hp_respiratory_mechanics",
       {{"VT", "0 mL"}, {"Ppeak", 25.0}, {"Pplat", 4.0}, {"PEEP", 5.0}, {"flow", "60 L/min"}},
       "VT must be positive"},
      {"hp_respiratory_mechanics",
       {{"VT", "500 mL"}, {"Ppeak", 25.0}, {"Pplat", 20.0}, {"PEEP", 5.0}, {"flow", "0 L/min"}},
       "flow must be positive"},
  };
  // Each case uses EXPECT, so one mismatch does not stop the remaining cases. The outcome check
  // prints the expected message to identify the failing case.
  for (const Refused& c : cases) {
    // Equal values on both sides of a strict condition are refused. Examples are Patm equal to
    // PH2O at 760 mmHg, VD equal to VT, PECO2 equal to PaCO2, CaO2 equal to CvO2, Pplat equal to
    // PEEP, and matching arterial and venous inputs in oxygen consumption. A Patm of 47 mmHg is
    // refused by the volume conversion even with PH2O 0.
    const qo::Answer a = compute(c.key, c.inputs);
    EXPECT_EQ(a.outcome, "INVALID_INPUT") << c.key << ": " << c.message;
    // The message must match in full. In the A-a case with PaCO2 120 mmHg the figures give 0.21 ×
    // (760 − 47) − 120 / 0.8 = 149.73 − 150 = −0.27, hence "not positive". The gas equation alone
    // returns such negative values rather than refusing them.
    EXPECT_EQ(a.message, invalid_message(c.key, c.message)) << c.key;
    // A refused answer must carry no output values at all.
    EXPECT_TRUE(a.values.empty()) << c.key;
  }
}

// ---- Boundaries that are accepted ------------------------------------------------------

struct Accepted {
  const char* key;
  // Inputs in the same bare-number or "value unit" form as the refused cases.
  std::vector<In> inputs;
  std::vector<std::pair<std::string, const char*>> outputs;  // all outputs, in order
};

// Each case must be SOLVED. Its outputs are compared by name and exactly as doubles, with the
// stated texts read by strtod.
TEST(RespiratoryInvalid, BoundaryInputsAreAcceptedWithTheirFigures) {
  // The figures agree with plain arithmetic. With PaCO2 200, 149.73 − 200 / 0.8 = −100.27, and
  // 149.73 − 200 × (0.21 + 0.79 / 0.8) = −89.77. With RQ 2, 149.73 − 40 / 2 = 129.73, giving a
  // gradient of 39.73 and 90 / 0.21 = 428.571428571. The anion gap is 120 − 104 − 24 = −8,
  // corrected to −8 + 2.5 × (4 − 5) = −10.5. Lung capacities give 500 + 0 = 500 and 0 + 1200 =
  // 1200, and mechanics give 500 / 20 = 25 with no airway resistance.
  const std::vector<Accepted> cases = {
      // A negative alveolar PO2 is reported by the gas equation, not refused.
      {"hp_alveolar_gas_equation",
       {{"FiO2", 0.21}, {"Patm", "760 mmHg"}, {"PH2O", "47 mmHg"}, {"PaCO2", "200 mmHg"}, {"RQ", 0.8}},
       {{"PiO2", "149.73"}, {"PAO2", "-100.27"}, {"PAO2_full", "-89.77"}}},
      // RQ 1: the full equation equals the simplified one; FiO2 1 and PH2O 0 pass.
      {"hp_alveolar_gas_equation",
       {{"FiO2", 1.0}, {"Patm", "760 mmHg"}, {"PH2O", "0 mmHg"}, {"PaCO2", "40 mmHg"}, {"RQ", 1.0}},
       {{"PiO2", "760.0"}, {"PAO2", "720.0"}, {"PAO2_full", "720.0"}}},
      {"hp_alveolar_gas_equation",
       {{"FiO2", 0.21}, {"Patm", "760 mmHg"}, {"PH2O", "47 mmHg"}, {"PaCO2", "0 mmHg"}, {"RQ", 1.5}},
       {{"PiO2", "149.73"}, {"PAO2", "149.73"}, {"PAO2_full", "149.73"}}},
      // PaO2 above PAO2: a negative gradient and an a/A ratio above 1.
      {"hp_aa_gradient",
       {{"FiO2", 0.21}, {"Patm", "760 mmHg"}, {"PH2O", "47 mmHg"}, {"PaCO2", "40 mmHg"}, {"PaO2", "120 mmHg"}, {"RQ", 0.8}},
       {{"PAO2", "99.73"}, {"Aa_gradient", "-20.27"}, {"a_A_ratio", "1.20324877168"}, {"PF_ratio", "571.428571429"}}},
      // The A-a gradient puts no upper bound on RQ.
      {"hp_aa_gradient",
       {{"FiO2", 0.21}, {"Patm", "760 mmHg"}, {"PH2O", "47 mmHg"}, {"PaCO2", "40 mmHg"}, {"PaO2", "90 mmHg"}, {"RQ", 2.0}},
       {{"PAO2", "129.73"}, {"Aa_gradient", "39.73"}, {"a_A_ratio", "0.693748554691"}, {"PF_ratio", "428.571428571"}}},
      {"hp_barometric_altitude", {{"h", "0 m"}},
       {{"Patm", "759.999891726"}, {"PiO2", "149.373477317"}, {"Patm_kPa", "101.325"}}},
      {"hp_barometric_altitude", {{"h", "11000 m"}},
       {{"Patm", "169.758780427"}, {"PiO2", "25.7179644994"}, {"Patm_kPa", "22.6326458911"}}},
      {"hp_fick_diffusion", {{"D", "1.5e-05 cm^2/s"}, {"A", "2 cm^2"}, {"dC", "0 mmol/L"}, {"T", "2 um"}},
       {{"J", "0.0"}, {"t_diffusion", "0.00133333333333"}}},
      {"hp_fick_diffusion", {{"D", "1.5e-05 cm^2/s"}, {"A", "2 cm^2"}, {"dC", "-0.5 mmol/L"}, {"T", "2 um"}},
       {{"J", "-7.5e-05"}, {"t_diffusion", "0.00133333333333"}}},
      {"hp_shunt_fraction", {{"CcO2", 20.0}, {"CaO2", 20.0}, {"CvO2", 0.0}}, {{"Qs_Qt", "0.0"}}},
      {"hp_pco2_from_ph", {{"pH", 6.5}, {"HCO3", "24 mmol/L"}}, {{"PaCO2", "318.485736443"}}},
      {"hp_pco2_from_ph", {{"pH", 8.0}, {"HCO3", "24 mmol/L"}}, {{"PaCO2", "10.0714032944"}}},
      {"hp_anion_gap", {{"Na", "140 mmol/L"}, {"Cl", "104 mmol/L"}, {"HCO3", "24 mmol/L"}, {"albumin", 4.0}},
       {{"AG", "12.0"}, {"AG_corrected", "12.0"}}},
      {"hp_anion_gap", {{"Na", "120 mmol/L"}, {"Cl", "104 mmol/L"}, {"HCO3", "24 mmol/L"}, {"albumin", 5.0}},
       {{"AG", "-8.0"}, {"AG_corrected", "-10.5"}}},
      {"hp_hill_saturation", {{"PO2", "0 mmHg"}, {"P50", "26.8 mmHg"}, {"n", 2.7}}, {{"SO2", "0.0"}}},
      {"hp_hill_po2", {{"SO2", 0.5}, {"P50", "26.8 mmHg"}, {"n", 2.7}}, {{"PO2", "26.8"}}},
      // The two points in the other order give the same curve.
      {"hp_hill_fit", {{"P1", "60 mmHg"}, {"S1", 0.898077644148}, {"P2", "20 mmHg"}, {"S2", 0.312124018611}},
       {{"n", "2.7"}, {"P50", "26.8"}}},
      {"hp_severinghaus_po2", {{"SO2", 0.5}}, {{"PO2", "26.8568001431"}}},
      // Standard conditions: the factor is exactly 1 and the curve's own value comes back.
      {"hp_virtual_po2", {{"PO2", "40 mmHg"}, {"T", "37 degC"}, {"pH", 7.4}, {"PCO2", "40 mmHg"}},
       {{"PO2_virtual", "40.0"}, {"SO2", "0.749464668094"}, {"factor", "1.0"}}},
      {"hp_virtual_po2", {{"PO2", "80 mmHg"}, {"T", "25 degC"}, {"pH", 6.8}, {"PCO2", "50 mmHg"}},
       {{"PO2_virtual", "88.1607723427"}, {"SO2", "0.967582754334"}, {"factor", "1.10200965428"}}},
      {"hp_virtual_po2", {{"PO2", "80 mmHg"}, {"T", "43 degC"}, {"pH", 7.8}, {"PCO2", "50 mmHg"}},
       {{"PO2_virtual", "81.8983941389"}, {"SO2", "0.960000390033"}, {"factor", "1.02372992674"}}},
      // Just inside the temperature range of the volume conversion.
      {"hp_gas_volume_conversion", {{"V", "1 L"}, {"T", "59.9 degC"}, {"Patm", "760 mmHg"}, {"PH2O", "19.8 mmHg"}},
       {{"V_BTPS", "0.966767179873"}, {"V_STPD", "0.798780134167"}}},
      {"hp_gas_volume_conversion", {{"V", "1 L"}, {"T", "-49.9 degC"}, {"Patm", "760 mmHg"}, {"PH2O", "0 mmHg"}},
       {{"V_BTPS", "1.48082719107"}, {"V_STPD", "1.2235162374"}}},
      // The largest saturation below 1 still gives a finite PO2.
      {"hp_severinghaus_po2", {{"SO2", 0.9999999999999999}}, {{"PO2", "5951163.41499"}}},
      {"hp_minute_ventilation", {{"VT", "500 mL"}, {"RR", 12.0}, {"VD", "0 mL"}},
       {{"VE", "6.0"}, {"VA", "6.0"}, {"VD_VT", "0.0"}}},
      {"hp_bohr_dead_space", {{"PaCO2", "40 mmHg"}, {"PECO2", "0 mmHg"}, {"VT", "500 mL"}},
       {{"VD_VT", "1.0"}, {"VD", "500.0"}}},
      {"hp_respiratory_time_constant", {{"R", 5.0}, {"C", 50.0}, {"t", "0 s"}},
       {{"tau", "0.25"}, {"t_95", "0.75"}, {"fraction_exhaled", "0.0"}}},
      {"hp_lung_capacities", {{"TV", "500 mL"}, {"IRV", "0 mL"}, {"ERV", "0 mL"}, {"RV", "1200 mL"}},
       {{"IC", "500.0"}, {"FRC", "1200.0"}, {"VC", "500.0"}, {"TLC", "1700.0"}}},
      {"hp_fev1_fvc_ratio", {{"FEV1", "4 L"}, {"FVC", "4 L"}}, {{"ratio", "1.0"}, {"percent", "100.0"}}},
      {"hp_respiratory_mechanics",
       {{"VT", "500 mL"}, {"Ppeak", 20.0}, {"Pplat", 20.0}, {"PEEP", 0.0}, {"flow", "60 L/min"}},
       {{"C_static", "25.0"}, {"C_dynamic", "25.0"}, {"R_aw", "0.0"}, {"driving_pressure", "20.0"}}},
  };
  // The ASSERTs sit in the test body, so the first case that is not SOLVED, or has the wrong
  // output count, ends the whole test.
  for (const Accepted& c : cases) {
    const qo::Answer a = compute(c.key, c.inputs);
    // The engine's message is printed so a refused boundary shows which check rejected it.
    ASSERT_EQ(a.outcome, "SOLVED") << c.key << ": " << a.message;
    // The resp_test helper gives the answer's outputs as name and value pairs, in the answer's
    // order.
    const auto got = resp_test::outputs_of(a);
    // The count is checked first, which keeps the indexing of c.outputs below within range.
    ASSERT_EQ(got.size(), c.outputs.size()) << c.key;
    for (std::size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(got[k].first, c.outputs[k].first) << c.key;
      // Equality is exact, so each engine value must equal the double nearest its stated text of
      // twelve significant digits at most.
      EXPECT_EQ(got[k].second, std::strtod(c.outputs[k].second, nullptr)) << c.key << " / " << got[k].first;
    }
  }
}

}  // namespace
