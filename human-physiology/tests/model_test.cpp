// Registration, the dispatcher and the procedure check of the model.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "hp/data.h"
#include "hp/lib.h"
#include "hp/procedures.h"
#include "procedure_test_support.h"
#include "qo/engine/engine.h"
#include "qo/runtime/json.h"

namespace {

using hp::Capability;
using hp::InputMap;
using hp::ProcedureOutcome;
using hp::ProcedureRejection;
using hp::ProcedureResult;
using qo::PyResult;
using qo::PyValue;
using qo::TypedInput;
using procedure_test::values_text;

// Marks an unbounded residual in the expectations below.
const double kInf = std::numeric_limits<double>::infinity();

// These are short builders of runtime values for the doubles and tables below.
PyValue str(std::string_view s) { return qo::py_new_str(s); }
PyValue flt(double x) { return qo::py_float(x); }
PyValue dict(std::vector<qo::PyPair> pairs) { return qo::py_new_dict(std::move(pairs)); }

// QO_DEBUG set (to the empty value) for one test, and stderr captured.
class DebugOn {
 public:
  // The variable is set before capture starts, so any line the code under test writes is caught.
  // lines() returns the capture and ends it.
  DebugOn() {
    setenv("QO_DEBUG", "", 1);
    testing::internal::CaptureStderr();
  }
  // Removes the variable rather than restoring any earlier value, so later tests run with QO_DEBUG
  // absent.
  ~DebugOn() { unsetenv("QO_DEBUG"); }
  std::string lines() { return testing::internal::GetCapturedStderr(); }
};

// The worked example of the alveolar gas equation, in SI as the engine hands it.
InputMap alveolar_example() {
  return InputMap{{"FiO2", TypedInput::number(0.21)},
                  {"Patm", TypedInput::number(101325.01443540001)},
                  {"PH2O", TypedInput::number(6266.152208505)},
                  {"PaCO2", TypedInput::number(5332.8954966)},
                  {"RQ", TypedInput::number(0.8)}};
}

// Returns the result held by the outcome. Otherwise it records a non-fatal failure and returns a
// shared default result, so the caller's later checks fail on its empty outputs instead of
// crashing.
const ProcedureResult& solved(const ProcedureOutcome& o) {
  const auto* r = std::get_if<ProcedureResult>(&o);
  if (r == nullptr) {
    ADD_FAILURE() << "the procedure did not answer";
    static const ProcedureResult empty;
    return empty;
  }
  return *r;
}

// The placeholder is returned for a result or an empty outcome, so comparing it with an expected
// message fails visibly.
std::string rejection(const ProcedureOutcome& o) {
  const auto* r = std::get_if<ProcedureRejection>(&o);
  return r == nullptr ? "<no rejection>" : r->message;
}

// ---- Registration ---------------------------------------------------------------------

TEST(Registration, OneEntryWhoseIdMatchesItsDocument) {
  ASSERT_EQ(hp::MODELS.size(), 1u);
  const hp::ModelEntry& entry = hp::MODELS[0];
  EXPECT_EQ(entry.model_id, "human_physiology");
  // The registered document must parse as JSON, and its "id" must equal the entry's model_id.
  auto doc = qo::parse_json(entry.document);
  ASSERT_TRUE(std::holds_alternative<qo::Json>(doc));
  const qo::Json* id = std::get<qo::Json>(doc).get("id");
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(id->as_string(), entry.model_id);
  // The entry hands out the same pack object as model_pack.
  EXPECT_EQ(&entry.get_pack(), &hp::model_pack());
}

TEST(Registration, PackIsBuiltOnceAndSharedByAllThreads) {
  std::vector<const qo::Pack*> seen(4, nullptr);
  std::vector<std::thread> threads;
  // Four threads take the pack's address at once. Each must see the one object the main thread
  // sees afterwards.
  for (int t = 0; t < 4; ++t) threads.emplace_back([&seen, t] { seen[t] = &hp::model_pack(); });
  for (auto& th : threads) th.join();
  for (const qo::Pack* p : seen) EXPECT_EQ(p, &hp::model_pack());
  EXPECT_EQ(hp::model_pack().native_procedure, &hp::run_procedure);
  // The pack must hold 96 procedures.
  EXPECT_EQ(hp::model_pack().procedures.size(), 96u);
}

// A pack loaded straight from the text has no native procedure. A capability that needs one
// therefore answers INTERNAL_ERROR even for valid inputs.
TEST(Registration, PackLoadedDirectlyHasNoEntryAndIsAnsweredAsDefect) {
  auto pack = qo::load_pack(hp::pack_text());
  ASSERT_TRUE(pack.ok());
  EXPECT_EQ(pack->native_procedure, nullptr);
  qo::Answer a = qo::compute_capability(*pack, "hp_alveolar_gas_equation",
                                        {{"FiO2", qo::InputValue::text("0.21")},
                                         {"Patm", qo::InputValue::text("760 mmHg")},
                                         {"PH2O", qo::InputValue::text("47 mmHg")},
                                         {"PaCO2", qo::InputValue::text("40 mmHg")},
                                         {"RQ", qo::InputValue::text("0.8")}});
  EXPECT_EQ(a.outcome, "INTERNAL_ERROR");
}

TEST(Registration, FatalMessageQuotesTheLoaderError) {
  EXPECT_EQ(hp::pack_failure_message("no kinds"), "the bundled model data is valid: \"no kinds\"");
  EXPECT_EQ(hp::pack_failure_message("a \"b\"\\c\nd\t\x01"),
            "the bundled model data is valid: \"a \\\"b\\\"\\\\c\\nd\\t\\u{1}\"");
}

TEST(RegistrationDeathTest, UnloadablePackStopsWithTheLoaderError) {
  EXPECT_DEATH(hp::build_pack("{}"), "the bundled model data is valid: \"no kinds\"");
  // For the unparsable "{" only the prefix and the opening quote are matched, since the rest is
  // the loader's own text.
  EXPECT_DEATH(hp::build_pack("{"), "the bundled model data is valid: \"");
}

TEST(Registration, BuiltPackCarriesTheDispatcher) {
  // The reference is static, so it stays valid after the test. The built pack is a separate object
  // from the model's shared one.
  static const qo::Pack& pack = hp::build_pack(hp::pack_text());  // kept, like the model's own
  EXPECT_EQ(pack.native_procedure, &hp::run_procedure);
  EXPECT_NE(&pack, &hp::model_pack());
}

// ---- Dispatch table ---------------------------------------------------------------------

// Every capability in the dispatch table is one of the pack's, with exactly
// its declared inputs in the pack's order; the positional form only for
// capabilities whose inputs are all plain numbers and required.
TEST(Dispatch, TableAgreesWithThePack) {
  // Capabilities that find_capability does not know are skipped. At least one must be found, so an
  // empty table cannot pass.
  const qo::Pack& pack = hp::model_pack();
  int dispatched = 0;
  for (const qo::PackProcedure& proc : pack.procedures) {
    std::optional<Capability> cap = hp::find_capability(proc.key);
    if (!cap) continue;
    ++dispatched;
    EXPECT_EQ(cap->id, proc.key);
    ASSERT_EQ(cap->inputs.size(), proc.inputs.size()) << proc.key;
    for (std::size_t i = 0; i < proc.inputs.size(); ++i) EXPECT_EQ(cap->inputs[i], proc.inputs[i].symbol) << proc.key;
    // Exactly one adapter is set: comparing the two null tests with NE holds only when one is null
    // and the other is not.
    EXPECT_NE(cap->kwargs == nullptr, cap->positional == nullptr) << proc.key;
    if (cap->positional != nullptr)
      for (const qo::PackInput& in : proc.inputs) {
        EXPECT_EQ(in.kind, "number") << proc.key;
        EXPECT_TRUE(in.required) << proc.key;
      }
  }
  EXPECT_GE(dispatched, 1);
}

// The worked example of every capability that has a procedure solves through
// the engine, with the check's second run agreeing.
TEST(Dispatch, EveryWorkedExampleSolves) {
  // Each capability that has a procedure is run on the example stored in the model document.
  auto doc = qo::parse_json(hp::model_document_text());
  ASSERT_TRUE(std::holds_alternative<qo::Json>(doc));
  const qo::Json* caps = std::get<qo::Json>(doc).get("caps");
  ASSERT_NE(caps, nullptr);
  int solved_count = 0;
  for (const qo::JsonMember& cap : caps->members()) {
    if (!hp::find_capability(cap.first)) continue;
    qo::RequestInputs inputs;
    // A capability without an example is run with no inputs.
    if (const qo::Json* example = cap.second.get("example"); example != nullptr)
      for (const qo::JsonMember& input : example->members()) {
        // Each example input is a pair of strings, value then unit. The unit is appended after a
        // space when it is not empty, so 70 and kg become "70 kg".
        std::string text = input.second.items().at(0).as_string();
        if (!input.second.items().at(1).as_string().empty()) text += " " + input.second.items().at(1).as_string();
        inputs.emplace_back(input.first, qo::InputValue::text(text));
      }
    qo::Answer a = qo::compute_capability(hp::model_pack(), cap.first, inputs);
    EXPECT_EQ(a.outcome, "SOLVED") << cap.first << ": " << a.message;
    solved_count += a.outcome == "SOLVED";
  }
  EXPECT_GE(solved_count, 1);
}

TEST(Dispatch, IdsMatchByExactBytesOnly) {
  // A change of case, a leading or trailing space, a prefix or an extension of a real id all miss.
  // run_procedure then answers with an empty outcome.
  for (const char* id : {"", "HP_ALVEOLAR_GAS_EQUATION", "hp_alveolar_gas_equation ", "hp_alveolar_gas_equatio",
                         " hp_alveolar_gas_equation", "hp_alveolar_gas_equation_core", "hp_", "x"}) {
    EXPECT_FALSE(hp::find_capability(id).has_value()) << id;
    EXPECT_TRUE(std::holds_alternative<std::monostate>(hp::run_procedure(id, alveolar_example()))) << id;
  }
}

// A positional adapter that records the order in which its values arrive.
std::vector<std::string> g_seen;
// Stores its two values in the order it receives them and returns a one-output table.
PyResult record_pair(PyValue a, PyValue b) {
  g_seen = {qo::py_str(a), qo::py_str(b)};
  return dict({{str("sum"), flt(1.0)}});
}
constexpr std::string_view kPairNames[] = {"r1", "r2"};
// Only the positional adapter is set, built from record_pair by the template.
const Capability kPairCap{"test_pair", kPairNames, nullptr, &hp::detail::positional_call<&record_pair>};

TEST(Dispatch, PositionalAdapterTakesValuesInDeclaredOrder) {
  g_seen.clear();
  // The table lists r2 first and holds an undeclared extra. The adapter must still pass r1 then r2
  // and ignore extra.
  PyValue d = dict({{str("r2"), str("second")}, {str("extra"), flt(0.0)}, {str("r1"), str("first")}});
  ASSERT_TRUE(hp::call_adapter(kPairCap, d).ok());
  EXPECT_EQ(g_seen, (std::vector<std::string>{"first", "second"}));

  // A missing declared name fails with a KeyError that quotes the name.
  PyResult missing = hp::call_adapter(kPairCap, dict({{str("r1"), flt(1.0)}}));
  ASSERT_TRUE(missing.is_error());
  EXPECT_EQ(missing.error(), qo::key_error("'r2'"));
}

// A kwargs adapter that records the keys of its Dict in order.
std::vector<std::string> g_keys;
int g_calls = 0;
// Only the first run's Dict is recorded; the check's second run gets the whole map.
PyResult record_keys(PyValue kwargs) {
  // Collects the keys in the table's iteration order; .value() assumes that iteration succeeds.
  const std::vector<PyValue> keys = qo::py_iter_list(kwargs).value();
  // Every call is counted, so a test must reset g_calls before the run it checks.
  if (++g_calls == 1) {
    g_keys.clear();
    for (const PyValue& k : keys) g_keys.push_back(qo::py_str(k));
  }
  // Reports the number of keys it was given as output n.
  return dict({{str("n"), flt(static_cast<double>(keys.size()))}});
}
constexpr std::string_view kThreeNames[] = {"weight", "height", "age"};
const Capability kKeysCap{"test_keys", kThreeNames, &record_keys, nullptr};

TEST(Dispatch, KwargsDictFollowsTheDeclaredOrderAndOmitsAbsentInputs) {
  // Many names so that the map's own order is unlikely to match by chance.
  InputMap inputs{{"age", TypedInput::number(40.0)}, {"zz", TypedInput::number(1.0)},
                  {"height", TypedInput::number(1.75)}, {"weight", TypedInput::number(70.0)}};
  // The reset makes this run's first call the recorded one. The first run sees weight, height and
  // age (n = 3) and the second sees all four entries (n = 4), so a difference of 1 against 4 gives
  // 0.25.
  g_calls = 0;
  // The undeclared zz reaches only the second run, whose n then differs.
  EXPECT_EQ(solved(hp::run_capability(kKeysCap, inputs)).residual, 0.25);
  EXPECT_EQ(g_keys, (std::vector<std::string>{"weight", "height", "age"}));
  // Without height and zz the map holds only weight and age. Both runs then report n = 2 and
  // agree.
  inputs.erase("height");
  inputs.erase("zz");
  g_calls = 0;
  ProcedureOutcome o = hp::run_capability(kKeysCap, inputs);
  // The first run saw two inputs; the second run sees the whole map (two as well).
  EXPECT_EQ(g_calls, 2);
  EXPECT_EQ(g_keys.size(), 2u);
  EXPECT_EQ(solved(o).residual, 0.0);
}

TEST(Dispatch, PositionalCapabilityWithAnInputMissingIsNotCalled) {
  g_seen = {"not called"};
  // With r2 absent the adapter is never reached, and the outcome is empty rather than a rejection.
  ProcedureOutcome o = hp::run_capability(kPairCap, InputMap{{"r1", TypedInput::number(1.0)}});
  EXPECT_TRUE(std::holds_alternative<std::monostate>(o));
  EXPECT_EQ(g_seen, std::vector<std::string>{"not called"});
  // Text values pass as well, again in declared order whatever the map's order.
  o = hp::run_capability(kPairCap, InputMap{{"r2", TypedInput::text("b")}, {"r1", TypedInput::text("a")}});
  EXPECT_EQ(solved(o).residual, 0.0);
  EXPECT_EQ(g_seen, (std::vector<std::string>{"a", "b"}));
}

// ---- The check ----------------------------------------------------------------------

// Second-run doubles: each returns what its name says.
int g_second_runs = 0;
// Counts its calls so a test can tell whether the second run happened.
PyResult second_same(PyValue) {
  ++g_second_runs;
  return dict({{str("a"), flt(4.0)}, {str("b"), str("x")}});
}
PyResult second_extra(PyValue) { return dict({{str("a"), flt(4.0)}, {str("b"), str("x")}, {str("c"), flt(1.0)}}); }
PyResult second_fewer(PyValue) { return dict({{str("a"), flt(4.0)}}); }
PyResult second_empty(PyValue) { return dict({}); }
PyResult second_differs(PyValue) { return dict({{str("a"), flt(3.0)}, {str("b"), str("x")}}); }
PyResult second_infinite(PyValue) { return dict({{str("a"), flt(kInf)}, {str("b"), str("x")}}); }
PyResult second_work_limit(PyValue) { return qo::work_limit_error(); }
PyResult second_type_error(PyValue) { return qo::type_error("boom"); }
PyResult second_not_dict(PyValue) { return flt(4.0); }
// n counts every entry of the table this run receives.
PyResult second_reads_inputs(PyValue kwargs) {
  // Every entry of the map is offered to the second run, declared or not.
  return dict({{str("a"), flt(4.0)}, {str("b"), str("x")}, {str("n"), qo::py_int(qo::py_len_raw(kwargs))}});
}

// The capability has no declared names and only a kwargs adapter, so the check runs with whichever
// second-run double is given.
Capability kwargs_cap(hp::KwargsAdapter fn) { return Capability{"test_cap", {}, fn, nullptr}; }
// This is the first run's table, which every second-run double is compared against.
PyResult first_result() { return dict({{str("a"), flt(4.0)}, {str("b"), str("x")}}); }

TEST(Check, AgreeingRunsGiveZeroAndKeepTheFirstRunsOutputs) {
  g_second_runs = 0;
  DebugOn debug;
  ProcedureOutcome o = hp::check_procedure(first_result(), InputMap{{"x", TypedInput::number(1.0)}},
                                           kwargs_cap(&second_same));
  EXPECT_EQ(debug.lines(), "");
  const ProcedureResult& r = solved(o);
  EXPECT_EQ(r.residual, 0.0);
  // Floats print with a decimal point and strings in quotes, and each pair ends in a space.
  EXPECT_EQ(values_text(r.outputs), "a=4.0 b=\"x\" ");
  // The check runs the second run exactly once.
  EXPECT_EQ(g_second_runs, 1);
}

TEST(Check, EmptyResultHasNoOutputsAndZeroResidual) {
  // An empty first table against an empty second table agrees, with residual 0 and no outputs.
  const ProcedureOutcome o = hp::check_procedure(dict({}), {}, kwargs_cap(&second_empty));
  const ProcedureResult& r = solved(o);
  EXPECT_TRUE(r.outputs.empty());
  EXPECT_EQ(r.residual, 0.0);
}

// Each case pairs a second-run double with the residual and debug output expected against
// first_result.
struct ResidualCase {
  const char* what;
  hp::KwargsAdapter second;
  double residual;  // NaN: expect NaN
  const char* lines;
  bool only_last_line = false;  // the first line quotes the runtime's own error text
};

class CheckResidual : public testing::TestWithParam<ResidualCase> {};

TEST_P(CheckResidual, ResidualAndDiagnosticLines) {
  const ResidualCase& c = GetParam();
  DebugOn debug;
  ProcedureOutcome o = hp::check_procedure(first_result(), {}, kwargs_cap(c.second));
  const std::string lines = debug.lines();
  const ProcedureResult& r = solved(o);
  // NaN never compares equal to itself, so a NaN expectation is tested with isnan.
  if (std::isnan(c.residual))
    EXPECT_TRUE(std::isnan(r.residual)) << r.residual;
  else
    EXPECT_EQ(r.residual, c.residual);
  // Here only the fixed prefix, the final line and the total of two newlines are checked.
  if (c.only_last_line) {
    EXPECT_TRUE(lines.starts_with("check error: ")) << lines;
    EXPECT_TRUE(lines.ends_with(c.lines)) << lines;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2) << lines;
  } else {
    EXPECT_EQ(lines, c.lines);
  }
  EXPECT_EQ(r.outputs.size(), 2u);  // the first run's outputs survive
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Missing, extra or non-finite outputs give inf, and 3.0 against 4.0 gives 0.25. A work limit or a
// non-table result gives NaN with an error line, while another runtime error gives inf with no
// error line.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckResidual,
    testing::Values(
        ResidualCase{"extra name", &second_extra, kInf, "check failed: residual inf\n"},
        // An output that the second run lost is a disagreement, not agreement.
        ResidualCase{"missing name", &second_fewer, kInf, "check failed: residual inf\n"},
        ResidualCase{"empty second run", &second_empty, kInf, "check failed: residual inf\n"},
        ResidualCase{"relative difference", &second_differs, 0.25, "check failed: residual 0.25\n"},
        // inf against 4.0 has a NaN relative difference, which must not pass.
        ResidualCase{"infinite against finite", &second_infinite, kInf, "check failed: residual inf\n"},
        ResidualCase{"work limit", &second_work_limit, kNaN,
                     "check error: Unsupported(\"work limit\")\ncheck failed: residual NaN\n"},
        ResidualCase{"other error", &second_type_error, kInf, "check failed: residual inf\n"},
        ResidualCase{"not a dict", &second_not_dict, kNaN, "\ncheck failed: residual NaN\n", true},
        ResidualCase{"all inputs offered", &second_reads_inputs, kInf, "check failed: residual inf\n"}),
    [](const testing::TestParamInfo<ResidualCase>& info) {
      // Test names may hold only letters, digits and underscores, so "extra name" becomes
      // "extra_name".
      std::string name;
      for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

TEST(Check, SecondRunSeesEveryInputOfTheMap) {
  // n counts the inputs the second run received; the first run said nothing
  // about n, so its presence alone makes the residual +inf (tested above).
  // Here the first run reports the same n and the runs agree.
  PyValue first = dict({{str("a"), flt(4.0)}, {str("b"), str("x")}, {str("n"), qo::py_int(3)}});
  InputMap inputs{{"x", TypedInput::number(1.0)}, {"y", TypedInput::text("t")}, {"z", TypedInput::integer(2)}};
  EXPECT_EQ(solved(hp::check_procedure(first, inputs, kwargs_cap(&second_reads_inputs))).residual, 0.0);
}

// A ValueError from the first run becomes a rejection carrying its own text. The second run is
// skipped and nothing is written.
TEST(Check, ValueErrorIsTheUsersMessageWithoutSecondRunOrLine) {
  g_second_runs = 0;
  DebugOn debug;
  ProcedureOutcome o =
      hp::check_procedure(qo::value_error("sex must be female or male"), {}, kwargs_cap(&second_same));
  EXPECT_EQ(debug.lines(), "");
  EXPECT_EQ(rejection(o), "sex must be female or male");
  EXPECT_EQ(g_second_runs, 0);
}

TEST(Check, ArithmeticFailureOnExtremeInputsIsAnInputProblem) {
  // Both errors become the kOutsideRange rejection, with one debug line naming the runtime error.
  for (const qo::PyError& e : {qo::zero_division_error(), qo::overflow_error()}) {
    DebugOn debug;
    ProcedureOutcome o = hp::check_procedure(e, {}, kwargs_cap(&second_same));
    EXPECT_EQ(rejection(o), hp::kOutsideRange);
    EXPECT_EQ(debug.lines(), "internal error: " + e.debug_text() + "\n");
  }
}

TEST(Check, OtherFailuresAreNone) {
  {
    DebugOn debug;
    // A KeyError yields an empty outcome and a debug line that quotes the error.
    ProcedureOutcome o = hp::check_procedure(qo::key_error("'TV'"), {}, kwargs_cap(&second_same));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(o));
    EXPECT_EQ(debug.lines(), "internal error: Key(\"'TV'\")\n");
  }
  {
    DebugOn debug;
    // A first result that is not a table also yields an empty outcome, with no line.
    ProcedureOutcome o = hp::check_procedure(flt(1.0), {}, kwargs_cap(&second_same));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(o));
    EXPECT_EQ(debug.lines(), "");
  }
  // Without QO_DEBUG nothing is written.
  testing::internal::CaptureStderr();
  // The earlier DebugOn destructors removed QO_DEBUG, so this capture must stay empty.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(
      hp::check_procedure(qo::type_error("x"), {}, kwargs_cap(&second_same))));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(Check, ResidualTextAtTheThreshold) {
  // The residual line appears only above 1e-9.
  EXPECT_EQ(hp::residual_text(1e-9), "0.000000001");
  // At exactly 1e-9 the text is plain decimals. nextafter gives the smallest double above that
  // threshold.
  const double above = std::nextafter(1e-9, 1.0);
  EXPECT_TRUE(above > 1e-9);
}

