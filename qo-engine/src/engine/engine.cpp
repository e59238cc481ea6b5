/*
 * Runs a named capability on request inputs and turns the result, or the first failure, into an
 * Answer that carries an outcome and a message. For a procedure, run_found_procedure reads each
 * named input. Number and quantity inputs are converted to SI and recorded in a Working state, and
 * other types go through coerce_input. It then checks, in this order, for missing required inputs,
 * integer kinds and declared conditions. Only then does it compute outputs, either by evaluating
 * output formulas and checking the procedure's equations against them, or by calling the pack's
 * native procedure. compute_capability tries procedures before relations, which go to
 * run_formula_capability.
 */
#include "qo/engine/engine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <utility>

#include <unicode/uchar.h>

#include "number_text.h"
#include "qo/engine/coerce.h"
#include "qo/engine/expr.h"
#include "qo/runtime/floattext.h"
#include "qo/engine/formula.h"
#include "qo/engine/units.h"
#include "text_parts.h"
#include "qo/runtime/utf8.h"

namespace qo {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Largest relative equation residual that still counts as solved; run_formula_outputs shows how
// the residual is formed.
constexpr double kResidualTolerance = 1e-9;
constexpr const char* kDefectMessage =
    "Internal error: this is a defect in the engine, not a property of your question. Please report it with the "
    "question.";
constexpr const char* kFailedChecksMessage =
    "I computed a value but it did not pass the checks, so I am not showing it.";

using text_parts::join;
using text_parts::underscores_to_blanks;

// A JSON number's text read as a finite float.
std::optional<double> finite_number(const Json& value) {
  // Reads the number's text rather than a stored double, so a literal whose value overflows to
  // infinity gives no number.
  if (!value.is_number()) return std::nullopt;
  const std::optional<double> x = parse_decimal(value.number_text());
  if (!x || !std::isfinite(*x)) return std::nullopt;
  return x;
}

// A procedure's value that holds a number JSON cannot carry: the runtime
// writes NaN and the infinities as null, inside lists and objects as well.
bool holds_non_finite_number(const Json& value) {
  // Null anywhere, even deep in a nested array or object, counts as non-finite; strings and
  // booleans do not.
  switch (value.type()) {
    case Json::Type::Null: return true;
    case Json::Type::Number: return !finite_number(value).has_value();
    case Json::Type::Array:
      return std::any_of(value.items().begin(), value.items().end(), holds_non_finite_number);
    case Json::Type::Object:
      return std::any_of(value.members().begin(), value.members().end(),
                         [](const JsonMember& m) { return holds_non_finite_number(m.second); });
    default: return false;
  }
}

// A decimal float as the platform reads it: optional sign, the decimal
// grammar, or the words inf, infinity and nan in any letter case.
std::optional<double> read_decimal_word(std::string_view text) {
  // One leading sign is taken, and a second sign is refused below, so "--1" and "+-1" give no
  // number. The sign applies to infinity but is ignored for nan.
  std::string_view body = text;
  double sign = 1.0;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    sign = body.front() == '-' ? -1.0 : 1.0;
    body.remove_prefix(1);
  }
  std::string lower(body);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (lower == "inf" || lower == "infinity") return sign * std::numeric_limits<double>::infinity();
  if (lower == "nan") return kNaN;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) return std::nullopt;
  const std::optional<double> x = parse_decimal(body);
  if (!x) return std::nullopt;
  return sign * *x;
}

// A plain number written as text: blanks anywhere are ignored, "a/b" is a
// quotient, letters other than an exponent's e are refused.
std::optional<double> read_plain_number_text(std::string_view text) {
  // All Unicode white space is removed first, so "1 000" reads as 1000 and "3 / 4" as 0.75.
  std::string packed;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    if (!is_unicode_white_space(utf8::next(text, i))) packed.append(text.substr(start, i - start));
  }
  // Only the first '/' splits. Each side is read with read_decimal_word, and a zero denominator
  // gives no number rather than an infinity.
  const std::size_t slash = packed.find('/');
  if (slash != std::string::npos) {
    const auto num = read_decimal_word(std::string_view(packed).substr(0, slash));
    const auto den = read_decimal_word(std::string_view(packed).substr(slash + 1));
    if (!num || !den || *den == 0.0) return std::nullopt;
    return *num / *den;
  }
  // Without a slash, any ASCII letter other than e or E, and any non-ASCII alphabetic character,
  // refuses the text. So words such as inf and nan are refused here and reach read_decimal_word
  // only as parts of a quotient.
  for (std::size_t i = 0; i < packed.size();) {
    const char32_t c = utf8::next(packed, i);
    if (c < 0x80) {
      const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      if (letter && c != 'e' && c != 'E') return std::nullopt;
    } else if (u_isUAlphabetic(static_cast<UChar32>(c))) {
      return std::nullopt;
    }
  }
  // Text that was empty or all white space gives no number.
  if (packed.empty()) return std::nullopt;
  return read_decimal_word(packed);
}

