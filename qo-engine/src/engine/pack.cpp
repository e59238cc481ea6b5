/*
 * Parses a pack from JSON text into a Pack holding kinds, relations, procedures, labels, a few
 * plain texts and raw JSON parts. Members are read leniently through the json_members helpers, so
 * a member of the wrong type reads as absent or empty. The "kinds" object and "relations" array
 * are required, and any expression, relation or dimension that fails to decode stops the load with
 * a TextError, so no partial pack is returned. find_procedure then looks up a loaded procedure by
 * its key.
 */
#include "qo/engine/pack.h"

#include <cmath>
#include <utility>

#include "json_members.h"
#include "number_text.h"
#include "qo/runtime/floattext.h"
#include "qo/runtime/py.h"

namespace qo {

namespace {

// ---- Reading rules shared by every section -------------------------------------

using namespace json_members;

// The items of an array section; a section that is not an array is empty.
const JsonArray& section(const Json& value, std::string_view key) {
  // A static empty array gives a reference that outlives the call, so a missing section iterates
  // just like a present one.
  static const JsonArray empty;
  const Json* m = member(value, key);
  return m != nullptr && m->is_array() ? m->items() : empty;
}

// "min" / "max": a whole number keeps its own text; any other number is kept
// only when finite and shown by its repr.
std::optional<InputBound> bound_member(const Json& value, std::string_view key) {
  const Json* m = member(value, key);
  if (m == nullptr || !m->is_number()) return std::nullopt;
  // "min": 3 reads as whole and keeps the text i64_to_text gives, while "min": 2.50 fails read_i64
  // at the dot and is shown by float_repr instead; a whole number beyond the 64-bit range also
  // takes the decimal path.
  if (const auto whole = number_text::read_i64(m->number_text()))
    return InputBound{static_cast<double>(*whole), i64_to_text(*whole)};
  const std::optional<double> x = parse_decimal(m->number_text());
  // A number whose parsed value is not finite reads as absent rather than failing the load.
  if (!x || !std::isfinite(*x)) return std::nullopt;
  return InputBound{*x, float_repr(*x)};
}

// "min_length" / "max_length": unsigned decimal integers only.
std::optional<std::uint64_t> count_member(const Json& value, std::string_view key) {
  const Json* m = member(value, key);
  if (m == nullptr || !m->is_number()) return std::nullopt;
  // A negative, fractional or over-range length reads as absent rather than failing the load.
  return number_text::read_u64(m->number_text());
}

// ---- Sections ------------------------------------------------------------------

PackInput read_input(const Json& item) {
  PackInput in;
  in.symbol = text_member(item, "symbol");
  in.kind = text_member(item, "kind");
  in.meaning = text_member(item, "meaning");
  // An input stays required unless "required" is the boolean false; a member of any other type
  // keeps the default true.
  in.required = bool_member(item, "required", true);
  in.type = text_member(item, "type");
  in.choices = text_list_member(item, "choices");
  in.min = bound_member(item, "min");
  in.max = bound_member(item, "max");
  in.min_length = count_member(item, "min_length");
  in.max_length = count_member(item, "max_length");
  return in;
}

// Fills proc in place and returns the text of the first decode error, or nothing on success; on
// error proc is left partly filled and load_pack drops it.
std::optional<std::string> read_procedure(const Json& item, PackProcedure& proc) {
  for (const Json& in : section(item, "inputs")) proc.inputs.push_back(read_input(in));
  for (const Json& out_item : section(item, "outputs")) {
    PackOutput out;
    out.symbol = text_member(out_item, "symbol");
    out.kind = text_member(out_item, "kind");
    out.meaning = text_member(out_item, "meaning");
    const Json* expr = member(out_item, "expr");
    // An absent or null "expr" leaves the output without an expression, but any other value must
    // decode or the whole load fails.
    if (expr != nullptr && !expr->is_null()) {
      auto node = decode_expr(*expr);
      if (!node) return node.error();
      out.expr = std::move(*node);
    }
    proc.outputs.push_back(std::move(out));
  }
  for (const Json& cond_item : section(item, "conditions")) {
    PackCondition cond;
    cond.text = text_member(cond_item, "text");
    // Unlike an output's "expr", a condition's "diff" and both equation sides are required:
    // expr_member decodes a missing member as null.
    auto diff = expr_member(cond_item, "diff");
    if (!diff) return diff.error();
    cond.diff = std::move(*diff);
    cond.op = text_member(cond_item, "op");
    proc.conditions.push_back(std::move(cond));
  }
  for (const Json& eq_item : section(item, "equations")) {
    auto lhs = expr_member(eq_item, "lhs");
    if (!lhs) return lhs.error();
    auto rhs = expr_member(eq_item, "rhs");
    if (!rhs) return rhs.error();
    proc.equations.push_back(PackEquation{std::move(*lhs), std::move(*rhs)});
  }
  proc.key = text_member(item, "key");
  proc.name = text_member(item, "name");
  proc.method = text_member(item, "method");
  proc.primary = text_member(item, "primary");
  proc.assumptions = text_list_member(item, "assumptions");
  proc.structured_example = text_member(item, "structured_example");
  proc.native = bool_member(item, "native", false);
  proc.topic = text_member(item, "topic");
  proc.keywords = text_list_member(item, "keywords");
  proc.templates = text_list_member(item, "templates");
  proc.questions = text_list_member(item, "questions");
  return std::nullopt;
}

}  // namespace

TextResult<Pack> load_pack(std::string_view pack_text) {
  auto parsed = parse_json(pack_text);
  if (const JsonError* err = std::get_if<JsonError>(&parsed)) return TextError{err->text()};
  const Json& doc = std::get<Json>(parsed);

  Pack pack;

  const Json* kinds = member(doc, "kinds");
  // Kinds are read first and are required as an object; a missing or wrong-typed member fails the
  // load.
  if (kinds == nullptr || !kinds->is_object()) return TextError{"no kinds"};
  for (const auto& [name, body] : kinds->members()) {
    PackKind kind;
    kind.name = name;
    std::size_t place = 0;
    // place indexes the fixed-size exps array and only text items advance it, so ["1", 2, "-1"]
    // fills slots 0 and 1 with 1 and -1; text items past the last slot are ignored.
    for (const Json& item : section(body, "dim")) {
      if (!item.is_string()) continue;  // only texts count, later ones move up
      if (place == kind.dim.exps.size()) break;
      const auto exp = parse_rational(item.as_string());
      if (!exp) return TextError{"bad dimension of " + name};
      kind.dim.exps[place++] = *exp;
    }
    kind.unit = text_member(body, "unit");
    kind.difference = bool_member(body, "difference", false);
    // If members() yields a name twice, the later body replaces the earlier kind.
    pack.kinds.insert_or_assign(name, std::move(kind));
  }

  const Json* relations = member(doc, "relations");
  // Relations are required; each is decoded by read_relation, and its first error ends the load.
  if (relations == nullptr || !relations->is_array()) return TextError{"no relations"};
  for (const Json& item : relations->items()) {
    auto relation = read_relation(item);
    if (!relation) return TextError{relation.error()};
    pack.relations.push_back(std::move(*relation));
  }

  // Procedures are optional, unlike kinds and relations.
  for (const Json& item : section(doc, "procedures")) {
    PackProcedure proc;
    if (auto failure = read_procedure(item, proc)) return TextError{std::move(*failure)};
    pack.procedures.push_back(std::move(proc));
  }

  if (const Json* labels = member(doc, "labels"); labels != nullptr && labels->is_object()) {
    for (const auto& [phrase, value] : labels->members()) {
      // Only two-item arrays count as labels; a kind or role that is not text becomes empty
      // instead of failing.
      if (!value.is_array() || value.items().size() != 2) continue;
      const Json& kind = value.items()[0];
      const Json& role = value.items()[1];
      pack.labels.insert_or_assign(phrase, PackLabel{kind.is_string() ? kind.as_string() : std::string(),
                                                     role.is_string() ? role.as_string() : std::string()});
    }
  }

  pack.model = text_member(doc, "model");
  pack.distribution = text_member(doc, "distribution");
  pack.version = text_member(doc, "version");
  // "terms" is copied as raw JSON whatever its type, and "forms" items likewise.
  if (const Json* terms = member(doc, "terms")) pack.terms = *terms;
  for (const Json& item : section(doc, "forms")) pack.forms.push_back(item);
  return pack;
}

const PackProcedure* find_procedure(const std::vector<PackProcedure>& procedures, std::string_view key) {
  // Returns the first procedure with a matching key; the pointer stays valid only while the vector
  // is not changed.
  for (const PackProcedure& proc : procedures)
    if (proc.key.size() == key.size() && proc.key == key) return &proc;
  return nullptr;
}

}  // namespace qo