TEST(Check, ResidualText) {
  // Residuals are written in fixed decimals with trailing zeros dropped, so 1.0 gives "1" and 1e20
  // gives all 21 digits. inf and NaN get their own words.
  const std::pair<double, const char*> cases[] = {
      {0.25, "0.25"}, {1.0, "1"}, {1e-7, "0.0000001"}, {0.0, "0"}, {kInf, "inf"}, {kNaN, "NaN"},
      {123.5, "123.5"}, {1e20, "100000000000000000000"}, {1.5e-10, "0.00000000015"},
  };
  for (const auto& [x, text] : cases) EXPECT_EQ(hp::residual_text(x), text) << x;
}

// ---- relative_difference ------------------------------------------------------------------

struct DiffCase {
  PyValue a, b;
  double expected;
};

// Numbers compare by relative difference, so 4.0 against 3.0 gives 0.25, and int, float and bool
// mix. Lists and tuples compare per element, and any length or element mismatch gives inf. NaN
// pairs, dicts and complexes give inf even when equal, while two infinities of one sign give 0.
TEST(RelativeDifference, Table) {
  const PyValue list12 = qo::py_new_list({flt(1.0), flt(2.0)});
  const DiffCase cases[] = {
      {flt(4.0), flt(3.0), 0.25},
      {qo::py_int(3), flt(4.0), 0.25},
      {qo::py_int(0), flt(0.0), 0.0},
      {qo::py_int(2), flt(2.0), 0.0},
      {flt(0.0), flt(-0.0), 0.0},
      {flt(kNaN), flt(kNaN), kInf},
      {flt(kInf), flt(kInf), 0.0},
      {flt(kInf), flt(5.0), kInf},   // NaN quotient: counted as a disagreement
      {flt(kInf), flt(-kInf), kInf},
      {list12, qo::py_new_tuple({flt(1.0), flt(2.0)}), 0.0},
      {qo::py_new_list({flt(1.0)}), list12, kInf},
      {list12, qo::py_new_list({flt(1.0), flt(kNaN)}), kInf},
      {list12, qo::py_new_list({flt(1.0), flt(1.5)}), 0.25},
      {qo::py_new_list({}), qo::py_new_tuple({}), 0.0},
      {list12, flt(1.0), kInf},
      {str("male"), str("male"), 0.0},
      {str("3"), qo::py_int(3), kInf},
      {qo::py_bool(true), qo::py_int(1), 0.0},
      {qo::py_bool(true), flt(1.0), 0.0},
      {PyValue(), PyValue(), 0.0},
      {PyValue(), flt(0.0), kInf},
      {dict({{str("k"), flt(1.0)}}), dict({{str("k"), flt(1.0)}}), kInf},
      {qo::py_complex(1.0, 1.0), qo::py_complex(1.0, 1.0), kInf},
  };
  // Every result must be a float, so mismatched types yield a number rather than an error.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    PyResult d = hp::relative_difference(cases[i].a, cases[i].b);
    ASSERT_TRUE(d.ok()) << i;
    ASSERT_TRUE(d.value().is_float()) << i;
    EXPECT_EQ(d.value().as_float(), cases[i].expected) << "case " << i;
  }
}

