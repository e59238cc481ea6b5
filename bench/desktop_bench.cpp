// The desktop's road from a form to an answer with its figures, as a worker
// runs it, and one figure rendered at the window's scale.
#include <benchmark/benchmark.h>

#include <string>

#include "desktop/figures_bridge.h"
#include "desktop/render.h"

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

// A line chart of the usual size: frame, ticks with labels, one curve.
std::string line_chart() {
  std::string svg =
      R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 520 340" width="520" height="340">)"
      R"(<style>.qop-axis{stroke:#85828f;stroke-width:1}.qop-line{fill:none;stroke:#e0306f;stroke-width:2})"
      R"(text{font-family:sans-serif;font-size:11px;fill:#7f7c8a}</style>)"
      R"(<rect x="50" y="20" width="450" height="280" fill="none" class="qop-axis"/>)";
  for (int i = 0; i <= 10; ++i) {
    const std::string x = std::to_string(50 + 45 * i);
    svg += "<line class=\"qop-axis\" x1=\"" + x + "\" y1=\"300\" x2=\"" + x + "\" y2=\"305\"/>";
    svg += "<text x=\"" + x + "\" y=\"318\">" + std::to_string(10 * i) + "</text>";
  }
  svg += R"(<polyline class="qop-line" points=")";
  for (int i = 0; i <= 200; ++i)
    svg += std::to_string(50 + i * 9 / 4) + "," + std::to_string(300 - (i * i) / 160) + " ";
  svg += R"("/><text x="260" y="12">Alveolar PO2 against inspired O2 fraction</text></svg>)";
  return svg;
}

void BM_RenderFigureAtScale2(benchmark::State& state) {
  const std::string svg = line_chart();
  for (auto _ : state) benchmark::DoNotOptimize(desktop::render_svg(svg, false, 2.0f));
}
BENCHMARK(BM_RenderFigureAtScale2)->Unit(benchmark::kMillisecond);

}  // namespace
