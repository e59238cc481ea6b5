/*
 * Tests solve_formula, residual_check, residual_sum_at, check_solution and value_with_unit. The
 * relation helper builds a relation with symbols x and a, both of kind length, from JSON forms and
 * residual terms; the form helper wraps one expression with empty term lists. solved and failed
 * unwrap a SolveResult, record a failure on the wrong alternative, and return a NaN value or a
 * default failure so later checks still run. The CheckSolution fixture loads a pack of three kinds
 * and four hand-built symbols, then turns a hand-built SolveFailure into its message text.
 */
#include <cmath>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "qo/runtime/json.h"
#include "qo/engine/pack.h"
#include "qo/engine/relation.h"
#include "qo/engine/solve.h"

namespace {

using qo::ExprValues;
using qo::PackRelation;
using qo::SolvedValue;
using qo::SolveFailure;
using Kind = qo::SolveFailure::Kind;

// A relation x = <forms> with symbols x (of the given sign) and a, and the
// residual terms given as JSON.
PackRelation relation(const std::string& x_forms, const std::string& residual, const std::string& x_sign = "any",
                      const std::string& a_sign = "any") {
  // The sign strings are spliced into the JSON unescaped, so they must not contain a quote.
  const std::string text = R"({"key": "r", "order": ["x", "a"], "symbols": {"x": {"kind": "length", "sign": ")" +
                           x_sign + R"("}, "a": {"kind": "length", "sign": ")" + a_sign +
                           R"("}}, "forms": {"x": )" + x_forms + R"(}, "residual_terms": )" + residual +
                           R"(, "residual_bounded": []})";
  auto parsed = qo::parse_json(text);
  EXPECT_TRUE(std::holds_alternative<qo::Json>(parsed)) << text;
  auto rel = qo::read_relation(std::get<qo::Json>(parsed));
  EXPECT_TRUE(rel.ok()) << rel.error();
  // If the read fails, the test is marked failed and an empty PackRelation is returned, so the
  // caller solves against no symbols instead of dereferencing an error.
  return rel.ok() ? std::move(*rel) : PackRelation{};
}

std::string form(const std::string& expr) { return R"({"form": )" + expr + R"(, "terms": [], "bounded_terms": []})"; }

// x - a = 0
const char* const kXMinusA = R"([{"s": "x"}, {"*": [{"n": -1}, {"s": "a"}]}])";
// x^2 - a = 0
const char* const kSquare = R"([{"^": [{"s": "x"}, {"n": 2}]}, {"*": [{"n": -1}, {"s": "a"}]}])";
// With a = 4, kRoot evaluates to 2 in the tests below, so the exponent [1, 2] acts as one half.
// kMinusRoot is its negation.
const char* const kRoot = R"({"^": [{"s": "a"}, {"q": [1, 2]}]})";
const char* const kMinusRoot = R"({"*": [{"n": -1}, {"^": [{"s": "a"}, {"q": [1, 2]}]}]})";

SolvedValue solved(const qo::SolveResult& r) {
  EXPECT_TRUE(std::holds_alternative<SolvedValue>(r));
  // The NaN pair makes any later EXPECT_EQ on value or bound fail as well.
  return std::holds_alternative<SolvedValue>(r) ? std::get<SolvedValue>(r) : SolvedValue{std::nan(""), std::nan("")};
}

SolveFailure failed(const qo::SolveResult& r) {
  EXPECT_TRUE(std::holds_alternative<SolveFailure>(r));
  return std::holds_alternative<SolveFailure>(r) ? std::get<SolveFailure>(r) : SolveFailure{};
}

// a = 3.5 makes the form exactly 3.5 and the residual x - a exactly zero, so the bound stays below
// 1e-14.
TEST(SolveFormula, SolvesALinearForm) {
  const PackRelation rel = relation("[" + form(R"({"s": "a"})") + "]", kXMinusA);
  const SolvedValue v = solved(qo::solve_formula(rel, "x", {{"a", 3.5}}));
  EXPECT_EQ(v.value, 3.5);
  EXPECT_LT(v.bound, 1e-14);
}

