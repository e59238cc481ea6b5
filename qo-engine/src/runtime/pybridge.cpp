// Bridges to typed inputs and JSON; ordering, identity, item access,
// iteration, sum, membership and min/max of runtime values.
#include "qo/runtime/pybridge.h"

#include "qo/runtime/num.h"
#include "qo/runtime/pyre.h"
#include "qo/runtime/pysym.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

namespace qo {

namespace {

// Only these four kinds count as containers for the nesting walk, the comparability check and
// child access; a Str is a leaf here even though it can be indexed.
bool is_container(const PyValue& v) {
  switch (v.kind()) {
    case PyKind::List:
    case PyKind::Tuple:
    case PyKind::Dict:
    case PyKind::Set: return true;
    default: return false;
  }
}

// Children of a container: items, or keys and values of a Dict (2i, 2i + 1).
std::size_t child_count(const PyValue& c) { return (c.is_dict() ? 2 : 1) * py_len_raw(c); }

// The i-th child, or None when the container has shrunk meanwhile.
PyValue child_at(const PyValue& c, std::size_t i) {
  // Each call reads one child under the container's read access, except a Tuple, which is read
  // without one, so a walk sees the container as it is at that step rather than as a snapshot.
  switch (c.kind()) {
    case PyKind::List:
    case PyKind::Set: {
      auto& o = list_obj(c);
      ReadAccess r(o.borrow);
      return i < o.items.size() ? o.items[i] : PyValue();
    }
    case PyKind::Tuple: {
      auto& items = tuple_obj(c).items;
      return i < items.size() ? items[i] : PyValue();
    }
    case PyKind::Dict: {
      auto& o = dict_obj(c);
      ReadAccess r(o.borrow);
      // Dict children interleave keys and values, e.g. i = 5 gives pair 2 (5 / 2) and, since 5 % 2
      // is 1, its value.
      if (i / 2 >= o.items.size()) return PyValue();
      return i % 2 == 0 ? o.items[i / 2].first : o.items[i / 2].second;
    }
    default: return PyValue();
  }
}

// The result of nesting_of; callers proceed only on Ok and turn Cycle and TooDeep into errors.
enum class Nesting { Ok, Cycle, TooDeep };

// Walks the containers reachable from v without recursion: a container met
// again on its own path is a cycle; a chain of more than `limit` containers is
// too deep. Shared sub-containers are visited once.
Nesting nesting_of(const PyValue& v, std::size_t limit) {
  // A non-container has no depth, so it is Ok for any limit, even 0.
  if (!is_container(v)) return Nesting::Ok;
  // Common case: a flat container.
  {
    // A container with no container children has height 1, so it passes for any limit of at least
    // 1; e.g. [1, 2] with limit 0 is TooDeep.
    std::size_t n = child_count(v);
    bool nested = false;
    for (std::size_t i = 0; i < n && !nested; ++i) nested = is_container(child_at(v, i));
    if (!nested) return limit >= 1 ? Nesting::Ok : Nesting::TooDeep;
  }
  // SIZE_MAX works as a marker because a finished height is never above `limit`: a larger one
  // returns TooDeep before it is stored.
  constexpr std::size_t kOnPath = SIZE_MAX;
  std::unordered_map<const PyObj*, std::size_t> height;  // kOnPath while on the path
  struct Frame {
    PyValue c;
    std::size_t next = 0;
    std::size_t below = 0;  // greatest height among the child containers
  };
  // An explicit stack stands in for recursion; path.size() is the depth of the container on top,
  // counting the root as 1.
  std::vector<Frame> path;
  path.push_back({v});
  height[v.obj()] = kOnPath;
  while (!path.empty()) {
    Frame& f = path.back();
    // child_count is recomputed on each step, so the walk follows the container's current size.
    if (f.next < child_count(f.c)) {
      PyValue child = child_at(f.c, f.next++);
      if (!is_container(child)) continue;
      auto it = height.find(child.obj());
      if (it != height.end()) {
        // A container still on the path is its own ancestor, e.g. a list appended to itself finds
        // itself as child 0.
        if (it->second == kOnPath) return Nesting::Cycle;
        // A container already finished through another parent is not walked again; its stored
        // height still counts toward this frame.
        f.below = std::max(f.below, it->second);
        continue;
      }
      // Pushing would make the chain longer than `limit`; e.g. with limit 2 the root and one child
      // fit, and a grandchild container returns TooDeep.
      if (path.size() >= limit) return Nesting::TooDeep;
      height[child.obj()] = kOnPath;
      path.push_back({std::move(child)});
      continue;
    }
    // A container's height is one more than its tallest child container, so one with no container
    // children gets 1.
    std::size_t h = f.below + 1;
    // The push check sees only containers actually pushed; a chain that runs through the stored
    // height of a shared container is caught here, at the latest when the root's height is
    // computed.
    if (h > limit) return Nesting::TooDeep;
    height[f.c.obj()] = h;
    path.pop_back();
    // Passes the finished height up, so the parent's height covers this whole branch.
    if (!path.empty()) path.back().below = std::max(path.back().below, h);
  }
  return Nesting::Ok;
}

// py_equal and py_compare walk both operands in step, so they end when one
// side is a non-container or a well-founded, shallow container. `a` is
// walked first: callers put the operand that is usually smaller there.
PyStatus comparable(const PyValue& a, const PyValue& b) {
  if (!is_container(a) || !is_container(b)) return py_ok();
  // One well-founded, shallow side is enough: walking both sides in step stops when that side
  // bottoms out, even if the other one is cyclic.
  if (nesting_of(a, kMaxCompareDepth) == Nesting::Ok) return py_ok();
  if (nesting_of(b, kMaxCompareDepth) == Nesting::Ok) return py_ok();
  return comparison_depth_error();
}

// ---------------------------------------------------------------------------
// JSON

Json float_json(double x) {
  // NaN and both infinities become the default Json, the same result None gets.
  if (!std::isfinite(x)) return Json();
  // Zero, including -0.0 since it compares equal to 0.0, is written as "0.0", so the sign of a
  // negative zero is dropped.
  if (x == 0.0) return Json::number("0.0");
  return Json::number(float_repr(x));
}

// Converts one value tree per instance; path_ holds the containers currently being converted so
// that enter and leave can detect cycles and limit depth.
class JsonWriter {
 public:
  // Function, Pattern and Match values become the default Json, as does a BigInt whose text
  // int_text_limited cannot produce.
  PyRes<Json> convert(const PyValue& v) {
    switch (v.kind()) {
      case PyKind::None:
      case PyKind::Function:
      case PyKind::Pattern:
      case PyKind::Match: return Json();
      case PyKind::Bool: return Json(v.as_bool());
      case PyKind::Int: return Json::integer(v.as_int());
      case PyKind::BigInt: {
        auto text = int_text_limited(v.as_bigint());
        if (!text.ok()) return Json();
        return Json::number(std::move(text).value());
      }
      case PyKind::Float: return float_json(v.as_float());
      // A complex number becomes an object with "re" and "im", each through float_json, so a
      // non-finite part becomes the default Json.
      case PyKind::Complex: {
        JsonObject o;
        o.emplace_back("re", float_json(v.real()));
        o.emplace_back("im", float_json(v.imag()));
        return Json(std::move(o));
      }
      // Fraction and Mpf values are written through a double, so any precision beyond a double is
      // lost.
      case PyKind::Fraction: return float_json(ratio_to_f64(v.as_fraction()));
      case PyKind::Mpf: return float_json(mpf_to_f64(v.payload<PyMpfObj>()));
      case PyKind::Str: return Json(v.as_str());
      case PyKind::List:
      case PyKind::Set: {
        auto& o = list_obj(v);
        // enter runs before the read access is taken; leave runs after array_of whether it
        // succeeded or failed, since `out` is returned either way, so path_ stays balanced.
        PY_CHECK(enter(v));
        ReadAccess r(o.borrow);
        auto out = array_of(o.items);
        leave();
        return out;
      }
      case PyKind::Tuple: {
        PY_CHECK(enter(v));
        auto out = array_of(tuple_obj(v).items);
        leave();
        return out;
      }
      case PyKind::Dict: {
        PY_CHECK(enter(v));
        auto out = object_of(v);
        leave();
        return out;
      }
      // An expression is written as a number only when it evaluates with no lookup and has no free
      // symbols; an expression with a free symbol is written as its text.
      case PyKind::Expr: {
        const SymExpr& e = expr_of(v);
        if (auto x = sym_evalf(e, SymLookup())) {
          std::vector<std::string> names;
          sym_free_symbols(e, names);
          if (names.empty()) return float_json(*x);
        }
        return Json(sym_to_text(e));
      }
      case PyKind::Poly: return Json(sym_to_text(poly_to_sym(poly_of(v))));
    }
    return Json();
  }

