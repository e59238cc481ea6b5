// Big operators with limits, accents, matrices and delimiters that grow with
// what they enclose. Marks and growing delimiters are drawn, not set as
// glyphs, so that they take any size.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "desktop/math_layout.h"
#include "math_text.h"

namespace desktop {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Only these five single-character operators are treated as integrals. They get a taller glyph,
// side limits even in display style, and a lower limit pulled back by 0.18 s.
bool is_integral(std::string_view op) {
  return op == "∫" || op == "∬" || op == "∭" || op == "∮" || op == "∯";
}

// Places child to the right of what box holds so far, at box's current width, then widens box by
// the child's width.
void append_beside(MathBox& box, MathBox&& child) {
  const float w = child.width;
  append_box_at(box, std::move(child), box.width, 0.0f);
  box.width += w;
}

// Smoothstep on [0, 1].
float smooth(float u) { return u * u * (3.0f - 2.0f * u); }

}  // namespace

// Limits are laid out in script style before the operator. An operator of more than one code point
// is a word set at the size, with limits stacked. A single character is scaled by k and given
// fixed extents in place of its measured ones.
MathBox layout_big_operator(const MathContext& ctx, std::string_view op, const qo::Json* lower,
                            const qo::Json* upper, const MathStyle& style) {
  const float s = style.size;
  const MathStyle script = script_style(style);
  std::optional<MathBox> lb, ub;
  if (lower) lb = layout_math(ctx, *lower, script);
  if (upper) ub = layout_math(ctx, *upper, script);

  MathBox op_box;
  bool stacked = true;
  bool integral = false;
  if (detail::decode_utf8(op).size() > 1) {
    // A word ("max", "min"): set at the size, limits always stacked.
    op_box = layout_glyph_run(ctx, op, kMathFamily, s, ctx.math_colour);
  } else {
    integral = is_integral(op);
    // The scale is 1.75 for integrals in display style and 1.25 inline; other operators get 1.45
    // and 1.1.
    const float k = integral ? (style.display ? 1.75f : 1.25f) : (style.display ? 1.45f : 1.1f);
    MathBox g = layout_glyph_run(ctx, op, kMathFamily, k * s, ctx.math_colour);
    // Fixed extents, centred on the axis 0.3 s above the baseline.
    const float a = (integral ? 0.93f : 0.77f) * k * s;
    const float d = (integral ? 0.26f : 0.25f) * k * s;
    // f lowers the glyph so that its fixed extents are centred on the axis. For ∑ in display style
    // at s = 20: k = 1.45, a = 22.33, d = 7.25, and f = 7.54 - 6 = 1.54. That gives ascent 20.79
    // and descent 8.79, whose midpoint is 6 above the baseline.
    const float f = (a - d) / 2.0f - 0.3f * s;
    const float gw = g.width;
    append_box_at(op_box, std::move(g), 0.0f, f);
    op_box.width = gw;
    op_box.ascent = a - f;
    op_box.descent = d + f;
    // Single-character operators stack their limits only in display style, and integrals never do;
    // every other case puts the limits at the side.
    stacked = style.display && !integral;
  }

  MathBox box;
  const float op_w = op_box.width, op_a = op_box.ascent, op_d = op_box.descent;
  // When stacked, operator and limits are all centred on the widest of them. The upper limit goes
  // above and the lower below, each with a 0.12 s gap, and 0.1 s is added after.
  if (stacked) {
    float w = op_w;
    if (lb) w = std::max(w, lb->width);
    if (ub) w = std::max(w, ub->width);
    append_box_at(box, std::move(op_box), (w - op_w) / 2.0f, 0.0f);
    if (ub) {
      const float x = (w - ub->width) / 2.0f, y = -(op_a + 0.12f * s + ub->descent);
      append_box_at(box, std::move(*ub), x, y);
    }
    if (lb) {
      const float x = (w - lb->width) / 2.0f, y = op_d + 0.12f * s + lb->ascent;
      append_box_at(box, std::move(*lb), x, y);
    }
    box.width = w + 0.1f * s;
  } else {
    // With side limits, the upper limit is raised from the operator's top and the lower one
    // dropped from its bottom by half its own ascent. Width covers the wider limit plus 0.12 s.
    append_box_at(box, std::move(op_box), 0.0f, 0.0f);
    float reach = 0.0f;
    if (ub) {
      reach = std::max(reach, ub->width);
      const float x = op_w + (integral ? 0.0f : 0.04f * s);
      // The upper limit's descent counts for at most 0.1 s, so a deep limit is not raised any
      // further.
      const float y = -(op_a - 0.35f * s + std::min(ub->descent, 0.1f * s));
      append_box_at(box, std::move(*ub), x, y);
    }
    if (lb) {
      reach = std::max(reach, lb->width);
      const float x = op_w - (integral ? 0.18f * s : 0.0f);
      const float y = op_d - 0.1f * s + 0.5f * lb->ascent;
      append_box_at(box, std::move(*lb), x, y);
    }
    box.width = op_w + reach + 0.12f * s;
  }
  box.italic_letter = false;
  return box;
}

