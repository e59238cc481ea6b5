// Floating-point kernels. This file is compiled with -ffp-contract=off: every
// fused multiply-add is written out as fma(), every other operation rounds on
// its own, so the results are the same bits everywhere.
//
// fma() is the processor's instruction where it has one and the C library's
// exact software fma otherwise: each public kernel is built twice (with and
// without the FMA instruction set) and the loader picks one clone per process.
#include "qo/runtime/pymath.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace qo {

namespace kernel_tables {
// The kernels read these tables in fixed strides: exp_tab, log_tab and log2_tab in pairs, and
// pow_log_tab in rows of four.
extern const std::uint64_t exp_tab[256];
extern const double log_tab[256];
extern const double log2_tab[128];
extern const double pow_log_tab[512];
}  // namespace kernel_tables

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define QO_KERNEL [[gnu::target_clones("fma", "default")]]
#else
#define QO_KERNEL
#endif

namespace {

using std::uint32_t;
using std::uint64_t;
using std::int64_t;
using std::int32_t;

// memcpy reinterprets the bits without breaking the aliasing rules, as a pointer cast would.
[[gnu::always_inline]] inline uint64_t as_u64(double x) {
  uint64_t u;
  std::memcpy(&u, &x, sizeof u);
  return u;
}

[[gnu::always_inline]] inline double as_f64(uint64_t u) {
  double x;
  std::memcpy(&x, &u, sizeof x);
  return x;
}

// Holds the sign bit and the biased exponent; callers mask with 0x7ff to drop the sign.
[[gnu::always_inline]] inline uint32_t top12(double x) { return static_cast<uint32_t>(as_u64(x) >> 52); }

[[gnu::always_inline]] inline double fma(double a, double b, double c) { return __builtin_fma(a, b, c); }

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---- shared constants of exp, log and pow ----------------------------------

constexpr double Ln2hi = 0x1.62e42fefa3800p-1;
constexpr double Ln2lo = 0x1.ef35793c76730p-45;
constexpr double InvLn2N = 0x1.71547652b82fep+7;
// Adding Shift to a value of modest size rounds it to an integer, which then sits in the low
// mantissa bits of the sum; subtracting Shift again recovers that integer as a double.
constexpr double Shift = 0x1.8p52;
constexpr double NegLn2hiN = -0x1.62e42fefa0000p-8;
constexpr double NegLn2loN = -0x1.cf79abc9e3b3ap-47;
constexpr double C2 = 0x1.ffffffffffdbdp-2;
constexpr double C3 = 0x1.555555555543cp-3;
constexpr double C4 = 0x1.55555cf172b91p-5;
constexpr double C5 = 0x1.1111167a4d017p-7;

constexpr int kExpBits = 7;
// The low kExpBits bits of the rounded integer pick one of kExpN table slots, and the remaining
// bits go to the exponent.
constexpr uint64_t kExpN = 1u << kExpBits;

}  // namespace

// ---- exp ----------------------------------------------------------------------

namespace {

// 512 <= |x| < 1024: the scale alone would overflow or underflow. The scale
// carries the sign of pow's result for a negative base (exp's is positive).
[[gnu::always_inline]] inline double exp_special(double tmp, uint64_t sbits, uint64_t ki) {
  // Bit 31 of ki is clear when the rounded integer is non-negative, which is the overflow side.
  // The exponent is lowered by 1009 so that scale stays finite, and the final multiply by 2^1009
  // supplies the overflow.
  if ((ki & 0x80000000u) == 0) {
    sbits -= 1009ull << 52;
    double scale = as_f64(sbits);
    return fma(scale, tmp, scale) * 0x1p1009;
  }
  // On the underflow side, scale is raised by 2^1022 and the result is scaled back by 2^-1022 at
  // the end.
  sbits += 1022ull << 52;
  double scale = as_f64(sbits);
  double y = scale * tmp + scale;
  if (std::fabs(y) < 1.0) {
    // Round once at the subnormal precision before scaling down.
    double one = y < 0.0 ? -1.0 : 1.0;
    // lo gathers the rounding errors of y. Adding and then removing one (hi = y ± 1) rounds the
    // sum at the bit position that the subnormal result keeps, so the final multiply is exact
    // instead of rounding a second time.
    double lo = scale * tmp + (scale - y);
    double hi = y + one;
    lo = ((one - hi) + y) + lo;
    y = (lo + hi) - one;
    // A zero after that rounding takes the sign of scale, so pow with a negative base yields -0.0.
    if (y == 0.0) y = as_f64(sbits & 0x8000000000000000ull);
  }
  return y * 0x1p-1022;
}

}  // namespace

