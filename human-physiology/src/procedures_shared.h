// Small helpers that the topic files of the procedures share.
#pragma once

#include <initializer_list>
#include <string_view>
#include <utility>

#include "hp/procedures.h"

namespace hp {

// A result Dict with text keys, in the given order.
inline PyValue result_dict(std::initializer_list<std::pair<std::string_view, PyValue>> items) {
  return qo::py_dict_of(items);
}

// lo < x < hi (or <= where asked), the second test only when the first holds.
inline PyRes<bool> between(const PyValue& lo, bool lo_inclusive, const PyValue& x, const PyValue& hi,
                           bool hi_inclusive) {
  PY_TRY(bool low, lo_inclusive ? rt::le(lo, x) : rt::lt(lo, x));
  if (!low) return false;
  return hi_inclusive ? rt::le(x, hi) : rt::lt(x, hi);
}

// A Value error with the message unless value is one of the two texts
// (value in (a, b)).
inline PyStatus require_one_of(const PyValue& value, std::string_view a, std::string_view b,
                               std::string_view message) {
  return require(rt::contains(qo::py_tuple_of({rt::s(a), rt::s(b)}), value), message);
}

// high >= mid > low, the second test only when the first holds.
inline PyRes<bool> at_least_then_above(const PyValue& high, const PyValue& mid, const PyValue& low) {
  PY_TRY(bool upper, rt::le(mid, high));
  if (!upper) return false;
  return rt::lt(low, mid);
}

// lo < x < hi, the second test only when the first holds.
inline PyRes<bool> strictly_between(const PyValue& lo, const PyValue& x, const PyValue& hi) {
  return between(lo, false, x, hi, false);
}

}  // namespace hp
