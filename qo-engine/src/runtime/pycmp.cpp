// Equality, ordering, numeric conversions and iteration of runtime values.
#include "qo/runtime/num.h"
#include "qo/runtime/pybridge.h"
#include "qo/runtime/py.h"
#include "qo/runtime/pympf.h"
#include "qo/runtime/pysym.h"

#include <mpfr.h>

#include <cmath>

namespace qo {

namespace {

// Nesting depth of container comparisons on this thread: a container that
// contains itself would otherwise recurse without end. The limit is the one
// that the bridge's nesting check applies before a comparison.
thread_local std::size_t compare_depth = 0;

// The counter rises on every construction, even over the limit, and falls in the destructor, so it
// stays balanced on every return path; ok is false when the depth had already reached
// kMaxCompareDepth.
struct DepthGuard {
  bool ok;
  DepthGuard() : ok(compare_depth < kMaxCompareDepth) { ++compare_depth; }
  ~DepthGuard() { --compare_depth; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
};

PyOrdering order_of(int c) { return c < 0 ? PyOrdering::Less : c > 0 ? PyOrdering::Greater : PyOrdering::Equal; }

template <class T>
PyOrdering order3(const T& a, const T& b) {
  return a < b ? PyOrdering::Less : b < a ? PyOrdering::Greater : PyOrdering::Equal;
}

bool is_big_or_fraction(const PyValue& v) { return v.is_bigint() || v.is_fraction(); }

bool is_plain_number(const PyValue& v) { return v.is_bool() || v.is_int() || v.is_float(); }

// Equal when the names and coefficients match and the irrational parts are both absent, the same
// object, or of the same length and sym_equal item by item.
bool poly_equal(const Poly& a, const Poly& b) {
  if (a.name.as_str() != b.name.as_str()) return false;
  if (a.coeffs != b.coeffs) return false;
  if (!a.irrational && !b.irrational) return true;
  if (!a.irrational || !b.irrational) return false;
  if (a.irrational == b.irrational) return true;
  const auto& x = a.irrational->items;
  const auto& y = b.irrational->items;
  if (x.size() != y.size()) return false;
  for (std::size_t i = 0; i < x.size(); ++i)
    if (!sym_equal(x[i], y[i])) return false;
  return true;
}

// Lengths are compared before the guard, so a length mismatch takes no depth; past the depth limit
// the sequences count as unequal.
bool seq_equal(const std::vector<PyValue>& a, const std::vector<PyValue>& b) {
  if (a.size() != b.size()) return false;
  DepthGuard depth;
  if (!depth.ok) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!py_equal(a[i], b[i])) return false;
  return true;
}

}  // namespace

// nullopt when either side does not convert to an mpf or is NaN; callers read nullopt as neither
// Equal nor Less.
std::optional<PyOrdering> mpf_compare(const PyValue& a, const PyValue& b) {
  auto x = mpf_from_value(a);
  if (!x) return std::nullopt;
  auto y = mpf_from_value(b);
  if (!y) return std::nullopt;
  if (mpfr_nan_p(x->get()) || mpfr_nan_p(y->get())) return std::nullopt;
  return order_of(mpfr_cmp(x->get(), y->get()));
}

std::optional<std::pair<std::int64_t, std::int64_t>> int_pair(const PyValue& a, const PyValue& b) {
  if (a.is_small_int() && b.is_small_int()) return std::pair{a.as_small_int(), b.as_small_int()};
  return std::nullopt;
}

// Float and every other kind are not applicable here; exact_compare handles Float itself.
PyRes<mpq_class> py_to_ratio(const PyValue& v) {
  switch (v.kind()) {
    case PyKind::Bool:
    case PyKind::Int: return mpq_class(mpz_from_i64(v.as_small_int()));
    case PyKind::BigInt: return mpq_class(v.as_bigint());
    case PyKind::Fraction: return v.as_fraction();
    default: return not_applicable;
  }
}

PyRes<std::optional<PyOrdering>> exact_compare(const PyValue& a, const PyValue& b) {
  // Infinities are settled before any conversion to a ratio: an infinite b orders a by its sign
  // alone, e.g. a finite a against +inf is Less.
  if (b.is_float() && std::isinf(b.as_float()))
    return std::optional<PyOrdering>(b.as_float() > 0 ? PyOrdering::Less : PyOrdering::Greater);
  if (a.is_float() && std::isinf(a.as_float()))
    return std::optional<PyOrdering>(a.as_float() > 0 ? PyOrdering::Greater : PyOrdering::Less);
  // A NaN side gives an empty ratio and sets the flag, so the result is nullopt and not an order.
  auto side = [](const PyValue& v, bool& nan) -> PyRes<mpq_class> {
    if (v.is_float()) {
      if (std::isnan(v.as_float())) {
        nan = true;
        return mpq_class();
      }
      return float_to_ratio(v.as_float());
    }
    auto r = py_to_ratio(v);
    if (r.is_na()) return type_error("unsupported operand for <");
    return r;
  };
  bool nan = false;
  PY_TRY(mpq_class x, side(a, nan));
  PY_TRY(mpq_class y, side(b, nan));
  if (nan) return std::optional<PyOrdering>();
  // The comparison is exact: the double 0.1 is slightly above 1/10, so Float 0.1 against Fraction
  // 1/10 is Greater.
  return std::optional<PyOrdering>(order_of(cmp(x, y)));
}

PyRes<double> py_to_float(const PyValue& v) {
  switch (v.kind()) {
    case PyKind::Bool: return v.as_bool() ? 1.0 : 0.0;
    case PyKind::Int: return static_cast<double>(v.as_int());
    case PyKind::BigInt: {
      // A BigInt outside the double range is an OverflowError.
      auto d = bigint_to_f64(v.as_bigint());
      if (!d) return overflow_error();
      return *d;
    }
    case PyKind::Float: return v.as_float();
    case PyKind::Fraction: return ratio_to_f64(v.as_fraction());
    case PyKind::Mpf: return mpf_to_f64(v.payload<PyMpfObj>());
    case PyKind::Expr: {
      // An expression converts only if it evaluates with no symbol lookup.
      auto d = sym_evalf(expr_of(v), SymLookup());
      if (!d) return type_error("Cannot convert expression to float");
      return *d;
    }
    default: return type_error("a number is required");
  }
}

// Real kinds get an imaginary part of 0.0; a kind that does not convert, or whose conversion
// fails, gives nullopt.
std::optional<ComplexPair> py_to_complex(const PyValue& v) {
  switch (v.kind()) {
    case PyKind::Complex: return ComplexPair{v.real(), v.imag()};
    case PyKind::Bool:
    case PyKind::Int:
    case PyKind::BigInt:
    case PyKind::Float:
    case PyKind::Fraction:
    case PyKind::Mpf:
    case PyKind::Expr: {
      auto d = py_to_float(v);
      if (!d.ok()) return std::nullopt;
      return ComplexPair{d.value(), 0.0};
    }
    default: return std::nullopt;
  }
}

bool py_equal(const PyValue& a, const PyValue& b) {
  // 1. None.
  if (a.is_none()) return b.is_none();
  PyKind ka = a.kind(), kb = b.kind();
  // Fast path: two 64-bit integers or floats.
  if (ka == PyKind::Int && kb == PyKind::Int) return a.as_int() == b.as_int();
  if (ka == PyKind::Float && kb == PyKind::Float) return a.as_float() == b.as_float();
  // 2. Texts.
  if (ka == PyKind::Str && kb == PyKind::Str) return a.obj() == b.obj() || a.as_str() == b.as_str();
  // 3. Lists, tuples.
  if (ka == PyKind::List && kb == PyKind::List) {
    auto& x = list_obj(a);
    auto& y = list_obj(b);
    ReadAccess rx(x.borrow);
    ReadAccess ry(y.borrow);
    return seq_equal(x.items, y.items);
  }
  if (ka == PyKind::Tuple && kb == PyKind::Tuple) return seq_equal(tuple_obj(a).items, tuple_obj(b).items);
  // 4. Sets.
  if (ka == PyKind::Set && kb == PyKind::Set) {
    // Equal sizes and a being a subset of b decide it; the guard keeps a self-containing set from
    // recursing without end.
    if (py_len_raw(a) != py_len_raw(b)) return false;
    DepthGuard depth;
    if (!depth.ok) return false;
    return set_is_subset(a, b);
  }
  // 5. Polynomials.
  if (ka == PyKind::Poly && kb == PyKind::Poly) return poly_equal(poly_of(a), poly_of(b));
  // 6. mpf.
  if (ka == PyKind::Mpf || kb == PyKind::Mpf) return mpf_compare(a, b) == PyOrdering::Equal;
  // 7. One Poly.
  if (ka == PyKind::Poly || kb == PyKind::Poly) return false;
  // 8. Expressions.
  if (ka == PyKind::Expr || kb == PyKind::Expr) {
    // Both sides are turned into symbolic expressions; if either cannot be, they are unequal.
    auto x = py_to_sym(a);
    if (!x.ok()) return false;
    auto y = py_to_sym(b);
    if (!y.ok()) return false;
    return sym_equal(x.value(), y.value());
  }
  // 9. Dicts.
  if (ka == PyKind::Dict && kb == PyKind::Dict) {
    auto& x = dict_obj(a);
    auto& y = dict_obj(b);
    ReadAccess rx(x.borrow);
    ReadAccess ry(y.borrow);
    // Pairs are matched regardless of order, so {1: 2, 3: 4} equals {3: 4, 1: 2}.
    if (x.items.size() != y.items.size()) return false;
    DepthGuard depth;
    if (!depth.ok) return false;
    for (const auto& [k, v] : x.items) {
      bool found = false;
      for (const auto& [k2, v2] : y.items)
        if (py_equal(k, k2) && py_equal(v, v2)) {
          found = true;
          break;
        }
      if (!found) return false;
    }
    return true;
  }
  // 10. Complex.
  if (ka == PyKind::Complex || kb == PyKind::Complex) {
    auto x = py_to_complex(a);
    auto y = py_to_complex(b);
    // When either side is not numeric, e.g. a Str, the test falls through to the later rules,
    // which end in false.
    if (x && y) return x->re == y->re && x->im == y->im;
  }
  // 11. Exact comparison.
  if (is_big_or_fraction(a) || is_big_or_fraction(b)) {
    // Exact, so Int 1 equals Fraction 1/1 but Float 0.1 does not equal Fraction 1/10; an error or
    // NaN counts as unequal.
    auto r = exact_compare(a, b);
    return r.ok() && r.value() == PyOrdering::Equal;
  }
  // 12. Bool, Int, Float.
  if (is_plain_number(a) && is_plain_number(b)) {
    if (auto p = int_pair(a, b)) return p->first == p->second;
    // Mixed Bool, Int and Float compare as doubles, so True equals 1.0.
    return py_to_float(a).value() == py_to_float(b).value();
  }
  return false;
}

PyRes<PyOrdering> py_compare(const PyValue& a, const PyValue& b) {
  // 1. Integers.
  if (auto p = int_pair(a, b)) return order3(p->first, p->second);
  // 2. mpf.
  if (a.is(PyKind::Mpf) || b.is(PyKind::Mpf)) {
    auto o = mpf_compare(a, b);
    // A NaN or a value that is not a number cannot be ordered, so this is an error rather than a
    // result.
    if (!o) return unsupported_error("nan or not a number");
    return *o;
  }
  // 3. Neither side symbolic.
  if (!a.is(PyKind::Expr) && !b.is(PyKind::Expr)) {
    if (is_big_or_fraction(a) || is_big_or_fraction(b)) {
      PY_TRY(auto o, exact_compare(a, b));
      if (!o) return unsupported_error("nan");
      return *o;
    }
    if (!is_plain_number(a) || !is_plain_number(b)) {
      if (a.is_str() && b.is_str()) {
        int c = a.as_str().compare(b.as_str());  // char_traits<char> compares as unsigned bytes
        return order_of(c);
      }
      if ((a.is_list() && b.is_list()) || (a.is_tuple() && b.is_tuple())) {
        // Lexicographic: the first unequal pair decides through a recursive py_compare, else the
        // shorter sequence is less, e.g. [1, 2] < [1, 2, 0].
        DepthGuard depth;
        if (!depth.ok) return comparison_depth_error();
        // Both sides are copied, so no read access is held during the recursive comparisons.
        PY_TRY(auto x, py_iter_list(a));
        PY_TRY(auto y, py_iter_list(b));
        std::size_t n = std::min(x.size(), y.size());
        for (std::size_t i = 0; i < n; ++i)
          if (!py_equal(x[i], y[i])) return py_compare(x[i], y[i]);
        return order3(x.size(), y.size());
      }
      // Any other mix of kinds cannot be ordered.
      return type_error("'<' not supported");
    }
  }
  // 4. Floats (or an expression on a side).
  PY_TRY(double x, py_to_float(a));
  PY_TRY(double y, py_to_float(b));
  if (std::isnan(x) || std::isnan(y)) return unsupported_error("nan");
  return order3(x, y);
}

std::size_t str_next_char(std::string_view s, std::size_t pos) {
  auto c = static_cast<unsigned char>(s[pos]);
  // The byte length of the UTF-8 character at pos, e.g. 2 for "é"; a bad lead byte, a truncated
  // sequence or a bad continuation byte gives 1, so each stray byte becomes a character of its
  // own.
  std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 1;
  if (pos + n > s.size()) return 1;
  for (std::size_t i = 1; i < n; ++i)
    if ((static_cast<unsigned char>(s[pos + i]) & 0xc0) != 0x80) return 1;
  return n;
}

std::size_t str_char_count(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); i += str_next_char(s, i)) ++n;
  return n;
}

