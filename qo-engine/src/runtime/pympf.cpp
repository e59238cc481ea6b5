// Arbitrary-precision float (mpf) operands, on MPFR.
#include "qo/runtime/pympf.h"

#include <cmath>
#include <string>

#include "qo/runtime/num.h"

namespace qo {

namespace {

// ---- per-thread constant cache ------------------------------------------------

// MPFR keeps the constants of its transcendental functions (log 2, pi, ...)
// in per-thread caches. The cell marks that this thread has used them and
// releases them when the thread ends.
class MpfConstantCache {
 public:
  // Frees this thread's MPFR constant caches at thread exit, but only if a Use ever ran on this
  // thread and set built_.
  ~MpfConstantCache() {
    if (built_) mpfr_free_cache2(MPFR_FREE_LOCAL_CACHE);
  }
  // Exclusive access to the cache for one library call.
  class Use {
   public:
    // Aborts through py_fatal when a Use is already alive on this thread; otherwise it claims the
    // cache and records that MPFR may have filled it.
    explicit Use(MpfConstantCache& c) : c_(c) {
      if (c_.in_use_) py_fatal("mpf constant cache used reentrantly");
      c_.in_use_ = true;
      c_.built_ = true;
    }
    ~Use() { c_.in_use_ = false; }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

   private:
    MpfConstantCache& c_;
  };