// The inputs are checked against their signs before forms are looked up. a = 0 fails "positive"
// even though x has no form at all.
TEST(SolveFormula, InputSignComesBeforeAnyForm) {
  // The target has no forms at all: the sign of a given quantity is still reported first.
  const PackRelation rel = relation("[]", kXMinusA, "any", "positive");
  const SolveFailure f = failed(qo::solve_formula(rel, "x", {{"a", 0.0}}));
  EXPECT_EQ(f.kind, Kind::InputSign);
  EXPECT_EQ(f.symbol, "a");
  EXPECT_EQ(f.value, 0.0);
  // NaN passes the sign test.
  EXPECT_EQ(failed(qo::solve_formula(rel, "x", {{"a", std::nan("")}})).kind, Kind::NoRealValue);
}

// With a = 4, both forms satisfy x^2 - a. The failure lists 2 and -2 in form order.
TEST(SolveFormula, TwoRootsAreAmbiguousAndOneRootReachedTwiceIsNot) {
  const PackRelation two = relation("[" + form(kRoot) + ", " + form(kMinusRoot) + "]", kSquare);
  const SolveFailure f = failed(qo::solve_formula(two, "x", {{"a", 4.0}}));
  EXPECT_EQ(f.kind, Kind::Ambiguous);
  EXPECT_EQ(f.symbol, "x");
  ASSERT_EQ(f.values.size(), 2u);
  EXPECT_DOUBLE_EQ(f.values[0], 2.0);
  EXPECT_DOUBLE_EQ(f.values[1], -2.0);

  // The same root once more, off by less than 1e-6 relative.
  const PackRelation same = relation(
      "[" + form(kRoot) + ", " + form(R"({"*": [{"n": 1.0000000001}, {"^": [{"s": "a"}, {"q": [1, 2]}]}]})") + "]",
      kSquare);
  EXPECT_DOUBLE_EQ(solved(qo::solve_formula(same, "x", {{"a", 4.0}})).value, 2.0);
}

// -sqrt(9) = -3 breaks "nonnegative", and the rejected value is listed in values.
TEST(SolveFormula, ARootOfTheForbiddenSignIsRejected) {
  const PackRelation rel = relation("[" + form(kMinusRoot) + "]", kSquare, "nonnegative");
  const SolveFailure f = failed(qo::solve_formula(rel, "x", {{"a", 9.0}}));
  EXPECT_EQ(f.kind, Kind::TargetSign);
  EXPECT_EQ(f.values, (std::vector<double>{-3.0}));
}

// The form is the complex constant 2 + 1e-12 i. Its imaginary part is small enough to count as
// real, while 1e-6 is not.
TEST(SolveFormula, ComplexValuesAreRealOnlyWithinATinyImaginaryPart) {
  const PackRelation nearly = relation("[" + form(R"({"c": [2, 1e-12]})") + "]", kXMinusA);
  EXPECT_EQ(solved(qo::solve_formula(nearly, "x", {{"a", 2.0}})).value, 2.0);
  const PackRelation complex = relation("[" + form(R"({"c": [2, 1e-6]})") + "]", kXMinusA);
  EXPECT_EQ(failed(qo::solve_formula(complex, "x", {{"a", 2.0}})).kind, Kind::NoRealValue);
  // The square root of a negative number.
  const PackRelation square = relation("[" + form(kRoot) + ", " + form(kMinusRoot) + "]", kSquare);
  // With a = -4, both root forms give imaginary values, so no form yields a real value.
  EXPECT_EQ(failed(qo::solve_formula(square, "x", {{"a", -4.0}})).kind, Kind::NoRealValue);
}

