// Runtime values: constructors, release, truth value, errors.
#include "qo/runtime/py.h"
#include "qo/runtime/pysym.h"

#include <cstring>

#include <cstdio>
#include <new>

namespace qo {

// Writes the message to stderr and aborts the process; it never returns.
void py_fatal(const char* what) {
  std::fprintf(stderr, "fatal: %s\n", what);
  std::abort();
}

// Indexed by PyKind's underlying value, so the table has to follow the enum's numbering; two
// entries both read "int", and any index past the end is named "object".
const char* py_type_name(PyKind kind) {
  static const char* const names[] = {"NoneType", "bool",     "int",        "int",      "float", "complex",
                                      "Fraction", "str",      "list",       "tuple",    "dict",  "set",
                                      "function", "re.Pattern", "re.Match", "Expr",     "Poly",  "mpf"};
  auto i = static_cast<std::size_t>(kind);
  return i < sizeof names / sizeof names[0] ? names[i] : "object";
}

const char* py_error_kind_name(PyErrorKind kind) {
  switch (kind) {
    case PyErrorKind::Value: return "Value";
    case PyErrorKind::ZeroDivision: return "ZeroDivision";
    case PyErrorKind::Overflow: return "Overflow";
    case PyErrorKind::Type: return "Type";
    case PyErrorKind::Key: return "Key";
    case PyErrorKind::Index: return "Index";
    case PyErrorKind::Unsupported: return "Unsupported";
    case PyErrorKind::Other: return "Other";
  }
  // Reached only for a value outside the named enumerators.
  return "Other";
}

namespace {

// ZeroDivision, Overflow and Index errors print as their bare kind name; every other kind also
// shows its text.
bool error_has_text(PyErrorKind k) {
  return k != PyErrorKind::ZeroDivision && k != PyErrorKind::Overflow && k != PyErrorKind::Index;
}

}  // namespace

std::string debug_literal(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[12];
          std::snprintf(buf, sizeof buf, "\\u{%x}", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

// For example, a Value error with text ab gives Value("ab"), and a ZeroDivision error gives just
// ZeroDivision.
std::string PyError::debug_text() const {
  std::string out = py_error_kind_name(kind);
  if (error_has_text(kind)) {
    out += "(";
    out += debug_literal(text);
    out += ")";
  }
  return out;
}

// Same as debug_text, but the literal sits on its own four-space-indented line followed by a
// trailing comma: Value(, newline, four spaces, "ab",, newline, ).
std::string PyError::debug_text_pretty() const {
  std::string out = py_error_kind_name(kind);
  if (error_has_text(kind)) {
    out += "(\n    ";
    out += debug_literal(text);
    out += ",\n)";
  }
  return out;
}

// ---------------------------------------------------------------------------
// Constructors

PyValue py_new_str(std::string_view text) {
  // One allocation holds the header, then the text bytes, then a terminating NUL; the header is
  // constructed in place by placement new.
  void* mem = ::operator new(sizeof(PyStrObj) + text.size() + 1);
  auto* obj = ::new (mem) PyStrObj();
  obj->len = text.size();
  if (!text.empty()) std::memcpy(obj->data(), text.data(), text.size());
  obj->data()[text.size()] = '\0';
  return PyValue::adopt(PyKind::Str, obj, text.size());
}

// The list takes the vector as it is, without copying its elements.
PyValue py_new_list(std::vector<PyValue> items) {
  return PyValue::adopt(PyKind::List, new PyListObj(std::move(items)));
}

PyValue py_new_float_list(std::span<const double> xs) {
  std::vector<PyValue> items;
  items.reserve(xs.size());
  for (double x : xs) items.push_back(PyValue::from_float(x));
  return py_new_list(std::move(items));
}

PyValue py_new_tuple(std::vector<PyValue> items) {
  return PyValue::adopt(PyKind::Tuple, new PyTupleObj(std::move(items)));
}

PyValue py_new_dict(std::vector<PyPair> pairs) {
  return PyValue::adopt(PyKind::Dict, new PyDictObj(std::move(pairs)));
}

// Each key becomes a new str value; initializer_list elements are const, so each value is copied
// into the pair.
PyValue py_dict_of(std::initializer_list<std::pair<std::string_view, PyValue>> pairs) {
  std::vector<PyPair> items;
  items.reserve(pairs.size());
  for (const auto& [k, v] : pairs) items.emplace_back(py_new_str(k), v);
  return py_new_dict(std::move(items));
}

// Stores the items as given, in the same object type as a list, without removing duplicates;
// set_from_values is the deduplicating entry point.
PyValue py_new_set_unchecked(std::vector<PyValue> items) {
  return PyValue::adopt(PyKind::Set, new PyListObj(std::move(items)));
}

PyValue py_new_function(PyFunctionObj* adopt) { return PyValue::adopt(PyKind::Function, adopt); }

PyValue py_new_fraction(mpq_class q) { return PyValue::adopt(PyKind::Fraction, new PyFractionObj(std::move(q))); }

PyValue py_new_mpf(PyMpfObj* adopt) { return PyValue::adopt(PyKind::Mpf, adopt); }

// ---------------------------------------------------------------------------
// Container access

std::size_t py_len_raw(const PyValue& v) {
  // Lists, sets and dicts are read under a ReadAccess guard on their borrow state, while tuples
  // are read without one. Any other kind reports 0 rather than an error.
  switch (v.kind()) {
    case PyKind::List:
    case PyKind::Set: {
      auto& o = list_obj(v);
      ReadAccess r(o.borrow);
      return o.items.size();
    }
    case PyKind::Tuple: return tuple_obj(v).items.size();
    case PyKind::Dict: {
      auto& o = dict_obj(v);
      ReadAccess r(o.borrow);
      return o.items.size();
    }
    default: return 0;
  }
}

// Returns a snapshot copy, so callers can iterate while the source changes; dicts and
// non-containers give an empty vector.
std::vector<PyValue> py_items_copy(const PyValue& v) {
  switch (v.kind()) {
    case PyKind::List:
    case PyKind::Set: {
      auto& o = list_obj(v);
      ReadAccess r(o.borrow);
      return o.items;
    }
    case PyKind::Tuple: return tuple_obj(v).items;
    default: return {};
  }
}

// Requires a list value; the push happens while a WriteAccess guard is held on its borrow state.
void py_list_append(const PyValue& list, PyValue item) {
  auto& o = list_obj(list);
  WriteAccess w(o.borrow);
  o.items.push_back(std::move(item));
}

// ---------------------------------------------------------------------------
// Truth value and machine integer

bool py_truthy(const PyValue& v) {
  // A BigInt counts as true without its value being inspected. Containers test their length, and
  // symbolic values defer to sym_value_truthy.
  switch (v.kind()) {
    case PyKind::None: return false;
    case PyKind::Bool: return v.as_bool();
    case PyKind::Int: return v.as_int() != 0;
    case PyKind::BigInt: return true;
    case PyKind::Float: return v.as_float() != 0.0;
    case PyKind::Complex: return v.real() != 0.0 || v.imag() != 0.0;
    case PyKind::Fraction: return sgn(v.as_fraction()) != 0;
    case PyKind::Str: return !v.as_str().empty();
    case PyKind::List:
    case PyKind::Tuple:
    case PyKind::Dict:
    case PyKind::Set: return py_len_raw(v) != 0;
    case PyKind::Function:
    case PyKind::Pattern:
    case PyKind::Match: return true;
    case PyKind::Expr:
    case PyKind::Poly: return sym_value_truthy(v);
    case PyKind::Mpf: {
      auto& m = v.payload<PyMpfObj>();
      // NaN and infinities are true; only a finite Mpf with a zero mantissa is false.
      return m.cls != PyMpfObj::Class::Finite || sgn(m.man) != 0;
    }
  }
  // Reached only for a kind value outside the listed enumerators.
  return true;
}

PyRes<std::int64_t> py_to_i64(const PyValue& v) {
  // True and False give 1 and 0. A BigInt is reported as unsupported instead of truncated, and any
  // other kind is a type error.
  switch (v.kind()) {
    case PyKind::Bool: return std::int64_t(v.as_bool());
    case PyKind::Int: return v.as_int();
    case PyKind::BigInt: return unsupported_error("an integer beyond 64 bits");
    default: return type_error("an integer is required");
  }
}

}  // namespace qo
