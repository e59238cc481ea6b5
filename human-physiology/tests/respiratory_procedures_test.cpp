// The respiratory adapters called directly with runtime values: inputs the
// engine never hands over (non-finite numbers, missing names), the failures of
// the runtime's arithmetic, result keys and the check's second run.
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "hp/procedures.h"
#include "../src/procedures_respiratory.h"
#include "qo/runtime/py.h"

namespace {

using qo::PyErrorKind;
using qo::PyResult;
using qo::PyValue;

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Builds the single dict argument that the dict-taking adapters receive. Keys keep the order
// given, and every value becomes a float, so an input such as 12.0 reaches the adapter as a float
// and never as an int.
PyValue kwargs(std::vector<std::pair<std::string, double>> items) {
  std::vector<qo::PyPair> pairs;
  for (auto& [name, x] : items) pairs.push_back({qo::py_new_str(name), qo::py_float(x)});
  return qo::py_new_dict(std::move(pairs));
}

// Iterating a dict yields its keys, so this returns the result's key order. It reads r.value()
// without checking it, so callers assert ok() first. If iteration fails it returns an empty list,
// which then fails any key-order expectation.
std::vector<std::string> keys_of(const PyResult& r) {
  std::vector<std::string> out;
  auto keys = qo::py_iter_list(r.value());
  if (!keys.ok()) return out;
  for (const PyValue& k : keys.value()) out.push_back(qo::py_str(k));
  return out;
}

// A missing key gives NaN. NaN equals nothing, so an expectation on an absent output fails, and so
// does comparing two absent outputs.
double value_of(const PyResult& r, std::string_view key) {
  auto v = qo::py_dict_lookup_str(r.value(), key);
  return v ? v->as_float() : kNaN;
}

// Only a Value error yields its text. A success or any other kind yields a marker that no expected
// message can equal, so a wrong outcome fails the comparison visibly.
std::string value_error_of(const PyResult& r) {
  if (!r.is_error()) return "<no error>";
  if (r.error().kind != PyErrorKind::Value) return "<not a Value error>";
  return r.error().text;
}

// 1 mmHg, 1 mL, 1 L/min and 1 mL/min in SI.
constexpr double kMmHg = 133.322387415;
constexpr double kMl = 1e-06;
// 1 L/min is 0.001 m^3 spread over 60 s.
constexpr double kLPerMin = 1.6666666666666667e-05;

// Every adapter checks finiteness before any range check. When several inputs are non-finite, the
// first one in the adapter's order is named, as with FEV1 ahead of FVC.
TEST(RespiratoryProcedures, NonFiniteInputsNameTheirInputFirst) {
  struct Case {
    // Each adapter takes the whole kwargs dict and returns either a result dict or an error.
    PyResult (*adapter)(PyValue);
    std::vector<std::pair<std::string, double>> inputs;
    const char* message;
  };
  const std::vector<Case> cases = {
      {hp::hp_aa_gradient,
       {{"FiO2", 0.21}, {"Patm", kInf}, {"PH2O", 47 * kMmHg}, {"PaCO2", 40 * kMmHg}, {"PaO2", 90 * kMmHg}, {"RQ", 0.8}},
       "Patm must be a finite number"},
      // Finiteness wins over the range: a NaN FiO2 is not called a bad fraction.
      {hp::hp_aa_gradient,
       {{"FiO2", kNaN}, {"Patm", 0.0}, {"PH2O", 47 * kMmHg}, {"PaCO2", 40 * kMmHg}, {"PaO2", 90 * kMmHg}, {"RQ", 0.8}},
       "FiO2 must be a finite number"},
      {hp::hp_gas_volume_conversion, {{"V", 0.001}, {"T", kNaN}, {"Patm", 760 * kMmHg}, {"PH2O", 0.0}},
       "T must be a finite number"},
      {hp::hp_barometric_altitude, {{"h", -kInf}}, "h must be a finite number"},
      {hp::hp_fick_diffusion, {{"D", 1.5e-09}, {"A", 0.0002}, {"dC", kInf}, {"T", 2e-06}}, "dC must be a finite number"},
      {hp::hp_oxygen_consumption,
       {{"CO", 5 * kLPerMin}, {"Hb", 15.0}, {"SaO2", 0.98}, {"SvO2", kNaN}, {"PaO2", 100 * kMmHg}, {"PvO2", 40 * kMmHg}},
       "SvO2 must be a finite number"},
      {hp::hp_pco2_from_ph, {{"pH", kNaN}, {"HCO3", 24.0}}, "pH must be a finite number"},
      {hp::hp_virtual_po2, {{"PO2", 80 * kMmHg}, {"T", 312.15}, {"pH", kInf}, {"PCO2", 50 * kMmHg}},
       "pH must be a finite number"},
      // A positive SI volume whose working value overflows is not finite.
      {hp::hp_minute_ventilation, {{"VT", 1e303}, {"RR", 12.0}, {"VD", 150 * kMl}}, "VT must be a finite number"},
      // A tiny positive SI pressure whose working value underflows to zero.
      {hp::hp_alveolar_ventilation_co2, {{"VCO2", 3.3333333333333333e-06}, {"PaCO2", 1e-322}}, "PaCO2 must be positive"},
      {hp::hp_respiratory_time_constant, {{"R", 5.0}, {"C", 50.0}, {"t", kNaN}}, "t must be a finite number"},
      {hp::hp_fev1_fvc_ratio, {{"FEV1", kInf}, {"FVC", kNaN}}, "FEV1 must be a finite number"},
      {hp::hp_respiratory_mechanics,
       {{"VT", 0.0005}, {"Ppeak", 25.0}, {"Pplat", 20.0}, {"PEEP", 5.0}, {"flow", kInf}},
       "flow must be a finite number"},
  };
  // Each message must equal the ValueError text exactly, so the wording and the named input are
  // both checked.
  for (const Case& c : cases) EXPECT_EQ(value_error_of(c.adapter(kwargs(c.inputs))), c.message);
  // The shunt and Severinghaus inverse adapters take positional arguments instead of a dict, so
  // they are called outside the table.
  EXPECT_EQ(value_error_of(hp::hp_shunt_fraction(qo::py_float(kInf), qo::py_float(20.0), qo::py_float(15.0))),
            "CcO2 must be a finite number");
  EXPECT_EQ(value_error_of(hp::hp_severinghaus_po2(qo::py_float(kNaN))), "SO2 must be a finite number");
}

TEST(RespiratoryProcedures, AnIntInputBecomesAFloatAndAStrIsNotANumber) {
  // The int inputs are turned into floats. With the shunt equation (CcO2 - CaO2) / (CcO2 - CvO2),
  // (21 - 20) / (21 - 15) = 1/6, which is reported as 0.166666666667.
  PyResult r = hp::hp_shunt_fraction(qo::py_int(21), qo::py_int(20), qo::py_int(15));
  ASSERT_TRUE(r.ok());
  EXPECT_DOUBLE_EQ(value_of(r, "Qs_Qt"), 0.166666666667);
  // A numeric string and a bool are both refused as non-numbers; the bool is not read as 1.
  EXPECT_EQ(value_error_of(hp::hp_severinghaus_po2(qo::py_new_str("0.5"))), "SO2 must be a finite number");
  EXPECT_EQ(value_error_of(hp::hp_severinghaus_po2(qo::py_bool(true))), "SO2 must be a finite number");
}

// These failures keep the runtime's own error kind and are not rewritten as input-validation
// messages.
TEST(RespiratoryProcedures, ArithmeticFailuresOfExtremeInputsKeepTheirKind) {
  // P^3 of a PO2 beyond about 5.6e102 mmHg overflows.
  PyResult cube = hp::hp_severinghaus_saturation(kwargs({{"PO2", 1e103 * kMmHg}}));
  // The cube of 1e103 is 1e309, which is past the largest double (about 1.8e308), so the error
  // kind is Overflow.
  ASSERT_TRUE(cube.is_error());
  EXPECT_EQ(cube.error().kind, PyErrorKind::Overflow);

  // A quotient that underflows to zero leaves the logarithm's domain.
  EXPECT_EQ(value_error_of(hp::hp_ph_henderson_hasselbalch(kwargs({{"HCO3", 1e-300}, {"PaCO2", 1e300}}))),
            "math domain error");

  // A time constant that rounds to zero cannot divide a given time.
  PyResult tau0 = hp::hp_respiratory_time_constant(kwargs({{"R", 1e-200}, {"C", 1e-200}, {"t", 1.0}}));
  // 1e-200 times 1e-200 is 1e-400, which rounds to 0.0, so dividing t by tau raises ZeroDivision.
  ASSERT_TRUE(tau0.is_error());
  EXPECT_EQ(tau0.error().kind, PyErrorKind::ZeroDivision);
  // Without a time the same constants answer zero.
  PyResult no_t = hp::hp_respiratory_time_constant(kwargs({{"R", 1e-200}, {"C", 1e-200}}));
  ASSERT_TRUE(no_t.ok());
  // With no t there is no division, so the zero tau is returned as it is, and t_95 is zero as
  // well.
  EXPECT_EQ(value_of(no_t, "tau"), 0.0);
  EXPECT_EQ(value_of(no_t, "t_95"), 0.0);
}

TEST(RespiratoryProcedures, AMissingRequiredInputIsAKeyError) {
  // PECO2 is left out on purpose; the adapter looks the key up without a default.
  PyResult r = hp::hp_bohr_dead_space(kwargs({{"PaCO2", 40 * kMmHg}, {"VT", 0.0005}}));
  ASSERT_TRUE(r.is_error());
  EXPECT_EQ(r.error().kind, PyErrorKind::Key);
  // The KeyError text is the key quoted in single quotes.
  EXPECT_EQ(r.error().text, "'PECO2'");
}

TEST(RespiratoryProcedures, OptionalOutputComesLastAndOnlyWithItsInput) {
  PyResult with_t = hp::hp_respiratory_time_constant(kwargs({{"R", 5.0}, {"C", 50.0}, {"t", 0.5}}));
  ASSERT_TRUE(with_t.ok());
  // fraction_exhaled exists only when t is given, and it comes after tau and t_95.
  EXPECT_EQ(keys_of(with_t), (std::vector<std::string>{"tau", "t_95", "fraction_exhaled"}));
  PyResult without = hp::hp_respiratory_time_constant(kwargs({{"R", 5.0}, {"C", 50.0}}));
  ASSERT_TRUE(without.ok());
  EXPECT_EQ(keys_of(without), (std::vector<std::string>{"tau", "t_95"}));

  // An absent FiO2 means dry air; PiO2 is always present.
  PyResult dry = hp::hp_barometric_altitude(kwargs({{"h", 3000.0}}));
  PyResult given = hp::hp_barometric_altitude(kwargs({{"h", 3000.0}, {"FiO2", 0.2095}}));
  ASSERT_TRUE(dry.ok() && given.ok());
  EXPECT_EQ(keys_of(dry), (std::vector<std::string>{"Patm", "PiO2", "Patm_kPa"}));
  // Leaving out FiO2 gives exactly the same PiO2 as passing 0.2095.
  EXPECT_EQ(value_of(dry, "PiO2"), value_of(given, "PiO2"));
}

TEST(RespiratoryProcedures, TheCallersDictIsLeftUnchanged) {
  // Conversion works on a copy, so the SI values in the caller's dict must still be there
  // afterwards.
  PyValue in = kwargs({{"VT", 0.0005}, {"RR", 12.0}, {"VD", 0.00015}});
  ASSERT_TRUE(hp::hp_minute_ventilation(in).ok());
  EXPECT_EQ(qo::py_dict_lookup_str(in, "VT")->as_float(), 0.0005);
  EXPECT_EQ(qo::py_dict_lookup_str(in, "VD")->as_float(), 0.00015);
}

TEST(RespiratoryProcedures, SeveringhausInverseSaturatesBackToItsInput) {
  // The list covers values near 0 and near 1, where the inverse is steepest. It also includes
  // 0.749464668094, the value used in the worked-example run below.
  for (double s : {0.01, 0.1, 0.3, 0.5, 0.749464668094, 0.9, 0.977465331279, 0.999, 0.999999}) {
    PyResult r = hp::hp_severinghaus_po2(qo::py_float(s));
    ASSERT_TRUE(r.ok()) << s;
    // severinghaus_saturation_of returns a bare float, not a dict, so it is read with as_float
    // directly.
    PyResult back = hp::severinghaus_saturation_of(qo::py_float(value_of(r, "PO2")));
    ASSERT_TRUE(back.ok());
    // The tolerance is relative to s, which keeps it meaningful at 0.01 as well as at 0.999999.
    EXPECT_NEAR(back.value().as_float(), s, 1e-11 * s) << s;
  }
}

TEST(RespiratoryProcedures, WorkedExamplesPassTheCheckWithAZeroResidual) {
  using qo::TypedInput;
  // The pressures are exact mmHg multiples in Pa. For example, 2666.4477483 = 20 × 133.322387415,
  // 7999.3432449 is 60 mmHg, 10665.7909932 is 80 mmHg and 6666.119370750001 is 50 mmHg.
  const std::vector<std::pair<std::string, hp::InputMap>> runs = {
      {"hp_hill_fit",
       {{"P1", TypedInput::number(2666.4477483)},
        {"S1", TypedInput::number(0.312124018611)},
        {"P2", TypedInput::number(7999.3432449)},
        {"S2", TypedInput::number(0.898077644148)}}},
      {"hp_severinghaus_po2", {{"SO2", TypedInput::number(0.749464668094)}}},
      {"hp_shunt_fraction",
       {{"CcO2", TypedInput::number(21)}, {"CaO2", TypedInput::number(20)}, {"CvO2", TypedInput::number(15)}}},
      {"hp_virtual_po2",
       {{"PO2", TypedInput::number(10665.7909932)},
        {"T", TypedInput::number(312.15)},
        {"pH", TypedInput::number(7.3)},
        {"PCO2", TypedInput::number(6666.119370750001)}}},
      {"hp_respiratory_time_constant", {{"R", TypedInput::number(5)}, {"C", TypedInput::number(50)}}},
  };
  for (const auto& [id, inputs] : runs) {
    hp::ProcedureOutcome o = hp::run_procedure(id, inputs);
    // The outcome is a variant; get_if yields null unless the run produced a ProcedureResult.
    const auto* r = std::get_if<hp::ProcedureResult>(&o);
    ASSERT_NE(r, nullptr) << id;
    EXPECT_EQ(r->residual, 0.0) << id;
    EXPECT_FALSE(r->outputs.empty()) << id;
  }
}

TEST(RespiratoryProcedures, PositionalCapabilitiesWithAnInputMissingGiveNoOutcome) {
  using qo::TypedInput;
  // A positional capability with an input missing yields monostate, meaning no outcome at all
  // rather than an error result. An empty input map behaves the same way.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(hp::run_procedure(
      "hp_shunt_fraction", {{"CcO2", TypedInput::number(21)}, {"CvO2", TypedInput::number(15)}})));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(hp::run_procedure("hp_severinghaus_po2", {})));
}

TEST(RespiratoryProcedures, TheWorkLimitStopsAProcedureMidway) {
  // Every arithmetic step counts against the per-thread limit, the Newton
  // polish of the Severinghaus inverse included.
  qo::work_limit_set(qo::work_limit_steps() + 10);
  PyResult r = hp::hp_severinghaus_po2(qo::py_float(0.75));
  // The limit is reset and the hit flag cleared before any ASSERT. An ASSERT returns early on
  // failure, which would otherwise leave the limit set for later tests.
  qo::work_limit_reset();
  qo::work_limit_clear_hit();
  ASSERT_TRUE(r.is_error());
  EXPECT_EQ(r.error().kind, PyErrorKind::Unsupported);
  EXPECT_EQ(r.error().text, "work limit");
  // With the limit lifted, the same call succeeds, so the limit was the only cause of the failure.
  EXPECT_TRUE(hp::hp_severinghaus_po2(qo::py_float(0.75)).ok());
}

}  // namespace
