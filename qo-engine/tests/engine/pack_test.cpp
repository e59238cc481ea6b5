/*
 * Checks how load_pack turns a JSON pack document into a Pack of kinds, relations, procedures,
 * labels and loose fields, and how find_procedure matches keys. Broken documents are refused with
 * one fixed error text each; in accepted ones, members of the wrong type are skipped or left at
 * their defaults rather than refused. doc wraps a procedures array and kinds object with empty
 * relations. load_ok reports a refusal as a non-fatal failure and hands back an empty Pack, so the
 * calling test keeps running.
 */
#include <string>

#include <gtest/gtest.h>

#include "qo/engine/pack.h"

namespace {

using qo::load_pack;
using qo::Pack;

// A pack document with the given procedures array and kinds object.
std::string doc(const std::string& procedures, const std::string& kinds = "{}") {
  // Relations are always empty here, so only kinds and procedures vary between documents.
  return R"({"kinds": )" + kinds + R"(, "relations": [], "procedures": )" + procedures + "}";
}

// A default Pack on failure lets the test go on after the non-fatal EXPECT; its later checks then
// fail on the empty containers.
Pack load_ok(const std::string& text) {
  auto pack = load_pack(text);
  EXPECT_TRUE(pack.ok()) << (pack.ok() ? "" : pack.error());
  return pack.ok() ? std::move(*pack) : Pack{};
}

// One refused document: a trace label, the JSON text and the exact error expected.
struct FailureCase {
  const char* name;
  std::string text;
  std::string error;
};

TEST(LoadPack, RefusesBrokenDocumentsWithTheirTexts) {
  // Kinds are checked before relations, so a non-object document, an empty one or a kinds array
  // all give "no kinds". A dimension must read as a rational, so "1e3" is refused. A number too
  // large for a double is "bad number". A missing expression, such as a condition without diff or
  // an equation without rhs, is reported like a non-object node.
  const FailureCase cases[] = {
      {"empty object", "{}", "no kinds"},
      {"not an object", "[1]", "no kinds"},
      {"kinds not an object", R"({"kinds": [], "relations": []})", "no kinds"},
      {"no relations", R"({"kinds": {}})", "no relations"},
      {"relations not an array", R"({"kinds": {}, "relations": {}})", "no relations"},
      {"bad dimension", R"({"kinds": {"speed": {"dim": ["x"]}}, "relations": []})", "bad dimension of speed"},
      {"exponent notation is no rational", R"({"kinds": {"k": {"dim": ["1e3"]}}, "relations": []})",
       "bad dimension of k"},
      {"bad output expression", doc(R"([{"outputs": [{"symbol": "y", "expr": 5}]}])"),
       "an expression node must be an object"},
      {"bad number node", doc(R"([{"outputs": [{"expr": {"n": 1e400}}]}])"), "bad number"},
      {"condition without diff", doc(R"([{"conditions": [{"text": "x > 0", "op": ">"}]}])"),
       "an expression node must be an object"},
      {"equation without rhs", doc(R"([{"equations": [{"lhs": {"s": "x"}}]}])"),
       "an expression node must be an object"},
  };
  for (const auto& c : cases) {
    // Names the failing case in the output, since all cases share one loop.
    SCOPED_TRACE(c.name);
    auto pack = load_pack(c.text);
    ASSERT_FALSE(pack.ok());
    EXPECT_EQ(pack.error(), c.error);
  }
}

TEST(LoadPack, SyntaxErrorNamesItsPosition) {
  auto pack = load_pack("{\n  \"kinds\": {,}\n}");
  ASSERT_FALSE(pack.ok());
  EXPECT_NE(pack.error().find(" at line 2 column "), std::string::npos) << pack.error();
  EXPECT_FALSE(load_pack(R"({"kinds": {}, "relations": []} x)").ok());
}

TEST(LoadPack, MinimalPackIsEmpty) {
  // Only kinds and relations are required; every other member stays empty, terms stays JSON null
  // and there is no native procedure.
  const Pack pack = load_ok(R"({"kinds": {}, "relations": []})");
  EXPECT_TRUE(pack.kinds.empty());
  EXPECT_TRUE(pack.relations.empty());
  EXPECT_TRUE(pack.procedures.empty());
  EXPECT_TRUE(pack.labels.empty());
  EXPECT_TRUE(pack.model.empty());
  EXPECT_TRUE(pack.distribution.empty());
  EXPECT_TRUE(pack.version.empty());
  EXPECT_TRUE(pack.terms.is_null());
  EXPECT_TRUE(pack.forms.empty());
  EXPECT_EQ(pack.native_procedure, nullptr);
}

TEST(LoadPack, ReadsKindDimensionsFromTextItemsOnly) {
  // Only string items of dim are read, as integers or p/q fractions, and they fill the exponents
  // in order. Non-strings are skipped, so later strings move up, and unread positions stay zero. A
  // wrong-typed unit or difference falls back to empty and false.
  const Pack pack = load_ok(R"({"relations": [], "kinds": {
      "pressure": {"difference": false, "dim": ["1", "-1", "-2", "0", "0", "0", "0", "0"], "unit": "Pa"},
      "root_mass": {"dim": ["1/2"]},
      "shifted": {"dim": [1, "2"]},
      "long": {"dim": ["0", "0", "0", "0", "0", "0", "0", "1", "x"]},
      "temperature_difference": {"dim": ["0", "0", "0", "0", "1"], "unit": "K", "difference": true},
      "odd": {"unit": 5, "difference": "yes"}}})");
  ASSERT_EQ(pack.kinds.size(), 6u);
  const qo::PackKind& p = pack.kinds.at("pressure");
  EXPECT_EQ(p.name, "pressure");
  EXPECT_EQ(p.unit, "Pa");
  EXPECT_FALSE(p.difference);
  EXPECT_EQ(p.dim.exps[0], (qo::Exponent{1, 1}));
  EXPECT_EQ(p.dim.exps[1], (qo::Exponent{-1, 1}));
  EXPECT_EQ(p.dim.exps[2], (qo::Exponent{-2, 1}));

  qo::Dimension half_kg;
  half_kg.exps[0] = {1, 2};
  EXPECT_EQ(pack.kinds.at("root_mass").dim, half_kg);

  qo::Dimension two_kg;  // the number item is skipped and "2" moves up
  two_kg.exps[0] = {2, 1};
  EXPECT_EQ(pack.kinds.at("shifted").dim, two_kg);

  qo::Dimension radian;  // items past the eighth are never read
  radian.exps[7] = {1, 1};
  EXPECT_EQ(pack.kinds.at("long").dim, radian);

  EXPECT_TRUE(pack.kinds.at("temperature_difference").difference);
  EXPECT_TRUE(pack.kinds.at("odd").unit.empty());
  EXPECT_FALSE(pack.kinds.at("odd").difference);
  EXPECT_TRUE(pack.kinds.at("odd").dim.dimensionless());
}