// The form gives 5.0000005 for a = 5. Newton steps on x - a bring the reported value back to 5.
TEST(SolveFormula, NewtonStepsMoveAnInexactFormOntoTheResidualsRoot) {
  // The form is off by 1e-7 relative; the residual x - a decides.
  const PackRelation rel = relation("[" + form(R"({"*": [{"n": 1.0000001}, {"s": "a"}]})") + "]", kXMinusA);
  EXPECT_DOUBLE_EQ(solved(qo::solve_formula(rel, "x", {{"a", 5.0}})).value, 5.0);
}

// a - b is about 1.1e-16. That is within the rounding of a and b, so no digit is certain and x is
// reported as exactly 0 with bound 0. The literal SIGN is replaced in turn, and with "positive"
// that 0 is rejected as TargetSign.
TEST(SolveFormula, AValueWithoutACertainDigitIsZero) {
  // x = a - b with a and b one rounding step apart.
  const std::string text = R"({"key": "r", "order": ["x", "a", "b"], "symbols": {"x": {"sign": "SIGN"}, "a": {}, "b": {}},
      "forms": {"x": [{"form": {"+": [{"s": "a"}, {"*": [{"n": -1}, {"s": "b"}]}]}, "terms": [], "bounded_terms": []}]},
      "residual_terms": [{"s": "x"}, {"*": [{"n": -1}, {"s": "a"}]}, {"s": "b"}], "residual_bounded": []})";
  const ExprValues values{{"a", 1.0}, {"b", 0.9999999999999999}};
  for (const char* sign : {"any", "positive"}) {
    std::string t = text;
    t.replace(t.find("SIGN"), 4, sign);
    auto rel = qo::read_relation(std::get<qo::Json>(qo::parse_json(t)));
    ASSERT_TRUE(rel.ok()) << rel.error();
    const qo::SolveResult r = qo::solve_formula(*rel, "x", values);
    if (std::string(sign) == "any") {
      EXPECT_EQ(solved(r).value, 0.0);
      EXPECT_EQ(solved(r).bound, 0.0);
    } else {
      EXPECT_EQ(failed(r).kind, Kind::TargetSign);
      EXPECT_EQ(failed(r).values, (std::vector<double>{0.0}));
    }
  }
}

// exp(1000) overflows a double. magnitude is its decimal exponent, 1000 / ln 10 ≈ 434.29.
TEST(SolveFormula, ValuesBeyondTheFloatRangeKeepTheirMagnitude) {
  const std::string exp_a = R"({"f": "exp", "a": [{"s": "a"}]})";
  const std::string residual = R"([{"s": "x"}, {"*": [{"n": -1}, )" + exp_a + R"(]}])";
  const SolveFailure big = failed(qo::solve_formula(relation("[" + form(exp_a) + "]", residual), "x", {{"a", 1000.0}}));
  EXPECT_EQ(big.kind, Kind::OutOfRange);
  EXPECT_NEAR(big.magnitude, 1000.0 / std::log(10.0), 1e-9);

  const std::string minus_exp = R"({"*": [{"n": -1}, )" + exp_a + "]}";
  // x must be positive, but the form gives -exp(1000). The failure keeps both the sign -1 and the
  // magnitude.
  const SolveFailure negative =
      failed(qo::solve_formula(relation("[" + form(minus_exp) + "]", residual, "positive"), "x", {{"a", 1000.0}}));
  EXPECT_EQ(negative.kind, Kind::SignedOutOfRange);
  EXPECT_EQ(negative.sign, -1.0);
  EXPECT_NEAR(negative.magnitude, 434.29, 0.01);

  // A subnormal result.
  const SolveFailure tiny = failed(qo::solve_formula(
      relation("[" + form(R"({"*": [{"s": "a"}, {"n": 1e-300}]})") + "]", kXMinusA), "x", {{"a", 1e-10}}));
  EXPECT_EQ(tiny.kind, Kind::OutOfRange);
  EXPECT_NEAR(tiny.magnitude, -310.0, 1e-6);
}

