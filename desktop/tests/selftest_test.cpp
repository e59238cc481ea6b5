// The self-test: the collect step over fake and real capabilities, the
// question and formula checks, the report's exact text and its verdict, and
// the program's --selftest run.
#include "desktop/selftest.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "desktop/figures_bridge.h"
#include "desktop/render.h"
#include "fake_measurer.h"
#include "hp/lib.h"
#include "json_fixture.h"
#include "qo/ask/ask.h"

namespace {

using desktop::AskCounts;
using desktop::CapabilityRun;
using desktop::MathCounts;
using desktop::QuestionReading;
using desktop::SelftestModelRow;
using desktop::SelftestResults;
using desktop::SelftestSources;
using desktop::testing::parse_fixture;

// Splits on '\n' with getline, so a trailing newline adds no empty last element: "a\nb\n" gives
// {"a", "b"}.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// rfind(prefix, 0) can only match at position 0, so this counts lines that begin with prefix, and
// each bool adds 0 or 1.
std::size_t lines_starting(const std::string& text, std::string_view prefix) {
  std::size_t n = 0;
  for (const std::string& line : lines_of(text)) n += line.rfind(prefix, 0) == 0;
  return n;
}

// Because lines_of drops the empty piece after a final '\n', this is the report's SUMMARY line
// even when the text ends in a newline; empty text gives an empty string.
std::string last_line(const std::string& text) {
  const std::vector<std::string> lines = lines_of(text);
  return lines.empty() ? std::string() : lines.back();
}

// numbered("m/na", 3) gives {"m/na0", "m/na1", "m/na2"}, enough distinct entries to overflow the
// report's list limits.
std::vector<std::string> numbered(std::string_view prefix, std::size_t n) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back(std::string(prefix) + std::to_string(i));
  return out;
}

// A clean run of one model: every capability solved, every figure drawn.
SelftestResults passing_results() {
  SelftestResults r;
  r.title = "Morvane Human Physiology";
  r.model_ids = {"human_physiology"};
  SelftestModelRow row;
  row.capabilities = 96;
  row.solved = 96;
  row.figures = 200;
  row.with_figures = 96;
  row.explained = 0;
  // The table rounds 1449.5 to 1450, and the summary prints slowest_ms 70.4 as "70ms".
  row.ms = 1449.5;
  row.slowest_ms = 70.4;
  row.slowest = "human_physiology/hp_hydrostatic_weighing";
  r.rows = {row};
  // 95 of 96 read as own prints as 99.0% (98.96 rounded), and 96 of 96 prints as 100.0%.
  r.ask = AskCounts{96, 95, 96};
  r.math.formulas = 96;
  // 94 of 96 typeset prints as 97.92%, and shown_as_text is derived as 96 - 94 = 2.
  r.math.typeset = 94;
  r.math.conditions = 148;
  r.math.conditions_typeset = 128;
  // Printed in the summary as "total=1.6s".
  r.seconds = 1.62;
  r.threads = 8;
  return r;
}

TEST(SelftestReport, ExactText) {
  const SelftestResults r = passing_results();
  // The header takes the model count from model_ids, not from rows.
  EXPECT_EQ(desktop::selftest_header(r), "Morvane Human Physiology 1.2.0 self-test: 1 models\n");
  const desktop::SelftestReport report = desktop::selftest_report(r);
  EXPECT_TRUE(report.pass);
  // Column widths are fixed: the model name is padded to 28 characters, followed by right-aligned
  // counts and milliseconds.
  EXPECT_EQ(report.text,
            "model                       caps  solved  figures  explain        ms\n"
            "human_physiology              96      96      200        0      1450\n"
            "ASK example_questions=96 read_as_own_capability=95 (99.0%) own_in_top6=96 (100.0%)\n"
            "MATH formulas=96 typeset=94 (97.92%) shown_as_text=2 conditions=148 conditions_with_typeset_math=128 "
            "failed=0\n"
            "SUMMARY models=1 capabilities=96 solved=96 not_answered=0 crashed=0 figures=200 (capabilities with "
            "figures 96) figures_not_drawn=0 explained=0 slowest=70ms (human_physiology/hp_hydrostatic_weighing) "
            "total=1.6s threads=8 => PASS\n");
}

