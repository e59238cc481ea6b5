// Painting equations and conditions: line breaking, shrinking to fit,
// allocation, clipping and the plain-text fallbacks.
#include "desktop/math_paint.h"

#include <algorithm>
#include <cmath>

#include "desktop/math.h"
#include "qo/runtime/floattext.h"

namespace desktop {

namespace {

// Space kept around a line of mathematics: the line's rectangle is this much
// taller than its box, and the box sits half of it below the rectangle's top.
constexpr float kEquationMargin = 4.0f;
constexpr float kConditionMargin = 2.0f;
// Strokes and overhangs may reach this far past the rectangle.
constexpr float kClipGrowth = 2.0f;
// A top-level space of at least this many ems is a place to break a line.
constexpr double kBreakingSpace = 0.99;

MathBox layout_at(const TextMeasurer& fonts, Colour ink, const qo::Json& tree, float size, bool display) {
  const MathContext context{fonts, ink, ink};
  return layout_math(context, tree, MathStyle{size, size, display});
}

// The amount of a space node, when the node is one and its amount reads.
std::optional<double> space_amount(const qo::Json& node) {
  if (!node.is_array() || node.items().size() < 2) return std::nullopt;
  const qo::Json& kind = node.items()[0];
  const qo::Json& amount = node.items()[1];
  if (!kind.is_string() || kind.as_string() != "s" || !amount.is_number()) return std::nullopt;
  return qo::parse_decimal(amount.number_text());
}

qo::Json group(qo::JsonArray children) { return qo::Json(qo::JsonArray{qo::Json("g"), qo::Json(std::move(children))}); }

// The top-level segments of a tree: a group's children split at breaking
// spaces (dropped, unless one starts a segment); any other tree is one.
std::vector<qo::Json> segments_of(const qo::Json& tree) {
  const bool is_group = tree.is_array() && tree.items().size() >= 2 && tree.items()[0].is_string() &&
                        tree.items()[0].as_string() == "g" && tree.items()[1].is_array();
  if (!is_group) return {tree};
  std::vector<qo::Json> segments;
  qo::JsonArray current;
  for (const qo::Json& child : tree.items()[1].items()) {
    const std::optional<double> amount = space_amount(child);
    if (amount && *amount >= kBreakingSpace && !current.empty()) {
      segments.push_back(group(std::move(current)));
      current.clear();
      continue;
    }
    current.push_back(child);
  }
  if (!current.empty()) segments.push_back(group(std::move(current)));
  return segments;
}

// The segments of a tree gathered greedily into lines `width` wide, segments
// on one line one em apart.
std::vector<qo::Json> split_lines(const TextMeasurer& fonts, Colour ink, const qo::Json& tree, float width) {
  std::vector<qo::Json> lines;
  qo::JsonArray line;
  float run = 0.0f;
  for (qo::Json& segment : segments_of(tree)) {
    const float w = layout_with_fonts(fonts, ink, segment, kEquationSize).width;
    if (!line.empty() && width < kEquationSize + run + w) {
      lines.push_back(group(std::move(line)));
      line.clear();
      run = 0.0f;
    }
    if (!line.empty()) {
      line.push_back(qo::Json(qo::JsonArray{qo::Json("s"), qo::Json::number("1.0")}));
      run += kEquationSize;  // one em
    }
    line.push_back(std::move(segment));
    run += w;
  }
  if (!line.empty()) lines.push_back(group(std::move(line)));
  return lines;
}

void paint_box(MathUi& ui, const MathBox& box, Colour ink, float width, float margin) {
  const Rect rect = ui.allocate(std::min(box.width, width), box.ascent + box.descent + margin);
  if (!ui.is_visible(rect)) return;
  const Rect grown{rect.min_x - kClipGrowth, rect.min_y - kClipGrowth, rect.max_x + kClipGrowth,
                   rect.max_y + kClipGrowth};
  const float x0 = rect.min_x;
  const float y0 = rect.min_y + margin / 2.0f + box.ascent;
  ui.paint(intersect(ui.clip_rect(), grown),
           [&](MathPainter& painter) { paint_math_items(painter, box.items, ink, x0, y0); });
}

void paint_equation_text(MathUi& ui, const CapData& cap, Colour ink) {
  std::vector<LabelRun> runs;
  for (const EquationRun& run : cap.eq) {
    switch (run.flag) {
      case 1: runs.push_back(LabelRun{run.text, kFallbackScriptSize, ink, RunAlign::Top}); break;
      case 2: runs.push_back(LabelRun{run.text, kFallbackScriptSize, ink, RunAlign::Bottom}); break;
      default: runs.push_back(LabelRun{run.text, kFallbackSize, ink, RunAlign::Centre}); break;
    }
  }
  ui.rich_label(runs, ui.available_width());
}

}  // namespace

Rect intersect(const Rect& a, const Rect& b) {
  return Rect{std::max(a.min_x, b.min_x), std::max(a.min_y, b.min_y), std::min(a.max_x, b.max_x),
              std::min(a.max_y, b.max_y)};
}

MathBox layout_with_fonts(const TextMeasurer& fonts, Colour ink, const qo::Json& tree, float size) {
  return layout_at(fonts, ink, tree, size, true);
}

void paint_math_items(MathPainter& painter, const std::vector<MathItem>& items, Colour ink, float x0, float y0) {
  for (const MathItem& item : items) {
    if (const auto* run = std::get_if<GlyphRun>(&item)) {
      if (!run->text.empty()) painter.text(*run, x0 + run->x, y0 + run->y, ink);
    } else if (const auto* bar = std::get_if<Bar>(&item)) {
      painter.filled_rect(Point{x0 + bar->min_x, y0 + bar->min_y}, Point{x0 + bar->max_x, y0 + bar->max_y}, ink);
    } else if (const auto* line = std::get_if<Polyline>(&item)) {
      if (!(line->stroke > 0.0f)) continue;
      std::vector<Point> moved;
      moved.reserve(line->points.size());
      for (const Point& p : line->points) moved.push_back(Point{x0 + p.x, y0 + p.y});
      painter.polyline(moved, line->stroke, ink);
    } else if (const auto* dot = std::get_if<Dot>(&item)) {
      painter.filled_circle(Point{x0 + dot->x, y0 + dot->y}, dot->radius, ink);
    } else if (const auto* ring = std::get_if<Ring>(&item)) {
      painter.circle(Point{x0 + ring->x, y0 + ring->y}, ring->radius, ring->stroke, ink);
    }
  }
}

std::vector<qo::Json> equation_lines(const TextMeasurer& fonts, Colour ink, const qo::Json& tree, float width) {
  if (layout_with_fonts(fonts, ink, tree, kEquationSize).width <= width) return {tree};
  return split_lines(fonts, ink, tree, width);
}

void paint_equation(MathUi& ui, const CapData& cap, Colour ink) {
  ui.set_width(ui.available_width());
  if (!cap.math || check_math_tree(*cap.math)) {
    paint_equation_text(ui, cap, ink);
    return;
  }
  const TextMeasurer& fonts = ui.fonts();
  const float width = std::max(ui.available_width(), kMinMathWidth);
  // Laid out once: an equation that fits is painted from this box.
  const MathBox whole = layout_with_fonts(fonts, ink, *cap.math, kEquationSize);
  if (whole.width <= width) {
    paint_box(ui, whole, ink, width, kEquationMargin);
    return;
  }
  for (const qo::Json& line : split_lines(fonts, ink, *cap.math, width)) {
    MathBox box = layout_with_fonts(fonts, ink, line, kEquationSize);
    if (box.width > width)
      box = layout_with_fonts(fonts, ink, line, kEquationSize * std::max(width / box.width, kEquationFloor));
    paint_box(ui, box, ink, width, kEquationMargin);
  }
}

const qo::Json* condition_tree(const CapData& cap, std::size_t index) {
  if (index >= cap.cond_math.size() || !cap.cond_math[index] || check_math_tree(*cap.cond_math[index])) return nullptr;
  return &*cap.cond_math[index];
}

void paint_formula(MathUi& ui, Colour ink, Colour bullet, const qo::Json* tree, const qo::Json& condition) {
  ui.label("•", bullet);
  ui.same_row();
  if (tree == nullptr) {
    ui.label(condition.is_string() ? condition.as_string() : qo::to_json_text(condition), std::nullopt);
    return;
  }
  const TextMeasurer& fonts = ui.fonts();
  const float width = std::max(ui.available_width(), kMinMathWidth);
  MathBox box = layout_at(fonts, ink, *tree, kConditionSize, false);
  if (box.width > width)
    box = layout_at(fonts, ink, *tree, std::max(kConditionSize * width / box.width, kConditionFloorSize), false);
  paint_box(ui, box, ink, width, kConditionMargin);
}

}  // namespace desktop