QO_KERNEL double math_exp(double x) {
  uint32_t abstop = top12(x) & 0x7ff;
  // Because the subtraction is unsigned, it wraps, so one comparison catches both abstop below
  // 0x3c9 and abstop of 0x408 and up.
  if (abstop - 0x3c9 >= 0x408 - 0x3c9) {
    if (abstop < 0x3c9) return 1.0 + x;  // |x| < 2^-54
    if (abstop >= 0x409) {
      // -inf gives exactly 0. +inf and NaN reach the next line, where 1 + x gives inf or NaN.
      if (as_u64(x) == as_u64(-kInf)) return 0.0;
      if (abstop >= 0x7ff) return 1.0 + x;
      // For a finite x beyond the range handled below, a negative x underflows to 0 and a positive
      // x overflows.
      return (as_u64(x) >> 63) ? 0.0 : kInf;
    }
    abstop = 0;  // 512 <= |x| < 1024
  }
  // kd becomes x times InvLn2N rounded to an integer whose bits sit at the bottom of ki. r is what
  // remains of x after subtracting kd times the two-part constant NegLn2hiN + NegLn2loN.
  double kd = fma(x, InvLn2N, Shift);
  uint64_t ki = as_u64(kd);
  kd -= Shift;
  double r = fma(kd, NegLn2hiN, x);
  r = fma(kd, NegLn2loN, r);
  // idx picks a pair. The first entry is a small correction added to r, and the second is the bit
  // pattern of a scale; the shift by 52 - kExpBits moves ki's bits above the low kExpBits into its
  // exponent field. The result is scale * (1 + tmp), formed with one fma.
  uint64_t idx = 2 * (ki % kExpN);
  double tail = as_f64(kernel_tables::exp_tab[idx]);
  uint64_t sbits = kernel_tables::exp_tab[idx + 1] + (ki << (52 - kExpBits));
  double r2 = r * r;
  double r4 = r2 * r2;
  double tmp = fma(r2, fma(r, C3, C2), tail + r);
  tmp = fma(r4, fma(r, C5, C4), tmp);
  // abstop was zeroed above for 512 <= |x| < 1024, where scale alone could overflow or underflow.
  if (abstop == 0) return exp_special(tmp, sbits, ki);
  double scale = as_f64(sbits);
  return fma(scale, tmp, scale);
}

// ---- log ----------------------------------------------------------------------

namespace {

// Subtracting kLogOff from the bits makes tmp's exponent field the k in x = 2^k * z, with z in an
// interval that starts at kLogOff's value rather than at 1.
constexpr uint64_t kLogOff = 0x3fe6000000000000ull;

// Inputs of log and log2 that are zero, negative, subnormal, infinite or NaN
// (top holds the top 16 bits of ix). True with the result in y where it needs
// no tables; false for a subnormal, whose normalised bits go to ix. An out
// parameter rather than std::optional keeps the kernels' code as tight.
[[gnu::always_inline]] inline bool log_edge(double x, uint32_t top, uint64_t& ix, double& y) {
  // Shifting left by one drops the sign, so both +0 and -0 give -inf.
  if ((ix << 1) == 0) {
    y = -kInf;
  } else if (ix == as_u64(kInf)) {
    y = x;
  } else if ((top & 0x7ff0) == 0x7ff0 && (ix << 12) != 0) {
    y = x + x;  // NaN stays NaN
  } else if (top & 0x8000) {
    // Any other negative input, -inf included, is outside the domain.
    y = kNaN;
  } else {
    // Multiplying by 2^52 makes the value normal. After 52 is subtracted, the exponent field holds
    // the true exponent, possibly below zero, and the caller's arithmetic shift reads it back as a
    // negative k.
    ix = as_u64(x * 0x1p52);  // subnormal: normalise
    ix -= 52ull << 52;
    return false;
  }
  return true;
}

}  // namespace

