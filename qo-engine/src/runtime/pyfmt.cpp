// Number formatting of the runtime: significant digits, format
// specifications, and the integer, float, complex and fraction presentations.
#include "qo/runtime/pyfmt.h"

#include "qo/runtime/floattext.h"
#include "qo/runtime/num.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

#include "qo/runtime/utf8.h"

namespace qo {

namespace {

// Largest digit count: the exponent-form conversion takes at most 65535
// digits after the point.
constexpr unsigned kMaxSignificant = 65536;
// Largest count of digits after the point of the fixed and exponent forms.
constexpr std::size_t kMaxFractionDigits = 65535;

// Reports the failure on stderr and aborts; the functions below that return a plain string, and so
// have no error result, call it when a conversion cannot be done.
[[noreturn]] void formatting_out_of_range() {
  std::fputs("Formatting argument out of range\n", stderr);
  std::abort();
}

// End of s[begin, end) without its trailing '0' characters.
const char* strip_zeros(const char* begin, const char* end) {
  while (end > begin && end[-1] == '0') --end;
  // For an all-zero run this returns begin, so callers can test end != begin to see whether any
  // digits remain.
  return end;
}

// These tests read plain ASCII and do not depend on the locale.
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Reads a run of ASCII digits as a machine word; false when it overflows.
bool read_word(std::string_view digits, std::size_t& out) {
  std::size_t v = 0;
  auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  // Fails on an empty run, when from_chars reports overflow, or when characters are left over;
  // `out` keeps its old value on failure.
  if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) return false;
  out = v;
  return true;
}

enum class SpecParse { Ok, Invalid };

// Reads [[fill]align][sign][z][#][0][width][grouping][.precision][type] into a fresh FormatSpec
// and moves it into `out` only on success. It returns Invalid only for an unreadable or too large
// width, a precision with no digits or one that overflows, or more than one character after the
// last recognized field. An unknown type letter still parses here; the formatters reject it later.
SpecParse parse_spec(std::string_view s, FormatSpec& out) {
  FormatSpec spec;
  std::size_t i = 0;
  auto is_align = [](char c) { return c == '<' || c == '=' || c == '>' || c == '^'; };

  // [[fill]align]
  if (!s.empty()) {
    // str_next_char gives the byte length of the character at a position, the way the type check
    // below also reads it, so `first` is where the second character starts. A multibyte fill is
    // therefore allowed, but the align after it must be a single byte.
    std::size_t first = str_next_char(s, 0);
    if (first < s.size() && is_align(s[first]) && str_next_char(s, first) == 1) {
      spec.fill = std::string(s.substr(0, first));
      spec.align = s[first];
      i = first + 1;
    } else if (is_align(s[0])) {
      spec.align = s[0];
      i = 1;
    }
  }
  if (i < s.size() && (s[i] == ' ' || s[i] == '+' || s[i] == '-')) spec.sign = s[i++];
  if (i < s.size() && s[i] == 'z') ++i;  // accepted, no effect
  if (i < s.size() && s[i] == '#') spec.alternate = true, ++i;
  // A '0' flag is taken before the width digits, so "08" means zero flag plus width 8, and "0"
  // alone sets only the flag.
  if (i < s.size() && s[i] == '0') spec.zero = true, ++i;
  std::size_t w0 = i;
  while (i < s.size() && is_ascii_digit(s[i])) ++i;
  if (i > w0) {
    std::size_t w = 0;
    if (!read_word(s.substr(w0, i - w0), w) || w > kMaxFormatWidth) return SpecParse::Invalid;
    spec.width = w;
  }
  if (i < s.size() && (s[i] == ',' || s[i] == '_')) spec.grouping = s[i++];
  if (i < s.size() && s[i] == '.') {
    std::size_t p0 = ++i;
    while (i < s.size() && is_ascii_digit(s[i])) ++i;
    // A '.' must be followed by at least one digit; ".f" is Invalid.
    if (i == p0 || !read_word(s.substr(p0, i - p0), spec.precision)) return SpecParse::Invalid;
    spec.has_precision = true;
  }
  if (i < s.size()) {
    // The type must be exactly one (possibly multibyte) character; "10fx" is Invalid.
    if (i + str_next_char(s, i) != s.size()) return SpecParse::Invalid;
    spec.type = std::string(s.substr(i));
  }
  // The zero flag only acts when no align was given: fill becomes '0' and align '=', so zeros go
  // between sign and digits. "<010" keeps '<' and its own fill.
  if (spec.zero && spec.align == 0) {
    spec.fill.assign(1, '0');
    spec.align = '=';
  }
  out = std::move(spec);
  return SpecParse::Ok;
}

// ---- integers ---------------------------------------------------------------------

PyError digit_limit_error() {
  return value_error(
      "Exceeds the limit (4300 digits) for integer string conversion; use sys.set_int_max_str_digits() to increase "
      "the limit");
}

// Inserts `sep` between the digits of `digits` in groups of `group` from the right.
std::string group_digits(std::string_view digits, std::size_t group, char sep) {
  // The first group takes the leftover digits, or a full group when the length divides evenly:
  // "1234567" with group 3 gives "1,234,567", and "123456" gives "123,456". Empty input yields an
  // empty string. `group` must not be zero.
  std::string out;
  out.reserve(digits.size() + digits.size() / group);
  std::size_t lead = digits.size() % group;
  if (lead == 0) lead = group;
  out.append(digits.substr(0, lead));
  for (std::size_t k = lead; k < digits.size(); k += group) {
    out += sep;
    out.append(digits.substr(k, group));
  }
  return out;
}

// Maps the type to a base. 'n' is handled like 'd', with no locale. Any other type returns
// not_applicable, which lets py_format fall back to the float presentation.
PyRes<std::string> format_int_parsed(const mpz_class& n, const FormatSpec& spec) {
  int base = 0;
  const std::string& t = spec.type;
  if (t.empty() || t == "d" || t == "n") base = 10;
  else if (t == "b") base = 2;
  else if (t == "o") base = 8;
  else if (t == "x" || t == "X") base = 16;
  else if (t == "c") base = -1;
  else return not_applicable;

  // 'c' takes a code point in [0, 0x110000) that is not a surrogate. It is left-aligned by
  // default, and sign and '#' do not apply.
  if (base == -1) {
    if (sgn(n) < 0 || n >= 0x110000 || (n >= 0xD800 && n <= 0xDFFF))
      return value_error("%c arg not in range(0x110000)");
    std::string ch;
    utf8::append(ch, static_cast<char32_t>(n.get_ui()));
    return pad_number(spec, "", "", ch, '<');
  }
  if (spec.has_precision) return value_error("Precision not allowed in integer format specifier");
  if (spec.grouping == ',' && base != 10) return value_error("Cannot specify ',' with '" + t + "'.");

  const mpz_class mag = abs(n);
  std::string digits;
  if (base == 10) {
    // A bit-length cut rejects huge values before the costly decimal conversion runs. Only in the
    // narrow band just below the cut does the actual digit count decide.
    std::uint64_t bits = bit_length(mag);
    if (bits > 14288) return digit_limit_error();
    // mpz_sizeinbase can overshoot by one. The extra room covers that and the terminating NUL, and
    // the string is then trimmed to the length GMP actually wrote.
    digits.resize(mpz_sizeinbase(mag.get_mpz_t(), 10) + 2);
    mpz_get_str(digits.data(), 10, mag.get_mpz_t());
    digits.resize(std::char_traits<char>::length(digits.data()));
    if (bits >= 14285 && digits.size() > kMaxIntStrDigits) return digit_limit_error();
  } else {
    digits.resize(mpz_sizeinbase(mag.get_mpz_t(), base) + 2);
    mpz_get_str(digits.data(), base, mag.get_mpz_t());
    digits.resize(std::char_traits<char>::length(digits.data()));
    if (t == "X")
      for (char& c : digits)
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  }
  // Non-decimal bases group by four, and only with '_', since ',' was refused above; e.g. 255 with
  // "_b" gives "1111_1111".
  if (spec.grouping) digits = group_digits(digits, base == 10 ? 3 : 4, spec.grouping);

  // A negative value always shows '-'. Otherwise '+' or ' ' comes from the spec, and '-' or no
  // sign gives nothing.
  const char* sign = sgn(n) < 0 ? "-" : spec.sign == ' ' ? " " : spec.sign == '+' ? "+" : "";
  std::string prefix;
  // The prefix is "0" plus the type letter ("0b", "0o", "0x", "0X"). pad_number keeps '=' padding
  // between this prefix and the digits.
  if (spec.alternate && base != 10) prefix = std::string("0") + t;
  return pad_number(spec, sign, prefix, digits, '>');
}

// The float an integer stands for in a float presentation: the leading 64
// bits of the magnitude (the rest cut off), scaled back; infinite beyond the
// float range.
double bigint_to_float_truncated(const mpz_class& n) {
  const mpz_class mag = abs(n);
  std::uint64_t bits = bit_length(mag);
  double f;
  if (bits <= 64) {
    mpz_class lo = mag;
    std::uint64_t v = 0;
    // With word order -1 and 8-byte words, a magnitude of at most 64 bits fills the single word
    // `v`. For zero, nothing is written and v stays 0.
    mpz_export(&v, nullptr, -1, sizeof v, 0, 0, lo.get_mpz_t());
    f = static_cast<double>(v);
  } else {
    mpz_class top = mag >> static_cast<mp_bitcnt_t>(bits - 64);
    std::uint64_t v = 0;
    mpz_export(&v, nullptr, -1, sizeof v, 0, 0, top.get_mpz_t());
    std::uint64_t cut = bits - 64;
    // Past 2000 cut bits the value is far beyond the double range, so infinity is returned without
    // converting the count to int; ldexp also overflows to infinity for smaller large cuts.
    f = cut > 2000 ? HUGE_VAL : std::ldexp(static_cast<double>(v), static_cast<int>(cut));
  }
  return sgn(n) < 0 ? -f : f;
}

// ---- floats -----------------------------------------------------------------------

// x in exponent form with p digits after the point; empty when p is out of range.
std::optional<std::string> exponent_form(double x, std::size_t p) {
  // NaN and infinities get "nan", "inf" or "-inf" from format_significant, whatever p is. The 32
  // extra bytes hold the sign, leading digit, point and exponent.
  if (!std::isfinite(x)) return format_significant(6, x);
  if (p > kMaxFractionDigits) return std::nullopt;
  std::string buf(p + 32, '\0');
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::scientific, static_cast<int>(p));
  buf.resize(static_cast<std::size_t>(r.ptr - buf.data()));
  return buf;
}

