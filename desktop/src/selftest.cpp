// The self-test's collect step and its runner.
#include "desktop/selftest.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>

#include "desktop/compute.h"
#include "desktop/figures_bridge.h"
#include "desktop/launch.h"
#include "desktop/threads.h"
#include "hp/lib.h"
#include "qo/ask/ask.h"

namespace desktop {

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  const std::chrono::duration<double, std::milli> elapsed = Clock::now() - start;
  // Reported as never below zero.
  return elapsed.count() > 0 ? elapsed.count() : 0.0;
}

// Flushed at once so progress lines show while the work runs.
void write_err(const std::string& text) {
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
}

// Runs one capability under the failure guard; the message of what it threw
// when it failed.
std::optional<std::string> guarded_run(const SelftestSources& sources, std::size_t model_index, std::string_view key,
                                       CapabilityRun& run) {
  // run is assigned only when run_capability returns; after a throw it keeps what the caller
  // passed in.
  try {
    run = sources.run_capability(model_index, key);
    return std::nullopt;
  } catch (const std::exception& e) {
    return std::string(e.what());
  } catch (...) {
    return std::string("unknown failure");
  }
}

void record(SelftestModelRow& row, const std::string& label, const CapabilityRun& run) {
  // There are three outcomes: no example form, an answer that failed (outcome and message kept),
  // or solved, which alone adds to the counts.
  if (!run.has_form) {
    row.not_answered.push_back(label + ": not in the model's data");
    return;
  }
  if (!run.solved) {
    row.not_answered.push_back(label + ": " + run.outcome + " " + run.message);
    return;
  }
  ++row.solved;
  if (run.explained) ++row.explained;
  // with_figures counts capabilities with at least one figure, while figures counts each figure; a
  // figure without an image is listed as label#slug.
  if (!run.figures.empty()) ++row.with_figures;
  for (const FigureView& figure : run.figures) {
    ++row.figures;
    if (!figure.image) row.figures_not_drawn.push_back(label + "#" + figure.slug);
  }
}

SelftestModelRow run_model(const SelftestSources& sources, std::size_t model_index, bool verbose) {
  const std::string& model_id = sources.model_ids[model_index];
  SelftestModelRow row;
  const Clock::time_point start = Clock::now();
  // Without a catalog, or without an entry for this model, the row is marked unchecked and no
  // capability runs.
  const IndexModel* entry = sources.catalog != nullptr ? find_index_model(*sources.catalog, model_id) : nullptr;
  if (entry == nullptr) {
    row.unchecked = model_id + ": the catalog index has no entry for this model";
  } else {
    for (const IndexTopic& topic : entry->topics) {
      for (const IndexCapability& cap : topic.caps) {
        ++row.capabilities;
        const std::string label = model_id + "/" + cap.key;
        const Clock::time_point cap_start = Clock::now();
        CapabilityRun run;
        const std::optional<std::string> failure = guarded_run(sources, model_index, cap.key, run);
        const double ms = ms_since(cap_start);
        // Crashed capabilities take part in the slowest-capability record, since the time is taken
        // before the failure check.
        if (ms > row.slowest_ms) {
          row.slowest_ms = ms;
          row.slowest = label;
        }
        if (failure) {
          row.crashed.push_back(label);
          // A crash is named on stderr only in verbose mode; the row keeps the label either way.
          if (verbose) write_err("crashed " + label + ": " + *failure + "\n");
          continue;
        }
        record(row, label, run);
      }
    }
    if (row.capabilities == 0) row.unchecked = model_id + ": the catalog index lists no capability for this model";
    row.ms = ms_since(start);
  }
  // Set on every path, so collect_models can put the rows back in model order.
  row.model_index = model_index;
  return row;
}

// Shared by the workers while they run.
struct SelftestShared {
  // fetch_add hands each model index to exactly one worker.
  std::atomic<std::size_t> next_model{0};
  // Set before any worker starts and only read afterwards.
  bool verbose = false;
  std::mutex mutex;
  // Appended under mutex in the order the models finish.
  std::vector<SelftestModelRow> rows;
};

// One worker: claims models one by one until none is left and appends one row
// per model.
void selftest_worker(const SelftestSources& sources, SelftestShared& shared) {
  for (;;) {
    const std::size_t index = shared.next_model.fetch_add(1);
    // Once the counter passes the last index, every further claim ends the worker.
    if (index >= sources.model_ids.size()) return;
    if (shared.verbose) write_err("start " + sources.model_ids[index] + "\n");
    SelftestModelRow row = run_model(sources, index, shared.verbose);
    // The lock covers only the append, not run_model, so models run in parallel.
    std::lock_guard<std::mutex> lock(shared.mutex);
    shared.rows.push_back(std::move(row));
  }
}

}  // namespace