TEST(SelftestReport, ListedLinesAreLimitedButCounted) {
  SelftestResults r = passing_results();
  // 45 entries per list overflow the limits checked below, while the summary counts still report
  // all 45.
  r.rows[0].not_answered = numbered("m/na", 45);
  // Keeps solved plus not answered equal to the 96 capabilities.
  r.rows[0].solved = 96 - 45;
  r.rows[0].crashed = numbered("m/c", 45);
  r.rows[0].figures_not_drawn = numbered("m/f#s", 45);
  r.math.failures = numbered("m/x: bad ", 25);
  const desktop::SelftestReport report = desktop::selftest_report(r);
  // Not-answered and figure-not-drawn lists stop at 40 lines, formula failures at 20, and crashes
  // are never cut.
  EXPECT_EQ(lines_starting(report.text, "  not answered: "), 40u);
  EXPECT_EQ(lines_starting(report.text, "  crashed: "), 45u);  // every crash is listed
  EXPECT_EQ(lines_starting(report.text, "  figure not drawn: "), 40u);
  EXPECT_EQ(lines_starting(report.text, "  formula not typeset: "), 20u);
  // The first 40 entries, m/na0 to m/na39, are kept in order and m/na40 onward is dropped.
  EXPECT_NE(report.text.find("  not answered: m/na39\n"), std::string::npos);
  EXPECT_EQ(report.text.find("m/na40"), std::string::npos);
  EXPECT_NE(report.text.find("failed=25\n"), std::string::npos);
  EXPECT_NE(report.text.find(" not_answered=45 crashed=45 "), std::string::npos);
  EXPECT_NE(report.text.find(" figures_not_drawn=45 "), std::string::npos);
  // The formula failures stand right before the MATH line.
  const std::vector<std::string> lines = lines_of(report.text);
  // The last three lines are the twentieth formula failure (index 19), the MATH line and the
  // SUMMARY line.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3], "  formula not typeset: m/x: bad 19");
  EXPECT_EQ(report.text.back(), '\n');
  EXPECT_FALSE(report.pass);
}

TEST(SelftestReport, Verdict) {
  // Each case applies its change to a fresh passing_results(), so the cases never affect one
  // another.
  struct Case {
    const char* what;
    void (*change)(SelftestResults&);
    bool pass;
  };
  const Case cases[] = {
      {"clean", [](SelftestResults&) {}, true},
      {"questions never decide", [](SelftestResults& r) { r.ask = AskCounts{96, 0, 0}; }, true},
      {"formula shown as text", [](SelftestResults& r) { r.math.typeset = 0; }, true},
      {"one not solved",
       [](SelftestResults& r) {
         // Lowering solved alone would not reach the verdict; the listed not-answered entry must
         // accompany it.
         r.rows[0].solved = 95;
         r.rows[0].not_answered = {"m/k: INVALID_INPUT no"};
       },
       false},
      {"one crashed", [](SelftestResults& r) { r.rows[0].crashed = {"m/k"}; }, false},
      {"one figure not drawn", [](SelftestResults& r) { r.rows[0].figures_not_drawn = {"m/k#s"}; }, false},
      {"one formula failure", [](SelftestResults& r) { r.math.failures = {"m/k: empty"}; }, false},
      {"model not checked", [](SelftestResults& r) { r.rows[0].unchecked = "m: why"; }, false},
      {"no capability at all",
       [](SelftestResults& r) {
         // A model row that reports zero capabilities fails even though nothing is listed as
         // failing.
         r.rows[0].capabilities = 0;
         r.rows[0].solved = 0;
       },
       false},
      {"a registered model without a row", [](SelftestResults& r) { r.model_ids.push_back("other"); }, false},
  };
  // The question counts and the typeset count never change the verdict; anything listed, an
  // unchecked model, zero capabilities, or a model id with no row does.
  for (const Case& c : cases) {
    SelftestResults r = passing_results();
    c.change(r);
    const desktop::SelftestReport report = desktop::selftest_report(r);
    EXPECT_EQ(report.pass, c.pass) << c.what;
    // The verdict word is the last four characters of the last line.
    EXPECT_EQ(last_line(report.text).substr(last_line(report.text).size() - 4), c.pass ? "PASS" : "FAIL") << c.what;
  }
}

