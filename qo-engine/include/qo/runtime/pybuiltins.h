// The numeric built-ins abs, int and float with Python semantics and
// CPython's messages, and the accurate Euclidean norm that abs of a complex
// number and math.hypot share. None of them takes a work step.
#pragma once

#include "qo/runtime/py.h"

#include <span>

namespace qo {

// abs(value): Int, BigInt, Float, Fraction; the modulus of a Complex as a
// Float (Overflow when two finite parts give an infinite modulus).
PyResult py_abs(const PyValue& value);

// int(value): Bool, Int, BigInt, Float (truncated), Fraction (truncated),
// decimal Str (base 10, "_" between digits, at most 4300 digits), Expr, mpf.
// (py_int(std::int64_t) makes an Int; this overload is the built-in.)
PyResult py_int(const PyValue& value);

// float(value): a Str through Python's float() grammar, any other number
// through py_to_float.
// (py_float(double) makes a Float; this overload is the built-in.)
PyResult py_float(const PyValue& value);

// Euclidean norm of non-negative values whose maximum is `max` (a NaN among
// them flagged by `found_nan`), correctly rounded in nearly all cases and free
// of intermediate overflow and underflow.
double vector_norm(std::span<const double> values, double max, bool found_nan);

// A whole float as an integer value, the way int() makes one: NaN is Value
// "cannot convert float NaN to integer", an infinity Overflow; an Int when it
// fits in 64 bits, else the exact BigInt. A fractional x is truncated.
PyResult int_value_of_float(double x);

}  // namespace qo
