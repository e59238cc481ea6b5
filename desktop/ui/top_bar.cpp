// The top bar: product name (home), the ask box with its Ask button, the
// theme switch and the About button.
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "desktop/asking.h"
#include "desktop/chrome.h"
#include "shell/fonts.h"
#include "ui/keys.h"
#include "ui/ui.h"

namespace ui {

namespace {

// The About button and the theme switch, laid out from the right edge: the
// first one drawn ends up rightmost.
void top_bar_right(desktop::DesktopApp& app) {
  shell::FontScope font(shell::kProportional, desktop::kTextSizes.button);
  const ImGuiStyle& style = ImGui::GetStyle();
  const std::string theme(desktop::theme_switch_label(app.dark));
  const float about_w = ImGui::CalcTextSize("About").x + style.FramePadding.x * 2;
  const float theme_w = ImGui::CalcTextSize(theme.c_str()).x + style.FramePadding.x * 2;
  const float right = ImGui::GetWindowContentRegionMax().x;
  ImGui::SameLine(right - about_w);
  if (ImGui::Button("About")) app.about_open = true;
  ImGui::SameLine(right - about_w - style.ItemSpacing.x - theme_w);
  if (ImGui::Button(theme.c_str())) desktop::set_dark(app, !app.dark);
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Switch theme");
}

}  // namespace

void draw_top_bar(desktop::DesktopApp& app, const desktop::Palette& palette) {
  // The product name, a frameless button that goes home.
  {
    shell::FontScope font(shell::kBold, 19.0f);
    ImGui::PushStyleColor(ImGuiCol_Text, colour4(palette.accent));
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0, (desktop::kWidgetHeight - 19.0f) / 2.0f));
    const std::string name(desktop::kProductName);
    if (ImGui::Button(name.c_str())) desktop::go_home_from_top_bar(app);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Home");
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor(4);
  }
  ImGui::SameLine(0, 10);

  // The ask box and its button.
  const float room = ImGui::GetContentRegionAvail().x;
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(8, 5));
  ImGui::SetNextItemWidth(desktop::ask_box_width(room));
  const std::string hint(desktop::kAskHint);
  ImGui::InputTextWithHint("##ask", hint.c_str(), &app.question);
  const bool lost_focus = ImGui::IsItemDeactivated();
  ImGui::PopStyleVar();
  ImGui::SameLine();
  const bool enabled = desktop::can_ask(app.question);
  bool clicked = false;
  {
    shell::FontScope font(shell::kProportional, desktop::kTextSizes.button);
    ImGui::BeginDisabled(!enabled);
    clicked = ImGui::Button("Ask");
    ImGui::EndDisabled();
  }
  if (enabled && desktop::asks_now(clicked, lost_focus, enter_pressed())) desktop::ask_question(app);

  top_bar_right(app);
}

}  // namespace ui
