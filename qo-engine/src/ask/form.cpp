// Form reading of one procedure: its frame, explicit assignments, choices,
// and the inputs with their needs and notes.
#include "qo/ask/form.h"

#include <algorithm>
#include <cmath>

#include "qo/ask/stated.h"

namespace qo::ask {

InputFamily input_family(const PackInput& input) {
  const std::string& t = input.type;
  // An input with an empty type counts as Numeric.
  if (t.empty() || t == "number" || t == "integer") return InputFamily::Numeric;
  if (t == "choice") return InputFamily::Choice;
  if (t == "text") return InputFamily::Text;
  if (t == "vector" || t == "matrix" || t == "edges") return InputFamily::List;
  return InputFamily::Other;
}

std::optional<Dimension> dimensioned_kind(const Pack& pack, const std::string& kind) {
  auto it = pack.kinds.find(kind);
  // Gives a dimension only for kinds the pack knows that carry one. An unknown kind or a
  // dimensionless kind is treated as a pure number.
  if (it == pack.kinds.end() || it->second.dim.dimensionless()) return std::nullopt;
  return it->second.dim;
}

bool pure_number_unit(const std::optional<UnitReading>& unit) {
  if (!unit) return true;
  if (!unit->terms.dim.dimensionless()) return false;
  // A dimensionless unit counts as pure only when it is "%" or unscaled, with factor 1 and offset
  // 0. A scaled dimensionless unit does not count.
  return unit->unit_text == "%" || (unit->terms.factor == 1.0 && unit->terms.offset == 0.0);
}

WordSet input_word_set(const PackInput& input) {
  WordSet set = word_set(content_words(input.meaning));
  // Adds the lowered symbol's underscore pieces, so a symbol "flow_rate" adds "flow" and "rate".
  for (std::string& part : split_normalized(lower_text(input.symbol), '_')) set.insert(std::move(part));
  return set;
}

float distinctive_threshold(const QuestionIndex& index) {
  // The cut grows with the number of capabilities as log(1 + N/15). With 15 capabilities it is log
  // 2 ≈ 0.69, and with none it is 0.
  return std::log(1.0f + static_cast<float>(index.capabilities.size()) / 15.0f);
}

bool is_distinctive(const QuestionIndex& index, const std::string& word) {
  auto it = index.idf.find(word);
  return it != index.idf.end() && it->second >= distinctive_threshold(index);
}

// Reads "name = value" and "name: value" triples whose name is an input symbol, matched
// case-insensitively. The tokens it takes are marked used, so the list and number passes skip
// them.
void read_explicit_assignments(FormState& s) {
  const Tokens& t = s.tokens;
  const std::size_t n = t.size();
  if (n < 3) return;
  for (std::size_t i = 0; i + 2 < n; ++i) {
    if (t[i].kind != Word || t[i + 1].kind != Punct || (t[i + 1].text != "=" && t[i + 1].text != ":")) continue;
    const PackInput* input = nullptr;
    for (const PackInput& in : s.procedure.inputs)
      if (lower_text(in.symbol) == t[i].lower) {
        input = &in;
        break;
      }
    const Token& v = t[i + 2];
    if (!input) {
      // A symbol known to the index but not to this procedure still takes its number or list. The
      // value counts as unread, so it is never placed into another input.
      if (s.index.symbols.count(t[i].lower) && (v.kind == Number || v.kind == List)) {
        s.used[i + 2] = 1;
        s.unread += 1;
      }
      continue;
    }
    const InputFamily family = input_family(*input);
    std::optional<InputValue> value;
    if (v.kind == Word) {
      if (family != InputFamily::Choice && family != InputFamily::Text) continue;
      // A word value is taken only when it ends the clause. "mode = fast, ..." is read, while
      // "mode = fast mixing" only adds a doubt.
      const bool ends = i + 3 >= n || t[i + 3].text == "!" || t[i + 3].text == "," || t[i + 3].text == "." ||
                        t[i + 3].text == ";" || t[i + 3].text == "?" || t[i + 3].lower == "and";
      if (!ends) {
        s.doubt.push_back(input->symbol + " is written as an expression this reader does not read");
        continue;
      }
      value = InputValue::text(v.text);
    } else if (v.kind == Number) {
      if (family != InputFamily::Numeric) continue;
      if (!std::isfinite(v.value)) {
        // A number beyond the float range is never read; it stays a stated
        // value that was not placed.
        s.used[i + 2] = 1;
        s.unread += 1;
        continue;
      }
      const auto unit = join_tokens(t, n, i + 2);
      if (const auto dim = dimensioned_kind(s.pack, input->kind)) {
        if (!unit || !(unit->terms.dim == *dim)) {
          s.doubt.push_back(input->symbol + " needs a unit of its kind");
          continue;
        }
        // The unit tokens after the number are marked used, and the value keeps its text with the
        // unit, as in "5 km".
        for (std::size_t k = 1; k <= unit->unit_tokens && i + 2 + k < n; ++k) s.used[i + 2 + k] = 1;
        value = InputValue::text(v.text + " " + unit->unit_text);
      } else {
        if (!pure_number_unit(unit)) {
          s.doubt.push_back(input->symbol + " is a pure number, but a unit is written after it");
          continue;
        }
        double x = v.value;
        // "x = 12 %" gives 0.12.
        if (i + 3 < n && t[i + 3].text == "%") {
          s.used[i + 3] = 1;
          x /= 100;
        }
        value = InputValue::floating(x);
      }
    } else if (v.kind == List) {
      if (family == InputFamily::Numeric) continue;
      auto list = read_number_text(v.text);
      if (!list) continue;
      value = InputValue::json(std::move(*list));
    } else {
      continue;
    }
    // A repeated name adds a doubt, and the later value replaces the earlier one.
    if (s.has(input->symbol)) s.doubt.push_back(input->symbol + " is given twice");
    s.assigned.insert_or_assign(input->symbol, std::move(*value));
    s.used[i] = s.used[i + 1] = s.used[i + 2] = 1;
  }
}

void read_choices(FormState& s) {
  const std::vector<std::string> words = question_word_parts(s.tokens);
  for (const PackInput& input : s.procedure.inputs) {
    if (input_family(input) != InputFamily::Choice || s.has(input.symbol)) continue;
    const std::string* mentioned = nullptr;
    std::size_t count = 0;
    for (const std::string& choice : input.choices) {
      const std::vector<std::string> c = phrase_words(choice);
      // Each choice's words must appear as one contiguous run of question words. A choice counts
      // once however often it appears.
      if (c.empty() || c.size() > words.size()) continue;
      bool found = false;
      for (std::size_t a = 0; a + c.size() <= words.size() && !found; ++a)
        found = std::equal(c.begin(), c.end(), words.begin() + static_cast<std::ptrdiff_t>(a));
      if (found) {
        ++count;
        mentioned = &choice;
      }
    }
    // Exactly one mentioned choice is assigned. Several mentions only add a doubt and leave the
    // input open.
    if (count == 1) {
      s.assigned.insert_or_assign(input.symbol, InputValue::text(*mentioned));
    } else if (count > 1) {
      s.doubt.push_back("several values of " + input.symbol + " are written");
    }
  }
}

void read_inputs_and_needs(FormState& s) {
  WordSet q;
  for (const std::string& w : question_word_parts(s.tokens)) q.insert(normalize_word(w));
  for (const PackInput& input : s.procedure.inputs) {
    if (s.has(input.symbol)) continue;
    // A required input still unassigned becomes a need. An optional one adds at most one doubt,
    // and only when a distinctive, non-generic word of its meaning appears in the question.
    if (input.required) {
      s.needs.push_back(input.symbol);
      continue;
    }
    if (input.type == "choice") continue;
    for (const std::string& w : content_words(input.meaning)) {
      if (is_generic_data_word(w) || !q.count(w) || !is_distinctive(s.index, w)) continue;
      s.doubt.push_back("the question mentions '" + w + "' of the optional input " + input.symbol +
                        ", which is not read");
      break;
    }
  }
}

std::optional<Candidate> read_form(const QuestionIndex& index, const Pack& pack, const PackProcedure& procedure,
                                   const Tokens& tokens) {
  // The order matters. Explicit assignments mark tokens used before lists and numbers are placed.
  // Lists run before numbers, so numbers inside a list run are not read singly. Needs are read
  // after every assignment, and the checks run last. The shown path always returns a candidate.
  FormState s(index, pack, procedure, tokens);
  read_explicit_assignments(s);
  read_stated_lists(s);
  read_stated_numbers(s);
  read_choices(s);
  read_inputs_and_needs(s);
  reading_checks(s);
  Candidate c;
  c.key = procedure.key;
  for (const PackInput& input : procedure.inputs)
    if (auto it = s.assigned.find(input.symbol); it != s.assigned.end()) c.inputs.emplace_back(input.symbol, it->second);
  c.needs = std::move(s.needs);
  c.doubt = std::move(s.doubt);
  c.target = std::move(s.target);
  c.unread = s.unread;
  c.bonus = s.bonus;
  return c;
}

}  // namespace qo::ask
