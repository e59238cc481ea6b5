/*
 * Times one request to a formula capability, using a one-relation gas-law pack in which T defaults
 * to 37 degC. kinds gives each dimension as eight exponent strings. The relation carries a solved
 * form for n, a variant of that form, and the residual terms P·V and −8.314462618·n·T.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "qo/engine/engine.h"

namespace {

// One relation shaped like a gas law, with a temperature default.
const char* const kPack = R"({
  "kinds": {
    "pressure": {"dim": ["1", "-1", "-2", "0", "0", "0", "0", "0"], "unit": "Pa"},
    "volume": {"dim": ["0", "3", "0", "0", "0", "0", "0", "0"], "unit": "m^3"},
    "amount": {"dim": ["0", "0", "0", "0", "0", "1", "0", "0"], "unit": "mol"},
    "temperature": {"dim": ["0", "0", "0", "0", "1", "0", "0", "0"], "unit": "K"}},
  "relations": [
    {"key": "gas_law", "name": "Ideal gas law", "lhs": "P", "dimensions_consistent": true,
     "order": ["P", "V", "n", "T"],
     "symbols": {"P": {"kind": "pressure", "sign": "positive"}, "V": {"kind": "volume", "sign": "positive"},
                 "n": {"kind": "amount", "sign": "positive"},
                 "T": {"kind": "temperature", "sign": "positive", "default": {"value": 37, "unit": "degC"}}},
     "forms": {
       "n": [{"form": {"*": [{"s": "P"}, {"s": "V"}, {"^": [{"*": [{"n": 8.314462618}, {"s": "T"}]}, {"n": -1}]}]},
              "variants": [{"*": [{"s": "P"}, {"s": "V"}, {"^": [{"n": 8.314462618}, {"n": -1}]},
                                  {"^": [{"s": "T"}, {"n": -1}]}]}],
              "terms": [], "bounded_terms": []}]},
     "residual_terms": [{"*": [{"s": "P"}, {"s": "V"}]}, {"*": [{"n": -8.314462618}, {"s": "n"}, {"s": "T"}]}],
     "residual_bounded": []}]})";

// What one request for a formula capability costs: reading the quantities,
// the default, solving with Newton polishing and the residual checks.
void BM_FormulaPath(benchmark::State& state) {
  auto loaded = qo::load_pack(kPack);
  const qo::Pack pack = std::move(*loaded);
  // Only P and V are given, and T is left to its default. By the form in kPack, 101325 Pa × 0.0224
  // m³ / (8.314462618 × 310.15 K) gives about 0.88 mol.
  const qo::RequestInputs inputs{{"P", qo::InputValue::text("760 mmHg")}, {"V", qo::InputValue::text("22.4 L")}};
  // The pack is loaded once outside the loop, so each iteration times only compute_capability.
  for (auto _ : state) benchmark::DoNotOptimize(qo::compute_capability(pack, "gas_law", inputs));
}
BENCHMARK(BM_FormulaPath);

}  // namespace