QO_KERNEL double math_log(double x) {
  uint64_t ix = as_u64(x);
  uint32_t top = static_cast<uint32_t>(ix >> 48);
  constexpr uint64_t Lo = 0x3fee000000000000ull;  // 1 - 2^-4
  constexpr uint64_t Hi = 0x3ff1090000000000ull;  // 1 + 0x1.09p-4
  // The unsigned wrap makes this one test for Lo <= ix < Hi, the inputs near 1 that skip the
  // table.
  if (ix - Lo < Hi - Lo) {
    // Exactly 1 returns +0 without going through the polynomial.
    if (ix == 0x3ff0000000000000ull) return 0.0;
    constexpr double B0 = -0x1p-1, B1 = 0x1.5555555555577p-2, B2 = -0x1.ffffffffffdcbp-3,
                     B3 = 0x1.999999995dd0cp-3, B4 = -0x1.55555556745a7p-3, B5 = 0x1.24924a344de30p-3,
                     B6 = -0x1.fffffa4423d65p-4, B7 = 0x1.c7184282ad6cap-4, B8 = -0x1.999eb43b068ffp-4,
                     B9 = 0x1.78182f7afd085p-4, B10 = -0x1.5521375d145cdp-4;
    double r = x - 1.0;
    double r2 = r * r;
    double r3 = r * r2;
    double q = fma(r3, B10, fma(r2, B9, fma(r, B8, B7)));
    double s = fma(r3, q, fma(r2, B6, fma(r, B5, B4)));
    double u = fma(r3, s, fma(r2, B3, fma(r, B2, B1)));
    // r*r*B0 in extra precision: split r into a 26-bit head and its tail.
    double w = r * 0x1p27;
    double rhi = (r + w) - w;
    double rlo = r - rhi;
    w = (rhi * rhi) * B0;
    double hi = r + w;
    double lo = (r - hi) + w;
    // r*r = rhi*rhi + rlo*(rhi + r). The first term was formed exactly above, and this line adds
    // the second term times B0 to lo.
    lo = fma(B0 * rlo, rhi + r, lo);
    // hi + lo is r + B0*r^2 in extra precision, and the smaller terms r^3*u are added to it in
    // plain precision.
    return fma(r3, u, lo) + hi;
  }
  // Unsigned wrap: top below 0x0010 (zero or subnormal) or at 0x7ff0 and above (infinite, NaN or
  // any negative).
  if (top - 0x0010 >= 0x7ff0 - 0x0010) {
    if (double y; log_edge(x, top, ix, y)) return y;
  }
  uint64_t tmp = ix - kLogOff;
  // The mantissa's top bits select one of 128 subintervals. k comes from an arithmetic shift, so
  // inputs below kLogOff get a negative k.
  int i = static_cast<int>((tmp >> 45) % 128);
  int64_t k = static_cast<int64_t>(tmp) >> 52;
  // Removing k from the exponent field leaves z = x / 2^k.
  uint64_t iz = ix - (tmp & (0xfffull << 52));
  double invc = kernel_tables::log_tab[2 * i];
  double logc = kernel_tables::log_tab[2 * i + 1];
  double z = as_f64(iz);
  // log x = k*ln2 + log c + log(1 + r), where r = z*invc - 1 is formed with one rounding by the
  // fma and invc, logc come as a pair from log_tab.
  double r = fma(z, invc, -1.0);
  double kd = static_cast<double>(k);
  // k*Ln2hi + logc + r is summed into hi, and its rounding error together with the k*Ln2lo part
  // goes into lo.
  double w = fma(kd, Ln2hi, logc);
  double hi = w + r;
  double lo = fma(kd, Ln2lo, (w - hi) + r);
  constexpr double A0 = -0x1.0000000000001p-1, A1 = 0x1.555555551305bp-2, A2 = -0x1.fffffffeb459p-3,
                   A3 = 0x1.999b324f10111p-3, A4 = -0x1.55575e506c89fp-3;
  double r2 = r * r;
  double c = fma(r2, fma(r, A4, A3), fma(r, A2, A1));
  double r3 = r * r2;
  // The polynomial gives log(1+r) - r, with its leading r^2*A0 term folded into the fma chain and
  // hi added last.
  return fma(r3, c, fma(r2, A0, lo)) + hi;
}

// ---- log2 ---------------------------------------------------------------------

QO_KERNEL double math_log2(double x) {
  constexpr double InvLn2hi = 0x1.7154765200000p+0, InvLn2lo = 0x1.705fc2eefa200p-33;
  uint64_t ix = as_u64(x);
  uint32_t top = static_cast<uint32_t>(ix >> 48);
  // Inputs between Lo and Hi use a polynomial in r = x - 1 instead of the table; the unsigned wrap
  // makes this one comparison.
  constexpr uint64_t Lo = 0x3feea4af00000000ull;
  constexpr uint64_t Hi = 0x3ff0b55900000000ull;
  if (ix - Lo < Hi - Lo) {
    if (ix == 0x3ff0000000000000ull) return 0.0;
    constexpr double B0 = -0x1.71547652b82fep-1, B1 = 0x1.ec709dc3a03f7p-2, B2 = -0x1.71547652b7c3fp-2,
                     B3 = 0x1.2776c50f05be4p-2, B4 = -0x1.ec709dd768fe5p-3, B5 = 0x1.a61761ec4e736p-3,
                     B6 = -0x1.7153fbc64a79bp-3, B7 = 0x1.484d154f01b4ap-3, B8 = -0x1.289e4a72c383cp-3,
                     B9 = 0x1.0b32f285aee66p-3;
    double r = x - 1.0;
    double hi = r * InvLn2hi;
    // hi + lo is r times the two-part constant InvLn2hi + InvLn2lo, and the inner fma recovers the
    // rounding error of hi exactly.
    double lo = fma(r, InvLn2lo, fma(r, InvLn2hi, -hi));
    double r2 = r * r;
    double r4 = r2 * r2;
    double p = fma(r, B1, B0);
    double y = fma(r2, p, hi);
    // lo also gains the rounding error of adding the r^2*p term to hi.
    lo = lo + fma(r2, p, hi - y);
    double q = fma(r2, fma(r, B9, B8), fma(r, B7, B6));
    double s = fma(r4, q, fma(r2, fma(r, B5, B4), fma(r, B3, B2)));
    return fma(r4, s, lo) + y;
  }
  if (top - 0x0010 >= 0x7ff0 - 0x0010) {
    if (double y; log_edge(x, top, ix, y)) return y;
  }
  uint64_t tmp = ix - kLogOff;
  // Uses 64 subintervals, one index bit fewer than math_log, so log2_tab holds 64 pairs.
  int i = static_cast<int>((tmp >> 46) % 64);
  int64_t k = static_cast<int64_t>(tmp) >> 52;
  uint64_t iz = ix - (tmp & (0xfffull << 52));
  double invc = kernel_tables::log2_tab[2 * i];
  double logc = kernel_tables::log2_tab[2 * i + 1];
  double z = as_f64(iz);
  double kd = static_cast<double>(k);
  double r = fma(z, invc, -1.0);
  double t1 = r * InvLn2hi;
  double t2 = fma(r, InvLn2lo, fma(r, InvLn2hi, -t1));
  // logc is added to k directly, so log2_tab keeps it in the same base-2 units as k.
  double t3 = kd + logc;
  double hi = t3 + t1;
  // This is t3 + t1 with its exact rounding error, plus t2, the tail of r times the constant.
  double lo = ((t3 - hi) + t1) + t2;
  constexpr double A0 = -0x1.71547652b8339p-1, A1 = 0x1.ec709dc3a04bep-2, A2 = -0x1.7154764702ffbp-2,
                   A3 = 0x1.2776c50034c48p-2, A4 = -0x1.ec7b328ea92bcp-3, A5 = 0x1.a6225e117f92ep-3;
  double r2 = r * r;
  double r4 = r2 * r2;
  double p = fma(r4, fma(r, A5, A4), fma(r2, fma(r, A3, A2), fma(r, A1, A0)));
  return fma(r2, p, lo) + hi;
}

