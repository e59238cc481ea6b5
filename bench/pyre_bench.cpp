/*
 * Times the qo regular-expression layer: re_prepare on a cache hit and on a fresh compile,
 * fullmatch on one piece of text, split and sub over generated number lists, and a pattern that
 * runs into the match limit. Patterns are prepared before each timed loop. The one exception is
 * the compile case, which clears the cache with regex_cache_destroy on every iteration so that
 * each re_prepare compiles again.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "qo/runtime/pyre.h"

namespace {

const char* const kEdgeDash =
    "\\s*([^\\s\\-–]+)\\s*[-–]\\s*([^\\s\\-–]+)(?:\\s+([-+−]?[\\d.]+(?:[eE][-+]?\\d+)?))?\\s*";

// A cache hit: what every call after the first costs.
void BM_RePrepareCached(benchmark::State& state) {
  (void)qo::re_prepare(kEdgeDash);
  // The untimed call just above fills the cache; without it the first iteration would include a
  // compile.
  for (auto _ : state) benchmark::DoNotOptimize(qo::re_prepare(kEdgeDash));
}
BENCHMARK(BM_RePrepareCached);

// A first compile: translation and the four programs.
void BM_ReCompileFourPrograms(benchmark::State& state) {
  for (auto _ : state) {
    // Clearing inside the loop means each timing also includes the cost of destroying the cache.
    qo::regex_cache_destroy();
    benchmark::DoNotOptimize(qo::re_prepare(kEdgeDash));
  }
}
BENCHMARK(BM_ReCompileFourPrograms);

void BM_ReFullmatchEdge(benchmark::State& state) {
  qo::PatternRef p = qo::re_prepare(kEdgeDash).value();
  qo::PyValue piece = qo::py_new_str(" alveolus – capillary 2.5e-3 ");
  for (auto _ : state) benchmark::DoNotOptimize(qo::re_call(p, "fullmatch", piece, 0));
}
BENCHMARK(BM_ReFullmatchEdge);

std::string list_text(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    // Separators alternate, e.g. n = 4 gives "0.25, 7.25;14.25, 21.25", so the split pattern sees
    // both ';' and ',' with and without following spaces.
    if (i) s += i % 2 ? ", " : ";";
    s += std::to_string(i * 7) + ".25";
  }
  return s;
}

void BM_ReSplitList(benchmark::State& state) {
  qo::PatternRef p = qo::re_prepare("[;,]\\s*").value();
  std::string text = list_text(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(qo::re_split(p, text, 0));
  // Each iteration counts the whole text, so the bytes-per-second rate can be compared between the
  // 8 and 512 item lists.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReSplitList)->Arg(8)->Arg(512);

void BM_ReSubTemplate(benchmark::State& state) {
  qo::PatternRef p = qo::re_prepare("(\\d+)\\.(\\d+)").value();
  // Swaps the two captured groups around a comma, e.g. "7.25" becomes "25,7".
  qo::PyValue repl = qo::py_new_str("\\2,\\g<1>");
  qo::PyValue text = qo::py_new_str(list_text(static_cast<int>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(qo::re_sub(p, repl, text));
}
BENCHMARK(BM_ReSubTemplate)->Arg(8)->Arg(512);

// The cost of hitting the match limit on one start position.
void BM_ReMatchLimitHit(benchmark::State& state) {
  qo::PatternRef p = qo::re_prepare("(a|aa)+$").value();
  // Forty 'a's before a '!' that $ cannot pass, so the alternation has a very large number of ways
  // to split the run and the engine stops at its match limit.
  qo::PyValue text = qo::py_new_str(std::string(40, 'a') + "!");
  for (auto _ : state) benchmark::DoNotOptimize(qo::re_call(p, "match", text, 0));
}
BENCHMARK(BM_ReMatchLimitHit)->Unit(benchmark::kMillisecond);

}  // namespace
