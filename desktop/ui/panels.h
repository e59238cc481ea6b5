// The answer panel, the figures panel and the model page: each draws the
// state it is given, in the page column of the given width.
#pragma once

#include <string_view>

#include "desktop/app_state.h"

namespace ui {

// The answer card and, under a solved answer that has one, the explanation
// card; nothing before the page's first answer.
void draw_answer_panel(const desktop::CapabilityPage& page, float width, const desktop::Palette& palette);

// The figures of the last answer as cards in one or two columns; or, under a
// solved answer without figures, a note that none is drawn.
void draw_figures_panel(const desktop::CapabilityPage& page, float width, const desktop::Palette& palette);

// The model's card and its topics with a button per capability; a click
// opens that capability and computes its worked example. An unknown model
// draws nothing.
void draw_model_page(desktop::DesktopApp& app, std::string_view model_id, float width,
                     const desktop::Palette& palette);

}  // namespace ui
