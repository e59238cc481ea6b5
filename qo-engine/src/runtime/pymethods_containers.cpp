// Methods of List, Tuple, Dict and Set receivers. Items are compared with
// method_equal (py_equal that refuses endless self-reference); containers are
// scanned linearly, never hashed. A method reads a snapshot of the items and
// takes the write access only for the change itself, after every check.
#include "pymethods_internal.h"
#include "qo/runtime/pybridge.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace qo {

namespace {

using ObjPair = std::pair<const PyObj*, const PyObj*>;

// True only when both values are the same one of the four container kinds; a List is never
// compared item by item with a Tuple.
bool same_container_kind(const PyValue& a, const PyValue& b) {
  PyKind k = a.kind();
  return k == b.kind() && (k == PyKind::List || k == PyKind::Tuple || k == PyKind::Set || k == PyKind::Dict);
}

// eq_walk and container_eq call each other, so one is declared ahead.
PyRes<bool> eq_walk(const PyValue& a, const PyValue& b, std::vector<ObjPair>& open);

PyRes<bool> seq_eq(const std::vector<PyValue>& x, const std::vector<PyValue>& y, std::vector<ObjPair>& open) {
  // Unequal lengths answer at once; otherwise items are compared in order, and the walk stops at
  // the first unequal pair or at the first error.
  if (x.size() != y.size()) return false;
  for (std::size_t i = 0; i < x.size(); ++i) {
    PY_TRY(bool e, eq_walk(x[i], y[i], open));
    if (!e) return false;
  }
  return true;
}

std::vector<PyPair> dict_pairs(const PyValue& d) {
  // Returns a copy taken under read access, so the comparison that follows does not hold the
  // dict's access.
  auto& o = dict_obj(d);
  ReadAccess r(o.borrow);
  return o.items;
}

PyRes<bool> container_eq(const PyValue& a, const PyValue& b, std::vector<ObjPair>& open) {
  switch (a.kind()) {
    case PyKind::List:
    case PyKind::Tuple: return seq_eq(py_items_copy(a), py_items_copy(b), open);
    case PyKind::Set: {
      auto x = py_items_copy(a), y = py_items_copy(b);
      // With equal sizes, each item of a must equal some item of b. The search is a nested scan,
      // quadratic in the size.
      if (x.size() != y.size()) return false;
      for (const auto& i : x) {
        bool found = false;
        for (const auto& j : y) {
          PY_TRY(bool e, eq_walk(i, j, open));
          if (e) {
            found = true;
            break;
          }
        }
        if (!found) return false;
      }
      return true;
    }
    // Only Dict reaches here, since same_container_kind admits just the four kinds.
    default: {
      auto x = dict_pairs(a), y = dict_pairs(b);
      if (x.size() != y.size()) return false;
      for (const auto& [k, v] : x) {
        bool found = false;
        for (const auto& [k2, v2] : y) {
          PY_TRY(bool ek, eq_walk(k, k2, open));
          // A pair counts as found only when key and value both match in the same pair; an equal
          // key with a different value lets the scan go on.
          if (!ek) continue;
          PY_TRY(bool ev, eq_walk(v, v2, open));
          if (ev) {
            found = true;
            break;
          }
        }
        if (!found) return false;
      }
      return true;
    }
  }
}

// Two containers of one kind are compared here, item by item; every other
// pair goes to py_equal, which then meets no container inside. Meeting a
// pair of containers that is already being compared means the plain
// comparison would never end.
PyRes<bool> eq_walk(const PyValue& a, const PyValue& b, std::vector<ObjPair>& open) {
  if (!same_container_kind(a, b)) return py_equal(a, b);
  // The key is the ordered pair of objects being compared, so (a, b) and (b, a) are distinct
  // entries.
  ObjPair key{a.obj(), b.obj()};
  // Too deep a nesting and a repeated pair both give the depth error. For example, with a list L
  // that contains itself, comparing L with L pushes (L, L), and its inner item meets (L, L) again.
  if (open.size() >= kMaxCompareDepth || std::find(open.begin(), open.end(), key) != open.end())
    return comparison_depth_error();
  open.push_back(key);
  auto r = container_eq(a, b, open);
  // The pair is removed once its comparison ends, so sibling items may compare the same pair again
  // without it being taken for a cycle, as in [x, x] == [x, x].
  open.pop_back();
  return r;
}

}  // namespace

PyRes<bool> method_equal(const PyValue& a, const PyValue& b) {
  // Each top-level comparison starts with an empty stack of open pairs.
  std::vector<ObjPair> open;
  return eq_walk(a, b, open);
}

