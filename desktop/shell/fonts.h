// The program's fonts in the immediate-mode GUI: the six embedded DejaVu
// faces as font families (the first face of a family that has a glyph draws
// it), each baked at a few sizes so that text of any size is drawn with the
// nearest larger baked size scaled down, never a small one scaled up.
#pragma once

#include <imgui.h>

#include <string_view>
#include <vector>

namespace shell {

inline constexpr std::string_view kProportional = "proportional";
inline constexpr std::string_view kMonospace = "monospace";
inline constexpr std::string_view kBold = "bold";

// Builds every family at its sizes into the current context's atlas (which
// is cleared first) and makes proportional body text the default font.
// `pixel_scale` bakes for a framebuffer with that many pixels per point.
void install_fonts(float pixel_scale = 1.0f);

// Asks for the glyphs of the characters in `utf8` that an embedded face
// holds but the atlas lacks (the atlas starts with the program's own
// texts' characters); the next `refresh_fonts` bakes them. Characters that
// no face holds are drawn as the replacement mark and ask for nothing.
// Called with every text that comes from outside: typed, pasted, given on
// the command line.
void want_glyphs(std::string_view utf8);

// Bakes the fonts again when glyphs were wanted or the framebuffer's pixels
// per point (a HiDPI screen, a window moved to another screen) differ from
// the baked ones. Call between the platform's new frame and ImGui's; true
// when the atlas changed and its texture must be made again.
bool refresh_fonts();

// The atlas font that draws `family` at `size` points: the smallest baked
// size at or above it, else the largest. The typesetter's families ("math",
// "math-it", "math-bf") are found here too; "prose" and unknown names give
// the proportional family. Null only before fonts are installed.
ImFont* family_font(std::string_view family, float size);

// The sizes a family is baked at, ascending.
std::vector<float> baked_sizes(std::string_view family);

// Draws the widgets inside its lifetime in `family` at `size` points, at
// any number of pixels per point.
class FontScope {
 public:
  FontScope(std::string_view family, float size);
  // `font` is a baked size of a family (as family_font gives); null draws
  // in the current font.
  FontScope(ImFont* font, float size);
  ~FontScope();
  FontScope(const FontScope&) = delete;
  FontScope& operator=(const FontScope&) = delete;

 private:
  bool pushed_ = false;
};

}  // namespace shell
