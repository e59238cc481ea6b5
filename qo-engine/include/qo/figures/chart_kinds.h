// The chart kinds for answers that are not plain numbers over numeric inputs:
// list outputs, tables of numbers, truth tables of logic inputs, genotypes,
// graphs, points and vectors, complex roots and texts of letters.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qo/figures/plan.h"
#include "qo/figures/axes.h"
#include "qo/figures/sampler.h"
#include "qo/figures/svg.h"
#include "qo/runtime/json.h"

namespace qo::figures {

using NumberRows = std::vector<std::vector<double>>;

// ---- heat map ----------------------------------------------------------------

// A JSON list of 1 to 40 rows of 1 to 40 finite numbers, all rows equally long.
std::optional<NumberRows> json_matrix(const Json& value);
// The cells of a table of numbers coloured by sign and size, with row labels
// to the left, column labels below and the corner note.
std::string heat_map_body(const NumberRows& rows, const std::vector<std::string>& row_labels,
                          const std::vector<std::string>& column_labels, std::string_view note);

// ---- entries chart -------------------------------------------------------------

// An output holding 2 to 400 finite numbers.
struct NumericList {
  const AnswerValue* value = nullptr;
  std::vector<double> numbers;
};

// The numeric lists among the values, in answer order.
std::vector<NumericList> numeric_lists(const std::vector<AnswerValue>& values);
// The lists related to `reference` (same length, unit, wholeness and a
// kindred name), at most three, in answer order.
std::vector<const NumericList*> related_lists(const std::vector<NumericList>& lists, const NumericList& reference);
// The list outputs of the answer: one list against an ascending one, or the
// entries of the first list (bars up to 40 entries, a line beyond).
std::optional<FigureBody> entries_figure(const FigurePlan& plan);

// ---- truth table and Karnaugh map ----------------------------------------------

struct TruthCell {
  bool defined = false;
  double value = 0;
};

struct TruthColumn {
  std::string name;
  std::vector<TruthCell> cells;  // one per row, 2^n
};

// The table of every assignment of 0 and 1 to the variables (1 to 4), with
// one column per value column; `ringed` rows are outlined.
std::string truth_table_body(const std::vector<std::string>& variables, const std::vector<TruthColumn>& columns,
                             std::optional<std::size_t> ringed, std::string_view note);
// The same values as a Karnaugh map of 5 or 6 variables, one column of cells.
std::string karnaugh_map_body(const std::vector<std::string>& variables, const std::vector<TruthCell>& cells,
                              std::optional<std::size_t> ringed, std::string_view note);
// The truth table of a capability that takes an assignment or boolean
// formulas as text inputs; every row is one run of the capability.
std::optional<FigureBody> truth_table_figure(const FigurePlan& plan, Sampler& sampler);

// ---- genotype charts -------------------------------------------------------------

// One gene as written: two forms of the same ASCII letter ("Aa", "aA", "AA").
struct AllelePair {
  char first = 0;
  char second = 0;
};

struct GenotypeInput {
  std::string name;
  std::string text;  // trimmed
  std::vector<AllelePair> genes;
};

// Entered text inputs that read as genotypes (1 to 8 genes), in request order.
std::vector<GenotypeInput> genotype_inputs(const FigurePlan& plan);
// The lower-case letter of each gene: "AaBb" gives "ab".
std::string gene_letters(const GenotypeInput& g);
// The three genotypes of a gene: homozygous upper, heterozygous, homozygous lower.
std::vector<std::string> gene_genotypes(const AllelePair& gene);
// The genotype text with gene `index` replaced by `text`.
std::string replace_gene(const GenotypeInput& g, std::size_t index, std::string_view text);
// Bars over each genotype of each gene of the last genotype input, and a grid
// over the first genes of the first two; each only when it can be drawn.
std::vector<FigureBody> genotype_figure(Sampler& sampler, const FigurePlan& plan);

// ---- charts in the plane ------------------------------------------------------------

// An x and a y scale of one unit length across and up, holding the points
// (NaN coordinates ignored) with a margin; at least 1e-300 wide.
std::pair<AxisScale, AxisScale> equal_scale_ranges(const std::vector<std::pair<double, double>>& points);

struct GraphEdge {
  std::string from;
  std::string to;
  std::optional<double> weight;
};

// Pieces of a text between ",", ";" and " ", trimmed, empty ones skipped.
std::vector<std::string> split_node_list(std::string_view text);
// The network of an edges input or of the answer's edge lists.
std::optional<FigureBody> graph_figure(const FigurePlan& plan);
// Points of a two-column matrix input, or named vectors from the origin.
std::optional<FigureBody> plane_figure(const FigurePlan& plan);
// The complex outputs in the complex plane, with their paths as the first
// axis varies (sampled).
std::optional<FigureBody> complex_roots_figure(Sampler& sampler, const FigurePlan& plan, const std::vector<Axis>& axes);

// ---- letter-shift and prefix charts ----------------------------------------------

// A text input of 3 to 400 characters, each a letter or a space.
struct LetterTextInput {
  std::string name;
  std::string text;
};

// The first two qualifying text inputs, in entered order.
std::vector<LetterTextInput> letter_text_inputs(const FigurePlan& plan);
// At most k prefix lengths of a text of n characters, from 1 to n, evenly spread.
std::vector<std::size_t> prefix_lengths(std::size_t n, std::size_t k);
// How far each letter of a text input moved along the alphabet in a text output.
std::optional<FigureBody> letter_shift_chart(const FigurePlan& plan);
// The primary output over growing prefixes of one text input.
std::optional<FigureBody> prefix_chart(Sampler& sampler, const FigurePlan& plan, const LetterTextInput& input);
// The primary output over the prefixes of two text inputs, as a heat map.
std::optional<FigureBody> prefix_grid(Sampler& sampler, const FigurePlan& plan, const LetterTextInput& rows,
                                      const LetterTextInput& columns);

}  // namespace qo::figures
