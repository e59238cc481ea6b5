// Laying a question over a documented question and reading its values, and
// the value comparisons that the documented path and its self-check use.
#include <cmath>

#include "qo/ask/examples.h"
#include "qo/ask/stated.h"

namespace qo::ask {

namespace {

// Depth of the text read as a number list, or 0 when it does not read as one. Two unreadable texts
// therefore compare as equal depth.
int text_list_depth(const std::string& text) {
  const auto list = read_number_text(text);
  return list ? list_depth(*list) : 0;
}

// A finite whole value of magnitude at most 9e15 as an Integer, else nothing.
std::optional<InputValue> whole_input(double v) {
  // 9e15 lies below 2^53, so every whole double up to that size is held exactly and fits an int64
  // without overflow. For example, 3.0 gives Integer 3, while 2.5 or 1e16 give nothing.
  if (!std::isfinite(v) || std::trunc(v) != v || std::fabs(v) > 9e15) return std::nullopt;
  return InputValue::integer(static_cast<std::int64_t>(v));
}

// Turns the question token t, found at a documented input position, into an input value according
// to the position's kind. d is the documented token at the same index and is used only to check
// list shape. A value that cannot be formed gives nothing, and the caller then drops the whole
// match.
std::optional<InputValue> read_position(const Position& pos, const Token& t, const Token& d) {
  const double v = t.value;
  if (const auto* k = std::get_if<PlainNumber>(&pos.kind)) {
    if (!std::isfinite(v)) return std::nullopt;
    // An integer position rejects fractional values, so 2.5 gives nothing.
    if (k->integer) return whole_input(v);
    return InputValue::floating(v);
  }
  if (std::holds_alternative<PercentNumber>(pos.kind)) {
    // A percent is stored as a fraction, so 12 becomes 0.12. Finiteness is tested after the
    // division.
    if (!std::isfinite(v / 100)) return std::nullopt;
    return InputValue::floating(v / 100);
  }
  if (const auto* k = std::get_if<UnitText>(&pos.kind)) {
    // A number beyond the float range never reaches the engine.
    if (!std::isfinite(v)) return std::nullopt;
    std::string text = t.text;
    // Negation strips leading '+' signs and puts a '-' in front. Thus "+5" and "5" both become
    // "-5", and "-5" becomes "--5", which the next loop cancels.
    if (k->negated) {
      std::size_t a = 0;
      while (a < text.size() && text[a] == '+') ++a;
      std::string negated(1, '-');
      negated.append(text, a, std::string::npos);
      text.swap(negated);
    }
    std::string out;
    // Each "--" pair is dropped whole: ++i skips the second dash and continue skips the first. So
    // "--5" gives "5" and "---5" gives "-5".
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text.compare(i, 2, "--") == 0) {
        ++i;
        continue;
      }
      out += text[i];
    }
    // The unit follows after one space, as in "-5 m".
    if (!k->unit.empty()) out += " " + k->unit;
    return InputValue::text(std::move(out));
  }
  if (const auto* k = std::get_if<SiNumber>(&pos.kind)) {
    const auto unit = parse_quantity(k->unit);
    if (!unit.ok()) return std::nullopt;
    // Converts into the SI base value as factor * v + offset. A unit with factor 1000 and offset 0
    // turns 2 into 2000.
    const double si = unit->factor * v + unit->offset;
    if (!std::isfinite(si)) return std::nullopt;
    return InputValue::floating(si);
  }
  if (const auto* k = std::get_if<ListElement>(&pos.kind)) {
    const auto list = read_number_text(t.text);
    // The element index must lie inside the question's list. An index of 3 on a three-item list
    // gives nothing.
    if (!list || k->index >= list->items().size()) return std::nullopt;
    const auto x = json_number_value(list->items()[k->index]);
    if (!x || !std::isfinite(*x)) return std::nullopt;
    if (k->integer) return whole_input(*x);
    return InputValue::floating(*x);
  }
  if (std::holds_alternative<PlainList>(pos.kind)) {
    auto list = read_number_text(t.text);
    // Both tokens must be lists of the same nesting depth, so a flat list cannot fill a position
    // documented with a nested list.
    if (!list || d.kind != List || text_list_depth(d.text) != list_depth(*list)) return std::nullopt;
    return InputValue::json(std::move(*list));
  }
  // Every kind not handled above is taken as ListText.
  const auto& k = std::get<ListText>(pos.kind);
  if (text_list_depth(d.text) != text_list_depth(t.text)) return std::nullopt;
  // Works in code points, so removing the first and last characters drops the enclosing brackets
  // without splitting a multibyte character. "(1, 2)" gives "1, 2", and "[1, 2]" when bracketed is
  // set.
  const std::u32string s = decode(trim_white(t.text));
  if (s.size() < 2) return std::nullopt;
  std::string inner = encode(std::u32string_view(s).substr(1, s.size() - 2));
  return InputValue::text(k.bracketed ? "[" + inner + "]" : inner);
}

