/*
 * Checks value equality, three-way ordering and the conversions between the engine's numeric
 * kinds, mostly as tables of operands with an expected result. The helpers in the anonymous
 * namespace build each kind of PyValue: big integers from decimal text or powers of two, reduced
 * fractions, strings, lists, tuples and mpf numbers. That way a row reads as two operands and an
 * outcome. Table loops stream the row index or input into each failure message so a failing row
 * can be found. Tests that make a container hold itself remove that element again at the end,
 * leaving no reference cycle behind.
 */
#include "qo/num.h"
#include "qo/py.h"
#include "qo/pysym.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qo;

namespace {

// NaN checks that a value is never equal, even to itself, and that ordering with it is an error.
// Infinity is ordered against exact fractions and huge integers.
const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// GMP parses the decimal text, so integers past 64 bits can be written as literals and wrapped by
// bigint_to_value.
PyValue big(const char* decimal) { return bigint_to_value(mpz_class(decimal)); }
// Shifting 1 left k bits gives 2^k. pow2(63) is 9223372036854775808, one past INT64_MAX, the same
// number the equality table writes with big().
PyValue pow2(unsigned k) { return bigint_to_value(mpz_class(1) << k); }
PyValue frac(long n, long d) {
  mpq_class q(n, d);
  // canonicalize divides out common factors and puts the sign in the numerator, as GMP requires
  // before the value is used; frac(4, 2) becomes 2/1.
  q.canonicalize();
  return py_new_fraction(q);
}
PyValue str(const char* s) { return py_new_str(s); }
PyValue list(std::vector<PyValue> v) { return py_new_list(std::move(v)); }
PyValue tup(std::vector<PyValue> v) { return py_new_tuple(std::move(v)); }
// The value is man * 2^exp. The sign is kept apart in neg and the mantissa is stored as its
// absolute value, so mpf(1, -1) is 0.5 and mpf(3, 0) is 3.
PyValue mpf(long man, long exp) {
  auto* m = new PyMpfObj();
  m->neg = man < 0;
  m->man = std::labs(man);
  m->exp = exp;
  return py_new_mpf(m);
}
// Only the class is set to Nan; mantissa and exponent keep their defaults.
PyValue mpf_nan() {
  auto* m = new PyMpfObj();
  m->cls = PyMpfObj::Class::Nan;
  return py_new_mpf(m);
}

}  // namespace

