/*
 * Runs capability computations against a small pack of relations and one procedure, parsed once
 * per suite from the inline JSON below. Each fixture test calls compute, which hands a key, named
 * inputs and an optional target to qo::compute_capability. It then checks the returned Answer:
 * outcome, message, value, unit, and the given and SI input lists. Inputs come as text with a
 * unit, bare floats or integers, and are matched to symbols by name, kind, label or description.
 * The shared pack_ is set in SetUpTestSuite before any test runs and freed after the last; the
 * helper test at the end loads its own copy.
 */
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "qo/engine/engine.h"
#include "qo/engine/formula.h"
#include "qo/engine/pack.h"

namespace {

using qo::Answer;
using qo::InputValue;
using qo::RequestInputs;

// Expected message of every INTERNAL_ERROR outcome, compared byte for byte.
constexpr const char* kDefect =
    "Internal error: this is a defect in the engine, not a property of your question. Please report it with the "
    "question.";

// Same constant the gas_law forms in kPack multiply by, so expected values built from it match the
// engine's arithmetic to near rounding.
constexpr double kR = 8.314462618;

// Formula capabilities written for these tests: a linear law with a
// temperature default, a quadratic with two roots, Lambert W, a warming with
// a default in an offset unit, a difference that can cancel, and a relation
// not marked dimensionally consistent.
const char* const kPack = R"PACK({
  "kinds": {
    "pressure": {"dim": ["1", "-1", "-2", "0", "0", "0", "0", "0"], "unit": "Pa"},
    "volume": {"dim": ["0", "3", "0", "0", "0", "0", "0", "0"], "unit": "m^3"},
    "amount": {"dim": ["0", "0", "0", "0", "0", "1", "0", "0"], "unit": "mol"},
    "temperature": {"dim": ["0", "0", "0", "0", "1", "0", "0", "0"], "unit": "K"},
    "temperature_difference": {"dim": ["0", "0", "0", "0", "1", "0", "0", "0"], "unit": "K", "difference": true},
    "length": {"dim": ["0", "1", "0", "0", "0", "0", "0", "0"], "unit": "m"},
    "area": {"dim": ["0", "2", "0", "0", "0", "0", "0", "0"], "unit": "m^2"}
  },
  "labels": {"absolute pressure": ["pressure", "absolute"], "chamber size": ["volume", "chamber"]},
  "relations": [
    {"key": "gas_law", "name": "Ideal gas law", "equation": "P V = n R T", "lhs": "P",
     "dimensions_consistent": true, "assumptions": ["ideal gas"], "requires": ["ideal_gas", "closed_vessel"],
     "order": ["P", "V", "n", "T"],
     "symbols": {
       "P": {"kind": "pressure", "role": "absolute", "sign": "positive", "desc": "gas pressure"},
       "V": {"kind": "volume", "sign": "positive", "desc": "Gas Volume"},
       "n": {"kind": "amount", "sign": "positive"},
       "T": {"kind": "temperature", "sign": "positive", "desc": "gas temperature",
             "default": {"value": 37, "unit": "degC", "assumption": "body temperature"}}},
     "forms": {
       "P": [{"form": {"*": [{"s": "n"}, {"n": 8.314462618}, {"s": "T"}, {"^": [{"s": "V"}, {"n": -1}]}]},
              "terms": [], "bounded_terms": []}],
       "V": [{"form": {"*": [{"s": "n"}, {"n": 8.314462618}, {"s": "T"}, {"^": [{"s": "P"}, {"n": -1}]}]},
              "terms": [], "bounded_terms": []}],
       "n": [{"form": {"*": [{"s": "P"}, {"s": "V"}, {"^": [{"*": [{"n": 8.314462618}, {"s": "T"}]}, {"n": -1}]}]},
              "terms": [], "bounded_terms": []}],
       "T": [{"form": {"*": [{"s": "P"}, {"s": "V"}, {"^": [{"*": [{"n": 8.314462618}, {"s": "n"}]}, {"n": -1}]}]},
              "terms": [], "bounded_terms": []}]},
     "residual_terms": [{"*": [{"s": "P"}, {"s": "V"}]}, {"*": [{"n": -8.314462618}, {"s": "n"}, {"s": "T"}]}],
     "residual_bounded": []},

    {"key": "square", "name": "Square", "equation": "A = s^2", "lhs": "A", "dimensions_consistent": true,
     "order": ["A", "s"],
     "symbols": {"A": {"kind": "area", "sign": "nonnegative"}, "s": {"kind": "length", "desc": "side"}},
     "forms": {
       "A": [{"form": {"^": [{"s": "s"}, {"n": 2}]}, "terms": [], "bounded_terms": []}],
       "s": [{"form": {"^": [{"s": "A"}, {"q": [1, 2]}]}, "terms": [], "bounded_terms": []},
             {"form": {"*": [{"n": -1}, {"^": [{"s": "A"}, {"q": [1, 2]}]}]}, "terms": [], "bounded_terms": []}]},
     "residual_terms": [{"s": "A"}, {"*": [{"n": -1}, {"^": [{"s": "s"}, {"n": 2}]}]}],
     "residual_bounded": []},

    {"key": "product_log", "name": "Product log", "equation": "y = x e^x", "lhs": "y", "dimensions_consistent": true,
     "order": ["x", "y"],
     "symbols": {"x": {"kind": "number"}, "y": {"kind": "number"}},
     "forms": {
       "x": [{"form": {"f": "LambertW", "a": [{"s": "y"}]}, "terms": [], "bounded_terms": []},
             {"form": {"f": "LambertW", "a": [{"s": "y"}, {"n": -1}]}, "terms": [], "bounded_terms": []}],
       "y": [{"form": {"*": [{"s": "x"}, {"f": "exp", "a": [{"s": "x"}]}]}, "terms": [], "bounded_terms": []}]},
     "residual_terms": [{"*": [{"s": "x"}, {"f": "exp", "a": [{"s": "x"}]}]}, {"*": [{"n": -1}, {"s": "y"}]}],
     "residual_bounded": []},

    {"key": "warming", "name": "Warming", "equation": "T2 = T1 + dT", "lhs": "T2", "dimensions_consistent": true,
     "order": ["T2", "T1", "dT"],
     "symbols": {
       "T2": {"kind": "temperature", "desc": "final temperature"},
       "T1": {"kind": "temperature", "desc": "start temperature",
              "default": {"value": "37", "unit": "degC", "assumption": "body temperature"}},
       "dT": {"kind": "temperature_difference", "desc": "warming", "default": {"value": 2, "unit": "degC"}}},
     "forms": {
       "T2": [{"form": {"+": [{"s": "T1"}, {"s": "dT"}]}, "terms": [], "bounded_terms": []}],
       "dT": [{"form": {"+": [{"s": "T2"}, {"*": [{"n": -1}, {"s": "T1"}]}]}, "terms": [], "bounded_terms": []}]},
     "residual_terms": [{"s": "T2"}, {"*": [{"n": -1}, {"s": "T1"}]}, {"*": [{"n": -1}, {"s": "dT"}]}],
     "residual_bounded": []},

    {"key": "gap", "name": "Gap", "equation": "d = a - b", "lhs": "d", "dimensions_consistent": true,
     "order": ["d", "a", "b"],
     "symbols": {"d": {"kind": "length", "desc": "gap"}, "a": {"kind": "length"}, "b": {"kind": "length"}},
     "forms": {"d": [{"form": {"+": [{"s": "a"}, {"*": [{"n": -1}, {"s": "b"}]}]}, "terms": [], "bounded_terms": []}]},
     "residual_terms": [{"s": "d"}, {"*": [{"n": -1}, {"s": "a"}]}, {"s": "b"}],
     "residual_bounded": []},

    {"key": "loose", "name": "Loose", "equation": "y = 2 x", "lhs": "y", "requires": ["rough_guess"],
     "order": ["y", "x"],
     "symbols": {"y": {"kind": "length"}, "x": {"kind": "length"}},
     "forms": {"y": [{"form": {"*": [{"n": 2}, {"s": "x"}]}, "terms": [], "bounded_terms": []}]},
     "residual_terms": [{"s": "y"}, {"*": [{"n": -2}, {"s": "x"}]}],
     "residual_bounded": []},

    {"key": "odd_kind", "name": "Odd kind", "equation": "u = w", "lhs": "u", "dimensions_consistent": true,
     "order": ["u", "w"],
     "symbols": {"u": {"kind": "length"}, "w": {"kind": "wobble"}},
     "forms": {"u": [{"form": {"s": "w"}, "terms": [], "bounded_terms": []}]},
     "residual_terms": [{"s": "u"}, {"*": [{"n": -1}, {"s": "w"}]}],
     "residual_bounded": []},

    {"key": "twin", "name": "Twin relation", "order": ["s"], "symbols": {"s": {"kind": "length"}},
     "forms": {}, "residual_terms": [], "residual_bounded": []}
  ],
  "procedures": [
    {"key": "twin", "name": "Square procedure", "primary": "A", "native": false,
     "inputs": [{"symbol": "s", "kind": "number", "meaning": "side", "type": "number"}],
     "outputs": [{"symbol": "A", "kind": "number", "meaning": "area",
                  "expr": {"^": [{"s": "s"}, {"n": 2}]}}]}
  ]
})PACK";

