/*
 * Unit tests for the runtime's Python-like values: type names per kind, truthiness, conversion to
 * 64-bit integers, folding of big integers back into the inline int range, reference counting of
 * shared payloads, and the read-access guard. Further tests pin the debug text of errors, how
 * PY_TRY passes errors and not-applicable results up through helper functions, and the counting of
 * the global work limit, which its test restores at the end.
 */
#include "qo/runtime/py.h"
#include "qo/runtime/pysym.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qo;

namespace {

using namespace qo::test_support;

}  // namespace

// The inline Int kind and the arbitrary-precision BigInt kind both report int, so the split
// between them cannot be seen through type names.
TEST(PyValue, TypeNamesByKind) {
  EXPECT_STREQ(py_type_name(PyKind::None), "NoneType");
  EXPECT_STREQ(py_type_name(PyKind::Int), "int");
  EXPECT_STREQ(py_type_name(PyKind::BigInt), "int");
  EXPECT_STREQ(py_type_name(PyKind::Pattern), "re.Pattern");
  EXPECT_STREQ(py_type_name(PyKind::Match), "re.Match");
  EXPECT_STREQ(py_type_name(PyKind::Mpf), "mpf");
  EXPECT_STREQ(py_new_str("x").type_name(), "str");
}

TEST(PyValue, Truthiness) {
  double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    PyValue v;
    bool truth;
  };
  Case cases[] = {
      {py_none(), false},
      {py_bool(true), true},
      {py_bool(false), false},
      {py_int(0), false},
      {py_int(-3), true},
      {big("9223372036854775808"), true},
      {py_float(nan), true},
      {py_float(-0.0), false},
      {py_float(1e-300), true},
      {py_complex(-0.0, 0.0), false},
      {py_complex(0.0, nan), true},
      {py_complex(nan, 0.0), true},
      {frac(0, 1), false},
      {frac(1, 3), true},
      {py_new_str(""), false},
      {py_new_str("a"), true},
      {py_new_list({}), false},
      {py_new_list({py_none()}), true},
      {py_new_tuple({}), false},
      {py_new_tuple({py_int(0)}), true},
      {py_new_dict({}), false},
      {py_new_dict({{py_int(1), py_int(2)}}), true},
      {py_new_set_unchecked({}), false},
      {py_new_sym(sym_rational(mpq_class(0))), false},
      {py_new_sym(sym_rational(mpq_class(2))), true},
      {py_new_sym(sym_symbol("x")), true},
      {py_new_poly(Poly{{}, py_new_str("x"), {}}), false},
      {py_new_poly(Poly{{mpq_class(1)}, py_new_str("x"), {}}), true},
  };
  // The kind number is streamed on failure so that a failing case can be told apart.
  for (const auto& c : cases) EXPECT_EQ(py_truthy(c.v), c.truth) << int(c.v.kind());
}

TEST(PyValue, MpfTruthiness) {
  // Only the class and the mantissa are set. A finite value with mantissa 0 is false, while NaN
  // and Inf are true even with mantissa 0.
  auto mk = [](PyMpfObj::Class cls, long man) {
    auto* m = new PyMpfObj();
    m->cls = cls;
    m->man = man;
    return py_new_mpf(m);
  };
  EXPECT_FALSE(py_truthy(mk(PyMpfObj::Class::Finite, 0)));
  EXPECT_TRUE(py_truthy(mk(PyMpfObj::Class::Finite, 3)));
  EXPECT_TRUE(py_truthy(mk(PyMpfObj::Class::Nan, 0)));
  EXPECT_TRUE(py_truthy(mk(PyMpfObj::Class::Inf, 0)));
}

// True converts to 1 and INT64_MIN passes through unchanged. 2^63 is an unsupported error, not a
// type error. Float and str are type errors even when they hold an integral value such as 1.0 or
// "1".
TEST(PyValue, ToI64) {
  EXPECT_EQ(py_to_i64(py_bool(true)).value(), 1);
  EXPECT_EQ(py_to_i64(py_int(INT64_MIN)).value(), INT64_MIN);
  auto r = py_to_i64(big("9223372036854775808"));
  ASSERT_TRUE(r.is_error());
  EXPECT_EQ(r.error(), unsupported_error("an integer beyond 64 bits"));
  r = py_to_i64(py_float(1.0));
  ASSERT_TRUE(r.is_error());
  EXPECT_EQ(r.error(), type_error("an integer is required"));
  EXPECT_EQ(py_to_i64(py_new_str("1")).error(), type_error("an integer is required"));
}

