// The input form: heading, instruction, the target selector of a relation,
// the grid of inputs edited by type, and Compute / Reset.
#include "ui/input_form.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>

#include "desktop/chrome.h"
#include "ui/panel_text.h"

namespace ui {

namespace {

// An RGB fill for Compute; the hovered and pressed looks use it at 0.88 and 0.75 alpha.
constexpr std::uint32_t kComputeFill = 0xe0306f;
constexpr float kColumnGap = 16.0f;
// Minimum sizes: a longer label can make the button wider.
const ImVec2 kActionButton(110.0f, 30.0f);  // Compute, at least
const ImVec2 kResetButton(80.0f, 30.0f);

void show_target_choices(desktop::CapabilityForm& form) {
  for (const desktop::FormRow& row : form.rows) {
    // Nothing is shown as selected while the form has no target yet.
    const bool selected = form.target && *form.target == row.name;
    // Choosing an entry sets the target to that row's name; the selected entry takes default focus
    // so an opened list starts at it.
    if (ImGui::Selectable(desktop::target_entry(row).c_str(), selected)) form.target = row.name;
    if (selected) ImGui::SetItemDefaultFocus();
  }
}

void show_target_selector(desktop::CapabilityPage& page, float width) {
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const shell::TextStyle label = text::bold(14.5f);
  const float selector = desktop::target_selector_width(width);
  const float label_width = shell::measure(desktop::kFindLabel, label).x;
  // start.x cancels on both sides: the test is whether label, spacing and list fit in `width`. For
  // example, 40 + 8 + 300 = 348 ≤ 500 puts them on one line.
  const bool beside = start.x + label_width + ImGui::GetStyle().ItemSpacing.x + selector <= start.x + width;
  // Beside the list, "Find" sits on the baseline of the list's text.
  if (beside) shell::text_on_baseline(shell::field_baseline(), label);
  shell::styled_text(desktop::kFindLabel, label);
  if (beside) ImGui::SameLine();
  // The scope sets a minimum height for the combo drawn within it.
  shell::LeastHeight height;
  ImGui::SetNextItemWidth(selector);
  // The page key in the ID keeps each page's selector state apart.
  const std::string id = "##find-" + page.key;
  const std::string shown = desktop::target_shown(page.form);
  if (ImGui::BeginCombo(id.c_str(), shown.c_str())) {
    show_target_choices(page.form);
    ImGui::EndCombo();
  }
}

void show_field_label(const desktop::FormRow& row, float width, const desktop::Palette& palette) {
  std::string label = row.label;
  // Optional rows get the suffix; required rows show the label as it is.
  if (!row.required) label += desktop::kOptionalSuffix;
  shell::rich_text({{row.name, text::mono(14.0f, palette.accent)},
                    {" ", text::small(palette.weak)},
                    {label, text::small(palette.weak)}},
                   width);
}

void show_choice_list(desktop::FormRow& row, std::size_t position, float editor_width,
                      const desktop::Editor& editor) {
  // The row's position is pushed again, inside the one show_field_editor already pushed, and the
  // combo ID also carries the row's name.
  ImGui::PushID(static_cast<int>(position));
  ImGui::SetNextItemWidth(editor_width);
  const std::string id = "##list-" + row.name;
  const std::string shown(desktop::list_shown(row));
  if (ImGui::BeginCombo(id.c_str(), shown.c_str())) {
    for (const std::string& entry : editor.entries) {
      // For an optional row the default entry stands for an empty value, so it shows as selected
      // exactly when the value is empty.
      const bool is_default = !row.required && entry == desktop::kDefaultEntry;
      const bool selected = is_default ? row.value.empty() : row.value == entry;
      // choose_entry, not this loop, decides what the row's value becomes.
      if (ImGui::Selectable(entry.c_str(), selected)) desktop::choose_entry(row, entry);
      if (selected) ImGui::SetItemDefaultFocus();
    }
    ImGui::EndCombo();
  }
  ImGui::PopID();
}

void show_field_editor(desktop::FormRow& row, std::size_t position, float width,
                       const std::optional<std::string>& focus_input, const desktop::KeyRecord& keys,
                       desktop::PageClicks& clicks) {
  // The editor kind decides between a choice list and a free text field; the width comes from the
  // row.
  const desktop::Editor editor = desktop::editor_for(row);
  const float editor_width = desktop::value_editor_width(row, width);
  // The position is the row's index in form.rows, not in the visible list, so the "##value" and
  // "##unit" IDs of a row stay the same when other rows are hidden.
  ImGui::PushID(static_cast<int>(position));
  shell::LeastHeight height;  // text fields and lists alike
  if (editor.kind == desktop::EditorKind::List) {
    show_choice_list(row, position, editor_width, editor);
  } else {
    // The focus request must come before the field it targets; it only matches the field whose
    // name is focus_input.
    if (focus_input && *focus_input == row.name) ImGui::SetKeyboardFocusHere();
    ImGui::SetNextItemWidth(editor_width);
    const std::string hint(editor.hint);
    ImGui::InputTextWithHint("##value", hint.c_str(), &row.value);
    // Leaving the field can count as Compute, as field_enter_computes decides from the
    // deactivation and this frame's keys.
    if (desktop::field_enter_computes(ImGui::IsItemDeactivated(), keys)) clicks.compute = true;
  }
  // The unit field sits on the same line at a fixed width, with its own Enter handling and
  // tooltip.
  if (desktop::has_unit_field(row)) {
    ImGui::SameLine();
    ImGui::SetNextItemWidth(desktop::kUnitFieldWidth);
    ImGui::InputText("##unit", &row.unit);
    if (desktop::field_enter_computes(ImGui::IsItemDeactivated(), keys)) clicks.compute = true;
    shell::hover_text(desktop::unit_tooltip(row));
  }
  ImGui::PopID();
}

// A small turning arc, as tall as an interactive widget, in the middle of a
// row `row_height` tall.
void spinner(std::uint32_t rgb, float row_height) {
  // The widget height serves as the spinner's width. Dummy reserves that width and the full row
  // height, so the arc is centred vertically on the button row.
  const float size = shell::widget_height();
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(size, row_height));
  const ImVec2 centre(at.x + size * 0.5f, at.y + row_height * 0.5f);
  // The start angle grows by 6 radians per second; at 1.5 s it is 9. The arc spans 4.2 radians at
  // 0.35 of the size, in 24 segments.
  const float start = static_cast<float>(ImGui::GetTime()) * 6.0f;
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->PathArcTo(centre, size * 0.35f, start, start + 4.2f, 24);
  draw->PathStroke(colour(rgb), 0, 2.5f);
}

void show_form_actions(const desktop::CapabilityPage& page, const desktop::Palette& palette,
                       desktop::PageClicks& clicks) {
  shell::ButtonLook compute;
  compute.size = desktop::kTextSizes.button;
  compute.font = shell::family_font(shell::kBold, compute.size);
  compute.least = kActionButton;
  // While the page is busy, Compute is disabled. The tooltip uses AllowWhenDisabled so it still
  // appears.
  ImGui::BeginDisabled(page.busy);
  ImGui::PushStyleColor(ImGuiCol_Button, colour4(kComputeFill));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, colour4(kComputeFill, 0.88f));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, colour4(kComputeFill, 0.75f));
  ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32_WHITE);
  if (shell::button("##compute", "Compute", compute)) clicks.compute = true;
  // All four colours are popped before EndDisabled, keeping the push and pop order nested.
  ImGui::PopStyleColor(4);
  ImGui::EndDisabled();
  shell::hover_text(desktop::kComputeTooltip, ImGuiHoveredFlags_AllowWhenDisabled);
  shell::ButtonLook reset;
  reset.size = desktop::kTextSizes.button;
  reset.least = kResetButton;
  // Reset is measured before it is drawn: its width decides whether it fits on the row, and its
  // baseline places the offline note.
  const shell::ButtonLayout reset_layout = shell::layout_button("Reset", reset);
  shell::same_line_or_wrap(reset_layout.size.x);
  if (shell::button("##reset", "Reset", reset)) clicks.reset = true;
  shell::hover_text(desktop::kResetTooltip);
  // The height of Reset, the last item drawn, is used to centre the spinner in this row.
  const float row_height = ImGui::GetItemRectSize().y;
  if (page.busy) {
    shell::same_line_or_wrap(shell::widget_height());
    spinner(palette.accent, row_height);
  }
  // Beside the buttons the note sits on the baseline of their text; when the
  // row wraps it starts the next line like any other item.
  const shell::TextStyle note = text::small(palette.weak);
  if (shell::same_line_or_wrap(shell::measure(desktop::kOfflineNote, note).x)) shell::text_on_baseline(reset_layout.baseline, note);
  shell::styled_text(desktop::kOfflineNote, note);
}

}  // namespace

