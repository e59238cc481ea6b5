/*
 * Checks the exact text produced for values. This covers float_repr for doubles given as raw bit
 * patterns, str_repr quoting and escaping, and the digit limit on turning integers into text. It
 * also covers py_repr and py_str across the value kinds, including complex numbers, regex patterns
 * and matches, polynomials and mpf numbers. Tables pair an input with its expected text, which
 * also labels any failure. Tests that make a container hold itself empty it at the end so no
 * reference cycle is left.
 */
#include "qo/py.h"
#include "qo/pysym.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

using namespace qo;

namespace {
const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// GMP's integer power builds 10^k exactly. The result has k + 1 decimal digits, so pow10(4300) is
// the smallest 4301-digit number.
mpz_class pow10(unsigned k) {
  mpz_class r;
  mpz_ui_pow_ui(r.get_mpz_t(), 10, k);
  return r;
}
}  // namespace

// Expected texts from CPython's repr(float).
TEST(FloatRepr, MatchesCPython) {
  struct Case {
    std::uint64_t bits;
    const char* text;
  };
  const Case cases[] = {
      {0x3fb999999999999aULL, "0.1"},
      {0x4341c37937e08000ULL, "1e+16"},
      {0x430c6bf526340000ULL, "1000000000000000.0"},
      {0x3f1a36e2eb1c432dULL, "0.0001"},
      {0x3ee4f8b588e368f1ULL, "1e-05"},
      {0x0000000000000001ULL, "5e-324"},
      {0x7fefffffffffffffULL, "1.7976931348623157e+308"},
      {0x8000000000000000ULL, "-0.0"},
      {0x0000000000000000ULL, "0.0"},
      {0x405ed00000000000ULL, "123.25"},
      {0x4093480000000000ULL, "1234.0"},
      {0x4341c37937e07fffULL, "9999999999999998.0"},
      {0x3eef75104d551d69ULL, "1.5e-05"},
      {0x54b693878aae8f8aULL, "1.2345e+100"},
      {0xc004000000000000ULL, "-2.5"},
      {0x3fd5555555555555ULL, "0.3333333333333333"},
      {0x3edbf647612f3696ULL, "6.666666666666667e-06"},
      {0x42dc12218377de66ULL, "123456789012345.6"},
      {0x43118b54f22aeb03ULL, "1234567890123456.8"},
      {0x4345ee2a2eb5a5c4ULL, "1.2345678901234568e+16"},
      {0x4480f0cf064dd592ULL, "1e+22"},
      {0x3e7ad7f29abcaf48ULL, "1e-07"},
      {0x4059000000000000ULL, "100.0"},
      {0x0000000000000003ULL, "1.5e-323"},
      {0x3fd3333333333334ULL, "0.30000000000000004"},
      {0x4011666666666666ULL, "4.35"},
      {0x3f23a92a30553262ULL, "0.00015000000000000001"},
      {0x7ff0000000000000ULL, "inf"},
      {0xfff0000000000000ULL, "-inf"},
      {0x7ff8000000000000ULL, "nan"},
      {0xfff8000000000000ULL, "nan"},
  };
  // bit_cast reinterprets each 64-bit pattern as a double, so values such as negative zero,
  // subnormals and NaN are given exactly rather than through a literal.
  for (const auto& c : cases) EXPECT_EQ(float_repr(std::bit_cast<double>(c.bits)), c.text) << c.text;
}

// str_repr chooses single quotes unless the text has a single quote and no double quote; with both
// present it keeps single quotes and escapes the single quote. Control bytes and DEL become hex
// escapes, while tab, newline, carriage return and backslash get short escapes. Non-ASCII text is
// left as it is.
TEST(StrRepr, QuotesAndEscapes) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"abc", "'abc'"},
      {"it's", "\"it's\""},
      {"say \"hi\"", "'say \"hi\"'"},
      {"both ' and \"", "'both \\' and \"'"},
      {"\xc3\xa9 \xc2\xb5", "'\xc3\xa9 \xc2\xb5'"},
      {"\x01", "'\\x01'"},
      {"\x7f", "'\\x7f'"},
      {"a\tb\nc\rd\\e", "'a\\tb\\nc\\rd\\\\e'"},
      {"", "''"},
  };
  for (const auto& c : cases) EXPECT_EQ(str_repr(c.in), c.out) << c.in;
}

// A complex with a +0.0 real part prints only its imaginary part, but -0.0 keeps the parenthesized
// form as -0. Parts drop a trailing .0, giving (1+2j), and NaN and infinity print as nan and inf.
TEST(PyRepr, ComplexMatchesCPython) {
  struct Case {
    double re, im;
    const char* text;
  };
  const Case cases[] = {
      {0.0, 1.0, "1j"},          {-0.0, 1.0, "(-0+1j)"},     {1.0, 2.0, "(1+2j)"},
      {1.0, -2.0, "(1-2j)"},     {-0.0, 0.0, "(-0+0j)"},     {1.0, kNan, "(1+nanj)"},
      {0.0, -2.5, "-2.5j"},      {0.0, kNan, "nanj"},         {1e+16, 1e-05, "(1e+16+1e-05j)"},
      {0.0, -0.0, "-0j"},        {kInf, -kInf, "(inf-infj)"},  {2.0, 0.0, "(2+0j)"},
  };
  for (const auto& c : cases) EXPECT_EQ(py_repr(py_complex(c.re, c.im)), c.text) << c.text;
}

