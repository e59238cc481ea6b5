// The typeset mathematics' fonts in the immediate-mode GUI: the three math
// families in the font atlas, and the typesetter's text measurer over them.
#pragma once

#include <imgui.h>

#include <functional>

#include "desktop/math_layout.h"

namespace shell {

// Makes sure the families "math" (DejaVu Serif), "math-it" (Serif Italic,
// then Serif) and "math-bf" (Serif Bold, then Serif), each with DejaVu Sans
// behind it, are in the current context's atlas: the program's fonts
// (shell/fonts.h) hold them; a context without them gets those fonts.
void add_math_fonts();

// The atlas font of a family at its largest baked size (shell/fonts.h picks
// one for a given size). Never null once the atlas is built.
ImFont* family_font(std::string_view family);

// Measures with the current context's fonts, scaled to the size asked for.
class ImGuiTextMeasurer final : public desktop::TextMeasurer {
 public:
  desktop::TextMeasure measure(std::string_view text, std::string_view family, float size) const override;
};

// Runs `check` with the program's fonts in one frame of a GUI context that
// has no window: `install_fonts` builds the interface's fonts, then the math
// families are added.
void with_headless_fonts(const std::function<void()>& install_fonts,
                         const std::function<void(const desktop::TextMeasurer&)>& check);

}  // namespace shell
