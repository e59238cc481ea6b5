// The model's worked examples through the engine's compute entry, each with
// the procedure check's second run: one case per capability that has a
// procedure, and one case that computes all of them in one pass.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "hp/data.h"
#include "hp/lib.h"
#include "hp/procedures.h"
#include "qo/engine/engine.h"
#include "qo/runtime/json.h"

namespace {

struct Example {
  std::string key;
  qo::RequestInputs inputs;
};

// The worked examples of the model document, as the desktop sends them:
// "value" or "value unit" texts, for the capabilities that have a procedure.
std::vector<Example> worked_examples() {
  std::vector<Example> out;
  auto doc = qo::parse_json(hp::model_document_text());
  if (!std::holds_alternative<qo::Json>(doc)) return out;
  const qo::Json* caps = std::get<qo::Json>(doc).get("caps");
  if (caps == nullptr || !caps->is_object()) return out;
  for (const qo::JsonMember& cap : caps->members()) {
    if (!hp::find_capability(cap.first)) continue;
    Example ex{cap.first, {}};
    if (const qo::Json* example = cap.second.get("example"); example != nullptr && example->is_object())
      for (const qo::JsonMember& input : example->members()) {
        if (!input.second.is_array() || input.second.items().size() != 2) continue;
        std::string text = input.second.items()[0].as_string();
        const std::string& unit = input.second.items()[1].as_string();
        if (!unit.empty()) text += " " + unit;
        ex.inputs.emplace_back(input.first, qo::InputValue::text(std::move(text)));
      }
    out.push_back(std::move(ex));
  }
  return out;
}

void BM_WorkedExample(benchmark::State& state, const Example& ex) {
  const qo::Pack& pack = hp::model_pack();
  qo::Answer first = qo::compute_capability(pack, ex.key, ex.inputs);
  if (first.outcome != "SOLVED") state.SkipWithError((ex.key + ": " + first.outcome + " " + first.message).c_str());
  for (auto _ : state) benchmark::DoNotOptimize(qo::compute_capability(pack, ex.key, ex.inputs));
}

void BM_AllWorkedExamples(benchmark::State& state, const std::vector<Example>& all) {
  const qo::Pack& pack = hp::model_pack();
  for (auto _ : state)
    for (const Example& ex : all) benchmark::DoNotOptimize(qo::compute_capability(pack, ex.key, ex.inputs));
  state.counters["capabilities"] = static_cast<double>(all.size());
}

const bool registered = [] {
  static const std::vector<Example> all = worked_examples();
  for (const Example& ex : all) benchmark::RegisterBenchmark(("BM_WorkedExample/" + ex.key).c_str(), BM_WorkedExample, ex);
  benchmark::RegisterBenchmark("BM_AllWorkedExamples", BM_AllWorkedExamples, all);
  return true;
}();

}  // namespace

namespace {

// The model's own share of one computation: the dispatcher, both runs of the
// procedure and the check, without the engine's input reading.
void BM_RunProcedureAlveolarGas(benchmark::State& state) {
  const qo::InputMap inputs{{"FiO2", qo::TypedInput::number(0.21)},
                            {"Patm", qo::TypedInput::number(101325.01443540001)},
                            {"PH2O", qo::TypedInput::number(6266.152208505)},
                            {"PaCO2", qo::TypedInput::number(5332.8954966)},
                            {"RQ", qo::TypedInput::number(0.8)}};
  for (auto _ : state) benchmark::DoNotOptimize(hp::run_procedure("hp_alveolar_gas_equation", inputs));
}
BENCHMARK(BM_RunProcedureAlveolarGas);

void BM_RoundResult(benchmark::State& state) {
  const qo::PyValue d = qo::py_new_dict({{qo::py_new_str("a"), qo::py_float(2.0 / 3.0)},
                                         {qo::py_new_str("b"), qo::py_float(149.73000000000002)},
                                         {qo::py_new_str("c"), qo::py_float(-0.0)}});
  for (auto _ : state) benchmark::DoNotOptimize(hp::round_result(d));
}
BENCHMARK(BM_RoundResult);

}  // namespace
