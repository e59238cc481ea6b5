// Truth tables and Karnaugh maps over entered assignments and formulas, each
// row one run of a synthetic capability that reads its own text input.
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
using figtest::OutValue;
using figtest::PackBuilder;
using figtest::solved;
using test_support::expect_sound_svg;

// ---- a tiny logic the synthetic capabilities understand -----------------------

struct Logic {
  // A recursive-descent evaluator over split tokens. any() is an or of all(), all() is an and of
  // atom(), and atom() reads not, a bracketed group or a constant. at is the index of the next
  // unread token.
  std::vector<std::string> tokens;
  std::size_t at = 0;
  bool digits = true;  // constants 1 and 0 are understood
  // Cleared when a word is unknown or the tokens run out; eval then gives no value, whatever the
  // parse returned.
  bool ok = true;

  // Words split at blanks and brackets, and each bracket becomes a token of its own: "not (1 or
  // 0)" gives not, (, 1, or, 0, ).
  static std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> out;
    std::string word;
    for (char c : text) {
      if (c == ' ' || c == '(' || c == ')') {
        if (!word.empty()) out.push_back(word);
        word.clear();
        if (c != ' ') out.push_back(std::string(1, c));
      } else {
        word += c;
      }
    }
    if (!word.empty()) out.push_back(word);
    return out;
  }
  bool atom() {
    if (at >= tokens.size()) return ok = false;
    const std::string t = tokens[at++];
    if (t == "not") return !atom();
    if (t == "(") {
      // After the group, the token that follows is stepped over as its closing bracket.
      const bool v = any();
      ++at;
      return v;
    }
    if (t == "true" || (digits && t == "1")) return true;
    if (t == "false" || (digits && t == "0")) return false;
    // Any other word, such as a variable name, fails the parse.
    return ok = false;
  }
  bool all() {
    bool v = atom();
    while (at < tokens.size() && tokens[at] == "and") {
      ++at;
      v = atom() && v;
    }
    return v;
  }
  bool any() {
    bool v = all();
    while (at < tokens.size() && tokens[at] == "or") {
      ++at;
      v = all() || v;
    }
    return v;
  }
};

// Gives the value of the whole text or nothing. "1 and not 0" gives true. "a and b" gives nothing,
// since a is an unknown word. "1 0" gives nothing, since a token is left over. With digits off,
// "1" is unknown too.
std::optional<bool> eval(const std::string& text, bool digits = true) {
  Logic l{Logic::split(text), 0, digits};
  const bool v = l.any();
  if (!l.ok || l.at != l.tokens.size()) return std::nullopt;
  return v;
}

// "a=1, b=0" as a row number, first variable most significant.
std::vector<std::pair<std::string, bool>> read_assignment(const std::string& text) {
  std::vector<std::pair<std::string, bool>> out;
  std::string item;
  // An item ends at ',' or ';', and an item without '=' is dropped. The name loses leading blanks
  // only. The value is lowered and is true only if it is exactly 1, t or true, so "a=1, b=0" gives
  // (a, true), (b, false), while "a= 1" gives false.
  auto flush = [&] {
    const auto eq = item.find('=');
    if (eq != std::string::npos) {
      std::string name = item.substr(0, eq), value = item.substr(eq + 1);
      while (!name.empty() && name.front() == ' ') name.erase(0, 1);
      for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      out.push_back({name, value == "1" || value == "t" || value == "true"});
    }
    item.clear();
  };
  for (char c : text) {
    if (c == ',' || c == ';')
      flush();
    else
      item += c;
  }
  flush();
  return out;
}

// Holds one capability run through a fake engine, the entered inputs, the plan built from them,
// and a sampler over the same engine.
struct Fixture {
  Pack pack;
  std::string key;
  FakeEngine engine;
  FakeClock clock;
  RequestInputs entered;
  std::optional<FigurePlan> plan;
  std::optional<Sampler> sampler;

