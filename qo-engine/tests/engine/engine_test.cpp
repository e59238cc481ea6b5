/*
 * Tests the engine's compute entry, which turns a request's inputs into an answer. A fixture pack
 * is parsed once from the JSON text below, and its native procedure entry is pointed at a
 * recording test double. Each test sets the outcome the double will return next, calls
 * compute_capability and checks the answer fields, along with what the double received. The
 * double's state is one shared static that SetUp resets before every test, so counts and captured
 * inputs never leak between tests. Other suites cover JSON-to-input conversion, answer cloning,
 * unit lookup, and one pack serving several threads.
 */
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "qo/engine/engine.h"
#include "test_support.h"

namespace {

using qo::Answer;
using qo::InputValue;
using qo::Json;
using qo::RequestInputs;

// Expected message for every case the engine treats as its own defect: a null native outcome, a
// missing native entry, or an output without a formula.
constexpr const char* kDefect =
    "Internal error: this is a defect in the engine, not a property of your question. Please report it with the "
    "question.";
// Expected message when a computed value fails verification, either through a residual above the
// threshold or through an equation that disagrees with the output formula.
constexpr const char* kFailedChecks = "I computed a value but it did not pass the checks, so I am not showing it.";

// ---- A small pack ------------------------------------------------------------------

const char* const kFixturePack = R"PACK({
  "kinds": {
    "pressure": {"dim": ["1", "-1", "-2", "0", "0", "0", "0", "0"], "unit": "Pa", "difference": false},
    "temperature": {"dim": ["0", "0", "0", "0", "1", "0", "0", "0"], "unit": "K"},
    "temperature_difference": {"dim": ["0", "0", "0", "0", "1", "0", "0", "0"], "unit": "K", "difference": true},
    "volume_flow": {"dim": ["0", "3", "-1", "0", "0", "0", "0", "0"], "unit": "m^3/s"}
  },
  "relations": [{"key": "ohm_law", "symbols": {}, "forms": {}, "residual_terms": [], "residual_bounded": []}],
  "procedures": [
    {"key": "hp_gas", "name": "Alveolar gas demo", "method": "PAO2 = FiO2 (Patm - PH2O)", "primary": "PAO2",
     "native": true, "assumptions": ["steady state", "sea level"],
     "structured_example": "solve('hp_gas', FiO2=0.21, Patm='101325 Pa')",
     "inputs": [
       {"symbol": "FiO2", "kind": "number", "meaning": "inspired O2 fraction", "type": "number"},
       {"symbol": "Patm", "kind": "pressure", "meaning": "barometric pressure", "type": "number"},
       {"symbol": "T", "kind": "temperature", "meaning": "body temperature", "type": "number", "required": false},
       {"symbol": "dT", "kind": "temperature_difference", "meaning": "warming", "required": false},
       {"symbol": "n", "kind": "integer", "meaning": "breaths", "type": "number", "required": false},
       {"symbol": "sex", "kind": "number", "meaning": "sex", "type": "choice", "choices": ["female", "male"],
        "required": false},
       {"symbol": "grade", "kind": "number", "meaning": "grade", "type": "integer", "min": -3, "max": 3,
        "required": false},
       {"symbol": "R", "kind": "number", "meaning": "ratios", "type": "vector", "min_length": 1,
        "max_length": 10, "required": false},
       {"symbol": "Q", "kind": "volume_flow", "meaning": "flow", "required": false},
       {"symbol": "u", "kind": "unknown_kind", "meaning": "loose number", "required": false}
     ],
     "outputs": [
       {"symbol": "note", "kind": "number", "meaning": "alveolar oxygen (first output)"},
       {"symbol": "PAO2", "kind": "pressure", "meaning": "alveolar O2 pressure"},
       {"symbol": "flow", "kind": "volume_flow", "meaning": "a flow"}
     ]},
    {"key": "hp_twice", "name": "Twice", "method": "y = 2 x", "primary": "y", "native": false,
     "structured_example": "solve('hp_twice', x=1)",
     "inputs": [{"symbol": "x", "kind": "number", "meaning": "the x", "type": "number"},
                {"symbol": "label", "kind": "number", "meaning": "a label", "type": "text", "required": false}],
     "outputs": [{"symbol": "y", "kind": "pressure", "meaning": "double x",
                  "expr": {"*": [{"n": 2}, {"s": "x"}]}}],
     "conditions": [{"text": "x > 0", "diff": {"s": "x"}, "op": ">"}],
     "equations": [{"lhs": {"s": "y"}, "rhs": {"*": [{"n": 2}, {"s": "x"}]}}]},
    {"key": "hp_formula_edges", "name": "Formula edge cases", "primary": "y", "native": false,
     "inputs": [{"symbol": "x", "kind": "number", "meaning": "the x"}],
     "outputs": [{"symbol": "y", "kind": "number", "meaning": "y",
                  "expr": {"^": [{"s": "x"}, {"n": 0.5}]}}]},
    {"key": "hp_tiny", "name": "Tiny", "primary": "y", "native": false,
     "inputs": [{"symbol": "x", "kind": "number", "meaning": "the x"}],
     "outputs": [{"symbol": "y", "kind": "number", "meaning": "y", "expr": {"f": "exp", "a": [{"s": "x"}]}}]},
    {"key": "hp_no_expr", "name": "No formula", "primary": "y", "native": false,
     "inputs": [{"symbol": "x", "kind": "number", "meaning": "the x"}],
     "outputs": [{"symbol": "y", "kind": "number", "meaning": "y", "expr": null}]},
    {"key": "hp_off_by_one", "name": "Wrong equation", "primary": "y", "native": false,
     "inputs": [{"symbol": "x", "kind": "number", "meaning": "the x"}],
     "outputs": [{"symbol": "y", "kind": "number", "meaning": "y", "expr": {"s": "x"}}],
     "equations": [{"lhs": {"s": "y"}, "rhs": {"+": [{"s": "x"}, {"n": 1}]}}]},
    {"key": "hp_equal_op", "name": "Equality condition", "primary": "y", "native": false,
     "inputs": [{"symbol": "x", "kind": "number", "meaning": "the x"}],
     "outputs": [{"symbol": "y", "kind": "number", "meaning": "y", "expr": {"s": "x"}}],
     "conditions": [{"text": "x == 0", "diff": {"s": "x"}, "op": "=="}]},
    {"key": "hp_nothing", "name": "Nothing", "native": true}
  ]
})PACK";

