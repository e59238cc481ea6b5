/*
 * Builds, looks up, compares, parses and writes JSON values. Numbers are kept as their source text
 * and objects as ordered key-value pairs, so parsing and then writing keeps number spellings and
 * member order. Reader is a recursive-descent parser over one string view: each read method
 * advances pos_ and returns false after fail has recorded the error, which run then returns.
 * Nesting is bounded by kJsonMaxDepth. Writing is compact, with no white space, and escapes only
 * quotes, backslashes and control characters.
 */
#include "qo/runtime/json.h"

#include "qo/runtime/utf8.h"

namespace qo {

// The text is stored unchecked; read_value and integer pass only text that matches the number
// grammar. Equality compares this text, so 1 and 1.0 are unequal.
Json Json::number(std::string text) {
  Json j;
  j.type_ = Type::Number;
  j.text_ = std::move(text);
  return j;
}

Json Json::integer(std::int64_t v) { return number(std::to_string(v)); }

// A linear scan returns the first matching key; any non-object gives null.
const Json* Json::get(std::string_view key) const {
  if (type_ != Type::Object) return nullptr;
  for (const auto& [k, v] : object_)
    if (k == key) return &v;
  return nullptr;
}

Json* Json::get(std::string_view key) {
  // Reuses the const lookup. *this is non-const here, so dropping const gives back a writable
  // member.
  return const_cast<Json*>(static_cast<const Json&>(*this).get(key));
}

// Setting a key on a non-object first discards the whole value and makes it an empty object. An
// existing key keeps its position and takes the new value, so a parsed duplicate key ends with its
// last value at its first position.
void Json::set(std::string key, Json value) {
  if (type_ != Type::Object) {
    *this = object();
  }
  if (Json* existing = get(key)) {
    *existing = std::move(value);
    return;
  }
  object_.emplace_back(std::move(key), std::move(value));
}

// Objects compare member by member in order, so the same members in another order are unequal.
bool operator==(const Json& a, const Json& b) {
  if (a.type_ != b.type_) return false;
  switch (a.type_) {
    case Json::Type::Null: return true;
    case Json::Type::Bool: return a.bool_ == b.bool_;
    case Json::Type::Number:
    case Json::Type::String: return a.text_ == b.text_;
    case Json::Type::Array: return a.array_ == b.array_;
    case Json::Type::Object: return a.object_ == b.object_;
  }
  return false;
}

std::string JsonError::text() const {
  if (line == 0) return description;
  return description + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

class Reader {
 public:
  explicit Reader(std::string_view text) : s_(text) {}

  // Blanks may surround the value. Anything else after it fails as trailing characters at its
  // first byte.
  std::variant<Json, JsonError> run() {
    skip_blanks();
    Json value;
    if (!read_value(value, 0)) return error_;
    skip_blanks();
    if (pos_ != s_.size()) {
      fail("trailing characters");
      return error_;
    }
    return value;
  }

 private:
  std::string_view s_;
  std::size_t pos_ = 0;
  JsonError error_;

  bool fail(std::string description) { return fail_at(pos_, std::move(description)); }

  bool fail_at(std::size_t at, std::string description) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < at && i < s_.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(s_[i]);
      if (c == '\n') {
        ++line;
        column = 1;
      } else if ((c & 0xC0) != 0x80) {
        ++column;  // count characters, not continuation bytes
      }
    }
    error_ = JsonError{std::move(description), line, column};
    return false;
  }

