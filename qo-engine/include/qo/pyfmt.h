// Number formatting of the runtime.
#pragma once

#include <string>

namespace qo {

// ---- significant-digit formatting -------------------------------------------

// x with n significant digits (0 acts as 1), correctly rounded from the exact
// value of x with ties to even, trailing zeros dropped; positional notation
// for decimal exponents -4 <= e < n, otherwise "d.ddde+XX". Non-finite values
// give "nan", "inf", "-inf"; negative zero gives "-0". Plain ASCII.
// A count above 65536 is a defect of the caller and stops the program.
std::string format_significant(unsigned n, double x);

}  // namespace qo
