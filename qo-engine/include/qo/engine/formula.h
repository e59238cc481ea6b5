// The formula path: answers a request for a relation of the pack by reading
// its quantities in SI, filling defaults, choosing the quantity to compute,
// solving for it and checking the value against the relation's residual and
// against cancellation.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "qo/engine/engine.h"
#include "qo/engine/pack.h"
#include "qo/engine/relation.h"

namespace qo {

// The answer for a relation: SOLVED, NEEDS_INPUT, INVALID_INPUT, AMBIGUOUS,
// OUT_OF_SCOPE or INTERNAL_ERROR, never with an empty message unless SOLVED.
Answer run_formula_capability(const Pack& pack, const PackRelation& relation, const RequestInputs& inputs,
                              const std::optional<std::string>& target);

// The symbol a request means by `text`: its name, its kind (with an optional
// "/role"), a label phrase of the pack, or its description, as long as only
// one symbol answers to it.
std::optional<std::string> resolve_quantity_name(const std::vector<RelationSymbol>& symbols, const Pack& pack,
                                                 std::string_view text);

// The first symbol named exactly `name`, or nullptr.
const RelationSymbol* find_symbol(const std::vector<RelationSymbol>& symbols, std::string_view name);

// The unit text of a kind of the pack; empty when the pack lacks the kind.
std::string kind_unit_text(const Pack& pack, std::string_view kind);

// The unknowns except the target (all of them without a target).
std::vector<std::string> other_unknowns(const std::vector<std::string>& unknowns,
                                        const std::optional<std::string>& target);

// "{name} ({desc or kind}, {unit})" for each name.
std::vector<std::string> missing_input_texts(const std::vector<std::string>& names, const PackRelation& relation,
                                             const Pack& pack);

// "{name}='... {unit}'" for every symbol but `excluded`, in symbol order.
std::vector<std::string> example_arguments(const PackRelation& relation, const Pack& pack,
                                           std::string_view excluded);

}  // namespace qo
