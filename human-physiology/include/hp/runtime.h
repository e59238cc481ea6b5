// The runtime operations that the model's procedures and its check call, in
// one place.
//
// Most are the value runtime's own (qo/py.h) and are simply re-exported. The
// rest are marked LOCAL STAND-IN: the runtime does not offer them yet, so this
// file implements them with the runtime's semantics for the kinds the model
// uses. When the runtime gains one, its body here becomes a call of the
// runtime's function and no procedure changes.
//
// The names are qualified (hp::rt::lt) so that they never compete with the
// runtime's functions of the same meaning through argument-dependent lookup.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "qo/json.h"
#include "qo/py.h"
#include "qo/pyfmt.h"
#include "qo/typed_input.h"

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

// ---- LOCAL STAND-INS (until the runtime provides them) -------------------------

// a < b and a <= b, one work step first; false when a NaN takes part.
PyRes<bool> lt(const PyValue& a, const PyValue& b);
PyRes<bool> le(const PyValue& a, const PyValue& b);
// max(a, b) / min(a, b) by lt: a tie or an unordered pair keeps a.
PyResult min_max(const PyValue& a, const PyValue& b, bool take_max);

// container[index]: Dict by key (Key error with the key's repr), List, Tuple
// and Str by integer index.
PyResult getitem(const PyValue& container, const PyValue& index);
// d[name] for a text key.
PyResult getitem(const PyValue& dict, std::string_view name);
// container[index] = item.
PyStatus setitem(const PyValue& container, const PyValue& index, PyValue item);
// item in container.
PyRes<bool> contains(const PyValue& container, const PyValue& item);
// len(value), as an Int.
PyResult len(const PyValue& v);
// abs(value).
PyResult abs(const PyValue& v);
// float(value): a Str read as float() reads text.
PyResult float_of(const PyValue& v);
// math.<name>(x).
PyResult math_call(std::string_view name, const PyValue& x);
// Methods by name: Dict "items" and "get".
PyResult call_method(const PyValue& receiver, std::string_view name, std::span<const PyValue> args);

// The runtime value of an engine input, by its declared type.
PyValue from_input(const qo::TypedInput& input);
// The JSON value of a runtime value (non-finite floats become null).
qo::Json to_json(const PyValue& v);

// d.get(name, default) for a text key.
PyValue dict_get(const PyValue& dict, std::string_view name, PyValue fallback = PyValue());

}  // namespace hp::rt