// Fixture sharing one parsed Pack across all Formula tests through a static pointer.
class Formula : public ::testing::Test {
 protected:
  // Parses kPack once for the whole suite and moves the result onto the heap so the static pointer
  // can own it until TearDownTestSuite.
  static void SetUpTestSuite() {
    auto loaded = qo::load_pack(kPack);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    pack_ = new qo::Pack(std::move(*loaded));
  }
  // Frees the shared pack and resets the pointer so nothing keeps a freed address after the suite
  // ends.
  static void TearDownTestSuite() {
    delete pack_;
    pack_ = nullptr;
  }

  // Target defaults to nullopt, which leaves the choice of unknown to the engine, as the
  // NEEDS_INPUT cases show.
  static Answer compute(std::string_view key, RequestInputs inputs, std::optional<std::string> target = std::nullopt) {
    return qo::compute_capability(*pack_, key, inputs, target);
  }
  // Linear search over relations only, returning the first match; a key with no relation throws
  // and so fails the calling test. Procedures such as "twin" are not searched.
  static const qo::PackRelation& relation(std::string_view key) {
    for (const qo::PackRelation& r : pack_->relations)
      if (r.key == key) return r;
    throw std::logic_error("no relation");
  }

  // Owned by the suite; null outside SetUpTestSuite..TearDownTestSuite.
  static qo::Pack* pack_;
};