std::optional<std::string> fixed_form(double x, std::size_t p, bool grouping) {
  if (!std::isfinite(x)) return format_significant(6, x);
  if (p > kMaxFractionDigits) return std::nullopt;
  // A finite double has at most 309 integer digits, so 340 extra bytes cover those plus sign and
  // point.
  std::string buf(p + 340, '\0');
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::fixed, static_cast<int>(p));
  buf.resize(static_cast<std::size_t>(r.ptr - buf.data()));
  // Grouping touches only the integer digits; insert_thousands leaves the fraction as it is.
  if (grouping) return insert_thousands(buf);
  return buf;
}

std::optional<std::string> significant_form(double x, std::size_t p, bool grouping) {
  if (p > kMaxSignificant) return std::nullopt;
  // A p of 0 is taken as 1 by format_significant.
  std::string t = format_significant(static_cast<unsigned>(p), x);
  if (grouping) return insert_thousands(t);
  return t;
}

// The short reading of a raw specification.
std::optional<std::string> float_short_reading(double x, std::string_view s) {
  bool plus = false, grouping = false;
  if (!s.empty() && s[0] == '+') plus = true, s.remove_prefix(1);
  if (!s.empty() && s[0] == ',') grouping = true, s.remove_prefix(1);
  std::size_t cut = 0;
  while (cut < s.size() && s[cut] != '%' && !is_ascii_letter(s[cut])) ++cut;
  std::string_view head = s.substr(0, cut), tail = s.substr(cut);

  bool has_p = false;
  std::size_t p = 0;
  if (head.size() >= 2 && head[0] == '.') {
    std::string_view digits = head.substr(head[1] == '+' ? 2 : 1);
    bool all_digits = !digits.empty();
    for (char c : digits) all_digits = all_digits && is_ascii_digit(c);
    // A precision only counts when the head is '.' plus optional '+' plus digits that fit a word;
    // otherwise the type's default precision is used.
    has_p = all_digits && read_word(digits, p);
  }

  std::optional<std::string> out;
  if (tail.empty()) {
    out = significant_form(x, has_p ? p : 12, grouping);
  } else if (tail == "g" || tail == "G") {
    out = significant_form(x, has_p ? p : 6, grouping);
  } else if (tail == "f" || tail == "F") {
    out = fixed_form(x, has_p ? p : 6, grouping);
  } else if (tail == "%") {
    out = fixed_form(x * 100.0, has_p ? p : 6, grouping);
    if (out) *out += '%';
  } else if (tail == "e" || tail == "E") {
    out = exponent_form(x, has_p ? p : 6);
  } else {
    out = float_repr(x);
  }
  // The '+' goes in front of anything that does not already start with '-', "nan" and "inf"
  // included.
  if (out && plus && (out->empty() || (*out)[0] != '-')) out->insert(out->begin(), '+');
  return out;
}

