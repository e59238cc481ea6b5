// Big integers: the payload that holds its limbs, and sums and products on
// GMP's limb functions, so that a result within 64 bits allocates nothing and
// a larger one allocates once, at its final size.
#include "qo/runtime/num.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace qo {

PyBigIntObj* PyBigIntObj::make(std::size_t n) {
  void* mem = ::operator new(sizeof(PyBigIntObj) + n * sizeof(mp_limb_t));
  return ::new (mem) PyBigIntObj();
}

namespace {

// A BigInt of `n` limbs, the highest nonzero. Kept out of line so that the
// callers' paths that fit an Int stay small.
[[gnu::noinline]] PyValue new_bigint(const mp_limb_t* limbs, std::size_t n, bool negative) {
  PyBigIntObj* obj = PyBigIntObj::make(n);
  std::memcpy(obj->limbs(), limbs, n * sizeof(mp_limb_t));
  obj->seal(n, negative);
  return PyValue::adopt(PyKind::BigInt, obj);
}

// bigint_from_limbs, inline for the small sums and products below, most of
// which fit an Int.
inline PyValue limbs_value(const mp_limb_t* limbs, std::size_t n, bool negative) {
  while (n > 0 && limbs[n - 1] == 0) --n;
  if (n == 0) return PyValue::from_int(0);
  if (n == 1) {
    // -2^63 is the one magnitude past INT64_MAX that still fits.
    const mp_limb_t m = limbs[0];
    if (m <= static_cast<mp_limb_t>(INT64_MAX))
      return PyValue::from_int(negative ? -static_cast<std::int64_t>(m) : static_cast<std::int64_t>(m));
    if (negative && m == static_cast<mp_limb_t>(INT64_MAX) + 1) return PyValue::from_int(INT64_MIN);
  }
  return new_bigint(limbs, n, negative);
}

// Results of up to this many limbs are computed on the stack and copied into
// their payload; larger ones are computed in place.
constexpr std::size_t kStackLimbs = 16;

// Where a result's limbs are written: a stack buffer, or the payload itself
// when the result may be large.
class LimbOut {
 public:
  explicit LimbOut(std::size_t most) {
    if (most > kStackLimbs) {
      obj_ = PyBigIntObj::make(most);
      p_ = obj_->limbs();
    }
  }
  ~LimbOut() { delete obj_; }
  LimbOut(const LimbOut&) = delete;
  LimbOut& operator=(const LimbOut&) = delete;

  mp_limb_t* data() { return p_; }

  // The value of the first `n` limbs with a sign.
  PyValue finish(std::size_t n, bool negative) {
    while (n > 0 && p_[n - 1] == 0) --n;
    if (!obj_ || n <= 1) return bigint_from_limbs(p_, n, negative);
    obj_->seal(n, negative);
    return PyValue::adopt(PyKind::BigInt, std::exchange(obj_, nullptr));
  }