// Each row gives two operands and whether py_equal should call them equal. Numbers of different
// kinds compare by exact value: bool, int, float, Fraction, complex with zero imaginary part, mpf
// and symbolic rationals. Containers compare item by item with the same rule, and dicts and sets
// ignore order. A list never equals a tuple, and a number never equals its text.
TEST(PyEqual, Table) {
  struct Case {
    PyValue a, b;
    bool eq;
  };
  // One list object is placed on both sides of a row. It still compares unequal because its NaN
  // item is unequal to itself, so identity alone does not make py_equal true.
  PyValue nan_list = list({py_float(kNan)});
  // 0.1 differs from 1/10 because the double's exact value is 3602879701896397/36028797018963968,
  // as FloatToRatio checks. 0.5 and 1/2 are both exact and so compare equal.
  Case cases[] = {
      {py_bool(true), py_int(1), true},
      {py_int(1), py_float(1.0), true},
      {py_float(0.1), frac(1, 10), false},
      {frac(1, 2), py_float(0.5), true},
      {py_complex(1, 0), py_int(1), true},
      {py_complex(1, 0), frac(1, 1), true},
      {py_complex(1, 1), py_int(1), false},
      {py_complex(1, 0), str("1"), false},
      {py_float(kNan), py_float(kNan), false},
      {list({py_int(1), py_int(2)}), tup({py_int(1), py_int(2)}), false},
      {list({py_int(1), py_int(2)}), list({py_int(1), py_float(2.0)}), true},
      {list({py_int(1)}), list({py_int(1), py_int(2)}), false},
      {py_new_dict({{py_int(1), py_int(2)}}), py_new_dict({{py_int(1), py_float(2.0)}}), true},
      {py_new_dict({{py_int(1), py_int(2)}, {py_int(3), py_int(4)}}),
       py_new_dict({{py_int(3), py_int(4)}, {py_int(1), py_int(2)}}), true},
      {py_new_dict({{py_int(1), py_int(2)}}), py_new_dict({{py_int(1), py_int(3)}}), false},
      {py_new_set_unchecked({py_int(1), py_int(2)}), py_new_set_unchecked({py_int(2), py_int(1)}), true},
      {py_new_set_unchecked({py_int(1), py_int(2)}), py_new_set_unchecked({py_int(2), py_int(3)}), false},
      {py_none(), py_int(0), false},
      {py_none(), py_none(), true},
      {py_int(0), py_none(), false},
      {nan_list, nan_list, false},
      {str("ab"), str("ab"), true},
      {str("ab"), str("abc"), false},
      {str("1"), py_int(1), false},
      {big("9223372036854775808"), pow2(63), true},
      {big("9223372036854775808"), py_float(9223372036854775808.0), true},
      {big("9223372036854775809"), py_float(9223372036854775808.0), false},
      {pow2(63), frac(1, 2), false},
      {frac(4, 2), py_int(2), true},
      {frac(1, 2), py_float(kNan), false},
      {frac(1, 2), str("x"), false},
      // 2^53 + 1 is rounded to the nearest double before comparing.
      {py_int(9007199254740993), py_float(9007199254740992.0), true},
      {py_int(9007199254740993), py_int(9007199254740992), false},
      {mpf(1, -1), py_float(0.5), true},
      {py_float(0.5), mpf(1, -1), true},
      {mpf(1, -1), frac(1, 2), true},
      {mpf(3, 0), py_int(3), true},
      {mpf(1, 0), str("1"), false},
      {mpf_nan(), mpf_nan(), false},
      {py_new_sym(sym_rational(mpq_class(1, 2))), py_float(0.5), true},
      {py_new_sym(sym_rational(mpq_class(1, 2))), frac(1, 2), true},
      {py_new_sym(sym_symbol("x")), py_new_sym(sym_symbol("x")), true},
      {py_new_sym(sym_symbol("x")), py_new_sym(sym_symbol("y")), false},
      {py_new_sym(sym_rational(mpq_class(0))), py_float(kNan), false},
      {py_new_poly(Poly{{mpq_class(1)}, str("x"), {}}), py_new_poly(Poly{{mpq_class(1)}, str("x"), {}}), true},
      {py_new_poly(Poly{{mpq_class(1)}, str("x"), {}}), py_new_poly(Poly{{mpq_class(1)}, str("y"), {}}), false},
      {py_new_poly(Poly{{mpq_class(1)}, str("x"), {}}), py_int(1), false},
  };
  // The row index in the message locates the failing case.
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(py_equal(cases[i].a, cases[i].b), cases[i].eq) << i;
}

// Even one function handle compared with itself is unequal, so py_equal does not treat identical
// handles as equal for this kind.
TEST(PyEqual, FunctionIsNotEqualToItself) {
  // A minimal concrete function whose call ignores its arguments and returns None; only its
  // identity matters here.
  struct F : PyFunctionObj {
    PyResult call(std::span<const PyValue>) override { return py_none(); }
  };
  PyValue f = py_new_function(new F());
  EXPECT_FALSE(py_equal(f, f));
}

// py_equal reads the list on both sides, so the same list is borrowed for reading twice at once.
TEST(PyEqual, ListComparedWithItselfTakesTwoReads) {
  PyValue l = list({py_int(1)});
  EXPECT_TRUE(py_equal(l, l));
  // A zero count shows both read borrows were released after the comparison.
  EXPECT_EQ(list_obj(l).borrow.count, 0);
}

