// Integer arithmetic across the 64-bit boundary: every result that fits is an
// Int, every other one a BigInt, whichever kinds the operands were.
#include "qo/runtime/num.h"
#include "qo/runtime/py.h"
#include "qo/runtime/pymathfn.h"

#include <gtest/gtest.h>

#include <string>

using namespace qo;

namespace {

// "123", "-2^63", "2^128-1", "-2^64+5", "2^3000-2^1500": a decimal, or a
// signed power of two plus or minus another such number.
mpz_class number(std::string_view text) {
  // Text without a caret is a plain decimal, sign included, parsed whole by mpz_class.
  const std::size_t caret = text.find('^');
  if (caret == std::string_view::npos) return mpz_class(std::string(text));
  // The sign belongs only to the power: "-2^64+5" is -(2^64) + 5.
  const bool neg = text[0] == '-';
  // The search starts at the caret, so a leading minus is not taken for the tail's operator.
  const std::size_t tail = text.find_first_of("+-", caret);
  // The exponent runs from after the caret up to the tail; npos as the length takes the rest of
  // the text.
  const std::string bits(text.substr(caret + 1, tail == std::string_view::npos ? tail : tail - caret - 1));
  mpz_class n = mpz_class(1) << static_cast<mp_bitcnt_t>(std::stoul(bits));
  if (neg) n = -n;
  if (tail != std::string_view::npos) {
    // The tail is parsed recursively, so it may itself be a power, and chained tails group from
    // the right: "2^8-2^4-1" is 256 - (16 - 1) = 241.
    const mpz_class d = number(text.substr(tail + 1));
    // Wrapping each arm in mpz_class gives both arms of the conditional one type.
    n = text[tail] == '+' ? mpz_class(n + d) : mpz_class(n - d);
  }
  return n;
}

// Every operand, small or large, is built from a GMP integer by bigint_to_value.
PyValue value(std::string_view text) { return bigint_to_value(number(text)); }

struct Case {
  const char* op;
  const char* a;
  const char* b;
  const char* want;
};

// Any op other than the four listed falls through to negating a, so "neg" rows ignore b.
PyResult apply(std::string_view op, const PyValue& a, const PyValue& b) {
  if (op == "+") return py_add(a, b);
  if (op == "-") return py_sub(a, b);
  if (op == "*") return py_mul(a, b);
  if (op == "**") return py_pow(a, b);
  return py_neg(a);
}

TEST(BigIntBoundary, ResultsFitBackIntoAnIntWheneverTheyCan) {
  // Rows pair an operation and operands with the exact result in number's notation; for example
  // 3037000499^2 = 9223372030926249001 stays below 2^63 - 1 = 9223372036854775807, while
  // 3037000500^2 = 9223372037000250000 passes it.
  const Case cases[] = {
      {"+", "2^63-1", "1", "2^63"},
      {"-", "-2^63", "1", "-2^63-1"},
      {"+", "-2^63-1", "1", "-2^63"},
      {"-", "2^63", "1", "2^63-1"},
      {"+", "2^63", "-2^63", "0"},
      {"-", "2^64", "2^64", "0"},
      {"-", "2^100+5", "2^100", "5"},
      {"-", "2^128", "2^128-1", "1"},
      {"+", "-2^128", "2^128+3", "3"},
      {"+", "2^200", "-1", "2^200-1"},
      {"+", "0", "2^70", "2^70"},
      {"+", "2^64-1", "2^64-1", "2^65-2"},
      {"-", "2^2000", "2^2000-7", "7"},
      {"-", "-2^2000", "-2^2000+9223372036854775807", "-9223372036854775807"},
      {"-", "2^2048", "2^2048-1", "1"},
      {"-", "2^2000", "2^2000-2^1000", "2^1000"},
      {"-", "-2^3000", "-2^3000+2^1500", "-2^1500"},
      {"*", "3037000499", "3037000499", "9223372030926249001"},
      {"*", "3037000500", "3037000500", "9223372037000250000"},
      {"*", "2^32", "2^31", "2^63"},
      {"*", "-2^32", "2^31", "-2^63"},
      {"*", "2^64-1", "2^64-1", "2^128-36893488147419103231"},
      {"*", "2^64", "2^64", "2^128"},
      {"*", "2^64", "-2^64", "-2^128"},
      {"*", "-2^127", "-2", "2^128"},
      {"*", "2^128-1", "2^128-1", "2^256-680564733841876926926749214863536422911"},
      {"*", "2^127+12345678901234567890", "-2^100-987654321", "-2^227-15818047944399773802618020414062912631185891380018"},
      {"*", "2^70", "0", "0"},
      {"*", "2^1500", "-2^1500", "-2^3000"},
      {"neg", "-2^63", "0", "2^63"},
      {"neg", "2^63", "0", "-2^63"},
      {"neg", "2^100", "0", "-2^100"},
      {"**", "2", "62", "2^62"},
      {"**", "2", "63", "2^63"},
      {"**", "-2", "63", "-2^63"},
      {"**", "2", "64", "2^64"},
      {"**", "2^64", "2", "2^128"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " " + c.op + " " + c.b);  // neg ignores b
    const PyResult r = apply(c.op, value(c.a), value(c.b));
    ASSERT_TRUE(r.ok()) << r.error().debug_text();
    const mpz_class want = number(c.want);
    // The expected kind follows from the result alone: a value that fits a long must be an Int,
    // any other a BigInt.
    EXPECT_EQ(r.value().kind(), mpz_fits_slong_p(want.get_mpz_t()) ? PyKind::Int : PyKind::BigInt);
    // Either kind must print as the same plain decimal GMP gives.
    EXPECT_EQ(py_repr(r.value()), want.get_str());
  }
}

TEST(BigIntBoundary, DivisionAndRoundingAcrossTheBoundary) {
  struct Row {
    const char* a;
    const char* b;
    double want;
  };
  // Quotients with operands across 2^63 must give the correctly rounded double; (2^64 + 1) / 2^64
  // rounds to exactly 1.0.
  const Row quotients[] = {
      {"2^64", "2", 9223372036854775808.0},
      {"2^63", "2^63", 1.0},
      {"-2^63-1", "-2^63-1", 1.0},
      {"2^64+1", "2^64", 1.0},
      {"1", "2^64", 5.421010862427522e-20},
  };
  for (const Row& q : quotients) {
    SCOPED_TRACE(std::string(q.a) + " / " + q.b);
    const PyResult r = py_truediv(value(q.a), value(q.b));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value().as_float(), q.want);
  }
  // Dividing a BigInt by zero is an error, not an infinity.
  EXPECT_EQ(py_truediv(value("2^64"), py_int(0)).error().kind, PyErrorKind::ZeroDivision);

