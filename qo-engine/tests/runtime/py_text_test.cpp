/*
 * Checks how runtime values become text. Float tests reinterpret 64-bit patterns as doubles with
 * std::bit_cast and compare float_repr with CPython's repr texts. These cover shortest round-trip
 * digits, the switch between fixed and exponent notation, subnormals, signed zero, infinities and
 * NaN. Other tests pin str_repr quoting and escaping, complex formatting with signed zeros, repr
 * and str of each value kind, and the reprs of pattern, match, Poly and mpf objects. The rest
 * cover the 4300-digit limit on integer text and the placeholders for containers that hold
 * themselves.
 */
#include "qo/runtime/py.h"
#include "qo/runtime/pysym.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

using namespace qo;

namespace {

using namespace qo::test_support;

// Returns 10^k as a big int. 10^k has k+1 decimal digits, which the digit-limit test relies on.
mpz_class pow10(unsigned k) {
  mpz_class r;
  mpz_ui_pow_ui(r.get_mpz_t(), 10, k);
  return r;
}
}  // namespace

// Expected texts from CPython's repr(float).
TEST(FloatRepr, MatchesCPython) {
  // Each row pairs a raw bit pattern with its expected text, so an exact double, including either
  // of two different NaN patterns, can be named without a decimal literal.
  struct Case {
    std::uint64_t bits;
    const char* text;
  };
  // The texts show where the notation switches. Integral values below 1e16 print in fixed form
  // with a trailing .0, as 1000000000000000.0 and 9999999999999998.0, and 1e16 itself uses an
  // exponent. On the small side 0.0001 stays fixed while 1e-05 does not. Subnormals such as 5e-324
  // and 1.5e-323 also get the fewest digits, and 0.00015000000000000001 needs all seventeen. Both
  // NaN rows print plain nan, with no sign.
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
  // bit_cast reinterprets the pattern with no numeric conversion, and the expected text labels any
  // failure.
  for (const auto& c : cases) EXPECT_EQ(float_repr(std::bit_cast<double>(c.bits)), c.text) << c.text;
}

TEST(StrRepr, QuotesAndEscapes) {
  // Quoting follows Python's rule. Single quotes are the default, double quotes are used when the
  // text has ' but no ", and single quotes with \' escaped when it has both. Tab, newline,
  // carriage return and backslash get letter escapes, while \x01 and \x7f get two-digit hex
  // escapes. The multibyte sequences in the test pass through unchanged, and an empty string
  // prints as two quotes.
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
  // Each failure is labelled with the input text.
  for (const auto& c : cases) EXPECT_EQ(str_repr(c.in), c.out) << c.in;
}