// py_compare gives a three-way order, cast here to -1, 0 or 1. Strings order by code point, and
// sequences order lexicographically with a proper prefix first. Mixed numeric kinds order by exact
// value: 1/3 sorts above the double 0.3333333333333333, which lies just below one third, and 2^64
// sorts above INT64_MAX. True orders equal to 1, and -0.0 equal to 0.0.
TEST(PyCompare, Table) {
  struct Case {
    PyValue a, b;
    int order;  // -1, 0, 1
  };
  Case cases[] = {
      {str("a"), str("b"), -1},
      {str("ab"), str("b"), -1},
      {str("a"), str("ab"), -1},
      {str("\xc3\xa9"), str("z"), 1},  // code-point order
      {list({py_int(1), py_int(2)}), list({py_int(1), py_int(3)}), -1},
      {list({py_int(1)}), list({py_int(1), py_int(0)}), -1},
      {tup({py_int(2)}), tup({py_int(1), py_int(5)}), 1},
      {list({}), list({}), 0},
      {frac(1, 3), py_float(kInf), -1},
      {frac(1, 3), py_float(-kInf), 1},
      {py_float(kInf), pow2(70), 1},
      {frac(1, 3), py_float(0.3333333333333333), 1},
      {pow2(64), py_int(INT64_MAX), 1},
      {big("-18446744073709551616"), py_int(INT64_MIN), -1},
      {py_bool(true), py_int(1), 0},
      {py_int(2), py_float(1.5), 1},
      {py_float(-0.0), py_float(0.0), 0},
      {mpf(1, -1), py_float(0.25), 1},
      {py_new_sym(sym_constant(SymKind::Pi)), py_int(3), 1},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    auto r = py_compare(cases[i].a, cases[i].b);
    // ASSERT ends the loop on a failed result so r.value() is never read from an error.
    ASSERT_TRUE(r.ok()) << i << " " << r.error().debug_text();
    EXPECT_EQ(static_cast<int>(r.value()), cases[i].order) << i;
  }
}

// Each row must fail with exactly the given error. Pairs that cannot be ordered (tuple and list,
// two complex numbers, None, a string and a number) give a TypeError, whose wording differs when a
// big integer or a Fraction meets a string. A NaN on either side, or inside lists being compared,
// gives an Unsupported error instead of an order. An mpf compared with a string reports the same
// text as an mpf NaN, and a free symbol fails because it has no float value.
TEST(PyCompare, Errors) {
  struct Case {
    PyValue a, b;
    PyError err;
  };
  Case cases[] = {
      {tup({py_int(1)}), list({py_int(1)}), type_error("'<' not supported")},
      {py_complex(1, 0), py_complex(2, 0), type_error("'<' not supported")},
      {str("a"), py_int(1), type_error("'<' not supported")},
      {py_none(), py_none(), type_error("'<' not supported")},
      {pow2(64), str("a"), type_error("unsupported operand for <")},
      {str("a"), frac(1, 2), type_error("unsupported operand for <")},
      {py_float(kNan), py_int(1), unsupported_error("nan")},
      {frac(1, 2), py_float(kNan), unsupported_error("nan")},
      {mpf_nan(), py_int(1), unsupported_error("nan or not a number")},
      {mpf(1, 0), str("a"), unsupported_error("nan or not a number")},
      {list({py_float(kNan)}), list({py_float(kNan)}), unsupported_error("nan")},
      {py_new_sym(sym_symbol("x")), py_int(1), type_error("Cannot convert expression to float")},
      {py_new_sym(sym_symbol("x")), str("a"), type_error("Cannot convert expression to float")},
      {py_float(1.0), py_new_str("a"), type_error("'<' not supported")},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    auto r = py_compare(cases[i].a, cases[i].b);
    // ASSERT stops the loop when a row unexpectedly succeeds, so r.error() is only read from an
    // error.
    ASSERT_TRUE(r.is_error()) << i;
    EXPECT_EQ(r.error(), cases[i].err) << i << " " << r.error().debug_text();
  }
}

// py_to_float accepts the real numeric kinds. An integer that rounds past the largest double is an
// overflow error, while a Fraction out of range becomes 0.0 or infinity. Complex, None and free
// symbols are refused, and pi converts to its nearest double.
TEST(PyToFloat, Conversions) {
  // 2^1024 - 1 has 1024 one bits; rounded to 53 bits it carries up to 2^1024, beyond the largest
  // double.
  mpz_class all_ones = (mpz_class(1) << 1024) - 1;
  EXPECT_EQ(py_to_float(bigint_to_value(all_ones)).error(), overflow_error());
  // 2^1023 is exact, the largest power of two that fits.
  EXPECT_EQ(py_to_float(pow2(1023)).value(), 8.98846567431158e+307);
  // 2^53 + 1 lies halfway between 2^53 and 2^53 + 2; the tie goes to the even mantissa, 2^53.
  EXPECT_EQ(py_to_float(py_int(9007199254740993)).value(), 9007199254740992.0);
  EXPECT_EQ(py_to_float(frac(1, 3)).value(), 0.3333333333333333);
  // 10^400 and its reciprocal are outside the double range, giving infinity and 0.0 rather than an
  // error.
  mpz_class p400;
  mpz_ui_pow_ui(p400.get_mpz_t(), 10, 400);
  EXPECT_EQ(py_to_float(py_new_fraction(mpq_class(mpz_class(1), p400))).value(), 0.0);
  EXPECT_EQ(py_to_float(py_new_fraction(mpq_class(p400, mpz_class(1)))).value(), kInf);
  EXPECT_EQ(py_to_float(py_complex(1, 0)).error(), type_error("a number is required"));
  EXPECT_EQ(py_to_float(py_none()).error(), type_error("a number is required"));
  EXPECT_EQ(py_to_float(py_new_sym(sym_symbol("x"))).error(), type_error("Cannot convert expression to float"));
  EXPECT_EQ(py_to_float(py_new_sym(sym_constant(SymKind::Pi))).value(), 3.141592653589793);
  EXPECT_EQ(py_to_float(py_bool(true)).value(), 1.0);
  EXPECT_EQ(py_to_float(mpf(3, -2)).value(), 0.75);
}

