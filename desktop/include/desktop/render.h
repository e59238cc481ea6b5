// Figure documents (SVG) rendered to images for the GUI.
//
// Before drawing, the document is made safe and theme-aware: the numbers of
// its geometry attributes are rewritten so that no coordinate is absurdly
// large (straight-line paths are clipped to a box around the 520 by 340 view
// box, other numbers clamped), and in the dark theme three greys of the
// figure style sheet are lightened. librsvg then draws it from memory, with
// no base file (nothing outside the document can load) and the parser's
// safety limits on, with the embedded fonts only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace desktop {

// A rendered figure: four bytes a pixel (red, green, blue, alpha) with
// straight (not premultiplied) alpha, rows top to bottom without padding.
// Width and height are each 1 to 4096. Immutable once made; shared between
// threads through std::shared_ptr (atomic reference count).
struct FigureImage {
  std::vector<std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Renders one figure document at `scale` (2.0 in the window, 1.0 in the
// self-test): the image is the document's size times the scale, each side
// rounded up and limited to 1..4096. Nothing when the text is empty, is not
// an SVG document librsvg accepts, or the embedded fonts are not available.
// Safe to call on any number of threads at once; a thread's first call makes
// the thread's pango font map draw with the embedded fonts.
std::shared_ptr<const FigureImage> render_svg(std::string_view svg, bool dark, float scale);

// ---- The text passes that render_svg makes before drawing ---------------------------------

// Every value of the attributes x, y, r, cx, cy, x1, y1, x2, y2, rx, ry,
// width, height and points written as ` name="value"` (one blank before the
// name, double quotes) passes through sanitize_svg_numbers; a "d" value
// through clip_path_data. Everything else is copied.
std::string rewrite_svg_numbers(std::string_view svg);

// Path data: a path of absolute M and L commands only with some coordinate
// beyond 3000 is clipped to the box x -4000..4520, y -4000..4340 (a path
// left with nothing becomes "M0,0"); any other path that does not read that
// way has its numbers clamped by sanitize_svg_numbers. A path within 3000 is
// copied as written.
std::string clip_path_data(std::string_view d);

// Every number token of an attribute value through clamp_number_token.
std::string sanitize_svg_numbers(std::string_view value);

// Appends one number token: copied when it does not read as a number or is
// within -100000..100000; "0" when it is infinite; otherwise the clamped
// bound, 100000 or -100000.
void clamp_number_token(std::string& out, std::string_view token);

// A double with two decimals, trailing zeros and then the point removed
// (12.50 -> "12.5", 7.00 -> "7", -0.001 -> "-0").
std::string short_number_text(double x);

// The dark theme's greys: #85828f, #7f7c8a and #8a8794 become #b4b1bf,
// #b9b6c4 and #a19eac, in that order, everywhere in the text.
std::string recolour_for_dark(std::string svg);

// cairo's premultiplied ARGB pixels (32-bit words 0xAARRGGBB in native
// byte order) turned in place into straight RGBA bytes: alpha 255 keeps its
// colour, alpha 0 becomes 0,0,0,0, otherwise each colour c becomes
// c / (alpha / 255) + 0.5 limited to 0..255 and truncated.
void straight_rgba_in_place(std::uint8_t* pixels, std::size_t count);

}  // namespace desktop