void show_input_form(desktop::CapabilityPage& page, float width, const desktop::Palette& palette,
                     const std::optional<std::string>& focus_input, const desktop::KeyRecord& keys,
                     desktop::PageClicks& clicks) {
  shell::styled_text(desktop::kFormHeading, text::bold(17.0f));
  shell::styled_text(desktop::form_instruction(page.form), text::small(palette.weak));
  shell::vspace(6.0f);
  if (desktop::offers_target(page.form)) {
    show_target_selector(page, width);
    shell::vspace(4.0f);
  }
  // visible_rows gives indices into form.rows. They are laid out `columns` to a row, and the last
  // row takes the remainder; 5 rows in 2 columns give rows of 2, 2 and 1.
  const std::vector<std::size_t> rows = desktop::visible_rows(page.form);
  const int columns = desktop::form_columns(width);
  for (std::size_t first = 0; first < rows.size(); first += static_cast<std::size_t>(columns)) {
    const std::size_t count = std::min(rows.size() - first, static_cast<std::size_t>(columns));
    shell::grid_row(columns, width, kColumnGap, count, 4.0f, [&](std::size_t i, float cell) {
      const std::size_t position = rows[first + i];
      desktop::FormRow& row = page.form.rows[position];
      show_field_label(row, cell, palette);
      show_field_editor(row, position, cell, focus_input, keys, clicks);
    });
  }
  shell::vspace(6.0f);
  show_form_actions(page, palette, clicks);
}

}  // namespace ui