// A big integer must be rounded to 53 bits in a single step, with every discarded low bit folded
// into a sticky bit, so a value just above a halfway point rounds up.
TEST(PyToFloat, BigIntRoundsOnceWithSticky) {
  // Values from CPython's float(int).
  struct Case {
    const char* n;
    double d;
  };
  // 2^64 + 1 rounds to 2^64 because the added 1 is far below half a unit. 36893488147419107328 is
  // 2^65 + 2^12; the last kept bit there is worth 2^13, so it is an exact tie and rounds to even,
  // down to 2^65.
  Case cases[] = {
      {"18446744073709551617", 1.8446744073709552e+19},
      {"9007199254740993", 9007199254740992.0},
      // 2^65 + 2^12 + 1: above the halfway point because of the sticky bit.
      {"36893488147419107329", 3.689348814741911e+19},
      {"36893488147419107328", 3.6893488147419103e+19},
      {"-170141183460469231731687303715884105727", -1.7014118346046923e+38},
      {"179769313486231570814527423731704356798070567525844996598917476803157260780028538760589558632766878171540"
       "458953514382464234321326889464182768467546703537516986049910576551282076245490090389328944075868508455133"
       "942304583236903222948165808559332123348274797826204144723168738177180919299881250404026184124858367",
       1.7976931348623157e+308},
  };
  for (const auto& c : cases) EXPECT_EQ(py_to_float(big(c.n)).value(), c.d) << c.n;
  // 2^1024 - 2^970 rounds up to 2^1024: overflow.
  mpz_class edge = (mpz_class(1) << 1024) - (mpz_class(1) << 970);
  EXPECT_TRUE(py_to_float(bigint_to_value(edge)).is_error());
  // The largest double is 2^1024 - 2^971, so edge is the exact midpoint to 2^1024. One less lies
  // below that midpoint and rounds down to the largest finite double.
  mpz_class below = edge - 1;
  EXPECT_EQ(py_to_float(bigint_to_value(below)).value(), 1.7976931348623157e+308);
}

// ratio_to_f64 rounds n/d once and correctly to the nearest double. This holds down into the
// subnormal range, whose unit is 2^-1074 (printed as 5e-324), and the result becomes infinity past
// the top.
TEST(RatioToF64, CorrectRounding) {
  // Reduces the fraction first, as frac() does, so ratio_to_f64 only receives canonical values.
  auto r = [](mpz_class n, mpz_class d) {
    mpq_class q(n, d);
    q.canonicalize();
    return ratio_to_f64(q);
  };
  mpz_class one(1);
  EXPECT_EQ(r(one, one << 1075), 0.0);                // half the smallest subnormal: tie to even
  EXPECT_EQ(r(mpz_class(3), one << 1076), 5e-324);  // three quarters of it
  EXPECT_EQ(r(one, one << 1074), 5e-324);
  EXPECT_EQ(r(mpz_class(3), one << 1075), 1e-323);  // 1.5 subnormal units: tie to even gives 2
  EXPECT_EQ(r(mpz_class(-1), mpz_class(3)), -0.3333333333333333);
  EXPECT_EQ(r(mpz_class(2), mpz_class(3)), 0.6666666666666666);
  // Values from CPython's Fraction.__float__ (correctly rounded).
  EXPECT_EQ(r(mpz_class("123456789012345678901234567890"), mpz_class("987654321")), 1.249999988734375e+20);
  EXPECT_EQ(r(mpz_class(1), mpz_class("10000000000000000000000000000000000000000000000000000000000000000000000000000"
                                       "0000000000000000000000000000000000000000000000000000000000000000000000000000"
                                       "0000000000000000000000000000000000000000000000000000000000000000000000000000"
                                       "0000000000000000000000000000000000000000000000000000000000000000000000000000"
                                       "000000000000000")),
            1e-319);
  // (2^1024 - 1)/1 gives infinity, whereas py_to_float on the same integer reports an overflow.
  EXPECT_EQ(r((one << 1024) - 1, one), kInf);
  // Tie between the two largest doubles rounds to even (up to infinity).
  EXPECT_EQ(r((one << 1024) - (one << 970), one), kInf);
}