TEST(LoadPack, ReadsProcedureFieldsAndDefaults) {
  // Non-string items in assumptions and choices are dropped. required is true unless it is a JSON
  // boolean false. A null expr leaves no expression. A non-object item, or one with wrong-typed
  // key and native, still counts as a procedure with default fields, hence three procedures.
  const Pack pack = load_ok(doc(R"J([
    {"key": "hp_demo", "name": "Demo", "method": "y = 2x", "primary": "y", "native": true,
     "assumptions": ["steady state", 3, "adult"], "structured_example": "solve('hp_demo', x=1)",
     "topic": "respiratory / gas exchange", "keywords": ["demo"], "templates": ["t"], "questions": ["q1", "q2"],
     "inputs": [{"symbol": "x", "kind": "pressure", "meaning": "the x", "type": "number", "choices": []},
                {"symbol": "s", "type": "choice", "choices": ["female", 1, "male"], "required": false},
                {"symbol": "r", "required": "false"}],
     "outputs": [{"symbol": "y", "kind": "pressure", "meaning": "the y", "expr": null},
                 {"symbol": "z", "expr": {"*": [{"n": 2}, {"s": "x"}]}}]},
    "not an object",
    {"key": 7, "native": "true"}])J"));
  ASSERT_EQ(pack.procedures.size(), 3u);
  const qo::PackProcedure& p = pack.procedures[0];
  EXPECT_EQ(p.key, "hp_demo");
  EXPECT_EQ(p.name, "Demo");
  EXPECT_EQ(p.method, "y = 2x");
  EXPECT_EQ(p.primary, "y");
  EXPECT_TRUE(p.native);
  EXPECT_EQ(p.assumptions, (std::vector<std::string>{"steady state", "adult"}));
  EXPECT_EQ(p.structured_example, "solve('hp_demo', x=1)");
  EXPECT_EQ(p.topic, "respiratory / gas exchange");
  EXPECT_EQ(p.questions.size(), 2u);
  ASSERT_EQ(p.inputs.size(), 3u);
  EXPECT_EQ(p.inputs[0].symbol, "x");
  EXPECT_EQ(p.inputs[0].kind, "pressure");
  EXPECT_EQ(p.inputs[0].meaning, "the x");
  EXPECT_EQ(p.inputs[0].type, "number");
  EXPECT_TRUE(p.inputs[0].required);
  EXPECT_FALSE(p.inputs[1].required);
  EXPECT_EQ(p.inputs[1].choices, (std::vector<std::string>{"female", "male"}));
  EXPECT_TRUE(p.inputs[2].required) << "a string \"false\" is not a boolean";
  ASSERT_EQ(p.outputs.size(), 2u);
  EXPECT_FALSE(p.outputs[0].expr.has_value());
  ASSERT_TRUE(p.outputs[1].expr.has_value());
  EXPECT_EQ(p.outputs[1].expr->kind, qo::ExprNode::Kind::Product);

  // Items that are not objects, and wrong member types, give the defaults.
  EXPECT_TRUE(pack.procedures[1].key.empty());
  EXPECT_FALSE(pack.procedures[1].native);
  EXPECT_TRUE(pack.procedures[2].key.empty());
  EXPECT_FALSE(pack.procedures[2].native);
}