qo::Pack* Formula::pack_ = nullptr;

// Text inputs carry number and unit to be parsed.
InputValue text(const char* t) { return InputValue::text(t); }
// A bare number takes the kind's own unit, e.g. 0.0224 for V reads as 0.0224 m^3.
InputValue num(double v) { return InputValue::floating(v); }

// P and V are given and T takes its 37 degC default, i.e. 310.15 K, leaving n as the only unknown.
// Expected n = 101325*0.0224 / (8.314462618*310.15), about 2269.68/2578.73, roughly 0.880 mol.
TEST_F(Formula, SolvesWithADefaultAndBuildsTheWholeAnswer) {
  const Answer a = compute("gas_law", {{"P", text("101325 Pa")}, {"V", num(0.0224)}});
  ASSERT_EQ(a.outcome, "SOLVED") << a.message;
  EXPECT_EQ(a.message, "");
  ASSERT_TRUE(a.value.has_value());
  EXPECT_NEAR(*a.value, 101325 * 0.0224 / (kR * 310.15), 1e-12);
  EXPECT_EQ(a.unit, std::optional<std::string>("mol"));
  EXPECT_EQ(a.solved_for, std::optional<std::string>("n"));
  EXPECT_EQ(a.target, std::optional<std::string>("n"));
  EXPECT_EQ(a.phrase, "amount");
  EXPECT_EQ(a.name, "Ideal gas law");
  EXPECT_EQ(a.equation, "P V = n R T");
  // Order shown: the relation's own assumption, then the default's assumption text, then the
  // requires list joined with underscores turned into spaces.
  EXPECT_EQ(a.assumptions,
            (std::vector<std::string>{"ideal gas", "body temperature", "the situation is: ideal gas, closed vessel"}));
  EXPECT_TRUE(a.values.empty());
  // si holds only the known quantities in SI, given ones first in relation order and the defaulted
  // T after them; the solved n is absent.
  ASSERT_EQ(a.si.size(), 3u);
  EXPECT_EQ(a.si[0], (std::pair<std::string, double>{"P", 101325.0}));
  EXPECT_EQ(a.si[1], (std::pair<std::string, double>{"V", 0.0224}));
  EXPECT_EQ(a.si[2].first, "T");
  EXPECT_DOUBLE_EQ(a.si[2].second, 310.15);
  ASSERT_EQ(a.given.size(), 3u);
  EXPECT_EQ(a.given[0].name, "P");
  EXPECT_EQ(a.given[0].unit, "Pa");
  EXPECT_EQ(a.given[0].text, "101325 Pa");
  EXPECT_EQ(a.given[1].text, "0.0224 m^3") << "a bare number shows the kind's unit";
  // A defaulted quantity shows its assumption after "default: " in place of input text, while its
  // si field still has the converted value.
  EXPECT_EQ(a.given[2].text, "default: body temperature");
  EXPECT_DOUBLE_EQ(a.given[2].si, 310.15);
}

