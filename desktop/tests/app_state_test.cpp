// The application state headless: start-up, pages, the generation rule and
// the result channel, driven as sequences of events with workers that run
// only when the test says so.
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "desktop/app_state.h"
#include "queued_workers.h"

namespace {

using desktop::Computed;
using desktop::DesktopApp;

// Workers are queued, not started; computations answer with a marker.
struct World : desktop::testing::QueuedWorkers {
  // Each answer and figure slug carries this count, so a test can tell which computation a page
  // shows.
  int computations = 0;
  // Counts render calls; the fake render always returns no image.
  int renders = 0;
  // Makes compute throw, to exercise the internal-error answer of compute_message.
  bool throw_in_compute = false;

  // Keeps the queued spawn and replaces compute and render: compute answers "<key> #<n>" with one
  // figure slugged by the theme asked for, so the first light computation gives light-1.
  desktop::Services services() {
    desktop::Services s = QueuedWorkers::services();
    s.compute = [this](const hp::ModelEntry&, const desktop::CapabilityForm& form, bool dark) {
      if (throw_in_compute) throw std::runtime_error("defect");
      Computed c;
      c.answer.outcome = "SOLVED";
      c.answer.solved = true;
      c.answer.message = form.key + " #" + std::to_string(++computations);
      c.request_text = "request of " + form.key;
      desktop::FigureView figure;
      figure.slug = std::string(dark ? "dark-" : "light-") + std::to_string(computations);
      c.figures.push_back(figure);
      return c;
    };
    s.render = [this](const std::string&, bool) {
      ++renders;
      return std::shared_ptr<const desktop::FigureImage>();
    };
    return s;
  }
  // Runs the oldest queued worker.
  void run_next() {
    // The ASSERT returns from this helper only; the calling test records the failure and carries
    // on.
    ASSERT_FALSE(jobs.empty());
    auto job = std::move(jobs.front());
    jobs.pop_front();
    job();
  }
  // Runs the newest queued worker.
  void run_last() {
    // Lets a test deliver a newer job before an older one.
    ASSERT_FALSE(jobs.empty());
    auto job = std::move(jobs.back());
    jobs.pop_back();
    job();
  }
};

// Every start_app queues at least one job here, and the oldest is run at once, so the queue
// afterwards holds only the workers that the launch and the test's events start.
std::unique_ptr<DesktopApp> start(World& world, desktop::LaunchOptions options = {}, bool system_dark = false) {
  auto app = desktop::start_app(options, system_dark, world.services());
  world.run_next();  // the warm-up
  return app;
}

// Reports "no page" or "no answer" instead of failing, so a test can compare the state as one
// string.
std::string answer_of(const DesktopApp& app) {
  const desktop::CapabilityPage* page = app.capability();
  if (page == nullptr) return "no page";
  return page->answer ? page->answer->message : "no answer";
}

// Appends each slug with a semicolon, e.g. "light-1;" for one figure; a capability page must be
// open.
std::string figures_of(const DesktopApp& app) {
  std::string out;
  for (const desktop::FigureTexture& f : app.capability()->figures) out += f.figure.slug + ";";
  return out;
}

constexpr const char* kA = "hp_alveolar_gas_equation";
constexpr const char* kB = "hp_anion_gap";

TEST(StartUp, CommandLineChoosesThePage) {
  struct Case {
    std::optional<std::string> open, ask;
    const char* page;  // home, model or the capability key
    std::size_t workers;
  };
  // A model name, with or without a trailing slash, opens its model page; model/key opens the
  // capability and queues its computation; an unknown key or model falls back home; a question
  // given with the launch, even one of blanks only, keeps the launch home while question holds the
  // text as given.
  const Case cases[] = {
      {{}, {}, "home", 0},
      {"human_physiology", {}, "model", 0},
      {"human_physiology/", {}, "model", 0},
      {std::string("human_physiology/") + kA, {}, kA, 1},
      {"human_physiology/hp_no_such_thing", {}, "home", 0},
      {std::string("other_model/") + kA, {}, "home", 0},
      {std::string("human_physiology/") + kA, "   ", "home", 0},
  };
  for (const Case& c : cases) {
    World world;
    auto app = start(world, {c.open, std::nullopt, c.ask});
    std::string page = "home";
    if (std::holds_alternative<desktop::ModelPage>(app->page)) page = "model";
    if (app->capability() != nullptr) page = app->capability()->key;
    EXPECT_EQ(page, c.page) << c.open.value_or("-");
    // Counts the workers left after start ran the warm-up.
    EXPECT_EQ(world.jobs.size(), c.workers) << c.open.value_or("-");
    EXPECT_EQ(app->question, c.ask.value_or("")) << c.open.value_or("-");
    if (app->capability() != nullptr) {
      EXPECT_TRUE(app->capability()->busy);
      EXPECT_TRUE(app->scroll_top);
    }
  }
}

TEST(StartUp, ThemeFromTheCommandLineElseTheSystem) {
  struct Case {
    std::optional<std::string> theme;
    bool system_dark;
    bool dark;
  };
  // A named theme overrides the system and "Dark" counts as dark; "purple" with a light system
  // gives light; without a name the system decides.
  const Case cases[] = {{"dark", false, true}, {"light", true, false}, {"Dark", true, true},
                        {"purple", false, false}, {{}, true, true}, {{}, false, false}};
  for (const Case& c : cases) EXPECT_EQ(desktop::choose_dark(c.theme, c.system_dark), c.dark) << c.theme.value_or("-");
}

// The app still starts when no thread can be made, and the page shows busy because start_compute
// marks it before trying spawn.
TEST(StartUp, WithoutAThreadTheWindowStillOpens) {
  desktop::Services services;
  services.spawn = [](std::function<void()>) { return false; };
  auto app = desktop::start_app({std::string("human_physiology/") + kA, {}, {}}, false, services);
  ASSERT_NE(app->capability(), nullptr);
  EXPECT_TRUE(app->capability()->busy);
}

TEST(Opening, PageHoldsTheWorkedExampleForm) {
  World world;
  auto app = start(world);
  // Opened with false as the last argument, the page holds the worked-example form and starts no
  // worker, so it is not busy.
  desktop::open_capability(*app, "human_physiology", kB, false);
  const desktop::CapabilityPage* page = app->capability();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->title, desktop::model_document(0).cap(kB)->name);
  EXPECT_FALSE(page->topic.empty());
  EXPECT_EQ(page->form.key, kB);
  EXPECT_FALSE(page->busy);
  EXPECT_TRUE(world.jobs.empty());
  // Unknown model or key: nothing changes.
  app->scroll_top = false;
  desktop::open_capability(*app, "human_physiology", "hp_nope", true);
  desktop::open_capability(*app, "other", kA, true);
  EXPECT_EQ(app->capability(), page);
  EXPECT_FALSE(app->scroll_top);
}

