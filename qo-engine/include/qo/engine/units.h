// Units of measure: the unit texts that users write after a number ("mmHg",
// "mL/min", "°C", "m^(1/2)") read into a dimension, a factor to SI and an
// offset, and the rational exponent texts of the pack's kinds.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace qo {

// An error text, the failure half of a TextResult.
struct TextError {
  std::string text;
};

// A value or an error text. Used by the unit parser and the expression
// decoder and evaluator, whose failures are short texts.
template <class T>
class TextResult {
 public:
  TextResult(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  TextResult(TextError error) : v_(std::in_place_index<1>, std::move(error.text)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  const T& value() const { return std::get<0>(v_); }
  T& value() { return std::get<0>(v_); }
  const T& operator*() const { return value(); }
  T& operator*() { return value(); }
  const T* operator->() const { return &value(); }
  T* operator->() { return &value(); }
  // The error text; only valid when !ok().
  const std::string& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, std::string> v_;
};

// A reduced fraction: den > 0, sign on num, 0 is 0/1.
struct Exponent {
  std::int64_t num = 0;
  std::int64_t den = 1;
  friend bool operator==(const Exponent&, const Exponent&) = default;
};

// Exponents of kg, m, s, A, K, mol, cd, rad, in this order. Plane angle is a
// dimension of its own: Hz and rad/s differ.
struct Dimension {
  std::array<Exponent, 8> exps{};
  friend bool operator==(const Dimension&, const Dimension&) = default;
  bool dimensionless() const { return *this == Dimension{}; }
};

// A parsed unit: a value v in it is v * factor + offset in SI units (callers
// leave the offset out for kinds whose values are differences).
struct Unit {
  Dimension dim;
  double factor = 1.0;
  double offset = 0.0;
};

// One row of the unit symbol table.
struct UnitSymbol {
  std::array<std::int64_t, 8> exps{};
  double factor = 1.0;
  bool prefixable = false;
};

// Reads the unit part of a quantity. Failures: "empty or oversized unit",
// "not a unit: {text}", "unknown unit: {word}", "unbalanced parenthesis",
// "an offset unit cannot be combined with another unit",
// "an offset unit cannot be raised to a power".
TextResult<Unit> parse_quantity(std::string_view text);

// The table row of a symbol (exact, case-sensitive match), or nothing.
std::optional<UnitSymbol> unit_symbol(std::string_view symbol);

// "3", " -2 ", "1/2", "4/-6", "0.5", ".5", "5." as a reduced fraction;
// nothing for anything else ("", "1e3", "1/0", out of 64-bit range).
std::optional<Exponent> parse_rational(std::string_view text);

// Steps of parse_quantity, exposed for its tests.
// Multiplies every exponent by p/q; nothing when a result leaves 64 bits.
std::optional<Dimension> scale_dimension(const Dimension& dim, Exponent by);
// The replacement of one code point before tokenizing ("²" -> "^2", "·" -> "*",
// "−" -> "-"), as UTF-8; other code points unchanged.
std::string normalize_unit_char(char32_t c);

}  // namespace qo