// The ListElement constraints at one value token.
bool list_elements_fit(const std::vector<const Position*>& slots, const Token& t, const Token& d) {
  // Only ListElement slots constrain the list. Their indices are the items the question may change
  // freely.
  std::vector<std::uint64_t> free_indices;
  for (const Position* p : slots)
    if (const auto* e = std::get_if<ListElement>(&p->kind)) free_indices.push_back(e->index);
  if (free_indices.empty()) return true;
  const auto a = read_number_text(d.text), b = read_number_text(t.text);
  // Both lists must read and have the same length. Every other item must stay close to the
  // documented one: with documented [1, 2, 3] and free index 1, [1, 9, 3] fits but [2, 9, 3] fails
  // at index 0.
  if (!a || !b || a->items().size() != b->items().size()) return false;
  for (std::size_t i = 0; i < b->items().size(); ++i) {
    if (!b->items()[i].is_number()) return false;
    bool is_free = false;
    for (std::uint64_t f : free_indices) is_free = is_free || f == i;
    if (!is_free && !values_close(a->items()[i], b->items()[i])) return false;
  }
  return true;
}

// A string read as a list, retried between brackets.
std::optional<Json> string_as_list(const std::string& s) {
  // Bare text such as 1, 2 gets a second try as [1, 2].
  if (auto l = read_number_text(s)) return l;
  return read_number_text("[" + s + "]");
}

}  // namespace

// Counts as symbol-like any word that is not a stop word and is either shorter than three code
// points or has a capital after its first letter. "pH" and "kPa" count, "Mass" does not.
bool is_symbol_like(const Token& token) {
  if (token.kind != Word || is_stop_word(token.lower)) return false;
  const std::u32string s = decode(token.text);
  if (s.size() < 3) return true;
  for (std::size_t i = 1; i < s.size(); ++i)
    if (is_upper(s[i])) return true;
  return false;
}

std::optional<ReadInputs> score_example(const DocumentedExample& example, const Tokens& tokens) {
  const std::size_t n = example.tokens.size();
  // A question fits an example only when it has exactly as many tokens.
  if (tokens.size() != n) return std::nullopt;
  std::vector<std::vector<const Position*>> at(n);
  for (const auto& [name, slot] : example.inputs)
    if (const auto* p = std::get_if<Position>(&slot); p && p->token < n) at[p->token].push_back(p);
  for (std::size_t p = 0; p < n; ++p) {
    const Token& d = example.tokens[p];
    const Token& t = tokens[p];
    if (!at[p].empty()) {
      // At an input position only the kind must agree, along with any list-element constraints.
      // The text itself may differ.
      if (t.kind != d.kind || !list_elements_fit(at[p], t, d)) return std::nullopt;
      continue;
    }
    // Flagged positions and symbol-like tokens on either side must match in exact case. Other
    // words match case-insensitively with the same kind, and lists also match when they differ
    // only in blanks.
    const bool exact = (p < example.exact_positions.size() && example.exact_positions[p]) || is_symbol_like(d) ||
                       is_symbol_like(t);
    const bool same = exact ? t.text == d.text : (t.kind == d.kind && t.lower == d.lower);
    if (same) continue;
    if (t.kind == List && d.kind == List && strip_blanks(t.lower) == strip_blanks(d.lower)) continue;
    return std::nullopt;
  }
  ReadInputs read;
  read.reserve(example.inputs.size());
  // Inputs are read in the example's own order. Fixed Json inputs pass through unchanged, and any
  // position that fails to read rejects the whole example.
  for (const auto& [name, slot] : example.inputs) {
    if (const auto* doc = std::get_if<Json>(&slot)) {
      read.emplace_back(name, json_to_input_value(*doc));
      continue;
    }
    const auto& pos = std::get<Position>(slot);
    if (pos.token >= n) return std::nullopt;
    auto value = read_position(pos, tokens[pos.token], example.tokens[pos.token]);
    if (!value) return std::nullopt;
    read.emplace_back(name, std::move(*value));
  }
  return read;
}

