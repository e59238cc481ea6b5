// The decisions behind the window's frame around the page: the side panel's
// search and capability list, the top bar, the About window and the theme's
// colours. Plain functions over the state, so that tests reach them without
// a window; the panels only draw what these decide.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/app_state.h"
#include "desktop/data.h"
#include "desktop/panels.h"

namespace desktop {

// ---- Side panel ------------------------------------------------------------------------------

inline constexpr std::string_view kSearchHint = "Search this model  (Ctrl+K)";
inline constexpr std::string_view kNothingMatches = "Nothing matches. Try fewer or shorter words.";
inline constexpr std::size_t kSearchLimit = 60;

// What the search box saw in one frame.
struct SearchBoxKeys {
  bool focused = false;          // the box has keyboard focus
  bool down = false;             // a down-arrow press (any number counts once)
  bool up = false;
  bool escape = false;
  bool lost_focus_enter = false;  // the box gave up its focus and Enter was pressed
};

// Moves the highlight and empties the search on Escape. Returns the index
// of the hit to open (Enter on a highlighted hit), else none.
std::optional<std::size_t> search_box_keys(DesktopApp& app, const SearchBoxKeys& keys, std::size_t hit_count);

// True when the panel lists search hits; a search of blanks shows the
// overview.
bool shows_hits(std::string_view search);

// The fill of the highlighted hit: the accent at 22 % (dark) or 10 % (light)
// opacity, premultiplied red, green, blue and alpha.
std::array<std::uint8_t, 4> highlight_fill(const Palette& palette, bool dark);

// The models of the catalog shown in the overview: grouped by field in
// order of the field's first appearance, catalog order within a field, only
// the registered ones.
std::vector<const IndexModel*> overview_models(const CatalogIndex& catalog,
                                               const std::vector<std::string_view>& registered);

// "Overview · {} capabilities".
std::string overview_link(const IndexModel& model);

// ---- Top bar -------------------------------------------------------------------------------

inline constexpr std::string_view kProductName = "Morvane";
inline constexpr std::string_view kAskHint = "Ask in words, e.g. A 3 kg object moves at 4 m/s. What is its kinetic energy?";

// The product name takes the user home: the capability page and the
// reading are dropped; the question, its closest capabilities and the
// search stay.
void go_home_from_top_bar(DesktopApp& app);

// The ask box's width for the room left in the row after the product name.
float ask_box_width(float room);

// The Ask button is enabled while the question holds more than white space.
bool can_ask(std::string_view question);

// Whether this frame asks: the button, or Enter that made the box give up
// its focus. At most once.
bool asks_now(bool clicked, bool lost_focus, bool enter_pressed);

// "☀ Light" in the dark theme, "☾ Dark" in the light one.
std::string_view theme_switch_label(bool dark);

// ---- About window ------------------------------------------------------------------------

// A count in decimal with "," between groups of three digits.
std::string group_digits(std::uint64_t n);

// The catalog line: one entry gives its capabilities, topics and version;
// more give the number of models and of capabilities.
std::string catalog_summary(const CatalogIndex& catalog);

struct AboutText {
  std::string title;
  std::string version;
  std::string catalog;
  std::string offline;
  std::string keyboard;
  std::string contact;
  std::string notices;
};
AboutText about_text(const CatalogIndex& catalog);

// ---- Theme ---------------------------------------------------------------------------------

// An sRGB colour with straight alpha.
struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};
Rgba opaque(std::uint32_t rgb);

// The settings in which the theme differs from the toolkit's own.
struct ThemeColours {
  Rgba accent;
  Rgba text;       // text and foreground strokes of inactive widgets
  Rgba border;     // separators, frames, outlines of inactive widgets
  Rgba selection;  // the accent scaled by 0.45 (dark) or 0.25 (light), alpha too
  Rgba hyperlink;
  Rgba faint;    // faint background
  Rgba extreme;  // inside text fields
  Rgba window;   // window fill
  Rgba panel;    // panel fill
  float widget_radius = 6.0f;
  float window_radius = 10.0f;
  bool dark = false;
};
ThemeColours theme_colours(bool dark);

// Text styles and spacing, the same in both themes.
struct TextSizes {
  float heading = 22.0f;  // "bold"
  float body = 14.5f;
  float button = 14.0f;
  float small = 12.0f;
  float monospace = 14.0f;
};
inline constexpr TextSizes kTextSizes{};
inline constexpr float kItemSpacingX = 8.0f;
inline constexpr float kItemSpacingY = 7.0f;
inline constexpr float kButtonPaddingX = 10.0f;
inline constexpr float kButtonPaddingY = 5.0f;
inline constexpr float kWidgetHeight = 26.0f;

}  // namespace desktop
