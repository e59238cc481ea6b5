// The respiratory capabilities end to end through the engine's compute entry:
// worked examples of the model document and every SOLVED documented question
// of the pack, with each of its check variants.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "hp/data.h"
#include "hp/lib.h"
#include "qo/engine/engine.h"
#include "qo/runtime/json.h"
#include "respiratory_support.h"

namespace {

using resp_test::compute;
using resp_test::expect_outputs;
using resp_test::invalid_message;

// The 27 respiratory capability keys. The worked-example test walks them in this order, and their
// count enters both the forms check and the table-size check.
const std::vector<std::string> kRespiratory = {
    "hp_alveolar_gas_equation",   "hp_aa_gradient",
    "hp_gas_volume_conversion",   "hp_barometric_altitude",
    "hp_fick_diffusion",          "hp_oxygen_content",
    "hp_oxygen_delivery",         "hp_oxygen_consumption",
    "hp_shunt_fraction",          "hp_ph_henderson_hasselbalch",
    "hp_pco2_from_ph",            "hp_bicarbonate_from_ph",
    "hp_anion_gap",               "hp_hill_saturation",
    "hp_hill_po2",                "hp_hill_fit",
    "hp_severinghaus_saturation", "hp_severinghaus_po2",
    "hp_virtual_po2",             "hp_minute_ventilation",
    "hp_alveolar_ventilation_co2", "hp_bohr_dead_space",
    "hp_respiratory_time_constant", "hp_alveolar_laplace_pressure",
    "hp_lung_capacities",         "hp_fev1_fvc_ratio",
    "hp_respiratory_mechanics",
};

// A linear search over the short key list. Forms whose key is absent are skipped by the
// documented-question test.
bool is_respiratory(const std::string& key) {
  return std::find(kRespiratory.begin(), kRespiratory.end(), key) != kRespiratory.end();
}

// One expected answer, found by capability key together with question text.
struct Expected {
  const char* key;
  const char* question;  // "worked example" for the model document's example
  // Name and value pairs in the order the answer must list them. An empty list marks an expected
  // refusal.
  std::vector<std::pair<std::string, double>> outputs;
  const char* message;  // INVALID_INPUT message of the procedure, when no outputs
};

// The table is built from the included rows on first use and lives for the whole run. Pointers
// returned by find_expected therefore stay valid.
const std::vector<Expected>& expected_table() {
  static const std::vector<Expected> table = {
#include "respiratory_expected.inc"
  };
  return table;
}

// Returns the first row whose key and question both match, or nullptr. Callers assert non-null, so
// a missing row fails with the question text.
const Expected* find_expected(const std::string& key, const std::string& question) {
  for (const Expected& e : expected_table())
    if (key == e.key && question == e.question) return &e;
  return nullptr;
}

// Chooses the kind of check from the row alone: empty outputs mean INVALID_INPUT, anything else
// means the listed outputs.
void expect_answer(const qo::Answer& a, const Expected& e) {
  const std::string where = std::string(e.key) + " / " + e.question;
  if (e.outputs.empty()) {
    EXPECT_EQ(a.outcome, "INVALID_INPUT") << where;
    // The full message is rebuilt by invalid_message from the key and the procedure's own text,
    // then compared exactly.
    EXPECT_EQ(a.message, invalid_message(e.key, e.message)) << where;
  } else {
    expect_outputs(a, e.outputs, where);
  }
}

// Parses the model document text once, on first call. std::get throws std::bad_variant_access if
// parsing did not give a Json, so a bad document ends the test with an exception.
const qo::Json& document() {
  static const qo::Json doc = [] {
    auto parsed = qo::parse_json(hp::model_document_text());
    return std::get<qo::Json>(parsed);
  }();
  return doc;
}

// Keeps the members' order and converts each JSON value with json_to_input_value into a request
// input.
qo::RequestInputs form_inputs(const qo::Json& inputs) {
  qo::RequestInputs out;
  for (const auto& [name, value] : inputs.members()) out.emplace_back(name, qo::json_to_input_value(value));
  return out;
}

// ---- Worked examples -----------------------------------------------------------------

TEST(RespiratoryExamples, WorkedExampleOfEveryCapabilityIsSolvedWithItsFigures) {
  // The document's "caps" object is keyed by capability, and each capability must hold an
  // "example".
  const qo::Json* caps = document().get("caps");
  ASSERT_NE(caps, nullptr);
  for (const std::string& key : kRespiratory) {
    SCOPED_TRACE(key);
    const qo::Json* cap = caps->get(key);
    ASSERT_NE(cap, nullptr);
    const qo::Json* example = cap->get("example");
    ASSERT_NE(example, nullptr);
    qo::RequestInputs inputs;
    // Each example member is a two-item array. items().at throws std::out_of_range if an item is
    // missing.
    for (const auto& [name, pair] : example->members()) {
      // [value text, unit text]; an empty unit means the kind's SI unit.
      const std::string& value = pair.items().at(0).as_string();
      const std::string& unit = pair.items().at(1).as_string();
      // A value "40" with unit "mmHg" becomes the text "40 mmHg"; with an empty unit the value
      // text is passed alone.
      inputs.emplace_back(name, qo::InputValue::text(unit.empty() ? value : value + " " + unit));
    }
    // Worked examples are stored in the table under the question text "worked example".
    const Expected* e = find_expected(key, "worked example");
    ASSERT_NE(e, nullptr);
    const qo::Answer a = compute(key, inputs);
    expect_answer(a, *e);
  }
}

// ---- Documented questions --------------------------------------------------------------

TEST(RespiratoryExamples, EverySolvedFormAndEachCheckGivesTheRecomputedAnswer) {
  // The counters feed the final checks. For forms, 27 × 2 = 54, plus one each for the time
  // constant and the Hill saturation, minus one for the Hill fit, gives 55.
  std::size_t forms = 0, checks = 0, invalid_checks = 0;
  std::set<std::string> keys_with_forms;
  // Forms of other capabilities and forms whose outcome is not SOLVED are skipped. The "key",
  // "outcome", "q", "inputs" and "checks" members are dereferenced without a null check, so every
  // form must carry them.
  for (const qo::Json& form : hp::model_pack().forms) {
    const std::string key = form.get("key")->as_string();
    if (!is_respiratory(key) || form.get("outcome")->as_string() != "SOLVED") continue;
    keys_with_forms.insert(key);
    const std::string q = form.get("q")->as_string();
    const Expected* e = find_expected(key, q);
    ASSERT_NE(e, nullptr) << "no expected answer for " << q;
    // The documented question itself is always solved.
    ASSERT_FALSE(e->outputs.empty()) << q;
    // The form's own inputs are computed and compared with the row for its question.
    expect_answer(compute(key, form_inputs(*form.get("inputs"))), *e);
    ++forms;
    // Each check variant is looked up by its own question text. Its row may expect either outputs
    // or a refusal.
    for (const qo::Json& check : form.get("checks")->items()) {
      const std::string cq = check.get("q")->as_string();
      const Expected* ce = find_expected(key, cq);
      ASSERT_NE(ce, nullptr) << "no expected answer for " << cq;
      expect_answer(compute(key, form_inputs(*check.get("inputs"))), *ce);
      ++checks;
      if (ce->outputs.empty()) ++invalid_checks;
    }
  }
  // Every respiratory capability must contribute at least one SOLVED form.
  EXPECT_EQ(keys_with_forms.size(), kRespiratory.size());
  // 27 capabilities: two SOLVED questions each, three for the time constant and
  // the Hill saturation, one for the Hill fit.
  EXPECT_EQ(forms, 55u);
  // The table's length must equal the number of lookups: one worked example per capability, plus
  // each form and each check.
  EXPECT_EQ(forms + checks + kRespiratory.size(), expected_table().size());
  // The variants that leave the accepted range: pH 10.24, 9.96, 10.033 (twice
  // 10.24), 10.10 and 10.307; SvO2 0.991 above the arterial content; FEV1 4.48 L
  // above FVC 4 L.
  EXPECT_EQ(invalid_checks, 8u);
}

// ---- The figures stated for the worked examples and second questions -----------------

struct Figure {
  // Key and question locate the row, just as find_expected matches them.
  const char* key;
  const char* question;
  std::vector<std::pair<std::string, const char*>> outputs;  // as stated, twelve digits at most
};

// Checks the included table itself rather than the engine. Each figure text is read with strtod
// and compared exactly to the stored double, so the row must hold the double nearest that text.
// Output names and their count must match as well.
TEST(RespiratoryExamples, StatedFiguresOfWorkedExamplesAndSecondQuestions) {
  const std::vector<Figure> figures = {
      {"hp_alveolar_gas_equation", "worked example", {{"PiO2", "149.73"}, {"PAO2", "99.73"}, {"PAO2_full", "101.83"}}},
      {"hp_aa_gradient", "worked example",
       {{"PAO2", "99.73"}, {"Aa_gradient", "9.73"}, {"a_A_ratio", "0.902436578763"}, {"PF_ratio", "428.571428571"}}},
      {"hp_gas_volume_conversion", "worked example", {{"V_BTPS", "1.09090906067"}, {"V_STPD", "0.901350918801"}}},
      {"hp_barometric_altitude", "worked example",
       {{"Patm", "525.860576939"}, {"PiO2", "100.321290869"}, {"Patm_kPa", "70.1089875649"}}},
      {"hp_fick_diffusion", "worked example", {{"J", "7.5e-05"}, {"t_diffusion", "0.00133333333333"}}},
      {"hp_oxygen_content", "worked example", {{"CaO2", "19.998"}, {"bound", "19.698"}, {"dissolved", "0.3"}}},
      {"hp_oxygen_content", "oxygen content: Hb = 12, SaO2 = 0.9, PaO2 = 60 mmHg",
       {{"CaO2", "14.652"}, {"bound", "14.472"}, {"dissolved", "0.18"}}},
      {"hp_oxygen_delivery", "worked example", {{"DO2", "999.9"}, {"CaO2", "19.998"}}},
      {"hp_oxygen_delivery", "oxygen delivery: CO = 4 L/min, Hb = 10, SaO2 = 1, PaO2 = 0 mmHg",
       {{"DO2", "536.0"}, {"CaO2", "13.4"}}},
      {"hp_oxygen_consumption", "worked example",
       {{"VO2", "240.15"}, {"O2ER", "0.240174017402"}, {"CaO2", "19.998"}, {"CvO2", "15.195"}}},
      {"hp_oxygen_consumption",
       "oxygen consumption: CO = 6 L/min, Hb = 13, SaO2 = 0.97, SvO2 = 0.65, PaO2 = 90 mmHg, PvO2 = 35 mmHg",
       {{"VO2", "344.364"}, {"O2ER", "0.334319698964"}, {"CaO2", "17.1674"}, {"CvO2", "11.428"}}},
      {"hp_shunt_fraction", "worked example", {{"Qs_Qt", "0.166666666667"}}},
      {"hp_shunt_fraction", "shunt fraction: CcO2 = 20.5, CaO2 = 18, CvO2 = 14", {{"Qs_Qt", "0.384615384615"}}},
      {"hp_ph_henderson_hasselbalch", "worked example", {{"pH", "7.40102999566"}, {"H", "39.7164117362"}}},
      {"hp_ph_henderson_hasselbalch", "blood pH: HCO3 = 12 mmol/L, PaCO2 = 25 mmHg",
       {{"pH", "7.30411998266"}, {"H", "49.6455146703"}}},
      {"hp_pco2_from_ph", "worked example", {{"PaCO2", "40.0949786902"}}},
      {"hp_pco2_from_ph", "PCO2 from pH: pH = 7.2, HCO3 = 15 mmol/L", {{"PaCO2", "39.7164117362"}}},
      {"hp_bicarbonate_from_ph", "worked example", {{"HCO3", "23.9431477796"}}},
      {"hp_bicarbonate_from_ph", "bicarbonate from pH: pH = 7.25, PaCO2 = 60 mmHg", {{"HCO3", "25.4256758032"}}},
      {"hp_anion_gap", "worked example", {{"AG", "12.0"}, {"AG_corrected", "12.0"}}},
      {"hp_anion_gap", "anion gap: Na = 140 mmol/L, Cl = 104 mmol/L, HCO3 = 24 mmol/L, albumin = 2",
       {{"AG", "12.0"}, {"AG_corrected", "17.0"}}},
      {"hp_hill_saturation", "worked example", {{"SO2", "0.746737918393"}}},
      {"hp_hill_saturation", "Hill saturation: PO2 = 26.8 mmHg, P50 = 26.8 mmHg, n = 2.7", {{"SO2", "0.5"}}},
      {"hp_hill_saturation", "Hill saturation: PO2 = 60 mmHg, P50 = 27 mmHg, n = 2.6", {{"SO2", "0.8885604124"}}},
      {"hp_hill_po2", "worked example", {{"PO2", "40.2574599782"}}},
      {"hp_hill_po2", "Hill PO2: SO2 = 0.9, P50 = 26.8 mmHg, n = 2.7", {{"PO2", "60.4725031305"}}},
      {"hp_hill_fit", "worked example", {{"n", "2.7"}, {"P50", "26.8"}}},
      {"hp_severinghaus_saturation", "worked example", {{"SO2", "0.749464668094"}}},
      {"hp_severinghaus_saturation", "Severinghaus saturation: PO2 = 100 mmHg", {{"SO2", "0.977465331279"}}},
      {"hp_severinghaus_po2", "worked example", {{"PO2", "40.0"}}},
      {"hp_severinghaus_po2", "Severinghaus PO2: SO2 = 0.977465331279", {{"PO2", "100.0"}}},
      {"hp_virtual_po2", "worked example",
       {{"PO2_virtual", "64.4577862898"}, {"SO2", "0.922227685947"}, {"factor", "0.805722328622"}}},
      {"hp_virtual_po2", "virtual PO2: PO2 = 60 mmHg, T = 37 degC, pH = 7.45, PCO2 = 30 mmHg",
       {{"PO2_virtual", "63.921590795"}, {"SO2", "0.920454139215"}, {"factor", "1.06535984658"}}},
      {"hp_minute_ventilation", "worked example", {{"VE", "6.0"}, {"VA", "4.2"}, {"VD_VT", "0.3"}}},
      {"hp_alveolar_ventilation_co2", "worked example", {{"VA", "4.31473549332"}}},
      {"hp_bohr_dead_space", "worked example", {{"VD_VT", "0.3"}, {"VD", "150.0"}}},
      {"hp_respiratory_time_constant", "worked example",
       {{"tau", "0.25"}, {"t_95", "0.75"}, {"fraction_exhaled", "0.864664716763"}}},
      {"hp_respiratory_time_constant", "respiratory time constant: R = 5, C = 50", {{"tau", "0.25"}, {"t_95", "0.75"}}},
      {"hp_alveolar_laplace_pressure", "worked example", {{"P", "500.0"}, {"P_cmH2O", "5.09858106489"}}},
      {"hp_lung_capacities", "worked example", {{"IC", "3500.0"}, {"FRC", "2300.0"}, {"VC", "4600.0"}, {"TLC", "5800.0"}}},
      {"hp_fev1_fvc_ratio", "worked example", {{"ratio", "0.8"}, {"percent", "80.0"}}},
      {"hp_respiratory_mechanics", "worked example",
       {{"C_static", "33.3333333333"}, {"C_dynamic", "25.0"}, {"R_aw", "5.0"}, {"driving_pressure", "15.0"}}},
  };
  // A missing row or a count mismatch stops the whole test at that figure.
  for (const Figure& fig : figures) {
    const Expected* e = find_expected(fig.key, fig.question);
    ASSERT_NE(e, nullptr) << fig.key << " / " << fig.question;
    ASSERT_EQ(e->outputs.size(), fig.outputs.size()) << fig.key << " / " << fig.question;
    for (std::size_t k = 0; k < fig.outputs.size(); ++k) {
      EXPECT_EQ(e->outputs[k].first, fig.outputs[k].first);
      // strtod is called with no end pointer. A text that does not parse would give 0 and show up
      // as a mismatch.
      EXPECT_EQ(e->outputs[k].second, std::strtod(fig.outputs[k].second, nullptr))
          << fig.key << " / " << fig.question << " / " << fig.outputs[k].first;
    }
  }
}

}  // namespace
