// Genotype charts: the primary output for each genotype of each gene of the
// last genotype input, and a 3 by 3 grid over the first gene of the first two.
#include <cmath>

#include "qo/figures/axes.h"
#include "qo/figures/chart_kinds.h"
#include "qo/figures/charts.h"
#include "qo/figures/value_text.h"
#include "qo/runtime/py.h"
#include "qo/runtime/pyfmt.h"
#include "qo/runtime/typed_input.h"

namespace qo::figures {

namespace {

// These ASCII-only helpers ignore the locale, so only A-Z and a-z count as letters.
bool ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string two(const AllelePair& g) { return std::string{g.first, g.second}; }

}  // namespace

// Accepts text inputs with a spec whose trimmed text has an even length of 2 to 16 and pairs one
// letter in two cases or one case. For example, "AaBb" gives genes (A,a) and (B,b), while "AB" is
// rejected. The order follows plan.entered.
std::vector<GenotypeInput> genotype_inputs(const FigurePlan& plan) {
  std::vector<GenotypeInput> out;
  for (const auto& [name, value] : plan.entered) {
    const InputSpec* spec = input_spec(plan, name);
    if (!spec) continue;
    const std::optional<std::string> text = input_value_text(value);
    if (!text || spec->input_type != "text") continue;
    const std::string_view t = trim_unicode_white_space(*text);
    // ASCII letters only, so characters and bytes agree from here on.
    if (t.size() < 2 || t.size() > 16 || t.size() % 2 != 0) continue;
    bool ok = true;
    GenotypeInput g{name, std::string(t), {}};
    for (std::size_t i = 0; i < t.size() && ok; i += 2) {
      ok = ascii_letter(t[i]) && ascii_letter(t[i + 1]) && lower(t[i]) == lower(t[i + 1]);
      // A failing pair is still pushed, but the whole input is then discarded, so partial genes
      // never escape.
      g.genes.push_back({t[i], t[i + 1]});
    }
    if (ok) out.push_back(std::move(g));
  }
  return out;
}

// For example, "AaBB" gives "ab"; genotype_figure needs every genotype input to give the same
// letters.
std::string gene_letters(const GenotypeInput& g) {
  std::string out;
  for (const AllelePair& p : g.genes) out += lower(p.first);
  return out;
}

// Yields dominant homozygous, heterozygous and recessive homozygous. A heterozygous entry keeps
// its typed order so it matches the entered text. For example, ('b','B') gives BB, bB, bb.
std::vector<std::string> gene_genotypes(const AllelePair& gene) {
  const char u = ascii_upper(gene.first), l = lower(gene.first);
  const std::string het = gene.first == gene.second ? std::string{u, l} : two(gene);
  return {std::string{u, u}, het, std::string{l, l}};
}

std::string replace_gene(const GenotypeInput& g, std::size_t index, std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < g.genes.size(); ++i) out += i == index ? std::string(text) : two(g.genes[i]);
  return out;
}

