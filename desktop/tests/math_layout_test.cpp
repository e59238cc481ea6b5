#include "desktop/math_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <variant>

#include "desktop/data.h"
#include "fake_measurer.h"
#include "json_fixture.h"
#include "qo/runtime/json.h"

namespace {

using desktop::Bar;
using desktop::Dot;
using desktop::GlyphRun;
using desktop::MathBox;
using desktop::MathStyle;
using desktop::Polyline;
using desktop::Ring;

// Every character is half the size wide; the baseline lies 0.8 of the size
// below the top. Empty text has no glyph.
class FakeMeasurer : public desktop::testing::FixedAdvanceMeasurer {
 public:
  FakeMeasurer() : FixedAdvanceMeasurer(0.5f, 0.8f) {}
};

const FakeMeasurer kFonts;
const desktop::MathContext kContext{kFonts, desktop::Colour{1, 2, 3, 255}, desktop::Colour{4, 5, 6, 255}};

qo::Json parse(std::string_view text) { return desktop::testing::parse_fixture(text); }

MathBox lay(std::string_view tree, float size = 20.0f, bool display = true, float base = 0.0f) {
  return desktop::layout_math(kContext, parse(tree), MathStyle{size, base > 0 ? base : size, display});
}

// The glyph runs of a box with this text, in painting order.
std::vector<GlyphRun> runs(const MathBox& box, std::string_view text) {
  std::vector<GlyphRun> out;
  for (const auto& item : box.items) {
    if (auto* g = std::get_if<GlyphRun>(&item); g && g->text == text) out.push_back(*g);
  }
  return out;
}

template <typename T>
std::vector<T> items_of(const MathBox& box) {
  std::vector<T> out;
  for (const auto& item : box.items) {
    if (auto* it = std::get_if<T>(&item)) out.push_back(*it);
  }
  return out;
}

// ---- glyph runs and boxes ---------------------------------------------------------

struct RunCase {
  const char* text;
  float ascent, descent;
};

class GlyphRunExtents : public ::testing::TestWithParam<RunCase> {};

TEST_P(GlyphRunExtents, ComeFromTheCharactersNotTheFont) {
  const RunCase& c = GetParam();
  MathBox box = desktop::layout_glyph_run(kContext, c.text, "math", 20.0f, kContext.math_colour);
  EXPECT_FLOAT_EQ(box.ascent, c.ascent) << c.text;
  EXPECT_FLOAT_EQ(box.descent, c.descent) << c.text;
  ASSERT_EQ(box.items.size(), 1u);
  const GlyphRun& run = std::get<GlyphRun>(box.items[0]);
  EXPECT_EQ(run.text, c.text);
  EXPECT_EQ(run.family, "math");
  EXPECT_FLOAT_EQ(run.size, 20.0f);
  EXPECT_EQ(run.x, 0.0f);
  // The baseline of the text lies on the box's baseline; empty text has none
  // and sits 0.93 of the size up.
  EXPECT_FLOAT_EQ(run.y, std::string_view(c.text).empty() ? -18.6f : -16.0f);
  EXPECT_FALSE(box.italic_letter);
}

INSTANTIATE_TEST_SUITE_P(Characters, GlyphRunExtents,
                         ::testing::Values(RunCase{"x", 10.8f, 0.4f}, RunCase{"y", 10.8f, 4.4f},
                                           RunCase{"b", 14.8f, 0.4f}, RunCase{"2", 14.8f, 0.4f},
                                           RunCase{"ρ", 10.8f, 4.4f}, RunCase{"(", 14.8f, 4.4f},
                                           RunCase{"=", 10.8f, 0.4f}, RunCase{"weight", 14.8f, 4.4f},
                                           RunCase{"Δ", 14.8f, 0.4f}, RunCase{"∑", 14.8f, 0.4f},
                                           RunCase{"", 10.8f, 0.4f}));

TEST(MathBox, AppendingMovesEveryItemAndCoversTheChild) {
  MathBox child;
  child.items.push_back(Bar{0, -1, 2, 1});
  child.items.push_back(Polyline{{{0, 0}, {1, -1}}, 0.5f});
  child.items.push_back(Dot{1, 1, 0.3f});
  child.items.push_back(Ring{2, 2, 0.4f, 0.1f});
  child.ascent = 5;
  child.descent = 1;
  child.width = 3;
  MathBox target = desktop::space_box(7);
  target.ascent = 2;
  desktop::append_box_at(target, std::move(child), 10, 4);
  EXPECT_EQ(target.width, 7);    // the caller's to set
  EXPECT_EQ(target.ascent, 2);   // 5 - 4 = 1 does not lower it
  EXPECT_EQ(target.descent, 5);  // 1 + 4
  ASSERT_EQ(target.items.size(), 4u);
  const Bar& bar = std::get<Bar>(target.items[0]);
  EXPECT_EQ(bar.min_x, 10);
  EXPECT_EQ(bar.min_y, 3);
  EXPECT_EQ(bar.max_x, 12);
  EXPECT_EQ(bar.max_y, 5);
  const Polyline& line = std::get<Polyline>(target.items[1]);
  EXPECT_EQ(line.points[1].x, 11);
  EXPECT_EQ(line.points[1].y, 3);
  EXPECT_EQ(line.stroke, 0.5f);
  EXPECT_EQ(std::get<Dot>(target.items[2]).x, 11);
  EXPECT_EQ(std::get<Dot>(target.items[2]).radius, 0.3f);
  EXPECT_EQ(std::get<Ring>(target.items[3]).y, 6);

  MathBox nan_child;
  nan_child.ascent = std::numeric_limits<float>::quiet_NaN();
  nan_child.descent = 1;
  desktop::append_box_at(target, std::move(nan_child), 0, 0);
  EXPECT_EQ(target.ascent, 2);  // a candidate that is not a number is ignored
}

// ---- text nodes, scripts and fractions --------------------------------------------

TEST(MathLayout, ASquareHasTheFixedScriptSizeRaiseAndExtents) {
  MathBox box = lay(R"j(["^", ["i", "x"], ["n", "2"]])j");
  const auto two = runs(box, "2");
  ASSERT_EQ(two.size(), 1u);
  EXPECT_FLOAT_EQ(two[0].size, 14.2f);
  EXPECT_FLOAT_EQ(two[0].y, -8.4f - 0.8f * 14.2f);  // raised by 8.4
  EXPECT_FLOAT_EQ(two[0].x, 10.0f + 1.2f);         // italic kern 0.06 s
  EXPECT_FLOAT_EQ(box.ascent, 18.908f);
  EXPECT_FLOAT_EQ(box.descent, 0.4f);
  EXPECT_FLOAT_EQ(box.width, 10.0f + 1.2f + 7.1f + 0.8f);
  EXPECT_FALSE(box.italic_letter);
  EXPECT_EQ(runs(box, "x")[0].family, "math-it");
}

TEST(MathLayout, AGroupBaseIsNeverAnItalicLetter) {
  MathBox box = lay(R"j(["^", ["g", [["i", "x"]]], ["n", "2"]])j");
  EXPECT_FLOAT_EQ(runs(box, "2")[0].x, 10.0f + 0.4f);
  EXPECT_TRUE(lay(R"j(["i", "x"])j").italic_letter);
  EXPECT_TRUE(lay(R"j(["i", "ρ"])j").italic_letter);
  EXPECT_FALSE(lay(R"j(["i", "xy"])j").italic_letter);
}

TEST(MathLayout, BothScriptsKeepTheirClearance) {
  MathBox box = lay(R"j(["^_", ["i", "P"], ["i", "a"], ["n", "2"]])j");
  const float s = 20.0f, ss = 14.2f;
  // u = max(8.4, 14.8 - 6, 0.284 + 5) = 8.8 (P is tall); v = max(3.6, 1.6,
  // 7.668 - 11, 5) = 5; clearance (8.8 - 0.284) + (5 - 7.668) = 5.848 >= 2.4.
  EXPECT_FLOAT_EQ(runs(box, "2")[0].y, -8.8f - 0.8f * ss);
  EXPECT_FLOAT_EQ(runs(box, "a")[0].y, 5.0f - 0.8f * ss);
  EXPECT_FLOAT_EQ(runs(box, "a")[0].x, 10.0f + 0.02f * s);
  EXPECT_FLOAT_EQ(box.width, 10.0f + std::max(0.06f * s + 7.1f, 0.02f * s + 7.1f) + 0.04f * s);

  // Tall scripts push the subscript down to keep 0.12 s between them.
  MathBox tall = lay(R"j(["^_", ["i", "x"], ["f", ["n", "1"], ["n", "2"]], ["f", ["n", "3"], ["n", "4"]]])j");
  const GlyphRun three = runs(tall, "3")[0], two = runs(tall, "2")[0];
  EXPECT_GT(two.y, three.y);
}

TEST(MathLayout, APrimeSitsAfterTheLetterWithoutTrailingSpace) {
  const float s = 20.0f;
  MathBox box = lay(R"j(["^", ["i", "x"], ["r", "′"]])j");
  const auto prime = runs(box, "′");
  ASSERT_EQ(prime.size(), 1u);
  EXPECT_FLOAT_EQ(prime[0].size, 0.92f * s);
  EXPECT_FLOAT_EQ(prime[0].x, 10.0f + 0.17f * s);
  EXPECT_FLOAT_EQ(prime[0].y, -0.06f * s - 0.8f * 0.92f * s);
  EXPECT_FLOAT_EQ(box.width, 10.0f + 0.17f * s + 0.5f * 0.92f * s);

  // With a subscript the subscript follows the prime; a group superscript
  // keeps what follows the prime as its superscript.
  MathBox both = lay(R"j(["^_", ["i", "P"], ["i", "a"], ["g", [["r", "′"], ["n", "2"]]]])j");
  const float after_prime = 10.0f + 0.17f * s + 0.5f * 0.92f * s;
  EXPECT_FLOAT_EQ(runs(both, "a")[0].x, after_prime + 0.02f * s);
  EXPECT_FLOAT_EQ(runs(both, "2")[0].x, after_prime + 0.02f * s);  // k is false after a prime
  EXPECT_FLOAT_EQ(runs(both, "2")[0].size, 14.2f);
}

TEST(MathLayout, FractionsInDisplayAndTextStyle) {
  struct Case {
    bool display;
    float num_dy, den_dy, ascent, descent;
  };
  for (const Case& c : {Case{true, -10.15f, 12.55f, 24.95f, 12.95f}, Case{false, -8.834f, 7.058f, 19.342f, 7.342f}}) {
    MathBox box = lay(R"j(["f", ["n", "1"], ["n", "2"]])j", 20.0f, c.display);
    const float part = c.display ? 20.0f : 14.2f;
    EXPECT_FLOAT_EQ(runs(box, "1")[0].y, c.num_dy - 0.8f * part) << c.display;
    EXPECT_FLOAT_EQ(runs(box, "2")[0].y, c.den_dy - 0.8f * part) << c.display;
    EXPECT_FLOAT_EQ(box.ascent, c.ascent) << c.display;
    EXPECT_FLOAT_EQ(box.descent, c.descent) << c.display;
    const auto bars = items_of<Bar>(box);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_FLOAT_EQ(bars[0].max_y - bars[0].min_y, 1.1f);
    EXPECT_FLOAT_EQ(bars[0].min_y, -6.55f);
    EXPECT_FLOAT_EQ(bars[0].min_x, 1.2f);
    EXPECT_FLOAT_EQ(box.width, 2 * 2.4f + 0.5f * part);
  }
}

TEST(MathLayout, AFractionWithoutRuleKeepsItsRoom) {
  MathBox with = lay(R"j(["f", ["n", "1"], ["n", "2"]])j");
  for (const char* tree : {R"j(["f", ["n", "1"], ["n", "2"], 0])j", R"j(["f", ["n", "1"], ["n", "2"], -0])j"}) {
    MathBox without = lay(tree);
    EXPECT_TRUE(items_of<Bar>(without).empty()) << tree;
    EXPECT_EQ(without.ascent, with.ascent);
    EXPECT_EQ(without.descent, with.descent);
  }
  for (const char* tree : {R"j(["f", ["n", "1"], ["n", "2"], 0.0])j", R"j(["f", ["n", "1"], ["n", "2"], "no"])j",
                           R"j(["f", ["n", "1"], ["n", "2"], 1])j"}) {
    EXPECT_EQ(items_of<Bar>(lay(tree)).size(), 1u) << tree;
  }
}

TEST(MathLayout, ANestedFractionShrinksItsParts) {
  MathBox box = lay(R"j(["f", ["f", ["n", "1"], ["n", "2"]], ["n", "3"]])j");
  EXPECT_FLOAT_EQ(runs(box, "3")[0].size, 20.0f);
  EXPECT_FLOAT_EQ(runs(box, "1")[0].size, 14.2f);
}

TEST(MathLayout, TextNodesChooseTheirFaceSizeAndColour) {
  struct Case {
    const char* tree;
    const char* family;
    float size;
    bool prose;
  };
  for (const Case& c : {Case{R"j(["i", "v"])j", "math-it", 20, false}, Case{R"j(["k", "v"])j", "math-bf", 20, false},
                        Case{R"j(["n", "v"])j", "math", 20, false}, Case{R"j(["r", "v"])j", "math", 20, false},
                        Case{R"j(["t", "v"])j", "prose", 18.8f, true}}) {
    const GlyphRun run = runs(lay(c.tree), "v").at(0);
    EXPECT_EQ(run.family, c.family) << c.tree;
    EXPECT_FLOAT_EQ(run.size, c.size) << c.tree;
    EXPECT_EQ(run.colour, c.prose ? kContext.prose_colour : kContext.math_colour) << c.tree;
  }
  EXPECT_FLOAT_EQ(lay(R"j(["s", -0.5])j").width, -10.0f);
  EXPECT_FLOAT_EQ(lay(R"j(["s", 0.17])j").width, 3.4f);
}

// ---- group spacing -------------------------------------------------------------------

struct SpacingCase {
  const char* children;  // the group's list
  float size, base;
  bool display;
  float width;  // every character is 0.5 size wide
};

class GroupSpacing : public ::testing::TestWithParam<SpacingCase> {};

TEST_P(GroupSpacing, PutsTheRightSpaceBetweenChildren) {
  const SpacingCase& c = GetParam();
  MathBox box = lay(std::string(R"j(["g", )j") + c.children + "]", c.size, c.display, c.base);
  EXPECT_NEAR(box.width, c.width, 1e-4) << c.children;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, GroupSpacing,
    ::testing::Values(
        // a prefix minus gets no space
        SpacingCase{R"j([["o", "−"], ["i", "x"]])j", 20, 20, true, 20},
        // a binary minus between operands: 0.22 s each side
        SpacingCase{R"j([["i", "a"], ["o", "−"], ["i", "b"]])j", 20, 20, true, 30 + 8.8f},
        // reduced inside a script (not display, below the base size)
        SpacingCase{R"j([["i", "a"], ["o", "−"], ["i", "b"]])j", 14.2f, 20, false, 21.3f + 2 * 0.22f * 14.2f * 0.6f},
        // not reduced in display style even below the base size
        SpacingCase{R"j([["i", "a"], ["o", "−"], ["i", "b"]])j", 14.2f, 20, true, 21.3f + 2 * 0.22f * 14.2f},
        // relations get 0.28 s even in front
        SpacingCase{R"j([["o", "="], ["i", "x"]])j", 20, 20, true, 20 + 11.2f},
        // the hyphen-minus is spaced like a relation, even after an operator
        SpacingCase{R"j([["o", "="], ["o", "-"]])j", 20, 20, true, 20 + 22.4f},
        // after an opening fence an operator is prefix; after a closing one it is binary
        SpacingCase{R"j([["r", "("], ["o", "+"], ["i", "x"]])j", 20, 20, true, 30},
        SpacingCase{R"j([["r", ")"], ["o", "+"], ["i", "x"]])j", 20, 20, true, 30 + 8.8f},
        // after punctuation an operator is prefix, and the comma is followed by 0.17 s
        SpacingCase{R"j([["p", ","], ["o", "−"], ["i", "x"]])j", 20, 20, true, 30 + 3.4f},
        // the comma space is never reduced
        SpacingCase{R"j([["i", "a"], ["p", ","], ["i", "b"]])j", 14.2f, 20, false, 21.3f + 0.17f * 14.2f},
        // words: a thin space after an operand-like child and before one
        SpacingCase{R"j([["r", "ln"], ["i", "x"]])j", 20, 20, true, 30 + 4},
        SpacingCase{R"j([["r", ")"], ["r", "ln"]])j", 20, 20, true, 30 + 4},
        SpacingCase{R"j([["i", "x"], ["r", "ln"], ["f", ["n", "1"], ["n", "2"]]])j", 20, 20, true,
                    10 + 4 + 20 + 4 + (4.8f + 10)},
        // no thin space next to a fence, and no word with a digit or slash
        SpacingCase{R"j([["r", "ln"], ["r", "("]])j", 20, 20, true, 30},
        SpacingCase{R"j([["i", "x"], ["r", "atan2"]])j", 20, 20, true, 60},
        SpacingCase{R"j([["i", "x"], ["r", "kcal/min"]])j", 20, 20, true, 90},
        // a word of non-ASCII letters, thin space reduced never
        SpacingCase{R"j([["n", "2"], ["r", "Δλ"]])j", 14.2f, 20, false, 21.3f + 0.2f * 14.2f},
        // children that are not nodes are skipped and do not change the previous kind
        SpacingCase{R"j([["r", "("], 5, [], ["o", "+"], ["i", "x"]])j", 20, 20, true, 30},
        // spaces: an operator after a space is prefix
        SpacingCase{R"j([["s", 1.0], ["o", "+"], ["i", "x"]])j", 20, 20, true, 40}));

// ---- radicals -----------------------------------------------------------------------------

TEST(MathLayout, ARadicalDrawsItsSignOverTheRadicand) {
  const float s = 20.0f, w = 0.62f * s;
  MathBox box = lay(R"j(["q", ["i", "x"]])j");
  const auto lines = items_of<Polyline>(box);
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0].points.size(), 5u);
  const float h = 10.8f + 0.16f * s;
  EXPECT_FLOAT_EQ(lines[0].points[0].x, 0.0f);
  EXPECT_FLOAT_EQ(lines[0].points[0].y, -0.3f * h);
  EXPECT_FLOAT_EQ(lines[0].points[2].y, 0.4f + 0.04f * s);
  EXPECT_FLOAT_EQ(lines[0].points[4].x, w + 10 + 0.1f * s);
  EXPECT_FLOAT_EQ(lines[0].stroke, 1.2f);
  EXPECT_FLOAT_EQ(runs(box, "x")[0].x, w + 0.05f * s);
  EXPECT_FLOAT_EQ(box.ascent, h + 1.2f);
  EXPECT_FLOAT_EQ(box.width, w + 10 + 0.16f * s);