// Every input carries a non-SI unit: mmHg is scaled to Pa, 22.4 L becomes 0.0224 m^3 and 0 degC
// becomes 273.15 K. No default is used, so the body temperature assumption is absent.
TEST_F(Formula, InputsAreConvertedToSI) {
  const Answer a = compute("gas_law", {{"P", text("760 mmHg")}, {"V", text("22.4 L")}, {"T", text("0 degC")}});
  ASSERT_EQ(a.outcome, "SOLVED") << a.message;
  EXPECT_NEAR(*a.value, 760 * 133.322387415 * 0.0224 / (kR * 273.15), 1e-9);
  EXPECT_EQ(a.given[0].text, "760 mmHg");
  EXPECT_EQ(a.given[2].text, "0 degC");
  EXPECT_EQ(a.assumptions, (std::vector<std::string>{"ideal gas", "the situation is: ideal gas, closed vessel"}));
}

// Each name is paired with the same pressure; matching ignores case and surrounding spaces and
// reads underscores as spaces. A name may be a symbol, a kind, a kind/role pair, a label or a
// description. "p" is refused, so symbol names themselves match exactly.
TEST_F(Formula, QuantitiesAreFoundByNameKindLabelAndDescription) {
  struct Case {
    const char* name;
    bool found;
  };
  // Every name below is given the same pressure; the ones that do not name P are refused.
  const Case cases[] = {
      {"P", true},      {"pressure", true},       {" Pressure ", true}, {"pressure/absolute", true},
      {"absolute pressure", true}, {"ABSOLUTE_PRESSURE", true}, {"Gas Pressure", true},
      {"pressure/", false},  // the role part is empty: the plain role, which P does not have
      {"p", false},          {"pressure/gauge", false},
  };
  // A name that resolves to P lets the engine solve for n; any other name makes the whole request
  // INVALID_INPUT.
  for (const Case& c : cases) {
    const Answer a = compute("gas_law", {{c.name, text("101325 Pa")}, {"V", num(0.0224)}});
    EXPECT_EQ(a.outcome, c.found ? "SOLVED" : "INVALID_INPUT") << c.name << ": " << a.message;
  }
  // Matched through V's description "Gas Volume" despite the different case.
  EXPECT_EQ(qo::resolve_quantity_name(relation("gas_law").symbols, *pack_, "gas volume"),
            std::optional<std::string>("V"));
  // A label whose role no symbol has falls back to the kind when only one symbol has it.
  EXPECT_EQ(qo::resolve_quantity_name(relation("gas_law").symbols, *pack_, "chamber size"),
            std::optional<std::string>("V"));
  // Two symbols of one kind: the kind alone names neither.
  EXPECT_EQ(qo::resolve_quantity_name(relation("gap").symbols, *pack_, "length"), std::nullopt);
  // A trailing slash asks for the plain, empty role; T1 and T2 both have kind temperature and no
  // role, so there is no unique match.
  EXPECT_EQ(qo::resolve_quantity_name(relation("warming").symbols, *pack_, "temperature/"), std::nullopt)
      << "T1 and T2 share kind and role: not unique";
}