// Equal inputs make the difference exactly 0, yet each log1p term is only about 1e-20. Nothing
// fixes the scale of the result, so the solver reports Unreliable instead of 0.
TEST(SolveFormula, CancellingLogarithmsAreUnreliable) {
  // log1p(a) - log1p(b) with a = b: an exact zero whose magnitude nothing tells.
  const std::string text = R"({"key": "r", "order": ["x", "a", "b"], "symbols": {"x": {}, "a": {}, "b": {}},
      "forms": {"x": [{"form": {"+": [{"f": "log1p", "a": [{"s": "a"}]},
                                      {"*": [{"n": -1}, {"f": "log1p", "a": [{"s": "b"}]}]}]},
                       "terms": [], "bounded_terms": []}]},
      "residual_terms": [{"s": "x"}], "residual_bounded": []})";
  auto rel = qo::read_relation(std::get<qo::Json>(qo::parse_json(text)));
  ASSERT_TRUE(rel.ok()) << rel.error();
  const SolveFailure f = failed(qo::solve_formula(*rel, "x", {{"a", 1e-20}, {"b", 1e-20}}));
  EXPECT_EQ(f.kind, Kind::Unreliable);
  EXPECT_EQ(f.symbol, "x");
}

// The residual names "nowhere", which has no value, so no form can be verified. Even sqrt(4) = 2
// ends as NoRealValue.
TEST(SolveFormula, AResidualNamingAnUnboundSymbolRefusesEveryForm) {
  const char* const residual = R"([{"s": "x"}, {"s": "nowhere"}])";
  EXPECT_EQ(failed(qo::solve_formula(relation("[" + form(kRoot) + "]", residual), "x", {{"a", 4.0}})).kind,
            Kind::NoRealValue);
  // A value rejected by the target's sign first is reported as such.
  const SolveFailure f = failed(qo::solve_formula(
      relation("[" + form(kMinusRoot) + ", " + form(kRoot) + "]", residual, "positive"), "x", {{"a", 4.0}}));
  EXPECT_EQ(f.kind, Kind::TargetSign);
  EXPECT_EQ(f.values, (std::vector<double>{-2.0}));
}

// The second form passes -1 as an extra argument, and the failure lists its value second. For y =
// -0.2 both forms are real (about -0.259 and -2.543) and both satisfy x e^x = y, so the result is
// Ambiguous.
TEST(SolveFormula, LambertWGivesBothBranchesBelowZero) {
  const std::string text = R"({"key": "lw", "order": ["x", "y"], "symbols": {"x": {}, "y": {}},
      "forms": {"x": [{"form": {"f": "LambertW", "a": [{"s": "y"}]}, "terms": [], "bounded_terms": []},
                      {"form": {"f": "LambertW", "a": [{"s": "y"}, {"n": -1}]}, "terms": [], "bounded_terms": []}]},
      "residual_terms": [{"*": [{"s": "x"}, {"f": "exp", "a": [{"s": "x"}]}]}, {"*": [{"n": -1}, {"s": "y"}]}],
      "residual_bounded": []})";
  auto rel = qo::read_relation(std::get<qo::Json>(qo::parse_json(text)));
  ASSERT_TRUE(rel.ok()) << rel.error();
  const SolveFailure two = failed(qo::solve_formula(*rel, "x", {{"y", -0.2}}));
  EXPECT_EQ(two.kind, Kind::Ambiguous);
  ASSERT_EQ(two.values.size(), 2u);
  EXPECT_NEAR(two.values[0], -0.25917110181907377, 1e-12);
  EXPECT_NEAR(two.values[1], -2.5426413577735265, 1e-12);
  // Above zero only the principal branch is real.
  EXPECT_NEAR(solved(qo::solve_formula(*rel, "x", {{"y", 1.0}})).value, 0.5671432904097838, 1e-15);
  // Below -1/e neither is.
  EXPECT_EQ(failed(qo::solve_formula(*rel, "x", {{"y", -1.0}})).kind, Kind::NoRealValue);
}

