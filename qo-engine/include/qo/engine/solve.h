// Solving a relation for one of its quantities from its solved forms, and the
// sentences that explain why a solve failed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "qo/engine/expr.h"
#include "qo/engine/pack.h"
#include "qo/engine/relation.h"

namespace qo {

// Why no single value could be given; `symbol` names the quantity concerned.
struct SolveFailure {
  enum class Kind {
    InputSign,         // a given or defaulted quantity violates its own sign (value)
    TargetSign,        // every value found violates the target's sign (values)
    NoRealValue,       // no form gives a finite real value that passes the checks
    Ambiguous,         // more than one distinct value passes (values)
    OutOfRange,        // beyond the float range (magnitude, a decimal exponent)
    Unreliable,        // no digit of the value can be trusted
    SignedOutOfRange,  // beyond the float range with a forbidden sign (sign, magnitude)
  };
  Kind kind = Kind::NoRealValue;
  std::string symbol;
  double value = 0.0;
  std::vector<double> values;
  double magnitude = 0.0;
  double sign = 0.0;
};

// A solved value and its error bound (possibly infinite).
struct SolvedValue {
  double value = 0.0;
  double bound = 0.0;
};

using SolveResult = std::variant<SolvedValue, SolveFailure>;

// The target's value from SI values of the other quantities (the target
// itself not among them).
SolveResult solve_formula(const PackRelation& relation, std::string_view target, const ExprValues& values);

// The relative residual of the relation and its relative error bound, with
// every quantity (the target included) in `values`. Nothing when a residual
// term fails to evaluate or is not finite.
struct ResidualCheck {
  double res = 0.0;
  double err = 0.0;
};
std::optional<ResidualCheck> residual_check(const PackRelation& relation, const ExprValues& values);

// The sum of the terms' real values and of their error bounds with `name`
// bound to `t`. Nothing when a term fails, is not finite or is not real.
struct ResidualSum {
  double s = 0.0;
  double d = 0.0;
};
std::optional<ResidualSum> residual_sum_at(const std::vector<ExprNode>& terms, const ExprValues& values,
                                           std::string_view name, double t);

// The sentence for a solve failure; empty when the failure's symbol is not
// among `symbols` or a failure that carries values carries none.
// `input_texts` holds the text shown for each given or defaulted quantity.
std::string check_solution(const std::vector<RelationSymbol>& symbols, const Pack& pack,
                           const SolveFailure& failure,
                           const std::unordered_map<std::string, std::string>& input_texts);

// The value with 4 significant digits, then a blank and the unit when there is one.
std::string value_with_unit(double value, std::string_view unit);

}  // namespace qo
