/*
 * Checks the runtime's Python-style arithmetic by comparing each result with a fixed text. Table
 * tests list Case rows of operator, two operands and expected text. run applies each row's
 * operator and compares the output of show, which gives the result kind and its repr, the error's
 * debug text, or "not applicable" when an operation declines. Further tests probe big-integer and
 * repetition size limits, the work-step counter, symbolic and mpf operands, and exact Fraction
 * conversion from doubles.
 */
#include "qo/runtime/num.h"
#include "qo/runtime/py.h"
#include "qo/runtime/pyfrac.h"
#include "qo/runtime/pysym.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace qo;

namespace {

using namespace qo::test_support;

// Builds a list of Python ints in the given order. An empty initializer gives the empty list that
// a set-difference row uses as its right operand.
PyValue ints(std::initializer_list<long> xs) {
  std::vector<PyValue> v;
  for (long x : xs) v.push_back(py_int(x));
  return py_new_list(std::move(v));
}

using BinOp = PyResult (*)(const PyValue&, const PyValue&);

// A result as kind and repr, or the error's debug text.
std::string show(const PyResult& r) {
  // Errors are checked before the not-applicable state, so value() is reached only for a real
  // result. A value renders as its type name, a space and its repr, for example "int 2".
  if (r.is_error()) return "error " + r.error().debug_text();
  if (r.is_na()) return "not applicable";
  return std::string(r.value().type_name()) + " " + py_repr(r.value());
}

struct Case {
  BinOp op;
  PyValue a, b;
  const char* expect;
};

// Runs every row, not stopping at the first mismatch, and labels each failure with the row index
// and both operand reprs so it can be found in a long table.
void run(std::span<const Case> cases) {
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    EXPECT_EQ(show(c.op(c.a, c.b)), c.expect) << "case " << i << ": " << py_repr(c.a) << ", " << py_repr(c.b);
  }
}

}  // namespace

// Rows climb the numeric tower. Bools act as ints, and 2^62 times 2 gives 2^63, one past
// INT64_MAX, so the result is a big int that still prints as int. -2^62 times 2 lands exactly on
// INT64_MIN. Any zero divisor is ZeroDivision, including False and -0.0, while a NaN divisor gives
// nan. Float addition overflows to inf, but converting pow2(2000) to float is an Overflow error.
TEST(PyArith, NumericTower) {
  const Case cases[] = {
      {py_add, py_bool(true), py_bool(true), "int 2"},
      {py_mul, py_bool(true), py_int(3), "int 3"},
      {py_mul, py_int(4611686018427387904), py_int(2), "int 9223372036854775808"},
      {py_mul, py_int(-4611686018427387904), py_int(2), "int -9223372036854775808"},
      {py_add, py_int(INT64_MAX), py_int(1), "int 9223372036854775808"},
      {py_sub, big("9223372036854775808"), py_int(1), "int 9223372036854775807"},
      {py_sub, py_int(INT64_MIN), py_int(1), "int -9223372036854775809"},
      {py_mul, py_int(INT64_MIN), py_int(-1), "int 9223372036854775808"},
      {py_add, big("9223372036854775808"), py_float(0.5), "float 9.223372036854776e+18"},
      {py_mul, big("9223372036854775808"), big("9223372036854775808"), "int 85070591730234615865843651857942052864"},
      {py_add, py_int(1), py_float(0.5), "float 1.5"},
      {py_add, py_float(0.1), py_float(0.2), "float 0.30000000000000004"},
      {py_truediv, py_int(7), py_int(2), "float 3.5"},
      {py_truediv, py_int(1), py_int(3), "float 0.3333333333333333"},
      {py_truediv, py_int(1), py_int(0), "error ZeroDivision"},
      {py_truediv, py_float(1.0), py_float(0.0), "error ZeroDivision"},
      {py_truediv, py_float(0.0), py_float(-0.0), "error ZeroDivision"},
      {py_truediv, py_float(1.0), py_float(kNan), "float nan"},
      {py_truediv, py_float(1.0), py_bool(false), "error ZeroDivision"},
      {py_truediv, pow2(70), py_int(3), "float 3.935305402391371e+20"},
      {py_truediv, big("1000000000000000000000000000001"), py_int(3), "float 3.333333333333333e+29"},
      {py_truediv, pow2(70), py_int(0), "error ZeroDivision"},
      {py_mul, frac(1, 3), py_int(3), "Fraction Fraction(1, 1)"},
      {py_add, frac(1, 3), frac(1, 6), "Fraction Fraction(1, 2)"},
      {py_sub, py_int(1), frac(1, 3), "Fraction Fraction(2, 3)"},
      {py_truediv, frac(1, 2), py_int(0), "error ZeroDivision"},
      {py_truediv, py_int(1), frac(2, 3), "Fraction Fraction(3, 2)"},
      {py_truediv, pow2(70), frac(1, 2), "Fraction Fraction(2361183241434822606848, 1)"},
      {py_add, frac(1, 2), py_float(0.5), "float 1.0"},
      {py_truediv, py_float(1.0), frac(1, 3), "float 3.0"},
      {py_add, frac(1, 2), py_complex(0, 1), "complex (0.5+1j)"},
      {py_mul, py_complex(1, 2), py_complex(3, 4), "complex (-5+10j)"},
      {py_truediv, py_complex(3, 4), py_complex(1, -2), "complex (-1+2j)"},
      {py_truediv, py_complex(1, 1), py_int(0), "error ZeroDivision"},
      {py_truediv, py_complex(1, 1), py_complex(0, 0), "error ZeroDivision"},
      {py_truediv, py_complex(1, 1), py_complex(kNan, 0), "complex (nan+nanj)"},
      {py_add, py_complex(1, 1), str("a"), "error Type(\"unsupported operand for +\")"},
      {py_add, py_float(1e308), py_float(1e308), "float inf"},
      {py_mul, pow2(2000), py_float(1.0), "error Overflow"},
      {py_truediv, py_int(1), pow2(2000), "float 0.0"},
      {py_truediv, pow2(2000), pow2(1999), "float 2.0"},
  };
  run(cases);
}

