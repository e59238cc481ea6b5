// Number formatting of the runtime: significant digits, the two-argument
// format() with Python's format-specification mini-language, and the float,
// complex and fraction presentations behind it.
#pragma once

#include "qo/runtime/py.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qo {

// ---- significant-digit formatting -------------------------------------------

// x with n significant digits (0 acts as 1), correctly rounded from the exact
// value of x with ties to even, trailing zeros dropped; positional notation
// for decimal exponents -4 <= e < n, otherwise "d.ddde+XX". Non-finite values
// give "nan", "inf", "-inf"; negative zero gives "-0". Plain ASCII.
// A count above 65536 is a defect of the caller and stops the program.
std::string format_significant(unsigned n, double x);

// The double that the text of format_significant(n, x) reads back to (NaN for
// any NaN), without making the text. 1 <= n <= 17.
double round_significant(unsigned n, double x);

// ---- format specifications -----------------------------------------------------

// Largest width a specification may ask for.
inline constexpr std::size_t kMaxFormatWidth = 1048576;

// A parsed specification: [[fill]align][sign][z][#][0][width][grouping][.precision][type].
struct FormatSpec {
  bool has_precision = false;
  std::size_t precision = 0;
  std::string type;       // empty or exactly one character
  std::size_t width = 0;  // 0 when absent; at most kMaxFormatWidth
  std::string fill = " "; // the UTF-8 bytes of one character; "0" with the zero flag and no alignment
  char sign = '-';        // '-', '+' or ' '
  char align = 0;         // '<', '>', '=', '^'; 0 when absent ('=' with the zero flag and no alignment)
  char grouping = 0;      // ',' or '_'; 0 when absent
  bool alternate = false; // '#'
  bool zero = false;      // '0' before the width
};

// The specification, or empty when the text is not a valid one (a width
// above kMaxFormatWidth included).
std::optional<FormatSpec> parse_format_spec(std::string_view spec);

// format(value, spec). Numbers follow their presentations below; a text and
// every non-numeric kind take only the empty specification (otherwise
// Unsupported "format spec {} for this value"). A width beyond
// kMaxFormatWidth makes the specification invalid (numbers then take the
// float presentation's short reading, which pads nothing); a precision beyond
// the conversions' range is the Value error "Formatting argument out of
// range", for every number.
PyRes<std::string> py_format(const PyValue& value, std::string_view spec);

// An integer (sign and magnitude in `n`) under an integer presentation:
// the text, a Value error, or not applicable when the specification is
// invalid or its type is not an integer type (the caller then uses the float
// presentation).
PyRes<std::string> format_int_spec(const mpz_class& n, std::string_view spec);

// Sign, prefix and body padded to the specification's width with its fill
// and alignment (`default_align` when it has none). Widths count characters.
std::string pad_number(const FormatSpec& spec, std::string_view sign, std::string_view prefix, std::string_view body,
                       char default_align);

// n copies of one character (its UTF-8 bytes).
std::string repeat_char(std::size_t n, std::string_view character);

// ---- float, complex and fraction presentation ---------------------------------

// x under a specification; never an error: an unreadable specification falls
// back to a short reading of the raw text, unknown types to float_repr.
// A precision beyond the conversions' range (65535 after the point, 65536
// significant digits) is a defect of the caller and stops the program;
// py_format refuses such a precision with an error instead.
std::string format_float_spec(double x, std::string_view spec);

// x with exactly `precision` digits after the point, correctly rounded (ties
// to even); "nan", "inf", "-inf" for non-finite x; grouped by thousands when
// asked. A precision above 65535 stops the program.
std::string format_fixed(double x, std::size_t precision, bool grouping);

// Commas between the thousands of the leading run of digits (after an
// optional "-"); the rest of the text is kept.
std::string insert_thousands(std::string_view text);

// A fraction under a specification ".{N}f" or ".+{N}f" (1 to 16 digits),
// rounded half to even on the exact value; empty for every other
// specification, and for N above 65535.
std::optional<std::string> format_fraction_fixed(const mpq_class& q, std::string_view spec);

}  // namespace qo
