// The typesetter's text measurer over the program's fonts in the
// immediate-mode GUI (their atlas holds the three math families), and a
// headless run of it.
#pragma once

#include <imgui.h>

#include <functional>

#include "desktop/math_layout.h"

namespace shell {

// Measures with the current context's fonts, scaled to the size asked for.
class ImGuiTextMeasurer final : public desktop::TextMeasurer {
 public:
  desktop::TextMeasure measure(std::string_view text, std::string_view family, float size) const override;
};

// Runs `check` with the program's fonts in one frame of a GUI context that
// has no window: `install_fonts` builds the interface's fonts, the math
// families among them.
void with_headless_fonts(const std::function<void()>& install_fonts,
                         const std::function<void(const desktop::TextMeasurer&)>& check);

}  // namespace shell
