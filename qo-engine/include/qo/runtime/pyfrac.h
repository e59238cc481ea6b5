// Fractions: exact powers and the fraction that a float's decimal text denotes.
#pragma once

#include "qo/runtime/py.h"

#include <optional>

namespace qo {

// The exact rational of the shortest decimal text of x (0.1 gives 1/10);
// empty for NaN and the infinities.
std::optional<mpq_class> fraction_from_float(double x);

// q ** e, exact. |e| above 100000 is Unsupported "an exact power beyond
// 100000"; a result whose numerator or denominator would exceed the
// big-integer size limit is Unsupported "an integer beyond 64 bits"; zero to
// a negative power is ZeroDivision.
PyRes<mpq_class> ratio_power_limited(const mpq_class& q, std::int64_t e);

}  // namespace qo
