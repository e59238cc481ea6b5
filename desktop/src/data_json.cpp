/*
 * Walks a JSON text once, keeping a byte position and a stack with one flag per open array or
 * object. Readers drive it by shape: begin_object then next_key in a loop, or begin_array then
 * next_element in a loop, with read_string, read_u8, take_null and read_value for the values in
 * between. Once a failure is recorded, the public readers return false at once, so a caller can
 * check the result at any depth and let the error rise. The first failure keeps its byte offset,
 * which error_text turns into a line and column. FieldSet sits on top of next_key to match struct
 * fields, refuse a repeat and name a missing required field.
 */
#include "data_json.h"

#include <charconv>

#include "qo/runtime/json.h"
#include "qo/runtime/utf8.h"

namespace desktop::detail {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string JsonCursor::error_text() const {
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < error_pos_ && i < s_.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s_[i]);
    if (c == '\n') {
      ++line;
      column = 1;
    } else if ((c & 0xC0) != 0x80) {
      ++column;  // characters, not continuation bytes
    }
  }
  return error_.value_or("") + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

bool JsonCursor::fail_at(std::size_t at, std::string description) {
  // Only the first failure is kept; the later failures that callers record while returning up the
  // stack leave the message and position unchanged.
  if (!error_) {
    error_ = std::move(description);
    error_pos_ = at;
  }
  return false;
}

bool JsonCursor::fail(std::string description) { return fail_at(pos_, std::move(description)); }

void JsonCursor::skip_blanks() {
  while (pos_ < s_.size()) {
    const char c = s_[pos_];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
    ++pos_;
  }
}

char JsonCursor::peek() {
  skip_blanks();
  return pos_ < s_.size() ? s_[pos_] : '\0';
}

bool JsonCursor::enter() {
  // The stack size counts the containers already open, so with 126 open the 127th may open and the
  // 128th is refused, before its bracket is consumed.
  if (open_.size() >= kDocumentMaxDepth) return fail("recursion limit exceeded");
  ++pos_;
  // True marks that no member or element has been read yet; next_key and next_element use it to
  // tell whether a comma must come first.
  open_.push_back(true);
  return true;
}

std::size_t JsonCursor::scan_number() const { return qo::json_number_length(s_.substr(pos_)); }

std::string JsonCursor::unexpected() {
  const char c = peek();
  switch (c) {
    case 'n': return "null";
    case 't': return "boolean `true`";
    case 'f': return "boolean `false`";
    case '[': return "sequence";
    case '{': return "map";
    // Scans the string only to quote it in the message, then rewinds to its start so the error is
    // reported where the value begins.
    case '"': {
      const std::size_t start = pos_;
      std::string text;
      if (!scan_string(text)) return "";
      pos_ = start;
      std::string quoted = "string \"";
      quoted += text;
      quoted += '"';
      return quoted;
    }
    default: {
      const std::size_t n = scan_number();
      // An empty description makes type_error report a missing value rather than a wrong type.
      if (n == 0) return "";
      const std::string_view text = s_.substr(pos_, n);
      // "12" gives "integer `12`"; "1.5" or "2e3" gives "floating point".
      const bool integral = text.find_first_of(".eE") == std::string_view::npos;
      return (integral ? "integer `" : "floating point `") + std::string(text) + "`";
    }
  }
}

bool JsonCursor::type_error(std::string_view expected) {
  // The failure position is taken before unexpected() runs, because unexpected() may move the
  // cursor.
  if (failed()) return false;
  const std::size_t at = pos_;
  const std::string what = unexpected();
  if (failed()) return false;
  // With nothing describable here, the message depends on whether the text has ended: "EOF while
  // parsing a value" or "expected value".
  if (what.empty()) return fail_at(at, pos_ >= s_.size() ? "EOF while parsing a value" : "expected value");
  return fail_at(at, "invalid type: " + what + ", expected " + std::string(expected));
}

bool JsonCursor::begin_object(std::string_view expected) {
  if (failed()) return false;
  if (peek() != '{') return type_error(expected);
  return enter();
}