// ---- The test double of the native-procedure entry -----------------------------------

struct DoubleState {
  // Outcome returned by every call to double_entry until a test replaces it; SetUp fills it with a
  // two-output result.
  qo::ProcedureOutcome next;
  // Counts entry calls, so tests can assert 0 to show a refused request never reached the
  // procedure.
  int calls = 0;
  // Key of the most recent call only; each call overwrites it.
  std::string key;
  // Inputs of the most recent call, already coerced, with numbers in SI.
  qo::InputMap inputs;
};
// A function-local static gives one instance shared by every test; the thread test installs
// stateless_entry instead, so this state is never touched concurrently.
DoubleState& state() {
  static DoubleState s;
  return s;
}

// Records the call and returns a copy of the preset outcome, whatever the key or inputs.
qo::ProcedureOutcome double_entry(const std::string& key, const qo::InputMap& inputs) {
  DoubleState& s = state();
  ++s.calls;
  s.key = key;
  s.inputs = inputs;
  return s.next;
}

// Builds a ProcedureResult whose outputs follow the given order. The default residual of 0 passes
// the check, since residuals up to 1e-9 are accepted.
qo::ProcedureOutcome outputs(std::vector<std::pair<std::string, Json>> values, double residual = 0.0) {
  qo::ProcedureResult r;
  for (auto& [name, value] : values) r.outputs.push_back(qo::ProcedureOutput{name, std::move(value)});
  r.residual = residual;
  return r;
}

class Engine : public ::testing::Test {
 protected:
  // The pack is loaded once per process by the static initializer. On a load failure the test is
  // marked failed and an empty Pack is used, so later checks fail instead of dereferencing a bad
  // result.
  static const qo::Pack& pack() {
    static const qo::Pack p = [] {
      auto loaded = qo::load_pack(kFixturePack);
      if (!loaded.ok()) ADD_FAILURE() << loaded.error();
      qo::Pack out = loaded.ok() ? std::move(*loaded) : qo::Pack{};
      out.native_procedure = &double_entry;
      return out;
    }();
    return p;
  }
  // Resetting here makes calls start at 0 in every test. The default outcome gives note=1 and
  // PAO2=13300.5 with residual 0, so any valid hp_gas request solves.
  void SetUp() override {
    state() = DoubleState{};
    state().next = outputs({{"note", Json::number("1")}, {"PAO2", Json::number("13300.5")}});
  }
  // Passes no target, so the procedure's declared primary output decides what is solved for.
  static Answer compute(std::string_view key, RequestInputs inputs) {
    return qo::compute_capability(pack(), key, inputs);
  }
};

using qo::test_support::floating;
using qo::test_support::integer;
using qo::test_support::json;
using qo::test_support::text;

// Supplies only the two required hp_gas inputs. Extras are appended after them, so a repeated FiO2
// or Patm in extra comes later in the list and its value wins.
RequestInputs gas(std::vector<std::pair<std::string, InputValue>> extra = {}) {
  RequestInputs in{{"FiO2", floating(0.21)}, {"Patm", text("101325 Pa")}};
  for (auto& e : extra) in.push_back(std::move(e));
  return in;
}

// An answer built only from a message must leave every other field absent or empty, apart from
// outcome and message.
void expect_message_only(const Answer& a) {
  EXPECT_FALSE(a.value);
  EXPECT_FALSE(a.unit);
  EXPECT_FALSE(a.solved_for);
  EXPECT_FALSE(a.target);
  EXPECT_TRUE(a.si.empty());
  EXPECT_TRUE(a.values.empty());
  EXPECT_TRUE(a.assumptions.empty());
  EXPECT_TRUE(a.given.empty());
  EXPECT_TRUE(a.phrase.empty());
  EXPECT_TRUE(a.name.empty());
  EXPECT_TRUE(a.equation.empty());
}

// ---- Request inputs and answers --------------------------------------------------------

