// The truth-table figure: every assignment of 0 and 1 to the variables of an
// entered assignment or of entered boolean formulas, each row one run of the
// capability with the text input rewritten. The figure never evaluates a
// formula itself; the capability does.
#include <algorithm>
#include <cmath>

#include "qo/figures/axes.h"
#include "qo/figures/chart_kinds.h"
#include "qo/figures/readers.h"
#include "qo/figures/value_text.h"
#include "qo/ask/input_lists.h"
#include "qo/runtime/pyfmt.h"

namespace qo::figures {

namespace {

struct TextInput {
  std::string name;
  std::string text;
};

struct FormulaInput {
  std::string name;
  std::string text;
  std::vector<VariableOccurrence> occurrences;
};

// Entered inputs declared as "text" that have a text, in request order.
std::vector<TextInput> text_inputs(const FigurePlan& plan) {
  std::vector<TextInput> out;
  for (const auto& [name, value] : plan.entered) {
    const InputSpec* spec = input_spec(plan, name);
    // Inputs with no declaration in the plan, or declared with another type, are skipped, and
    // those whose value has no text form are dropped.
    if (!spec || spec->input_type != "text") continue;
    std::optional<std::string> text = input_value_text(value);
    if (text) out.push_back({name, std::move(*text)});
  }
  return out;
}

// A boolean as 1 or 0, a finite number as itself; nothing otherwise.
std::optional<double> cell_of(const Json& value) {
  if (value.is_bool()) return value.as_bool() ? 1.0 : 0.0;
  return json_finite(value);
}

// Only the first value with the name counts: if it is neither a boolean nor a finite number the
// result is empty, even if a later value of that name would read.
std::optional<double> output_value(const std::vector<AnswerValue>& values, std::string_view name) {
  for (const AnswerValue& v : values)
    if (v.name == name) return cell_of(v.value);
  return std::nullopt;
}

// The chosen output's value in a run at these inputs; nothing when refused.
std::optional<double> run_value(Sampler& sampler, const RequestInputs& inputs, std::string_view output) {
  // A refused run and a run without the output both give nothing, which callers keep as an
  // undefined cell.
  std::optional<Answer> answer = sampler.sample_answer(inputs);
  if (!answer) return std::nullopt;
  return output_value(answer_values(sampler.pack, sampler.key, *answer), output);
}

// Bits count from the most significant, so variable 0 is the high bit: for n = 3 and row 5 (101),
// variables 0 and 2 are 1. Needs i < n.
bool bit_of(std::size_t row, std::size_t n, std::size_t i) { return (row >> (n - 1 - i)) & 1; }

bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (is_upper(c)) c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The value word for `bit` in the style of the value that stood there.
std::string value_word(std::string_view entered, bool bit) {
  // Digits stay digits, any other single character takes the letter style and longer values the
  // full word: "True" with bit 0 gives "False", "T" gives "F".
  if (entered == "0" || entered == "1") return bit ? "1" : "0";
  const bool letter = entered.size() == 1;
  std::string word = letter ? (bit ? "t" : "f") : (bit ? "true" : "false");
  const bool all_upper = !entered.empty() && std::all_of(entered.begin(), entered.end(), is_upper);
  if (all_upper) {
    for (char& c : word) c = static_cast<char>(c - 'a' + 'A');
  } else if (!entered.empty() && is_upper(entered.front())) {
    word = capitalize_first(word);
  }
  return word;
}

// Prefers the output's meaning, then its name; a name not among the values is returned as given.
std::string label_of(const FigurePlan& plan, std::string_view name) {
  for (const AnswerValue& v : plan.values)
    if (v.name == name) return v.meaning.empty() ? v.name : v.meaning;
  return std::string(name);
}

std::string count_word(std::size_t n) { return count_text(n); }

// Up to four variables the table shows every column; with five or six only the last column goes
// into the Karnaugh map, so columns must not be empty.
std::string body_of(const std::vector<std::string>& variables, const std::vector<TruthColumn>& columns,
                    std::optional<std::size_t> ringed, std::string_view note) {
  if (variables.size() <= 4) return truth_table_body(variables, columns, ringed, note);
  return karnaugh_map_body(variables, columns.back().cells, ringed, note);
}

std::optional<FigureBody> assignment_path(const FigurePlan& plan, Sampler& sampler, const TextInput& input,
                                          const std::vector<AssignmentEntry>& entries) {
  // The output is the primary one if its value reads as a cell, else the first value that does;
  // with neither there is no figure.
  std::optional<std::string> chosen;
  if (output_value(plan.values, plan.primary)) {
    chosen = plan.primary;
  } else {
    for (const AnswerValue& v : plan.values) {
      if (cell_of(v.value)) {
        chosen = v.name;
        break;
      }
    }
  }
  if (!chosen) return std::nullopt;
  const std::string output = *chosen;
  const std::optional<double> base = output_value(plan.values, output);
  if (!base) return std::nullopt;

  const std::size_t n = entries.size();
  if (n < 1 || n > 6) return std::nullopt;
  const std::size_t rows = std::size_t(1) << n;
  // The entered row reuses the base value without a run, so rows - 1 runs are needed: three
  // variables give 8 rows and need 7 samples left.
  if (sampler.samples_left() + 1 < rows) return std::nullopt;

  std::vector<std::string> variables;
  std::size_t entered_row = 0;
  // The first entry is the high bit, matching bit_of; true, 1 or t in any case count as 1,
  // anything else 0. Entries a=True, b=0, c=T give row 101, that is 5.
  for (const AssignmentEntry& e : entries) {
    variables.push_back(e.name);
    const std::string v = lower_ascii(std::string_view(input.text).substr(e.value_start, e.value_end - e.value_start));
    entered_row = entered_row * 2 + ((v == "true" || v == "1" || v == "t") ? 1 : 0);
  }

  TruthColumn column{output, std::vector<TruthCell>(rows)};
  for (std::size_t r = 0; r < rows; ++r) {
    if (r == entered_row) {
      column.cells[r] = {true, *base};
      continue;
    }
    // Copies the text between values and writes each value anew; this assumes the entries are in
    // text order and do not overlap.
    std::string text;
    std::size_t at = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const AssignmentEntry& e = entries[i];
      text += std::string_view(input.text).substr(at, e.value_start - at);
      text += value_word(std::string_view(input.text).substr(e.value_start, e.value_end - e.value_start), bit_of(r, n, i));
      at = e.value_end;
    }
    text += std::string_view(input.text).substr(at);
    const std::optional<double> v = run_value(sampler, inputs_with_text(plan.entered, input.name, text), output);
    if (v) column.cells[r] = {true, *v};
  }
  std::size_t defined = 0, nonzero = 0;
  for (const TruthCell& c : column.cells) {
    defined += c.defined ? 1 : 0;
    nonzero += c.defined && c.value != 0 ? 1 : 0;
  }
  // The entered row is always defined, so at least one other run must have given a value.
  if (defined < 2) return std::nullopt;

