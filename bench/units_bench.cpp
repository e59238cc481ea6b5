/*
 * Times unit parsing of a one-word and a compound quantity, and the evaluation of one expression
 * tree by both eval_expr and eval_formula on the same values. sample_tree decodes the tree from
 * JSON once per benchmark, outside the timed loop, so only parsing or evaluation is measured.
 */
#include <benchmark/benchmark.h>

#include "qo/engine/expr.h"
#include "qo/engine/units.h"

namespace {

void BM_ParseQuantitySimple(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(qo::parse_quantity("mmHg"));
}
BENCHMARK(BM_ParseQuantitySimple);

void BM_ParseQuantityCompound(benchmark::State& state) {
  // The compound form mixes division, a middle-dot product, parentheses and a fractional power.
  for (auto _ : state) benchmark::DoNotOptimize(qo::parse_quantity("mL/(kg\u00B7min)^(1/2)"));
}
BENCHMARK(BM_ParseQuantityCompound);

qo::ExprNode sample_tree() {
  auto j = qo::parse_json(
      R"({"*": [{"s": "k"}, {"^": [{"+": [{"s": "x"}, {"n": 1}]}, {"q": [1, 3]}]},
                {"f": "log", "a": [{"*": [{"s": "x"}, {"s": "k"}]}]},
                {"f": "LambertW", "a": [{"s": "x"}]}]})");
  // std::get and the dereference assume that both parsing and decoding succeed; both run before
  // timing starts.
  return *qo::decode_expr(std::get<qo::Json>(j));
}

void BM_EvalExpr(benchmark::State& state) {
  qo::ExprNode n = sample_tree();
  // Binds the two symbols "x" and "k" that the tree refers to.
  qo::ExprValues values{{"x", 2.5}, {"k", 0.75}};
  for (auto _ : state) benchmark::DoNotOptimize(qo::eval_expr(n, values));
}
BENCHMARK(BM_EvalExpr);

void BM_EvalFormula(benchmark::State& state) {
  qo::ExprNode n = sample_tree();
  qo::ExprValues values{{"x", 2.5}, {"k", 0.75}};
  for (auto _ : state) benchmark::DoNotOptimize(qo::eval_formula(n, values));
}
BENCHMARK(BM_EvalFormula);

}  // namespace
