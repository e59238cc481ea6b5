/*
 * Tests the unit reader. It covers unit_symbol's symbol table, parse_quantity on prefixed,
 * compound and offset units, its exact error messages and length limit, normalize_unit_char, and
 * parse_rational, which reads exponents. dim builds a Dimension from eight integer exponents.
 * dim_text prints one as space-separated num or num/den, so dimension mismatches read plainly.
 * kRows and kPrefixes list the expected symbols and prefixes. Factors are mostly compared exactly,
 * since the expected values multiply the same doubles in the same order.
 */
#include "qo/engine/units.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

using qo::Dimension;
using qo::Exponent;
using qo::parse_quantity;
using qo::parse_rational;
using qo::Unit;

namespace {

using Exps = std::array<std::int64_t, 8>;

// Each integer exponent becomes the rational e/1.
Dimension dim(Exps e) {
  Dimension d;
  for (int k = 0; k < 8; ++k) d.exps[k] = {e[k], 1};
  return d;
}

// For example, a length to the power one half prints as "0 1/2 0 0 0 0 0 0".
std::string dim_text(const Dimension& d) {
  std::string s;
  for (const auto& e : d.exps) {
    if (!s.empty()) s += ' ';
    s += std::to_string(e.num);
    if (e.den != 1) s.append("/").append(std::to_string(e.den));
  }
  return s;
}

// On failure, records a non-fatal failure and returns a default Unit, so table loops keep checking
// the remaining rows.
Unit parse_ok(std::string_view text) {
  auto r = parse_quantity(text);
  if (!r) {
    ADD_FAILURE() << "parse_quantity(" << text << ") failed: " << r.error();
    return {};
  }
  return *r;
}

// prefixable says whether a prefix letter may stand in front of the symbol.
struct Row {
  const char* symbol;
  Exps exps;
  double factor;
  bool prefixable;
};

// Every symbol of the table, as a user may write it.
const Row kRows[] = {
    {"m", {0, 1, 0, 0, 0, 0, 0, 0}, 1, true},
    {"g", {1, 0, 0, 0, 0, 0, 0, 0}, 0.001, true},
    {"kg", {1, 0, 0, 0, 0, 0, 0, 0}, 1, false},
    {"t", {1, 0, 0, 0, 0, 0, 0, 0}, 1000, false},
    {"s", {0, 0, 1, 0, 0, 0, 0, 0}, 1, true},
    {"min", {0, 0, 1, 0, 0, 0, 0, 0}, 60, false},
    {"h", {0, 0, 1, 0, 0, 0, 0, 0}, 3600, false},
    {"hr", {0, 0, 1, 0, 0, 0, 0, 0}, 3600, false},
    {"day", {0, 0, 1, 0, 0, 0, 0, 0}, 86400, false},
    {"yr", {0, 0, 1, 0, 0, 0, 0, 0}, 31557600, false},
    {"A", {0, 0, 0, 1, 0, 0, 0, 0}, 1, true},
    {"K", {0, 0, 0, 0, 1, 0, 0, 0}, 1, true},
    {"mol", {0, 0, 0, 0, 0, 1, 0, 0}, 1, true},
    {"cd", {0, 0, 0, 0, 0, 0, 1, 0}, 1, false},
    {"rad", {0, 0, 0, 0, 0, 0, 0, 1}, 1, true},
    {"rpm", {0, 0, -1, 0, 0, 0, 0, 1}, 0.10471975511965977, false},
    {"Hz", {0, 0, -1, 0, 0, 0, 0, 0}, 1, true},
    {"N", {1, 1, -2, 0, 0, 0, 0, 0}, 1, true},
    {"Pa", {1, -1, -2, 0, 0, 0, 0, 0}, 1, true},
    {"bar", {1, -1, -2, 0, 0, 0, 0, 0}, 100000, true},
    {"atm", {1, -1, -2, 0, 0, 0, 0, 0}, 101325, false},
    {"mmHg", {1, -1, -2, 0, 0, 0, 0, 0}, 133.322387415, false},
    {"J", {1, 2, -2, 0, 0, 0, 0, 0}, 1, true},
    {"eV", {1, 2, -2, 0, 0, 0, 0, 0}, 1.602176634e-19, true},
    {"cal", {1, 2, -2, 0, 0, 0, 0, 0}, 4.184, true},
    {"Cal", {1, 2, -2, 0, 0, 0, 0, 0}, 4184, false},
    {"Wh", {1, 2, -2, 0, 0, 0, 0, 0}, 3600, true},
    {"Nm", {1, 2, -2, 0, 0, 0, 0, 0}, 1, false},
    {"W", {1, 2, -3, 0, 0, 0, 0, 0}, 1, true},
    {"hp", {1, 2, -3, 0, 0, 0, 0, 0}, 745.6998715822702, false},
    {"VA", {1, 2, -3, 0, 0, 0, 0, 0}, 1, true},
    {"var", {1, 2, -3, 0, 0, 0, 0, 0}, 1, true},
    {"VAr", {1, 2, -3, 0, 0, 0, 0, 0}, 1, true},
    {"C", {0, 0, 1, 1, 0, 0, 0, 0}, 1, true},
    {"V", {1, 2, -3, -1, 0, 0, 0, 0}, 1, true},
    {"ohm", {1, 2, -3, -2, 0, 0, 0, 0}, 1, true},
    {"\u03A9", {1, 2, -3, -2, 0, 0, 0, 0}, 1, true},
    {"S", {-1, -2, 3, 2, 0, 0, 0, 0}, 1, true},
    {"mho", {-1, -2, 3, 2, 0, 0, 0, 0}, 1, false},
    {"F", {-1, -2, 4, 2, 0, 0, 0, 0}, 1, true},
    {"H", {1, 2, -2, -2, 0, 0, 0, 0}, 1, true},
    {"Wb", {1, 2, -2, -1, 0, 0, 0, 0}, 1, true},
    {"T", {1, 0, -2, -1, 0, 0, 0, 0}, 1, true},
    {"L", {0, 3, 0, 0, 0, 0, 0, 0}, 0.001, true},
    {"%", {0, 0, 0, 0, 0, 0, 0, 0}, 0.01, false},
    {"ft", {0, 1, 0, 0, 0, 0, 0, 0}, 0.3048, false},
    {"yd", {0, 1, 0, 0, 0, 0, 0, 0}, 0.9144, false},
    {"mi", {0, 1, 0, 0, 0, 0, 0, 0}, 1609.344, false},
    {"mph", {0, 1, -1, 0, 0, 0, 0, 0}, 0.44704, false},
};

struct Prefix {
  const char* text;
  double value;
};
// Micro has three accepted spellings, all with the factor 1e-6.
const Prefix kPrefixes[] = {{"G", 1e9},  {"M", 1e6},        {"k", 1000},       {"c", 0.01}, {"m", 0.001}, {"u", 1e-6},
                            {"\u00B5", 1e-6}, {"\u03BC", 1e-6}, {"n", 1e-9}, {"p", 1e-12}, {"f", 1e-15}};

}  // namespace

