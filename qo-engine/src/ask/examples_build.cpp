// Building a documented example from one pack form: which token states which
// input, confirmed by the form's variant questions.
#include <charconv>
#include <cmath>
#include <set>

#include "qo/ask/examples.h"
#include "qo/ask/stated.h"

namespace qo::ask {

namespace {

// One reading of a question token as the value of input `name`. element is set only when a single
// item of a list token matched, and kind records how the value is written.
struct ValueCandidate {
  std::string name;
  std::size_t token = 0;
  std::optional<std::uint64_t> element;
  ValueKind kind;
};

// An accepted candidate; a matched list item's index survives inside kind.
struct ValueEntry {
  std::string name;
  std::size_t token = 0;
  ValueKind kind;
};
using ValueMap = std::vector<ValueEntry>;  // one entry per name, in acceptance order

bool equal_numbers(double a, double b) { return numbers_close(a, b, 1e-9); }

// True for "3", "-12", "18446744073709551615": an integer within 64 bits.
bool integer_text(const std::string& text) {
  // Signed parsing takes "-12", and unsigned parsing then admits values beyond the signed range up
  // to 18446744073709551615. Both must consume the whole text, so "3.0" and "+3" are refused.
  const char* b = text.data();
  const char* e = b + text.size();
  std::int64_t s = 0;
  if (auto r = std::from_chars(b, e, s); r.ec == std::errc() && r.ptr == e) return true;
  std::uint64_t u = 0;
  auto r = std::from_chars(b, e, u);
  return r.ec == std::errc() && r.ptr == e && !text.empty() && text[0] != '-';
}

const RelationSymbol* relation_symbol(const PackRelation& relation, std::string_view name) {
  for (const RelationSymbol& s : relation.symbols)
    if (s.name == name) return &s;
  return nullptr;
}

const PackRelation* find_relation(const Pack& pack, std::string_view key) {
  for (const PackRelation& r : pack.relations)
    if (r.key == key) return &r;
  return nullptr;
}

const PackKind* find_kind(const Pack& pack, std::string_view name) {
  auto it = pack.kinds.find(std::string(name));
  return it == pack.kinds.end() ? nullptr : &it->second;
}

// The core tokens of a question text.
Tokens core_tokens(std::string_view text) {
  // Only the span trim_question_tokens keeps is returned, so token indexes here are those of the
  // trimmed question.
  Tokens all = tokenize_question(text);
  const auto [start, end] = trim_question_tokens(all);
  return Tokens(std::make_move_iterator(all.begin() + static_cast<std::ptrdiff_t>(start)),
                std::make_move_iterator(all.begin() + static_cast<std::ptrdiff_t>(end)));
}

// A number right after "^" is an exponent, so it is not read as a stated value.
bool after_caret(const Tokens& tokens, std::size_t p) { return p > 0 && tokens[p - 1].text == "^"; }

// The input's "si" number is matched against the token read in SI. When join_tokens reads a unit
// of the kind's dimension, that is factor * value plus the unit's offset, with the offset left out
// for kinds marked difference. A dimensionless kind uses the bare value, and any other case gives
// no candidate. Example: 5 with a unit of factor 1000 matches an si of 5000.
void formula_candidates(const Tokens& tokens, std::size_t p, const Pack& pack, const PackRelation& relation,
                        const std::string& name, const Json& v, std::vector<ValueCandidate>& out) {
  const Token& t = tokens[p];
  if (t.kind != Number) return;
  const RelationSymbol* sym = relation_symbol(relation, name);
  const PackKind* kind = sym ? find_kind(pack, sym->kind) : nullptr;
  const Json* si = v.is_object() ? v.get("si") : nullptr;
  const auto d = si ? json_number_value(*si) : std::nullopt;
  if (!kind || !d) return;
  const auto r = join_tokens(tokens, tokens.size(), p);
  double x = 0;
  std::string unit;
  if (r && r->terms.dim == kind->dim) {
    x = r->terms.factor * t.value + (kind->difference ? 0.0 : r->terms.offset);
    unit = r->unit_text;
  } else if (kind->dim.dimensionless()) {
    x = t.value;
  } else {
    return;
  }
  // A match of the negated value is kept with the flag set, for an si whose sign is opposite to
  // the written number.
  if (equal_numbers(x, *d)) {
    out.push_back({name, p, std::nullopt, UnitText{unit, false}});
  } else if (equal_numbers(-x, *d)) {
    out.push_back({name, p, std::nullopt, UnitText{unit, true}});
  }
}

// A number input matches the token as written (PlainNumber), as a percent when "%" follows (12 %
// for 0.12), or converted by the following unit (SiNumber). These are tried in that order and the
// first match is taken.
void procedure_candidates(const Tokens& tokens, std::size_t p, const std::string& name, const Json& v,
                          std::vector<ValueCandidate>& out) {
  const Token& t = tokens[p];
  if (t.kind == Number && v.is_number()) {
    const auto d = json_number_value(v);
    if (!d) return;
    if (equal_numbers(t.value, *d)) {
      out.push_back({name, p, std::nullopt, PlainNumber{integer_text(v.number_text())}});
    } else if (p + 1 < tokens.size() && tokens[p + 1].text == "%" && equal_numbers(t.value / 100, *d)) {
      out.push_back({name, p, std::nullopt, PercentNumber{}});
    } else if (const auto r = join_tokens(tokens, tokens.size(), p);
               r && equal_numbers(r->terms.factor * t.value + r->terms.offset, *d)) {
      out.push_back({name, p, std::nullopt, SiNumber{r->unit_text}});
    }
    return;
  }
  // A string input such as "3 km" must start with the token's number text. The rest, trimmed and
  // non-empty, must equal the unit text read after the token.
  if (t.kind == Number && v.is_string()) {
    const Tokens vt = tokenize_question(v.as_string());
    if (vt.empty() || vt[0].kind != Number || !equal_numbers(vt[0].value, t.value)) return;
    std::string trimmed = trim_white(v.as_string());
    if (trimmed.compare(0, vt[0].text.size(), vt[0].text) != 0) return;
    const std::string rest = trim_white(std::string_view(trimmed).substr(vt[0].text.size()));
    if (rest.empty()) return;
    const auto r = join_tokens(tokens, tokens.size(), p);
    if (r && r->unit_text == rest) out.push_back({name, p, std::nullopt, UnitText{rest, false}});
    return;
  }
  // A list token is compared as a whole with a string input (bracketed when it lacks brackets) or
  // an array input. A number input yields one candidate per list item equal to it.
  if (t.kind != List) return;
  const auto a = read_number_text(t.text);
  if (!a) return;
  if (v.is_string()) {
    const std::string trimmed = trim_white(v.as_string());
    const bool bracketed = !trimmed.empty() && trimmed[0] == '[';
    const auto b = read_number_text(bracketed ? trimmed : "[" + trimmed + "]");
    if (b && values_close(*a, *b)) out.push_back({name, p, std::nullopt, ListText{bracketed}});
  } else if (v.is_array()) {
    if (values_close(*a, v)) out.push_back({name, p, std::nullopt, PlainList{}});
  } else if (v.is_number()) {
    const auto d = json_number_value(v);
    if (!d) return;
    for (std::size_t i = 0; i < a->items().size(); ++i) {
      const auto x = json_number_value(a->items()[i]);
      if (x && equal_numbers(*x, *d))
        out.push_back({name, p, i, ListElement{i, integer_text(v.number_text())}});
    }
  }
}

// Refuses a candidate when another shares its token (unless both pick different list items), or
// when another reads the same input. It also refuses one whose token text appears again elsewhere
// with the same kind outside exponents, so the value's place is not single.
bool accepted(const std::vector<ValueCandidate>& cands, std::size_t c, const Tokens& tokens) {
  const ValueCandidate& me = cands[c];
  for (std::size_t o = 0; o < cands.size(); ++o) {
    if (o == c) continue;
    const ValueCandidate& other = cands[o];
    if (other.token == me.token && (!other.element || !me.element || *other.element == *me.element)) return false;
    if (other.name == me.name) return false;
  }
  const Token& t = tokens[me.token];
  for (std::size_t j = 0; j < tokens.size(); ++j) {
    if (j == me.token || after_caret(tokens, j)) continue;
    if (tokens[j].kind == t.kind && t.kind != Punct && tokens[j].lower == t.lower) return false;
  }
  return true;
}

// Indexes where the texts differ, compared over the shorter length only.
std::vector<std::size_t> diff_value_lists(const Tokens& a, const Tokens& b) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i].text != b[i].text) out.push_back(i);
  return out;
}

