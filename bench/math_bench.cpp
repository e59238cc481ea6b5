// Laying out the model document's mathematics: every equation at the
// equation size and every condition at the condition size, as the capability
// pages and the self-test do. Text is measured by a fixed-advance measurer so
// that only the typesetter's own work is timed.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "desktop/data.h"
#include "desktop/math_layout.h"
#include "hp/data.h"
#include "hp/lib.h"

namespace {

void BM_LayoutEveryDocumentFormula(benchmark::State& state) {
  const desktop::ModelDocument& doc = desktop::model_document(0);
  const auto fonts = bench::fixed_fonts();
  const desktop::MathContext ctx{fonts, desktop::Colour{}, desktop::Colour{}};
  std::size_t items = 0;
  for (auto _ : state) {
    for (const auto& [key, cap] : doc.caps) {
      if (cap.math) items += desktop::layout_math(ctx, *cap.math, {21.0f, 21.0f, true}).items.size();
      for (const auto& tree : cap.cond_math) {
        if (tree) items += desktop::layout_math(ctx, *tree, {15.5f, 15.5f, false}).items.size();
      }
    }
  }
  benchmark::DoNotOptimize(items);
}
BENCHMARK(BM_LayoutEveryDocumentFormula)->Unit(benchmark::kMillisecond);

void BM_TypesetCheckEveryDocumentFormula(benchmark::State& state) {
  const desktop::ModelDocument& doc = desktop::model_document(0);
  const auto fonts = bench::fixed_fonts();
  std::size_t ok = 0;
  for (auto _ : state) {
    for (const auto& [key, cap] : doc.caps) {
      if (cap.math) ok += desktop::typeset_check(fonts, *cap.math, 21.0f).index() == 0;
      for (const auto& tree : cap.cond_math) {
        if (tree) ok += desktop::typeset_check(fonts, *tree, 15.5f).index() == 0;
      }
    }
  }
  benchmark::DoNotOptimize(ok);
}
BENCHMARK(BM_TypesetCheckEveryDocumentFormula)->Unit(benchmark::kMillisecond);

// Reading the embedded model document and catalog index, which happens once
// per process.
void BM_ReadModelDocument(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(desktop::read_model_document(hp::MODELS[0].document));
}
BENCHMARK(BM_ReadModelDocument)->Unit(benchmark::kMillisecond);

void BM_ReadCatalogIndex(benchmark::State& state) {
  const std::vector<std::string_view> ids = {"human_physiology"};
  for (auto _ : state) benchmark::DoNotOptimize(desktop::read_catalog_index(hp::catalog_index_text(), ids));
}
BENCHMARK(BM_ReadCatalogIndex)->Unit(benchmark::kMillisecond);

void BM_ExampleFormRows(benchmark::State& state) {
  const desktop::IndexModel& model = desktop::load_catalog_index().at(0);
  for (auto _ : state) {
    for (const auto& topic : model.topics) {
      for (const auto& cap : topic.caps) benchmark::DoNotOptimize(desktop::example_form_rows(cap.key));
    }
  }
}
BENCHMARK(BM_ExampleFormRows)->Unit(benchmark::kMillisecond);

}  // namespace