  // An index of three characters at the twice-shrunk size (max(0.71 x 14.2,
  // 10) = 10.082) is 1.5 x 10.082 wide; its excess over 0.35 w pushes the
  // sign right.
  MathBox indexed = lay(R"j(["q", ["i", "x"], ["n", "abc"]])j");
  const float lead = 1.5f * 10.082f - 0.35f * w;
  EXPECT_FLOAT_EQ(runs(indexed, "abc")[0].size, 10.082f);
  EXPECT_FLOAT_EQ(items_of<Polyline>(indexed)[0].points[0].x, lead);
  EXPECT_FLOAT_EQ(indexed.width, lead + w + 10 + 0.16f * s);
  EXPECT_EQ(std::get_if<GlyphRun>(&indexed.items[0])->text, "abc");  // the index paints first
}

// ---- big operators, accents, matrices, delimiters ----------------------------------------

TEST(MathLayout, ASumIsEnlargedByStyleAndCentredOnTheAxis) {
  struct Case {
    bool display;
    float k, extra;
  };
  for (const Case& c : {Case{true, 1.45f, 0.1f}, Case{false, 1.1f, 0.12f}}) {
    const float s = 20.0f;
    MathBox box = lay(R"j(["L", "∑", null, null])j", s, c.display);
    const GlyphRun sign = runs(box, "∑").at(0);
    EXPECT_FLOAT_EQ(sign.size, c.k * s);
    const float a = 0.77f * c.k * s, d = 0.25f * c.k * s, f = (a - d) / 2 - 0.3f * s;
    EXPECT_FLOAT_EQ(sign.y, f - 0.8f * c.k * s);
    EXPECT_FLOAT_EQ(box.width, 0.5f * c.k * s + c.extra * s);
    EXPECT_FLOAT_EQ(box.ascent, a - f);
    EXPECT_FLOAT_EQ(box.descent, d + f);
  }
}

