// Stated values: the unit written after a number, lists of numbers written
// as text, and the closeness of two read values.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "qo/ask/tokens.h"
#include "qo/engine/units.h"
#include "qo/runtime/json.h"

namespace qo::ask {

// A unit written after a number: its text as written (tokens joined without
// blanks), how many tokens it spans (1 to 7), and the unit in SI terms.
struct UnitReading {
  std::string unit_text;
  std::size_t unit_tokens = 0;
  Unit terms;
};

// The longest unit written right after the Number token at `index`, or nothing.
std::optional<UnitReading> join_tokens(const Tokens& tokens, std::size_t count, std::size_t index);

// A list of numbers written as text ("[2, 3, 6]", "(1, 2)", lenient "[1,2,]"),
// at most 2000 elements a level and three levels, every leaf a finite number.
// A bare number is not a list.
std::optional<Json> read_number_text(std::string_view text);

// Nesting depth of a list counted along first elements; 0 for a non-list.
int list_depth(const Json& v);

// Two numbers within a relative 1e-9 (floor 1e-300), or two lists of the same
// length whose elements are pairwise close.
bool values_close(const Json& a, const Json& b);

// Two finite doubles within a relative tolerance (floor 1e-300).
bool numbers_close(double a, double b, double tolerance);

// A JSON number's text read as a double; nothing when it does not read.
std::optional<double> json_number_value(const Json& number);

// The shortest JSON number for a finite double ("21", "0.21", "1e+16").
Json float_json(double x);

}  // namespace qo::ask
