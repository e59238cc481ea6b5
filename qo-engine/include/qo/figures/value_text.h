// Texts and numbers read from entered inputs and answer values, the
// shortening rule of every figure text, and the saturating conversions from
// floating point that the figure code uses for every count and index.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qo/engine/engine.h"
#include "qo/figures/plan.h"
#include "qo/runtime/json.h"

namespace qo::figures {

// ---- numbers ------------------------------------------------------------------

// Float to integer without undefined behaviour: truncation toward zero,
// clamped to the type's range; NaN gives 0.
std::int64_t saturating_i64(double x);
std::uint64_t saturating_u64(double x);
// Rounded half away from zero, then as saturating_i64.
std::int64_t round_half_away_i64(double x);
// a + b, a * b without wrapping.
std::uint64_t sat_add(std::uint64_t a, std::uint64_t b);
std::uint64_t sat_mul(std::uint64_t a, std::uint64_t b);

// The number of a JSON value that is a number whose text reads as a finite float.
std::optional<double> json_finite(const Json& value);

// Decimal text of an unsigned count.
std::string count_text(std::uint64_t n);
// format_significant with 4 digits.
std::string sig4(double x);

// ---- value texts -----------------------------------------------------------------

// The text of an entered value: a text as it is, integers and floats as the
// runtime writes them, a JSON string or boolean; nothing for other JSON values.
std::optional<std::string> input_value_text(const InputValue& value);
// At most n characters: the first n - 3, trailing white space removed, then "...".
std::string shorten_label(std::string_view text, std::size_t n);
// Every item a finite JSON number, else nothing.
std::optional<std::vector<double>> json_numbers(const JsonArray& items);
// "yes"/"no" for a boolean, a string of 1 to 48 characters itself.
std::optional<std::string> short_value_text(const Json& value);
// {"re", "im"} with finite numbers, or a finite number with im 0.
std::optional<std::pair<double, double>> complex_value(const Json& value);
std::string complex_text(double re, double im);
// "name = value unit" for numbers, complex values, short number lists and short texts.
std::optional<std::string> output_value_line(const AnswerValue& value);

// Characters (Unicode scalar values) of a UTF-8 text.
std::size_t text_chars(std::string_view text);
// The characters of a text, each as its bytes (a byte that starts no valid
// sequence stands alone), for taking prefixes and comparing by character.
std::vector<std::string_view> text_characters(std::string_view text);

// The items with `sep` between them.
std::string joined(const std::vector<std::string>& items, std::string_view sep);
// An ASCII lower-case letter made upper-case; any other byte unchanged.
inline char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace qo::figures