// 10^400 is past the double range, so dividing it by 1 overflows. 10^400 / 10^399 still gives
// exactly 10.0, so the quotient of the two big ints is formed before any conversion to float.
TEST(PyArith, BigQuotientIsRoundedOnce) {
  mpz_class p400, p399;
  mpz_ui_pow_ui(p400.get_mpz_t(), 10, 400);
  mpz_ui_pow_ui(p399.get_mpz_t(), 10, 399);
  EXPECT_EQ(show(py_truediv(bigint_to_value(p400), py_int(1))), "error Overflow");
  EXPECT_EQ(show(py_truediv(bigint_to_value(p400), bigint_to_value(p399))), "float 10.0");
}

TEST(PyArith, ProductSizeLimit) {
  // pow2(4194303) has 4194304 bits and doubling it is refused, while pow2(4194302) doubled reaches
  // 4194304 bits and is accepted. The error text is pinned as the runtime words it.
  PyValue a = pow2(4194303);
  EXPECT_EQ(show(py_mul(a, py_int(2))), "error Unsupported(\"an integer beyond 64 bits\")");
  auto ok = py_mul(pow2(4194302), py_int(2));
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(bit_length(ok.value().as_bigint()), 4194304u);
  // Sums have no such check.
  EXPECT_TRUE(py_add(a, a).ok());
}

