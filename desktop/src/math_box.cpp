// Math boxes and glyph runs: the leaf of all math layout.
#include <unicode/uchar.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "desktop/math_layout.h"
#include "qo/runtime/utf8.h"
#include "math_text.h"

namespace desktop {
namespace detail {

// Yields one code point per decoded character. Reserving s.size() is an upper bound, since every
// code point takes at least one byte.
std::vector<char32_t> decode_utf8(std::string_view s) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  // A malformed byte decodes as U+FFFD on its own.
  for (std::size_t i = 0; i < s.size();) out.push_back(qo::utf8::next(s, i));
  return out;
}

bool is_math_node(const qo::Json& v) { return v.is_array() && !v.items().empty() && v.items()[0].is_string(); }

std::string_view node_kind(const qo::Json& v) { return is_math_node(v) ? std::string_view(v.items()[0].as_string()) : ""; }

// Index 0 is the kind, so arguments start at 1. Returns null when node is not an array or i is out
// of range.
const qo::Json* node_arg(const qo::Json& node, std::size_t i) {
  if (!node.is_array() || i >= node.items().size()) return nullptr;
  return &node.items()[i];
}

// Gives an empty view both for a missing argument and for one that is not a string, so callers
// cannot tell either from an empty text.
std::string_view node_text(const qo::Json& node, std::size_t i) {
  const qo::Json* a = node_arg(node, i);
  return a && a->is_string() ? std::string_view(a->as_string()) : std::string_view();
}

}  // namespace detail

namespace {

bool in_set(char32_t c, std::u32string_view set) { return set.find(c) != std::u32string_view::npos; }

// Tall characters rise to 0.74 of the size, others to 0.54.
bool has_tall_character(const std::vector<char32_t>& text) {
  static constexpr std::u32string_view kTall = U"bdfhklt()[]{}|/∑∏∫√‖⌊⌋⌈⌉ℓ∂";
  return std::any_of(text.begin(), text.end(), [](char32_t c) {
    return (c >= U'0' && c <= U'9') || in_set(c, kTall) || u_isUUppercase(static_cast<UChar32>(c));
  });
}

// Characters with a descender reach 0.22 of the size below the baseline.
bool has_descender(const std::vector<char32_t>& text) {
  static constexpr std::u32string_view kDescenders = U"gjpqyβγζημξρφχψ()[]{}|/,;∫⌊⌋";
  return std::any_of(text.begin(), text.end(), [](char32_t c) { return in_set(c, kDescenders); });
}

}  // namespace

MathBox space_box(float width) {
  MathBox box;
  box.width = width;
  return box;
}

// Moves child's items into target, shifted by (dx, dy). y grows downward: a child with ascent 10
// lowered by dy = 3 reaches 7 above target's baseline, and its descent grows by 3. Extents only
// grow, and a NaN extent is ignored. Width is left alone, so callers set it. child ends with no
// items.
void append_box_at(MathBox& target, MathBox&& child, float dx, float dy) {
  const float ascent = child.ascent - dy;
  const float descent = child.descent + dy;
  if (!std::isnan(ascent)) target.ascent = std::max(target.ascent, ascent);
  if (!std::isnan(descent)) target.descent = std::max(target.descent, descent);
  target.items.reserve(target.items.size() + child.items.size());
  for (MathItem& item : child.items) {
    std::visit(
        [&](auto& it) {
          using T = std::decay_t<decltype(it)>;
          if constexpr (std::is_same_v<T, Bar>) {
            it.min_x += dx;
            it.max_x += dx;
            it.min_y += dy;
            it.max_y += dy;
          } else if constexpr (std::is_same_v<T, Polyline>) {
            for (Point& p : it.points) {
              p.x += dx;
              p.y += dy;
            }
          } else {
            it.x += dx;
            it.y += dy;
          }
        },
        item);
    target.items.push_back(std::move(item));
  }
  child.items.clear();
  child.items.shrink_to_fit();
}

MathBox layout_glyph_run(const MathContext& context, std::string_view text, std::string_view family, float size,
                         Colour colour) {
  // The run is placed at y = -baseline; when no baseline is measured, 0.93 of the size is used.
  // Ascent and descent come from character classes, not from the font. For example, "x" at size 20
  // gets ascent 10.8 and descent 0.4, while "g" gets descent 4.4.
  const TextMeasure m = context.fonts.measure(text, family, size);
  const float baseline = m.baseline.value_or(0.93f * size);
  const std::vector<char32_t> chars = detail::decode_utf8(text);
  MathBox box;
  box.items.push_back(GlyphRun{std::string(text), std::string(family), size, colour, 0.0f, -baseline});
  box.width = m.width;
  box.ascent = (has_tall_character(chars) ? 0.74f : 0.54f) * size;
  box.descent = (has_descender(chars) ? 0.22f : 0.02f) * size;
  return box;
}

// Scripts shrink to 0.71 of the size but never below half the base size, and never use display
// style. Size 20 with base 20 gives 14.2; the next level gives max(10.08, 10) = 10.08, and the
// level after that gives 10. A NaN base size leaves just the shrunk size.
MathStyle script_style(const MathStyle& style) {
  const float half = 0.5f * style.base_size;
  const float shrunk = 0.71f * style.size;
  return MathStyle{std::isnan(half) ? shrunk : std::max(shrunk, half), style.base_size, false};
}

// Writes a float with no exponent, from the shortest digits that read back as the same float.
// 1.5e-3 gives digits "15" and point -2, so "0.0015". 1.25e2 gives digits "125" and point 3, so
// "125". 1.2e5 gives "120000".
std::string float32_text(float x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
  // The shortest round-trip digits, then written out in positional form with
  // zeros as needed ("3e+10" becomes "30000000000", not the exact binary value).
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  if (ec != std::errc()) return "NaN";  // cannot happen: 64 holds every float
  const std::string_view sci(buf, static_cast<std::size_t>(end - buf));
  const std::size_t e_at = sci.find('e');
  std::string_view mantissa = sci.substr(0, e_at);
  int exponent = 0;
  // Skips a '+' because from_chars does not accept it; a '-' is read as part of the exponent.
  std::from_chars(sci.data() + e_at + 1 + (sci[e_at + 1] == '+'), sci.data() + sci.size(), exponent);
  std::string out;
  if (!mantissa.empty() && mantissa[0] == '-') {
    out += '-';
    mantissa.remove_prefix(1);
  }
  std::string digits;
  for (char c : mantissa) {
    if (c != '.') digits += c;
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  // A zero gives "0" here, or "-0" for negative zero, because the sign was already written.
  if (digits == "0") return out + "0";
  // The value is 0.d1d2... x 10^(exponent + 1).
  const int point = exponent + 1;
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (static_cast<std::size_t>(point) >= digits.size()) {
    out += digits;
    out.append(static_cast<std::size_t>(point) - digits.size(), '0');
  } else {
    out += digits.substr(0, static_cast<std::size_t>(point));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(point));
  }
  return out;
}

}  // namespace desktop