TEST(JsonToInputValue, DecidesByTheNumberText) {
  // NaN marks cases whose float is not finite; these are checked with isnan because NaN never
  // compares equal.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The kind follows the number's text. -2^63 fits int64 and stays Integer, while 2^63
  // (9223372036854775808) does not fit, so it becomes Float. "7.0" and "1e2" are Float even though
  // they are whole. ±1e400 overflow and come back as NaN.
  struct Case {
    const char* json;
    InputValue::Kind kind;
    double number;  // the integer or float value
  } cases[] = {
      {"7", InputValue::Kind::Integer, 7},
      {"-0", InputValue::Kind::Integer, 0},
      {"-9223372036854775808", InputValue::Kind::Integer, -9223372036854775808.0},
      {"7.0", InputValue::Kind::Float, 7.0},
      {"1e2", InputValue::Kind::Float, 100.0},
      {"9223372036854775808", InputValue::Kind::Float, 9.223372036854776e18},
      {"1e400", InputValue::Kind::Float, nan},
      {"-1e400", InputValue::Kind::Float, nan},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const InputValue v = json(c.json);
    // ASSERT stops the case before the accessor for the wrong kind is dereferenced.
    ASSERT_EQ(v.kind(), c.kind);
    if (c.kind == InputValue::Kind::Integer) {
      // Comparing as double is exact here, because every expected integer, including -2^63, is
      // representable.
      EXPECT_EQ(static_cast<double>(*v.as_integer()), c.number);
    } else if (std::isnan(c.number)) {
      EXPECT_TRUE(std::isnan(*v.as_float()));
    } else {
      EXPECT_EQ(*v.as_float(), c.number);
    }
  }
}

// A JSON string becomes Text without its quotes. Any other JSON value is kept as Json, equal to
// what parse_json gives for the same text.
TEST(JsonToInputValue, KeepsStringsAndOtherValues) {
  const InputValue s = json(R"("3 mmHg")");
  ASSERT_EQ(s.kind(), InputValue::Kind::Text);
  EXPECT_EQ(*s.as_text(), "3 mmHg");
  for (const char* t : {"true", "null", "[1, 2]", R"({"b": 1, "a": [2.50]})"}) {
    const InputValue v = json(t);
    ASSERT_EQ(v.kind(), InputValue::Kind::Json) << t;
    // Key order and the number text "2.50" are left to parse_json's own equality rules, so the
    // test only needs both sides to agree.
    EXPECT_EQ(*v.as_json(), std::get<Json>(qo::parse_json(t))) << t;
  }
}

// answer_from_message maps kInvalidInput to the outcome text "INVALID_INPUT" and keeps the message
// verbatim.
TEST(Answers, MessageOnlyAnswerHasNothingElse) {
  const Answer a = qo::answer_from_message(qo::kInvalidInput, "nope");
  EXPECT_EQ(a.outcome, "INVALID_INPUT");
  EXPECT_EQ(a.message, "nope");
  expect_message_only(a);
}

// Mutating a nested item and the unit of the source after cloning must leave the clone untouched.
// The unit set to "" checks that an empty string is kept distinct from an absent unit.
TEST(Answers, CloneIsDeepAndIndependent) {
  Answer a = qo::answer_from_message(qo::kSolved, "");
  a.values.push_back(qo::AnswerValue{"m", std::get<Json>(qo::parse_json("[[1, 2], [3]]")), "Pa"});
  a.unit = "";
  Answer b = qo::clone_answer(a);
  a.values[0].value.items()[0].items()[0] = Json::number("9");
  a.unit->assign("K");
  EXPECT_EQ(qo::to_json_text(b.values[0].value), "[[1,2],[3]]");
  ASSERT_TRUE(b.unit.has_value());
  EXPECT_EQ(*b.unit, "") << "an empty unit stays present and empty";
}

// ---- Compute entry -----------------------------------------------------------------------

TEST_F(Engine, UnknownKeysAreRefusedVerbatim) {
  // Keys are matched exactly, so a trailing blank, different letter case, or an empty key are all
  // refused. The message quotes the key as given.
  for (const char* key : {"hp_gas ", "HP_GAS", "", "hp_unknown"}) {
    const Answer a = compute(key, gas());
    EXPECT_EQ(a.outcome, "INVALID_INPUT");
    EXPECT_EQ(a.message, "unknown capability '" + std::string(key) + "'");
    expect_message_only(a);
  }
  EXPECT_EQ(state().calls, 0);
}

// For a procedure key the target argument is ignored: "note" is asked for, yet the answer still
// solves for the declared primary PAO2.
TEST_F(Engine, TargetChangesNothingForAProcedure) {
  const Answer plain = qo::compute_capability(pack(), "hp_gas", gas());
  const Answer targeted = qo::compute_capability(pack(), "hp_gas", gas(), std::string("note"));
  EXPECT_EQ(targeted.outcome, plain.outcome);
  EXPECT_EQ(targeted.solved_for, plain.solved_for);
  EXPECT_EQ(targeted.target, plain.target);
  EXPECT_EQ(targeted.value, plain.value);
}

// ---- Procedure path: a solved answer ----------------------------------------------------

