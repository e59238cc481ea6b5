// The math typesetter: lays a math tree out into a box of positioned drawing
// items (glyph runs, bars, polylines, dots, rings) with its width, ascent and
// descent.
//
// Coordinates are points with x to the right and y downwards; a box's origin
// is the left end of its baseline, so everything above the baseline has a
// negative y. Every length is a fixed factor of the current font size, all in
// 32-bit float arithmetic. Text is measured through TextMeasurer, so the
// layout needs no window: the desktop measures with its GUI fonts, tests with
// a fake.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "qo/runtime/json.h"

namespace desktop {

// A colour with 8 bits each of red, green, blue and alpha.
struct Colour {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const Colour&, const Colour&) = default;
};

// The families the typesetter selects by name: "math" (DejaVu Serif),
// "math-it" (Serif Italic), "math-bf" (Serif Bold), and "prose", the
// interface's proportional family.
inline constexpr std::string_view kMathFamily = "math";
inline constexpr std::string_view kMathItalicFamily = "math-it";
inline constexpr std::string_view kMathBoldFamily = "math-bf";
inline constexpr std::string_view kProseFamily = "prose";

// How one unwrapped text measures in a family at a size.
struct TextMeasure {
  float width = 0.0f;  // right minus left of the laid-out text
  // From the layout's top to the baseline of its first glyph; none when the
  // layout has no glyph (empty text).
  std::optional<float> baseline;
};

// What the typesetter needs of the fonts: one measurement per glyph run.
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  virtual TextMeasure measure(std::string_view text, std::string_view family, float size) const = 0;
};

// A text to draw in its family, size and colour, with the layout's top-left
// corner at (x, y).
struct GlyphRun {
  std::string text;
  std::string family;
  float size = 0.0f;
  Colour colour;
  float x = 0.0f, y = 0.0f;
};

// A filled axis-parallel rectangle in the ink colour.
struct Bar {
  float min_x = 0.0f, min_y = 0.0f, max_x = 0.0f, max_y = 0.0f;
};

struct Point {
  float x = 0.0f, y = 0.0f;
};

// An open polyline stroked in the ink colour.
struct Polyline {
  std::vector<Point> points;
  float stroke = 0.0f;
};

// A filled circle in the ink colour.
struct Dot {
  float x = 0.0f, y = 0.0f, radius = 0.0f;
};

// A stroked circle in the ink colour.
struct Ring {
  float x = 0.0f, y = 0.0f, radius = 0.0f, stroke = 0.0f;
};

using MathItem = std::variant<GlyphRun, Bar, Polyline, Dot, Ring>;

struct MathBox {
  std::vector<MathItem> items;  // painting order, relative to the origin
  float width = 0.0f;           // advance width
  float ascent = 0.0f;          // above the baseline, positive upwards
  float descent = 0.0f;         // below the baseline
  bool italic_letter = false;   // the box of an `i` node of one character
};

// The space box of width w: no items, no height.
MathBox space_box(float width);

// Moves the child's items into the target shifted by (dx, dy) and widens the
// target's ascent and descent to cover the child; the width is the caller's.
void append_box_at(MathBox& target, MathBox&& child, float dx, float dy);

struct MathContext {
  const TextMeasurer& fonts;
  Colour math_colour;
  Colour prose_colour;
};

struct MathStyle {
  float size = 0.0f;       // the current size; every length is a factor of it
  float base_size = 0.0f;  // the formula's top size, unchanged through nesting
  bool display = false;    // set at the top of equations only
};

// One text as a box: its measured width, ascent and descent from the
// characters it holds, and the glyph run placed on the baseline.
MathBox layout_glyph_run(const MathContext& context, std::string_view text, std::string_view family, float size,
                         Colour colour);

// The script style: max(0.71 s, 0.5 s0), same base size, display off.
MathStyle script_style(const MathStyle& style);

// Lays out a tree that check_math_tree accepted (anything else gives the
// empty box or is skipped; it never fails).
MathBox layout_math(const MathContext& context, const qo::Json& node, const MathStyle& style);
MathBox layout_group(const MathContext& context, const qo::JsonArray& children, const MathStyle& style);
MathBox layout_fraction(const MathContext& context, const qo::Json& numerator, const qo::Json& denominator,
                        bool rule, const MathStyle& style);
MathBox layout_scripts(const MathContext& context, const qo::Json& base, const qo::Json* sub, const qo::Json* sup,
                       const MathStyle& style);
MathBox layout_radical(const MathContext& context, const qo::Json& radicand, const qo::Json* index,
                       const MathStyle& style);
MathBox layout_big_operator(const MathContext& context, std::string_view op, const qo::Json* lower,
                            const qo::Json* upper, const MathStyle& style);
MathBox layout_accent(const MathContext& context, std::string_view name, const qo::Json& body,
                      const MathStyle& style);
MathBox layout_matrix(const MathContext& context, const qo::Json& rows, std::string_view left,
                      std::string_view right, std::string_view align, const MathStyle& style);
MathBox layout_delimited(const MathContext& context, std::string_view open, std::string_view close, MathBox body,
                         const MathStyle& style);
// A delimiter drawn to cover the ascent and descent, or the text's glyph run
// when it is not one of the drawable delimiters.
MathBox stretchy_delimiter(const MathContext& context, std::string_view text, float ascent, float descent,
                           float size);

// The extents of a tree that typesets.
struct TypesetSize {
  float width = 0.0f;
  float ascent = 0.0f;
  float descent = 0.0f;
};

// Checks the tree, lays it out at `size` in display style and returns its
// extents, or the problem: the check's text, or "empty or not finite: {} x
// {}+{}" for a box without width or with a non-finite extent.
std::variant<TypesetSize, std::string> typeset_check(const TextMeasurer& fonts, const qo::Json& tree, float size);

// The shortest text that reads back as the same 32-bit float, never in
// exponent form: "0", "12.5", "NaN", "inf", "-inf".
std::string float32_text(float x);

}  // namespace desktop