 private:
  mp_limb_t stack_[kStackLimbs];
  mp_limb_t* p_ = stack_;
  PyBigIntObj* obj_ = nullptr;
};

struct Limbs {
  const mp_limb_t* p;
  std::size_t n;  // without high zero limbs
  bool neg;
};

inline Limbs limbs_of(mpz_srcptr z) {
  const int size = z->_mp_size;
  return {z->_mp_d, static_cast<std::size_t>(size < 0 ? -size : size), size < 0};
}

// The limbs of a Bool, Int or BigInt; a 64-bit value keeps its magnitude in
// `small`.
struct Operand {
  mp_limb_t small = 0;
  Limbs l;
  explicit Operand(const PyValue& v) {
    if (v.is_bigint()) {
      l = limbs_of(v.as_bigint().get_mpz_t());
      return;
    }
    const std::int64_t i = v.as_small_int();
    small = i < 0 ? ~static_cast<mp_limb_t>(i) + 1 : static_cast<mp_limb_t>(i);
    l = {&small, i != 0 ? 1u : 0u, i < 0};
  }
  Operand(const Operand&) = delete;
  Operand& operator=(const Operand&) = delete;
};

using u128 = unsigned __int128;

// Limbs of |x| - |y| (|x| > |y|, n the length of x) up to its highest
// nonzero one, found a chunk at a time on the stack without keeping them.
std::size_t difference_length(const mp_limb_t* x, std::size_t n, const mp_limb_t* y, std::size_t yn) {
  mp_limb_t chunk[kStackLimbs];
  mp_limb_t borrow = 0;
  std::size_t length = 0;
  for (std::size_t i = 0; i < n; i += kStackLimbs) {
    const auto len = static_cast<mp_size_t>(std::min(kStackLimbs, n - i));
    const auto ylen = static_cast<mp_size_t>(i < yn ? std::min<std::size_t>(static_cast<std::size_t>(len), yn - i) : 0);
    mp_limb_t b = 0;
    if (ylen > 0)
      b = mpn_sub(chunk, x + i, len, y + i, ylen);
    else
      std::memcpy(chunk, x + i, static_cast<std::size_t>(len) * sizeof(mp_limb_t));
    if (borrow != 0) b |= mpn_sub_1(chunk, chunk, len, 1);
    borrow = b;
    for (mp_size_t k = len; k-- > 0;)
      if (chunk[k] != 0) {
        length = i + static_cast<std::size_t>(k) + 1;
        break;
      }
  }
  return length;
}

PyValue signed_sum(Limbs x, Limbs y) {
  if (x.n < y.n) std::swap(x, y);
  if (y.n == 0) return bigint_from_limbs(x.p, x.n, x.neg);
  if (x.neg == y.neg) {
    LimbOut out(x.n + 1);
    out.data()[x.n] = mpn_add(out.data(), x.p, x.n, y.p, y.n);
    return out.finish(x.n + 1, x.neg);
  }
  // Opposite signs: |x| - |y| with |x| > |y|. Limbs above the highest one
  // where equal-length operands differ cancel.
  std::size_t n = x.n;
  if (x.n == y.n) {
    while (n > 0 && x.p[n - 1] == y.p[n - 1]) --n;
    if (n == 0) return py_int(0);
    if (x.p[n - 1] < y.p[n - 1]) std::swap(x, y);
  }
  // A long difference may still shrink a lot: measure it first, so that it
  // is allocated at its own length (and not at all when it fits an Int).
  if (n > kStackLimbs) n = difference_length(x.p, n, y.p, std::min(y.n, n));
  // The difference is below 2^(64 n): its low n limbs are those of the low
  // n limbs' difference.
  LimbOut out(n);
  mpn_sub(out.data(), x.p, static_cast<mp_size_t>(n), y.p, static_cast<mp_size_t>(std::min(y.n, n)));
  return out.finish(n, x.neg);
}

std::uint64_t limb_bits(const mp_limb_t* p, std::size_t n) {
  return n == 0 ? 0 : (n - 1) * GMP_NUMB_BITS + (GMP_NUMB_BITS - __builtin_clzll(p[n - 1]));
}

PyResult product(Limbs x, Limbs y) {
  if (x.n == 0 || y.n == 0) return py_int(0);
  if (x.n < y.n) std::swap(x, y);
  // The product has lx + ly - 1 or lx + ly bits: refuse before multiplying.
  std::uint64_t lx = limb_bits(x.p, x.n), ly = limb_bits(y.p, y.n);
  if (lx + ly - 1 > kMaxExactBits) return unsupported_error("an integer beyond 64 bits");
  std::size_t n = x.n + y.n;
  LimbOut out(n);
  if (y.n == 1)
    out.data()[x.n] = mpn_mul_1(out.data(), x.p, static_cast<mp_size_t>(x.n), y.p[0]);
  else
    mpn_mul(out.data(), x.p, static_cast<mp_size_t>(x.n), y.p, static_cast<mp_size_t>(y.n));
  if (out.data()[n - 1] == 0) --n;
  if (limb_bits(out.data(), n) > kMaxExactBits) return unsupported_error("an integer beyond 64 bits");
  return out.finish(n, x.neg != y.neg);
}

// An integer of at most two limbs as sign and magnitude; false for a longer
// BigInt.
struct Small {
  u128 mag;
  bool neg;
};

inline bool small_of(const PyValue& v, Small& out) {
  if (v.is_bigint()) {
    const Limbs l = limbs_of(v.as_bigint().get_mpz_t());  // 1 limb or more: a BigInt is never zero
    if (l.n > 2) return false;
    out.mag = l.n == 2 ? (u128(l.p[1]) << 64) | l.p[0] : u128(l.p[0]);
    out.neg = l.neg;
    return true;
  }
  const std::int64_t i = v.as_small_int();
  out.mag = i < 0 ? u128(~static_cast<std::uint64_t>(i) + 1) : u128(static_cast<std::uint64_t>(i));
  out.neg = i < 0;
  return true;
}

// The value of carry * 2^128 + mag with a sign.
inline PyValue small_value(u128 mag, mp_limb_t carry, bool neg) {
  const mp_limb_t r[3] = {static_cast<mp_limb_t>(mag), static_cast<mp_limb_t>(mag >> 64), carry};
  return limbs_value(r, 3, neg);
}

inline PyValue small_sum(const Small& x, const Small& y) {
  if (x.neg == y.neg) {
    const u128 sum = x.mag + y.mag;
    return small_value(sum, sum < x.mag ? 1 : 0, x.neg);
  }
  return x.mag >= y.mag ? small_value(x.mag - y.mag, 0, x.neg) : small_value(y.mag - x.mag, 0, y.neg);
}

}  // namespace