// Repetition takes only a plain int count: a bool, a big int or a tuple operand is a type error,
// and a negative count gives an empty result. + joins only two values of the same kind. - on lists
// or sets gives a set: [1, 1, 2] - [] is {1, 2}, and [1, 2, 3] - {2.0} drops 2, so the int and the
// float match as members.
TEST(PyArith, TextsListsTuplesSets) {
  PyValue one_tuple = py_new_tuple({py_int(1)});
  const Case cases[] = {
      {py_mul, str("ab"), py_int(3), "str 'ababab'"},
      {py_mul, py_int(3), str("ab"), "str 'ababab'"},
      {py_mul, str("ab"), py_int(-2), "str ''"},
      {py_mul, str("ab"), py_bool(true), "error Type(\"unsupported operand for *\")"},
      {py_mul, str("ab"), pow2(70), "error Type(\"unsupported operand for *\")"},
      {py_mul, one_tuple, py_int(2), "error Type(\"unsupported operand for *\")"},
      {py_mul, ints({1, 2}), py_int(2), "list [1, 2, 1, 2]"},
      {py_mul, py_int(0), ints({1, 2}), "list []"},
      {py_add, ints({1, 2}), ints({3}), "list [1, 2, 3]"},
      {py_add, one_tuple, py_new_tuple({py_int(2)}), "tuple (1, 2)"},
      {py_add, ints({1}), py_new_tuple({py_int(2)}), "error Type(\"unsupported operand for +\")"},
      {py_add, str("a"), py_int(1), "error Type(\"unsupported operand for +\")"},
      {py_add, str("a"), str("b\xc3\xa9"), "str 'ab\xc3\xa9'"},
      {py_sub, py_new_set_unchecked({py_int(1), py_int(2), py_int(3)}), ints({2}), "set {1, 3}"},
      {py_sub, ints({1, 1, 2}), ints({}), "set {1, 2}"},
      {py_sub, ints({1, 2, 3}), py_new_set_unchecked({py_float(2.0)}), "set {1, 3}"},
      {py_sub, py_new_dict({{py_int(1), py_int(2)}}), py_new_dict({{py_int(1), py_int(2)}}),
       "error Type(\"unsupported operand for -\")"},
      {py_add, py_none(), py_int(1), "error Type(\"unsupported operand for +\")"},
      {py_truediv, str("a"), py_int(1), "error Type(\"unsupported operand for /\")"},
      {py_mul, py_new_dict({}), py_int(2), "error Type(\"unsupported operand for *\")"},
  };
  run(cases);
  // 'ab' * 1, concatenation: fresh values, operands unchanged.
  PyValue l = ints({1});
  // Adding l to itself gives a new two-element list, and l keeps its single item.
  auto r = py_add(l, l);
  EXPECT_EQ(py_len_raw(l), 1u);
  EXPECT_EQ(py_len_raw(r.value()), 2u);
}

// A count of 10^18 is a valid int, so the refusal is an Unsupported error specific to each kind,
// not a type error.
TEST(PyArith, HugeRepetitionIsRefused) {
  EXPECT_EQ(show(py_mul(str("ab"), py_int(1000000000000000000))),
            "error Unsupported(\"repeated string is too long\")");
  EXPECT_EQ(show(py_mul(ints({1}), py_int(1000000000000000000))), "error Unsupported(\"repeated list is too long\")");
}

TEST(PyArith, WorkLimit) {
  // The counter is shared across the process, so the limit is set relative to the current count s,
  // allowing three more steps. The add, sub and mul take the count to s+3. The truediv, the fourth
  // step, is refused and raises the hit flag.
  std::uint64_t s = work_limit_steps();
  work_limit_set(s + 3);
  work_limit_clear_hit();
  PyValue one = py_int(1);
  EXPECT_TRUE(py_add(one, one).ok());
  EXPECT_TRUE(py_sub(one, one).ok());
  EXPECT_TRUE(py_mul(one, one).ok());
  EXPECT_FALSE(work_limit_hit());
  EXPECT_EQ(show(py_truediv(one, one)), "error Unsupported(\"work limit\")");
  EXPECT_TRUE(work_limit_hit());
  EXPECT_EQ(work_limit_steps(), s + 4);
  // A failing step still counts.
  EXPECT_FALSE(py_add(one, one).ok());
  EXPECT_EQ(work_limit_steps(), s + 5);
  // Powers and negation are free.
  EXPECT_TRUE(py_pow(one, one).ok());
  EXPECT_TRUE(py_neg(one).ok());
  EXPECT_EQ(work_limit_steps(), s + 5);
  // After the reset the limit no longer blocks, as the successful Fraction addition below shows.
  // The hit flag is cleared separately.
  work_limit_reset();
  work_limit_clear_hit();

  // A Fraction with a Float takes two steps; a type error one.
  s = work_limit_steps();
  // The count is read again after the reset, so these deltas start from a fresh baseline.
  EXPECT_TRUE(py_add(frac(1, 2), py_float(0.5)).ok());
  EXPECT_EQ(work_limit_steps(), s + 2);
  EXPECT_FALSE(py_add(py_none(), one).ok());
  EXPECT_EQ(work_limit_steps(), s + 3);
}