// x = a = 0 gives res 0 and err 0 rather than 0/0.
TEST(ResidualCheck, ZeroTermsPassAndFailuresAreNothing) {
  const PackRelation rel = relation("[]", kXMinusA);
  const auto zero = qo::residual_check(rel, {{"x", 0.0}, {"a", 0.0}});
  ASSERT_TRUE(zero.has_value());
  EXPECT_EQ(zero->res, 0.0);
  EXPECT_EQ(zero->err, 0.0);
  const auto off = qo::residual_check(rel, {{"x", 3.0}, {"a", 1.0}});
  ASSERT_TRUE(off.has_value());
  // The worked value in the trailing comment shows res as the absolute sum of the terms divided by
  // the sum of their magnitudes.
  EXPECT_DOUBLE_EQ(off->res, 0.5);  // |3 - 1| / (3 + 1)
  // A missing value or an infinite one gives nullopt, not a number.
  EXPECT_FALSE(qo::residual_check(rel, {{"x", 3.0}}).has_value());
  EXPECT_FALSE(qo::residual_check(rel, {{"x", INFINITY}, {"a", 1.0}}).has_value());
}

// The trial value 4 replaces the bound value x = 100, giving s = 4 - 1 = 3. With no values, a is
// unbound and the result is nullopt.
TEST(ResidualSumAt, BindsTheTrialValue) {
  const PackRelation rel = relation("[]", kXMinusA);
  const auto s = qo::residual_sum_at(rel.residual_terms, {{"x", 100.0}, {"a", 1.0}}, "x", 4.0);
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->s, 3.0);
  EXPECT_GT(s->d, 0.0);
  EXPECT_FALSE(qo::residual_sum_at(rel.residual_terms, {}, "x", 4.0).has_value());
}

// ---- Messages ---------------------------------------------------------------------

class CheckSolution : public ::testing::Test {
 protected:
  // P is a positive pressure with a description. f has unit "1". x is a nonnegative length without
  // a description. k names a kind that is not in the pack.
  void SetUp() override {
    auto loaded = qo::load_pack(R"({"relations": [], "kinds": {
        "pressure": {"dim": ["1", "-1", "-2"], "unit": "Pa"},
        "volume_ratio": {"unit": "1"},
        "length": {"dim": ["0", "1"], "unit": "m"}}})");
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    pack_ = std::move(*loaded);
    symbols_.resize(4);
    symbols_[0].name = "P";
    symbols_[0].kind = "pressure";
    symbols_[0].sign = "positive";
    symbols_[0].desc = "gas pressure";
    symbols_[1].name = "f";
    symbols_[1].kind = "volume_ratio";
    symbols_[2].name = "x";
    symbols_[2].kind = "length";
    symbols_[2].sign = "nonnegative";
    symbols_[3].name = "k";
    symbols_[3].kind = "no_such_kind";
  }

  // Sets only the fields the given kind reads. The rest keep these defaults.
  std::string text(Kind kind, const std::string& symbol, std::vector<double> values = {}, double value = 0,
                   double magnitude = 0, double sign = 0) {
    SolveFailure f;
    f.kind = kind;
    f.symbol = symbol;
    f.values = std::move(values);
    f.value = value;
    f.magnitude = magnitude;
    f.sign = sign;
    return qo::check_solution(symbols_, pack_, f, input_texts_);
  }

  qo::Pack pack_;
  std::vector<qo::RelationSymbol> symbols_;
  std::unordered_map<std::string, std::string> input_texts_;
};

// Ends every message that blames the combination of inputs rather than one input.
const std::string kTail = "These inputs cannot all hold at once: check each value and its unit.";

