// Arbitrary-precision float (mpf) operands of the arithmetic operators.
//
// An mpf operand makes +, -, *, / and ** compute at 117 bits (round to
// nearest, ties to even) and return the result as a Float; the runtime's own
// operations never create mpf values. Other numbers join such an operation
// converted to 64 bits.
#pragma once

#include <mpfr.h>

#include <optional>
#include <string_view>

#include "qo/runtime/py.h"

namespace qo {

// Precision of every operation of mpf_binary_op.
inline constexpr mpfr_prec_t kMpfOpBits = 117;
// Precision at which other numbers become mpf operands.
inline constexpr mpfr_prec_t kMpfOperandBits = 64;

// An MPFR number with value semantics (a copy keeps the precision).
class MpfNumber {
 public:
  explicit MpfNumber(mpfr_prec_t prec) { mpfr_init2(v_, prec); }
  MpfNumber(const MpfNumber& o) {
    mpfr_init2(v_, mpfr_get_prec(o.v_));
    mpfr_set(v_, o.v_, MPFR_RNDN);
  }
  MpfNumber(MpfNumber&& o) noexcept : MpfNumber(MPFR_PREC_MIN) { mpfr_swap(v_, o.v_); }
  MpfNumber& operator=(MpfNumber o) noexcept {
    mpfr_swap(v_, o.v_);
    return *this;
  }
  ~MpfNumber() { mpfr_clear(v_); }

  mpfr_ptr get() { return v_; }
  mpfr_srcptr get() const { return v_; }

 private:
  mpfr_t v_;
};

// The operand handler that +, -, *, / and ** try first. op is "+", "-", "*",
// "/" or "**". Not applicable unless a or b is an mpf, and whenever either is
// a Complex. Errors: Type "unsupported operand type(s) for {op}" for an
// operand that is not a number, ZeroDivision for division by a finite zero
// and for zero to a negative power, Unsupported "a complex power (mpc) of a
// negative mpf" for a negative base with an exponent that is not a whole
// number below a billion in size. The result is a Float.
PyResult mpf_binary_op(const PyValue& a, const PyValue& b, std::string_view op);

// A number as an mpf operand: Bool, Int and Float exactly at 64 bits, BigInt
// rounded to 64 bits, Fraction as numerator / denominator each rounded to 64
// bits and divided at 64 bits, an mpf as an exact copy. Empty for any other
// kind.
std::optional<MpfNumber> mpf_from_value(const PyValue& v);

// A decimal text ("-123", "1.5e-3") read at `prec` bits, correctly rounded.
// Text that is not a decimal number gives NaN.
MpfNumber mpf_parse_decimal(std::string_view text, mpfr_prec_t prec);

// The exact value of an mpf payload, and an mpf value holding a number.
MpfNumber mpf_from_payload(const PyMpfObj& m);
PyValue py_mpf_value(const MpfNumber& x);

}  // namespace qo