  Fixture(Pack p, std::string k, std::function<Answer(const RequestInputs&)> fn, RequestInputs in)
      : pack(std::move(p)), key(std::move(k)), engine(std::move(fn)), entered(std::move(in)) {
    // The plan comes from engine.answer, which records no call, so calls later holds only the
    // figure's samples; the sampler allows 400.
    plan = build_plan(pack, key, engine.answer(entered), entered);
    sampler.emplace(pack, key, std::nullopt, 400, std::nullopt, figtest::hooks(engine, clock));
  }
  std::optional<FigureBody> figure() { return truth_table_figure(*plan, *sampler); }
  // Returns the text of one input in every sampled run, in call order.
  std::vector<std::string> texts_run(std::string_view input) const {
    std::vector<std::string> out;
    for (const auto& call : engine.calls) out.push_back(input_text(call, input));
    return out;
  }
};

RequestInputs one_text(std::string name, std::string text) {
  RequestInputs in;
  in.emplace_back(std::move(name), InputValue::text(std::move(text)));
  return in;
}

// Wraps a body as a whole SVG document, checks it (saving it under dump when one is given), and
// returns its text; at(0) throws if nothing was produced.
std::string document(const FigureBody& body, std::string_view dump = {}) {
  std::vector<FigureRecord> out;
  svg_document("", "truth", out, body);
  expect_sound_svg(out.at(0).svg, dump);
  return out.at(0).svg;
}

// out = a and not b (or any function of the assignment given)
Fixture assignment_fixture(std::string text, std::function<std::optional<bool>(const std::vector<bool>&)> f) {
  // Primary output out is described as boolean, and the only input, assign, is text.
  Pack pack = PackBuilder().procedure("syn_logic", "out", {{"assign", "text"}}, {{"out", "the result (boolean)"}}).build();
  // The engine reads only the bits of assign, in order and ignoring names, and answers invalid
  // where f gives no value.
  auto answer = [f](const RequestInputs& in) {
    std::vector<bool> bits;
    for (const auto& [name, bit] : read_assignment(input_text(in, "assign"))) bits.push_back(bit);
    const std::optional<bool> v = f(bits);
    if (!v) return figtest::invalid();
    return solved({{"out", *v ? "true" : "false"}});
  };
  return Fixture(std::move(pack), "syn_logic", answer, one_text("assign", std::move(text)));
}

TEST(ChartTruthTable, AssignmentOfTwoVariables) {
  // "a=1, b=0" with a and not b: rows 00, 01 and 11 are sampled in row order. The entered row 10
  // is reused, and only it gives 1.
  Fixture fx = assignment_fixture("a=1, b=0", [](const std::vector<bool>& b) { return b.at(0) && !b.at(1); });
  const std::optional<FigureBody> fig = fx.figure();
  ASSERT_TRUE(fig);
  EXPECT_EQ(fx.texts_run("assign"), (std::vector<std::string>{"a=0, b=0", "a=0, b=1", "a=1, b=1"}));
  EXPECT_EQ(fig->title, "Truth table: out for every value of a, b");
  EXPECT_EQ(fig->caption,
            "The result for each of the 4 assignments of 0 and 1 to a, b, each computed with that assignment as assign "
            "and your other inputs as entered; 1 of 4 give a nonzero value. Ringed row: your assign (a=1, b=0) gives "
            "out = 1.");
  const std::string& body = fig->body;
  // The checked parts are the headers a, b and out, the grid lines, and in row 2 the filled
  // nonzero cell followed by the ring around the whole row.
  for (const char* part : {
           "<text class=\"qop-bt\" x=\"188.0\" y=\"141.3\" text-anchor=\"middle\" font-size=\"14\">a</text>",
           "<text class=\"qop-bt\" x=\"260.0\" y=\"141.3\" text-anchor=\"middle\" font-size=\"14\">b</text>",
           "<text class=\"qop-bt\" x=\"332.0\" y=\"141.3\" text-anchor=\"middle\" font-size=\"14\">out</text>",
           "<line class=\"qop-g\" x1=\"296.0\" y1=\"124.0\" x2=\"296.0\" y2=\"244.0\"/>",
           "<line class=\"qop-g\" x1=\"152.0\" y1=\"148.0\" x2=\"368.0\" y2=\"148.0\"/>",
           // row 2 (a = 1, b = 0): the nonzero cell, then the ring
           "<rect class=\"qop-b\" x=\"299.0\" y=\"197.0\" width=\"66.0\" height=\"22.0\"/>"
           "<text class=\"qop-bt\" x=\"332.0\" y=\"213.3\" text-anchor=\"middle\" font-size=\"14\">1</text>"
           "<rect class=\"qop-k\" x=\"150.0\" y=\"196.0\" width=\"220.0\" height=\"24.0\"/>",
       })
    EXPECT_NE(body.find(part), std::string::npos) << part;
  document(*fig, "truth-assignment");
}

