// The capability page's and input form's decisions, headless: which rows
// show, how each type is edited and what the edits send, the keys of one
// frame shared by shortcuts and fields, and the clicks applied in order.
#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "desktop/compute.h"
#include "desktop/page_form.h"
#include "queued_workers.h"

namespace {

using desktop::CapabilityForm;
using desktop::FormRow;

// Builds a required row whose label is the name plus " meaning", so expected selector texts can be
// written from the name alone.
FormRow row(std::string name, std::string type = "number", std::string kind_unit = "", bool required = true) {
  FormRow r;
  r.name = std::move(name);
  r.label = r.name + " meaning";
  r.type = std::move(type);
  r.kind_unit = std::move(kind_unit);
  r.required = required;
  return r;
}

// A relation's form: three quantities, one of them the target.
CapabilityForm relation(std::optional<std::string> target) {
  CapabilityForm form;
  form.key = "rel";
  form.rows = {row("F", "number", "N"), row("m", "number", "kg"), row("a", "number", "m/s^2")};
  form.target = target;
  form.example_target = "F";
  // is_formula marks the form as a relation. The example target is what a reset brings back.
  form.is_formula = true;
  return form;
}

std::vector<std::string> names(const CapabilityForm& form) {
  std::vector<std::string> out;
  // visible_rows yields indices into rows, which are turned into names here for easy comparison.
  for (std::size_t i : desktop::visible_rows(form)) out.push_back(form.rows[i].name);
  return out;
}

TEST(InputForm, TargetHidesItsRowAndNamesTheSelector) {
  struct Case {
    std::optional<std::string> target;
    std::vector<std::string> visible;
    std::string shown;
  };
  // The shown text is the name, a dash and the label. A target naming no row hides nothing and
  // shows as typed, and no target shows empty.
  const Case cases[] = {
      {"F", {"m", "a"}, "F — F meaning"},
      {"m", {"F", "a"}, "m — m meaning"},
      {"nothing", {"F", "m", "a"}, "nothing"},  // a target naming no row stays as typed
      {std::nullopt, {"F", "m", "a"}, ""},
  };
  for (const Case& c : cases) {
    const CapabilityForm form = relation(c.target);
    EXPECT_EQ(names(form), c.visible) << c.shown;
    EXPECT_EQ(desktop::target_shown(form), c.shown);
  }
}

TEST(InputForm, OnlyARelationOffersATarget) {
  CapabilityForm procedure = relation(std::nullopt);
  // is_formula alone decides this: the same rows without it offer no target.
  procedure.is_formula = false;
  EXPECT_FALSE(desktop::offers_target(procedure));
  EXPECT_EQ(desktop::form_instruction(procedure),
            "Fill in the inputs (prefilled with a worked example), then press Compute.");
  EXPECT_TRUE(desktop::offers_target(relation("F")));
  EXPECT_EQ(desktop::form_instruction(relation("F")),
            "Choose the quantity to find, fill in the others (any unit of the right kind), then press Compute.");
  // The registered model's capabilities are all procedures: none shows "Find".
  for (const char* key : {"hp_aa_gradient", "hp_bmr_harris_benedict", "hp_vessels_series_parallel"}) {
    std::optional<CapabilityForm> form = desktop::example_form_rows(key);
    ASSERT_TRUE(form) << key;
    EXPECT_FALSE(desktop::offers_target(*form)) << key;
    // With no target, every row stays visible.
    EXPECT_EQ(desktop::visible_rows(*form).size(), form->rows.size()) << key;
  }
}

TEST(InputForm, ColumnsAndWidths) {
  // The column count steps up at 660 and at 990: 659 still gives one, 660 two, 989 two and 990
  // three.
  const std::pair<float, int> columns[] = {{0, 1}, {329, 1}, {330, 1}, {659, 1}, {660, 2}, {989, 2}, {990, 3}, {2000, 3}};
  for (auto [width, n] : columns) EXPECT_EQ(desktop::form_columns(width), n) << width;

  struct Case {
    std::string kind_unit;
    float available;
    float editor;
    bool unit_field;
  };
  // A kind unit of "1" counts as no unit. Without a unit field the editor takes the width less 8,
  // so 300 gives 292. A unit field leaves 196 of 300, and the editor never drops below 60, so both
  // 100 and 40 give 60.
  const Case cases[] = {
      {"", 300, 292, false}, {"1", 300, 292, false}, {"Pa", 300, 196, true}, {"Pa", 100, 60, true}, {"", 40, 60, false},
  };
  for (const Case& c : cases) {
    const FormRow r = row("x", "number", c.kind_unit);
    EXPECT_EQ(desktop::has_unit_field(r), c.unit_field) << c.kind_unit;
    EXPECT_FLOAT_EQ(desktop::value_editor_width(r, c.available), c.editor) << c.kind_unit << " " << c.available;
  }
  // The selector takes the width less 8 up to a cap, so 1000 gives 460.
  EXPECT_FLOAT_EQ(desktop::target_selector_width(300), 292);
  EXPECT_FLOAT_EQ(desktop::target_selector_width(1000), 460);
  EXPECT_EQ(desktop::unit_tooltip(row("p", "number", "Pa")), "Unit (any unit of the same kind, e.g. Pa)");
}

TEST(InputForm, EditorByType) {
  FormRow choice = row("sex", "choice");
  choice.choices = {"female", "male"};
  FormRow optional_choice = choice;
  optional_choice.required = false;
  struct Case {
    FormRow row;
    desktop::EditorKind kind;
    std::string hint;
    std::vector<std::string> entries;
    std::string shown;  // a list's text with an empty value
  };
  // Lists serve booleans and choices. An optional list gets "— default —" as its first entry and
  // shows it when empty, while a required one shows "— choose —". Vectors and matrices get text
  // fields hinted with an example. A number's field gets a hint only when it is optional.
  const std::vector<Case> cases = {
      {row("b", "boolean"), desktop::EditorKind::List, "", {"true", "false"}, "— choose —"},
      {row("b", "boolean", "", false), desktop::EditorKind::List, "", {"— default —", "true", "false"}, "— default —"},
      {choice, desktop::EditorKind::List, "", {"female", "male"}, "— choose —"},
      {optional_choice, desktop::EditorKind::List, "", {"— default —", "female", "male"}, "— default —"},
      {row("v", "vector"), desktop::EditorKind::Text, "e.g. 1, 2, 3", {}, ""},
      {row("M", "matrix"), desktop::EditorKind::Text, "e.g. [[1, 2], [3, 4]]", {}, ""},
      {row("x", "number"), desktop::EditorKind::Text, "", {}, ""},
      {row("n", "integer", "", false), desktop::EditorKind::Text, "leave empty for the default", {}, ""},
  };
  for (const Case& c : cases) {
    const desktop::Editor editor = desktop::editor_for(c.row);
    EXPECT_EQ(editor.kind, c.kind) << c.row.type;
    EXPECT_EQ(editor.hint, c.hint) << c.row.type;
    EXPECT_EQ(editor.entries, c.entries) << c.row.type;
    if (c.kind == desktop::EditorKind::List) {
      EXPECT_EQ(desktop::list_shown(c.row), c.shown);
    }
  }
  FormRow chosen = optional_choice;
  desktop::choose_entry(chosen, "male");
  EXPECT_EQ(desktop::list_shown(chosen), "male");
  // Choosing the default entry clears the value instead of storing its text.
  desktop::choose_entry(chosen, "— default —");
  EXPECT_EQ(chosen.value, "");
}

// Edits of every kind reach the request: a chosen entry, a typed vector, a
// changed unit, and an optional input set back to its default (left out).
TEST(InputForm, EditsGoIntoTheRequest) {
  std::optional<CapabilityForm> form = desktop::example_form_rows("hp_vessels_series_parallel");
  ASSERT_TRUE(form);
  for (FormRow& r : form->rows) {
    if (r.type == "vector") r.value = "4, 4";
    if (r.type == "choice") desktop::choose_entry(r, "series");
  }
  const std::string text = desktop::form_request_text(*form);
  // Only an opening quote followed by the typed text is matched.
  EXPECT_NE(text.find("\"4, 4"), std::string::npos) << text;
  EXPECT_NE(text.find("\"series\""), std::string::npos) << text;

  std::optional<CapabilityForm> aa_form = desktop::example_form_rows("hp_aa_gradient");
  ASSERT_TRUE(aa_form);
  // This needs at least one row with a unit field, since the found position is dereferenced.
  FormRow& first_unit = *std::find_if(aa_form->rows.begin(), aa_form->rows.end(), desktop::has_unit_field);
  first_unit.value = "760";
  first_unit.unit = "mmHg";
  const std::string aa = desktop::form_request_text(*aa_form);
  // A value and its unit go into the request as one string joined by a space.
  EXPECT_NE(aa.find("\"760 mmHg\""), std::string::npos) << aa;
}

TEST(CapabilityPage, HeaderKickerIsUpperCase) {
  EXPECT_EQ(desktop::header_kicker("Human physiology", "Respiratory"), "HUMAN PHYSIOLOGY · RESPIRATORY");
  // Both parts are upper-cased and always joined by " · ", even when the second is empty.
  EXPECT_EQ(desktop::header_kicker("Human physiology", ""), "HUMAN PHYSIOLOGY · ");
}

// Workers are queued, never run: a computation shows as a queued job and a
// new generation.
using World = desktop::testing::QueuedWorkers;

// Starting the app queues a warm-up job. Clearing it leaves the job count showing only the
// computations the test causes.
std::unique_ptr<desktop::DesktopApp> open_page(World& world) {
  auto app = desktop::start_app({}, false, world.services());
  world.jobs.clear();  // the warm-up
  desktop::open_capability(*app, "human_physiology", "hp_aa_gradient", false);
  return app;
}

// Enter and Ctrl+Enter, in a field or not: each press computes exactly once
// or, where nothing asks for it, not at all.
TEST(FrameKeys, EachPressComputesOnce) {
  struct Case {
    desktop::FrameKeys keys;
    bool field_lost_focus;  // a form field ended its edit in this frame
    int computations;
  };
  // Enter computes when a field let go of focus or when nothing is focused. Ctrl+Enter computes in
  // a focused field whether or not it let go. A field losing focus without a key, or Enter in
  // another focused widget, computes nothing. The first case has both Enter and a field ending its
  // edit, yet yields a single computation.
  const Case cases[] = {
      {{.enter = true, .widget_focused = true}, true, 1},        // Enter in a field
      {{.ctrl_enter = true, .widget_focused = true}, false, 1},  // Ctrl+Enter in a field
      {{.ctrl_enter = true, .widget_focused = true}, true, 1},   // even if the field lets go
      {{.enter = true}, false, 1},                               // Enter with no focus
      {{.widget_focused = true}, true, 0},                       // clicked elsewhere
      {{.enter = true, .widget_focused = true}, false, 0},       // Enter in another widget
  };
  for (const Case& c : cases) {
    World world;
    auto app = open_page(world);
    // Keys are handled first. Their record is what field_enter_computes uses to decide whether the
    // field's Enter still needs to compute.
    const desktop::KeyRecord record = desktop::handle_frame_keys(*app, c.keys);
    desktop::PageClicks clicks;
    clicks.compute = desktop::field_enter_computes(c.field_lost_focus, record);
    desktop::apply_page_clicks(*app, clicks, [](std::string_view, const std::string&) {});
    // Queued jobs count the computations, since workers never run.
    EXPECT_EQ(static_cast<int>(world.jobs.size()), c.computations)
        << c.keys.enter << c.keys.ctrl_enter << c.keys.widget_focused << c.field_lost_focus;
  }
}

TEST(CapabilityPage, ResetRestoresTheExampleAndComputesBeforeAReadingIsChosen) {
  World world;
  auto app = open_page(world);
  desktop::CapabilityPage& page = *app->capability();
  // A copy of the form as opened, holding the example values and units to compare against.
  const CapabilityForm example = page.form;
  for (FormRow& r : page.form.rows) {
    r.value = "junk";
    r.unit = "furlong";
  }
  page.form.target = "elsewhere";
  desktop::PageClicks clicks;
  clicks.reset = true;
  // A reading is chosen in the same frame as the reset, to check the order of the two.
  clicks.chosen_reading = std::make_pair(std::string_view("human_physiology"), std::string("hp_anion_gap"));
  std::size_t jobs_when_chosen = 0;
  std::string chosen;
  // The callback records how many jobs exist when it runs, which shows whether the reset's
  // computation was queued first.
  desktop::apply_page_clicks(*app, clicks, [&](std::string_view model, const std::string& key) {
    jobs_when_chosen = world.jobs.size();
    chosen = std::string(model) + "/" + key;
  });
  for (std::size_t i = 0; i < example.rows.size(); ++i) {
    EXPECT_EQ(page.form.rows[i].value, example.rows[i].example_value);
    EXPECT_EQ(page.form.rows[i].unit, example.rows[i].example_unit);
  }
  EXPECT_EQ(page.form.target, example.example_target);
  EXPECT_EQ(jobs_when_chosen, 1u);  // the reset's computation started first
  EXPECT_EQ(chosen, "human_physiology/hp_anion_gap");
  // The reset's computation leaves the page busy.
  EXPECT_TRUE(page.busy);
}

TEST(CapabilityPage, ResetOfARelationBringsBackItsTarget) {
  CapabilityForm form = relation("a");
  form.rows[0].example_value = "10";
  form.rows[0].value = "3";
  // reset_form brings back the example values and the example target F, which hides F's row again.
  desktop::reset_form(form);
  EXPECT_EQ(form.target, "F");
  EXPECT_EQ(form.rows[0].value, "10");
  EXPECT_EQ(names(form), (std::vector<std::string>{"m", "a"}));
}

}  // namespace