// format_float_spec; empty when a precision is beyond the conversions' range.
std::optional<std::string> float_spec_text(double x, std::string_view spec) {
  if (spec.empty()) return float_repr(x);
  // ".12g" and its kind ask for no padding: straight to the short reading.
  if (spec.size() >= 2 && spec[0] == '.' && is_ascii_digit(spec[1])) return float_short_reading(x, spec);
  FormatSpec fs;
  // The reduced spec never carries a width or a space sign, so the recursive call below does not
  // pad a second time.
  if (parse_spec(spec, fs) == SpecParse::Ok && (fs.width != 0 || fs.align != 0 || fs.sign == ' ')) {
    std::string reduced;
    if (fs.sign == '+') reduced += '+';
    if (fs.grouping) reduced += fs.grouping;
    if (fs.has_precision) {
      reduced += '.';
      reduced += std::to_string(fs.precision);
    }
    reduced += fs.type;
    std::string inner;
    if (reduced.empty()) {
      inner = float_repr(x);
    } else {
      auto t = float_spec_text(x, reduced);
      if (!t) return std::nullopt;
      inner = std::move(*t);
    }
    std::string_view body = inner, sign;
    // The sign is split off so that '=' alignment, including the zero flag, puts the fill between
    // sign and digits; "010.2f" on 3.14 gives "0000003.14". A space sign is added only to unsigned
    // text.
    if (!body.empty() && (body[0] == '-' || body[0] == '+')) {
      sign = body.substr(0, 1);
      body.remove_prefix(1);
    } else if (fs.sign == ' ') {
      sign = " ";
    }
    return pad_number(fs, sign, "", body, '>');
  }
  return float_short_reading(x, spec);
}

