// The network chart: edges from an input or from the answer, layout on a
// circle or at given coordinates, filled, ringed and valued nodes.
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

InputValue json(const char* text) { return InputValue::json(figtest::json_of(text)); }
InputValue text(const char* t) { return InputValue::text(t); }

// Declares one input of each kind the chart reads and no outputs; figure builds a plan from the
// given answer values, with total = 1 by default, and draws the graph.
struct Graph {
  Pack pack = PackBuilder()
                  .procedure("syn_graph", "",
                             {{"roads", "edges"}, {"at", "matrix"}, {"via", "text"}, {"k", "number"}, {"v", "vector"}},
                             {})
                  .build();
  std::optional<FigureBody> figure(RequestInputs in, std::vector<OutValue> values = {{"total", "1"}}) {
    const std::optional<FigurePlan> plan = build_plan(pack, "syn_graph", solved(std::move(values)), in);
    EXPECT_TRUE(plan);
    return graph_figure(*plan);
  }
};

// Texts built by appending (GCC 12 warns falsely on some concatenations).
std::string edges_json(int n, bool weighted, int nodes = 0) {
  std::string s = "[";
  for (int i = 0; i < n; ++i) {
    if (i) s += ",";
    const int a = nodes ? i % nodes : i, b = nodes ? (i + 1) % nodes : i + 1;
    s += "[\"n";
    s += std::to_string(a);
    s += "\",\"n";
    s += std::to_string(b);
    s += "\"";
    if (weighted) {
      s += ",";
      s += std::to_string(i + 1);
    }
    s += "]";
  }
  s += "]";
  return s;
}

void check(const FigureBody& fig, std::string_view dump = {}) {
  test_support::expect_sound_figure(fig, "graph", dump);
}

TEST(ChartNetwork, EdgesInputOnACircle) {
  Graph g;
  // A is drawn at the top, B at the lower right (x 418) and C at the lower left (x 182), with
  // edges as lines between the centres.
  const std::optional<FigureBody> fig = g.figure({{"roads", json("[[\"A\", \"B\"], [\"B\", \"C\"]]")}});
  ASSERT_TRUE(fig);
  EXPECT_EQ(fig->title, "The network of roads (3 nodes, 2 edges)");
  EXPECT_EQ(fig->caption, "The 2 edges as given, drawn with the nodes on a circle.");
  for (const char* node : {"<circle class=\"qop-d4\" cx=\"300.0\" cy=\"56.0\" r=\"13\"/>"
                           "<text class=\"qop-bt\" x=\"300.0\" y=\"60.5\" text-anchor=\"middle\">A</text>",
                           "cx=\"418.0\" cy=\"219.5\"", "cx=\"182.0\" cy=\"219.5\""})
    EXPECT_NE(fig->body.find(node), std::string::npos) << node;
  EXPECT_NE(fig->body.find("<line class=\"qop-k\" x1=\"300.0\" y1=\"56.0\" x2=\"418.0\" y2=\"219.5\"/>"),
            std::string::npos);
  check(*fig, "network-circle");

  // With two nodes the second sits straight below at y = 274; Alice is cut to A..., while Bob
  // fits.
  const std::optional<FigureBody> two = g.figure({{"roads", json("[[\"Alice\", \"Bob\"]]")}});
  ASSERT_TRUE(two);
  EXPECT_NE(two->body.find("cx=\"300.0\" cy=\"274.0\""), std::string::npos);
  EXPECT_NE(two->body.find(">A...</text>"), std::string::npos);
  EXPECT_NE(two->body.find(">Bob</text>"), std::string::npos);
}