namespace methods {

namespace {

PyError missing_argument(std::string_view name) { return type_error(std::string(name) + "() missing an argument"); }

// Position of the first item equal to x; empty when none.
PyRes<std::optional<std::size_t>> find_equal(const std::vector<PyValue>& items, const PyValue& x) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    // A failing comparison ends the search with that error rather than counting as unequal.
    PY_TRY(bool e, method_equal(items[i], x));
    if (e) return std::optional<std::size_t>(i);
  }
  return std::optional<std::size_t>();
}

PyResult seq_index(const PyValue& seq, std::span<const PyValue> args) {
  PY_TRY(PyValue x, method_first_arg(args, "index"));
  // Items are read through py_iter_list. A missing item raises ValueError worded "not in list"
  // even on a tuple.
  PY_TRY(auto items, py_iter_list(seq));
  PY_TRY(auto at, find_equal(items, x));
  if (!at) return value_error(py_repr(x) + " is not in list");
  return py_int(static_cast<std::int64_t>(*at));
}

PyResult seq_count(const PyValue& seq, std::span<const PyValue> args) {
  PY_TRY(PyValue x, method_first_arg(args, "count"));
  PY_TRY(auto items, py_iter_list(seq));
  std::int64_t n = 0;
  for (const auto& it : items) {
    PY_TRY(bool e, method_equal(it, x));
    if (e) ++n;
  }
  return py_int(n);
}

PyResult list_pop(const PyValue& list, std::span<const PyValue> args) {
  auto& o = list_obj(list);
  std::size_t len = py_len_raw(list);
  // An empty list fails before the index argument is read.
  if (len == 0) return index_error();
  std::size_t at = len - 1;
  if (!args.empty()) {
    PY_TRY(std::int64_t i, py_to_i64(args[0]));
    // A negative index counts from the end. With len 3, -1 becomes 2, and -4 becomes -1 and gives
    // IndexError. Every check happens before the write access starts.
    if (i < 0) i += static_cast<std::int64_t>(len);
    if (i < 0 || static_cast<std::uint64_t>(i) >= len) return index_error();
    at = static_cast<std::size_t>(i);
  }
  WriteAccess w(o.borrow);
  PyValue out = std::move(o.items[at]);
  o.items.erase(o.items.begin() + static_cast<std::ptrdiff_t>(at));
  return out;
}

PyResult list_add(const PyValue& list, std::span<const PyValue> args) {
  PY_TRY(PyValue x, method_first_arg(args, "add"));
  // Appends x only when no equal item is already in the list; otherwise the list is left alone and
  // None is returned.
  PY_TRY(auto at, find_equal(py_items_copy(list), x));
  if (!at) py_list_append(list, std::move(x));
  return py_none();
}

PyResult clear_items(const PyValue& container) {
  // The removed items are released after the write access has ended: their
  // release may reach this very container.
  std::vector<PyValue> old_items;
  std::vector<PyPair> old_pairs;
  // Anything that is not a dict, Sets included, is cleared through list_obj.
  if (container.is_dict()) {
    auto& o = dict_obj(container);
    WriteAccess w(o.borrow);
    old_pairs.swap(o.items);
  } else {
    auto& o = list_obj(container);
    WriteAccess w(o.borrow);
    old_items.swap(o.items);
  }
  return py_none();
}

// Position of the first pair whose key equals k (empty when none), and a copy
// of its value. The scan reads the dict in place: comparisons only read.
struct KeyHit {
  // at is the pair's position at the time of the scan; value is a copy of the pair's value.
  std::size_t at = 0;
  PyValue value;
};
PyRes<std::optional<KeyHit>> find_key(const PyValue& dict, const PyValue& k) {
  auto& o = dict_obj(dict);
  // The read access is held across the whole scan, including every key comparison.
  ReadAccess r(o.borrow);
  for (std::size_t i = 0; i < o.items.size(); ++i) {
    PY_TRY(bool e, method_equal(o.items[i].first, k));
    if (e) return std::optional<KeyHit>(KeyHit{i, o.items[i].second});
  }
  return std::optional<KeyHit>();
}

PyResult dict_get(const PyValue& dict, std::span<const PyValue> args) {
  PY_TRY(PyValue k, method_first_arg(args, "get"));
  PY_TRY(auto hit, find_key(dict, k));
  if (hit) return std::move(hit->value);
  // An optional second argument is the default for a missing key; without it the answer is None.
  if (args.size() >= 2) return args[1];
  return py_none();
}