TEST(Channel, OnlyTheLatestComputationCounts) {
  World world;
  auto app = start(world, {std::string("human_physiology/") + kA, {}, {}});
  // Two computations are queued, the launch's with generation g and this one with g plus one; both
  // run in order, but only the second matches, so one message of two applies.
  desktop::start_compute(*app);  // pressed Compute again
  world.run_next();
  world.run_next();
  EXPECT_EQ(desktop::drain_results(*app), 1u);
  EXPECT_EQ(answer_of(*app), std::string(kA) + " #2");
  EXPECT_FALSE(app->capability()->busy);
  EXPECT_EQ(app->capability()->request_text, std::string("request of ") + kA);
}

TEST(Channel, OlderAnswerArrivingLaterIsDropped) {
  World world;
  auto app = start(world, {std::string("human_physiology/") + kA, {}, {}});
  desktop::start_compute(*app);
  // The second computation arrives first and applies; the first then carries an older generation
  // and is dropped, and busy stays cleared.
  world.run_last();
  desktop::drain_results(*app);
  EXPECT_EQ(answer_of(*app), std::string(kA) + " #1");
  world.run_next();  // the first computation, late
  EXPECT_EQ(desktop::drain_results(*app), 0u);
  EXPECT_EQ(answer_of(*app), std::string(kA) + " #1");
  EXPECT_FALSE(app->capability()->busy);
}

TEST(Channel, LeavingThePageDropsItsAnswer) {
  World world;
  auto app = start(world, {std::string("human_physiology/") + kA, {}, {}});
  desktop::go_home(*app);
  // With no capability page open, drain_results discards the message, so it cannot reach the page
  // opened again below.
  world.run_next();
  EXPECT_EQ(desktop::drain_results(*app), 0u);
  // Opening it again starts afresh; the old answer stays gone.
  desktop::open_capability(*app, "human_physiology", kA, false);
  EXPECT_EQ(desktop::drain_results(*app), 0u);
  EXPECT_EQ(answer_of(*app), "no answer");
}