// Needs a curve and at least two genotype inputs with the same gene letters. Returns zero, one or
// two figures depending on the sample budget and how many values come back.
std::vector<FigureBody> genotype_figure(Sampler& sampler, const FigurePlan& plan) {
  std::vector<FigureBody> out;
  if (plan.curves.empty()) return out;
  const std::vector<GenotypeInput> inputs = genotype_inputs(plan);
  if (inputs.size() < 2) return out;
  const std::string letters = gene_letters(inputs.front());
  for (const GenotypeInput& g : inputs)
    if (gene_letters(g) != letters) return out;

  const Curve& curve = plan.curves.front();
  const std::optional<double> base = curve_value(plan.values, curve);
  const std::string label = curve_axis_label(plan.values, curve);
  const std::string short_label = strip_unit_suffix(label);
  const std::string what = sentence_case_label(short_label);
  const std::string symbol = curve_text(curve);
  const std::string value_text = base ? format_significant(4, *base) : std::string();

  // Bars over the last genotype input.
  const GenotypeInput& g = inputs.back();
  const std::size_t n = g.genes.size();
  // Each gene has three genotypes, and the entered one reuses base, so at most 2n samples are
  // drawn.
  if (sampler.samples_left() >= 2 * n) {
    std::vector<std::string> labels;
    BarGroup group{"", {}};
    std::vector<std::size_t> highlights;
    for (std::size_t i = 0; i < n; ++i) {
      const std::string entered = two(g.genes[i]);
      for (const std::string& t : gene_genotypes(g.genes[i])) {
        labels.push_back(t);
        if (t == entered) {
          group.values.push_back(base);
          highlights.push_back(labels.size() - 1);
        } else {
          const RequestInputs in = inputs_with_text(plan.entered, g.name, replace_gene(g, i, t));
          group.values.push_back(sampled_curve_value(sampler, in, curve));
        }
      }
    }
    std::size_t present = 0;
    for (const auto& v : group.values) present += v ? 1 : 0;
    // A bar chart is made only when at least two bars have a value.
    if (present >= 2) {
      std::string body = bar_chart(labels, {group}, highlights, "Genotype of one gene of " + g.name, label, plan.summary);
      if (!body.empty()) {
        FigureBody fig;
        fig.title = shorten_label(capitalize_first(short_label), 50) + " for each genotype of each gene of " + g.name;
        fig.body = std::move(body);
        fig.caption = "Each bar: " + what + " with one gene of " + g.name +
                      " changed to the genotype under it, every other gene and input as you entered them. "
                      "Highlighted: your " + g.name + " = " + g.text + ", which gives " + symbol + " = " + value_text + ".";
        out.push_back(std::move(fig));
      }
    }
  }

  // Grid over the first genes of the first two genotype inputs.
  if (sampler.samples_left() < 8) return out;
  const GenotypeInput& a = inputs[0];
  const GenotypeInput& b = inputs[1];
  const std::vector<std::string> rows = gene_genotypes(a.genes.front());
  const std::vector<std::string> cols = gene_genotypes(b.genes.front());
  // Cells start as NaN; failed samples stay NaN and are drawn as empty cells.
  NumberRows cells(3, std::vector<double>(3, std::nan("")));
  for (std::size_t r = 0; r < 3; ++r) {
    for (std::size_t c = 0; c < 3; ++c) {
      if (rows[r] == two(a.genes.front()) && cols[c] == two(b.genes.front())) {
        if (base) cells[r][c] = *base;
        continue;
      }
      RequestInputs in = inputs_with_text(plan.entered, a.name, replace_gene(a, 0, rows[r]));
      in = inputs_with_text(in, b.name, replace_gene(b, 0, cols[c]));
      if (const std::optional<double> v = sampled_curve_value(sampler, in, curve)) cells[r][c] = *v;
    }
  }
  std::size_t finite = 0;
  for (const auto& row : cells)
    for (double v : row) finite += std::isfinite(v) ? 1 : 0;
  // At least four of the nine cells must be finite for the grid to be shown.
  if (finite < 4) return out;
  std::vector<std::string> row_labels, col_labels;
  for (const std::string& t : rows) row_labels.push_back(a.name + " " + t);
  for (const std::string& t : cols) col_labels.push_back(b.name + " " + t);
  FigureBody fig;
  fig.title = shorten_label(capitalize_first(short_label), 40) + " for every genotype of the first gene of " + a.name +
              " and " + b.name;
  fig.body = heat_map_body(cells, row_labels, col_labels, plan.summary);
  fig.caption = "Each cell: " + what + " with the first gene of " + a.name + " (row) and of " + b.name +
                " (column) as labelled, every other gene and input as you entered them (your " + a.name + " = " +
                a.text + ", " + b.name + " = " + b.text + "; " + symbol + " = " + value_text + ").";
  out.push_back(std::move(fig));
  return out;
}

}  // namespace qo::figures
