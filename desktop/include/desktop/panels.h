// What the answer panel, the figures panel and the model page decide, apart
// from drawing: their texts, column counts and sizes. The panels in ui/ draw
// exactly these.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/app_state.h"
#include "desktop/compute.h"
#include "desktop/data.h"

namespace desktop {

// A heading's text in upper case by the full Unicode mapping (the runtime's,
// independent of the machine's locale); the text itself if that fails.
std::string upper_case(std::string_view text);

// ---- Answer panel ------------------------------------------------------------

// The heading that names an answer's outcome ("Not computed" for any code the
// panel does not know).
std::string_view outcome_heading(std::string_view outcome);

// A computing time in milliseconds: two decimals below 1, one below 100, none
// from there on ("0.40 ms", "12.3 ms", "251 ms").
std::string timing_text(double ms);

// "Computed in {timing} on this computer."
std::string computed_in_text(double ms);

// "Assumes: a; b", or empty when there is nothing assumed.
std::string assumptions_text(const std::vector<std::string>& assumptions);

// The longest value text shown, in characters (Unicode scalar values).
inline constexpr std::size_t kValueShownChars = 1500;

// A value's display text cut to its first 1500 characters followed by " …"
// when it is longer; never cuts inside a character.
std::string shown_value_text(std::string_view text);

// What Copy puts on the clipboard: every digit, then " unit" when there is a
// unit.
std::string copy_text(const ValueLine& line);

// The explanation card is drawn only under a solved answer that has one.
bool shows_explanation(const AnswerView& answer);

// Under a solved answer that drew no figure, once the page is no longer
// computing, the page says so.
bool shows_no_figure_note(const CapabilityPage& page);

// ---- Grids -------------------------------------------------------------------

// Figure columns: 2 from 900 points of width on, else 1.
int figure_columns(float width);

// Topic columns of the model page: floor(width / 360), clamped to 1..3.
int topic_columns(float width);

// The sizes of the rows of a grid: `count` items in chunks of `columns`, the
// last one shorter when they do not divide.
std::vector<std::size_t> grid_row_sizes(std::size_t count, int columns);

// A figure image's size in points: as wide as the room allows but at most 0.8
// of its pixel width (the figures are drawn at scale 2.0), keeping its aspect
// ratio. Zero for an image without pixels.
struct ImageSize {
  float width = 0.0f;
  float height = 0.0f;
};
ImageSize figure_image_size(float room, int pixel_width, int pixel_height);

// ---- Model page --------------------------------------------------------------

// The number of capabilities a model lists: every topic's list counted whole
// (a key listed under two topics counts twice).
std::size_t listed_capabilities(const IndexModel& model);

// "{n} capabilities in {t} topics · version {v}"
std::string model_counts_text(const IndexModel& model);

}  // namespace desktop