TEST(SelftestReport, NoQuestionsAndNoFormulas) {
  SelftestResults r = passing_results();
  // With zero questions and zero formulas the percentages print as 0.0% and 0.00% instead of
  // dividing by zero.
  r.ask = AskCounts{};
  r.math = MathCounts{};
  const std::string text = desktop::selftest_report(r).text;
  EXPECT_NE(text.find("ASK example_questions=0 read_as_own_capability=0 (0.0%) own_in_top6=0 (0.0%)\n"),
            std::string::npos);
  EXPECT_NE(text.find("MATH formulas=0 typeset=0 (0.00%) shown_as_text=0 conditions=0 "
                      "conditions_with_typeset_math=0 failed=0\n"),
            std::string::npos);
}

TEST(SelftestReport, SlowestOfAllModelsFirstOfEqualStays) {
  SelftestResults r = passing_results();
  r.model_ids = {"a", "b", "c"};
  // Three copies of the one row, so capabilities and solved sum to 3 * 96 = 288.
  r.rows.assign(3, r.rows[0]);
  const double ms[] = {5.0, 9.0, 9.0};
  for (std::size_t i = 0; i < 3; ++i) {
    // model_index ties each row to its entry in model_ids.
    r.rows[i].model_index = i;
    r.rows[i].slowest_ms = ms[i];
    r.rows[i].slowest = r.model_ids[i] + "/k";
  }
  const std::string text = desktop::selftest_report(r).text;
  // b and c both take 9 ms; the earlier row b is kept and 9.0 prints as "9ms".
  EXPECT_NE(text.find(" slowest=9ms (b/k) "), std::string::npos) << text;
  EXPECT_NE(text.find(" models=3 capabilities=288 solved=288 "), std::string::npos);
}

TEST(SelftestThreads, Count) {
  struct Case {
    std::optional<std::size_t> usable;
    std::size_t threads;
  };
  // The thread count is the usable processor count capped at 8 and at least 1, with 2 when the
  // count is unknown: 32 gives 8, 3 gives 3, 0 gives 1.
  const Case cases[] = {{32, 8}, {8, 8}, {3, 3}, {1, 1}, {0, 1}, {std::nullopt, 2}};
  for (const Case& c : cases)
    EXPECT_EQ(desktop::selftest_thread_count(c.usable), c.threads) << (c.usable ? *c.usable : 999);
  // The host running the tests must report its processors.
  EXPECT_TRUE(desktop::usable_processors().has_value());
}

// ---- collect step -------------------------------------------------------------

desktop::IndexModel index_entry(std::string id, std::vector<std::vector<std::string>> topics) {
  // Topics are named T0, T1, ... in order; each key becomes a capability titled "Title <key>" with
  // "procedure" as its third field.
  desktop::IndexModel entry;
  entry.id = std::move(id);
  for (std::size_t t = 0; t < topics.size(); ++t) {
    desktop::IndexTopic topic;
    topic.name = "T" + std::to_string(t);
    for (const std::string& key : topics[t]) topic.caps.push_back({key, "Title " + key, "procedure"});
    entry.topics.push_back(std::move(topic));
  }
  return entry;
}

// Only a drawn figure gets an image; an undrawn one keeps a null image, which the collect step
// reports as a figure not drawn.
desktop::FigureView figure(std::string slug, bool drawn) {
  desktop::FigureView f;
  f.slug = std::move(slug);
  if (drawn) f.image = std::make_shared<const desktop::FigureImage>();
  return f;
}

