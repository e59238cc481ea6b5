/*
 * Parses unit texts such as "kg*m/s^2" or "km/h" into a Unit: a dimension of eight rational
 * exponents, a factor to the base units and, for degrees Celsius alone, an offset. parse_quantity
 * first checks a per-thread memo. read_quantity then maps typographic characters and tokenizes the
 * text, and combine_units and parse_unit_expr consume the tokens through the shared cursor of a
 * Parser. Words are resolved against the symbol table, the special symbols and one-character
 * prefixes. Exponents stay exact as reduced fractions, with arithmetic done in 128 bits and
 * refused when a result leaves 64 bits.
 */
#include "qo/engine/units.h"

#include <unicode/uchar.h>

#include "qo/runtime/pymath.h"
#include "qo/runtime/utf8.h"

#include <cmath>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace qo {
namespace {

// Upper bound on the length of a unit text that read_quantity accepts, counted in code points
// after character mapping and trimming.
constexpr std::size_t kMaxUnitChars = 60;

// unit_symbol scans kTable in order and returns the first row whose symbol matches exactly, so
// case matters: "C" and "c", or "T" and "t", are different lookups.
struct Row {
  std::string_view symbol;
  UnitSymbol row;
};

// Exponents: kg m s A K mol cd rad.
constexpr Row kTable[] = {
    {"m", {{0, 1, 0, 0, 0, 0, 0, 0}, 1.0, true}},
    {"g", {{1, 0, 0, 0, 0, 0, 0, 0}, 0.001, true}},
    {"kg", {{1, 0, 0, 0, 0, 0, 0, 0}, 1.0, false}},
    {"t", {{1, 0, 0, 0, 0, 0, 0, 0}, 1000.0, false}},
    {"s", {{0, 0, 1, 0, 0, 0, 0, 0}, 1.0, true}},
    {"min", {{0, 0, 1, 0, 0, 0, 0, 0}, 60.0, false}},
    {"h", {{0, 0, 1, 0, 0, 0, 0, 0}, 3600.0, false}},
    {"hr", {{0, 0, 1, 0, 0, 0, 0, 0}, 3600.0, false}},
    {"day", {{0, 0, 1, 0, 0, 0, 0, 0}, 86400.0, false}},
    {"yr", {{0, 0, 1, 0, 0, 0, 0, 0}, 31557600.0, false}},
    {"A", {{0, 0, 0, 1, 0, 0, 0, 0}, 1.0, true}},
    {"K", {{0, 0, 0, 0, 1, 0, 0, 0}, 1.0, true}},
    {"mol", {{0, 0, 0, 0, 0, 1, 0, 0}, 1.0, true}},
    {"cd", {{0, 0, 0, 0, 0, 0, 1, 0}, 1.0, false}},
    {"rad", {{0, 0, 0, 0, 0, 0, 0, 1}, 1.0, true}},
    {"rpm", {{0, 0, -1, 0, 0, 0, 0, 1}, 0.10471975511965977, false}},
    {"Hz", {{0, 0, -1, 0, 0, 0, 0, 0}, 1.0, true}},
    {"N", {{1, 1, -2, 0, 0, 0, 0, 0}, 1.0, true}},
    {"Pa", {{1, -1, -2, 0, 0, 0, 0, 0}, 1.0, true}},
    {"bar", {{1, -1, -2, 0, 0, 0, 0, 0}, 100000.0, true}},
    {"atm", {{1, -1, -2, 0, 0, 0, 0, 0}, 101325.0, false}},
    {"mmHg", {{1, -1, -2, 0, 0, 0, 0, 0}, 133.322387415, false}},
    {"J", {{1, 2, -2, 0, 0, 0, 0, 0}, 1.0, true}},
    {"eV", {{1, 2, -2, 0, 0, 0, 0, 0}, 1.602176634e-19, true}},
    {"cal", {{1, 2, -2, 0, 0, 0, 0, 0}, 4.184, true}},
    {"Cal", {{1, 2, -2, 0, 0, 0, 0, 0}, 4184.0, false}},
    {"Wh", {{1, 2, -2, 0, 0, 0, 0, 0}, 3600.0, true}},
    {"Nm", {{1, 2, -2, 0, 0, 0, 0, 0}, 1.0, false}},
    {"W", {{1, 2, -3, 0, 0, 0, 0, 0}, 1.0, true}},
    {"hp", {{1, 2, -3, 0, 0, 0, 0, 0}, 745.6998715822702, false}},
    {"VA", {{1, 2, -3, 0, 0, 0, 0, 0}, 1.0, true}},
    {"var", {{1, 2, -3, 0, 0, 0, 0, 0}, 1.0, true}},
    {"VAr", {{1, 2, -3, 0, 0, 0, 0, 0}, 1.0, true}},
    {"C", {{0, 0, 1, 1, 0, 0, 0, 0}, 1.0, true}},
    {"V", {{1, 2, -3, -1, 0, 0, 0, 0}, 1.0, true}},
    {"ohm", {{1, 2, -3, -2, 0, 0, 0, 0}, 1.0, true}},
    {"\u03A9", {{1, 2, -3, -2, 0, 0, 0, 0}, 1.0, true}},
    {"S", {{-1, -2, 3, 2, 0, 0, 0, 0}, 1.0, true}},
    {"mho", {{-1, -2, 3, 2, 0, 0, 0, 0}, 1.0, false}},
    {"F", {{-1, -2, 4, 2, 0, 0, 0, 0}, 1.0, true}},
    {"H", {{1, 2, -2, -2, 0, 0, 0, 0}, 1.0, true}},
    {"Wb", {{1, 2, -2, -1, 0, 0, 0, 0}, 1.0, true}},
    {"T", {{1, 0, -2, -1, 0, 0, 0, 0}, 1.0, true}},
    {"L", {{0, 3, 0, 0, 0, 0, 0, 0}, 0.001, true}},
    {"%", {{0, 0, 0, 0, 0, 0, 0, 0}, 0.01, false}},
    {"ft", {{0, 1, 0, 0, 0, 0, 0, 0}, 0.3048, false}},
    {"yd", {{0, 1, 0, 0, 0, 0, 0, 0}, 0.9144, false}},
    {"mi", {{0, 1, 0, 0, 0, 0, 0, 0}, 1609.344, false}},
    {"mph", {{0, 1, -1, 0, 0, 0, 0, 0}, 0.44704, false}},
};

// resolve_symbol only ever passes a single code point here, so a prefix is always one character.
// Three spellings of micro (u, the micro sign and Greek mu) share one value.
std::optional<double> prefix_value(std::string_view p) {
  if (p == "G") return 1e9;
  if (p == "M") return 1e6;
  if (p == "k") return 1000.0;
  if (p == "c") return 0.01;
  if (p == "m") return 0.001;
  if (p == "u" || p == "\u00B5" || p == "\u03BC") return 1e-6;
  if (p == "n") return 1e-9;
  if (p == "p") return 1e-12;
  if (p == "f") return 1e-15;
  return std::nullopt;
}

// Degrees, revolutions and degrees Celsius: tried only when the table misses.
std::optional<Unit> special_symbol(std::string_view s) {
  // Degrees and revolutions are angles on the rad exponent (index 7). Degrees Celsius sits on the
  // K exponent (index 4) and is the only unit given a nonzero offset, which parse_unit_expr and
  // combine_units then refuse to raise to a power or combine.
  Unit u;
  if (s == "\u00B0" || s == "deg") {
    u.dim.exps[7] = {1, 1};
    u.factor = 0.017453292519943295;
    return u;
  }
  if (s == "rev") {
    u.dim.exps[7] = {1, 1};
    u.factor = 6.283185307179586;
    return u;
  }
  if (s == "\u00B0C" || s == "degC") {
    u.dim.exps[4] = {1, 1};
    u.factor = 1.0;
    u.offset = 273.15;
    return u;
  }
  return std::nullopt;
}

// ---- UTF-8 ----------------------------------------------------------------

constexpr char32_t kBadChar = 0xFFFFFFFF;  // an undecodable byte; never accepted

std::u32string decode_utf8(std::string_view s) {
  std::u32string out;
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // Sequence length comes from the lead byte: 0xxxxxxx gives 1, 110xxxxx gives 2, 1110xxxx gives
    // 3 and 11110xxx gives 4, while a stray continuation byte or 11111xxx gives 0. A bad or
    // truncated sequence yields one kBadChar and advances a single byte, so decoding resumes at
    // the next byte.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
      out.push_back(kBadChar);
      ++i;
      continue;
    }
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      // Each following byte must be a 10xxxxxx continuation adding six bits; e.g. C2 B0 gives
      // (0x02 << 6) | 0x30 = U+00B0.
      if ((cc & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      out.push_back(kBadChar);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += len;
  }
  return out;
}

// A value beyond Unicode (kBadChar, or a four-byte sequence past U+10FFFF)
// writes nothing.
void append_utf8(std::string& out, char32_t c) {
  if (c <= 0x10FFFF) utf8::append(out, c);
}

// kBadChar is excluded before the ICU lookup because it is not a valid code point.
bool is_space(char32_t c) { return c != kBadChar && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE); }

bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }
bool is_ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Accepts letters of any script plus decimal, letter and other numbers; tokenize uses it only to
// refuse a "1" glued to such a character.
bool is_unicode_alnum(char32_t c) {
  if (c == kBadChar || c > 0x10FFFF) return false;
  auto u = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(u, UCHAR_ALPHABETIC)) return true;
  auto t = u_charType(u);
  return t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER;
}

// Unit words are built from ASCII letters plus the degree sign, micro sign, capital omega and
// small mu, so "°C", "µm" and "kΩ" each read as one word. Digits are excluded, so "m2" is not a
// word and fails to tokenize.
bool is_word_char(char32_t c) {
  return is_ascii_letter(c) || c == 0x00B0 || c == 0x00B5 || c == 0x03A9 || c == 0x03BC;
}

// ---- Exponent arithmetic --------------------------------------------------

// a/b reduced with the sign on the numerator; nothing when it leaves 64 bits.
std::optional<Exponent> reduce(__int128 a, __int128 b) {
  // A zero denominator has no value. Otherwise the sign moves to the numerator, both parts are
  // divided by their gcd, and zero becomes 0/1: (4, -6) gives -2/3 and (0, 5) gives 0/1.
  if (b == 0) return std::nullopt;
  if (b < 0) {
    a = -a;
    b = -b;
  }
  __int128 x = a < 0 ? -a : a;
  __int128 y = b;
  while (y != 0) {
    __int128 t = x % y;
    x = y;
    y = t;
  }
  if (x > 1) {
    a /= x;
    b /= x;
  }
  if (a == 0) b = 1;
  constexpr __int128 lo = INT64_MIN;
  constexpr __int128 hi = INT64_MAX;
  // The range is checked only after reducing, so an intermediate such as 2^70 / 2^10 reduces to
  // 2^60 and is still accepted.
  if (a < lo || a > hi || b > hi) return std::nullopt;
  return Exponent{static_cast<std::int64_t>(a), static_cast<std::int64_t>(b)};
}