// float_to_ratio gives the exact binary value of a double as a reduced fraction. 1e308 is an
// integer, so its denominator is 1; -0.0 loses its sign; and 0.1 is 3602879701896397 / 2^55. NaN
// is a ValueError and negative infinity an overflow error.
TEST(FloatToRatio, ExactValues) {
  EXPECT_EQ(float_to_ratio(0.5).value(), mpq_class(1, 2));
  EXPECT_EQ(float_to_ratio(-2.0).value(), mpq_class(-2));
  EXPECT_EQ(float_to_ratio(1e308).value().get_den(), 1);
  EXPECT_EQ(float_to_ratio(-0.0).value(), mpq_class(0));
  EXPECT_EQ(float_to_ratio(0.1).value(), mpq_class(mpz_class("3602879701896397"), mpz_class("36028797018963968")));
  EXPECT_EQ(float_to_ratio(kNan).error(), value_error("cannot convert NaN to integer ratio"));
  EXPECT_EQ(float_to_ratio(-kInf).error(), overflow_error());
}

TEST(MpfToF64, RoundsAndScales) {
  // A stack object with only neg, man and exp set; its class stays the default, which the mpf()
  // helper also uses for finite values.
  auto m = [](mpz_class man, long exp, bool neg = false) {
    PyMpfObj o;
    o.man = man;
    o.exp = exp;
    o.neg = neg;
    return mpf_to_f64(o);
  };
  mpz_class one(1);
  EXPECT_EQ(m(mpz_class(3), -2), 0.75);
  EXPECT_EQ(m(mpz_class(3), -2, true), -0.75);
  EXPECT_EQ(m(mpz_class(0), 5), 0.0);
  // 2^53 + 1: a tie, to even.
  EXPECT_EQ(m((one << 53) + 1, 0), 9007199254740992.0);
  // 2^53 + 1 + a tiny lower bit beyond 64 bits: the sticky bit breaks the tie.
  EXPECT_EQ(m(((one << 53) + 1) << 100 | 1, -100), 9007199254740994.0);
  // 2^1024 is beyond the largest double and becomes infinity, not an error.
  EXPECT_EQ(m(one, 1024), kInf);
  // 2^-1074 is exactly the smallest subnormal.
  EXPECT_EQ(m(one, -1074), 5e-324);
  // 2^-1080 is less than half of the smallest subnormal and rounds to zero.
  EXPECT_EQ(m(one, -1080), 0.0);
  // 1/3 at 117 bits.
  mpz_class third = ((one << 117) - 1) / 3;
  EXPECT_EQ(m(third, -117), 1.0 / 3.0);
  PyMpfObj nan;
  nan.cls = PyMpfObj::Class::Nan;
  EXPECT_TRUE(std::isnan(mpf_to_f64(nan)));
  PyMpfObj inf;
  inf.cls = PyMpfObj::Class::Inf;
  inf.neg = true;
  EXPECT_EQ(mpf_to_f64(inf), -kInf);
}

