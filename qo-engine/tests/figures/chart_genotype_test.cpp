// Genotype charts: reading genotype inputs, the genotypes of a gene, bars over
// the genes of the last input and the grid over the first genes of two.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "figures/figure_fixtures.h"
#include "figures/svg_check.h"
#include "qo/figures/axes.h"
#include "qo/figures/chart_kinds.h"

namespace qo::figures {
namespace {

using figtest::FakeClock;
using figtest::FakeEngine;
using figtest::input_text;
using figtest::PackBuilder;
using figtest::solved;
using test_support::count_of;
using test_support::expect_sound_svg;

// y = upper-case letters of p + 10 x those of q + 100 x those of r, plus one.
Answer cross(const RequestInputs& in) {
  // Starting at one keeps y at 1 or more; for the entered p = AaBb and q = aabb, p adds 2 (A and
  // B) and q adds nothing, giving the y = 3 that both captions quote.
  double y = 1;
  double weight = 1;
  for (const char* name : {"p", "q", "r"}) {
    // Each upper-case byte of the input's text adds the current weight: 1 for p, 10 for q and 100
    // for r.
    for (char c : input_text(in, name)) y += (c >= 'A' && c <= 'Z') ? weight : 0;
    weight *= 10;
  }
  return solved({{"y", std::to_string(y), "units"}});
}

// Shared setup: a procedure with three text inputs and a number w; the plan comes from the
// engine's answer to the entered inputs, and the sampler sends its later runs through the same
// engine and clock.
struct Fixture {
  Pack pack = PackBuilder()
                  .procedure("syn_gene", "y", {{"p", "text"}, {"q", "text"}, {"r", "text"}, {"w", "number"}},
                             {{"y", "offspring score"}})
                  .build();
  FakeEngine engine{cross};
  FakeClock clock;
  RequestInputs entered;
  std::optional<FigurePlan> plan;
  std::optional<Sampler> sampler;

