/*
 * Checks py_format, the runtime's format(value, spec), against tables of expected texts.
 * make_value builds each value from a kind letter and a text, and each row is formatted and
 * compared: one table against CPython 3.11's output, one against the runtime's own rules, and one
 * against the error kind and message it must raise. Further tests pin the limits: widths up to
 * 1048576, a precision of 65535 for "f", and 4300 decimal digits for big integers. The last groups
 * test the spec parser, parse_format_spec, and the helper pieces exported beside it:
 * insert_thousands, format_fixed, format_fraction_fixed, pad_number and repeat_char.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "qo/runtime/py.h"
#include "qo/runtime/pyfmt.h"

namespace {

using qo::PyErrorKind;
using qo::PyValue;

// A value from a kind letter and a text: 'b' bool ("1"/"0"), 'i' integer of
// any size, 'f' float (hex, "inf", "-inf", "nan"), 'c' complex "re,im",
// 'q' fraction "n/d", 's' text, 'N' None.
PyValue make_value(char kind, const std::string& text) {
  // The switch maps each kind letter to a constructor; any letter without a case, 'N' included,
  // gives None, and 'b' is true only for the exact text "1".
  switch (kind) {
    case 'b': return qo::py_bool(text == "1");
    // mpz_class reads the decimal text at any length and bigint_to_value takes it from there, so
    // rows can hold values far past 64 bits, such as 1180591620717411303424.
    case 'i': return qo::bigint_to_value(mpz_class(text));
    // strtod reads the hex float texts the tables use, which give each double exactly with no
    // decimal rounding, as well as "inf", "-inf" and "nan".
    case 'f': return qo::py_float(std::strtod(text.c_str(), nullptr));
    case 'c': {
      // The complex text is split at its first comma into real and imaginary parts, each read by
      // strtod as above, so "1,-2" gives 1-2j.
      std::size_t comma = text.find(',');
      return qo::py_complex(std::strtod(text.substr(0, comma).c_str(), nullptr),
                            std::strtod(text.substr(comma + 1).c_str(), nullptr));
    }
    case 'q': {
      // GMP reads "n/d" as written without reducing it or moving the sign; canonicalize does both,
      // so the fraction holds lowest terms with a positive denominator, and "2/4" would become
      // 1/2.
      mpq_class q(text);
      q.canonicalize();
      return qo::py_new_fraction(q);
    }
    case 's': return qo::py_new_str(text);
    default: return qo::py_none();
  }
}

// One row: the kind letter and value text for make_value, the format spec, and the exact text the
// formatter must return.
struct FormatCase {
  char kind;
  const char* value;
  const char* spec;
  const char* text;
};

// Labels a row in failure messages, for example format(i:255, '#x').
std::string describe(const FormatCase& c) {
  return std::string("format(") + c.kind + ":" + c.value + ", '" + c.spec + "')";
}

// Expected texts are Python 3.11's format(value, spec).
const FormatCase kCPythonCases[] = {
    {'i', "0", "", "0"},
    {'i', "0", "d", "0"},
    {'i', "0", "x", "0"},
    {'i', "0", "#x", "0x0"},
    {'i', "0", "b", "0"},
    {'i', "0", "+", "+0"},
    {'i', "0", " ", " 0"},
    {'i', "0", ">4", "   0"},
    {'i', "0", "06", "000000"},
    {'i', "0", "_", "0"},
    {'i', "255", "x", "ff"},
    {'i', "255", "X", "FF"},
    {'i', "255", "#x", "0xff"},
    {'i', "255", "#X", "0XFF"},
    {'i', "255", "#010x", "0x000000ff"},
    {'i', "255", "#b", "0b11111111"},
    {'i', "255", "o", "377"},
    {'i', "255", "#o", "0o377"},
    {'i', "255", "_x", "ff"},
    {'i', "255", "_b", "1111_1111"},
    {'i', "255", "d", "255"},
    {'i', "255", "n", "255"},
    {'i', "255", ",", "255"},
    {'i', "255", "+", "+255"},
    {'i', "255", "^9", "   255   "},
    {'i', "255", "*<8", "255*****"},
    {'i', "255", "x<8", "255xxxxx"},
    {'i', "255", "0=8", "00000255"},
    {'i', "255", " d", " 255"},
    {'i', "255", ".2f", "255.00"},
    {'i', "255", ".1%", "25500.0%"},
    {'i', "255", "e", "2.550000e+02"},
    {'i', "255", "g", "255"},
    {'i', "255", ".12g", "255"},
    {'i', "255", "10.2f", "    255.00"},
    {'i', "-255", "#010x", "-0x00000ff"},
    {'i', "-255", "x", "-ff"},
    {'i', "-255", "#X", "-0XFF"},
    {'i', "-255", "b", "-11111111"},
    {'i', "-255", "_b", "-1111_1111"},
    {'i', "-255", "06", "-00255"},
    {'i', "-255", "=8", "-    255"},
    {'i', "-255", "^8", "  -255  "},
    {'i', "-255", "+", "-255"},
    {'i', "-255", ".2e", "-2.55e+02"},
    {'i', "5", "b", "101"},
    {'i', "5", "<5", "5    "},
    {'i', "5", ".2f", "5.00"},
    {'i', "5", "%", "500.000000%"},
    {'i', "5", "e", "5.000000e+00"},
    {'i', "5", "G", "5"},
    {'i', "8", "#o", "0o10"},
    {'i', "8", "#b", "0b1000"},
    {'i', "8", "#x", "0x8"},
    {'i', "42", "+", "+42"},
    {'i', "42", " ", " 42"},
    {'i', "42", ">6", "    42"},
    {'i', "42", "<6", "42    "},
    {'i', "42", "^6", "  42  "},
    {'i', "42", "^7", "  42   "},
    {'i', "42", "*^7", "**42***"},
    {'i', "42", "x>6", "xxxx42"},
    {'i', "42", "=+6", "+   42"},
    {'i', "-42", " ", "-42"},
    {'i', "-42", "06", "-00042"},
    {'i', "-42", "=6", "-   42"},
    {'i', "-42", "+", "-42"},
    {'i', "-42", "-", "-42"},
    {'i', "-42", " 6", "   -42"},
    {'i', "-42", "^+7", "  -42  "},
    {'i', "1234567", ",", "1,234,567"},
    {'i', "1234567", "_", "1_234_567"},
    {'i', "1234567", "+,", "+1,234,567"},
    {'i', "1234567", "15,", "      1,234,567"},
    {'i', "1234567", "_d", "1_234_567"},
    {'i', "1234567", "^15,", "   1,234,567   "},
    {'i', "305419896", "_x", "1234_5678"},
    {'i', "305419896", "_X", "1234_5678"},
    {'i', "305419896", "#_x", "0x1234_5678"},
    {'i', "305419896", "_o", "22_1505_3170"},
    {'i', "305419896", "_b", "1_0010_0011_0100_0101_0110_0111_1000"},
    {'i', "12345", ".2e", "1.23e+04"},
    {'i', "12345", ".0e", "1e+04"},
    {'i', "12345", ".3g", "1.23e+04"},
    {'i', "65", "c", "A"},
    {'i', "65", "x", "41"},
    {'i', "9786", "c", "☺"},
    {'i', "9223372036854775807", "", "9223372036854775807"},
    {'i', "9223372036854775807", "x", "7fffffffffffffff"},
    {'i', "9223372036854775807", "#X", "0X7FFFFFFFFFFFFFFF"},
    {'i', "9223372036854775807", ",", "9,223,372,036,854,775,807"},
    {'i', "9223372036854775807", "_b", "111_1111_1111_1111_1111_1111_1111_1111_1111_1111_1111_1111_1111_1111_1111_1111"},
    {'i', "9223372036854775807", ".3e", "9.223e+18"},
    {'i', "-9223372036854775808", "", "-9223372036854775808"},
    {'i', "-9223372036854775808", "x", "-8000000000000000"},
    {'i', "-9223372036854775808", "b", "-1000000000000000000000000000000000000000000000000000000000000000"},
    {'i', "-9223372036854775808", ",", "-9,223,372,036,854,775,808"},
    {'i', "-9223372036854775808", "g", "-9.22337e+18"},
    {'i', "1180591620717411303424", "", "1180591620717411303424"},
    {'i', "1180591620717411303424", "x", "400000000000000000"},
    {'i', "1180591620717411303424", "#o", "0o200000000000000000000000"},
    {'i', "1180591620717411303424", ",", "1,180,591,620,717,411,303,424"},
    {'i', "1180591620717411303424", "_x", "40_0000_0000_0000_0000"},
    {'i', "1180591620717411303424", ".3e", "1.181e+21"},
    {'i', "1180591620717411303424", "e", "1.180592e+21"},
    {'i', "1180591620717411303424", ".12g", "1.18059162072e+21"},
    {'i', "1180591620717411303424", "g", "1.18059e+21"},
    {'i', "1180591620717411303424", ".2f", "1180591620717411303424.00"},
    {'i', "-1180591620717411303424", "x", "-400000000000000000"},
    {'i', "-1180591620717411303424", "+,", "-1,180,591,620,717,411,303,424"},
    {'i', "-1180591620717411303424", ".4e", "-1.1806e+21"},
    {'i', "-1180591620717411303424", "%", "-118059162071741130342400.000000%"},
    {'i', "100000000000000000000", "", "100000000000000000000"},
    {'i', "100000000000000000000", ",", "100,000,000,000,000,000,000"},
    {'i', "100000000000000000000", "_", "100_000_000_000_000_000_000"},
    {'i', "100000000000000000000", ">25", "    100000000000000000000"},
    {'i', "100000000000000000000", "e", "1.000000e+20"},
    {'b', "1", "", "True"},
    {'b', "1", "d", "1"},
    {'b', "1", ".2f", "1.00"},
    {'b', "1", "x", "1"},
    {'b', "1", ">5", "    1"},
    {'b', "1", "+", "+1"},
    {'b', "0", "", "False"},
    {'b', "0", "d", "0"},
    {'b', "0", "^5", "  0  "},
    {'b', "0", "b", "0"},
    {'f', "0x1.921f9f01b866ep+1", "", "3.14159"},
    {'f', "0x1.921f9f01b866ep+1", ".2f", "3.14"},
    {'f', "0x1.921f9f01b866ep+1", "10.2f", "      3.14"},
    {'f', "0x1.921f9f01b866ep+1", "<10.2f", "3.14      "},
    {'f', "0x1.921f9f01b866ep+1", "^10.2f", "   3.14   "},
    {'f', "0x1.921f9f01b866ep+1", "010.2f", "0000003.14"},
    {'f', "0x1.921f9f01b866ep+1", " .2f", " 3.14"},
    {'f', "0x1.921f9f01b866ep+1", "+.2f", "+3.14"},
    {'f', "0x1.921f9f01b866ep+1", ".3", "3.14"},
    {'f', "0x1.921f9f01b866ep+1", "e", "3.141590e+00"},
    {'f', "0x1.921f9f01b866ep+1", ".3e", "3.142e+00"},
    {'f', "0x1.921f9f01b866ep+1", ".12g", "3.14159"},
    {'f', "0x1.921f9f01b866ep+1", "g", "3.14159"},
    {'f', "0x1.921f9f01b866ep+1", ".3g", "3.14"},
    {'f', "0x1.921f9f01b866ep+1", "f", "3.141590"},
    {'f', "0x1.921f9f01b866ep+1", "%", "314.159000%"},
    {'f', "0x1.921f9f01b866ep+1", ".0f", "3"},
    {'f', "0x1.921f9f01b866ep+1", ".0e", "3e+00"},
    {'f', "0x1.921f9f01b866ep+1", ".1%", "314.2%"},
    {'f', "0x1.921f9f01b866ep+1", "*^12.3f", "***3.142****"},
    {'f', "0x1.921f9f01b866ep+1", "=+12.3f", "+      3.142"},
    {'f', "0x1.921f9f01b866ep+1", "+e", "+3.141590e+00"},
    {'f', "0x1.921f9f01b866ep+1", ".20f", "3.14158999999999988262"},
    {'f', "-0x1.921f9f01b866ep+1", "010.2f", "-000003.14"},
    {'f', "-0x1.921f9f01b866ep+1", " .2f", "-3.14"},
    {'f', "-0x1.921f9f01b866ep+1", ".2f", "-3.14"},
    {'f', "-0x1.921f9f01b866ep+1", ".2e", "-3.14e+00"},
    {'f', "-0x1.921f9f01b866ep+1", "+.2f", "-3.14"},
    {'f', "-0x1.921f9f01b866ep+1", "^12.1f", "    -3.1    "},
    {'f', "-0x1.921f9f01b866ep+1", "e", "-3.141590e+00"},
    {'f', "0x1.4000000000000p+1", ".0f", "2"},
    {'f', "0x1.4000000000000p+1", ".0e", "2e+00"},
    {'f', "0x1.c000000000000p+1", ".0f", "4"},
    {'f', "0x1.c000000000000p+1", ".0e", "4e+00"},
    {'f', "0x1.0000000000000p-3", ".2f", "0.12"},
    {'f', "0x1.0000000000000p-3", ".2e", "1.25e-01"},
    {'f', "0x1.0000000000000p-3", ".1e", "1.2e-01"},
    {'f', "0x1.8000000000000p-2", ".2f", "0.38"},
    {'f', "-0x1.0624dd2f1a9fcp-10", ".2f", "-0.00"},
    {'f', "-0x1.0624dd2f1a9fcp-10", ".0f", "-0"},
    {'f', "-0x1.0624dd2f1a9fcp-10", ".2e", "-1.00e-03"},
    {'f', "-0x1.0624dd2f1a9fcp-10", ".2%", "-0.10%"},
    {'f', "0x1.2d687e4189375p+20", ",.2f", "1,234,567.89"},
    {'f', "0x1.2d687e4189375p+20", ".2f", "1234567.89"},
    {'f', "0x1.2d687e4189375p+20", "e", "1.234568e+06"},
    {'f', "0x1.2d687e4189375p+20", ".12g", "1234567.891"},
    {'f', "0x1.2d687e4189375p+20", "g", "1.23457e+06"},
    {'f', "0x1.2d687e4189375p+20", ",.0f", "1,234,568"},
    {'f', "-0x1.34a0000000000p+10", ",f", "-1,234.500000"},
    {'f', "-0x1.34a0000000000p+10", ".12g", "-1234.5"},
    {'f', "-0x1.34a0000000000p+10", "g", "-1234.5"},
    {'f', "-0x1.34a0000000000p+10", "e", "-1.234500e+03"},
    {'f', "0x1.0000000000000p-2", "%", "25.000000%"},
    {'f', "0x1.0000000000000p-2", ".1%", "25.0%"},
    {'f', "0x1.0000000000000p-2", ".0%", "25%"},
    {'f', "0x1.81cd6c8b43958p+13", "e", "1.234568e+04"},
    {'f', "0x1.81cd6c8b43958p+13", ".2e", "1.23e+04"},
    {'f', "0x1.81cd6c8b43958p+13", ".12g", "12345.678"},
    {'f', "0x1.81cd6c8b43958p+13", "f", "12345.678000"},
    {'f', "0x1.ad7f29abcaf48p-24", ".3e", "1.000e-07"},
    {'f', "0x1.ad7f29abcaf48p-24", "e", "1.000000e-07"},
    {'f', "0x1.ad7f29abcaf48p-24", "f", "0.000000"},
    {'f', "0x1.ad7f29abcaf48p-24", ".12g", "1e-07"},
    {'f', "0x1.ad7f29abcaf48p-24", "g", "1e-07"},
    {'f', "0x1.ad7f29abcaf48p-24", ".10f", "0.0000001000"},
    {'f', "-0x1.81cd6c8b43958p+13", ".2e", "-1.23e+04"},
    {'f', "0x1.34a0000000000p+10", ".12g", "1234.5"},
    {'f', "0x1.34a0000000000p+10", "", "1234.5"},
    {'f', "0x1.5555555555555p-2", ".12g", "0.333333333333"},
    {'f', "0x1.5555555555555p-2", "", "0.3333333333333333"},
    {'f', "0x1.5555555555555p-2", ".17g", "0.33333333333333331"},
    {'f', "0x1.5555555555555p-2", ".20f", "0.33333333333333331483"},
    {'f', "0x1.5555555555555p-2", ".3e", "3.333e-01"},
    {'f', "0x1.5555555555555p-2", "g", "0.333333"},
    {'f', "0x1.5555555555555p-2", ".0g", "0.3"},
    {'f', "0x1.5555555555555p-1", ".12g", "0.666666666667"},
    {'f', "0x1.5555555555555p-1", ".1f", "0.7"},
    {'f', "0x1.5555555555555p-1", ".0e", "7e-01"},
    {'f', "0x1.3333333333334p-2", ".12g", "0.3"},
    {'f', "0x1.3333333333334p-2", ".17g", "0.30000000000000004"},
    {'f', "0x1.3333333333334p-2", "", "0.30000000000000004"},
    {'f', "0x0.0p+0", "", "0.0"},
    {'f', "0x0.0p+0", ".2f", "0.00"},
    {'f', "0x0.0p+0", "e", "0.000000e+00"},
    {'f', "0x0.0p+0", ".12g", "0"},
    {'f', "0x0.0p+0", "g", "0"},
    {'f', "0x0.0p+0", "%", "0.000000%"},
    {'f', "-0x0.0p+0", "", "-0.0"},
    {'f', "-0x0.0p+0", ".2f", "-0.00"},
    {'f', "-0x0.0p+0", "e", "-0.000000e+00"},
    {'f', "-0x0.0p+0", ".12g", "-0"},
    {'f', "-0x0.0p+0", "g", "-0"},
    {'f', "0x1.249ad2594c37dp+332", ".12g", "1e+100"},
    {'f', "0x1.249ad2594c37dp+332", "e", "1.000000e+100"},
    {'f', "0x1.249ad2594c37dp+332", ".3e", "1.000e+100"},
    {'f', "0x1.249ad2594c37dp+332", "", "1e+100"},
    {'f', "0x1.1c37937e08000p+53", "", "1e+16"},
    {'f', "0x1.1c37937e08000p+53", ".12g", "1e+16"},
    {'f', "0x1.1c37937e08000p+53", "f", "10000000000000000.000000"},
    {'f', "0x1.d6f3454000000p+26", ".12g", "123456789"},
    {'f', "0x1.d6f3454000000p+26", "g", "1.23457e+08"},
    {'f', "0x1.d6f3454000000p+26", "e", "1.234568e+08"},
    {'f', "0x0.0000000000001p-1022", "", "5e-324"},
    {'f', "0x0.0000000000001p-1022", ".12g", "4.94065645841e-324"},
    {'f', "0x0.0000000000001p-1022", "e", "4.940656e-324"},
    {'f', "0x0.0000000000001p-1022", ".3e", "4.941e-324"},
    {'f', "0x0.0000000000001p-1022", "g", "4.94066e-324"},
    {'f', "0x1.fffffffffffffp+1023", "", "1.7976931348623157e+308"},
    {'f', "0x1.fffffffffffffp+1023", ".12g", "1.79769313486e+308"},
    {'f', "0x1.fffffffffffffp+1023", "e", "1.797693e+308"},
    {'f', "0x1.fffffffffffffp+1023", ".2f", "179769313486231570814527423731704356798070567525844996598917476803157260780028538760589558632766878171540458953514382464234321326889464182768467546703537516986049910576551282076245490090389328944075868508455133942304583236903222948165808559332123348274797826204144723168738177180919299881250404026184124858368.00"},
    {'f', "0x1.0f0cf064dd592p+73", "f", "10000000000000000000000.000000"},
    {'f', "0x1.0f0cf064dd592p+73", ".1f", "10000000000000000000000.0"},
    {'f', "0x1.0000000000000p-1", ".0f", "0"},
    {'f', "0x1.0000000000000p-1", ".0e", "5e-01"},
    {'f', "0x1.8000000000000p+0", ".0f", "2"},
    {'f', "0x1.8000000000000p+0", ".0e", "2e+00"},
    {'f', "0x1.52d02c7e14af6p+76", ".12g", "1e+23"},
    {'f', "0x1.52d02c7e14af6p+76", "e", "1.000000e+23"},
    {'f', "0x1.d1a94a1fff000p+39", ".12g", "1e+12"},
    {'f', "0x1.02e85be111841p-13", ".12g", "0.000123456789"},
    {'f', "0x1.02e85be111841p-13", ".3g", "0.000123"},
    {'f', "0x1.02e85be111841p-13", "e", "1.234568e-04"},
    {'f', "inf", "", "inf"},
    {'f', "inf", "f", "inf"},
    {'f', "inf", ".3e", "inf"},
    {'f', "inf", "%", "inf%"},
    {'f', "inf", ".12g", "inf"},
    {'f', "inf", "g", "inf"},
    {'f', "inf", "+f", "+inf"},
    {'f', "inf", "10f", "       inf"},
    {'f', "inf", "<8", "inf     "},
    {'f', "inf", "e", "inf"},
    {'f', "-inf", "", "-inf"},
    {'f', "-inf", "%", "-inf%"},
    {'f', "-inf", "f", "-inf"},
    {'f', "-inf", ".3e", "-inf"},
    {'f', "-inf", "08.2f", "-0000inf"},
    {'f', "-inf", "e", "-inf"},
    {'f', "nan", "", "nan"},
    {'f', "nan", "f", "nan"},
    {'f', "nan", "+f", "+nan"},
    {'f', "nan", "e", "nan"},
    {'f', "nan", ".12g", "nan"},
    {'f', "nan", "%", "nan%"},
    {'f', "nan", "g", "nan"},
    {'c', "0x1.0000000000000p+0,0x1.0000000000000p+1", "", "(1+2j)"},
    {'c', "0x1.0000000000000p+0,0x1.0000000000000p+1", ".1f", "1.0+2.0j"},
    {'c', "0x1.0000000000000p+0,0x1.0000000000000p+1", ".3e", "1.000e+00+2.000e+00j"},
    {'c', "0x1.0000000000000p+0,0x1.0000000000000p+1", "g", "1+2j"},
    {'c', "0x1.0000000000000p+0,0x1.0000000000000p+1", "f", "1.000000+2.000000j"},
    {'c', "0x1.0000000000000p+0,0x1.0000000000000p+1", ".0f", "1+2j"},
    {'c', "0x1.0000000000000p+0,0x1.0000000000000p+1", "e", "1.000000e+00+2.000000e+00j"},
    {'c', "0x1.0000000000000p+0,0x1.0000000000000p+1", ".12g", "1+2j"},
    {'c', "0x1.0000000000000p+0,-0x1.0000000000000p+1", "", "(1-2j)"},
    {'c', "0x1.0000000000000p+0,-0x1.0000000000000p+1", ".1f", "1.0-2.0j"},
    {'c', "0x1.0000000000000p+0,-0x1.0000000000000p+1", ".3e", "1.000e+00-2.000e+00j"},
    {'c', "0x1.0000000000000p+0,-0x1.0000000000000p+1", "g", "1-2j"},
    {'c', "-0x1.8000000000000p+0,0x1.0000000000000p-2", "", "(-1.5+0.25j)"},
    {'c', "-0x1.8000000000000p+0,0x1.0000000000000p-2", ".2f", "-1.50+0.25j"},
    {'c', "-0x1.8000000000000p+0,0x1.0000000000000p-2", "e", "-1.500000e+00+2.500000e-01j"},
    {'c', "-0x1.8000000000000p+0,0x1.0000000000000p-2", ".12g", "-1.5+0.25j"},
    {'c', "0x0.0p+0,0x0.0p+0", "", "0j"},
    {'c', "0x0.0p+0,0x0.0p+0", ".1f", "0.0+0.0j"},
    {'c', "0x0.0p+0,0x0.0p+0", "g", "0+0j"},
    {'c', "0x0.0p+0,-0x1.0000000000000p+0", "", "-1j"},
    {'c', "0x0.0p+0,-0x1.0000000000000p+0", "g", "0-1j"},
    {'c', "-0x0.0p+0,-0x0.0p+0", "", "(-0-0j)"},
    {'c', "-0x0.0p+0,-0x0.0p+0", ".1f", "-0.0-0.0j"},
    {'c', "0x1.5af1d78b58c40p+66,0x1.79ca10c924223p-67", "", "(1e+20+1e-20j)"},
    {'c', "0x1.5af1d78b58c40p+66,0x1.79ca10c924223p-67", ".3e", "1.000e+20+1.000e-20j"},
    {'c', "0x1.5af1d78b58c40p+66,0x1.79ca10c924223p-67", "g", "1e+20+1e-20j"},
    {'s', "abc", "", "abc"},
    {'s', "", "", ""},
    {'q', "1/3", "", "1/3"},
    {'q', "-7/2", "", "-7/2"},
    // Exact halves round to the even digit; near-halves by their exact value.
    {'f', "0x1.1f71fb04cd000p+40", ".12g", "1.23456789012e+12"},
    {'f', "0x1.1f71fb04d7000p+40", ".12g", "1.23456789014e+12"},
    {'f', "0x1.c6bf526340004p+49", ".0f", "1000000000000000"},
    {'f', "0x1.c6bf52634000cp+49", ".0f", "1000000000000002"},
    {'f', "0x1.0000000000000p-1", ".0f", "0"},
    {'f', "0x1.8000000000000p+0", ".0f", "2"},
    {'f', "0x1.1000000000000p+3", ".1e", "8.5e+00"},
    {'f', "0x1.3000000000000p+3", ".0e", "1e+01"},
    {'f', "0x1.1f71fb04cd000p+40", ".11e", "1.23456789012e+12"},
    {'f', "0x1.70a3d70a3d70ap-5", ".1e", "4.5e-02"},
    {'f', "0x1.5666666666666p+1", ".2f", "2.67"},
    {'f', "0x1.d1a94a1fff000p+39", ".12g", "1e+12"},
    {'f', "0x1.2309ce53ff600p+43", ".12g", "1e+13"},
};

// Each row must succeed and match exactly. With "#010x" on -255 the sign comes first, then the
// prefix, then zeros fill the width, giving "-0x00000ff" of 10 characters; "=" puts the fill
// between sign and digits; "_" groups decimal digits in threes but hex, octal and binary digits in
// fours, so 305419896 with "_o" gives "22_1505_3170"; with ".0f", 0.5 gives "0" and 1.5 gives "2",
// ties going to the even digit.
TEST(PyFormat, AgreesWithCPython) {
  for (const FormatCase& c : kCPythonCases) {
    auto r = qo::py_format(make_value(c.kind, c.value), c.spec);
    // ASSERT ends the test at the first row that fails to format; gtest evaluates the streamed
    // message only on failure, so error() is read only when the result is not ok.
    ASSERT_TRUE(r.ok()) << describe(c) << ": " << r.error().debug_text();
    EXPECT_EQ(r.value(), c.text) << describe(c);
  }
}

// Where this runtime's presentation parts from CPython on purpose.
const FormatCase kOwnRuleCases[] = {
    // An explicit alignment keeps the fill " "; zero padding carries no commas.
    {'i', "5", "<05", "5    "},
    {'i', "1234", "010,", "000001,234"},
    {'i', "-1234", "010_", "-00001_234"},
    // "c" is left-aligned by default and ignores precision and sign.
    {'i', "65", "3c", "A  "},
    {'i', "65", "+.3c", "A"},
    // A type the integer presentation declines goes to the float presentation.
    {'i', "5", "q", "5.0"},
    {'i', "5", "abc", "5.0"},
    {'i', "12345", "E", "1.234500e+04"},
    // Upper-case types write lower-case texts.
    {'f', "0x1.8p+0", ".1E", "1.5e+00"},
    {'f', "inf", "F", "inf"},
    {'f', "0x1.2d687p+20", "G", "1.23457e+06"},
    // No type: 12 significant digits.
    {'f', "0x1.8p+0", "+", "+1.5"},
    {'f', "0x1.2d687p+20", ",", "1,234,567"},
    {'f', "0x1.5555555555555p-2", "", "0.3333333333333333"},
    {'f', "0x1.5555555555555p-2", ",", "0.333333333333"},
    {'f', "0x0p+0", ".3", "0"},
    {'f', "-0x0p+0", ".3", "-0"},
    {'f', "0x1.921f9f01b866ep+1", ".3", "3.14"},
    // Heads that are not a plain precision are ignored.
    {'f', "0x1.921f9f01b866ep+1", "-.2f", "3.141590"},
    {'f', "0x1.921f9f01b866ep+1", "#.2f", "3.141590"},
    {'f', "0x1.921f9f01b866ep+1", "_.2f", "3.141590"},
    {'f', "0x1.921f9f01b866ep+1", "abc", "3.14159"},
    {'f', "0x1.921f9f01b866ep+1", ".+3f", "3.142"},
    {'f', "0x1.921f9f01b866ep+1", "10_.2f", "  3.141590"},
    {'f', "-0x0p+0", "z.2f", "-0.0"},
    // A space sign asks for padding; the sign sits before the digits.
    {'f', "0x1.921f9f01b866ep+1", "  ", "  3.14159"},
    {'f', "-0x1.921f9f01b866ep+1", " ", "-3.14159"},
    {'f', "nan", "+f", "+nan"},
    {'f', "-inf", "%", "-inf%"},
    {'i', "5", "%", "500.000000%"},
    // Width and alignment apply to each part of a complex number.
    {'c', "1,2", "6.1f", "   1.0+   2.0j"},
    {'c', "1,2", "%", "100.000000%+200.000000%j"},
    {'c', "1,2", "E", "1.000000e+00+2.000000e+00j"},
    // The imaginary part carries one sign only.
    {'c', "1,2", "+.1f", "+1.0+2.0j"},
    {'c', "1,-2", "+.1f", "+1.0-2.0j"},
    // Fractions with ".Nf" are rounded on their exact value, half to even.
    {'q', "1/3", ".3f", "0.333"},
    {'q', "1/8", ".2f", "0.12"},
    {'q', "3/8", ".2f", "0.38"},
    {'q', "-1/1000", ".2f", "-0.00"},
    {'q', "5/2", ".0f", "2"},
    {'q', "7/2", ".0f", "4"},
    {'q', "-5/2", ".0f", "-2"},
    {'q', "-1/3", ".1f", "-0.3"},
    {'q', "0/1", ".2f", "0.00"},
    {'q', "1/3", ".+3f", "0.333"},
    {'q', "22/7", ".20f", "3.14285714285714285714"},
    {'q', "1000000000000000000000000000000/3", ".2f", "333333333333333333333333333333.33"},
    {'q', "1/1000", ".1f", "0.0"},
    {'q', "999/1000", ".2f", "1.00"},
    // Other specifications format the nearest float.
    {'q', "1/3", ".3e", "3.333e-01"},
    {'q', "1/3", ".3F", "0.333"},
    {'q', "1/3", "10.2f", "      0.33"},
    {'q', "1/3", "", "1/3"},
    {'q', "1/3", "g", "0.333333"},
    {'q', "1/3", ".12g", "0.333333333333"},
    // A big integer in a float presentation: its leading 64 bits, the rest cut
    // off (2**65 + 2**12 + 1 becomes 2**65).
    {'i', "36893488147419107329", ".20g", "36893488147419103232"},
    // A big integer with "d" or "," is its decimal text.
    {'i', "100000000000000000000", "d", "100000000000000000000"},
    {'i', "-100000000000000000000", ",d", "-100,000,000,000,000,000,000"},
    // Bool.
    {'b', "1", "", "True"},
    {'b', "0", ".2f", "0.00"},
    {'b', "1", "c", "\x01"},
    // A multi-byte fill counts as one character.
    {'i', "42", "\xc3\xa9^7", "\xc3\xa9\xc3\xa9" "42" "\xc3\xa9\xc3\xa9\xc3\xa9"},
    {'i', "9786", "^3c", " \xe2\x98\xba "},
    // A width beyond 1048576 makes the specification invalid: the float
    // presentation's short reading applies and nothing is padded.
    {'i', "1", "99999999999999d", "1.0"},
    {'i', "1", "1048577d", "1.0"},
    {'i', "1", "99999999999999999999999", "1"},
    {'b', "1", "x<1048577", "1.0"},
    {'f', "0x1.8p+0", "1048577.2f", "1.500000"},
    {'c', "1,2", "099999999999999e", "1.000000e+00+2.000000e+00j"},
    {'q', "1/3", "99999999999999999f", "0.333333"},
    {'i', "100000000000000000000", "99999999999999d", "1e+20"},
    // Empty specification of texts and other kinds.
    {'s', "abc", "", "abc"},
    {'N', "", "", "None"},
};

// Same check for the deliberate departures. In the complex rows the width applies to each part's
// digits while the imaginary part's sign and "j" stay outside it: with "6.1f", 2.0 becomes "
// 2.0", written after "+" and before "j".
TEST(PyFormat, OwnRules) {
  for (const FormatCase& c : kOwnRuleCases) {
    auto r = qo::py_format(make_value(c.kind, c.value), c.spec);
    ASSERT_TRUE(r.ok()) << describe(c) << ": " << r.error().debug_text();
    EXPECT_EQ(r.value(), c.text) << describe(c);
  }
}

// The expected strings are built with std::string(1, '\0') because a string literal would end at
// the NUL; with "3c" the two spaces follow the character since "c" left-aligns by default.
TEST(PyFormat, CharacterZeroIsOneNulCharacter) {
  auto r = qo::py_format(qo::py_int(0), "c");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value(), std::string(1, '\0'));
  r = qo::py_format(qo::py_int(0), "3c");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value(), std::string(1, '\0') + "  ");
}

// The expected error kind and text are checked separately, so a wrong kind and a wrong message
// show as different failures.
struct ErrorCase {
  char kind;
  const char* value;
  const char* spec;
  PyErrorKind error;
  const char* text;
};

// 1114112 is 0x110000, the first code the "c" message excludes, and -1 lies below the range, while
// 55296 and 57343 lie inside it yet are refused with the same message. Precision is refused for
// integer types and for an integer with no type; "," is refused with binary, octal and hex types;
// strings and None take no spec but the empty one and report Unsupported; a precision of 65536 is
// refused for "f" and "e", while "g" takes 65536 and refuses 65537.
const ErrorCase kErrorCases[] = {
    {'i', "1114112", "c", PyErrorKind::Value, "%c arg not in range(0x110000)"},
    {'i', "-1", "c", PyErrorKind::Value, "%c arg not in range(0x110000)"},
    {'i', "55296", "c", PyErrorKind::Value, "%c arg not in range(0x110000)"},
    {'i', "57343", "c", PyErrorKind::Value, "%c arg not in range(0x110000)"},
    {'i', "5", ".2", PyErrorKind::Value, "Precision not allowed in integer format specifier"},
    {'i', "5", ".2x", PyErrorKind::Value, "Precision not allowed in integer format specifier"},
    {'i', "5", "10.0d", PyErrorKind::Value, "Precision not allowed in integer format specifier"},
    {'i', "255", ",x", PyErrorKind::Value, "Cannot specify ',' with 'x'."},
    {'i', "255", ",b", PyErrorKind::Value, "Cannot specify ',' with 'b'."},
    {'i', "255", ",X", PyErrorKind::Value, "Cannot specify ',' with 'X'."},
    {'b', "1", ",o", PyErrorKind::Value, "Cannot specify ',' with 'o'."},
    {'i', "100000000000000000000", ".2", PyErrorKind::Value, "Precision not allowed in integer format specifier"},
    {'s', "abc", ">5", PyErrorKind::Unsupported, "format spec >5 for this value"},
    {'s', "abc", "d", PyErrorKind::Unsupported, "format spec d for this value"},
    {'N', "", "d", PyErrorKind::Unsupported, "format spec d for this value"},
    // Precisions beyond the conversions' range are refused, not fatal.
    {'f', "0x1.8p+0", ".65536f", PyErrorKind::Value, "Formatting argument out of range"},
    {'f', "0x1.8p+0", ".65536e", PyErrorKind::Value, "Formatting argument out of range"},
    {'f', "0x1.8p+0", ".65537g", PyErrorKind::Value, "Formatting argument out of range"},
    {'f', "0x1.8p+0", ".99999999999%", PyErrorKind::Value, "Formatting argument out of range"},
    {'f', "0x1.8p+0", "20.65537", PyErrorKind::Value, "Formatting argument out of range"},
    {'i', "1", ".70000f", PyErrorKind::Value, "Formatting argument out of range"},
    {'c', "1,2", ".70000e", PyErrorKind::Value, "Formatting argument out of range"},
    {'q', "1/3", ".9999999999999999f", PyErrorKind::Value, "Formatting argument out of range"},
};

TEST(PyFormat, Errors) {
  for (const ErrorCase& c : kErrorCases) {
    // Built the same way as describe's label, since ErrorCase is a separate type.
    std::string what = std::string("format(") + c.kind + ":" + c.value + ", '" + c.spec + "')";
    auto r = qo::py_format(make_value(c.kind, c.value), c.spec);
    // When the call wrongly succeeds, the message shows what it returned; a result in neither
    // state shows "not applicable".
    ASSERT_TRUE(r.is_error()) << what << " gave " << (r.ok() ? r.value() : "not applicable");
    EXPECT_EQ(r.error().kind, c.error) << what;
    EXPECT_EQ(r.error().text, c.text) << what;
  }
}

// Width 1048576 is the largest accepted: the result is exactly that many characters, right-aligned
// as a number, so its last character is the digit.
TEST(PyFormat, LargestWidthAndPrecisionAreServed) {
  auto r = qo::py_format(qo::py_int(7), "1048576d");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value().size(), 1048576u);
  EXPECT_EQ(r.value().back(), '7');

  // ".65535f" is the largest "f" precision: "1." followed by 65535 digits, 65537 characters in
  // all.
  r = qo::py_format(qo::py_float(1.5), ".65535f");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value().size(), 2u + 65535u);
  EXPECT_EQ(r.value().substr(0, 5), "1.500");

  // "g" takes 65536, one more than "f" allows; its first 22 characters show the exact binary value
  // of 0.1 rather than a 1 followed by zeros.
  r = qo::py_format(qo::py_float(0.1), ".65536g");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value().substr(0, 22), "0.10000000000000000555");
}

// The exact 10**e as a GMP integer; it has e + 1 decimal digits.
mpz_class power_of_ten(unsigned long e) {
  mpz_class p;
  mpz_ui_pow_ui(p.get_mpz_t(), 10, e);
  return p;
}

// The limit holds for every decimal presentation of a big integer; this message, unlike int()'s
// parse error, leaves out the digit count.
TEST(PyFormat, BigIntegerDigitLimit) {
  const char* limit =
      "Exceeds the limit (4300 digits) for integer string conversion; use sys.set_int_max_str_digits() to increase "
      "the limit";
  // 9 times 10**4299 is a 9 followed by 4299 zeros: 4300 digits, the most allowed.
  const PyValue at_limit = qo::bigint_to_value(power_of_ten(4299) * 9);  // 4300 digits
  const PyValue beyond = qo::bigint_to_value(power_of_ten(4300));        // 4301 digits
  const PyValue negative = qo::bigint_to_value(-power_of_ten(4300));

  // Expected lengths for the 4300-digit value: "," and "_" add one separator for each full group
  // of three before the last group, (4300 - 1) / 3 = 1433; "+" adds one sign character; a width of
  // 10 is below the length, so ">10" adds nothing.
  const struct {
    const char* spec;
    std::size_t size;
  } sizes[] = {{"", 4300}, {"d", 4300}, {",", 4300 + 1433}, {">10", 4300}, {"+", 4301}, {"_", 4300 + 1433}};
  for (const auto& [spec, size] : sizes) {
    auto ok = qo::py_format(at_limit, spec);
    ASSERT_TRUE(ok.ok()) << spec;
    EXPECT_EQ(ok.value().size(), size) << spec;
    // Both the 4301-digit value and its negation must fail for every spec, so the sign does not
    // change the digit count.
    for (const PyValue* v : {&beyond, &negative}) {
      auto r = qo::py_format(*v, spec);
      ASSERT_TRUE(r.is_error()) << spec;
      EXPECT_EQ(r.error(), qo::value_error(limit)) << spec;
    }
  }
  // Other bases have no digit limit.
  auto hex = qo::py_format(beyond, "x");
  ASSERT_TRUE(hex.ok());
  EXPECT_EQ(hex.value().size(), mpz_sizeinbase(power_of_ten(4300).get_mpz_t(), 16));
}

// 10**400 exceeds the largest double, so each float presentation, and the unknown type "q" that
// goes to the float presentation, must raise OverflowError instead of printing inf.
TEST(PyFormat, BigIntegerBeyondTheFloatRangeOverflows) {
  const PyValue big = qo::bigint_to_value(power_of_ten(400));
  for (const char* spec : {".3e", "f", "%", "g", "q"}) {
    auto r = qo::py_format(big, spec);
    ASSERT_TRUE(r.is_error()) << spec;
    EXPECT_EQ(r.error().kind, PyErrorKind::Overflow) << spec;
  }
  // The largest float is reached; a little more rounds to 2**1024.
  const mpz_class top = (mpz_class(1) << 1024) - (mpz_class(1) << 971);
  // The largest double is (2**53 - 1) * 2**971 = 2**1024 - 2**971, so top converts exactly and
  // prints 1.798e+308.
  auto r = qo::py_format(qo::bigint_to_value(top), ".3e");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value(), "1.798e+308");
  // Adding 2**970, half a unit in the last place, lands exactly midway between the largest double
  // and 2**1024; ties go to the even mantissa, and the largest double's mantissa is odd, so the
  // value rounds to 2**1024 and overflows.
  r = qo::py_format(qo::bigint_to_value(top + (mpz_class(1) << 970)), ".3e");
  ASSERT_TRUE(r.is_error());
  EXPECT_EQ(r.error().kind, PyErrorKind::Overflow);
}

// A non-numeric value formats with the empty spec as its repr, here "[1, 'a']", and any other
// spec, "s" included, is Unsupported; a complex with the empty spec gives its parenthesized repr.
TEST(PyFormat, NonNumericKindsTakeOnlyTheEmptySpecification) {
  const PyValue list = qo::py_new_list({qo::py_int(1), qo::py_new_str("a")});
  auto r = qo::py_format(list, "");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value(), "[1, 'a']");
  r = qo::py_format(list, "s");
  ASSERT_TRUE(r.is_error());
  EXPECT_EQ(r.error(), qo::unsupported_error("format spec s for this value"));
  r = qo::py_format(qo::py_complex(1, 2), "");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value(), "(1+2j)");
}

// ---- the parser ----------------------------------------------------------------

TEST(ParseFormatSpec, ReadsEveryField) {
  // Every field in its fixed order: fill "*", align "^", sign "+", "#", "0", width 12, grouping
  // "_", precision 3 after the dot, type "e"; the explicit alignment keeps the fill "*" even
  // though the zero flag is set.
  auto s = qo::parse_format_spec("*^+#012_.3e");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->fill, "*");
  EXPECT_EQ(s->align, '^');
  EXPECT_EQ(s->sign, '+');
  EXPECT_TRUE(s->alternate);
  EXPECT_TRUE(s->zero);
  EXPECT_EQ(s->width, 12u);
  EXPECT_EQ(s->grouping, '_');
  EXPECT_TRUE(s->has_precision);
  EXPECT_EQ(s->precision, 3u);
  EXPECT_EQ(s->type, "e");

  // Without an alignment the zero flag supplies both the fill "0" and the "=" alignment, which
  // pads between sign and digits.
  auto z = qo::parse_format_spec("08");  // zero flag without alignment
  ASSERT_TRUE(z);
  EXPECT_EQ(z->fill, "0");
  EXPECT_EQ(z->align, '=');
  EXPECT_EQ(z->width, 8u);

  // Defaults of the empty spec: a space fill, align 0 for none chosen, sign '-', no grouping, no
  // precision and an empty type.
  auto d = qo::parse_format_spec("");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->fill, " ");
  EXPECT_EQ(d->align, 0);
  EXPECT_EQ(d->sign, '-');
  EXPECT_EQ(d->grouping, 0);
  EXPECT_FALSE(d->has_precision);
  EXPECT_EQ(d->type, "");

  // A fill counts as one character however many bytes it takes and must be followed by an
  // alignment; the "z" after it is accepted and dropped.
  auto u = qo::parse_format_spec("\xe2\x98\xba<z5");  // a multi-byte fill, "z" skipped
  ASSERT_TRUE(u);
  EXPECT_EQ(u->fill, "\xe2\x98\xba");
  EXPECT_EQ(u->align, '<');
  EXPECT_EQ(u->width, 5u);

  // The type is kept as a string, so one multi-byte character forms a whole type.
  auto t = qo::parse_format_spec("\xc3\xa9");  // a type of one multi-byte character
  ASSERT_TRUE(t);
  EXPECT_EQ(t->type, "\xc3\xa9");
}

TEST(ParseFormatSpec, RefusesMalformedSpecifications) {
  // Each spec is malformed in one way: a dot without digits, trailing text that is not one type
  // character, a width above 1048576 or too large to hold, a precision too large to hold, two
  // signs, or repeated grouping. py_format does not fail on such specs: the own-rule rows "abc"
  // and "1048577d" fall back to a float reading.
  for (const char* spec : {".", ".f", "abc", "10.2ff", "1048577", "99999999999999999999", ".99999999999999999999f",
                           "+-5", "5,,,"}) {
    EXPECT_FALSE(qo::parse_format_spec(spec)) << spec;
  }
  // 1048576 is the boundary and still parses.
  EXPECT_TRUE(qo::parse_format_spec("1048576"));
}

// ---- the pieces -------------------------------------------------------------------

TEST(FormatPieces, InsertThousands) {
  // Separators go only into the run of integer digits after any sign: the fraction part is
  // untouched, "1e+20" has a single integer digit, and "nan" and "" pass through unchanged.
  EXPECT_EQ(qo::insert_thousands("1234567.891"), "1,234,567.891");
  EXPECT_EQ(qo::insert_thousands("-1234"), "-1,234");
  EXPECT_EQ(qo::insert_thousands("123"), "123");
  EXPECT_EQ(qo::insert_thousands("1e+20"), "1e+20");
  EXPECT_EQ(qo::insert_thousands("nan"), "nan");
  EXPECT_EQ(qo::insert_thousands(""), "");
}

TEST(FormatPieces, FormatFixed) {
  // The arguments are the value, the digit count after the point and whether to group by
  // thousands; -0.001 at two places keeps its sign as "-0.00", 2.5 at zero places rounds half to
  // even to "2", 1e22 is exactly representable and prints in full, and NaN is "nan" without
  // grouping.
  EXPECT_EQ(qo::format_fixed(-1234.5, 6, true), "-1,234.500000");
  EXPECT_EQ(qo::format_fixed(-0.001, 2, false), "-0.00");
  EXPECT_EQ(qo::format_fixed(-0.0, 0, false), "-0");
  EXPECT_EQ(qo::format_fixed(2.5, 0, false), "2");
  EXPECT_EQ(qo::format_fixed(1e22, 0, true), "10,000,000,000,000,000,000,000");
  EXPECT_EQ(qo::format_fixed(std::numeric_limits<double>::quiet_NaN(), 3, true), "nan");
}

TEST(FormatPieces, FractionFixedRefusesOtherForms) {
  // Only the form "." digits "f" is served: no width, no upper-case F, no sign or second dot in
  // the precision, and no precision above the limit; each refused form yields a result that tests
  // false.
  const mpq_class third(1, 3);
  for (const char* spec : {"", ".3", ".3F", "f", ".f", "10.2f", ".-3f", "..3f", ".12345678901234567f", ".70000f"}) {
    EXPECT_FALSE(qo::format_fraction_fixed(third, spec)) << spec;
  }
  // The limit is on the precision's value, not its length: a long run of leading zeros still reads
  // as 3, while ".12345678901234567f" is refused.
  EXPECT_EQ(qo::format_fraction_fixed(third, ".0000000000000003f").value(), "0.333");
}

TEST(FormatPieces, PadNumber) {
  // The arguments are the spec, sign, prefix, digits and the alignment used when the spec names
  // none; with "*^9" the content "-0xff" has 5 characters, and the 4 fill characters split 2
  // before and 2 after.
  auto spec = qo::parse_format_spec("*^9").value();
  EXPECT_EQ(qo::pad_number(spec, "-", "0x", "ff", '>'), "**-0xff**");
  spec = qo::parse_format_spec("9").value();
  // The spec "9" names no alignment, so the given '<' pads "+1.5" on the right with five spaces;
  // content already longer than the width, 10 characters in the next line, comes back unpadded.
  EXPECT_EQ(qo::pad_number(spec, "+", "", "1.5", '<'), "+1.5     ");
  EXPECT_EQ(qo::pad_number(spec, "+", "", "123456789", '<'), "+123456789");
  // The fill string is repeated whole, so a two-byte fill repeated 3 times gives 6 bytes.
  EXPECT_EQ(qo::repeat_char(3, "\xc3\xa9"), "\xc3\xa9\xc3\xa9\xc3\xa9");
}

}  // namespace