// repr and str agree except for Fraction, whose str is n or n/d while its repr names the type, and
// for strings, whose str is the bare text. A one-item tuple keeps its trailing comma, and an empty
// set prints as set().
TEST(PyRepr, Kinds) {
  PyValue s = py_new_str("x");
  struct Case {
    PyValue v;
    const char* repr;
    const char* str;
  };
  Case cases[] = {
      {py_none(), "None", "None"},
      {py_bool(true), "True", "True"},
      {py_bool(false), "False", "False"},
      {py_int(INT64_MIN), "-9223372036854775808", "-9223372036854775808"},
      {py_int(42), "42", "42"},
      {bigint_to_value(mpz_class("-123456789012345678901234567890")), "-123456789012345678901234567890",
       "-123456789012345678901234567890"},
      {py_float(1e16), "1e+16", "1e+16"},
      {py_new_fraction(mpq_class(3)), "Fraction(3, 1)", "3"},
      {py_new_fraction(mpq_class(-1, 3)), "Fraction(-1, 3)", "-1/3"},
      {py_new_str("it's"), "\"it's\"", "it's"},
      {py_new_list({}), "[]", "[]"},
      {py_new_list({py_int(1), s, py_float(0.5)}), "[1, 'x', 0.5]", "[1, 'x', 0.5]"},
      {py_new_tuple({}), "()", "()"},
      {py_new_tuple({py_int(1)}), "(1,)", "(1,)"},
      {py_new_tuple({py_int(1), py_none()}), "(1, None)", "(1, None)"},
      {py_new_dict({}), "{}", "{}"},
      {py_new_dict({{s, py_new_list({py_bool(true)})}, {py_int(2), s}}), "{'x': [True], 2: 'x'}",
       "{'x': [True], 2: 'x'}"},
      {py_new_set_unchecked({}), "set()", "set()"},
      {py_new_set_unchecked({py_int(3), py_int(1)}), "{3, 1}", "{3, 1}"},
      {py_new_sym(sym_symbol("x")), "x", "x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(py_repr(c.v), c.repr);
    EXPECT_EQ(py_str(c.v), c.str);
  }
}

// Pattern and Match objects are built directly and wrapped with adopt. Match spans are byte
// offsets into the UTF-8 text, yet repr shows code points: span {2, 3} follows a two-byte
// character and prints as (1, 2). Coefficients {0, 1} list the constant term first, so the
// polynomial is t. Mantissa 1 with exponent -1 is 0.5.
TEST(PyRepr, PatternMatchPolyMpf) {
  auto* pat = new PyPatternObj();
  pat->source = "a'b";
  PyValue p = PyValue::adopt(PyKind::Pattern, pat);
  EXPECT_EQ(py_repr(p), "re.compile(\"a'b\")");

  auto* m = new PyMatchObj();
  m->text = py_new_str("\xc3\xa9" "b");
  m->pattern = p;
  m->spans = {{2, 3}};
  EXPECT_EQ(py_repr(PyValue::adopt(PyKind::Match, m)), "<re.Match object; span=(1, 2), match='b'>");

  PyValue poly = py_new_poly(Poly{{mpq_class(0), mpq_class(1)}, py_new_str("t"), {}});
  EXPECT_EQ(py_repr(poly), "Poly(t, t, domain='QQ')");

  auto* mp = new PyMpfObj();
  mp->man = 1;
  mp->exp = -1;
  EXPECT_EQ(py_repr(py_new_mpf(mp)), "mpf('0.5')");
}

// Text conversion of integers refuses more than 4300 decimal digits, not counting the sign. repr
// then shows the bit length instead, for either sign.
TEST(IntTextLimited, FourThousandThreeHundredDigits) {
  const std::string msg =
      "Exceeds the limit (4300 digits) for integer string conversion; use sys.set_int_max_str_digits() to increase "
      "the limit";
  mpz_class p4300 = pow10(4300);  // 4301 digits, 14285 bits
  auto r = int_text_limited(p4300);
  ASSERT_TRUE(r.is_error());
  EXPECT_EQ(r.error(), value_error(msg));
  EXPECT_EQ(py_repr(bigint_to_value(p4300)), "<int of 14285 bits>");
  EXPECT_EQ(py_repr(bigint_to_value(-p4300)), "<int of 14285 bits>");
  mpz_class p4299 = pow10(4299);  // 4300 digits
  EXPECT_EQ(int_text_limited(p4299).value().size(), 4300u);
  EXPECT_EQ(int_text_limited(-p4299).value().size(), 4301u);  // the sign is not a digit
  mpz_class nines = p4300 - 1;  // 4300 digits in the ambiguous bit range
  EXPECT_TRUE(int_text_limited(nines).ok());
  // 2^14288 exceeds 10^4300 and so has more than 4300 digits.
  EXPECT_TRUE(int_text_limited(mpz_class(1) << 14288).is_error());
  // str() of a Fraction has no digit limit.
  EXPECT_EQ(py_str(py_new_fraction(mpq_class(p4300))).size(), 4301u);
}

// A container met again inside itself prints as [...] or {...} instead of recursing.
TEST(PyRepr, SelfContainingContainers) {
  PyValue l = py_new_list({py_int(1)});
  py_list_append(l, l);
  EXPECT_EQ(py_repr(l), "[1, [...]]");
  list_obj(l).items.pop_back();  // break the cycle
  PyValue d = py_new_dict({});
  py_dict_put(d, py_new_str("me"), d);
  EXPECT_EQ(py_repr(d), "{'me': {...}}");
  dict_obj(d).items.clear();
}