// A JSON true or false reads as 1 or 0; other JSON values are not numbers here.
std::optional<double> read_plain_number(const InputValue& value) {
  switch (value.kind()) {
    case InputValue::Kind::Text: return read_plain_number_text(*value.as_text());
    case InputValue::Kind::Integer: return static_cast<double>(*value.as_integer());
    case InputValue::Kind::Float: return *value.as_float();
    case InputValue::Kind::Json: break;
  }
  const Json& json = *value.as_json();
  if (json.is_bool()) return json.as_bool() ? 1.0 : 0.0;
  return std::nullopt;
}

// Linear search by symbol; the first declaration with the name wins.
const PackInput* declared_input(const PackProcedure& proc, std::string_view name) {
  for (const PackInput& in : proc.inputs)
    if (in.symbol == name) return &in;
  return nullptr;
}

const PackOutput* declared_output(const PackProcedure& proc, std::string_view symbol) {
  for (const PackOutput& out : proc.outputs)
    if (out.symbol == symbol) return &out;
  return nullptr;
}

using SiList = std::vector<std::pair<std::string, double>>;

// Working state of one procedure request.
struct Working {
  ExprValues si_values;                   // numeric inputs in SI, by name
  std::vector<std::string> numeric_order;  // first appearance in the request
  // Every accepted input in its typed form, numbers included, as handed to a native procedure; its
  // keys also decide which required inputs are missing.
  InputMap procedure_inputs;
  // Coerced inputs whose typed value is text, reported back among the given inputs with no SI
  // value.
  std::unordered_map<std::string, std::string> text_inputs;

  // Reserves room for every request input, though non-numeric inputs never enter si_values.
  explicit Working(std::size_t inputs) {
    si_values.reserve(inputs);
    numeric_order.reserve(inputs);
    procedure_inputs.reserve(inputs);
  }

  // A repeated name keeps its first position in numeric_order but takes the later value, in both
  // si_values and procedure_inputs.
  void record_number(const std::string& name, double si) {
    const auto [it, added] = si_values.try_emplace(name, si);
    if (added)
      numeric_order.push_back(name);
    else
      it->second = si;
    procedure_inputs.insert_or_assign(name, TypedInput::number(si));
  }

  // Pairs each numeric input with its SI value in first-appearance order; at() finds every name,
  // because record_number fills numeric_order and si_values together.
  SiList si_list() const {
    SiList out;
    out.reserve(numeric_order.size());
    for (const std::string& name : numeric_order) out.emplace_back(name, si_values.at(name));
    return out;
  }
};

// Reads a number or quantity input into its SI value; an answer on failure.
std::variant<double, Answer> read_numeric_input(const Pack& pack, const PackInput& decl, const std::string& name,
                                                const InputValue& value) {
  auto not_finite = [&] {
    return answer_from_message(kInvalidInput, name + ": " + input_value_repr(value) + " is not a finite number.");
  };
  // Kind "number" skips the lookup. A kind the pack does not define is handled the same way: the
  // value is read as a plain number with no unit.
  const auto kind_it = decl.kind == "number" ? pack.kinds.end() : pack.kinds.find(decl.kind);
  if (kind_it == pack.kinds.end()) {
    const std::optional<double> x = read_plain_number(value);
    if (!x) return answer_from_message(kInvalidInput, name + "=" + input_value_repr(value) + " is not a number.");
    if (!std::isfinite(*x)) return not_finite();
    return *x;
  }
  const PackKind& kind = kind_it->second;
  // The kind's own unit is the default when the value is a bare number, so a bare 3 is read as 3
  // in that unit.
  const std::optional<SplitQuantity> split = split_quantity(value, kind.unit);
  if (!split) return cannot_read_answer(name, value, kind);
  const TextResult<Unit> unit = parse_quantity(split->unit);
  if (!unit) return cannot_read_answer(name, value, kind);
  // The unit must have exactly the kind's dimension; a readable but wrong unit gets its own
  // message naming the expected unit.
  if (!(unit->dim == kind.dim)) return wrong_unit_answer(name, kind, split->unit);
  // The offset is added only for kinds that are not differences; a number 2 in a unit with factor
  // 1000 and offset 0 gives 2000.
  const double si = split->number * unit->factor + (kind.difference ? 0.0 : unit->offset);
  // An infinite or NaN number never reaches a procedure; neither does a
  // finite one whose conversion to SI overflows.
  if (!std::isfinite(si)) return not_finite();
  return si;
}

