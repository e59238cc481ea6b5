// The program's panels over the application state.
#pragma once

#include <imgui.h>

#include <memory>

#include "desktop/app_state.h"
#include "desktop/launch.h"
#include "desktop/page_form.h"
#include "desktop/threads.h"
#include "shell/window.h"

namespace ui {

// The application's creator: theme, state and start-up work; the shell calls
// it once the window exists.
std::unique_ptr<shell::App> create_app(desktop::LaunchOptions options, std::shared_ptr<desktop::Repaint> repaint);

// The headless self-test; returns the exit status.
int run_selftest();

// An opaque 0xRRGGBB palette colour as ImGui's colour.
inline ImU32 colour(std::uint32_t rgb, int alpha = 255) {
  return IM_COL32((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff, alpha);
}
inline ImVec4 colour4(std::uint32_t rgb, float alpha = 1.0f) {
  return ImVec4(((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, alpha);
}

// The embedded faces at the sizes used, and the toolkit's style in the
// colours of a theme.
void install_fonts();
void apply_theme(bool dark);
// The text sizes' spacing: item spacing, button padding, widget height.
void set_text_styles(ImGuiStyle& style);

// The regions of one frame.
void draw_top_bar(desktop::DesktopApp& app, const desktop::Palette& palette);
void draw_side_panel(desktop::DesktopApp& app, const desktop::Palette& palette);
void draw_page(desktop::DesktopApp& app, float width, const desktop::Palette& palette, const desktop::KeyRecord& keys);
void draw_about(const desktop::Palette& palette);

}  // namespace ui
