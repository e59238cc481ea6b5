// Bridges to inputs and JSON; ordering, identity, item access, iteration,
// sum, membership, min/max and copysign. Where Python has an answer the
// expectations are CPython's (3.11; sum follows the compensated summation of
// later versions on purpose).
#include "qo/runtime/pybridge.h"
#include "qo/runtime/floattext.h"
#include "qo/runtime/py.h"
#include "qo/runtime/pyre.h"
#include "qo/runtime/pysym.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <variant>
#include <vector>

using namespace qo;

namespace {

using namespace qo::test_support;

// Equal values are merged, so {2, 1, 2.0} keeps two items, the first of the equal ones staying, as
// the JSON case [2,1] shows.
PyValue set(std::vector<PyValue> v) { return set_from_values(std::move(v)); }
PyValue dict(std::vector<PyPair> v) { return py_new_dict(std::move(v)); }

// A list that holds itself: [1, [...]].
PyValue self_list() {
  PyValue a = list({py_int(1)});
  // Item 1 becomes a second reference to a itself. Tests break this cycle at the end by setting
  // that item to None.
  py_list_append(a, a);
  return a;
}
// `depth` lists, each holding the next; the innermost is empty.
PyValue nested(std::size_t depth) {
  PyValue v = list({});
  // Each round wraps the previous list, so a depth of 3 gives [[[]]], with the empty innermost
  // list counted as one level.
  for (std::size_t i = 1; i < depth; ++i) v = list({v});
  return v;
}

std::string json_of(const PyValue& v) {
  auto r = py_to_json(v);
  // Errors become text as well, so success and failure compare as plain strings.
  if (!r.ok()) return "error " + r.error().debug_text();
  return to_json_text(r.value());
}

template <class T>
std::string outcome(const PyRes<T>& r) {
  if (r.is_error()) return r.error().debug_text();
  if (r.is_na()) return "not applicable";
  if constexpr (std::is_same_v<T, bool>)
    return r.value() ? "true" : "false";
  else
    return std::string(r.value().type_name()) + " " + py_repr(r.value());
}
std::string text_of(const PyError& e) { return e.debug_text(); }

// Both comparison and containment report this error when nesting, or a value reached inside
// itself, goes too deep.
const PyError kDepthError = other_error("maximum recursion depth exceeded in comparison");

}  // namespace

// ---------------------------------------------------------------------------
// py_from_input

TEST(PyFromInput, EveryKind) {
  struct Case {
    TypedInput in;
    const char* repr;
  };
  // Whole floats keep their float repr (1.0), and integers come in as int. An edge without a
  // weight becomes a 2-tuple, one with a weight a 3-tuple.
  const Case cases[] = {
      {TypedInput::number(2.5), "2.5"},
      {TypedInput::number(-0.0), "-0.0"},
      {TypedInput::integer(-42), "-42"},
      {TypedInput::text("h\xc3\xa9"), "'h\xc3\xa9'"},
      {TypedInput::boolean(true), "True"},
      {TypedInput::vector({1.0, 2.5}), "[1.0, 2.5]"},
      {TypedInput::vector({}), "[]"},
      {TypedInput::matrix({{1.0, 2.0}, {3.0}}), "[[1.0, 2.0], [3.0]]"},
      {TypedInput::edges({{"a", "b", 2.0}, {"b", "c", std::nullopt}}), "[('a', 'b', 2.0), ('b', 'c')]"},
  };
  for (const auto& c : cases) EXPECT_EQ(py_repr(py_from_input(c.in)), c.repr);
  // number gives a float even for a whole value.
  EXPECT_TRUE(py_from_input(TypedInput::number(3.0)).is_float());
  EXPECT_TRUE(py_from_input(TypedInput::integer(3)).is_int());
  // Matrix rows are lists of their own.
  PyValue m = py_from_input(TypedInput::matrix({{1.0}, {2.0}}));
  // Changing row 0 shows up in the matrix's repr, so each row is a list reached from the matrix,
  // not a copy.
  PyValue row0 = py_getitem(m, py_int(0)).value();
  ASSERT_TRUE(py_setitem(row0, py_int(0), py_int(9)).ok());
  EXPECT_EQ(py_repr(m), "[[9], [2.0]]");
}

// ---------------------------------------------------------------------------
// py_to_json

