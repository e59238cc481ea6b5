// The figures of the last answer: a section heading and cards of title,
// image and caption in one column, or two on a wide page.
#include <imgui.h>

#include "desktop/panels.h"
#include "shell/textures.h"
#include "ui/panel_text.h"
#include "ui/panels.h"

namespace ui {

namespace {

// The space between figure cards in a row; kSpaceAfterRow is the space below each row.
constexpr float kColumnGap = 10.0f;
constexpr float kSpaceAfterRow = 8.0f;

void show_figure_card(const desktop::FigureTexture& entry, const desktop::Palette& palette) {
  shell::styled_text(entry.figure.title, text::bold(15.0f));
  // A figure without a texture keeps its title and caption, with a line in the bad colour in place
  // of the image.
  if (entry.texture == nullptr) {
    shell::styled_text("This figure could not be drawn.", text::sans(14.5f, palette.bad));
  } else {
    const auto* texture = static_cast<const shell::Texture*>(entry.texture.get());
    // The drawn size comes from the room in the card and the texture's own pixel width and height.
    const desktop::ImageSize size =
        desktop::figure_image_size(shell::room(), texture->width(), texture->height());
    ImGui::Image(texture->imgui_id(), ImVec2(size.width, size.height));
  }
  if (!entry.figure.caption.empty()) shell::styled_text(entry.figure.caption, text::small(palette.weak));
}

}  // namespace

void draw_figures_panel(const desktop::CapabilityPage& page, float width, const desktop::Palette& palette) {
  // With no figures, the section heading is skipped and only an optional note is shown.
  if (page.figures.empty()) {
    if (desktop::shows_no_figure_note(page))
      shell::styled_text("No figure is drawn for these inputs.", text::small(palette.weak));
    return;
  }
  text::section_heading("Figures for these inputs", palette.weak);
  const int columns = desktop::figure_columns(width);
  std::size_t first = 0;
  // first advances by each row's count, so first + i indexes page.figures across all rows; pushing
  // it as an ID keeps every row's "figure" boxes apart.
  for (std::size_t count : desktop::grid_row_sizes(page.figures.size(), columns)) {
    ImGui::PushID(static_cast<int>(first));
    shell::grid_row(columns, width, kColumnGap, count, kSpaceAfterRow, [&](std::size_t i, float cell) {
      shell::box("figure", cell, text::page_card(palette, 0.0f),
                 [&] { show_figure_card(page.figures[first + i], palette); });
    });
    ImGui::PopID();
    first += count;
  }
}

}  // namespace ui
