// format(): the ".12g" rounding that every procedure result goes through, its
// read-back, float repr, and a few other presentations.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "qo/runtime/floattext.h"
#include "qo/runtime/py.h"
#include "qo/runtime/pyfmt.h"

namespace {

// 1024 floats over 21 decades, the same as the python3 comparison uses:
// (1 + i * 0.618033988749895) * 10 ** (i % 21 - 10).
std::vector<qo::PyValue> result_values() {
  std::vector<qo::PyValue> xs;
  for (int i = 0; i < 1024; ++i)
    xs.push_back(qo::py_float((1.0 + i * 0.618033988749895) * std::pow(10.0, i % 21 - 10)));
  return xs;
}

void run_format(benchmark::State& state, const char* spec) {
  const auto xs = result_values();
  std::size_t i = 0;
  for (auto _ : state) {
    auto r = qo::py_format(xs[i], spec);
    benchmark::DoNotOptimize(r);
    i = (i + 1) & 1023;
  }
}

void BM_PyFormat12g(benchmark::State& state) { run_format(state, ".12g"); }
BENCHMARK(BM_PyFormat12g);

// format(x, ".12g") and float() of the text: a procedure result rounded to
// 12 digits.
void BM_PyFormat12gReadBack(benchmark::State& state) {
  const auto xs = result_values();
  std::size_t i = 0;
  for (auto _ : state) {
    auto r = qo::py_format(xs[i], ".12g");
    auto back = qo::parse_decimal(r.value());
    benchmark::DoNotOptimize(back);
    i = (i + 1) & 1023;
  }
}
BENCHMARK(BM_PyFormat12gReadBack);

// format(x, "") is the float's repr.
void BM_PyFormatRepr(benchmark::State& state) { run_format(state, ""); }
BENCHMARK(BM_PyFormatRepr);

void BM_PyFormatFixed2(benchmark::State& state) { run_format(state, ".2f"); }
BENCHMARK(BM_PyFormatFixed2);

void BM_PyFormatPadded(benchmark::State& state) { run_format(state, ">14.3e"); }
BENCHMARK(BM_PyFormatPadded);

void BM_PyFormatIntGrouped(benchmark::State& state) {
  std::vector<qo::PyValue> ns;
  for (std::int64_t i = 0; i < 1024; ++i) ns.push_back(qo::py_int(i * 982451653 - 500000000000));
  std::size_t i = 0;
  for (auto _ : state) {
    auto r = qo::py_format(ns[i], ",");
    benchmark::DoNotOptimize(r);
    i = (i + 1) & 1023;
  }
}
BENCHMARK(BM_PyFormatIntGrouped);

}  // namespace