// Carries the same wording as the abort in formatting_out_of_range, but as a ValueError result.
PyError precision_out_of_range() { return value_error("Formatting argument out of range"); }

PyRes<std::string> float_spec_result(double x, std::string_view spec) {
  auto t = float_spec_text(x, spec);
  if (!t) return precision_out_of_range();
  return std::move(*t);
}

}  // namespace

// ---- significant-digit formatting -------------------------------------------

namespace {

using u128 = unsigned __int128;

// Holds 10^0 through 10^27; 10^27 is below 2^90, so each entry fits in 128 bits.
constexpr std::array<u128, 28> kPow10U128 = [] {
  std::array<u128, 28> t{};
  u128 r = 1;
  for (auto& v : t) v = r, r *= 10;
  return t;
}();

// Bit length of v, with 0 for 0.
int bits_of(u128 v) {
  const auto hi = static_cast<std::uint64_t>(v >> 64), lo = static_cast<std::uint64_t>(v);
  if (hi != 0) return 128 - __builtin_clzll(hi);
  return lo != 0 ? 64 - __builtin_clzll(lo) : 0;
}

struct Quotient {
  std::uint64_t whole;  // floor(m * 2^q / 10^p)
  bool up;              // the exact quotient rounds to whole + 1 (half to even)
};

// m * 2^q / 10^p on 128-bit integers; empty when a term would not fit.
std::optional<Quotient> scaled_quotient(std::uint64_t m, int q, int p) {
  u128 num, den;
  if (p <= 0) {
    if (-p > 22 || q >= 0 || -q > 120) return std::nullopt;
    // A power of two below: shifts.
    num = u128(m) * kPow10U128[-p];  // below 2^53 * 2^74
    const int r = -q;
    const u128 whole = num >> r, rem = num & ((u128(1) << r) - 1), half = u128(1) << (r - 1);
    // The whole part must fit in 63 bits. Callers need at most 10^15, so a larger quotient simply
    // fails and the caller falls back.
    if (whole >= (u128(1) << 63)) return std::nullopt;
    return Quotient{static_cast<std::uint64_t>(whole), rem > half || (rem == half && (whole & 1) != 0)};
  } else {
    if (p > 27) return std::nullopt;
    const u128 ten = kPow10U128[p];
    if (q >= 0) {
      if (q > 70) return std::nullopt;
      num = u128(m) << q;
      den = ten;
    } else {
      // The shifted denominator must stay within 126 bits, so that 2 * rem below cannot overflow.
      if (bits_of(ten) - q > 126) return std::nullopt;
      num = m;
      den = ten << -q;
    }
  }
  const u128 whole = num / den, rem = num - whole * den;
  if (whole >= (u128(1) << 63)) return std::nullopt;
  // Ties go to even: a remainder of exactly half rounds 13 up to 14 but leaves 12 as it is.
  return Quotient{static_cast<std::uint64_t>(whole), 2 * rem > den || (2 * rem == den && (whole & 1) != 0)};
}

// The n-digit rounding of |x| computed exactly on integers: |x| = m * 2^q,
// the kept digits are m * 2^q / 10^p rounded, for the p that leaves n digits
// before the point, read back by one exact product or quotient.
std::optional<double> round_on_integers(unsigned n, double ax) {
  if (n > 15 || ax < 1e-290 || ax > 1e290) return std::nullopt;
  // A normal double: m = 2^52 + fraction bits, |x| = m * 2^q.
  std::uint64_t bits;
  std::memcpy(&bits, &ax, sizeof bits);
  const std::uint64_t m = (bits & ((std::uint64_t(1) << 52) - 1)) | (std::uint64_t(1) << 52);
  // ax is non-negative, so the top 12 bits hold only the biased exponent; subtracting 1075 removes
  // the bias and the 52 fraction bits.
  const int q = static_cast<int>(bits >> 52) - 1075;
  // A quotient with exactly n digits lies in [10^(n-1), 10^n).
  const auto low = static_cast<std::uint64_t>(kPow10U128[n - 1]);
  const std::uint64_t high = low * 10;
  // floor(log10(2) * (q + 52)) estimates the power of ten of |x|; the digit
  // count of the truncated quotient corrects it (a carry of the rounding to
  // 10^n is the right number all the same).
  int p = ((q + 52) * 78913 >> 18) - static_cast<int>(n - 1);
  // After three corrections the estimate is given up and the caller takes the slower exact-text
  // path.
  for (int tries = 0; tries < 3; ++tries) {
    const std::optional<Quotient> quo = scaled_quotient(m, q, p);
    if (!quo) return std::nullopt;
    if (quo->whole < low) {
      --p;
      continue;
    }
    if (quo->whole >= high) {
      ++p;
      continue;
    }
    // Within ±22 the power of ten is an exact double and v is at most 10^15. One multiply or
    // divide of exact operands is correctly rounded, so the result is the double nearest the
    // decimal value.
    if (p < -22 || p > 22) return std::nullopt;
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // A carry can make v equal 10^n; 9.99 rounded to 2 digits gives 10, which is still the right
    // number.
    const double v = static_cast<double>(quo->whole + (quo->up ? 1 : 0));
    return p >= 0 ? v * kPow10[p] : v / kPow10[-p];
  }
  return std::nullopt;
}

}  // namespace

