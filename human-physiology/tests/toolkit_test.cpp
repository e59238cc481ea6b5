// Unit tables, validators, rounding and module constants shared by the
// procedures.
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "hp/procedures.h"

namespace {

using qo::PyResult;
using qo::PyValue;

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

PyValue str(std::string_view s) { return qo::py_new_str(s); }
PyValue flt(double x) { return qo::py_float(x); }
PyValue dict(std::vector<qo::PyPair> pairs) { return qo::py_new_dict(std::move(pairs)); }

// Returns the error text whatever the error kind is.
std::string error_text(const PyResult& r) { return r.is_error() ? r.error().text : "<no error>"; }

// ---- apply_unit_table ----------------------------------------------------------------

TEST(UnitTable, ConvertsListedInputsInPlaceAndKeepsTheRest) {
  // The dict mixes converted and unconverted entries. FiO2 is not in the table, sex and flag are a
  // str and a bool, and the table also lists a key, absent, that the dict does not hold.
  PyValue kwargs = dict({{str("FiO2"), flt(0.21)},
                         {str("Patm"), flt(101325.01443540001)},
                         {str("T"), flt(310.15)},
                         {str("n"), qo::py_int(5)},
                         {str("sex"), str("male")},
                         {str("flag"), qo::py_bool(true)}});
  // Pa is divided by the mmHg factor, and kelvin is shifted to Celsius: 310.15 becomes 37.0. The
  // int n becomes 5.0 under kSi. The str and the bool pass through kMilli unchanged, the absent
  // key is not added, and key order is kept.
  PyResult d = hp::apply_unit_table(
      {{"Patm", hp::kMmHg}, {"T", hp::kCelsius}, {"n", hp::kSi}, {"sex", hp::kMilli}, {"flag", hp::kMilli},
       {"absent", hp::kMmHg}},
      kwargs);
  ASSERT_TRUE(d.ok());
  EXPECT_EQ(qo::py_repr(d.value()),
            "{'FiO2': 0.21, 'Patm': 760.0, 'T': 37.0, 'n': 5.0, 'sex': 'male', 'flag': True}");
  // The caller's Dict is untouched.
  EXPECT_EQ(qo::py_repr(kwargs),
            "{'FiO2': 0.21, 'Patm': 101325.01443540001, 'T': 310.15, 'n': 5, 'sex': 'male', 'flag': True}");
}

TEST(UnitTable, PressureFactorIsExact) {
  // The converted value is not rounded: 101325 / 133.322387415 = 759.9998917256112.
  PyResult d = hp::apply_unit_table({{"P", hp::kMmHg}}, dict({{str("P"), flt(101325.0)}}));
  ASSERT_TRUE(d.ok());
  EXPECT_EQ(qo::py_repr(d.value()), "{'P': 759.9998917256112}");
}

TEST(UnitTable, FactorsAreTheFloatsOfTheirDivisions) {
  // Each factor is the float quotient of two SI magnitudes, for example uF/cm^2 = 1e-6 / 1e-4.
  EXPECT_EQ(hp::kUfPerCm2.factor, 1e-06 / 0.0001);
  EXPECT_EQ(hp::kGPerMl.factor, 0.001 / 1e-06);
  EXPECT_EQ(hp::kMlPerMin.factor, 1e-06 / 60.0);
  EXPECT_EQ(hp::kLPerMin.factor, 0.001 / 60.0);
  EXPECT_EQ(hp::kLPerHour.factor, 0.001 / 3600.0);
}

TEST(UnitTable, PairsAndRefusals) {
  // A list of pairs is read like dict() reads it.
  PyValue pairs = qo::py_new_list({qo::py_new_tuple({str("P"), flt(133.322387415)})});
  // A list of 2-tuples is accepted; 133.322387415 Pa converts to exactly 1.0 mmHg.
  PyResult d = hp::apply_unit_table({{"P", hp::kMmHg}}, pairs);
  ASSERT_TRUE(d.ok());
  EXPECT_EQ(qo::py_repr(d.value()), "{'P': 1.0}");

  PyValue bad = qo::py_new_list({qo::py_new_tuple({str("P")})});
  // A 1-tuple fails with the same length message that dict() gives.
  EXPECT_EQ(error_text(hp::apply_unit_table({}, bad)), "dictionary update sequence element has the wrong length");

  // A kind that the operators refuse fails with the operator's error.
  PyResult list = hp::apply_unit_table({{"P", hp::kMmHg}}, dict({{str("P"), qo::py_new_list({})}}));
  ASSERT_TRUE(list.is_error());
  EXPECT_EQ(list.error().kind, qo::PyErrorKind::Type);
}

// ---- Validators ----------------------------------------------------------------------

struct ValidatorCase {
  const char* what;
  PyResult result;
  const char* expected;  // the error text, or the repr of the value
};

// Value errors show their bare text, other errors show bracketed debug text, and successes show
// their repr. A wrong error kind can therefore never match an expected message.
std::string outcome_text(const PyResult& r) {
  if (r.is_error()) {
    if (r.error().kind == qo::PyErrorKind::Value) return r.error().text;
    return std::string("<").append(r.error().debug_text()).append(">");
  }
  return qo::py_repr(r.value());
}

TEST(Validators, Table) {
  // check_finite accepts an int and a big int and returns floats (3.0, 1e+20), but refuses a bool,
  // str, Fraction, complex and None. For check_fraction, the third argument set to true refuses 0
  // and the fourth set to true refuses 1. Anything above 1 fails under all four flag settings.
  const ValidatorCase cases[] = {
      {"finite Int", hp::check_finite(qo::py_int(3), "x"), "3.0"},
      {"finite Bool", hp::check_finite(qo::py_bool(true), "x"), "x must be a finite number"},
      {"finite Str", hp::check_finite(str("3"), "x"), "x must be a finite number"},
      {"finite Fraction", hp::check_finite(qo::py_new_fraction(mpq_class(1, 3)), "x"), "x must be a finite number"},
      {"finite Complex", hp::check_finite(qo::py_complex(1, 0), "x"), "x must be a finite number"},
      {"finite None", hp::check_finite(PyValue(), "x"), "x must be a finite number"},
      {"finite NaN", hp::check_finite(flt(kNaN), "x"), "x must be a finite number"},
      {"finite inf", hp::check_finite(flt(kInf), "x"), "x must be a finite number"},
      {"finite -inf", hp::check_finite(flt(-kInf), "x"), "x must be a finite number"},
      {"finite BigInt", hp::check_finite(qo::bigint_to_value(mpz_class("100000000000000000000")), "x"), "1e+20"},
      {"positive 0", hp::check_positive(flt(0.0), "R"), "R must be positive"},
      {"positive -0", hp::check_positive(flt(-0.0), "R"), "R must be positive"},
      {"positive NaN", hp::check_positive(flt(kNaN), "R"), "R must be a finite number"},
      {"positive tiny", hp::check_positive(flt(5e-324), "R"), "5e-324"},
      {"nonnegative 0", hp::check_nonnegative(flt(0.0), "t"), "0.0"},
      {"nonnegative -1e-300", hp::check_nonnegative(flt(-1e-300), "t"), "t must be zero or positive"},
      {"fraction 0 open low", hp::check_fraction(flt(0.0), "FiO2", true, false), "FiO2 must be a fraction between 0 and 1"},
      {"fraction 1 closed high", hp::check_fraction(flt(1.0), "FiO2", true, false), "1.0"},
      {"fraction 1 open high", hp::check_fraction(flt(1.0), "SO2", true, true), "SO2 must be a fraction between 0 and 1"},
      {"fraction 0 closed", hp::check_fraction(flt(0.0), "SaO2", false, false), "0.0"},
      {"fraction Int 1 closed", hp::check_fraction(qo::py_int(1), "S", false, false), "1.0"},
      {"fraction above 1 a", hp::check_fraction(flt(1.0000001), "S", false, false), "S must be a fraction between 0 and 1"},
      {"fraction above 1 b", hp::check_fraction(flt(1.0000001), "S", true, true), "S must be a fraction between 0 and 1"},
      {"fraction above 1 c", hp::check_fraction(flt(1.0000001), "S", true, false), "S must be a fraction between 0 and 1"},
      {"fraction above 1 d", hp::check_fraction(flt(1.0000001), "S", false, true), "S must be a fraction between 0 and 1"},
      {"fraction NaN", hp::check_fraction(flt(kNaN), "S", false, false), "S must be a finite number"},
  };
  for (const ValidatorCase& c : cases) EXPECT_EQ(outcome_text(c.result), c.expected) << c.what;
}

TEST(Validators, Sex) {
  // Only the exact lowercase strings are accepted: female maps to true and male to false. Any
  // other case, an abbreviation, an empty string or a non-string gets the same ValueError.
  auto female = hp::check_sex(str("female"));
  ASSERT_TRUE(female.ok());
  EXPECT_TRUE(female.value());
  auto male = hp::check_sex(str("male"));
  ASSERT_TRUE(male.ok());
  EXPECT_FALSE(male.value());
  for (PyValue bad : {str("Female"), str("f"), str(""), qo::py_int(1), PyValue()}) {
    auto r = hp::check_sex(bad);
    ASSERT_TRUE(r.is_error());
    EXPECT_EQ(r.error(), qo::value_error("sex must be female or male"));
  }
}

TEST(Validators, Require) {
  // require tests truthiness. 0.0, None and an empty list fail with the given message as a
  // ValueError.
  EXPECT_EQ(hp::require(flt(0.0), "need Ppeak >= Pplat > PEEP").error(), qo::value_error("need Ppeak >= Pplat > PEEP"));
  EXPECT_TRUE(hp::require(qo::py_int(1), "x").ok());
  EXPECT_TRUE(hp::require(PyValue(), "empty").is_error());
  EXPECT_TRUE(hp::require(qo::py_new_list({}), "empty").is_error());
  EXPECT_TRUE(hp::require(true, "x").ok());
  // A failed comparison passes its own error through.
  qo::PyRes<bool> failed = qo::type_error("'<' not supported");
  // An error already held by a PyRes<bool> is returned unchanged instead of the message.
  EXPECT_EQ(hp::require(failed, "x").error(), qo::type_error("'<' not supported"));
}

// ---- round_result ---------------------------------------------------------------------

TEST(Rounding, Table) {
  // Floats are cut to 12 significant digits, and -0.0 becomes 0.0. Subnormals, nan and the
  // infinities keep their value. Ints, bools, strs, complex numbers and Fractions are unchanged. A
  // tuple comes back as a list, and dict values are rounded recursively while dict keys are not.
  const std::pair<PyValue, const char*> cases[] = {
      {flt(-0.0), "0.0"},
      {flt(0.0), "0.0"},
      {flt(0.1 + 0.2), "0.3"},
      {flt(2.0 / 3.0), "0.666666666667"},
      {flt(1234567890123.456), "1234567890120.0"},
      {flt(1e-320), "1e-320"},
      {flt(kNaN), "nan"},
      {flt(kInf), "inf"},
      {flt(-kInf), "-inf"},
      {flt(-1.23456789012345e-7), "-1.23456789012e-07"},
      {qo::py_int(7), "7"},
      {qo::py_bool(true), "True"},
      {str("0.30000000000000004"), "'0.30000000000000004'"},
      {qo::py_new_tuple({flt(1.23456789012345), qo::py_int(2)}), "[1.23456789012, 2]"},
      {dict({{str("a"), qo::py_new_list({flt(-0.0), flt(1e-13)})}}), "{'a': [0.0, 1e-13]}"},
      {dict({{flt(0.1 + 0.2), flt(0.1 + 0.2)}}), "{0.30000000000000004: 0.3}"},
      {qo::py_complex(0.1 + 0.2, 0), "(0.30000000000000004+0j)"},
      {qo::py_new_fraction(mpq_class(1, 3)), "Fraction(1, 3)"},
  };
  for (const auto& [value, expected] : cases) {
    PyResult r = hp::round_result(value);
    ASSERT_TRUE(r.ok()) << expected;
    EXPECT_EQ(qo::py_repr(r.value()), expected);
  }
}

TEST(Rounding, NeverChangesItsArgument) {
  // A nested list is used so the check covers deep contents as well as the top level.
  PyValue inner = qo::py_new_list({flt(0.1 + 0.2)});
  PyValue d = dict({{str("a"), inner}});
  ASSERT_TRUE(hp::round_result(d).ok());
  EXPECT_EQ(qo::py_repr(d), "{'a': [0.30000000000000004]}");
}

TEST(Rounding, AFreshResultIsRoundedInPlaceAndASharedOneIsLeftAlone) {
  auto make = [] {
    return dict({{str("a"), flt(2.0 / 3.0)}, {str("b"), qo::py_new_list({flt(-0.0)})}, {str("c"), qo::py_int(3)}});
  };
  const PyValue kept = make();
  // Step counts are taken around each call to compare the cost of the copying path with the
  // in-place path.
  const std::uint64_t before = qo::work_limit_steps();
  PyResult copied = hp::round_result(kept);
  const std::uint64_t between = qo::work_limit_steps();
  PyValue fresh = make();
  const qo::PyObj* payload = fresh.obj();
  PyResult in_place = hp::round_result(std::move(fresh));
  const std::uint64_t after = qo::work_limit_steps();
  ASSERT_TRUE(copied.ok() && in_place.ok());
  EXPECT_EQ(qo::py_repr(in_place.value()), "{'a': 0.666666666667, 'b': [0.0], 'c': 3}");
  EXPECT_EQ(qo::py_repr(in_place.value()), qo::py_repr(copied.value()));
  // A uniquely owned argument is rounded in place, so the same object comes back.
  EXPECT_EQ(in_place.value().obj(), payload);
  // Both paths cost the same number of steps.
  EXPECT_EQ(after - between, between - before);

  PyValue shared = make();
  const PyValue other = shared;
  ASSERT_TRUE(hp::round_result(std::move(shared)).ok());
  // While another handle shares the value, rounding leaves that handle's contents unrounded.
  EXPECT_EQ(qo::py_repr(other), "{'a': 0.6666666666666666, 'b': [-0.0], 'c': 3}");
}

TEST(Rounding, WorkLimitEndsIt) {
  // The whole limit state is saved and restored by assignment, so nothing leaks into later tests.
  const qo::WorkLimit saved = qo::tls_work_limit;
  // One step is not enough to round a two-element list.
  qo::work_limit_set(qo::work_limit_steps() + 1);
  PyResult r = hp::round_result(qo::py_new_list({flt(1.0), flt(2.0)}));
  qo::tls_work_limit = saved;
  ASSERT_TRUE(r.is_error());
  EXPECT_EQ(r.error(), qo::work_limit_error());
}

// ---- Constants -------------------------------------------------------------------------

TEST(Constants, ValuesAndTheirDerivations) {
  // Each constant must equal its derivation to the last bit, evaluated with the same operation
  // order.
  EXPECT_EQ(hp::VA_FACTOR.value, (760.0 * 310.15) / 273.15);
  EXPECT_EQ(hp::BAROMETRIC_EXPONENT.value, (9.80665 * 0.0289644) / (8.314462618 * 0.0065));
  EXPECT_EQ(hp::FARADAY_CONSTANT.value, 6.02214076e23 * 1.602176634e-19);
  EXPECT_EQ(hp::WOOD_TO_DYN.value, 133.322387415 * 0.6);
  EXPECT_EQ(hp::PI.value, M_PI);
  EXPECT_TRUE(std::isinf(hp::INF.value) && hp::INF.value > 0);
  // INF must not pass an upper-bound test against a small tolerance.
  EXPECT_FALSE(hp::INF.value <= 1e-9);
  const PyValue v = hp::PA_PER_MMHG;
  ASSERT_TRUE(v.is_float());
  EXPECT_EQ(v.as_float(), 133.322387415);
}

TEST(Constants, EveryThreadReadsTheSameFloat) {
  // Each thread reads the constant on its own, and both must see the same float.
  double seen[2] = {0.0, 0.0};
  std::thread a([&] { seen[0] = hp::PA_PER_MMHG().as_float(); });
  std::thread b([&] { seen[1] = hp::PA_PER_MMHG().as_float(); });
  a.join();
  b.join();
  EXPECT_EQ(seen[0], 133.322387415);
  EXPECT_EQ(seen[1], 133.322387415);
}

TEST(Constants, OxygenContent) {
  const std::pair<std::array<double, 3>, double> cases[] = {
      {{15.0, 0.98, 100.0}, 19.998},
      {{15.0, 0.75, 40.0}, 15.195},
      {{15.0, 0.0, 100.0}, 0.3},
      {{14.0, 1.0, 0.0}, 18.76},
  };
  for (const auto& [args, expected] : cases) {
    PyResult r = hp::oxygen_content_of(flt(args[0]), flt(args[1]), flt(args[2]));
    ASSERT_TRUE(r.ok());
    EXPECT_NEAR(r.value().as_float(), expected, 1e-12);
    PyResult rounded = hp::round_result(r.value());
    // The raw sum may be off by float error, but rounding must give the exact decimal.
    EXPECT_EQ(rounded.value().as_float(), expected);
  }
}

}  // namespace