PyValue bigint_from_limbs(const mp_limb_t* limbs, std::size_t n, bool negative) {
  return limbs_value(limbs, n, negative);
}

PyValue bigint_to_value(const mpz_class& n) {
  mpz_srcptr z = n.get_mpz_t();
  return bigint_from_limbs(mpz_limbs_read(z), mpz_size(z), mpz_sgn(z) < 0);
}

PyValue int_add(const PyValue& a, const PyValue& b) {
  Small x, y;
  if (small_of(a, x) && small_of(b, y)) return small_sum(x, y);
  const Operand ox(a), oy(b);
  return signed_sum(ox.l, oy.l);
}

PyValue int_sub(const PyValue& a, const PyValue& b) {
  Small x, y;
  if (small_of(a, x) && small_of(b, y)) {
    y.neg = !y.neg;
    return small_sum(x, y);
  }
  const Operand ox(a), oy(b);
  Limbs minus_y = oy.l;
  minus_y.neg = !minus_y.neg;
  return signed_sum(ox.l, minus_y);
}

PyResult int_mul(const PyValue& a, const PyValue& b) {
  Small x, y;
  if (small_of(a, x) && small_of(b, y)) {
    const bool neg = x.neg != y.neg;
    const auto x0 = static_cast<mp_limb_t>(x.mag), x1 = static_cast<mp_limb_t>(x.mag >> 64);
    const auto y0 = static_cast<mp_limb_t>(y.mag), y1 = static_cast<mp_limb_t>(y.mag >> 64);
    if (x1 == 0 && y1 == 0) return small_value(u128(x0) * y0, 0, neg);
    // Schoolbook on four 64-bit products; the sum of each column fits 128 bits.
    const u128 p00 = u128(x0) * y0, p01 = u128(x0) * y1, p10 = u128(x1) * y0, p11 = u128(x1) * y1;
    const u128 mid = (p00 >> 64) + static_cast<mp_limb_t>(p01) + static_cast<mp_limb_t>(p10);
    const u128 high = (mid >> 64) + (p01 >> 64) + (p10 >> 64) + static_cast<mp_limb_t>(p11);
    const mp_limb_t r[4] = {static_cast<mp_limb_t>(p00), static_cast<mp_limb_t>(mid), static_cast<mp_limb_t>(high),
                            static_cast<mp_limb_t>(p11 >> 64) + static_cast<mp_limb_t>(high >> 64)};
    return bigint_from_limbs(r, 4, neg);
  }
  const Operand ox(a), oy(b);
  return product(ox.l, oy.l);
}

}  // namespace qo