// Names whose values disagree or are present on one side only.
std::set<std::string> differing_input_names(const Json& check_inputs, const Json& form_inputs, AgreeMode mode) {
  std::set<std::string> out;
  for (const auto& [name, value] : check_inputs.members()) {
    const Json* f = form_inputs.get(name);
    if (!f || !values_agree(value, *f, mode)) out.insert(name);
  }
  for (const auto& [name, value] : form_inputs.members())
    if (!check_inputs.get(name)) out.insert(name);
  return out;
}

// The read value of a formula capability's symbol as {"si": value}.
std::optional<Json> formula_read_json(const Pack& pack, const PackRelation& relation, const std::string& name,
                                      const InputValue& value) {
  const RelationSymbol* sym = relation_symbol(relation, name);
  const PackKind* kind = sym ? find_kind(pack, sym->kind) : nullptr;
  if (!kind || !value.as_text()) return std::nullopt;
  const Tokens vt = tokenize_question(*value.as_text());
  if (vt.empty() || vt[0].kind != Number) return std::nullopt;
  double si = vt[0].value;
  if (const auto r = join_tokens(vt, vt.size(), 0))
    si = r->terms.factor * vt[0].value + (kind->difference ? 0.0 : r->terms.offset);
  if (!std::isfinite(si)) return std::nullopt;
  Json out = Json::object();
  out.set("si", float_json(si));
  return out;
}

