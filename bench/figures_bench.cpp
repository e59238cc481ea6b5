// The figures of the model's worked examples: build_figures per example (with
// the answer already computed, as the desktop passes it), all of them in one
// pass, and single sweep figures with their number of runs.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "hp/data.h"
#include "hp/lib.h"
#include "qo/figures/axes.h"
#include "qo/figures/charts.h"
#include "qo/figures/figures.h"
#include "qo/runtime/json.h"
#include "qo/runtime/py.h"

namespace {

// One worked example: a procedure key and its inputs as "value unit" texts, in the procedure's
// declared input order.
struct Example {
  std::string key;
  qo::RequestInputs inputs;
};

// The worked examples in declared input order, as "value unit" texts.
std::vector<Example> figure_examples() {
  std::vector<Example> out;
  const qo::Pack& pack = hp::model_pack();
  auto doc = qo::parse_json(hp::model_document_text());
  // If the document does not parse or has no "caps", the list comes back empty and no figure
  // benchmarks get registered below.
  if (!std::holds_alternative<qo::Json>(doc)) return out;
  const qo::Json* caps = std::get<qo::Json>(doc).get("caps");
  if (caps == nullptr) return out;
  // Walks the pack's procedures rather than the document's caps, so examples follow pack order. A
  // procedure with no document example still produces an Example with no inputs.
  for (const auto& proc : pack.procedures) {
    const qo::Json* cap = caps->get(proc.key);
    const qo::Json* example = cap ? cap->get("example") : nullptr;
    Example ex{proc.key, {}};
    for (const auto& in : proc.inputs) {
      const qo::Json* v = example ? example->get(in.symbol) : nullptr;
      // Only two-element [value, unit] arrays are used; any input shaped differently is left out
      // without notice.
      if (!v || !v->is_array() || v->items().size() != 2) continue;
      std::string text = v->items()[0].as_string();
      // For example, ["760", "mmHg"] becomes "760 mmHg", while ["0.21", ""] stays "0.21" with no
      // trailing space.
      if (!v->items()[1].as_string().empty()) text += " " + v->items()[1].as_string();
      ex.inputs.emplace_back(in.symbol, qo::InputValue::text(std::move(text)));
    }
    out.push_back(std::move(ex));
  }
  return out;
}

// Computes the base answer once and records the work steps it took as the difference of the step
// counter before and after. It then hands the answer and its step count to build_figures_with as a
// CachedAnswer, and returns the number of figures.
std::size_t figures_of(const Example& ex, std::uint64_t* runs) {
  const qo::Pack& pack = hp::model_pack();
  const std::uint64_t s0 = qo::work_limit_steps();
  qo::Answer answer = qo::compute_capability(pack, ex.key, ex.inputs);
  const std::uint64_t steps = qo::work_limit_steps() - s0;
  qo::figures::FigureHooks hooks;
  // Wraps compute_capability so that each computation the figure builder requests through the
  // hooks adds one to the caller's run count.
  hooks.compute = [runs](const qo::Pack& p, std::string_view k, const qo::RequestInputs& in,
                         const std::optional<std::string>& t) {
    ++*runs;
    return qo::compute_capability(p, k, in, t);
  };
  auto figures = qo::figures::build_figures_with(hooks, pack, ex.key, ex.inputs, std::nullopt, std::nullopt,
                                                 std::nullopt, qo::CachedAnswer{std::move(answer), steps});
  return figures.size();
}

void BM_FiguresOfWorkedExample(benchmark::State& state, const Example& ex) {
  // runs accumulates over all iterations; kAvgIterations divides it by the iteration count, so the
  // counter reads as runs per iteration.
  std::uint64_t runs = 0;
  std::size_t figures = 0;
  for (auto _ : state) figures = figures_of(ex, &runs);
  state.counters["figures"] = static_cast<double>(figures);
  state.counters["runs"] = benchmark::Counter(static_cast<double>(runs), benchmark::Counter::kAvgIterations);
}

void BM_FiguresOfAllWorkedExamples(benchmark::State& state, const std::vector<Example>& all) {
  std::uint64_t runs = 0;
  for (auto _ : state)
    for (const Example& ex : all) benchmark::DoNotOptimize(figures_of(ex, &runs));
  state.counters["examples"] = static_cast<double>(all.size());
  state.counters["runs"] = benchmark::Counter(static_cast<double>(runs), benchmark::Counter::kAvgIterations);
}

// One first sweep over the most telling axis, after planning and probing.
void BM_SweepFigure(benchmark::State& state, const Example& ex) {
  const qo::Pack& pack = hp::model_pack();
  std::uint64_t runs = 0;
  bool drawn = false;
  for (auto _ : state) {
    // The sampler, base answer, plan and axis probing are rebuilt each iteration outside the
    // timer, so only sweep_chart is timed.
    state.PauseTiming();
    qo::figures::Sampler sampler(pack, ex.key, std::nullopt, 400, std::nullopt, {});
    auto base = sampler.sample_answer(ex.inputs);
    auto plan = qo::figures::build_plan(pack, ex.key, *base, ex.inputs);
    auto axes = qo::figures::probe_axes(*plan, qo::figures::collect_axes(*plan, sampler), sampler);
    // Captured so that runs counts only the samples taken by the sweep, not those taken while
    // planning and probing.
    const std::uint64_t before = sampler.count;
    const std::uint64_t n = qo::figures::first_sweep_points(sampler.samples_left());
    state.ResumeTiming();
    if (!axes.empty()) drawn = qo::figures::sweep_chart(*plan, sampler, axes[0], n).has_value();
    runs += sampler.count - before;
  }
  // drawn reflects only the last iteration, so the error is set when that iteration drew no sweep.
  if (!drawn) state.SkipWithError("no sweep figure");
  state.counters["runs"] = benchmark::Counter(static_cast<double>(runs), benchmark::Counter::kAvgIterations);
}

// Registration runs during static initialisation. all is a function-local static, so it lives for
// the whole process.
const bool registered = [] {
  static const std::vector<Example> all = figure_examples();
  for (const Example& ex : all)
    benchmark::RegisterBenchmark(("BM_FiguresOfWorkedExample/" + ex.key).c_str(), BM_FiguresOfWorkedExample, ex)
        ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_FiguresOfAllWorkedExamples", BM_FiguresOfAllWorkedExamples, all)
      ->Unit(benchmark::kMillisecond);
  // Only these four capabilities get a single-sweep benchmark.
  for (const Example& ex : all)
    if (ex.key == "hp_bmi" || ex.key == "hp_nernst_potential" || ex.key == "hp_vessels_series_parallel" ||
        ex.key == "hp_laplace_wall_tension")
      benchmark::RegisterBenchmark(("BM_SweepFigure/" + ex.key).c_str(), BM_SweepFigure, ex)
          ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