 private:
  // A container is refused only while it is on the current path; one shared by two sibling
  // branches is converted twice, since leave has removed it after the first.
  PyStatus enter(const PyValue& c) {
    if (std::find(path_.begin(), path_.end(), c.obj()) != path_.end())
      return other_error("Circular reference detected");
    // Checked before the push, so at most kJsonMaxDepth containers are nested in the output.
    if (path_.size() >= kJsonMaxDepth)
      return other_error("maximum recursion depth exceeded while encoding a JSON object");
    path_.push_back(c.obj());
    return py_ok();
  }
  void leave() { path_.pop_back(); }

  PyRes<Json> array_of(const std::vector<PyValue>& items) {
    JsonArray out;
    out.reserve(items.size());
    for (const auto& item : items) {
      PY_TRY(Json j, convert(item));
      out.push_back(std::move(j));
    }
    return Json(std::move(out));
  }

  // Keys become text with py_str, so two distinct keys with the same text share one entry: it
  // keeps the first key's position and takes the last key's value.
  PyRes<Json> object_of(const PyValue& dict) {
    auto& d = dict_obj(dict);
    ReadAccess r(d.borrow);
    JsonObject out;
    out.reserve(d.items.size());
    std::unordered_map<std::string, std::size_t> slot;  // key text -> position
    for (const auto& [k, val] : d.items) {
      // A key's text is written by py_str, which recurses through the key.
      switch (nesting_of(k, kJsonMaxDepth)) {
        case Nesting::Ok: break;
        case Nesting::Cycle: return other_error("Circular reference detected");
        case Nesting::TooDeep: return other_error("maximum recursion depth exceeded while encoding a JSON object");
      }
      std::string key = py_str(k);
      PY_TRY(Json j, convert(val));
      // slot maps key text to its index in `out`; a repeated text overwrites the value in place
      // instead of adding a second member.
      auto [it, fresh] = slot.try_emplace(key, out.size());
      if (fresh)
        out.emplace_back(std::move(key), std::move(j));
      else
        out[it->second].second = std::move(j);
    }
    return Json(std::move(out));
  }

