// Asking from the window, headless: questions read through the real reader
// and fixed readings applied to the real forms, with workers that are queued
// instead of started.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "desktop/app_state.h"
#include "desktop/asking.h"
#include "hp/lib.h"
#include "queued_workers.h"

namespace {

using desktop::AskReading;
using desktop::AskResults;
using desktop::DesktopApp;
using desktop::ReadInput;
using desktop::SearchHit;

constexpr const char* kOutput = "hp_cardiac_output";  // HR (pure number), SV (m^3)
constexpr const char* kFick = "hp_fick_cardiac_output";
constexpr const char* kGap = "hp_anion_gap";  // Na, Cl, HCO3 required; albumin optional
constexpr const char* kUnread = "What is the capital of France?";

struct World : desktop::testing::QueuedWorkers {
  std::vector<std::string> asked;  // questions handed to the reader
  std::optional<desktop::AskOutcome> fixed_reply;

  desktop::Services services() {
    desktop::Services s = QueuedWorkers::services();
    // The lambda captures this, so the World must outlive any app built from these services; every
    // test declares world before the app. Each question is recorded before it is answered, so
    // tests can check the exact, trimmed text the reader received.
    s.ask = [this](std::string_view q) {
      asked.emplace_back(q);
      return fixed_reply ? *fixed_reply : desktop::ask_bridge(q);
    };
    return s;
  }
};

// The app is built from the World's services, so every question goes through the recording reader
// and every computation lands in jobs instead of running.
std::unique_ptr<DesktopApp> start(World& world, desktop::LaunchOptions options = {}) {
  auto app = desktop::start_app(options, false, world.services());
  // Launch queues one job before any test step. Dropping it makes later jobs.size() checks count
  // only the computations the test itself started. Tests that also open a page clear jobs again,
  // because opening a page queues its worked example.
  world.jobs.pop_front();  // the warm-up, which a test does not need
  return app;
}

// Reduces the shown page to one string so cases can compare it: "model" for a model page, the key
// of an open capability, or "home" when no capability is open.
std::string page_key(const DesktopApp& app) {
  if (std::holds_alternative<desktop::ModelPage>(app.page)) return "model";
  return app.capability() != nullptr ? app.capability()->key : "home";
}

// The form as "name=value|unit;" per row.
std::string rows_of(const DesktopApp& app) {
  std::string out;
  if (app.capability() == nullptr) return out;
  for (const desktop::FormRow& row : app.capability()->form.rows) out += row.name + "=" + row.value + "|" + row.unit + ";";
  return out;
}

// Builds the hit through the same search_records path the app uses, restricted to this model and
// key, so a hand-made reading carries a realistic hit.
SearchHit hit(const char* key) { return desktop::search_records(hp::kModelId, key, "", 0.0f, ""); }

// Every capability with a worked question is asked on a fresh app. Questions the reader sends to
// another capability, or leaves unanswered, count toward worked but are not checked further.
TEST(AskQuestion, EveryWorkedQuestionOpensItsCapabilityWithTheValuesReadAndComputes) {
  std::size_t worked = 0, computed = 0;
  for (const auto& [key, cap] : desktop::model_document(0).caps) {
    if (cap.question.empty()) continue;
    ++worked;
    World world;
    auto app = start(world);
    app->question = cap.question;
    desktop::ask_question(*app);
    ASSERT_TRUE(app->reading.has_value()) << key;
    EXPECT_FALSE(app->ask_results.has_value());
    const AskReading& reading = *app->reading;
    if (reading.hit.key != key || !reading.answered) continue;  // the bridge's own tests count these
    ASSERT_EQ(page_key(*app), key);
    ++computed;
    const desktop::CapabilityPage& page = *app->capability();
    EXPECT_TRUE(page.busy) << key;
    EXPECT_EQ(world.jobs.size(), 1u) << key;
    EXPECT_GE(app->generation, 2u) << key;  // the page replaced, then the computation
    EXPECT_EQ(app->asked, (std::pair<std::string_view, std::string>(hp::kModelId, key)));
    EXPECT_EQ(app->reveal, (std::pair<std::string_view, std::string>(hp::kModelId, key)));
    EXPECT_EQ(app->question, cap.question) << "the ask box keeps its text";
    // Each value the reader found must appear in the row of the same name. Units are compared only
    // for rows with a unit field, because pure-number rows keep an empty unit whatever was read.
    for (const ReadInput& input : reading.inputs) {
      for (const desktop::FormRow& row : page.form.rows) {
        if (row.name != input.name) continue;
        EXPECT_EQ(row.value, input.value) << key << " " << row.name;
        if (desktop::has_unit_field(row)) {
          EXPECT_EQ(row.unit, input.unit) << key << " " << row.name;
        }
      }
    }
  }
  // At least four out of five worked questions must compute. With 60 worked, computed*10 must
  // reach 480, so 48 computations.
  EXPECT_GT(worked, 50u);
  EXPECT_GE(computed * 10, worked * 8) << computed << " of " << worked;
}

TEST(AskQuestion, AQuestionMissingAnInputPointsAtItAndDoesNotCompute) {
  World world;
  auto app = start(world);
  // The surrounding spaces are trimmed before the reader sees the text. The reading lacks SV, so
  // SV stays empty with its default unit, focus moves to it, and no job is queued.
  app->question = "  What is the cardiac output at a heart rate of 72 per minute? ";
  desktop::ask_question(*app);
  ASSERT_EQ(page_key(*app), kOutput);
  EXPECT_EQ(rows_of(*app), "HR=72|;SV=|m^3;");
  EXPECT_EQ(app->focus_input, "SV");
  EXPECT_FALSE(app->capability()->busy);
  EXPECT_TRUE(world.jobs.empty());
  EXPECT_EQ(world.asked, std::vector<std::string>{"What is the cardiac output at a heart rate of 72 per minute?"});
}

TEST(AskQuestion, AnUnreadQuestionKeepsThePageAndOffersTheClosestCapabilities) {
  World world;
  // The first LaunchOptions field opens the anion gap page at start; its worked example job is
  // cleared on the next step.
  auto app = start(world, {std::string("human_physiology/") + kGap, {}, {}});
  world.jobs.clear();
  // A first question that is read leaves a reading behind, so the unread question below can be
  // shown to drop it.
  app->question = "What is the cardiac output at a heart rate of 72 per minute?";
  desktop::ask_question(*app);
  ASSERT_TRUE(app->reading.has_value());
  // The page pointer and generation are captured to prove the unread question neither replaces the
  // page nor bumps the generation.
  const desktop::CapabilityPage* before = app->capability();
  const std::uint64_t generation = app->generation;

  app->question = kUnread;
  desktop::ask_question(*app);
  EXPECT_EQ(app->capability(), before);
  EXPECT_EQ(app->generation, generation);
  EXPECT_TRUE(world.jobs.empty());
  EXPECT_FALSE(app->reading.has_value()) << "an unread question drops the reading";
  ASSERT_TRUE(app->ask_results.has_value());
  EXPECT_EQ(app->ask_results->message, desktop::kUnreadQuestionMessage);
  std::vector<std::string> offered, searched;
  for (const SearchHit& h : app->ask_results->hits) offered.push_back(h.key);
  // The offered list must be the top six search results for the same text, in the same order.
  for (const SearchHit& h : desktop::search_capabilities(kUnread, 6)) searched.push_back(h.key);
  EXPECT_EQ(offered, searched);
}

TEST(AskQuestion, AQuestionOfWhiteSpaceOnlyChangesNothing) {
  // Besides ASCII blanks, these include a no-break space, an ideographic space and an em space;
  // all count as nothing to ask.
  for (const char* blanks : {"", "   ", "\t\n", "\u00a0", "\u3000 \u2003"}) {
    World world;
    auto app = start(world, {std::string("human_physiology/") + kGap, {}, {}});
    world.jobs.clear();
    // Earlier results are planted to show that a blank question leaves them untouched, rather than
    // clearing or replacing them.
    app->ask_results = AskResults{"earlier", {}};
    const desktop::CapabilityPage* before = app->capability();
    app->question = blanks;
    desktop::ask_question(*app);
    EXPECT_TRUE(world.asked.empty()) << "the reader is not called";
    EXPECT_EQ(app->capability(), before);
    EXPECT_EQ(app->question, blanks);
    ASSERT_TRUE(app->ask_results.has_value());
    EXPECT_EQ(app->ask_results->message, "earlier");
  }
}

TEST(AskQuestion, AskAtStartWinsOverOpen) {
  struct Case {
    std::optional<std::string> open, ask;
    const char* page;
    bool results;  // an unread question's list is shown
    std::size_t workers;
  };
  const std::string open_gap = std::string("human_physiology/") + kGap;
  // An ask at start replaces the open request. A question missing SV opens cardiac output without
  // computing. A fully read Hill question computes once. An unread question stays home with
  // results. A blank ask also keeps the app home instead of opening the gap page.
  const Case cases[] = {
      {open_gap, "What is the cardiac output at a heart rate of 72 per minute?", kOutput, false, 0},
      {open_gap, "Hill force-velocity: F0 = 100 N, a = 25 N, b = 0.3 m/s, v = 0.1 m/s", "hp_hill_force_velocity",
       false, 1},
      {open_gap, kUnread, "home", true, 0},
      {"human_physiology", kUnread, "home", true, 0},
      {open_gap, "\u00a0\u3000", "home", false, 0},
  };
  for (const Case& c : cases) {
    World world;
    auto app = start(world, {c.open, {}, c.ask});
    // Every case sets ask, so dereferencing it is valid.
    EXPECT_EQ(page_key(*app), c.page) << *c.ask;
    EXPECT_EQ(app->ask_results.has_value(), c.results) << *c.ask;
    EXPECT_EQ(world.jobs.size(), c.workers) << *c.ask;
    EXPECT_EQ(app->question, *c.ask);
  }
}

// A fixed reading applied to a capability's real form.
TEST(ApplyAskReply, MovesTheValuesReadIntoTheFormThenComputesOrPointsAtWhatIsMissing) {
  // read_as is the capability the reading names and applied_to is the one apply_ask_reply opens;
  // they differ in the candidate cases. focus is checked only when nothing computes.
  struct Case {
    const char* name;
    const char* read_as;  // the reading's capability
    std::vector<ReadInput> inputs;
    std::vector<std::string> needs;
    bool answered;
    const char* applied_to;
    const char* rows;
    std::optional<std::string> focus;
    bool computes;
  };
  // A read unit such as bpm is dropped on a pure-number row. When the target shares no input name
  // with the reading, its worked example (HR=72, SV=7e-05) is loaded and computed. Sharing only HR
  // fills HR, empties SV and points at it, without computing. When a repeated name is read, its
  // first value is used.
  const Case cases[] = {
      {"own, answered: read values, units of pure numbers kept",
       kOutput, {{"HR", "80", "bpm"}, {"SV", "60", "mL"}}, {}, true, kOutput, "HR=80|;SV=60|mL;", {}, true},
      {"own, answered, one value read: the other row emptied, computed anyway",
       kOutput, {{"HR", "80", ""}}, {}, true, kOutput, "HR=80|;SV=|m^3;", {}, true},
      {"own, not answered: the reader's first need",
       kOutput, {{"SV", "60", "mL"}}, {"HR", "SV"}, false, kOutput, "HR=|;SV=60|mL;", "HR", false},
      {"own, not answered, no needs: the first blank required row",
       kOutput, {{"HR", "80", ""}}, {}, false, kOutput, "HR=80|;SV=|m^3;", "SV", false},
      {"own, not answered, nothing missing: no focus, no computation",
       kOutput, {{"HR", "80", ""}, {"SV", "60", "mL"}}, {}, false, kOutput, "HR=80|;SV=60|mL;", {}, false},
      {"candidate sharing no name: the worked example, computed",
       kFick, {{"CaO2", "19", ""}}, {}, true, kOutput, "HR=72|;SV=7e-05|m^3;", {}, true},
      {"candidate sharing a name: the rest emptied, the first blank pointed at",
       kFick, {{"HR", "90", ""}, {"CaO2", "19", ""}}, {}, true, kOutput, "HR=90|;SV=|m^3;", "SV", false},
      {"candidate with every required value: computed, optional row emptied",
       kOutput, {{"Na", "141", "mmol/L"}, {"Cl", "100", "mmol/L"}, {"HCO3", "25", "mmol/L"}}, {}, true, kGap,
       "Na=141|mmol/L;Cl=100|mmol/L;HCO3=25|mmol/L;albumin=|;", {}, true},
      {"first entry of a repeated name wins",
       kOutput, {{"HR", "80", ""}, {"HR", "99", ""}, {"SV", "60", "mL"}}, {}, true, kOutput, "HR=80|;SV=60|mL;", {},
       true},
  };
  for (const Case& c : cases) {
    World world;
    auto app = start(world);
    // A stale focus shows which outcomes overwrite the focus request and which leave it alone.
    app->focus_input = "stale";
    AskReading reading;
    reading.hit = hit(c.read_as);
    reading.inputs = c.inputs;
    reading.needs = c.needs;
    reading.answered = c.answered;
    app->reading = reading;
    desktop::apply_ask_reply(*app, hp::kModelId, c.applied_to);
    ASSERT_EQ(page_key(*app), c.applied_to) << c.name;
    EXPECT_EQ(rows_of(*app), c.rows) << c.name;
    EXPECT_EQ(app->capability()->busy, c.computes) << c.name;
    EXPECT_EQ(world.jobs.size(), c.computes ? 1u : 0u) << c.name;
    // A computation leaves the request alone; otherwise it is replaced.
    EXPECT_EQ(app->focus_input, c.computes ? std::optional<std::string>("stale") : c.focus) << c.name;
    // asked records the capability actually applied to, even when the reading named another.
    EXPECT_EQ(app->asked, (std::pair<std::string_view, std::string>(hp::kModelId, c.applied_to))) << c.name;
  }
}

TEST(ApplyAskReply, WithoutAReadingOpensTheWorkedExampleAndComputes) {
  World world;
  auto app = start(world);
  // No reading is set, so the page falls back to its worked example. asked stays empty, which
  // shows it is set only when a reading is applied.
  desktop::apply_ask_reply(*app, hp::kModelId, kOutput);
  EXPECT_EQ(rows_of(*app), "HR=72|;SV=7e-05|m^3;");
  EXPECT_TRUE(app->capability()->busy);
  EXPECT_EQ(world.jobs.size(), 1u);
  EXPECT_FALSE(app->asked.has_value());
}

// When the capability asked for cannot be opened, the page still shows
// another capability: its form must not take the reading's values.
TEST(ApplyAskReply, ACapabilityThatDoesNotOpenLeavesTheOpenPageAlone) {
  struct Case {
    const char* model;
    const char* key;
  };
  // One case is an unknown key in the right model; the other is a known key under a model id that
  // does not exist.
  const Case cases[] = {{"human_physiology", "hp_no_such_capability"}, {"other_model", kOutput}};
  for (const Case& c : cases) {
    World world;
    auto app = start(world, {std::string("human_physiology/") + kOutput, {}, {}});
    // The worked example job is run by hand, and its result drained, so the open page is idle
    // before the reply is applied.
    world.jobs.front()();  // the worked example's computation
    world.jobs.clear();
    desktop::drain_results(*app);
    const desktop::CapabilityPage* before = app->capability();
    ASSERT_FALSE(before->busy);
    const std::string rows = rows_of(*app);
    const std::uint64_t generation = app->generation;
    AskReading reading;
    reading.hit = hit(kOutput);
    // The hit key is overwritten so the reading names the same capability that fails to open.
    reading.hit.key = c.key;
    reading.inputs = {{"HR", "99", ""}, {"SV", "1", "L"}};
    reading.answered = true;
    app->reading = reading;
    desktop::apply_ask_reply(*app, c.model, c.key);
    EXPECT_EQ(app->capability(), before) << c.key;
    EXPECT_EQ(rows_of(*app), rows) << c.key;
    EXPECT_FALSE(app->capability()->busy) << c.key;
    EXPECT_TRUE(world.jobs.empty()) << c.key;
    EXPECT_EQ(app->generation, generation) << c.key;
    EXPECT_FALSE(app->focus_input.has_value()) << c.key;
  }
}

// The candidates are the reading's hit followed by its alternatives, skipping whichever equals the
// open model and key. A different model removes nothing.
TEST(ReadingCandidates, TheReadingsCapabilityThenItsAlternativesWithoutTheOpenOne) {
  AskReading reading;
  reading.hit = hit(kOutput);
  reading.alternatives = {hit(kFick), hit(kGap)};
  struct Case {
    std::string_view model;
    const char* key;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {hp::kModelId, kOutput, {kFick, kGap}},
      {hp::kModelId, kFick, {kOutput, kGap}},
      {hp::kModelId, "hp_other", {kOutput, kFick, kGap}},
      {"other_model", kOutput, {kOutput, kFick, kGap}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> keys;
    // reading_candidates returns pointers into reading, which stays alive for the whole loop.
    for (const SearchHit* h : desktop::reading_candidates(reading, c.model, c.key)) keys.push_back(h->key);
    EXPECT_EQ(keys, c.keys) << c.key;
  }
}

}  // namespace
