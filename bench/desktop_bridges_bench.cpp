// The window's capability search and ask bridge on the UI thread: one search
// per keystroke (a new query each time, so the cache misses), one redrawn
// frame with unchanged text (the cache hits), and one question asked.
// Each reports its 95th percentile in microseconds as a counter.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_support.h"
#include "desktop/ask_bridge.h"
#include "desktop/data.h"
#include "desktop/search.h"
#include "hp/lib.h"

namespace {

using bench::Clock;

// The texts of a search box while a user types these words.
std::vector<std::string> keystrokes() {
  std::vector<std::string> texts;
  for (const std::string word : {"cardiac output", "alveolar gas", "kidney clearance", "nernst potential",
                                 "body mass index", "oxygen saturation", "energy expenditure"})
    for (std::size_t n = 1; n <= word.size(); ++n) texts.push_back(word.substr(0, n));
  return texts;
}

void BM_SearchKeystroke(benchmark::State& state) {
  hp::MODELS[0].get_pack();
  desktop::rank_capabilities("energy", 1);  // the question index, as the warm-up thread builds it
  desktop::load_catalog_index();
  const std::vector<std::string> texts = keystrokes();
  const desktop::CapabilityRanking rank = desktop::rank_capabilities;
  desktop::SearchCache cache;
  std::vector<double> samples;
  std::size_t i = 0;
  for (auto _ : state) {
    const std::string& text = texts[i++ % texts.size()];
    const auto start = Clock::now();
    auto hits = desktop::search_capabilities(text, 60, cache, rank);
    samples.push_back(bench::us_since(start));
    benchmark::DoNotOptimize(hits);
  }
  state.counters["p95_us"] = bench::p95(samples);
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMicrosecond);

void BM_SearchFrameUnchanged(benchmark::State& state) {
  desktop::search_capabilities("cardiac output", 60);
  std::vector<double> samples;
  for (auto _ : state) {
    const auto start = Clock::now();
    auto hits = desktop::search_capabilities("cardiac output", 60);
    samples.push_back(bench::us_since(start));
    benchmark::DoNotOptimize(hits);
  }
  state.counters["p95_us"] = bench::p95(samples);
}
BENCHMARK(BM_SearchFrameUnchanged)->Unit(benchmark::kMicrosecond);

// Every worked question of the model, then a few in users' own words and
// one that reads as nothing.
void BM_AskQuestion(benchmark::State& state) {
  const std::vector<std::string> questions = bench::worked_questions(
      {"What is the cardiac output at a heart rate of 72 per minute and a stroke volume of 80 mL?",
       "body mass index for 80 kg and 1.8 m", "Nernst potential of potassium", "What is the capital of France?"});
  desktop::ask_bridge(questions.front());
  std::vector<double> samples;
  std::size_t i = 0;
  for (auto _ : state) {
    const std::string& q = questions[i++ % questions.size()];
    const auto start = Clock::now();
    desktop::AskOutcome out = desktop::ask_bridge(q);
    samples.push_back(bench::us_since(start));
    benchmark::DoNotOptimize(out);
  }
  state.counters["p95_us"] = bench::p95(samples);
}
BENCHMARK(BM_AskQuestion)->Unit(benchmark::kMicrosecond);

}  // namespace
