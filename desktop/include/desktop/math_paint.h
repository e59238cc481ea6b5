// Painting typeset mathematics on the capability page: the equation (wrapped
// into lines and shrunk to fit, with the plain equation text as fallback) and
// one condition (shrunk to fit, with the condition's text as fallback).
//
// The painters speak to the GUI through two small interfaces, so that they
// run headless in tests with a recording UI: MathUi for the layout of the
// panel (widths, labels, allocated rectangles, clipping) and MathPainter for
// the shapes.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/data.h"
#include "desktop/math_layout.h"
#include "qo/runtime/json.h"

namespace desktop {

// An axis-parallel rectangle in screen points (y downwards).
struct Rect {
  float min_x = 0.0f, min_y = 0.0f, max_x = 0.0f, max_y = 0.0f;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The rectangle both cover; an empty one (max below min) when they do not meet.
Rect intersect(const Rect& a, const Rect& b);

// The shapes of the mathematics, in screen points.
class MathPainter {
 public:
  virtual ~MathPainter() = default;
  // A glyph run's text with its layout's top-left corner at (x, y), in the
  // run's colour (the ink is the fallback).
  virtual void text(const GlyphRun& run, float x, float y, Colour fallback) = 0;
  virtual void filled_rect(Point min, Point max, Colour colour) = 0;
  virtual void polyline(const std::vector<Point>& points, float stroke, Colour colour) = 0;
  virtual void filled_circle(Point centre, float radius, Colour colour) = 0;
  virtual void circle(Point centre, float radius, float stroke, Colour colour) = 0;
};

// How a run of the fallback equation text sits in its row.
enum class RunAlign { Centre, Top, Bottom };

// One run of a multi-size label in the proportional family.
struct LabelRun {
  std::string text;
  float size = 0.0f;
  Colour colour;
  RunAlign align = RunAlign::Centre;
};

// What the painters need of the panel they paint in.
class MathUi {
 public:
  virtual ~MathUi() = default;
  // The fonts the mathematics is measured with.
  virtual const TextMeasurer& fonts() const = 0;
  // The width left in the current row of the panel.
  virtual float available_width() const = 0;
  // Makes the panel's items this wide.
  virtual void set_width(float width) = 0;
  // A label of one text; in the colour given, else the default text colour.
  virtual void label(std::string_view text, std::optional<Colour> colour) = 0;
  // The next item goes on the same row as the last one.
  virtual void same_row() = 0;
  // A label of runs of different sizes, wrapped at `wrap_width`.
  virtual void rich_label(const std::vector<LabelRun>& runs, float wrap_width) = 0;
  // Takes a rectangle of exactly this size in the panel's layout (it senses
  // hovering only) and returns where it lies.
  virtual Rect allocate(float width, float height) = 0;
  virtual bool is_visible(const Rect& rect) const = 0;
  // The panel's clip rectangle.
  virtual Rect clip_rect() const = 0;
  // Runs `draw` with a painter clipped to `clip`.
  virtual void paint(const Rect& clip, const std::function<void(MathPainter&)>& draw) = 0;
};

// The sizes of the mathematics on the page.
inline constexpr float kEquationSize = 21.0f;
inline constexpr float kEquationFloor = 0.7f;  // of the equation size
inline constexpr float kConditionSize = 15.5f;
inline constexpr float kConditionFloorSize = 11.625f;
inline constexpr float kFallbackSize = 20.0f;
inline constexpr float kFallbackScriptSize = 13.2f;
inline constexpr float kMinMathWidth = 80.0f;

// The tree laid out with these fonts at `size` in display style, the ink as
// both colours.
MathBox layout_with_fonts(const TextMeasurer& fonts, Colour ink, const qo::Json& tree, float size);

// Draws the items of a box whose baseline starts at (x0, y0).
void paint_math_items(MathPainter& painter, const std::vector<MathItem>& items, Colour ink, float x0, float y0);

// The lines an equation is broken into for a width: the tree itself when it
// fits, else its top-level segments (split at spaces of at least 0.99 em)
// gathered greedily into lines, segments on one line one em apart.
std::vector<qo::Json> equation_lines(const TextMeasurer& fonts, Colour ink, const qo::Json& tree, float width);

// The capability's equation: its math tree typeset (wrapped, shrunk to fit),
// or its plain equation runs when the tree is absent or does not check.
void paint_equation(MathUi& ui, const CapData& cap, Colour ink);

// The math tree of the condition at `index` of the capability: none when the
// document gives it none or the tree does not check.
const qo::Json* condition_tree(const CapData& cap, std::size_t index);

// One condition in a row: a bullet, then the tree typeset (shrunk to fit) or,
// without a tree, the condition's text (JSON text when it is not a text).
// The caller passes the tree only when it is present and checks (see
// condition_tree).
void paint_formula(MathUi& ui, Colour ink, Colour bullet, const qo::Json* tree, const qo::Json& condition);

}  // namespace desktop
