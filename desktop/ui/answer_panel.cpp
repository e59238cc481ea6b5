// The answer card: the outcome's heading, the computed values with their
// Copy buttons, what the answer assumed and how long it took; and the
// explanation card below it.
#include <imgui.h>

#include "desktop/chrome.h"
#include "desktop/panels.h"
#include "ui/panel_text.h"
#include "ui/panels.h"

namespace ui {

namespace {

// Subtracted from the width given to the value's text runs, so wrapped text stops short of the
// place where the Copy button is drawn.
constexpr float kCopyRoom = 60.0f;     // kept free at the right of a value for Copy
constexpr float kExactWrap = 522.0f;  // where a long exact value's hover text breaks

shell::ButtonLook copy_look() {
  shell::ButtonLook look;
  look.size = desktop::kTextSizes.button;
  return look;
}

void show_copy_button(const desktop::ValueLine& line) {
  // The clipboard gets copy_text(line), which can differ from the shortened text that
  // shown_value_text puts on screen. "##copy" is the same on every line; show_answer pushes each
  // line's index so the buttons stay apart.
  if (shell::button("##copy", "Copy", copy_look())) ImGui::SetClipboardText(desktop::copy_text(line).c_str());
  shell::hover_text("Copy every digit");
}

void show_value_line(const desktop::ValueLine& line, const desktop::Palette& palette) {
  const float room = shell::room();
  // Taken before anything is drawn, so the Copy button can be put back at the row's top. For
  // example, with room 400 and a 52-wide button, it lands at row.x + 348.
  const ImVec2 row = ImGui::GetCursorScreenPos();
  const std::string shown = desktop::shown_value_text(line.text);
  // An empty unit adds no run at all, so no stray space follows the value.
  const std::string unit = line.unit.empty() ? std::string() : " " + line.unit;
  std::vector<shell::TextRun> runs = {
      {line.name, text::mono(17.0f, palette.accent)},
      {" = ", text::mono(17.0f, palette.weak)},
      {shown, text::bold(19.0f, palette.text)},
  };
  if (!unit.empty()) runs.push_back({unit, text::sans(16.0f, palette.text)});
  ImGui::BeginGroup();
  shell::rich_text(runs, room - kCopyRoom);
  // Called right after rich_text, so the exact value shows when the pointer is over the value's
  // text.
  shell::hover_text(line.exact, 0, kExactWrap);
  const float button = shell::layout_button("Copy", copy_look()).size.x;
  ImGui::SetCursorScreenPos(ImVec2(row.x + room - button, row.y));
  show_copy_button(line);
  ImGui::EndGroup();
  if (!line.label.empty()) shell::styled_text(line.label, text::small(palette.weak));
}

void show_answer(const desktop::AnswerView& answer, const desktop::Palette& palette) {
  shell::styled_text(desktop::outcome_heading(answer.outcome),
                     text::bold(17.0f, answer.solved ? palette.good : palette.bad));
  // An unsolved answer shows only its heading in the bad colour and its message; no value cards,
  // assumptions or timing follow.
  if (!answer.solved) {
    shell::styled_text(answer.message, text::body());
    return;
  }
  shell::BoxStyle value_card;
  value_card.margin_x = 12.0f;
  value_card.margin_y = 8.0f;
  value_card.radius = 8.0f;
  value_card.fill = colour(palette.inset);
  value_card.space_after = 2.0f;
  const float width = shell::room();
  for (std::size_t i = 0; i < answer.values.size(); ++i) {
    // The index on the ID stack keeps each card's "value" box and its Copy button distinct from
    // the other lines'.
    ImGui::PushID(static_cast<int>(i));
    shell::box("value", width, value_card, [&] { show_value_line(answer.values[i], palette); });
    ImGui::PopID();
  }
  if (!answer.heading.empty()) shell::styled_text(answer.heading, text::small(palette.weak));
  if (!answer.assumptions.empty())
    shell::styled_text(desktop::assumptions_text(answer.assumptions), text::small(palette.weak));
  shell::styled_text(desktop::computed_in_text(answer.ms), text::small(palette.weak));
}

void show_explanation(const std::string& explanation) {
  shell::styled_text("What this means", text::bold(17.0f));
  shell::styled_text(explanation, text::body());
}

}  // namespace

void draw_answer_panel(const desktop::CapabilityPage& page, float width, const desktop::Palette& palette) {
  // Until the page has an answer, neither the answer card nor the explanation card is drawn.
  if (!page.answer) return;
  const desktop::AnswerView& answer = *page.answer;
  shell::box("answer", width, text::page_card(palette), [&] { show_answer(answer, palette); });
  if (desktop::shows_explanation(answer))
    shell::box("explanation", width, text::page_card(palette), [&] { show_explanation(*answer.explanation); });
}

}  // namespace ui