  void skip_blanks() {
    while (pos_ < s_.size()) {
      char c = s_[pos_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
      ++pos_;
    }
  }

  // Only the exact word passes, and the error sits at its first letter. "nulx" passes here and
  // then fails later at x.
  bool literal(std::string_view word) {
    if (s_.substr(pos_, word.size()) != word) return fail("expected value");
    pos_ += word.size();
    return true;
  }

  // Depth rises only on entering an array or object, so a top-level array is depth 1 and its items
  // are read at that depth.
  bool read_value(Json& out, std::size_t depth) {
    if (pos_ >= s_.size()) return fail("EOF while parsing a value");
    char c = s_[pos_];
    switch (c) {
      case 'n':
        if (!literal("null")) return false;
        out = Json();
        return true;
      case 't':
        if (!literal("true")) return false;
        out = Json(true);
        return true;
      case 'f':
        if (!literal("false")) return false;
        out = Json(false);
        return true;
      case '"': {
        std::string text;
        if (!read_string(text)) return false;
        out = Json(std::move(text));
        return true;
      }
      case '[':
        return read_array(out, depth + 1);
      case '{':
        return read_object(out, depth + 1);
      default: {
        // Numbers follow the JSON grammar. A failed number starting with - or a digit reports
        // invalid number; anything else reports expected value.
        std::size_t n = json_number_length(s_.substr(pos_));
        if (n == 0) return fail(c == '-' || is_digit(c) ? "invalid number" : "expected value");
        out = Json::number(std::string(s_.substr(pos_, n)));
        pos_ += n;
        return true;
      }
    }
  }

  // An empty array closes at once. Otherwise each item must be followed by a comma or ], so a
  // trailing comma as in [1,] fails with expected value at the ].
  bool read_array(Json& out, std::size_t depth) {
    if (depth > kJsonMaxDepth) return fail("nesting too deep");
    ++pos_;  // '['
    JsonArray items;
    skip_blanks();
    if (pos_ < s_.size() && s_[pos_] == ']') {
      ++pos_;
      out = Json(std::move(items));
      return true;
    }
    for (;;) {
      skip_blanks();
      Json item;
      if (!read_value(item, depth)) return false;
      items.push_back(std::move(item));
      skip_blanks();
      if (pos_ >= s_.size()) return fail("EOF while parsing a list");
      if (s_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (s_[pos_] == ']') {
        ++pos_;
        out = Json(std::move(items));
        return true;
      }
      return fail("expected `,` or `]`");
    }
  }

  // Keys must be strings. Members go through set, so a repeated key replaces the earlier value in
  // place.
  bool read_object(Json& out, std::size_t depth) {
    if (depth > kJsonMaxDepth) return fail("nesting too deep");
    ++pos_;  // '{'
    Json object = Json::object();
    skip_blanks();
    if (pos_ < s_.size() && s_[pos_] == '}') {
      ++pos_;
      out = std::move(object);
      return true;
    }
    for (;;) {
      skip_blanks();
      if (pos_ >= s_.size()) return fail("EOF while parsing an object");
      if (s_[pos_] != '"') return fail("key must be a string");
      std::string key;
      if (!read_string(key)) return false;
      skip_blanks();
      if (pos_ >= s_.size()) return fail("EOF while parsing an object");
      if (s_[pos_] != ':') return fail("expected `:`");
      ++pos_;
      skip_blanks();
      Json value;
      if (!read_value(value, depth)) return false;
      object.set(std::move(key), std::move(value));
      skip_blanks();
      if (pos_ >= s_.size()) return fail("EOF while parsing an object");
      if (s_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (s_[pos_] == '}') {
        ++pos_;
        out = std::move(object);
        return true;
      }
      return fail("expected `,` or `}`");
    }
  }

  // Reads exactly four hex digits in either case. A bad digit fails at that digit, and pos_
  // advances only on success.
  bool read_hex4(std::uint32_t& v) {
    if (pos_ + 4 > s_.size()) return fail("EOF while parsing a string");
    v = 0;
    for (int k = 0; k < 4; ++k) {
      char c = s_[pos_ + k];
      v <<= 4;
      if (c >= '0' && c <= '9') v |= static_cast<std::uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f') v |= static_cast<std::uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') v |= static_cast<std::uint32_t>(c - 'A' + 10);
      else return fail_at(pos_ + k, "invalid escape");
    }
    pos_ += 4;
    return true;
  }

  bool read_string(std::string& out) {
    ++pos_;  // opening quote
    for (;;) {
      if (pos_ >= s_.size()) return fail("EOF while parsing a string");
      unsigned char c = static_cast<unsigned char>(s_[pos_]);
      if (c == '"') {
        ++pos_;
        return true;
      }
      if (c < 0x20) return fail("control character in string");
      if (c == '\\') {
        // start is the backslash, so escape errors point at the beginning of the escape.
        std::size_t start = pos_;
        ++pos_;
        if (pos_ >= s_.size()) return fail("EOF while parsing a string");
        char e = s_[pos_++];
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
            std::uint32_t cp = 0;
            if (!read_hex4(cp)) return false;
            if (cp >= 0xDC00 && cp <= 0xDFFF) return fail_at(start, "lone trailing surrogate in escape");
            if (cp >= 0xD800 && cp <= 0xDBFF) {
              if (s_.substr(pos_, 2) != "\\u") return fail_at(start, "lone leading surrogate in escape");
              pos_ += 2;
              std::uint32_t lo = 0;
              if (!read_hex4(lo)) return false;
              if (lo < 0xDC00 || lo > 0xDFFF) return fail_at(start, "lone leading surrogate in escape");
              cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
            }
            utf8::append(out, cp);
            break;
          }
          default:
            return fail_at(start, "invalid escape");
        }
        continue;
      }
      if (c < 0x80) {
        out += static_cast<char>(c);
        ++pos_;
        continue;
      }
      std::size_t n = utf8::sequence_length(s_, pos_);
      // A length of 0 means the bytes at pos_ do not start a valid UTF-8 sequence.
      if (n == 0) return fail("invalid UTF-8");
      out.append(s_.substr(pos_, n));
      pos_ += n;
    }
  }
};

}  // namespace