namespace {

// Builds a search hit. An empty model id gets the display name "other"; any other id gets "Human
// physiology".
desktop::SearchHit hit(std::string key, std::string title, std::string_view model = "human_physiology") {
  desktop::SearchHit h;
  h.key = std::move(key);
  h.title = std::move(title);
  h.model_id = model;
  h.model_display = model.empty() ? "other" : "Human physiology";
  return h;
}

TEST(CapabilityPage, ReadingCardOnlyOnTheReadCapabilityOrAnAlternative) {
  struct Case {
    const char* page;
    const char* asked;  // null: nothing asked
    bool has_reading;
    bool shown;
    bool own;
  };
  // The card shows only when the question asked for the open page and the reading's hit or one of
  // its alternatives is that page. "own" marks the case where the hit itself is that page.
  const Case cases[] = {
      {"hp_aa_gradient", "hp_aa_gradient", true, true, true},
      {"hp_alveolar_gas_equation", "hp_alveolar_gas_equation", true, true, false},  // an alternative
      {"hp_anion_gap", "hp_anion_gap", true, false, false},                        // neither
      {"hp_aa_gradient", nullptr, true, false, false},                             // opened from the list
      {"hp_aa_gradient", "hp_alveolar_gas_equation", true, false, false},           // asked another page
      {"hp_aa_gradient", "hp_aa_gradient", false, false, false},
  };
  for (const Case& c : cases) {
    World world;
    auto app = desktop::start_app({}, false, world.services());
    desktop::open_capability(*app, "human_physiology", c.page, false);
    // This records which capability the question asked about.
    if (c.asked) app->asked = std::make_pair(std::string_view("human_physiology"), std::string(c.asked));
    if (c.has_reading) {
      desktop::AskReading reading;
      reading.hit = hit("hp_aa_gradient", "A-a");
      reading.alternatives = {hit("hp_alveolar_gas_equation", "Alveolar gas equation")};
      app->reading = reading;
    }
    const desktop::ReadingShown shown = desktop::reading_shown(*app, *app->capability());
    EXPECT_EQ(shown.shown, c.shown) << c.page << " " << (c.asked ? c.asked : "-");
    EXPECT_EQ(shown.own, c.own) << c.page;
  }
}

// A read input appears as name = value, with the unit after a space only when there is one. Inputs
// join with commas and end with a full stop, and no inputs give an empty string. A reading button
// adds the model's display name only when the hit's model differs from the current one, while a
// hit button always adds it.
TEST(CapabilityPage, QuestionTexts) {
  EXPECT_EQ(desktop::your_question("what is my BMI"), "Your question: what is my BMI");
  EXPECT_EQ(desktop::read_inputs_text({{"FiO2", "0.3", ""}, {"Patm", "760", "mmHg"}}),
            "Read from the question: FiO2 = 0.3, Patm = 760 mmHg.");
  EXPECT_EQ(desktop::read_inputs_text({}), "");
  EXPECT_EQ(desktop::reading_button_text(hit("k", "Title"), "human_physiology"), "Title");
  EXPECT_EQ(desktop::reading_button_text(hit("k", "Title", ""), "human_physiology"), "Title (other)");
  EXPECT_EQ(desktop::hit_button_text(hit("k", "Title")), "Title (Human physiology)");
}

TEST(CapabilityPage, ChoosingAClosestCapabilityOpensItComputingAndDropsTheCard) {
  World world;
  auto app = desktop::start_app({}, false, world.services());
  world.jobs.clear();
  // A list of the closest capabilities is on show.
  app->ask_results = desktop::AskResults{"not read", {hit("hp_anion_gap", "Anion gap")}};
  desktop::choose_closest(*app, "human_physiology", "hp_anion_gap");
  // Choosing one drops the list, opens that capability and starts one computation.
  EXPECT_FALSE(app->ask_results);
  ASSERT_NE(app->capability(), nullptr);
  EXPECT_EQ(app->capability()->key, "hp_anion_gap");
  EXPECT_TRUE(app->capability()->busy);
  EXPECT_EQ(world.jobs.size(), 1u);
}

}  // namespace