// A page opened without computing must not take the answer of the page it
// replaced (a question read as B with an input missing, while A computes).
TEST(Channel, PageOpenedWithoutComputingRetiresTheOldAnswer) {
  World world;
  auto app = start(world, {std::string("human_physiology/") + kA, {}, {}});
  // Opening the second page starts no computation; the first page's answer then arrives with a key
  // that no longer matches, and no figures are taken.
  desktop::open_capability(*app, "human_physiology", kB, false);
  world.run_next();
  EXPECT_EQ(desktop::drain_results(*app), 0u);
  EXPECT_EQ(answer_of(*app), "no answer");
  EXPECT_TRUE(app->capability()->figures.empty());
}

TEST(Channel, MessageForAnotherCapabilityIsDroppedEvenWithTheSameGeneration) {
  World world;
  auto app = start(world);
  desktop::open_capability(*app, "human_physiology", kB, false);
  Computed stray;
  stray.key = kA;
  // Same generation, other key: the key check alone drops it.
  stray.generation = app->generation;
  stray.answer.message = "stray";
  app->channel->send(std::move(stray));
  EXPECT_EQ(desktop::drain_results(*app), 0u);
  EXPECT_EQ(answer_of(*app), "no answer");
}

// A theme switch during a computation re-renders the previous figures; when
// that arrives after the computation's answer it must not replace the newer
// figures.
TEST(Channel, RerenderOfFiguresAlreadyReplacedIsDropped) {
  World world;
  auto app = start(world, {std::string("human_physiology/") + kA, {}, {}});
  // Runs the launch's computation, whose figure is drawn light.
  world.run_next();
  desktop::drain_results(*app);
  EXPECT_EQ(figures_of(*app), "light-1;");
  desktop::start_compute(*app);  // computing for the light theme
  desktop::set_dark(*app, true);  // re-render of light-1 queued
  // Both jobs carry the current generation; the re-render holds the old figure_set.
  ASSERT_EQ(world.jobs.size(), 2u);
  world.run_next();  // the computation: light-2
  world.run_next();  // the re-render of light-1
  // Applying the computation gives the page a new figure_set, so the re-render of light-1 is
  // dropped; and since light-2 is drawn light while the window is dark, drain_results queues a new
  // re-render.
  EXPECT_EQ(desktop::drain_results(*app), 1u);
  EXPECT_EQ(answer_of(*app), std::string(kA) + " #2");
  // light-2 is drawn for the light theme: a re-render for dark follows.
  ASSERT_EQ(world.jobs.size(), 1u);
  world.run_next();
  EXPECT_EQ(desktop::drain_results(*app), 1u);
  // A re-render keeps the slugs and redraws only the images.
  EXPECT_EQ(figures_of(*app), "light-2;");
  EXPECT_TRUE(app->capability()->dark);
  EXPECT_EQ(answer_of(*app), std::string(kA) + " #2");
}

TEST(Channel, RerenderReplacesFiguresButNotTheAnswer) {
  World world;
  auto app = start(world, {std::string("human_physiology/") + kA, {}, {}});
  world.run_next();
  desktop::drain_results(*app);
  desktop::set_dark(*app, true);
  // Raises the generation past the one the queued re-render carries.
  desktop::start_compute(*app);  // later computation: the re-render is stale
  ASSERT_EQ(world.jobs.size(), 2u);
  // Runs the oldest job, the stale re-render, which is dropped; the computation stays queued.
  world.run_next();
  EXPECT_EQ(desktop::drain_results(*app), 0u);

  // Without a computation in between it applies and keeps answer and busy.
  World second;
  auto b = start(second, {std::string("human_physiology/") + kA, {}, {}});
  second.run_next();
  desktop::drain_results(*b);
  // Forced busy to show that an applied re-render leaves busy and the answer alone.
  b->capability()->busy = true;
  desktop::set_dark(*b, true);
  second.run_next();
  EXPECT_EQ(desktop::drain_results(*b), 1u);
  // One render, for the page's one figure.
  EXPECT_EQ(second.renders, 1);
  EXPECT_TRUE(b->capability()->dark);
  EXPECT_TRUE(b->capability()->busy);
  EXPECT_EQ(answer_of(*b), std::string(kA) + " #1");
}

