// The text styles the answer panel, the figures panel and the model page
// draw with, over the fonts the theme installed.
#pragma once

#include <imgui.h>

#include <cstring>
#include <string>
#include <string_view>

#include "desktop/app_state.h"
#include "shell/fonts.h"
#include "shell/widgets.h"
#include "ui/ui.h"

namespace ui::text {

// The monospace face when the atlas has one, else the default face.
inline ImFont* mono_font() { return shell::family_font(shell::kMonospace, 14.0f); }

inline ImFont* sans_font() { return ImGui::GetIO().FontDefault; }

inline ImFont* strong_font() {
  ImFont* font = bold_font();
  return font != nullptr ? font : sans_font();
}

inline shell::TextStyle bold(float size, std::uint32_t rgb) { return {strong_font(), size, colour(rgb)}; }
inline shell::TextStyle bold(float size) { return {strong_font(), size, 0}; }
inline shell::TextStyle sans(float size, std::uint32_t rgb) { return {sans_font(), size, colour(rgb)}; }
inline shell::TextStyle mono(float size, std::uint32_t rgb) { return {mono_font(), size, colour(rgb)}; }
inline shell::TextStyle small(std::uint32_t rgb) { return sans(12.0f, rgb); }
inline shell::TextStyle body() { return {sans_font(), 14.5f, 0}; }

// A section heading: upper case, 11.5 points, bold.
inline void section_heading(std::string_view text, std::uint32_t rgb) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  shell::styled_text(upper, bold(11.5f, rgb));
}

// Every card of the page: margin 16, radius 10, fill and hairline, then 10
// points of space.
inline shell::BoxStyle page_card(const desktop::Palette& palette, float space_after = 10.0f) {
  shell::BoxStyle style;
  style.fill = colour(palette.card);
  style.stroke = colour(palette.border);
  style.space_after = space_after;
  return style;
}

}  // namespace ui::text