TEST(PyToJson, Table) {
  mpz_class huge;
  // 10^4300 has one digit more than 10^4299, and the table shows that only the shorter one is
  // written out; the longer one becomes null.
  mpz_ui_pow_ui(huge.get_mpz_t(), 10, 4300);  // 4301 digits
  mpz_class largest;
  mpz_ui_pow_ui(largest.get_mpz_t(), 10, 4299);  // 4300 digits
  // 2·pi has no free symbols, so it is written as its float value.
  SymExpr two_pi = sym_node(SymKind::Product, {sym_rational(mpq_class(2)), sym_constant(SymKind::Pi)});
  struct Case {
    PyValue v;
    std::string json;
  };
  // Floats use repr spelling (1e+16, 1e-05) and keep ".0" on whole values. -0.0 comes out as 0.0,
  // and NaN or infinity as null. Complex values become objects with re and im, fractions and mpf
  // values their float value, and tuples and sets arrays. Keys are written as their str(), so int
  // 1 and text "1" clash, and the later value takes the first key's place.
  const Case cases[] = {
      {py_none(), "null"},
      {py_bool(true), "true"},
      {py_int(-7), "-7"},
      {py_int(INT64_MIN), "-9223372036854775808"},
      {big("18446744073709551616"), "18446744073709551616"},
      {bigint_to_value(largest), "1" + std::string(4299, '0')},
      {bigint_to_value(huge), "null"},
      {py_float(2.5), "2.5"},
      {py_float(-2.0), "-2.0"},
      {py_float(1e16), "1e+16"},
      {py_float(1e-5), "1e-05"},
      {py_float(0.1), "0.1"},
      {py_float(-0.0), "0.0"},
      {py_float(kNan), "null"},
      {py_float(-kInf), "null"},
      {py_complex(1.5, -2), R"({"re":1.5,"im":-2.0})"},
      {py_complex(kNan, -0.0), R"({"re":null,"im":0.0})"},
      {frac(1, 3), "0.3333333333333333"},
      {frac(-1, 2), "-0.5"},
      {mpf(3, -2), "0.75"},
      {str("a\"b\n"), R"("a\"b\n")"},
      {list({py_int(1), py_float(kInf), str("x")}), R"([1,null,"x"])"},
      {tup({}), "[]"},
      {set({py_int(2), py_int(1), py_float(2.0)}), "[2,1]"},
      {dict({{str("a"), py_int(1)}, {py_int(2), list({py_none()})}}), R"({"a":1,"2":[null]})"},
      // Keys by their str(); a later equal text replaces the value in the first place.
      {dict({{py_int(1), str("a")}, {str("x"), py_int(0)}, {str("1"), str("b")}}), R"({"1":"b","x":0})"},
      {dict({{tup({py_int(1), str("a")}), py_bool(false)}}), R"j({"(1, 'a')":false})j"},
      {dict({{py_none(), py_int(1)}, {py_float(0.5), py_int(2)}}), R"({"None":1,"0.5":2})"},
      {py_new_sym(two_pi), "6.283185307179586"},
      {py_new_sym(sym_constant(SymKind::E)), "2.718281828459045"},
      {py_new_sym(sym_constant(SymKind::Zoo)), "\"zoo\""},
  };
  for (const auto& c : cases) EXPECT_EQ(json_of(c.v), c.json) << py_repr(c.v);
}

TEST(PyToJson, NumbersAreJsonNumbers) {
  // Each float, from the smallest subnormal to the largest finite value, must give text the JSON
  // number grammar accepts and that parses back to exactly the same double.
  const double xs[] = {1e16, 1e-5, 5e-324, 1.7976931348623157e308, -123456.789, 1e22, 0.30000000000000004};
  for (double x : xs) {
    Json j = py_to_json(py_float(x)).value();
    ASSERT_TRUE(j.is_number());
    EXPECT_TRUE(is_json_number_text(j.number_text())) << j.number_text();
    EXPECT_EQ(parse_decimal(j.number_text()), x);
  }
}

TEST(PyToJson, SymbolicValuesWithFreeSymbolsAreText) {
  SymExpr x_plus_1 = sym_node(SymKind::Sum, {sym_symbol("x"), sym_rational(mpq_class(1))});
  // With a free symbol there is no number to write, so the value becomes a string equal to
  // sym_to_text. A Poly is first turned into a symbolic expression.
  Json j = py_to_json(py_new_sym(x_plus_1)).value();
  ASSERT_TRUE(j.is_string());
  EXPECT_EQ(j.as_string(), sym_to_text(x_plus_1));
  Poly p;
  p.coeffs = {mpq_class(1), mpq_class(2)};
  p.name = str("t");
  Json pj = py_to_json(py_new_poly(p)).value();
  ASSERT_TRUE(pj.is_string());
  EXPECT_EQ(pj.as_string(), sym_to_text(poly_to_sym(p)));
}

TEST(PyToJson, CallablesAndRegexValuesAreNull) {
  auto pattern = re_prepare("b");
  ASSERT_TRUE(pattern.ok());
  PyValue match = re_call(pattern.value(), "search", str("abc"), 0).value();
  ASSERT_TRUE(match.is(PyKind::Match));
  // Patterns and matches have no JSON form, so each becomes null inside the list instead of
  // failing the whole conversion.
  EXPECT_EQ(json_of(list({py_new_pattern(pattern.value()), match})), "[null,null]");
}

