/*
 * Checks desktop::example_form_rows, which turns a capability key into a CapabilityForm of input
 * rows prefilled from a worked example. The one-argument call needs only a key and yields the
 * human_physiology form. The four-argument call takes a pack, a ModelDocument, a model name and a
 * key, so the Fixture below can supply a tiny pack of its own. The pack decides whether a form
 * exists and what its rows are. The document supplies the values, units and target. The last test
 * sends every catalog capability's prefilled rows through the compute bridge and expects each one
 * to solve.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/compute.h"
#include "desktop/data.h"
#include "hp/lib.h"
#include "qo/runtime/json.h"

namespace {

using desktop::CapabilityForm;
using desktop::FormRow;

// One expected row: the capability key and the row name to look up, then what that row must carry.
// Value and unit are checked against both the live fields and the example_ fields.
struct RowCase {
  const char* key;
  const char* name;
  const char* label;
  const char* kind_unit;
  const char* type;
  std::vector<std::string> choices;
  const char* value;
  const char* unit;
  bool required;
};

class ExampleFormRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(ExampleFormRow, IsPrefilledFromTheWorkedExample) {
  const RowCase& c = GetParam();
  std::optional<CapabilityForm> form = desktop::example_form_rows(c.key);
  ASSERT_TRUE(form.has_value()) << c.key;
  const FormRow* row = nullptr;
  // A row is found by name, and the last match wins. A name the form lacks leaves row null, so the
  // assertion below fails and reports both the key and the name.
  for (const FormRow& r : form->rows) {
    if (r.name == c.name) row = &r;
  }
  ASSERT_NE(row, nullptr) << c.key << " " << c.name;
  EXPECT_EQ(row->label, c.label);
  EXPECT_EQ(row->kind_unit, c.kind_unit);
  EXPECT_EQ(row->type, c.type);
  EXPECT_EQ(row->choices, c.choices);
  EXPECT_EQ(row->value, c.value);
  EXPECT_EQ(row->unit, c.unit);
  // With nothing edited yet, the form's current value and unit must equal the example's own.
  EXPECT_EQ(row->example_value, c.value);
  EXPECT_EQ(row->example_unit, c.unit);
  EXPECT_EQ(row->required, c.required);
}

// The cases cover each row type. They include an optional input the example omits, which gets an
// empty value and unit and is not required. They also include Na, whose unit is its kind's SI unit
// mol/m^3, not the mmol/L its label suggests.
INSTANTIATE_TEST_SUITE_P(
    Inputs, ExampleFormRow,
    ::testing::Values(
        // a number with the SI unit of its kind
        RowCase{"hp_bmr_harris_benedict", "height", "height (e.g. in cm)", "m", "number", {}, "1.75", "m", true},
        // a pure number: no kind unit
        RowCase{"hp_bmr_harris_benedict", "age", "age in years", "", "number", {}, "30", "", true},
        // a two-way choice
        RowCase{"hp_bmr_harris_benedict", "sex", "sex for the coefficients", "", "choice", {"female", "male"}, "male",
                "", true},
        // an integer
        RowCase{"hp_nernst_potential", "z", "ion valence (charge number, negative for anions)", "", "integer", {}, "1",
                "", true},
        // a vector
        RowCase{"hp_vessels_series_parallel", "R", "resistances of the beds (any one unit, e.g. mmHg min/L)", "",
                "vector", {}, "2, 3, 6", "", true},
        // an optional input missing from the example
        RowCase{"hp_anion_gap", "albumin", "albumin in g/dL (optional; normal albumin if omitted)", "",
                "number", {}, "", "", false},
        RowCase{"hp_anion_gap", "Na", "sodium (e.g. in mmol/L)", "mol/m^3", "number", {}, "140", "mol/m^3", true}));

// Rows follow the order the capability declares its inputs. A non-formula capability carries
// neither a target nor an example target.
TEST(ExampleForm, TheHarrisBenedictFormHasItsFiveRowsInDeclaredOrderAndNoTarget) {
  std::optional<CapabilityForm> form = desktop::example_form_rows("hp_bmr_harris_benedict");
  ASSERT_TRUE(form.has_value());
  EXPECT_EQ(form->key, "hp_bmr_harris_benedict");
  EXPECT_EQ(form->model, "human_physiology");
  EXPECT_FALSE(form->is_formula);
  EXPECT_FALSE(form->target.has_value());
  EXPECT_FALSE(form->example_target.has_value());
  std::vector<std::string> names;
  for (const FormRow& row : form->rows) names.push_back(row.name);
  EXPECT_EQ(names, (std::vector<std::string>{"weight", "height", "age", "sex", "version"}));
  EXPECT_EQ(form->rows[0].value, "70");
  EXPECT_EQ(form->rows[0].unit, "kg");
  EXPECT_EQ(form->rows[4].choices, (std::vector<std::string>{"original", "revised"}));
  EXPECT_EQ(form->rows[4].value, "original");
}

TEST(ExampleForm, AKeyThePackLacksHasNoForm) {
  EXPECT_FALSE(desktop::example_form_rows("hp_no_such_capability").has_value());
  // Present in a document but not in the pack: still none.
  desktop::ModelDocument doc;
  doc.caps["hp_only_here"].name = "Only here";
  // A document entry alone makes no form: a key the pack does not know gives none, even with a
  // document entry present.
  EXPECT_FALSE(desktop::example_form_rows(hp::MODELS[0].get_pack(), doc, "m", "hp_only_here").has_value());
}

// With no example in the document, every value is empty and each unit falls back to its kind unit.
// For example, the first anion-gap row, Na, gets mol/m^3.
TEST(ExampleForm, AKeyTheDocumentLacksGetsEmptyValuesWithTheKindUnits) {
  const desktop::ModelDocument empty;
  std::optional<CapabilityForm> form =
      desktop::example_form_rows(hp::MODELS[0].get_pack(), empty, "human_physiology", "hp_anion_gap");
  ASSERT_TRUE(form.has_value());
  ASSERT_FALSE(form->rows.empty());
  for (const FormRow& row : form->rows) {
    EXPECT_EQ(row.value, "") << row.name;
    EXPECT_EQ(row.unit, row.kind_unit) << row.name;
  }
  EXPECT_EQ(form->rows[0].unit, "mol/m^3");
}

// A small pack with one relation and one procedure, and a document for them.
struct Fixture {
  qo::Pack pack;
  desktop::ModelDocument doc;

  // Q has no label of its own, so the expected label "flow rate" must come from its kind. P has a
  // label and a SymbolDefault, which makes it optional. n has no kind, so it has neither a derived
  // label nor a unit. The example gives Q as 2 L/min, P as a unit with no value, and n as a bare
  // 3.
  Fixture() {
    pack.kinds["pressure"] = qo::PackKind{"pressure", "Pa", {}, false};
    pack.kinds["flow_rate"] = qo::PackKind{"flow_rate", "m^3/s", {}, false};
    qo::PackRelation rel;
    rel.key = "r";
    rel.lhs = "Q";
    qo::RelationSymbol q{"Q", "flow_rate", "plain", "any", "", std::nullopt};
    qo::RelationSymbol p{"P", "pressure", "plain", "any", "driving pressure", qo::SymbolDefault{}};
    qo::RelationSymbol n{"n", "", "plain", "any", "", std::nullopt};
    rel.symbols = {q, p, n};
    pack.relations.push_back(rel);
    qo::PackProcedure proc;
    proc.key = "p0";
    pack.procedures.push_back(proc);
    desktop::CapData& cap = doc.caps["r"];
    // Each example entry is a value and unit pair.
    cap.example["Q"] = {"2", "L/min"};
    cap.example["P"] = {"", "mmHg"};
    cap.example["n"] = {"3", ""};
  }
};

TEST(ExampleForm, RelationRowsTakeLabelsUnitsAndDefaultsFromTheirSymbols) {
  Fixture f;
  std::optional<CapabilityForm> form = desktop::example_form_rows(f.pack, f.doc, "m", "r");
  ASSERT_TRUE(form.has_value());
  EXPECT_TRUE(form->is_formula);
  ASSERT_EQ(form->rows.size(), 3u);
  const FormRow& q = form->rows[0];
  EXPECT_EQ(q.label, "flow rate");
  EXPECT_EQ(q.type, "number");
  EXPECT_EQ(q.value, "2");
  EXPECT_EQ(q.unit, "L/min");  // the example's own unit wins
  EXPECT_TRUE(q.required);
  const FormRow& p = form->rows[1];
  EXPECT_EQ(p.label, "driving pressure");
  EXPECT_EQ(p.value, "");  // an empty example value stays empty but keeps its unit
  EXPECT_EQ(p.unit, "mmHg");
  EXPECT_FALSE(p.required);  // it has a default
  // The row for n has a value of 3 in the example but no kind, so it gets no label and no unit.
  EXPECT_EQ(form->rows[2].label, "");
  EXPECT_EQ(form->rows[2].unit, "");
}

// The document's target is used only when it names one of the relation's symbols; otherwise the
// relation's lhs, Q, is solved for. Traced through the cases: P gives P; X, which is not a symbol,
// gives Q; no target gives Q. P with the capability's document entry removed also gives Q.
TEST(ExampleForm, ARelationSolvesForTheDocumentTargetOnlyWhenItNamesASymbol) {
  struct Case {
    std::optional<std::string> doc_target;
    bool has_cap;
    std::string expected;
  };
  for (const Case& c : {Case{"P", true, "P"}, Case{"X", true, "Q"}, Case{std::nullopt, true, "Q"},
                        Case{"P", false, "Q"}}) {
    Fixture f;
    f.doc.caps["r"].target = c.doc_target;
    // The caps map is cleared after the target is set, so the whole entry, target included, is
    // gone.
    if (!c.has_cap) f.doc.caps.clear();
    std::optional<CapabilityForm> form = desktop::example_form_rows(f.pack, f.doc, "m", "r");
    ASSERT_TRUE(form.has_value());
    EXPECT_EQ(form->target, c.expected) << c.doc_target.value_or("none");
    EXPECT_EQ(form->example_target, c.expected);
  }
}

// A procedure's form ignores any document target and is not a formula. Its model is whatever name
// was passed in.
TEST(ExampleForm, AProcedureWithoutInputsHasNoRowsAndIgnoresTheDocumentTarget) {
  Fixture f;
  f.doc.caps["p0"].target = "x";
  std::optional<CapabilityForm> form = desktop::example_form_rows(f.pack, f.doc, "m", "p0");
  ASSERT_TRUE(form.has_value());
  EXPECT_TRUE(form->rows.empty());
  EXPECT_FALSE(form->target.has_value());
  EXPECT_FALSE(form->is_formula);
  EXPECT_EQ(form->model, "m");
}

// This test runs end to end. For each catalog capability it builds request fields the way the
// compute bridge does, computes them against the pack, and expects the JSON answer's "outcome" to
// be "SOLVED".
TEST(ExampleForm, EveryCatalogCapabilityComputesItsWorkedExample) {
  const qo::Pack& pack = hp::MODELS[0].get_pack();
  const desktop::IndexModel* model = desktop::find_index_model(desktop::load_catalog_index(), "human_physiology");
  ASSERT_NE(model, nullptr);
  int solved = 0;
  for (const desktop::IndexTopic& topic : model->topics) {
    for (const desktop::IndexCapability& cap : topic.caps) {
      std::optional<CapabilityForm> form = desktop::example_form_rows(cap.key);
      ASSERT_TRUE(form.has_value()) << cap.key;
      // What the compute bridge sends: filled rows only, "value unit".
      std::vector<desktop::RequestField> fields;
      for (const FormRow& row : form->rows) {
        if (row.value.empty()) continue;
        // Empty rows are skipped, and a unit is joined with one space. For example, weight 70 with
        // kg becomes "70 kg", while age 30 with no unit stays "30".
        fields.emplace_back(row.name, row.unit.empty() ? row.value : row.value + " " + row.unit);
      }
      const std::string answer =
          desktop::compute_request_text(pack, desktop::request_text(cap.key, fields, form->target));
      auto parsed = qo::parse_json(answer);
      ASSERT_TRUE(std::holds_alternative<qo::Json>(parsed)) << answer;
      const qo::Json* outcome = std::get<qo::Json>(parsed).get("outcome");
      ASSERT_NE(outcome, nullptr) << answer;
      EXPECT_EQ(outcome->as_string(), "SOLVED") << cap.key << ": " << answer;
      ++solved;
    }
  }
  // The count ties the test to the catalog size, so it must change whenever a capability is added
  // or removed.
  EXPECT_EQ(solved, 96);
}

}  // namespace
