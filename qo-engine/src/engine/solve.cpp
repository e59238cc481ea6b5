/*
 * Solves one relation for a target symbol from given input values, and turns failures into
 * messages for users. solve_formula first rejects an input whose sign breaks its symbol's rule,
 * then runs every form listed for the target through solve_one_form, which adds to one shared
 * Findings: real candidates that pass the residual check with their error bounds, values rejected
 * by the target's sign, and overflow or unreliability flags. Exactly one candidate gives a
 * SolvedValue; otherwise the findings are ranked into a single SolveFailure. residual_check and
 * residual_sum_at evaluate the residual terms, the first to accept a value and the second to drive
 * Newton polishing, and check_solution words a SolveFailure using the symbol's description, unit
 * and sign rule.
 */
#include "qo/engine/solve.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

#include "qo/runtime/floattext.h"
#include "qo/runtime/pyfmt.h"
#include "qo/runtime/pymath.h"

namespace qo {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// A nonzero magnitude below this is subnormal and is reported as underflow rather than kept as a
// candidate.
constexpr double kSmallestNormal = 2.2250738585072014e-308;  // 2^-1022

bool finite(Cx z) { return std::isfinite(z.re) && std::isfinite(z.im); }

// The smaller of two bounds; a NaN gives way to the other.
double min_bound(double a, double b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return std::min(a, b);
}

// A NaN gives way to the other.
double max_of(double a, double b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return std::max(a, b);
}

bool violates_sign(std::string_view sign, double v) {
  // "positive" rejects 0 while "nonnegative" accepts it; any other sign never rejects a value.
  return (sign == "nonnegative" && v < 0) || (sign == "positive" && v <= 0);
}

const RelationSymbol* symbol_named(const std::vector<RelationSymbol>& symbols, std::string_view name) {
  for (const RelationSymbol& s : symbols)
    if (s.name == name) return &s;
  return nullptr;
}

// The form's own expression when its magnitude can be trusted, else the first
// variant whose magnitude can be.
const ExprNode* reliable_expression(const RelationForm& form, const ExprValues& values) {
  if (magnitude_reliable(form.form, values)) return &form.form;
  for (const ExprNode& v : form.variants)
    if (magnitude_reliable(v, values)) return &v;
  return nullptr;
}

// What the forms found so far, besides candidates.
struct Findings {
  // candidates and bounds run in parallel: bounds[i] is the error bound of candidates[i]. rejected
  // holds values dropped for breaking the target's sign.
  std::vector<double> candidates;
  std::vector<double> bounds;
  std::vector<double> rejected;
  bool out_of_range = false;
  bool signed_out_of_range = false;
  bool unreliable = false;
  // A base-10 exponent shared by both out-of-range kinds; whichever setter runs last decides it.
  double magnitude = 0.0;
  double sign = 0.0;