TEST(MathLayout, LimitsStackUnderSumsAndWordsButSitBesideIntegrals) {
  const float s = 20.0f;
  // A script on a sum is its lower limit, stacked and centred in display style.
  MathBox sum = lay(R"j(["_", ["L", "∑", null, null], ["i", "i"]])j");
  const GlyphRun i = runs(sum, "i").at(0);
  const float op_w = 0.5f * 1.45f * s;
  EXPECT_FLOAT_EQ(i.x, (op_w - 7.1f) / 2);
  EXPECT_GT(i.y, 0.0f);
  // A word keeps its size and stacks even in text style.
  MathBox max = lay(R"j(["L", "max", ["i", "i"], null])j", s, false);
  EXPECT_FLOAT_EQ(runs(max, "max").at(0).size, s);
  EXPECT_FLOAT_EQ(runs(max, "i").at(0).x, (30 - 7.1f) / 2);
  EXPECT_FLOAT_EQ(max.width, 30 + 0.1f * s);
  // An integral puts both limits at the side, the lower one pulled left.
  MathBox integral = lay(R"j(["L", "∫", ["n", "0"], ["n", "1"]])j");
  const float int_w = 0.5f * 1.75f * s;
  EXPECT_FLOAT_EQ(runs(integral, "0").at(0).x, int_w - 0.18f * s);
  EXPECT_FLOAT_EQ(runs(integral, "1").at(0).x, int_w);
  EXPECT_FLOAT_EQ(integral.width, int_w + 7.1f + 0.12f * s);
}