  // limit is the sample budget given to the sampler; the budget test below shows that 3 admits two
  // runs but not four.
  explicit Fixture(std::vector<std::pair<std::string, InputValue>> in, std::uint64_t limit = 400)
      : entered(std::move(in)) {
    plan = build_plan(pack, "syn_gene", engine.answer(entered), entered);
    sampler.emplace(pack, "syn_gene", std::nullopt, limit, std::nullopt, figtest::hooks(engine, clock));
  }
  std::vector<FigureBody> figures() { return genotype_figure(*sampler, *plan); }
};

InputValue text(const char* t) { return InputValue::text(t); }

TEST(ChartGenotype, BarsAndGridForTwoInputs) {
  Fixture fx({{"p", text("AaBb")}, {"q", text("aabb")}, {"w", InputValue::integer(2)}});
  const std::vector<FigureBody> figs = fx.figures();
  ASSERT_EQ(figs.size(), 2u);
  // There are 4 bar runs because each of q's two genes has three genotypes, one of them entered;
  // there are 8 grid runs because the 3 x 3 cells include the base cell.
  EXPECT_EQ(fx.engine.calls.size(), 4u + 8u);

  const FigureBody& bars = figs[0];
  // The bars are over q, the last genotype input; w is a number and does not count.
  EXPECT_EQ(bars.title, "Offspring score for each genotype of each gene of q");
  EXPECT_EQ(bars.caption,
            "Each bar: offspring score with one gene of q changed to the genotype under it, every other gene and input "
            "as you entered them. Highlighted: your q = aabb, which gives y = 3.");
  // Searching from the previous match means the labels pass only in this order, gene by gene.
  std::size_t last = 0;
  for (const char* label : {">AA<", ">Aa<", ">aa<", ">BB<", ">Bb<", ">bb<"}) {
    const std::size_t at = bars.body.find(label, last);
    ASSERT_NE(at, std::string::npos) << label;
    last = at;
  }
  // the entered genotypes aa and bb are the highlighted bars
  EXPECT_EQ(count_of(bars.body, "class=\"qop-b\""), 2u);

  const FigureBody& grid = figs[1];
  EXPECT_EQ(grid.title, "Offspring score for every genotype of the first gene of p and q");
  EXPECT_EQ(grid.caption,
            "Each cell: offspring score with the first gene of p (row) and of q (column) as labelled, every other gene "
            "and input as you entered them (your p = AaBb, q = aabb; y = 3).");
  for (const char* label : {">p AA<", ">p Aa<", ">p aa<", ">q AA<", ">q Aa<", ">q aa<"})
    EXPECT_NE(grid.body.find(label), std::string::npos) << label;
  // the cell of row p Aa and column q aa is the base answer; the others ran with
  // both first genes replaced, second genes as entered
  EXPECT_EQ(input_text(fx.engine.calls[4], "p"), "AABb");
  EXPECT_EQ(input_text(fx.engine.calls[4], "q"), "AAbb");
  EXPECT_EQ(input_text(fx.engine.calls[4], "w"), "2");

  // Each figure is wrapped as its own SVG document and checked under its own dump name.
  for (const FigureBody& f : figs) {
    std::vector<FigureRecord> out;
    svg_document("", "gene", out, f);
    expect_sound_svg(out.at(0).svg, &f == &figs[0] ? "genotype-bars" : "genotype-grid");
  }
}

TEST(ChartGenotype, GenotypesOfAGeneAndReplacement) {
  using V = std::vector<std::string>;
  // A pair mixing cases keeps its entered order in the middle genotype (aA here, Aa below); a pair
  // of one case gives Aa.
  EXPECT_EQ(gene_genotypes({'a', 'A'}), (V{"AA", "aA", "aa"}));
  EXPECT_EQ(gene_genotypes({'A', 'A'}), (V{"AA", "Aa", "aa"}));
  EXPECT_EQ(gene_genotypes({'a', 'a'}), (V{"AA", "Aa", "aa"}));
  EXPECT_EQ(gene_genotypes({'A', 'a'}), (V{"AA", "Aa", "aa"}));
  // replace_gene puts the two letters at gene index 1, so AaBb becomes Aabb; gene_letters gives
  // one lower-case letter per gene.
  const GenotypeInput g{"p", "AaBb", {{'A', 'a'}, {'B', 'b'}}};
  EXPECT_EQ(replace_gene(g, 1, "bb"), "Aabb");
  EXPECT_EQ(gene_letters(g), "ab");

  Fixture fx({{"p", text("aA")}, {"q", text("AA")}});
  const std::vector<FigureBody> figs = fx.figures();
  ASSERT_FALSE(figs.empty());
  EXPECT_NE(figs[0].body.find(">AA<"), std::string::npos);
  // This passes when the first "your q" in the caption is followed by "= AA,", which shows that q
  // is quoted as entered.
  EXPECT_EQ(figs[0].caption.find("your q = AA,"), figs[0].caption.find("your q"));
}

TEST(ChartGenotype, WhatReadsAsAGenotype) {
  Pack pack = PackBuilder()
                  .procedure("syn_g", "y", {{"a", "text"}, {"b", "text"}, {"c", "number"}, {"d", "text"}}, {{"y", ""}})
                  .build();
  struct Case {
    InputValue value;
    bool genotype;
  };
  // Outer whitespace is trimmed, but inner spaces, an odd length, unmatched letters (Ab) and
  // digits fail; 16 letters (8 genes) pass while 18 letters (9 genes) fail, and an integer value
  // fails.
  const Case cases[] = {
      {text(" AaBb\t"), true},  {text("Aa Bb"), false}, {text("AaB"), false},
      {text("Ab"), false},      {text("Aa1b"), false},  {text("AaBbCcDdEeFfGgHhIi"), false},
      {text("AaBbCcDdEeFfGgHh"), true},
      {InputValue::integer(5), false},
  };
  for (const Case& c : cases) {
    RequestInputs in;
    in.emplace_back("a", c.value);
    const std::optional<FigurePlan> plan = build_plan(pack, "syn_g", solved({{"y", "1"}}), in);
    ASSERT_TRUE(plan);
    const std::vector<GenotypeInput> found = genotype_inputs(*plan);
    EXPECT_EQ(found.size(), c.genotype ? 1u : 0u);
    if (c.genotype && !found.empty()) {
      EXPECT_EQ(found[0].text.find_first_of(" \t"), std::string::npos);
    }
  }
  // declared as a number: not a genotype, whatever its text
  RequestInputs num;
  // An input declared as a number that holds text fails, and so does a JSON value.
  num.emplace_back("c", text("Aa"));
  num.emplace_back("d", InputValue::json(figtest::json_of("true")));
  const std::optional<FigurePlan> plan = build_plan(pack, "syn_g", solved({{"y", "1"}}), num);
  EXPECT_TRUE(genotype_inputs(*plan).empty());
}

TEST(ChartGenotype, InputsThatDoNotMatchGiveNothing) {
  struct Case {
    const char* p;
    const char* q;
  };
  // Genes in another order, or a different count of genes, give no figure and no engine run.
  for (const Case& c : {Case{"AaBb", "BbAa"}, Case{"AaBb", "Aa"}}) {
    Fixture fx({{"p", text(c.p)}, {"q", text(c.q)}});
    EXPECT_TRUE(fx.figures().empty());
    EXPECT_TRUE(fx.engine.calls.empty());
  }
  // A single genotype input, with w a number, yields neither bars nor grid.
  Fixture single({{"p", text("AaBb")}, {"w", InputValue::integer(1)}});
  EXPECT_TRUE(single.figures().empty());
}

TEST(ChartGenotype, ThreeInputsAndTheSampleBudget) {
  // With three inputs the bars go to r, the last one, and the grid goes to p and q, the first two.
  Fixture three({{"p", text("Aa")}, {"q", text("aa")}, {"r", text("AA")}});
  const std::vector<FigureBody> figs = three.figures();
  ASSERT_EQ(figs.size(), 2u);
  EXPECT_NE(figs[0].title.find("each gene of r"), std::string::npos);
  EXPECT_NE(figs[1].title.find("gene of p and q"), std::string::npos);

  // Single-gene inputs with a budget of 3: the bars need 2 runs (aa is entered) and fit, while the
  // grid would need 8 more and is dropped.
  Fixture tight({{"p", text("Aa")}, {"q", text("aa")}}, 3);
  const std::vector<FigureBody> only_bars = tight.figures();
  ASSERT_EQ(only_bars.size(), 1u);
  EXPECT_NE(only_bars[0].title.find("each gene of q"), std::string::npos);
  EXPECT_EQ(tight.engine.calls.size(), 2u);

  // Two genes need 4 bar runs, which is more than 3, so the figure is skipped before any run
  // rather than cut short.
  Fixture none({{"p", text("AaBb")}, {"q", text("aabb")}}, 3);
  EXPECT_TRUE(none.figures().empty());
  EXPECT_TRUE(none.engine.calls.empty());
}

}  // namespace
}  // namespace qo::figures