// The value of a condition's or output's expression as a real number: NaN
// when it fails or has a noticeable imaginary part.
double real_value_of(const ExprNode& node, const ExprValues& values) {
  const TextResult<Cx> v = eval_expr(node, values);
  if (!v) return kNaN;
  // The imaginary part is tolerated up to 1e-12 times the larger of |re| and 1: re 5 with im 4e-12
  // gives 5, while im 1e-10 gives NaN.
  if (std::fabs(v->im) <= 1e-12 * std::max(std::fabs(v->re), 1.0)) return v->re;
  return kNaN;
}

bool condition_holds(const PackCondition& cond, const ExprValues& values) {
  // The condition is stored as a difference compared with zero; a NaN difference fails every
  // comparison.
  const double v = real_value_of(cond.diff, values);
  if (std::isnan(v)) return false;
  if (cond.op == ">") return v > 0;
  if (cond.op == "<") return v < 0;
  if (cond.op == ">=") return v >= 0;
  if (cond.op == "<=") return v <= 0;
  // '!=' allows an absolute slack of 1e-12, so a difference of 1e-13 counts as equal; an operator
  // outside these five never holds.
  if (cond.op == "!=") return std::fabs(v) > 1e-12;
  return false;
}

Answer answer_from_outputs(const PackProcedure& proc, std::vector<AnswerValue> values, SiList si,
                           const Working& work, double residual, const Pack& pack) {
  Answer a;
  // A NaN residual fails this test too, so it is reported with the failed-checks message.
  const bool solved = residual <= kResidualTolerance;
  a.outcome = solved ? kSolved : kInternalError;
  if (!solved) a.message = kFailedChecksMessage;
  // Values are kept only when solved. The headline value is the primary output's, left empty when
  // that output is not a finite JSON number.
  if (solved) {
    for (const AnswerValue& v : values) {
      if (v.name != proc.primary) continue;
      a.value = finite_number(v.value);
      break;
    }
    a.values = std::move(values);
  }
  // The metadata below is filled whether or not the checks passed.
  const PackOutput* primary = declared_output(proc, proc.primary);
  a.unit = primary != nullptr ? unit_of_kind(pack, primary->kind) : std::string();
  a.solved_for = proc.primary;
  a.target = proc.primary;
  a.si = std::move(si);
  a.name = proc.name;
  a.equation = proc.method;
  a.assumptions = proc.assumptions;
  a.phrase = proc.outputs.empty() ? std::string() : proc.outputs.front().meaning;
  a.given.reserve(work.numeric_order.size() + work.text_inputs.size());
  // Numeric inputs come first, in request order, with their kind's unit. Text inputs follow in the
  // hash map's iteration order, with NaN as their SI value.
  for (const std::string& name : work.numeric_order) {
    const PackInput* decl = declared_input(proc, name);
    a.given.push_back(GivenInput{name, decl != nullptr ? unit_of_kind(pack, decl->kind) : std::string(),
                                 work.si_values.at(name), std::string()});
  }
  for (const auto& [name, text] : work.text_inputs) a.given.push_back(GivenInput{name, std::string(), kNaN, text});
  return a;
}

