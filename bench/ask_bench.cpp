#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <variant>
#include <vector>

#include "hp/lib.h"
#include "qo/ask/ask.h"
#include "qo/ask/index.h"

namespace {

const qo::Pack& ask_pack() { return hp::MODELS[0].get_pack(); }

std::vector<std::string> worked_questions() {
  std::vector<std::string> out;
  const auto doc = std::get<qo::Json>(qo::parse_json(hp::MODELS[0].document));
  for (const auto& [key, cap] : doc.get("caps")->members()) out.push_back(cap.get("question")->as_string());
  return out;
}

void BM_AskBuildQuestionIndex(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(qo::ask::build_question_index(ask_pack()));
}
BENCHMARK(BM_AskBuildQuestionIndex)->Unit(benchmark::kMillisecond);

// Reads every worked question once per iteration; the counters give the
// median and the worst single question of the last iteration, in ms.
void BM_AskWorkedQuestions(benchmark::State& state) {
  const auto questions = worked_questions();
  qo::read_question(ask_pack(), questions[0]);  // the index is built outside the loop
  std::vector<double> ms(questions.size());
  for (auto _ : state) {
    for (std::size_t i = 0; i < questions.size(); ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(qo::read_question(ask_pack(), questions[i]));
      ms[i] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
  }
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["worst_ms"] = ms.back();
}
BENCHMARK(BM_AskWorkedQuestions)->Unit(benchmark::kMillisecond);

// A question of 2000 characters: words, numbers with units and lists.
void BM_AskLongQuestion(benchmark::State& state) {
  std::string q;
  while (q.size() < 2000) q += "arterial pressure 47 mmHg/min [1, 2] (3, 4) flow ";
  q.resize(2000);
  qo::read_question(ask_pack(), "warm");
  for (auto _ : state) benchmark::DoNotOptimize(qo::read_question(ask_pack(), q));
}
BENCHMARK(BM_AskLongQuestion)->Unit(benchmark::kMillisecond);

}  // namespace