PyResult dict_pop(const PyValue& dict, std::span<const PyValue> args) {
  PY_TRY(PyValue k, method_first_arg(args, "pop"));
  PY_TRY(auto hit, find_key(dict, k));
  if (!hit) {
    // With a default, a missing key returns it; without one, it gives KeyError with the key's
    // repr.
    if (args.size() >= 2) return args[1];
    return key_error(py_repr(k));
  }
  // The removed pair is moved out here and released after the write access has ended.
  PyPair removed;
  {
    auto& o = dict_obj(dict);
    WriteAccess w(o.borrow);
    // The position found by the read scan is reused under write access, with no second search.
    removed = std::move(o.items[hit->at]);
    o.items.erase(o.items.begin() + static_cast<std::ptrdiff_t>(hit->at));
  }
  return std::move(removed.second);
}

// ---------------------------------------------------------------------------
// Sets

// Replaces the Set's items; the old items are released after the write.
void set_replace(const PyValue& set, std::vector<PyValue> items) {
  auto& o = list_obj(set);
  WriteAccess w(o.borrow);
  o.items.swap(items);
}

PyRes<bool> contains(const std::vector<PyValue>& items, const PyValue& x) {
  PY_TRY(auto at, find_equal(items, x));
  return at.has_value();
}

// Appends x to `into` unless an equal item is already there.
PyStatus collect(std::vector<PyValue>& into, const PyValue& x) {
  // Keeps `into` free of equal items; each call scans everything collected so far.
  PY_TRY(bool has, contains(into, x));
  if (!has) into.push_back(x);
  return py_ok();
}

// The snapshot is the starting point, and the items of each argument are appended in order when
// new. For example, {1, 2} with [2, 3] and [3, 4] gives [1, 2, 3, 4].
PyRes<std::vector<PyValue>> set_union(std::vector<PyValue> snap, const std::vector<std::vector<PyValue>>& lists) {
  for (const auto& l : lists)
    for (const auto& x : l) PY_CHECK(collect(snap, x));
  return snap;
}

// Keeps the snapshot's items found in every argument, in snapshot order; with no arguments, all
// are kept.
PyRes<std::vector<PyValue>> set_intersection(const std::vector<PyValue>& snap,
                                             const std::vector<std::vector<PyValue>>& lists) {
  std::vector<PyValue> out;
  for (const auto& x : snap) {
    bool all = true;
    for (const auto& l : lists) {
      PY_TRY(bool has, contains(l, x));
      if (!has) {
        all = false;
        break;
      }
    }
    if (all) out.push_back(x);
  }
  return out;
}

// Keeps the snapshot's items found in no argument; with no arguments, every item is kept.
PyRes<std::vector<PyValue>> set_difference(const std::vector<PyValue>& snap,
                                           const std::vector<std::vector<PyValue>>& lists) {
  std::vector<PyValue> out;
  for (const auto& x : snap) {
    bool any = false;
    for (const auto& l : lists) {
      PY_TRY(bool has, contains(l, x));
      if (has) {
        any = true;
        break;
      }
    }
    if (!any) out.push_back(x);
  }
  return out;
}

PyResult set_item_method(const PyValue& set, std::string_view name, std::span<const PyValue> args,
                         const std::vector<PyValue>& snap) {
  PY_TRY(PyValue x, method_first_arg(args, name));
  // The position comes from the snapshot and is reused under write access for the removal.
  PY_TRY(auto at, find_equal(snap, x));
  if (name == "add") {
    if (!at) py_list_append(set, std::move(x));
    return py_none();
  }
  // A missing item gives KeyError for remove and None for discard.
  if (!at) {
    if (name == "remove") return key_error(py_repr(x));
    return py_none();
  }
  // The removed item is released after the write access has ended.
  PyValue removed;
  {
    auto& o = list_obj(set);
    WriteAccess w(o.borrow);
    removed = std::move(o.items[*at]);
    o.items.erase(o.items.begin() + static_cast<std::ptrdiff_t>(*at));
  }
  return py_none();
}

}  // namespace

PyResult list_method(const PyValue& list, std::string_view name, std::span<const PyValue> args) {
  if (name == "index") return seq_index(list, args);
  if (name == "count") return seq_count(list, args);
  if (name == "pop") return list_pop(list, args);
  if (name == "add") return list_add(list, args);
  // The new list is built from a snapshot of the items and has no link to the original's storage.
  if (name == "copy") return py_new_list(py_items_copy(list));
  if (name == "clear") return clear_items(list);
  return missing_method(name);
}

PyResult tuple_method(const PyValue& tuple, std::string_view name, std::span<const PyValue> args) {
  if (name == "index") return seq_index(tuple, args);
  if (name == "count") return seq_count(tuple, args);
  return missing_method(name);
}