// Draws the mark over the body, laid out at the same style. The mark is centred at c, which shifts
// 0.08 s right for a single italic letter, and sits 0.1 s above the body's top. Its half-width h
// grows with the body but stays between 0.18 s and 2 s: width 10 at s = 20 gives h = 4.5. Any name
// not listed draws a tilde. The box keeps the body's width.
MathBox layout_accent(const MathContext& ctx, std::string_view name, const qo::Json& body, const MathStyle& style) {
  const float s = style.size;
  MathBox box = layout_math(ctx, body, style);
  const float c = box.width / 2.0f + (box.italic_letter ? 0.08f * s : 0.0f);
  const float f = box.ascent + 0.1f * s;
  const float h = std::clamp(0.45f * box.width, 0.18f * s, 2.0f * s);
  // The stroke is 0.05 s wide, but at least 1 unit, so a small size still shows a line.
  const float w = std::max(0.05f * s, 1.0f);
  if (name == "hat") {
    box.items.push_back(Polyline{{{c - h, -f}, {c, -f - 0.16f * s}, {c + h, -f}}, w});
  } else if (name == "bar") {
    box.items.push_back(Bar{c - h, -f - w, c + h, -f});
  } else if (name == "vec") {
    box.items.push_back(Polyline{{{c - h, -f - 0.08f * s}, {c + h, -f - 0.08f * s}}, w});
    box.items.push_back(
        Polyline{{{c + h - 0.12f * s, -f - 0.16f * s}, {c + h, -f - 0.08f * s}, {c + h - 0.12f * s, -f}}, w});
  } else if (name == "dot") {
    box.items.push_back(Dot{c, -f - 0.06f * s, 0.055f * s});
  } else if (name == "ddot") {
    box.items.push_back(Dot{c - 0.12f * s, -f - 0.06f * s, 0.055f * s});
    box.items.push_back(Dot{c + 0.12f * s, -f - 0.06f * s, 0.055f * s});
  } else if (name == "ring") {
    box.items.push_back(Ring{c, -f - 0.09f * s, 0.08f * s, 0.8f * w});
  } else {
    // A tilde: one full sine period, rising first.
    Polyline wave{{}, w};
    for (int i = 0; i <= 12; ++i) {
      const float fi = static_cast<float>(i);
      wave.points.push_back(
          {c - h + 2.0f * h * fi / 12.0f, -f - 0.08f * s - 0.06f * s * std::sin(kPi * fi / 6.0f)});
    }
    box.items.push_back(std::move(wave));
  }
  box.ascent = std::max(box.ascent, f + 0.22f * s);
  box.italic_letter = false;
  return box;
}

