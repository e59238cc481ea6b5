/*
 * Times two things in the engine: loading a pack from JSON text, and one capability computation.
 * Both use a made-up pack of 96 identical native procedures. The pack's native procedure entry is
 * swapped for a stub that returns a constant, so the computation's timing covers the engine's own
 * steps (finding the procedure, reading inputs, building the answer) and not a real procedure.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "qo/engine/engine.h"

namespace {

// A pack shaped like the physiology model's: 96 native procedures with
// quantity inputs, the one asked for last in pack order.
std::string sample_pack() {
  std::string s = R"({"kinds": {
    "pressure": {"dim": ["1", "-1", "-2", "0", "0", "0", "0", "0"], "unit": "Pa"},
    "volume": {"dim": ["0", "3", "0", "0", "0", "0", "0", "0"], "unit": "m^3"}},
    "relations": [], "procedures": [)";
  // Keys run from hp_cap_0 to hp_cap_95, and the comma goes before every entry except the first,
  // so the array stays valid JSON.
  for (int i = 0; i < 96; ++i) {
    if (i) s += ',';
    s += R"({"key": "hp_cap_)" + std::to_string(i) + R"(", "name": "Capability", "primary": "y", "native": true,
      "inputs": [{"symbol": "P", "kind": "pressure", "meaning": "a pressure", "type": "number"},
                 {"symbol": "V", "kind": "volume", "meaning": "a volume", "type": "number"},
                 {"symbol": "f", "kind": "number", "meaning": "a fraction", "type": "number"},
                 {"symbol": "sex", "kind": "number", "meaning": "sex", "type": "choice",
                  "choices": ["female", "male"]}],
      "outputs": [{"symbol": "y", "kind": "pressure", "meaning": "the result"}],
      "questions": ["What is the result at 101.3 kPa?"]})";
  }
  return s + "]}";
}

// Ignores both the key and the inputs and always returns the single output y with the number text
// "13300.5".
qo::ProcedureOutcome constant_entry(const std::string&, const qo::InputMap&) {
  qo::ProcedureResult r;
  r.outputs.push_back(qo::ProcedureOutput{"y", qo::Json::number("13300.5")});
  return r;
}

void BM_LoadPack(benchmark::State& state) {
  const std::string text = sample_pack();
  for (auto _ : state) benchmark::DoNotOptimize(qo::load_pack(text));
  // Reports throughput in bytes of pack text per second, using the text length times the number of
  // iterations.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LoadPack);

// What one figure sample point costs in the engine itself.
void BM_ComputeCapability(benchmark::State& state) {
  auto loaded = qo::load_pack(sample_pack());
  qo::Pack pack = std::move(*loaded);
  // Every native procedure in the pack now goes through constant_entry.
  pack.native_procedure = &constant_entry;
  // These inputs mix three forms: unit-bearing texts, a bare floating value, and the choice given
  // as the text "Female" against the declared choices "female" and "male".
  const qo::RequestInputs inputs{{"P", qo::InputValue::text("760 mmHg")},
                                 {"V", qo::InputValue::text("500 mL")},
                                 {"f", qo::InputValue::floating(0.21)},
                                 {"sex", qo::InputValue::text("Female")}};
  // hp_cap_95 is the last procedure in pack order.
  for (auto _ : state) benchmark::DoNotOptimize(qo::compute_capability(pack, "hp_cap_95", inputs));
}
BENCHMARK(BM_ComputeCapability);

}  // namespace
