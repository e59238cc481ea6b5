// The text styles the answer panel, the figures panel and the model page
// draw with, over the fonts the theme installed.
#pragma once

#include <imgui.h>

#include <string>
#include <string_view>

#include "desktop/app_state.h"
#include "desktop/panels.h"
#include "shell/fonts.h"
#include "shell/widgets.h"
#include "ui/ui.h"

namespace ui::text {

// A family's font baked nearest above `size`, at `size` points.
inline shell::TextStyle face(std::string_view family, float size, ImU32 colour_or_default) {
  return {shell::family_font(family, size), size, colour_or_default};
}

inline shell::TextStyle bold(float size, std::uint32_t rgb) { return face(shell::kBold, size, colour(rgb)); }
inline shell::TextStyle bold(float size) { return face(shell::kBold, size, 0); }
inline shell::TextStyle sans(float size, std::uint32_t rgb) { return face(shell::kProportional, size, colour(rgb)); }
inline shell::TextStyle mono(float size, std::uint32_t rgb) { return face(shell::kMonospace, size, colour(rgb)); }
inline shell::TextStyle small(std::uint32_t rgb) { return sans(12.0f, rgb); }
inline shell::TextStyle body() { return face(shell::kProportional, 14.5f, 0); }

// A section heading: upper case, 11.5 points, bold.
inline void section_heading(std::string_view text, std::uint32_t rgb) {
  shell::styled_text(desktop::upper_case(text), bold(11.5f, rgb));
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