// Cells are laid out at the size, never in display style. Rows that are not arrays become empty
// rows, and short rows simply end early. Each column is as wide as its widest cell. Each row has
// at least 0.7 s of ascent and 0.2 s of descent, rows are 0.28 s apart, and the block is centred
// on the axis 0.3 s above the baseline.
MathBox layout_matrix(const MathContext& ctx, const qo::Json& rows, std::string_view left, std::string_view right,
                      std::string_view align, const MathStyle& style) {
  const float s = style.size;
  const MathStyle cell_style{s, style.base_size, false};
  std::vector<std::vector<MathBox>> cells;
  if (rows.is_array()) {
    for (const qo::Json& row : rows.items()) {
      std::vector<MathBox> laid;
      if (row.is_array()) {
        for (const qo::Json& cell : row.items()) laid.push_back(layout_math(ctx, cell, cell_style));
      }
      cells.push_back(std::move(laid));
    }
  }
  std::size_t n = 0;
  for (const auto& row : cells) n = std::max(n, row.size());
  std::vector<float> cw(n, 0.0f);
  for (const auto& row : cells) {
    for (std::size_t k = 0; k < row.size(); ++k) cw[k] = std::max(cw[k], row[k].width);
  }
  std::vector<float> ra, rd;
  float height = 0.0f;
  for (const auto& row : cells) {
    float a = 0.7f * s, d = 0.2f * s;
    for (const MathBox& c : row) {
      a = std::max(a, c.ascent);
      d = std::max(d, c.descent);
    }
    ra.push_back(a);
    rd.push_back(d);
    height += a + d;
  }
  if (!cells.empty()) height += static_cast<float>(cells.size() - 1) * 0.28f * s;
  // top is the distance from the baseline up to the first row's top. Two rows of 14 + 4 at s = 20
  // give height 41.6 and top 26.8, so the block runs from 26.8 above the baseline to 14.8 below
  // it.
  const float top = 0.3f * s + height / 2.0f;

  // "l" aligns left with s between columns. "rl" right-aligns even columns and left-aligns odd
  // ones, with s after even columns only, so each pair sits together. Anything else centres the
  // cells, with 0.8 s gaps.
  auto gap_after = [&](std::size_t k) -> float {
    if (align == "l") return s;
    if (align == "rl") return k % 2 == 0 ? s : 0.0f;
    return 0.8f * s;
  };
  auto offset = [&](std::size_t k, float width) -> float {
    if (align == "l") return 0.0f;
    if (align == "rl") return k % 2 == 0 ? cw[k] - width : 0.0f;
    return (cw[k] - width) / 2.0f;
  };

  MathBox body;
  float y = 0.0f;
  for (std::size_t r = 0; r < cells.size(); ++r) {
    // The row's top lies at y - top in body coordinates, and its cells' baseline lies ra[r] below
    // that.
    const float baseline = y - top + ra[r];
    float x = 0.0f;
    for (std::size_t k = 0; k < cells[r].size(); ++k) {
      const float dx = x + offset(k, cells[r][k].width);
      append_box_at(body, std::move(cells[r][k]), dx, baseline);
      x += cw[k] + gap_after(k);
    }
    y += ra[r] + rd[r] + 0.28f * s;
  }
  float width = 0.0f;
  for (std::size_t k = 0; k < n; ++k) {
    width += cw[k];
    if (k + 1 < n) width += gap_after(k);  // no gap after the last column
  }
  body.width = width;
  body.ascent = std::max(body.ascent, top);
  body.descent = std::max(body.descent, height - top);
  body.italic_letter = false;
  if (left.empty() && right.empty()) return body;

  // Delimiters cover the body with 0.06 s to spare each way and stand 0.18 s clear of it. An empty
  // side name draws no delimiter but keeps its space.
  const float cover_a = body.ascent + 0.06f * s;
  const float cover_d = body.descent + 0.06f * s;
  MathBox box;
  if (!left.empty()) append_beside(box, stretchy_delimiter(ctx, left, cover_a, cover_d, s));
  append_beside(box, space_box(0.18f * s));
  append_beside(box, std::move(body));
  append_beside(box, space_box(0.18f * s));
  if (!right.empty()) append_beside(box, stretchy_delimiter(ctx, right, cover_a, cover_d, s));
  box.italic_letter = false;
  return box;
}

// A body taller than 1.15 s (over 23 at s = 20) gets drawn delimiters. They cover at least 0.74 s
// up and 0.22 s down, plus 0.08 s each way. A shorter body gets glyphs at the size. An empty side
// becomes 0.05 s of space.
MathBox layout_delimited(const MathContext& ctx, std::string_view open, std::string_view close, MathBox body,
                         const MathStyle& style) {
  const float s = style.size;
  const bool tall = body.ascent + body.descent > 1.15f * s;
  const float cover_a = std::max(0.74f * s, body.ascent) + 0.08f * s;
  const float cover_d = std::max(0.22f * s, body.descent) + 0.08f * s;
  auto side = [&](std::string_view text) {
    if (text.empty()) return space_box(0.05f * s);
    if (tall) return stretchy_delimiter(ctx, text, cover_a, cover_d, s);
    return layout_glyph_run(ctx, text, kMathFamily, s, ctx.math_colour);
  };
  const float pad = (tall ? 0.1f : 0.04f) * s;
  MathBox box;
  append_beside(box, side(open));
  append_beside(box, space_box(pad));
  append_beside(box, std::move(body));
  append_beside(box, space_box(pad));
  append_beside(box, side(close));
  box.italic_letter = false;
  return box;
}

