// Painting mathematics through a recording panel: item placement, line
// breaking and shrinking, allocation, clipping and the text fallbacks.
#include "desktop/math_paint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>

#include "fake_measurer.h"
#include "json_fixture.h"
#include "qo/runtime/json.h"

namespace {

using desktop::Colour;
using desktop::GlyphRun;
using desktop::LabelRun;
using desktop::MathBox;
using desktop::Point;
using desktop::Rect;
using desktop::RunAlign;

// Every character is half the size wide; the baseline lies 0.8 of the size
// below the top.
const desktop::testing::FixedAdvanceMeasurer kFonts{0.5f, 0.8f};
// Passed as the fallback colour to every painting call. The item test expects each recorded op to
// carry it, even a glyph run whose own colour differs.
const Colour kInk{10, 20, 30, 255};
// Used only for the bullet label, so the formula tests can tell the bullet from the condition
// text, which gets no colour.
const Colour kBullet{200, 0, 0, 255};

// One recorded painter call. The kind names the method, and points holds its geometry: the text
// origin, the rectangle's two corners, every polyline point, a dot's centre, or a ring's centre
// followed by a point whose x is the ring's stroke.
struct Op {
  std::string kind;  // "text", "rect", "line", "dot", "ring"
  std::vector<Point> points;
  // Stays zero for rectangles, whose calls carry no size.
  float size = 0.0f;  // radius, stroke or text size
  std::string text;
  // For text this is the fallback argument, not the run's own colour.
  Colour colour;
};

// Appends one Op per call, so a test can compare the order and placement of everything a routine
// draws against another painter's recording.
class RecordingPainter : public desktop::MathPainter {
 public:
  void text(const GlyphRun& run, float x, float y, Colour fallback) override {
    ops.push_back(Op{"text", {{x, y}}, run.size, run.text, fallback});
  }
  void filled_rect(Point min, Point max, Colour colour) override { ops.push_back(Op{"rect", {min, max}, 0, "", colour}); }
  void polyline(const std::vector<Point>& points, float stroke, Colour colour) override {
    ops.push_back(Op{"line", points, stroke, "", colour});
  }
  void filled_circle(Point centre, float radius, Colour colour) override {
    ops.push_back(Op{"dot", {centre}, radius, "", colour});
  }
  void circle(Point centre, float radius, float stroke, Colour colour) override {
    // The Op has a single size slot, which the radius already takes, so the stroke rides in the x
    // of a second point.
    ops.push_back(Op{"ring", {centre, {stroke, 0}}, radius, "", colour});
  }
  std::vector<Op> ops;
};

// One paint call of the panel: the clip it was given and the ops drawn inside it.
struct Painted {
  Rect clip;
  std::vector<Op> ops;
};

// One plain label as the panel received it. An empty colour means the caller asked for the default
// text colour.
struct Label {
  std::string text;
  std::optional<Colour> colour;
  bool same_row = false;  // placed on the row of the item before
};

// A panel whose items stack from (20, 100) downwards; everything below
// `visible_bottom` is scrolled out of view.
class RecordingUi : public desktop::MathUi {
 public:
  // The width that available_width reports. No width passed to set_width changes it.
  explicit RecordingUi(float width) : width_(width) {}
  const desktop::TextMeasurer& fonts() const override { return kFonts; }
  float available_width() const override { return width_; }
  // Every request is kept. The fitting equation test expects exactly one, equal to the panel's
  // width.
  void set_width(float width) override { widths.push_back(width); }
  void label(std::string_view text, std::optional<Colour> colour) override {
    // The pending same-row flag is consumed here, so a same_row() call affects only the next
    // label.
    labels.push_back(Label{std::string(text), colour, next_same_row_});
    next_same_row_ = false;
  }
  void same_row() override { next_same_row_ = true; }
  // Only the last call's runs and wrap width are kept.
  void rich_label(const std::vector<LabelRun>& runs, float wrap_width) override {
    rich = runs;
    wrap = wrap_width;
  }
  // Rectangles stack at x = 20 from the running top, so each starts where the previous one ended.
  // For example, allocating 50 by 30 and then 40 by 20 gives {20, 100, 70, 130} and then {20, 130,
  // 60, 150}.
  Rect allocate(float width, float height) override {
    const Rect r{20.0f, y_, 20.0f + width, y_ + height};
    y_ += height;
    allocated.push_back(r);
    return r;
  }
  // Only the top edge counts. With visible_bottom at 110, a rectangle starting at 100 is visible
  // however far it reaches down, while one starting at 110 is not.
  bool is_visible(const Rect& rect) const override { return rect.min_y < visible_bottom; }
  Rect clip_rect() const override { return clip; }
  // Drawing runs at once into a fresh recorder. Its ops are stored with the clip the caller
  // passed, so tests can check both what was drawn and where it was cut.
  void paint(const Rect& clip_to, const std::function<void(desktop::MathPainter&)>& draw) override {
    RecordingPainter painter;
    draw(painter);
    painted.push_back(Painted{clip_to, std::move(painter.ops)});
  }

