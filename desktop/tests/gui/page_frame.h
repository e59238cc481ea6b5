// A GUI context without a window, with the program's fonts and a theme, in
// which a test draws frames of page content from a fixed corner and then
// reads what they handed to the renderer.
#pragma once

#include <imgui.h>

#include <gtest/gtest.h>

#include <functional>

#include "shell/headless.h"
#include "ui/ui.h"

namespace gui_test {

inline constexpr float kLeft = 40.0f;
inline constexpr float kTop = 10.0f;

class PageFrame : public ::testing::Test {
 protected:
  PageFrame(bool dark, ImVec2 display)
      : gui_{[dark] {
               ui::install_fonts();
               ui::apply_theme(dark);
             },
             display} {}

  // One frame with `body` drawn from (kLeft, kTop) in a window without
  // background, grouped as the page column is; what it drew stays readable
  // through ImGui::GetDrawData() until the next frame.
  void draw_page(const std::function<void()>& body) {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("page", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
    ImGui::SetCursorScreenPos(ImVec2(kLeft, kTop));
    ImGui::BeginGroup();
    body();
    ImGui::EndGroup();
    ImGui::End();
    ImGui::Render();
  }

 private:
  shell::HeadlessGui gui_;
};

}  // namespace gui_test
