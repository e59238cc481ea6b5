// Layout pieces that Dear ImGui lacks: framed boxes measured around their
// content, texts in a font and size of their own, rich text whose runs wrap
// as one paragraph, rows of equal columns and buttons whose text wraps.
#pragma once

#include <imgui.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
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

// The size of `text` in `style`, its lines broken at `wrap_width` points
// when that is positive.
ImVec2 measure(std::string_view text, const TextStyle& style, float wrap_width = 0.0f);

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

// The least height of buttons and one-line text fields, in points; the
// theme sets it with the rest of the spacing.
void set_widget_height(float height);
float widget_height();

// A button: its text in `font` (null: the proportional family) at `size`
// points, padded by the style's frame padding, wrapping inside `max_width`,
// at least `least` and the widget height tall. Its text is centred, or sits
// on `baseline` (points below the button's top) when that is not negative.
struct ButtonLook {
  float size = 14.0f;
  ImFont* font = nullptr;
  float max_width = 1e9f;
  ImVec2 least{0.0f, 0.0f};
  float baseline = -1.0f;
  bool frame = true;  // fill, outline and padding beside the text; false: the text alone
};

// Where a button's parts go, measured before it is drawn.
struct ButtonLayout {
  ImVec2 size;       // the button
  ImVec2 text;       // its text, wrapped
  float text_top;    // the text's top below the button's top
  float baseline;    // the text's first baseline below the button's top
};
ButtonLayout layout_button(std::string_view text, const ButtonLook& look);

// Draws the button in the style's button colours with the 1-point outline
// of inactive widgets; true when clicked.
bool button(const char* id, std::string_view text, const ButtonLook& look);

// A button as wide as its text at `size` points (at most `max_width`),
// whose text wraps inside it when longer. True when clicked.
bool wrapping_button(const char* id, std::string_view text, float max_width, float size = 14.0f);

// A label, then one button per text in a row that wraps, all at `size`
// points; the label sits on the baseline of the first button's text when
// that button shares its line. Returns the index of the clicked button.
std::optional<std::size_t> wrapping_button_row(std::string_view label, const TextStyle& label_style,
                                               const std::vector<std::string>& buttons, float size);

// The distance from a text's top to its baseline, in points.
float ascent(const TextStyle& style);

// Puts the next text of this line (styled_text) on `baseline`, in points
// below the line's top.
void text_on_baseline(float baseline, const TextStyle& style);

// The baseline of a one-line field's text at the current font, in points
// below the field's top, when the field keeps to the least height.
float field_baseline();

// Makes the one-line frames drawn in its lifetime (text fields, drop-down
// lists, headers) at least the widget height at the current font, with
// `padding_x` inside their left and right edges (negative: the style's).
class LeastHeight {
 public:
  explicit LeastHeight(float padding_x = -1.0f);
  ~LeastHeight();
  LeastHeight(const LeastHeight&) = delete;
  LeastHeight& operator=(const LeastHeight&) = delete;
};

// A selectable label across the room whose text wraps onto more lines
// instead of being cut. True when clicked.
bool wrapping_selectable(const char* id, std::string_view text, bool selected);

// When the item above is hovered (with `flags`), shows `text` beside the
// pointer in the body text style and the theme's text colour, whatever
// font or colour the caller has pushed; it wraps at `wrap_width` points
// when that is positive.
void hover_text(std::string_view text, ImGuiHoveredFlags flags = 0, float wrap_width = 0.0f);

// The width left on the current line: up to the wrap position a box pushed,
// else up to the window's edge.
float room();

// Puts the next item, `width` wide, on the line of the item above when it
// ends there at most one item spacing past the right edge of the room, else
// at the start of the next line. True when it stays on the line.
bool same_line_or_wrap(float width);

// Makes the space between the item above and the next item `height`
// points, in place of the style's spacing.
void vspace(float height);

}  // namespace shell