TEST(LoadPack, ReadsInputBoundsAndCounts) {
  // min and max keep the number's written text ("3.0" stays "3.0") and ignore strings. A value
  // beyond the double range is dropped. Lengths are kept only for non-negative integers that fit
  // in 64 unsigned bits, so 1.0, -1, 2^64 and "3" are all dropped.
  const Pack pack = load_ok(doc(R"([{"inputs": [
    {"symbol": "a", "min": 3, "max": 3.0},
    {"symbol": "b", "min": "3", "max": 12345678901234567890},
    {"symbol": "c", "min": -3, "max": 0.5},
    {"symbol": "d", "min": 1e400, "max": -0},
    {"symbol": "e", "min_length": 1, "max_length": 18446744073709551615},
    {"symbol": "f", "min_length": 1.0, "max_length": -1},
    {"symbol": "g", "min_length": 18446744073709551616, "max_length": "3"}]}])"));
  const auto& in = pack.procedures.at(0).inputs;
  ASSERT_EQ(in.size(), 7u);
  ASSERT_TRUE(in[0].min && in[0].max);
  EXPECT_EQ(in[0].min->value, 3.0);
  EXPECT_EQ(in[0].min->text, "3");
  EXPECT_EQ(in[0].max->value, 3.0);
  EXPECT_EQ(in[0].max->text, "3.0");
  EXPECT_FALSE(in[1].min);
  ASSERT_TRUE(in[1].max);
  // An integer too large for exact double storage rounds to the nearest double, and its text is
  // the rounded value in exponent form rather than the digits written.
  EXPECT_EQ(in[1].max->value, 1.2345678901234567e19);
  EXPECT_EQ(in[1].max->text, "1.2345678901234567e+19");
  EXPECT_EQ(in[2].min->text, "-3");
  EXPECT_EQ(in[2].max->text, "0.5");
  EXPECT_FALSE(in[3].min) << "a bound beyond the float range is left out";
  ASSERT_TRUE(in[3].max);
  EXPECT_EQ(in[3].max->text, "0");
  EXPECT_EQ(in[4].min_length, 1u);
  EXPECT_EQ(in[4].max_length, 18446744073709551615u);
  EXPECT_FALSE(in[5].min_length);
  EXPECT_FALSE(in[5].max_length);
  EXPECT_FALSE(in[6].min_length);
  EXPECT_FALSE(in[6].max_length);
}