namespace {

// Rounding agrees with float(format(x, ".12g")) + 0.0 spelled out with the
// runtime's own operations, over a spread of magnitudes and digit patterns.
TEST(Rounding, AgreesWithFormatThenFloat) {
  // Fixed edge cases: the smallest subnormal and normal, the largest double, values sitting at a
  // 12-digit rounding boundary, and 1e12.
  std::vector<double> xs = {5e-324, 1e-320, 2.2250738585072014e-308, 1.7976931348623157e308, 0.5, 1e-5, 9.99999999999949e-5,
                            999999999999.5, 999999999999.4, 1e12, 123456789012.5, -2.5e-7};
  double x = 1.0000000000001;
  for (int k = 0; k < 400; ++k) {
    // Each step multiplies by sqrt(3) plus a tiny offset, which spreads the digit patterns. Once a
    // value passes 1e30 it is scaled down by 1e-58, so the values cycle through small and large
    // magnitudes.
    x = x * 1.7320508075688772 + 1e-9;
    if (x > 1e30) x *= 1e-58;
    // Signs alternate so that negative values are covered too.
    xs.push_back(k % 2 ? x : -x);
  }
  for (double v : xs) {
    auto text = qo::py_format(flt(v), ".12g");
    ASSERT_TRUE(text.ok());
    PyResult back = qo::py_float(str(text.value()));
    ASSERT_TRUE(back.ok());
    // Adding 0.0 turns -0.0 into 0.0, matching what round_result does.
    PyResult expected = qo::py_add(back.value(), flt(0.0));
    PyResult got = hp::round_result(flt(v));
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(qo::py_repr(got.value()), qo::py_repr(expected.value())) << v;
  }
}

}  // namespace