// Capabilities by key: "ok" solved with two drawn figures and an explanation,
// "half" solved with one figure not drawn, "bare" solved without figures,
// "bad" not solved, "gone" without a form, "boom" throws.
CapabilityRun fake_run(std::size_t, std::string_view key) {
  // Ignores the model index. "gone" returns the default run with has_form false, so it is never
  // attempted.
  CapabilityRun run;
  if (key == "gone") return run;
  if (key == "boom") throw std::runtime_error("exploded");
  run.has_form = true;
  run.outcome = "SOLVED";
  // "bad" keeps has_form but is not solved, and its outcome and message appear in the not-answered
  // entry.
  run.solved = key != "bad";
  if (key == "bad") {
    run.outcome = "INVALID_INPUT";
    run.message = "'x' must be positive.";
  }
  run.explained = key == "ok";
  if (key == "ok") run.figures = {figure("a", true), figure("b", true)};
  if (key == "half") run.figures = {figure("a", true), figure("c", false)};
  return run;
}

TEST(SelftestCollect, RecordsEveryOutcomeOfOneModel) {
  // Seven entries over two topics: "ok" appears in both, and each listing counts as a separate
  // capability.
  const desktop::CatalogIndex catalog = {index_entry("m", {{"ok", "half", "bad"}, {"gone", "boom", "bare", "ok"}})};
  SelftestSources sources{{"m"}, &catalog, fake_run};
  // The arguments after sources are the thread count and whether to write progress to standard
  // error.
  const auto rows = desktop::collect_models(sources, 4, false);
  ASSERT_TRUE(rows.has_value());
  ASSERT_EQ(rows->size(), 1u);
  const SelftestModelRow& row = (*rows)[0];
  EXPECT_EQ(row.capabilities, 7u);  // "ok" is listed twice and run twice
  // Solved: ok, half, bare, ok = 4; "bad" failed, "gone" has no form and "boom" threw.
  EXPECT_EQ(row.solved, 4u);
  EXPECT_EQ(row.explained, 2u);
  // Figures count drawn and undrawn ones alike: 2 + 2 for the two "ok" runs and 2 for "half" give
  // 6, while with_figures counts the three runs that have any.
  EXPECT_EQ(row.figures, 6u);
  EXPECT_EQ(row.with_figures, 3u);
  // Entries keep catalog order even with four threads, and each has the form "model/key: outcome
  // message".
  EXPECT_EQ(row.not_answered,
            (std::vector<std::string>{"m/bad: INVALID_INPUT 'x' must be positive.", "m/gone: not in the model's data"}));
  EXPECT_EQ(row.crashed, std::vector<std::string>{"m/boom"});
  // A figure not drawn is named "model/key#slug".
  EXPECT_EQ(row.figures_not_drawn, std::vector<std::string>{"m/half#c"});
  EXPECT_FALSE(row.unchecked.has_value());
  // ms totals the model's runs, so it is never below its slowest run.
  EXPECT_GE(row.ms, row.slowest_ms);
  EXPECT_EQ(row.slowest.rfind("m/", 0), 0u);
}