TEST(ChartTruthTable, ValueWordsKeepTheirStyle) {
  // Each sample keeps the style of the entered word. TRUE flips to FALSE and t and f swap, while
  // True becomes False in the next fixture; the ';' separator is kept.
  Fixture fx = assignment_fixture("P=TRUE; Q=f", [](const std::vector<bool>& b) { return b.at(0) || b.at(1); });
  ASSERT_TRUE(fx.figure());
  EXPECT_EQ(fx.texts_run("assign"),
            (std::vector<std::string>{"P=FALSE; Q=f", "P=FALSE; Q=t", "P=TRUE; Q=t"}));
  Fixture fy = assignment_fixture("x=True", [](const std::vector<bool>& b) { return b.at(0); });
  ASSERT_TRUE(fy.figure());
  EXPECT_EQ(fy.texts_run("assign"), (std::vector<std::string>{"x=False"}));
}

TEST(ChartTruthTable, KarnaughMapsForFiveAndSixVariables) {
  auto parity = [](const std::vector<bool>& b) {
    bool v = false;
    // Parity is true when an odd number of bits are set.
    for (bool x : b) v = v != x;
    return std::optional<bool>(v);
  };
  Fixture five = assignment_fixture("a=1, b=0, c=1, d=0, e=1", parity);
  const std::optional<FigureBody> f5 = five.figure();
  ASSERT_TRUE(f5);
  // 31 runs is 2^5 - 1: every assignment but the entered one, which is not sampled again.
  EXPECT_EQ(five.engine.calls.size(), 31u);
  EXPECT_NE(f5->caption.find(" to a, b, c, d, e (cells ordered as a Karnaugh map), each"), std::string::npos);
  EXPECT_NE(f5->caption.find("Ringed cell: your assign"), std::string::npos);
  // rows a b in Gray order, columns c d e in Gray order
  EXPECT_NE(f5->body.find("<text class=\"qop-l\" x=\"310.0\" y=\"48\" text-anchor=\"middle\">c d e</text>"
                          "<text class=\"qop-l\" x=\"80.0\" y=\"68.0\" text-anchor=\"end\">a b</text>"
                          "<text class=\"qop-lt\" x=\"143.8\" y=\"68.0\" text-anchor=\"middle\">000</text>"),
            std::string::npos);
  for (const char* label : {">001<", ">011<", ">010<", ">110<", ">111<", ">101<", ">100<"})
    EXPECT_NE(f5->body.find(label), std::string::npos) << label;
  // the entered row 10101: grid row g(e) = 10 (e = 3), column g(j) = 101 (j = 6)
  EXPECT_NE(f5->body.find("<rect class=\"qop-k\" x=\"403.0\" y=\"214.5\" width=\"49.5\" height=\"49.5\"/>"),
            std::string::npos);
  document(*f5, "truth-karnaugh5");

  Fixture six = assignment_fixture("a=1, b=0, c=1, d=0, e=1, f=0", parity);
  const std::optional<FigureBody> f6 = six.figure();
  ASSERT_TRUE(f6);
  // Six variables give smaller cells and a 12-point font.
  EXPECT_NE(f6->body.find("<rect class=\"qop-b4\" x=\"190.0\" y=\"74.0\" width=\"28.0\" height=\"28.0\"/>"),
            std::string::npos);
  EXPECT_NE(f6->body.find("font-size=\"12\""), std::string::npos);
  document(*f6, "truth-karnaugh6");

  Fixture seven = assignment_fixture("a=1, b=0, c=1, d=0, e=1, f=0, g=1", parity);
  // Seven variables give no figure.
  EXPECT_FALSE(seven.figure());
}