TEST(PyToJson, SelfContainingContainersAreRefused) {
  PyValue a = self_list();
  // A container met again while it is still being encoded is refused, whether the cycle runs
  // through a list, through a dict and tuple, or through a dict key.
  EXPECT_EQ(json_of(a), "error " + text_of(other_error("Circular reference detected")));
  // Through a dict and a tuple.
  PyValue d = dict({});
  py_dict_put(d, str("k"), tup({d}));
  EXPECT_EQ(json_of(list({d})), "error " + text_of(other_error("Circular reference detected")));
  // A key holding a self-containing list.
  EXPECT_EQ(json_of(dict({{tup({a}), py_int(1)}})), "error " + text_of(other_error("Circular reference detected")));
  // Shared parts are not cycles.
  PyValue shared = list({py_int(1)});
  // The same list placed three times is written three times. Only a value reached inside itself is
  // a cycle.
  EXPECT_EQ(json_of(list({shared, shared, dict({{str("s"), shared}})})), R"([[1],[1],{"s":[1]}])");
  // Break the cycles so that the values are released.
  py_setitem(a, py_int(1), py_none());
  py_dict_put(d, str("k"), py_none());
}

TEST(PyToJson, NestingDepthIsBoundedByTheJsonReader) {
  // kJsonMaxDepth levels are written, and the text parses back. One level more is refused while
  // encoding, so py_to_json does not produce text the JSON reader would reject for depth.
  EXPECT_NE(json_of(nested(kJsonMaxDepth)).rfind("error", 0), 0u);
  std::string text = json_of(nested(kJsonMaxDepth));
  EXPECT_TRUE(std::holds_alternative<Json>(parse_json(text)));
  EXPECT_EQ(json_of(nested(kJsonMaxDepth + 1)),
            "error " + text_of(other_error("maximum recursion depth exceeded while encoding a JSON object")));
}

// ---------------------------------------------------------------------------
// Ordering

TEST(PyLtLe, Table) {
  // 2^70 is far outside int64, so it is a BigInt.
  mpz_class two70 = mpz_class(1) << 70;
  struct Case {
    PyValue a, b;
    std::string lt, le;
  };
  // Kinds with no order between them share this message, while a set against a list names the
  // operator instead.
  const std::string no_order = text_of(type_error("'<' not supported"));
  // Sets are ordered by subset: {1} < {1, 2} holds, equal sets are <= but not <, and {3} against
  // {1, 2} is neither. Lists and tuples compare item by item, and a shorter prefix is smaller.
  // Every comparison with NaN is false.
  const Case cases[] = {
      {py_int(1), py_float(2.5), "true", "true"},
      {py_bool(true), py_int(2), "true", "true"},
      {bigint_to_value(two70), py_float(1.5), "false", "false"},
      {py_float(1.5), bigint_to_value(two70), "true", "true"},
      {py_float(1.0), py_float(kNan), "false", "false"},
      {py_float(kNan), py_float(1.0), "false", "false"},
      {py_int(2), py_int(2), "false", "true"},
      {py_float(-0.0), py_float(0.0), "false", "true"},
      // A BigInt against a float compares exactly: 2^70 + 1 is above the float 2^70.
      {big("1180591620717411303425"), py_float(1180591620717411303424.0), "false", "false"},
      {py_float(1180591620717411303424.0), big("1180591620717411303425"), "true", "true"},
      {py_int(9007199254740993LL), py_float(9007199254740992.0), "false", "true"},  // as floats
      {frac(1, 3), py_float(0.3333333333333333), "false", "false"},
      {frac(1, 3), frac(1, 2), "true", "true"},
      {str("abc"), str("abd"), "true", "true"},
      {str("b"), str("abc"), "false", "false"},
      {str("Z"), str("\xc3\xa9"), "true", "true"},
      {list({py_int(1), py_int(2)}), list({py_int(1), py_int(3)}), "true", "true"},
      {list({py_int(1)}), list({py_int(1), py_int(0)}), "true", "true"},
      {tup({py_int(2)}), tup({py_int(1), py_int(9)}), "false", "false"},
      {list({py_int(1), py_float(2.0)}), list({py_int(1), py_int(2)}), "false", "true"},
      {set({py_int(1)}), set({py_int(1), py_int(2)}), "true", "true"},
      {set({py_int(1), py_int(2)}), set({py_int(1), py_int(2)}), "false", "true"},
      {set({py_int(1), py_int(2)}), set({py_int(2), py_int(1)}), "false", "true"},
      {set({py_int(3)}), set({py_int(1), py_int(2)}), "false", "false"},
      {set({}), set({}), "false", "true"},
      {set({py_int(1)}), list({py_int(1)}), text_of(type_error("unsupported operand for <")),
       text_of(type_error("unsupported operand for <="))},
      {list({py_int(1)}), set({py_int(1)}), text_of(type_error("unsupported operand for <")),
       text_of(type_error("unsupported operand for <="))},
      {str("a"), list({}), no_order, no_order},
      {list({}), tup({}), no_order, no_order},
      {py_none(), py_int(1), no_order, no_order},
      {py_complex(1, 0), py_int(2), no_order, no_order},
      {list({str("a")}), list({py_int(1)}), no_order, no_order},
      {mpf(1, 0), py_float(1.5), "true", "true"},
      {mpf(3, -1), py_int(1), "false", "false"},
      // An mpf is ordered at full precision by < but as a double by <=.
      {mpf(1, 0), bigint_to_value(mpz_class(1)), "false", "true"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcome(py_lt(c.a, c.b)), c.lt) << py_repr(c.a) << " < " << py_repr(c.b);
    EXPECT_EQ(outcome(py_le(c.a, c.b)), c.le) << py_repr(c.a) << " <= " << py_repr(c.b);
  }
}