TEST_F(Engine, SolvedAnswerCarriesEveryField) {
  // The third output "extra" is not declared by hp_gas, yet the engine still reports it.
  state().next = outputs({{"note", Json::number("1")}, {"PAO2", Json::number("13300.5")},
                          {"extra", Json("text output")}});
  // " Male" is trimmed and lowercased to the declared choice "male" before anything else sees it.
  const Answer a = compute("hp_gas", gas({{"sex", text(" Male")}}));
  ASSERT_EQ(a.outcome, "SOLVED") << a.message;
  EXPECT_EQ(a.message, "");
  ASSERT_TRUE(a.value);
  // value comes from the primary output PAO2, not from the first output note.
  EXPECT_EQ(*a.value, 13300.5);
  EXPECT_EQ(a.unit, std::optional<std::string>("Pa"));
  EXPECT_EQ(a.solved_for, std::optional<std::string>("PAO2"));
  EXPECT_EQ(a.target, std::optional<std::string>("PAO2"));
  EXPECT_EQ(a.name, "Alveolar gas demo");
  EXPECT_EQ(a.equation, "PAO2 = FiO2 (Patm - PH2O)");
  // phrase is the meaning of the first declared output, even though value is taken from PAO2.
  EXPECT_EQ(a.phrase, "alveolar oxygen (first output)") << "the phrase describes the first output";
  EXPECT_EQ(a.assumptions, (std::vector<std::string>{"steady state", "sea level"}));
  // si lists only the numeric inputs in request order, so the choice input sex is absent.
  ASSERT_EQ(a.si.size(), 2u);
  EXPECT_EQ(a.si[0], (std::pair<std::string, double>{"FiO2", 0.21}));
  EXPECT_EQ(a.si[1], (std::pair<std::string, double>{"Patm", 101325.0}));
  ASSERT_EQ(a.values.size(), 3u);
  EXPECT_EQ(a.values[0].name, "note");
  EXPECT_EQ(a.values[0].unit, "");
  EXPECT_EQ(a.values[1].unit, "Pa");
  EXPECT_EQ(a.values[2].name, "extra");
  EXPECT_EQ(a.values[2].unit, "") << "an undeclared output has no unit";
  EXPECT_EQ(a.values[2].value, Json("text output"));
  // given lists every supplied input. A choice carries its normalised text and NaN as its SI
  // value.
  ASSERT_EQ(a.given.size(), 3u);
  EXPECT_EQ(a.given[0].name, "FiO2");
  EXPECT_EQ(a.given[0].unit, "");
  EXPECT_EQ(a.given[1].name, "Patm");
  EXPECT_EQ(a.given[1].unit, "Pa");
  EXPECT_EQ(a.given[1].si, 101325.0);
  EXPECT_EQ(a.given[2].name, "sex");
  EXPECT_EQ(a.given[2].text, "male");
  EXPECT_TRUE(std::isnan(a.given[2].si));

  // The entry saw the key and the coerced inputs, numbers in SI.
  EXPECT_EQ(state().calls, 1);
  // The entry receives three inputs: the two numbers, with Patm in pascals, and the choice as
  // text.
  EXPECT_EQ(state().key, "hp_gas");
  ASSERT_EQ(state().inputs.size(), 3u);
  EXPECT_EQ(state().inputs.at("Patm"), qo::TypedInput::number(101325.0));
  EXPECT_EQ(state().inputs.at("sex"), qo::TypedInput::text("male"));
}

// value is filled only when the primary output is a finite number. A list, a text, or a missing
// primary still solves, and values keeps every output the entry returned.
TEST_F(Engine, PrimaryValueOnlyWhenAFiniteNumber) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, Json>> outputs;
  } cases[] = {
      {"list", {{"PAO2", std::get<Json>(qo::parse_json("[1, 2]"))}}},
      {"text", {{"PAO2", Json("high")}}},
      {"missing", {{"note", Json::number("1")}}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    state().next = outputs(c.outputs);
    const Answer a = compute("hp_gas", gas());
    EXPECT_EQ(a.outcome, "SOLVED");
    EXPECT_FALSE(a.value);
    EXPECT_EQ(a.values.size(), c.outputs.size());
  }
}

