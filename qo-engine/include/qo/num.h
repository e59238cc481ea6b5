// Numeric helpers on machine numbers, big integers and exact ratios: correctly
// rounded conversions to binary64, exact ratios of floats, bounded products
// and powers.
#pragma once

#include "qo/py.h"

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

}  // namespace qo