TEST(PyLtLe, MpfPrecision) {
  // 1 + 2^-60 as an mpf: above 1 at full precision, equal to 1.0 as a double.
  auto* m = new PyMpfObj();
  m->man = (mpz_class(1) << 60) + 1;
  m->exp = -60;
  PyValue x = py_new_mpf(m);
  EXPECT_EQ(outcome(py_lt(py_float(1.0), x)), "true");
  // Both results holding at once shows that < and <= take different paths for an mpf, as the last
  // table case also does.
  EXPECT_EQ(outcome(py_le(x, py_float(1.0))), "true");
}

TEST(PyLtLe, TakeOneWorkStepEach) {
  // Two comparisons move the global counter by 2. A limit equal to the current count makes the
  // next call fail and set the hit flag. The reset and clear then restore the shared state.
  std::uint64_t before = work_limit_steps();
  ASSERT_TRUE(py_lt(py_int(1), py_int(2)).ok());
  ASSERT_TRUE(py_le(py_int(1), py_int(2)).ok());
  EXPECT_EQ(work_limit_steps() - before, 2u);
  work_limit_set(work_limit_steps());
  EXPECT_EQ(py_lt(py_int(1), py_int(2)).error(), work_limit_error());
  EXPECT_EQ(py_le(py_int(1), py_int(2)).error(), work_limit_error());
  EXPECT_TRUE(work_limit_hit());
  work_limit_reset();
  work_limit_clear_hit();
}

TEST(PyLtLe, SelfContainingListsAreRefusedNotRecursedForever) {
  PyValue a = self_list();
  PyValue b = self_list();
  // Comparing two lists [1, [...]] reaches item 1 again and again; the depth bound turns this into
  // kDepthError for both operators.
  EXPECT_EQ(py_lt(a, b).error(), kDepthError);
  EXPECT_EQ(py_le(a, b).error(), kDepthError);
  // One well-founded side ends the comparison (as in CPython).
  EXPECT_EQ(outcome(py_lt(a, list({py_int(1), list({py_int(2)})}))), "true");
  // The second items differ at once: [0] against a, whose first item is 1, is decided by 0 < 1.
  EXPECT_EQ(outcome(py_le(list({py_int(1), list({py_int(0)})}), a)), "true");
  // Kinds that are not ordered fail as usual.
  EXPECT_EQ(py_lt(a, tup({})).error(), type_error("'<' not supported"));
  EXPECT_EQ(py_le(dict({{py_int(0), a}}), dict({{py_int(0), b}})).error(), type_error("'<' not supported"));
  // Sets of tuples that hold the cyclic lists.
  PyValue sa = set({tup({a})});
  PyValue sb = set({tup({b})});
  // Ordering the sets compares tuples whose equality reaches the cyclic lists, so the depth error
  // passes up through set ordering too.
  EXPECT_EQ(py_lt(sa, sb).error(), kDepthError);
  EXPECT_EQ(py_le(sa, sb).error(), kDepthError);
  // Breaking the cycles lets the lists be released.
  py_setitem(a, py_int(1), py_none());
  py_setitem(b, py_int(1), py_none());
}

TEST(PyLtLe, DeepNestingIsRefused) {
  // kMaxCompareDepth levels compare fine against one level more, but two lists that are both one
  // level past the bound are refused. py_check_nesting applies the same bound on its own.
  EXPECT_EQ(outcome(py_lt(nested(kMaxCompareDepth), nested(kMaxCompareDepth + 1))), "true");
  EXPECT_EQ(py_lt(nested(kMaxCompareDepth + 1), nested(kMaxCompareDepth + 1)).error(), kDepthError);
  EXPECT_EQ(py_check_nesting(nested(kMaxCompareDepth + 1)).error(), kDepthError);
  EXPECT_TRUE(py_check_nesting(nested(kMaxCompareDepth)).ok());
  // Wide sharing is walked once, not once per path.
  PyValue v = list({py_int(0)});
  // Each round puts v twice into a new list, so after 200 rounds there are 2^200 paths to the
  // innermost list.
  for (int i = 0; i < 200; ++i) v = list({v, v});
  EXPECT_TRUE(py_check_nesting(v).ok());
}

// ---------------------------------------------------------------------------
// Identity