// Draws a delimiter 0.45 s wide, from -ascent to descent, with points given as fractions of the
// width. Text not drawn here falls back to a glyph at size s, whose extents are then the glyph's
// own.
MathBox stretchy_delimiter(const MathContext& ctx, std::string_view text, float ascent, float descent, float s) {
  const float width = 0.45f * s;
  const float w = std::max(0.075f * s, 1.3f);
  const float t = -ascent, b = descent, m = (descent - ascent) / 2.0f;
  auto line = [&](std::initializer_list<Point> fractions) {
    Polyline p{{}, w};
    for (const Point& f : fractions) p.points.push_back({f.x * width, f.y});
    return p;
  };
  MathBox box;
  box.width = width;
  box.ascent = ascent;
  box.descent = descent;
  if (text == "(" || text == ")") {
    const bool open = text == "(";
    Polyline p{{}, w};
    // A parenthesis is 17 points along half a sine. The bulge is largest at mid-height, so "("
    // runs from 0.7 of the width at its ends to 0.25 at the middle.
    for (int i = 0; i <= 16; ++i) {
      const float fi = static_cast<float>(i);
      const float bulge = 0.45f * std::sin(kPi * fi / 16.0f);
      p.points.push_back({(open ? 0.7f - bulge : 0.3f + bulge) * width, t + (fi / 16.0f) * (b - t)});
    }
    box.items.push_back(std::move(p));
  } else if (text == "{" || text == "}") {
    const bool open = text == "{";
    const float half = (ascent + descent) / 2.0f;
    Polyline p{{}, w};
    for (int i = 0; i <= 48; ++i) {
      const float y = t + (static_cast<float>(i) / 48.0f) * (b - t);
      // 0 at the middle, 1 at the ends; a box without height is all middle.
      const float q = half > 0.0f ? std::min(std::fabs(y - m) / half, 1.0f) : 0.0f;
      float f = 0.45f;
      if (q > 0.82f) f = 0.45f + 0.37f * smooth((q - 0.82f) / 0.18f);
      else if (q < 0.18f) f = 0.45f - 0.37f * smooth((0.18f - q) / 0.18f);
      p.points.push_back({(open ? f : 1.0f - f) * width, y});
    }
    box.items.push_back(std::move(p));
  } else if (text == "[") {
    box.items.push_back(line({{0.8f, t}, {0.35f, t}, {0.35f, b}, {0.8f, b}}));
  } else if (text == "]") {
    box.items.push_back(line({{0.2f, t}, {0.65f, t}, {0.65f, b}, {0.2f, b}}));
  } else if (text == "⌈") {
    box.items.push_back(line({{0.8f, t}, {0.35f, t}, {0.35f, b}}));
  } else if (text == "⌊") {
    box.items.push_back(line({{0.35f, t}, {0.35f, b}, {0.8f, b}}));
  } else if (text == "⌉") {
    box.items.push_back(line({{0.2f, t}, {0.65f, t}, {0.65f, b}}));
  } else if (text == "⌋") {
    box.items.push_back(line({{0.65f, t}, {0.65f, b}, {0.2f, b}}));
  } else if (text == "|") {
    box.items.push_back(line({{0.5f, t}, {0.5f, b}}));
  } else if (text == "‖") {
    box.items.push_back(line({{0.35f, t}, {0.35f, b}}));
    box.items.push_back(line({{0.65f, t}, {0.65f, b}}));
  } else if (text == "⟨") {
    box.items.push_back(line({{0.8f, t}, {0.25f, m}, {0.8f, b}}));
  } else if (text == "⟩") {
    box.items.push_back(line({{0.2f, t}, {0.75f, m}, {0.2f, b}}));
  } else {
    return layout_glyph_run(ctx, text, kMathFamily, s, ctx.math_colour);
  }
  return box;
}

}  // namespace desktop
