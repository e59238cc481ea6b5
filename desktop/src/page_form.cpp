// The capability page's and input form's decisions.
#include "desktop/page_form.h"

#include <algorithm>
#include <cmath>

#include "desktop/panels.h"

namespace desktop {

// Joins the two parts with " · " and upper-cases the whole line through upper_case, so a model
// display "Heat" and topic "Flow" come out as "HEAT · FLOW".
std::string header_kicker(std::string_view model_display, std::string_view topic) {
  std::string line(model_display);
  line += " · ";
  line += topic;
  return upper_case(line);
}

std::string your_question(std::string_view question) { return "Your question: " + std::string(question); }

std::string hit_button_text(const SearchHit& hit) { return hit.title + " (" + hit.model_display + ")"; }

// The title alone names a hit from the page's own model; a hit from another model also carries
// that model's display name in parentheses.
std::string reading_button_text(const SearchHit& hit, std::string_view page_model_id) {
  return hit.model_id == page_model_id ? hit.title : hit_button_text(hit);
}

// Empty inputs give the empty text; otherwise, e.g., "Read from the question: a = 2 m, b = 3."
// with a unit only where one is set and a closing full stop.
std::string read_inputs_text(const std::vector<ReadInput>& inputs) {
  if (inputs.empty()) return {};
  std::string out = "Read from the question: ";
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    if (i > 0) out += ", ";
    out += inputs[i].name + " = " + inputs[i].value;
    if (!inputs[i].unit.empty()) out += " " + inputs[i].unit;
  }
  return out + ".";
}

// Shown only when both an asked pair and a reading exist and the pair matches this page's model
// and key; the second flag is true only when the reading's main hit is this page, false when the
// page is just among the alternatives.
ReadingShown reading_shown(const DesktopApp& app, const CapabilityPage& page) {
  if (!app.asked || !app.reading) return {};
  if (app.asked->first != page.form.model || app.asked->second != page.key) return {};
  const AskReading& reading = *app.reading;
  const auto is_page = [&](const SearchHit& hit) { return hit.model_id == page.form.model && hit.key == page.key; };
  if (is_page(reading.hit)) return {true, true};
  for (const SearchHit& hit : reading.alternatives)
    if (is_page(hit)) return {true, false};
  return {};
}

// Clears the ask results before the capability is opened.
void choose_closest(DesktopApp& app, std::string_view model_id, std::string_view key) {
  app.ask_results.reset();
  open_capability(app, model_id, key, true);
}

bool offers_target(const CapabilityForm& form) { return form.is_formula; }

std::string_view form_instruction(const CapabilityForm& form) {
  return offers_target(form) ? kChooseTargetInstruction : kFillInInstruction;
}

// Indices of all rows except the one named by the target; with no target every row is kept.
std::vector<std::size_t> visible_rows(const CapabilityForm& form) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < form.rows.size(); ++i)
    if (!form.target || form.rows[i].name != *form.target) out.push_back(i);
  return out;
}

// Floors the width over 330 and keeps it within 1..3: 700 gives 2, 1000 gives 3, 200 gives 0 and
// so 1.
int form_columns(float width) {
  const float n = std::floor(width / 330.0f);
  return n >= 3.0f ? 3 : n <= 1.0f ? 1 : static_cast<int>(n);
}

std::string target_entry(const FormRow& row) { return row.name + " — " + row.label; }

// Empty with no target; the target's entry text when a row has its name, else the bare target
// name.
std::string target_shown(const CapabilityForm& form) {
  if (!form.target) return {};
  for (const FormRow& row : form.rows)
    if (row.name == *form.target) return target_entry(row);
  return *form.target;
}

// Takes off the unit reserve when the row has a unit field, plus 8, but never goes below 60: 100
// without a unit gives 92, 50 gives 60.
float value_editor_width(const FormRow& row, float available) {
  return std::max(available - (has_unit_field(row) ? kUnitReserve : 0.0f) - 8.0f, 60.0f);
}

float target_selector_width(float available) { return std::min(available - 8.0f, 460.0f); }

// Booleans and choices get a list, led by the default entry when optional; vectors and matrices
// get their hint whether required or not; other optional rows get the optional hint, and required
// ones an editor left as constructed.
Editor editor_for(const FormRow& row) {
  Editor editor;
  const bool boolean = row.type == "boolean";
  if (boolean || row.type == "choice") {
    editor.kind = EditorKind::List;
    if (!row.required) editor.entries.emplace_back(kDefaultEntry);
    if (boolean) {
      editor.entries.emplace_back("true");
      editor.entries.emplace_back("false");
    } else {
      editor.entries.insert(editor.entries.end(), row.choices.begin(), row.choices.end());
    }
  } else if (row.type == "vector") {
    editor.hint = kVectorHint;
  } else if (row.type == "matrix") {
    editor.hint = kMatrixHint;
  } else if (!row.required) {
    editor.hint = kOptionalHint;
  }
  return editor;
}

// An empty value shows as the choose entry when required and as the default entry when optional.
std::string_view list_shown(const FormRow& row) {
  if (!row.value.empty()) return row.value;
  return row.required ? kChooseEntry : kDefaultEntry;
}

// Choosing the default entry on an optional row empties the value, which list_shown turns back
// into the default entry.
void choose_entry(FormRow& row, std::string_view entry) {
  if (!row.required && entry == kDefaultEntry)
    row.value.clear();
  else
    row.value = entry;
}

std::string unit_tooltip(const FormRow& row) {
  return "Unit (any unit of the same kind, e.g. " + row.kind_unit + ")";
}

KeyRecord handle_frame_keys(DesktopApp& app, const FrameKeys& keys) {
  apply_shortcuts(app, keys);
  KeyRecord record;
  record.enter = keys.enter || keys.ctrl_enter;
  // Ctrl+Enter always belongs to the shortcut; a bare Enter only when no
  // widget had the focus (then no field can be leaving it).
  record.enter_taken = keys.ctrl_enter || (keys.enter && !keys.widget_focused);
  return record;
}

// Computes only when the field lost focus this frame, Enter was pressed, and the shortcut did not
// take that Enter.
bool field_enter_computes(bool lost_focus, const KeyRecord& keys) {
  return lost_focus && keys.enter && !keys.enter_taken;
}

// Puts back each row's example value and unit and the example target.
void reset_form(CapabilityForm& form) {
  for (FormRow& row : form.rows) {
    row.value = row.example_value;
    row.unit = row.example_unit;
  }
  form.target = form.example_target;
}

}  // namespace desktop
