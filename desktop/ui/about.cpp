// The About window's contents.
#include "desktop/chrome.h"
#include "shell/fonts.h"
#include "ui/ui.h"

namespace ui {

namespace {

void wrapped(const std::string& text) { ImGui::TextWrapped("%s", text.c_str()); }

void small(const std::string& text) {
  shell::FontScope font(shell::kProportional, desktop::kTextSizes.small);
  wrapped(text);
}

}  // namespace

void draw_about(const desktop::Palette& palette) {
  const desktop::AboutText text = desktop::about_text(desktop::load_catalog_index());
  {
    shell::FontScope font(shell::kBold, 24.0f);
    ImGui::PushStyleColor(ImGuiCol_Text, colour4(palette.accent));
    wrapped(text.title);
    ImGui::PopStyleColor();
  }
  wrapped(text.version);
  wrapped(text.catalog);
  ImGui::Dummy(ImVec2(0, 6));
  wrapped(text.offline);
  ImGui::Dummy(ImVec2(0, 6));
  small(text.keyboard);
  ImGui::Dummy(ImVec2(0, 6));
  small(text.contact);
  ImGui::PushStyleColor(ImGuiCol_Text, colour4(palette.weak));
  small(text.notices);
  ImGui::PopStyleColor();
}

}  // namespace ui