// Each refusal must give INVALID_INPUT, the exact message and no solved_for, so nothing was solved
// before the refusal.
TEST_F(Formula, InputRefusals) {
  struct Case {
    const char* key;
    RequestInputs inputs;
    std::optional<std::string> target;
    const char* message;
  };
  // Covers an unknown name, a unit of the wrong dimension, a unit without a number, an unknown
  // unit, a JSON null (shown as None), a NaN, a target naming no symbol, and a target that is also
  // given. Also covers all four symbols given with no target, word text for a dimensionless kind,
  // and a kind absent from the pack.
  const Case cases[] = {
      {"gas_law", {{"zz", num(1)}}, std::nullopt,
       "'zz' is not an input of gas_law. It takes: P (pressure/absolute, Pa), V (volume, m^3), n (amount, mol), T "
       "(temperature, K)."},
      {"gas_law", {{"P", text("760 kg")}}, std::nullopt,
       "P is a pressure: its unit must be like Pa, not 'kg'."},
      {"gas_law", {{"P", text("mmHg")}}, std::nullopt,
       "cannot read P='mmHg': give a number and a unit of pressure (e.g. '3 Pa')."},
      {"gas_law", {{"P", text("3 furlongs")}}, std::nullopt,
       "cannot read P='3 furlongs': give a number and a unit of pressure (e.g. '3 Pa')."},
      {"gas_law", {{"P", InputValue::json(qo::Json())}}, std::nullopt,
       "cannot read P=None: give a number and a unit of pressure (e.g. '3 Pa')."},
      {"gas_law", {{"P", num(NAN)}}, std::nullopt, "P: nan is not a finite number."},
      {"gas_law", {{"P", num(1)}}, std::string("volume/x"),
       "target 'volume/x' is not a quantity of gas_law. It has: P (pressure/absolute, Pa), V (volume, m^3), n "
       "(amount, mol), T (temperature, K)."},
      {"gas_law", {{"P", num(1)}, {"V", num(1)}, {"n", num(1)}}, std::string("pressure"),
       "P is given as an input and asked for as the target."},
      {"gas_law", {{"P", num(1)}, {"V", num(1)}, {"n", num(1)}}, std::nullopt,
       "every quantity of gas_law is given; leave out the one to compute (or pass target=)."},
      {"product_log", {{"y", text("two")}}, std::nullopt, "y='two' is not a number."},
      {"odd_kind", {{"w", num(1)}}, std::nullopt,
       "w: the kind wobble of this quantity is not known to the model, so it cannot be given."},
  };
  // Cases differ only in key, inputs and target, so one loop checks them all.
  for (const Case& c : cases) {
    const Answer a = compute(c.key, c.inputs, c.target);
    EXPECT_EQ(a.outcome, "INVALID_INPUT") << c.message;
    EXPECT_EQ(a.message, c.message);
    EXPECT_FALSE(a.solved_for.has_value()) << c.message;
  }
}

TEST_F(Formula, MissingQuantitiesAreNamedWithAnExample) {
  // P and the defaulted T known; V and n missing, neither of them the lhs.
  Answer a = compute("gas_law", {{"P", num(101325)}});
  // V and n are both unknown and neither is the lhs P, so both are listed. The example gives every
  // symbol in relation order except the lhs P, even though P is given.
  EXPECT_EQ(a.outcome, "NEEDS_INPUT");
  EXPECT_EQ(a.message,
            "gas_law needs V (Gas Volume, m^3), n (amount, mol). Example: solve('gas_law', V='... m^3', n='... mol', "
            "T='... K').");
  // With a target only the other unknown is missing.
  a = compute("gas_law", {{"P", num(101325)}}, std::string("n"));
  // With n as target only V is missing; the example now leaves out the target n and keeps the
  // given P.
  EXPECT_EQ(a.outcome, "NEEDS_INPUT");
  EXPECT_EQ(a.message,
            "gas_law needs V (Gas Volume, m^3). Example: solve('gas_law', P='... Pa', V='... m^3', T='... K').");
  // Two unknowns, one of them the lhs: the lhs becomes the target.
  a = compute("gas_law", {{"n", num(1)}});
  // Unknowns P and V with P the lhs: P becomes the target, so only V is reported and P is left out
  // of the example.
  EXPECT_EQ(a.outcome, "NEEDS_INPUT");
  EXPECT_EQ(a.message,
            "gas_law needs V (Gas Volume, m^3). Example: solve('gas_law', V='... m^3', n='... mol', T='... K').");
}