// big() folds values that fit in 64 bits back to Int: 2^63-1 and -2^63 become Int, while 2^63 and
// -2^63-1 stay BigInt.
TEST(PyValue, BigIntNormalisation) {
  EXPECT_TRUE(big("9223372036854775807").is_int());
  EXPECT_TRUE(big("-9223372036854775808").is_int());
  EXPECT_EQ(big("-9223372036854775808").as_int(), INT64_MIN);
  EXPECT_TRUE(big("9223372036854775808").is_bigint());
  EXPECT_TRUE(big("-9223372036854775809").is_bigint());
  EXPECT_TRUE(frac(3, 1).is_fraction());  // a denominator of 1 stays a Fraction
}

// Heap kinds share one payload between copies. py_clone raises the count from 1 to 2, and an
// append through b can be seen through a.
TEST(PyValue, CloneSharesPayloadAndCountsReferences) {
  PyValue a = py_new_list({py_int(1)});
  EXPECT_EQ(a.obj()->refs, 1u);
  PyValue b = py_clone(a);
  EXPECT_EQ(a.obj()->refs, 2u);
  py_list_append(b, py_int(2));
  EXPECT_EQ(py_len_raw(a), 2u);  // visible through the other copy
  // drop_value gives up b's reference and leaves b as None, so the count is back to 1.
  drop_value(b);
  EXPECT_TRUE(b.is_none());
  EXPECT_EQ(a.obj()->refs, 1u);

  PyValue i = py_int(5);
  PyValue j = i;
  j = py_int(6);
  EXPECT_EQ(i.as_int(), 5);  // inline kinds are not shared

  // A move hands over the reference without changing the count and leaves the source as None.
  PyValue m = std::move(a);
  EXPECT_TRUE(a.is_none());
  EXPECT_EQ(m.obj()->refs, 1u);
}

TEST(PyValue, StrStoresBytes) {
  std::string with_nul("a\0b", 3);
  PyValue s = py_new_str(with_nul);
  EXPECT_EQ(s.as_str(), with_nul);
  // second_word holds the byte length, 3 here, so the embedded NUL is kept rather than ending the
  // text.
  EXPECT_EQ(s.second_word(), 3u);
  EXPECT_EQ(py_new_str("").as_str(), "");
  PyValue t = py_new_str("\xc3\xa9");
  // Length is counted in bytes, so this two-byte sequence gives size 2.
  EXPECT_EQ(t.as_str().size(), 2u);
}

TEST(PyValue, ContainersReleaseTheirItems) {
  PyValue inner = py_new_str("shared");
  {
    // inner is counted once for itself, once as the key and twice in the list, which makes 4. The
    // tuple adds a fifth reference, and destroying the containers at the end of the block releases
    // every nested reference.
    PyValue d = py_new_dict({{inner, py_new_list({inner, inner})}});
    EXPECT_EQ(inner.obj()->refs, 4u);
    PyValue t = py_new_tuple({d, inner});
    EXPECT_EQ(inner.obj()->refs, 5u);
  }
  EXPECT_EQ(inner.obj()->refs, 1u);
}

TEST(PyValue, FloatListKeepsOrder) {
  double xs[] = {1.5, -2.0, 0.0};
  // The double array becomes float items in input order.
  PyValue l = py_new_float_list(xs);
  auto items = py_items_copy(l);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_TRUE(items[1].is_float());
  EXPECT_EQ(items[1].as_float(), -2.0);
}

TEST(PyValue, ReadAccessesNest) {
  PyValue l = py_new_list({py_int(1)});
  auto& o = list_obj(l);
  // Read guards stack on one counter. Two live guards give a count of 2, and reading the length is
  // still allowed while they are held.
  ReadAccess r1(o.borrow);
  ReadAccess r2(o.borrow);
  EXPECT_EQ(o.borrow.count, 2);
  EXPECT_EQ(py_len_raw(l), 1u);
}

// An append needs write access, which a live ReadAccess on the same list rules out. The conflict
// ends the process with a message containing "being accessed" instead of returning an error.
TEST(PyValueDeathTest, ConflictingAccessStops) {
  PyValue l = py_new_list({});
  EXPECT_DEATH(
      {
        ReadAccess r(list_obj(l).borrow);
        py_list_append(l, py_int(1));
      },
      "being accessed");
}