TEST(SelftestCollect, ModelsWithoutCapabilitiesFailTheRun) {
  const desktop::CatalogIndex catalog = {index_entry("listed", {{"ok"}}), index_entry("empty", {{}, {}})};
  // Rows follow the order of model_ids, including models missing from the catalog or empty in it.
  SelftestSources sources{{"unlisted", "listed", "empty"}, &catalog, fake_run};
  const auto rows = desktop::collect_models(sources, 2, false);
  ASSERT_TRUE(rows.has_value());
  ASSERT_EQ(rows->size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ((*rows)[i].model_index, i);
  EXPECT_EQ((*rows)[0].unchecked, "unlisted: the catalog index has no entry for this model");
  EXPECT_EQ((*rows)[0].capabilities, 0u);
  // A model that is not checked reports zero capabilities and zero milliseconds, and the report
  // still prints a row for it.
  EXPECT_EQ((*rows)[0].ms, 0.0);
  EXPECT_FALSE((*rows)[1].unchecked.has_value());
  EXPECT_EQ((*rows)[2].unchecked, "empty: the catalog index lists no capability for this model");

  SelftestResults results = passing_results();
  results.model_ids = sources.model_ids;
  results.rows = *rows;
  const desktop::SelftestReport report = desktop::selftest_report(results);
  EXPECT_FALSE(report.pass);
  EXPECT_NE(report.text.find("unlisted                       0       0        0        0         0\n"),
            std::string::npos)
      << report.text;
  EXPECT_NE(report.text.find("  not checked: unlisted: the catalog index has no entry for this model\n"),
            std::string::npos);
  EXPECT_NE(report.text.find("  not checked: empty: the catalog index lists no capability for this model\n"),
            std::string::npos);
  // Only "listed" adds to the totals.
  EXPECT_NE(report.text.find(" capabilities=1 solved=1 "), std::string::npos);
}

TEST(SelftestCollect, ManyModelsEachRunOnceAndSorted) {
  desktop::CatalogIndex catalog;
  SelftestSources sources;
  for (int i = 0; i < 12; ++i) {
    sources.model_ids.push_back("m" + std::to_string(i));
    catalog.push_back(index_entry(sources.model_ids.back(), {{"ok", "bare"}}));
  }
  sources.catalog = &catalog;
  sources.run_capability = fake_run;
  // Five threads over twelve models; rows still come back ordered by model_index whatever order
  // the models finish in.
  const auto rows = desktop::collect_models(sources, 5, false);
  ASSERT_TRUE(rows.has_value());
  ASSERT_EQ(rows->size(), 12u);
  for (std::size_t i = 0; i < 12; ++i) {
    EXPECT_EQ((*rows)[i].model_index, i);
    EXPECT_EQ((*rows)[i].capabilities, 2u);
    EXPECT_EQ((*rows)[i].solved, 2u);
  }
}

TEST(SelftestCollect, StandardErrorOnlyWhenVerbose) {
  const desktop::CatalogIndex catalog = {index_entry("m", {{"boom", "ok"}})};
  SelftestSources sources{{"m"}, &catalog, fake_run};
  testing::internal::CaptureStderr();
  const auto quiet = desktop::collect_models(sources, 2, false);
  // Quiet mode writes nothing at all to standard error, not even for a crash.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  testing::internal::CaptureStderr();
  const auto loud = desktop::collect_models(sources, 2, true);
  // Verbose mode writes one "start <model>" line and, for each thrown run, "crashed <model/key>:
  // <what()>".
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "start m\ncrashed m/boom: exploded\n");
  ASSERT_TRUE(quiet && loud);
  // Verbosity changes only the output, not what is recorded.
  EXPECT_EQ((*quiet)[0].crashed, (*loud)[0].crashed);
  EXPECT_EQ((*quiet)[0].solved, 1u);
}

// A failure inside the figures bridge itself (here a request it cannot read)
// must show as a figure not drawn, so that it decides the verdict.
TEST(SelftestCollect, FiguresBridgeFailureIsAFigureNotDrawn) {
  const desktop::CatalogIndex catalog = {index_entry("m", {{"k"}})};
  // The run reports a solved capability whose figures come from the real bridge, given malformed
  // JSON as the request.
  SelftestSources sources{{"m"}, &catalog, [](std::size_t, std::string_view) {
                            CapabilityRun run;
                            run.has_form = run.solved = true;
                            run.figures = desktop::figures_request(hp::MODELS[0].get_pack, "{not json", false, 1.0f);
                            return run;
                          }};
  const auto rows = desktop::collect_models(sources, 1, false);
  ASSERT_TRUE(rows.has_value());
  // The bridge's failure comes back as one figure under kFailedFiguresSlug with no image.
  EXPECT_EQ((*rows)[0].figures_not_drawn, std::vector<std::string>{"m/k#" + std::string(desktop::kFailedFiguresSlug)});
  SelftestResults results = passing_results();
  results.model_ids = {"m"};
  results.rows = *rows;
  EXPECT_FALSE(desktop::selftest_report(results).pass);
}