// ---- pow ----------------------------------------------------------------------

namespace {

constexpr uint64_t kPowOff = 0x3fe6955500000000ull;
// Added to ki and shifted left by 52 - kExpBits, this value lands on bit 63, the sign bit of the
// scale: (0x800 << 7) << 45 = 1 << 63.
constexpr uint64_t kSignBias = 0x800ull << kExpBits;

// log(x) as hi + tail for a positive normal bit pattern ix.
[[gnu::always_inline]] inline double pow_log(uint64_t ix, double* tail) {
  constexpr double A1 = -0x1.555555555556p-1, A2 = 0x1.0000000000006p-1, A3 = 0x1.999999959554ep-1,
                   A4 = -0x1.555555529a47ap-1, A5 = -0x1.2495b9b4845e9p+0, A6 = 0x1.0002b8b263fc3p+0;
  // Same reduction as math_log, with its own offset and table: z = x / 2^k and r = z*invc - 1.
  uint64_t tmp = ix - kPowOff;
  int i = static_cast<int>((tmp >> 45) % 128);
  int64_t k = static_cast<int64_t>(tmp) >> 52;
  uint64_t iz = ix - (tmp & (0xfffull << 52));
  double z = as_f64(iz);
  double kd = static_cast<double>(k);
  double invc = kernel_tables::pow_log_tab[4 * i];
  double logc = kernel_tables::pow_log_tab[4 * i + 2];
  double logctail = kernel_tables::pow_log_tab[4 * i + 3];
  double r = fma(z, invc, -1.0);
  double t1 = fma(kd, Ln2hi, logc);
  double t2 = t1 + r;
  double lo1 = fma(kd, Ln2lo, logctail);
  double lo2 = (t1 - t2) + r;
  // The r^2/2 term is formed as ar2 = -r^2/2 together with its exact error lo3, so the logarithm
  // keeps precision beyond one double.
  double ar = -0.5 * r;
  double ar2 = r * ar;
  double ar3 = r * ar2;
  double hi = t2 + ar2;
  double lo3 = fma(ar, r, -ar2);
  double lo4 = (t2 - hi) + ar2;
  double p = fma(ar2, fma(ar2, fma(r, A6, A5), fma(r, A4, A3)), fma(r, A2, A1));
  double lo = fma(ar3, p, ((lo2 + lo1) + lo3) + lo4);
  double y = hi + lo;
  *tail = (hi - y) + lo;
  return y;
}

// e^(x + xtail), negated when sign_bias is set.
[[gnu::always_inline]] inline double pow_exp(double x, double xtail, uint64_t sign_bias) {
  uint32_t abstop = top12(x) & 0x7ff;
  if (abstop - 0x3c9 >= 0x408 - 0x3c9) {
    if (abstop < 0x3c9) {
      double one = 1.0 + x;
      return sign_bias ? -one : one;
    }
    if (abstop >= 0x409) {
      double v = (as_u64(x) >> 63) ? 0.0 : kInf;
      // On overflow or underflow the sign that pow chose is kept, giving ±0 or ±inf.
      return sign_bias ? -v : v;
    }
    abstop = 0;
  }
  double kd = fma(x, InvLn2N, Shift);
  uint64_t ki = as_u64(kd);
  kd -= Shift;
  double r = fma(kd, NegLn2hiN, x);
  r = fma(kd, NegLn2loN, r);
  // Same steps as math_exp, except that xtail (the tail of y*log x) is added to r and sign_bias
  // flips the sign of the scale.
  r = r + xtail;
  uint64_t idx = 2 * (ki % kExpN);
  double tail = as_f64(kernel_tables::exp_tab[idx]);
  uint64_t sbits = kernel_tables::exp_tab[idx + 1] + ((ki + sign_bias) << (52 - kExpBits));
  double r2 = r * r;
  double r4 = r2 * r2;
  double tmp = fma(r2, fma(r, C3, C2), tail + r);
  tmp = fma(r4, fma(r, C5, C4), tmp);
  if (abstop == 0) return exp_special(tmp, sbits, ki);
  double scale = as_f64(sbits);
  return fma(scale, tmp, scale);
}

// 0: not an integer, 1: odd integer, 2: even integer.
[[gnu::always_inline]] inline int check_int(uint64_t iy) {
  // e is the biased exponent, and bit 0x3ff + 52 - e is the units bit of the mantissa. For y =
  // 3.0, e = 0x400, so bit 51 is the units bit: the bits below it are zero and bit 51 is set,
  // which gives odd.
  int e = static_cast<int>(iy >> 52 & 0x7ff);
  // In magnitude below 1, a non-zero y cannot be an integer.
  if (e < 0x3ff) return 0;
  // The exponent is so large that every mantissa bit lies above the units place, so y is an even
  // integer.
  if (e > 0x3ff + 52) return 2;
  if (iy & ((1ull << (0x3ff + 52 - e)) - 1)) return 0;
  if (iy & (1ull << (0x3ff + 52 - e))) return 1;
  return 2;
}

// True for ±0, ±inf and NaN.
[[gnu::always_inline]] inline bool zero_inf_nan(uint64_t i) { return 2 * i - 1 >= 2 * as_u64(kInf) - 1; }

}  // namespace

