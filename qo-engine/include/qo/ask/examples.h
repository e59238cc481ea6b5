// Documented questions of the pack as templates: how each is built from a
// pack form, and how a question is laid over it to read its values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "qo/ask/tokens.h"
#include "qo/engine/engine.h"
#include "qo/runtime/json.h"

namespace qo::ask {

// How the question's token at a value position is read.
struct PlainNumber { bool integer = false; };
struct PercentNumber {};
struct UnitText { std::string unit; bool negated = false; };
struct SiNumber { std::string unit; };
struct ListElement { std::uint64_t index = 0; bool integer = false; };
struct PlainList {};
struct ListText { bool bracketed = false; };
using ValueKind = std::variant<PlainNumber, PercentNumber, UnitText, SiNumber, ListElement, PlainList, ListText>;

struct Position {
  ValueKind kind;
  std::uint64_t token = 0;
};
// A documented value, or the token position that states it.
using ExampleSlot = std::variant<Json, Position>;

struct DocumentedExample {
  Tokens tokens;
  std::vector<std::uint8_t> exact_positions;  // 1 on unit tokens that must be written exactly
  std::string outcome;
  std::string key;  // empty unless SOLVED
  std::vector<std::pair<std::string, ExampleSlot>> inputs;
  std::optional<std::string> target;
};

using ReadInputs = std::vector<std::pair<std::string, InputValue>>;

// The example of one pack form, or nothing for a form that cannot be used.
std::optional<DocumentedExample> build_documented_example(const Json& form, const Pack& pack);

// The question's core tokens laid over the example: the read inputs, or
// nothing when the question does not match.
std::optional<ReadInputs> score_example(const DocumentedExample& example, const Tokens& tokens);

bool is_symbol_like(const Token& token);
Json input_value_to_json(const InputValue& value);
bool json_equal(const Json& a, const Json& b);
enum class AgreeMode { Plain, Si };
bool values_agree(const Json& a, const Json& b, AgreeMode mode);
bool token_lists_agree(const Tokens& a, const Tokens& b);

}  // namespace qo::ask