  void set_out_of_range(double m) {
    out_of_range = true;
    magnitude = m;
  }
  void set_signed_out_of_range(double s, double m) {
    signed_out_of_range = true;
    sign = s;
    magnitude = m;
  }
};

// Newton steps on the relation's residual from x0: the polished value and
// its bound (infinite when polishing was not possible).
std::pair<double, double> polish(const PackRelation& relation, const ExprValues& values, std::string_view target,
                                 double x0) {
  // F replaces the target by t and sums the residual terms: s is the sum and d its error bound.
  const auto F = [&](double t) { return residual_sum_at(relation.residual_terms, values, target, t); };
  const std::optional<ResidualSum> first = F(x0);
  if (!first) return {x0, kInf};
  double x = x0;
  double f = first->s;
  double d = first->d;
  double slope = kInf;
  // At most six Newton steps, each using a central difference with step 1e-7 times |x|; the 1e-300
  // floor still gives a step when x is 0.
  for (int round = 0; round < 6; ++round) {
    const double h = std::max(std::fabs(x), 1e-300) * 1e-7;
    const std::optional<ResidualSum> fp = F(x + h);
    const std::optional<ResidualSum> fm = F(x - h);
    if (!fp || !fm) return {x0, kInf};
    slope = (fp->s - fm->s) / (2 * h);
    // Stops once the residual is zero, lies within twice its own error bound so that it carries no
    // direction, or the slope is zero or not finite.
    if (f == 0 || 2 * d >= std::fabs(f) || slope == 0 || !std::isfinite(slope)) break;
    const double x1 = x - f / slope;
    // A step moving x by more than 0.1% is refused, so polishing only refines a value and cannot
    // jump to another root.
    if (!std::isfinite(x1) || std::fabs(x1 - x) > 1e-3 * std::max(std::fabs(x), 1e-300)) break;
    const std::optional<ResidualSum> f1 = F(x1);
    if (!f1) return {x0, kInf};
    // A step is kept only if it shrinks the residual.
    if (std::fabs(f1->s) >= std::fabs(f)) break;
    x = x1;
    f = f1->s;
    d = f1->d;
  }
  // The residual's uncertainty is turned into one on x by the slope: f = 1e-10, d = 1e-12 and
  // slope 2 give a bound of 5.05e-11.
  const double bound = std::isfinite(slope) && slope != 0 ? (d + std::fabs(f)) / std::fabs(slope) : kInf;
  return {x, bound};
}

// A form none of whose explicit expressions is finite: tell an overflow with
// a known magnitude apart from a value that cannot be trusted.
void classify_non_finite(const RelationForm& form, const ExprValues& values, std::string_view target_sign,
                         Findings& found) {
  const ExprNode* r = reliable_expression(form, values);
  // With no trusted expression, the form counts as unreliable only when it contains log1p;
  // otherwise it records nothing.
  if (r == nullptr) {
    if (contains_log1p(form.form)) found.unreliable = true;
    return;
  }
  const std::optional<double> m = log10_magnitude(*r, values);
  // Only magnitudes above 10^307 count as overflow; a smaller one leaves the form without any
  // finding.
  if (!m || *m <= 307) return;
  const std::optional<double> s = sign_estimate(*r, values);
  if (!s) {
    found.unreliable = true;
    return;
  }
  // An overflow whose estimated sign breaks the target's rule is reported as signed, so the
  // message can say the value is impossible.
  if (violates_sign(target_sign, *s))
    found.set_signed_out_of_range(*s, *m);
  else
    found.set_out_of_range(*m);
}

void solve_one_form(const PackRelation& relation, const RelationForm& form, std::string_view target,
                    std::string_view target_sign, const ExprValues& values, Findings& found) {
  // The explicit expression: the form, else its alternative, else a variant.
  const TextResult<Cx> own = eval_expr(form.form, values);
  // A form whose own expression fails to evaluate is skipped entirely, even if its alternative or
  // variants would evaluate.
  if (!own) return;
  const ExprNode* chosen = nullptr;
  Cx value;
  if (finite(*own)) {
    chosen = &form.form;
    value = *own;
  } else {
    // The alternative is tried before the variants, and the first finite value wins.
    if (form.alt) {
      const TextResult<Cx> v = eval_expr(*form.alt, values);
      if (v && finite(*v)) {
        chosen = &*form.alt;
        value = *v;
      }
    }
    for (std::size_t i = 0; chosen == nullptr && i < form.variants.size(); ++i) {
      const TextResult<Cx> v = eval_expr(form.variants[i], values);
      if (v && finite(*v)) {
        chosen = &form.variants[i];
        value = *v;
      }
    }
    if (chosen == nullptr) {
      classify_non_finite(form, values, target_sign, found);
      return;
    }
  }

  // The variant with the tightest relative bound.
  for (const ExprNode& variant : form.variants) {
    const TextResult<BoundedValue> bc = eval_formula(*chosen, values);
    const TextResult<BoundedValue> bv = eval_formula(variant, values);
    if (!bc || !bv) continue;
    const double chosen_abs = cx_abs(value);
    const double chosen_rel = chosen_abs == 0 ? kInf : bc->bound / chosen_abs;
    const double variant_abs = cx_abs(bv->value);
    if (finite(bv->value) && variant_abs > 0 && bv->bound / variant_abs < chosen_rel) {
      chosen = &variant;
      value = bv->value;
    }
  }

  // A magnitude that can be trusted.
  if (!magnitude_reliable(*chosen, values)) {
    for (const ExprNode& variant : form.variants) {
      if (!magnitude_reliable(variant, values)) continue;
      const TextResult<Cx> v = eval_expr(variant, values);
      if (!v || !finite(*v)) continue;
      chosen = &variant;
      value = *v;
      break;
    }
  }

  const double re = value.re;
  const double im = value.im;
  // A nonzero real value below the smallest normal is reported as underflow, so 1e-310 gives a
  // magnitude of -310.
  if (std::isfinite(re) && im == 0 && std::fabs(re) > 0 && std::fabs(re) < kSmallestNormal) {
    found.set_out_of_range(math_log10(std::fabs(re)));
    return;
  }
  // An exact zero from an untrusted log1p expression is checked against a trusted expression; for
  // a positive target, a magnitude below 10^-307 is a real underflow and anything else is
  // unreliable. For other signs the zero goes on to become a candidate.
  if (re == 0 && im == 0) {
    if (!magnitude_reliable(*chosen, values) && contains_log1p(*chosen)) {
      const ExprNode* r = reliable_expression(form, values);
      if (r == nullptr) {
        found.unreliable = true;
        return;
      }
      if (target_sign == "positive") {
        const std::optional<double> m = log10_magnitude(*r, values);
        if (m && *m < -307)
          found.set_out_of_range(*m);
        else
          found.unreliable = true;
        return;
      }
    }
    // Even a trusted zero means underflow for a positive target when its estimated magnitude is
    // tiny.
    if (target_sign == "positive") {
      const std::optional<double> m = log10_magnitude(*chosen, values);
      if (m && *m < -307) {
        found.set_out_of_range(*m);
        return;
      }
    }
  }
  // A value is complex when its imaginary part exceeds 1e-9 times max(|re|, 1): re = 3 with im =
  // 1e-8 is dropped.
  if (std::fabs(im) > std::max(std::fabs(re), 1.0) * 1e-9) return;  // not real

  // Turns a -0 real part into +0.
  const double x0 = re == 0 ? 0.0 : re;
  const TextResult<BoundedValue> b = eval_formula(*chosen, values);
  double x = 0.0;
  double newton_bound = kInf;
  // Polishes only a nonzero value whose formula bound is below its size or could not be computed;
  // otherwise x stays 0, since a bound at least as large as the value leaves no digit of it.
  if (x0 != 0 && !(b && b->bound >= std::fabs(x0))) std::tie(x, newton_bound) = polish(relation, values, target, x0);

  // A value breaking the target's sign is kept apart for the TargetSign message instead of being a
  // candidate.
  if (violates_sign(target_sign, x)) {
    found.rejected.push_back(x);
    return;
  }

  ExprValues with_target = values;
  with_target[std::string(target)] = x;
  const std::optional<ResidualCheck> check = residual_check(relation, with_target);
  // Accepts x when the relative residual is within four times its error estimate or at most 1e-9;
  // a failed check or NaN drops it.
  if (!check || std::isnan(check->res) || (check->res > 4 * check->err && check->res > 1e-9)) return;

  // Values within 1e-6 of each other relatively (absolutely below 1) count once, so 1.0000001 and
  // 1.0 are one candidate; the first keeps its bound.
  for (double c : found.candidates)
    if (std::fabs(x - c) <= std::max(std::fabs(c), 1.0) * 1e-6) return;

  found.candidates.push_back(x);
  // Takes the smaller of the formula and Newton bounds; a NaN gives way to the other.
  found.bounds.push_back(min_bound(b ? b->bound : kInf, newton_bound));
}

SolveFailure failure(SolveFailure::Kind kind, std::string_view symbol) {
  SolveFailure f;
  f.kind = kind;
  f.symbol = std::string(symbol);
  return f;
}

}  // namespace

