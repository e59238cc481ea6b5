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
// median per question (over all reads) and the worst question's median, in ms.
void BM_AskWorkedQuestions(benchmark::State& state) {
  const auto questions = worked_questions();
  qo::read_question(ask_pack(), questions[0]);  // the index is built outside the loop
  std::vector<std::vector<double>> ms(questions.size());
  for (auto _ : state) {
    for (std::size_t i = 0; i < questions.size(); ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(qo::read_question(ask_pack(), questions[i]));
      ms[i].push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
  }
  std::vector<double> per_question;
  for (auto& m : ms) {
    std::sort(m.begin(), m.end());
    per_question.push_back(m[m.size() / 2]);
  }
  std::sort(per_question.begin(), per_question.end());
  state.counters["median_ms"] = per_question[per_question.size() / 2];
  state.counters["worst_ms"] = per_question.back();
}
BENCHMARK(BM_AskWorkedQuestions)->Unit(benchmark::kMillisecond);

// Questions in users' own words (10 to 40 words); counters give the median
// and the 95th percentile over all reads, in ms.
void BM_AskOwnWords(benchmark::State& state) {
  const std::vector<std::string> questions = {
      "What is the A-a gradient at FiO2 0.21, 760 mmHg, PaCO2 40 and PaO2 90?",
      "What is the alveolar-arterial gradient with FiO2 = 0.21, Patm = 760 mmHg, PH2O = 47 mmHg, PaCO2 = 40 mmHg, "
      "PaO2 = 90 mmHg and RQ = 0.8?",
      "What is the alveolar oxygen pressure with FiO2 0.21, barometric pressure 101.3 kPa, water vapour pressure 47 "
      "mmHg, PaCO2 40 mmHg and RQ 0.8?",
      "Calculate the body mass index for weight = 70 kg and height = 175 cm",
      "What is the body surface area for weight 70 kg and height 175 cm?",
      "What is the creatinine clearance with urine creatinine 100 mg/dL, urine flow 1 mL/min and plasma creatinine 1 "
      "mg/dL?",
      "What is the cardiac output with heart rate 70 /min and stroke volume 70 mL?",
      "Find the mean arterial pressure for SBP = 120 mmHg and DBP = 80 mmHg",
      "What is the Nernst potential for potassium with 5 mM outside and 140 mM inside at 37 degC?",
      "What is the plasma osmolality with sodium 140 mmol/L, glucose 5 mmol/L and urea 5 mmol/L?",
      "What is the basal metabolic rate of a 30 year old man weighing 70 kg and 175 cm tall?",
      "Filtration fraction with GFR 125 mL/min and RPF 625 mL/min",
  };
  qo::read_question(ask_pack(), questions[0]);
  std::vector<double> ms;
  for (auto _ : state) {
    for (const std::string& q : questions) {
      const auto t0 = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(qo::read_question(ask_pack(), q));
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
  }
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["p95_ms"] = ms[(ms.size() * 95) / 100];
}
BENCHMARK(BM_AskOwnWords)->Unit(benchmark::kMillisecond);

// A question of 2000 characters built to be hard: all numbers, units, list
// brackets, and one long word repeated.
void BM_AskHostileQuestion(benchmark::State& state) {
  // Each text is 2000 characters and stays under the 400-token limit.
  auto fill = [](std::string_view piece) {
    std::string q;
    while (q.size() < 2000) q += piece;
    q.resize(2000);
    return q;
  };
  const std::string questions[] = {
      fill("pressure 47.5 mmHg/min [1, 2, 3] "),  // words, numbers, units, lists
      fill("123456789, "),                          // one run of numbers
      fill("pressure-oxygen-saturation "),          // one long word repeated
      fill("arterial pressure of 47.5 mmHg, "),     // quantities with their words
  };
  qo::read_question(ask_pack(), "warm");
  for (auto _ : state)
    for (const std::string& q : questions) benchmark::DoNotOptimize(qo::read_question(ask_pack(), q));
}
BENCHMARK(BM_AskHostileQuestion)->Unit(benchmark::kMillisecond);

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

namespace {

// One search per typical query (the search box runs one per keystroke);
// counters give the median and the worst query's median, in ms.
void BM_AskSearch(benchmark::State& state) {
  const std::vector<std::string> queries = {"energy", "nern", "creatinin clerance", "hp bmi", "body mass index",
                                            "oxgen content", "cardiac outp", "pre", "alveolar gas equation",
                                            "heart-rate corrected qt"};
  qo::search_capability_index(ask_pack(), "energy", 1);
  std::vector<std::vector<double>> ms(queries.size());
  for (auto _ : state)
    for (std::size_t i = 0; i < queries.size(); ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(qo::search_capability_index(ask_pack(), queries[i], 60));
      ms[i].push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
  std::vector<double> per_query;
  for (auto& m : ms) {
    std::sort(m.begin(), m.end());
    per_query.push_back(m[m.size() / 2]);
  }
  std::sort(per_query.begin(), per_query.end());
  state.counters["median_ms"] = per_query[per_query.size() / 2];
  state.counters["worst_ms"] = per_query.back();
}
BENCHMARK(BM_AskSearch)->Unit(benchmark::kMillisecond);

}  // namespace