// An Expr operand sends + and ** to the symbolic handler, whose results print as expressions. An
// Expr with a str still ends in the ordinary type error.
TEST(PyArith, SymbolicOperandsGoToTheHandler) {
  PyValue x = py_new_sym(sym_symbol("x"));
  auto r = py_add(x, py_int(1));
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(py_repr(r.value()), "x + 1");
  EXPECT_EQ(py_repr(py_pow(x, py_int(2)).value()), "x**2");
  EXPECT_EQ(py_sub(x, py_new_str("a")).error(), type_error("unsupported operand for -"));
}

// Integer powers stay exact: 2**63 and (-2)**64 go past 64 bits, a negative exponent gives a
// float, and 0**-1 is ZeroDivision. Bases -1, 0 and 1 give their answer for exponents as large as
// 10^30, while 7**2^32 and 2**10^30 hit the size limit, and 2**-10^30 underflows to 0.0. A
// Fraction raised to an integer stays a Fraction up to exponent magnitude 100000. A whole-valued
// Fraction exponent acts as that integer.
TEST(PyPow, Table) {
  // p30 is 10^30, and its parity decides the sign of (-1)**p30 and (-1)**(p30+1).
  mpz_class p30;
  mpz_ui_pow_ui(p30.get_mpz_t(), 10, 30);
  const Case cases[] = {
      {py_pow, py_int(2), py_int(62), "int 4611686018427387904"},
      {py_pow, py_int(2), py_int(63), "int 9223372036854775808"},
      {py_pow, py_int(-2), py_int(63), "int -9223372036854775808"},
      {py_pow, py_int(-2), py_int(64), "int 18446744073709551616"},
      {py_pow, py_int(3), py_int(40), "int 12157665459056928801"},
      {py_pow, py_int(2), py_int(-1), "float 0.5"},
      {py_pow, py_int(0), py_int(-1), "error ZeroDivision"},
      {py_pow, py_int(0), py_int(0), "int 1"},
      {py_pow, py_bool(true), py_bool(false), "int 1"},
      {py_pow, py_int(-1), bigint_to_value(p30), "int 1"},
      {py_pow, py_int(-1), bigint_to_value(p30 + 1), "int -1"},
      {py_pow, py_int(0), bigint_to_value(p30), "int 0"},
      {py_pow, py_int(7), py_int(std::int64_t(1) << 32), "error Unsupported(\"an integer beyond 64 bits\")"},
      {py_pow, py_int(1), py_int(std::int64_t(1) << 40), "int 1"},
      {py_pow, py_int(2), bigint_to_value(p30), "error Unsupported(\"an integer beyond 64 bits\")"},
      {py_pow, py_int(2), bigint_to_value(-p30), "float 0.0"},
      {py_pow, big("-9223372036854775809"), py_int(2), "int 85070591730234615884290395931651604481"},
      {py_pow, big("-9223372036854775809"), py_int(-1), "float -1.0842021724855044e-19"},
      {py_pow, frac(2, 3), py_int(-2), "Fraction Fraction(9, 4)"},
      {py_pow, frac(0, 1), py_int(-1), "error ZeroDivision"},
      {py_pow, frac(1, 2), py_int(100001), "error Unsupported(\"an exact power beyond 100000\")"},
      {py_pow, frac(1, 2), py_int(-100001), "error Unsupported(\"an exact power beyond 100000\")"},
      {py_pow, py_int(2), frac(3, 1), "int 8"},
      {py_pow, py_int(2), frac(-2, 1), "Fraction Fraction(1, 4)"},
      {py_pow, frac(1, 4), py_float(0.5), "float 0.5"},
      {py_pow, py_int(4), frac(1, 2), "float 2.0"},
      {py_pow, py_float(2.0), frac(2, 1), "float 4.0"},
      {py_pow, frac(1, 2), py_bool(true), "Fraction Fraction(1, 2)"},
      {py_pow, frac(1, 2), str("x"), "error Type(\"a number is required\")"},
      {py_pow, str("x"), frac(1, 1), "error Type(\"unsupported operand for **\")"},
      {py_pow, frac(1, 2), py_new_fraction(mpq_class(mpz_class(1) << 70)),
       "error Unsupported(\"an integer beyond 64 bits\")"},
      {py_pow, py_float(-8.0), py_float(2.0), "float 64.0"},
      {py_pow, py_float(0.0), py_float(-1.0), "error ZeroDivision"},
      {py_pow, py_float(-0.0), py_int(-3), "error ZeroDivision"},
      {py_pow, py_float(10.0), py_int(400), "error Overflow"},
      {py_pow, py_float(kNan), py_int(0), "float 1.0"},
      {py_pow, py_float(1.0), py_float(kNan), "float 1.0"},
      {py_pow, py_float(2.0), py_float(kNan), "float nan"},
      {py_pow, py_float(kInf), py_int(2), "float inf"},
      {py_pow, py_float(-kInf), py_float(0.5), "float inf"},
      {py_pow, py_float(-kInf), py_float(-0.5), "float 0.0"},
      {py_pow, py_float(-kInf), py_float(1.5), "float inf"},
      {py_pow, py_float(-kInf), py_float(3.0), "float -inf"},
      {py_pow, py_float(-kInf), py_float(-3.0), "float -0.0"},
      {py_pow, py_float(-0.0), py_float(0.5), "float 0.0"},
      {py_pow, py_float(2.0), py_float(-kInf), "float 0.0"},
      {py_pow, py_int(2), py_float(0.5), "float 1.4142135623730951"},
      {py_pow, py_complex(1, 1), py_int(2), "complex 2j"},
      {py_pow, py_complex(0, 0), py_int(-1), "error ZeroDivision"},
      {py_pow, py_complex(0, 0), py_complex(1, 1), "error ZeroDivision"},
      {py_pow, py_complex(0, 0), py_float(2.5), "complex 0j"},
      {py_pow, py_complex(0, 0), py_int(0), "complex (1+0j)"},
      {py_pow, py_complex(1.5, 0.5), py_int(7), "complex (-15.5625+19.1875j)"},
      {py_pow, py_complex(2, 3), py_int(-3), "complex (-0.020937642239417388-0.004096495220755576j)"},
      // Signs of zero parts as CPython gives them.
      {py_pow, py_complex(2, 0), py_int(-1), "complex (0.5+0j)"},
      {py_pow, py_complex(1, 1), py_int(0), "complex (1+0j)"},
      {py_pow, py_complex(0, 2), py_int(-1), "complex -0.5j"},
      {py_pow, py_complex(-2, 0), py_int(-1), "complex (-0.5-0j)"},
      {py_pow, py_complex(1, -0.0), py_int(-3), "complex (1+0j)"},
      {py_pow, py_complex(0, -2), py_int(-2), "complex (-0.25-0j)"},
      {py_pow, py_complex(1.5, 0.5), py_int(-7), "complex (-0.025497600000000002-0.0314368j)"},
      {py_pow, py_complex(-0.0, 0), py_int(0), "complex (1+0j)"},
      {py_pow, py_complex(2, 0), py_float(-1.0), "complex (0.5+0j)"},
      {py_pow, py_complex(1e200, 1e200), py_int(2), "error Overflow"},
      {py_pow, str("a"), py_int(2), "error Type(\"unsupported operand for **\")"},
      {py_pow, py_int(2), py_none(), "error Type(\"unsupported operand for **\")"},
  };
  run(cases);
}