QO_KERNEL double math_pow(double x, double y) {
  uint64_t sign_bias = 0;
  uint64_t ix = as_u64(x);
  uint64_t iy = as_u64(y);
  uint32_t topx = top12(x);
  uint32_t topy = top12(y);
  // Only unusual x or y take this branch; the common case goes straight to the log and exp at the
  // end.
  if (topx - 0x001 >= 0x7ff - 0x001 || (topy & 0x7ff) - 0x3be >= 0x43e - 0x3be) {
    // x is zero, subnormal, negative, infinite or NaN, or |y| < 2^-65,
    // |y| >= 2^63, or y is infinite or NaN.
    if (zero_inf_nan(iy)) {
      // y is ±0, ±inf or NaN here, because zero_inf_nan doubles away the sign and the -1 wraps
      // zero to the top, so one compare catches all three. y = ±0 gives 1 for every x, even NaN.
      if (2 * iy == 0) return 1.0;
      // x = 1 gives 1 for every y, even NaN.
      if (ix == as_u64(1.0)) return 1.0;
      if (2 * ix > 2 * as_u64(kInf) || 2 * iy > 2 * as_u64(kInf)) return x + y;
      if (2 * ix == 2 * as_u64(1.0)) return 1.0;
      // y is infinite here. |x| < 1 with y = +inf, or |x| > 1 with y = -inf, gives 0; the other
      // two cases fall through to y*y, which is +inf.
      if ((2 * ix < 2 * as_u64(1.0)) == !(iy >> 63)) return 0.0;
      return y * y;
    }
    if (zero_inf_nan(ix)) {
      // x is ±0 or ±inf, so x*x is +0 or +inf. The sign returns only for a negative x and an odd
      // y, and a negative y takes the reciprocal: pow(-0.0, -3) = 1/-0.0 = -inf.
      double x2 = x * x;
      if ((ix >> 63) && check_int(iy) == 1) x2 = -x2;
      return (iy >> 63) ? 1 / x2 : x2;
    }
    // x and y are finite and non-zero.
    if (ix >> 63) {
      int yint = check_int(iy);
      // A negative base needs an integer exponent, and an odd one makes the result negative
      // through sign_bias.
      if (yint == 0) return kNaN;
      if (yint == 1) sign_bias = kSignBias;
      ix &= 0x7fffffffffffffffull;
      topx &= 0x7ff;
    }
    if ((topy & 0x7ff) - 0x3be >= 0x43e - 0x3be) {
      // y is even here (or x was positive), so no sign bias.
      if (ix == as_u64(1.0)) return 1.0;
      // For a tiny |y| the result rounds to 1, nudged by y toward the side on which the true value
      // lies.
      if ((topy & 0x7ff) < 0x3be) return ix > as_u64(1.0) ? 1.0 + y : 1.0 - y;
      // For a huge |y|, x > 1 with a positive y, or x < 1 with a negative y, overflows; every
      // other case underflows to 0.
      return (ix > as_u64(1.0)) == (topy < 0x800) ? kInf : 0.0;
    }
    // x may still carry its sign bit in the product, so the sign is cleared again. Subnormal x is
    // normalised as in log_edge, and pow_log's k absorbs the exponent that is 52 too low.
    if (topx == 0) {
      ix = as_u64(x * 0x1p52);
      ix &= 0x7fffffffffffffffull;
      ix -= 52ull << 52;
    }
  }
  double ltail;
  double l = pow_log(ix, &ltail);
  double ehi = y * l;
  // ehi + elo is y*l with its exact rounding error plus y times the log's tail, so the exponent
  // passed to pow_exp keeps the extra precision.
  double elo = fma(y, ltail, fma(y, l, -ehi));
  return pow_exp(ehi, elo, sign_bias);
}

// ---- fdlibm family: expm1, log1p, log10, sinh, cosh, tanh ----------------------