std::optional<Exponent> add_exp(Exponent x, Exponent y, bool subtract) {
  // Cross-multiplies: 1/2 + 1/3 gives ad = 3, cb = 2 and den = 6, so 5/6; with subtract set, 1/2 -
  // 1/3 gives 1/6.
  __int128 ad = static_cast<__int128>(x.num) * y.den;
  __int128 cb = static_cast<__int128>(y.num) * x.den;
  __int128 den = static_cast<__int128>(x.den) * y.den;
  __int128 num = subtract ? ad - cb : ad + cb;
  // Both parts stay far inside 128 bits; reduce() then checks the 64-bit range.
  return reduce(num, den);
}

std::string_view trim_ascii_and_unicode(std::string_view s) {
  // Trims Unicode white space at both ends (the text is UTF-8).
  auto cps = decode_utf8(s);
  // Each leading or trailing space is re-encoded to count its bytes, so the result is a slice of
  // the original text. kBadChar is never a space, so trimming stops at an undecodable byte.
  std::size_t lead = 0, lead_bytes = 0;
  while (lead < cps.size() && is_space(cps[lead])) {
    std::string tmp;
    append_utf8(tmp, cps[lead]);
    lead_bytes += tmp.size();
    ++lead;
  }
  std::size_t tail = cps.size(), tail_bytes = 0;
  while (tail > lead && is_space(cps[tail - 1])) {
    std::string tmp;
    append_utf8(tmp, cps[tail - 1]);
    tail_bytes += tmp.size();
    --tail;
  }
  return s.substr(lead_bytes, s.size() - lead_bytes - tail_bytes);
}

