// Points and vectors in the plane: one scale for both axes, labels, squares,
// stars, the separating line, and vectors from the origin.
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

// Parses the text with json_of and wraps it as a JSON input value.
InputValue json(const std::string& text) { return InputValue::json(figtest::json_of(text)); }

// Builds n rows [i, i % 3] as JSON text; for example, rows_json(3) is [[0,0],[1,1],[2,2]]. The
// tests use it to reach row-count limits.
std::string rows_json(int n) {
  std::string s = "[";
  for (int i = 0; i < n; ++i) {
    if (i) s += ",";
    s += "[";
    s += std::to_string(i);
    s += ",";
    s += std::to_string(i % 3);
    s += "]";
  }
  s += "]";
  return s;
}

// One procedure with no primary output. Its inputs cover the plane roles: point matrices pts and
// more, vectors w, p, v (length) and t (time), text b, and edges g.
struct Plane {
  Pack pack = PackBuilder()
                  .kind("length", "m")
                  .kind("time", "s")
                  .procedure("syn_plane", "",
                             {{"pts", "matrix"}, {"more", "matrix"}, {"w", "vector"}, {"b", "text"}, {"p", "vector"},
                              {"v", "vector", "length"}, {"t", "vector", "time"}, {"g", "edges"}},
                             {})
                  .build();
  // Builds the plan from the entered inputs and the answer values, which default to one scalar
  // total = 1, and returns plane_figure's result. A value's third field is its unit.
  std::optional<FigureBody> figure(RequestInputs in, std::vector<OutValue> values = {{"total", "1"}}) {
    const std::optional<FigurePlan> plan = build_plan(pack, "syn_plane", solved(std::move(values)), in);
    EXPECT_TRUE(plan);
    return plane_figure(*plan);
  }
};

// Checks the figure as a "plane" chart; a non-empty dump names the saved SVG.
void check(const FigureBody& fig, std::string_view dump = {}) {
  test_support::expect_sound_figure(fig, "plane", dump);
}

TEST(ChartPlane, PointsOfAMatrixInput) {
  Plane p;
  // Across, x = 0, 1, 2 land at 199.1, 300.0, 400.9, a step of 100.9. Up, y = 1 sits 100.8 above y
  // = 0.
  const std::optional<FigureBody> fig = p.figure({{"pts", json("[[0, 0], [1, 1], [2, 0]]")}});
  ASSERT_TRUE(fig);
  EXPECT_EQ(fig->title, "The points of pts in the plane");
  EXPECT_EQ(fig->caption, "The 3 rows of pts as points (first column across, second up).");
  for (const char* dot : {"<circle class=\"qop-d\" cx=\"199.1\" cy=\"211.4\" r=\"5\"/>",
                          "<circle class=\"qop-d\" cx=\"300.0\" cy=\"110.6\" r=\"5\"/>",
                          "<circle class=\"qop-d\" cx=\"400.9\" cy=\"211.4\" r=\"5\"/>"})
    EXPECT_NE(fig->body.find(dot), std::string::npos) << dot;
  check(*fig);
  // Two points are too few, 401 rows too many, and an edges input g beside the points also gives
  // no plane chart.
  EXPECT_FALSE(p.figure({{"pts", json("[[0, 0], [1, 1]]")}}));
  EXPECT_FALSE(p.figure({{"pts", json(rows_json(401))}}));
  EXPECT_FALSE(p.figure({{"pts", json("[[0, 0], [1, 1], [2, 0]]")}, {"g", json("[[\"a\", \"b\"]]")}}));
}