TEST(MathLayout, AccentMarksSitOverTheBody) {
  const float s = 20.0f;
  const float f = 14.8f + 0.1f * s;  // V is tall
  MathBox group = lay(R"j(["a", "dot", ["g", [["i", "V"]]]])j");
  ASSERT_EQ(items_of<Dot>(group).size(), 1u);
  EXPECT_FLOAT_EQ(items_of<Dot>(group)[0].x, 5.0f);
  EXPECT_FLOAT_EQ(items_of<Dot>(group)[0].y, -f - 0.06f * s);
  EXPECT_FLOAT_EQ(items_of<Dot>(group)[0].radius, 1.1f);
  MathBox letter = lay(R"j(["a", "dot", ["i", "V"]])j");
  EXPECT_FLOAT_EQ(items_of<Dot>(letter)[0].x, 5.0f + 0.08f * s);
  EXPECT_FLOAT_EQ(letter.ascent, f + 0.22f * s);
  EXPECT_FLOAT_EQ(letter.width, 10.0f);
  EXPECT_FALSE(letter.italic_letter);

  // Half width clamped to [0.18 s, 2 s]: a one-letter body gets 4.5 -> 4.5.
  MathBox bar = lay(R"j(["a", "bar", ["i", "x"]])j");
  ASSERT_EQ(items_of<Bar>(bar).size(), 1u);
  EXPECT_FLOAT_EQ(items_of<Bar>(bar)[0].max_x - items_of<Bar>(bar)[0].min_x, 9.0f);
  EXPECT_EQ(items_of<Polyline>(lay(R"j(["a", "hat", ["i", "x"]])j"))[0].points.size(), 3u);
  EXPECT_EQ(items_of<Polyline>(lay(R"j(["a", "vec", ["i", "x"]])j")).size(), 2u);
  EXPECT_EQ(items_of<Dot>(lay(R"j(["a", "ddot", ["i", "x"]])j")).size(), 2u);
  EXPECT_EQ(items_of<Ring>(lay(R"j(["a", "ring", ["i", "x"]])j")).size(), 1u);
  for (const char* tree : {R"j(["a", "tilde", ["i", "x"]])j", R"j(["a", "", ["i", "x"]])j"}) {
    const auto wave = items_of<Polyline>(lay(tree));
    ASSERT_EQ(wave.size(), 1u) << tree;
    ASSERT_EQ(wave[0].points.size(), 13u) << tree;
    EXPECT_LT(wave[0].points[3].y, wave[0].points[0].y);  // rises first
  }
}

