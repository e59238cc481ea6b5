// LOCAL STAND-INS of runtime operations that the value runtime does not offer
// yet (see hp/runtime.h). Each follows the runtime's semantics for the value
// kinds that this model's procedures and check meet.
#include "hp/runtime.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "qo/pyfmt.h"
#include "qo/pymath.h"

namespace hp::rt {

namespace {

// bool counts as a plain number, so True and False take part in float comparisons as 1 and 0.
bool is_plain_number(const PyValue& v) { return v.is_bool() || v.is_int() || v.is_float(); }

PyRes<bool> ordered(const PyValue& a, const PyValue& b, bool strict) {
  // Each comparison spends one unit of the work budget and fails with the work-limit error once it
  // runs out.
  if (!qo::work_step()) return qo::work_limit_error();
  // Sets compare by inclusion: a <= b when every element of a is in b, and a < b when b also has
  // more elements; a set against a non-set is a TypeError.
  if (a.is_set() || b.is_set()) {
    if (!(a.is_set() && b.is_set())) return qo::type_error(strict ? "unsupported operand for <" : "unsupported operand for <=");
    std::size_t inside = 0;
    for (const PyValue& x : qo::py_items_copy(a)) {
      PY_TRY(bool in, contains(b, x));
      if (in) ++inside;
    }
    const std::size_t na = qo::py_len_raw(a), nb = qo::py_len_raw(b);
    return inside == na && (!strict || na < nb);
  }
  // When either side is a float and both are bool, int or float, the comparison runs on doubles,
  // where a NaN makes both < and <= false.
  if (is_plain_number(a) && is_plain_number(b) && (a.is_float() || b.is_float())) {
    const double x = qo::py_to_float(a).value(), y = qo::py_to_float(b).value();
    return strict ? x < y : x <= y;
  }
  // Every other pair goes to the runtime's three-way order, including int with int and big ints.
  auto o = qo::py_compare(a, b);
  if (!o.ok()) {
    // The runtime's three-way order reports an unordered pair (a NaN) as an
    // error; the operators answer false.
    if (o.is_error() && o.error().kind == PyErrorKind::Unsupported && o.error().text.starts_with("nan"))
      return false;
    return std::move(o).failure();
  }
  // <= is anything but Greater, so Equal counts for <= and not for <.
  return strict ? o.value() == qo::PyOrdering::Less : o.value() != qo::PyOrdering::Greater;
}

PyError domain_error() { return qo::value_error("math domain error"); }

// A kernel's result: NaN of a finite argument is a domain error, an infinity
// of a finite argument an overflow.
PyResult float_result(double x, double y) {
  // The check applies only to a finite argument, so an infinite or NaN argument returns its kernel
  // result without an error.
  if (std::isfinite(x)) {
    if (std::isnan(y)) return domain_error();
    if (std::isinf(y)) return qo::overflow_error();
  }
  return f(y);
}

PyRes<std::int64_t> sequence_index(const PyValue& index, std::size_t size) {
  // A big int index is reported as unsupported rather than as an index error.
  if (index.is_bigint()) return qo::unsupported_error("an integer beyond 64 bits");
  if (!index.is_small_int()) return qo::type_error("an integer is required");
  std::int64_t i = index.as_small_int();
  // Negative indexes count from the end: -1 with size 3 becomes 2; anything still outside
  // 0..size-1 is an IndexError.
  if (i < 0) i += static_cast<std::int64_t>(size);
  if (i < 0 || i >= static_cast<std::int64_t>(size)) return qo::index_error();
  return i;
}

}  // namespace

PyRes<bool> lt(const PyValue& a, const PyValue& b) { return ordered(a, b, true); }
PyRes<bool> le(const PyValue& a, const PyValue& b) { return ordered(a, b, false); }

PyResult min_max(const PyValue& a, const PyValue& b, bool take_max) {
  // min_max keeps a on a tie and takes b only when it compares strictly beyond a in the asked
  // direction; a NaN comparison is false, so a is kept.
  PY_TRY(bool replace, take_max ? lt(a, b) : lt(b, a));
  return replace ? b : a;
}

PyResult getitem(const PyValue& container, const PyValue& index) {
  switch (container.kind()) {
    case qo::PyKind::Dict: {
      // A missing dict key raises a KeyError carrying the key's repr.
      if (auto v = qo::py_dict_lookup(container, index)) return std::move(*v);
      return qo::key_error(qo::py_repr(index));
    }
    case qo::PyKind::List:
    case qo::PyKind::Tuple: {
      // Sequences are copied before indexing, and the item is read from the copy.
      std::vector<PyValue> items = qo::py_items_copy(container);
      PY_TRY(std::int64_t i, sequence_index(index, items.size()));
      return items[static_cast<std::size_t>(i)];
    }
    case qo::PyKind::Str: {
      // Strings index by the items their iteration yields, not by bytes.
      PY_TRY(std::vector<PyValue> chars, qo::py_iter_list(container));
      PY_TRY(std::int64_t i, sequence_index(index, chars.size()));
      return chars[static_cast<std::size_t>(i)];
    }
    default: return qo::type_error("object is not subscriptable");
  }
}

// A direct text-key lookup is tried first; a miss or a non-dict falls back to the general getitem,
// which gives the KeyError or TypeError.
PyResult getitem(const PyValue& dict, std::string_view name) {
  if (dict.is_dict())
    if (auto v = qo::py_dict_lookup_str(dict, name)) return std::move(*v);
  return getitem(dict, s(name));
}

PyStatus setitem(const PyValue& container, const PyValue& index, PyValue item) {
  if (container.is_dict()) {
    // A dict takes any key and adds or replaces its entry; a list only replaces an existing index.
    qo::py_dict_put(container, index, std::move(item));
    return qo::py_ok();
  }
  if (container.is_list()) {
    qo::PyListObj& list = qo::list_obj(container);
    // The write guard is taken before the index check, so it covers both the bounds test and the
    // store.
    qo::WriteAccess guard(list.borrow);
    PY_TRY(std::int64_t i, sequence_index(index, list.items.size()));
    list.items[static_cast<std::size_t>(i)] = std::move(item);
    return qo::py_ok();
  }
  return qo::type_error("object does not support item assignment");
}

PyRes<bool> contains(const PyValue& container, const PyValue& item) {
  if (container.is_str()) {
    if (!item.is_str()) return qo::type_error("a str is required");
    // For text, containment is a substring test, and the item must be text as well.
    return container.as_str().find(item.as_str()) != std::string_view::npos;
  }
  // A dict tests its keys; any other container is iterated and compared element by element with
  // equality.
  if (container.is_dict()) return qo::py_dict_lookup(container, item).has_value();
  PY_TRY(std::vector<PyValue> items, qo::py_iter_list(container));
  for (const PyValue& x : items)
    if (qo::py_equal(x, item)) return true;
  return false;
}

PyResult len(const PyValue& v) {
  switch (v.kind()) {
    case qo::PyKind::Str: {
      // A string's length is the number of items its iteration yields, matching how getitem
      // indexes it.
      PY_TRY(std::vector<PyValue> chars, qo::py_iter_list(v));
      return i(static_cast<std::int64_t>(chars.size()));
    }
    case qo::PyKind::List:
    case qo::PyKind::Tuple:
    case qo::PyKind::Dict:
    case qo::PyKind::Set: return i(static_cast<std::int64_t>(qo::py_len_raw(v)));
    default: return qo::type_error("object has no len()");
  }
}

PyResult abs(const PyValue& v) {
  switch (v.kind()) {
    case qo::PyKind::Bool:
    case qo::PyKind::Int: {
      const std::int64_t n = v.as_small_int();
      // The most negative 64-bit int has no 64-bit positive counterpart, so its absolute value is
      // returned as a big int.
      if (n == std::numeric_limits<std::int64_t>::min()) return qo::bigint_to_value(-mpz_class(static_cast<long>(n)));
      return i(n < 0 ? -n : n);
    }
    case qo::PyKind::Float: return f(std::fabs(v.as_float()));
    case qo::PyKind::BigInt: return qo::bigint_to_value(mpz_class(::abs(v.as_bigint())));
    case qo::PyKind::Fraction: return qo::py_new_fraction(mpq_class(::abs(v.as_fraction())));
    case qo::PyKind::Complex: {
      const double m = std::hypot(v.real(), v.imag());
      // A finite complex whose magnitude overflows is an OverflowError; an infinite part gives an
      // infinite result without error.
      if (std::isinf(m) && std::isfinite(v.real()) && std::isfinite(v.imag())) return qo::overflow_error();
      return f(m);
    }
    default: return qo::type_error("unsupported operand for abs");
  }
}

PyResult float_of(const PyValue& v) {
  if (v.is_float()) return v;
  if (v.is_str()) {
    // Text is parsed as a float literal, and text that does not parse is a ValueError quoting it.
    if (std::optional<double> x = qo::parse_float_text(v.as_str())) return f(*x);
    return qo::value_error("could not convert string to float: " + qo::str_repr(v.as_str()));
  }
  PY_TRY(double x, qo::py_to_float(v));
  return f(x);
}


PyResult math_call(std::string_view name, const PyValue& arg) {
  // The argument is converted to a double first, so a non-number fails before the name is even
  // looked at.
  PY_TRY(double x, qo::py_to_float(arg));
  const bool nan = std::isnan(x);
  if (name == "isfinite") return qo::py_bool(std::isfinite(x));
  if (name == "isnan") return qo::py_bool(nan);
  if (name == "isinf") return qo::py_bool(std::isinf(x));
  // For sqrt and the logs a NaN argument passes the domain test and yields NaN; only a real
  // out-of-range value is a domain error.
  if (name == "sqrt") return x >= 0.0 || nan ? PyResult(f(std::sqrt(x))) : PyResult(domain_error());
  if (name == "log") return x > 0.0 || nan ? PyResult(f(qo::math_log(x))) : PyResult(domain_error());
  if (name == "log10") return x > 0.0 || nan ? PyResult(f(qo::math_log10(x))) : PyResult(domain_error());
  if (name == "log2") return x > 0.0 || nan ? PyResult(f(qo::math_log2(x))) : PyResult(domain_error());
  if (name == "log1p") return x > -1.0 || nan ? PyResult(f(qo::math_log1p(x))) : PyResult(domain_error());
  if (name == "exp") return float_result(x, qo::math_exp(x));
  if (name == "expm1") return float_result(x, qo::math_expm1(x));
  if (name == "sinh") return float_result(x, qo::math_sinh(x));
  if (name == "cosh") return float_result(x, qo::math_cosh(x));
  if (name == "tanh") return f(qo::math_tanh(x));
  // An infinite angle is a domain error for sin, cos and tan, while NaN passes through.
  if (name == "sin" || name == "cos" || name == "tan") {
    if (std::isinf(x)) return domain_error();
    return f(name == "sin" ? std::sin(x) : name == "cos" ? std::cos(x) : std::tan(x));
  }
  if (name == "asin" || name == "acos") {
    // Written as a negated <= so that a NaN also counts as outside the domain.
    if (!(std::fabs(x) <= 1.0)) return domain_error();
    return f(name == "asin" ? std::asin(x) : std::acos(x));
  }
  if (name == "atan") return f(std::atan(x));
  if (name == "fabs") return f(std::fabs(x));
  if (name == "radians") return f(x * 0.017453292519943295);
  if (name == "degrees") return f(x * 57.29577951308232);
  // Any name not listed above is an unsupported error naming math.<name>.
  return qo::unsupported_error("math." + std::string(name));
}

PyResult call_method(const PyValue& receiver, std::string_view name, std::span<const PyValue> args) {
  // Only dict items and get are handled; items returns a list of (key, value) tuples built under a
  // read guard.
  if (receiver.is_dict() && name == "items") {
    std::vector<PyValue> items;
    {
      qo::PyDictObj& d = qo::dict_obj(receiver);
      qo::ReadAccess guard(d.borrow);
      items.reserve(d.items.size());
      for (const qo::PyPair& p : d.items) items.push_back(qo::py_new_tuple({p.first, p.second}));
    }
    return qo::py_new_list(std::move(items));
  }
  if (receiver.is_dict() && name == "get") {
    if (args.empty()) return qo::type_error("get() missing an argument");
    if (auto v = qo::py_dict_lookup(receiver, args[0])) return std::move(*v);
    // For a missing key, get returns its second argument when one is given, else None.
    return args.size() > 1 ? args[1] : PyValue();
  }
  return qo::unsupported_error(std::string(name));
}

PyValue dict_get(const PyValue& dict, std::string_view name, PyValue fallback) {
  if (dict.is_dict())
    if (auto v = qo::py_dict_lookup_str(dict, name)) return std::move(*v);
  return fallback;
}

PyValue from_input(const qo::TypedInput& input) {
  using K = qo::TypedInput::Kind;
  // Each typed input kind maps to one value kind; edges become (from, to) tuples with a third
  // weight item only when a weight is present.
  switch (input.kind()) {
    case K::Number: return f(*input.as_number());
    case K::Integer: return i(*input.as_integer());
    case K::Text: return s(*input.as_text());
    case K::Boolean: return qo::py_bool(*input.as_boolean());
    case K::Vector: return qo::py_new_float_list(*input.as_vector());
    case K::Matrix: {
      std::vector<PyValue> rows;
      for (const std::vector<double>& row : *input.as_matrix()) rows.push_back(qo::py_new_float_list(row));
      return qo::py_new_list(std::move(rows));
    }
    case K::Edges: {
      std::vector<PyValue> edges;
      for (const qo::Edge& e : *input.as_edges()) {
        std::vector<PyValue> parts{s(e.from), s(e.to)};
        if (e.weight) parts.push_back(f(*e.weight));
        edges.push_back(qo::py_new_tuple(std::move(parts)));
      }
      return qo::py_new_list(std::move(edges));
    }
  }
  // Reached only for a kind not handled above, giving None.
  return PyValue();
}

namespace {

qo::Json float_json(double x) {
  // NaN and infinities become JSON null.
  if (!std::isfinite(x)) return qo::Json();
  if (x == 0.0) x = 0.0;  // negative zero is written as zero
  return qo::Json::number(qo::float_repr(x));
}

}  // namespace

qo::Json to_json(const PyValue& v) {
  switch (v.kind()) {
    case qo::PyKind::Bool: return qo::Json(v.as_bool());
    case qo::PyKind::Int: return qo::Json::integer(v.as_int());
    case qo::PyKind::BigInt: {
      // A big int whose text is refused by the length limit becomes null instead of failing.
      auto text = qo::int_text_limited(v.as_bigint());
      return text.ok() ? qo::Json::number(text.value()) : qo::Json();
    }
    case qo::PyKind::Float: return float_json(v.as_float());
    case qo::PyKind::Complex: {
      qo::Json o = qo::Json::object();
      o.set("re", float_json(v.real()));
      o.set("im", float_json(v.imag()));
      return o;
    }
    case qo::PyKind::Fraction:
    case qo::PyKind::Mpf: {
      auto x = qo::py_to_float(v);
      return x.ok() ? float_json(x.value()) : qo::Json();
    }
    case qo::PyKind::Str: return qo::Json(v.as_str());
    case qo::PyKind::List:
    case qo::PyKind::Tuple:
    case qo::PyKind::Set: {
      qo::Json a = qo::Json::array();
      for (const PyValue& x : qo::py_items_copy(v)) a.push(to_json(x));
      return a;
    }
    case qo::PyKind::Dict: {
      std::vector<qo::PyPair> pairs;
      {
        qo::PyDictObj& d = qo::dict_obj(v);
        qo::ReadAccess guard(d.borrow);
        pairs = d.items;
      }
      qo::Json o = qo::Json::object();
      // Dict keys are written as their str() text, so non-text keys appear in their printed form.
      for (const qo::PyPair& p : pairs) o.set(qo::py_str(p.first), to_json(p.second));
      return o;
    }
    case qo::PyKind::Expr:
    // Expressions and polynomials are written as their printed text; every other kind becomes
    // null.
    case qo::PyKind::Poly: return qo::Json(qo::py_str(v));
    default: return qo::Json();
  }
}

}  // namespace hp::rt
