// The functions of Python's math module called by name, with CPython's
// results and messages. Functions with a kernel of the runtime (exp, log,
// pow...) use it; the others the platform's maths library. Gamma and
// log-gamma follow CPython's Lanczos approximation.
#pragma once

#include "qo/runtime/py.h"

#include <string_view>

namespace qo {

// math.<name>(x). A Float for every function but floor, ceil and trunc (an
// integer value) and isnan, isinf and isfinite (a Bool). Errors: Value "math
// domain error"; Overflow for a result too large for a float and for floor,
// ceil or trunc of an infinity; Value "cannot convert float NaN to integer";
// Unsupported "math.{name}" for a name that is not offered; the argument's
// conversion error (Type "a number is required", Overflow).
PyResult py_math_call(std::string_view name, const PyValue& x);

// math.atan2(y, x).
PyResult py_math_atan2(const PyValue& y, const PyValue& x);

// math.hypot(x, y), through the same accurate norm as abs() of a complex.
PyResult py_math_hypot(const PyValue& x, const PyValue& y);

}  // namespace qo