SelftestSources default_selftest_sources() {
  SelftestSources sources;
  // Positions in model_ids match positions in hp::MODELS, and run_capability relies on that to
  // look a model up by index.
  for (const hp::ModelEntry& model : hp::MODELS) sources.model_ids.emplace_back(model.model_id);
  sources.catalog = &load_catalog_index();
  sources.run_capability = [](std::size_t model_index, std::string_view key) {
    const hp::ModelEntry& model = hp::MODELS[model_index];
    CapabilityRun run;
    std::optional<CapabilityForm> form =
        example_form_rows(model.get_pack(), model_document(model_index), model.model_id, key);
    // With no example form for this key, has_form stays false and record notes the key as not in
    // the model's data.
    if (!form) return run;
    run.has_form = true;
    auto [view, request] = answer_request(model, *form);
    run.solved = view.solved;
    run.explained = view.explanation.has_value();
    run.outcome = std::move(view.outcome);
    run.message = std::move(view.message);
    // Figures are drawn only for solved answers.
    if (run.solved) run.figures = figures_request(model.get_pack, request, false, 1.0f);
    return run;
  };
  return sources;
}

std::size_t selftest_thread_count(std::optional<std::size_t> usable) {
  // An unknown processor count falls back to two threads; otherwise the count is clamped to 1 to
  // 8, so 16 usable processors give 8.
  if (!usable) return 2;
  return std::clamp<std::size_t>(*usable, 1, 8);
}

std::optional<std::size_t> usable_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // Counts the processors in the calling thread's affinity mask, which can be fewer than the
  // machine has; a failed call or an empty set gives no count.
  if (sched_getaffinity(0, sizeof set, &set) != 0) return std::nullopt;
  const int count = CPU_COUNT(&set);
  if (count <= 0) return std::nullopt;
  return static_cast<std::size_t>(count);
}

std::optional<std::vector<SelftestModelRow>> collect_models(const SelftestSources& sources, std::size_t threads,
                                                            bool verbose) {
  SelftestShared shared;
  shared.verbose = verbose;
  std::mutex done_mutex;
  std::condition_variable done;
  std::size_t running = 0;
  bool all_started = true;
  for (std::size_t i = 0; i < threads; ++i) {
    {
      std::lock_guard<std::mutex> lock(done_mutex);
      // Counted before the thread starts, so the wait below cannot see zero while a started worker
      // is still running.
      ++running;
    }
    const bool started = start_detached([&] {
      run_guarded([&] { selftest_worker(sources, shared); });
      // Notified under the lock: once the waiter sees zero it may return and
      // free what the workers shared.
      std::lock_guard<std::mutex> lock(done_mutex);
      --running;
      done.notify_all();
    });
    // After a failed start no more workers are launched, but the wait below still runs, because
    // the started workers refer to shared, done_mutex and running on this stack.
    if (!started) {
      std::lock_guard<std::mutex> lock(done_mutex);
      --running;
      all_started = false;
      break;
    }
  }
  {
    std::unique_lock<std::mutex> lock(done_mutex);
    // With zero threads nothing starts, and the wait returns at once with no rows.
    done.wait(lock, [&] { return running == 0; });
  }
  // Rows from a partial run are discarded rather than reported.
  if (!all_started) return std::nullopt;
  std::vector<SelftestModelRow> rows = std::move(shared.rows);
  // Workers finish in any order; sorting by model_index restores the order of model_ids.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const SelftestModelRow& a, const SelftestModelRow& b) { return a.model_index < b.model_index; });
  return rows;
}

int run_selftest(const std::function<void(const std::function<void(const TextMeasurer&)>&)>& with_fonts) {
  const Clock::time_point start = Clock::now();
  SelftestSources sources = default_selftest_sources();
  SelftestResults results;
  results.title = window_title();
  results.model_ids = sources.model_ids;
  // The header is printed and flushed before the long collection step.
  std::fputs(selftest_header(results).c_str(), stdout);
  std::fflush(stdout);

  // Any value, even an empty one, turns verbose output on.
  const bool verbose = std::getenv("MORVANE_SELFTEST_VERBOSE") != nullptr;
  results.threads = selftest_thread_count(usable_processors());
  std::optional<std::vector<SelftestModelRow>> rows = collect_models(sources, results.threads, verbose);
  // Exit status is 1 with no report when the worker threads could not all start.
  if (!rows) {
    std::fputs("the self-test could not start its worker threads\n", stderr);
    return 1;
  }
  results.rows = std::move(*rows);

  // checked_capabilities works from the catalog and the model documents, not from the collected
  // rows.
  const std::vector<CheckedCapability> caps = checked_capabilities(sources, model_document);
  // The window's own road: the question through the ask bridge of the
  // registered model, judged by the reading it gives.
  results.ask = ask_bridge_check(caps, [](std::string_view, std::string_view question) { return ask_bridge(question); });
  // The formula check runs inside with_fonts, which supplies the text measurer; results.math is
  // written from the callback.
  with_fonts([&](const TextMeasurer& fonts) { results.math = math_check(caps, fonts); });

  results.seconds = ms_since(start) / 1000.0;
  const SelftestReport report = selftest_report(results);
  std::fputs(report.text.c_str(), stdout);
  std::fflush(stdout);
  // Exit status is 0 only on a PASS verdict.
  return report.pass ? 0 : 1;
}

}  // namespace desktop
