// The central page: the model page, or a capability page as a column of
// cards (header with its typeset equation and conditions, form, answer,
// figures). Clicks are gathered while drawing and applied afterwards.
#include <imgui.h>

#include <cfloat>

#include "desktop/asking.h"
#include "desktop/chrome.h"
#include "desktop/data.h"
#include "desktop/math_paint.h"
#include "desktop/page_form.h"
#include "shell/math_painter.h"
#include "ui/input_form.h"
#include "ui/panel_text.h"
#include "ui/panels.h"
#include "ui/ui.h"

namespace ui {

namespace {

// Unpacks a 0xRRGGBB value into an opaque colour; for example, 0x336699 gives 0x33, 0x66, 0x99 and
// alpha 255.
desktop::Colour ink(std::uint32_t rgb) {
  return {static_cast<std::uint8_t>((rgb >> 16) & 0xff), static_cast<std::uint8_t>((rgb >> 8) & 0xff),
          static_cast<std::uint8_t>(rgb & 0xff), 255};
}

std::string model_display(const desktop::CapabilityPage& page) {
  const std::string_view id = page.form.model;
  // A model id missing from the catalog index is shown as the raw id.
  if (const desktop::IndexModel* model = desktop::find_index_model(desktop::load_catalog_index(), id))
    return model->display;
  return std::string(id);
}

void show_equation(const desktop::CapData& cap, float width, const desktop::Palette& palette) {
  shell::BoxStyle style;
  style.margin_x = 14.0f;
  style.margin_y = 10.0f;
  style.radius = 8.0f;
  style.fill = colour(palette.inset);
  style.stroke = colour(palette.border);
  style.space_after = 0.0f;
  shell::box("equation", width, style, [&] {
    // An equation too wide even at its floor size is cut at the box's edge,
    // not drawn over it.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // at is the content origin, so at.x - margin_x is the box's left edge and at.x + inner +
    // margin_x its right edge. The clip sits 1 pixel inside both edges and the top, and has no
    // lower limit.
    const float inner = width - 2.0f * style.margin_x;
    ImGui::PushClipRect(ImVec2(at.x - style.margin_x + 1.0f, at.y - style.margin_y + 1.0f),
                        ImVec2(at.x + inner + style.margin_x - 1.0f, FLT_MAX), true);
    shell::ImGuiMathUi ui;
    desktop::paint_equation(ui, cap, ink(palette.text));
    ImGui::PopClipRect();
  });
}

void show_conditions(const desktop::CapData& cap, const desktop::Palette& palette) {
  text::section_heading(desktop::kHoldsWhen, palette.weak);
  for (std::size_t i = 0; i < cap.conditions.size(); ++i) {
    // Each condition has both a tree and its text; paint_formula gets both.
    const qo::Json* tree = desktop::condition_tree(cap, i);
    // The index on the ID stack keeps each condition's painted items apart in ImGui's ID stack.
    ImGui::PushID(static_cast<int>(i));
    shell::ImGuiMathUi ui;
    desktop::paint_formula(ui, ink(palette.text), ink(palette.accent), tree, cap.conditions[i]);
    ImGui::PopID();
  }
}

void show_capability_header(const desktop::CapabilityPage& page, float width, const desktop::Palette& palette) {
  shell::styled_text(desktop::header_kicker(model_display(page), page.topic), text::bold(11.5f, palette.weak));
  shell::styled_text(page.title, text::bold(24.0f));
  // Without capability data, the header stops at the kicker and the title.
  if (page.cap == nullptr) return;
  const desktop::CapData& cap = *page.cap;
  // The equation box appears when there is either equation text or a math tree.
  if (!cap.eq.empty() || cap.math) {
    shell::vspace(4.0f);
    show_equation(cap, width, palette);
  }
  if (!cap.purpose.empty()) {
    shell::vspace(4.0f);
    shell::styled_text(cap.purpose, text::body());
  }
  if (!cap.conditions.empty()) {
    shell::vspace(4.0f);
    show_conditions(cap, palette);
  }
}

// The ask box's text, in italics.
void show_your_question(const desktop::DesktopApp& app, const desktop::Palette& palette) {
  shell::styled_text(desktop::your_question(app.question),
                     text::face(desktop::kMathItalicFamily, 14.5f, colour(palette.weak)));
}

// A label then buttons in one row that wraps, all in the small text style;
// returns the clicked button.
std::optional<std::size_t> button_row(std::string_view label, const std::vector<std::string>& buttons,
                                      const desktop::Palette& palette) {
  return shell::wrapping_button_row(label, text::small(palette.weak), buttons, desktop::kTextSizes.small);
}

// The card of a question that was not read: its message and the closest
// capabilities; returns the one chosen.
std::optional<std::pair<std::string_view, std::string>> show_ask_results(const desktop::DesktopApp& app,
                                                                         const desktop::AskResults& results,
                                                                         const desktop::Palette& palette) {
  std::optional<std::pair<std::string_view, std::string>> chosen;
  shell::styled_text(desktop::kNotRead, text::bold(14.5f));
  show_your_question(app, palette);
  shell::styled_text(results.message, text::sans(14.5f, palette.bad));
  if (!results.hits.empty()) {
    std::vector<std::string> buttons;
    for (const desktop::SearchHit& hit : results.hits) buttons.push_back(desktop::hit_button_text(hit));
    // The returned index maps back into hits, which are in the same order as the buttons.
    if (std::optional<std::size_t> i = button_row(desktop::kClosestCapabilities, buttons, palette))
      chosen = std::make_pair(results.hits[*i].model_id, results.hits[*i].key);
  }
  return chosen;
}

void show_reading_panel(const desktop::DesktopApp& app, const desktop::CapabilityPage& page, bool own,
                        const desktop::Palette& palette, desktop::PageClicks& clicks) {
  const desktop::AskReading& reading = *app.reading;
  std::vector<shell::TextRun> title = {{desktop::kReadAs, text::bold(14.5f)},
                                       {" ", text::bold(14.5f)},
                                       {page.title, text::bold(14.5f, palette.accent)}};
  // When the page is not the reading's own, the title gets a "your choice" note, and the reading's
  // message and inputs are left out below.
  if (!own) {
    title.push_back({" ", text::small(palette.weak)});
    title.push_back({desktop::kYourChoice, text::small(palette.weak)});
  }
  shell::rich_text(title, shell::room());
  show_your_question(app, palette);
  if (own && !reading.answered) shell::styled_text(reading.message, text::sans(14.5f, palette.bad));
  if (own && !reading.inputs.empty())
    shell::styled_text(desktop::read_inputs_text(reading.inputs), text::small(palette.weak));
  const std::vector<const desktop::SearchHit*> others =
      desktop::reading_candidates(reading, page.form.model, page.key);
  if (others.empty()) return;
  std::vector<std::string> buttons;
  for (const desktop::SearchHit* hit : others) buttons.push_back(desktop::reading_button_text(*hit, page.form.model));
  if (std::optional<std::size_t> i = button_row(desktop::kOrReadAs, buttons, palette))
    clicks.chosen_reading = std::make_pair(others[*i]->model_id, others[*i]->key);
}

void show_capability_page(desktop::DesktopApp& app, desktop::CapabilityPage& page, float width,
                          const desktop::Palette& palette, const desktop::KeyRecord& keys,
                          desktop::PageClicks& clicks) {
  // The focus request is moved out and cleared, so it applies to this frame only.
  std::optional<std::string> focus_input = std::move(app.focus_input);
  app.focus_input.reset();
  // The header and form content are laid out 32 less than the card's width.
  const float inner = width - 32.0f;
  // The reading card, when shown, comes first, above the capability's header.
  if (const desktop::ReadingShown reading = desktop::reading_shown(app, page); reading.shown)
    shell::box("reading", width, text::page_card(palette),
               [&] { show_reading_panel(app, page, reading.own, palette, clicks); });
  shell::box("header", width, text::page_card(palette), [&] { show_capability_header(page, inner, palette); });
  shell::box("form", width, text::page_card(palette),
             [&] { show_input_form(page, inner, palette, focus_input, keys, clicks); });
  // The answer and figures get their own cards outside the form card, and each checks for itself
  // whether it has anything to show.
  draw_answer_panel(page, width, palette);
  draw_figures_panel(page, width, palette);
}

}  // namespace

void draw_page(desktop::DesktopApp& app, float width, const desktop::Palette& palette,
               const desktop::KeyRecord& keys) {
  desktop::PageClicks clicks;
  if (app.ask_results) {
    const desktop::AskResults results = *app.ask_results;  // the card may remove it
    // chosen holds a string_view into this copy. The copy lives until choose_closest returns, even
    // if the card removes app.ask_results.
    std::optional<std::pair<std::string_view, std::string>> chosen;
    shell::box("ask-results", width, text::page_card(palette),
               [&] { chosen = show_ask_results(app, results, palette); });
    if (chosen) desktop::choose_closest(app, chosen->first, chosen->second);
  }
  // With no capability page, the model page is drawn, falling back to hp::kModelId when the page
  // is not a model page either.
  if (desktop::CapabilityPage* page = app.capability()) {
    show_capability_page(app, *page, width, palette, keys, clicks);
  } else {
    const auto* model = std::get_if<desktop::ModelPage>(&app.page);
    draw_model_page(app, model != nullptr ? model->model : hp::kModelId, width, palette);
  }
  // Space at the foot of the page, plus a zero-height item `width` wide, so the column always
  // spans its full width.
  shell::vspace(24.0f);
  ImGui::Dummy(ImVec2(width, 0));
  // The gathered clicks are applied only after everything is drawn. Reading choices go through
  // apply_ask_reply.
  desktop::apply_page_clicks(app, clicks, [&](std::string_view model_id, const std::string& key) {
    desktop::apply_ask_reply(app, model_id, key);
  });
}

}  // namespace ui
