/*
 * Times the qo math functions against std::exp, std::log and std::pow on identical inputs, and
 * times format_significant at 6 and 17 digits. spread fills 1024 evenly spaced arguments, and the
 * unary and binary harnesses cycle through them with a mask of 1023, so each iteration reads a
 * different value with no bounds check or division. The libm_ wrappers give the standard functions
 * a plain double(double) or double(double, double) signature that can be passed as a template
 * argument.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "qo/runtime/pyfmt.h"
#include "qo/runtime/pymath.h"

namespace {

// 1024 arguments spread over the common range of each function.
std::vector<double> spread(double lo, double hi) {
  std::vector<double> xs(1024);
  // Cell midpoints of 1024 equal cells, so neither endpoint is used: for lo = 0, hi = 1 the first
  // value is 0.5/1024 and the last 1023.5/1024.
  for (std::size_t i = 0; i < xs.size(); ++i) xs[i] = lo + (hi - lo) * (static_cast<double>(i) + 0.5) / 1024.0;
  return xs;
}

template <double (*F)(double)>
void unary(benchmark::State& state, double lo, double hi) {
  std::vector<double> xs = spread(lo, hi);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(F(xs[i]));
    // The mask keeps i within 0..1023 only because every vector holds exactly 1024 values.
    i = (i + 1) & 1023;
  }
}

double libm_exp(double x) { return std::exp(x); }
double libm_log(double x) { return std::log(x); }

// Arguments stay within ±700, below the point near 709.78 where exp of a double overflows.
void BM_MathExp(benchmark::State& s) { unary<qo::math_exp>(s, -700, 700); }
void BM_LibmExp(benchmark::State& s) { unary<libm_exp>(s, -700, 700); }
void BM_MathLog(benchmark::State& s) { unary<qo::math_log>(s, 1e-3, 1e3); }
void BM_LibmLog(benchmark::State& s) { unary<libm_log>(s, 1e-3, 1e3); }
void BM_MathLog10(benchmark::State& s) { unary<qo::math_log10>(s, 1e-3, 1e3); }
void BM_MathExpm1(benchmark::State& s) { unary<qo::math_expm1>(s, -2, 2); }
void BM_MathTanh(benchmark::State& s) { unary<qo::math_tanh>(s, -5, 5); }
BENCHMARK(BM_MathExp);
BENCHMARK(BM_LibmExp);
BENCHMARK(BM_MathLog);
BENCHMARK(BM_LibmLog);
BENCHMARK(BM_MathLog10);
BENCHMARK(BM_MathExpm1);
BENCHMARK(BM_MathTanh);

template <double (*F)(double, double)>
void binary(benchmark::State& state) {
  std::vector<double> xs = spread(0.01, 100), ys = spread(-10, 10);
  std::size_t i = 0;
  for (auto _ : state) {
    // The y index steps by 7 modulo 1024, e.g. i = 150 gives 1050 & 1023 = 26, so x and y do not
    // rise together; because 7 is odd, every y is used.
    benchmark::DoNotOptimize(F(xs[i], ys[(i * 7) & 1023]));
    i = (i + 1) & 1023;
  }
}

double libm_pow(double x, double y) { return std::pow(x, y); }

void BM_MathPow(benchmark::State& s) { binary<qo::math_pow>(s); }
void BM_LibmPow(benchmark::State& s) { binary<libm_pow>(s); }
BENCHMARK(BM_MathPow);
BENCHMARK(BM_LibmPow);

// format_significant with `digits` digits over the 1024 values xs.
void format_over(benchmark::State& state, unsigned digits, const std::vector<double>& xs) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(qo::format_significant(digits, xs[i]));
    i = (i + 1) & 1023;
  }
}

// 6 digits over values of every magnitude band (positional, leading zeros,
// exponent form).
void BM_FormatSignificant6(benchmark::State& state) {
  std::vector<double> xs = spread(0, 1);
  // Adding 0.1 keeps each base in (0.1, 1.1), and the exponent cycles from -30 to 29 every 60
  // entries, spreading values from about 1e-10 to 6e8.
  for (std::size_t i = 0; i < xs.size(); ++i) xs[i] = std::ldexp(xs[i] + 0.1, static_cast<int>(i % 60) - 30);
  format_over(state, 6, xs);
}
BENCHMARK(BM_FormatSignificant6);

// Values from 1 to 1e6 at 17 digits, enough to tell every double apart.
void BM_FormatSignificant17(benchmark::State& state) { format_over(state, 17, spread(1, 1e6)); }
BENCHMARK(BM_FormatSignificant17);

}  // namespace