TEST(ChartTruthTable, TooFewDefinedCellsOrSamplesGiveNoFigure) {
  int runs = 0;
  // Only the entered row answers. The other three runs are all made and all fail, which leaves too
  // few defined cells.
  Fixture only_own = assignment_fixture("a=1, b=0", [&](const std::vector<bool>& b) -> std::optional<bool> {
    if (b.at(0) && !b.at(1)) return true;
    ++runs;
    return std::nullopt;
  });
  EXPECT_FALSE(only_own.figure());
  EXPECT_EQ(runs, 3);

  Fixture short_budget = assignment_fixture("a=1, b=0, c=1", [](const std::vector<bool>& b) { return b.at(0); });
  short_budget.sampler->limit = 6;  // 7 runs needed
  EXPECT_FALSE(short_budget.figure());
  // The budget is checked before any run, so no call is made at all.
  EXPECT_TRUE(short_budget.engine.calls.empty());
}

// ---- formula path ------------------------------------------------------------------

Pack formula_pack() {
  // Primary output holds, whose description appears in the caption, read beside the text formulas
  // f and g and a number n.
  return PackBuilder()
      .procedure("syn_sat", "holds", {{"f", "text"}, {"g", "text"}, {"n", "number"}},
                 {{"holds", "Whether both hold"}, {"count", "a count"}})
      .build();
}

// f is evaluated and, when g is given, anded with g. A non-empty extra adds a model output, which
// the ring reads.
std::function<Answer(const RequestInputs&)> formula_engine(bool digits, std::string extra = "") {
  return [digits, extra](const RequestInputs& in) {
    std::optional<bool> v = eval(input_text(in, "f"), digits);
    const std::string g = input_text(in, "g");
    if (v && !g.empty()) {
      const std::optional<bool> w = eval(g, digits);
      v = w ? std::optional<bool>(*v && *w) : std::nullopt;
    }
    // the entered formulas still hold variables: the base answer is given
    if (!v && input_text(in, "f").find('a') != std::string::npos) v = true;
    if (!v) return figtest::invalid();
    std::vector<OutValue> values = {{"holds", *v ? "true" : "false"}, {"count", "3"}};
    if (!extra.empty()) values.push_back({"model", extra});
    return solved(values);
  };
}

// Makes each formula a text input and adds n = 3, which every sample keeps.
RequestInputs formulas(std::vector<std::pair<std::string, std::string>> items) {
  RequestInputs in;
  for (auto& [n, t] : items) in.emplace_back(n, InputValue::text(t));
  in.emplace_back("n", InputValue::integer(3));
  return in;
}

TEST(ChartTruthTable, OneAcceptedFormulaHasNoAnswerColumn) {
  // One formula, "a and b", over a and b gives 4 rows; with one accepted formula there is no holds
  // column.
  Fixture fx(formula_pack(), "syn_sat", formula_engine(true), formulas({{"f", "a and b"}}));
  const std::optional<FigureBody> fig = fx.figure();
  ASSERT_TRUE(fig);
  EXPECT_EQ(fig->title, "Truth table of f over a, b");
  EXPECT_EQ(fig->caption,
            "Every assignment of true (1) and false (0) to a, b (4 rows), each computed with the variables of f "
            "replaced by those values. Column f: the formula's value in that row; 1 of 4 rows make it true.");
  // probe "1", acceptance with "0", then the four rows
  EXPECT_EQ(fx.texts_run("f"), (std::vector<std::string>{"1", "0", "0 and 0", "0 and 1", "1 and 0", "1 and 1"}));
  EXPECT_EQ(fx.texts_run("n"), std::vector<std::string>(6, "3"));  // other inputs as entered
  EXPECT_NE(fig->body.find(">f</text>"), std::string::npos);
  EXPECT_EQ(fig->body.find(">holds</text>"), std::string::npos);
  document(*fig, "truth-formula");
}