TEST(PyRepr, ComplexMatchesCPython) {
  // A complex with a +0.0 real part prints only the imaginary part, as 1j, -2.5j, nanj and -0j. A
  // -0.0 or nonzero real part prints both parts in parentheses, as (-0+1j) and (2+0j). Integral
  // parts drop the .0 that float_repr adds, and other parts keep the float text, as (1e+16+1e-05j)
  // shows. Infinities keep their own signs, giving (inf-infj).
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

TEST(PyRepr, Kinds) {
  PyValue s = py_new_str("x");
  // Each row gives both repr and str. They differ only for Fraction, whose str is the bare
  // rational (3, -1/3), and for str itself, which prints unquoted. Elements inside containers
  // print by repr, as 'x' in the list shows. A one-element tuple keeps its trailing comma, an
  // empty set prints set(), and the set built with py_new_set_unchecked prints in the given order,
  // {3, 1}. INT64_MIN prints in full, and so does the big negative int below the digit limit.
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
  // Both conversions are checked on every row.
  for (const auto& c : cases) {
    EXPECT_EQ(py_repr(c.v), c.repr);
    EXPECT_EQ(py_str(c.v), c.str);
  }
}

TEST(PyRepr, PatternMatchPolyMpf) {
  auto* pat = new PyPatternObj();
  // The source contains ', so the pattern repr uses double quotes, following the same rule as
  // str_repr.
  pat->source = "a'b";
  PyValue p = PyValue::adopt(PyKind::Pattern, pat);
  EXPECT_EQ(py_repr(p), "re.compile(\"a'b\")");

  auto* m = new PyMatchObj();
  // The text is a two-byte character followed by b. The stored span is the byte range 2..3, and
  // the repr shows it as (1, 2), so reported positions count characters, not bytes.
  m->text = py_new_str("\xc3\xa9" "b");
  m->pattern = p;
  m->spans = {{2, 3}};
  EXPECT_EQ(py_repr(PyValue::adopt(PyKind::Match, m)), "<re.Match object; span=(1, 2), match='b'>");

  // Coefficients [0, 1] make the polynomial t. The repr gives the expression, then the generator,
  // then the domain QQ.
  PyValue poly = py_new_poly(Poly{{mpq_class(0), mpq_class(1)}, py_new_str("t"), {}});
  EXPECT_EQ(py_repr(poly), "Poly(t, t, domain='QQ')");

  auto* mp = new PyMpfObj();
  mp->man = 1;
  mp->exp = -1;
  // man 1 and exp -1 print as mpf('0.5'), one times two to the minus one.
  EXPECT_EQ(py_repr(py_new_mpf(mp)), "mpf('0.5')");
}

TEST(IntTextLimited, FourThousandThreeHundredDigits) {
  // The expected ValueError text is compared whole, so any change of wording fails this test.
  const std::string msg =
      "Exceeds the limit (4300 digits) for integer string conversion; use sys.set_int_max_str_digits() to increase "
      "the limit";
  mpz_class p4300 = pow10(4300);  // 4301 digits, 14285 bits
  auto r = int_text_limited(p4300);
  ASSERT_TRUE(r.is_error());
  EXPECT_EQ(r.error(), value_error(msg));
  // Past the digit limit, repr falls back to the bit length, which is the same for either sign.
  EXPECT_EQ(py_repr(bigint_to_value(p4300)), "<int of 14285 bits>");
  EXPECT_EQ(py_repr(bigint_to_value(-p4300)), "<int of 14285 bits>");
  mpz_class p4299 = pow10(4299);  // 4300 digits
  // Exactly 4300 digits is still within the limit.
  EXPECT_EQ(int_text_limited(p4299).value().size(), 4300u);
  EXPECT_EQ(int_text_limited(-p4299).value().size(), 4301u);  // the sign is not a digit
  mpz_class nines = p4300 - 1;  // 4300 digits in the ambiguous bit range
  // 10^4300 - 1 and 10^4300 both have 14285 bits, yet one has 4300 digits and the other 4301.
  // Within that bit range the limit cannot be decided from bit length alone.
  EXPECT_TRUE(int_text_limited(nines).ok());
  // 2^14288 has 4302 digits and is refused.
  EXPECT_TRUE(int_text_limited(mpz_class(1) << 14288).is_error());
  // str() of a Fraction has no digit limit.
  EXPECT_EQ(py_str(py_new_fraction(mpq_class(p4300))).size(), 4301u);
}

TEST(PyRepr, SelfContainingContainers) {
  PyValue l = py_new_list({py_int(1)});
  // Appending l to itself makes the list reach itself. repr prints the inner occurrence as [...]
  // instead of recursing without end.
  py_list_append(l, l);
  EXPECT_EQ(py_repr(l), "[1, [...]]");
  list_obj(l).items.pop_back();  // break the cycle
  PyValue d = py_new_dict({});
  // A dict holding itself as a value prints the inner occurrence as {...}.
  py_dict_put(d, py_new_str("me"), d);
  EXPECT_EQ(py_repr(d), "{'me': {...}}");
  // Clearing the items removes the self-reference, as pop_back does for the list above.
  dict_obj(d).items.clear();
}

// Random doubles (all bit patterns, and decimal-looking values) against
// CPython's repr.
TEST(FloatRepr, RandomValuesMatchCPython) {
  // Same layout as the first float table. These rows mix arbitrary bit patterns with doubles close
  // to short decimals, so each must print with the fewest digits that read back to the same
  // double. 0.63 and 7.07e-05 stay short, while 0.0008465839999999999 and 97.72000000000001 keep
  // their long tails because the nearby short decimal is a different double.
  struct Case {
    std::uint64_t bits;
    const char* text;
  };
  const Case cases[] = {
      {0xdda1494c73cf256dULL, "-1.0539756485530688e+143"},
      {0x45f82451e2c4fc4eULL, "1.195447721609918e+29"},
      {0x4290f0b45a1d0000ULL, "4656501000000.0"},
      {0x2f45e678309d6b79ULL, "5.77192491653218e-81"},
      {0x422c4d8c4ea06b60ULL, "60780062544.20972"},
      {0x3fe427ffce56e595ULL, "0.62988272"},
      {0x7253edc618187993ULL, "5.315422088462547e+242"},
      {0xbcf1b5421c256416ULL, "-3.93197474750949e-15"},
      {0x42fe9f05b4e6d7ffULL, "538693509999999.94"},
      {0x986e86cb0ab8ab67ULL, "-5.352667702512672e-191"},
      {0x41ccbdb00ccc7cbcULL, "964386841.5975566"},
      {0x430295e99295c800ULL, "653922500000000.0"},
      {0x9f8558a628518867ULL, "-7.773821756658801e-157"},
      {0xc2d60e22708487c1ULL, "-96999852610079.02"},
      {0x3fe428f5c28f5c29ULL, "0.63"},
      {0x3deffa38e12b2b8fULL, "2.326664282975537e-10"},
      {0x46041e226063c7e4ULL, "1.9923616990570096e+29"},
      {0x4290e0b8d9cc0000ULL, "4639340000000.0"},
      {0x320094ead7a94dedULL, "7.688121853400444e-68"},
      {0x4400966810dd4989ULL, "3.824822952815343e+19"},
      {0x4324e3d42f478000ULL, "2940000000000000.0"},
      {0x7513923715c1d2dfULL, "9.18317254584496e+255"},
      {0x41479ef063db779dULL, "3096032.7801351086"},
      {0x3f505879301b0f76ULL, "0.0009976562"},
      {0x4105cca7b53302fcULL, "178580.96347620327"},
      {0xbecefdc87a627f68ULL, "-3.694455659689002e-06"},
      {0x3f40cf5b1c864884ULL, "0.000513"},
      {0xc42b7170902a174fULL, "-2.531181409121447e+20"},
      {0xbd36125e5e881651ULL, "-7.84146168822053e-14"},
      {0x3f4bbda94bf1ce97ULL, "0.0008465839999999999"},
      {0x0452ef05f542441dULL, "7.771400548145935e-288"},
      {0x3bf480659b867c6fULL, "6.946195466056089e-20"},
      {0x41dfe373c0000000ULL, "2140000000.0"},
      {0xfaf8cda9601e5b45ULL, "-2.30518901278551e+284"},
      {0x414fe01f6ee58c7dULL, "4177982.866380273"},
      {0x3fe75f4d02115238ULL, "0.7303834"},
      {0xacc6d8f2c74c7ccfULL, "-5.476576641333704e-93"},
      {0xbcf4bc9d10b3ff09ULL, "-4.6044882629971456e-15"},
      {0x417da8c600000000ULL, "31100000.0"},
      {0xec3fbf4dc20ef164ULL, "-2.671920137368832e+213"},
      {0xbf14073a984eed50ULL, "-7.640166411608984e-05"},
      {0x3f128898c055c605ULL, "7.07e-05"},
      {0xcc099a1e77064c2cULL, "-2.008831629486118e+58"},
      {0xc496527c78934b53ULL, "-2.6353416179446503e+22"},
      {0x422a0b50e2bfffffULL, "55929499999.99999"},
      {0xfc3b66fa30d0b194ULL, "-2.6704358063702368e+290"},
      {0x3d9465cb23f4dd03ULL, "4.6378843142870075e-12"},
      {0x3f712bf1f6520155ULL, "0.0041923"},
      {0x6bb6a3de65151c40ULL, "7.443129195993009e+210"},
      {0x3bfced75ce76dfe4ULL, "9.801044942865621e-20"},
      {0x4283a152b3888000ULL, "2697949770000.0"},
      {0xff769e374ddc74c8ULL, "-9.926826104895675e+305"},
      {0x3ea9d3eeaa974e8cULL, "7.697302254979417e-07"},
      {0x42b10916df22a000ULL, "18730736100000.0"},
      {0x93b3a3d9a44f576aULL, "-9.115603964113715e-214"},
      {0xbdd5f8d103c1611fULL, "-7.993344956322341e-11"},
      {0x3ec1e34b4c2b3d20ULL, "2.1324e-06"},
      {0x9c3ecb54c5cefdd8ULL, "-1.2450657943859326e-172"},
      {0xbfa183d4b55f4eb6ULL, "-0.03420891489045401"},
      {0x3f394c016052502fULL, "0.000386"},
      {0x952e1b8b356f8bd1ULL, "-1.172219718786459e-206"},
      {0x3be02019dd0f13b3ULL, "2.731748110504884e-20"},
      {0x42cb57d20a600000ULL, "60128000000000.0"},
      {0x20918fa774057241ULL, "8.382530048134057e-152"},
      {0x4235614fd2e1766eULL, "91826934497.46262"},
      {0x415fc0e800000000ULL, "8324000.0"},
      {0xa0931ed42ecdcc0aULL, "-9.126825325860168e-152"},
      {0xbedd036331406aa8ULL, "-6.917293621478783e-06"},
      {0x43a6b2d188c2a100ULL, "8.178e+17"},
      {0x2891dd3c3096c6c8ULL, "2.9016511834537835e-113"},
      {0x4331031ab21c99e1ULL, "4788487796333025.0"},
      {0x41dd4b5038000000ULL, "1965900000.0"},
      {0x14186ebf9a8137e9ULL, "7.257598590133459e-212"},
      {0xbd11afaeca7b6621ULL, "-1.570855521052843e-14"},
      {0x405b4306f6944674ULL, "109.0473"},
      {0xbd65693b3d0840fbULL, "-6.085389303609578e-13"},
      {0x3f3ad08c2f604ba3ULL, "0.00040915892111675396"},
      {0x41ef5a6a35000000ULL, "4208153000.0"},
      {0x852395744b1e943eULL, "-6.58493041852723e-284"},
      {0xc580c79a6d12fbf3ULL, "-6.491332064682815e+26"},
      {0x40586e147ae147afULL, "97.72000000000001"},
      {0x8f32a1f27ab36602ULL, "-1.8312894964333763e-235"},
      {0x43faa11b52a82f3cULL, "3.070151932895165e+19"},
      {0x4018926e978d4fdfULL, "6.143"},
      {0xea3a0683ead81dcdULL, "-5.0998257845138824e+203"},
      {0xbc25d7ae4db3d02cULL, "-5.920422412606312e-19"},
      {0x41907cd340000000ULL, "69154000.0"},
      {0x0f7a04433fc2a908ULL, "4.0912382928424934e-234"},
      {0xbfb736d432126d03ULL, "-0.09068037245235776"},
      {0x3fa2e1be7672cdfeULL, "0.03687854"},
      {0x5cb58b8e1799e728ULL, "4.008918994598299e+138"},
      {0xc1c58d738a19e699ULL, "-723183380.2023498"},
      {0x43ab36d324276a70ULL, "9.8049342e+17"},
      {0x859dcac8b0f3e5fdULL, "-1.282228854729647e-281"},
      {0x3d7db5b40552c09eULL, "1.688805363603579e-12"},
      {0x41f5faadb0000000ULL, "5900000000.0"},
      {0x5b8349cee903aefaULL, "6.845455635397154e+132"},
      {0x3c528945391f54c7ULL, "4.019400374860272e-18"},
      {0x3ef64ab7b9b633caULL, "2.125918e-05"},
      {0x1138a4e47b73ccf8ULL, "1.0402947896357925e-225"},
      {0x40127099411c5248ULL, "4.609959618905641"},
      {0x3f21f4f50a02b841ULL, "0.000137"},
      {0x8bcce7cd73fdc194ULL, "-7.885219808226725e-252"},
      {0xbc48641b48466e24ULL, "-2.6444819961480072e-18"},
      {0x43a8fc46c44f5720ULL, "9.0019588e+17"},
      {0x2129d338b4251188ULL, "6.311519051190145e-149"},
      {0x404d53a07d0ad05cULL, "58.65333521869681"},
      {0x41ea36b3f1000000ULL, "3518341000.0"},
      {0x13e222b8e69d2f3bULL, "6.73388683322013e-213"},
      {0x415c50124bad19bcULL, "7422025.182440218"},
      {0x42019557c0000000ULL, "9440000000.0"},
      {0x03b8676692a38328ULL, "9.781908410306575e-291"},
      {0x40d86806ff4b2860ULL, "24992.10933188384"},
      {0x42c13c2404bc0000ULL, "37900000000000.0"},
      {0x14881edc127eeabeULL, "9.171073138596054e-210"},
      {0xbd6cce38e6ac0a41ULL, "-8.187031352608754e-13"},
      {0x43ab91fa313b2940ULL, "9.93322e+17"},
      {0x6370903f5484b3dbULL, "1.0001583935557375e+171"},
      {0x451cbc819d6fc5d9ULL, "8.685029705619535e+24"},
      {0x41c15051d4000000ULL, "580953000.0"},
      {0x8a8f7aefd69f6b16ULL, "-8.189766373527571e-258"},
      {0xc5f0cf9748c83aacULL, "-8.324355554774831e+28"},
      {0x42c765eae4d10000ULL, "51453000000000.0"},
      {0x7b1ffc6a16759ecbULL, "1.1890928392735848e+285"},
      {0xc51f9cb6004c5a7fULL, "-9.554186727073546e+24"},
      {0x42a4889d4a4cc000ULL, "11288493500000.0"},
      {0xeba38bf6a8fe622aULL, "-3.213077165683713e+210"},
      {0xbba9e2379ed9c51eULL, "-2.7405392291691737e-21"},
      {0x432a25e1898c0000ULL, "3680000000000000.0"},
      {0x33dbeaab9c9c2d91ULL, "6.949037316616785e-59"},
      {0x45a7c644f5f2e7dcULL, "3.6789240980254834e+27"},
      {0x41cafe1b80000000ULL, "905721600.0"},
      {0xe448373c7f914fe8ULL, "-1.1978590689297231e+175"},
      {0xc11f8ea25abe4f64ULL, "-517032.5886166005"},
      {0x4302ed0f67a5c000ULL, "665900000000000.0"},
      {0xcdc02ecd6e4f2724ULL, "-3.408500167654392e+66"},
      {0x3e706d78f841564aULL, "6.11976798692788e-08"},
      {0x405601b8bac710ccULL, "88.02690000000001"},
      {0xebb9c59695468325ULL, "-8.472707674495695e+210"},
      {0xbd902459511a1f45ULL, "-3.670263110117236e-12"},
      {0x441d2d06807e833dULL, "1.3455000000000002e+20"},
      {0xd945bbf3e5498256ULL, "-1.1224622051697224e+122"},
      {0xbcd08d78a7c92947ULL, "-9.188551200744842e-16"},
      {0x4449bff2ff57968cULL, "9.5e+20"},
      {0x1ce262d62b4c0859ULL, "1.5224449789029796e-169"},
      {0xbf502bd2f6eef59cULL, "-0.0009870109749806405"},
      {0x419612380b999999ULL, "92573186.89999999"},
      {0xa030130961eeac37ULL, "-1.1988806820856097e-153"},
      {0x44a0eb74c5c89601ULL, "3.995063146763073e+22"},
      {0x443118a928378799ULL, "3.15371645e+20"},
      {0x9ff157b9fb66be9eULL, "-8.084226790315987e-155"},
      {0xbc9b651b65ce7fd8ULL, "-9.504532336672837e-17"},
      {0x42d2d7d7ee7e8000ULL, "82873000000000.0"},
      {0xada219c60a9efbc1ULL, "-7.108633655402799e-89"},
      {0x436287b7d64e916bULL, "4.172618580023996e+16"},
      {0x43feb92591ced720ULL, "3.5421472e+19"},
      {0x04e4a7fa9064dbd9ULL, "4.34094068972344e-285"},
      {0x411135cc56228928ULL, "281971.0841161185"},
      {0x43cf926c72500380ULL, "4.55e+18"},
      {0x44339c10d4652689ULL, "3.617338592009289e+20"},
      {0xbdccdf4780ea93f3ULL, "-5.251819822303314e-11"},
      {0x3f8051c65ae88fe9ULL, "0.0079684731"},
      {0x1be8bf7c724c9052ULL, "3.1268892371803227e-174"},
      {0x44619d0a4d24210eULL, "2.599284728674823e+21"},
      {0x3f44f809bc6c576bULL, "0.0006399199999999999"},
      {0x32b36d01af3aeaa3ULL, "1.8445906594129684e-64"},
      {0xc22c004253593164ULL, "-60131715500.596466"},
      {0x3ec57a76fd8ea62fULL, "2.5604221999999997e-06"},
      {0x78e21103c14b0510ULL, "1.9546959644922326e+274"},
      {0x3c29b6b337945bf8ULL, "6.9697047981187e-19"},
      {0x43b8dae902c8b980ULL, "1.791e+18"},
      {0x8a29110d588262d5ULL, "-1.0189417394398416e-259"},
      {0x42c1f2049e2f1707ULL, "39462314466862.055"},
      {0x3fe0036876a5bd83ULL, "0.500416023"},
      {0xd94874ac64bd7a63ULL, "-1.263017434009754e+122"},
      {0x3ed87d32734ef337ULL, "5.83864475783569e-06"},
      {0x412a9d4133333333ULL, "872096.6"},
      {0x7354293c2141c6d1ULL, "3.524115321623598e+247"},
      {0xc4142685ebdb99f2ULL, "-9.292769138698699e+19"},
      {0x4160eb0e00000000ULL, "8870000.0"},
      {0x919dcc0f8ccda80cULL, "-8.050028390691965e-224"},
      {0x4286378aa0bfde9dULL, "3053475600379.8267"},
      {0x41c7bedf68000000ULL, "796770000.0"},
      {0xa6bd134853935c55ULL, "-4.3983147777209804e-122"},
      {0x3d3b2729cf64256aULL, "9.646676958336586e-14"},
      {0x440f4f1887af344eULL, "7.21935651e+19"},
      {0xec9a5dc8a440f745ULL, "-1.420191194570944e+215"},
      {0x3e9d36cece93a99cULL, "4.3532391076511237e-07"},
      {0x3f2fc1f86ea25b45ULL, "0.000242292"},
      {0x4f52d3fefa342b15ULL, "1.3306555928468356e+74"},
      {0x4622a88757dfb4f6ULL, "7.391320134324698e+29"},
      {0x4374b35766a79b00ULL, "9.3227e+16"},
      {0x040182fcdb14a009ULL, "2.2461655356330863e-289"},
      {0xbceb4a6127fd4154ULL, "-3.0298591398121052e-15"},
      {0x42214a3dad000000ULL, "37130000000.0"},
      {0xc4aaf35a6be1fcdeULL, "-6.3635301457142145e+22"},
      {0xbc209547757285beULL, "-4.494864122949916e-19"},
      {0x3f2c9cbfaa70070eULL, "0.00021829452199999998"},
      {0xccc39dd26dcea371ULL, "-6.304497503166465e+61"},
      {0xc30a6d1f726ef549ULL, "-929791403220649.1"},
      {0x3fa126f7fdb25accULL, "0.0335004327"},
      {0x260f99dd7876c03cULL, "2.3341734896259994e-125"},
      {0x4589d71d40431e2aULL, "9.996478038508431e+26"},
      {0x43670364b30e0b00ULL, "5.1821244e+16"},
      {0xf21c805c70ae8985ULL, "-4.7511954184452713e+241"},
      {0x43a517411caf2619ULL, "7.598774953571155e+17"},
      {0x43e076681708cea0ULL, "9.49e+18"},
      {0x707df76f38ae994eULL, "7.443775494344879e+233"},
      {0x3f75d7b89f9e59bdULL, "0.005332680879197968"},
      {0x43079f7b955c6800ULL, "831159700000000.0"},
      {0x85d516a82a12dc9dULL, "-1.4522112993375015e-280"},
      {0x42f0291bf16e7eb5ULL, "284299976173547.3"},
      {0x41439206f3333334ULL, "2565133.9000000004"},
      {0xd862ff16f46cc2ffULL, "-5.987984037430289e+117"},
      {0x44100c99d3794d4eULL, "7.401397362429654e+19"},
      {0x3f9552e01e4ea4c8ULL, "0.0208239573"},
      {0x8b723f2cf7ebb520ULL, "-1.5554995628008058e-253"},
      {0x433136ac771e8ee8ULL, "4845188964847336.0"},
      {0x425cf78877000000ULL, "497648000000.0"},
      {0x80d004b21d417eadULL, "-9.12435093483905e-305"},
      {0xc0f82c4d7234d4e8ULL, "-99012.84038241545"},
      {0x41e4dc9380000000ULL, "2800000000.0"},
      {0x668cab3cead7af87ULL, "9.745370295089617e+185"},
      {0x433f42f650eefa4bULL, "8799349965257291.0"},
      {0x4345abeaed214000ULL, "1.22e+16"},
      {0x10ded65a2ab184eeULL, "2.033947881986047e-227"},
      {0x42000cace69b3d30ULL, "8616516819.404877"},
      {0x414f91866f5c28f6ULL, "4137740.87"},
      {0x3f0c0a2944eb31e4ULL, "5.348146861692044e-05"},
      {0xbd62e2cb5b5c5e2bULL, "-5.36770002091442e-13"},
      {0x41e94ee5b3400000ULL, "3396808090.0"},
      {0x5134fab7866534cdULL, "1.5920295165739143e+83"},
      {0xc15ddc43cae276aeULL, "-7827727.170072241"},
      {0x3fafa2cecc814d73ULL, "0.061789000000000004"},
      {0xc77f7935b3bd4390ULL, "-2.614714062333721e+36"},
      {0x3c6602bb3ab247a2ULL, "9.545606229124357e-18"},
      {0x3ec0484408e5cf1fULL, "1.941e-06"},
      {0x48b988aaafe17664ULL, "2.2243124321794095e+42"},
      {0xc0763d5e36d196c3ULL, "-355.83550149794263"},
      {0x3f6406d8366267aaULL, "0.0024446700000000003"},
      {0xbb1bda5d7feacb06ULL, "-5.759863165284709e-24"},
      {0x4277ef1c71a23bbbULL, "1644733864483.7332"},
      {0x4018f0e7d7144e6cULL, "6.2352594"},
      {0x87c52404b38cd305ULL, "-3.12631843650059e-271"},
      {0x3c2bf20971a28736ULL, "7.574631189819576e-19"},
      {0x44345e626d43ee2cULL, "3.75736e+20"},
      {0x9da4b378878354acULL, "-7.021096424953199e-166"},
      {0xbea6d5d1e0b6c44aULL, "-6.805429974469004e-07"},
      {0x43088d41b596b800ULL, "863839100000000.0"},
      {0x87951cb537e56031ULL, "-3.90261931026775e-272"},
      {0xc30022400cbe65f4ULL, "-567657264303294.5"},
      {0x3faf51d1fd09ecc3ULL, "0.0611711141"},
      {0xea31df803b8f801cULL, "-3.5023195375195074e+203"},
      {0x407e18b0bbef8933ULL, "481.54314797943806"},
      {0x42d4864a04c60000ULL, "90268000000000.0"},
      {0xe401278a50a314eaULL, "-5.303522576826646e+173"},
      {0x3eac5f14cc347537ULL, "8.455339401168401e-07"},
      {0x3f7fe111276fb092ULL, "0.007783"},
      {0xe3939895224961dcULL, "-4.733098515351683e+171"},
      {0xc57af36a3850f15fULL, "-5.213050524511704e+26"},
      {0x3f4ce20dfc97eb9bULL, "0.0008814400000000002"},
      {0xd508ff346f4edf08ULL, "-4.37395793377342e+101"},
      {0x43091429e8cdff25ULL, "882380581224420.6"},
      {0x401f989374bc6a7fULL, "7.899"},
      {0xa0c4214d671c82fbULL, "-7.687016970307633e-151"},
      {0x3c1b5538a69d3bbbULL, "3.7042981086459496e-19"},
      {0x430b4d0d53618000ULL, "960568000000000.0"},
      {0xe94fbd205b8adc51ULL, "-1.8980048228452193e+199"},
      {0x40b9137b1188f217ULL, "6419.480736312012"},
      {0x42da3dc1fe5d8000ULL, "115410200000000.0"},
      {0x57ef69aac21668aaULL, "3.867893236213315e+115"},
      {0x4472dff9bc54e0caULL, "5.570888498226647e+21"},
      {0x3f4b4b48841aa7ffULL, "0.000832949074"},
      {0x1b2e2cd77b692cdaULL, "9.308124766155723e-178"},
      {0xc5f33692f2601350ULL, "-9.513905787850042e+28"},
      {0x429411d75a030000ULL, "5516715000000.0"},
      {0x25849de27b34f6d9ULL, "5.94855914463868e-128"},
      {0xbd65d83073863f17ULL, "-6.208577277580456e-13"},
      {0x3fca19dac340c325ULL, "0.203914018"},
      {0x4878e0a9fd846420ULL, "1.3544650427625874e+41"},
      {0x3d38082aa86725ebULL, "8.537846307894266e-14"},
      {0x4334994012686000ULL, "5798000000000000.0"},
      {0x13ddf702764a44b4ULL, "5.563084292880853e-213"},
      {0x40152d79b2f79673ULL, "5.294409557687334"},
      {0x422233b34d000000ULL, "39088400000.0"},
      {0x6e19ce135ac51cc8ULL, "2.3319562146730376e+222"},
      {0xc0b6a64c1aedaceeULL, "-5798.29728589508"},
      {0x3eb6391d1a26a3acULL, "1.3246e-06"},
      {0x3344f557d8219c9dULL, "1.018939585616058e-61"},
      {0xc1f7bf4ecc81c863ULL, "-6374616264.111423"},
      {0x414b6eda00000000ULL, "3595700.0"},
      {0x31f3c57cebff2ec1ULL, "4.583521077222708e-68"},
      {0x3d179d79781f60f6ULL, "2.097445303958156e-14"},
      {0x40e90c8000000000ULL, "51300.0"},
      {0x15b7193ee4a7c5b9ULL, "4.604568160269482e-204"},
      {0x4548f4e06449ad26ULL, "6.034123277948252e+25"},
      {0x4160b38616666666ULL, "8756272.7"},
      {0x997fb91691d6cedcULL, "-7.2908296025734445e-186"},
      {0xc3a127e53396157eULL, "-6.181043162302871e+17"},
      {0x43e10bfa1999cbf9ULL, "9.826802490000001e+18"},

  };
  // Compared with the same bit_cast and float_repr as MatchesCPython and labelled with the
  // expected text.
  for (const auto& c : cases) EXPECT_EQ(float_repr(std::bit_cast<double>(c.bits)), c.text) << c.text;
}
