// A strict, position-keeping pass over a JSON text for the typed readers of
// the embedded documents.
//
// The shared JSON value merges a repeated key and forgets where things were;
// the document readers must refuse a field given twice, name a missing field,
// check tuple lengths and report line and column. JsonCursor walks the text
// once: the reader asks for the shape it expects next (a map, a sequence, a
// string, a small integer, or any value) and the cursor either delivers it or
// records the first error with its position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qo/runtime/json.h"

namespace desktop::detail {

// Deeper nesting of arrays and objects than this (the outermost counted) is
// refused.
inline constexpr std::size_t kDocumentMaxDepth = 127;

class JsonCursor {
 public:
  explicit JsonCursor(std::string_view text) : s_(text) {}

  bool failed() const { return error_.has_value(); }
  // "{description} at line {} column {}"; only meaningful after a failure.
  std::string error_text() const;

  // Records a failure at the current position (the first one wins) and
  // returns false.
  bool fail(std::string description);

  // Opens an object; `expected` names the shape for a type error ("struct
  // CapData", "a map").
  bool begin_object(std::string_view expected);
  // Reads the next key of the open object into `key`: true with a key,
  // false at the closing brace (which it consumes) or on failure.
  bool next_key(std::string& key);

  // Opens an array; `expected` names the shape for a type error.
  bool begin_array(std::string_view expected);
  // True when another element follows in the open array; false at the
  // closing bracket (consumed) or on failure.
  bool next_element();

  // A JSON string.
  bool read_string(std::string& out);
  // A JSON string, or null (gives none).
  bool read_optional_string(std::optional<std::string>& out);
  // An integer from 0 to 255.
  bool read_u8(std::uint8_t& out);
  // Any value, built as the shared JSON value (numbers keep their text).
  bool read_value(qo::Json& out);
  // True (consuming it) when the next value is null.
  bool take_null();

  // Only blanks may follow the top-level value.
  bool finish();

 private:
  std::string_view s_;
  std::size_t pos_ = 0;
  // One entry per open container: true until its first member or element.
  std::vector<bool> open_;
  std::optional<std::string> error_;
  std::size_t error_pos_ = 0;

  bool fail_at(std::size_t at, std::string description);
  void skip_blanks();
  char peek();  // after blanks; '\0' at the end
  bool enter();
  // A description of the value that starts here, for a type error; also
  // steps over it.
  std::string unexpected();
  bool type_error(std::string_view expected);
  bool scan_string(std::string& out);
  std::size_t scan_number() const;
  bool literal(std::string_view word);
};

// The fields of one struct while its object is read: matches keys exactly,
// refuses a field given twice and names the first missing required field.
class FieldSet {
 public:
  explicit FieldSet(std::initializer_list<std::string_view> names) : names_(names), seen_(names.size(), false) {}

  // The position of the field named `key`; -1 for a key that names no field
  // (its value is to be read past); -2 after failing on a repeated field.
  int take(JsonCursor& cursor, std::string_view key);
  // Fails with "missing field `{}`" for the first required field (in
  // declaration order) that was not given.
  bool require(JsonCursor& cursor, std::initializer_list<int> required) const;

 private:
  std::vector<std::string_view> names_;
  std::vector<bool> seen_;
};

// Reads past one value of any shape.
bool skip_value(JsonCursor& cursor);

// Reads an array of exactly `size` elements, calling element(i) to read the
// i-th; the shape's name for errors is "a tuple of size {size}".
template <typename ReadElement>
bool read_tuple(JsonCursor& cursor, std::size_t size, ReadElement element) {
  const std::string shape = "a tuple of size " + std::to_string(size);
  if (!cursor.begin_array(shape)) return false;
  std::size_t n = 0;
  while (cursor.next_element()) {
    if (n < size) {
      if (!element(n)) return false;
    } else if (!skip_value(cursor)) {
      return false;
    }
    ++n;
  }
  if (cursor.failed()) return false;
  if (n != size) return cursor.fail("invalid length " + std::to_string(n) + ", expected " + shape);
  return true;
}

// Reads an array, calling element() once per element.
template <typename ReadElement>
bool read_sequence(JsonCursor& cursor, ReadElement element) {
  if (!cursor.begin_array("a sequence")) return false;
  while (cursor.next_element()) {
    if (!element()) return false;
  }
  return !cursor.failed();
}

// Reads an object used as a map, calling entry(key) per member; a later
// member with the same key is the caller's to keep.
template <typename ReadEntry>
bool read_map(JsonCursor& cursor, ReadEntry entry) {
  if (!cursor.begin_object("a map")) return false;
  std::string key;
  while (cursor.next_key(key)) {
    if (!entry(key)) return false;
  }
  return !cursor.failed();
}

// Reads an object as a struct: field(i) reads the value of the i-th of
// `fields`, a key that names no field is read past, and a field given twice
// or a missing `required` field fails.
template <typename ReadField>
bool read_struct(JsonCursor& cursor, std::string_view expected, FieldSet& fields, std::initializer_list<int> required,
                 ReadField field) {
  if (!cursor.begin_object(expected)) return false;
  std::string key;
  while (cursor.next_key(key)) {
    const int which = fields.take(cursor, key);
    if (which == -2) return false;
    if (!(which == -1 ? skip_value(cursor) : field(which))) return false;
  }
  if (cursor.failed()) return false;
  return fields.require(cursor, required);
}

// Reads an array into `out` (cleared first), calling item(value) to read each
// element into a fresh value.
template <typename T, typename ReadItem>
bool read_list(JsonCursor& cursor, std::vector<T>& out, ReadItem item) {
  out.clear();
  return read_sequence(cursor, [&] {
    T value;
    if (!item(value)) return false;
    out.push_back(std::move(value));
    return true;
  });
}

}  // namespace desktop::detail