TEST(MathLayout, MatricesWithoutRowsOrColumnsAreEmptyButSound) {
  const float s = 20.0f;
  for (const char* tree : {R"j(["m", [], "", ""])j", R"j(["m", [[], []], "", ""])j"}) {
    MathBox box = lay(tree);
    EXPECT_EQ(box.width, 0.0f) << tree;
    EXPECT_TRUE(std::isfinite(box.ascent) && std::isfinite(box.descent)) << tree;
    EXPECT_TRUE(box.items.empty());
  }
  EXPECT_FLOAT_EQ(lay(R"j(["m", [], "", ""])j").ascent, 0.3f * s);
  EXPECT_FLOAT_EQ(lay(R"j(["m", [], "", ""])j").descent, 0.0f);
  // Two empty rows: (0.7 + 0.2) s each and one gap of 0.28 s.
  const float h = 2 * 0.9f * s + 0.28f * s;
  EXPECT_FLOAT_EQ(lay(R"j(["m", [[], []], "", ""])j").ascent, 0.3f * s + h / 2);
  // Delimiters around an empty matrix still close.
  MathBox fenced = lay(R"j(["m", [], "(", ")"])j");
  EXPECT_FLOAT_EQ(fenced.width, 2 * 0.45f * s + 2 * 0.18f * s);
}