// Returns x rounded to n significant digits (n of 0 counts as 1) as a double. NaN, infinities and
// signed zeros pass through unchanged.
double round_significant(unsigned n, double x) {
  if (std::isnan(x)) return std::numeric_limits<double>::quiet_NaN();
  if (std::isinf(x) || x == 0.0) return x;
  const unsigned d = n == 0 ? 1 : n;
  const double ax = std::fabs(x);
  std::optional<double> back = round_on_integers(d, ax);
  if (!back) {
    // The exactly rounded digits of format_significant, read back as they
    // come: the plain and exponent forms of one digit string are one number.
    char buf[48];
    // This path is exact for any digit count the buffer holds; a failure of either this conversion
    // or the parse aborts.
    const auto conv = std::to_chars(buf, buf + sizeof buf, ax, std::chars_format::scientific, static_cast<int>(d - 1));
    if (conv.ec != std::errc()) formatting_out_of_range();
    back = parse_decimal(std::string_view(buf, static_cast<std::size_t>(conv.ptr - buf)));
    if (!back) formatting_out_of_range();
  }
  // Rounding works on |x| and the sign is put back afterwards, so -x always rounds to the negation
  // of x.
  return std::signbit(x) ? -*back : *back;
}

// Gives the %g-style text with d significant digits and no trailing zeros. For example, n = 6 on
// 1234567 gives "1.23457e+06", n = 3 on 12.5 gives "12.5", and n = 3 on 0.0001234 gives
// "0.000123".
std::string format_significant(unsigned n, double x) {
  unsigned d = n == 0 ? 1 : n;
  if (d > kMaxSignificant) formatting_out_of_range();
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  const bool neg = std::signbit(x);
  if (x == 0.0) return neg ? "-0" : "0";

  // Exactly rounded (ties to even) digits and exponent: "D.DDDDe+XX".
  char small[64];
  std::string large;
  char* buf = small;
  std::size_t cap = sizeof small;
  // Besides the d digits, 16 bytes hold the point, the 'e', the exponent sign and its digits;
  // larger counts use the heap string.
  if (d + 16 > cap) {
    large.resize(d + 16);
    buf = large.data();
    cap = large.size();
  }
  auto conv = std::to_chars(buf, buf + cap, std::fabs(x), std::chars_format::scientific, static_cast<int>(d - 1));
  if (conv.ec != std::errc()) formatting_out_of_range();
  const char* epos = conv.ptr - 1;
  while (*epos != 'e') --epos;
  int e = 0;
  // from_chars does not accept a leading '+', so it is skipped.
  std::from_chars(epos + (epos[1] == '+' ? 2 : 1), conv.ptr, e);
  // D is buf[0] followed by [rest, epos).
  const char* rest = buf + (d > 1 ? 2 : 1);
  const int sd = static_cast<int>(d);

  std::string out;
  out.reserve(d + 10);
  if (neg) out += '-';
  // Exponent form is used below 1e-4 or when the integer part needs more than d digits, e.g. 100
  // with n = 2 gives "1e+02".
  if (e < -4 || e >= sd) {
    out += buf[0];
    const char* end = strip_zeros(rest, epos);
    if (end != rest) {
      out += '.';
      out.append(rest, end);
    }
    out += 'e';
    out += e < 0 ? '-' : '+';
    unsigned ae = static_cast<unsigned>(e < 0 ? -e : e);
    // The exponent always has at least two digits: "e+06", "e-05", "e+100".
    if (ae < 10) out += '0';
    char eb[8];
    out.append(eb, std::to_chars(eb, eb + sizeof eb, ae).ptr);
  } else if (e >= 0) {
    out += buf[0];
    // Here 0 <= e < d, and rest holds d - 1 digits, so e of them are always available for the
    // integer part.
    out.append(rest, rest + e);
    const char* frac = rest + e;
    const char* end = strip_zeros(frac, epos);
    if (end != frac) {
      out += '.';
      out.append(frac, end);
    }
  } else {
    out += "0.";
    // e is between -4 and -1 here, so -e - 1 zeros (0 to 3) follow the point.
    out.append(static_cast<std::size_t>(-e - 1), '0');
    out += buf[0];
    out.append(rest, strip_zeros(rest, epos));
  }
  return out;
}

