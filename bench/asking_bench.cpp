// One ask from the window on the UI thread: the question read, its
// capability's page built and the values read moved into the form (the
// computation itself runs on a worker and is not started here). Reports the
// 95th percentile in microseconds as a counter.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "desktop/app_state.h"
#include "desktop/asking.h"
#include "hp/lib.h"

namespace {

using Clock = std::chrono::steady_clock;

void BM_AskFromTheWindow(benchmark::State& state) {
  std::vector<std::string> questions;
  for (const auto& [key, cap] : desktop::model_document(0).caps)
    if (!cap.question.empty()) questions.push_back(cap.question);
  std::sort(questions.begin(), questions.end());
  for (const char* q : {"What is the cardiac output at a heart rate of 72 per minute?",
                        "body mass index for 80 kg and 1.8 m", "What is the capital of France?"})
    questions.emplace_back(q);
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
    const auto start = Clock::now();
    desktop::ask_question(app);
    samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    benchmark::DoNotOptimize(app.generation);
  }
  std::sort(samples.begin(), samples.end());
  state.counters["p95_us"] = samples.empty() ? 0.0 : samples[std::min(samples.size() - 1, samples.size() * 95 / 100)];
}
BENCHMARK(BM_AskFromTheWindow)->Unit(benchmark::kMicrosecond);

}  // namespace