// The count guards the table: a row added to unit_symbol without one here fails. Each symbol is
// checked both by direct lookup and through parse_quantity, and the offset is always 0 here.
TEST(UnitSymbols, EveryTableSymbolParsesToItsRow) {
  EXPECT_EQ(std::size(kRows), 49u);
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.symbol);
    auto row = qo::unit_symbol(r.symbol);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->exps, r.exps);
    EXPECT_EQ(row->factor, r.factor);
    EXPECT_EQ(row->prefixable, r.prefixable);
    Unit u = parse_ok(r.symbol);
    EXPECT_EQ(dim_text(u.dim), dim_text(dim(r.exps)));
    EXPECT_EQ(u.factor, r.factor);
    EXPECT_EQ(u.offset, 0.0);
  }
}

// "M" is only a prefix. "mm" and "kPa" are prefixed forms, not table rows. Degree Celsius and
// "deg" are handled by parse_quantity, outside this table.
TEST(UnitSymbols, MatchIsExactAndCaseSensitive) {
  for (const char* s : {"M", "KG", "hz", "pa", "Min", "", "mm", "kPa", "\u00B0C", "deg"}) EXPECT_FALSE(qo::unit_symbol(s).has_value()) << s;
}

// Joins every prefix to every symbol. A joined text that is itself a table symbol, such as "kg",
// is skipped. Prefixable rows must give exactly prefix times factor; the others must be refused.
TEST(UnitSymbols, EveryPrefixWithEverySymbol) {
  for (const Prefix& p : kPrefixes) {
    for (const Row& r : kRows) {
      std::string text = std::string(p.text) + r.symbol;
      SCOPED_TRACE(text);
      if (qo::unit_symbol(text)) continue;  // "kg" is a row of its own
      auto u = parse_quantity(text);
      if (r.prefixable) {
        ASSERT_TRUE(u.ok()) << u.error();
        EXPECT_EQ(dim_text(u->dim), dim_text(dim(r.exps)));
        EXPECT_EQ(u->factor, p.value * r.factor);
        EXPECT_EQ(u->offset, 0.0);
      } else if (std::string(r.symbol) == "%") {
        // "%" is a token of its own: the prefix letter stands alone ("m%" is
        // metre followed by a stray "%").
        ASSERT_FALSE(u.ok());
        // If the prefix alone is a symbol, as in "m%", the text is a unit followed by a stray
        // token ("not a unit: m%"). Otherwise the prefix is unknown: "k%" gives "unknown unit: k".
        EXPECT_EQ(u.error(), qo::unit_symbol(p.text) ? "not a unit: " + text : std::string("unknown unit: ") + p.text);
      } else {
        ASSERT_FALSE(u.ok());
        EXPECT_EQ(u.error(), "unknown unit: " + text);
      }
    }
  }
}

