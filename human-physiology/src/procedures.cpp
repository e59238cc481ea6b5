// The dispatcher that the engine calls for every native capability, and the
// procedure check: a second run of the same adapter on all inputs, compared
// output by output with the first.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "hp/procedures.h"
#include "qo/runtime/floattext.h"

namespace hp {

namespace rt_ = ::hp::rt;

// ---- Dispatch ----------------------------------------------------------------------

std::optional<Capability> find_capability(std::string_view id) {
  // Capability ids are 6 to 32 bytes long; nothing else is looked at.
  if (id.size() < 6 || id.size() > 32) return std::nullopt;
  // Topics are tried in this fixed order and the first match is returned, so an id known to two
  // topics resolves to the earlier one. The last topic's answer, found or not, is the final
  // answer.
  if (auto c = find_respiratory(id)) return c;
  if (auto c = find_cardiovascular(id)) return c;
  if (auto c = find_renal_fluids(id)) return c;
  if (auto c = find_composition_metabolism(id)) return c;
  return find_nerve_muscle(id);
}

// An id that no topic knows yields the empty outcome without reading the inputs. A known one is
// run and then checked.
ProcedureOutcome run_procedure(const std::string& id, const InputMap& inputs) {
  const std::optional<Capability> cap = find_capability(id);
  if (!cap) return std::monostate{};
  return run_capability(*cap, inputs);
}

// The first run uses the capability's own calling convention. A kwargs adapter gets a dictionary
// of only the declared inputs that are present, so absent ones fall to its defaults or its own
// errors. A positional adapter needs every declared input and is not called at all if one is
// missing. The first result, errors included, goes to check_procedure.
ProcedureOutcome run_capability(const Capability& cap, const InputMap& inputs) {
  PyResult first = PyValue();
  if (cap.kwargs != nullptr) {
    std::vector<qo::PyPair> pairs;
    pairs.reserve(cap.inputs.size());
    for (std::string_view name : cap.inputs) {
      const auto it = inputs.find(std::string(name));
      if (it == inputs.end()) continue;
      pairs.emplace_back(rt_::s(name), rt_::from_input(it->second));
    }
    first = cap.kwargs(qo::py_new_dict(std::move(pairs)));
  } else {
    std::vector<PyValue> args;
    args.reserve(cap.inputs.size());
    for (std::string_view name : cap.inputs) {
      const auto it = inputs.find(std::string(name));
      if (it == inputs.end()) return std::monostate{};
      args.push_back(rt_::from_input(it->second));
    }
    first = cap.positional(args);
  }
  return check_procedure(std::move(first), inputs, cap);
}

// The second run takes one dictionary holding every input. For a positional adapter the arguments
// are pulled out in cap.inputs order. A missing name ends the run with the Key error from getitem,
// not with the empty outcome.
PyResult call_adapter(const Capability& cap, const PyValue& kwargs) {
  if (cap.kwargs != nullptr) return cap.kwargs(kwargs);
  std::vector<PyValue> args;
  args.reserve(cap.inputs.size());
  for (std::string_view name : cap.inputs) {
    PY_TRY(PyValue v, rt_::getitem(kwargs, name));
    args.push_back(std::move(v));
  }
  return cap.positional(args);
}

// ---- The check -----------------------------------------------------------------------

namespace {

// Only whether QO_DEBUG is set matters, and its value is never read. It is looked up again on each
// call.
bool debug_enabled() { return std::getenv("QO_DEBUG") != nullptr; }

// The newline is appended before a single write, and stderr is flushed so each line appears whole
// and at once.
void debug_line(const std::string& line) {
  const std::string whole = line + "\n";
  std::fwrite(whole.data(), 1, whole.size(), stderr);
  std::fflush(stderr);
}

// Only a float counts as NaN here.
bool is_nan_float(const PyValue& v) { return v.is_float() && std::isnan(v.as_float()); }

// max(worst, d), where a NaN difference counts as +inf.
PyResult worst_of(const PyValue& worst, const PyValue& d) {
  // min_max keeps its first argument when the pair is unordered, so a NaN d would otherwise be
  // dropped. Mapping it to infinity makes it the worst value instead.
  if (is_nan_float(d)) return INF();
  return rt_::min_max(worst, d, true);
}

bool is_sequence(const PyValue& v) { return v.is_list() || v.is_tuple(); }

// The residual of the second run against the first result R.
PyRes<double> second_run_residual(const PyValue& R, const PyValue& S) {
  // The residual is the worst relative difference over all outputs. It starts at 0.0, so two runs
  // that agree give exactly zero.
  PyValue residual = rt_::f(0.0);
  // The second run's (name, value) pairs in order, as S.items() gives them.
  std::vector<qo::PyPair> pairs;
  // A dictionary's pairs are copied under a read guard. Any other result must offer items() with
  // two-element entries, and an entry of another length is a Value error.
  if (S.is_dict()) {
    qo::PyDictObj& d = qo::dict_obj(S);
    qo::ReadAccess guard(d.borrow);
    pairs = d.items;
  } else {
    PY_TRY(PyValue items, rt_::call_method(S, "items", {}));
    PY_TRY(std::vector<PyValue> list, qo::py_iter_list(items));
    for (const PyValue& item : list) {
      PY_TRY(std::vector<PyValue> kv, qo::py_iter_list(item));
      if (kv.size() != 2) return qo::value_error("unpack");
      pairs.emplace_back(std::move(kv[0]), std::move(kv[1]));
    }
  }
  // A second-run key that the first result lacks makes the residual infinite, and no further keys
  // are compared.
  for (const qo::PyPair& kv : pairs) {
    std::optional<PyValue> first = qo::py_dict_lookup(R, kv.first);
    if (!first) {
      residual = INF();
      break;
    }
    PY_TRY(PyValue d, relative_difference(*first, kv.second));
    PY_TRY(residual, worst_of(residual, d));
  }
  // An output of the first run that the second run lacks is a disagreement too.
  if (!(residual.is_float() && std::isinf(residual.as_float()))) {
    // Iterating R yields its keys, and each one must equal the key of some second-run pair. This
    // pass is skipped once the residual is infinite, since nothing can raise it further.
    PY_TRY(std::vector<PyValue> keys, qo::py_iter_list(R));
    for (const PyValue& k : keys) {
      bool present = false;
      for (const qo::PyPair& kv : pairs) present = present || rt_::equal(kv.first, k);
      if (!present) {
        residual = INF();
        break;
      }
    }
  }
  return rt_::to_float(residual);
}

}  // namespace

// A Value error from the first run becomes a rejection carrying its text. ZeroDivision and
// Overflow errors are also rejections, using the fixed out-of-range text, after an optional debug
// line. Any other error gives the empty outcome.
ProcedureOutcome check_procedure(PyResult first, const InputMap& inputs, const Capability& cap) {
  if (first.is_error()) {
    const qo::PyError& e = first.error();
    if (e.kind == qo::PyErrorKind::Value) return ProcedureRejection{e.text};
    if (debug_enabled()) debug_line("internal error: " + e.debug_text());
    if (e.kind == qo::PyErrorKind::ZeroDivision || e.kind == qo::PyErrorKind::Overflow)
      return ProcedureRejection{std::string(kOutsideRange)};
    return std::monostate{};
  }
  // A first result that is not a successful dictionary gives the empty outcome. So does any output
  // below that cannot become JSON, and no partial result is returned.
  if (!first.ok() || !first.value().is_dict()) return std::monostate{};
  const PyValue& R = first.value();

  ProcedureResult result;
  {
    qo::PyDictObj& d = qo::dict_obj(R);
    qo::ReadAccess guard(d.borrow);
    result.outputs.reserve(d.items.size());
    for (const qo::PyPair& p : d.items) {
      qo::PyRes<qo::Json> value = rt_::to_json(p.second);
      if (!value.ok()) return std::monostate{};  // an output that refers to itself
      result.outputs.push_back(ProcedureOutput{rt_::str(p.first), std::move(value.value())});
    }
  }

  std::vector<qo::PyPair> pairs;
  pairs.reserve(inputs.size());
  // The check dictionary holds every input, not only those the capability declares.
  for (const auto& [name, typed] : inputs) pairs.emplace_back(rt_::s(name), rt_::from_input(typed));
  const PyValue D = qo::py_new_dict(std::move(pairs));

  PyRes<double> residual = 0.0;
  // A successful second run is scored by second_run_residual. An Unsupported error is kept as an
  // error, so it becomes NaN below. Any other failure counts as infinite disagreement.
  PyResult second = call_adapter(cap, D);
  if (second.ok()) {
    residual = second_run_residual(R, second.value());
  } else if (second.is_error() && second.error().kind == qo::PyErrorKind::Unsupported) {
    residual = second.error();
  } else {
    residual = INF.value;
  }
  // Every error ends as a NaN residual, logged when debugging. A failure that is not an error also
  // becomes NaN.
  if (residual.is_error()) {
    if (debug_enabled()) debug_line("check error: " + residual.error().debug_text());
    residual = std::nan("");
  } else if (!residual.ok()) {
    residual = std::nan("");
  }
  result.residual = residual.value();
  // The test is written as !(r <= 1e-9) so that a NaN residual also counts as a failed check.
  if (!(result.residual <= 1e-9) && debug_enabled()) debug_line("check failed: residual " + residual_text(result.residual));
  return result;
}

// Strings and booleans must be exactly equal (0.0) or they differ infinitely. Sequences are
// compared element by element and give their worst difference. A length mismatch, or a sequence
// against a non-sequence, is infinite, and None matches only None.
PyResult relative_difference(const PyValue& a, const PyValue& b) {
  if (a.is_str() || a.is_bool() || b.is_str() || b.is_bool()) return rt_::equal(a, b) ? rt_::f(0.0) : INF();
  if (is_sequence(a) || is_sequence(b)) {
    if (!is_sequence(a) || !is_sequence(b)) return INF();
    const std::vector<PyValue> xs = qo::py_items_copy(a);
    const std::vector<PyValue> ys = qo::py_items_copy(b);
    if (xs.size() != ys.size()) return INF();
    PyValue worst = rt_::f(0.0);
    for (std::size_t k = 0; k < xs.size(); ++k) {
      PY_TRY(PyValue d, relative_difference(xs[k], ys[k]));
      PY_TRY(worst, worst_of(worst, d));
    }
    return worst;
  }
  if (a.is_none() || b.is_none()) return a.is_none() && b.is_none() ? rt_::f(0.0) : INF();

  // These error kinds mean a value is not a number at all, which counts as a disagreement
  // (infinity). Any other error from float() propagates.
  auto not_numeric = [](const qo::PyError& e) {
    return e.kind == qo::PyErrorKind::Value || e.kind == qo::PyErrorKind::Type ||
           (e.kind == qo::PyErrorKind::Other && e.text == "TypeError");
  };
  PyResult x = rt_::float_of(a);
  if (x.is_error() && not_numeric(x.error())) return INF();
  if (!x.ok()) return std::move(x).failure();
  PyResult y = rt_::float_of(b);
  if (y.is_error() && not_numeric(y.error())) return INF();
  if (!y.ok()) return std::move(y).failure();

  // Equal values, including two equal infinities and two zeros, short-circuit to 0.0. So the scale
  // below is never zero.
  if (rt_::equal(x.value(), y.value())) return rt_::f(0.0);
  PY_TRY(PyValue diff, rt_::sub(x.value(), y.value()));
  PY_TRY(PyValue d, rt_::abs(diff));
  if (is_nan_float(d)) return INF();
  PY_TRY(PyValue ax, rt_::abs(x.value()));
  PY_TRY(PyValue ay, rt_::abs(y.value()));
  // The scale is the larger magnitude: 100 against 99 gives 1 / 100 = 0.01.
  PY_TRY(PyValue scale, rt_::min_max(ax, ay, true));
  PY_TRY(PyValue q, rt_::div(d, scale));
  // An infinity against a finite value, or infinities of opposite sign.
  if (is_nan_float(q)) return INF();
  return q;
}

// Gives fixed-point text with no exponent, built from the shortest digits, where the exponent is
// the power of ten of the first digit. For example, digits 15 with exponent -3 give 0.0015,
// exponent 0 gives 1.5, and exponent 2 gives 150.
std::string residual_text(double residual) {
  if (std::isnan(residual)) return "NaN";
  if (std::isinf(residual)) return residual > 0 ? "inf" : "-inf";
  if (residual == 0.0) return std::signbit(residual) ? "-0" : "0";
  const qo::ShortestDigits sd = qo::shortest_digits(residual);
  std::string out = residual < 0 ? "-" : "";
  const int e = sd.exponent;
  const std::string& digits = sd.digits;
  if (e < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-e - 1), '0');
    out += digits;
  } else if (static_cast<std::size_t>(e) + 1 >= digits.size()) {
    out += digits;
    out.append(static_cast<std::size_t>(e) + 1 - digits.size(), '0');
  } else {
    out += digits.substr(0, static_cast<std::size_t>(e) + 1);
    out += '.';
    out += digits.substr(static_cast<std::size_t>(e) + 1);
  }
  return out;
}

}  // namespace hp
