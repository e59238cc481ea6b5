// The knowledge pack: the typed, immutable record of the JSON document that
// declares a model's kinds, capabilities and reader vocabulary, and the entry
// through which the engine runs a model's native procedures.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "qo/engine/expr.h"
#include "qo/runtime/json.h"
#include "qo/engine/relation.h"
#include "qo/runtime/typed_input.h"
#include "qo/engine/units.h"

namespace qo {

// A physical kind: the SI unit text shown for it and its dimension.
struct PackKind {
  std::string name;
  std::string unit;  // unparsed, e.g. "Pa" or "m/s^2"
  Dimension dim;
  bool difference = false;  // offset units convert without their offset
};

// A numeric bound of an input with the text shown for it in messages.
struct InputBound {
  double value = 0.0;
  std::string text;  // "3" for a whole number the pack wrote as such, else the float's repr ("3.0", "0.5")
};

struct PackInput {
  std::string symbol;
  std::string kind;  // a kind name, or "number"
  std::string meaning;
  std::string type;  // "number", "choice", "integer", "vector", "text", ...
  bool required = true;
  std::vector<std::string> choices;
  std::optional<InputBound> min;
  std::optional<InputBound> max;
  std::optional<std::uint64_t> min_length;
  std::optional<std::uint64_t> max_length;
};

struct PackOutput {
  std::string symbol;
  std::string kind;
  std::string meaning;
  std::optional<ExprNode> expr;
};

struct PackCondition {
  std::string text;
  ExprNode diff;
  std::string op;
};

struct PackEquation {
  ExprNode lhs;
  ExprNode rhs;
};

struct PackProcedure {
  std::vector<PackInput> inputs;
  std::vector<PackOutput> outputs;
  std::vector<PackCondition> conditions;
  std::vector<PackEquation> equations;
  std::string key;
  std::string name;
  std::string method;
  std::string primary;
  std::vector<std::string> assumptions;
  std::string structured_example;
  bool native = false;
  std::string topic;
  std::vector<std::string> keywords;
  std::vector<std::string> templates;
  std::vector<std::string> questions;
};

struct PackLabel {
  std::string kind;
  std::string role;
};

// ---- The native-procedure entry ---------------------------------------------

// The inputs handed to a native procedure: input name to coerced input,
// numbers already in SI units. Only declared names, only the supplied ones.
using InputMap = std::unordered_map<std::string, TypedInput>;

// One output of a procedure: the result key and its value as JSON.
struct ProcedureOutput {
  std::string name;
  Json value;
};

// Outputs in the order of the procedure's result, and the largest relative
// difference between two runs (0 when they agree; +inf or NaN on failure).
struct ProcedureResult {
  std::vector<ProcedureOutput> outputs;
  double residual = 0.0;
};

// The procedure rejected its inputs; the message is shown to the user.
struct ProcedureRejection {
  std::string message;
};

// None (std::monostate: no answer can be given), a rejection, or a result.
using ProcedureOutcome = std::variant<std::monostate, ProcedureRejection, ProcedureResult>;

// Set once by the model right after loading; nullptr means absent.
using NativeProcedureFn = ProcedureOutcome (*)(const std::string& key, const InputMap& inputs);

// ---- The pack -----------------------------------------------------------------

struct Pack {
  std::string model;
  std::string distribution;
  std::string version;
  std::unordered_map<std::string, PackKind> kinds;  // no order
  std::vector<PackRelation> relations;              // pack order
  std::vector<PackProcedure> procedures;            // pack order
  std::unordered_map<std::string, PackLabel> labels;  // no order
  Json terms;               // the reader's term lists as written (null when absent)
  std::vector<Json> forms;  // documented questions as written
  NativeProcedureFn native_procedure = nullptr;
};

// Reads a pack document. Failures, as texts: the JSON reader's description
// with " at line {} column {}", "no kinds", "bad dimension of {kind}",
// "no relations", the relation reader's texts and the expression decoder's
// texts. The native-procedure entry of the result is empty.
TextResult<Pack> load_pack(std::string_view pack_text);

// The first procedure whose key equals `key` byte for byte, or nullptr.
const PackProcedure* find_procedure(const std::vector<PackProcedure>& procedures, std::string_view key);

}  // namespace qo