std::variant<Json, JsonError> parse_json(std::string_view text) { return Reader(text).run(); }

// Returns the length of the longest prefix that is a JSON number, or 0 if there is none. A leading
// plus is not allowed and a leading 0 stands alone, so "012" yields 1 and the parser then fails on
// trailing characters. "1." and "-" yield 0.
std::size_t json_number_length(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && s[i] == '-') ++i;
  if (i >= s.size()) return 0;
  if (s[i] == '0') {
    ++i;
  } else if (s[i] >= '1' && s[i] <= '9') {
    while (i < s.size() && is_digit(s[i])) ++i;
  } else {
    return 0;
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    if (i >= s.size() || !is_digit(s[i])) return 0;
    while (i < s.size() && is_digit(s[i])) ++i;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (i >= s.size() || !is_digit(s[i])) return 0;
    while (i < s.size() && is_digit(s[i])) ++i;
  }
  return i;
}

bool is_json_number_text(std::string_view text) {
  // Empty text is rejected; otherwise the whole text must be exactly one number.
  return !text.empty() && json_number_length(text) == text.size();
}

void write_json_string(std::string& out, std::string_view s) {
  static const char hex[] = "0123456789abcdef";
  out += '"';
  for (char ch : s) {
    unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 0xF];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

// Writes recursively with no white space. Numbers use their stored text and members keep their
// stored order.
void write_json(std::string& out, const Json& value) {
  switch (value.type()) {
    case Json::Type::Null: out += "null"; break;
    case Json::Type::Bool: out += value.as_bool() ? "true" : "false"; break;
    case Json::Type::Number: out += value.number_text(); break;
    case Json::Type::String: write_json_string(out, value.as_string()); break;
    case Json::Type::Array: {
      out += '[';
      bool first = true;
      for (const Json& item : value.items()) {
        if (!first) out += ',';
        first = false;
        write_json(out, item);
      }
      out += ']';
      break;
    }
    case Json::Type::Object: {
      out += '{';
      bool first = true;
      for (const auto& [k, v] : value.members()) {
        if (!first) out += ',';
        first = false;
        write_json_string(out, k);
        out += ':';
        write_json(out, v);
      }
      out += '}';
      break;
    }
  }
}

std::string to_json_text(const Json& value) {
  std::string out;
  write_json(out, value);
  return out;
}

}  // namespace qo