// ---- question and formula checks ---------------------------------------------------

TEST(SelftestQuestions, ClassifyReading) {
  struct Case {
    const char* reply;
    QuestionReading reading;
  };
  // A reply is Own when its capability equals the key. It is OwnInTop6 when the key is among the
  // first six distinct alternatives other than the read capability; otherwise it is Other.
  const Case cases[] = {
      {R"({"capability":"k","alternatives":[]})", QuestionReading::Own},
      {R"({"capability":"o","alternatives":[{"capability":"k"}]})", QuestionReading::OwnInTop6},
      // Repeats and the read capability itself do not take one of the six places.
      {R"({"capability":"o","alternatives":[{"capability":"o"},{"capability":"a"},{"capability":"a"},
          {"capability":"b"},{"capability":"c"},{"capability":"d"},{"capability":"e"},{"capability":"k"}]})",
       QuestionReading::OwnInTop6},
      {R"({"capability":"o","alternatives":[{"capability":"a"},{"capability":"b"},{"capability":"c"},
          {"capability":"d"},{"capability":"e"},{"capability":"f"},{"capability":"k"}]})",
       QuestionReading::Other},
      // Without a reading the offered capabilities do not count.
      {R"({"capability":null,"alternatives":[{"capability":"k"}]})", QuestionReading::Other},
      {R"({"outcome":"OUT_OF_SCOPE"})", QuestionReading::Other},
      {R"({"capability":"o","alternatives":[{"name":"k"},{"capability":7}]})", QuestionReading::Other},
      {R"([])", QuestionReading::Other},
  };
  for (const Case& c : cases) EXPECT_EQ(desktop::classify_reading(parse_fixture(c.reply), "k"), c.reading) << c.reply;
}

TEST(SelftestQuestions, CountsAndSkipsEmptyQuestions) {
  desktop::CapData with, without, blank;
  with.question = "  what is k?  ";
  blank.question = " \t";
  // Questions are trimmed before asking; a missing question and one of only whitespace are both
  // skipped.
  const std::vector<desktop::CheckedCapability> caps = {
      {"m", "k", &with}, {"m", "j", &without}, {"m", "b", &blank}, {"m", "other", &with}};
  std::vector<std::string> asked;
  const AskCounts counts = desktop::ask_check(caps, [&](std::string_view, std::string_view q) {
    asked.emplace_back(q);
    // Every question gets the same reply, reading k with "other" as the alternative: cap k reads
    // as Own and cap "other" as OwnInTop6.
    return parse_fixture(R"({"capability":"k","alternatives":[{"capability":"other"}]})");
  });
  EXPECT_EQ(asked, (std::vector<std::string>{"what is k?", "what is k?"}));
  EXPECT_EQ(counts.example_questions, 2u);
  EXPECT_EQ(counts.read_as_own, 1u);
  // own_in_top6 also includes the questions read as own, so it is 2, not 1.
  EXPECT_EQ(counts.own_in_top6, 2u);
}

TEST(SelftestQuestions, ClassifyWhatTheAskBridgeGives) {
  const auto hit = [](std::string_view model, const char* key) {
    desktop::SearchHit h;
    h.model_id = model;
    h.key = key;
    return h;
  };
  const auto reading = [&](const char* key, std::vector<desktop::SearchHit> alternatives) {
    desktop::AskReading r;
    r.hit = hit("m", key);
    r.alternatives = std::move(alternatives);
    return desktop::AskOutcome(r);
  };
  struct Case {
    const char* name;
    desktop::AskOutcome outcome;
    QuestionReading reading;
  };
  const Case cases[] = {
      {"own", reading("k", {hit("m", "a")}), QuestionReading::Own},
      {"among the alternatives", reading("o", {hit("m", "a"), hit("m", "k")}), QuestionReading::OwnInTop6},
      {"not offered", reading("o", {hit("m", "a")}), QuestionReading::Other},
      {"same key of another model", reading("o", {hit("n", "k")}), QuestionReading::Other},
      {"unread question offering it", desktop::AskResults{"no", {hit("m", "k")}}, QuestionReading::Other},
  };
  for (const Case& c : cases) EXPECT_EQ(desktop::classify_reading(c.outcome, "m", "k"), c.reading) << c.name;
}