// py_to_complex returns an optional-like value that is empty for text and for integers too large
// for a double. py_to_ratio gives exact rationals for bool and Fraction but answers not-applicable
// for a float. py_to_sym takes a finite float as its exact binary rational and answers
// not-applicable for NaN.
TEST(PyToComplexAndRatio, Conversions) {
  auto c = py_to_complex(py_int(2));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->re, 2.0);
  EXPECT_EQ(c->im, 0.0);
  EXPECT_FALSE(py_to_complex(str("1")));
  mpz_class huge = mpz_class(1) << 2000;
  EXPECT_FALSE(py_to_complex(bigint_to_value(huge)));  // the conversion error is dropped
  EXPECT_EQ(py_to_complex(py_complex(1, -2))->im, -2.0);
  EXPECT_EQ(py_to_ratio(py_bool(true)).value(), mpq_class(1));
  EXPECT_EQ(py_to_ratio(frac(2, 6)).value(), mpq_class(1, 3));
  EXPECT_TRUE(py_to_ratio(py_float(0.5)).is_na());
  EXPECT_TRUE(py_to_sym(py_float(kNan)).is_na());
  auto s = py_to_sym(py_float(0.1));
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s.value().rational(), mpq_class(mpz_class("3602879701896397"), mpz_class("36028797018963968")));
}

// py_iter_list collects an iterable into a vector. A string gives one string per code point, so
// the two-byte UTF-8 sequence stays a single item. A dict gives its keys in insertion order, and
// an int is not iterable.
TEST(PyIterList, Kinds) {
  auto chars = py_iter_list(str("a\xc3\xa9"));
  ASSERT_TRUE(chars.ok());
  ASSERT_EQ(chars.value().size(), 2u);
  EXPECT_EQ(chars.value()[1].as_str(), "\xc3\xa9");
  auto keys = py_iter_list(py_new_dict({{str("k"), py_int(1)}, {str("j"), py_int(2)}}));
  ASSERT_EQ(keys.value().size(), 2u);
  EXPECT_EQ(keys.value()[1].as_str(), "j");
  EXPECT_EQ(py_iter_list(py_int(5)).error(), type_error("object is not iterable"));
  EXPECT_EQ(py_iter_list(tup({py_int(1)})).value().size(), 1u);
}

// Dict keys match by numeric equality, so the float 2.0 finds the entry stored under the integer
// 2.
TEST(PyDict, LookupAndPut) {
  PyValue d = py_new_dict({{str("a"), py_int(1)}, {py_int(2), py_int(3)}});
  EXPECT_EQ(py_dict_lookup(d, py_float(2.0))->as_int(), 3);
  EXPECT_FALSE(py_dict_lookup(d, str("b")));
  EXPECT_EQ(py_dict_lookup_str(d, "a")->as_int(), 1);
  // No key equals 1 yet, so True adds a third entry; storing under 2.0 then only replaces the
  // value of the existing key 2.
  py_dict_put(d, py_bool(true), str("t"));
  py_dict_put(d, py_float(2.0), str("two"));
  EXPECT_EQ(py_len_raw(d), 3u);
  EXPECT_EQ(py_dict_lookup(d, py_int(2))->as_str(), "two");
  // The first key is kept when an equal key is stored.
  EXPECT_TRUE(dict_obj(d).items[1].first.is_int());
  // A key holding the dict itself can be stored without a conflicting access.
  py_dict_put(d, py_new_tuple({d}), py_int(0));
  EXPECT_EQ(py_len_raw(d), 4u);
  dict_obj(d).items.pop_back();  // break the cycle
}

// Two lists that each contain themselves would recurse without end, so a depth guard stops the
// comparison. After that, py_equal answers unequal and py_compare reports a recursion error.
TEST(PyCompare, SelfContainingListsEndWithoutCrashing) {
  PyValue l = list({py_int(1)});
  py_list_append(l, l);  // l = [1, l]
  PyValue m = list({py_int(1)});
  py_list_append(m, m);
  EXPECT_FALSE(py_equal(l, m));  // the depth guard answers "not equal"
  auto r = py_compare(l, m);
  ASSERT_TRUE(r.is_error());
  EXPECT_EQ(r.error(), other_error("maximum recursion depth exceeded in comparison"));
  // Deep but finite nesting still compares.
  PyValue a = py_int(0), b = py_int(0);
  // Each side becomes 500 nested one-item lists around 0, deep but within the guard, so equality
  // is still decided by value.
  for (int i = 0; i < 500; ++i) {
    a = list({a});
    b = list({b});
  }
  EXPECT_TRUE(py_equal(a, b));
  // Removing the self-references takes both lists out of their cycles.
  list_obj(l).items.pop_back();
  list_obj(m).items.pop_back();
}
