// Decisions of the side panel, top bar, About window and theme.
#include "desktop/chrome.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "desktop/launch.h"
#include "qo/runtime/typed_input.h"

namespace desktop {

namespace {

// Scales one channel, rounds half up and clamps to 0..255. For example, 255 × 0.22 = 56.1, plus
// 0.5 gives 56.6, which floors to 56.
std::uint8_t scaled(std::uint8_t channel, double factor) {
  const double v = std::floor(channel * factor + 0.5);
  return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
}

// Alpha is scaled too, so a factor below one also makes the colour translucent.
Rgba scaled(Rgba c, double factor) {
  return {scaled(c.r, factor), scaled(c.g, factor), scaled(c.b, factor), scaled(c.a, factor)};
}

}  // namespace

// ---- Side panel ------------------------------------------------------------------------------

std::optional<std::size_t> search_box_keys(DesktopApp& app, const SearchBoxKeys& keys, std::size_t hit_count) {
  // Arrow keys and Escape count only while the box has focus. The highlight stays within
  // 0..hit_count−1 and never moves when there are no hits.
  if (keys.focused) {
    if (keys.down && app.highlight + 1 < hit_count) ++app.highlight;
    if (keys.up && app.highlight > 0) --app.highlight;
    // Escape clears the search text but leaves the highlight index as it was.
    if (keys.escape) app.search.clear();
  }
  // An Enter that took focus away returns the highlighted hit, but only if it is still within the
  // current hits.
  if (keys.lost_focus_enter && app.highlight < hit_count) return static_cast<std::size_t>(app.highlight);
  return std::nullopt;
}

bool shows_hits(std::string_view search) { return !qo::trim_unicode_white_space(search).empty(); }

std::array<std::uint8_t, 4> highlight_fill(const Palette& palette, bool dark) {
  const Rgba c = scaled(opaque(palette.accent), dark ? 0.22 : 0.10);
  return {c.r, c.g, c.b, c.a};
}

// Models are grouped by field, with fields in order of first appearance in the catalog and models
// in catalog order within each field. Unregistered models are left out. For fields A, B, A, both A
// models come first, then B.
std::vector<const IndexModel*> overview_models(const CatalogIndex& catalog,
                                               const std::vector<std::string_view>& registered) {
  std::vector<std::string_view> fields;
  for (const IndexModel& model : catalog)
    if (std::find(fields.begin(), fields.end(), model.field) == fields.end()) fields.push_back(model.field);
  std::vector<const IndexModel*> shown;
  for (std::string_view field : fields)
    for (const IndexModel& model : catalog)
      if (model.field == field && std::find(registered.begin(), registered.end(), model.id) != registered.end())
        shown.push_back(&model);
  return shown;
}

std::string overview_link(const IndexModel& model) {
  return "Overview · " + std::to_string(listed_capabilities(model)) + " capabilities";
}

// ---- Top bar -------------------------------------------------------------------------------

void go_home_from_top_bar(DesktopApp& app) {
  go_home(app);
  app.reading.reset();
}

// The box takes the room less 190, with a floor of 160, then loses 70. Room 500 gives 240, and
// room 300 gives 90.
float ask_box_width(float room) { return std::max(room - 190.0f, 160.0f) - 70.0f; }

bool can_ask(std::string_view question) { return !qo::trim_unicode_white_space(question).empty(); }

// A click asks at once, while Enter asks only when it is reported together with a loss of focus.
bool asks_now(bool clicked, bool lost_focus, bool enter_pressed) { return clicked || (lost_focus && enter_pressed); }

std::string_view theme_switch_label(bool dark) { return dark ? "☀ Light" : "☾ Dark"; }

// ---- About window ------------------------------------------------------------------------

std::string group_digits(std::uint64_t n) {
  const std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// A catalog of exactly one model gets the long sentence with its topic count and version. Any
// other count, zero included, gets the short one, so front() is never reached on an empty catalog.
std::string catalog_summary(const CatalogIndex& catalog) {
  std::size_t caps = 0;
  for (const IndexModel& model : catalog) caps += listed_capabilities(model);
  if (catalog.size() == 1) {
    const IndexModel& model = catalog.front();
    return group_digits(caps) + " capabilities in " + std::to_string(model.topics.size()) + " topics (model version " +
           model.version + "). Applications for every model of the family are offered at morvane.app.";
  }
  return std::to_string(catalog.size()) + " models, " + group_digits(caps) + " capabilities.";
}

AboutText about_text(const CatalogIndex& catalog) {
  AboutText t;
  t.title = window_title();
  t.version = "Version " + std::string(kAppVersion);
  t.catalog = catalog_summary(catalog);
  t.offline = "Everything is computed on this computer. The app makes no network connection.";
  t.keyboard = "Keyboard: Ctrl+K search · Enter compute · ↑ ↓ choose a search result · Esc clear the search";
  t.contact = "morvane.app · hello@morvane.app · support@morvane.app";
  t.notices = "© Morvane. All rights reserved. DejaVu fonts: Bitstream Vera licence and public domain changes.";
  return t;
}

// ---- Theme ---------------------------------------------------------------------------------

Rgba opaque(std::uint32_t rgb) {
  return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb),
          255};
}

// Selection is the accent scaled down, more strongly in dark mode (255 becomes 115 with 0.45). The
// palette's panel, inset, card and bg feed faint, extreme, window and panel in that order.
ThemeColours theme_colours(bool dark) {
  const Palette& p = palette(dark);
  ThemeColours t;
  t.accent = opaque(p.accent);
  t.text = opaque(p.text);
  t.border = opaque(p.border);
  t.selection = scaled(t.accent, dark ? 0.45 : 0.25);
  t.hyperlink = t.accent;
  t.faint = opaque(p.panel);
  t.extreme = opaque(p.inset);
  t.window = opaque(p.card);
  t.panel = opaque(p.bg);
  t.dark = dark;
  return t;
}

}  // namespace desktop