// Outputs of a procedure that is not native, from their formulas.
Answer run_formula_outputs(const Pack& pack, const PackProcedure& proc, const SiList& si, const Working& work) {
  std::vector<AnswerValue> values;
  // Outputs are evaluated from the inputs only, but this copy also receives each output, so the
  // equations are checked against the shown values.
  ExprValues with_outputs = work.si_values;
  for (const PackOutput& out : proc.outputs) {
    // An output without a formula, or one whose value fails or is not finite, is an engine defect
    // rather than bad input.
    if (!out.expr) return answer_internal_error();
    const TextResult<Cx> v = eval_expr(*out.expr, work.si_values);
    if (!v || !std::isfinite(v->re) || !std::isfinite(v->im)) return answer_internal_error();
    const double re = v->re;
    // A noticeable imaginary part, by the same relative 1e-12 test as real_value_of, means the
    // inputs admit no real answer.
    if (std::fabs(v->im) > 1e-12 * std::max(std::fabs(re), 1.0))
      return answer_invalid_input(proc, si, out.symbol + " has no real value for these inputs");
    // A result of exactly zero or a subnormal may be an underflow. log10_magnitude estimates the
    // true size, and below 1e-307 the output is refused instead of shown as zero.
    if (re == 0.0 || std::fpclassify(re) == FP_SUBNORMAL) {
      const std::optional<double> mag = log10_magnitude(*out.expr, work.si_values);
      if (mag && std::isfinite(*mag) && *mag < -307)
        return answer_invalid_input(proc, si,
                                    "with these inputs, " + out.symbol + " comes out at about 1e" +
                                        std::to_string(static_cast<long long>(std::floor(*mag))) +
                                        ", smaller than the smallest number this program can represent (about "
                                        "1e-308): it is effectively zero");  // the builder adds the full stop
    }
    // The shortest text is stored and read back, so the equations are checked against the number
    // as shown; a negative zero is written as 0.
    const Json number = Json::number(shortest_text(re == 0.0 ? 0.0 : re));
    with_outputs[out.symbol] = finite_number(number).value_or(kNaN);
    values.push_back(AnswerValue{out.symbol, number, unit_of_kind(pack, out.kind)});
  }
  double residual = 0.0;
  // The residual is the largest relative mismatch |l - r| / max(|l| + |r|, 1) over all equations.
  // With l 100 and r 100.0000001 it is about 5e-10, within tolerance. An equation that fails to
  // evaluate makes it infinite.
  for (const PackEquation& eq : proc.equations) {
    const TextResult<Cx> l = eval_expr(eq.lhs, with_outputs);
    const TextResult<Cx> r = eval_expr(eq.rhs, with_outputs);
    if (!l || !r) {
      residual = std::numeric_limits<double>::infinity();
      continue;
    }
    const double rel = cx_abs(Cx{l->re - r->re, l->im - r->im}) / std::max(cx_abs(*l) + cx_abs(*r), 1.0);
    if (rel > residual) residual = rel;  // a NaN rel leaves it unchanged
  }
  return answer_from_outputs(proc, std::move(values), si, work, residual, pack);
}

}  // namespace

// ---- Request inputs and answers ------------------------------------------------------

InputValue json_to_input_value(const Json& value) {
  // A JSON number whose text reads as a 64-bit whole number becomes an integer. Any other number
  // becomes a float, NaN when its text gives no finite value, and later readers refuse it.
  if (value.is_string()) return InputValue::text(value.as_string());
  if (value.is_number()) {
    if (const auto whole = number_text::read_i64(value.number_text())) return InputValue::integer(*whole);
    return InputValue::floating(finite_number(value).value_or(kNaN));
  }
  return InputValue::json(value);
}

Answer answer_from_message(std::string_view outcome, std::string message) {
  Answer a;
  a.outcome = std::string(outcome);
  a.message = std::move(message);
  return a;
}

Answer clone_answer(const Answer& answer) { return answer; }

// Prefixes the procedure name and ends with a full stop, so messages passed in carry neither; the
// SI inputs read so far are kept.
Answer answer_invalid_input(const PackProcedure& procedure, const SiList& si, std::string_view message) {
  Answer a = answer_from_message(kInvalidInput, procedure.name + ": " + std::string(message) + ".");
  a.si = si;
  a.solved_for = procedure.primary;
  return a;
}

// The example pairs 3 with the kind's own unit; underscores in the kind name become blanks.
Answer cannot_read_answer(std::string_view name, const InputValue& value, const PackKind& kind) {
  return answer_from_message(kInvalidInput, "cannot read " + std::string(name) + "=" + input_value_repr(value) +
                                                ": give a number and a unit of " + underscores_to_blanks(kind.name) +
                                                " (e.g. '3 " + kind.unit + "').");
}

Answer wrong_unit_answer(std::string_view name, const PackKind& kind, std::string_view unit) {
  return answer_from_message(kInvalidInput, std::string(name) + " is a " + underscores_to_blanks(kind.name) +
                                                ": its unit must be like " + kind.unit + ", not '" + std::string(unit) +
                                                "'.");
}

