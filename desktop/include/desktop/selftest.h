// The headless self-test: solves every worked example with its figures, reads
// every worked question, typesets every formula and condition, and reports
// PASS or FAIL.
//
// It is split in steps that tests can drive one by one: the collect step
// (worker threads solve the capabilities of the registered models), the
// question check and the formula check (on the calling thread), and the
// report step, which turns what was gathered into the report text and the
// verdict.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/ask_bridge.h"
#include "desktop/data.h"
#include "desktop/figure_view.h"
#include "desktop/math_layout.h"
#include "qo/runtime/json.h"

namespace desktop {

// What one registered model gave.
struct SelftestModelRow {
  std::uint64_t model_index = 0;
  std::vector<std::string> not_answered;       // one line per capability not SOLVED
  std::vector<std::string> crashed;            // labels of capabilities that failed unexpectedly
  std::vector<std::string> figures_not_drawn;  // "{label}#{slug}"
  double slowest_ms = 0.0;
  std::string slowest;  // label of the slowest capability
  std::uint64_t capabilities = 0;
  std::uint64_t solved = 0;
  std::uint64_t figures = 0;
  std::uint64_t with_figures = 0;
  std::uint64_t explained = 0;
  double ms = 0.0;
  // Why nothing of the model could be checked (no catalog entry, no
  // capability); a model that was not checked fails the run.
  std::optional<std::string> unchecked;
};

// One capability's run: built form, answer and figures.
struct CapabilityRun {
  bool has_form = false;  // false: the model's data has no such capability
  bool solved = false;
  bool explained = false;
  std::string outcome;
  std::string message;
  std::vector<FigureView> figures;  // only for a solved answer
};

// What the collect step works on; tests replace the parts.
struct SelftestSources {
  std::vector<std::string> model_ids;  // the registered models, in table order
  const CatalogIndex* catalog = nullptr;
  // Builds the worked example's form of one capability of the model at this
  // index, computes it and draws the figures of a solved answer. May throw:
  // the collect step catches it for that capability alone.
  std::function<CapabilityRun(std::size_t model_index, std::string_view key)> run_capability;
};

// The registered models, the embedded catalog index, and the window's own
// road: worked-example form, compute bridge, figures bridge at scale 1.0 in
// the light theme.
SelftestSources default_selftest_sources();

// The worker count for a number of usable processors: at most 8, at least 1;
// 2 when the number cannot be read.
std::size_t selftest_thread_count(std::optional<std::size_t> usable_processors);

// The usable processors of this process, when they can be read.
std::optional<std::size_t> usable_processors();

// Runs `threads` workers (64 MiB stacks) and returns their rows sorted by
// model index. None when a worker thread could not be started. Each worker
// claims models one by one until none is left; with `verbose` it writes
// "start {model id}" to standard error for each model it claims, and the
// message of each unexpected failure.
std::optional<std::vector<SelftestModelRow>> collect_models(const SelftestSources& sources, std::size_t threads,
                                                            bool verbose);

// The question check's counts.
struct AskCounts {
  std::uint64_t example_questions = 0;
  std::uint64_t read_as_own = 0;
  std::uint64_t own_in_top6 = 0;
};

// How a reader's reply stands to the capability whose worked question it
// read: read as that capability (which also counts as within the first six),
// offered among the first six distinct alternatives of a reading, or neither.
enum class QuestionReading { Own, OwnInTop6, Other };
QuestionReading classify_reading(const qo::Json& reply, std::string_view key);

// The capabilities whose question and formula checks run: those of the model
// documents of registered models that the catalog lists, with their model
// ids, in key order.
struct CheckedCapability {
  std::string model_id;
  std::string key;
  const CapData* data = nullptr;
};
std::vector<CheckedCapability> checked_capabilities(const SelftestSources& sources,
                                                    const std::function<const ModelDocument&(std::size_t)>& document);

// Reads every non-empty worked question through `read` (the question reader
// on the model's pack) and counts the readings.
AskCounts ask_check(const std::vector<CheckedCapability>& caps,
                    const std::function<qo::Json(std::string_view model_id, std::string_view question)>& read);

// The same for what the window's ask bridge makes of a question: a reading of
// this model's capability, that capability among the reading's alternatives
// (already distinct and at most six), or neither (also an unread question).
QuestionReading classify_reading(const AskOutcome& outcome, std::string_view model_id, std::string_view key);

// Reads every non-empty worked question through `ask` (the window's ask
// bridge) and counts the readings as the window would show them.
AskCounts ask_bridge_check(const std::vector<CheckedCapability>& caps,
                           const std::function<AskOutcome(std::string_view model_id, std::string_view question)>& ask);

// The formula check's counts and failures.
struct MathCounts {
  std::uint64_t formulas = 0;
  std::uint64_t typeset = 0;
  std::uint64_t conditions = 0;
  std::uint64_t conditions_typeset = 0;
  std::vector<std::string> failures;
};

// Typesets every equation tree at 21 points and every condition tree at 15.5
// points with the fonts given.
MathCounts math_check(const std::vector<CheckedCapability>& caps, const TextMeasurer& fonts);

// Everything the report is made of.
struct SelftestResults {
  std::string title;  // the window title
  std::vector<std::string> model_ids;
  std::vector<SelftestModelRow> rows;  // sorted by model index
  AskCounts ask;
  MathCounts math;
  double seconds = 0.0;
  std::size_t threads = 0;
};

// The header line: "{title} 1.2.0 self-test: {n} models".
std::string selftest_header(const SelftestResults& results);

// Everything after the header line, and whether it ends in PASS.
struct SelftestReport {
  std::string text;
  bool pass = false;
};
SelftestReport selftest_report(const SelftestResults& results);

// Runs the self-test with the real model and writes the report to standard
// output; returns the exit status, 0 for PASS and 1 for FAIL. `with_fonts`
// runs its argument with a measurer of the program's fonts (inside one frame
// of a GUI context without a window).
int run_selftest(const std::function<void(const std::function<void(const TextMeasurer&)>&)>& with_fonts);

}  // namespace desktop