 private:
  bool built_ = false;
  bool in_use_ = false;
};

// One cell per thread, built on the first call; its destructor runs when the thread ends.
MpfConstantCache& constant_cache() {
  static thread_local MpfConstantCache cache;
  return cache;
}

PyError unsupported_operand(std::string_view op) {
  return type_error("unsupported operand type(s) for " + std::string(op));
}

PyError complex_power() { return unsupported_error("a complex power (mpc) of a negative mpf"); }

// Packs x the same way py_mpf_value does, into sign, integer magnitude and binary exponent (value
// = ±man * 2^exp), and lets mpf_to_f64 round that to a double; a zero sets only the sign.
double to_float(const MpfNumber& x) {
  PyMpfObj m;
  mpfr_srcptr v = x.get();
  if (mpfr_nan_p(v)) {
    m.cls = PyMpfObj::Class::Nan;
  } else if (mpfr_inf_p(v)) {
    m.cls = PyMpfObj::Class::Inf;
    m.neg = mpfr_signbit(v) != 0;
  } else {
    m.neg = mpfr_signbit(v) != 0;
    if (!mpfr_zero_p(v)) {
      m.exp = mpfr_get_z_2exp(m.man.get_mpz_t(), v);
      m.man = abs(m.man);
    }
  }
  return mpf_to_f64(m);
}

// base ** n for a whole n, |n| < 1e9: square and multiply, every product
// rounded to 117 bits; a negative n takes the reciprocal at 117 bits.
MpfNumber whole_power(const MpfNumber& base, long n) {
  // Negates in unsigned arithmetic, so even the most negative long gets its magnitude without
  // signed overflow; n = -3 gives m = 3.
  unsigned long m = n < 0 ? 0ul - static_cast<unsigned long>(n) : static_cast<unsigned long>(n);
  MpfNumber result(kMpfOpBits);
  mpfr_set_ui(result.get(), 1, MPFR_RNDN);
  MpfNumber square(kMpfOpBits);
  mpfr_set(square.get(), base.get(), MPFR_RNDN);
  // The first factor is copied rather than multiplied in. Trace for n = 5 (binary 101): bit 1 sets
  // result = base, square becomes base^2, then base^4, and the top bit makes result = base *
  // base^4.
  bool first = true;
  while (m != 0) {
    if (m & 1) {
      if (first) {
        mpfr_set(result.get(), square.get(), MPFR_RNDN);
        first = false;
      } else {
        mpfr_mul(result.get(), result.get(), square.get(), MPFR_RNDN);
      }
    }
    m >>= 1;
    // Skips the squaring after the top bit, whose value would never be used.
    if (m != 0) mpfr_sqr(square.get(), square.get(), MPFR_RNDN);
  }
  // n = 0 leaves result at 1 for any base; a negative n inverts the finished product once, so 2 **
  // -3 is 1/8.
  if (n < 0) mpfr_ui_div(result.get(), 1, result.get(), MPFR_RNDN);
  return result;
}

// y is the base and x the exponent. Whole exponents below 1e9 in magnitude go through whole_power,
// positive or NaN bases through mpfr_pow, and a zero base gives 0.0 or ZeroDivisionError; the
// result comes back as a float.
PyResult mpf_power(const MpfNumber& y, const MpfNumber& x) {
  mpfr_srcptr base = y.get();
  mpfr_srcptr expo = x.get();
  if (mpfr_integer_p(expo)) {  // finite, no bits below the point (zero included)
    // A whole value under 1e9 is exact as a double and fits in a long, so the cast below keeps it.
    double n = mpfr_get_d(expo, MPFR_RNDN);
    if (std::fabs(n) < 1e9) {
      long k = static_cast<long>(n);
      // 0 ** -2 raises ZeroDivisionError, while 0 ** 0 reaches whole_power and gives 1.0.
      if (mpfr_zero_p(base) && k < 0) return zero_division_error();
      return py_float(to_float(whole_power(y, k)));
    }
  }
  // Takes a NaN base, +inf, or a finite base above zero; mpfr_number_p excludes NaN and
  // infinities.
  if (mpfr_nan_p(base) || (mpfr_inf_p(base) && mpfr_sgn(base) > 0) ||
      (mpfr_number_p(base) && !mpfr_zero_p(base) && mpfr_sgn(base) > 0)) {
    MpfNumber r(kMpfOpBits);
    {
      // mpfr_pow may read this thread's constant cache, so the Use guard is held exactly around
      // the call.
      MpfConstantCache::Use use(constant_cache());
      mpfr_pow(r.get(), base, expo, MPFR_RNDN);
    }
    return py_float(to_float(r));
  }
  // A zero base with a fractional exponent, or a whole one of magnitude 1e9 or more, lands here: a
  // negative finite exponent or -inf raises, and any other exponent gives +0.0, for example 0 **
  // 0.5.
  if (mpfr_zero_p(base)) {
    if ((mpfr_number_p(expo) && mpfr_sgn(expo) < 0) || (mpfr_inf_p(expo) && mpfr_sgn(expo) < 0))
      return zero_division_error();
    return py_float(0.0);
  }
  // A negative finite base or -inf with an exponent not handled above, such as (-2) ** 0.5.
  return complex_power();  // negative finite base, or -inf
}

}  // namespace

// ---- conversions ----------------------------------------------------------------

MpfNumber mpf_parse_decimal(std::string_view text, mpfr_prec_t prec) {
  // Parsing runs under the cache guard, and text that mpfr_set_str does not accept in full becomes
  // NaN rather than an error.
  MpfNumber r(prec);
  std::string s(text);
  MpfConstantCache::Use use(constant_cache());
  if (mpfr_set_str(r.get(), s.c_str(), 10, MPFR_RNDN) != 0) mpfr_set_nan(r.get());
  return r;
}

// Rebuilds the number packed by py_mpf_value with precision of at least kMpfOperandBits, widened
// to the mantissa's bit length so the value is held without rounding; a 200-bit mantissa gets 200
// bits.
MpfNumber mpf_from_payload(const PyMpfObj& m) {
  switch (m.cls) {
    case PyMpfObj::Class::Nan: {
      MpfNumber r(kMpfOperandBits);
      mpfr_set_nan(r.get());
      return r;
    }
    case PyMpfObj::Class::Inf: {
      MpfNumber r(kMpfOperandBits);
      mpfr_set_inf(r.get(), m.neg ? -1 : 1);
      return r;
    }
    case PyMpfObj::Class::Finite: break;
  }
  mpfr_prec_t bits = static_cast<mpfr_prec_t>(mpz_sizeinbase(m.man.get_mpz_t(), 2));
  MpfNumber r(bits < kMpfOperandBits ? kMpfOperandBits : bits);
  if (sgn(m.man) == 0) {
    mpfr_set_zero(r.get(), m.neg ? -1 : 1);
    return r;
  }
  // The payload keeps the mantissa as a magnitude, so the sign is put back before scaling by
  // 2^exp.
  mpz_class man = m.neg ? mpz_class(-m.man) : m.man;
  mpfr_set_z_2exp(r.get(), man.get_mpz_t(), static_cast<mpfr_exp_t>(m.exp), MPFR_RNDN);
  return r;
}

// Builds a new PyMpfObj with the same packing as to_float and hands it to py_new_mpf.
PyValue py_mpf_value(const MpfNumber& x) {
  auto* m = new PyMpfObj;
  mpfr_srcptr v = x.get();
  if (mpfr_nan_p(v)) {
    m->cls = PyMpfObj::Class::Nan;
  } else if (mpfr_inf_p(v)) {
    m->cls = PyMpfObj::Class::Inf;
    m->neg = mpfr_signbit(v) != 0;
  } else {
    m->neg = mpfr_signbit(v) != 0;
    if (!mpfr_zero_p(v)) {
      m->exp = mpfr_get_z_2exp(m->man.get_mpz_t(), v);
      m->man = abs(m->man);
    }
  }
  return py_new_mpf(m);
}

// Turns any real operand into an MPFR number; BigInt and Fraction parts travel as decimal text,
// and a Fraction is one rounded division of numerator by denominator. Other kinds give nullopt,
// which mpf_binary_op reports as a TypeError.
std::optional<MpfNumber> mpf_from_value(const PyValue& v) {
  switch (v.kind()) {
    case PyKind::Bool:
    case PyKind::Int: {
      MpfNumber r(kMpfOperandBits);
      mpfr_set_si(r.get(), static_cast<long>(v.as_small_int()), MPFR_RNDN);
      return r;
    }
    case PyKind::Float: {
      MpfNumber r(kMpfOperandBits);
      mpfr_set_d(r.get(), v.as_float(), MPFR_RNDN);
      return r;
    }
    case PyKind::BigInt:
      return mpf_parse_decimal(v.as_bigint().get_str(10), kMpfOperandBits);
    case PyKind::Fraction: {
      const mpq_class& q = v.as_fraction();
      MpfNumber num = mpf_parse_decimal(q.get_num().get_str(10), kMpfOperandBits);
      MpfNumber den = mpf_parse_decimal(q.get_den().get_str(10), kMpfOperandBits);
      mpfr_div(num.get(), num.get(), den.get(), MPFR_RNDN);
      return num;
    }
    case PyKind::Mpf:
      return mpf_from_payload(v.payload<PyMpfObj>());
    default:
      return std::nullopt;
  }
}

// ---- operand handler ------------------------------------------------------------

PyResult mpf_binary_op(const PyValue& a, const PyValue& b, std::string_view op) {
  // Applies only when an mpf takes part and neither side is complex; not_applicable leaves the
  // operation to other handlers.
  if (!a.is(PyKind::Mpf) && !b.is(PyKind::Mpf)) return not_applicable;
  if (a.is_complex() || b.is_complex()) return not_applicable;
  std::optional<MpfNumber> x = mpf_from_value(a);
  // b is converted only when a succeeded; either failure gives the same TypeError.
  std::optional<MpfNumber> y = x ? mpf_from_value(b) : std::nullopt;
  if (!x || !y) return unsupported_operand(op);

  // The left operand is the base and the right one the exponent.
  if (op == "**") return mpf_power(*x, *y);

  MpfNumber r(kMpfOpBits);
  if (op == "+") {
    mpfr_add(r.get(), x->get(), y->get(), MPFR_RNDN);
  } else if (op == "-") {
    mpfr_sub(r.get(), x->get(), y->get(), MPFR_RNDN);
  } else if (op == "*") {
    mpfr_mul(r.get(), x->get(), y->get(), MPFR_RNDN);
  } else if (op == "/") {
    // A zero divisor of either sign raises before mpfr_div could produce an infinity.
    if (mpfr_zero_p(y->get())) return zero_division_error();
    mpfr_div(r.get(), x->get(), y->get(), MPFR_RNDN);
  } else {
    return unsupported_operand(op);
  }
  // Every arithmetic result leaves as a plain float through to_float, not as an mpf.
  return py_float(to_float(r));
}

}  // namespace qo