// Non-integer powers of negative or complex bases give complex results. Each part is checked with
// a relative tolerance of 4e-16, just under two double epsilons. Even the tiny real part of
// (-2)**0.5 must match to that relative precision; it is not accepted as zero.
TEST(PyPow, PolarForms) {
  struct Case {
    PyValue a, b;
    double re, im;  // CPython's values
  };
  Case cases[] = {
      {py_float(-8.0), py_float(1.0 / 3.0), 1.0000000000000002, 1.7320508075688772},
      {py_complex(1, 1), py_float(0.5), 1.0986841134678098, 0.45508986056222733},
      {py_complex(1, 2), py_complex(0.5, 0.25), 0.8259032269525077, 0.7767752634267686},
      {py_int(-2), py_float(0.5), 8.659560562354934e-17, 1.4142135623730951},
  };
  for (const auto& c : cases) {
    auto r = py_pow(c.a, c.b);
    ASSERT_TRUE(r.ok() && r.value().is_complex()) << show(r);
    EXPECT_NEAR(r.value().real(), c.re, 4e-16 * std::fabs(c.re));
    EXPECT_NEAR(r.value().imag(), c.im, 4e-16 * std::fabs(c.im));
  }
}

// 2**4194304 has 4194305 bits and is produced, but one more in the exponent is refused, as is
// 3**4194305. (2^100)**100000 would have 10000001 bits and is refused, while (2^100)**40000, with
// 4000001 bits, passes.
TEST(PyPow, BigIntegerLimits) {
  auto ok = py_pow(py_int(2), py_int(4194304));
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(bit_length(ok.value().as_bigint()), 4194305u);
  EXPECT_EQ(show(py_pow(py_int(2), py_int(4194305))), "error Unsupported(\"an integer beyond 64 bits\")");
  EXPECT_EQ(show(py_pow(py_int(3), py_int(4194305))), "error Unsupported(\"an integer beyond 64 bits\")");
  EXPECT_EQ(show(py_pow(pow2(100), py_int(100000))), "error Unsupported(\"an integer beyond 64 bits\")");
  EXPECT_TRUE(py_pow(pow2(100), py_int(40000)).ok());
  EXPECT_EQ(show(py_pow(pow2(64), py_int(0))), "int 1");
}