namespace {

// Upper 32 bits: sign, exponent and the top 20 mantissa bits, which the thresholds below are
// compared with.
[[gnu::always_inline]] inline uint32_t high_word(double x) { return static_cast<uint32_t>(as_u64(x) >> 32); }

// Adds k to the biased exponent field of y (wrapping bit arithmetic).
[[gnu::always_inline]] inline double add_exponent(double y, int32_t k) {
  // Adding k to the exponent field multiplies by 2^k as long as the field stays within its range.
  return as_f64(as_u64(y) + (static_cast<uint64_t>(static_cast<int64_t>(k)) << 52));
}

constexpr double fd_ln2_hi = 0x1.62e42fee00000p-1;
constexpr double fd_ln2_lo = 0x1.a39ef35793c76p-33;

}  // namespace

QO_KERNEL double math_expm1(double x) {
  constexpr double invln2 = 0x1.71547652b82fep+0;
  constexpr double o_threshold = 0x1.62e42fefa39efp+9;
  constexpr double Q1 = -0x1.11111111110f4p-5, Q2 = 0x1.a01a019fe5585p-10, Q3 = -0x1.4ce199eaadbb7p-14,
                   Q4 = 0x1.0cfca86e65239p-18, Q5 = -0x1.afdb76e09c32dp-23;
  uint32_t hx = high_word(x) & 0x7fffffff;
  bool negative = (as_u64(x) >> 63) != 0;

  // NaN propagates, a large negative x returns exactly -1, and a positive x above o_threshold
  // overflows; a large positive x below it continues.
  if (hx >= 0x4043687a) {  // |x| >= 56 ln 2
    if (std::isnan(x)) return x + x;
    if (negative) return -1.0;
    if (x > o_threshold) return kInf;
  }

  int32_t k;
  double c;
  if (hx > 0x3fd62e42) {  // |x| > ln2 / 2
    double hi, lo;
    // Between ln2/2 and 1.5 ln2 the reduction uses k = ±1 without a multiply.
    if (hx < 0x3ff0a2b2) {  // |x| < 1.5 ln 2
      if (!negative) {
        hi = x - fd_ln2_hi;
        lo = fd_ln2_lo;
        k = 1;
      } else {
        hi = x + fd_ln2_hi;
        lo = -fd_ln2_lo;
        k = -1;
      }
      // x becomes the reduced argument hi - lo, and c the rounding error of that subtraction,
      // which later steps take back out.
      x = hi - lo;
      c = (hi - x) - lo;
    } else {
      // Adding ±0.5 before truncation rounds x*invln2 to the nearest integer: x = 2 gives 2.885 +
      // 0.5 = 3.385, so k = 3.
      double kf = fma(x, invln2, negative ? -0.5 : 0.5);
      // Truncation toward zero; |x| < 710 keeps kf far inside 32 bits.
      k = static_cast<int32_t>(kf);
      double t = k;
      hi = fma(t, -fd_ln2_hi, x);
      x = fma(-t, fd_ln2_lo, hi);
      c = fma(-t, fd_ln2_lo, hi - x);
    }
  } else if (hx < 0x3c900000) {  // |x| < 2^-54
    // For tiny |x|, expm1(x) rounds to x.
    return x;
  } else {
    k = 0;
    c = 0.0;
  }

  double hfx = 0.5 * x;
  double hxs = x * hfx;
  double hxs2 = hxs * hxs;
  double hxs4 = hxs2 * hxs2;
  double r1 = fma(hxs4, fma(hxs, Q5, Q4), fma(hxs2, fma(hxs, Q3, Q2), fma(hxs, Q1, 1.0)));
  double t = fma(-r1, hfx, 3.0);
  double e = hxs * ((r1 - t) / fma(-x, t, 6.0));
  // With no reduction, the polynomial term e gives the answer directly as x - (x*e - hxs).
  if (k == 0) return x - fma(x, e, -hxs);

  // For k != 0, c is folded into e so that x - e approximates e^r - 1 for the reduced r.
  e = fma(x, e - c, -c) - hxs;
  // For k = -1, e^(r - ln2) - 1 = (e^r - 1)/2 - 1/2, computed as (x - e)*0.5 - 0.5.
  if (k == -1) return fma(x - e, 0.5, -0.5);
  // For k = 1, 2e^r - 1 = 2(x - e) + 1; when x < -0.25 the same value is taken in the other
  // grouping.
  if (k == 1) {
    if (x < -0.25) return -2.0 * (e - (x + 0.5));
    return fma(x - e, 2.0, 1.0);
  }
  // For other k the result is (1 + x - e)*2^k - 1. Outside 2..56 the one is added before scaling
  // and subtracted after.
  if (k <= -2 || k > 56) {
    double y = (x - e) + 1.0;
    y = add_exponent(y, k);
    return y - 1.0;
  }
  if (k < 20) {
    // For 2 <= k < 20, adding 1 - 2^-k before scaling gives the same value with no subtraction
    // after. For k = 2: 4*((x - e) + 0.75) = 4*(1 + x - e) - 1.
    double t1 = as_f64(static_cast<uint64_t>(0x3ff00000 - (0x200000 >> k)) << 32);  // 1 - 2^-k
    double y = (x - e) + t1;
    return add_exponent(y, k);
  }
  // For 20 <= k <= 56, subtracting 2^-k before adding one likewise gives 2^k*(1 + x - e) - 1 after
  // scaling.
  double t2 = as_f64(static_cast<uint64_t>((0x3ff - k) << 20) << 32);  // 2^-k
  double y = (x - (e + t2)) + 1.0;
  return add_exponent(y, k);
}

