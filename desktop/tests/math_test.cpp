/*
 * Checks check_math_tree, which walks a JSON math tree depth-first and returns its first problem
 * as a message, or nothing when the whole tree is acceptable. A node is an array headed by a kind
 * string, and each kind accepts only certain argument counts and argument shapes. A parameterised
 * suite pairs trees with their exact messages, kind by kind. Two further tests require a worked
 * example and every equation and condition tree of the embedded model document to pass.
 */
#include "desktop/math.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "hp/data.h"
#include "json_fixture.h"
#include "qo/runtime/json.h"

namespace {

qo::Json parse(std::string_view text) { return desktop::testing::parse_fixture(text); }

// A tree as JSON text and the exact message expected for it.
struct TreeCase {
  const char* tree;
  const char* problem;  // nullptr: accepted
};

class MathTreeCheck : public ::testing::TestWithParam<TreeCase> {};

// When a tree should pass, any message it got is printed with it.
TEST_P(MathTreeCheck, ReportsTheFirstProblem) {
  const TreeCase& c = GetParam();
  std::optional<std::string> got = desktop::check_math_tree(parse(c.tree));
  if (c.problem == nullptr) {
    EXPECT_FALSE(got.has_value()) << c.tree << " -> " << got.value_or("");
  } else {
    ASSERT_TRUE(got.has_value()) << c.tree;
    EXPECT_EQ(*got, c.problem) << c.tree;
  }
}

// A node that passes the check, spliced into the raw strings by literal concatenation.
#define X R"j(["i", "x"])j"

// Messages follow fixed shapes. A value that is not an array headed by a string is "not a node"
// with its compact JSON. A wrong argument count is "unknown node" with the kind and the count of
// elements after it, so ["^", x] has 1 argument. A bad argument names the kind and what it needed:
// text, row, rows or em. Trailing extras pass for text kinds, spaces and matrices, and for
// fractions and radicals after their node arguments. A negative space passes. Matrix rows hold
// nodes, so a row given as one node fails on its first string.
INSTANTIATE_TEST_SUITE_P(
    Nodes, MathTreeCheck,
    ::testing::Values(
        // not a node at all
        TreeCase{"5", "not a node: 5"}, TreeCase{"[]", "not a node: []"},
        TreeCase{"[1, 2]", "not a node: [1,2]"}, TreeCase{"null", "not a node: null"},
        TreeCase{R"j({"a": [1, "b c"]})j", R"j(not a node: {"a":[1,"b c"]})j"},
        // texts
        TreeCase{R"j(["i"])j", "i: text"}, TreeCase{R"j(["i", 5])j", "i: text"},
        TreeCase{R"j(["i", "x", 7])j", nullptr}, TreeCase{R"j(["t", ""])j", nullptr},
        TreeCase{R"j(["r", null])j", "r: text"}, TreeCase{R"j(["k", "v"])j", nullptr},
        // groups
        TreeCase{R"j(["g"])j", "g: row"}, TreeCase{R"j(["g", "x"])j", "g: row"},
        TreeCase{R"j(["g", []])j", nullptr},
        TreeCase{R"j(["g", [)j" X R"j(, 3]])j", "not a node: 3"},
        // counts and unknown kinds
        TreeCase{R"j(["^", ["i", "x"]])j", "unknown node ^ with 1 arguments"},
        TreeCase{R"j(["^_", )j" X "," X R"j(])j", "unknown node ^_ with 2 arguments"},
        TreeCase{R"j(["xy", 1])j", "unknown node xy with 1 arguments"},
        TreeCase{R"j([""])j", "unknown node  with 0 arguments"},
        TreeCase{R"j(["gg", []])j", "unknown node gg with 1 arguments"},
        TreeCase{R"j(["abc"])j", "unknown node abc with 0 arguments"},
        TreeCase{R"j(["z", "x"])j", "unknown node z with 1 arguments"},
        TreeCase{R"j(["f", )j" X "]", "unknown node f with 1 arguments"},
        TreeCase{R"j(["q"])j", "unknown node q with 0 arguments"},
        TreeCase{R"j(["d", "(", ")"])j", "unknown node d with 2 arguments"},
        TreeCase{R"j(["a", "dot", )j" X "," X "]", "unknown node a with 3 arguments"},
        TreeCase{R"j(["m", [], "("])j", "unknown node m with 2 arguments"},
        // spaces
        TreeCase{R"j(["s"])j", "s: em"}, TreeCase{R"j(["s", "1"])j", "s: em"},
        TreeCase{R"j(["s", 1e999])j", "s: em"}, TreeCase{R"j(["s", -0.5])j", nullptr},
        TreeCase{R"j(["s", 0.17, "extra"])j", nullptr},
        // scripts, fractions, radicals
        TreeCase{R"j(["^", )j" X R"j(, ["i"]])j", "i: text"},
        TreeCase{R"j(["_", ["i"], 5])j", "i: text"},
        TreeCase{R"j(["^_", )j" X "," X R"j(, ["r", "′"]])j", nullptr},
        TreeCase{R"j(["^_", )j" X R"j(, 1, ["i"]])j", "not a node: 1"},
        TreeCase{R"j(["f", )j" X "," X R"j(, "no"])j", nullptr},
        TreeCase{R"j(["f", )j" X "," X R"j(, 0])j", nullptr},
        TreeCase{R"j(["f", )j" X R"j(, "y"])j", R"j(not a node: "y")j"},
        TreeCase{R"j(["q", )j" X "]", nullptr}, TreeCase{R"j(["q", )j" X R"j(, 2])j", "not a node: 2"},
        TreeCase{R"j(["q", )j" X "," X R"j(, "free"])j", nullptr},
        // delimiters, accents, big operators
        TreeCase{R"j(["d", "(", ")", )j" X "]", nullptr},
        TreeCase{R"j(["d", "(", 1, )j" X "]", "d: text"},
        TreeCase{R"j(["d", "", "", ["g", 1]])j", "g: row"},
        TreeCase{R"j(["a", "dot", )j" X "]", nullptr}, TreeCase{R"j(["a", 1, )j" X "]", "a: text"},
        TreeCase{R"j(["L", "∑", null, null])j", nullptr},
        TreeCase{R"j(["L", "∑", null])j", "unknown node L with 2 arguments"},
        TreeCase{R"j(["L", 5, null, null])j", "L: text"},
        TreeCase{R"j(["L", "max", ["i"], null])j", "i: text"},
        TreeCase{R"j(["L", "min", null, 7])j", "not a node: 7"},
        // matrices
        TreeCase{R"j(["m", [5], "(", ")"])j", "m: row"},
        TreeCase{R"j(["m", 5, "(", ")"])j", "m: rows"},
        TreeCase{R"j(["m", [["i", "x"]], "(", ")"])j", R"j(not a node: "i")j"},
        TreeCase{R"j(["m", [[["i", "x"]]], "(", 1])j", "m: text"},
        TreeCase{R"j(["m", [[["i", "x"]]], "(", ")", 42])j", nullptr},
        TreeCase{R"j(["m", [[["i"]]], 1, 2])j", "i: text"},
        // the first problem in depth-first order wins
        TreeCase{R"j(["g", [["q"], ["i"]]])j", "unknown node q with 0 arguments"},
        TreeCase{R"j(["f", ["g", [["i", "a"], ["s"]]], ["i"]])j", "s: em"}));

// The tree for BMI = W/H² is a fraction of two groups, with a power inside the denominator.
TEST(MathTreeCheck, AcceptsTheDocumentedExample) {
  // BMI = W/H²
  EXPECT_FALSE(desktop::check_math_tree(parse(
      R"j(["g", [["i", "B"], ["i", "M"], ["i", "I"], ["o", "="], ["f", ["g", [["i", "W"]]], )j"
      R"j(["g", [["^", ["i", "H"], ["g", [["n", "2"]]]]]]]]])j")));
}

// Every equation and condition tree of the embedded model document must be
// accepted, or the capability page would show it as plain text.
TEST(MathTreeCheck, EveryTreeOfTheModelDocumentPasses) {
  // The document comes from the embedded text, so any tree it carries that fails the check turns
  // up here.
  qo::Json doc = parse(hp::model_document_text());
  const qo::Json* caps = doc.get("caps");
  ASSERT_TRUE(caps && caps->is_object());
  ASSERT_FALSE(caps->members().empty());
  for (const auto& [key, cap] : caps->members()) {
    const qo::Json* math = cap.get("math");
    // Every capability must have a non-null equation tree.
    ASSERT_TRUE(math && !math->is_null()) << key << " has no equation tree";
    EXPECT_EQ(desktop::check_math_tree(*math), std::nullopt) << key;
    if (const qo::Json* cond = cap.get("cond_math")) {
      ASSERT_TRUE(cond->is_array()) << key;
      const qo::Json* conditions = cap.get("conditions");
      ASSERT_TRUE(conditions && conditions->is_array()) << key;
      // Condition trees pair with conditions by index, so both lists must be the same length.
      EXPECT_EQ(cond->items().size(), conditions->items().size()) << key;
      for (const qo::Json& t : cond->items()) {
        // A null entry gives its condition no tree, so there is nothing to check.
        if (t.is_null()) continue;
        EXPECT_EQ(desktop::check_math_tree(t), std::nullopt) << key;
      }
    }
  }
}

}  // namespace