// A Fraction with a large numerator or denominator raised to a whole power
// below 100000 is bounded by the same size limit as big-integer powers.
TEST(PyPow, LargeFractionPowerIsBounded) {
  // q is 2^1000/3, so q**4000 has numerator 2^4000000 with 4000001 bits and passes. q**99999 and
  // q**-99999 are refused, and so is r**5000, whose denominator is 2^5000000.
  mpq_class q(mpz_class(1) << 1000, mpz_class(3));
  EXPECT_EQ(show(py_pow(py_new_fraction(q), py_int(99999))), "error Unsupported(\"an integer beyond 64 bits\")");
  EXPECT_EQ(show(py_pow(py_new_fraction(q), py_int(-99999))), "error Unsupported(\"an integer beyond 64 bits\")");
  mpq_class r(mpz_class(3), mpz_class(1) << 1000);
  EXPECT_EQ(show(py_pow(py_new_fraction(r), py_int(5000))), "error Unsupported(\"an integer beyond 64 bits\")");
  auto ok = py_pow(py_new_fraction(q), py_int(4000));
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(bit_length(ok.value().as_fraction().get_num()), 4000001u);
  // Small bases keep the full exponent range.
  EXPECT_TRUE(py_pow(frac(2, 3), py_int(100000)).ok());
  EXPECT_TRUE(py_pow(frac(1, 2), py_int(-100000)).ok());
}

