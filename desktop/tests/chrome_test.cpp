// The frame around the page, headless: the search box's keys and highlight,
// the list it shows, the overview of the catalog, the top bar's ask box and
// theme switch, the About texts and the theme's colours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/chrome.h"

namespace {

using desktop::SearchBoxKeys;

// A case describes one frame of keys. highlight is the index before the frame and want_highlight
// the index after it. hits is how many results are listed, and want_open is the index expected to
// open, if any.
struct KeyCase {
  const char* name;
  std::uint64_t highlight;
  std::size_t hits;
  SearchBoxKeys keys;
  std::uint64_t want_highlight;
  std::optional<std::size_t> want_open;
};

TEST(SearchBox, KeysMoveTheHighlightWithinTheHits) {
  // Up and Down need focus and stay within 0 to hits-1. Down and Up in the same frame leave the
  // highlight at 0. Enter arrives as lost_focus_enter, and it opens the highlight only when the
  // highlight is below hits. An out-of-range highlight is left as it is, not clamped.
  const KeyCase cases[] = {
      {"down moves by one", 0, 3, {.focused = true, .down = true}, 1, std::nullopt},
      {"down stops at the last hit", 2, 3, {.focused = true, .down = true}, 2, std::nullopt},
      {"up stops at the first hit", 0, 3, {.focused = true, .up = true}, 0, std::nullopt},
      {"up moves by one", 2, 3, {.focused = true, .up = true}, 1, std::nullopt},
      {"down then up in one frame", 0, 3, {.focused = true, .down = true, .up = true}, 0, std::nullopt},
      {"no hits, down stays", 0, 0, {.focused = true, .down = true}, 0, std::nullopt},
      {"keys without focus move nothing", 0, 3, {.down = true}, 0, std::nullopt},
      {"enter opens the highlighted hit", 1, 3, {.lost_focus_enter = true}, 1, 1},
      {"enter past the end opens nothing", 4, 3, {.lost_focus_enter = true}, 4, std::nullopt},
      {"enter with no hits opens nothing", 0, 0, {.lost_focus_enter = true}, 0, std::nullopt},
  };
  for (const KeyCase& c : cases) {
    desktop::DesktopApp app;
    app.search = "creatinine";
    app.highlight = c.highlight;
    EXPECT_EQ(desktop::search_box_keys(app, c.keys, c.hits), c.want_open) << c.name;
    EXPECT_EQ(app.highlight, c.want_highlight) << c.name;
    // The keys never edit the search text itself.
    EXPECT_EQ(app.search, "creatinine") << c.name;
  }
}

// Escape empties the search in the same call, so the overview shows without waiting for another
// frame.
TEST(SearchBox, EscapeEmptiesTheSearchAndTheOverviewShowsAtOnce) {
  desktop::DesktopApp app;
  app.search = "bmi";
  EXPECT_TRUE(desktop::shows_hits(app.search));
  desktop::search_box_keys(app, {.focused = true, .escape = true}, 5);
  EXPECT_EQ(app.search, "");
  EXPECT_FALSE(desktop::shows_hits(app.search));
}

TEST(SearchBox, BlanksShowTheOverview) {
  // The escaped bytes are UTF-8 for a no-break space and an ideographic space; like ASCII blanks,
  // they count as an empty search. Text with a letter inside blanks does show hits.
  for (const char* text : {"", "   ", "\t", "\xC2\xA0", "\xE3\x80\x80 "}) EXPECT_FALSE(desktop::shows_hits(text)) << text;
  EXPECT_TRUE(desktop::shows_hits(" a "));
}

TEST(SearchBox, HighlightIsTheAccentAtLowOpacity) {
  using Fill = std::array<std::uint8_t, 4>;
  EXPECT_EQ(desktop::highlight_fill(desktop::palette(true), true), (Fill{56, 20, 32, 56}));
  EXPECT_EQ(desktop::highlight_fill(desktop::palette(false), false), (Fill{22, 5, 11, 26}));
}

// Only the counts matter to the functions tested: each topic gets n default capabilities and a
// placeholder name, and version defaults to "1.0.0".
desktop::IndexModel entry(std::string id, std::string field, std::vector<std::size_t> topic_sizes,
                          std::string version = "1.0.0") {
  desktop::IndexModel m;
  m.id = std::move(id);
  m.field = std::move(field);
  m.version = std::move(version);
  for (std::size_t n : topic_sizes) {
    desktop::IndexTopic topic;
    topic.name = "topic " + std::to_string(m.topics.size());
    topic.caps.resize(n);
    m.topics.push_back(std::move(topic));
  }
  return m;
}

TEST(Overview, GroupsRegisteredModelsByFieldInOrderOfFirstAppearance) {
  const desktop::CatalogIndex catalog = {entry("a", "biology", {1}), entry("b", "physics", {1}),
                                         entry("c", "biology", {1}), entry("d", "physics", {1}),
                                         entry("e", "biology", {1})};
  std::vector<std::string> ids;
  // The registered order is d, a, e, b. The result groups by field in catalog order, so biology
  // comes first because a appears first, and keeps catalog order within a field. c is left out
  // because it is not registered.
  for (const desktop::IndexModel* m : desktop::overview_models(catalog, {"d", "a", "e", "b"})) ids.push_back(m->id);
  EXPECT_EQ(ids, (std::vector<std::string>{"a", "e", "b", "d"}));
}

TEST(Overview, LinkCountsEveryListedCapability) {
  // An empty topic adds nothing: 3 + 0 + 4 gives 7.
  EXPECT_EQ(desktop::overview_link(entry("a", "f", {3, 0, 4})), "Overview · 7 capabilities");
  const desktop::IndexModel* model = desktop::find_index_model(desktop::load_catalog_index(), hp::kModelId);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(desktop::overview_link(*model), "Overview · 96 capabilities");
}

TEST(TopBar, ProductNameGoesHomeKeepingTheQuestionAndItsResults) {
  desktop::Services services;
  // spawn accepts each job without running it, so opening bmi never computes.
  services.spawn = [](std::function<void()>) { return true; };  // nothing computes
  desktop::DesktopApp app;
  app.services = services;
  desktop::open_capability(app, hp::kModelId, "hp_bmi", false);
  ASSERT_NE(app.capability(), nullptr);
  app.question = "something unread";
  app.search = "bmi";
  app.reading.emplace();
  app.ask_results = desktop::AskResults{"No model reads this question.", {}};
  // Going home drops the reading but keeps the ask results, the question and the search text.
  desktop::go_home_from_top_bar(app);
  EXPECT_TRUE(std::holds_alternative<desktop::HomePage>(app.page));
  EXPECT_FALSE(app.reading.has_value());
  ASSERT_TRUE(app.ask_results.has_value());
  EXPECT_EQ(app.ask_results->message, "No model reads this question.");
  EXPECT_EQ(app.question, "something unread");
  EXPECT_EQ(app.search, "bmi");
}

TEST(TopBar, AskBoxWidthHasAFloor) {
  // 1000 gives 740. 350 already sits at the 90 floor, and 100 cannot go below it.
  EXPECT_FLOAT_EQ(desktop::ask_box_width(1000.0f), 740.0f);
  EXPECT_FLOAT_EQ(desktop::ask_box_width(350.0f), 90.0f);
  EXPECT_FLOAT_EQ(desktop::ask_box_width(100.0f), 90.0f);
}

TEST(TopBar, AskingNeedsWordsAndOneTrigger) {
  for (const char* blank : {"", "  ", "\xC2\xA0", "\xE3\x80\x80", "\t\n"}) EXPECT_FALSE(desktop::can_ask(blank));
  EXPECT_TRUE(desktop::can_ask(" BMI of 70 kg, 1.75 m "));
  // The first flag alone asks, and the second and third flags ask only together; either of those
  // two alone does not.
  EXPECT_TRUE(desktop::asks_now(true, false, false));
  EXPECT_TRUE(desktop::asks_now(false, true, true));
  EXPECT_FALSE(desktop::asks_now(false, true, false)) << "clicking elsewhere asks nothing";
  EXPECT_FALSE(desktop::asks_now(false, false, true)) << "Enter elsewhere asks nothing";
}

TEST(TopBar, ThemeSwitchNamesTheOtherTheme) {
  // The label names the theme the switch changes to, not the one shown.
  EXPECT_EQ(desktop::theme_switch_label(true), "☀ Light");
  EXPECT_EQ(desktop::theme_switch_label(false), "☾ Dark");
}

TEST(About, CatalogLine) {
  // Commas go every three digits from the right, and numbers under 1000 get none.
  EXPECT_EQ(desktop::group_digits(0), "0");
  EXPECT_EQ(desktop::group_digits(999), "999");
  EXPECT_EQ(desktop::group_digits(1250), "1,250");
  EXPECT_EQ(desktop::group_digits(1234567), "1,234,567");

  desktop::CatalogIndex twelve;
  // One model has 1151 capabilities and eleven have 9: 1151 + 99 = 1250, printed as "1,250".
  for (int i = 0; i < 12; ++i) twelve.push_back(entry("m" + std::to_string(i), "f", {i == 0 ? 1151u : 9u}));
  EXPECT_EQ(desktop::catalog_summary(twelve), "12 models, 1,250 capabilities.");

  // With a single model the line counts topics, so the four empty ones count toward the seven. It
  // is followed by a further sentence, unlike the multi-model line.
  const std::string one = desktop::catalog_summary({entry("x", "f", {10, 20, 66, 0, 0, 0, 0})});
  EXPECT_EQ(one.rfind("96 capabilities in 7 topics (model version 1.0.0)", 0), 0u) << one;
  EXPECT_GT(one.size(), std::string("96 capabilities in 7 topics (model version 1.0.0)").size())
      << "followed by the sentence about the maker's site";
}

TEST(About, TextsOfTheCarriedCatalog) {
  // These texts come from the catalog carried with the app, so each string must match exactly.
  const desktop::AboutText t = desktop::about_text(desktop::load_catalog_index());
  EXPECT_EQ(t.title, "Morvane Human Physiology");
  EXPECT_EQ(t.version, "Version 1.2.0");
  EXPECT_EQ(t.catalog.rfind("96 capabilities in 7 topics (model version 1.0.0)", 0), 0u) << t.catalog;
  EXPECT_EQ(t.offline, "Everything is computed on this computer. The app makes no network connection.");
  EXPECT_EQ(t.keyboard, "Keyboard: Ctrl+K search · Enter compute · ↑ ↓ choose a search result · Esc clear the search");
}

TEST(Theme, ColoursOfBothThemes) {
  using desktop::Rgba;
  struct Case {
    bool dark;
    Rgba accent, text, border, selection, faint, extreme, window, panel;
  };
  // The three-component entries are colour channels; the selection entries also carry a fourth
  // component.
  const Case cases[] = {
      {true, {0xff, 0x5c, 0x93}, {0xe8, 0xe6, 0xef}, {0x30, 0x2e, 0x3b}, {115, 41, 66, 115}, {0x17, 0x16, 0x1d},
       {0x14, 0x13, 0x1a}, {0x1d, 0x1c, 0x25}, {0x12, 0x11, 0x17}},
      {false, {0xe0, 0x30, 0x6f}, {0x1d, 0x1b, 0x26}, {0xe0, 0xde, 0xe8}, {56, 12, 28, 64}, {0xee, 0xec, 0xf3},
       {0xfa, 0xf9, 0xfc}, {0xff, 0xff, 0xff}, {0xf5, 0xf4, 0xf8}},
  };
  for (const Case& c : cases) {
    const desktop::ThemeColours t = desktop::theme_colours(c.dark);
    EXPECT_EQ(t.dark, c.dark);
    EXPECT_EQ(t.accent, c.accent);
    // Hyperlinks reuse the accent in both themes.
    EXPECT_EQ(t.hyperlink, c.accent);
    EXPECT_EQ(t.text, c.text);
    EXPECT_EQ(t.border, c.border);
    EXPECT_EQ(t.selection, c.selection) << "dark " << c.dark;
    EXPECT_EQ(t.faint, c.faint);
    EXPECT_EQ(t.extreme, c.extreme);
    EXPECT_EQ(t.window, c.window);
    EXPECT_EQ(t.panel, c.panel);
    // The corner radii are the same in both themes.
    EXPECT_EQ(t.widget_radius, 6.0f);
    EXPECT_EQ(t.window_radius, 10.0f);
  }
}

}  // namespace
