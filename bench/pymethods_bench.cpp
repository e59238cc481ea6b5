/*
 * Times Python method calls dispatched by name through py_call_method: dict get and items on a
 * six-entry dict, str upper and whitespace split, and str count with a needle that almost matches
 * everywhere. Receivers and argument vectors are built before each timed loop, so only the
 * dispatch and the method are measured; the count case also reports its size so the library can
 * fit time against text length.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "qo/runtime/pymethods.h"

namespace {

using qo::PyValue;

// The procedures' own calls: dict get and items on an inputs-sized dict.
PyValue small_dict() {
  std::vector<qo::PyPair> pairs;
  for (const char* k : {"PaO2", "FiO2", "Patm", "PH2O", "RQ", "PaCO2"})
    pairs.emplace_back(qo::py_new_str(k), qo::py_float(1.5));
  return qo::py_new_dict(std::move(pairs));
}

void BM_DictGetLastKey(benchmark::State& state) {
  PyValue d = small_dict();
  // PaCO2 is the last key inserted, and None is passed as get's default argument.
  std::vector<PyValue> args = {qo::py_new_str("PaCO2"), qo::py_none()};
  for (auto _ : state) benchmark::DoNotOptimize(qo::py_call_method(d, "get", args));
}
BENCHMARK(BM_DictGetLastKey);

void BM_DictItems(benchmark::State& state) {
  PyValue d = small_dict();
  for (auto _ : state) benchmark::DoNotOptimize(qo::py_call_method(d, "items", {}));
}
BENCHMARK(BM_DictItems);

void BM_StrUpper(benchmark::State& state) {
  // The text holds non-ASCII characters (an en dash and ß), so upper cannot stay on an ASCII-only
  // path.
  PyValue s = qo::py_new_str("alveolar–arterial oxygen gradient straße");
  for (auto _ : state) benchmark::DoNotOptimize(qo::py_call_method(s, "upper", {}));
}
BENCHMARK(BM_StrUpper);

void BM_StrSplitWhitespace(benchmark::State& state) {
  PyValue s = qo::py_new_str("  tidal volume 500 mL  at rate 12 per minute ");
  for (auto _ : state) benchmark::DoNotOptimize(qo::py_call_method(s, "split", {}));
}
BENCHMARK(BM_StrSplitWhitespace);

// A long needle of repeated characters that almost matches everywhere: the
// search must stay linear in the text.
void BM_StrCountAdversarialNeedle(benchmark::State& state) {
  auto n = static_cast<std::size_t>(state.range(0));
  PyValue text = qo::py_new_str(std::string(n, 'a'));
  // For n = 1024 the needle is 512 'a's then a 'b', which never occurs in the text: count returns
  // 0, yet a naive search would compare about 512 characters at each start.
  std::vector<PyValue> args = {qo::py_new_str(std::string(n / 2, 'a') + "b")};
  for (auto _ : state) benchmark::DoNotOptimize(qo::py_call_method(text, "count", args));
  state.SetComplexityN(static_cast<std::int64_t>(n));
}
// Sizes from 1024 to 262144 by factors of 4; Complexity() fits the timings against the N given by
// SetComplexityN.
BENCHMARK(BM_StrCountAdversarialNeedle)->RangeMultiplier(4)->Range(1 << 10, 1 << 18)->Complexity();

}  // namespace