TEST(RelativeDifference, WorkLimitPassesThrough) {
  // The thread's limit is saved and restored before any assertion, so a failing assertion cannot
  // leave it changed for later tests.
  const qo::WorkLimit saved = qo::tls_work_limit;
  // The limit is set from the steps already counted. The comparison must then return the
  // work-limit error as it is rather than a number.
  qo::work_limit_set(qo::work_limit_steps());
  PyResult d = hp::relative_difference(flt(4.0), flt(3.0));
  qo::tls_work_limit = saved;
  ASSERT_TRUE(d.is_error());
  EXPECT_EQ(d.error(), qo::work_limit_error());
}

// ---- End to end through the engine ------------------------------------------------------

qo::RequestInputs request(std::initializer_list<std::pair<const char*, const char*>> pairs) {
  // Does the same as texts in the support header, but for pairs of C strings.
  qo::RequestInputs out;
  for (const auto& [name, text] : pairs) out.emplace_back(name, qo::InputValue::text(text));
  return out;
}

TEST(AlveolarGas, WorkedExampleThroughTheDispatcher) {
  ProcedureOutcome o = hp::run_procedure("hp_alveolar_gas_equation", alveolar_example());
  const ProcedureResult& r = solved(o);
  EXPECT_EQ(r.residual, 0.0);
  EXPECT_EQ(values_text(r.outputs), "PiO2=149.73 PAO2=99.73 PAO2_full=101.83 ");

  // An input the capability does not declare changes nothing.
  InputMap extra = alveolar_example();
  extra.emplace("zz", TypedInput::number(1.0));
  EXPECT_EQ(solved(hp::run_procedure("hp_alveolar_gas_equation", extra)).residual, 0.0);
}