TEST(UnitSymbols, SelectedPrefixedFactors) {
  struct Case {
    const char* text;
    double factor;
  } cases[] = {{"kPa", 1000}, {"kg", 1}, {"um", 1e-6}, {"\u00B5m", 1e-6}, {"\u03BCm", 1e-6}, {"mmol", 0.001},
               {"cm", 0.01},  {"mL", 1e-6}, {"GHz", 1e9}, {"fs", 1e-15}, {"kcal", 4184}, {"MWh", 3.6e9}};
  for (const auto& c : cases) EXPECT_EQ(parse_ok(c.text).factor, c.factor) << c.text;
}

// Parentheses and surrounding blanks are allowed around degree Celsius. Degree Celsius has factor
// 1 and offset 273.15. The bare degree sign and "deg" are angles with factor pi/180, and "rev" is
// 2 pi.
TEST(UnitParse, SpecialSymbolsAndCelsius) {
  struct Case {
    const char* text;
    Exps exps;
    double factor;
    double offset;
  } cases[] = {
      {"\u00B0C", {0, 0, 0, 0, 1, 0, 0, 0}, 1, 273.15},
      {"degC", {0, 0, 0, 0, 1, 0, 0, 0}, 1, 273.15},
      {"(\u00B0C)", {0, 0, 0, 0, 1, 0, 0, 0}, 1, 273.15},
      {" \u00B0C ", {0, 0, 0, 0, 1, 0, 0, 0}, 1, 273.15},
      {"\u00B0", {0, 0, 0, 0, 0, 0, 0, 1}, 0.017453292519943295, 0},
      {"deg", {0, 0, 0, 0, 0, 0, 0, 1}, 0.017453292519943295, 0},
      {"rev", {0, 0, 0, 0, 0, 0, 0, 1}, 6.283185307179586, 0},
      {"deg/s", {0, 0, -1, 0, 0, 0, 0, 1}, 0.017453292519943295, 0},
      {"rev/min", {0, 0, -1, 0, 0, 0, 0, 1}, 6.283185307179586 / 60, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Unit u = parse_ok(c.text);
    EXPECT_EQ(dim_text(u.dim), dim_text(dim(c.exps)));
    EXPECT_EQ(u.factor, c.factor);
    EXPECT_EQ(u.offset, c.offset);
  }
}

// What a caller does with a Unit: absolute kinds take the offset, difference
// kinds do not.
TEST(UnitParse, CelsiusConvertsWithOffsetAndDifferenceWithout) {
  Unit c = parse_ok("\u00B0C");
  // An absolute value adds the offset, so 37 °C becomes 310.15 K. A difference skips it and stays
  // 37.
  auto to_si = [](const Unit& u, double v, bool difference) { return v * u.factor + (difference ? 0.0 : u.offset); };
  EXPECT_DOUBLE_EQ(to_si(c, 37, false), 310.15);
  EXPECT_DOUBLE_EQ(to_si(c, 37, true), 37.0);
  EXPECT_DOUBLE_EQ(to_si(c, -273.15, false), 0.0);
  Unit k = parse_ok("K");
  EXPECT_EQ(c.dim, k.dim);
  EXPECT_EQ(to_si(k, 37, false), 37.0);
}

// Powers may be written with ^, ** or superscripts, and a decimal exponent becomes a rational
// (3.25 is 13/4). Middle dot, dot operator and * all multiply. Division applies left to right, so
// m/s/s is m s^-2. "1" is dimensionless, and the minus sign U+2212 works in exponents (cm^-1 gives
// 100).
TEST(UnitParse, CompoundUnits) {
  struct Case {
    const char* text;
    const char* dim;
    double factor;
  } cases[] = {
      {"mmHg", "1 -1 -2 0 0 0 0 0", 133.322387415},
      {"mL/min", "0 3 -1 0 0 0 0 0", 0.001 * 0.001 / 60},
      {"m^2", "0 2 0 0 0 0 0 0", 1},
      {"m**2", "0 2 0 0 0 0 0 0", 1},
      {"m\u00B2", "0 2 0 0 0 0 0 0", 1},
      {"m\u00B3", "0 3 0 0 0 0 0 0", 1},
      {"N\u00B7m", "1 2 -2 0 0 0 0 0", 1},
      {"N\u22C5m", "1 2 -2 0 0 0 0 0", 1},
      {"N*m", "1 2 -2 0 0 0 0 0", 1},
      {"N * m", "1 2 -2 0 0 0 0 0", 1},
      {"m^(1/2)", "0 1/2 0 0 0 0 0 0", 1},
      {"m^0.5", "0 1/2 0 0 0 0 0 0", 1},
      {"m^3.25", "0 13/4 0 0 0 0 0 0", 1},
      {"m^( 1 / 2 )", "0 1/2 0 0 0 0 0 0", 1},
      {"s^-1", "0 0 -1 0 0 0 0 0", 1},
      {"s^(-1)", "0 0 -1 0 0 0 0 0", 1},
      {"s^( -3 )", "0 0 -3 0 0 0 0 0", 1},
      {"m ^2", "0 2 0 0 0 0 0 0", 1},
      {"(m/s)^2", "0 2 -2 0 0 0 0 0", 1},
      {"%^2", "0 0 0 0 0 0 0 0", 0.0001},
      {"1^2", "0 0 0 0 0 0 0 0", 1},
      {"1", "0 0 0 0 0 0 0 0", 1},
      {"1/s", "0 0 -1 0 0 0 0 0", 1},
      {"m/s/s", "0 1 -2 0 0 0 0 0", 1},
      {"m/(s*s)", "0 1 -2 0 0 0 0 0", 1},
      {"km/h", "0 1 -1 0 0 0 0 0", 1000.0 / 3600},
      {"kg*m^2/s^2", "1 2 -2 0 0 0 0 0", 1},
      {"mL/(kg*min)", "-1 3 -1 0 0 0 0 0", 0.001 * 0.001 / 1 / 60},
      {"mmol/L", "0 -3 0 0 0 1 0 0", 0.001 / 0.001},
      {"L/min/m^2", "0 1 -1 0 0 0 0 0", 0.001 / 60 / 1},
      {"rad/s", "0 0 -1 0 0 0 0 1", 1},
      {"cm^\u22121", "0 -1 0 0 0 0 0 0", 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Unit u = parse_ok(c.text);
    EXPECT_EQ(dim_text(u.dim), c.dim);
    EXPECT_DOUBLE_EQ(u.factor, c.factor);
    EXPECT_EQ(u.offset, 0.0);
  }
  EXPECT_EQ(parse_ok("Hz").dim, parse_ok("s^-1").dim);
  // Radian counts as its own dimension, so Hz and rad/s differ.
  EXPECT_NE(parse_ok("Hz").dim, parse_ok("rad/s").dim);
  EXPECT_EQ(parse_ok("mL/min").factor, 0.001 * 0.001 / 60);
}

// A blank is allowed before ^ ("m ^2") but not after it. A parenthesised exponent must be an
// integer, while an unparenthesised decimal needs digits on both sides of the point. Chained
// powers, numbers other than 1, and offset units combined with anything fail. The last two texts
// are not valid UTF-8.
TEST(UnitParse, Failures) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "empty or oversized unit"},
      {"   ", "empty or oversized unit"},
      {"\u00A0\t", "empty or oversized unit"},
      {"m^ 2", "not a unit: m^ 2"},
      {"m^+2", "not a unit: m^+2"},
      {"m^2.", "not a unit: m^2."},
      {"m^.5", "not a unit: m^.5"},
      {"m^(0.5)", "not a unit: m^(0.5)"},
      {"m ** 2", "not a unit: m ** 2"},
      {"m^1000000000000000000000", "not a unit: m^1000000000000000000000"},
      {"m^2^3", "not a unit: m^2^3"},
      {"L\u00B7min\u207B\u00B9", "not a unit: L\u00B7min\u207B\u00B9"},
      {"10/s", "not a unit: 10/s"},
      {"2 m", "not a unit: 2 m"},
      {"1m", "not a unit: 1m"},
      {"1.5", "not a unit: 1.5"},
      {"1_", "not a unit: 1_"},
      {"1\u00E9", "not a unit: 1\u00E9"},
      {"\u00B0 C", "not a unit: \u00B0 C"},
      {"\u00B0F", "unknown unit: \u00B0F"},
      {"\u00B0C/min", "an offset unit cannot be combined with another unit"},
      {"min/\u00B0C", "an offset unit cannot be combined with another unit"},
      {"degC*K", "an offset unit cannot be combined with another unit"},
      {"\u00B0C^2", "an offset unit cannot be raised to a power"},
      {"degC^1", "an offset unit cannot be raised to a power"},
      {"(\u00B0C)^2", "an offset unit cannot be raised to a power"},
      {"dL", "unknown unit: dL"},
      {"TW", "unknown unit: TW"},
      {"mEq", "unknown unit: mEq"},
      {"kCal", "unknown unit: kCal"},
      {"kmin", "unknown unit: kmin"},
      {"(m/s", "unbalanced parenthesis"},
      {"((m)", "unbalanced parenthesis"},
      {"m)", "not a unit: m)"},
      {"kg m", "not a unit: kg m"},
      {"m/", "not a unit: m/"},
      {"m*", "not a unit: m*"},
      {"(", "not a unit: ("},
      {"()", "not a unit: ()"},
      {"*m", "not a unit: *m"},
      {"^2", "not a unit: ^2"},
      {"m/*s", "not a unit: m/*s"},
      {"m-s", "not a unit: m-s"},
      {"m.s", "not a unit: m.s"},
      {"\xFF", "not a unit: \xFF"},
      {"m\xC3", "not a unit: m\xC3"},
  };
  for (const auto& c : cases) {
    auto r = parse_quantity(c.text);
    ASSERT_FALSE(r.ok()) << c.text;
    EXPECT_EQ(r.error(), c.error) << c.text;
  }
}

