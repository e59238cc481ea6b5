// Formula capabilities of the knowledge pack: a named equation between
// quantities, stored with its symbols and with the equation already solved
// for each quantity that may be asked for.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "qo/engine/expr.h"
#include "qo/runtime/json.h"
#include "qo/engine/units.h"

namespace qo {

// The value a quantity takes when the request leaves it out.
struct SymbolDefault {
  double value = 0.0;  // always finite
  std::string unit;
  std::optional<std::string> assumption;  // recorded when the default is used
  std::vector<std::string> unless;
};

// One quantity of a relation.
struct RelationSymbol {
  std::string name;
  std::string kind;           // a kind name of the pack, or "number"
  std::string role = "plain";
  std::string sign = "any";   // "positive", "nonnegative", or anything else for any value
  std::string desc;
  std::optional<SymbolDefault> default_;
};

// One solved form of the relation for a target: the explicit expression, an
// alternative for when it is not finite, and equivalent variants.
struct RelationForm {
  ExprNode form;
  std::optional<ExprNode> alt;
  std::vector<ExprNode> variants;
  std::vector<ExprNode> terms;
  std::vector<ExprNode> bounded_terms;
};

struct PackRelation {
  std::vector<RelationSymbol> symbols;  // in "order" sequence
  std::unordered_map<std::string, std::vector<RelationForm>> forms;  // by target; no order
  std::string key;
  std::string name;
  std::string equation;
  std::string lhs;
  std::vector<std::string> assumptions;
  std::vector<std::string> requires_;  // situations the relation presumes
  std::vector<std::string> excludes;
  bool dimensions_consistent = false;
  std::vector<ExprNode> residual_terms;
  std::vector<ExprNode> residual_bounded;
  std::string family;
  std::vector<std::string> examples;
};

// Reads one entry of the pack's "relations" array. Failures: "no symbols",
// "{key}: no symbol {name}" (a name of "order" missing from "symbols"),
// "{key}: bad default", "cannot parse float from empty string",
// "invalid float literal", "{key}: the default of {name} is not a finite
// number", "no forms", "bad forms", "expected a list", and the expression
// decoder's texts.
TextResult<PackRelation> read_relation(const Json& entry);

}  // namespace qo