TEST(PyError, DebugText) {
  // The message is printed as a quoted literal with its quotes, backslashes, newlines and tabs
  // escaped. Kinds without a message print their bare name, and the pretty form puts the message
  // on its own line with an indent of four and a trailing comma.
  EXPECT_EQ(type_error("a number is required").debug_text(), "Type(\"a number is required\")");
  EXPECT_EQ(value_error("say \"hi\"\n").debug_text(), "Value(\"say \\\"hi\\\"\\n\")");
  EXPECT_EQ(index_error().debug_text(), "Index");
  EXPECT_EQ(zero_division_error().debug_text(), "ZeroDivision");
  EXPECT_EQ(overflow_error().debug_text(), "Overflow");
  EXPECT_EQ(other_error("a\\b\t").debug_text(), "Other(\"a\\\\b\\t\")");
  EXPECT_EQ(type_error("x").debug_text_pretty(), "Type(\n    \"x\",\n)");
  EXPECT_EQ(index_error().debug_text_pretty(), "Index");
}

namespace {

PyRes<double> half(const PyValue& v) {
  // When the conversion fails, PY_TRY returns its error from half; otherwise n is bound, so 3
  // gives 1.5.
  PY_TRY(std::int64_t n, py_to_i64(v));
  return n / 2.0;
}

PyResult decline_unless_int(const PyValue& v) {
  // not_applicable is a third outcome besides a value and an error.
  if (!v.is_int()) return not_applicable;
  return v;
}

// Each PY_TRY passes a failure up unchanged. A float input ends as not-applicable, and int 3 ends
// as float 1.5.
PyResult chain(const PyValue& v) {
  PY_TRY(auto w, decline_unless_int(v));
  PY_TRY(double h, half(w));
  return py_float(h);
}

}  // namespace

TEST(PyResult, TryPropagatesErrorsAndNotApplicable) {
  auto ok = chain(py_int(3));
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(ok.value().as_float(), 1.5);
  auto na = chain(py_float(1.0));
  EXPECT_TRUE(na.is_na());
  auto h = half(py_new_str("x"));
  ASSERT_TRUE(h.is_error());
  EXPECT_EQ(h.error().kind, PyErrorKind::Type);
}

TEST(WorkLimit, StepsAndLimit) {
  // The step counter is global and keeps counting across tests, so the limit is set from its
  // current value s. With a limit of s+3, three steps succeed. The fourth fails, sets the hit flag
  // and still moves the counter to s+4.
  std::uint64_t s = work_limit_steps();
  work_limit_set(s + 3);
  work_limit_clear_hit();
  EXPECT_TRUE(work_step());
  EXPECT_TRUE(work_step());
  EXPECT_TRUE(work_step());
  EXPECT_FALSE(work_limit_hit());
  EXPECT_FALSE(work_step());
  EXPECT_TRUE(work_limit_hit());
  EXPECT_EQ(work_limit_steps(), s + 4);
  // After the reset and the cleared flag a step succeeds again, which leaves the shared state
  // usable by later tests.
  work_limit_reset();
  work_limit_clear_hit();
  EXPECT_TRUE(work_step());
}

TEST(PyValue, Helpers) {
  // Keys are given as text and keep their order, so item 1 is key "b" with its two-element list.
  PyValue d = py_dict_of({{"a", py_int(1)}, {"b", py_list_of({py_float(0.5), py_none()})}});
  ASSERT_TRUE(d.is_dict());
  EXPECT_EQ(py_len_raw(d), 2u);
  EXPECT_EQ(dict_obj(d).items[1].first.as_str(), "b");
  EXPECT_EQ(py_len_raw(dict_obj(d).items[1].second), 2u);
  EXPECT_TRUE(py_tuple_of({py_int(1)}).is_tuple());

  PyValue shared = py_new_str("k");
  // The pair adds two references to shared, 3 in all. drop_dict_items releases both and empties
  // the vector.
  std::vector<PyPair> pairs{{shared, shared}};
  EXPECT_EQ(shared.obj()->refs, 3u);
  drop_dict_items(pairs);
  EXPECT_TRUE(pairs.empty());
  EXPECT_EQ(shared.obj()->refs, 1u);
}