// Coincident points sit in the middle; points whose spread overflows give no
// chart rather than one drawn at "nan".
TEST(ChartPlane, CoincidentAndHugePoints) {
  Plane p;
  const std::optional<FigureBody> same = p.figure({{"pts", json("[[1, 1], [1, 1], [1, 1]]")}});
  ASSERT_TRUE(same);
  // Three equal points all fall on one dot at (300.0, 161.0).
  EXPECT_EQ(count_of(same->body, "<circle class=\"qop-d\" cx=\"300.0\" cy=\"161.0\" r=\"5\"/>"), 3u);
  check(*same);
  // A spread of 2e308 overflows a double, so no chart is drawn; a spread of 2e300 fits and draws.
  EXPECT_FALSE(p.figure({{"pts", json("[[1e308, 0], [-1e308, 0], [0, 0]]")}}));
  const std::optional<FigureBody> big = p.figure({{"pts", json("[[1e300, 0], [-1e300, 0], [0, 1e300]]")}});
  ASSERT_TRUE(big);
  check(*big);
}

TEST(ChartPlane, SeparatingLineStarsAndSquares) {
  Plane p;
  // With w = (1, -1) and b given as text with a unit ("0 m"), w.x + b = 0 is the line y = x, drawn
  // dashed.
  const std::optional<FigureBody> fig = p.figure({{"pts", json("[[0, 0], [1, 1], [2, 0]]")},
                                                  {"w", json("[1, -1]")},
                                                  {"b", InputValue::text("0 m")}});
  ASSERT_TRUE(fig);
  EXPECT_NE(fig->body.find("<line class=\"qop-c4\" stroke-dasharray=\"6 4\" x1=\"96.0\" y1=\"314.6\" x2=\"504.0\" "
                           "y2=\"-93.4\"/>"),
            std::string::npos);
  EXPECT_EQ(fig->caption.substr(fig->caption.size() - 25), " Line: where w.x + b = 0.");
  check(*fig, "plane-points");

  // With w = (1, 0) and b = -1, the line is x = 1. It is vertical at 300.0, the same across
  // position as the point (1, 1).
  const std::optional<FigureBody> vertical =
      p.figure({{"pts", json("[[0, 0], [1, 1], [2, 0]]")}, {"w", json("[1, 0]")}, {"b", InputValue::integer(-1)}});
  ASSERT_TRUE(vertical);
  EXPECT_NE(vertical->body.find("x1=\"300.0\" y1=\"278.0\" x2=\"300.0\" y2=\"44.0\""), std::string::npos);

  // A vector input p not tied to an answer is drawn as one star marker and named in the caption.
  const std::optional<FigureBody> star = p.figure({{"pts", json("[[0, 0], [1, 1], [2, 0]]")}, {"p", json("[4, 2]")}});
  ASSERT_TRUE(star);
  EXPECT_NE(star->caption.find(" Star: p = (4, 2)."), std::string::npos);
  EXPECT_EQ(count_of(star->body, "<path class=\"qop-m\" d=\"M"), 1u);

  // Squares come from the answer's centres (40 rows) and the input more (20 rows), 60 in all. The
  // answer is listed first in the caption.
  const std::optional<FigureBody> squares =
      p.figure({{"pts", json("[[0, 0], [1, 1], [2, 0]]")}, {"more", json(rows_json(20))}}, {{"centres", rows_json(40)}});
  ASSERT_TRUE(squares);
  EXPECT_EQ(count_of(squares->body, "<rect class=\"qop-k\""), 60u);
  EXPECT_NE(squares->caption.find(" Squares: centres (40 points). Squares: more (20 points)."), std::string::npos);
  const std::optional<FigureBody> too_many =
      p.figure({{"pts", json("[[0, 0], [1, 1], [2, 0]]")}, {"more", json(rows_json(21))}});
  EXPECT_EQ(count_of(too_many->body, "<rect class=\"qop-k\""), 0u);
}