  const bool karnaugh = n > 4;
  FigureBody fig;
  fig.body = body_of(variables, {column}, entered_row, plan.summary);
  fig.title = "Truth table: " + output + " for every value of " + shorten_label(joined(variables, ", "), 40);
  fig.caption = capitalize_first(strip_unit_suffix(label_of(plan, output)));
  fig.caption += " for each of the " + count_word(rows) + " assignments of 0 and 1 to " + joined(variables, ", ");
  if (karnaugh) fig.caption += " (cells ordered as a Karnaugh map)";
  fig.caption += ", each computed with that assignment as " + input.name +
                 " and your other inputs as entered; " + count_word(nonzero) + " of " + count_word(rows) +
                 " give a nonzero value. ";
  fig.caption += karnaugh ? "Ringed cell" : "Ringed row";
  fig.caption += ": your " + input.name + " (" + shorten_label(input.text, 40) + ") gives " + output + " = " +
                 format_significant(4, *base) + ".";
  return fig;
}

// Each occurrence becomes one or zero by its variable's bit, indexed by its place in variables,
// which must be sorted and hold every occurrence's name: with {p, q}, row 2 turns "p & !q" into "1
// & !0".
std::string substituted(const FormulaInput& f, const std::vector<std::string>& variables, std::size_t row,
                        std::string_view one, std::string_view zero) {
  const std::size_t n = variables.size();
  std::string text;
  std::size_t at = 0;
  for (const VariableOccurrence& o : f.occurrences) {
    text += std::string_view(f.text).substr(at, o.start - at);
    const auto it = std::lower_bound(variables.begin(), variables.end(), o.name);
    const std::size_t i = static_cast<std::size_t>(it - variables.begin());
    text += bit_of(row, n, i) ? one : zero;
    at = o.end;
  }
  text += std::string_view(f.text).substr(at);
  return text;
}

// The row of the first output value that reads as an assignment of the variables.
std::optional<std::size_t> ringed_row(const FigurePlan& plan, const std::vector<std::string>& variables,
                                      std::string* ringed_name) {
  const std::size_t n = variables.size();
  for (const AnswerValue& v : plan.values) {
    if (!v.value.is_object()) continue;
    const JsonObject& members = v.value.members();
    if (members.empty() || members.size() > n) continue;
    bool fits = true;
    for (const auto& member : members) {
      const bool known = std::binary_search(variables.begin(), variables.end(), member.first);
      const bool readable = member.second.is_bool() || json_finite(member.second).has_value();
      // Every member must name a known variable, which binary_search finds only because variables
      // is sorted, and hold a boolean or finite number.
      if (!known || !readable) fits = false;
    }
    if (!fits) continue;
    // Variables the object leaves out stay 0: with variables {a, b, c}, the object {a: true, c: 1}
    // gives row 101, that is 5.
    std::size_t row = 0;
    for (std::size_t i = 0; i < n; ++i) {
      for (const auto& member : members) {
        if (member.first != variables[i]) continue;
        const std::optional<double> x = cell_of(member.second);
        if (x && *x != 0) row |= std::size_t(1) << (n - 1 - i);
        break;
      }
    }
    *ringed_name = v.name;
    return row;
  }
  return std::nullopt;
}

std::optional<FigureBody> formula_path(const FigurePlan& plan, Sampler& sampler, const std::vector<TextInput>& texts) {
  // The primary is taken only when its value is boolean; otherwise the first boolean value is, and
  // with none there is no figure.
  const AnswerValue* chosen = nullptr;
  for (const AnswerValue& v : plan.values) {
    if (v.name == plan.primary) {
      if (v.value.is_bool()) chosen = &v;
      break;
    }
  }
  if (!chosen)
    for (const AnswerValue& v : plan.values)
      if (v.value.is_bool()) {
        chosen = &v;
        break;
      }
  if (!chosen) return std::nullopt;
  const std::string output = chosen->name;

  std::vector<FormulaInput> formulas;
  for (const TextInput& t : texts) {
    // At most three formulas are read, the first ones in request order that parse.
    if (formulas.size() == 3) break;
    std::optional<FormulaReading> reading = read_boolean_formula(t.text);
    if (reading) formulas.push_back({t.name, t.text, std::move(reading->occurrences)});
  }
  if (formulas.empty()) return std::nullopt;

  std::vector<std::string> variables;
  for (const FormulaInput& f : formulas)
    for (const VariableOccurrence& o : f.occurrences) variables.push_back(o.name);
  sort_strings(variables);
  dedup_strings(variables);
  const std::size_t n = variables.size();
  if (n < 1 || n > 6) return std::nullopt;
  const std::size_t rows = std::size_t(1) << n;
  // One probe run plus a full column must fit in the samples left.
  if (sampler.samples_left() < rows + 1) return std::nullopt;

  auto with_formulas = [&](RequestInputs inputs, std::string_view text) {
    for (const FormulaInput& f : formulas) inputs = inputs_with_text(inputs, f.name, text);
    return inputs;
  };
  // Every formula is first set to "1"; if that run is refused, "true" and "false" are tried, and
  // the spelling that works is used for all later runs. p is the output with every formula true.
  std::string one = "1", zero = "0";
  std::optional<double> probe = run_value(sampler, with_formulas(plan.entered, one), output);
  if (!probe) {
    one = "true";
    zero = "false";
    probe = run_value(sampler, with_formulas(plan.entered, one), output);
  }
  if (!probe) return std::nullopt;
  const double p = *probe;
  const RequestInputs base_inputs = with_formulas(plan.entered, one);

  // A formula is kept only if setting it alone to zero, the others at one, changes the output from
  // p, so only formulas the answer depends on get a column.
  std::vector<const FormulaInput*> accepted;
  for (const FormulaInput& f : formulas) {
    const std::uint64_t left = sampler.samples_left();
    // One sample is held back; the rest must cover accepted columns, this one and the answer
    // column: 8 rows with one accepted need 24.
    const std::uint64_t room = left == 0 ? 0 : left - 1;
    if (room < (accepted.size() + 2) * rows) continue;
    const std::optional<double> v = run_value(sampler, inputs_with_text(base_inputs, f.name, zero), output);
    if (v && *v != p) accepted.push_back(&f);
  }

  std::vector<TruthColumn> columns;
  for (const FormulaInput* f : accepted) {
    TruthColumn column{f->name, std::vector<TruthCell>(rows)};
    for (std::size_t r = 0; r < rows; ++r) {
      const std::optional<double> v =
          run_value(sampler, inputs_with_text(base_inputs, f->name, substituted(*f, variables, r, one, zero)), output);
      // A cell is 1 when the output matches p, else 0, so the column reads the formula's truth
      // through the answer while the other formulas stay at one.
      if (v) column.cells[r] = {true, *v == p ? 1.0 : 0.0};
    }
    columns.push_back(std::move(column));
  }
  // The answer column is left out only when exactly one formula was read and it was accepted; with
  // none accepted it is the only column.
  const bool answer_column = !(formulas.size() == 1 && accepted.size() == 1);
  if (answer_column) {
    TruthColumn column{output, std::vector<TruthCell>(rows)};
    for (std::size_t r = 0; r < rows; ++r) {
      RequestInputs inputs = clone_input_list(plan.entered);
      for (const FormulaInput& f : formulas)
        inputs = inputs_with_text(inputs, f.name, substituted(f, variables, r, one, zero));
      const std::optional<double> v = run_value(sampler, inputs, output);
      if (v) column.cells[r] = {true, *v};
    }
    columns.push_back(std::move(column));
  }
  const bool sparse = std::none_of(columns.begin(), columns.end(), [](const TruthColumn& c) {
    return std::count_if(c.cells.begin(), c.cells.end(), [](const TruthCell& x) { return x.defined; }) >= 2;
  });
  if (columns.empty() || sparse) return std::nullopt;

  std::string ringed_name;
  const std::optional<std::size_t> ringed = ringed_row(plan, variables, &ringed_name);
  const bool karnaugh = n > 4;
  std::size_t k = 0;
  // k counts true cells of the last column: the answer column when present, else the lone formula
  // column.
  for (const TruthCell& c : columns.back().cells) k += c.defined && c.value != 0 ? 1 : 0;
  std::vector<std::string> formula_names, formula_columns;
  for (const FormulaInput& f : formulas) formula_names.push_back(f.name);
  for (const TruthColumn& c : columns)
    if (c.name != output) formula_columns.push_back(c.name);

  FigureBody fig;
  fig.body = body_of(variables, columns, ringed, plan.summary);
  fig.title = "Truth table of " + shorten_label(joined(formula_names, " and "), 30) + " over " +
              shorten_label(joined(variables, ", "), 30);
  fig.caption = "Every assignment of true (1) and false (0) to " + joined(variables, ", ") + " (" + count_word(rows) +
                " " + (karnaugh ? "cells, ordered as a Karnaugh map" : "rows") + "), each computed with the variables of " +
                joined(formula_names, " and ") + " replaced by those values. ";
  if (formula_columns.size() == 1 && columns.back().name == formula_columns.front()) {
    fig.caption += "Column " + formula_columns.front() + ": the formula's value in that row; " + count_word(k) + " of " +
                   count_word(rows) + " rows make it true.";
  } else {
    // The Karnaugh map draws only the last column, so formula columns are named only for the
    // table.
    if (!karnaugh && !formula_columns.empty())
      fig.caption += "Columns " + joined(formula_columns, ", ") + ": each formula's value in that row; ";
    fig.caption += "column " + output + " (" + sentence_case_label(label_of(plan, output)) +
                   "): the answer for that row's values alone; " + count_word(k) + " of " + count_word(rows) +
                   " rows give true.";
  }
  if (ringed) {
    std::vector<std::string> parts;
    for (std::size_t i = 0; i < n; ++i) parts.push_back(variables[i] + " = " + (bit_of(*ringed, n, i) ? "1" : "0"));
    fig.caption += " Ringed: " + ringed_name + " (" + joined(parts, ", ") + ").";
  }
  return fig;
}

}  // namespace

// The first text input that reads as an assignment list decides, and its result is returned even
// when empty; only when none reads as one are all text inputs tried as formulas.
std::optional<FigureBody> truth_table_figure(const FigurePlan& plan, Sampler& sampler) {
  const std::vector<TextInput> texts = text_inputs(plan);
  if (texts.empty()) return std::nullopt;
  for (const TextInput& t : texts) {
    std::optional<std::vector<AssignmentEntry>> entries = read_assignment_list(t.text);
    if (entries) return assignment_path(plan, sampler, t, *entries);
  }
  return formula_path(plan, sampler, texts);
}

}  // namespace qo::figures