// A = 4 m^2 runs through both forms for s, giving +2 and -2. s has no sign rule to drop one, so no
// value or unit is set, though solved_for and the SI inputs are.
TEST_F(Formula, TwoRootsAreAmbiguous) {
  const Answer a = compute("square", {{"A", text("4 m^2")}}, std::string("s"));
  EXPECT_EQ(a.outcome, "AMBIGUOUS");
  EXPECT_EQ(a.message,
            "Square: these inputs allow 2 values of side (s): 2 m, -2 m. The formula alone cannot choose between "
            "them; use a capability or a condition that tells them apart.");
  EXPECT_EQ(a.solved_for, std::optional<std::string>("s"));
  ASSERT_EQ(a.si.size(), 1u);
  // 4 m^2 is already SI, so the stored value is exactly 4.0.
  EXPECT_EQ(a.si[0].second, 4.0);
  EXPECT_FALSE(a.value.has_value());
  EXPECT_FALSE(a.unit.has_value());
}

TEST_F(Formula, SolverFailuresBecomeSentencesAfterTheName) {
  // A's sign is nonnegative, so -4 is refused before solving, and the message quotes the input as
  // it was given.
  Answer a = compute("square", {{"A", text("-4 m^2")}});
  EXPECT_EQ(a.outcome, "INVALID_INPUT");
  EXPECT_EQ(a.message, "Square: area (A) must be zero or more, but it was given as -4 m^2. Check this input.");

  // x e^x never falls below -1/e (about -0.368, at x = -1), so for y = -1 neither LambertW branch
  // has a real value.
  a = compute("product_log", {{"y", num(-1)}});
  EXPECT_EQ(a.outcome, "INVALID_INPUT");
  EXPECT_EQ(a.message,
            "Product log: with these inputs, no real value of number (x) satisfies the formula (it would need, for "
            "example, the square root or logarithm of a negative number, or a division by zero). These inputs "
            "cannot all hold at once: check each value and its unit.");

  // y = 800 e^800; log10 of that is 2.90 + 800/2.3026, about 350.3, hence "about 1e350". That
  // exceeds the double range, so the outcome is OUT_OF_SCOPE rather than a value.
  a = compute("product_log", {{"x", num(800)}});
  EXPECT_EQ(a.outcome, "OUT_OF_SCOPE");
  EXPECT_EQ(a.message,
            "Product log: with these inputs, number (y) comes out at about 1e350, larger than the largest number "
            "this program can represent (about 1e308).");
  EXPECT_EQ(a.solved_for, std::optional<std::string>("y"));
}

TEST_F(Formula, LambertWSolutions) {
  // The principal LambertW branch at 1 gives 0.56714...; the lower branch needs an argument below
  // zero, so one root remains and the answer is SOLVED.
  Answer a = compute("product_log", {{"y", InputValue::integer(1)}});
  ASSERT_EQ(a.outcome, "SOLVED") << a.message;
  EXPECT_NEAR(*a.value, 0.5671432904097838, 1e-15);
  // Kind number has no unit, so the unit is an empty string rather than absent.
  EXPECT_EQ(a.unit, std::optional<std::string>(""));
  EXPECT_EQ(a.given[0].text, "1") << "a plain number has no unit text";

  // -0.2 lies between -1/e and 0, where both branches are real: about -0.2592 on the principal one
  // and -2.543 on the lower. Each is shown to four significant digits.
  a = compute("product_log", {{"y", num(-0.2)}});
  EXPECT_EQ(a.outcome, "AMBIGUOUS");
  EXPECT_EQ(a.message,
            "Product log: these inputs allow 2 values of number (x): -0.2592, -2.543. The formula alone cannot "
            "choose between them; use a capability or a condition that tells them apart.");
}