TEST(ChartPlane, ColourLabels) {
  Plane p;
  // The answer cluster labels each point. The two "a" points keep the base dot class, the "b"
  // point gets the second class, and each label gets a legend entry.
  const std::optional<FigureBody> fig =
      p.figure({{"pts", json("[[0, 0], [1, 1], [2, 0]]")}}, {{"cluster", "[\"a\", \"b\", \"a\"]"}});
  ASSERT_TRUE(fig);
  EXPECT_EQ(count_of(fig->body, "<circle class=\"qop-d\""), 2u);
  EXPECT_EQ(count_of(fig->body, "<circle class=\"qop-d2\""), 1u);
  EXPECT_NE(fig->body.find(">cluster a</text>"), std::string::npos);
  EXPECT_NE(fig->body.find(">cluster b</text>"), std::string::npos);
  EXPECT_NE(fig->caption.find(", coloured by cluster."), std::string::npos);
  // With five distinct labels in k there is no legend, and only two of the five dots keep the base
  // class.
  const std::optional<FigureBody> five = p.figure({{"pts", json(rows_json(5))}}, {{"k", "[1, 2, 3, 4, 5]"}});
  ASSERT_TRUE(five);
  EXPECT_EQ(count_of(five->body, "class=\"qop-lt\""), 0u);  // no legend for five labels
  EXPECT_EQ(count_of(five->body, "<circle class=\"qop-d\""), 2u);
  check(*fig, "plane-labels");
}

TEST(ChartPlane, VectorsFromTheOrigin) {
  Plane p;
  // Input v has kind length and answer r is in metres, so they share a unit and both are drawn
  // from the origin; r is an answer and gets a bold label.
  const std::optional<FigureBody> fig = p.figure({{"v", json("[1, 0]")}}, {{"r", "[3, 4]", "m"}});
  ASSERT_TRUE(fig);
  EXPECT_EQ(fig->title, "The vectors in the plane");
  EXPECT_EQ(fig->caption, "Each vector drawn from the origin: v = (1, 0), r = (3, 4) (answers drawn bold).");
  // The origin sits at (224.4, 261.9). v = (1, 0) ends 50.4 across. r = (3, 4) ends 151.2 across
  // and 201.8 up, which is 3 and about 4 steps of 50.4.
  EXPECT_NE(fig->body.find("<line class=\"qop-c4\" x1=\"224.4\" y1=\"261.9\" x2=\"274.8\" y2=\"261.9\"/>"
                           "<circle class=\"qop-d4\" cx=\"274.8\" cy=\"261.9\" r=\"4.5\"/>"),
            std::string::npos);
  EXPECT_NE(fig->body.find("<line class=\"qop-c2\" x1=\"224.4\" y1=\"261.9\" x2=\"375.6\" y2=\"60.1\"/>"
                           "<circle class=\"qop-d2\" cx=\"375.6\" cy=\"60.1\" r=\"4.5\"/>"
                           "<text class=\"qop-bt\" x=\"382.6\" y=\"53.1\">r (3, 4)</text>"),
            std::string::npos);
  check(*fig, "plane-vectors");

  EXPECT_FALSE(p.figure({{"t", json("[1, 0]")}}, {{"r", "[3, 4]", "m"}}));  // another unit, one left
  EXPECT_FALSE(p.figure({{"v", json("[1, 0]")}, {"p", json("[1, 2]")}}));   // no answer vector
  // A zero answer vector is named in the caption as not drawn, while the chart still comes out.
  const std::optional<FigureBody> zero =
      p.figure({{"v", json("[1, 0]")}}, {{"r", "[3, 4]", "m"}, {"z", "[0, 0]", "m"}});
  ASSERT_TRUE(zero);
  EXPECT_NE(zero->caption.find(" Zero (not drawn): z."), std::string::npos);
  // Without inputs, r and a zero z leave only one vector to draw, which gives no chart.
  EXPECT_FALSE(p.figure({}, {{"r", "[3, 4]"}, {"z", "[0, 0]"}}));
  const std::optional<FigureBody> six =
      p.figure({}, {{"a", "[1, 2]"}, {"b", "[2, 1]"}, {"c", "[3, 1]"}, {"d", "[1, 3]"}, {"e", "[2, 2]"}, {"f", "[5, 5]"}});
  ASSERT_TRUE(six);
  EXPECT_EQ(count_of(six->body, "<line class=\"qop-c"), 5u);
  EXPECT_EQ(six->caption.find("f = "), std::string::npos);
}

}  // namespace
}  // namespace qo::figures