TEST(SelftestQuestions, BridgeCheckCountsAndSkipsBlankQuestions) {
  desktop::CapData with, without, blank;
  // Trimming also removes non-ASCII spaces: no-break, ideographic and em spaces.
  with.question = "\u00a0 what is k? \u3000";
  blank.question = " \t\u2003";
  const std::vector<desktop::CheckedCapability> caps = {
      {"m", "k", &with}, {"m", "j", &without}, {"m", "b", &blank}, {"m", "other", &with}};
  std::vector<std::string> asked;
  const AskCounts counts = desktop::ask_bridge_check(caps, [&](std::string_view, std::string_view q) {
    asked.emplace_back(q);
    desktop::AskReading r;
    r.hit.model_id = "m";
    r.hit.key = "k";
    r.alternatives.emplace_back();
    r.alternatives.back().model_id = "m";
    r.alternatives.back().key = "other";
    return desktop::AskOutcome(r);
  });
  EXPECT_EQ(asked, (std::vector<std::string>{"what is k?", "what is k?"}));
  EXPECT_EQ(counts.example_questions, 2u);
  EXPECT_EQ(counts.read_as_own, 1u);
  EXPECT_EQ(counts.own_in_top6, 2u);
}

// Every character half the size wide; nothing else is needed to lay out.
const desktop::testing::FixedAdvanceMeasurer kHalfWidth(0.5f, 0.8f);

TEST(SelftestFormulas, CountsFormulasConditionsAndFailures) {
  desktop::CapData tree_only, text_only, broken, nothing;
  // Of the four, a has a tree that typesets and b has only an equation text, which counts as shown
  // as text. c has a tree that fails, and d has an empty equation, which is not a formula:
  // formulas 3, typeset 1.
  tree_only.math = parse_fixture(R"(["i","x"])");
  tree_only.conditions = {qo::Json("x > 0"), qo::Json("y > 0"), qo::Json("z > 0")};
  // Of the three conditions, one tree typesets, a missing tree is neither typeset nor a failure,
  // and the malformed one fails as "m/a (condition)".
  tree_only.cond_math = {parse_fixture(R"(["i","x"])"), std::nullopt, parse_fixture(R"(["nope"])")};
  text_only.eq = {desktop::EquationRun{"V = I R", 0}};
  broken.math = parse_fixture(R"(["nope"])");
  nothing.eq = {desktop::EquationRun{"", 0}};
  const std::vector<desktop::CheckedCapability> caps = {
      {"m", "a", &tree_only}, {"m", "b", &text_only}, {"m", "c", &broken}, {"m", "d", &nothing}};
  const MathCounts counts = desktop::math_check(caps, kHalfWidth);
  EXPECT_EQ(counts.formulas, 3u);
  EXPECT_EQ(counts.typeset, 1u);
  EXPECT_EQ(counts.conditions, 3u);
  EXPECT_EQ(counts.conditions_typeset, 1u);
  ASSERT_EQ(counts.failures.size(), 2u);
  // Failures keep capability order, so a's condition comes before c's formula.
  EXPECT_EQ(counts.failures[0].rfind("m/a (condition): ", 0), 0u) << counts.failures[0];
  EXPECT_EQ(counts.failures[1].rfind("m/c: ", 0), 0u) << counts.failures[1];
  // A failure carries a message after its prefix.
  EXPECT_GT(counts.failures[1].size(), std::string("m/c: ").size());
}

