// What the desktop's benchmarks share: the questions they ask, the timing of
// single calls with their 95th percentile, and a measurer that needs no font.
#pragma once

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <string>
#include <vector>

#include "../desktop/tests/fake_measurer.h"
#include "desktop/data.h"

namespace bench {

// Every worked question of the model document, sorted, then `extra`.
inline std::vector<std::string> worked_questions(std::initializer_list<const char*> extra) {
  std::vector<std::string> questions;
  for (const auto& [key, cap] : desktop::model_document(0).caps)
    if (!cap.question.empty()) questions.push_back(cap.question);
  std::sort(questions.begin(), questions.end());
  questions.insert(questions.end(), extra.begin(), extra.end());
  return questions;
}

using Clock = std::chrono::steady_clock;

// Microseconds since `start`.
inline double us_since(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// The 95th percentile of the samples (sorted in place); 0 without samples.
inline double p95(std::vector<double>& samples) {
  if (samples.empty()) return 0.0;
  std::sort(samples.begin(), samples.end());
  return samples[std::min(samples.size() - 1, samples.size() * 95 / 100)];
}

// Every character 0.55 of the size wide, the baseline 0.76 of it below the
// top: near the program's face, so that only the typesetter's work is timed.
inline desktop::testing::FixedAdvanceMeasurer fixed_fonts() { return {0.55f, 0.76f}; }

}  // namespace bench
