// Fonts and the toolkit's style in the colours of a theme.
#include "desktop/chrome.h"
#include "shell/fonts.h"
#include "shell/widgets.h"
#include "ui/ui.h"

namespace ui {

namespace {

ImVec4 vec(desktop::Rgba c) { return ImVec4(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f); }

// A colour written with premultiplied alpha, as ImGui takes it: straight.
ImVec4 straight(desktop::Rgba premultiplied) {
  if (premultiplied.a == 0) return ImVec4(0, 0, 0, 0);
  const float a = premultiplied.a / 255.0f;
  return ImVec4(premultiplied.r / 255.0f / a, premultiplied.g / 255.0f / a, premultiplied.b / 255.0f / a, a);
}

}  // namespace

void install_fonts() { shell::install_fonts(); }

void set_text_styles(ImGuiStyle& style) {
  style.ItemSpacing = ImVec2(desktop::kItemSpacingX, desktop::kItemSpacingY);
  style.FramePadding = ImVec2(desktop::kButtonPaddingX, desktop::kButtonPaddingY);
  // ImGui has no least height of its own: the shell's buttons and one-line
  // fields keep to it.
  shell::set_widget_height(desktop::kWidgetHeight);
}

void apply_theme(bool dark) {
  const desktop::ThemeColours t = desktop::theme_colours(dark);
  ImGuiStyle& style = ImGui::GetStyle();
  // Everything the theme does not set keeps the toolkit's default.
  style = ImGuiStyle();
  if (dark)
    ImGui::StyleColorsDark(&style);
  else
    ImGui::StyleColorsLight(&style);
  style.WindowRounding = t.window_radius;
  style.FrameRounding = t.widget_radius;
  style.GrabRounding = t.widget_radius;
  style.FrameBorderSize = 1.0f;  // the outline of inactive widgets
  ImVec4* c = style.Colors;
  c[ImGuiCol_Text] = vec(t.text);
  c[ImGuiCol_Border] = vec(t.border);
  c[ImGuiCol_Separator] = vec(t.border);
  c[ImGuiCol_TextSelectedBg] = straight(t.selection);
  c[ImGuiCol_NavHighlight] = vec(t.accent);
  c[ImGuiCol_CheckMark] = vec(t.accent);
  c[ImGuiCol_SliderGrab] = vec(t.accent);
  c[ImGuiCol_ChildBg] = vec(t.faint);
  c[ImGuiCol_FrameBg] = vec(t.extreme);
  c[ImGuiCol_WindowBg] = vec(t.window);
  c[ImGuiCol_PopupBg] = vec(t.window);
  c[ImGuiCol_MenuBarBg] = vec(t.panel);
  c[ImGuiCol_TitleBg] = vec(t.faint);
  c[ImGuiCol_TitleBgActive] = vec(t.faint);
  c[ImGuiCol_TitleBgCollapsed] = vec(t.faint);
  // Buttons, headers and selectables: the accent, faint at rest and
  // stronger under the pointer, instead of the toolkit's blue.
  ImVec4 accent = vec(t.accent);
  auto faded = [&](float alpha) { return ImVec4(accent.x, accent.y, accent.z, alpha); };
  c[ImGuiCol_Button] = vec(t.faint);
  c[ImGuiCol_ButtonHovered] = faded(0.18f);
  c[ImGuiCol_ButtonActive] = faded(0.30f);
  c[ImGuiCol_FrameBgHovered] = vec(t.extreme);
  c[ImGuiCol_FrameBgActive] = vec(t.extreme);
  c[ImGuiCol_Header] = faded(0.18f);
  c[ImGuiCol_HeaderHovered] = faded(0.12f);
  c[ImGuiCol_HeaderActive] = faded(0.25f);
  set_text_styles(style);
}

}  // namespace ui
