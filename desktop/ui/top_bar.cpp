// The top bar: product name (home), the ask box with its Ask button, the
// theme switch and the About button, all on the ask box's baseline.
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "desktop/asking.h"
#include "desktop/chrome.h"
#include "shell/fonts.h"
#include "shell/widgets.h"
#include "ui/keys.h"
#include "ui/ui.h"

namespace ui {

namespace {

shell::ButtonLook bar_button(float baseline) {
  shell::ButtonLook look;
  look.size = desktop::kTextSizes.button;
  look.baseline = baseline;
  return look;
}

// The About button and the theme switch, laid out from the right edge: the
// first one drawn ends up rightmost.
void top_bar_right(desktop::DesktopApp& app, float baseline) {
  const shell::ButtonLook look = bar_button(baseline);
  const std::string theme(desktop::theme_switch_label(app.dark));
  const float about_w = shell::layout_button("About", look).size.x;
  const float theme_w = shell::layout_button(theme, look).size.x;
  const float right = ImGui::GetWindowContentRegionMax().x;
  ImGui::SameLine(right - about_w);
  if (shell::button("##about", "About", look)) app.about_open = true;
  ImGui::SameLine(right - about_w - ImGui::GetStyle().ItemSpacing.x - theme_w);
  if (shell::button("##theme", theme, look)) desktop::set_dark(app, !app.dark);
  shell::hover_text("Switch theme");
}

}  // namespace

void draw_top_bar(desktop::DesktopApp& app, const desktop::Palette& palette) {
  // Every text of the bar sits on the ask box's baseline.
  const float baseline = shell::field_baseline();

  // The product name, a frameless button that goes home.
  shell::ButtonLook name_look;
  name_look.size = 19.0f;
  name_look.font = shell::family_font(shell::kBold, name_look.size);
  name_look.baseline = baseline;
  name_look.frame = false;
  ImGui::PushStyleColor(ImGuiCol_Text, colour4(palette.accent));
  const bool home = shell::button("##home", desktop::kProductName, name_look);
  ImGui::PopStyleColor();
  if (home) desktop::go_home_from_top_bar(app);
  shell::hover_text("Home");
  ImGui::SameLine(0, 10);

  // The ask box and its button.
  const float room = ImGui::GetContentRegionAvail().x;
  bool lost_focus = false;
  {
    shell::LeastHeight height(8.0f);
    ImGui::SetNextItemWidth(desktop::ask_box_width(room));
    const std::string hint(desktop::kAskHint);
    ImGui::InputTextWithHint("##ask", hint.c_str(), &app.question);
    lost_focus = ImGui::IsItemDeactivated();
  }
  ImGui::SameLine();
  const bool enabled = desktop::can_ask(app.question);
  ImGui::BeginDisabled(!enabled);
  const bool clicked = shell::button("##ask-button", "Ask", bar_button(baseline));
  ImGui::EndDisabled();
  if (enabled && desktop::asks_now(clicked, lost_focus, enter_pressed())) desktop::ask_question(app);

  top_bar_right(app, baseline);
}

}  // namespace ui
