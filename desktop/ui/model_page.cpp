// The model page: the model's card, then its topics as a grid of cards
// with a button for every capability.
#include <imgui.h>

#include <optional>
#include <string>

#include "desktop/panels.h"
#include "ui/panel_text.h"
#include "ui/panels.h"

namespace ui {

namespace {

// The space between topic cards in a row; kSpaceAfterRow is the space below each row.
constexpr float kColumnGap = 10.0f;
constexpr float kSpaceAfterRow = 6.0f;

void show_model_card(const desktop::IndexModel& model, const desktop::Palette& palette) {
  text::section_heading(model.field, palette.weak);
  shell::styled_text(model.display, text::bold(26.0f));
  shell::styled_text(model.summary, text::sans(14.5f, palette.weak));
  // The counts line is set in the accent colour, apart from the weak summary above it.
  shell::styled_text(desktop::model_counts_text(model), text::small(palette.accent));
}

// A click records the capability's key; a later click replaces it.
void show_topic_card(const desktop::IndexTopic& topic, std::optional<std::string>& chosen) {
  shell::styled_text(topic.name, text::bold(15.0f));
  shell::vspace(2.0f);
  const float room = shell::room();
  // Each button's ID is the capability's key. Its title wraps within the card's room, so long
  // titles do not widen the card.
  for (const desktop::IndexCapability& cap : topic.caps)
    if (shell::wrapping_button(cap.key.c_str(), cap.title, room)) chosen = cap.key;
}

}  // namespace

void draw_model_page(desktop::DesktopApp& app, std::string_view model_id, float width,
                     const desktop::Palette& palette) {
  // A model id missing from the catalog index draws nothing at all on the page.
  const desktop::IndexModel* model = desktop::find_index_model(desktop::load_catalog_index(), model_id);
  if (model == nullptr) return;
  shell::box("model", width, text::page_card(palette, 10.0f), [&] { show_model_card(*model, palette); });
  const int columns = desktop::topic_columns(width);
  // A click is only recorded while the grid is drawn. The capability opens after the loop, so the
  // grid is drawn in full from the state it started with.
  std::optional<std::string> chosen;
  std::size_t first = 0;
  for (std::size_t count : desktop::grid_row_sizes(model->topics.size(), columns)) {
    // first is pushed as an ID so the "topic" boxes of different rows do not collide.
    ImGui::PushID(static_cast<int>(first));
    shell::grid_row(columns, width, kColumnGap, count, kSpaceAfterRow, [&](std::size_t i, float cell) {
      shell::box("topic", cell, text::page_card(palette, 0.0f), [&] { show_topic_card(model->topics[first + i], chosen); });
    });
    ImGui::PopID();
    first += count;
  }
  // Only the last click in the frame opens, since each click replaces the one before.
  if (chosen) desktop::open_capability(app, model_id, *chosen, true);
}

}  // namespace ui