TEST(PyIs, Table) {
  PyValue l = list({});
  PyValue s = str("abc");
  PyValue d = dict({});
  PyValue f = py_float(1.5);
  PyValue bi = big("123456789012345678901");
  struct Case {
    PyValue a, b;
    bool same;
  };
  // Identity follows CPython's caching: None, booleans and ints from -5 to 256 are the same object
  // each time, so 256 is 256 but 257 is not. Even f is f and bi is bi are false, while a list, str
  // or dict is identical only to the same reference.
  const Case cases[] = {
      {py_none(), py_none(), true},
      {py_bool(true), py_bool(true), true},
      {py_bool(true), py_int(1), false},
      {py_int(256), py_int(256), true},
      {py_int(257), py_int(257), false},
      {py_int(-5), py_int(-5), true},
      {py_int(-6), py_int(-6), false},
      {f, f, false},
      {bi, bi, false},
      {l, l, true},
      {l, list({}), false},
      {s, s, true},
      {s, str("abc"), false},
      {d, d, true},
      {py_none(), py_int(0), false},
  };
  for (const auto& c : cases) EXPECT_EQ(py_is(c.a, c.b), c.same) << py_repr(c.a) << " is " << py_repr(c.b);
}

// ---------------------------------------------------------------------------
// Item access

TEST(PyGetitem, Table) {
  auto pattern = re_prepare("(a)(?P<rest>.*)");
  ASSERT_TRUE(pattern.ok());
  // The match holds group 1 and the named group rest, reached by number or by name through
  // py_getitem.
  PyValue match = re_call(pattern.value(), "match", str("abc"), 0).value();
  mpz_class two64 = mpz_class(1) << 64;
  struct Case {
    PyValue c, i;
    std::string expect;
  };
  // Text is indexed by code point, not by byte: index 1 and -4 reach the same two-byte character,
  // and the four-byte sequence counts as one. A True index reads item 1. Dict lookup goes by
  // equality, so 1.0, True and (1.0,) find keys 1 and (1,). A BigInt index is unsupported, while
  // INT64_MIN is just out of range.
  const Case cases[] = {
      {str("h\xc3\xa9llo"), py_int(1), "str '\xc3\xa9'"},
      {str("h\xc3\xa9llo"), py_int(-4), "str '\xc3\xa9'"},
      {str("abc"), py_int(-1), "str 'c'"},
      {str("a\xf0\x9f\x98\x80z"), py_int(2), "str 'z'"},
      {str("abc"), py_int(3), text_of(index_error())},
      {str("abc"), py_int(-4), text_of(index_error())},
      {str(""), py_int(0), text_of(index_error())},
      {str("abc"), str("a"), text_of(type_error("an integer is required"))},
      {list({py_int(1), py_int(2)}), py_bool(true), "int 2"},
      {list({py_int(1), py_int(2)}), py_int(-2), "int 1"},
      {list({py_int(1), py_int(2)}), py_int(INT64_MIN), text_of(index_error())},
      {list({py_int(1), py_int(2)}), py_float(1.0), text_of(type_error("an integer is required"))},
      {tup({py_int(1), py_int(2)}), bigint_to_value(two64), text_of(unsupported_error("an integer beyond 64 bits"))},
      {tup({py_int(1), py_int(2)}), py_int(1), "int 2"},
      {dict({{py_int(1), str("a")}}), py_float(1.0), "str 'a'"},
      {dict({{py_int(1), str("a")}}), py_bool(true), "str 'a'"},
      {dict({{py_int(1), str("a")}}), str("x"), text_of(key_error("'x'"))},
      {dict({{tup({py_int(1)}), str("t")}}), tup({py_float(1.0)}), "str 't'"},
      {dict({}), list({py_int(1)}), text_of(key_error("[1]"))},
      {match, py_int(1), "str 'a'"},
      {match, str("rest"), "str 'bc'"},
      {py_int(5), py_int(0), text_of(type_error("object is not subscriptable"))},
      {set({py_int(1)}), py_int(0), text_of(type_error("object is not subscriptable"))},
      {py_none(), py_int(0), text_of(type_error("object is not subscriptable"))},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(py_getitem(c.c, c.i)), c.expect) << py_repr(c.c) << "[" << py_repr(c.i) << "]";
}

TEST(PyGetitem, ItemsAreSharedNotCopied) {
  PyValue inner = list({});
  PyValue outer = list({inner});
  // The item comes back as another reference to the stored list, so appending through got changes
  // inner.
  PyValue got = py_getitem(outer, py_int(0)).value();
  py_list_append(got, py_int(1));
  EXPECT_EQ(py_repr(inner), "[1]");
}