// ---- format specifications -----------------------------------------------------

std::optional<FormatSpec> parse_format_spec(std::string_view spec) {
  FormatSpec fs;
  if (parse_spec(spec, fs) != SpecParse::Ok) return std::nullopt;
  return fs;
}

// `character` may be a multibyte fill, so the reserve counts bytes.
std::string repeat_char(std::size_t n, std::string_view character) {
  std::string out;
  out.reserve(n * character.size());
  for (std::size_t k = 0; k < n; ++k) out += character;
  return out;
}

// Width is counted in characters, not bytes. When the text already fills the width it is joined
// unpadded. '^' puts the smaller half on the left: a padding of 5 gives 2 fill characters left and
// 3 right. Any other align value, '>' included, pads on the left.
std::string pad_number(const FormatSpec& spec, std::string_view sign, std::string_view prefix, std::string_view body,
                       char default_align) {
  std::size_t len = str_char_count(sign) + str_char_count(prefix) + str_char_count(body);
  std::string out;
  if (spec.width <= len) {
    out.reserve(sign.size() + prefix.size() + body.size());
    out.append(sign).append(prefix).append(body);
    return out;
  }
  std::size_t p = spec.width - len;
  char align = spec.align ? spec.align : default_align;
  out.reserve(sign.size() + prefix.size() + body.size() + p * spec.fill.size());
  switch (align) {
    case '<':
      out.append(sign).append(prefix).append(body).append(repeat_char(p, spec.fill));
      break;
    case '=':
      out.append(sign).append(prefix).append(repeat_char(p, spec.fill)).append(body);
      break;
    case '^':
      out.append(repeat_char(p / 2, spec.fill)).append(sign).append(prefix).append(body);
      out.append(repeat_char(p - p / 2, spec.fill));
      break;
    default:
      out.append(repeat_char(p, spec.fill)).append(sign).append(prefix).append(body);
      break;
  }
  return out;
}