// Negation turns bools into ints, takes -INT64_MIN past 64 bits and brings the big 2^63 back to
// INT64_MIN. For floats it flips the sign of zero. str and list have no unary minus.
TEST(PyNeg, Table) {
  struct Case {
    PyValue a;
    const char* expect;
  };
  Case cases[] = {
      {py_bool(true), "int -1"},
      {py_bool(false), "int 0"},
      {py_int(INT64_MIN), "int 9223372036854775808"},
      {big("9223372036854775808"), "int -9223372036854775808"},
      {py_float(-0.0), "float 0.0"},
      {py_float(0.0), "float -0.0"},
      {py_complex(1, -2), "complex (-1+2j)"},
      {frac(1, 3), "Fraction Fraction(-1, 3)"},
      {str("a"), "error Type(\"unsupported operand for unary -\")"},
      {py_new_list({}), "error Type(\"unsupported operand for unary -\")"},
  };
  for (const auto& c : cases) EXPECT_EQ(show(py_neg(c.a)), c.expect) << py_repr(c.a);
  EXPECT_EQ(show(py_neg(py_new_sym(sym_rational(mpq_class(2))))), "Expr -2");
  // Negating a Poly negates its coefficients, so the -2 at index 1 becomes 2.
  PyValue p = py_new_poly(Poly{{mpq_class(1), mpq_class(-2)}, str("x"), {}});
  auto n = py_neg(p);
  ASSERT_TRUE(n.ok());
  EXPECT_EQ(poly_of(n.value()).coeffs[1], 2);
}

// fraction_from_float gives the fraction of the double's shortest decimal text, not of its exact
// binary value: 0.1 gives 1/10. 0.30000000000000004 becomes 30000000000000004/10^17 reduced by 4.
// Both zeros give 0.
TEST(FractionFromFloat, DecimalText) {
  struct Case {
    double x;
    std::string q;
  };
  const Case cases[] = {
      {0.1, "1/10"},
      {2.5, "5/2"},
      {1e16, "10000000000000000"},
      {1.5e-05, "3/200000"},
      {0.0, "0"},
      {-0.0, "0"},
      {-3.0, "-3"},
      {0.30000000000000004, "7500000000000001/25000000000000000"},
      {1.7976931348623157e308, "17976931348623157" + std::string(292, '0')},
  };
  for (const auto& c : cases) EXPECT_EQ(fraction_from_float(c.x)->get_str(), c.q) << c.x;
  mpz_class p323;
  mpz_ui_pow_ui(p323.get_mpz_t(), 10, 323);
  // 5e-324 is 5/10^324, which reduces to 1/(2*10^323). The check compares rationals instead of
  // writing a text hundreds of digits long.
  EXPECT_EQ(*fraction_from_float(5e-324), mpq_class(mpz_class(1), 2 * p323));
  // NaN and both infinities have no fraction, so the result is empty.
  EXPECT_FALSE(fraction_from_float(kNan));
  EXPECT_FALSE(fraction_from_float(kInf));
  EXPECT_FALSE(fraction_from_float(-kInf));
}

TEST(PyArith, MpfOperandsGoToTheirHandlerFirst) {
  // Builds an mpf from a sign flag, the mantissa's magnitude via labs, and an exponent. The
  // expectations show mpf(1, -1) acting as 0.5 and mpf(1, 0) as 1.0. mpf operands go to their own
  // handler, which returns floats and uses its own type-error wording. A Complex partner leaves
  // the mpf to the complex stage.
  auto mpf = [](long man, long exp) {
    auto* m = new PyMpfObj();
    m->neg = man < 0;
    m->man = std::labs(man);
    m->exp = exp;
    return py_new_mpf(m);
  };
  PyValue half = mpf(1, -1);
  EXPECT_EQ(show(py_add(half, py_int(1))), "float 1.5");
  EXPECT_EQ(show(py_truediv(mpf(1, 0), py_int(3))), "float 0.3333333333333333");
  EXPECT_EQ(show(py_truediv(mpf(1, 0), py_int(0))), "error ZeroDivision");
  EXPECT_EQ(show(py_add(mpf(1, 0), str("a"))), "error Type(\"unsupported operand type(s) for +\")");
  // A Complex operand leaves the mpf to the complex stage.
  EXPECT_EQ(show(py_add(mpf(1, 0), py_complex(1, 2))), "complex (2+2j)");
  EXPECT_EQ(show(py_pow(mpf(-2, 0), py_int(3))), "float -8.0");
  EXPECT_EQ(show(py_neg(half)), "float -0.5");
  std::uint64_t s = work_limit_steps();
  EXPECT_TRUE(py_mul(half, half).ok());
  // Multiplying two mpf values still counts as one work step.
  EXPECT_EQ(work_limit_steps(), s + 1);
}
