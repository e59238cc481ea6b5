// The math families in the font atlas and the text measurer over them.
#include "shell/math_fonts.h"

#include <cfloat>

#include "shell/fonts.h"
#include "shell/window.h"

namespace shell {

void add_math_fonts() {
  // The program's fonts carry the math families at their sizes already;
  // a context without them gets the whole set.
  for (const ImFontConfig& config : ImGui::GetIO().Fonts->ConfigData)
    if (desktop::kMathFamily == config.Name) return;
  install_fonts();
}

ImFont* family_font(std::string_view family) { return family_font(family, FLT_MAX); }

desktop::TextMeasure ImGuiTextMeasurer::measure(std::string_view text, std::string_view family, float size) const {
  desktop::TextMeasure m;
  ImFont* font = family_font(family, size);
  if (font == nullptr || text.empty()) return m;
  m.width = font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.data(), text.data() + text.size()).x;
  m.baseline = font->Ascent * size / font->FontSize;
  return m;
}

void with_headless_fonts(const std::function<void()>& install_fonts,
                         const std::function<void(const desktop::TextMeasurer&)>& check) {
  HeadlessGui gui(install_fonts);
  add_math_fonts();
  const ImGuiTextMeasurer fonts;
  gui.frame([&] { check(fonts); });
}

}  // namespace shell