// Residuals up to and including 1e-9 solve. Anything above, infinity, or NaN (for which any
// comparison is false) is an internal error.
TEST_F(Engine, ResidualDecidesBetweenSolvedAndInternalError) {
  struct Case {
    double residual;
    const char* outcome;
  } cases[] = {
      {0.0, "SOLVED"},
      {1e-9, "SOLVED"},
      {1.0000001e-9, "INTERNAL_ERROR"},
      {std::numeric_limits<double>::infinity(), "INTERNAL_ERROR"},
      {std::numeric_limits<double>::quiet_NaN(), "INTERNAL_ERROR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.residual);
    state().next = outputs({{"PAO2", Json::number("5")}}, c.residual);
    const Answer a = compute("hp_gas", gas());
    EXPECT_EQ(a.outcome, c.outcome);
    // On a failed check the computed values are dropped, but the descriptive fields stay filled:
    // unit, solved_for, target, si, given, name, phrase, equation and assumptions.
    if (a.outcome == "SOLVED") continue;
    EXPECT_EQ(a.message, kFailedChecks);
    EXPECT_FALSE(a.value);
    EXPECT_TRUE(a.values.empty());
    EXPECT_EQ(a.unit, std::optional<std::string>("Pa"));
    EXPECT_EQ(a.solved_for, std::optional<std::string>("PAO2"));
    EXPECT_EQ(a.target, std::optional<std::string>("PAO2"));
    EXPECT_EQ(a.si.size(), 2u);
    EXPECT_EQ(a.given.size(), 2u);
    EXPECT_EQ(a.name, "Alveolar gas demo");
    EXPECT_FALSE(a.phrase.empty());
    EXPECT_FALSE(a.equation.empty());
    EXPECT_EQ(a.assumptions.size(), 2u);
  }
}

// ---- Procedure path: every exit of the native entry ------------------------------------

TEST_F(Engine, NativeEntryOutcomesMapToAnswers) {
  // An empty outcome from the entry is a defect and yields a message-only answer.
  state().next = std::monostate{};
  Answer a = compute("hp_gas", gas());
  EXPECT_EQ(a.outcome, "INTERNAL_ERROR");
  EXPECT_EQ(a.message, kDefect);
  expect_message_only(a);

  // A rejection becomes INVALID_INPUT. Its text gets the procedure name as a prefix and a closing
  // full stop.
  state().next = qo::ProcedureRejection{"the barometric pressure must exceed the water vapour pressure"};
  a = compute("hp_gas", gas());
  EXPECT_EQ(a.outcome, "INVALID_INPUT");
  EXPECT_EQ(a.message,
            "Alveolar gas demo: the barometric pressure must exceed the water vapour pressure.");
  // A rejection keeps si and solved_for but, unlike a failed check, leaves unit absent.
  EXPECT_EQ(a.si.size(), 2u);
  EXPECT_EQ(a.solved_for, std::optional<std::string>("PAO2"));
  EXPECT_FALSE(a.value);
  EXPECT_TRUE(a.values.empty());
  EXPECT_FALSE(a.unit);
}

TEST_F(Engine, MissingNativeEntryIsAnInternalError) {
  // A copy of the shared pack with the entry cleared. This leaves the fixture's pack unchanged for
  // other tests.
  qo::Pack without = pack();
  without.native_procedure = nullptr;
  const Answer a = qo::compute_capability(without, "hp_gas", gas());
  EXPECT_EQ(a.outcome, "INTERNAL_ERROR");
  EXPECT_EQ(a.message, kDefect);
  EXPECT_EQ(state().calls, 0);
}

TEST_F(Engine, NonFiniteOutputIsNeverSolved) {
  // The runtime writes NaN and infinities as null; the check may still pass
  // (two equal infinities agree), so the engine must not call it solved.
  const char* values[] = {"null", "[1, null]", R"({"re": 1.0, "im": null})", "1e999"};
  for (const char* v : values) {
    SCOPED_TRACE(v);
    // "1e999" is built directly as number text instead of being parsed.
    Json value = std::string_view(v) == "1e999" ? Json::number("1e999") : std::get<Json>(qo::parse_json(v));
    // The non-finite value sits in flow, a declared non-primary output, and the residual of 0
    // passes. The whole answer is still refused.
    state().next = outputs({{"note", Json::number("1")}, {"flow", std::move(value)}}, 0.0);
    const Answer a = compute("hp_gas", gas());
    EXPECT_EQ(a.outcome, "INVALID_INPUT");
    EXPECT_EQ(a.message, "Alveolar gas demo: the result is not a finite number for these inputs.");
    EXPECT_FALSE(a.value);
    EXPECT_TRUE(a.values.empty());
    EXPECT_EQ(a.solved_for, std::optional<std::string>("PAO2"));
    EXPECT_EQ(a.si.size(), 2u);
  }
  // Also when the second run disagreed (NaN never equals itself).
  state().next = outputs({{"PAO2", Json()}}, std::numeric_limits<double>::infinity());
  // With residual infinity alone the outcome would be INTERNAL_ERROR. Getting INVALID_INPUT here
  // shows the non-finite output check comes first.
  EXPECT_EQ(compute("hp_gas", gas()).outcome, "INVALID_INPUT");
}

// ---- Procedure path: input checks ---------------------------------------------------------

struct RefusalCase {
  // Shown by SCOPED_TRACE to tell the cases apart.
  const char* name;
  // Full request passed to compute_capability as is.
  RequestInputs inputs;
  // Expected outcome text.
  const char* outcome;
  // Expected message, compared exactly.
  std::string message;
};

TEST_F(Engine, InputChecksAnswerWithTheirMessages) {
  // The refusal for an undeclared input lists every declared input as "symbol (meaning)", in
  // declaration order, joined by ", ".
  const std::string takes =
      "FiO2 (inspired O2 fraction), Patm (barometric pressure), T (body temperature), dT (warming), n (breaths), "
      "sex (sex), grade (grade), R (ratios), Q (flow), u (loose number)";
  // An undeclared input is reported even though both required inputs are missing. Missing inputs
  // are named together, with their meanings joined by "; " and the procedure's structured example
  // after them. A plain number refuses units, commas, division by zero and words. JSON values are
  // echoed with None and True for null and true. A unit of the wrong dimension names the kind with
  // underscores shown as blanks, while a unit alone or an unknown unit cannot be read at all.
  const RefusalCase cases[] = {
      {"undeclared input, before missing ones", {{"zz", integer(1)}}, "INVALID_INPUT",
       "'zz' is not an input of hp_gas. It takes: " + takes + "."},
      {"missing inputs all at once", {{"T", integer(310)}}, "NEEDS_INPUT",
       "hp_gas needs FiO2, Patm (inspired O2 fraction; barometric pressure). Example: solve('hp_gas', FiO2=0.21, "
       "Patm='101325 Pa')."},
      {"plain number with a unit", gas({{"FiO2", text("3 mmHg")}}), "INVALID_INPUT",
       "FiO2='3 mmHg' is not a number."},
      {"plain number with a comma", gas({{"FiO2", text("1,5")}}), "INVALID_INPUT", "FiO2='1,5' is not a number."},
      {"zero denominator", gas({{"FiO2", text("1/0")}}), "INVALID_INPUT", "FiO2='1/0' is not a number."},
      {"empty text", gas({{"FiO2", text("")}}), "INVALID_INPUT", "FiO2='' is not a number."},
      {"a word", gas({{"FiO2", text("nan")}}), "INVALID_INPUT", "FiO2='nan' is not a number."},
      {"non-ASCII letter", gas({{"FiO2", text("0.2\xC3\xA9")}}), "INVALID_INPUT",
       "FiO2='0.2\xC3\xA9' is not a number."},
      {"a JSON list", gas({{"FiO2", json("[1]")}}), "INVALID_INPUT", "FiO2=[1] is not a number."},
      {"JSON null", gas({{"FiO2", json("null")}}), "INVALID_INPUT", "FiO2=None is not a number."},
      {"unit of another dimension", gas({{"Patm", text("760 kg")}}), "INVALID_INPUT",
       "Patm is a pressure: its unit must be like Pa, not 'kg'."},
      {"unit alone", gas({{"Patm", text("mmHg")}}), "INVALID_INPUT",
       "cannot read Patm='mmHg': give a number and a unit of pressure (e.g. '3 Pa')."},
      {"unknown unit", gas({{"Patm", text("760 furlongs")}}), "INVALID_INPUT",
       "cannot read Patm='760 furlongs': give a number and a unit of pressure (e.g. '3 Pa')."},
      {"blank quantity", gas({{"Patm", text("  ")}}), "INVALID_INPUT",
       "cannot read Patm='  ': give a number and a unit of pressure (e.g. '3 Pa')."},
      {"JSON quantity", gas({{"Patm", json("true")}}), "INVALID_INPUT",
       "cannot read Patm=True: give a number and a unit of pressure (e.g. '3 Pa')."},
      {"kind name with underscores", gas({{"dT", text("3 m")}}), "INVALID_INPUT",
       "dT is a temperature difference: its unit must be like K, not 'm'."},
      {"choice", gas({{"sex", text("x")}}), "INVALID_INPUT", "sex: one of female, male; got 'x'."},
      {"integer bound", gas({{"grade", integer(4)}}), "INVALID_INPUT", "grade: must be at most 3, got 4."},
      {"vector without reading", gas({{"R", json("true")}}), "INVALID_INPUT", "R: expected a vector, got True."},
      {"whole number kind", gas({{"n", text("2.5")}}), "INVALID_INPUT", "Alveolar gas demo: n must be a whole number."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Answer a = compute("hp_gas", c.inputs);
    EXPECT_EQ(a.outcome, c.outcome);
    EXPECT_EQ(a.message, c.message);
  }
  // All of these refusals happen before the native entry is called.
  EXPECT_EQ(state().calls, 0) << "no refused request reaches the procedure";
}

TEST_F(Engine, NonFiniteNumbersNeverReachAProcedure) {
  // Text inputs are echoed in quotes, while JSON and float inputs print as nan or inf. JSON 1e400
  // is already NaN after conversion, as the first suite shows. "1e307 GPa" is finite as written
  // but overflows after scaling by 1e9. For a vector, only the offending item is named.
  const RefusalCase cases[] = {
      {"text overflowing", gas({{"FiO2", text("1e999")}}), "INVALID_INPUT", "FiO2: '1e999' is not a finite number."},
      {"NaN quotient", gas({{"FiO2", text("nan/1")}}), "INVALID_INPUT", "FiO2: 'nan/1' is not a finite number."},
      {"infinite quotient", gas({{"FiO2", text("inf/2")}}), "INVALID_INPUT", "FiO2: 'inf/2' is not a finite number."},
      {"JSON number beyond the float range", gas({{"FiO2", json("1e400")}}), "INVALID_INPUT",
       "FiO2: nan is not a finite number."},
      {"float infinity", gas({{"FiO2", floating(std::numeric_limits<double>::infinity())}}), "INVALID_INPUT",
       "FiO2: inf is not a finite number."},
      {"quantity overflowing", gas({{"Patm", text("1e999 mmHg")}}), "INVALID_INPUT",
       "Patm: '1e999 mmHg' is not a finite number."},
      {"quantity NaN", gas({{"Patm", floating(std::numeric_limits<double>::quiet_NaN())}}), "INVALID_INPUT",
       "Patm: nan is not a finite number."},
      {"SI conversion overflowing", gas({{"Patm", text("1e307 GPa")}}), "INVALID_INPUT",
       "Patm: '1e307 GPa' is not a finite number."},
      {"loose number", gas({{"u", text("-1e400")}}), "INVALID_INPUT", "u: '-1e400' is not a finite number."},
      {"vector item", gas({{"R", text("1, inf")}}), "INVALID_INPUT", "R: 'inf' is not a finite number."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Answer a = compute("hp_gas", c.inputs);
    EXPECT_EQ(a.outcome, c.outcome);
    EXPECT_EQ(a.message, c.message);
  }
  EXPECT_EQ(state().calls, 0);
}

// ---- Procedure path: numbers and quantities ------------------------------------------------

struct SiCase {
  // Shown by SCOPED_TRACE to tell the cases apart.
  const char* name;
  // Symbol the case value is supplied under.
  const char* input;
  // Raw value as the request would carry it.
  InputValue value;
  // Expected value at the entry in SI units; NaN means the input is expected to be refused
  // instead.
  double si;
};

TEST_F(Engine, NumbersAndQuantitiesReachTheProcedureInSi) {
  const SiCase cases[] = {
      {"quotient with blanks", "FiO2", text(" 1 / 4 "), 0.25},
      {"thousands with a blank", "FiO2", text("1 000"), 1000.0},
      {"no-break space", "FiO2", text("2\xC2\xA0" "5"), 25.0},
      {"exponent", "FiO2", text("2e3"), 2000.0},
      {"integer", "FiO2", integer(3), 3.0},
      {"JSON true", "FiO2", json("true"), 1.0},
      {"unknown kind reads a plain number", "u", text("1/8"), 0.125},
      {"mmHg", "Patm", text("760 mmHg"), 760 * 133.322387415},
      {"plain number takes the kind's unit", "Patm", integer(760), 760.0},
      {"plain text takes the kind's unit", "Patm", text("760"), 760.0},
      {"signed decimal without leading digit", "Patm", text("-.5kPa"), -500.0},
      {"exponent without digits is part of the unit", "Patm", text("2 e"), std::numeric_limits<double>::quiet_NaN()},
      {"celsius gets its offset", "T", text("37 degC"), 37 + 273.15},
      {"a difference does not", "dT", text("37 degC"), 37.0},
      {"a compound unit", "Q", text("5 mL/min"), 5 * 0.001 * 0.001 / 60},
      {"whole number kind accepts 2.0", "n", text("2.0"), 2.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset per case so the check for exactly one call refers to this case only.
    state().calls = 0;
    RequestInputs in = gas();
    // Removes the default entry for the symbol under test, first for FiO2 and last for Patm, so
    // the case value is the only one supplied.
    if (std::string_view(c.input) == "FiO2") in.erase(in.begin());
    if (std::string_view(c.input) == "Patm") in.pop_back();
    in.emplace_back(c.input, c.value);
    const Answer a = compute("hp_gas", in);
    // NaN expected: only the refusal is checked, because the double was never called.
    if (std::isnan(c.si)) {  // no reading
      EXPECT_EQ(a.outcome, "INVALID_INPUT");
      continue;
    }
    ASSERT_EQ(a.outcome, "SOLVED") << a.message;
    ASSERT_EQ(state().calls, 1);
    // Checks the number the entry actually received, not the answer's si list.
    const qo::TypedInput& got = state().inputs.at(c.input);
    ASSERT_NE(got.as_number(), nullptr);
    EXPECT_DOUBLE_EQ(*got.as_number(), c.si);
  }
}

TEST_F(Engine, RepeatedInputKeepsFirstPlaceAndLastValue) {
  // FiO2 appears twice and sex twice.
  const Answer a = compute("hp_gas", {{"FiO2", floating(0.21)},
                                      {"Patm", text("100 kPa")},
                                      {"FiO2", floating(0.5)},
                                      {"sex", text("female")},
                                      {"sex", text("MALE")}});
  ASSERT_EQ(a.outcome, "SOLVED") << a.message;
  ASSERT_EQ(a.si.size(), 2u);
  // The repeated FiO2 keeps its first position but takes its last value, 0.5.
  EXPECT_EQ(a.si[0], (std::pair<std::string, double>{"FiO2", 0.5}));
  EXPECT_EQ(a.si[1].first, "Patm");
  ASSERT_EQ(a.given.size(), 3u);
  EXPECT_EQ(a.given[0].name, "FiO2");
  EXPECT_EQ(a.given[0].si, 0.5);
  // The later "MALE" wins over "female" and is lowercased.
  EXPECT_EQ(a.given[2].text, "male");
  EXPECT_EQ(state().inputs.at("FiO2"), qo::TypedInput::number(0.5));
}

TEST_F(Engine, OptionalInputsMayBeLeftOut) {
  // hp_nothing declares no inputs, outputs or primary, so an empty request is complete.
  state().next = outputs({{"PAO2", Json::number("1")}});
  const Answer a = compute("hp_nothing", {});
  EXPECT_EQ(a.outcome, "SOLVED");
  // With no declared primary the unit is present but empty, and the phrase is empty because there
  // is no first output.
  EXPECT_EQ(a.unit, std::optional<std::string>("")) << "no declared primary output: empty unit";
  EXPECT_EQ(a.phrase, "");
  const Answer b = compute("hp_nothing", {{"x", integer(1)}});
  // Every input is undeclared here, so the list after "It takes:" is empty.
  EXPECT_EQ(b.message, "'x' is not an input of hp_nothing. It takes: .");
}

// ---- Procedure path: procedures that are not native ---------------------------------------

TEST_F(Engine, FormulaOutputsAndConditions) {
  // hp_twice is not native: y is evaluated from its formula 2·x, so 1.5 gives 3. The unit comes
  // from the output kind, pressure, hence "Pa".
  Answer a = compute("hp_twice", {{"x", text("1.5")}});
  ASSERT_EQ(a.outcome, "SOLVED") << a.message;
  ASSERT_EQ(a.values.size(), 1u);
  EXPECT_EQ(a.values[0].value, Json::number("3"));
  EXPECT_EQ(a.values[0].unit, "Pa");
  EXPECT_EQ(a.value, std::optional<double>(3.0));
  EXPECT_EQ(a.phrase, "double x");

  // x = -1 fails the condition x > 0. The message quotes the condition text, and si is kept.
  a = compute("hp_twice", {{"x", integer(-1)}});
  EXPECT_EQ(a.outcome, "INVALID_INPUT");
  EXPECT_EQ(a.message, "Twice: the condition x > 0 does not hold for these inputs.");
  EXPECT_EQ(a.si.size(), 1u);

  a = compute("hp_equal_op", {{"x", integer(0)}});
  EXPECT_EQ(a.message, "Equality condition: the condition x == 0 does not hold for these inputs.");

  // (-4)^0.5 has no real value, which is refused as an input problem.
  a = compute("hp_formula_edges", {{"x", integer(-4)}});
  EXPECT_EQ(a.outcome, "INVALID_INPUT");
  EXPECT_EQ(a.message, "Formula edge cases: y has no real value for these inputs.");

  // exp(-1000) is about 5e-435, below the smallest double, so the value is refused as effectively
  // zero.
  a = compute("hp_tiny", {{"x", integer(-1000)}});  // one full stop, not two
  EXPECT_EQ(a.outcome, "INVALID_INPUT");
  EXPECT_EQ(a.message,
            "Tiny: with these inputs, y comes out at about 1e-435, smaller than the smallest number this program can "
            "represent (about 1e-308): it is effectively zero.");

  // exp(1000) overflows to infinity, which the engine treats as a defect instead of an input
  // problem.
  a = compute("hp_tiny", {{"x", integer(1000)}});
  EXPECT_EQ(a.outcome, "INTERNAL_ERROR") << "an infinite output formula is a defect";

  // An output whose formula is null cannot be computed.
  a = compute("hp_no_expr", {{"x", integer(1)}});
  EXPECT_EQ(a.outcome, "INTERNAL_ERROR");
  EXPECT_EQ(a.message, kDefect);

  // The formula gives y = x = 1, while the equation requires y = x + 1 = 2, so verification fails.
  a = compute("hp_off_by_one", {{"x", integer(1)}});
  EXPECT_EQ(a.outcome, "INTERNAL_ERROR");
  EXPECT_EQ(a.message, kFailedChecks);
  // None of these procedures is native, so the double is never called.
  EXPECT_EQ(state().calls, 0);
}

TEST_F(Engine, TypesOtherThanChoiceNeedANativeProcedure) {
  // label is declared with type text; giving it an integer still fails on the type alone.
  const Answer a = compute("hp_twice", {{"x", integer(1)}, {"label", integer(5)}});
  // Coercion is not reached: a procedure that is not native takes no text.
  EXPECT_EQ(a.outcome, "INVALID_INPUT");
  EXPECT_EQ(a.message, "label: a text input is not supported by this build.");
}

TEST_F(Engine, RelationKeysAreNotProcedures) {
  // ohm_law is listed only under relations, so compute_capability sends it to the formula path,
  // not the procedure path.
  const Answer a = compute("ohm_law", {});
  // The formula path answers: a relation without quantities has nothing to compute.
  EXPECT_EQ(a.outcome, "INVALID_INPUT");
  EXPECT_EQ(a.message, "every quantity of ohm_law is given; leave out the one to compute (or pass target=).");
  EXPECT_EQ(state().calls, 0);
}

TEST_F(Engine, ProcedurePathRefusesAKeyItDoesNotList) {
  // Calling the procedure path directly with a relation key gives the same message as any other
  // unknown key.
  const Answer a = qo::run_procedure_capability(pack(), "ohm_law", {});
  EXPECT_EQ(a.outcome, "INVALID_INPUT");
  EXPECT_EQ(a.message, "unknown capability 'ohm_law'");
  expect_message_only(a);
}

// Shares no state. It answers 1 only when Patm arrives as exactly 101325.0 and 2 otherwise, which
// lets each thread check the unit conversion without touching DoubleState.
qo::ProcedureOutcome stateless_entry(const std::string&, const qo::InputMap& inputs) {
  qo::ProcedureResult r;
  const double* p = inputs.at("Patm").as_number();
  r.outputs.push_back(qo::ProcedureOutput{"PAO2", Json::number(p != nullptr && *p == 101325.0 ? "1" : "2")});
  return r;
}

// Four threads run 200 requests each against one Pack. Each thread writes only its own slot of
// solved, so the counters need no lock, and joining makes them visible to the final check.
TEST(EngineThreads, OnePackServesManyThreads) {
  auto loaded = qo::load_pack(kFixturePack);
  ASSERT_TRUE(loaded.ok());
  qo::Pack shared = std::move(*loaded);
  shared.native_procedure = &stateless_entry;
  std::vector<int> solved(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&shared, &solved, t] {
      for (int i = 0; i < 200; ++i) {
        const Answer a = qo::compute_capability(
            shared, "hp_gas", {{"FiO2", InputValue::text("1/4")}, {"Patm", InputValue::text("101.325 kPa")},
                               {"sex", InputValue::text(" FEMALE ")}, {"R", InputValue::text("[1, 2; 3]")}});
        // A request counts only if it solved and Patm "101.325 kPa" reached the entry as exactly
        // 101325.0.
        if (a.outcome == "SOLVED" && a.value == 1.0) ++solved[t];
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(solved, (std::vector<int>{200, 200, 200, 200}));
}

// "number" is not a declared kind, so both it and an unknown kind yield an empty unit, while a
// declared kind gives its unit.
TEST(UnitOfKind, EmptyForNumberAndUnknownKinds) {
  auto pack = qo::load_pack(kFixturePack);
  ASSERT_TRUE(pack.ok());
  EXPECT_EQ(qo::unit_of_kind(*pack, "pressure"), "Pa");
  EXPECT_EQ(qo::unit_of_kind(*pack, "number"), "");
  EXPECT_EQ(qo::unit_of_kind(*pack, "nope"), "");
}

}  // namespace