// The acceptance figures of the real model: every worked question reads as
// its own capability, every equation and condition tree typesets.
TEST(SelftestRealModel, QuestionsAndFormulas) {
  const SelftestSources sources = desktop::default_selftest_sources();
  // Gathers every capability of the default sources with its document; the model has 96.
  const auto caps = desktop::checked_capabilities(sources, desktop::model_document);
  EXPECT_EQ(caps.size(), 96u);
  // Asks the model pack directly, without the window's bridge.
  const AskCounts ask = desktop::ask_check(caps, [](std::string_view, std::string_view question) {
    return qo::read_question(hp::model_pack(), question);
  });
  EXPECT_EQ(ask.example_questions, 96u);
  EXPECT_EQ(ask.read_as_own, 96u);
  EXPECT_EQ(ask.own_in_top6, 96u);
  // The window's road gives the same figures.
  const AskCounts bridged = desktop::ask_bridge_check(
      caps, [](std::string_view, std::string_view question) { return desktop::ask_bridge(question); });
  EXPECT_EQ(bridged.example_questions, 96u);
  EXPECT_EQ(bridged.read_as_own, 96u);
  EXPECT_EQ(bridged.own_in_top6, 96u);
  const MathCounts math = desktop::math_check(caps, kHalfWidth);
  EXPECT_EQ(math.formulas, 96u);
  EXPECT_EQ(math.typeset, 96u);
  // gtest evaluates the streamed message only when the check fails, so front() is reached only
  // when failures is non-empty.
  EXPECT_TRUE(math.failures.empty()) << math.failures.front();
}

// ---- the program ------------------------------------------------------------------

struct ProgramRun {
  std::string out;
  std::string err;
  // Stays -1 when the program could not be started or did not exit normally.
  int status = -1;
};

// Standard error goes to a temporary file and standard output through the pipe. Unsetting DISPLAY
// and WAYLAND_DISPLAY makes the program run without a display, and env adds the caller's variable
// changes.
ProgramRun run_selftest_program(const std::string& env) {
  char err_path[] = "/tmp/morvane-selftest-err-XXXXXX";
  const int fd = mkstemp(err_path);
  ProgramRun run;
  // If the temporary file cannot be made, the run returns empty output and status -1.
  if (fd < 0) return run;
  // Only the path is needed, because the shell reopens it for the 2> redirection.
  close(fd);
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " + env + " " MORVANE_PROGRAM " --selftest 2>" +
                              std::string(err_path);
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe != nullptr) {
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    const int status = pclose(pipe);
    // pclose gives a wait status, which is decoded to the exit code.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::ifstream err(err_path);
  run.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
  // The temporary file is removed once its contents are read.
  unlink(err_path);
  return run;
}

TEST(SelftestProgram, PassesHeadlessWithQuietStandardError) {
  // "-u" removes the variable from the program's environment.
  const ProgramRun quiet = run_selftest_program("-u MORVANE_SELFTEST_VERBOSE");
  EXPECT_EQ(quiet.status, 0) << quiet.out << quiet.err;
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(quiet.out.rfind("Morvane Human Physiology 1.2.0 self-test: 1 models\n", 0), 0u) << quiet.out;
  EXPECT_NE(quiet.out.find(" read_as_own_capability=96 "), std::string::npos) << quiet.out;
  EXPECT_NE(quiet.out.find("SUMMARY models=1 capabilities=96 solved=96 not_answered=0 crashed=0 "),
            std::string::npos)
      << quiet.out;
  EXPECT_NE(quiet.out.find(" figures_not_drawn=0 "), std::string::npos);
  EXPECT_NE(quiet.out.find(" failed=0\n"), std::string::npos);
  EXPECT_EQ(last_line(quiet.out).substr(last_line(quiet.out).size() - 7), "=> PASS");

  // Setting the variable to an empty value still turns verbose output on; with no crash, only the
  // start line appears.
  const ProgramRun loud = run_selftest_program("MORVANE_SELFTEST_VERBOSE=");
  EXPECT_EQ(loud.status, 0);
  EXPECT_EQ(loud.err, "start human_physiology\n");
}

}  // namespace
