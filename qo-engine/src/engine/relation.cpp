/*
 * Builds one PackRelation from a relation entry of a pack: its symbols in the order named by
 * "order", a list of solving forms per target symbol, and the residual term lists used to check a
 * solution. A symbol default must be a finite number, given as a JSON number or as text; anything
 * else fails. Each failure returns a TextError, often prefixed with the relation's key, and the
 * first one ends the read.
 */
#include "qo/engine/relation.h"

#include <cmath>
#include <utility>

#include "json_members.h"
#include "qo/runtime/floattext.h"
#include "qo/runtime/typed_input.h"

namespace qo {

namespace {

using namespace json_members;

// An optional sign is dropped and case is folded, so "-INF", "+Infinity" and "NaN" all match,
// while "infinite" does not.
bool is_non_finite_word(std::string_view text) {
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower == "inf" || lower == "infinity" || lower == "nan";
}

// The "value" of a default. A default that is not a finite number would
// silently turn into a wrong quantity, so it fails the load.
TextResult<double> default_value(const Json& value_member, const std::string& key, const std::string& name) {
  // Built once, since three separate paths return the same not-finite error.
  const TextError not_finite{key + ": the default of " + name + " is not a finite number"};
  if (value_member.is_number()) {
    const std::optional<double> x = parse_decimal(value_member.number_text());
    if (!x || !std::isfinite(*x)) return not_finite;
    return *x;
  }
  if (!value_member.is_string()) return TextError{key + ": bad default"};
  // Text is trimmed first, so "  2.5 " reads as 2.5 and all-space text is reported as empty.
  const std::string_view text = trim_unicode_white_space(value_member.as_string());
  if (text.empty()) return TextError{"cannot parse float from empty string"};
  // Words are caught before parsing so that, for example, "inf" gets the not-finite message rather
  // than whatever parse_decimal makes of it.
  if (is_non_finite_word(text)) return not_finite;
  const std::optional<double> x = parse_decimal(text);
  if (!x) return TextError{"invalid float literal"};
  if (!std::isfinite(*x)) return not_finite;
  return *x;
}

TextResult<RelationSymbol> read_symbol(const Json& body, const std::string& key, const std::string& name) {
  RelationSymbol sym;
  sym.name = name;
  // A "default" that is not an object is ignored, but an object without "value" fails the load.
  if (const Json* def = member(body, "default"); def != nullptr && def->is_object()) {
    const Json* value = member(*def, "value");
    if (value == nullptr) return TextError{key + ": bad default"};
    TextResult<double> v = default_value(*value, key, name);
    if (!v) return TextError{v.error()};
    SymbolDefault d;
    d.value = *v;
    d.unit = text_member(*def, "unit");
    // The assumption is set only from text; any other type leaves the SymbolDefault's own value.
    if (const Json* a = member(*def, "assumption"); a != nullptr && a->is_string()) d.assumption = a->as_string();
    d.unless = text_list_member(*def, "unless");
    sym.default_ = std::move(d);
  }
  sym.role = text_member(body, "role");
  // A missing or empty role becomes "plain" and a missing sign "any"; violates_sign treats any
  // sign other than "nonnegative" or "positive" as unconstrained.
  if (sym.role.empty()) sym.role = "plain";
  sym.sign = text_member(body, "sign");
  if (sym.sign.empty()) sym.sign = "any";
  sym.kind = text_member(body, "kind");
  sym.desc = text_member(body, "desc");
  return sym;
}

TextResult<RelationForm> read_form(const Json& item) {
  RelationForm f;
  // "alt" and "variants" are optional and ignored when of the wrong type, but a present one that
  // fails to decode fails the form; "form" itself is required.
  if (const Json* alt = member(item, "alt"); alt != nullptr && alt->is_object()) {
    auto node = decode_expr(*alt);
    if (!node) return TextError{node.error()};
    f.alt = std::move(*node);
  }
  if (const Json* variants = member(item, "variants"); variants != nullptr && variants->is_array()) {
    auto list = decode_expr_list(variants->items());
    if (!list) return TextError{list.error()};
    f.variants = std::move(*list);
  }
  auto node = expr_member(item, "form");
  if (!node) return TextError{node.error()};
  f.form = std::move(*node);
  auto terms = expr_list_at(item, "terms");
  if (!terms) return TextError{terms.error()};
  f.terms = std::move(*terms);
  auto bounded = expr_list_at(item, "bounded_terms");
  if (!bounded) return TextError{bounded.error()};
  f.bounded_terms = std::move(*bounded);
  return f;
}

}  // namespace

TextResult<PackRelation> read_relation(const Json& entry) {
  PackRelation rel;
  const std::string key = text_member(entry, "key");

  const Json* symbols = member(entry, "symbols");
  if (symbols == nullptr || !symbols->is_object()) return TextError{"no symbols"};
  // Only symbols named in "order" are read, in that order: extra entries in "symbols" are ignored,
  // and a name missing from "symbols" fails. A repeated name yields a repeated symbol.
  for (const std::string& name : text_list_member(entry, "order")) {
    const Json* body = symbols->get(name);
    if (body == nullptr) return TextError{key + ": no symbol " + name};
    auto sym = read_symbol(*body, key, name);
    if (!sym) return TextError{sym.error()};
    rel.symbols.push_back(std::move(*sym));
  }

  const Json* forms = member(entry, "forms");
  if (forms == nullptr || !forms->is_object()) return TextError{"no forms"};
  // Each target symbol maps to its list of forms; a value that is not an array fails, and a target
  // yielded twice keeps the later list.
  for (const auto& [target, list] : forms->members()) {
    if (!list.is_array()) return TextError{"bad forms"};
    std::vector<RelationForm> read;
    for (const Json& item : list.items()) {
      auto form = read_form(item);
      if (!form) return TextError{form.error()};
      read.push_back(std::move(*form));
    }
    rel.forms.insert_or_assign(target, std::move(read));
  }

  rel.key = key;
  rel.name = text_member(entry, "name");
  rel.equation = text_member(entry, "equation");
  rel.lhs = text_member(entry, "lhs");
  rel.assumptions = text_list_member(entry, "assumptions");
  rel.requires_ = text_list_member(entry, "requires");
  rel.excludes = text_list_member(entry, "excludes");
  // A missing or non-bool member keeps whatever value PackRelation starts with.
  rel.dimensions_consistent = bool_member(entry, "dimensions_consistent", rel.dimensions_consistent);

  // Residual term lists are read after the plain members; any decode error here still discards the
  // whole relation.
  auto residual_terms = expr_list_at(entry, "residual_terms");
  if (!residual_terms) return TextError{residual_terms.error()};
  rel.residual_terms = std::move(*residual_terms);
  auto residual_bounded = expr_list_at(entry, "residual_bounded");
  if (!residual_bounded) return TextError{residual_bounded.error()};
  rel.residual_bounded = std::move(*residual_bounded);

  rel.family = text_member(entry, "family");
  rel.examples = text_list_member(entry, "examples");
  return rel;
}

}  // namespace qo