TEST(Channel, ThemeSwitchStartsNoWorkerWhenNothingIsToRedraw) {
  World world;
  auto app = start(world);
  // The home page has no figures, and the opened page has none yet, so neither switch queues a
  // job.
  desktop::set_dark(*app, true);  // home page
  desktop::open_capability(*app, "human_physiology", kA, false);
  desktop::set_dark(*app, false);  // no figures
  EXPECT_TRUE(world.jobs.empty());
  desktop::start_compute(*app);
  world.run_next();
  desktop::drain_results(*app);
  desktop::set_dark(*app, true);
  // Back to light matches the page's light figures, so no second job starts; the dark re-render
  // still queued is the one job.
  desktop::set_dark(*app, false);  // back before the re-render arrived
  EXPECT_EQ(world.jobs.size(), 1u);
  // Its figures are drawn for dark while the window is light: drawn again.
  world.run_next();
  desktop::drain_results(*app);
  EXPECT_TRUE(app->capability()->dark);
  EXPECT_EQ(world.jobs.size(), 1u);
  world.run_next();
  desktop::drain_results(*app);
  EXPECT_FALSE(app->capability()->dark);
  EXPECT_TRUE(world.jobs.empty());
}

TEST(Channel, FailedWorkerStillAnswersSoThePageIsNotBusyForGood) {
  World world;
  world.throw_in_compute = true;
  auto app = start(world, {std::string("human_physiology/") + kA, {}, {}});
  // The throw inside compute is caught by compute_message, and its internal-error answer still
  // applies because generation and key were stamped.
  world.run_next();
  EXPECT_EQ(desktop::drain_results(*app), 1u);
  const desktop::CapabilityPage* page = app->capability();
  EXPECT_FALSE(page->busy);
  ASSERT_TRUE(page->answer.has_value());
  EXPECT_EQ(page->answer->outcome, "INTERNAL_ERROR");
  EXPECT_EQ(page->answer->message,
            "Internal error: this is a defect in the engine, not a property of your question. Please report it with "
            "the question.");
  EXPECT_TRUE(page->figures.empty());
}

TEST(Frame, Shortcuts) {
  struct Case {
    desktop::FrameKeys keys;
    bool on_capability;
    bool computes;
    bool focus_search;
  };
  // Ctrl+K focuses the search. Enter or Ctrl+Enter computes only on a capability page; plain Enter
  // is ignored while a widget has focus, Ctrl+Enter is not. Each computation queues one worker and
  // raises the generation by one.
  const Case cases[] = {
      {{.ctrl_k = true}, false, false, true},
      {{.ctrl_enter = true}, false, false, false},
      {{.ctrl_enter = true, .widget_focused = true}, true, true, false},
      {{.ctrl_enter = true, .enter = true}, true, true, false},
      {{.enter = true}, true, true, false},
      {{.enter = true, .widget_focused = true}, true, false, false},
      {{.enter = true}, false, false, false},
  };
  for (const Case& c : cases) {
    World world;
    auto app = start(world);
    if (c.on_capability) desktop::open_capability(*app, "human_physiology", kA, false);
    const std::uint64_t before = app->generation;
    desktop::apply_shortcuts(*app, c.keys);
    EXPECT_EQ(world.jobs.size(), c.computes ? 1u : 0u);
    EXPECT_EQ(app->generation, before + (c.computes ? 1 : 0));
    EXPECT_EQ(app->focus_search, c.focus_search);
  }
}

TEST(Frame, PageColumn) {
  struct Case {
    float available, width, gap;
  };
  // The rows fit width = min(available − 14, 1180) and gap = (available − width) / 2: 800 gives
  // 786 and 7, 1600 gives 1180 and 210. A tiny width is not clamped, so 10 gives −4.
  const Case cases[] = {{800, 786, 7}, {1194, 1180, 7}, {1195, 1180, 7.5f}, {1600, 1180, 210}, {10, -4, 7}};
  for (const Case& c : cases) {
    const desktop::Column col = desktop::page_column(c.available);
    EXPECT_FLOAT_EQ(col.width, c.width) << c.available;
    EXPECT_FLOAT_EQ(col.gap, c.gap) << c.available;
  }
}

}  // namespace
