// The entries chart of list outputs: x-y form, entries as bars or as a line,
// related lists, titles and captions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "figures/figure_fixtures.h"
#include "figures/svg_check.h"
#include "qo/figures/axes.h"
#include "qo/figures/chart_kinds.h"

namespace qo::figures {
namespace {

using figtest::OutValue;
using figtest::PackBuilder;
using figtest::solved;
using test_support::count_of;
using test_support::expect_sound_svg;

// The static pack is rebuilt on every call, with one input x and the given output meanings.
// value_or keeps a test running with an empty plan after a failed expectation.
FigurePlan plan_of(std::vector<OutValue> values, std::vector<std::pair<std::string, std::string>> meanings = {}) {
  static Pack pack;
  pack = PackBuilder().procedure("syn_list", "", {{"x"}}, std::move(meanings)).build();
  std::optional<FigurePlan> plan = build_plan(pack, "syn_list", solved(std::move(values)), {});
  EXPECT_TRUE(plan);
  return plan.value_or(FigurePlan{});
}

// The entries are start + i·step, so list_of(41, 1, 3) runs 1, 4, … 121.
std::string list_of(int n, double start = 1, double step = 1) {
  std::string s = "[";
  for (int i = 0; i < n; ++i) {
    if (i) s += ", ";
    s += std::to_string(start + i * step);
  }
  return s + "]";
}

// The body is wrapped into a full SVG document and only the first record produced is validated.
void check_document(const FigureBody& fig, std::string_view dump = {}) {
  std::vector<FigureRecord> out;
  svg_document("", "entries", out, fig);
  expect_sound_svg(out.at(0).svg, dump);
}

TEST(ChartEntries, OneListAgainstAnAscendingOne) {
  // t ascends, so it becomes the x list; v is plotted against it, and the meanings give the axis
  // titles.
  const FigurePlan plan = plan_of({{"t", "[0, 1, 2, 3]", "s"}, {"v", "[0.5, 1.5, 2.5, 3.5]", "L"}},
                                  {{"t", "time"}, {"v", "volume"}});
  const std::optional<FigureBody> fig = entries_figure(plan);
  ASSERT_TRUE(fig);
  EXPECT_EQ(fig->title, "Volume against time");
  EXPECT_EQ(fig->caption, "The computed v plotted against t (4 points, from your inputs).");
  EXPECT_NE(fig->body.find(">Time (s)</text>"), std::string::npos);
  EXPECT_NE(fig->body.find(">Volume (L)</text>"), std::string::npos);
  EXPECT_EQ(count_of(fig->body, "<circle class=\"qop-d\""), 4u);
  EXPECT_EQ(count_of(fig->body, "<line class=\"qop-g\" x1=\""), 7u + 4u + 4u);  // x ticks, y ticks, stems
  EXPECT_EQ(count_of(fig->body, "qop-lt"), 0u);                              // no legend
  // x range -0.18 .. 3.18, y range -0.21 .. 3.71: the first point (0, 0.5) sits at (117.9, 235.6), its
  // stem starts at y = 0 (265.5)
  EXPECT_NE(fig->body.find("<line class=\"qop-g\" x1=\"117.9\" y1=\"265.5\" x2=\"117.9\" y2=\"235.6\"/>"
                           "<circle class=\"qop-d\" cx=\"117.9\" cy=\"235.6\" r=\"3.5\"/>"),
            std::string::npos);
  check_document(*fig, "entries-xy");
}

TEST(ChartEntries, FormChoice) {
  struct Case {
    std::vector<OutValue> values;
    std::string title;
  };
  // The title of each case shows which form was chosen.
  const Case cases[] = {
      // fewer than 4 numbers: no x list
      {{{"t", "[0, 1, 2]"}, {"v", "[0.5, 1.5, 2.5]"}}, "The computed T"},  // the output label: its name capitalised
      // whole numbers throughout: no y list, and b is related to a
      {{{"a", "[1, 2, 3, 4]"}, {"b", "[2, 4, 6, 8]"}}, "The computed a, b"},
      // a candidate with two equal neighbours is passed over for a later one
      {{{"w", "[0, 1, 1, 2]"}, {"x", "[0, 1, 2, 3]"}, {"y", "[0.5, 1, 2, 3]"}}, "Y against X"},
      // three y lists at most
      {{{"x", "[0, 1, 2, 3]"}, {"p", "[0.5, 1, 2, 3]"}, {"q", "[1.5, 1, 2, 3]"}, {"r", "[2.5, 1, 2, 3]"},
        {"s", "[3.5, 1, 2, 3]"}},
       "Value against X"},
  };
  for (const Case& c : cases) {
    const std::optional<FigureBody> fig = entries_figure(plan_of(c.values));
    ASSERT_TRUE(fig) << c.title;
    EXPECT_EQ(fig->title, c.title);
    check_document(*fig);
  }
  // The caption names a first and quotes its four entries.
  const std::optional<FigureBody> bars = entries_figure(plan_of({{"a", "[1, 2, 3, 4]"}, {"b", "[2, 4, 6, 8]"}}));
  EXPECT_EQ(bars->caption, "Every entry of a, b as computed for your inputs (4 entries, a first: 1, 2, 3, 4).");
  const std::optional<FigureBody> three = entries_figure(plan_of(cases[3].values));
  // s is the fourth y candidate and is dropped, leaving three legend entries.
  EXPECT_EQ(three->caption, "The computed p and q and r plotted against x (4 points, from your inputs).");
  EXPECT_EQ(count_of(three->body, "class=\"qop-lt\""), 3u);
  // A one-entry list beside a text output gives no figure at all.
  EXPECT_EQ(entries_figure(plan_of({{"a", "[1]"}, {"b", "\"text\""}})), std::nullopt);
}

TEST(ChartEntries, EntryLabelsFromAListOfTexts) {
  // texts12 matches the 12 entries of n and supplies labels; texts11 is one short, so the bars
  // fall back to the numbers 1 to 12.
  std::string texts12 = "[", texts11 = "[";
  for (int i = 0; i < 12; ++i) {
    texts12 += std::string(i ? ", " : "") + "\"label number " + std::to_string(i + 1) + "\"";
    if (i < 11) texts11 += std::string(i ? ", " : "") + "\"t" + std::to_string(i + 1) + "\"";
  }
  texts12 += "]";
  texts11 += "]";
  const std::optional<FigureBody> named = entries_figure(plan_of({{"n", list_of(12)}, {"names", texts12}}));
  ASSERT_TRUE(named);
  // shortened to 10 characters here, then to the 6 of twelve bars
  EXPECT_NE(named->body.find(">lab...<"), std::string::npos);
  const std::optional<FigureBody> numbered = entries_figure(plan_of({{"n", list_of(12)}, {"names", texts11}}));
  ASSERT_TRUE(numbered);
  EXPECT_NE(numbered->body.find(">12<"), std::string::npos);
  EXPECT_EQ(numbered->body.find(">t1<"), std::string::npos);
  check_document(*named, "entries-bars");
  // with eight bars the labels keep the 10 characters they were given
  const std::optional<FigureBody> eight = entries_figure(
      plan_of({{"n", list_of(8)},
               {"names", "[\"label number 1\", \"b\", \"c\", \"d\", \"e\", \"f\", \"g\", \"h\"]"}}));
  ASSERT_TRUE(eight);
  EXPECT_NE(eight->body.find(">label n...<"), std::string::npos);
}

TEST(ChartEntries, ManyEntriesAsALineAndTheCaptionQuotesEight) {
  // Forty-one entries are drawn as a line with a marker on each, and the x axis is titled Entry.
  const std::optional<FigureBody> line = entries_figure(plan_of({{"k", list_of(41, 1, 3)}}));
  ASSERT_TRUE(line);
  EXPECT_NE(line->body.find("<path class=\"qop-c\""), std::string::npos);
  EXPECT_EQ(count_of(line->body, "<circle class=\"qop-d\""), 41u);
  EXPECT_NE(line->body.find(">Entry</text>"), std::string::npos);
  check_document(*line, "entries-line");

  const std::optional<FigureBody> nine = entries_figure(plan_of({{"x", list_of(9)}}));
  ASSERT_TRUE(nine);
  // Nine entries: the caption quotes the first eight and ends with "...".
  EXPECT_EQ(nine->caption, "Every entry of x as computed for your inputs (9 entries: 1, 2, 3, 4, 5, 6, 7, 8, ...).");
}

TEST(ChartEntries, RelatedListsByLengthUnitWholenessAndName) {
  struct Case {
    OutValue a, b;
    bool related;
  };
  // Relation needs equal length, matching units and whole numbers in both lists. The name pairs
  // below are also checked: p_in and p_out stay unrelated although everything else matches.
  const Case cases[] = {
      {{"p_in", "[1, 2]"}, {"p_out", "[3, 4]"}, false},
      {{"left_volume", "[1, 2]"}, {"right_volume", "[3, 4]"}, true},
      {{"left_volume", "[1, 2]"}, {"right_volume", "[3.5, 4]"}, false},
      {{"left_volume", "[1, 2]", "L"}, {"right_volume", "[3, 4]", "mL"}, false},
      {{"flow_a", "[1, 2]"}, {"flow_b", "[3, 4]"}, true},
      {{"x", "[1, 2]"}, {"y", "[3, 4]"}, true},
      {{"x", "[1, 2]"}, {"y", "[3, 4, 5]"}, false},
  };
  for (const Case& c : cases) {
    const FigurePlan plan = plan_of({c.a, c.b});
    const std::vector<NumericList> lists = numeric_lists(plan.values);
    ASSERT_EQ(lists.size(), 2u);
    // related_lists counts the given list itself, so a related pair gives 2 and an unrelated one
    // gives 1.
    EXPECT_EQ(related_lists(lists, lists[0]).size(), c.related ? 2u : 1u) << c.a.name << " " << c.b.name;
  }
}

}  // namespace
}  // namespace qo::figures