  // Large enough that clipping only matters in tests that narrow it.
  Rect clip{0.0f, 0.0f, 1000.0f, 1000.0f};
  // Far below any allocation, so every rectangle counts as visible unless a test lowers it.
  float visible_bottom = 1e9f;
  std::vector<float> widths;
  std::vector<Label> labels;
  std::vector<LabelRun> rich;
  // Stays at -1 when rich_label is never called.
  float wrap = -1.0f;
  std::vector<Rect> allocated;
  std::vector<Painted> painted;

 private:
  float width_;
  // Allocation starts here, which is why an expected clip grown by 2 begins at 98.
  float y_ = 100.0f;
  bool next_same_row_ = false;
};

qo::Json parse(std::string_view text) { return desktop::testing::parse_fixture(text); }

// Returns pointers into ops, so the result is good only while that vector lives unchanged.
std::vector<const Op*> texts(const std::vector<Op>& ops) {
  std::vector<const Op*> out;
  for (const Op& op : ops)
    if (op.kind == "text") out.push_back(&op);
  return out;
}

TEST(MathPaintItems, EveryItemMovedToTheOrigin) {
  // Each item is shifted by the origin (100, 50). The glyph at (2, -16) lands at (102, 34), the
  // bar's corner (10, -5) at (110, 45) and the polyline's (3, -4) at (103, 46).
  std::vector<desktop::MathItem> items = {
      GlyphRun{"x", "math-it", 21.0f, Colour{1, 1, 1, 255}, 2.0f, -16.0f},
      GlyphRun{"", "math", 21.0f, Colour{}, 0.0f, 0.0f},  // nothing to draw
      desktop::Bar{0.0f, -6.0f, 10.0f, -5.0f},
      desktop::Polyline{{{0.0f, 0.0f}, {3.0f, -4.0f}}, 1.5f},
      desktop::Polyline{{{0.0f, 0.0f}, {3.0f, -4.0f}}, 0.0f},  // no stroke
      desktop::Dot{4.0f, -2.0f, 1.0f},
      desktop::Ring{5.0f, -3.0f, 2.0f, 0.5f},
  };
  RecordingPainter painter;
  desktop::paint_math_items(painter, items, kInk, 100.0f, 50.0f);
  // Seven items give five ops: the glyph run with empty text and the polyline with zero stroke
  // draw nothing, and the rest keep their order.
  ASSERT_EQ(painter.ops.size(), 5u);
  const Op& t = painter.ops[0];
  EXPECT_EQ(t.kind, "text");
  EXPECT_EQ(t.text, "x");
  EXPECT_FLOAT_EQ(t.points[0].x, 102.0f);
  EXPECT_FLOAT_EQ(t.points[0].y, 34.0f);
  EXPECT_EQ(t.colour, kInk);  // the fallback colour
  const Op& bar = painter.ops[1];
  EXPECT_EQ(bar.kind, "rect");
  EXPECT_FLOAT_EQ(bar.points[0].y, 44.0f);
  EXPECT_FLOAT_EQ(bar.points[1].x, 110.0f);
  EXPECT_FLOAT_EQ(bar.points[1].y, 45.0f);
  const Op& line = painter.ops[2];
  EXPECT_EQ(line.kind, "line");
  ASSERT_EQ(line.points.size(), 2u);
  EXPECT_FLOAT_EQ(line.points[1].x, 103.0f);
  EXPECT_FLOAT_EQ(line.points[1].y, 46.0f);
  EXPECT_FLOAT_EQ(line.size, 1.5f);
  EXPECT_EQ(painter.ops[3].kind, "dot");
  EXPECT_FLOAT_EQ(painter.ops[3].points[0].x, 104.0f);
  EXPECT_FLOAT_EQ(painter.ops[3].size, 1.0f);
  const Op& ring = painter.ops[4];
  EXPECT_EQ(ring.kind, "ring");
  EXPECT_FLOAT_EQ(ring.points[0].y, 47.0f);
  EXPECT_FLOAT_EQ(ring.size, 2.0f);
  EXPECT_FLOAT_EQ(ring.points[1].x, 0.5f);  // the stroke
  // The items carry no colour here, so each op must use the fallback ink.
  for (const Op& op : painter.ops) EXPECT_EQ(op.colour, kInk) << op.kind;
}

// Gives the capability both a tree and equation runs, so a test can tell whether painting took the
// tree or fell back to the runs.
desktop::CapData with_math(std::string_view tree) {
  desktop::CapData cap;
  cap.math = parse(tree);
  cap.eq = {{"E = m c", 0}, {"2", 1}};
  return cap;
}

TEST(MathPaintEquation, FittingEquationIsOneLineWithMargins) {
  const desktop::CapData cap = with_math(R"(["g",[["i","E"],["o","="],["f",["i","m"],["n","2"]]]])");
  // The same layout at the full size 21 gives the width and height the painted equation must match
  // when nothing shrinks.
  const MathBox box = desktop::layout_with_fonts(kFonts, kInk, *cap.math, 21.0f);
  RecordingUi ui(600.0f);
  ui.clip = Rect{0.0f, 0.0f, 300.0f, 1000.0f};
  desktop::paint_equation(ui, cap, kInk);
  // The panel's width is requested once, even though the clip is narrower at 300.
  EXPECT_EQ(ui.widths, std::vector<float>{600.0f});
  ASSERT_EQ(ui.allocated.size(), 1u);
  const Rect& r = ui.allocated[0];
  EXPECT_FLOAT_EQ(r.max_x - r.min_x, box.width);
  // The 4 is a margin of 2 above and 2 below the box.
  EXPECT_FLOAT_EQ(r.max_y - r.min_y, box.ascent + box.descent + 4.0f);
  ASSERT_EQ(ui.painted.size(), 1u);
  // Grown by 2 on every side, then cut to the panel's clip.
  EXPECT_EQ(ui.painted[0].clip, (Rect{18.0f, 98.0f, std::min(300.0f, r.max_x + 2.0f), r.max_y + 2.0f}));
  // The box's items at the origin (left, top + 2 + ascent).
  RecordingPainter expected;
  // The drawing is rebuilt from the layout with the expected baseline, then each op's kind and
  // first y are compared. This checks that painting used exactly that origin.
  desktop::paint_math_items(expected, box.items, kInk, r.min_x, r.min_y + 2.0f + box.ascent);
  ASSERT_EQ(ui.painted[0].ops.size(), expected.ops.size());
  for (std::size_t i = 0; i < expected.ops.size(); ++i) {
    EXPECT_EQ(ui.painted[0].ops[i].kind, expected.ops[i].kind);
    EXPECT_FLOAT_EQ(ui.painted[0].ops[i].points[0].y, expected.ops[i].points[0].y);
  }
  // A tree that passes the check never touches the text fallbacks.
  EXPECT_TRUE(ui.labels.empty());
  EXPECT_TRUE(ui.rich.empty());
}

TEST(MathPaintEquation, WideEquationWithoutBreaksShrinksToItsFloor) {
  // 40 letters at 10.5 points each: 420 points wide at 21.
  std::string children;
  for (int i = 0; i < 40; ++i) children += std::string(i ? "," : "") + R"(["i","x"])";
  const desktop::CapData cap = with_math(R"(["g",[)" + children + "]]");
  struct Case {
    float panel;
    float size;  // of the painted glyphs
  };
  // A panel of 350 scales the size by 350/420, giving 17.5. At 100 and at 20 the scale would fall
  // below 0.7, so the glyphs stop at the floor 21 × 0.7 = 14.7.
  const Case cases[] = {{350.0f, 21.0f * 350.0f / 420.0f}, {100.0f, 21.0f * 0.7f}, {20.0f, 21.0f * 0.7f}};
  for (const Case& c : cases) {
    RecordingUi ui(c.panel);
    desktop::paint_equation(ui, cap, kInk);
    ASSERT_EQ(ui.allocated.size(), 1u) << c.panel;
    // The panel's width is raised to at least 80, and the allocation stays within that. This holds
    // even when floor-size glyphs run past it, as at 100, where 40 letters at 14.7 are 294 wide.
    const float room = std::max(c.panel, 80.0f);
    EXPECT_LE(ui.allocated[0].max_x - ui.allocated[0].min_x, room) << c.panel;
    ASSERT_FALSE(ui.painted.empty());
    const auto glyphs = texts(ui.painted[0].ops);
    // No break is possible, so all 40 glyphs sit on one line.
    ASSERT_EQ(glyphs.size(), 40u);
    EXPECT_NEAR(glyphs[0]->size, c.size, 1e-3f) << c.panel;
  }
}

TEST(MathPaintEquation, LinesBreakAtWideSpaces) {
  // Each letter is 10.5 wide at 21; one em between segments on a line is 21.
  struct Case {
    const char* tree;
    float width;
    std::vector<const char*> lines;
  };
  // In the second case, aaaa is 42 wide and b, 0.28 space, b is 26.88, making 110.88 with the 2-em
  // space, which is over 100. With one 21-wide em between them the segments take 89.88 and share a
  // line. In the third case, at 70, the leading space plus aaa is 52.5, bbbb is 42 and c is 10.5.
  // Since bbbb with c would need 73.5, each segment gets its own line, and the 0.99 space between
  // them disappears.
  const Case cases[] = {
      // Fits whole: the tree itself, spaces kept.
      {R"(["g",[["i","a"],["s",2.0],["i","b"]]])", 200.0f, {R"(["g",[["i","a"],["s",2.0],["i","b"]]])"}},
      // Too wide: a 2-em space becomes the one em between segments that share
      // a line; a 0.28 space is no break.
      {R"(["g",[["i","a"],["i","a"],["i","a"],["i","a"],["s",2.0],["i","b"],["s",0.28],["i","b"]]])", 100.0f,
       {R"(["g",[["g",[["i","a"],["i","a"],["i","a"],["i","a"]]],["s",1.0],["g",[["i","b"],["s",0.28],["i","b"]]]]])"}},
      // Segments that do not fit together go on lines of their own; a space
      // that starts a segment stays in it.
      {R"(["g",[["s",1.0],["i","a"],["i","a"],["i","a"],["s",1.0],["i","b"],["i","b"],["i","b"],["i","b"],["s",0.99],["i","c"]]])",
       70.0f,
       {R"(["g",[["g",[["s",1.0],["i","a"],["i","a"],["i","a"]]]]])",
        R"(["g",[["g",[["i","b"],["i","b"],["i","b"],["i","b"]]]]])", R"(["g",[["g",[["i","c"]]]]])"}},
      // A tree that is no group is one segment.
      {R"(["f",["g",[["i","a"],["i","a"],["i","a"],["i","a"],["i","a"],["i","a"],["i","a"],["i","a"],["i","a"],["i","a"]]],["n","2"]])",
       80.0f,
       {R"(["g",[["f",["g",[["i","a"],["i","a"],["i","a"],["i","a"],["i","a"],["i","a"],["i","a"],["i","a"],["i","a"],["i","a"]]],["n","2"]]]])"}},
  };
  for (const Case& c : cases) {
    // Lines come back as separate group trees at size 21 and are compared as compact JSON text.
    const std::vector<qo::Json> lines = desktop::equation_lines(kFonts, kInk, parse(c.tree), c.width);
    std::vector<std::string> got;
    for (const qo::Json& line : lines) got.push_back(qo::to_json_text(line));
    std::vector<std::string> want(c.lines.begin(), c.lines.end());
    EXPECT_EQ(got, want) << c.tree;
  }
}

TEST(MathPaintEquation, BrokenLinesStackAndScrolledOutLinesAreNotPainted) {
  const desktop::CapData cap = with_math(
      R"(["g",[["i","a"],["i","a"],["i","a"],["i","a"],["s",1.0],["i","b"],["i","b"],["i","b"],["i","b"]]])");
  // At size 21, aaaa and bbbb are 42 each and need 105 with the em between, more than 90, so they
  // go on two lines.
  RecordingUi ui(90.0f);
  // The first line starts at 100 and is visible. The second begins at the first one's bottom, past
  // 110, so it is allocated but not painted.
  ui.visible_bottom = 110.0f;
  desktop::paint_equation(ui, cap, kInk);
  ASSERT_EQ(ui.allocated.size(), 2u);
  // Lines stack without a gap.
  EXPECT_FLOAT_EQ(ui.allocated[1].min_y, ui.allocated[0].max_y);
  ASSERT_EQ(ui.painted.size(), 1u);  // the second line lies below the view
  const auto glyphs = texts(ui.painted[0].ops);
  ASSERT_EQ(glyphs.size(), 4u);
  EXPECT_EQ(glyphs[0]->text, "a");
}

TEST(MathPaintEquation, FallsBackToTheEquationRuns) {
  // Both with no tree and with a tree that fails the check, painting falls back to one rich label
  // built from the equation runs.
  desktop::CapData absent;
  absent.eq = {{"E = m c", 0}, {"2", 1}, {"max", 2}};
  desktop::CapData rejected = absent;
  rejected.math = parse(R"(["nope"])");
  for (const desktop::CapData* cap : {&absent, &rejected}) {
    RecordingUi ui(50.0f);
    desktop::paint_equation(ui, *cap, kInk);
    EXPECT_TRUE(ui.allocated.empty());
    EXPECT_FLOAT_EQ(ui.wrap, 50.0f);  // the panel's width, not raised to 80
    // There is one label run per equation run, in order. The run's number picks size and
    // alignment: 0 gives a centred run at 20, 1 a raised run at 13.2 and 2 a lowered one.
    ASSERT_EQ(ui.rich.size(), 3u);
    EXPECT_EQ(ui.rich[0].text, "E = m c");
    EXPECT_FLOAT_EQ(ui.rich[0].size, 20.0f);
    EXPECT_EQ(ui.rich[0].align, RunAlign::Centre);
    EXPECT_EQ(ui.rich[1].text, "2");
    EXPECT_FLOAT_EQ(ui.rich[1].size, 13.2f);
    EXPECT_EQ(ui.rich[1].align, RunAlign::Top);
    EXPECT_EQ(ui.rich[2].align, RunAlign::Bottom);
    for (const LabelRun& run : ui.rich) EXPECT_EQ(run.colour, kInk);
  }
}

TEST(MathPaintFormula, BulletThenTextWithoutATree) {
  struct Case {
    const char* condition;
    const char* label;
  };
  // The condition shows as text: a string without its quotes, an object as compact JSON, and a
  // number in its written form 12.50.
  const Case cases[] = {{R"("x > 0")", "x > 0"}, {R"({"min": 1, "of": [2, "a"]})", R"({"min":1,"of":[2,"a"]})"},
                        {"12.50", "12.50"}};
  for (const Case& c : cases) {
    RecordingUi ui(300.0f);
    // A null tree sends the condition to text.
    desktop::paint_formula(ui, kInk, kBullet, nullptr, parse(c.condition));
    ASSERT_EQ(ui.labels.size(), 2u);
    EXPECT_EQ(ui.labels[0].text, "•");
    EXPECT_EQ(ui.labels[0].colour, kBullet);
    EXPECT_EQ(ui.labels[1].text, c.label);
    EXPECT_FALSE(ui.labels[1].colour.has_value());  // the default text colour
    // The condition text joins the bullet's row.
    EXPECT_TRUE(ui.labels[1].same_row);
    // A text condition allocates no drawing area.
    EXPECT_TRUE(ui.allocated.empty());
  }
}

TEST(MathPaintFormula, TreeShrinksToFitButNotBelowItsFloor) {
  // Ten letters: 77.5 wide at 15.5.
  const qo::Json tree =
      parse(R"(["g",[["i","a"],["i","b"],["i","c"],["i","d"],["i","e"],["i","f"],["i","g"],["i","h"],["i","i"],["i","j"]]])");
  struct Case {
    float panel;
    float size;
  };
  // At 15.5 the ten letters are 77.5 wide, which fits in the width of at least 80 for every panel
  // here, so none shrink.
  const Case cases[] = {{300.0f, 15.5f}, {60.0f, 15.5f}, {10.0f, 15.5f}};  // W is at least 80
  const qo::Json wide = parse(
      R"(["g",[["i","a"],["i","b"],["i","c"],["i","d"],["i","e"],["i","f"],["i","g"],["i","h"],["i","i"],["i","j"],["i","k"],["i","l"],["i","m"],["i","n"],["i","o"],["i","p"],["i","q"],["i","r"],["i","s"],["i","t"]]])");
  // Twenty letters are 155 wide at 15.5. A panel of 120 scales by 120/155 to a size of 12. A panel
  // of 80 would give 8, below the floor 15.5 × 0.75 = 11.625, so the size stops there.
  const Case wide_cases[] = {{120.0f, 15.5f * 120.0f / 155.0f}, {80.0f, 11.625f}};
  auto check = [&](const qo::Json& t, const Case& c) {
    RecordingUi ui(c.panel);
    // The condition is ignored whenever a tree is given.
    desktop::paint_formula(ui, kInk, kBullet, &t, qo::Json("ignored"));
    // Only the bullet is a label; the tree is painted instead.
    ASSERT_EQ(ui.labels.size(), 1u);
    EXPECT_EQ(ui.labels[0].text, "•");
    ASSERT_EQ(ui.allocated.size(), 1u);
    const Rect& r = ui.allocated[0];
    // The 1e-3 of slack allows for rounding in the scaled width.
    EXPECT_LE(r.max_x - r.min_x, std::max(c.panel, 80.0f) + 1e-3f);
    ASSERT_EQ(ui.painted.size(), 1u);
    const auto glyphs = texts(ui.painted[0].ops);
    ASSERT_FALSE(glyphs.empty());
    EXPECT_NEAR(glyphs[0]->size, c.size, 1e-3f) << c.panel;
    // Text style: the box sits 1 below the rectangle's top.
    const MathBox box = desktop::layout_with_fonts(kFonts, kInk, t, glyphs[0]->size);
    // Here the margin is 1 above and 1 below the box, half the equation's.
    EXPECT_NEAR(r.max_y - r.min_y, box.ascent + box.descent + 2.0f, 1e-3f);
  };
  for (const Case& c : cases) check(tree, c);
  for (const Case& c : wide_cases) check(wide, c);
}

// A condition is typeset only from a tree that is there and checks; past the
// end of the trees, or where the document gives none, it shows as text.
TEST(MathPaintFormula, ConditionTreeOnlyWhenItChecks) {
  desktop::CapData cap;
  // Five conditions but four trees, so index 4 lies past the end of the trees.
  cap.conditions = {qo::Json("a"), qo::Json("b"), qo::Json("c"), qo::Json("d"), qo::Json("e")};
  // Index 1 has no tree, index 2 fails the check and index 3 is a default Json.
  cap.cond_math = {parse(R"(["i","x"])"), std::nullopt, parse(R"(["nope"])"), qo::Json()};
  struct Case {
    std::size_t index;
    bool typeset;
  };
  const Case cases[] = {{0, true}, {1, false}, {2, false}, {3, false}, {4, false}, {99, false}};
  for (const Case& c : cases) {
    const qo::Json* tree = desktop::condition_tree(cap, c.index);
    if (c.typeset)
      EXPECT_EQ(tree, &*cap.cond_math[c.index]) << c.index;
    else
      EXPECT_EQ(tree, nullptr) << c.index;
  }
}

TEST(MathPaint, Intersect) {
  // The overlap takes the larger minimums and the smaller maximums: x from 5 to 10 and y from 0 to
  // 8.
  EXPECT_EQ(desktop::intersect(Rect{0, 0, 10, 10}, Rect{5, -5, 20, 8}), (Rect{5, 0, 10, 8}));
  const Rect apart = desktop::intersect(Rect{0, 0, 1, 1}, Rect{5, 5, 6, 6});
  // Disjoint rectangles yield an inverted rectangle whose max_x lies below its min_x.
  EXPECT_LT(apart.max_x, apart.min_x);
}

}  // namespace