TEST(ChartNetwork, EdgeAndNodeLimits) {
  Graph g;
  // 61 edges are refused even over 5 nodes; a chain of 33 edges has 34 nodes and is refused, while
  // 32 nodes pass, each drawn with radius 9.
  EXPECT_FALSE(g.figure({{"roads", json(edges_json(61, false, 5).c_str())}}));
  EXPECT_FALSE(g.figure({{"roads", json(edges_json(33, false).c_str())}}));  // 34 nodes
  const std::optional<FigureBody> many = g.figure({{"roads", json(edges_json(31, false).c_str())}});  // 32 nodes
  ASSERT_TRUE(many);
  EXPECT_EQ(count_of(many->body, "r=\"9\""), 32u);
  // weights only on charts of at most 30 edges
  const std::optional<FigureBody> w30 = g.figure({{"roads", json(edges_json(30, true, 10).c_str())}});
  ASSERT_TRUE(w30);
  EXPECT_EQ(count_of(w30->body, "class=\"qop-vt\""), 30u);
  EXPECT_NE(w30->caption.find("(weights written on them)"), std::string::npos);
  const std::optional<FigureBody> w31 = g.figure({{"roads", json(edges_json(31, true, 10).c_str())}});
  ASSERT_TRUE(w31);
  EXPECT_EQ(count_of(w31->body, "class=\"qop-vt\""), 0u);
  // a self-loop: one node, a line of no length
  const std::optional<FigureBody> loop = g.figure({{"roads", json("[[\"A\", \"A\"], [\"A\", \"B\"]]")}});
  // A and A count as one node, so the graph has two nodes in all.
  ASSERT_TRUE(loop);
  EXPECT_NE(loop->title.find("(2 nodes, 2 edges)"), std::string::npos);
  check(*w30, "network-weights");
}

TEST(ChartNetwork, EdgesFromTheAnswer) {
  Graph g;
  std::string hundred = "[";
  for (int i = 0; i < 100; ++i) {
    if (i) hundred += ",";
    hundred += "[";
    hundred += std::to_string(i % 7);
    hundred += ",";
    hundred += std::to_string((i + 1) % 7);
    hundred += "]";
  }
  hundred += "]";
  // 100 answer edges over 7 nodes are not refused but cut to 60; with the roads input empty, the
  // answer's mst_edges is drawn and named in the title.
  const std::optional<FigureBody> fig = g.figure({{"roads", json("[]")}}, {{"mst_edges", hundred}});
  ASSERT_TRUE(fig);
  EXPECT_EQ(fig->title, "The computed mst_edges as a graph");
  EXPECT_EQ(fig->caption.substr(0, 26), "The 60 edges as given, dra");
  // An answer edge with only one endpoint gives no figure.
  EXPECT_FALSE(g.figure({}, {{"edges", "[[\"A\", \"B\"], [\"C\"]]"}}));
}

TEST(ChartNetwork, GivenCoordinates) {
  Graph g;
  const std::optional<FigureBody> fig = g.figure(
      {{"roads", json("[[\"0\", \"1\"], [\"1\", \"2\"]]")}, {"at", json("[[0, 0], [10, 0], [0, 10]]")}});
  ASSERT_TRUE(fig);
  EXPECT_EQ(fig->caption, "The 2 edges as given, drawn at the given coordinates.");
  for (const char* at : {"cx=\"199.1\" cy=\"261.9\"", "cx=\"400.9\" cy=\"261.9\"", "cx=\"199.1\" cy=\"60.1\""})
    EXPECT_NE(fig->body.find(at), std::string::npos) << at;
  const std::optional<FigureBody> two =
      g.figure({{"roads", json("[[\"0\", \"+1\"]]")}, {"at", json("[[0, 0], [10, 0]]")}});
  ASSERT_TRUE(two);
  EXPECT_NE(two->body.find("cx=\"400.9\" cy=\"161.0\""), std::string::npos);
  // Equal points both go to the centre, (300, 161).
  const std::optional<FigureBody> same = g.figure({{"roads", json("[[\"0\", \"1\"]]")}, {"at", json("[[5, 5], [5, 5]]")}});
  ASSERT_TRUE(same);
  EXPECT_EQ(count_of(same->body, "cx=\"300.0\" cy=\"161.0\""), 2u);
  // A negative name or a name with a letter in it leaves the coordinates unused, and the nodes
  // fall back to the circle.
  for (const char* names : {"[[\"0\", \"-1\"]]", "[[\"0\", \"01a\"]]"}) {
    const std::optional<FigureBody> circle = g.figure({{"roads", json(names)}, {"at", json("[[0, 0], [1, 1]]")}});
    ASSERT_TRUE(circle);
    EXPECT_NE(circle->caption.find("on a circle"), std::string::npos);
  }
}

