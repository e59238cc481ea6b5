// Figure rendering: one figure of a worked example drawn at the window's
// scale, in both themes, on a thread that has drawn before and on a fresh
// thread (a compute worker's first figure), and the text passes alone.
#include <benchmark/benchmark.h>

#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../desktop/tests/worked_example.h"
#include "desktop/render.h"
#include "hp/lib.h"
#include "qo/figures/figures.h"

namespace {

double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The first figure of the alveolar gas equation's worked example.
const std::string& worked_figure() {
  static const std::string svg = [] {
    std::vector<qo::FigureRecord> figures = desktop::testing::alveolar_example_figures();
    std::string first = figures.empty() ? std::string() : figures.front().svg;
    qo::drop_figures(figures);
    return first;
  }();
  return svg;
}

void render(benchmark::State& state, bool dark) {
  const std::string& svg = worked_figure();
  if (svg.empty()) {
    state.SkipWithError("the worked example drew no figure");
    return;
  }
  desktop::render_svg(svg, dark, 2.0f);  // the font set and this thread's font map
  for (auto _ : state) benchmark::DoNotOptimize(desktop::render_svg(svg, dark, 2.0f));
}

void BM_RenderFigureAtScale2(benchmark::State& state) { render(state, false); }
BENCHMARK(BM_RenderFigureAtScale2)->Unit(benchmark::kMillisecond);

void BM_RenderFigureAtScale2Dark(benchmark::State& state) { render(state, true); }
BENCHMARK(BM_RenderFigureAtScale2Dark)->Unit(benchmark::kMillisecond);

// A new thread each time, drawing two figures: its font map is set up by its
// first figure.
void BM_RenderFigureOnAFreshThread(benchmark::State& state) {
  const std::string& svg = worked_figure();
  if (svg.empty()) {
    state.SkipWithError("the worked example drew no figure");
    return;
  }
  desktop::render_svg(svg, false, 2.0f);
  double first_ms = 0, second_ms = 0;
  for (auto _ : state) {
    std::thread worker([&] {
      double t0 = thread_cpu_ms();
      benchmark::DoNotOptimize(desktop::render_svg(svg, false, 2.0f));
      double t1 = thread_cpu_ms();
      benchmark::DoNotOptimize(desktop::render_svg(svg, false, 2.0f));
      first_ms += t1 - t0;
      second_ms += thread_cpu_ms() - t1;
    });
    worker.join();
  }
  // The worker's own processor time for its first and its second figure.
  state.counters["first_cpu_ms"] = first_ms / static_cast<double>(state.iterations());
  state.counters["second_cpu_ms"] = second_ms / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RenderFigureOnAFreshThread)->Unit(benchmark::kMillisecond);

void BM_RewriteFigureNumbers(benchmark::State& state) {
  const std::string& svg = worked_figure();
  for (auto _ : state) benchmark::DoNotOptimize(desktop::rewrite_svg_numbers(svg));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * svg.size()));
}
BENCHMARK(BM_RewriteFigureNumbers);

}  // namespace