  // The containers being converted, innermost last; never longer than kJsonMaxDepth.
  std::vector<const PyObj*> path_;
};

// ---------------------------------------------------------------------------
// Indices

bool is_utf8_lead(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// Counts bytes that are not UTF-8 continuation bytes, so a multi-byte character counts once and
// each stray byte counts once.
std::size_t char_len(std::string_view s) {
  std::size_t n = 0;
  for (char c : s) n += is_utf8_lead(c);
  return n;
}

// A Bool or Int index into a sequence of `len` items, negative from the end.
PyRes<std::size_t> seq_index(const PyValue& index, std::size_t len) {
  if (index.is_bigint()) return unsupported_error("an integer beyond 64 bits");
  if (!index.is_small_int()) return type_error("an integer is required");
  std::int64_t i = index.as_small_int();
  // A negative index counts from the end: with len 3, -1 becomes 2 and -4 becomes -1, which is out
  // of range.
  if (i < 0) i += static_cast<std::int64_t>(len);
  // The cast to unsigned happens only after i is known to be non-negative, so it compares
  // correctly with the size_t length.
  if (i < 0 || static_cast<std::uint64_t>(i) >= len) return index_error();
  return static_cast<std::size_t>(i);
}

// Finds the k-th lead byte; the loop has no bound, and it ends because seq_index has checked that
// k is below the character count. Then it takes the following continuation bytes, e.g. in "aé"
// index 1 gives bytes 1 to 2.
PyResult str_item(std::string_view s, const PyValue& index) {
  PY_TRY(std::size_t k, seq_index(index, char_len(s)));
  std::size_t pos = 0;
  for (std::size_t seen = 0;; ++pos) {
    if (is_utf8_lead(s[pos])) {
      if (seen == k) break;
      ++seen;
    }
  }
  std::size_t end = pos + 1;
  while (end < s.size() && !is_utf8_lead(s[end])) ++end;
  return py_new_str(s.substr(pos, end - pos));
}

bool is_real_scalar(const PyValue& v) { return v.is_integer() || v.is_float(); }

PyRes<bool> float_less(const PyValue& a, const PyValue& b, bool or_equal) {
  // Float and Int, the common operands, without the general conversion.
  auto plain = [](const PyValue& v, double& out) {
    if (v.is_float()) return out = v.as_float(), true;
    if (v.is_int()) return out = static_cast<double>(v.as_int()), true;
    return false;
  };
  // Both Float or Int: compared directly in double, skipping py_to_float.
  if (double x, y; plain(a, x) && plain(b, y)) return or_equal ? x <= y : x < y;
  PY_TRY(double x, py_to_float(a));
  PY_TRY(double y, py_to_float(b));
  return or_equal ? x <= y : x < y;  // false when either is NaN
}

// Only a list with a list and a tuple with a tuple are ordered item by item.
bool same_sequence_kind(const PyValue& a, const PyValue& b) {
  return (a.is_list() && b.is_list()) || (a.is_tuple() && b.is_tuple());
}

PyError set_operand_error(const char* op) { return type_error(std::string("unsupported operand for ") + op); }

}  // namespace

// ---------------------------------------------------------------------------
// Bridges

PyValue py_from_input(const TypedInput& input) {
  // Vectors become float lists, matrices lists of float lists, and edges a list of (from, to) or
  // (from, to, weight) tuples.
  switch (input.kind()) {
    case TypedInput::Kind::Number: return py_float(*input.as_number());
    case TypedInput::Kind::Integer: return py_int(*input.as_integer());
    case TypedInput::Kind::Text: return py_new_str(*input.as_text());
    case TypedInput::Kind::Boolean: return py_bool(*input.as_boolean());
    case TypedInput::Kind::Vector: return py_new_float_list(*input.as_vector());
    case TypedInput::Kind::Matrix: {
      std::vector<PyValue> rows;
      rows.reserve(input.as_matrix()->size());
      for (const auto& row : *input.as_matrix()) rows.push_back(py_new_float_list(row));
      return py_new_list(std::move(rows));
    }
    case TypedInput::Kind::Edges: {
      std::vector<PyValue> edges;
      edges.reserve(input.as_edges()->size());
      for (const auto& e : *input.as_edges()) {
        std::vector<PyValue> t{py_new_str(e.from), py_new_str(e.to)};
        if (e.weight) t.push_back(py_float(*e.weight));
        edges.push_back(py_new_tuple(std::move(t)));
      }
      return py_new_list(std::move(edges));
    }
  }
  // A kind not handled above gives the default value, None.
  return PyValue();
}

// A fresh writer per call, so the cycle path starts empty.
PyRes<Json> py_to_json(const PyValue& value) { return JsonWriter().convert(value); }

PyError comparison_depth_error() { return other_error("maximum recursion depth exceeded in comparison"); }

// Uses the comparison limit and reports a cycle as a depth error, the same error a comparison of
// that value would give.
PyStatus py_check_nesting(const PyValue& value) {
  if (nesting_of(value, kMaxCompareDepth) != Nesting::Ok) return comparison_depth_error();
  return py_ok();
}

// ---------------------------------------------------------------------------
// Iteration

PyIter PyIter::owned(std::vector<PyValue> items) {
  PyIter it;
  it.items_ = std::move(items);
  return it;
}

// A shared iterator keeps the list itself and reads it live; an owned one keeps its own vector of
// items.
PyIter PyIter::shared(PyValue list) {
  PyIter it;
  it.list_ = std::move(list);
  return it;
}

// For a shared list each step reads the current item under a read access, so items appended during
// iteration are seen and a shrunk list ends it. Owned items are moved out, each yielded once.
std::optional<PyValue> shared_list_next(PyIter& it) {
  if (it.list_.is_list()) {
    auto& o = list_obj(it.list_);
    ReadAccess r(o.borrow);
    // pos_ advances even past the end, so later calls also return nullopt.
    std::size_t at = it.pos_++;
    if (at < o.items.size()) return o.items[at];
    return std::nullopt;
  }
  if (it.pos_ < it.items_.size()) return std::move(it.items_[it.pos_++]);
  return std::nullopt;
}

// Only lists are iterated live; every other kind is copied up front by py_iter_list, strings by
// character and dicts by key.
PyRes<PyIter> py_iter(const PyValue& value) {
  if (value.is_list()) return PyIter::shared(value);
  PY_TRY(auto items, py_iter_list(value));
  return PyIter::owned(std::move(items));
}

// ---------------------------------------------------------------------------
// Comparison and identity

bool set_is_subset(const PyValue& a, const PyValue& b) {
  // Each item of a is searched for in b with py_equal, with both read accesses held for the whole
  // search.
  auto& x = list_obj(a);
  auto& y = list_obj(b);
  ReadAccess rx(x.borrow);
  ReadAccess ry(y.borrow);
  for (const auto& i : x.items) {
    bool found = false;
    for (const auto& j : y.items)
      if (py_equal(i, j)) {
        found = true;
        break;
      }
    if (!found) return false;
  }
  return true;
}

PyRes<bool> py_lt(const PyValue& a, const PyValue& b) {
  // Each ordering test spends one work step and fails once the work limit is reached.
  if (!work_step()) return work_limit_error();
  if (a.is_set() || b.is_set()) {
    if (!a.is_set() || !b.is_set()) return set_operand_error("<");
    PY_CHECK(comparable(a, b));
    // A proper subset: {1} < {1, 2} is true, and {1, 2} < {1, 2} is false because each is a subset
    // of the other.
    return set_is_subset(a, b) && !set_is_subset(b, a);
  }
  // mpf_compare yields nullopt when either side cannot convert or is NaN, and that is never Less,
  // so the answer is false.
  if (a.is(PyKind::Mpf) || b.is(PyKind::Mpf)) return mpf_compare(a, b) == PyOrdering::Less;
  // At least one Float and no BigInt: compared in double. A BigInt goes on to py_compare's exact
  // comparison.
  if (is_real_scalar(a) && is_real_scalar(b) && (a.is_float() || b.is_float()) && !a.is_bigint() && !b.is_bigint())
    return float_less(a, b, false);
  // Lists with lists and tuples with tuples are walked item by item by py_compare, so their
  // nesting is checked first.
  if (same_sequence_kind(a, b)) PY_CHECK(comparable(a, b));
  PY_TRY(PyOrdering o, py_compare(a, b));
  return o == PyOrdering::Less;
}

PyRes<bool> py_le(const PyValue& a, const PyValue& b) {
  if (!work_step()) return work_limit_error();
  if (a.is_set() || b.is_set()) {
    if (!a.is_set() || !b.is_set()) return set_operand_error("<=");
    PY_CHECK(comparable(a, b));
    return set_is_subset(a, b);
  }
  auto numeric = [](const PyValue& v) { return is_real_scalar(v) || v.is(PyKind::Mpf); };
  if (numeric(a) && numeric(b)) {
    // Two integers, or any BigInt, are ordered through py_compare; a pair with a Float or Mpf goes
    // through float_less, which is false when either side is NaN.
    if ((a.is_integer() && b.is_integer()) || a.is_bigint() || b.is_bigint()) {
      PY_TRY(PyOrdering o, py_compare(a, b));
      return o != PyOrdering::Greater;
    }
    return float_less(a, b, true);
  }
  if (same_sequence_kind(a, b)) PY_CHECK(comparable(a, b));
  PY_TRY(PyOrdering o, py_compare(a, b));
  return o != PyOrdering::Greater;
}

// Ints are identical only within -5 to 256, so 300 is 300 is false; Str and containers only when
// they share an object; Float, BigInt and other kinds are never identical, not even to themselves.
bool py_is(const PyValue& a, const PyValue& b) {
  switch (a.kind()) {
    case PyKind::None: return b.is_none();
    case PyKind::Bool: return b.is_bool() && a.as_bool() == b.as_bool();
    case PyKind::Int: return b.is_int() && a.as_int() == b.as_int() && a.as_int() >= -5 && a.as_int() <= 256;
    case PyKind::Str:
    case PyKind::List:
    case PyKind::Tuple:
    case PyKind::Dict:
    case PyKind::Set: return a.kind() == b.kind() && a.obj() == b.obj();
    default: return false;
  }
}

// ---------------------------------------------------------------------------
// Item access, length, sum

PyResult py_getitem(const PyValue& container, const PyValue& index) {
  switch (container.kind()) {
    case PyKind::Str: return str_item(container.as_str(), index);
    case PyKind::List: {
      auto& o = list_obj(container);
      ReadAccess r(o.borrow);
      // The index is resolved under the same read access as the item read, so it matches the
      // list's length at that moment.
      PY_TRY(std::size_t i, seq_index(index, o.items.size()));
      return o.items[i];
    }
    case PyKind::Tuple: {
      auto& items = tuple_obj(container).items;
      PY_TRY(std::size_t i, seq_index(index, items.size()));
      return items[i];
    }
    case PyKind::Dict: {
      // The lookup compares the index with each key through py_equal, so a deeply nested or cyclic
      // index is checked first.
      PY_CHECK(comparable(index, container));
      if (auto v = py_dict_lookup(container, index)) return std::move(*v);
      // A missing key gives a KeyError that carries the key's repr.
      return key_error(py_repr(index));
    }
    case PyKind::Match: return match_group(container, index);
    default: return type_error("object is not subscriptable");
  }
}

PyStatus py_setitem(const PyValue& container, const PyValue& index, PyValue item) {
  switch (container.kind()) {
    case PyKind::List: {
      auto& o = list_obj(container);
      PyValue old;
      {
        std::size_t len;
        {
          // The length is read under a short read access that ends before the write access is
          // taken.
          ReadAccess r(o.borrow);
          len = o.items.size();
        }
        PY_TRY(std::size_t i, seq_index(index, len));
        WriteAccess w(o.borrow);
        // Puts the new item in and keeps the replaced one in `old`.
        old = std::exchange(o.items[i], std::move(item));
      }
      return py_ok();  // the old item is released after the write access ends
    }
    case PyKind::Dict: {
      PY_CHECK(comparable(index, container));
      // Finds the key under a read access, then writes: a key that holds this
      // very dict can still be compared.
      py_dict_put(container, index, std::move(item));
      return py_ok();
    }
    default: return type_error("object does not support item assignment");
  }
}

PyResult py_len(const PyValue& value) {
  switch (value.kind()) {
    // Length in characters, counted by char_len, so "é" has length 1.
    case PyKind::Str: return py_int(static_cast<std::int64_t>(char_len(value.as_str())));
    case PyKind::List:
    case PyKind::Tuple:
    case PyKind::Dict:
    case PyKind::Set: return py_int(static_cast<std::int64_t>(py_len_raw(value)));
    default: return type_error("object has no len()");
  }
}

PyResult py_sum(const PyValue& iterable, std::optional<PyValue> start) {
  // Without a start value the sum begins at Int 0.
  PyValue acc = start ? std::move(*start) : py_int(0);
  PY_TRY(auto items, py_iter_list(iterable));
  std::size_t i = 0;
  // Exact integer phase.
  while (i < items.size() && (acc.is_int() || acc.is_bigint()) && items[i].is_integer()) {
    PY_TRY(acc, py_add(acc, items[i]));
    ++i;
  }
  // Every item was an integer, so the exact result is returned.
  if (i == items.size()) return acc;
  // Compensated float phase (no work steps).
  if (acc.is_float_operand() && std::all_of(items.begin() + static_cast<std::ptrdiff_t>(i), items.end(),
                                            [](const PyValue& v) { return v.is_float_operand(); })) {
    PY_TRY(double t, py_to_float(acc));
    double c = 0.0;
    for (; i < items.size(); ++i) {
      PY_TRY(double x, py_to_float(items[i]));
      double s = t + x;
      // Keeps the rounding error of each addition in c, taking the smaller operand's lost part:
      // with t = 1e16 and x = 1.0, s rounds to 1e16 and c gains 1, so 1e16 + 1.0 + 1.0 gives 1e16
      // + 2.
      if (std::fabs(t) >= std::fabs(x))
        c += (t - s) + x;
      else
        c += (x - s) + t;
      t = s;
    }
    // c is added only if it is finite and nonzero; with an infinity among the terms c can become
    // NaN, and the plain total t is returned.
    return py_float(std::isfinite(c) && c != 0.0 ? t + c : t);
  }
  // Reached when some item is not a float operand; these items are added one by one with py_add.
  for (; i < items.size(); ++i) {
    PY_TRY(acc, py_add(acc, items[i]));
  }
  return acc;
}

// ---------------------------------------------------------------------------
// Membership, min/max, copysign

PyRes<bool> py_contains(const PyValue& container, const PyValue& item) {
  // A substring test on the text's bytes, so an empty item is always found.
  if (container.is_str()) {
    if (!item.is_str()) return type_error("a str is required");
    return container.as_str().find(item.as_str()) != std::string_view::npos;
  }
  // Membership in a dict tests its keys only, with the dict read in place rather than copied.
  if (container.is_dict()) {
    PY_CHECK(comparable(item, container));
    auto& d = dict_obj(container);
    ReadAccess r(d.borrow);
    for (const auto& pair : d.items)
      if (py_equal(pair.first, item)) return true;
    return false;
  }
  // Other kinds are copied first; a value that is not iterable fails in py_iter_list before the
  // comparability check.
  PY_TRY(auto items, py_iter_list(container));
  PY_CHECK(comparable(item, container));
  for (const auto& x : items)
    if (py_equal(x, item)) return true;
  return false;
}

// On a tie both branches return `first`, e.g. max(1, 1.0) and min(1, 1.0) both give 1.
PyResult py_min_max(const PyValue& first, const PyValue& second, bool want_maximum) {
  if (want_maximum) {
    PY_TRY(bool less, py_lt(first, second));
    return less ? second : first;
  }
  PY_TRY(bool less, py_lt(second, first));
  return less ? second : first;
}

// The result is always a Float with the magnitude of a and the sign of b, including a negative
// zero: copysign(1, -0.0) is -1.0.
PyResult py_math_copysign(const PyValue& a, const PyValue& b) {
  PY_TRY(double x, py_to_float(a));
  PY_TRY(double y, py_to_float(b));
  return py_float(std::copysign(x, y));
}

}  // namespace qo