TEST(PySetitem, ListsAndDicts) {
  PyValue l = list({py_int(1), py_int(2)});
  ASSERT_TRUE(py_setitem(l, py_int(-1), str("x")).ok());
  EXPECT_EQ(py_repr(l), "[1, 'x']");
  // Out-of-range, float and over-64-bit indexes all fail without changing the list, as the repr
  // afterwards shows.
  EXPECT_EQ(py_setitem(l, py_int(2), py_int(0)).error(), index_error());
  EXPECT_EQ(py_setitem(l, py_float(0.0), py_int(0)).error(), type_error("an integer is required"));
  EXPECT_EQ(py_setitem(l, big("18446744073709551616"), py_int(0)).error(),
            unsupported_error("an integer beyond 64 bits"));
  EXPECT_EQ(py_repr(l), "[1, 'x']");

  PyValue d = dict({{str("a"), py_int(1)}});
  ASSERT_TRUE(py_setitem(d, str("b"), py_int(2)).ok());
  EXPECT_EQ(py_repr(d), "{'a': 1, 'b': 2}");
  // An existing key keeps its position and only its value changes.
  ASSERT_TRUE(py_setitem(d, str("a"), py_int(3)).ok());
  EXPECT_EQ(py_repr(d), "{'a': 3, 'b': 2}");
  // An equal key keeps the stored key: d[1.0] after d[1].
  PyValue n = dict({{py_int(1), str("one")}});
  ASSERT_TRUE(py_setitem(n, py_float(1.0), str("uno")).ok());
  EXPECT_EQ(py_repr(n), "{1: 'uno'}");
}

TEST(PySetitem, RefusedKindsReleaseTheItem) {
  PyValue item = list({});
  ASSERT_EQ(item.obj()->refs, 1u);
  const PyValue targets[] = {tup({py_int(1)}), str("abc"), set({}), py_int(3)};
  for (const auto& t : targets) {
    // Each refused assignment must give back the reference it was handed, so the item's count
    // stays 1 for tuples, text, sets and ints, and also for an out-of-range list index.
    EXPECT_EQ(py_setitem(t, py_int(0), item).error(), type_error("object does not support item assignment"));
    EXPECT_EQ(item.obj()->refs, 1u) << py_repr(t);
  }
  PyValue l = list({py_int(0)});
  EXPECT_EQ(py_setitem(l, py_int(5), item).error(), index_error());
  EXPECT_EQ(item.obj()->refs, 1u);
}

TEST(PySetitem, KeysThatHoldTheDictItself) {
  // d[[d]] = 1 twice: the first assignment stores a key that holds d, after
  // which the keys reach d again; the second is refused, never a crash.
  PyValue d = dict({});
  ASSERT_TRUE(py_setitem(d, list({d}), py_int(1)).ok());
  EXPECT_EQ(py_len_raw(d), 1u);
  // The new key [d] must be compared with the stored key, whose item d holds that same key, so
  // equality goes deeper and deeper until the depth bound. setitem, getitem and contains all
  // report it.
  EXPECT_EQ(py_setitem(d, list({d}), py_int(2)).error(), kDepthError);
  EXPECT_EQ(py_getitem(d, list({d})).error(), kDepthError);
  EXPECT_EQ(py_contains(d, list({d})).error(), kDepthError);
  // A well-founded key is still found or added.
  ASSERT_TRUE(py_setitem(d, str("k"), py_int(3)).ok());
  EXPECT_EQ(outcome(py_getitem(d, str("k"))), "int 3");
  // Release the cycle.
  dict_obj(d).items.clear();
}

TEST(PyLen, Table) {
  struct Case {
    PyValue v;
    std::string expect;
  };
  // len counts code points, so a one-byte and a two-byte character give 2, and a four-byte
  // sequence gives 1. The set made from 1, 1.0 and 2 has two items.
  const Case cases[] = {
      {str("a\xc3\xa9"), "int 2"},
      {str("\xf0\x9f\x98\x80"), "int 1"},
      {str(""), "int 0"},
      {dict({}), "int 0"},
      {dict({{py_int(1), py_int(2)}}), "int 1"},
      {list({py_int(1), py_int(2)}), "int 2"},
      {tup({py_none()}), "int 1"},
      {set({py_int(1), py_float(1.0), py_int(2)}), "int 2"},
      {py_int(5), text_of(type_error("object has no len()"))},
      {py_none(), text_of(type_error("object has no len()"))},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(py_len(c.v)), c.expect) << py_repr(c.v);
}

// ---------------------------------------------------------------------------
// Iteration

std::vector<std::string> walk(PyIter it, PyValue grow_list = PyValue(), std::size_t stop_growing = 0) {
  std::vector<std::string> seen;
  while (auto v = shared_list_next(it)) {
    seen.push_back(py_repr(*v));
    // After each of the first stop_growing items, 100 plus the count seen so far is appended. The
    // loop stops after 101 items as a guard against endless growth.
    if (grow_list.is_list() && seen.size() <= stop_growing) py_list_append(grow_list, py_int(100 + seen.size()));
    if (seen.size() > 100) break;
  }
  return seen;
}