bool JsonCursor::next_key(std::string& key) {
  if (failed() || open_.empty()) return false;
  const char c = peek();
  // The first call after the opening brace needs no comma, and "{}" ends the object at once; each
  // later call needs a comma or the closing brace.
  if (open_.back()) {
    open_.back() = false;
    if (c == '}') {
      ++pos_;
      open_.pop_back();
      return false;
    }
  } else if (c == ',') {
    ++pos_;
    // A comma followed directly by the closing brace, as in {"a":1,}, is refused.
    if (peek() == '}') return fail("trailing comma");
  } else if (c == '}') {
    ++pos_;
    open_.pop_back();
    return false;
  } else {
    return fail(c == '\0' ? "EOF while parsing an object" : "expected `,` or `}`");
  }
  const char q = peek();
  // After a comma, or on the first call, a quoted key must follow; the key buffer is cleared so
  // that scan_string appends into an empty string.
  if (q != '"') return fail(q == '\0' ? "EOF while parsing an object" : "key must be a string");
  key.clear();
  if (!scan_string(key)) return false;
  const char colon = peek();
  if (colon != ':') return fail(colon == '\0' ? "EOF while parsing an object" : "expected `:`");
  ++pos_;
  return true;
}

bool JsonCursor::begin_array(std::string_view expected) {
  if (failed()) return false;
  if (peek() != '[') return type_error(expected);
  return enter();
}

bool JsonCursor::next_element() {
  if (failed() || open_.empty()) return false;
  const char c = peek();
  // Same scheme as next_key: the first call needs no comma, and "[]" closes at once.
  if (open_.back()) {
    open_.back() = false;
    if (c == ']') {
      ++pos_;
      open_.pop_back();
      return false;
    }
    // The element itself is not consumed here; the caller reads it next.
    return true;
  }
  if (c == ',') {
    ++pos_;
    if (peek() == ']') return fail("trailing comma");
    return true;
  }
  if (c == ']') {
    ++pos_;
    open_.pop_back();
    return false;
  }
  return fail(c == '\0' ? "EOF while parsing a list" : "expected `,` or `]`");
}

bool JsonCursor::scan_string(std::string& out) {
  // Called with pos_ on the opening quote. Plain ASCII bytes are copied, escapes are decoded, and
  // a UTF-8 sequence is copied whole once qo::utf8::sequence_length accepts it.
  ++pos_;  // opening quote
  for (;;) {
    if (pos_ >= s_.size()) return fail("EOF while parsing a string");
    const unsigned char c = static_cast<unsigned char>(s_[pos_]);
    if (c == '"') {
      ++pos_;
      return true;
    }
    // A raw tab or newline inside a string is refused; it must be written as an escape.
    if (c < 0x20) return fail("control character (\\u0000-\\u001F) found while parsing a string");
    if (c >= 0x80) {
      const std::size_t n = qo::utf8::sequence_length(s_, pos_);
      if (n == 0) return fail("invalid unicode code point");
      out.append(s_.substr(pos_, n));
      pos_ += n;
      continue;
    }
    if (c != '\\') {
      out += static_cast<char>(c);
      ++pos_;
      continue;
    }
    const std::size_t start = pos_;
    if (pos_ + 1 >= s_.size()) return fail("EOF while parsing a string");
    const char e = s_[pos_ + 1];
    pos_ += 2;
    switch (e) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case '/': out += '/'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        // Reads exactly four hex digits of either case into v, failing at the first byte that is
        // not a hex digit.
        auto hex4 = [&](char32_t& v) {
          if (pos_ + 4 > s_.size()) return fail("EOF while parsing a string");
          v = 0;
          for (int k = 0; k < 4; ++k) {
            const char h = s_[pos_ + k];
            v <<= 4;
            if (h >= '0' && h <= '9') v |= static_cast<char32_t>(h - '0');
            else if (h >= 'a' && h <= 'f') v |= static_cast<char32_t>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F') v |= static_cast<char32_t>(h - 'A' + 10);
            else return fail_at(pos_ + k, "invalid escape");
          }
          pos_ += 4;
          return true;
        };
        char32_t cp = 0;
        if (!hex4(cp)) return false;
        if (cp >= 0xDC00 && cp <= 0xDFFF) return fail_at(start, "lone leading surrogate in hex escape");
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          if (s_.substr(pos_, 2) != "\\u") return fail_at(start, "unexpected end of hex escape");
          pos_ += 2;
          char32_t lo = 0;
          if (!hex4(lo)) return false;
          if (lo < 0xDC00 || lo > 0xDFFF) return fail_at(start, "lone leading surrogate in hex escape");
          cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
        }
        qo::utf8::append(out, cp);
        break;
      }
      default:
        return fail_at(start, "invalid escape");
    }
  }
}

bool JsonCursor::read_string(std::string& out) {
  if (failed()) return false;
  if (peek() != '"') return type_error("a string");
  // The output is cleared only after the type check, so on a type error out keeps its old
  // contents.
  out.clear();
  return scan_string(out);
}

bool JsonCursor::read_optional_string(std::optional<std::string>& out) {
  if (take_null()) {
    out.reset();
    return true;
  }
  std::string text;
  if (!read_string(text)) return false;
  out = std::move(text);
  return true;
}