PyRes<std::vector<PyValue>> py_iter_list(const PyValue& v) {
  switch (v.kind()) {
    // Splits text into one-character strings with str_next_char, so stray bytes become separate
    // items.
    case PyKind::Str: {
      std::string_view s = v.as_str();
      std::vector<PyValue> out;
      for (std::size_t i = 0; i < s.size();) {
        std::size_t n = str_next_char(s, i);
        out.push_back(py_new_str(s.substr(i, n)));
        i += n;
      }
      return out;
    }
    case PyKind::List:
    case PyKind::Set:
    case PyKind::Tuple: return py_items_copy(v);
    case PyKind::Dict: {
      auto& d = dict_obj(v);
      ReadAccess r(d.borrow);
      std::vector<PyValue> out;
      out.reserve(d.items.size());
      // A dict yields its keys in insertion order.
      for (const auto& p : d.items) out.push_back(p.first);
      return out;
    }
    default: return type_error("object is not iterable");
  }
}

std::optional<PyValue> py_dict_lookup(const PyValue& dict, const PyValue& key) {
  auto& d = dict_obj(dict);
  ReadAccess r(d.borrow);
  // A linear search using py_equal under the dict's read access.
  for (const auto& [k, v] : d.items)
    if (py_equal(k, key)) return v;
  return std::nullopt;
}

std::optional<PyValue> py_dict_lookup_str(const PyValue& dict, std::string_view key) {
  auto& d = dict_obj(dict);
  ReadAccess r(d.borrow);
  // Matches Str keys only, by bytes; keys of other kinds never match.
  for (const auto& [k, v] : d.items)
    if (k.is_str() && k.as_str() == key) return v;
  return std::nullopt;
}

void py_dict_put(const PyValue& dict, PyValue key, PyValue value) {
  auto& d = dict_obj(dict);
  // Find the slot under a read access, so that a key holding this very dict
  // can still be compared; then write.
  std::size_t slot = SIZE_MAX;
  {
    ReadAccess r(d.borrow);
    for (std::size_t i = 0; i < d.items.size(); ++i)
      if (py_equal(d.items[i].first, key)) {
        slot = i;
        break;
      }
  }
  WriteAccess w(d.borrow);
  // An existing key keeps its original key object and position; a new key is appended, so items
  // stay in insertion order.
  if (slot != SIZE_MAX)
    d.items[slot].second = std::move(value);
  else
    d.items.emplace_back(std::move(key), std::move(value));
}

}  // namespace qo
