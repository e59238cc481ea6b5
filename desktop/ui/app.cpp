// The application object the shell runs: one update per frame.
#include <SDL_scancode.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "desktop/figures_bridge.h"
#include "desktop/page_form.h"
#include "desktop/selftest.h"
#include "shell/fonts.h"
#include "shell/math_fonts.h"
#include "shell/textures.h"
#include "shell/widgets.h"
#include "ui/keys.h"
#include "ui/ui.h"

namespace ui {

namespace {

constexpr float kSideDefault = 330.0f;
constexpr float kSideMin = 250.0f;
constexpr float kSideMax = 560.0f;
constexpr float kGrab = 6.0f;  // the width of the zone that drags the side panel's edge

std::shared_ptr<void> upload(const desktop::FigureView& figure) {
  const desktop::FigureImage& image = *figure.image;
  return shell::upload_texture(image.rgba.data(), static_cast<int>(image.width), static_cast<int>(image.height));
}

class DesktopUi final : public shell::App {
 public:
  explicit DesktopUi(std::unique_ptr<desktop::DesktopApp> app) : app_(std::move(app)), styled_dark_(app_->dark) {}

  void update() override {
    desktop::DesktopApp& app = *app_;
    desktop::drain_results(app);
    const desktop::Palette& palette = desktop::palette(app.dark);
    if (app.dark != styled_dark_) {
      apply_theme(app.dark);
      styled_dark_ = app.dark;
    }
    const desktop::KeyRecord keys = shortcuts(app);

    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->WorkPos);
    ImGui::SetNextWindowSize(viewport->WorkSize);
    // The root fills the window edge to edge: no padding, no rounded corners
    // or border that would show the clear colour.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, colour4(palette.bg));
    ImGui::Begin("##root", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoBringToFrontOnFocus |
                     ImGuiWindowFlags_NoSavedSettings);
    ImGui::PopStyleVar(3);

    const ImVec2 origin = ImGui::GetCursorScreenPos();
    panel("##top", ImVec2(0, 0), palette.panel, palette.border, ImVec2(14, 9), true,
          [&] { draw_top_bar(app, palette); });
    const float below = ImGui::GetItemRectMax().y;  // the bar's bottom edge
    const float room = ImGui::GetContentRegionAvail().x;
    // Within its limits, and never wider than the room left.
    side_width_ = std::min(std::clamp(side_width_, kSideMin, kSideMax), std::max(room, 0.0f));
    // The side panel's top hairline is the bar's own line; the central panel
    // starts right under it, at the side panel's edge.
    ImGui::SetCursorScreenPos(ImVec2(origin.x, below - 1.0f));
    panel("##side", ImVec2(side_width_, 0), palette.panel, palette.border, ImVec2(12, 12), false,
          [&] { draw_side_panel(app, palette); });
    ImGui::SetCursorScreenPos(ImVec2(origin.x + side_width_, below));
    central(app, palette, keys);
    splitter(origin.x, below);
    ImGui::End();
    ImGui::PopStyleColor();

    bool open = app.about_open;
    if (open) {
      ImGui::SetNextWindowSize(ImVec2(420, 0), ImGuiCond_Appearing);
      const std::string title = "About " + desktop::window_title();
      if (ImGui::Begin(title.c_str(), &open, ImGuiWindowFlags_NoSavedSettings)) draw_about(palette);
      ImGui::End();
    }
    app.about_open = open;
  }

  bool animating() const override {
    const desktop::CapabilityPage* page = app_->capability();
    return page != nullptr && page->busy;
  }

 private:
  // The global shortcuts act first; the page learns which keys they took.
  desktop::KeyRecord shortcuts(desktop::DesktopApp& app) {
    const ImGuiIO& io = ImGui::GetIO();
    desktop::FrameKeys keys;
    // ImGui has no name for K: it is at its scancode.
    keys.ctrl_k = io.KeyCtrl && take_key(SDL_SCANCODE_K);
    keys.widget_focused = io.WantTextInput || ImGui::IsAnyItemActive();
    if (io.KeyCtrl) keys.ctrl_enter = take_enter();
    keys.enter = enter_pressed();
    return desktop::handle_frame_keys(app, keys);
  }

  // A framed region: fill, hairline, inner margin.
  template <class Draw>
  void panel(const char* id, ImVec2 size, std::uint32_t fill, std::uint32_t border, ImVec2 margin, bool auto_height,
             Draw draw) {
    ImGui::PushStyleColor(ImGuiCol_ChildBg, colour4(fill));
    ImGui::PushStyleColor(ImGuiCol_Border, colour4(border));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, margin);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 1.0f);
    ImGuiWindowFlags flags = ImGuiWindowFlags_AlwaysUseWindowPadding;
    if (auto_height) {
      size.y = shell::widget_height() + margin.y * 2;
      flags |= ImGuiWindowFlags_NoScrollbar;
    }
    ImGui::BeginChild(id, size, true, flags);
    draw();
    ImGui::EndChild();
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor(2);
  }

  // The side panel's edge can be dragged. The grab zone straddles the
  // edge over both panels' margins, so it takes no width of its own.
  void splitter(float left, float top) {
    const ImGuiIO& io = ImGui::GetIO();
    const float edge = left + side_width_;
    const bool over = ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows) && io.MousePos.y >= top &&
                      std::abs(io.MousePos.x - edge) <= kGrab * 0.5f;
    // Followed by the pointer's place, not its motion: the frame of the
    // press may carry a motion from before it.
    if (over && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) grab_ = io.MousePos.x - side_width_;
    if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) grab_.reset();
    if (grab_) side_width_ = io.MousePos.x - *grab_;
    if (over || grab_) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
  }

  void central(desktop::DesktopApp& app, const desktop::Palette& palette, const desktop::KeyRecord& keys) {
    ImGui::PushStyleColor(ImGuiCol_ChildBg, colour4(palette.bg));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(20, 14));
    ImGui::BeginChild("##central", ImVec2(0, 0), false, ImGuiWindowFlags_AlwaysUseWindowPadding);
    if (app.scroll_top) ImGui::SetScrollY(0.0f);
    app.scroll_top = false;
    const desktop::Column column = desktop::page_column(ImGui::GetContentRegionAvail().x);
    ImGui::Dummy(ImVec2(column.gap, 0));
    ImGui::SameLine(0, 0);
    ImGui::BeginGroup();
    ImGui::PushItemWidth(column.width);
    draw_page(app, column.width, palette, keys);
    ImGui::PopItemWidth();
    ImGui::EndGroup();
    ImGui::EndChild();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
  }

  std::unique_ptr<desktop::DesktopApp> app_;
  bool styled_dark_;
  float side_width_ = kSideDefault;
  std::optional<float> grab_;  // while the edge is dragged: the pointer's distance from it
};

}  // namespace

std::unique_ptr<shell::App> create_app(desktop::LaunchOptions options, std::shared_ptr<desktop::Repaint> repaint) {
  const bool system_dark = options.theme != "dark" && options.theme != "light" && shell::system_prefers_dark();
  // The texts given on the command line are shown: their glyphs go into the first atlas.
  for (const auto& text : {options.ask, options.open})
    if (text) shell::want_glyphs(*text);
  install_fonts();
  apply_theme(desktop::choose_dark(options.theme, system_dark));
  auto app = desktop::start_app(options, system_dark, desktop::default_services(std::move(repaint), upload));
  auto shell_app = std::make_unique<DesktopUi>(std::move(app));
  return shell_app;
}

int run_selftest() {
  return desktop::run_selftest([](const auto& check) { shell::with_headless_fonts(install_fonts, check); });
}

}  // namespace ui
