// Questions in users' own words, read through the model's pack.
#include <string>

#include <gtest/gtest.h>

#include "hp/lib.h"
#include "qo/ask/ask.h"

namespace {

// Every test here reads questions through the pack of the first entry in hp::MODELS, so keeping
// the lookup in one place keeps all cases on the same pack.
const qo::Pack& pack() { return hp::MODELS[0].get_pack(); }

// Each row pins three things the reader returns for one question: the outcome text, the capability
// key it picked, and the exact JSON text of the inputs it placed. Because the inputs are compared
// as serialized text, key order and number formatting are part of the expectation. For example,
// FiO2 comes back as the bare number 0.21, while a pressure keeps its unit as a string such as
// "760 mmHg".
TEST(AskReader, QuestionsInUsersOwnWords) {
  // A capability of "None" would stand for an answer whose capability member is not a string.
  // Every row here names a key instead.
  struct Case {
    const char* question;
    const char* outcome;
    const char* capability;
    const char* inputs;
  } cases[] = {
      {"What is the A-a gradient at FiO2 0.21, 760 mmHg, PaCO2 40 and PaO2 90?",
       "NEEDS_INPUT", "hp_aa_gradient", R"({"FiO2":0.21})"},
      {"What is the alveolar-arterial gradient with FiO2 = 0.21, Patm = 760 mmHg, PH2O = 47 mmHg, PaCO2 = 40 mmHg, PaO2 = 90 mmHg and RQ = 0.8?",
       "SOLVED", "hp_aa_gradient", R"({"FiO2":0.21,"Patm":"760 mmHg","PH2O":"47 mmHg","PaCO2":"40 mmHg","PaO2":"90 mmHg","RQ":0.8})"},
      {"What is the alveolar oxygen pressure with FiO2 0.21, barometric pressure 101.3 kPa, water vapour pressure 47 mmHg, PaCO2 40 mmHg and RQ 0.8?",
       "NEEDS_INPUT", "hp_aa_gradient", R"({"FiO2":0.21,"Patm":"101.3 kPa","PH2O":"47 mmHg","PaCO2":"40 mmHg","RQ":0.8})"},
      {"What is the BMI of a person with weight 70 kg and height 1.75 m?",
       "NEEDS_INPUT", "hp_bmi", R"({"weight":"70 kg","height":"1.75 m"})"},
      {"Calculate the body mass index for weight = 70 kg and height = 175 cm",
       "SOLVED", "hp_bmi", R"({"weight":"70 kg","height":"175 cm"})"},
      {"What is the body surface area for weight 70 kg and height 175 cm?",
       "NEEDS_INPUT", "hp_body_surface_area", R"({"weight":"70 kg","height":"175 cm"})"},
      {"What is the creatinine clearance with urine creatinine 100 mg/dL, urine flow 1 mL/min and plasma creatinine 1 mg/dL?",
       "NEEDS_INPUT", "hp_creatinine_clearance_timed", R"({})"},
      {"Compute the clearance: U = 100 mg/dL, V = 1 mL/min, P = 1 mg/dL",
       "NEEDS_INPUT", "hp_renal_clearance", R"({"V":"1 mL/min"})"},
      {"What is the cardiac output with heart rate 70 /min and stroke volume 70 mL?",
       "NEEDS_INPUT", "hp_cardiac_output", R"({"HR":70,"SV":"70 mL"})"},
      {"Cardiac output: HR = 70 /min, SV = 70 mL",
       "NEEDS_INPUT", "hp_cardiac_output", R"({"HR":70,"SV":"70 mL"})"},
      {"What is the mean arterial pressure with systolic 120 mmHg and diastolic 80 mmHg?",
       "NEEDS_INPUT", "hp_mean_arterial_pressure", R"({"SBP":"120 mmHg","DBP":"80 mmHg"})"},
      {"Find the mean arterial pressure for SBP = 120 mmHg and DBP = 80 mmHg",
       "NEEDS_INPUT", "hp_mean_arterial_pressure", R"({"SBP":"120 mmHg","DBP":"80 mmHg"})"},
      {"What is the Nernst potential for potassium with 5 mM outside and 140 mM inside at 37 degC?",
       "NEEDS_INPUT", "hp_nernst_potential", R"({})"},
      {"Nernst potential: z = 1, Co = 5 mmol/L, Ci = 140 mmol/L, T = 310 K",
       "NEEDS_INPUT", "hp_nernst_potential", R"({"z":1,"T":"310 K"})"},
      {"What is the plasma osmolality with sodium 140 mmol/L, glucose 5 mmol/L and urea 5 mmol/L?",
       "NEEDS_INPUT", "hp_plasma_osmolality", R"({"Na":"140 mmol/L"})"},
      {"What is the anion gap for Na 140, Cl 104 and HCO3 24?",
       "NEEDS_INPUT", "hp_anion_gap", R"({})"},
      {"What is the basal metabolic rate of a 30 year old man weighing 70 kg and 175 cm tall?",
       "NEEDS_INPUT", "hp_bmr_harris_benedict", R"({"age":30})"},
      {"What is the total body water of a 70 kg man?",
       "NEEDS_INPUT", "hp_watson_total_body_water", R"({})"},
      {"What is the conduction velocity for a distance of 0.5 m in 10 ms?",
       "NEEDS_INPUT", "hp_nerve_conduction_velocity", R"({"distance":"0.5 m"})"},
      {"What is the GFR for creatinine 1 mg/dL?",
       "NEEDS_INPUT", "hp_egfr_ckd_epi_2021", R"({})"},
      {"What is the body temperature of 98.6 degF?",
       "NEEDS_INPUT", "hp_virtual_po2", R"({})"},
      {"What is the respiratory quotient for VCO2 200 mL/min and VO2 250 mL/min?",
       "NEEDS_INPUT", "hp_weir_energy_expenditure", R"({"VO2":"250 mL/min","VCO2":"200 mL/min"})"},
      {"Energy expenditure: VO2 = 250 mL/min, RQ = 0.8",
       "NEEDS_INPUT", "hp_weir_energy_expenditure", R"({"VO2":"250 mL/min"})"},
      {"What is the blood volume of a 70 kg man?",
       "NEEDS_INPUT", "hp_hydrostatic_pressure", R"({})"},
      {"Filtration fraction with GFR 125 mL/min and RPF 625 mL/min",
       "NEEDS_INPUT", "hp_filtration_fraction", R"({"GFR":"125 mL/min","RPF":"625 mL/min"})"},
  };
  // The rows run in one test, so a single wrong reading fails the whole test, and each message
  // names the question that failed.
  for (const Case& c : cases) {
    const qo::Json r = qo::read_question(pack(), c.question);
    // On a mismatch the whole answer is printed as JSON after the question, so the failure shows
    // what the reader actually chose and placed.
    EXPECT_EQ(r.get("outcome")->as_string(), c.outcome) << c.question << "\n" << qo::to_json_text(r);
    EXPECT_EQ(r.get("capability")->is_string() ? r.get("capability")->as_string() : "None", c.capability) << c.question;
    // The inputs member is dereferenced without a check, so every answer is expected to carry it.
    // It holds the empty object {} when nothing could be placed.
    EXPECT_EQ(qo::to_json_text(*r.get("inputs")), c.inputs) << c.question;
  }
}

// GFR is not a symbol of the mean arterial pressure capability. The reader still picks that
// capability from the wording and places SBP and DBP, but it stays at NEEDS_INPUT. Its message
// names the stray symbol in lower case as 'gfr'.
TEST(AskReader, CapitalSymbolTheCapabilityDoesNotMention) {
  const qo::Json r = qo::read_question(pack(), "What is the mean arterial pressure with GFR 120 and SBP = 120 mmHg, DBP = 80 mmHg?");
  EXPECT_EQ(r.get("capability")->as_string(), "hp_mean_arterial_pressure");
  EXPECT_EQ(r.get("outcome")->as_string(), "NEEDS_INPUT");
  EXPECT_NE(r.get("message")->as_string().find("the question asks about 'gfr', which this capability does not mention"),
            std::string::npos);
}

// The other five values repeat the SOLVED row of the question table, so the refusal here can only
// come from the unit written after RQ.
TEST(AskReader, UnitFactorsOfPureNumbersAreNotDropped) {
  // 800 mL/L is 0.8, not 800: the reader refuses the unit instead of computing with 800.
  const qo::Json r = qo::read_question(pack(),
      "What is the A-a gradient with FiO2 = 0.21, Patm = 760 mmHg, PH2O = 47 mmHg, PaCO2 = 40 mmHg, "
      "PaO2 = 90 mmHg and RQ = 800 mL/L?");
  EXPECT_EQ(r.get("outcome")->as_string(), "NEEDS_INPUT");
  // RQ is missing from the inputs entirely, rather than placed as 800 or as a converted 0.8.
  EXPECT_EQ(r.get("inputs")->get("RQ"), nullptr);
  EXPECT_NE(r.get("message")->as_string().find("RQ is a pure number, but a unit is written after it"), std::string::npos);
}

// 1e999 lies beyond the range of a double. It is left unread, so sigma is neither placed with an
// infinite value nor filled from its default.
TEST(AskReader, NumbersBeyondFloatRangeStayUnread) {
  // The optional sigma must not silently take its default.
  const qo::Json r = qo::read_question(pack(),
      "Starling filtration: Pc = 35 mmHg, Pi = 0 mmHg, pic = 28 mmHg, pii = 3 mmHg, Kf = 0.5, sigma = 1e999");
  EXPECT_EQ(r.get("outcome")->as_string(), "NEEDS_INPUT");
  EXPECT_EQ(r.get("inputs")->get("sigma"), nullptr);
  // The count of one shows that sigma is the only value left unplaced. The other five starred
  // values were all read.
  EXPECT_NE(r.get("message")->as_string().find("1 stated value(s) could not be placed"), std::string::npos)
      << qo::to_json_text(r);
}

}  // namespace
