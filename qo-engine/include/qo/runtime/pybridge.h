// The runtime's bridges to the rest of the system (typed inputs in, JSON out)
// and the built-ins that procedures call on values besides arithmetic:
// ordering (< and <=), identity, item access and assignment, len, for-loop
// iteration, sum, membership, min/max of two values and math.copysign.
//
// Comparisons recurse through containers. Containers that contain themselves
// (or nest absurdly deep) are refused with an error before any such
// recursion starts, so no operation here can exhaust the stack.
#pragma once

#include "qo/runtime/json.h"
#include "qo/runtime/py.h"
#include "qo/runtime/typed_input.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace qo {

// ---------------------------------------------------------------------------
// Bridges

// An input of a procedure as a runtime value: Number -> Float, Integer -> Int,
// Text -> Str, Boolean -> Bool, Vector -> List of Float, Matrix -> List of
// Lists of Float, Edges -> List of Tuples (from, to[, weight]).
PyValue py_from_input(const TypedInput& input);

// A runtime value as JSON. What JSON cannot hold becomes null (non-finite
// floats, integers beyond 4300 digits, functions, patterns, matches). A
// container that contains itself gives Other "Circular reference detected";
// nesting deeper than the JSON reader accepts (kJsonMaxDepth) gives Other
// "maximum recursion depth exceeded while encoding a JSON object".
PyRes<Json> py_to_json(const PyValue& value);

// ---------------------------------------------------------------------------
// Nesting guard

// Deepest container nesting that the comparisons accept.
inline constexpr std::size_t kMaxCompareDepth = 1000;

// Other "maximum recursion depth exceeded in comparison": a comparison that
// meets deeper or endless nesting.
PyError comparison_depth_error();

// Ok when `value` reaches no container twice on one path (no self-containing
// container) and nests at most kMaxCompareDepth containers deep; else Other
// "maximum recursion depth exceeded in comparison". Never recurses itself.
PyStatus py_check_nesting(const PyValue& value);

// ---------------------------------------------------------------------------
// Loop iterator (for x in value)

class PyIter {
 public:
  // Owned form: the values are moved out one by one.
  static PyIter owned(std::vector<PyValue> items);
  // Shared-list form: the List itself; a list that grows or shrinks during
  // the loop is seen at the next step.
  static PyIter shared(PyValue list);

 private:
  friend std::optional<PyValue> shared_list_next(PyIter& it);
  std::vector<PyValue> items_;
  PyValue list_;  // None in the owned form
  std::size_t pos_ = 0;
};

// The next value of the loop, or none at the end.
std::optional<PyValue> shared_list_next(PyIter& it);

// A List gives the shared-list form; a Str (its characters), Tuple, Set or
// Dict (its keys) a snapshot in the owned form; else Type "object is not
// iterable".
PyRes<PyIter> py_iter(const PyValue& value);

// ---------------------------------------------------------------------------
// Comparison and identity

// a < b and a <= b (one work step each). Sets compare as subsets.
PyRes<bool> py_lt(const PyValue& a, const PyValue& b);
PyRes<bool> py_le(const PyValue& a, const PyValue& b);

// a is b: None, equal Bools, equal Ints in -5..256, and the same shared
// payload for Str, List, Tuple, Dict and Set; nothing else.
bool py_is(const PyValue& a, const PyValue& b);

// Every item of set a is py_equal to some item of set b. The caller has made
// sure that the items can be compared (py_check_nesting).
bool set_is_subset(const PyValue& a, const PyValue& b);

// ---------------------------------------------------------------------------
// Item access, length, sum

// container[index] for Str (characters), List, Tuple, Dict and Match.
PyResult py_getitem(const PyValue& container, const PyValue& index);
// container[index] = item for List and Dict; the container is unchanged
// when this fails.
PyStatus py_setitem(const PyValue& container, const PyValue& index, PyValue item);
// len(value): characters of a Str, items of a List, Tuple, Dict or Set.
PyResult py_len(const PyValue& value);
// sum(iterable[, start]): exact over integers, compensated over floats.
PyResult py_sum(const PyValue& iterable, std::optional<PyValue> start = std::nullopt);

// ---------------------------------------------------------------------------
// Membership, min/max, copysign

// item in container.
PyRes<bool> py_contains(const PyValue& container, const PyValue& item);
// max(first, second) or min(first, second) by py_lt; ties keep the first.
PyResult py_min_max(const PyValue& first, const PyValue& second, bool want_maximum);
// math.copysign(a, b): the magnitude of a with the sign bit of b.
PyResult py_math_copysign(const PyValue& a, const PyValue& b);

}  // namespace qo
