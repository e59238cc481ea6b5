// Layout pieces that Dear ImGui lacks: framed boxes measured around their
// content, texts in a font and size of their own, rich text whose runs wrap
// as one paragraph, rows of equal columns and buttons whose text wraps.
#pragma once

#include <imgui.h>

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace shell {

// A text in one font at one size, in one colour.
struct TextStyle {
  ImFont* font = nullptr;  // the family's font for `size` (family_font); null: the current font's family
  float size = 14.5f;
  ImU32 colour = 0;  // 0: the style's text colour
};

// A text at the style's size in points, whatever the framebuffer's pixels
// per point, that wraps at the right edge of the room (or at the wrap
// position pushed by the caller); an empty text takes one empty line.
void styled_text(std::string_view text, const TextStyle& style);

// One run of a rich text.
struct TextRun {
  std::string_view text;
  TextStyle style;
};

// The runs as one paragraph whose lines break at `wrap_width` (between
// words, or inside a word longer than a line); runs of different sizes share
// each line's baseline. Leaves one item of the paragraph's size, so that
// hovering can be asked for; returns that size.
ImVec2 rich_text(const std::vector<TextRun>& runs, float wrap_width);

// A framed box: fill and optional stroke with rounded corners around content
// drawn first and measured, an inner margin, then space below.
struct BoxStyle {
  float margin_x = 16.0f;
  float margin_y = 16.0f;
  float radius = 10.0f;
  ImU32 fill = 0;
  ImU32 stroke = 0;  // 0: no stroke
  float stroke_width = 1.0f;
  float space_after = 10.0f;
};
void box(const char* id, float width, const BoxStyle& style, const std::function<void()>& body);

// One row of `columns` equal columns across `width`, with `gap` between
// them: `cell(i, cell_width)` draws column i for i < count; the row is as
// tall as its tallest cell, and `space_after` follows it.
void grid_row(int columns, float width, float gap, std::size_t count, float space_after,
              const std::function<void(std::size_t, float)>& cell);

// A button as wide as its text (at most `max_width`), whose text wraps inside
// it when longer; drawn in the style's button colours. True when clicked.
bool wrapping_button(const char* id, std::string_view text, float max_width);

// The width left on the current line: up to the wrap position a box pushed,
// else up to the window's edge.
float room();

// Puts the next item, `width` wide, on the line of the item above when it
// ends there at most one item spacing past the right edge of the room, else
// at the start of the next line.
void same_line_or_wrap(float width);

// Makes the space between the item above and the next item `height`
// points, in place of the style's spacing.
void vspace(float height);

}  // namespace shell