// Sixty characters pass the length limit but name no unit. The sixty-first is refused before any
// lookup.
TEST(UnitParse, LengthLimitCountsCharactersAfterNormalising) {
  std::string sixty(60, 'm');
  EXPECT_EQ(parse_quantity(sixty).error(), "unknown unit: " + sixty);
  EXPECT_EQ(parse_quantity(sixty + "m").error(), "empty or oversized unit");
  // Blanks around the text do not count.
  EXPECT_EQ(parse_quantity("  " + sixty + "  ").error(), "unknown unit: " + sixty);
  // 30 two-byte characters are 30 characters, not 60 bytes.
  std::string omegas;
  for (int i = 0; i < 30; ++i) omegas += "\u03A9";
  EXPECT_EQ(parse_quantity(omegas).error(), "unknown unit: " + omegas);
  // "²" becomes two characters before the count.
  std::string squares = "m";
  for (int i = 0; i < 30; ++i) squares += "\u00B2";
  EXPECT_EQ(parse_quantity(squares).error(), "empty or oversized unit");
}

TEST(UnitParse, NormaliseUnitChar) {
  EXPECT_EQ(qo::normalize_unit_char(0x00B2), "^2");
  EXPECT_EQ(qo::normalize_unit_char(0x00B3), "^3");
  EXPECT_EQ(qo::normalize_unit_char(0x00B7), "*");
  EXPECT_EQ(qo::normalize_unit_char(0x22C5), "*");
  EXPECT_EQ(qo::normalize_unit_char(0x2212), "-");
  // Superscript one has no mapping and passes through unchanged. That is why "min⁻¹" fails in the
  // failure cases.
  EXPECT_EQ(qo::normalize_unit_char(0x00B9), "\u00B9");
  EXPECT_EQ(qo::normalize_unit_char('m'), "m");
  EXPECT_EQ(qo::normalize_unit_char(0x03A9), "\u03A9");
}