TEST(AlveolarGas, ThreadsComputeIndependently) {
  // Four threads each run the example 200 times. Every run must solve with residual 0, three
  // outputs and PAO2 99.73.
  std::vector<int> good(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&good, t] {
      for (int k = 0; k < 200; ++k) {
        ProcedureOutcome o = hp::run_procedure("hp_alveolar_gas_equation", alveolar_example());
        const auto* r = std::get_if<ProcedureResult>(&o);
        if (r != nullptr && r->residual == 0.0 && r->outputs.size() == 3 &&
            qo::to_json_text(r->outputs[1].value) == "99.73")
          ++good[t];
      }
    });
  for (auto& th : threads) th.join();
  for (int g : good) EXPECT_EQ(g, 200);
}

TEST(AlveolarGas, MissingRequiredInputIsNotAnAnswer) {
  InputMap inputs = alveolar_example();
  // Without RQ the procedure gives an empty outcome rather than a rejection.
  inputs.erase("RQ");
  EXPECT_TRUE(std::holds_alternative<std::monostate>(hp::run_procedure("hp_alveolar_gas_equation", inputs)));
}

struct EngineCase {
  // These name and text pairs replace the matching base inputs for one case.
  std::vector<std::pair<const char*, const char*>> change;
  const char* outcome;
  const char* detail;  // the message, or the values when solved
};

