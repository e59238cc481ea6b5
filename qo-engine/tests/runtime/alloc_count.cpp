// How many allocations integer results cost, counted by replacing the global
// allocation functions and GMP's memory functions. A program of its own, so
// that the replacement touches no other test.
#include "qo/runtime/py.h"

// This program's include path lacks the tests' folder.
#include "../test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <string>

namespace {

// Counting is per thread and off by default, so only allocations made on this thread while
// allocations_of runs are tallied.
thread_local bool t_counting = false;
// Reset to zero by allocations_of before each measured call.
thread_local std::size_t t_allocations = 0;

// One counter serves both operator new and the GMP hooks; a zero-size request is raised to one
// byte so malloc returns a real pointer instead of possibly null, which operator new would turn
// into bad_alloc.
void* counted_malloc(std::size_t n) {
  if (t_counting) ++t_allocations;
  return std::malloc(n == 0 ? 1 : n);
}

}  // namespace

// Every form of global new goes through counted_malloc and every form of delete through free, so
// memory from either side can be released by the other.
void* operator new(std::size_t n) {
  if (void* p = counted_malloc(n)) return p;
  throw std::bad_alloc();
}
// Array new delegates to scalar new, so it counts once and throws the same way.
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return counted_malloc(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return counted_malloc(n); }
// Releases are never counted; the tests measure allocations only.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using namespace qo;

// Installed as GMP's allocator only inside allocations_of, so GMP allocations count exactly like
// operator new.
void* gmp_alloc(std::size_t n) { return counted_malloc(n); }
// A reallocation counts as one allocation whether it grows or shrinks the block; the old size is
// not needed by realloc.
void* gmp_realloc(void* p, std::size_t, std::size_t n) {
  if (t_counting) ++t_allocations;
  return std::realloc(p, n);
}
// free needs no size, so GMP's size argument is dropped.
void gmp_free(void* p, std::size_t) { std::free(p); }

// The allocations made while `make` runs; its result is kept until after the
// count, so that releasing it is not part of it.
std::size_t allocations_of(const std::function<PyResult()>& make) {
  // The previous GMP functions are saved here and restored after make, so the counting hooks are
  // in place only for the measured call.
  void* (*old_alloc)(std::size_t);
  void* (*old_realloc)(void*, std::size_t, std::size_t);
  void (*old_free)(void*, std::size_t);
  mp_get_memory_functions(&old_alloc, &old_realloc, &old_free);
  mp_set_memory_functions(gmp_alloc, gmp_realloc, gmp_free);
  // The counter is cleared before counting is switched on, so nothing from an earlier case leaks
  // into this one.
  t_allocations = 0;
  t_counting = true;
  PyResult r = make();
  t_counting = false;
  mp_set_memory_functions(old_alloc, old_realloc, old_free);
  // A failed result still returns its count, but the test is marked failed.
  EXPECT_TRUE(r.ok());
  return t_allocations;
}

using test_support::big;
using test_support::pow2;

// One row: a label for SCOPED_TRACE, the operation to measure, the kind its result must have, and
// how many allocations it may make.
struct Case {
  const char* what;
  std::function<PyResult()> make;
  PyKind kind;
  std::size_t allocations;
};

TEST(IntegerAllocations, OneForABigIntResultNoneForAnIntResult) {
  // Operands are built before any counting starts, so their own allocations belong to no case.
  const PyValue p100 = pow2(100), p63 = pow2(63), p64 = pow2(64), p1500 = pow2(1500), p2000 = pow2(2000);
  const PyValue b79 = big("717897987691852588770249"), p100_5 = big("1267650600228229401496703205381");
  const PyValue below_min = big("-9223372036854775809");
  const PyValue p2000_7 = bigint_to_value(mpz_class(mpz_class(1) << 2000) - 7);
  // made is converted inside the counted call, so that case measures only the conversion into a
  // value.
  const mpz_class made = mpz_class(1) << 90;
  // A BigInt result may cost exactly one allocation; a result that fits in 64 bits, such as (2^100
  // + 5) - 2^100 = 5, must cost none even when both operands are BigInts.
  const Case cases[] = {
      {"2^100 + b", [&] { return py_add(p100, b79); }, PyKind::BigInt, 1},
      {"2^100 - b", [&] { return py_sub(p100, b79); }, PyKind::BigInt, 1},
      {"2^100 * b", [&] { return py_mul(p100, b79); }, PyKind::BigInt, 1},
      {"-(2^100)", [&] { return py_neg(p100); }, PyKind::BigInt, 1},
      {"2^62 * 4", [] { return py_mul(py_int(std::int64_t(1) << 62), py_int(4)); }, PyKind::BigInt, 1},
      {"(2^63 - 1) + 1", [] { return py_add(py_int(INT64_MAX), py_int(1)); }, PyKind::BigInt, 1},
      {"2^1500 * 2^1500", [&] { return py_mul(p1500, p1500); }, PyKind::BigInt, 1},
      {"2^1500 + 2^1500", [&] { return py_add(p1500, p1500); }, PyKind::BigInt, 1},
      {"from a GMP integer", [&] { return PyResult(bigint_to_value(made)); }, PyKind::BigInt, 1},
      {"(2^100 + 5) - 2^100", [&] { return py_sub(p100_5, p100); }, PyKind::Int, 0},
      {"2^63 + -1", [&] { return py_add(p63, py_int(-1)); }, PyKind::Int, 0},
      {"(-2^63 - 1) + 1", [&] { return py_add(below_min, py_int(1)); }, PyKind::Int, 0},
      {"-(2^63)", [&] { return py_neg(p63); }, PyKind::Int, 0},
      {"2^64 * 0", [&] { return py_mul(p64, py_int(0)); }, PyKind::Int, 0},
      {"2^64 - 2^64", [&] { return py_sub(p64, p64); }, PyKind::Int, 0},
      {"2^2000 - (2^2000 - 7)", [&] { return py_sub(p2000, p2000_7); }, PyKind::Int, 0},
  };
  // make runs twice: once counted, then again uncounted to check the kind.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(allocations_of(c.make), c.allocations);
    EXPECT_EQ(c.make().value().kind(), c.kind);
  }
}

// Cloning a BigInt must allocate nothing, and once the clone is released the original must again
// hold the only reference.
TEST(IntegerAllocations, CopiesShareTheirPayload) {
  const PyValue a = pow2(100);
  // The clone is alive while counting, as part of the returned result; that result is released
  // before the refs check below.
  const std::size_t n = allocations_of([&] {
    PyValue b = py_clone(a);
    return PyResult(b);
  });
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(a.obj()->refs, 1u);
}

}  // namespace
