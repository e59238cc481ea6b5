// The form card of a capability page.
#pragma once

#include <optional>
#include <string>

#include "desktop/app_state.h"
#include "desktop/page_form.h"

namespace ui {

// Draws the form's content (inside the page's card) `width` wide: heading,
// instruction, target selector for a relation, the grid of inputs and the
// action row. Edits the form in place; records Compute, Reset and Enter in
// `clicks`. A field whose name is `focus_input` takes the keyboard focus.
void show_input_form(desktop::CapabilityPage& page, float width, const desktop::Palette& palette,
                     const std::optional<std::string>& focus_input, const desktop::KeyRecord& keys,
                     desktop::PageClicks& clicks);

}  // namespace ui