PyRes<std::string> format_int_spec(const mpz_class& n, std::string_view spec) {
  FormatSpec fs;
  // An invalid spec gives not_applicable, the same result as an unknown type.
  if (parse_spec(spec, fs) != SpecParse::Ok) return not_applicable;
  return format_int_parsed(n, fs);
}

// ---- float, complex and fraction presentation ---------------------------------

std::string format_float_spec(double x, std::string_view spec) {
  auto t = float_spec_text(x, spec);
  // The public form aborts where the internal ValueError path would fail.
  if (!t) formatting_out_of_range();
  return std::move(*t);
}

std::string format_fixed(double x, std::size_t precision, bool grouping) {
  auto t = fixed_form(x, precision, grouping);
  if (!t) formatting_out_of_range();
  return std::move(*t);
}

// Only the first run of digits after an optional '-' is grouped: "-1234567.891" becomes
// "-1,234,567.891". Text starting with anything else, such as "inf", comes back unchanged.
std::string insert_thousands(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  if (!text.empty() && text[0] == '-') {
    out += '-';
    i = 1;
  }
  std::size_t j = i;
  while (j < text.size() && is_ascii_digit(text[j])) ++j;
  if (j > i) out += group_digits(text.substr(i, j - i), 3, ',');
  out.append(text.substr(j));
  return out;
}

std::optional<std::string> format_fraction_fixed(const mpq_class& q, std::string_view spec) {
  // Accepts only ".Nf" or ".+Nf" with at most 16 digits. Anything else returns empty, so the
  // caller formats the float value instead.
  if (spec.size() < 3 || spec[0] != '.' || spec.back() != 'f') return std::nullopt;
  std::string_view digits = spec.substr(1, spec.size() - 2);
  if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
  if (digits.empty() || digits.size() > 16) return std::nullopt;
  for (char c : digits)
    if (!is_ascii_digit(c)) return std::nullopt;
  std::size_t N = 0;
  if (!read_word(digits, N) || N > kMaxFractionDigits) return std::nullopt;

  mpz_class scale;
  mpz_ui_pow_ui(scale.get_mpz_t(), 10, N);
  const mpz_class num = q.get_num() * scale;
  const mpz_class& den = q.get_den();
  mpz_class n, r;
  // Floor division keeps r non-negative for negative q, since the denominator is positive. For
  // example, -1/8 with ".2f" gives floor -13 and a tie, and the odd -13 moves to -12, so the text
  // is "-0.12".
  mpz_fdiv_qr(n.get_mpz_t(), r.get_mpz_t(), num.get_mpz_t(), den.get_mpz_t());
  // Ties round to even: 1/8 at ".2f" is 12 with 2r equal to den, and stays "0.12", while 3/8
  // becomes 38, giving "0.38".
  int half = cmp(2 * r, den);  // r compared with 1/2 of the denominator
  if (half > 0 || (half == 0 && mpz_odd_p(n.get_mpz_t()))) n += 1;
  // A negative fraction that rounds to zero keeps its sign: -1/1000 with ".2f" gives "-0.00".
  const bool negative = sgn(n) < 0 || (sgn(n) == 0 && sgn(q) < 0);

  std::string d;
  fmt_bigint(d, abs(n));
  // Leading zeros are added so at least one digit stands before the point: "12" with N = 2 becomes
  // "012", then "0.12".
  if (N >= d.size()) d.insert(0, N - d.size() + 1, '0');
  std::string out = negative ? "-" : "";
  if (N > 0) {
    out.append(d, 0, d.size() - N);
    out += '.';
    out.append(d, d.size() - N, N);
  } else {
    out += d;
  }
  return out;
}