// Optional "+" or "-", then digits only, within the signed 64-bit range.
std::optional<std::int64_t> parse_i64(std::string_view s) {
  if (s.empty()) return std::nullopt;
  bool neg = false;
  std::size_t i = 0;
  if (s[0] == '+' || s[0] == '-') {
    neg = s[0] == '-';
    i = 1;
  }
  if (i == s.size()) return std::nullopt;
  // Accumulates in 128 bits and stops once past 2^63, the magnitude of INT64_MIN. So
  // "-9223372036854775808" is accepted, while the same digits without "-" fail the next check.
  unsigned __int128 v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    v = v * 10 + static_cast<unsigned>(s[i] - '0');
    if (v > static_cast<unsigned __int128>(INT64_MAX) + 1) return std::nullopt;
  }
  if (!neg && v > static_cast<unsigned __int128>(INT64_MAX)) return std::nullopt;
  __int128 sv = neg ? -static_cast<__int128>(v) : static_cast<__int128>(v);
  return static_cast<std::int64_t>(sv);
}

bool all_digits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// ---- Tokens ---------------------------------------------------------------

enum class Tok { Open, Close, Times, Divide, One, Word, Power };

// A Power token keeps its raw exponent text, parentheses and blanks included, until power_text
// cleans it.
struct Token {
  Tok kind;
  std::string text;  // Word: the symbol; Power: the exponent text (raw, without "^")
};

// The recursive parse functions share this cursor and consume tokens by advancing pos;
// read_quantity requires pos to reach the end of toks.
struct Parser {
  std::string_view input;  // the text as passed to parse_quantity
  std::vector<Token> toks;
  std::size_t pos = 0;

  TextError not_a_unit() const { return TextError{"not a unit: " + std::string(input)}; }
};

// Reads a power form after "^" at s[i]; returns the index past it, or nothing.
std::optional<std::size_t> scan_power(const std::u32string& s, std::size_t i) {
  std::size_t n = s.size();
  // The parenthesised form allows an optional minus, digits, an optional "/digits" and blanks
  // inside, e.g. "^( -1 / 2 )". The bare form below takes an optional minus, digits and an
  // optional decimal part, but no fraction or blanks, e.g. "^-1" or "^1.5".
  if (i < n && s[i] == '(') {
    ++i;
    while (i < n && is_space(s[i])) ++i;
    if (i < n && s[i] == '-') ++i;
    std::size_t d = i;
    while (i < n && is_ascii_digit(s[i])) ++i;
    if (i == d) return std::nullopt;
    while (i < n && is_space(s[i])) ++i;
    if (i < n && s[i] == '/') {
      ++i;
      while (i < n && is_space(s[i])) ++i;
      std::size_t d2 = i;
      while (i < n && is_ascii_digit(s[i])) ++i;
      if (i == d2) return std::nullopt;
      while (i < n && is_space(s[i])) ++i;
    }
    if (i < n && s[i] == ')') return i + 1;
    return std::nullopt;
  }
  if (i < n && s[i] == '-') ++i;
  std::size_t d = i;
  while (i < n && is_ascii_digit(s[i])) ++i;
  if (i == d) return std::nullopt;
  // A point is taken only when a digit follows it, so in "m^2." the point is left for the
  // tokenizer, which then refuses it.
  if (i + 1 < n && s[i] == '.' && is_ascii_digit(s[i + 1])) {
    ++i;
    while (i < n && is_ascii_digit(s[i])) ++i;
  }
  return i;
}