TEST(MathLayout, MatrixColumnsAlignAndSizeFromEveryRow) {
  const float s = 20.0f;
  // Column widths 20 and 10; the second row has one cell.
  MathBox centred = lay(R"j(["m", [[["n", "ab"], ["n", "c"]], [["n", "d"]]], "", ""])j");
  EXPECT_FLOAT_EQ(centred.width, 20 + 0.8f * s + 10);
  EXPECT_FLOAT_EQ(runs(centred, "d").at(0).x, 5.0f);
  EXPECT_LT(runs(centred, "ab").at(0).y, runs(centred, "d").at(0).y);
  MathBox rl = lay(R"j(["m", [[["n", "ab"], ["n", "c"]], [["n", "d"], ["n", "ef"]]], "", "", "rl"])j");
  EXPECT_FLOAT_EQ(runs(rl, "d").at(0).x, 10.0f);  // flush right
  EXPECT_FLOAT_EQ(runs(rl, "c").at(0).x, 20 + s);  // flush left after a gap of s
  EXPECT_FLOAT_EQ(rl.width, 20 + s + 20);
  MathBox left = lay(R"j(["m", [[["n", "ab"], ["n", "c"]], [["n", "d"]]], "", "", "l"])j");
  EXPECT_FLOAT_EQ(runs(left, "d").at(0).x, 0.0f);
  // A fourth argument that is not a text centres.
  EXPECT_FLOAT_EQ(runs(lay(R"j(["m", [[["n", "ab"]], [["n", "d"]]], "", "", 7])j"), "d").at(0).x, 5.0f);
}