Json input_value_to_json(const InputValue& value) {
  switch (value.kind()) {
    case InputValue::Kind::Json: return *value.as_json();
    case InputValue::Kind::Text: return Json(*value.as_text());
    case InputValue::Kind::Integer: return Json::integer(*value.as_integer());
    case InputValue::Kind::Float:
      // A non-finite float becomes a default Json rather than a number.
      if (!std::isfinite(*value.as_float())) return Json();
      return float_json(*value.as_float());
  }
  return Json();
}

bool json_equal(const Json& a, const Json& b) {
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Json::Type::Null: return true;
    case Json::Type::Bool: return a.as_bool() == b.as_bool();
    case Json::Type::Number:
    // Numbers and strings are both compared through as_string.
    case Json::Type::String: return a.as_string() == b.as_string();
    case Json::Type::Array:
      if (a.items().size() != b.items().size()) return false;
      for (std::size_t i = 0; i < a.items().size(); ++i)
        if (!json_equal(a.items()[i], b.items()[i])) return false;
      return true;
    case Json::Type::Object:
      // Objects match when they have equal size and every key of a is in b with an equal value.
      // Key order does not matter.
      if (a.members().size() != b.members().size()) return false;
      for (const auto& [k, v] : a.members()) {
        const Json* w = b.get(k);
        if (!w || !json_equal(v, *w)) return false;
      }
      return true;
  }
  return false;
}

bool token_lists_agree(const Tokens& a, const Tokens& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].kind == Number && b[i].kind == Number) {
      // Numbers agree within 1e-9. Every other token must have identical text.
      if (!numbers_close(a[i].value, b[i].value, 1e-9)) return false;
    } else if (a[i].text != b[i].text) {
      return false;
    }
  }
  return true;
}

bool values_agree(const Json& a, const Json& b, AgreeMode mode) {
  // In Si mode only the "si" members of two objects are compared, within 1e-6. A missing member on
  // either side disagrees.
  if (mode == AgreeMode::Si) {
    const Json* x = a.is_object() ? a.get("si") : nullptr;
    const Json* y = b.is_object() ? b.get("si") : nullptr;
    if (!x || !y) return false;
    const auto u = json_number_value(*x), v = json_number_value(*y);
    return u && v && numbers_close(*u, *v, 1e-6);
  }
  if (a.is_number() && b.is_number()) {
    const auto u = json_number_value(a), v = json_number_value(b);
    return u && v && numbers_close(*u, *v, 1e-6);
  }
  if (a.is_string() && b.is_string()) {
    // Two strings that both read as lists are compared as lists. Otherwise their tokens are
    // compared, so "2 m" and "2.0 m" agree.
    const auto la = string_as_list(a.as_string()), lb = string_as_list(b.as_string());
    if (la && lb) return values_agree(*la, *lb, AgreeMode::Plain);
    const Tokens ta = tokenize_question(a.as_string()), tb = tokenize_question(b.as_string());
    return ta.size() == tb.size() && token_lists_agree(ta, tb);
  }
  if (a.is_string() && b.is_array()) {
    const auto la = string_as_list(a.as_string());
    return la && values_agree(*la, b, AgreeMode::Plain);
  }
  // Swaps the arguments to reuse the string-against-array case.
  if (a.is_array() && b.is_string()) return values_agree(b, a, AgreeMode::Plain);
  if (a.is_array() && b.is_array()) {
    if (a.items().size() != b.items().size()) return false;
    for (std::size_t i = 0; i < a.items().size(); ++i)
      if (!values_agree(a.items()[i], b.items()[i], AgreeMode::Plain)) return false;
    return true;
  }
  return json_equal(a, b);
}

}  // namespace qo::ask