// Each entry must name an input that the check changes. A one-input example placed at the entry's
// token is scored on the check question, and the value it reads must agree with the check's own
// input.
bool example_reads_back(const std::vector<const ValueEntry*>& entries, const std::set<std::string>& differing,
                        const Pack& pack, const std::string& key, const Tokens& check_tokens, const Json& check_inputs,
                        const PackRelation* relation) {
  for (const ValueEntry* e : entries) {
    if (!differing.count(e->name)) return false;
    DocumentedExample one;
    one.tokens = check_tokens;
    one.exact_positions.assign(check_tokens.size(), 0);
    one.outcome = "SOLVED";
    one.key = key;
    one.inputs.emplace_back(e->name, Position{e->kind, e->token});
    const auto read = score_example(one, check_tokens);
    if (!read || read->empty()) return false;
    const InputValue& value = read->back().second;
    std::optional<Json> got;
    if (relation) {
      got = formula_read_json(pack, *relation, e->name, value);
    } else {
      got = input_value_to_json(value);
    }
    const Json* want = check_inputs.get(e->name);
    if (!got || !want || !values_agree(*want, *got, relation ? AgreeMode::Si : AgreeMode::Plain)) return false;
  }
  return true;
}

}  // namespace

// A form without a string "q" gives none, and one whose outcome is not "SOLVED" gives only tokens
// and outcome. A solved form needs a key and an inputs object. A relation with that key makes the
// inputs formula inputs read in SI; without one they are procedure inputs compared as written.
std::optional<DocumentedExample> build_documented_example(const Json& form, const Pack& pack) {
  const Json* q = form.get("q");
  if (!q || !q->is_string()) return std::nullopt;
  DocumentedExample ex;
  ex.tokens = core_tokens(q->as_string());
  ex.exact_positions.assign(ex.tokens.size(), 0);
  if (const Json* o = form.get("outcome"); o && o->is_string()) ex.outcome = o->as_string();
  std::string key;
  if (const Json* k = form.get("key"); k && k->is_string()) key = k->as_string();
  if (ex.outcome != "SOLVED") return ex;
  const Json* inputs = form.get("inputs");
  if (key.empty() || !inputs || !inputs->is_object()) return std::nullopt;
  ex.key = key;
  const PackRelation* relation = find_relation(pack, key);
  const Tokens& tokens = ex.tokens;

  // Every Number or List token outside exponents is tried against every input, so one token may
  // yield several candidates before accepted prunes them.
  std::vector<ValueCandidate> cands;
  for (std::size_t p = 0; p < tokens.size(); ++p) {
    if (after_caret(tokens, p) || (tokens[p].kind != Number && tokens[p].kind != List)) continue;
    for (const auto& [name, v] : inputs->members()) {
      if (relation) {
        formula_candidates(tokens, p, pack, *relation, name, v, cands);
      } else {
        procedure_candidates(tokens, p, name, v, cands);
      }
    }
  }
  ValueMap values;
  for (std::size_t c = 0; c < cands.size(); ++c)
    if (accepted(cands, c, tokens)) values.push_back({cands[c].name, cands[c].token, cands[c].kind});

  // A check counts only when its question has the same token count and differs at exactly one
  // token that holds accepted entries. The number of inputs it changes must also equal the number
  // of entries there.
  if (const Json* checks = form.get("checks"); checks && checks->is_array()) {
    std::set<std::string> confirmed, failed;
    const AgreeMode mode = relation ? AgreeMode::Si : AgreeMode::Plain;
    for (const Json& check : checks->items()) {
      const Json* cq = check.get("q");
      const Json* ci = check.get("inputs");
      if (!cq || !cq->is_string() || !ci || !ci->is_object()) continue;
      const Tokens ct = core_tokens(cq->as_string());
      if (ct.size() != tokens.size()) continue;
      const auto diff = diff_value_lists(tokens, ct);
      if (diff.size() != 1) continue;
      std::vector<const ValueEntry*> entries;
      for (const ValueEntry& e : values)
        if (e.token == diff[0]) entries.push_back(&e);
      if (entries.empty()) continue;
      const auto differing = differing_input_names(*ci, *inputs, mode);
      bool ok = entries.size() == differing.size() &&
                example_reads_back(entries, differing, pack, key, ct, *ci, relation);
      for (const ValueEntry* e : entries) (ok ? confirmed : failed).insert(e->name);
    }
    // When "checks" is an array, only entries confirmed by some check and failed by none stay, so
    // an array with no usable check drops every position.
    ValueMap kept;
    for (ValueEntry& e : values)
      if (confirmed.count(e.name) && !failed.count(e.name)) kept.push_back(std::move(e));
    values = std::move(kept);
  }

  // Inputs are added in the form's order; a positioned input with a unit also marks the
  // unit_tokens after its value as exact positions.
  for (const auto& [name, v] : inputs->members()) {
    const ValueEntry* entry = nullptr;
    for (const ValueEntry& e : values)
      if (e.name == name) entry = &e;
    if (entry) {
      ex.inputs.emplace_back(name, Position{entry->kind, entry->token});
      std::string unit;
      if (const auto* u = std::get_if<UnitText>(&entry->kind)) unit = u->unit;
      if (const auto* u = std::get_if<SiNumber>(&entry->kind)) unit = u->unit;
      if (!unit.empty()) {
        if (const auto r = join_tokens(tokens, tokens.size(), entry->token))
          for (std::size_t k = 1; k <= r->unit_tokens && entry->token + k < tokens.size(); ++k)
            ex.exact_positions[entry->token + k] = 1;
      }
      continue;
    }
    // An input left without a position is stored by value; a formula input needs a numeric "si" or
    // the whole example is refused.
    if (relation) {
      const Json* si = v.is_object() ? v.get("si") : nullptr;
      if (!si || !si->is_number()) return std::nullopt;
      ex.inputs.emplace_back(name, *si);
    } else {
      ex.inputs.emplace_back(name, v);
    }
  }
  if (const Json* t = form.get("target"); t && t->is_string()) ex.target = t->as_string();
  return ex;
}

}  // namespace qo::ask