bool tokenize(const std::u32string& s, std::vector<Token>& out) {
  std::size_t i = 0, n = s.size();
  while (i < n) {
    char32_t c = s[i];
    if (is_space(c)) {
      ++i;
      continue;
    }
    if (c == '(' || c == ')' || c == '*' || c == '/') {
      // Parentheses, "*" and "/" are one-character tokens. There is no implicit product, so "N m"
      // gives two adjacent words and fails later, while "Nm" is a table symbol.
      out.push_back({c == '(' ? Tok::Open : c == ')' ? Tok::Close : c == '*' ? Tok::Times : Tok::Divide, std::string(1, static_cast<char>(c))});
      ++i;
      continue;
    }
    // A lone "1" stands for a dimensionless numerator, as in "1/s". Any other digit, or a 1
    // followed by a letter, digit, point or underscore (as in "10" or "1m"), makes the whole text
    // unreadable.
    if (c == '1') {
      if (i + 1 < n) {
        char32_t d = s[i + 1];
        if (is_ascii_letter(d) || is_ascii_digit(d) || is_unicode_alnum(d) || d == '.' || d == '_') return false;
      }
      out.push_back({Tok::One, "1"});
      ++i;
      continue;
    }
    // The percent sign is a word of its own, so it never merges with adjacent letters.
    if (c == '%') {
      out.push_back({Tok::Word, "%"});
      ++i;
      continue;
    }
    if (is_word_char(c)) {
      std::string w;
      while (i < n && is_word_char(s[i])) append_utf8(w, s[i++]);
      out.push_back({Tok::Word, std::move(w)});
      continue;
    }
    if (c == '^') {
      auto end = scan_power(s, i + 1);
      if (!end) return false;
      std::string p;
      for (std::size_t k = i + 1; k < *end; ++k) append_utf8(p, s[k]);
      out.push_back({Tok::Power, std::move(p)});
      i = *end;
      continue;
    }
    return false;
  }
  return true;
}

// The exponent text of a power token: without its blanks and parentheses.
std::string power_text(std::string_view raw) {
  auto cps = decode_utf8(raw);
  std::size_t a = 0, b = cps.size();
  auto strip = [](char32_t c) { return c == '(' || c == ')' || is_space(c); };
  while (a < b && strip(cps[a])) ++a;
  while (b > a && strip(cps[b - 1])) --b;
  std::string out;
  for (std::size_t k = a; k < b; ++k)
    if (!is_space(cps[k])) append_utf8(out, cps[k]);
  return out;
}

TextResult<Unit> combine_units(Parser& p);

// Tries an exact table symbol first, then the special symbols, then the first code point as a
// prefix before a prefixable table symbol. So "min" is found whole before "m"+"in" is tried, "km"
// gives factor 1000 on m, and "mg" gives 0.001 × 0.001. "mkg" fails because kg is not prefixable,
// and special symbols never take a prefix.
std::optional<Unit> resolve_symbol(std::string_view sym) {
  if (auto row = unit_symbol(sym)) {
    Unit u;
    for (int k = 0; k < 8; ++k) u.dim.exps[k] = {row->exps[k], 1};
    u.factor = row->factor;
    return u;
  }
  if (auto sp = special_symbol(sym)) return sp;
  auto cps = decode_utf8(sym);
  if (cps.size() >= 2) {
    std::string first;
    append_utf8(first, cps[0]);
    // Requiring first.size() < sym.size() guarantees a nonempty remainder after the prefix.
    if (cps[0] != kBadChar && first.size() < sym.size()) {
      auto pv = prefix_value(first);
      auto row = unit_symbol(sym.substr(first.size()));
      if (pv && row && row->prefixable) {
        Unit u;
        for (int k = 0; k < 8; ++k) u.dim.exps[k] = {row->exps[k], 1};
        u.factor = *pv * row->factor;
        return u;
      }
    }
  }
  return std::nullopt;
}

