// The application object the shell runs: one update per frame.
#include <imgui.h>

#include <cstdio>

#include "desktop/launch.h"
#include "ui/ui.h"

namespace ui {

namespace {

class DesktopUi final : public shell::App {
 public:
  explicit DesktopUi(bool dark) : dark_(dark) {
    if (dark_)
      ImGui::StyleColorsDark();
    else
      ImGui::StyleColorsLight();
  }

  void update() override {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->WorkPos);
    ImGui::SetNextWindowSize(viewport->WorkSize);
    ImGui::Begin("##root", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBringToFrontOnFocus);
    ImGui::TextUnformatted(desktop::window_title().c_str());
    ImGui::End();
  }

 private:
  bool dark_;
};

}  // namespace

std::unique_ptr<shell::App> create_app(desktop::LaunchOptions options, std::shared_ptr<desktop::Repaint>) {
  bool dark = options.theme == "dark" || (options.theme != "light" && shell::system_prefers_dark());
  return std::make_unique<DesktopUi>(dark);
}

int run_selftest() {
  std::fputs("the self-test is not part of this build yet\n", stderr);
  return 1;
}

}  // namespace ui
