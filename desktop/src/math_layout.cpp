// Math layout: the dispatch over node kinds, text nodes and spaces, groups
// with their operator spacing, fractions, scripts with primes, radicals, and
// the self-test's typesetting check.
#include <unicode/uchar.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "desktop/math.h"
#include "desktop/math_layout.h"
#include "math_text.h"
#include "qo/runtime/floattext.h"

namespace desktop {
namespace {

using detail::is_math_node;
using detail::node_arg;
using detail::node_kind;
using detail::node_text;

// These are the same 18 kinds check_math_tree accepts; any other kind lays out as an empty box.
bool is_known_kind(std::string_view k) {
  static constexpr std::string_view kKinds[] = {"g", "i", "k", "n", "o", "p", "r", "t", "^",
                                                "_", "^_", "f", "q", "d", "a", "L", "m", "s"};
  return std::find(std::begin(kKinds), std::end(kKinds), k) != std::end(kKinds);
}

// Only a single code point from this set counts as a binary operator; longer text never does.
bool is_binary_operator(std::string_view text) {
  static constexpr std::u32string_view kBinary = U"+−·×÷±∓∩∪∖∧∨⊕⊗⊙∘∗∙⊔";
  const std::vector<char32_t> chars = detail::decode_utf8(text);
  return chars.size() == 1 && kBinary.find(chars[0]) != std::u32string_view::npos;
}

// A word gets 0.2 s of space next to these kinds. "close" is the kind layout_group records after a
// closing bracket.
bool is_operand_like(std::string_view kind) {
  static constexpr std::string_view kOperands[] = {"^", "_", "a", "d", "f", "g", "i", "k", "n", "q", "^_", "close"};
  return std::find(std::begin(kOperands), std::end(kOperands), kind) != std::end(kOperands);
}

// An upright text of at least two characters, all alphabetic: "ln", "Bazett".
bool is_word(const qo::Json& child) {
  if (node_kind(child) != "r") return false;
  const qo::Json* a = node_arg(child, 1);
  if (!a || !a->is_string()) return false;
  const std::vector<char32_t> chars = detail::decode_utf8(a->as_string());
  return chars.size() >= 2 &&
         std::all_of(chars.begin(), chars.end(), [](char32_t c) { return u_isUAlphabetic(static_cast<UChar32>(c)); });
}

// A number argument read as a float, or none when it is not a number with a
// finite value.
std::optional<double> finite_number(const qo::Json* v) {
  if (!v || !v->is_number()) return std::nullopt;
  std::optional<double> x = qo::parse_decimal(v->number_text());
  if (!x || !std::isfinite(*x)) return std::nullopt;
  return x;
}

// The rule of a fraction is left out only for a third argument that is a
// number reading as the integer 0 ("0", "-0").
bool fraction_rule(const qo::Json& node) {
  // "0" and "-0" drop the rule. "0.0" keeps it, because from_chars stops at the point and the
  // whole text is not consumed. A missing or non-number third argument also keeps the rule.
  const qo::Json* bar = node_arg(node, 3);
  if (!bar || !bar->is_number()) return true;
  const std::string& text = bar->number_text();
  std::int64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  return !(ec == std::errc() && end == text.data() + text.size() && v == 0);
}

void append_beside(MathBox& box, MathBox&& child) {
  const float w = child.width;
  append_box_at(box, std::move(child), box.width, 0.0f);
  box.width += w;
}

bool is_prime(const qo::Json& node) {
  if (node_kind(node) != "r") return false;
  const std::string_view t = node_text(node, 1);
  return t == "′" || t == "″" || t == "‴";
}

}  // namespace

// Dispatches on kind. Malformed or unknown nodes give an empty box rather than failing, so layout
// never depends on the tree having been checked first. A missing argument becomes a null JSON
// value, which lays out as empty.
MathBox layout_math(const MathContext& ctx, const qo::Json& node, const MathStyle& style) {
  if (!is_math_node(node)) return MathBox{};
  const std::string_view kind = node_kind(node);
  if (!is_known_kind(kind)) return MathBox{};
  const float s = style.size;
  if (kind == "i") {
    MathBox box = layout_glyph_run(ctx, node_text(node, 1), kMathItalicFamily, s, ctx.math_colour);
    const qo::Json* a = node_arg(node, 1);
    // Only a single-character text counts as an italic letter. Accents then shift their mark
    // right, and scripts kern wider.
    box.italic_letter = a && a->is_string() && detail::decode_utf8(a->as_string()).size() == 1;
    return box;
  }
  if (kind == "k") return layout_glyph_run(ctx, node_text(node, 1), kMathBoldFamily, s, ctx.math_colour);
  if (kind == "n" || kind == "o" || kind == "p" || kind == "r") {
    return layout_glyph_run(ctx, node_text(node, 1), kMathFamily, s, ctx.math_colour);
  }
  // "t" text uses the prose family and prose colour, at 0.94 of the size.
  if (kind == "t") return layout_glyph_run(ctx, node_text(node, 1), kProseFamily, 0.94f * s, ctx.prose_colour);
  if (kind == "s") {
    const std::optional<double> a = finite_number(node_arg(node, 1));
    // Space width is in units of the size: ["s", 0.5] at s = 20 is 10 wide. A missing or
    // non-finite width gives 0.
    return space_box(a ? static_cast<float>(*a) * s : 0.0f);
  }
  if (kind == "g") {
    const qo::Json* children = node_arg(node, 1);
    static const qo::JsonArray kNone;
    return layout_group(ctx, children && children->is_array() ? children->items() : kNone, style);
  }
  static const qo::Json kNull;
  auto arg = [&](std::size_t i) -> const qo::Json& {
    const qo::Json* a = node_arg(node, i);
    return a ? *a : kNull;
  };
  if (kind == "^") return layout_scripts(ctx, arg(1), nullptr, node_arg(node, 2), style);
  if (kind == "_") return layout_scripts(ctx, arg(1), node_arg(node, 2), nullptr, style);
  if (kind == "^_") return layout_scripts(ctx, arg(1), node_arg(node, 2), node_arg(node, 3), style);
  if (kind == "f") return layout_fraction(ctx, arg(1), arg(2), fraction_rule(node), style);
  if (kind == "q") return layout_radical(ctx, arg(1), node_arg(node, 2), style);
  if (kind == "d") {
    return layout_delimited(ctx, node_text(node, 1), node_text(node, 2), layout_math(ctx, arg(3), style), style);
  }
  if (kind == "a") return layout_accent(ctx, node_text(node, 1), arg(2), style);
  if (kind == "L") {
    const qo::Json* lower = node_arg(node, 2);
    const qo::Json* upper = node_arg(node, 3);
    // A null limit counts as absent, matching the nulls check_math_tree allows.
    return layout_big_operator(ctx, node_text(node, 1), lower && !lower->is_null() ? lower : nullptr,
                               upper && !upper->is_null() ? upper : nullptr, style);
  }
  // kind == "m"
  const qo::Json* align = node_arg(node, 4);
  // Alignment defaults to "c" when the fourth argument is missing or is not text.
  return layout_matrix(ctx, arg(1), node_text(node, 2), node_text(node, 3),
                       align && align->is_string() ? std::string_view(align->as_string()) : "c", style);
}

// Sets children left to right, skipping anything that is not a node, and spaces each by what came
// before it. previous holds the last kind, or "open" or "close" after a bracket in "r" text.
MathBox layout_group(const MathContext& ctx, const qo::JsonArray& children, const MathStyle& style) {
  const float s = style.size;
  // Operator spacing shrinks to 0.6 at script sizes below 0.99 of the base, except in display
  // style.
  const float reduce = (s >= 0.99f * style.base_size || style.display) ? 1.0f : 0.6f;
  MathBox box;
  std::string_view previous;  // empty: no previous kind
  for (std::size_t i = 0; i < children.size(); ++i) {
    const qo::Json& child = children[i];
    if (!is_math_node(child)) continue;
    const std::string_view kind = node_kind(child);
    if (kind == "o") {
      const std::string_view text = node_text(child, 1);
      // A binary operator with nothing operand-like before it counts as a prefix and gets no
      // space; that covers the start, an opening bracket, or an "o", "p" or "s". Other binary
      // operators get 0.22 s on each side, and other "o" text gets 0.28 s. At s = 20 in text size,
      // a + b puts 4.4 on each side of the plus.
      const bool prefix = previous.empty() || previous == "open" || previous == "o" || previous == "p" || previous == "s";
      float w = is_binary_operator(text) ? (prefix ? 0.0f : 0.22f * s) : 0.28f * s;
      w *= reduce;
      append_beside(box, space_box(w));
      append_beside(box, layout_glyph_run(ctx, text, kMathFamily, s, ctx.math_colour));
      append_beside(box, space_box(w));
      previous = "o";
      continue;
    }
    const bool word = is_word(child);
    // A word gets 0.2 s before it after an operand-like kind, and 0.2 s after it when an
    // operand-like node follows.
    if (word && is_operand_like(previous)) append_beside(box, space_box(0.2f * s));
    append_beside(box, layout_math(ctx, child, style));
    if (kind == "p") append_beside(box, space_box(0.17f * s));
    if (word && i + 1 < children.size() && is_math_node(children[i + 1]) &&
        is_operand_like(node_kind(children[i + 1]))) {
      append_beside(box, space_box(0.2f * s));
    }
    if (kind == "r") {
      const std::string_view t = node_text(child, 1);
      if (t == "(" || t == "[" || t == "{") previous = "open";
      else if (t == ")" || t == "]" || t == "}") previous = "close";
      else previous = "r";
    } else {
      previous = kind;
    }
  }
  box.italic_letter = false;
  return box;
}

// In display style the numerator and denominator keep the size, in text style; otherwise both take
// script style. The rule, t thick, is centred on the axis 0.3 s above the baseline. Each part
// stands g clear of it, centred in width w with 0.12 s of padding on each side. The rule stops p/2
// short of each edge.
MathBox layout_fraction(const MathContext& ctx, const qo::Json& numerator, const qo::Json& denominator, bool rule,
                        const MathStyle& style) {
  const float s = style.size;
  const MathStyle part = style.display ? MathStyle{s, style.base_size, false} : script_style(style);
  MathBox n = layout_math(ctx, numerator, part);
  MathBox d = layout_math(ctx, denominator, part);
  const float t = std::max(0.055f * s, 1.0f);
  const float g = (style.display ? 0.16f : 0.1f) * s;
  const float p = 0.12f * s;
  const float a = 0.3f * s;
  const float w = 2.0f * p + std::max(n.width, d.width);
  MathBox box;
  const float nx = (w - n.width) / 2.0f;
  // The numerator's bottom sits g above the rule's top. At s = 20 in display style, t = 1.1 and g
  // = 3.2, so ny = -(6 + 0.55 + 3.2 + descent).
  const float ny = -(a + t / 2.0f + g + n.descent);
  const float dx = (w - d.width) / 2.0f;
  const float dy = (t / 2.0f - a) + g + d.ascent;
  append_box_at(box, std::move(n), nx, ny);
  append_box_at(box, std::move(d), dx, dy);
  if (rule) box.items.emplace_back(std::in_place_type<Bar>, p / 2.0f, -a - t / 2.0f, w - p / 2.0f, -a + t / 2.0f);
  box.width = w;
  return box;
}

// A big-operator base sends its scripts to layout_big_operator as limits. Otherwise the scripts,
// in script style, follow the base: the superscript raised by u, the subscript lowered by v. Both
// start at the base's right edge.
MathBox layout_scripts(const MathContext& ctx, const qo::Json& base, const qo::Json* sub, const qo::Json* sup,
                       const MathStyle& style) {
  if (node_kind(base) == "L") return layout_big_operator(ctx, node_text(base, 1), sub, sup, style);
  const float s = style.size;
  MathBox b = layout_math(ctx, base, style);
  bool k = b.italic_letter;

  // A prime sits close after the base; what follows it in a superscript
  // group stays a superscript.
  qo::Json rest;
  if (sup) {
    const qo::Json* prime = nullptr;
    const qo::JsonArray* group = nullptr;
    if (is_prime(*sup)) {
      prime = sup;
    } else if (node_kind(*sup) == "g") {
      const qo::Json* children = node_arg(*sup, 1);
      if (children && children->is_array() && !children->items().empty() && is_prime(children->items()[0])) {
        group = &children->items();
        prime = &group->front();
      }
    }
    if (prime) {
      const float kern = (k ? 0.17f : 0.04f) * s;
      MathBox p = layout_glyph_run(ctx, node_text(*prime, 1), kMathFamily, 0.92f * s, ctx.math_colour);
      const float pw = p.width;
      const float px = b.width + kern;
      append_box_at(b, std::move(p), px, -0.06f * s);
      b.width = px + pw;
      sup = nullptr;
      // The remaining group members become a new "g" node held in rest, which lives until the end
      // of the function, past its layout below.
      if (group && group->size() > 1) {
        rest = qo::Json(qo::JsonArray{qo::Json("g"), qo::Json(qo::JsonArray(group->begin() + 1, group->end()))});
        sup = &rest;
      }
      // A lone prime ends here, and the result is just the base and the prime.
      if (!sup && !sub) {
        b.italic_letter = false;
        return b;
      }
      k = false;
    }
  }

  const MathStyle script = script_style(style);
  std::optional<MathBox> sb, sp;
  if (sub) sb = layout_math(ctx, *sub, script);
  if (sup) sp = layout_math(ctx, *sup, script);
  // u is at least 0.42 s, high enough for the base's top less 0.3 s, and high enough to lift the
  // script's descent 0.25 s off the baseline. v is built the same way from the subscript.
  float u = sp ? std::max({0.42f * s, b.ascent - 0.3f * s, sp->descent + 0.25f * s}) : 0.0f;
  float v = sb ? std::max({0.18f * s, b.descent + 0.06f * s, sb->ascent - 0.55f * s}) : 0.0f;
  if (sb && sp) {
    v = std::max(v, 0.25f * s);
    const float clearance = (u - sp->descent) + (v - sb->ascent);
    // Take a small base at s = 20 with superscript descent 3 and subscript ascent 9, so u = 8.4
    // and v = 5. The clearance is 5.4 - 4 = 1.4, below 2.4, so v grows by 1 to 6.
    if (clearance < 0.12f * s) v = v + (0.12f * s - clearance);
  }
  float reach = 0.0f;
  const float bw = b.width;
  if (sp) {
    const float xp = (k ? 0.06f : 0.02f) * s;
    reach = std::max(reach, std::max(xp + sp->width, 0.0f));
    append_box_at(b, std::move(*sp), bw + xp, -u);
  }
  if (sb) {
    reach = std::max(reach, 0.02f * s + sb->width);
    append_box_at(b, std::move(*sb), bw + 0.02f * s, v);
  }
  // Width adds the longer script's reach plus 0.04 s.
  b.width = bw + reach + 0.04f * s;
  b.italic_letter = false;
  return b;
}

// Draws the sign as one polyline: a short tick, a stroke down to d below the baseline, up to h
// above it, then the bar over the radicand. The index, two script levels down, sits to the left
// above the tick.
MathBox layout_radical(const MathContext& ctx, const qo::Json& radicand, const qo::Json* index,
                       const MathStyle& style) {
  const float s = style.size;
  MathBox r = layout_math(ctx, radicand, style);
  const float w = 0.62f * s;
  const float h = r.ascent + 0.16f * s;
  const float d = r.descent + 0.04f * s;
  MathBox box;
  float lead = 0.0f;
  if (index) {
    const MathStyle index_style = script_style(script_style(style));
    MathBox i = layout_math(ctx, *index, index_style);
    // lead shifts everything right by the index's excess over 0.35 of the sign. At s = 20, w =
    // 12.4, so an index 6 wide gives lead = 6 - 4.34 = 1.66.
    lead = std::max(i.width - 0.35f * w, 0.0f);
    const float dy = -(0.15f * h + i.descent + 0.1f * s);
    append_box_at(box, std::move(i), 0.0f, dy);
  }
  const float sw = std::max(0.06f * s, 1.0f);
  const float rw = r.width;
  box.items.push_back(Polyline{{{lead, -0.3f * h},
                                {lead + 0.18f * w, -0.4f * h},
                                {lead + 0.48f * w, d},
                                {lead + w, -h},
                                {lead + w + rw + 0.1f * s, -h}},
                               sw});
  append_box_at(box, std::move(r), lead + w + 0.05f * s, 0.0f);
  box.ascent = std::max(box.ascent, h + sw);
  box.descent = std::max(box.descent, d);
  box.width = lead + w + rw + 0.16f * s;
  return box;
}

// Rejects a malformed tree with check_math_tree's message. Otherwise it lays the tree out in
// display style with base size equal to size and white colours. A result with non-finite extents,
// or no positive width, is reported as width x ascent+descent.
std::variant<TypesetSize, std::string> typeset_check(const TextMeasurer& fonts, const qo::Json& tree, float size) {
  if (std::optional<std::string> problem = check_math_tree(tree)) return *problem;
  const Colour white{255, 255, 255, 255};
  const MathContext ctx{fonts, white, white};
  const MathBox box = layout_math(ctx, tree, MathStyle{size, size, true});
  const float w = box.width, a = box.ascent, d = box.descent;
  if (!std::isfinite(w) || !std::isfinite(a) || !std::isfinite(d) || w <= 0.0f) {
    return "empty or not finite: " + float32_text(w) + " x " + float32_text(a) + "+" + float32_text(d);
  }
  return TypesetSize{w, a, d};
}

}  // namespace desktop