// Exponent arithmetic is checked. 2^62 squared is 2^124, which is beyond int64 and is refused.
// INT64_MAX alone is accepted, but multiplying by another m adds 1 and overflows. INT64_MIN is
// also accepted.
TEST(UnitParse, HugeExponentsFailInsteadOfOverflowing) {
  // 2^62 fits, its square does not.
  auto r = parse_quantity("(m^4611686018427387904)^4611686018427387904");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "not a unit: (m^4611686018427387904)^4611686018427387904");
  auto big = parse_quantity("m^9223372036854775807");
  ASSERT_TRUE(big.ok());
  EXPECT_EQ(big->dim.exps[1], (Exponent{INT64_MAX, 1}));
  EXPECT_FALSE(parse_quantity("m^9223372036854775807*m").ok());
  EXPECT_EQ(parse_quantity("m^-9223372036854775808")->dim.exps[1], (Exponent{INT64_MIN, 1}));
}

// Results are reduced to lowest terms with a positive denominator (4/-6 becomes -2/3). Decimals
// are read exactly, so 0.000000000000000001 is 1/10^18. Non-breaking and em spaces are trimmed
// like blanks.
TEST(ParseRational, Readings) {
  struct Case {
    const char* text;
    std::int64_t num, den;
  } cases[] = {
      {"3", 3, 1},        {" 3 ", 3, 1},      {"-2", -2, 1},       {"+4", 4, 1},         {"0", 0, 1},
      {"-0", 0, 1},       {"4/6", 2, 3},      {"4/-6", -2, 3},     {"-4/-6", 2, 3},      {" 1 / 2 ", 1, 2},
      {"0/5", 0, 1},      {"0.5", 1, 2},      {"-0.25", -1, 4},    {".5", 1, 2},         {"5.", 5, 1},
      {"-1.50", -3, 2},   {"3.25", 13, 4},    {"-.5", -1, 2},      {"+1.5", 3, 2},       {"-0.0", 0, 1},
      {"0.000000000000000001", 1, 1000000000000000000},
      {"9223372036854775807", INT64_MAX, 1},
      {"-9223372036854775808", INT64_MIN, 1},
      {"\u00A03\u2003", 3, 1},
  };
  for (const auto& c : cases) {
    auto r = parse_rational(c.text);
    ASSERT_TRUE(r.has_value()) << c.text;
    EXPECT_EQ(r->num, c.num) << c.text;
    EXPECT_EQ(r->den, c.den) << c.text;
  }
}

