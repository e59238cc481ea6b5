// The central page: welcome, model or capability.
#include <imgui.h>
#include <imgui_stdlib.h>

#include "desktop/data.h"
#include "shell/textures.h"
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

void draw_home(float width, const desktop::Palette& palette) {
  heading(desktop::window_title());
  ImGui::Dummy(ImVec2(0, 8));
  card("welcome", width, palette, [&] {
    ImGui::TextWrapped("%s", "Open a capability from the topics on the left to compute it with its worked example.");
    ImGui::TextColored(colour4(palette.weak), "%s",
                       "Everything is computed on this computer. The app makes no network connection.");
  });
}

void draw_model(desktop::DesktopApp& app, float width, const desktop::Palette& palette) {
  const desktop::IndexModel* model = desktop::find_index_model(desktop::load_catalog_index(), hp::kModelId);
  if (model == nullptr) return;
  heading(model->display);
  ImGui::TextColored(colour4(palette.weak), "%s  ·  version %s", model->field.c_str(), model->version.c_str());
  ImGui::Dummy(ImVec2(0, 8));
  card("summary", width, palette, [&] { ImGui::TextWrapped("%s", model->summary.c_str()); });
  std::string open_key;
  for (const desktop::IndexTopic& topic : model->topics) {
    card(topic.name.c_str(), width, palette, [&] {
      bold(topic.name);
      for (const desktop::IndexCapability& cap : topic.caps)
        if (ImGui::Selectable(cap.title.c_str(), false, 0, ImVec2(width - 32.0f, 0))) open_key = cap.key;
    });
  }
  if (!open_key.empty()) desktop::open_capability(app, hp::kModelId, open_key, true);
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

void draw_answer(const desktop::AnswerView& answer, float width, const desktop::Palette& palette) {
  card("answer", width, palette, [&] {
    if (!answer.solved) {
      ImGui::TextColored(colour4(palette.bad), "%s", answer.outcome.c_str());
      ImGui::TextWrapped("%s", answer.message.c_str());
      return;
    }
    ImGui::TextColored(colour4(palette.good), "%s", answer.outcome.c_str());
    bold(answer.heading);
    for (const desktop::ValueLine& line : answer.values) {
      ImGui::TextColored(colour4(palette.weak), "%s", (line.label.empty() ? line.name : line.label).c_str());
      bold(line.text + (line.unit.empty() ? "" : " " + line.unit));
    }
    for (const std::string& assumption : answer.assumptions)
      ImGui::TextColored(colour4(palette.weak), "• %s", assumption.c_str());
  });
}

void draw_figures(const desktop::CapabilityPage& page, float width, const desktop::Palette& palette) {
  const int columns = width >= 900.0f ? 2 : 1;
  const float spacing = 10.0f;
  const float cell = (width - spacing * (columns - 1)) / columns;
  int index = 0;
  for (const desktop::FigureTexture& entry : page.figures) {
    if (index % columns != 0) ImGui::SameLine(0, spacing);
    ImGui::BeginGroup();
    card(entry.figure.slug.c_str(), cell, palette, [&] {
      bold(entry.figure.title);
      if (entry.texture != nullptr) {
        const auto* texture = static_cast<const shell::Texture*>(entry.texture.get());
        const float w = cell - 32.0f;
        ImGui::Image(texture->imgui_id(), ImVec2(w, w * texture->height() / std::max(1, texture->width())));
      } else {
        ImGui::TextColored(colour4(palette.bad), "%s", "This figure could not be drawn.");
      }
      ImGui::TextColored(colour4(palette.weak), "%s", entry.figure.caption.c_str());
    });
    ImGui::EndGroup();
    ++index;
  }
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
  if (page.answer) draw_answer(*page.answer, width, palette);
  draw_figures(page, width, palette);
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
  else if (std::holds_alternative<desktop::ModelPage>(app.page))
    draw_model(app, width, palette);
  else
    draw_home(width, palette);
}

}  // namespace ui