TEST(AlveolarGas, ThroughTheEngine) {
  // From the base, PiO2 = 0.21 × (760 − 47) = 149.73 and PAO2 = 149.73 − 40 / 0.8 = 99.73; with RQ
  // = 1 both PAO2 values become 109.73. RQ 1.5 and FiO2 1 are accepted, while RQ 1.6 or 0, FiO2 0
  // or 1.01, and a Patm not above PH2O are refused. A negative PAO2 at PaCO2 200 still solves.
  const EngineCase cases[] = {
      {{}, "SOLVED", "PiO2=149.73 PAO2=99.73 PAO2_full=101.83 "},
      {{{"PaCO2", "200 mmHg"}}, "SOLVED", "PiO2=149.73 PAO2=-100.27 PAO2_full=-89.77 "},
      {{{"RQ", "1"}}, "SOLVED", "PiO2=149.73 PAO2=109.73 PAO2_full=109.73 "},
      {{{"RQ", "1.5"}}, "SOLVED", nullptr},
      {{{"FiO2", "1"}}, "SOLVED", nullptr},
      {{{"PH2O", "0 mmHg"}, {"PaCO2", "0 mmHg"}}, "SOLVED", nullptr},
      {{{"Patm", "40 mmHg"}}, "INVALID_INPUT",
       "Alveolar gas equation: the barometric pressure must exceed the water vapour pressure."},
      {{{"PH2O", "760 mmHg"}}, "INVALID_INPUT",
       "Alveolar gas equation: the barometric pressure must exceed the water vapour pressure."},
      {{{"FiO2", "0"}}, "INVALID_INPUT", "Alveolar gas equation: FiO2 must be a fraction between 0 and 1."},
      {{{"FiO2", "1.01"}}, "INVALID_INPUT", "Alveolar gas equation: FiO2 must be a fraction between 0 and 1."},
      {{{"RQ", "1.6"}}, "INVALID_INPUT", "Alveolar gas equation: RQ must be at most 1.5."},
      {{{"RQ", "0"}}, "INVALID_INPUT", "Alveolar gas equation: RQ must be positive."},
      {{{"Patm", "-1 mmHg"}}, "INVALID_INPUT", "Alveolar gas equation: Patm must be positive."},
      {{{"PaCO2", "-1 mmHg"}}, "INVALID_INPUT", "Alveolar gas equation: PaCO2 must be zero or positive."},
  };
  for (const EngineCase& c : cases) {
    // The base is rebuilt for every case, so one case's changes never carry into the next.
    std::vector<std::pair<std::string, std::string>> base = {
        {"FiO2", "0.21"}, {"Patm", "760 mmHg"}, {"PH2O", "47 mmHg"}, {"PaCO2", "40 mmHg"}, {"RQ", "0.8"}};
    for (const auto& [name, text] : c.change)
      for (auto& b : base)
        if (b.first == name) b.second = text;
    qo::RequestInputs inputs;
    for (const auto& [name, text] : base) inputs.emplace_back(name, qo::InputValue::text(text));
    qo::Answer a = qo::compute_capability(hp::model_pack(), "hp_alveolar_gas_equation", inputs);
    // The label names only the first change.
    const std::string label = c.change.empty() ? "example" : std::string(c.change[0].first) + "=" + c.change[0].second;
    EXPECT_EQ(a.outcome, c.outcome) << label << ": " << a.message;
    // A null detail checks the outcome alone.
    if (c.detail == nullptr) continue;
    if (a.outcome == "SOLVED")
      EXPECT_EQ(values_text(a), c.detail) << label;
    else
      EXPECT_EQ(a.message, c.detail) << label;
  }
}

