// The self-test's report: table, listed failures, question and formula lines,
// summary and verdict.
#include <algorithm>
#include <string>

#include "desktop/launch.h"
#include "desktop/selftest.h"
#include "qo/runtime/floattext.h"

namespace desktop {

namespace {

// At most this many entries of each kind are listed; crashes and unchecked models are listed in
// full.
constexpr std::size_t kListedNotAnswered = 40;
constexpr std::size_t kListedNotDrawn = 40;
constexpr std::size_t kListedFormulaFailures = 20;

// Pads with spaces up to width; longer text is kept whole and pushes the next column to the right.
std::string left(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string right(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

// 100 × part ÷ whole (÷ 1 when there is no whole), with `digits` decimals.
std::string percent(std::uint64_t part, std::uint64_t whole, int digits) {
  // An empty whole divides by 1, so nothing is divided by zero. Example: 7 of 8 with one digit
  // gives 87.5.
  const double base = whole == 0 ? 1.0 : static_cast<double>(whole);
  return qo::fixed_text(100.0 * static_cast<double>(part) / base, digits);
}

void table_line(std::string& out, const std::string& model, const std::string& caps, const std::string& solved,
                const std::string& figures, const std::string& explained, const std::string& ms) {
  // Column widths are 26, 5, 7, 8, 8 and 9, with one space between columns; the model column is
  // left-aligned and the rest right-aligned.
  out += left(model, 26) + " " + right(caps, 5) + " " + right(solved, 7) + " " + right(figures, 8) + " " +
         right(explained, 8) + " " + right(ms, 9) + "\n";
}

void list_lines(std::string& out, const std::vector<std::string>& entries, std::string_view prefix,
                std::size_t limit) {
  // Writes at most limit entries, each on its own line after prefix.
  for (std::size_t i = 0; i < entries.size() && i < limit; ++i) out.append(prefix).append(entries[i]).append("\n");
}

}  // namespace

std::string selftest_header(const SelftestResults& results) {
  // Printed before the run starts, so it carries only the title, version and model count.
  return results.title + " " + std::string(kAppVersion) + " self-test: " + std::to_string(results.model_ids.size()) +
         " models\n";
}

SelftestReport selftest_report(const SelftestResults& results) {
  std::string out;
  table_line(out, "model", "caps", "solved", "figures", "explain", "ms");
  std::uint64_t capabilities = 0, solved = 0, figures = 0, with_figures = 0, explained = 0;
  std::vector<std::string> not_answered, crashed, not_drawn, unchecked;
  const SelftestModelRow* slowest = nullptr;
  for (const SelftestModelRow& row : results.rows) {
    // A row whose model_index is out of range shows a blank model name.
    const std::string id =
        row.model_index < results.model_ids.size() ? results.model_ids[row.model_index] : std::string();
    table_line(out, id, std::to_string(row.capabilities), std::to_string(row.solved), std::to_string(row.figures),
               std::to_string(row.explained), qo::fixed_text(row.ms, 0));
    capabilities += row.capabilities;
    solved += row.solved;
    figures += row.figures;
    with_figures += row.with_figures;
    explained += row.explained;
    not_answered.insert(not_answered.end(), row.not_answered.begin(), row.not_answered.end());
    crashed.insert(crashed.end(), row.crashed.begin(), row.crashed.end());
    not_drawn.insert(not_drawn.end(), row.figures_not_drawn.begin(), row.figures_not_drawn.end());
    if (row.unchecked) unchecked.push_back(*row.unchecked);
    // Keeps the row with the greatest slowest_ms; the strict comparison keeps the first of equal
    // rows. The pointer stays valid because results.rows is not changed here.
    if (slowest == nullptr || row.slowest_ms > slowest->slowest_ms) slowest = &row;
  }
  list_lines(out, not_answered, "  not answered: ", kListedNotAnswered);
  list_lines(out, crashed, "  crashed: ", crashed.size());
  list_lines(out, not_drawn, "  figure not drawn: ", kListedNotDrawn);
  // A registered model the run could not check: nothing of it was tested.
  list_lines(out, unchecked, "  not checked: ", unchecked.size());

  const AskCounts& ask = results.ask;
  // Percentages are of the non-blank example questions, and own_in_top6 includes those read as
  // own.
  out += "ASK example_questions=" + std::to_string(ask.example_questions) +
         " read_as_own_capability=" + std::to_string(ask.read_as_own) + " (" +
         percent(ask.read_as_own, ask.example_questions, 1) + "%) own_in_top6=" + std::to_string(ask.own_in_top6) +
         " (" + percent(ask.own_in_top6, ask.example_questions, 1) + "%)\n";

  const MathCounts& math = results.math;
  list_lines(out, math.failures, "  formula not typeset: ", kListedFormulaFailures);
  // shown_as_text is the number of formulas not typeset; the min keeps the unsigned subtraction
  // from wrapping when typeset exceeds formulas.
  out += "MATH formulas=" + std::to_string(math.formulas) + " typeset=" + std::to_string(math.typeset) + " (" +
         percent(math.typeset, math.formulas, 2) + "%) shown_as_text=" +
         std::to_string(math.formulas - std::min(math.typeset, math.formulas)) +
         " conditions=" + std::to_string(math.conditions) +
         " conditions_with_typeset_math=" + std::to_string(math.conditions_typeset) +
         " failed=" + std::to_string(math.failures.size()) + "\n";

  // A run that attempted nothing has checked nothing.
  const bool pass = capabilities > 0 && solved == capabilities && crashed.empty() && not_drawn.empty() && math.failures.empty() &&
                    unchecked.empty() && results.rows.size() == results.model_ids.size();
  // PASS needs every capability solved, which also rules out crashed and unanswered ones. It also
  // needs every figure drawn, every formula typeset and one row per registered model. The question
  // counts are reported but do not affect the verdict.
  out += "SUMMARY models=" + std::to_string(results.model_ids.size()) +
         " capabilities=" + std::to_string(capabilities) + " solved=" + std::to_string(solved) +
         " not_answered=" + std::to_string(not_answered.size()) +
         " crashed=" + std::to_string(crashed.size()) + " figures=" + std::to_string(figures) +
         " (capabilities with figures " + std::to_string(with_figures) + ") figures_not_drawn=" +
         std::to_string(not_drawn.size()) + " explained=" + std::to_string(explained) +
         " slowest=" + qo::fixed_text(slowest != nullptr ? slowest->slowest_ms : 0.0, 0) + "ms (" +
         (slowest != nullptr ? slowest->slowest : std::string()) + ") total=" + qo::fixed_text(results.seconds, 1) +
         "s threads=" + std::to_string(results.threads) + " => " + (pass ? "PASS" : "FAIL") + "\n";
  return SelftestReport{std::move(out), pass};
}

}  // namespace desktop
