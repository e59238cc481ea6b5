// Explanation templates filled from a computation's inputs and outputs.
#include "qo/engine/explain.h"

#include "qo/runtime/floattext.h"
#include "qo/runtime/pyfmt.h"

#include <cmath>
#include <limits>

namespace qo {

namespace {

// Accepts only an identifier made of ASCII letters, digits and underscores that does not start
// with a digit, so "x_1" passes while "", "1x" and "a-b" are rejected.
bool is_name(std::string_view name) {
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (name.empty() || !letter(name[0])) return false;
  for (char c : name.substr(1))
    if (!letter(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

// A JSON number read as a float; NaN when its text does not read.
double number_value(const Json& number) {
  auto f = parse_decimal(number.number_text());
  return f ? *f : std::numeric_limits<double>::quiet_NaN();
}

// The entry of `name` in the object member `member` of the reply, if any.
const Json* find_entry(const Json& reply, std::string_view member, std::string_view name) {
  // A missing or non-object group reads as "no entry", so callers treat both like an absent name.
  const Json* group = reply.get(member);
  if (!group || !group->is_object()) return nullptr;
  return group->get(name);
}

// The unit text of an entry; a dimensionless "1" is empty.
std::string unit_text(const Json& entry) {
  const Json* unit = entry.get("unit");
  std::string text;
  if (!unit || unit->is_null()) return text;
  // A non-string unit is shown as its JSON text; the string "1" is then cleared, so dimensionless
  // values print as a bare number and count as having no unit.
  text = unit->is_string() ? unit->as_string() : to_json_text(*unit);
  if (text == "1") text.clear();
  return text;
}

// Renders re and |im| to 6 significant digits as "<re> + <im>i" or "<re> - <im>i". The sign comes
// from im's sign bit, so an im of -0 prints "-". Returns null if either part is not a number or
// its text does not parse.
std::optional<std::string> complex_text(const Json& re, const Json& im) {
  if (!re.is_number() || !im.is_number()) return std::nullopt;
  auto rf = parse_decimal(re.number_text());
  auto imf = parse_decimal(im.number_text());
  if (!rf || !imf) return std::nullopt;
  const double r = *rf, i = *imf;
  const char* sign = (i < 0 || (i == 0 && std::signbit(i))) ? "-" : "+";
  return format_significant(6, r) + " " + sign + " " + format_significant(6, std::fabs(i)) + "i";
}

}  // namespace

// Returns null for JSON null, and for any array or object that holds a null anywhere inside, so
// one missing piece fails the whole value.
std::optional<std::string> value_text(const Json& value) {
  switch (value.type()) {
    case Json::Type::Null: return std::nullopt;
    case Json::Type::Bool: return std::string(value.as_bool() ? "yes" : "no");
    case Json::Type::Number: {
      const std::string& t = value.number_text();
      // Integer-looking text (no '.', 'e' or 'E') is copied as written, so "12345678901234567890"
      // keeps every digit; "-0" is normalised to "0".
      if (t.find_first_of(".eE") == std::string::npos) return t == "-0" ? std::string("0") : t;
      return format_significant(6, number_value(value));
    }
    case Json::Type::String: return value.as_string();
    case Json::Type::Array: {
      std::string out = "[";
      bool first = true;
      for (const Json& item : value.items()) {
        auto t = value_text(item);
        if (!t) return std::nullopt;
        if (!first) out += ", ";
        first = false;
        out += *t;
      }
      out += ']';
      return out;
    }
    case Json::Type::Object: {
      const JsonObject& m = value.members();
      // An object with exactly two distinct keys "re" and "im" is a complex number. If
      // complex_text rejects it, the whole value is null and it is not printed as a generic
      // object.
      if (m.size() == 2) {
        const Json* re = value.get("re");
        const Json* im = value.get("im");
        if (re && im && m[0].first != m[1].first) return complex_text(*re, *im);
      }
      std::string out = "{";
      bool first = true;
      for (const auto& [name, item] : m) {
        auto t = value_text(item);
        if (!t) return std::nullopt;
        if (!first) out += ", ";
        first = false;
        out += name;
        out += ": ";
        out += *t;
      }
      out += '}';
      return out;
    }
  }
  return std::nullopt;
}

// Copies the template, replacing each "{kind:name}" placeholder, where kind is in, out, val or
// unit. Any recognised placeholder that cannot be filled makes the whole result null rather than
// returning partial text.
std::optional<std::string> render_explanation(std::string_view tmpl, const Json& reply) {
  std::string out;
  bool complete = true;
  std::size_t pos = 0;
  while (pos < tmpl.size()) {
    std::size_t open = tmpl.find('{', pos);
    if (open == std::string_view::npos) {
      out.append(tmpl.substr(pos));
      break;
    }
    out.append(tmpl.substr(pos, open - pos));
    std::size_t colon = tmpl.find(':', open + 1);
    // The colon is searched for after the brace and the closing brace after the colon, so "{a}
    // {in:x}" first yields the kind "a} {in", which is rejected.
    std::size_t close = colon == std::string_view::npos ? colon : tmpl.find('}', colon + 1);
    std::string_view kind, name;
    if (close != std::string_view::npos) {
      kind = tmpl.substr(open + 1, colon - open - 1);
      name = tmpl.substr(colon + 1, close - colon - 1);
    }
    const bool known_kind = kind == "in" || kind == "out" || kind == "val" || kind == "unit";
    // A malformed or unknown placeholder emits only its '{' and scanning resumes one character
    // later, so "{{in:x}" becomes "{" followed by the substituted value.
    if (close == std::string_view::npos || !known_kind || !is_name(name)) {
      out += '{';
      pos = open + 1;
      continue;
    }
    // Moves past the placeholder before the lookup, so every failure branch below can simply
    // continue.
    pos = close + 1;

    const Json* entry = nullptr;
    if (kind == "in") {
      entry = find_entry(reply, "inputs", name);
    } else if (kind == "out") {
      entry = find_entry(reply, "outputs", name);
    } else {
      entry = find_entry(reply, "outputs", name);
      if (!entry) entry = find_entry(reply, "inputs", name);
    }
    if (!entry || !entry->is_object()) {
      complete = false;
      continue;
    }
    const std::string unit = unit_text(*entry);
    if (kind == "unit") {
      // A unit placeholder with no unit, whether absent or "1", counts as unfilled.
      if (unit.empty()) complete = false;
      out += unit;
      continue;
    }
    const Json* v = entry->get("value");
    auto text = v ? value_text(*v) : std::nullopt;
    if (!text) {
      complete = false;
      continue;
    }
    out += *text;
    // A value with a unit is followed by a space and the unit: value 3 with unit "m" gives "3 m".
    if (!unit.empty()) {
      out += ' ';
      out += unit;
    }
  }
  if (!complete) return std::nullopt;
  return out;
}

}  // namespace qo