// Reads one primary (a "1", a parenthesised group or a word) followed by at most one power token.
// A primary that starts with any other token is not a unit.
TextResult<Unit> parse_unit_expr(Parser& p) {
  if (p.pos >= p.toks.size()) return p.not_a_unit();
  const Token& t = p.toks[p.pos];
  Unit u;
  switch (t.kind) {
    case Tok::One:
      ++p.pos;
      break;
    case Tok::Open: {
      ++p.pos;
      auto inner = combine_units(p);
      if (!inner) return inner;
      // The group's closing parenthesis must come directly after it; "(m/s" reports an unbalanced
      // parenthesis.
      if (p.pos >= p.toks.size() || p.toks[p.pos].kind != Tok::Close) return TextError{"unbalanced parenthesis"};
      ++p.pos;
      u = *inner;
      break;
    }
    case Tok::Close:
    case Tok::Times:
    case Tok::Divide:
    case Tok::Power:
      return p.not_a_unit();
    case Tok::Word: {
      auto r = resolve_symbol(t.text);
      if (!r) return TextError{"unknown unit: " + t.text};
      u = *r;
      ++p.pos;
      break;
    }
  }
  // The power multiplies every exponent exactly and raises the factor as a double. "cm^2" gives m
  // exponent 2 and factor 0.01^2 = 1e-4, while "°C^2" is refused because of its offset.
  if (p.pos < p.toks.size() && p.toks[p.pos].kind == Tok::Power) {
    auto e = parse_rational(power_text(p.toks[p.pos].text));
    ++p.pos;
    if (!e) return p.not_a_unit();
    if (u.offset != 0.0) return TextError{"an offset unit cannot be raised to a power"};
    auto d = scale_dimension(u.dim, *e);
    if (!d) return p.not_a_unit();
    u.dim = *d;
    u.factor = math_pow(u.factor, static_cast<double>(e->num) / static_cast<double>(e->den));
    u.offset = 0.0;
  }
  return u;
}

// Applies "*" and "/" left to right at one level, so "J/kg/K" means J/(kg K). J's (1,2,-2) minus
// kg gives (0,2,-2), and dividing by K then adds -1 on the K exponent. A lone offset unit passes
// through with its offset; any product or quotient that involves one is refused.
TextResult<Unit> combine_units(Parser& p) {
  auto first = parse_unit_expr(p);
  if (!first) return first;
  Unit acc = *first;
  while (p.pos < p.toks.size() && (p.toks[p.pos].kind == Tok::Times || p.toks[p.pos].kind == Tok::Divide)) {
    bool divide = p.toks[p.pos].kind == Tok::Divide;
    ++p.pos;
    auto next = parse_unit_expr(p);
    if (!next) return next;
    if (acc.offset != 0.0 || next->offset != 0.0)
      return TextError{"an offset unit cannot be combined with another unit"};
    for (int k = 0; k < 8; ++k) {
      auto e = add_exp(acc.dim.exps[k], next->dim.exps[k], divide);
      if (!e) return p.not_a_unit();
      acc.dim.exps[k] = *e;
    }
    acc.factor = divide ? acc.factor / next->factor : acc.factor * next->factor;
    acc.offset = 0.0;
  }
  return acc;
}

}  // namespace

// Maps typographic characters onto the ASCII syntax the tokenizer reads. Superscript two and three
// become "^2" and "^3", middle dot and dot operator become "*", and the minus sign becomes "-", so
// "m²" becomes "m^2"; any other character is re-encoded unchanged.
std::string normalize_unit_char(char32_t c) {
  switch (c) {
    case 0x00B2:
      return "^2";
    case 0x00B3:
      return "^3";
    case 0x00B7:
    case 0x22C5:
      return "*";
    case 0x2212:
      return "-";
    default: {
      std::string s;
      append_utf8(s, c);
      return s;
    }
  }
}

std::optional<UnitSymbol> unit_symbol(std::string_view symbol) {
  for (const Row& r : kTable)
    if (r.symbol == symbol) return r.row;
  return std::nullopt;
}

// Multiplies each of the eight exponents by a rational and reduces it: 1/2 times 4/1 gives 4/2,
// stored as 2/1. Any component that leaves 64 bits fails the whole result.
std::optional<Dimension> scale_dimension(const Dimension& dim, Exponent by) {
  Dimension out;
  for (int k = 0; k < 8; ++k) {
    auto e = reduce(static_cast<__int128>(dim.exps[k].num) * by.num, static_cast<__int128>(dim.exps[k].den) * by.den);
    if (!e) return std::nullopt;
    out.exps[k] = *e;
  }
  return out;
}

