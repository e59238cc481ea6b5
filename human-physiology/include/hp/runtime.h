// The runtime operations that the model's procedures and its check call, in
// one place, under short names (rt::sub, rt::lt, rt::getitem...). Each is the
// value runtime's own operation with its semantics, errors and work steps.
//
// The names are qualified (hp::rt::lt) so that they never compete with the
// runtime's functions through argument-dependent lookup.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "qo/runtime/json.h"
#include "qo/runtime/py.h"
#include "qo/runtime/pybridge.h"
#include "qo/runtime/pybuiltins.h"
#include "qo/runtime/pyfmt.h"
#include "qo/runtime/pymathfn.h"
#include "qo/runtime/pymethods.h"
#include "qo/runtime/typed_input.h"

namespace hp::rt {

using qo::PyError;
using qo::PyErrorKind;
using qo::PyRes;
using qo::PyResult;
using qo::PyStatus;
using qo::PyValue;

// ---- The runtime's own -------------------------------------------------------

inline PyResult add(const PyValue& a, const PyValue& b) { return qo::py_add(a, b); }
inline PyResult sub(const PyValue& a, const PyValue& b) { return qo::py_sub(a, b); }
inline PyResult mul(const PyValue& a, const PyValue& b) { return qo::py_mul(a, b); }
inline PyResult div(const PyValue& a, const PyValue& b) { return qo::py_truediv(a, b); }
inline PyResult pow(const PyValue& a, const PyValue& b) { return qo::py_pow(a, b); }
inline PyResult neg(const PyValue& a) { return qo::py_neg(a); }
inline bool equal(const PyValue& a, const PyValue& b) { return qo::py_equal(a, b); }
inline bool truthy(const PyValue& v) { return qo::py_truthy(v); }
inline PyRes<double> to_float(const PyValue& v) { return qo::py_to_float(v); }
inline std::string str(const PyValue& v) { return qo::py_str(v); }
inline PyRes<std::string> format(const PyValue& v, std::string_view spec) { return qo::py_format(v, spec); }
inline PyValue f(double x) { return qo::py_float(x); }
inline PyValue i(std::int64_t x) { return qo::py_int(x); }
inline PyValue s(std::string_view text) { return qo::py_new_str(text); }

inline PyRes<bool> lt(const PyValue& a, const PyValue& b) { return qo::py_lt(a, b); }
inline PyRes<bool> le(const PyValue& a, const PyValue& b) { return qo::py_le(a, b); }
// max(a, b) / min(a, b) by lt: a tie or an unordered pair keeps a.
inline PyResult min_max(const PyValue& a, const PyValue& b, bool take_max) { return qo::py_min_max(a, b, take_max); }
inline PyResult getitem(const PyValue& container, const PyValue& index) { return qo::py_getitem(container, index); }
inline PyStatus setitem(const PyValue& container, const PyValue& index, PyValue item) {
  return qo::py_setitem(container, index, std::move(item));
}
inline PyRes<bool> contains(const PyValue& container, const PyValue& item) { return qo::py_contains(container, item); }
inline PyResult len(const PyValue& v) { return qo::py_len(v); }
inline PyResult abs(const PyValue& v) { return qo::py_abs(v); }
// float(value): a Str read as float() reads text.
inline PyResult float_of(const PyValue& v) { return qo::py_float(v); }
inline PyResult math_call(std::string_view name, const PyValue& x) { return qo::py_math_call(name, x); }
inline PyResult call_method(const PyValue& receiver, std::string_view name, std::span<const PyValue> args) {
  return qo::py_call_method(receiver, name, args);
}
// The runtime value of an engine input, by its declared type.
inline PyValue from_input(const qo::TypedInput& input) { return qo::py_from_input(input); }
// The JSON value of a runtime value (non-finite floats become null).
inline PyRes<qo::Json> to_json(const PyValue& v) { return qo::py_to_json(v); }

// ---- Helpers for text keys -------------------------------------------------------

// d[name]: the value, or the Key error naming the key.
inline PyResult getitem(const PyValue& dict, std::string_view name) {
  if (dict.is_dict())
    if (auto v = qo::py_dict_lookup_str(dict, name)) return std::move(*v);
  return qo::py_getitem(dict, s(name));
}

// d.get(name, default).
inline PyValue dict_get(const PyValue& dict, std::string_view name, PyValue fallback = PyValue()) {
  if (dict.is_dict())
    if (auto v = qo::py_dict_lookup_str(dict, name)) return std::move(*v);
  return fallback;
}

}  // namespace hp::rt