TEST_F(Formula, DefaultsOfDifferencesTakeNoOffset) {
  // 37 degC start and a warming of 2 degC, which is 2 K, not 275.15 K.
  Answer a = compute("warming", {});
  ASSERT_EQ(a.outcome, "SOLVED") << a.message;
  EXPECT_DOUBLE_EQ(*a.value, 312.15);
  // dT's default has no assumption text, so "default dT" stands in for it, and its given text is
  // "default: " with nothing after it.
  EXPECT_EQ(a.assumptions, (std::vector<std::string>{"body temperature", "default dT"}));
  ASSERT_EQ(a.si.size(), 2u);
  EXPECT_DOUBLE_EQ(a.si[0].second, 310.15);
  EXPECT_DOUBLE_EQ(a.si[1].second, 2.0);
  EXPECT_EQ(a.given[1].text, "default: ");

  // A given warming in degC converts the same way.
  a = compute("warming", {{"dT", text("3 degC")}});
  // 3 degC as a difference is 3 K, so T2 = 310.15 + 3 = 313.15. The given dT now comes ahead of
  // the defaulted T1 in si.
  ASSERT_EQ(a.outcome, "SOLVED") << a.message;
  EXPECT_DOUBLE_EQ(*a.value, 313.15);
  EXPECT_EQ(a.si[0], (std::pair<std::string, double>{"dT", 3.0}));

  // Solving for the warming itself.
  a = compute("warming", {{"T2", text("40 degC")}}, std::string("dT"));
  // 40 degC is 313.15 K; minus the default 310.15 K this leaves 3 K, read through the dT form. The
  // phrase comes from dT's description.
  ASSERT_EQ(a.outcome, "SOLVED") << a.message;
  EXPECT_NEAR(*a.value, 3.0, 1e-12);
  EXPECT_EQ(a.unit, std::optional<std::string>("K"));
  EXPECT_EQ(a.phrase, "warming");
}

TEST_F(Formula, CancellationLeavesTooFewCertainDigits) {
  // Relative to the 1e-11 result, that bound is about 1.3e-4, which leaves roughly three certain
  // digits. The engine still shows the rounded value but refuses it as OUT_OF_SCOPE.
  Answer a = compute("gap", {{"a", num(1.00000000001)}, {"b", num(1)}});
  EXPECT_EQ(a.outcome, "OUT_OF_SCOPE");
  // The difference 1e-11 carries an error bound of about 1.3e-15 from the two inputs.
  EXPECT_EQ(a.message,
            "Gap: with these inputs only about 3 significant digits of gap (d) are certain (nearly equal quantities "
            "cancel in the formula): gap \xE2\x89\x88 1e-11 m. Give the inputs with more significant digits, or "
            "check that they are not almost equal by mistake.");
  EXPECT_EQ(a.solved_for, std::optional<std::string>("d"));
  // The two given inputs stay in si even though no value is returned.
  EXPECT_EQ(a.si.size(), 2u);

  // A difference near 1e-14 leaves too few certain digits to show any value, so the second message
  // carries no number.
  a = compute("gap", {{"a", num(1.00000000000001)}, {"b", num(1)}});
  EXPECT_EQ(a.outcome, "OUT_OF_SCOPE");
  EXPECT_EQ(a.message,
            "Gap: with these inputs gap (d) cannot be computed reliably: nearly equal quantities cancel in the "
            "formula. Give the inputs with more significant digits, or check that they are not almost equal by "
            "mistake.");
}