// After trimming, tries a fraction "p/q", then a decimal "x.y", then a plain integer, in that
// order.
std::optional<Exponent> parse_rational(std::string_view text) {
  std::string_view t = trim_ascii_and_unicode(text);
  if (auto slash = t.find('/'); slash != std::string_view::npos) {
    auto num = parse_i64(trim_ascii_and_unicode(t.substr(0, slash)));
    auto den = parse_i64(trim_ascii_and_unicode(t.substr(slash + 1)));
    if (!num || !den || *den == 0) return std::nullopt;
    return reduce(*num, *den);
  }
  // A decimal becomes its digits over a power of ten: "-0.5" strips to whole "0", joins to "05" =
  // 5, is negated to -5/10 and reduces to -1/2. "1.50" gives 150/100 = 3/2, and at most 18
  // fraction digits keep the power of ten within 64 bits.
  if (auto dot = t.find('.'); dot != std::string_view::npos) {
    std::string_view whole = t.substr(0, dot);
    std::string_view frac = t.substr(dot + 1);
    if (!whole.empty() && (whole[0] == '+' || whole[0] == '-')) whole.remove_prefix(1);
    if (!all_digits(whole) || !all_digits(frac)) return std::nullopt;
    if (frac.size() > 18) return std::nullopt;
    std::string joined = std::string(whole) + std::string(frac);
    auto v = parse_i64(joined);
    if (!v) return std::nullopt;
    __int128 den = 1;
    for (std::size_t k = 0; k < frac.size(); ++k) den *= 10;
    __int128 num = *v;
    // The sign stripped from whole is restored from the trimmed text, so a leading "+" leaves num
    // positive.
    if (t[0] == '-') num = -num;
    return reduce(num, den);
  }
  auto v = parse_i64(t);
  if (!v) return std::nullopt;
  return Exponent{*v, 1};
}

namespace {

// Characters are mapped before "**" turns into "^", so both "m**2" and "m²" end up as "m^2". The
// length check counts code points after trimming, and errors quote the caller's original text.
TextResult<Unit> read_quantity(std::string_view text) {
  std::u32string norm;
  {
    std::string mapped;
    for (char32_t c : decode_utf8(text)) {
      if (c == kBadChar) {
        mapped.push_back('\x01');  // stays unacceptable to the tokenizer
        continue;
      }
      mapped += normalize_unit_char(c);
    }
    std::string replaced;
    for (std::size_t i = 0; i < mapped.size();) {
      if (mapped.compare(i, 2, "**") == 0) {
        replaced.push_back('^');
        i += 2;
      } else {
        replaced.push_back(mapped[i++]);
      }
    }
    norm = decode_utf8(replaced);
  }
  std::size_t a = 0, b = norm.size();
  while (a < b && is_space(norm[a])) ++a;
  while (b > a && is_space(norm[b - 1])) --b;
  if (a == b || b - a > kMaxUnitChars) return TextError{"empty or oversized unit"};

  Parser p{text, {}, 0};
  if (!tokenize(norm.substr(a, b - a), p.toks)) return p.not_a_unit();
  auto u = combine_units(p);
  if (!u) return u;
  if (p.pos != p.toks.size()) return p.not_a_unit();
  return u;
}

// With is_transparent and std::equal_to<>, memo lookups take a string_view directly without
// building a std::string key.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Requests name the same few units over and over: each thread keeps what it
// has read (a bounded number of short texts; values never cross threads).
constexpr std::size_t kMemoEntries = 512;
constexpr std::size_t kMemoTextBytes = 64;

}  // namespace

TextResult<Unit> parse_quantity(std::string_view text) {
  // Failed reads are stored too, so a repeated bad text returns the same error without being
  // parsed again.
  thread_local std::unordered_map<std::string, TextResult<Unit>, TextHash, std::equal_to<>> memo;
  if (const auto it = memo.find(text); it != memo.end()) return it->second;
  TextResult<Unit> read = read_quantity(text);
  // Texts longer than 64 bytes are parsed but never stored. When the map already holds 512 entries
  // it is emptied entirely before the next insert.
  if (text.size() <= kMemoTextBytes) {
    if (memo.size() >= kMemoEntries) memo.clear();
    memo.emplace(std::string(text), read);
  }
  return read;
}

}  // namespace qo