PyResult dict_method(const PyValue& dict, std::string_view name, std::span<const PyValue> args) {
  if (name == "get") return dict_get(dict, args);
  if (name == "pop") return dict_pop(dict, args);
  if (name == "keys") {
    std::vector<PyValue> keys;
    // keys and items are built from a snapshot of the pairs, and their values are moved out of
    // that copy.
    for (auto& p : dict_pairs(dict)) keys.push_back(std::move(p.first));
    return py_new_list(std::move(keys));
  }
  if (name == "items") {
    std::vector<PyValue> items;
    for (auto& p : dict_pairs(dict)) items.push_back(py_new_tuple({std::move(p.first), std::move(p.second)}));
    return py_new_list(std::move(items));
  }
  if (name == "copy") return py_new_dict(dict_pairs(dict));
  if (name == "clear") return clear_items(dict);
  return missing_method(name);
}

PyResult set_method(const PyValue& set, std::string_view name, std::span<const PyValue> args) {
  // The snapshot is taken before any argument is read, and every search and result is built from
  // it.
  std::vector<PyValue> snap = py_items_copy(set);
  if (name == "add" || name == "remove" || name == "discard") return set_item_method(set, name, args, snap);

  // Every argument is read as an iterable before the name is looked up.
  std::vector<std::vector<PyValue>> lists;
  lists.reserve(args.size());
  // One argument that cannot be iterated fails the call, even for pop, copy or clear, which use no
  // arguments.
  for (const auto& a : args) {
    PY_TRY(auto l, py_iter_list(a));
    lists.push_back(std::move(l));
  }

  if (name == "pop") {
    if (snap.empty()) return key_error("'pop from an empty set'");
    PyValue removed;
    {
      auto& o = list_obj(set);
      WriteAccess w(o.borrow);
      // pop removes the first item in storage order.
      removed = std::move(o.items.front());
      o.items.erase(o.items.begin());
    }
    return removed;
  }
  if (name == "copy") return py_new_set_unchecked(std::move(snap));
  if (name == "clear") return clear_items(set);
  // union and update compute the same items; update writes them back into the set and returns
  // None.
  if (name == "union" || name == "update") {
    PY_TRY(auto out, set_union(std::move(snap), lists));
    if (name == "union") return py_new_set_unchecked(std::move(out));
    set_replace(set, std::move(out));
    return py_none();
  }
  if (name == "intersection" || name == "intersection_update") {
    PY_TRY(auto out, set_intersection(snap, lists));
    if (name == "intersection") return py_new_set_unchecked(std::move(out));
    set_replace(set, std::move(out));
    return py_none();
  }
  if (name == "difference" || name == "difference_update") {
    PY_TRY(auto out, set_difference(snap, lists));
    if (name == "difference") return py_new_set_unchecked(std::move(out));
    set_replace(set, std::move(out));
    return py_none();
  }
  if (name == "symmetric_difference") {
    // The first argument is deduplicated and any further arguments are ignored. The result keeps
    // the snapshot's items missing from it, then its items missing from the snapshot. For example,
    // {1, 2} with [2, 3, 3] gives other [2, 3] and result [1, 3].
    if (lists.empty()) return missing_argument(name);
    std::vector<PyValue> other;
    for (const auto& x : lists[0]) PY_CHECK(collect(other, x));
    std::vector<PyValue> out;
    for (const auto& x : snap) {
      PY_TRY(bool has, contains(other, x));
      if (!has) out.push_back(x);
    }
    for (const auto& x : other) {
      PY_TRY(bool has, contains(snap, x));
      if (!has) out.push_back(x);
    }
    return py_new_set_unchecked(std::move(out));
  }
  if (name == "issubset") {
    // An empty set answers True before the argument is checked, so `issubset()` on an empty set
    // succeeds.
    if (snap.empty()) return py_bool(true);
    if (lists.empty()) return missing_argument(name);
    for (const auto& x : snap) {
      PY_TRY(bool has, contains(lists[0], x));
      if (!has) return py_bool(false);
    }
    return py_bool(true);
  }
  if (name == "issuperset") {
    if (lists.empty()) return missing_argument(name);
    // Each item of the first argument must be in the set; an empty argument gives True.
    for (const auto& x : lists[0]) {
      PY_TRY(bool has, contains(snap, x));
      if (!has) return py_bool(false);
    }
    return py_bool(true);
  }
  if (name == "isdisjoint") {
    if (lists.empty()) return missing_argument(name);
    for (const auto& x : snap) {
      // The first item shared with the argument answers False.
      PY_TRY(bool has, contains(lists[0], x));
      if (has) return py_bool(false);
    }
    return py_bool(true);
  }
  // Names that no branch takes are reported as unsupported "set.name".
  return unsupported_error("method set." + std::string(name));
}

}  // namespace methods

}  // namespace qo
