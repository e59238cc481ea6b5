// Inputs in the form the engine hands them to a model, and the reader of
// decimal number texts shared by input coercion and the runtime's float().
//
// This header sits below both the engine and the value runtime: it depends on
// nothing but the standard library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace qo {

// One edge of a graph input. Names are never empty and carry no surrounding
// blanks; the weight, when present, is finite.
struct Edge {
  std::string from;
  std::string to;
  std::optional<double> weight;

  friend bool operator==(const Edge&, const Edge&) = default;
};

// One input coerced to its declared type. The variant order is fixed:
// Number, Integer, Text, Boolean, Vector, Matrix, Edges.
class TypedInput {
 public:
  enum class Kind : std::uint8_t { Number, Integer, Text, Boolean, Vector, Matrix, Edges };
  using Matrix = std::vector<std::vector<double>>;
  using Edges = std::vector<Edge>;

  static TypedInput number(double v) { return TypedInput(std::in_place_index<0>, v); }
  static TypedInput integer(std::int64_t v) { return TypedInput(std::in_place_index<1>, v); }
  static TypedInput text(std::string v) { return TypedInput(std::in_place_index<2>, std::move(v)); }
  static TypedInput boolean(bool v) { return TypedInput(std::in_place_index<3>, v); }
  static TypedInput vector(std::vector<double> v) { return TypedInput(std::in_place_index<4>, std::move(v)); }
  static TypedInput matrix(Matrix v) { return TypedInput(std::in_place_index<5>, std::move(v)); }
  static TypedInput edges(Edges v) { return TypedInput(std::in_place_index<6>, std::move(v)); }

  Kind kind() const { return static_cast<Kind>(data_.index()); }

  // Each accessor gives nullptr when the input is of another kind.
  const double* as_number() const { return std::get_if<0>(&data_); }
  const std::int64_t* as_integer() const { return std::get_if<1>(&data_); }
  const std::string* as_text() const { return std::get_if<2>(&data_); }
  const bool* as_boolean() const { return std::get_if<3>(&data_); }
  const std::vector<double>* as_vector() const { return std::get_if<4>(&data_); }
  const Matrix* as_matrix() const { return std::get_if<5>(&data_); }
  const Edges* as_edges() const { return std::get_if<6>(&data_); }

  // Equal kind and equal payload (floats compared with ==, so NaN != NaN).
  friend bool operator==(const TypedInput&, const TypedInput&) = default;

 private:
  using Data = std::variant<double, std::int64_t, std::string, bool, std::vector<double>, Matrix, Edges>;
  template <std::size_t I, class T>
  TypedInput(std::in_place_index_t<I> tag, T&& v) : data_(tag, std::forward<T>(v)) {}
  Data data_;
};

// Reads a decimal number text the way Python's float() does: blanks around it
// (Unicode White_Space), one optional sign, "inf", "infinity" and "nan" in any
// letter case, "_" only between two digits, then the decimal grammar
// (digits with at most one ".", optional exponent). Overflow reads as an
// infinity, underflow as zero; "-0" gives negative zero. None when the text
// is not a number.
std::optional<double> parse_float_text(std::string_view text);

// Unicode White_Space: U+0009..U+000D, space, U+0085, U+00A0, U+1680,
// U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
bool is_unicode_white_space(char32_t c);

// The text without White_Space characters at either end (UTF-8; invalid bytes
// are never blanks).
std::string_view trim_unicode_white_space(std::string_view text);

}  // namespace qo
