// Numeric helpers on machine numbers, big integers and exact ratios: correctly
// rounded conversions to binary64, exact ratios of floats, bounded products
// and powers.
#pragma once

#include "qo/runtime/py.h"

#include <cstdint>
#include <optional>

namespace qo {

// Bit length of |n| (0 for 0).
std::uint64_t bit_length(const mpz_class& n);

inline mpz_class mpz_from_i64(std::int64_t v) { return mpz_class(static_cast<long>(v)); }

// Nearest binary64 of a big integer (ties to even); empty when the rounded
// magnitude reaches 2^1024.
std::optional<double> bigint_to_f64(const mpz_class& n);

// Nearest binary64 of an exact ratio (denominator positive), ties to even,
// rounded once also in the subnormal range; infinite beyond the range.
double ratio_to_f64(const mpq_class& q);

// The exact value of a double: Value "cannot convert NaN to integer ratio" for
// NaN, Overflow for an infinity.
PyRes<mpq_class> float_to_ratio(double x);

// Binary64 value of an mpf payload (rounded to 53 bits, then scaled).
double mpf_to_f64(const PyMpfObj& m);

// Largest magnitude, in bits, of an exact integer product or power.
inline constexpr std::uint64_t kMaxExactBits = 4194304;

// Bool (0 or 1), Int and BigInt as a big integer; not applicable otherwise.
PyRes<mpz_class> py_to_bigint(const PyValue& v);

// bigint_to_value, refusing a magnitude beyond kMaxExactBits with
// Unsupported "an integer beyond 64 bits".
PyResult bigint_product_to_value(mpz_class product);

// a + b, a - b and a * b of Bool, Int or BigInt operands: an Int when the
// result fits in 64 bits, which allocates nothing, else a BigInt allocated
// once. The product is refused beyond kMaxExactBits with Unsupported "an
// integer beyond 64 bits".
PyValue int_add(const PyValue& a, const PyValue& b);
PyValue int_sub(const PyValue& a, const PyValue& b);
PyResult int_mul(const PyValue& a, const PyValue& b);

// x ** e, refused when e * (bit length of |x| - 1) exceeds kMaxExactBits.
PyResult bigint_power_limited(const mpz_class& x, std::uint64_t e);

// x ** y on binary64 with Python's rules (a negative base with a fractional
// exponent gives a Complex).
PyResult float_pow(double x, double y);
// a ** b on complex numbers.
PyRes<ComplexPair> complex_pow(ComplexPair a, ComplexPair b);
// Modulus of (x, y) without intermediate overflow or underflow.
double complex_abs(double x, double y);

}  // namespace qo
