// The runtime's own floating-point kernels for 64-bit floats.
//
// Every kernel is a pure function whose result is fixed bit for bit by its
// algorithm (table-driven exp/log/log2/pow with fused multiply-adds, and the
// classic fdlibm algorithms for the rest), so results are identical on every
// machine. None of them fails or signals: a domain error gives NaN, overflow
// an infinity, underflow zero or a subnormal. Callers that report domain or
// range errors test the arguments or the result themselves.
#pragma once

namespace qo {

// ---- floating-point kernels -------------------------------------------------

double math_exp(double x);           // e^x
double math_log(double x);           // natural logarithm
double math_log2(double x);          // base-2 logarithm
double math_log10(double x);         // base-10 logarithm
double math_log1p(double x);         // log(1 + x)
double math_expm1(double x);         // e^x - 1
double math_pow(double x, double y); // x^y
double math_sinh(double x);
double math_cosh(double x);
double math_tanh(double x);

}  // namespace qo