TEST_F(Formula, AnUncheckedRelationIsAnInternalErrorWithTheDefectMessage) {
  // "loose" lacks dimensions_consistent, so computing it ends in INTERNAL_ERROR. The answer around
  // it is still filled: the unit and solved_for of y, its requires text, and x given bare as 2 m.
  const Answer a = compute("loose", {{"x", num(2)}});
  EXPECT_EQ(a.outcome, "INTERNAL_ERROR");
  EXPECT_EQ(a.message, kDefect) << "no failure goes without a message";
  EXPECT_FALSE(a.value.has_value());
  EXPECT_EQ(a.unit, std::optional<std::string>("m"));
  EXPECT_EQ(a.solved_for, std::optional<std::string>("y"));
  EXPECT_EQ(a.assumptions, (std::vector<std::string>{"the situation is: rough guess"}));
  ASSERT_EQ(a.given.size(), 1u);
  EXPECT_EQ(a.given[0].text, "2 m");
}

// Across one request of each outcome kind, the message is empty exactly when the outcome is
// SOLVED. The kinds are solved, needs input, sign refusal, ambiguous roots, overflow,
// cancellation, internal error and all-defaults.
TEST_F(Formula, NoAnswerButSolvedHasAnEmptyMessage) {
  const std::vector<std::pair<std::string, RequestInputs>> requests = {
      {"gas_law", {{"P", num(101325)}, {"V", num(0.0224)}}},
      {"gas_law", {{"P", num(101325)}}},
      {"gas_law", {{"P", num(-1)}, {"V", num(1)}}},
      {"square", {{"s", num(3)}}},
      {"product_log", {{"y", num(-0.2)}}},
      {"product_log", {{"x", num(800)}}},
      {"gap", {{"a", num(1.00000000001)}, {"b", num(1)}}},
      {"loose", {{"x", num(2)}}},
      {"warming", {}},
  };
  // Both directions are checked at once: a SOLVED answer with a message fails, and so does any
  // other outcome without one.
  for (const auto& [key, inputs] : requests) {
    const Answer a = compute(key, inputs);
    EXPECT_EQ(a.message.empty(), a.outcome == "SOLVED") << key << ": " << a.outcome;
  }
}

TEST_F(Formula, TheComputeEntryPrefersProceduresAndRefusesUnknownKeys) {
  // "twin" is both a procedure and a relation: the procedure answers.
  Answer a = compute("twin", {{"s", num(3)}}, std::string("s"));
  EXPECT_EQ(a.name, "Square procedure");
  ASSERT_TRUE(a.value.has_value());
  EXPECT_EQ(*a.value, 9.0);
  // Keys are matched exactly: a trailing space, a capital letter or an empty key is unknown, and
  // the message quotes the key as given.
  for (const char* key : {"gas_law ", "Gas_law", ""}) {
    a = compute(key, {});
    EXPECT_EQ(a.outcome, "INVALID_INPUT");
    EXPECT_EQ(a.message, "unknown capability '" + std::string(key) + "'");
  }
}

// Calls the text helpers directly on a fresh parse. missing_input_texts keeps the order it is
// given and uses each description with the kind's unit. example_arguments leaves out the symbol
// passed last. other_unknowns drops the target only when one is set. kind_unit_text gives an empty
// string for "number", which kPack does not define.
TEST(FormulaHelpers, TextsOfMissingQuantitiesAndExamples) {
  auto loaded = qo::load_pack(kPack);
  ASSERT_TRUE(loaded.ok());
  const qo::PackRelation* rel = nullptr;
  for (const qo::PackRelation& r : loaded->relations)
    if (r.key == "warming") rel = &r;
  ASSERT_NE(rel, nullptr);
  EXPECT_EQ(qo::missing_input_texts({"dT", "T2"}, *rel, *loaded),
            (std::vector<std::string>{"dT (warming, K)", "T2 (final temperature, K)"}));
  EXPECT_EQ(qo::example_arguments(*rel, *loaded, "T1"), (std::vector<std::string>{"T2='... K'", "dT='... K'"}));
  EXPECT_EQ(qo::other_unknowns({"a", "b"}, std::string("a")), (std::vector<std::string>{"b"}));
  EXPECT_EQ(qo::other_unknowns({"a", "b"}, std::nullopt), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(qo::kind_unit_text(*loaded, "area"), "m^2");
  EXPECT_EQ(qo::kind_unit_text(*loaded, "number"), "");
}

}  // namespace