// A symbol shows its desc, or else its kind with underscores turned into spaces ("no such kind").
// Values get four significant digits (-3.14159 becomes -3.142, 1234567 becomes 1.235e+06). The
// decimal exponent is floored: 412.3 gives 1e412 and -400.5 gives 1e-401. An unknown symbol, or a
// kind missing the values it needs, gives an empty string.
TEST_F(CheckSolution, EveryKindHasItsSentence) {
  struct Case {
    std::string got;
    std::string want;
  };
  const Case cases[] = {
      {text(Kind::InputSign, "P", {}, -5),
       "gas pressure (P) must be greater than zero, but it was given as -5 Pa. Check this input."},
      {text(Kind::TargetSign, "P", {0}),
       "with these inputs, gas pressure (P) would come out as 0 Pa, which is impossible: it must be greater than "
       "zero. " + kTail},
      {text(Kind::TargetSign, "x", {-3.14159}),
       "with these inputs, length (x) would come out as -3.142 m, which is impossible: it must be zero or more. " +
           kTail},
      {text(Kind::NoRealValue, "k"),
       "with these inputs, no real value of no such kind (k) satisfies the formula (it would need, for example, "
       "the square root or logarithm of a negative number, or a division by zero). " + kTail},
      {text(Kind::Ambiguous, "x", {2, -2}),
       "these inputs allow 2 values of length (x): 2 m, -2 m. The formula alone cannot choose between them; use a "
       "capability or a condition that tells them apart."},
      // A kind whose unit is "1" shows bare numbers.
      {text(Kind::Ambiguous, "f", {2.5, -2.5, 1234567}),
       "these inputs allow 3 values of volume ratio (f): 2.5, -2.5, 1.235e+06. The formula alone cannot choose "
       "between them; use a capability or a condition that tells them apart."},
      {text(Kind::OutOfRange, "P", {}, 0, 412.3),
       "with these inputs, gas pressure (P) comes out at about 1e412 Pa, larger than the largest number this "
       "program can represent (about 1e308)."},
      {text(Kind::OutOfRange, "P", {}, 0, -400.5),
       "with these inputs, gas pressure (P) comes out at about 1e-401 Pa, smaller than the smallest number this "
       "program can represent (about 1e-308): it is effectively zero."},
      {text(Kind::OutOfRange, "f", {}, 0, 350),
       "with these inputs, volume ratio (f) comes out at about 1e350, larger than the largest number this "
       "program can represent (about 1e308)."},
      {text(Kind::Unreliable, "P"),
       "with these inputs gas pressure (P) cannot be computed reliably: nearly equal quantities cancel in the "
       "formula and no digit of the result survives in double precision. Check each value and its unit."},
      {text(Kind::SignedOutOfRange, "P", {}, 0, 350.2, -1),
       "with these inputs, gas pressure (P) would come out at about -1e350 Pa, which is impossible: it must be "
       "greater than zero. " + kTail},
      {text(Kind::SignedOutOfRange, "f", {}, 0, 309.9, 1),
       "with these inputs, volume ratio (f) would come out at about 1e309, which is impossible: it must be valid. " +
           kTail},
      {text(Kind::NoRealValue, "nobody"), ""},
      {text(Kind::TargetSign, "P"), ""},
      {text(Kind::Ambiguous, "x"), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

// A stored input text is shown verbatim in place of the formatted value: -5000 appears as "-5
// kPa", and any text is allowed.
TEST_F(CheckSolution, AGivenQuantityShowsItsOwnText) {
  input_texts_["P"] = "-5 kPa";
  input_texts_["x"] = "default: resting length";
  EXPECT_EQ(text(Kind::InputSign, "P", {}, -5000),
            "gas pressure (P) must be greater than zero, but it was given as -5 kPa. Check this input.");
  EXPECT_EQ(text(Kind::InputSign, "x", {}, -1),
            "length (x) must be zero or more, but it was given as default: resting length. Check this input.");
}

// 101325 keeps four significant digits as 1.013e+05. An empty unit adds no trailing space.
TEST(ValueWithUnit, FourDigitsAndAnOptionalUnit) {
  EXPECT_EQ(qo::value_with_unit(101325, "Pa"), "1.013e+05 Pa");
  EXPECT_EQ(qo::value_with_unit(0.5, ""), "0.5");
}

}  // namespace