TEST(PyIter, ListsAreSeenLiveOthersAsSnapshots) {
  PyValue l = list({py_int(1), py_int(2)});
  std::vector<std::string> expected{"1", "2", "101", "102"};
  // Lists are iterated live, so 101 and 102, appended while walking [1, 2], are also visited.
  EXPECT_EQ(walk(py_iter(l).value(), l, 2), expected);

  // A list that shrinks during the loop ends early.
  PyValue s = list({py_int(1), py_int(2), py_int(3)});
  PyIter it = py_iter(s).value();
  EXPECT_EQ(py_repr(*shared_list_next(it)), "1");
  list_obj(s).items.pop_back();
  // After two pops one item remains, and it was already yielded, so the next call ends the
  // iteration.
  list_obj(s).items.pop_back();
  EXPECT_FALSE(shared_list_next(it).has_value());

  // Text iterates by code point, a dict by its keys in insertion order, and a set in its stored
  // order.
  EXPECT_EQ(walk(py_iter(str("h\xc3\xa9")).value()), (std::vector<std::string>{"'h'", "'\xc3\xa9'"}));
  EXPECT_EQ(walk(py_iter(dict({{str("a"), py_int(1)}, {py_int(2), py_int(3)}})).value()),
            (std::vector<std::string>{"'a'", "2"}));
  EXPECT_EQ(walk(py_iter(tup({py_none()})).value()), (std::vector<std::string>{"None"}));
  EXPECT_EQ(walk(py_iter(set({py_int(3), py_int(1)})).value()), (std::vector<std::string>{"3", "1"}));
  EXPECT_TRUE(walk(py_iter(list({})).value()).empty());
  EXPECT_EQ(py_iter(py_int(5)).error(), type_error("object is not iterable"));
  EXPECT_EQ(py_iter(py_none()).error(), type_error("object is not iterable"));
}

TEST(PyIter, SnapshotIgnoresLaterChangesOfASet) {
  PyValue s = set({py_int(1)});
  PyIter it = py_iter(s).value();
  // The append changes the set's items, but the iterator made earlier still yields only 1.
  py_list_append(s, py_int(2));
  EXPECT_EQ(py_repr(*shared_list_next(it)), "1");
  EXPECT_FALSE(shared_list_next(it).has_value());
}

// ---------------------------------------------------------------------------
// sum

TEST(PySum, Table) {
  // Ten 0.1 floats sum to exactly 1.0, and 1e100 + 1 - 1e100 keeps the 1.0, both of which plain
  // double addition gets wrong.
  PyValue tenths = list(std::vector<PyValue>(10, py_float(0.1)));
  mpz_class two70 = mpz_class(1) << 70;
  struct Case {
    PyValue items;
    std::optional<PyValue> start;
    std::string expect;
    std::uint64_t steps;
  };
  // The counts fit one work step per item added, except that float items, and anything added to a
  // float total, take none. So [1, 2.5, 3] costs one step, for the 1, and a float start costs 0.
  // INT64_MAX + 1 becomes a BigInt, and a dict sums its keys.
  const Case cases[] = {
      {list({py_int(1), py_int(2), py_int(3)}), std::nullopt, "int 6", 3},
      {list({py_int(1), py_float(2.5), py_int(3)}), std::nullopt, "float 6.5", 1},
      {tenths, std::nullopt, "float 1.0", 0},
      {list({py_float(1e308), py_float(1e308)}), std::nullopt, "float inf", 0},
      {list({py_float(1e100), py_float(1.0), py_float(-1e100)}), std::nullopt, "float 1.0", 0},
      {list({py_int(INT64_MAX), py_int(1)}), std::nullopt, "int 9223372036854775808", 2},
      {list({bigint_to_value(two70), py_float(0.5)}), std::nullopt, "float 1.1805916207174113e+21", 1},
      {list({py_bool(true), py_bool(true)}), std::nullopt, "int 2", 2},
      {list({str("a")}), str("b"), "str 'ba'", 1},
      {list({}), std::nullopt, "int 0", 0},
      {list({}), str("s"), "str 's'", 0},
      {tup({py_int(1), py_int(2)}), py_float(0.5), "float 3.5", 0},
      {list({py_int(1), frac(1, 2)}), std::nullopt, "Fraction Fraction(3, 2)", 2},
      {list({list({py_int(1)}), list({py_int(2)})}), list({}), "list [1, 2]", 2},
      {set({py_int(4), py_int(5)}), std::nullopt, "int 9", 2},
      {dict({{py_int(4), str("x")}}), std::nullopt, "int 4", 1},
      {list({py_int(1), py_complex(0, 1)}), std::nullopt, "complex (1+1j)", 2},
      {list({py_int(1), str("a")}), std::nullopt, text_of(type_error("unsupported operand for +")), 2},
      {py_int(5), std::nullopt, text_of(type_error("object is not iterable")), 0},
  };
  for (const auto& c : cases) {
    // The counter is global, so the cost is measured as a difference around each call.
    std::uint64_t before = work_limit_steps();
    EXPECT_EQ(outcome(py_sum(c.items, c.start)), c.expect) << py_repr(c.items);
    EXPECT_EQ(work_limit_steps() - before, c.steps) << py_repr(c.items);
  }
}