TEST(MathLayout, DelimitersGrowOnlyAroundTallBodies) {
  const float s = 20.0f;
  MathBox short_body = lay(R"j(["d", "(", ")", ["i", "x"]])j");
  EXPECT_EQ(runs(short_body, "(").size(), 1u);
  EXPECT_EQ(runs(short_body, ")").size(), 1u);
  EXPECT_FLOAT_EQ(short_body.width, 10 + 0.04f * s + 10 + 0.04f * s + 10);

  MathBox tall = lay(R"j(["d", "(", ")", ["f", ["n", "1"], ["n", "2"]]])j");
  EXPECT_TRUE(runs(tall, "(").empty());
  const auto curves = items_of<Polyline>(tall);
  ASSERT_EQ(curves.size(), 2u);
  EXPECT_EQ(curves[0].points.size(), 17u);
  const float frac_w = 2 * 2.4f + 10;
  EXPECT_FLOAT_EQ(tall.width, 2 * 0.45f * s + 2 * 0.1f * s + frac_w);
  // The drawn parenthesis covers the body plus 0.08 s.
  EXPECT_FLOAT_EQ(curves[0].points.front().y, -(24.95f + 0.08f * s));
  EXPECT_FLOAT_EQ(curves[0].points.back().y, 12.95f + 0.08f * s);

  MathBox open_missing = lay(R"j(["d", "", ")", ["i", "x"]])j");
  EXPECT_FLOAT_EQ(open_missing.width, 0.05f * s + 0.04f * s + 10 + 0.04f * s + 10);
}

TEST(MathLayout, StretchyDelimitersAreDrawnWithTheirPointCounts) {
  struct Case {
    const char* text;
    std::vector<std::size_t> points;  // per polyline; empty: a glyph run
    float glyph_ascent = 0;           // for a glyph run: its own ascent
  };
  for (const Case& c : {Case{"(", {17}}, Case{")", {17}}, Case{"[", {4}}, Case{"]", {4}}, Case{"⌈", {3}},
                        Case{"⌊", {3}}, Case{"⌉", {3}}, Case{"⌋", {3}}, Case{"{", {49}}, Case{"}", {49}},
                        Case{"|", {2}}, Case{"‖", {2, 2}}, Case{"⟨", {3}}, Case{"⟩", {3}}, Case{"<", {}, 10.8f},
                        Case{"((", {}, 14.8f}}) {
    MathBox box = desktop::stretchy_delimiter(kContext, c.text, 30, 10, 20);
    const auto lines = items_of<Polyline>(box);
    ASSERT_EQ(lines.size(), c.points.size()) << c.text;
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].points.size(), c.points[i]) << c.text;
    if (c.points.empty()) {
      EXPECT_EQ(runs(box, c.text).size(), 1u) << c.text;
      EXPECT_FLOAT_EQ(box.ascent, c.glyph_ascent) << c.text;  // the glyph's own extents
    } else {
      EXPECT_FLOAT_EQ(box.width, 9.0f) << c.text;
      EXPECT_EQ(box.ascent, 30.0f) << c.text;
      EXPECT_EQ(box.descent, 10.0f) << c.text;
      EXPECT_FLOAT_EQ(lines[0].stroke, 1.5f) << c.text;
    }
  }
  // The brace's ends curl to 0.82 W and its middle reaches 0.08 W.
  const auto brace = items_of<Polyline>(desktop::stretchy_delimiter(kContext, "{", 30, 10, 20))[0];
  EXPECT_FLOAT_EQ(brace.points.front().x, 0.82f * 9);
  EXPECT_FLOAT_EQ(brace.points[24].x, 0.08f * 9);
  // Without height nothing is divided by zero.
  const auto flat = items_of<Polyline>(desktop::stretchy_delimiter(kContext, "}", 0, 0, 20));
  ASSERT_EQ(flat.size(), 1u);
  for (const auto& p : flat[0].points) {
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  }
}