// ---- format() ----------------------------------------------------------------------

PyRes<std::string> py_format(const PyValue& value, std::string_view spec) {
  const PyKind kind = value.kind();
  const bool numeric = kind == PyKind::Bool || kind == PyKind::Int || kind == PyKind::BigInt ||
                       kind == PyKind::Float || kind == PyKind::Complex || kind == PyKind::Fraction;
  if (spec.empty()) {
    switch (kind) {
      case PyKind::Bool: return std::string(value.as_bool() ? "True" : "False");
      case PyKind::Int: return i64_to_text(value.as_int());
      case PyKind::BigInt: return int_text_limited(value.as_bigint());
      case PyKind::Float: return float_repr(value.as_float());
      case PyKind::Str: return std::string(value.as_str());
      default: return py_str(value);
    }
  }
  if (!numeric) return unsupported_error("format spec " + std::string(spec) + " for this value");
  // The rounding of every procedure result, format(x, ".12g"), needs no full parse.
  if (kind == PyKind::Float && spec.size() >= 2 && spec[0] == '.' && is_ascii_digit(spec[1]))
    return float_spec_result(value.as_float(), spec);

  // A width beyond the limit makes the specification invalid: numbers then take
  // the float presentation's short reading, which pads nothing.
  FormatSpec fs;
  const SpecParse parsed = parse_spec(spec, fs);

  switch (kind) {
    case PyKind::Bool:
    case PyKind::Int: {
      // Bools go through the small-integer path too, so format(True, "d") gives "1".
      const std::int64_t v = value.as_small_int();
      if (parsed == SpecParse::Ok) {
        auto r = format_int_parsed(mpz_from_i64(v), fs);
        if (!r.is_na()) return r;
      }
      return float_spec_result(static_cast<double>(v), spec);
    }
    case PyKind::BigInt: {
      const mpz_class& n = value.as_bigint();
      // The common decimal and comma forms skip the parse and the padding logic.
      if (spec == "d") return int_text_limited(n);
      if (spec == "," || spec == ",d") {
        PY_TRY(std::string t, int_text_limited(n));
        return insert_thousands(t);
      }
      if (parsed == SpecParse::Ok) {
        auto r = format_int_parsed(n, fs);
        if (!r.is_na()) return r;
      }
      // A big integer outside the float range reports an overflow instead of formatting infinity.
      const double f = bigint_to_float_truncated(n);
      if (std::isinf(f)) return overflow_error();
      return float_spec_result(f, spec);
    }
    case PyKind::Float: return float_spec_result(value.as_float(), spec);
    case PyKind::Complex: {
      // Each part is formatted with the whole spec, width included; for 1.5-2j with ".1f" the
      // result is "1.5-2.0j".
      PY_TRY(std::string re, float_spec_result(value.real(), spec));
      PY_TRY(std::string im, float_spec_result(value.imag(), spec));
      // The imaginary part always carries its sign, once.
      if (im.empty() || (im[0] != '-' && im[0] != '+')) re += '+';
      re += im;
      re += 'j';
      return re;
    }
    case PyKind::Fraction: {
      const mpq_class& q = value.as_fraction();
      // The exact decimal path is tried first; any other spec formats the nearest float.
      if (auto t = format_fraction_fixed(q, spec)) return std::move(*t);
      return float_spec_result(ratio_to_f64(q), spec);
    }
    default: break;
  }
  return unsupported_error("format spec " + std::string(spec) + " for this value");
}

}  // namespace qo