// Returns the residual modulus and its error bound, both divided by the larger of the summed term
// moduli and the bounded-term moduli: terms 5 and -4.9999999 give a residual near 1e-8. Any
// non-finite term gives nothing, and a zero scale gives {0, 0}, which passes.
std::optional<ResidualCheck> residual_check(const PackRelation& relation, const ExprValues& values) {
  Cx sum;
  double moduli = 0.0;
  double bounds = 0.0;
  for (const ExprNode& term : relation.residual_terms) {
    const TextResult<BoundedValue> v = eval_formula(term, values);
    if (!v || !finite(v->value)) return std::nullopt;
    sum.re += v->value.re;
    sum.im += v->value.im;
    moduli += cx_abs(v->value);
    bounds += v->bound;
  }
  double bounded = 0.0;
  for (const ExprNode& term : relation.residual_bounded) {
    const TextResult<Cx> v = eval_expr(term, values);
    if (!v || !finite(*v)) return std::nullopt;
    bounded += cx_abs(*v);
  }
  const double scale = max_of(moduli, bounded);
  if (scale > 0) return ResidualCheck{cx_abs(sum) / scale, bounds / scale};
  return ResidualCheck{0.0, 0.0};
}

std::optional<ResidualSum> residual_sum_at(const std::vector<ExprNode>& terms, const ExprValues& values,
                                           std::string_view name, double t) {
  ExprValues trial = values;
  trial[std::string(name)] = t;
  ResidualSum out;
  for (const ExprNode& term : terms) {
    const TextResult<BoundedValue> v = eval_formula(term, trial);
    // A complex or non-finite term gives nothing, which makes polish abandon its steps and return
    // an infinite bound.
    if (!v || !std::isfinite(v->value.re) || v->value.im != 0) return std::nullopt;
    out.s += v->value.re;
    out.d += v->bound;
  }
  return out;
}

