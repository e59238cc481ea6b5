/*
 * Times JSON parsing and writing on a generated document of 200 near-identical procedure entries.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "qo/runtime/json.h"

namespace {

std::string sample_document() {
  std::string s = "{\"procedures\":[";
  for (int i = 0; i < 200; ++i) {
    if (i) s += ',';
    s += "{\"key\":\"hp_cap_" + std::to_string(i) +
         "\",\"inputs\":[{\"symbol\":\"PaO2\",\"kind\":\"pressure\",\"min\":0,\"max\":1e6}],"
         "\"questions\":[\"What is the A-a gradient at 101.3 kPa?\"],\"native\":true}";
  }
  return s + "]}";
}

void BM_JsonParse(benchmark::State& state) {
  std::string doc = sample_document();
  for (auto _ : state) benchmark::DoNotOptimize(qo::parse_json(doc));
  // Throughput in document bytes per second.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_JsonParse);

void BM_JsonWrite(benchmark::State& state) {
  // Parsed once before the loop, so only to_json_text is timed.
  qo::Json j = std::get<qo::Json>(qo::parse_json(sample_document()));
  for (auto _ : state) benchmark::DoNotOptimize(qo::to_json_text(j));
}
BENCHMARK(BM_JsonWrite);

}  // namespace
