// An ImGui context without a window, display or GL: fonts built, frames run
// on the CPU only. The self-test's typesetting check and the GUI tests draw
// in one.
#pragma once

#include <imgui.h>

#include <functional>

namespace shell {

class HeadlessGui {
 public:
  // `install_fonts` builds the fonts (and sets whatever else the caller
  // wants, such as a theme) in the new context, whose display is
  // `display_size` points.
  explicit HeadlessGui(const std::function<void()>& install_fonts, ImVec2 display_size = ImVec2(1320.0f, 860.0f));
  ~HeadlessGui();
  HeadlessGui(const HeadlessGui&) = delete;
  HeadlessGui& operator=(const HeadlessGui&) = delete;
  // Runs one frame of `draw` inside a display-sized root.
  void frame(const std::function<void()>& draw);
};

}  // namespace shell
