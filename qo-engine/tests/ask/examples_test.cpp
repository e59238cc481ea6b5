/*
 * Tests documented examples built from the fixture pack's forms, and how a new question is read
 * against them. slots() prints which inputs became token positions and which stayed documented
 * JSON values. read_text() trims a question, scores it against an example and prints each read
 * value with an integer or float tag. Further tests build examples by hand to cover unit text, SI
 * units, lists, JSON printing and value agreement.
 */
#include <limits>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "ask_fixture.h"
#include "qo/ask/examples.h"
#include "qo/ask/stated.h"

namespace qo::ask {
namespace {

// The example built from the fixture form with this question.
DocumentedExample example(const char* q) {
  // Returns the example of the first form with this exact question. For a question used by several
  // forms, only the first is ever built.
  for (const Json& form : fixture::pack().forms) {
    const Json* text = form.get("q");
    if (!text || text->as_string() != q) continue;
    auto ex = build_documented_example(form, fixture::pack());
    EXPECT_TRUE(ex) << q;
    return ex ? *ex : DocumentedExample{};
  }
  ADD_FAILURE() << "no form " << q;
  return {};
}

// "name=kind@token" for positions, "name=json" for documented values.
std::string slots(const DocumentedExample& ex) {
  // Indexed by `p.kind.index()`, so these names must follow the order of the kind variant's
  // alternatives.
  static const char* const kinds[] = {"plain", "percent", "unit", "si", "element", "list", "listtext"};
  std::string out;
  for (const auto& [name, slot] : ex.inputs) {
    if (!out.empty()) out += ' ';
    out += name + "=";
    if (const auto* j = std::get_if<Json>(&slot)) {
      out += to_json_text(*j);
      continue;
    }
    const auto& p = std::get<Position>(slot);
    out += kinds[p.kind.index()];
    if (const auto* k = std::get_if<PlainNumber>(&p.kind); k && k->integer) out += "(int)";
    if (const auto* k = std::get_if<UnitText>(&p.kind)) out += "(" + k->unit + ")";
    if (const auto* k = std::get_if<SiNumber>(&p.kind)) out += "(" + k->unit + ")";
    if (const auto* k = std::get_if<ListElement>(&p.kind)) out += "(" + std::to_string(k->index) + ")";
    out += "@" + std::to_string(p.token);
  }
  return out;
}

// Only the trimmed token range is scored. Integer values are printed with "i:", floats with "f:",
// and text with no prefix.
std::string read_text(const DocumentedExample& ex, const char* question) {
  const Tokens all = tokenize_question(question);
  const auto [s, e] = trim_question_tokens(all);
  const auto read = score_example(ex, Tokens(all.begin() + s, all.begin() + e));
  if (!read) return "no match";
  std::string out;
  for (const auto& [name, value] : *read) {
    if (!out.empty()) out += ' ';
    const char* kind = value.kind() == InputValue::Kind::Integer ? "i:" : value.kind() == InputValue::Kind::Float ? "f:" : "";
    out += name + "=" + kind + to_json_text(input_value_to_json(value));
  }
  return out;
}

// Positions count tokens. In "twice demo: x = 3" the tokens are twice, demo, ':', x, '=' and 3, so
// x sits at 5. Inputs no check changes, and forms without checks, keep their documented JSON
// values.
TEST(AskExamples, BuildsValuePositions) {
  struct Case {
    const char* q;
    const char* slots;
  } cases[] = {
      {"twice demo: x = 3", "x=plain(int)@5"},
      {"pressure demo: P = 760 mmHg, k = 2.5", "P=unit(mmHg)@5 k=plain@10"},
      // Only V has a check that changes it: the other inputs stay documented.
      {"volume demo: P = 1 Pa, k = 2, V = 1.5 L", "P=\"1 Pa\" k=2 V=si(L)@14"},
      {"sum demo: n = 3, f = 21 %", "n=plain(int)@5 f=percent@9"},
      {"list demo: values (3, 4)", "n=element(0)@4 f=element(1)@4"},
      {"same demo: n = 40, f = 40", "n=40 f=40"},
      {"no checks demo: n = 2, f = 0.5", "n=2 f=0.5"},
      {"unchecked demo: n = 2, f = 0.5", "n=plain(int)@5 f=plain@9"},
  };
  for (const Case& c : cases) EXPECT_EQ(slots(example(c.q)), c.slots) << c.q;
}

TEST(AskExamples, OtherFormsAndFlags) {
  const DocumentedExample needs = example("twice demo with nothing");
  // A form that is not SOLVED keeps neither key nor inputs. It still has one flag per token: four
  // for this question.
  EXPECT_EQ(needs.outcome, "NEEDS_INPUT");
  EXPECT_EQ(needs.key, "") << "a key is kept only for SOLVED forms";
  EXPECT_TRUE(needs.inputs.empty());
  EXPECT_EQ(needs.exact_positions, std::vector<std::uint8_t>(4, 0));

  const DocumentedExample p = example("pressure demo: P = 760 mmHg, k = 2.5");
  std::vector<std::uint8_t> flags(p.tokens.size(), 0);
  // Only the unit token must match exactly; the other flags stay 0.
  flags[6] = 1;  // "mmHg"
  EXPECT_EQ(p.exact_positions, flags);

  const Pack& pack = fixture::pack();
  // The second-to-last fixture form is SOLVED without a key, and the last has no question; both
  // must fail to build.
  EXPECT_FALSE(build_documented_example(pack.forms[pack.forms.size() - 2], pack)) << "SOLVED without a key";
  EXPECT_FALSE(build_documented_example(pack.forms.back(), pack)) << "no question";
}

TEST(AskExamples, ReadsQuestionValues) {
  const DocumentedExample twice = example("twice demo: x = 3");
  const DocumentedExample press = example("pressure demo: P = 760 mmHg, k = 2.5");
  const DocumentedExample sum = example("sum demo: n = 3, f = 21 %");
  const DocumentedExample list = example("list demo: values (3, 4)");
  struct Case {
    const DocumentedExample* ex;
    const char* question;
    const char* read;
  } cases[] = {
      {&twice, "twice demo: x = 7", "x=i:7"},
      {&twice, "Twice Demo: x = 7", "x=i:7"},
      {&twice, "TWICE demo: x = 7", "no match"},
      {&twice, "twice demo: x = 2.5", "no match"},
      {&twice, "twice demo: x = 1e16", "no match"},
      {&twice, "twice demo: x = 7 ?", "x=i:7"},
      {&twice, "twice demos: x = 7", "no match"},
      {&press, "pressure demo: P = 700 mmHg, k = 1.5", "P=\"700 mmHg\" k=f:1.5"},
      {&press, "pressure demo: P = 700 mmhg, k = 1.5", "no match"},
      {&press, "pressure demo: P = 1e999 mmHg, k = 1.5", "no match"},
      {&press, "pressure demo: P = 700 mmHg, k = 1e999", "no match"},
      {&sum, "sum demo: n = 5, f = 150 %", "n=i:5 f=f:1.5"},
      {&sum, "sum demo: n = 5, f = 1e999 %", "no match"},
      {&list, "list demo: values (5, 6.5)", "n=i:5 f=no match"},
      {&list, "list demo: values (5, 6)", "n=i:5 f=i:6"},
      {&list, "list demo: values (5, 6, 7)", "no match"},
  };
  for (const Case& c : cases) {
    std::string want = c.read;
    // This entry spells out what each input would read, but the whole reading fails.
    if (want == "n=i:5 f=no match") want = "no match";  // 6.5 is not whole
    EXPECT_EQ(read_text(*c.ex, c.question), want) << c.question;
  }
}

TEST(AskExamples, UnitTextNegationAndSiKinds) {
  DocumentedExample ex;
  ex.tokens = tokenize_question("drop h = 5 m");
  ex.exact_positions.assign(ex.tokens.size(), 0);
  ex.outcome = "SOLVED";
  ex.key = "k";
  // The flag in UnitText flips the sign: "-5 m" reads "5 m", while "5 m" and "+5 m" both read "-5
  // m".
  ex.inputs.emplace_back("h", Position{UnitText{"m", true}, 3});
  EXPECT_EQ(read_text(ex, "drop h = -5 m"), "h=\"5 m\"");
  EXPECT_EQ(read_text(ex, "drop h = 5 m"), "h=\"-5 m\"");
  EXPECT_EQ(read_text(ex, "drop h = +5 m"), "h=\"-5 m\"");
  // An SI kind converts the number from its unit, so 2 read as L gives 0.002. A unit the converter
  // does not know gives no match.
  ex.inputs[0].second = Position{SiNumber{"L"}, 3};
  EXPECT_EQ(read_text(ex, "drop h = 2 m"), "h=f:0.002");
  ex.inputs[0].second = Position{SiNumber{"nonsense"}, 3};
  EXPECT_EQ(read_text(ex, "drop h = 2 m"), "no match");
}

TEST(AskExamples, ListsAtValuePositions) {
  DocumentedExample ex;
  ex.tokens = tokenize_question("vessels: R = [2, 3, 6]");
  ex.exact_positions.assign(ex.tokens.size(), 0);
  ex.outcome = "SOLVED";
  ex.key = "k";
  // A plain list at token 4 takes a list of any length, but not one nested to another depth or
  // holding an overflowing number.
  ex.inputs.emplace_back("R", Position{PlainList{}, 4});
  EXPECT_EQ(read_text(ex, "vessels: R = [1, 2, 3, 4]"), "R=[1,2,3,4]");
  EXPECT_EQ(read_text(ex, "vessels: R = [1e999, 3, 6]"), "no match");
  EXPECT_EQ(read_text(ex, "vessels: R = [[1, 2]]"), "no match") << "another nesting depth";
  // ListText keeps the list as text, with its brackets only when the flag is true.
  ex.inputs[0].second = Position{ListText{false}, 4};
  EXPECT_EQ(read_text(ex, "vessels: R = [1, 2]"), "R=\"1, 2\"");
  ex.inputs[0].second = Position{ListText{true}, 4};
  EXPECT_EQ(read_text(ex, "vessels: R = [1, 2]"), "R=\"[1, 2]\"");
  // ListElement reads one element. The list must keep its length, and every other element must
  // equal the example's.
  ex.inputs[0].second = Position{ListElement{0, false}, 4};
  EXPECT_EQ(read_text(ex, "vessels: R = [9, 3, 6]"), "R=f:9");
  EXPECT_EQ(read_text(ex, "vessels: R = [9, 3, 6, 1]"), "no match");
  EXPECT_EQ(read_text(ex, "vessels: R = [9, 4, 6]"), "no match") << "the other elements must stay";
  // With no inputs, a reading that agrees gives an empty string; spacing inside the list does not
  // matter.
  ex.inputs.clear();
  EXPECT_EQ(read_text(ex, "vessels: R = [2,3,6]"), "") << "a list without blanks still agrees";
}

TEST(AskExamples, JsonFormsAndAgreement) {
  // A whole float prints without a fraction, and infinity prints as null.
  EXPECT_EQ(to_json_text(input_value_to_json(InputValue::floating(21.0))), "21");
  EXPECT_EQ(to_json_text(input_value_to_json(InputValue::floating(std::numeric_limits<double>::infinity()))), "null");
  EXPECT_EQ(to_json_text(input_value_to_json(InputValue::integer(-4))), "-4");
  EXPECT_EQ(to_json_text(input_value_to_json(InputValue::text("3 kg"))), "\"3 kg\"");
  const Json one = Json::number("1"), one_point = Json::number("1.0");
  // json_equal tells "1" from "1.0", while plain agreement compares the numbers, looks through a
  // one-element list and compares a unit's number but not its case.
  EXPECT_FALSE(json_equal(one, one_point));
  EXPECT_TRUE(values_agree(one, one_point, AgreeMode::Plain));
  auto s = [](const char* t) { return Json(t); };
  EXPECT_TRUE(values_agree(s("0.8"), *read_number_text("[0.8]"), AgreeMode::Plain));
  EXPECT_TRUE(values_agree(s("47 mmHg"), s("47.0 mmHg"), AgreeMode::Plain));
  EXPECT_FALSE(values_agree(s("47 mmHg"), s("47 mmhg"), AgreeMode::Plain));
  EXPECT_TRUE(values_agree(s("[1, 2]"), s("1, 2"), AgreeMode::Plain));
  Json a = Json::object(), b = Json::object();
  a.set("si", Json::number("100"));
  b.set("si", Json::number("100.00001"));
  // SI agreement compares the "si" members within a small tolerance. A plain number has no such
  // member, so it does not agree even with itself.
  EXPECT_TRUE(values_agree(a, b, AgreeMode::Si));
  EXPECT_FALSE(values_agree(one, one, AgreeMode::Si));
  Json o1 = Json::object(), o2 = Json::object();
  o1.set("a", one);
  o1.set("b", s("x"));
  o2.set("b", s("x"));
  o2.set("a", one);
  EXPECT_TRUE(json_equal(o1, o2)) << "member order does not count";
}

}  // namespace
}  // namespace qo::ask
