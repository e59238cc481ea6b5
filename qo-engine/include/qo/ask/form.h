// Reading one capability's form out of a question: stated values placed into
// inputs, the asked output, and the doubts about the reading.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "qo/ask/index.h"
#include "qo/ask/reply.h"
#include "qo/ask/stated.h"
#include "qo/ask/tokens.h"
#include "qo/ask/words.h"

namespace qo::ask {

// The reading of one procedure from all the question's tokens.
std::optional<Candidate> read_form(const QuestionIndex& index, const Pack& pack, const PackProcedure& procedure,
                                   const Tokens& tokens);

// ---- The steps of a form reading and what they share ----

enum class InputFamily { Numeric, Choice, Text, List, Other };
InputFamily input_family(const PackInput& input);

struct FormState {
  const QuestionIndex& index;
  const Pack& pack;
  const PackProcedure& procedure;
  const Tokens& tokens;
  std::vector<std::uint8_t> used;
  std::unordered_map<std::string, InputValue> assigned;
  std::vector<std::string> doubt;
  std::vector<std::string> needs;
  unsigned unread = 0;
  std::optional<std::string> target;
  float bonus = 0.0f;

  FormState(const QuestionIndex& i, const Pack& p, const PackProcedure& proc, const Tokens& t)
      : index(i), pack(p), procedure(proc), tokens(t), used(t.size(), 0) {}
  bool has(const std::string& symbol) const { return assigned.count(symbol) > 0; }
};

// The kind's dimension when the pack has the kind and it is not
// dimensionless; nothing for a dimensionless or unlisted kind.
std::optional<Dimension> dimensioned_kind(const Pack& pack, const std::string& kind);
// A unit that a pure number may carry: none, "%" (its own path) or a plain
// unit of factor 1 without offset.
bool pure_number_unit(const std::optional<UnitReading>& unit);
WordSet input_word_set(const PackInput& input);
float distinctive_threshold(const QuestionIndex& index);
bool is_distinctive(const QuestionIndex& index, const std::string& word);

void read_explicit_assignments(FormState& s);
void read_stated_lists(FormState& s);
void read_stated_numbers(FormState& s);
void read_choices(FormState& s);
void read_inputs_and_needs(FormState& s);
void reading_checks(FormState& s);

}  // namespace qo::ask