// "1.0000000000000000000" is refused even though it equals 1, because its denominator of 10^19
// does not fit int64. INT64_MIN/-1 overflows the same way.
TEST(ParseRational, Rejections) {
  for (const char* t : {"", "  ", "1/0", "1e3", "1.2.3", "1/2/3", "a", "1/", "/2", "--1", "+-1", "1 2", "0x10",
                        "1.0000000000000000000", "9223372036854775808", "-9223372036854775809", "92233720368547758.08",
                        "-9223372036854775808/-1", ".", "-.", "1.-5", "1.+5"}) {
    EXPECT_FALSE(parse_rational(t).has_value()) << t;
  }
}

// Arbitrary texts built from the characters the parser cares about always end
// in a unit or in one of its messages.
TEST(UnitParse, ArbitraryTextsGiveAUnitOrAMessage) {
  const char* pieces[] = {"m", "k", "g", "(", ")", "*", "/", "^", "-", "1", "2", ".", " ", "%", "\u00B0", "C",
                          "\u00B2", "\u00B7", "\u2212", "**", "\u03BC", "s", "L", "min", "\xFF", "0", "degC", "_"};
  // A fixed seed makes every run build the same texts, so a failure reproduces. next returns the
  // high bits of the state.
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  auto next = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::uint32_t>(state >> 33);
  };
  const std::vector<std::string> messages = {"empty or oversized unit", "not a unit: ", "unknown unit: ",
                                             "unbalanced parenthesis",
                                             "an offset unit cannot be combined with another unit",
                                             "an offset unit cannot be raised to a power"};
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    // 0 to 23 pieces, so the empty text is covered too.
    int n = static_cast<int>(next() % 24);
    for (int k = 0; k < n; ++k) text += pieces[next() % std::size(pieces)];
    auto r = parse_quantity(text);
    if (r.ok()) {
      EXPECT_FALSE(std::isnan(r->factor)) << text;
      continue;
    }
    bool known = false;
    // rfind(m, 0) == 0 tests whether the error starts with m. This lets "not a unit: " and
    // "unknown unit: " match with any text after them.
    for (const auto& m : messages) known = known || r.error().rfind(m, 0) == 0;
    EXPECT_TRUE(known) << text << " -> " << r.error();
  }
}
