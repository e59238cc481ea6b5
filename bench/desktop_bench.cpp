// The desktop's road from a form to an answer with its figures, as a worker
// runs it.
#include <benchmark/benchmark.h>

#include "desktop/figures_bridge.h"

namespace {

void BM_WorkedExampleAnswerAndFigures(benchmark::State& state) {
  const desktop::CapabilityForm form = *desktop::example_form_rows("hp_alveolar_gas_equation");
  std::size_t figures = 0;
  for (auto _ : state) {
    desktop::Computed message = desktop::compute_and_draw(hp::MODELS[0], form, false);
    figures = message.figures.size();
    benchmark::DoNotOptimize(message);
  }
  state.counters["figures"] = static_cast<double>(figures);
}
BENCHMARK(BM_WorkedExampleAnswerAndFigures)->Unit(benchmark::kMillisecond);

}  // namespace