bool JsonCursor::read_u8(std::uint8_t& out) {
  if (failed()) return false;
  // Called for its side effect of skipping blanks, so that pos_ points at the number.
  peek();
  const std::size_t n = scan_number();
  const std::string_view text = s_.substr(pos_, n);
  // A fraction or exponent is a type error, so 1.0 is refused even though its value is whole.
  if (n == 0 || text.find_first_of(".eE") != std::string_view::npos) return type_error("u8");
  std::int64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // Whole-text parsing into a signed 64-bit value lets "-1" and "300" reach the range check and
  // fail as an invalid value rather than a wrong type.
  if (ec != std::errc() || end != text.data() + text.size() || v < 0 || v > 255) {
    return fail("invalid value: integer `" + std::string(text) + "`, expected u8");
  }
  out = static_cast<std::uint8_t>(v);
  pos_ += n;
  return true;
}

bool JsonCursor::literal(std::string_view word) {
  // Only the exact spelling is accepted; "nul" or "nulls" at the same place fails.
  if (s_.substr(pos_, word.size()) != word) return fail("expected value");
  pos_ += word.size();
  return true;
}

bool JsonCursor::take_null() {
  // False means either that the next value is not null (nothing consumed, no error) or that a
  // failure is recorded; callers then try another reader, which checks failed() itself.
  if (failed() || peek() != 'n') return false;
  return literal("null");
}

bool JsonCursor::read_value(qo::Json& out) {
  if (failed()) return false;
  const char c = peek();
  switch (c) {
    case '\0':
      return fail("EOF while parsing a value");
    case 'n':
      // The result is assigned before the literal is checked; on failure the caller discards it.
      out = qo::Json();
      return literal("null");
    case 't':
      out = qo::Json(true);
      return literal("true");
    case 'f':
      out = qo::Json(false);
      return literal("false");
    case '"': {
      std::string text;
      if (!scan_string(text)) return false;
      out = qo::Json(std::move(text));
      return true;
    }
    case '[': {
      if (!enter()) return false;
      qo::JsonArray items;
      while (next_element()) {
        qo::Json item;
        if (!read_value(item)) return false;
        items.push_back(std::move(item));
      }
      // next_element returns false both at the closing bracket and on failure, so failed() tells
      // the two apart.
      if (failed()) return false;
      out = qo::Json(std::move(items));
      return true;
    }
    case '{': {
      if (!enter()) return false;
      qo::Json object = qo::Json::object();
      std::string key;
      while (next_key(key)) {
        qo::Json value;
        if (!read_value(value)) return false;
        // Goes through qo::Json::set, so a key repeated inside a free-form value is left to that
        // call; only FieldSet refuses repeated struct fields.
        object.set(key, std::move(value));
      }
      if (failed()) return false;
      out = std::move(object);
      return true;
    }
    default: {
      const std::size_t n = scan_number();
      // A leading '-' or digit that does not form a valid number reports "invalid number"; any
      // other character reports "expected value".
      if (n == 0) return fail(c == '-' || is_digit(c) ? "invalid number" : "expected value");
      out = qo::Json::number(std::string(s_.substr(pos_, n)));
      pos_ += n;
      return true;
    }
  }
}

bool JsonCursor::finish() {
  if (failed()) return false;
  // peek() skips blanks and gives '\0' only at the end, so trailing whitespace is accepted and
  // anything else fails.
  if (peek() != '\0') return fail("trailing characters");
  return true;
}

}  // namespace desktop::detail

namespace desktop::detail {

// Linear search over the field names. A repeat records the failure itself and returns -2, so
// read_struct stops without reading the value.
int FieldSet::take(JsonCursor& cursor, std::string_view key) {
  for (std::size_t i = 0; i < names_.size(); ++i) {
    if (names_[i] != key) continue;
    if (seen_[i]) {
      cursor.fail("duplicate field `" + std::string(key) + "`");
      return -2;
    }
    seen_[i] = true;
    return static_cast<int>(i);
  }
  return -1;
}

bool FieldSet::require(JsonCursor& cursor, std::initializer_list<int> required) const {
  // Walks the indices in the order the caller lists them, so the first absent one in that list is
  // the one named.
  for (int i : required) {
    if (!seen_[static_cast<std::size_t>(i)]) {
      return cursor.fail("missing field `" + std::string(names_[static_cast<std::size_t>(i)]) + "`");
    }
  }
  return true;
}

bool skip_value(JsonCursor& cursor) {
  // The value is fully parsed and discarded, so an unknown field must still be valid JSON and
  // within the depth limit.
  qo::Json dropped;
  return cursor.read_value(dropped);
}

}  // namespace desktop::detail
