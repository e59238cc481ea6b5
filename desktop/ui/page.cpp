// The central page: welcome, model or capability.
#include <imgui.h>
#include <imgui_stdlib.h>

#include "desktop/data.h"
#include "ui/panels.h"
#include "ui/ui.h"

namespace ui {

namespace {

constexpr std::uint32_t kComputeFill = 0xe0306f;

void heading(const std::string& text) {
  if (ImFont* font = heading_font()) ImGui::PushFont(font);
  ImGui::TextWrapped("%s", text.c_str());
  if (heading_font() != nullptr) ImGui::PopFont();
}

void bold(const std::string& text) {
  if (ImFont* font = bold_font()) ImGui::PushFont(font);
  ImGui::TextWrapped("%s", text.c_str());
  if (bold_font() != nullptr) ImGui::PopFont();
}

std::string equation_text(const desktop::CapData& cap) {
  std::string out;
  for (const desktop::EquationRun& run : cap.eq) {
    if (run.flag == 1) out += "^";
    if (run.flag == 2) out += "_";
    out += run.text;
  }
  return out;
}

// What the user asked for while the page was drawn; applied afterwards.
struct PageActions {
  bool compute = false;
  bool reset = false;
};

void draw_form(desktop::CapabilityPage& page, float width, const desktop::Palette& palette, PageActions& actions) {
  card("form", width, palette, [&] {
    bold("Inputs");
    ImGui::TextColored(colour4(palette.weak), "%s",
                       "Fill in the inputs (prefilled with a worked example), then press Compute.");
    ImGui::Dummy(ImVec2(0, 4));
    const float inner = width - 32.0f;
    for (desktop::FormRow& row : page.form.rows) {
      ImGui::PushID(row.name.c_str());
      ImGui::TextUnformatted((row.name + (row.label.empty() ? "" : " — " + row.label)).c_str());
      const bool pure = row.kind_unit.empty() || row.kind_unit == "1";
      ImGui::SetNextItemWidth(pure ? inner : inner * 0.65f);
      if (ImGui::InputText("##value", &row.value, ImGuiInputTextFlags_EnterReturnsTrue)) actions.compute = true;
      if (!pure) {
        ImGui::SameLine();
        ImGui::SetNextItemWidth(inner * 0.35f - ImGui::GetStyle().ItemSpacing.x);
        if (ImGui::InputTextWithHint("##unit", row.kind_unit.c_str(), &row.unit, ImGuiInputTextFlags_EnterReturnsTrue))
          actions.compute = true;
      }
      ImGui::PopID();
    }
    ImGui::Dummy(ImVec2(0, 4));
    ImGui::PushStyleColor(ImGuiCol_Button, colour4(kComputeFill));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, colour4(kComputeFill, 0.85f));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, colour4(kComputeFill, 0.7f));
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32_WHITE);
    if (ImGui::Button("Compute")) actions.compute = true;
    ImGui::PopStyleColor(4);
    ImGui::SameLine();
    if (ImGui::Button("Reset")) actions.reset = true;
    if (page.busy) {
      ImGui::SameLine();
      const int dots = static_cast<int>(ImGui::GetTime() * 3.0) % 4;
      ImGui::TextColored(colour4(palette.weak), "Computing%.*s", dots, "...");
    }
  });
}

void draw_capability(desktop::DesktopApp& app, desktop::CapabilityPage& page, float width,
                     const desktop::Palette& palette) {
  heading(page.title);
  if (!page.topic.empty()) ImGui::TextColored(colour4(palette.weak), "%s", page.topic.c_str());
  ImGui::Dummy(ImVec2(0, 8));
  if (page.cap != nullptr) {
    card("about", width, palette, [&] {
      ImGui::TextWrapped("%s", page.cap->purpose.c_str());
      ImGui::Dummy(ImVec2(0, 4));
      ImGui::TextColored(colour4(palette.accent), "%s", equation_text(*page.cap).c_str());
    });
  }
  PageActions actions;
  draw_form(page, width, palette, actions);
  draw_answer_panel(page, width, palette);
  draw_figures_panel(page, width, palette);
  if (actions.reset) {
    for (desktop::FormRow& row : page.form.rows) {
      row.value = row.example_value;
      row.unit = row.example_unit;
    }
    actions.compute = true;
  }
  if (actions.compute) desktop::start_compute(app);
}

}  // namespace

void draw_page(desktop::DesktopApp& app, float width, const desktop::Palette& palette) {
  if (desktop::CapabilityPage* page = app.capability())
    draw_capability(app, *page, width, palette);
  else if (const auto* model = std::get_if<desktop::ModelPage>(&app.page))
    draw_model_page(app, model->model, width, palette);
  else
    draw_model_page(app, hp::kModelId, width, palette);
}

}  // namespace ui