Answer answer_internal_error() { return answer_from_message(kInternalError, kDefectMessage); }

// Plain numbers, and kinds the pack does not define, have no unit, given as empty text.
std::string unit_of_kind(const Pack& pack, std::string_view kind) {
  if (kind == "number") return std::string();
  const auto it = pack.kinds.find(std::string(kind));
  return it == pack.kinds.end() ? std::string() : it->second.unit;
}

// Integers and floats carry no unit and take the kind's; only text is split, and JSON values give
// nothing.
std::optional<SplitQuantity> split_quantity(const InputValue& value, std::string_view kind_unit) {
  if (const std::int64_t* i = value.as_integer()) return SplitQuantity{static_cast<double>(*i), std::string(kind_unit)};
  if (const double* f = value.as_float()) return SplitQuantity{*f, std::string(kind_unit)};
  const std::string* text = value.as_text();
  if (text == nullptr) return std::nullopt;
  const std::string_view t = *text;

  auto is_digit = [&t](std::size_t k) { return k < t.size() && t[k] >= '0' && t[k] <= '9'; };
  std::size_t i = 0;
  // Leading Unicode white space is skipped. The number then takes an optional sign, digits, and a
  // fraction only when some digit stands before or after the point, so ".5" and "5." read but "."
  // does not.
  while (i < t.size()) {
    std::size_t next = i;
    if (!is_unicode_white_space(utf8::next(t, next))) break;
    i = next;
  }
  const std::size_t start = i;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  std::size_t digits = 0;
  while (is_digit(i)) ++i, ++digits;
  if (i < t.size() && t[i] == '.' && (digits > 0 || is_digit(i + 1))) {
    ++i;
    while (is_digit(i)) ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  // An exponent is taken only when a digit follows the e and its optional sign; in "3eV" the e
  // stays with the unit.
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    if (is_digit(j)) {
      while (is_digit(j)) ++j;
      i = j;
    }
  }
  const std::optional<double> number = parse_decimal(t.substr(start, i - start));
  if (!number) return std::nullopt;
  // The trimmed rest is the unit, and with nothing after the number the kind's unit applies: "2.5
  // km" gives 2.5 and "km", while "7" gives 7 and the kind's unit.
  const std::string_view rest = trim_unicode_white_space(t.substr(i));
  return SplitQuantity{*number, rest.empty() ? std::string(kind_unit) : std::string(rest)};
}

// Keeps the native procedure's output order; an output the procedure does not declare gets an
// empty unit.
std::vector<AnswerValue> outputs_to_values(const std::vector<ProcedureOutput>& outputs,
                                           const PackProcedure& procedure, const Pack& pack) {
  std::vector<AnswerValue> values;
  values.reserve(outputs.size());
  for (const ProcedureOutput& out : outputs) {
    const PackOutput* decl = declared_output(procedure, out.name);
    values.push_back(AnswerValue{out.name, out.value, decl != nullptr ? unit_of_kind(pack, decl->kind) : std::string()});
  }
  return values;
}

// ---- The procedure path ----------------------------------------------------------------

