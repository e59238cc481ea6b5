// The central page: the model page, or a capability page as a column of
// cards (header with its typeset equation and conditions, form, answer,
// figures). Clicks are gathered while drawing and applied afterwards.
#include <imgui.h>

#include "desktop/data.h"
#include "desktop/math.h"
#include "desktop/math_paint.h"
#include "desktop/page_form.h"
#include "shell/math_painter.h"
#include "ui/input_form.h"
#include "ui/panel_text.h"
#include "ui/panels.h"
#include "ui/ui.h"

namespace ui {

namespace {

desktop::Colour ink(std::uint32_t rgb) {
  return {static_cast<std::uint8_t>((rgb >> 16) & 0xff), static_cast<std::uint8_t>((rgb >> 8) & 0xff),
          static_cast<std::uint8_t>(rgb & 0xff), 255};
}

std::string model_display(const desktop::CapabilityPage& page) {
  const std::string_view id = page.form.model;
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
  style.space_after = 4.0f;
  shell::box("equation", width, style, [&] {
    shell::ImGuiMathUi ui;
    desktop::paint_equation(ui, cap, ink(palette.text));
  });
}

void show_conditions(const desktop::CapData& cap, const desktop::Palette& palette) {
  text::section_heading(desktop::kHoldsWhen, palette.weak);
  for (std::size_t i = 0; i < cap.conditions.size(); ++i) {
    const qo::Json* tree = nullptr;
    if (i < cap.cond_math.size() && cap.cond_math[i] && !cap.cond_math[i]->is_null() &&
        !desktop::check_math_tree(*cap.cond_math[i]))
      tree = &*cap.cond_math[i];
    ImGui::PushID(static_cast<int>(i));
    shell::ImGuiMathUi ui;
    desktop::paint_formula(ui, ink(palette.text), ink(palette.accent), tree, cap.conditions[i]);
    ImGui::PopID();
  }
}

void show_capability_header(const desktop::CapabilityPage& page, float width, const desktop::Palette& palette) {
  shell::styled_text(desktop::header_kicker(model_display(page), page.topic), text::bold(11.5f, palette.weak));
  shell::styled_text(page.title, text::bold(24.0f));
  if (page.cap == nullptr) return;
  const desktop::CapData& cap = *page.cap;
  const bool equation = !cap.eq.empty() || cap.math;
  if (equation) {
    shell::vspace(4.0f);
    show_equation(cap, width, palette);  // leaves its 4 points below
  }
  if (!cap.purpose.empty()) {
    if (!equation) shell::vspace(4.0f);
    shell::styled_text(cap.purpose, text::body());
  }
  if (!cap.conditions.empty()) {
    shell::vspace(4.0f);
    show_conditions(cap, palette);
  }
}

void show_capability_page(desktop::DesktopApp& app, desktop::CapabilityPage& page, float width,
                          const desktop::Palette& palette, const desktop::KeyRecord& keys,
                          desktop::PageClicks& clicks) {
  std::optional<std::string> focus_input = std::move(app.focus_input);
  app.focus_input.reset();
  const float inner = width - 32.0f;
  shell::box("header", width, text::page_card(palette), [&] { show_capability_header(page, inner, palette); });
  shell::box("form", width, text::page_card(palette),
             [&] { show_input_form(page, inner, palette, focus_input, keys, clicks); });
  draw_answer_panel(page, width, palette);
  draw_figures_panel(page, width, palette);
}

}  // namespace

void draw_page(desktop::DesktopApp& app, float width, const desktop::Palette& palette,
               const desktop::KeyRecord& keys) {
  ImGui::PushItemWidth(width);
  desktop::PageClicks clicks;
  if (desktop::CapabilityPage* page = app.capability()) {
    show_capability_page(app, *page, width, palette, keys, clicks);
    shell::vspace(24.0f);
    ImGui::Dummy(ImVec2(width, 0));
  } else if (const auto* model = std::get_if<desktop::ModelPage>(&app.page)) {
    draw_model_page(app, model->model, width, palette);
  } else {
    draw_model_page(app, hp::kModelId, width, palette);
  }
  ImGui::PopItemWidth();
  desktop::apply_page_clicks(app, clicks, [](std::string_view, const std::string&) {});
}

}  // namespace ui