  // floor and trunc of a ratio whose integer part crosses 2^63.
  struct Rounding {
    const char* name;
    const char* num;
    long den;
    const char* want;
  };
  // Each ratio is num/den: (-2^64 - 1) / 2 = -2^63 - 0.5, so floor gives -2^63 - 1, a BigInt,
  // while trunc gives -2^63, an Int.
  const Rounding roundings[] = {
      {"floor", "2^64-1", 2, "2^63-1"},
      {"floor", "2^64+1", 2, "2^63"},
      {"floor", "-2^64-1", 2, "-2^63-1"},
      {"trunc", "-2^64-1", 2, "-2^63"},
  };
  for (const Rounding& c : roundings) {
    SCOPED_TRACE(std::string(c.name) + " " + c.num);
    mpq_class q(number(c.num), mpz_class(c.den));
    // GMP needs a rational made from numerator and denominator to be canonical before use; these
    // odd numerators over 2 are already in lowest terms.
    q.canonicalize();
    const PyResult r = py_math_call(c.name, py_new_fraction(q));
    ASSERT_TRUE(r.ok());
    const mpz_class want = number(c.want);
    EXPECT_EQ(r.value().kind(), mpz_fits_slong_p(want.get_mpz_t()) ? PyKind::Int : PyKind::BigInt);
    EXPECT_EQ(py_repr(r.value()), want.get_str());
  }
}

TEST(BigIntBoundary, ProductsBeyondTheExactLimitAreRefused) {
  // With k = kMaxExactBits and h = k / 2, a = 2^h - 1 squares to 2^k - 2^(h+1) + 1, which has
  // exactly k bits when k is even.
  const std::string half = std::to_string(kMaxExactBits / 2);
  const PyValue a = value("2^" + half + "-1"), b = value("2^" + std::to_string(kMaxExactBits / 2 + 1) + "-1");
  const PyResult at_limit = py_mul(a, a);
  ASSERT_TRUE(at_limit.ok());
  EXPECT_EQ(bit_length(at_limit.value().as_bigint()), kMaxExactBits);
  // One bit more, found before multiplying (x 4) or only after it (a * b).
  for (const PyResult& over : {py_mul(at_limit.value(), py_int(4)), py_mul(a, b)}) {
    ASSERT_TRUE(over.is_error());
    // Both refusals must produce the very same unsupported error, compared in full.
    EXPECT_EQ(over.error(), unsupported_error("an integer beyond 64 bits"));
  }
}

}  // namespace
