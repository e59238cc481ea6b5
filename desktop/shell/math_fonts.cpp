// The math families in the font atlas and the text measurer over them.
#include "shell/math_fonts.h"

#include <algorithm>
#include <cstring>

#include "desktop/fonts.h"
#include "shell/window.h"

namespace shell {

namespace {

// Latin, Greek, punctuation, scripts, letter-like symbols, arrows, operators,
// technical symbols, shapes and angle brackets: what formulas use.
const ImWchar kMathGlyphs[] = {0x0020, 0x024F, 0x0370, 0x03FF, 0x2000, 0x214F, 0x2190, 0x23FF,
                               0x25A0, 0x25FF, 0x27E8, 0x27EF, 0};

// The atlas rasterises each family once; text is scaled from this size.
constexpr float kAtlasSize = 21.0f;

void add_face(std::string_view bytes, std::string_view name, bool merge) {
  ImFontConfig config;
  config.FontDataOwnedByAtlas = false;  // the bytes are embedded in the program
  config.MergeMode = merge;
  const std::size_t n = std::min(name.size(), sizeof config.Name - 1);
  std::memcpy(config.Name, name.data(), n);
  config.Name[n] = '\0';
  ImGui::GetIO().Fonts->AddFontFromMemoryTTF(const_cast<char*>(bytes.data()), static_cast<int>(bytes.size()),
                                             kAtlasSize, &config, kMathGlyphs);
}

// A family: its first face, then the faces that fill in missing glyphs (a
// merged face adds only glyphs that the earlier ones lack).
void add_family(std::string_view name, std::initializer_list<std::string_view> faces) {
  bool first = true;
  for (std::string_view face : faces) {
    add_face(face, name, !first);
    first = false;
  }
}

}  // namespace

void add_math_fonts() {
  add_family(desktop::kMathFamily, {embedded::dejavu_serif(), embedded::dejavu_sans()});
  add_family(desktop::kMathItalicFamily,
             {embedded::dejavu_serif_italic(), embedded::dejavu_serif(), embedded::dejavu_sans()});
  add_family(desktop::kMathBoldFamily,
             {embedded::dejavu_serif_bold(), embedded::dejavu_serif(), embedded::dejavu_sans()});
  ImGui::GetIO().Fonts->Build();
}

ImFont* family_font(std::string_view family) {
  ImGuiIO& io = ImGui::GetIO();
  if (family != desktop::kProseFamily) {
    for (const ImFontConfig& config : io.Fonts->ConfigData)
      if (!config.MergeMode && config.DstFont != nullptr && family == config.Name) return config.DstFont;
  }
  if (io.FontDefault != nullptr) return io.FontDefault;
  return io.Fonts->Fonts.empty() ? nullptr : io.Fonts->Fonts[0];
}

desktop::TextMeasure ImGuiTextMeasurer::measure(std::string_view text, std::string_view family, float size) const {
  desktop::TextMeasure m;
  ImFont* font = family_font(family);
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