SolveResult solve_formula(const PackRelation& relation, std::string_view target, const ExprValues& values) {
  for (const RelationSymbol& sym : relation.symbols) {
    const auto it = values.find(sym.name);
    // Only inputs that are present are checked, and the first offender in symbol order is reported
    // with its value.
    if (it == values.end() || !violates_sign(sym.sign, it->second)) continue;
    SolveFailure f = failure(SolveFailure::Kind::InputSign, sym.name);
    f.value = it->second;
    return f;
  }
  const RelationSymbol* target_symbol = symbol_named(relation.symbols, target);
  // A target missing from the symbols has no sign rule.
  const std::string_view target_sign = target_symbol != nullptr ? std::string_view(target_symbol->sign) : "any";

  const auto forms = relation.forms.find(std::string(target));
  // A target without forms is reported as having no real value.
  if (forms == relation.forms.end() || forms->second.empty())
    return failure(SolveFailure::Kind::NoRealValue, target);

  Findings found;
  for (const RelationForm& form : forms->second) solve_one_form(relation, form, target, target_sign, values, found);

  if (found.candidates.size() == 1) {
    const double x = found.candidates[0];
    const double e = found.bounds[0];
    // e = 2 for x = 1.5 means no digit survives.
    if (std::isfinite(e) && e >= std::fabs(x)) {
      // No digit of the value survives: it cannot be told from zero.
      if (target_sign == "positive") {
        SolveFailure f = failure(SolveFailure::Kind::TargetSign, target);
        f.values = {0.0};
        return f;
      }
      return SolvedValue{0.0, 0.0};
    }
    return SolvedValue{x, e};
  }
  // Failures are ranked: ambiguity, then overflow or underflow, signed overflow, unreliability,
  // sign rejections and finally no real value.
  if (found.candidates.size() > 1) {
    SolveFailure f = failure(SolveFailure::Kind::Ambiguous, target);
    f.values = std::move(found.candidates);
    return f;
  }
  if (found.out_of_range) {
    SolveFailure f = failure(SolveFailure::Kind::OutOfRange, target);
    f.magnitude = found.magnitude;
    return f;
  }
  if (found.signed_out_of_range) {
    SolveFailure f = failure(SolveFailure::Kind::SignedOutOfRange, target);
    f.sign = found.sign;
    f.magnitude = found.magnitude;
    return f;
  }
  if (found.unreliable) return failure(SolveFailure::Kind::Unreliable, target);
  if (!found.rejected.empty()) {
    SolveFailure f = failure(SolveFailure::Kind::TargetSign, target);
    f.values = std::move(found.rejected);
    return f;
  }
  return failure(SolveFailure::Kind::NoRealValue, target);
}

// ---- Messages -------------------------------------------------------------------------