namespace {

Answer run_found_procedure(const Pack& pack, const PackProcedure& proc, const RequestInputs& inputs) {
  Working work(inputs.size());
  // Inputs are read in request order, and the first failing one ends the request with its answer.
  for (const auto& [name, value] : inputs) {
    const PackInput* decl = declared_input(proc, name);
    // For an undeclared name, the answer lists every input the procedure takes, with its meaning.
    if (decl == nullptr) {
      std::vector<std::string> takes;
      for (const PackInput& in : proc.inputs) takes.push_back(in.symbol + " (" + in.meaning + ")");
      return answer_from_message(kInvalidInput, "'" + name + "' is not an input of " + proc.key +
                                                    ". It takes: " + join(takes, ", ") + ".");
    }
    // An empty type counts as numeric.
    if (decl->type.empty() || decl->type == "number") {
      auto read = read_numeric_input(pack, *decl, name, value);
      if (Answer* failed = std::get_if<Answer>(&read)) return std::move(*failed);
      work.record_number(name, std::get<double>(read));
      continue;
    }
    // Beyond numbers, a formula procedure accepts only choice inputs; every other type needs a
    // native procedure.
    if (decl->type != "choice" && !proc.native)
      return answer_from_message(kInvalidInput,
                                 name + ": a " + decl->type + " input is not supported by this build.");
    CoerceResult coerced = coerce_input(*decl, value);
    // A refusal carries its own message; a result with neither a message nor a value is treated as
    // a shape mismatch.
    if (coerced.message) return answer_from_message(kInvalidInput, *coerced.message + ".");
    if (!coerced.value)
      return answer_from_message(kInvalidInput,
                                 name + ": expected a " + decl->type + ", got " + input_value_repr(value) + ".");
    // Text results are also remembered for the answer's list of given inputs.
    if (const std::string* text = coerced.value->as_text()) work.text_inputs.insert_or_assign(name, *text);
    work.procedure_inputs.insert_or_assign(name, std::move(*coerced.value));
  }

  std::vector<std::string> missing_symbols;
  std::vector<std::string> missing_meanings;
  // Missing required inputs are collected all at once, so the needs-input answer names every one
  // with its meaning, followed by the procedure's example.
  for (const PackInput& in : proc.inputs) {
    if (!in.required || work.procedure_inputs.count(in.symbol) != 0) continue;
    missing_symbols.push_back(in.symbol);
    missing_meanings.push_back(in.meaning);
  }
  if (!missing_symbols.empty())
    return answer_from_message(kNeedsInput, proc.key + " needs " + join(missing_symbols, ", ") + " (" +
                                                join(missing_meanings, "; ") + "). Example: " +
                                                proc.structured_example + ".");

  SiList si = work.si_list();

  // Inputs of kind integer must hold a whole SI value; 2.5 is refused.
  for (const PackInput& in : proc.inputs) {
    if (in.kind != "integer") continue;
    const auto it = work.si_values.find(in.symbol);
    if (it == work.si_values.end()) continue;
    const double v = it->second;
    if (!std::isinf(v) && v != std::trunc(v)) return answer_invalid_input(proc, si, in.symbol + " must be a whole number");
  }

  // Every declared condition must hold on the SI values; the first that fails is named by its
  // text.
  for (const PackCondition& cond : proc.conditions)
    if (!condition_holds(cond, work.si_values))
      return answer_invalid_input(proc, si, "the condition " + cond.text + " does not hold for these inputs");

  if (!proc.native) return run_formula_outputs(pack, proc, si, work);

  // A native procedure with no callback set in the pack is an engine defect.
  if (pack.native_procedure == nullptr) return answer_internal_error();
  ProcedureOutcome outcome = pack.native_procedure(proc.key, work.procedure_inputs);
  // An empty outcome is an engine defect, while a rejection is shown as bad input with the
  // procedure's own message.
  if (std::holds_alternative<std::monostate>(outcome)) return answer_internal_error();
  if (const auto* rejection = std::get_if<ProcedureRejection>(&outcome))
    return answer_invalid_input(proc, si, rejection->message);
  ProcedureResult& result = std::get<ProcedureResult>(outcome);
  // A NaN or infinite output arrives as null; it is never shown as solved.
  for (const ProcedureOutput& out : result.outputs)
    if (holds_non_finite_number(out.value))
      return answer_invalid_input(proc, si, "the result is not a finite number for these inputs");
  // The residual reported by the native procedure faces the same tolerance as formula outputs.
  return answer_from_outputs(proc, outputs_to_values(result.outputs, proc, pack), std::move(si), work, result.residual,
                             pack);
}

}  // namespace

// Looks up procedures only, so a relation key is unknown here.
Answer run_procedure_capability(const Pack& pack, std::string_view key, const RequestInputs& inputs) {
  const PackProcedure* found = find_procedure(pack.procedures, key);
  if (found == nullptr) return answer_from_message(kInvalidInput, "unknown capability '" + std::string(key) + "'");
  return run_found_procedure(pack, *found, inputs);
}

Answer compute_capability(const Pack& pack, std::string_view key, const RequestInputs& inputs,
                          const std::optional<std::string>& target) {
  // A procedure has a fixed primary output and ignores the target.
  if (const PackProcedure* proc = find_procedure(pack.procedures, key)) return run_found_procedure(pack, *proc, inputs);
  // Relations are searched only when no procedure has the key; the size test before the comparison
  // does not change the result.
  for (const PackRelation& rel : pack.relations)
    if (rel.key.size() == key.size() && rel.key == key) return run_formula_capability(pack, rel, inputs, target);
  return answer_from_message(kInvalidInput, "unknown capability '" + std::string(key) + "'");
}

}  // namespace qo
