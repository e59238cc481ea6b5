// STAND-IN until the runtime's text forms (qo/py.h, qo/pyfmt.h) land: the repr
// of a float, of a text, the decimal text of a 64-bit integer and the "g"
// conversion, as CPython writes them. Remove this header and switch the callers
// once the runtime provides them.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include <unicode/uchar.h>

#include "qo/floattext.h"
#include "utf8_scan.h"

namespace qo::standin {

// Python's "g" conversion with n significant digits; "nan" whatever the sign.
inline std::string format_significant(unsigned n, double x) {
  // NaN is caught before printf so the sign is never shown. A digit count of 0 is raised to 1, and
  // infinities come out as inf or -inf.
  if (std::isnan(x)) return "nan";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*g", static_cast<int>(n == 0 ? 1 : n), x);
  return buf;
}

inline std::string i64_to_text(std::int64_t v) { return std::to_string(v); }

// Builds the repr from the shortest round-trip digits, where decpt is the number of digits before
// the point. Values with decpt from -3 to 16 are written positionally, so 0.001 gives 0.001 and
// 123 gives 123.0. 1e16 (decpt 17) gives 1e+16 and 1e-5 gives 1e-05.
inline std::string float_repr(double x) {
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
  if (x == 0) return std::signbit(x) ? "-0.0" : "0.0";
  const ShortestDigits sd = shortest_digits(x);
  const int decpt = sd.exponent + 1;
  const std::string& d = sd.digits;
  std::string out = x < 0 ? "-" : "";
  if (decpt > -4 && decpt <= 16) {
    if (decpt <= 0) {
      out += "0." + std::string(static_cast<std::size_t>(-decpt), '0') + d;
    } else if (static_cast<std::size_t>(decpt) >= d.size()) {
      out += d + std::string(static_cast<std::size_t>(decpt) - d.size(), '0') + ".0";
    } else {
      out += d.substr(0, static_cast<std::size_t>(decpt)) + "." + d.substr(static_cast<std::size_t>(decpt));
    }
    return out;
  }
  out += d.substr(0, 1);
  if (d.size() > 1) out += "." + d.substr(1);
  const int e = decpt - 1;
  out += e < 0 ? "e-" : "e+";
  const int ae = e < 0 ? -e : e;
  // The exponent always has at least two digits.
  if (ae < 10) out += '0';
  out += std::to_string(ae);
  return out;
}

// Space is kept even though its category is a separator. Other separators, and control, format,
// surrogate, private-use and unassigned code points, are not printable.
inline bool printable(char32_t c) {
  if (c == ' ') return true;
  switch (u_charType(static_cast<UChar32>(c))) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_SPACE_SEPARATOR:
      return false;
    default:
      return true;
  }
}

inline std::string str_repr(std::string_view s) {
  const bool has_single = s.find('\'') != std::string_view::npos;
  const bool has_double = s.find('"') != std::string_view::npos;
  // Double quotes are used only when the text has a single quote and no double quote. A text with
  // both keeps single quotes and escapes them.
  const char quote = has_single && !has_double ? '"' : '\'';
  static const char* hex = "0123456789abcdef";
  std::string out(1, quote);
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t start = i;
    const char32_t c = utf8::next(s, i);
    if (c == static_cast<char32_t>(quote) || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x80 && (c < 0x20 || c == 0x7F)) {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else if (c < 0x80 || printable(c)) {
      out.append(s.substr(start, i - start));
    } else {
      int digits = c <= 0xFF ? 2 : c <= 0xFFFF ? 4 : 8;
      out += digits == 2 ? "\\x" : digits == 4 ? "\\u" : "\\U";
      for (int k = digits - 1; k >= 0; --k) out += hex[(c >> (4 * k)) & 15];
    }
  }
  out += quote;
  return out;
}

}  // namespace qo::standin
