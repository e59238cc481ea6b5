// What every procedure shares: unit tables, validators with their fixed
// messages, rounding of results to twelve significant digits, and the
// formulas that several topics use.
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hp/procedures.h"
#include "qo/runtime/pyfmt.h"
#include "qo/runtime/typed_input.h"

namespace hp {

// ---- Unit tables ---------------------------------------------------------------------

PyResult apply_unit_table(UnitTable table, const PyValue& values) {
  // d becomes a new dict owned by this call, so converting its values never changes the caller's
  // mapping.
  PyValue d;
  if (values.is_dict()) {
    qo::PyDictObj& src = qo::dict_obj(values);
    // The read guard holds the source dict's borrow while its items are copied.
    qo::ReadAccess guard(src.borrow);
    d = qo::py_new_dict(src.items);
  } else {
    d = qo::py_new_dict({});
    // Otherwise values is read like a dict update sequence: each item must iterate to exactly two
    // elements, key then value.
    PY_TRY(std::vector<PyValue> items, qo::py_iter_list(values));
    for (const PyValue& item : items) {
      PY_TRY(std::vector<PyValue> kv, qo::py_iter_list(item));
      if (kv.size() != 2) return qo::value_error("dictionary update sequence element has the wrong length");
      qo::py_dict_put(d, std::move(kv[0]), std::move(kv[1]));
    }
  }
  // d is this call's own Dict: a converted value replaces the old one in its pair.
  qo::PyDictObj& out = qo::dict_obj(d);
  // Each entry's key is found by a linear scan for a matching text key; keys that are not text
  // never match.
  for (const UnitEntry& entry : table) {
    qo::PyValue* slot = nullptr;
    for (qo::PyPair& p : out.items)
      if (p.first.is_str() && p.first.as_str() == entry.name) {
        slot = &p.second;
        break;
      }
    // A missing key, None, a text or a bool is left unchanged, so defaults and words pass through
    // unscaled.
    if (slot == nullptr || slot->is_none() || slot->is_str() || slot->is_bool()) continue;
    // working = (value - offset) / factor; with offset 0 and factor 1000, an input of 2500 becomes
    // 2.5.
    PY_TRY(PyValue shifted, rt::sub(*slot, rt::f(entry.unit.offset)));
    PY_TRY(PyValue working, rt::div(shifted, rt::f(entry.unit.factor)));
    *slot = std::move(working);
  }
  return d;
}

// ---- Validators ----------------------------------------------------------------------

PyStatus require(bool condition, std::string_view message) {
  if (!condition) return qo::value_error(std::string(message));
  return qo::py_ok();
}

PyStatus require(const PyValue& condition, std::string_view message) {
  return require(rt::truthy(condition), message);
}

PyStatus require(const PyRes<bool>& condition, std::string_view message) {
  // An error from the comparison itself is passed on unchanged, before the condition is tested.
  if (condition.is_error()) return condition.error();
  return require(condition.ok() && condition.value(), message);
}

PyResult check_finite(const PyValue& value, std::string_view name) {
  // bool is refused although it counts as an integer, as are text and other kinds; only int, big
  // int and float reach the finiteness test.
  bool refused = value.is_bool() || !(value.is_int() || value.is_bigint() || value.is_float());
  if (!refused) {
    PY_TRY(PyValue finite, rt::math_call("isfinite", value));
    refused = !rt::truthy(finite);
  }
  if (refused) return qo::value_error(std::string(name) + " must be a finite number");
  // A passing value is returned as a float, so an int input of 3 comes back as 3.0.
  return rt::float_of(value);
}

namespace {

PyResult check_against_zero(const PyValue& value, std::string_view name, bool strict, std::string_view tail) {
  PY_TRY(PyValue v, check_finite(value, name));
  // strict picks 0 < v (positive) over 0 <= v (zero or positive); NaN and infinities have already
  // failed check_finite.
  PY_TRY(bool condition, strict ? rt::lt(rt::i(0), v) : rt::le(rt::i(0), v));
  if (!condition) return qo::value_error(std::string(name) + std::string(tail));
  return v;
}

}  // namespace

PyResult check_positive(const PyValue& value, std::string_view name) {
  return check_against_zero(value, name, true, " must be positive");
}

PyResult check_nonnegative(const PyValue& value, std::string_view name) {
  return check_against_zero(value, name, false, " must be zero or positive");
}

PyResult check_fraction(const PyValue& value, std::string_view name, bool exclude_low, bool exclude_high) {
  PY_TRY(PyValue v, check_finite(value, name));
  // The upper bound is tested only when the lower one holds; with both ends included 0 and 1 pass,
  // while exclude_high makes 1 fail.
  PY_TRY(bool condition, exclude_low ? rt::lt(rt::i(0), v) : rt::le(rt::i(0), v));
  if (condition) {
    PY_TRY(bool high, exclude_high ? rt::lt(v, rt::i(1)) : rt::le(v, rt::i(1)));
    condition = high;
  }
  if (!condition) return qo::value_error(std::string(name) + " must be a fraction between 0 and 1");
  return v;
}

PyRes<bool> check_sex(const PyValue& value) {
  // Exact match only: true for female, false for male, and a ValueError for any other value,
  // including other capitalisations.
  const bool female = rt::equal(value, rt::s("female"));
  PY_CHECK(require(female || rt::equal(value, rt::s("male")), "sex must be female or male"));
  return female;
}

// ---- Rounding ------------------------------------------------------------------------

PyResult round_result(const PyValue& x) {
  switch (x.kind()) {
    case qo::PyKind::Float: {
      // float(format(x, ".12g")) + 0.0; the addition turns -0.0 into 0.0.
      return rt::add(rt::f(qo::round_significant(12, x.as_float())), rt::f(0.0));
    }
    case qo::PyKind::List:
    case qo::PyKind::Tuple: {
      // Lists and tuples are both rebuilt as lists with each item rounded.
      std::vector<PyValue> items = qo::py_items_copy(x);
      for (PyValue& item : items) {
        PY_TRY(PyValue r, round_result(item));
        item = std::move(r);
      }
      return qo::py_new_list(std::move(items));
    }
    case qo::PyKind::Dict: {
      std::vector<qo::PyPair> pairs;
      {
        // Pairs are copied while the read guard is held; rounding then runs on the copy after the
        // guard is released.
        qo::PyDictObj& d = qo::dict_obj(x);
        qo::ReadAccess guard(d.borrow);
        pairs = d.items;
      }
      for (qo::PyPair& p : pairs) {
        PY_TRY(PyValue r, round_result(p.second));
        p.second = std::move(r);
      }
      return qo::py_new_dict(std::move(pairs));
    }
    default: return x;  // Bool, Int, BigInt, Str, None, Complex, Fraction, ...
  }
}

PyResult round_result(PyValue&& x) {
  // Only a dict referenced once is rounded in place; any other value, or a shared dict, goes
  // through the copying overload.
  if (!x.is_dict() || x.obj()->refs != 1) return round_result(static_cast<const PyValue&>(x));
  // No other value refers to this dict, so no item contains it.
  qo::PyDictObj& d = qo::dict_obj(x);
  // The write guard keeps the dict's items borrowed for the whole loop of replacements.
  qo::WriteAccess guard(d.borrow);
  for (qo::PyPair& p : d.items) {
    PY_TRY(PyValue r, round_result(p.second));
    p.second = std::move(r);
  }
  return std::move(x);
}

// ---- Shared formulas ---------------------------------------------------------------------

PyResult oxygen_content_of(const PyValue& Hb, const PyValue& S, const PyValue& PO2) {
  // Oxygen content = HUFNER_FACTOR * Hb * S + O2_SOLUBILITY * PO2, bound plus dissolved oxygen.
  PY_TRY(PyValue per_gram, rt::mul(HUFNER_FACTOR, Hb));
  PY_TRY(PyValue bound, rt::mul(per_gram, S));
  PY_TRY(PyValue dissolved, rt::mul(O2_SOLUBILITY, PO2));
  return rt::add(bound, dissolved);
}

PyResult fraction_done_after(const PyValue& t, const PyValue& tau) {
  PY_TRY(PyValue minus_t, rt::neg(t));
  PY_TRY(PyValue exponent, rt::div(minus_t, tau));
  // 1 - e^(-t/tau) is formed as -expm1(-t/tau), which keeps precision when t is small against tau;
  // t = 0 gives 0 and t = tau about 0.632.
  PY_TRY(PyValue em1, rt::math_call("expm1", exponent));
  return rt::neg(em1);
}

PyRes<OxygenContents> arteriovenous_contents_of(PyValue Hb, PyValue SaO2, PyValue SvO2, PyValue PaO2, PyValue PvO2) {
  PY_TRY(Hb, check_positive(Hb, "Hb"));
  PY_TRY(PaO2, check_nonnegative(PaO2, "PaO2"));
  PY_TRY(PvO2, check_nonnegative(PvO2, "PvO2"));
  // Both saturations are fractions with 0 and 1 themselves allowed.
  PY_TRY(SaO2, check_fraction(SaO2, "SaO2", false, false));
  PY_TRY(SvO2, check_fraction(SvO2, "SvO2", false, false));

  PY_TRY(PyValue CaO2, oxygen_content_of(Hb, SaO2, PaO2));
  PY_TRY(PyValue CvO2, oxygen_content_of(Hb, SvO2, PvO2));
  // A venous content equal to or above the arterial one is refused, so a returned CaO2 - CvO2 is
  // always positive.
  PY_CHECK(require(rt::lt(CvO2, CaO2), "the venous oxygen content must be below the arterial"));
  return OxygenContents{std::move(CaO2), std::move(CvO2)};
}

}  // namespace hp
