// Every SOLVED documented question of the renal and body-fluid capabilities,
// computed from its form's inputs, is SOLVED, and so is each of its check
// copies (the question with one input changed).
#include <map>
#include <set>

#include "renal_fluids_support.h"

namespace {

using namespace renal_fluids_test;

const std::set<std::string> kCapabilities = {
    "hp_renal_clearance",         "hp_creatinine_clearance_timed", "hp_filtration_fraction",
    "hp_pah_renal_flow",          "hp_free_water_clearance",       "hp_tubular_handling",
    "hp_glucose_titration",       "hp_fractional_excretion",       "hp_plasma_osmolality",
    "hp_cockcroft_gault",         "hp_egfr_ckd_epi_2021",          "hp_egfr_ckd_epi_2021_cys",
    "hp_body_fluid_compartments", "hp_watson_total_body_water",    "hp_fluid_shift",
    "hp_solution_osmolarity",     "hp_osmotic_pressure",           "hp_gibbs_donnan",
};

qo::RequestInputs inputs_of(const qo::Json& form) {
  qo::RequestInputs out;
  if (const qo::Json* inputs = form.get("inputs"))
    for (const qo::JsonMember& m : inputs->members()) out.emplace_back(m.first, qo::json_to_input_value(m.second));
  return out;
}

std::string text_of(const qo::Json& form, std::string_view key) {
  const qo::Json* v = form.get(key);
  return v != nullptr && v->is_string() ? v->as_string() : std::string();
}

TEST(RenalFluidsForms, EverySolvedQuestionAndItsChecksAreSolved) {
  const qo::Pack& pack = hp::model_pack();
  std::map<std::string, int> solved_forms;
  int copies = 0;
  for (const qo::Json& form : pack.forms) {
    const std::string key = text_of(form, "key");
    if (kCapabilities.count(key) == 0 || text_of(form, "outcome") != "SOLVED") continue;
    ++solved_forms[key];
    qo::Answer a = qo::compute_capability(pack, key, inputs_of(form));
    EXPECT_EQ(a.outcome, "SOLVED") << text_of(form, "q") << ": " << a.message;
    EXPECT_FALSE(a.values.empty()) << text_of(form, "q");
    const qo::Json* checks = form.get("checks");
    if (checks == nullptr) continue;
    for (const qo::Json& check : checks->items()) {
      ++copies;
      qo::Answer b = qo::compute_capability(pack, key, inputs_of(check));
      EXPECT_EQ(b.outcome, "SOLVED") << text_of(check, "q") << ": " << b.message;
    }
  }
  // Each capability documents at least its two templates, with check copies.
  EXPECT_EQ(solved_forms.size(), kCapabilities.size());
  for (const auto& [key, n] : solved_forms) EXPECT_GE(n, 2) << key;
  EXPECT_GT(copies, 0);
}

// Each capability is a native procedure of the pack with a dispatch entry.
TEST(RenalFluidsForms, EveryCapabilityIsDispatched) {
  const qo::Pack& pack = hp::model_pack();
  for (const std::string& key : kCapabilities) {
    const qo::PackProcedure* proc = qo::find_procedure(pack.procedures, key);
    ASSERT_NE(proc, nullptr) << key;
    EXPECT_TRUE(proc->native) << key;
    std::optional<hp::Capability> cap = hp::find_capability(key);
    ASSERT_TRUE(cap.has_value()) << key;
    // The dispatch line names the declared inputs in the pack's order.
    ASSERT_EQ(cap->inputs.size(), proc->inputs.size()) << key;
    for (std::size_t i = 0; i < proc->inputs.size(); ++i) EXPECT_EQ(cap->inputs[i], proc->inputs[i].symbol) << key;
  }
}

}  // namespace
