/*
 * Answers one request against a single relation of a pack. run_formula_capability maps each input
 * name to a relation symbol, parses its text into a number and unit, converts it to SI and records
 * it. It then fills defaults, finds the unknowns and the target, and calls solve_formula. The
 * solved value is checked by the relation's residual and its relative error bound before an Answer
 * is built, and every refusal returns early as a message answer. The helpers in the anonymous
 * namespace compose those messages and answer fields from the relation's symbols and the pack's
 * kinds.
 */
#include "qo/engine/formula.h"

#include <algorithm>
#include <cmath>

#include "qo/engine/coerce.h"
#include "qo/engine/expr.h"
#include "qo/runtime/py.h"
#include "qo/runtime/pyfmt.h"
#include "qo/runtime/pymath.h"
#include "qo/engine/solve.h"
#include "qo/runtime/typed_input.h"
#include "qo/engine/units.h"
#include "text_parts.h"

namespace qo {

namespace {

using SiList = std::vector<std::pair<std::string, double>>;
using TextMap = std::unordered_map<std::string, std::string>;

using text_parts::join;
using text_parts::lowercase;
using text_parts::underscores_to_blanks;

// A unit text as written; an empty one is the plain number's unit (a bare
// number of a kind whose unit text is empty).
TextResult<Unit> read_unit(std::string_view text) {
  if (text.empty()) return Unit{};
  return parse_quantity(text);
}

// The only element of a list of candidates, or nothing.
std::optional<std::string> only(const std::vector<const RelationSymbol*>& found) {
  // Zero matches and two or more matches both give nothing, so an ambiguous name stays unresolved.
  if (found.size() != 1) return std::nullopt;
  return found.front()->name;
}

// Each symbol reads as 'name (kind, unit)', with blanks for underscores in the kind and '/role'
// added unless the role is plain. A kind the pack lacks shows an empty unit.
std::string symbol_list_text(const PackRelation& relation, const Pack& pack) {
  std::vector<std::string> parts;
  for (const RelationSymbol& s : relation.symbols) {
    const std::string role = s.role == "plain" ? std::string() : "/" + s.role;
    parts.push_back(s.name + " (" + underscores_to_blanks(s.kind) + role + ", " + kind_unit_text(pack, s.kind) +
                    ")");
  }
  return join(parts, ", ");
}

// Uses the description when present, otherwise the kind with blanks for underscores.
std::string label_of(const RelationSymbol& s) { return s.desc.empty() ? underscores_to_blanks(s.kind) : s.desc; }

// known.at throws for a missing name, so every given name must already be in known.
// run_formula_capability adds each name to both together.
SiList si_pairs(const std::vector<std::string>& given_names, const ExprValues& known) {
  SiList out;
  for (const std::string& name : given_names) out.emplace_back(name, known.at(name));
  return out;
}

// One entry per given name in order. The unit text is empty for a name the relation lacks, and the
// input text is empty when none was recorded.
std::vector<GivenInput> given_inputs(const std::vector<std::string>& given_names, const PackRelation& relation,
                                     const Pack& pack, const ExprValues& known, const TextMap& input_texts) {
  std::vector<GivenInput> out;
  for (const std::string& name : given_names) {
    const RelationSymbol* s = find_symbol(relation.symbols, name);
    const auto text = input_texts.find(name);
    out.push_back(GivenInput{name, s != nullptr ? kind_unit_text(pack, s->kind) : std::string(), known.at(name),
                             text != input_texts.end() ? text->second : std::string()});
  }
  return out;
}

std::vector<std::string> six_digit_texts(const std::vector<double>& values) {
  std::vector<std::string> out;
  for (double v : values) out.push_back(format_significant(6, v));
  return out;
}

// The text for a solve failure whose symbol is not one of the relation's.
std::string fallback_text(const PackRelation& relation, const SolveFailure& f) {
  using Kind = SolveFailure::Kind;
  // Used only when check_solution returned no text. Ambiguous lists the count and each candidate
  // at six significant digits. Any kind not named here reads as no admissible real value.
  switch (f.kind) {
    case Kind::InputSign: {
      const RelationSymbol* s = find_symbol(relation.symbols, f.symbol);
      // A symbol missing from the relation leaves the sign rule between the quotes empty.
      return f.symbol + " = " + format_significant(6, f.value) + " violates '" + (s != nullptr ? s->sign : "") + "'.";
    }
    case Kind::Ambiguous:
      return std::to_string(f.values.size()) + " admissible values for " + f.symbol + " (" +
             join(six_digit_texts(f.values), ", ") + "); the branch is not determined.";
    case Kind::Unreliable: return f.symbol + " cannot be computed reliably.";
    default: return "no admissible real value for " + f.symbol + ".";
  }
}

std::string_view outcome_of(SolveFailure::Kind kind) {
  using Kind = SolveFailure::Kind;
  // Ambiguous maps to the ambiguous outcome, OutOfRange and Unreliable to out of scope, and every
  // other kind to invalid input.
  switch (kind) {
    case Kind::Ambiguous: return kAmbiguous;
    case Kind::OutOfRange:
    case Kind::Unreliable: return kOutOfScope;
    default: return kInvalidInput;
  }
}

Answer failure_answer(std::string_view outcome, const PackRelation& relation, const Pack& pack,
                      const SolveFailure& failure, const TextMap& input_texts, const std::string& target,
                      const SiList& si) {
  // The relation-aware text from check_solution wins, and the fallback is used only when it is
  // empty. Either text is prefixed with the relation's name.
  std::string text = check_solution(relation.symbols, pack, failure, input_texts);
  if (text.empty()) text = fallback_text(relation, failure);
  Answer a = answer_from_message(outcome, relation.name + ": " + text);
  a.solved_for = target;
  a.si = si;
  return a;
}

// Fewer than about five certain digits: say how many survive.
Answer cancellation_answer(const PackRelation& relation, const Pack& pack, const RelationSymbol* target_symbol,
                           const std::string& target, double x, double rel, const SiList& si) {
  const std::string label = target_symbol != nullptr ? label_of(*target_symbol) : std::string();
  const std::string unit = target_symbol != nullptr ? kind_unit_text(pack, target_symbol->kind) : std::string();
  // An empty unit text or '1' adds no suffix.
  const std::string unit_suffix = unit.empty() || unit == "1" ? std::string() : " " + unit;
  // digits is floor(-log10 rel), clamped to the unsigned range. rel = 3e-4 gives 3.52 and so 3
  // digits, rel = 0.05 gives 1, and rel above 1 or NaN gives 0.
  const double d = std::floor(-math_log10(rel));
  const unsigned digits = !(d > 0) ? 0u : d >= 4294967295.0 ? 4294967295u : static_cast<unsigned>(d);
  const std::string advice =
      "Give the inputs with more significant digits, or check that they are not almost equal by mistake.";
  std::string message;
  // With one digit or none the value is withheld. Otherwise it is shown rounded to the surviving
  // digits.
  if (digits <= 1)
    message = relation.name + ": with these inputs " + label + " (" + target +
              ") cannot be computed reliably: nearly equal quantities cancel in the formula. " + advice;
  else
    message = relation.name + ": with these inputs only about " + std::to_string(digits) +
              " significant digits of " + label + " (" + target +
              ") are certain (nearly equal quantities cancel in the formula): " + label + " \xE2\x89\x88 " +
              format_significant(digits, x) + unit_suffix + ". " + advice;
  Answer a = answer_from_message(kOutOfScope, std::move(message));
  a.solved_for = target;
  a.si = si;
  return a;
}

}  // namespace

// Returns a pointer to the first symbol of that name, or null. The pointer stays valid only while
// the vector is unchanged.
const RelationSymbol* find_symbol(const std::vector<RelationSymbol>& symbols, std::string_view name) {
  for (const RelationSymbol& s : symbols)
    if (s.name == name) return &s;
  return nullptr;
}

std::string kind_unit_text(const Pack& pack, std::string_view kind) {
  const auto it = pack.kinds.find(std::string(kind));
  // An unknown kind gives an empty unit text.
  return it == pack.kinds.end() ? std::string() : it->second.unit;
}

std::vector<std::string> other_unknowns(const std::vector<std::string>& unknowns,
                                        const std::optional<std::string>& target) {
  std::vector<std::string> out;
  // With no target, every unknown counts as another one.
  for (const std::string& u : unknowns)
    if (!target || u != *target) out.push_back(u);
  return out;
}

std::vector<std::string> missing_input_texts(const std::vector<std::string>& names, const PackRelation& relation,
                                             const Pack& pack) {
  std::vector<std::string> out;
  for (const std::string& name : names) {
    const RelationSymbol* s = find_symbol(relation.symbols, name);
    // Unlike label_of, this keeps the kind's underscores.
    const std::string label = s == nullptr ? std::string() : !s->desc.empty() ? s->desc : s->kind;
    out.push_back(name + " (" + label + ", " + (s != nullptr ? kind_unit_text(pack, s->kind) : std::string()) + ")");
  }
  return out;
}

std::vector<std::string> example_arguments(const PackRelation& relation, const Pack& pack,
                                           std::string_view excluded) {
  std::vector<std::string> out;
  // Lists every symbol except the excluded name as name='... unit', for the example call in a
  // needs-input message.
  for (const RelationSymbol& s : relation.symbols)
    if (s.name != excluded) out.push_back(s.name + "='... " + kind_unit_text(pack, s.kind) + "'");
  return out;
}

std::optional<std::string> resolve_quantity_name(const std::vector<RelationSymbol>& symbols, const Pack& pack,
                                                 std::string_view text) {
  // Tries, in order: the exact symbol name on the untrimmed text, 'kind/role', the normalized text
  // as a kind, a pack label, and a description. t is trimmed, lowercased and has blanks for
  // underscores.
  if (const RelationSymbol* s = find_symbol(symbols, text)) return s->name;
  const std::string t = underscores_to_blanks(lowercase(trim_unicode_white_space(text)));

  // The kind/role form uses the raw text and ends the search even when nothing matches. An empty
  // role means plain, so 'length/' asks for the one plain length.
  if (const std::size_t slash = text.find('/'); slash != std::string_view::npos) {
    const std::string_view kind = text.substr(0, slash);
    std::string_view role = text.substr(slash + 1);
    if (role.empty()) role = "plain";
    std::vector<const RelationSymbol*> found;
    for (const RelationSymbol& s : symbols)
      if (s.kind == kind && s.role == role) found.push_back(&s);
    return only(found);
  }

  // Blanks go back to underscores to compare with kind names, so 'Speed of light' and
  // 'speed_of_light' both become speed_of_light. Zero or several symbols of that kind fall through
  // to the label step.
  std::string u = t;
  std::replace(u.begin(), u.end(), ' ', '_');
  std::vector<const RelationSymbol*> by_kind;
  for (const RelationSymbol& s : symbols)
    if (s.kind == u) by_kind.push_back(&s);
  if (by_kind.size() == 1) return by_kind.front()->name;

  if (const auto label = pack.labels.find(t); label != pack.labels.end()) {
    std::vector<const RelationSymbol*> same_role;
    std::vector<const RelationSymbol*> any_role;
    for (const RelationSymbol& s : symbols) {
      if (s.kind != label->second.kind) continue;
      any_role.push_back(&s);
      if (s.role == label->second.role) same_role.push_back(&s);
    }
    // Symbols with the label's role are preferred. Only when none has that role must the kind
    // alone pick exactly one.
    return same_role.empty() ? only(any_role) : only(same_role);
  }

  std::vector<const RelationSymbol*> by_desc;
  // Descriptions are lowercased but not trimmed before comparing with t.
  for (const RelationSymbol& s : symbols)
    if (!s.desc.empty() && lowercase(s.desc) == t) by_desc.push_back(&s);
  return only(by_desc);
}

Answer run_formula_capability(const Pack& pack, const PackRelation& relation, const RequestInputs& inputs,
                              const std::optional<std::string>& target_text) {
  const std::string symbol_list = symbol_list_text(relation, pack);
  ExprValues known;
  std::vector<std::string> given_names;
  TextMap input_texts;
  std::vector<std::string> assumptions = relation.assumptions;

  // Inputs are checked in order, and the first bad one ends the request with its message.
  for (const auto& [name, value] : inputs) {
    const std::optional<std::string> s = resolve_quantity_name(relation.symbols, pack, name);
    if (!s)
      return answer_from_message(kInvalidInput, "'" + name + "' is not an input of " + relation.key +
                                                    ". It takes: " + symbol_list + ".");
    // resolve_quantity_name returns only names of the relation's symbols, so this lookup finds
    // one.
    const RelationSymbol& sym = *find_symbol(relation.symbols, *s);
    PackKind kind;
    if (const auto it = pack.kinds.find(sym.kind); it != pack.kinds.end()) {
      kind = it->second;
    } else if (sym.kind == "number") {
      kind.name = "number";  // a plain number: dimensionless, no unit text
    } else {
      return answer_from_message(kInvalidInput, name + ": the kind " + sym.kind +
                                                    " of this quantity is not known to the model, so it cannot be "
                                                    "given.");
    }
    // The value text is split into a number and a unit text using the kind's unit. A unit text
    // that does not parse counts like a failed split.
    const std::optional<SplitQuantity> split = split_quantity(value, kind.unit);
    std::optional<Unit> unit;
    if (split) {
      TextResult<Unit> parsed = read_unit(split->unit);
      if (parsed) unit = *parsed;
    }
    if (!split || !unit) {
      // Only a value that cannot be split at all, for a unitless number kind, gets the 'is not a
      // number' message. Other failures go to cannot_read_answer.
      if (!split && sym.kind == "number" && kind.unit.empty())
        return answer_from_message(kInvalidInput, name + "=" + input_value_repr(value) + " is not a number.");
      return cannot_read_answer(name, value, kind);
    }
    if (!(unit->dim == kind.dim)) return wrong_unit_answer(name, kind, split->unit);
    // Offsets apply only to non-difference kinds. With factor 1 and offset 273.15, an input of 20
    // becomes 293.15, or stays 20 for a difference kind.
    const double si = split->number * unit->factor + (kind.difference ? 0.0 : unit->offset);
    // An infinite or NaN quantity would only mislead the solver.
    if (!std::isfinite(si))
      return answer_from_message(kInvalidInput, name + ": " + input_value_repr(value) + " is not a finite number.");
    // Giving the same symbol twice, even under two names, keeps the last value but lists the name
    // once.
    if (known.find(*s) == known.end()) given_names.push_back(*s);
    known[*s] = si;
    // The recorded text is the number at six significant digits plus the unit text. Trimming drops
    // the trailing blank that an empty unit leaves.
    input_texts[*s] =
        std::string(trim_unicode_white_space(format_significant(6, split->number) + " " + split->unit));
  }

  std::optional<std::string> target;
  if (target_text) {
    const std::optional<std::string> s = resolve_quantity_name(relation.symbols, pack, *target_text);
    if (!s)
      return answer_from_message(kInvalidInput, "target '" + *target_text + "' is not a quantity of " +
                                                    relation.key + ". It has: " + symbol_list + ".");
    // An explicit target must resolve to a symbol and must not also be an input.
    if (known.find(*s) != known.end())
      return answer_from_message(kInvalidInput, *s + " is given as an input and asked for as the target.");
    target = *s;
  }

  for (const RelationSymbol& sym : relation.symbols) {
    // Defaults fill only symbols that are neither given nor the target. A default whose unit text
    // does not parse is skipped, which leaves that symbol unknown.
    if (!sym.default_ || known.find(sym.name) != known.end() || (target && *target == sym.name)) continue;
    const TextResult<Unit> unit = read_unit(sym.default_->unit);
    if (!unit) continue;
    // A difference takes no offset: 37 degC of warming is 37 K, not 310.15 K.
    const auto kind = pack.kinds.find(sym.kind);
    const bool difference = kind != pack.kinds.end() && kind->second.difference;
    known[sym.name] = sym.default_->value * unit->factor + (difference ? 0.0 : unit->offset);
    given_names.push_back(sym.name);
    input_texts[sym.name] = "default: " + sym.default_->assumption.value_or(std::string());
    // Each applied default adds its assumption text, or 'default <name>' when it has none.
    assumptions.push_back(sym.default_->assumption ? *sym.default_->assumption : "default " + sym.name);
  }

  std::vector<std::string> unknowns;
  // Unknowns keep symbol order, and each name appears once.
  for (const RelationSymbol& sym : relation.symbols)
    if (known.find(sym.name) == known.end() &&
        std::find(unknowns.begin(), unknowns.end(), sym.name) == unknowns.end())
      unknowns.push_back(sym.name);

  if (!target) {
    // Without an explicit target, the sole unknown is chosen, otherwise relation.lhs if it is
    // unknown. Failing both, target stays empty and the needs-input answer follows.
    if (unknowns.size() == 1)
      target = unknowns.front();
    else if (std::find(unknowns.begin(), unknowns.end(), relation.lhs) != unknowns.end())
      target = relation.lhs;
  }

  if (unknowns.empty())
    return answer_from_message(kInvalidInput, "every quantity of " + relation.key +
                                                  " is given; leave out the one to compute (or pass target=).");

  const std::vector<std::string> others = other_unknowns(unknowns, target);
  // Solving needs exactly one unknown, the target, and the other unknowns are listed as needed
  // inputs. The example call leaves out the target, or lhs when there is none.
  if (!target || !others.empty())
    return answer_from_message(
        kNeedsInput, relation.key + " needs " + join(missing_input_texts(others, relation, pack), ", ") +
                         ". Example: solve(" + str_repr(relation.key) + ", " +
                         join(example_arguments(relation, pack, target ? *target : relation.lhs), ", ") + ").");

  // SI inputs are gathered before solving so that failure answers carry them too.
  const SiList si = si_pairs(given_names, known);
  const SolveResult solved = solve_formula(relation, *target, known);
  if (const SolveFailure* failure = std::get_if<SolveFailure>(&solved))
    return failure_answer(outcome_of(failure->kind), relation, pack, *failure, input_texts, *target, si);

  const double x = std::get<SolvedValue>(solved).value;
  const double e = std::get<SolvedValue>(solved).bound;
  ExprValues with_target = known;
  with_target[*target] = x;
  // The relation is re-evaluated with the solution put in. Getting no residual at all is reported
  // as no real value, with the invalid-input outcome.
  const std::optional<ResidualCheck> check = residual_check(relation, with_target);
  if (!check) {
    SolveFailure none;
    none.kind = SolveFailure::Kind::NoRealValue;
    none.symbol = *target;
    return failure_answer(kInvalidInput, relation, pack, none, input_texts, *target, si);
  }
  // The residual passes when it is within four times its own error estimate or at most 1e-9.
  const bool residual_ok = check->res <= 4 * check->err || check->res <= 1e-9;
  // rel is the bound relative to |x|, and an exact zero gives 0 instead of a division. x = 2 with
  // bound 1e-4 gives 5e-5, which is above 1e-5, so the cancellation answer follows.
  const double rel = x == 0 ? 0.0 : e / std::fabs(x);
  const RelationSymbol* target_symbol = find_symbol(relation.symbols, *target);
  if (residual_ok && rel > 1e-5 && relation.dimensions_consistent)
    return cancellation_answer(relation, pack, target_symbol, *target, x, rel, si);

  if (!relation.requires_.empty()) {
    std::vector<std::string> situations;
    // Required situations are added as one assumption, with blanks for underscores.
    for (const std::string& r : relation.requires_) situations.push_back(underscores_to_blanks(r));
    assumptions.push_back("the situation is: " + join(situations, ", "));
  }

  Answer a;
  // Only a passing residual, consistent dimensions and a finite x give the solved outcome.
  // Otherwise the outcome is internal error with its message and no value set, while the other
  // fields are still filled.
  const bool solved_ok = residual_ok && relation.dimensions_consistent && std::isfinite(x);
  a.outcome = std::string(solved_ok ? kSolved : kInternalError);
  if (solved_ok)
    a.value = x;
  else
    a.message = answer_internal_error().message;
  a.si = si;
  a.phrase = target_symbol != nullptr ? label_of(*target_symbol) : std::string();
  a.assumptions = std::move(assumptions);
  a.name = relation.name;
  a.equation = relation.equation;
  a.given = given_inputs(given_names, relation, pack, known, input_texts);
  a.unit = target_symbol != nullptr ? kind_unit_text(pack, target_symbol->kind) : std::string();
  a.solved_for = *target;
  a.target = *target;
  return a;
}

}  // namespace qo