TEST(ChartNetwork, FilledRingedAndValuedNodes) {
  Graph g;
  const RequestInputs abc = {{"roads", json("[[\"A\", \"B\"], [\"B\", \"C\"]]")}};
  struct Case {
    std::vector<OutValue> values;
    std::string ending;
  };
  // Answer values that name nodes fill them and list them, keeping duplicates; result does not
  // fill, nor does a path that names every node; a numeric vector is written under the nodes.
  const Case cases[] = {
      {{{"nearest", "\"B\""}}, " Filled: nodes named by the answer (B)."},
      {{{"result", "\"B\""}}, "on a circle."},
      {{{"best_a", "\"B\""}, {"best_b", "\"B\""}}, " Filled: nodes named by the answer (B, B)."},
      {{{"path", "[\"A\", \"C\"]"}}, " Filled: nodes named by the answer (A, C)."},
      {{{"path", "[\"A\", \"B\", \"C\"]"}}, "on a circle."},
      {{{"degree", "[1, 2.5, 1]"}}, " Under each node: its degree."},
  };
  for (const Case& c : cases) {
    const std::optional<FigureBody> fig = g.figure(abc, c.values);
    ASSERT_TRUE(fig);
    // Only the end of each caption is compared.
    EXPECT_EQ(fig->caption.substr(fig->caption.size() - c.ending.size()), c.ending);
  }
  const std::optional<FigureBody> valued = g.figure(abc, {{"degree", "[1, 2.5, 1]"}});
  // Node A's value, 1, is written 28 below its centre at 56.
  EXPECT_NE(valued->body.find("<text class=\"qop-vt\" x=\"300.0\" y=\"84.0\" text-anchor=\"middle\">1</text>"),
            std::string::npos);
  // The text B; C rings both nodes, and B, named by nearest, is filled and ringed at once.
  const std::optional<FigureBody> ringed = g.figure(
      {{"roads", json("[[\"A\", \"B\"], [\"B\", \"C\"]]")}, {"via", text("B; C")}}, {{"nearest", "\"B\""}});
  ASSERT_TRUE(ringed);
  EXPECT_NE(ringed->caption.find(" Ringed: nodes named in the inputs (B, C)."), std::string::npos);
  EXPECT_EQ(count_of(ringed->body, "<circle class=\"qop-k\""), 2u);
  EXPECT_NE(ringed->body.find("<circle class=\"qop-d\" cx=\"418.0\""), std::string::npos);
  check(*ringed, "network-marked");
  // When the inputs name every node, no ring note is written.
  const std::optional<FigureBody> all = g.figure({{"roads", json("[[\"A\", \"B\"], [\"B\", \"C\"]]")}, {"via", text("A B C")}});
  EXPECT_EQ(all->caption.find("Ringed"), std::string::npos);
  // A number input whose value matches a node name rings that node.
  const std::optional<FigureBody> numbered =
      g.figure({{"roads", json("[[\"1\", \"2\"], [\"2\", \"3\"]]")}, {"k", InputValue::integer(2)}});
  EXPECT_NE(numbered->caption.find("Ringed: nodes named in the inputs (2)."), std::string::npos);
}

TEST(ChartNetwork, SplitNodeList) {
  // Semicolons, commas and whitespace all split the list, and empty pieces are dropped.
  EXPECT_EQ(split_node_list(" B; C,,D  E "), (std::vector<std::string>{"B", "C", "D", "E"}));
  EXPECT_TRUE(split_node_list(" ;, ").empty());
}

}  // namespace
}  // namespace qo::figures
