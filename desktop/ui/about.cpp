// The About window's contents.
#include "desktop/chrome.h"
#include "shell/fonts.h"
#include "shell/widgets.h"
#include "ui/ui.h"

namespace ui {

namespace {

// Passes the text as a "%s" argument rather than as the format string, so a percent sign in a
// catalog or version text prints as itself.
void wrapped(const std::string& text) { ImGui::TextWrapped("%s", text.c_str()); }

void small(const std::string& text) {
  // The font scope lasts until the function returns, so only this one wrapped text is set in the
  // small proportional size.
  shell::FontScope font(shell::kProportional, desktop::kTextSizes.small);
  wrapped(text);
}

}  // namespace

void draw_about(const desktop::Palette& palette) {
  // The texts are rebuilt from the catalog index on every call, so the window follows the index as
  // it is loaded at that frame.
  const desktop::AboutText text = desktop::about_text(desktop::load_catalog_index());
  {
    // The braces close the 24-point bold scope right after the title, and the accent colour is
    // popped inside them, so only the title gets both.
    shell::FontScope font(shell::kBold, 24.0f);
    ImGui::PushStyleColor(ImGuiCol_Text, colour4(palette.accent));
    wrapped(text.title);
    ImGui::PopStyleColor();
  }
  wrapped(text.version);
  wrapped(text.catalog);
  shell::vspace(6.0f);
  wrapped(text.offline);
  shell::vspace(6.0f);
  small(text.keyboard);
  shell::vspace(6.0f);
  small(text.contact);
  // The weak colour is pushed around the notices alone; everything above keeps the theme's text
  // colour.
  ImGui::PushStyleColor(ImGuiCol_Text, colour4(palette.weak));
  small(text.notices);
  ImGui::PopStyleColor();
}

}  // namespace ui
