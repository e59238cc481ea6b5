// Helpers shared by the engine's tests.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "qo/engine/engine.h"
#include "qo/runtime/json.h"
#include "qo/runtime/py.h"

namespace qo::test_support {

// The JSON a test writes. One that does not parse fails the test and reads as null.
inline Json parse_ok(std::string_view text) {
  auto r = parse_json(text);
  if (const auto* e = std::get_if<JsonError>(&r)) {
    ADD_FAILURE() << "bad JSON in test: " << e->text() << ": " << text;
    return Json();
  }
  return std::get<Json>(std::move(r));
}

// Request input values as a caller gives them.
inline InputValue text(const char* t) { return InputValue::text(t); }
inline InputValue integer(std::int64_t i) { return InputValue::integer(i); }
inline InputValue floating(double f) { return InputValue::floating(f); }
inline InputValue json(const char* t) { return json_to_input_value(std::get<Json>(parse_json(t))); }

// Runtime values as the runtime's tests write them.
inline const double kNan = std::numeric_limits<double>::quiet_NaN();
inline const double kInf = std::numeric_limits<double>::infinity();

inline PyValue big(const char* decimal) { return bigint_to_value(mpz_class(decimal)); }
inline PyValue pow2(unsigned k) { return bigint_to_value(mpz_class(1) << k); }
// n/d in lowest terms.
inline PyValue frac(long n, long d) {
  mpq_class q(n, d);
  q.canonicalize();
  return py_new_fraction(q);
}
inline PyValue str(const char* s) { return py_new_str(s); }
inline PyValue list(std::vector<PyValue> v) { return py_new_list(std::move(v)); }
inline PyValue tup(std::vector<PyValue> v) { return py_new_tuple(std::move(v)); }
// A finite mpf: man * 2**exp.
inline PyValue mpf(long man, long exp) {
  auto* m = new PyMpfObj();
  m->neg = man < 0;
  m->man = std::labs(man);
  m->exp = exp;
  return py_new_mpf(m);
}

// An expected outcome: a text the test compares (a repr, or a kind and a
// repr), or an error.
using Expect = std::variant<std::string, PyError>;
inline Expect ok(std::string text) { return text; }
inline Expect err(PyError e) { return e; }
inline std::string expect_text(const Expect& e) {
  if (const auto* s = std::get_if<std::string>(&e)) return *s;
  return std::get<PyError>(e).debug_text();
}

}  // namespace qo::test_support
