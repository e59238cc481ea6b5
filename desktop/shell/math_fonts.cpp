// The text measurer over the atlas's fonts, and its headless run.
#include "shell/math_fonts.h"

#include <cfloat>

#include "shell/fonts.h"
#include "shell/headless.h"

namespace shell {

// The width comes from the baked font that family_font picks, drawn at size, and the baseline is
// that font's ascent scaled from its baked FontSize to size: an ascent of 11 at a baked 14 gives
// 7.86 at size 10. Empty text, or no installed fonts, gives the default measure.
desktop::TextMeasure ImGuiTextMeasurer::measure(std::string_view text, std::string_view family, float size) const {
  desktop::TextMeasure m;
  ImFont* font = family_font(family, size);
  if (font == nullptr || text.empty()) return m;
  m.width = font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.data(), text.data() + text.size()).x;
  m.baseline = font->Ascent * size / font->FontSize;
  return m;
}

// The check runs inside a frame so that it measures with the headless context's fonts, and that
// context is destroyed when this returns.
void with_headless_fonts(const std::function<void()>& install_fonts,
                         const std::function<void(const desktop::TextMeasurer&)>& check) {
  HeadlessGui gui(install_fonts);
  const ImGuiTextMeasurer fonts;
  gui.frame([&] { check(fonts); });
}

}  // namespace shell