TEST(PySum, BigIntegerBeyondTheFloatRange) {
  mpz_class huge;
  mpz_ui_pow_ui(huge.get_mpz_t(), 10, 400);
  // 10^400 is beyond the double range, so converting it for the float addition fails with an
  // overflow error instead of giving infinity.
  EXPECT_EQ(py_sum(list({bigint_to_value(huge), py_float(1.0)})).error(), overflow_error());
}

// ---------------------------------------------------------------------------
// Membership, min/max, copysign

TEST(PyContains, Table) {
  struct Case {
    PyValue container, item;
    std::string expect;
  };
  // Text membership is a substring search, and the empty text is found in every text, the empty
  // one included; an item that is not text is a type error. Other containers go by equality, so
  // 1.0 is found among ints, but a separate NaN is not. Dicts search their keys, not their values.
  const Case cases[] = {
      {str("abc"), str(""), "true"},
      {str(""), str(""), "true"},
      {str("abc"), str("bc"), "true"},
      {str("abc"), str("ac"), "false"},
      {str("h\xc3\xa9"), str("\xc3\xa9"), "true"},
      {str("abc"), py_int(1), text_of(type_error("a str is required"))},
      {list({py_int(1), py_int(2)}), py_float(1.0), "true"},
      {list({py_int(1), py_int(2)}), py_int(3), "false"},
      {list({py_float(kNan)}), py_float(kNan), "false"},
      {tup({list({py_int(1)})}), list({py_float(1.0)}), "true"},
      {dict({{py_int(2), py_int(0)}}), py_int(2), "true"},
      {dict({{py_int(2), py_int(0)}}), py_int(0), "false"},
      {set({str("a")}), str("a"), "true"},
      {str("abc"), list({}), text_of(type_error("a str is required"))},
      {py_int(5), py_int(5), text_of(type_error("object is not iterable"))},
  };
  for (const auto& c : cases)
    EXPECT_EQ(outcome(py_contains(c.container, c.item)), c.expect) << py_repr(c.item) << " in " << py_repr(c.container);
}

TEST(PyContains, SelfContainingValues) {
  PyValue a = self_list();
  PyValue b = self_list();
  // b in a compares b with a's items, and b == a goes down through the cyclic item 1 until the
  // depth bound. Searching for 1 stops at the first item, and [2] is ruled out without reaching
  // the bound.
  EXPECT_EQ(py_contains(a, b).error(), kDepthError);
  EXPECT_EQ(outcome(py_contains(list({py_int(1), list({py_int(2)})}), a)), "false");
  EXPECT_EQ(outcome(py_contains(a, py_int(1))), "true");
  EXPECT_EQ(outcome(py_contains(a, list({py_int(2)}))), "false");
  py_setitem(a, py_int(1), py_none());
  py_setitem(b, py_int(1), py_none());
}

TEST(PyMinMax, TiesKeepTheFirst) {
  struct Case {
    PyValue a, b;
    std::string min, max;
  };
  // Ties keep the first argument, so min(1, 1.0) is int 1 while min(1.0, 1) is float 1.0.
  // Comparisons with NaN are false, so whichever argument comes first is kept.
  const Case cases[] = {
      {py_int(1), py_float(1.0), "int 1", "int 1"},
      {py_float(1.0), py_int(1), "float 1.0", "float 1.0"},
      {py_int(3), py_float(2.5), "float 2.5", "int 3"},
      {str("b"), str("a"), "str 'a'", "str 'b'"},
      {py_float(kNan), py_int(1), "float nan", "float nan"},
      {py_int(1), py_float(kNan), "int 1", "int 1"},
      {str("a"), list({}), text_of(type_error("'<' not supported")), text_of(type_error("'<' not supported"))},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcome(py_min_max(c.a, c.b, false)), c.min) << "min(" << py_repr(c.a) << ", " << py_repr(c.b) << ")";
    EXPECT_EQ(outcome(py_min_max(c.a, c.b, true)), c.max) << "max(" << py_repr(c.a) << ", " << py_repr(c.b) << ")";
  }
}

TEST(PyMathCopysign, Table) {
  struct Case {
    PyValue a, b;
    std::string expect;
  };
  // Any numeric pair gives a float with the magnitude of a and the sign of b: 3 with -0.0 gives
  // -3.0, and False counts as positive. The signbit checks show that a NaN's sign is carried both
  // as the sign source and as the result.
  const Case cases[] = {
      {py_int(3), py_float(-0.0), "float -3.0"},
      {py_float(-2.0), py_int(1), "float 2.0"},
      {py_float(kNan), py_int(-1), "float nan"},
      {frac(1, 2), py_bool(false), "float 0.5"},
      {str("x"), py_int(1), text_of(type_error("a number is required"))},
      {py_int(1), str("x"), text_of(type_error("a number is required"))},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(py_math_copysign(c.a, c.b)), c.expect);
  EXPECT_TRUE(std::signbit(py_math_copysign(py_int(1), py_float(-kNan)).value().as_float()));
  EXPECT_TRUE(std::signbit(py_math_copysign(py_float(kNan), py_int(-1)).value().as_float()));
}