std::string value_with_unit(double value, std::string_view unit) {
  // Values are shown to four significant digits.
  std::string out = format_significant(4, value);
  if (!unit.empty()) {
    out += ' ';
    out += unit;
  }
  return out;
}

std::string check_solution(const std::vector<RelationSymbol>& symbols, const Pack& pack,
                           const SolveFailure& failure,
                           const std::unordered_map<std::string, std::string>& input_texts) {
  const RelationSymbol* sym = symbol_named(symbols, failure.symbol);
  // An unknown symbol gives an empty message, as do TargetSign and Ambiguous with no values.
  if (sym == nullptr) return std::string();
  std::string label = sym->desc;
  if (label.empty()) {
    label = sym->kind;
    // Without a description the kind is shown with spaces, so "mass_flow" reads "mass flow".
    std::replace(label.begin(), label.end(), '_', ' ');
  }
  std::string unit;
  // A unit of "1" marks a dimensionless kind and is not shown.
  if (const auto kind = pack.kinds.find(sym->kind); kind != pack.kinds.end() && kind->second.unit != "1")
    unit = kind->second.unit;
  const std::string unit_suffix = unit.empty() ? std::string() : " " + unit;
  const std::string sign_word = sym->sign == "positive"      ? "greater than zero"
                                : sym->sign == "nonnegative" ? "zero or more"
                                                             : "valid";
  const std::string tail = "These inputs cannot all hold at once: check each value and its unit.";
  const std::string& name = sym->name;
  const std::string quantity = label + " (" + name + ")";
  // The shown exponent is the floor of the base-10 magnitude: 310.4 gives "310" and -310.2 gives
  // "-311".
  const std::string exp = fixed_text(std::floor(failure.magnitude), 0);

  using Kind = SolveFailure::Kind;
  switch (failure.kind) {
    case Kind::InputSign: {
      const auto given = input_texts.find(name);
      // The input's own text, as the user gave it, is preferred over the reformatted value.
      const std::string shown = given != input_texts.end() ? given->second : value_with_unit(failure.value, unit);
      return quantity + " must be " + sign_word + ", but it was given as " + shown + ". Check this input.";
    }
    case Kind::TargetSign:
      if (failure.values.empty()) return std::string();
      return "with these inputs, " + quantity + " would come out as " + value_with_unit(failure.values[0], unit) +
             ", which is impossible: it must be " + sign_word + ". " + tail;
    case Kind::NoRealValue:
      return "with these inputs, no real value of " + quantity +
             " satisfies the formula (it would need, for example, the square root or logarithm of a negative "
             "number, or a division by zero). " +
             tail;
    case Kind::Ambiguous: {
      if (failure.values.empty()) return std::string();
      std::string list;
      for (std::size_t i = 0; i < failure.values.size(); ++i) {
        if (i > 0) list += ", ";
        list += value_with_unit(failure.values[i], unit);
      }
      return "these inputs allow " + std::to_string(failure.values.size()) + " values of " + quantity + ": " +
             list + ". The formula alone cannot choose between them; use a capability or a condition that tells "
                    "them apart.";
    }
    case Kind::OutOfRange:
      // A negative magnitude marks underflow and a non-negative one overflow.
      if (failure.magnitude < 0)
        return "with these inputs, " + quantity + " comes out at about 1e" + exp + unit_suffix +
               ", smaller than the smallest number this program can represent (about 1e-308): it is effectively "
               "zero.";
      return "with these inputs, " + quantity + " comes out at about 1e" + exp + unit_suffix +
             ", larger than the largest number this program can represent (about 1e308).";
    case Kind::Unreliable:
      return "with these inputs " + quantity +
             " cannot be computed reliably: nearly equal quantities cancel in the formula and no digit of the "
             "result survives in double precision. Check each value and its unit.";
    case Kind::SignedOutOfRange:
      return "with these inputs, " + quantity + " would come out at about " + (failure.sign < 0 ? "-" : "") + "1e" +
             exp + unit_suffix + ", which is impossible: it must be " + sign_word + ". " + tail;
  }
  // Reached only for a kind outside the listed cases.
  return std::string();
}

}  // namespace qo