TEST(LoadPack, ReadsLabelsIdentifiersTermsAndForms) {
  // Only labels whose value has exactly two items with a string first are kept: "one", "three" and
  // the non-list are dropped. A non-string role becomes the empty role, and the unknown "skipped"
  // member is ignored. terms and forms are kept as raw JSON, including non-object items.
  const Pack pack = load_ok(R"({"kinds": {}, "relations": [], "skipped": [],
    "labels": {"absolute pressure": ["pressure", "absolute"], "one": ["pressure"],
               "three": ["a", "b", "c"], "odd role": ["pressure", 7], "not a list": "x"},
    "model": "human_physiology", "distribution": "human-physiology-morvane", "version": "1.0.0",
    "terms": {"sign": ["negative"], "context": [{"phrase": "at rest", "tag": "rest"}]},
    "forms": [{"q": "What is 1.50?", "outcome": "SOLVED", "inputs": {"x": 1.50}}, 7]})");
  ASSERT_EQ(pack.labels.size(), 2u);
  EXPECT_EQ(pack.labels.at("absolute pressure").kind, "pressure");
  EXPECT_EQ(pack.labels.at("absolute pressure").role, "absolute");
  EXPECT_EQ(pack.labels.at("odd role").kind, "pressure");
  EXPECT_EQ(pack.labels.at("odd role").role, "");
  EXPECT_EQ(pack.model, "human_physiology");
  EXPECT_EQ(pack.distribution, "human-physiology-morvane");
  EXPECT_EQ(pack.version, "1.0.0");
  ASSERT_TRUE(pack.terms.is_object());
  EXPECT_EQ(pack.terms.members().front().first, "sign") << "member order is kept";
  ASSERT_EQ(pack.forms.size(), 2u);
  EXPECT_EQ(qo::to_json_text(pack.forms[0]), R"({"q":"What is 1.50?","outcome":"SOLVED","inputs":{"x":1.50}})")
      << "numbers keep their written text";
  EXPECT_EQ(qo::to_json_text(pack.forms[1]), "7");
}

TEST(LoadPack, KeepsRelationsInOrderWithTheirKeys) {
  const std::string empty_relation = R"("symbols": {}, "forms": {}, "residual_terms": [], "residual_bounded": [])";
  // Relations keep their document order, and a missing key reads as an empty string.
  const Pack pack = load_ok(R"({"kinds": {}, "relations": [{"key": "ohm", )" + empty_relation + "}, {\"key\": \"b\", " +
                            empty_relation + "}, {" + empty_relation + "}]}");
  ASSERT_EQ(pack.relations.size(), 3u);
  EXPECT_EQ(pack.relations[0].key, "ohm");
  EXPECT_EQ(pack.relations[1].key, "b");
  EXPECT_EQ(pack.relations[2].key, "");
}

TEST(FindProcedure, MatchesKeysByteForByte) {
  // With duplicate keys the first procedure wins. No case folding or trimming is done, and the
  // embedded NUL makes a five-byte key that matches nothing.
  const Pack pack = load_ok(doc(R"([{"key": "hp_a", "name": "first"}, {"key": "hp_b"}, {"key": "hp_a", "name": "second"}])"));
  const qo::PackProcedure* a = qo::find_procedure(pack.procedures, "hp_a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->name, "first");
  EXPECT_EQ(qo::find_procedure(pack.procedures, "HP_A"), nullptr);
  EXPECT_EQ(qo::find_procedure(pack.procedures, "hp_a "), nullptr);
  EXPECT_EQ(qo::find_procedure(pack.procedures, ""), nullptr);
  EXPECT_EQ(qo::find_procedure(pack.procedures, std::string("hp_a\0", 5)), nullptr);
}

}  // namespace