QO_KERNEL double math_log1p(double x) {
  constexpr double Lp1 = 0x1.5555555555593p-1, Lp2 = 0x1.999999997fa04p-2, Lp3 = 0x1.2492494229359p-2,
                   Lp4 = 0x1.c71c51d8e78afp-3, Lp5 = 0x1.7466496cb03dep-3, Lp6 = 0x1.39a09d078c69fp-3,
                   Lp7 = 0x1.2f112df3e5244p-3;
  int32_t hx = static_cast<int32_t>(high_word(x));
  int32_t ax = hx & 0x7fffffff;

  // k = 1 means 1 + x must be formed and reduced, while k = 0 uses x itself as f.
  int32_t k = 1;
  double f = 0.0, c = 0.0;
  int32_t hu = 0;
  if (hx < 0x3fda827a) {  // 1 + x < sqrt(2) + a little
    // A high word at or above 0x3ff00000 with the sign set means x <= -1: -1 gives -inf and
    // anything lower gives NaN.
    if (ax >= 0x3ff00000) {  // x <= -1
      if (x == -1.0) return -kInf;
      return kNaN;
    }
    if (ax < 0x3e200000) {  // |x| < 2^-29
      if (ax < 0x3c900000) return x;
      // For |x| < 2^-29 two terms of the series are enough, and below the inner threshold x alone
      // is returned.
      return x - x * x * 0.5;
    }
    // As signed integers, a negative x's high word is lower the smaller its magnitude, so the
    // second test admits negative x down to the threshold's magnitude.
    if (hx > 0 || hx <= static_cast<int32_t>(0xbfd2bec4u)) {  // -0.2929 < x < 0.41422
      k = 0;
      f = x;
      // hu = 1 keeps the later hu == 0 shortcut from being taken for an unreduced f.
      hu = 1;
    }
  }
  if (hx >= 0x7ff00000) return x + x;
  if (k != 0) {
    double u;
    if (hx < 0x43400000) {
      u = 1.0 + x;
      hu = static_cast<int32_t>(high_word(u));
      k = (hu >> 20) - 1023;
      // Below 2^53, forming 1 + x rounds; c is that rounding error divided by u, a first-order
      // correction to log(u).
      c = (k > 0 ? 1.0 - (u - x) : x - (u - 1.0)) / u;  // correction term
    } else {
      u = x;
      hu = static_cast<int32_t>(high_word(u));
      k = (hu >> 20) - 1023;
      c = 0.0;
    }
    hu &= 0x000fffff;
    uint64_t low = as_u64(u) & 0xffffffffull;
    // u keeps its mantissa and its exponent is reset, so that u lies in [1, sqrt2), or with k
    // raised by one in [sqrt2/2, 1); f = u - 1 is then small either way.
    if (hu < 0x6a09e) {  // u < sqrt(2)
      u = as_f64((static_cast<uint64_t>(static_cast<uint32_t>(hu) | 0x3ff00000u) << 32) | low);
    } else {
      k += 1;
      u = as_f64((static_cast<uint64_t>(static_cast<uint32_t>(hu) | 0x3fe00000u) << 32) | low);
      hu = (0x00100000 - hu) >> 2;
    }
    f = u - 1.0;
  }
  double hfsq = 0.5 * f * f;
  double dk = k;
  // hu == 0 here means u's top 20 mantissa bits were zero, so |f| is tiny and a short series
  // replaces the polynomial.
  if (hu == 0) {  // |f| < 2^-20
    if (f == 0.0) {
      if (k == 0) return 0.0;
      c += dk * fd_ln2_lo;
      return dk * fd_ln2_hi + c;
    }
    double R = hfsq * (1.0 - 0.6666666666666666 * f);
    if (k == 0) return f - R;
    return dk * fd_ln2_hi - ((R - (dk * fd_ln2_lo + c)) - f);
  }
  // With s = f/(2+f), log(1+f) = 2*atanh(s). R is the part of that odd series beyond its first
  // terms, combined with hfsq = f^2/2 below.
  double s = f / (2.0 + f);
  double z = s * s;
  double z2 = z * z;
  double z4 = z2 * z2;
  double z6 = z2 * z4;
  double R = z6 * (Lp6 + z * Lp7) + (z4 * (Lp4 + z * Lp5) + (z * Lp1 + z2 * (Lp2 + z * Lp3)));
  if (k == 0) return f - (hfsq - s * (hfsq + R));
  // k*ln2 is added in its two parts, with c joining the low part.
  return dk * fd_ln2_hi - ((hfsq - (s * (hfsq + R) + (dk * fd_ln2_lo + c))) - f);
}