TEST(ChartTruthTable, TwoFormulasAndTheAnswerColumn) {
  // The model {"a": true, "b": 0} lacks c, and the ring reads c as 0. Only a = b = 1 makes (a and
  // b) and (a or c) both true, for either c, so 2 of 8 rows do.
  Fixture fx(formula_pack(), "syn_sat", formula_engine(true, "{\"a\": true, \"b\": 0}"),
             formulas({{"f", "a and b"}, {"g", "a or c"}}));
  const std::optional<FigureBody> fig = fx.figure();
  ASSERT_TRUE(fig);
  EXPECT_EQ(fig->title, "Truth table of f and g over a, b, c");
  EXPECT_EQ(fig->caption,
            "Every assignment of true (1) and false (0) to a, b, c (8 rows), each computed with the variables of f and "
            "g replaced by those values. Columns f, g: each formula's value in that row; column holds (whether both "
            "hold): the answer for that row's values alone; 2 of 8 rows give true. Ringed: model (a = 1, b = 0, c = 0).");
  for (const char* header : {">f</text>", ">g</text>", ">holds</text>"})
    EXPECT_NE(fig->body.find(header), std::string::npos) << header;
  // The test pins 27 runs, written as 1 + 2 + 3 for each of the 8 rows over a, b and c.
  EXPECT_EQ(fx.engine.calls.size(), 1u + 2u + 3u * 8u);
  document(*fig, "truth-two-formulas");
}

TEST(ChartTruthTable, WordConstantsWhenDigitsAreNotUnderstood) {
  // With digits off, the probe "1" is not understood, so the constants become the words true and
  // false, and the last row reads "true or true".
  Fixture fx(formula_pack(), "syn_sat", formula_engine(false), formulas({{"f", "a or b"}}));
  ASSERT_TRUE(fx.figure());
  const std::vector<std::string> texts = fx.texts_run("f");
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[0], "1");
  EXPECT_EQ(texts[1], "true");
  EXPECT_EQ(texts[2], "false");
  EXPECT_EQ(texts.back(), "true or true");
}

TEST(ChartTruthTable, RingNeedsAnAssignmentOfTheVariablesOnly) {
  struct Case {
    std::string value;
    bool ringed;
  };
  // A model rings when it gives the formula's variables boolean values. {"a": true, "b": 0} rings;
  // an unknown name z, an empty object, or the text "yes" ring nothing.
  for (const Case& c : {Case{"{\"a\": true, \"b\": 0}", true}, Case{"{\"a\": true, \"z\": 0}", false},
                        Case{"{}", false}, Case{"{\"a\": \"yes\"}", false}}) {
    Fixture fx(formula_pack(), "syn_sat", formula_engine(true, c.value), formulas({{"f", "a and b"}}));
    const std::optional<FigureBody> fig = fx.figure();
    ASSERT_TRUE(fig);
    EXPECT_EQ(fig->body.find("qop-k") != std::string::npos, c.ringed) << c.value;
    EXPECT_EQ(fig->caption.find("Ringed: model (a = 1, b = 0).") != std::string::npos, c.ringed) << c.value;
  }
}

TEST(ChartTruthTable, NoFigureWithoutABooleanOutputOrAText) {
  // A numeric primary gives no figure, and no sample is taken.
  Pack pack = PackBuilder().procedure("syn_num", "y", {{"f", "text"}}, {{"y", "a number"}}).build();
  Fixture numeric(std::move(pack), "syn_num", [](const RequestInputs&) { return solved({{"y", "2"}}); },
                  one_text("f", "a and b"));
  EXPECT_FALSE(numeric.figure());
  EXPECT_TRUE(numeric.engine.calls.empty());

  // An assignment input declared as a number rather than text gives no figure either.
  Pack declared_number = PackBuilder().procedure("syn_n", "out", {{"assign", "number"}}, {{"out", ""}}).build();
  Fixture not_text(std::move(declared_number), "syn_n", [](const RequestInputs&) { return solved({{"out", "true"}}); },
                   one_text("assign", "a=1"));
  EXPECT_FALSE(not_text.figure());
}

}  // namespace
}  // namespace qo::figures