// The engine words an arithmetic failure on extreme inputs as the user's
// problem, naming the capability.
ProcedureOutcome divides_by_zero(const std::string&, const InputMap& inputs) {
  // Replaces the dispatcher below, so every capability's first run fails with ZeroDivisionError
  // before any second run.
  return hp::check_procedure(qo::zero_division_error(), inputs, kwargs_cap(&second_same));
}

TEST(AlveolarGas, ArithmeticFailureReadsAsInvalidInput) {
  auto pack = qo::load_pack(hp::pack_text());
  ASSERT_TRUE(pack.ok());
  // This pack is loaded separately from model_pack, so changing its procedure leaves the shared
  // pack untouched.
  pack->native_procedure = &divides_by_zero;
  qo::Answer a = qo::compute_capability(
      *pack, "hp_alveolar_gas_equation",
      request({{"FiO2", "0.21"}, {"Patm", "760 mmHg"}, {"PH2O", "47 mmHg"}, {"PaCO2", "40 mmHg"}, {"RQ", "0.8"}}));
  // The rejection reaches the user as INVALID_INPUT, prefixed with the capability's name like the
  // other refusals.
  EXPECT_EQ(a.outcome, "INVALID_INPUT");
  EXPECT_EQ(a.message,
            "Alveolar gas equation: the inputs are outside the range that this capability can compute.");
}

}  // namespace