QO_KERNEL double math_log10(double x) {
  constexpr double log10_2hi = 0x1.34413509f6p-2, log10_2lo = 0x1.9fef311f12b36p-42,
                   ivln10 = 0x1.bcb7b1526e50ep-2;
  int64_t hx = static_cast<int64_t>(as_u64(x));
  int64_t k = 0;
  // In the signed view, negatives and values below the smallest normal land here. Zero of either
  // sign gives -inf, a NaN with the sign set propagates, other negatives give NaN, and subnormals
  // are scaled by 2^54 with k lowered to match.
  if (hx < 0x0010000000000000ll) {  // x < 2^-1022, or negative
    if ((hx & 0x7fffffffffffffffll) == 0) return -kInf;
    if (hx < 0) return std::isnan(x) ? x + x : kNaN;
    k -= 54;
    x *= 0x1p54;
    hx = static_cast<int64_t>(as_u64(x));
  }
  if (hx >= 0x7ff0000000000000ll) return x + x;
  k += (hx >> 52) - 1023;
  // For k < 0 the mantissa is placed in [0.5, 1) and the exponent part raised by one, so y and
  // log(m) share a sign. For x = 0.25: k = -2, i = 1, m = 0.5 and y = -1, giving -log10 2 +
  // log(0.5)*ivln10, about -0.602.
  int64_t i = k < 0 ? 1 : 0;
  uint64_t m = (static_cast<uint64_t>(hx) & 0x000fffffffffffffull) | (static_cast<uint64_t>(0x3ff - i) << 52);
  double y = static_cast<double>(k + i);
  double lm = math_log(as_f64(m));
  return y * log10_2hi + (y * log10_2lo + ivln10 * lm);
}

QO_KERNEL double math_sinh(double x) {
  uint32_t ix = high_word(x) & 0x7fffffff;
  // h is ±1/2 with x's sign, and the rest of the function works on |x|.
  double h = (as_u64(x) >> 63) ? -0.5 : 0.5;
  if (ix >= 0x7ff00000) return x + x;
  double ax = std::fabs(x);
  if (ix < 0x40360000) {  // |x| < 22
    if (ix < 0x3e300000) return x;  // |x| < 2^-28
    // With t = e^|x| - 1, e^a - e^-a = t + t/(t+1); for |x| < 1 the algebraically equal form 2t -
    // t^2/(t+1) is used.
    double t = math_expm1(ax);
    if (ix < 0x3ff00000) return h * (2.0 * t - t * t / (t + 1.0));
    return h * (t + t / (t + 1.0));
  }
  // At this size e^-|x| no longer affects the result.
  if (ix < 0x40862e42) return h * math_exp(ax);
  // Past the point where exp(|x|) alone overflows, exp(|x|/2) is squared, so (h*w)*w can still be
  // finite.
  if (ax <= 0x1.633ce8fb9f87dp+9) {
    double w = math_exp(0.5 * ax);
    return (h * w) * w;
  }
  // Beyond that, x*1e307 overflows to an infinity with x's sign.
  return x * 1e307;
}

QO_KERNEL double math_cosh(double x) {
  uint32_t ix = high_word(x) & 0x7fffffff;
  double ax = std::fabs(x);
  // cosh - 1 = t^2 / (2(1 + t)) with t = e^|x| - 1; for the tiniest |x|, w = 1 + t is returned as
  // is.
  if (ix < 0x3fd62e43) {  // |x| < ln2 / 2
    double t = math_expm1(ax);
    double w = 1.0 + t;
    if (ix < 0x3c800000) return w;
    return 1.0 + (t * t) / (w + w);
  }
  if (ix < 0x40360000) {  // |x| < 22
    double t = math_exp(ax);
    return 0.5 * t + 0.5 / t;
  }
  // e^-|x| is negligible here, and above this bound the same split as in math_sinh keeps the
  // product finite up to the last threshold.
  if (ix < 0x40862e42) return 0.5 * math_exp(ax);
  if (as_u64(ax) < 0x408633ce8fb9f87eull) {
    double w = math_exp(0.5 * ax);
    return (0.5 * w) * w;
  }
  // A NaN fails every test above, and x*x keeps it NaN; otherwise the result overflows to inf.
  if (std::isnan(x)) return x * x;
  return kInf;
}

QO_KERNEL double math_tanh(double x) {
  uint32_t ix = high_word(x) & 0x7fffffff;
  bool negative = (as_u64(x) >> 63) != 0;
  // 1/x is ±0 for ±inf, giving ±1, and a NaN propagates through 1/x.
  if (ix >= 0x7ff00000) return negative ? 1.0 / x - 1.0 : 1.0 / x + 1.0;
  double z;
  if (ix < 0x40360000) {  // |x| < 22
    if (x == 0.0) return x;
    // For these tiny values x*(1 + x) rounds to x.
    if (ix < 0x3c800000) return x * (1.0 + x);
    if (ix >= 0x3ff00000) {
      // tanh a = 1 - 2/(e^{2a} + 1), where t + 2 = e^{2a} + 1.
      double t = math_expm1(2.0 * std::fabs(x));
      z = 1.0 - 2.0 / (t + 2.0);
    } else {
      // For a < 1, t = e^{-2a} - 1 and tanh a = -t/(t + 2).
      double t = math_expm1(-2.0 * std::fabs(x));
      z = -t / (t + 2.0);
    }
  } else {
    // For |x| >= 22, tanh rounds to 1.
    z = 1.0;
  }
  return negative ? -z : z;
}

}  // namespace qo
