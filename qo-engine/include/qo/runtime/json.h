// The JSON value shared by the whole system.
//
// Numbers keep their exact decimal text (never converted while reading, so
// "1e999" and 30-digit integers survive), objects keep their members in
// insertion order, and replacing a member keeps its place.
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

class Json;
using JsonArray = std::vector<Json>;
using JsonMember = std::pair<std::string, Json>;
using JsonObject = std::vector<JsonMember>;

class Json {
 public:
  enum class Type : std::uint8_t { Null, Bool, Number, String, Array, Object };

  Json() = default;  // null
  Json(std::nullptr_t) {}
  Json(bool b) : type_(Type::Bool), bool_(b) {}
  Json(const char* s) : type_(Type::String), text_(s) {}
  Json(std::string s) : type_(Type::String), text_(std::move(s)) {}
  Json(std::string_view s) : type_(Type::String), text_(s) {}
  Json(JsonArray a) : type_(Type::Array), array_(std::move(a)) {}
  Json(JsonObject o) : type_(Type::Object), object_(std::move(o)) {}

  // A number from its decimal text; the text is kept as given (callers pass
  // valid JSON number text).
  static Json number(std::string text);
  static Json integer(std::int64_t v);
  static Json array() { return Json(JsonArray{}); }
  static Json object() { return Json(JsonObject{}); }

  Type type() const { return type_; }
  bool is_null() const { return type_ == Type::Null; }
  bool is_bool() const { return type_ == Type::Bool; }
  bool is_number() const { return type_ == Type::Number; }
  bool is_string() const { return type_ == Type::String; }
  bool is_array() const { return type_ == Type::Array; }
  bool is_object() const { return type_ == Type::Object; }

  bool as_bool() const { return bool_; }
  // The number's decimal text, or the string's text.
  const std::string& number_text() const { return text_; }
  const std::string& as_string() const { return text_; }
  const JsonArray& items() const { return array_; }
  JsonArray& items() { return array_; }
  const JsonObject& members() const { return object_; }
  JsonObject& members() { return object_; }

  // First member with this key, or nullptr (also when this is not an object).
  const Json* get(std::string_view key) const;
  Json* get(std::string_view key);
  // Replaces the value of an existing member in place, else appends.
  void set(std::string key, Json value);
  void push(Json value) { array_.push_back(std::move(value)); }

  friend bool operator==(const Json& a, const Json& b);

 private:
  Type type_ = Type::Null;
  bool bool_ = false;
  std::string text_;
  JsonArray array_;
  JsonObject object_;
};

struct JsonError {
  std::string description;
  std::size_t line = 0;    // 1-based; 0 when unknown
  std::size_t column = 0;  // 1-based, in characters
  // "{description} at line {} column {}" (the position only when known).
  std::string text() const;
};

// Deeper nesting than this is refused with an error, never a stack overflow.
inline constexpr std::size_t kJsonMaxDepth = 512;

// Strict RFC 8259 reader of one value; only blanks (space, tab, line feed,
// carriage return) may follow it. Invalid UTF-8 and lone surrogate escapes are
// refused. A repeated object key replaces the earlier value in its place.
std::variant<Json, JsonError> parse_json(std::string_view text);

// Compact writer: no blanks between tokens, numbers as their kept text.
std::string to_json_text(const Json& value);
void write_json(std::string& out, const Json& value);
// A JSON string literal: \" \\ \b \t \n \f \r escaped, other control characters
// as \u00XX with lower-case hex, everything else as it is.
void write_json_string(std::string& out, std::string_view s);

// Length of the JSON number (the RFC grammar) at the start of `text`, or 0.
std::size_t json_number_length(std::string_view text);

// True when `text` is a JSON number (the RFC grammar, nothing around it).
bool is_json_number_text(std::string_view text);

}  // namespace qo
