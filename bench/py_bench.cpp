/*
 * Google Benchmark timings for the qo runtime's Python-value operations: float repr, float-list
 * repr, machine and big integer arithmetic, float and fraction arithmetic, mixed-type equality and
 * big-integer repr. Each case builds its operands once, before the timed loop, so only the
 * operation itself is measured. The binary operator cases share time_op, which takes the operator
 * as a template argument, so each case gets its own instantiation calling that operator directly.
 */
#include <benchmark/benchmark.h>

#include "qo/runtime/py.h"

namespace {

using namespace qo;

// Times op(a, b).
template <PyResult (*Op)(const PyValue&, const PyValue&)>
void time_op(benchmark::State& state, const PyValue& a, const PyValue& b) {
  for (auto _ : state) {
    auto r = Op(a, b);
    // The result passes through DoNotOptimize so the compiler cannot drop the call as unused.
    benchmark::DoNotOptimize(r);
  }
}

void BM_FloatRepr(benchmark::State& state) {
  const double xs[] = {0.1, 123.456, 1e-7, 6.02214076e23, 2.0 / 3.0, 1234.0, 9.81, 101.325};
  std::size_t i = 0;
  for (auto _ : state) {
    // The mask i & 7 cycles through the eight values, e.g. i = 9 reads xs[1], so the timing mixes
    // magnitudes instead of repeating one value.
    benchmark::DoNotOptimize(float_repr(xs[i & 7]));
    ++i;
  }
}
BENCHMARK(BM_FloatRepr);

void BM_PyReprFloatList(benchmark::State& state) {
  std::vector<double> xs;
  // Sixteen floats from 0.001 up to 15 * 0.37 + 0.001 = 5.551.
  for (int i = 0; i < 16; ++i) xs.push_back(i * 0.37 + 1e-3);
  PyValue l = py_new_float_list(xs);
  for (auto _ : state) benchmark::DoNotOptimize(py_repr(l));
}
BENCHMARK(BM_PyReprFloatList);

void BM_IntAdd(benchmark::State& state) {
  PyValue a = py_int(123456789), b = py_int(987654321);
  time_op<py_add>(state, a, b);
}
BENCHMARK(BM_IntAdd);

void BM_IntMul(benchmark::State& state) {
  PyValue a = py_int(123456789), b = py_int(987);
  time_op<py_mul>(state, a, b);
}
BENCHMARK(BM_IntMul);

void BM_FloatMul(benchmark::State& state) {
  PyValue a = py_float(1.5), b = py_float(2.25);
  time_op<py_mul>(state, a, b);
}
BENCHMARK(BM_FloatMul);

void BM_IntFloatDiv(benchmark::State& state) {
  PyValue a = py_int(7), b = py_float(2.5);
  time_op<py_truediv>(state, a, b);
}
BENCHMARK(BM_IntFloatDiv);

// 2^100 + 3^50, as a Python int sum of two big integers.
void BM_BigIntAdd(benchmark::State& state) {
  // Shifting builds 2^100 exactly, far outside the 64-bit range.
  PyValue a = bigint_to_value(mpz_class(1) << 100);
  PyValue b = bigint_to_value(mpz_class("717897987691852588770249"));
  time_op<py_add>(state, a, b);
}
BENCHMARK(BM_BigIntAdd);

void BM_BigIntMul(benchmark::State& state) {
  PyValue a = bigint_to_value(mpz_class(1) << 100);
  PyValue b = bigint_to_value(mpz_class("717897987691852588770249"));
  time_op<py_mul>(state, a, b);
}
BENCHMARK(BM_BigIntMul);

// Int overflowing into a big integer: 2^62 * 4.
void BM_IntMulOverflow(benchmark::State& state) {
  // 2^62 * 4 = 2^64 is above int64_t's maximum of 2^63 - 1, so the product cannot stay a machine
  // integer.
  PyValue a = py_int(std::int64_t(1) << 62), b = py_int(4);
  time_op<py_mul>(state, a, b);
}
BENCHMARK(BM_IntMulOverflow);

void BM_IntPow(benchmark::State& state) {
  // 3^30 is about 2.06e14, so the result still fits in 64 bits.
  PyValue a = py_int(3), b = py_int(30);
  time_op<py_pow>(state, a, b);
}
BENCHMARK(BM_IntPow);

void BM_FractionAdd(benchmark::State& state) {
  PyValue a = py_new_fraction(mpq_class(1, 3)), b = py_new_fraction(mpq_class(5, 7));
  time_op<py_add>(state, a, b);
}
BENCHMARK(BM_FractionAdd);

void BM_PyEqualMixed(benchmark::State& state) {
  // An int and a float holding the same value, so the comparison has to cross numeric types.
  PyValue a = py_int(3), b = py_float(3.0);
  for (auto _ : state) benchmark::DoNotOptimize(py_equal(a, b));
}
BENCHMARK(BM_PyEqualMixed);

void BM_BigIntRepr(benchmark::State& state) {
  // 2^1000 has 302 decimal digits, so the repr times a long base conversion.
  PyValue a = bigint_to_value(mpz_class(1) << 1000);
  for (auto _ : state) benchmark::DoNotOptimize(py_repr(a));
}
BENCHMARK(BM_BigIntRepr);

}  // namespace
