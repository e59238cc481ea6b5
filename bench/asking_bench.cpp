// One ask from the window on the UI thread: the question read, its
// capability's page built and the values read moved into the form (the
// computation itself runs on a worker and is not started here). Reports the
// 95th percentile in microseconds as a counter.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_support.h"
#include "desktop/app_state.h"
#include "desktop/asking.h"
#include "hp/lib.h"

namespace {

void BM_AskFromTheWindow(benchmark::State& state) {
  const std::vector<std::string> questions =
      bench::worked_questions({"What is the cardiac output at a heart rate of 72 per minute?",
                               "body mass index for 80 kg and 1.8 m", "What is the capital of France?"});
  desktop::Services services;
  services.spawn = [](std::function<void()>) { return true; };  // workers are dropped
  desktop::DesktopApp app;
  app.services = services;
  app.question = questions.front();
  desktop::ask_question(app);  // the pack, the question index and the document loaded
  std::vector<double> samples;
  std::size_t i = 0;
  for (auto _ : state) {
    app.question = questions[i++ % questions.size()];
    const auto start = bench::Clock::now();
    desktop::ask_question(app);
    samples.push_back(bench::us_since(start));
    benchmark::DoNotOptimize(app.generation);
  }
  state.counters["p95_us"] = bench::p95(samples);
}
BENCHMARK(BM_AskFromTheWindow)->Unit(benchmark::kMicrosecond);

}  // namespace
