// The model's procedures and what they share: the dispatcher that the engine
// calls, the procedure check, unit tables, validators, result rounding and the
// module constants.
//
// Adding a capability: write its adapter (named by the capability id) in its
// topic's file, then add one line to that file's dispatch section:
//   HP_KWARGS(hp_bmi, "weight", "height")            adapter(PyValue kwargs)
//   HP_POSITIONAL(hp_qrs_axis, "lead_I", "aVF")      adapter(PyValue, PyValue)
// with the capability's declared input names in the pack's order.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "hp/runtime.h"
#include "qo/engine/pack.h"

namespace hp {

using qo::InputMap;
using qo::ProcedureOutcome;
using qo::ProcedureOutput;
using qo::ProcedureRejection;
using qo::ProcedureResult;
using qo::PyRes;
using qo::PyResult;
using qo::PyStatus;
using qo::PyValue;

// ---- Dispatch ----------------------------------------------------------------------

using KwargsAdapter = PyResult (*)(PyValue kwargs);
// Takes exactly as many values as the capability declares inputs, in order.
using PositionalAdapter = PyResult (*)(std::span<PyValue> args);

// One capability of the dispatch table: its id, its declared input names in
// the pack's order, and its adapter in one of the two call forms.
struct Capability {
  std::string_view id;
  std::span<const std::string_view> inputs;
  KwargsAdapter kwargs = nullptr;
  PositionalAdapter positional = nullptr;
};

// The capability with this id, matched byte for byte, or nothing.
std::optional<Capability> find_capability(std::string_view id);

// The dispatch sections of the topic files.
std::optional<Capability> find_respiratory(std::string_view id);
std::optional<Capability> find_cardiovascular(std::string_view id);
std::optional<Capability> find_renal_fluids(std::string_view id);
std::optional<Capability> find_composition_metabolism(std::string_view id);
std::optional<Capability> find_nerve_muscle(std::string_view id);

// The model's native-procedure entry (the engine's NativeProcedureFn): runs
// the capability's adapter on the inputs it declares and returns the check's
// outcome. An unknown id, or a positional capability with an input missing,
// gives none.
ProcedureOutcome run_procedure(const std::string& id, const InputMap& inputs);

// run_procedure for a capability already found: the first run on the
// declared inputs present (kwargs: a Dict in declared order; positional: the
// values in declared order, none when one is missing), then the check.
ProcedureOutcome run_capability(const Capability& cap, const InputMap& inputs);

// Runs an adapter in its call form: a kwargs Dict is handed over whole; for a
// positional adapter each declared name is taken from the Dict by subscript.
PyResult call_adapter(const Capability& cap, const PyValue& kwargs);

// ---- The procedure check -----------------------------------------------------------

// The outcome of a procedure's first run. A Value error is the user's to
// correct; ZeroDivision and Overflow, met only on extreme inputs that passed
// validation, are answered as inputs outside the computable range; any other
// error, or a result that is not a Dict, gives none. A Dict gives its outputs
// and the residual of a second run on all inputs.
ProcedureOutcome check_procedure(PyResult first, const InputMap& inputs, const Capability& cap);

// The message of a procedure that failed in the arithmetic on its inputs.
inline constexpr std::string_view kOutsideRange = "the inputs are outside the range that this capability can compute";

// How far b (second run) is from a (first run), as a Float: 0.0 when equal,
// +inf when they differ in kind, text, truth value or length or cannot be
// compared as numbers, else |a - b| / max(|a|, |b|) (elementwise maximum for
// sequences). Never NaN: a difference that is NaN counts as +inf.
PyResult relative_difference(const PyValue& a, const PyValue& b);

// The residual as the diagnostic line writes it: shortest digits without an
// exponent, "inf", "NaN".
std::string residual_text(double residual);

// ---- Unit tables ---------------------------------------------------------------------

// A working unit: working value = (SI value - offset) / factor.
struct WorkingUnit {
  double factor;
  double offset;
};

inline constexpr WorkingUnit kSi{1.0, 0.0};                       // the SI unit itself
inline constexpr WorkingUnit kCelsius{1.0, 273.15};               // degree Celsius
inline constexpr WorkingUnit kMmHg{133.322387415, 0.0};           // mmHg
inline constexpr WorkingUnit kKpa{1000.0, 0.0};                   // kPa
inline constexpr WorkingUnit kCenti{0.01, 0.0};                   // cm, cm/s
inline constexpr WorkingUnit kMilli{0.001, 0.0};                  // mm, g, mg/L, g/mol, mN/m, ms, mV, L
inline constexpr WorkingUnit kMicro{1e-06, 0.0};                  // µm, mL
inline constexpr WorkingUnit kCm2{0.0001, 0.0};                   // cm², cm²/s
inline constexpr WorkingUnit kUm2{1e-12, 0.0};                    // µm²
inline constexpr WorkingUnit kNano{1e-09, 0.0};                   // nS
inline constexpr WorkingUnit kMlPerMin{1.6666666666666667e-08, 0.0};  // mL/min, mg/min
inline constexpr WorkingUnit kLPerMin{1.6666666666666667e-05, 0.0};   // L/min
inline constexpr WorkingUnit kLPerHour{2.7777777777777776e-07, 0.0};  // L/h
inline constexpr WorkingUnit kMinute{60.0, 0.0};                  // min
inline constexpr WorkingUnit kHour{3600.0, 0.0};                  // h
inline constexpr WorkingUnit kUfPerCm2{0.009999999999999998, 0.0};  // µF/cm² (1e-06 / 0.0001)
inline constexpr WorkingUnit kGPerMl{1000.0000000000001, 0.0};    // g/mL (0.001 / 1e-06)

struct UnitEntry {
  std::string_view name;
  WorkingUnit unit;
};
using UnitTable = std::initializer_list<UnitEntry>;

// A new Dict of the values with each table entry's input converted to its
// working unit, in table order. Absent names stay absent; None, Str and Bool
// values pass unchanged; an Int becomes a Float.
PyResult apply_unit_table(UnitTable table, const PyValue& values);

// ---- Validators ----------------------------------------------------------------------

// Each numeric validator returns the value as a Float or fails with a Value
// error whose text is the name followed by the validator's fixed tail.
PyResult check_finite(const PyValue& value, std::string_view name);       // " must be a finite number"
PyResult check_positive(const PyValue& value, std::string_view name);     // " must be positive"
PyResult check_nonnegative(const PyValue& value, std::string_view name);  // " must be zero or positive"
// " must be a fraction between 0 and 1"; the flags refuse 0 and 1 themselves.
PyResult check_fraction(const PyValue& value, std::string_view name, bool exclude_low, bool exclude_high);
// True for "female", false for "male"; else "sex must be female or male".
PyRes<bool> check_sex(const PyValue& value);

// A Value error with the message unless the condition holds.
PyStatus require(bool condition, std::string_view message);
PyStatus require(const PyValue& condition, std::string_view message);
// A comparison's result: its error passes through.
PyStatus require(const PyRes<bool>& condition, std::string_view message);

// ---- Rounding ------------------------------------------------------------------------

// Every Float rounded to twelve significant digits (negative zero becomes
// zero), at every depth of Lists, Tuples (which become Lists) and Dicts;
// other kinds unchanged. The last step of every procedure.
PyResult round_result(const PyValue& x);
// The same for a result nothing else holds: a Dict is rounded where it is.
PyResult round_result(PyValue&& x);

// ---- Module constants ----------------------------------------------------------------

// A named Float constant. Reading it builds the calling thread's own value:
// a Float holds no shared payload, so nothing is shared across threads.
struct ModuleConstant {
  double value;
  PyValue operator()() const { return qo::py_float(value); }
  operator PyValue() const { return qo::py_float(value); }
};

inline constexpr ModuleConstant INF{std::numeric_limits<double>::infinity()};
inline constexpr ModuleConstant PA_PER_CMH2O{98.0665};
inline constexpr ModuleConstant VA_FACTOR{862.9470986637378};            // (760 * 310.15) / 273.15
inline constexpr ModuleConstant BAROMETRIC_EXPONENT{5.255785959221189};  // (g0 * M) / (R * L)
inline constexpr ModuleConstant PA_PER_MMHG{133.322387415};
inline constexpr ModuleConstant CO2_SOLUBILITY{0.03};
inline constexpr ModuleConstant BICARBONATE_PK{6.1};
inline constexpr ModuleConstant HUFNER_FACTOR{1.34};
inline constexpr ModuleConstant O2_SOLUBILITY{0.003};
inline constexpr ModuleConstant ZERO_CELSIUS_K{273.15};
inline constexpr ModuleConstant BODY_TEMPERATURE_K{310.15};
inline constexpr ModuleConstant GAS_CONSTANT{8.314462618};
inline constexpr ModuleConstant FARADAY_CONSTANT{96485.33212331001};  // N_A * e
inline constexpr ModuleConstant ELEMENTARY_CHARGE{1.602176634e-19};
inline constexpr ModuleConstant PI{3.141592653589793};
inline constexpr ModuleConstant WOOD_TO_DYN{79.993432449};  // 133.322387415 * 0.6
inline constexpr ModuleConstant STANDARD_GRAVITY{9.80665};

// Blood oxygen content in mL O2/dL: (HUFNER_FACTOR * Hb) * S + O2_SOLUBILITY * PO2,
// Hb in g/dL, S a fraction, PO2 in mmHg. The callers validate.
PyResult oxygen_content_of(const PyValue& Hb, const PyValue& S, const PyValue& PO2);

// The part of an exponential approach done after time t with time constant
// tau, 1 - exp(-t/tau), as -expm1(-t/tau): it keeps its digits for t much
// shorter than tau. The callers validate.
PyResult fraction_done_after(const PyValue& t, const PyValue& tau);

// The arterial and the venous oxygen content of one blood, in mL O2/dL.
struct OxygenContents {
  PyValue arterial;
  PyValue venous;
};

// Validates Hb (positive), PaO2 and PvO2 (zero or positive), SaO2 and SvO2
// (fractions), in that order, then gives both contents by oxygen_content_of;
// a Value error unless the venous content is below the arterial.
PyRes<OxygenContents> arteriovenous_contents_of(PyValue Hb, PyValue SaO2, PyValue SvO2, PyValue PaO2, PyValue PvO2);

// ---- Dispatch section helpers ----------------------------------------------------------

namespace detail {

template <class F>
struct Arity;
template <class... A>
struct Arity<PyResult (*)(A...)> {
  static constexpr std::size_t value = sizeof...(A);
};

template <auto Fn, std::size_t... I>
PyResult call_spread(std::span<PyValue> args, std::index_sequence<I...>) {
  return Fn(std::move(args[I])...);
}

template <auto Fn>
PyResult positional_call(std::span<PyValue> args) {
  return call_spread<Fn>(args, std::make_index_sequence<Arity<decltype(Fn)>::value>{});
}

}  // namespace detail

namespace detail {

// d[name] for each name in order into the first values of args; a missing
// name fails with its Key error.
template <std::size_t N>
PyStatus read_inputs(const PyValue& d, const std::string_view (&names)[N], std::span<PyValue> args) {
  for (std::size_t k = 0; k < N; ++k) {
    PY_TRY(args[k], rt::getitem(d, names[k]));
  }
  return qo::py_ok();
}

}  // namespace detail

// An optional input of an adapter and the value it takes when absent.
struct OptionalInput {
  std::string_view name;
  PyValue fallback;
};

// The usual kwargs adapter: the inputs converted by the unit table, then
// d[name] for each name in order, handed to Core, which takes one value per
// name (and one more for the optional input, d.get(name, fallback), last).
template <auto Core, std::size_t N>
PyResult call_core(UnitTable table, const PyValue& kwargs, const std::string_view (&names)[N]) {
  static_assert(detail::Arity<decltype(Core)>::value == N, "the core takes one value per name");
  PY_TRY(PyValue d, apply_unit_table(table, kwargs));
  std::array<PyValue, N> args;
  PY_CHECK(detail::read_inputs(d, names, args));
  return detail::call_spread<Core>(args, std::make_index_sequence<N>{});
}

template <auto Core, std::size_t N>
PyResult call_core(UnitTable table, const PyValue& kwargs, const std::string_view (&names)[N], OptionalInput last) {
  static_assert(detail::Arity<decltype(Core)>::value == N + 1, "the core takes one value per name");
  PY_TRY(PyValue d, apply_unit_table(table, kwargs));
  std::array<PyValue, N + 1> args;
  PY_CHECK(detail::read_inputs(d, names, args));
  args[N] = rt::dict_get(d, last.name, std::move(last.fallback));
  return detail::call_spread<Core>(args, std::make_index_sequence<N + 1>{});
}

}  // namespace hp

// One line of a topic's dispatch section: the capability id (also the name of
// its adapter) and its declared input names in the pack's order. Used inside
// `std::optional<Capability> find_<topic>(std::string_view id)`.
#define HP_KWARGS(ID, ...)                                                   \
  if (id == #ID) {                                                           \
    static constexpr std::string_view hp_names_[] = {__VA_ARGS__};           \
    return ::hp::Capability{#ID, hp_names_, &ID, nullptr};                  \
  }

#define HP_POSITIONAL(ID, ...)                                                           \
  if (id == #ID) {                                                                       \
    static constexpr std::string_view hp_names_[] = {__VA_ARGS__};                       \
    static_assert(::hp::detail::Arity<decltype(&ID)>::value == std::size(hp_names_),     \
                  #ID " takes one parameter per declared input");                        \
    return ::hp::Capability{#ID, hp_names_, nullptr, &::hp::detail::positional_call<&ID>}; \
  }