// ---- the typesetting check ---------------------------------------------------------------

TEST(TypesetCheck, ReportsProblemsEmptyBoxesAndExtents) {
  auto problem = [](const char* tree, float size = 21.0f) {
    auto r = desktop::typeset_check(kFonts, parse(tree), size);
    return std::holds_alternative<std::string>(r) ? std::get<std::string>(r) : "(typeset)";
  };
  EXPECT_EQ(problem(R"j(["g", []])j"), "empty or not finite: 0 x 0+0");
  EXPECT_EQ(problem(R"j(["g", [["q"], ["i"]]])j"), "unknown node q with 0 arguments");
  EXPECT_EQ(problem(R"j(["s", -1.0])j"), "empty or not finite: -21 x 0+0");
  EXPECT_EQ(problem(R"j(["i", "x"])j", std::numeric_limits<float>::infinity()), "empty or not finite: inf x inf+inf");
  auto ok = desktop::typeset_check(kFonts, parse(R"j(["s", 1.0])j"), 21.0f);
  ASSERT_TRUE(std::holds_alternative<desktop::TypesetSize>(ok));
  EXPECT_FLOAT_EQ(std::get<desktop::TypesetSize>(ok).width, 21.0f);
  EXPECT_EQ(std::get<desktop::TypesetSize>(ok).ascent, 0.0f);
  EXPECT_EQ(std::get<desktop::TypesetSize>(ok).descent, 0.0f);

  FakeMeasurer broken;
  broken.advance = std::numeric_limits<float>::quiet_NaN();
  auto nan = desktop::typeset_check(broken, parse(R"j(["n", "12"])j"), 20.0f);
  ASSERT_TRUE(std::holds_alternative<std::string>(nan));
  EXPECT_EQ(std::get<std::string>(nan), "empty or not finite: NaN x 14.8+0.39999998");
}

TEST(TypesetCheck, Float32TextIsShortestAndNeverInExponentForm) {
  const std::pair<float, const char*> cases[] = {
      {0.0f, "0"},       {12.5f, "12.5"}, {14.8f, "14.8"},       {1e-7f, "0.0000001"},
      {3e10f, "30000000000"}, {-21.0f, "-21"}, {-0.0f, "-0"}, {0.39999998f, "0.39999998"}, {1.5e-45f, "0.000000000000000000000000000000000000000000001"}, {std::numeric_limits<float>::quiet_NaN(), "NaN"},
      {std::numeric_limits<float>::infinity(), "inf"}, {-std::numeric_limits<float>::infinity(), "-inf"}};
  for (const auto& [x, text] : cases) EXPECT_EQ(desktop::float32_text(x), text);
}

TEST(TypesetCheck, EveryEquationAndConditionOfTheDocumentTypesets) {
  int equations = 0, conditions = 0;
  for (const auto& [key, cap] : desktop::model_document(0).caps) {
    if (cap.math) {
      auto r = desktop::typeset_check(kFonts, *cap.math, 21.0f);
      EXPECT_TRUE(std::holds_alternative<desktop::TypesetSize>(r)) << key << ": " << std::get<std::string>(r);
      ++equations;
    }
    for (const auto& tree : cap.cond_math) {
      if (!tree) continue;
      auto r = desktop::typeset_check(kFonts, *tree, 15.5f);
      EXPECT_TRUE(std::holds_alternative<desktop::TypesetSize>(r)) << key << ": " << std::get<std::string>(r);
      ++conditions;
    }
  }
  EXPECT_EQ(equations, 96);
  EXPECT_GT(conditions, 0);
}

}  // namespace
