// Methods called by name: dispatch, text methods, container methods, and the
// Pattern, Match, Expr and Poly methods. Where these follow CPython the
// expectations were produced by CPython 3.11 and are kept here as data.
#include "qo/pymethods.h"

#include "qo/pyre.h"
#include "qo/pysym.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace qo;

namespace {

// One-letter builders keep the case tables short: S makes a str, L a list, T a tuple, D a dict, St
// a set built through set_from_values, Q a Fraction, and big an integer from decimal text.
PyValue S(std::string_view s) { return py_new_str(s); }
PyValue L(std::vector<PyValue> v) { return py_new_list(std::move(v)); }
PyValue T(std::vector<PyValue> v) { return py_new_tuple(std::move(v)); }
PyValue D(std::vector<PyPair> v) { return py_new_dict(std::move(v)); }
PyValue St(std::vector<PyValue> v) { return set_from_values(std::move(v)); }
// The rational is not canonicalized here, so callers pass an already reduced numerator and
// denominator, as every row does.
PyValue Q(long n, long d) { return py_new_fraction(mpq_class(n, d)); }
PyValue big(const char* decimal) { return bigint_to_value(mpz_class(decimal)); }

// Rows read as receiver, method name and arguments; py_call_method resolves the name by the
// receiver's kind.
PyResult call(const PyValue& recv, std::string_view name, const std::vector<PyValue>& args = {}) {
  return py_call_method(recv, name, args);
}

// Same kind at the top and the same repr (which also fixes the kinds inside);
// Sets, whose repr depends on insertion order, compare by equality.
::testing::AssertionResult same_value(const PyValue& got, const PyValue& want) {
  // Kind is checked first, then repr for everything but sets. Comparing repr is stricter than
  // py_equal, so a result of 1.0 where 1 is wanted fails even though the two are equal.
  if (got.kind() != want.kind())
    return ::testing::AssertionFailure() << "kind " << got.type_name() << ", want " << want.type_name() << ": "
                                         << py_repr(got);
  if (got.is_set() ? !py_equal(got, want) : py_repr(got) != py_repr(want))
    return ::testing::AssertionFailure() << py_repr(got) << ", want " << py_repr(want);
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult gives(const PyResult& r, const PyValue& want) {
  // A result that is neither a value nor an error is the not-applicable state, shown as n/a.
  if (!r.ok()) return ::testing::AssertionFailure() << "error " << (r.is_error() ? r.error().debug_text() : "n/a");
  return same_value(r.value(), want);
}

::testing::AssertionResult fails(const PyResult& r, PyErrorKind kind, std::string_view text = {}) {
  if (!r.is_error()) return ::testing::AssertionFailure() << "no error: " << (r.ok() ? py_repr(r.value()) : "n/a");
  // Kind and text must both match; the default empty text only matches an error whose text is
  // empty.
  if (r.error() != PyError(kind, std::string(text)))
    return ::testing::AssertionFailure() << "error " << r.error().debug_text();
  return ::testing::AssertionSuccess();
}

// The receiver text is kept as a C string so each row can build a fresh str and compare it back
// afterwards.
struct TextCase {
  const char* recv;
  const char* name;
  std::vector<PyValue> args;
  PyValue want;
};

}  // namespace

// ---------------------------------------------------------------------------
// Text methods

TEST(StrMethods, FollowCpython) {
  // Rows cover case mapping that changes length (ß to SS, ligatures, dotted capital I) and strip
  // with Unicode whitespace or with a set of characters. They also cover split with and without a
  // separator, and find, index and count, whose offsets count code points and may be negative or
  // out of range. In 日本語テキスト a start of -4 means 7 - 4 = 3, where テ is found. True as a start acts
  // as 1, so 'abc'.find('a', True) is -1, and an empty needle is counted len + 1 times.
  const TextCase cases[] = {
    {"abc", "upper", {py_int(1), py_int(2)}, S("ABC")},
    {"Straße", "upper", {}, S("STRASSE")},
    {"ﬁx ŉ ǰ", "upper", {}, S("FIX ʼN J\u030c")},
    {"héllo wörld", "upper", {}, S("HÉLLO WÖRLD")},
    {"ΟΔΟΣ", "lower", {}, S("οδος")},
    {"ΟΔΟΣ ΟΔΟΣ.", "lower", {}, S("οδος οδος.")},
    {"İstanbul", "lower", {}, S("i\u0307stanbul")},
    {"ABC Déjà", "lower", {}, S("abc déjà")},
    {"", "lower", {}, S("")},
    {"xxhixx", "strip", {S("x")}, S("hi")},
    {"  hi\x0a""", "strip", {}, S("hi")},
    {"\u3000\u00a0 hi \u2003\u2028", "strip", {}, S("hi")},
    {"abcba", "strip", {S("ab")}, S("c")},
    {"hi", "strip", {S("")}, S("hi")},
    {"ééhié", "strip", {S("é")}, S("hi")},
    {"   ", "strip", {}, S("")},
    {"abc", "strip", {S("abc")}, S("")},
    {" a ", "strip", {S(" "), S("x")}, S("a")},
    {" a  b ", "split", {}, L({S("a"), S("b")})},
    {"", "split", {}, L({})},
    {"   \x09""\x0a"" ", "split", {}, L({})},
    {"a\u3000b\u00a0c\u2029d", "split", {}, L({S("a"), S("b"), S("c"), S("d")})},
    {"a,,b,", "split", {S(",")}, L({S("a"), S(""), S("b"), S("")})},
    {"a,b", "split", {S(","), py_int(0)}, L({S("a"), S("b")})},
    {"", "split", {S(",")}, L({S("")})},
    {"a<>b<><>c", "split", {S("<>")}, L({S("a"), S("b"), S(""), S("c")})},
    {"aaa", "split", {S("aa")}, L({S(""), S("a")})},
    {"x", "split", {S("x")}, L({S(""), S("")})},
    {"héllo wörld", "split", {S("ö")}, L({S("héllo w"), S("rld")})},
    {"héllo", "find", {S("l")}, py_int(2)},
    {"abc", "find", {S("")}, py_int(0)},
    {"abc", "find", {S(""), py_int(3)}, py_int(3)},
    {"abc", "find", {S(""), py_int(4)}, py_int(-1)},
    {"abcabc", "find", {S("c"), py_int(-2)}, py_int(5)},
    {"abcabc", "find", {S("a"), py_int(-100)}, py_int(0)},
    {"abcabc", "find", {S("a"), py_int(1)}, py_int(3)},
    {"abcabc", "find", {S("a"), py_none()}, py_int(0)},
    {"abc", "find", {S("a"), py_bool(true)}, py_int(-1)},
    {"ééé", "find", {S("é"), py_int(1)}, py_int(1)},
    {"abc", "find", {S("z")}, py_int(-1)},
    {"", "find", {S("")}, py_int(0)},
    {"", "find", {S(""), py_int(1)}, py_int(-1)},
    {"日本語テキスト", "find", {S("テ"), py_int(-4)}, py_int(3)},
    {"abcabc", "index", {S("c"), py_int(3)}, py_int(5)},
    {"héllo", "index", {S("llo")}, py_int(2)},
    {"aaaa", "count", {S("aa")}, py_int(2)},
    {"abc", "count", {S("")}, py_int(4)},
    {"abc", "count", {S(""), py_int(3)}, py_int(1)},
    {"abc", "count", {S("a"), py_int(10)}, py_int(0)},
    {"ababab", "count", {S("ab"), py_int(-3)}, py_int(1)},
    {"ééé", "count", {S("")}, py_int(4)},
    {"abc", "count", {S(""), py_int(-1)}, py_int(2)},
    {"", "count", {S("")}, py_int(1)},
    {",", "join", {L({S("a"), S("b")})}, S("a,b")},
    {",", "join", {L({})}, S("")},
    {"-", "join", {S("abc")}, S("a-b-c")},
    {", ", "join", {T({S("x"), S("y"), S("z")})}, S("x, y, z")},
    {"", "join", {L({S("ab"), S("cd")})}, S("abcd")},
    {"é", "join", {D({{S("k"), py_int(1)}, {S("l"), py_int(2)}})}, S("kél")},
    {"-42", "zfill", {py_int(6)}, S("-00042")},
    {"42", "zfill", {py_int(1)}, S("42")},
    {"42", "zfill", {py_int(-3)}, S("42")},
    {"", "zfill", {py_int(2)}, S("00")},
    {"+", "zfill", {py_int(3)}, S("+00")},
    {"x-1", "zfill", {py_int(5)}, S("00x-1")},
    {"é", "zfill", {py_int(3)}, S("00é")},
    {"-", "zfill", {py_int(1)}, S("-")},
    {"3.5", "zfill", {py_bool(true)}, S("3.5")},
    {"ab", "ljust", {py_int(5)}, S("ab   ")},
    {"ab", "rjust", {py_int(5)}, S("   ab")},
    {"ab", "ljust", {py_int(5), S("*")}, S("ab***")},
    {"ab", "rjust", {py_int(-1)}, S("ab")},
    {"é", "ljust", {py_int(3), S("ü")}, S("éüü")},
    {"abc", "rjust", {py_int(3), S("x")}, S("abc")},
    {"日本", "rjust", {py_int(4), S("・")}, S("・・日本")},
  };
  for (const auto& c : cases) {
    PyValue recv = S(c.recv);
    EXPECT_TRUE(gives(call(recv, c.name, c.args), c.want)) << "'" << c.recv << "'." << c.name;
    EXPECT_EQ(recv.as_str(), c.recv) << "the receiver is never changed";
  }
}

// Where these methods depart from CPython on purpose: words are cut at spaces
// only, the first letter takes the upper-case mapping, an empty separator
// splits at every character boundary, only the first fill character counts,
// further arguments are not read, and White_Space decides what is blank.
TEST(StrMethods, OwnRules) {
  // In title, 'o-neil' keeps its lower n because only spaces start words, and a tab does not start
  // one either. split('') on 'ab' gives '', 'a', 'b', '', and a maxsplit of 1 is ignored. An
  // INT64_MIN start acts as 0, while an INT64_MAX start lies past the end and finds nothing.
  const TextCase cases[] = {
      {"hello  WORLD", "title", {}, S("Hello  World")},
      {"  hello  world ", "title", {}, S("  Hello  World ")},
      {"o-neil smith", "title", {}, S("O-neil Smith")},
      {"a\tb c", "title", {}, S("A\tb C")},
      {"it's mcDONALD", "title", {}, S("It's Mcdonald")},
      {"\u01c6emal", "title", {}, S("\u01c4emal")},
      {"ßa straße", "title", {}, S("SSa Straße")},
      {"ΑΣ ΟΔΟΣ", "title", {}, S("\u0391\u03c2 \u039f\u03b4\u03bf\u03c2")},
      {"", "title", {}, S("")},
      {" ", "title", {}, S(" ")},
      {"ab", "split", {S("")}, L({S(""), S("a"), S("b"), S("")})},
      {"é", "split", {S("")}, L({S(""), S("é"), S("")})},
      {"", "split", {S("")}, L({S(""), S("")})},
      {"a,b,c", "split", {S(","), py_int(1)}, L({S("a"), S("b"), S("c")})},
      {"a\x1f" "b", "split", {}, L({S("a\x1f" "b")})},
      {"\x1c" "a\x1c" " ", "strip", {}, S("\x1c" "a\x1c")},
      {"\u0085a\u2029", "strip", {}, S("a")},
      {"ab", "ljust", {py_int(5), S("*-")}, S("ab***")},
      {"ab", "rjust", {py_int(4), S("")}, S("  ab")},
      {"ab", "ljust", {py_int(4), S("éx"), py_int(9)}, S("abéé")},
      {"abcabc", "find", {S("a"), py_int(1), py_int(2)}, py_int(3)},
      {"abcabc", "index", {S("a"), py_int(1), py_int(2)}, py_int(3)},
      {"aaa", "count", {S("a"), py_int(0), py_int(1)}, py_int(3)},
      {"abc", "find", {S("b"), py_int(INT64_MIN)}, py_int(1)},
      {"abc", "find", {S(""), py_int(INT64_MAX)}, py_int(-1)},
      {"abc", "count", {S("c"), py_int(INT64_MIN)}, py_int(1)},
      {"42", "zfill", {py_int(INT64_MIN)}, S("42")},
      {"ab", "rjust", {py_int(INT64_MIN), S("*")}, S("ab")},
      {"xy", "upper", {S("ignored"), py_none()}, S("XY")},
      {"x", "join", {L({S("a"), S("b")}), py_int(5)}, S("axb")},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(gives(call(S(c.recv), c.name, c.args), c.want)) << "'" << c.recv << "'." << c.name;
}

// Bad arguments are TypeErrors with short texts, and a float start such as 1.0 is refused rather
// than converted. An integer offset or width beyond 64 bits, such as 2^70, is Unsupported, and
// index turns find's -1 into a ValueError. Names are matched exactly, case and trailing space
// included; an unknown one is reported as Unsupported with 'str.' plus the name.
TEST(StrMethods, Errors) {
  struct Case {
    const char* recv;
    const char* name;
    std::vector<PyValue> args;
    PyErrorKind kind;
    const char* text;
  };
  const Case cases[] = {
      {"abc", "find", {}, PyErrorKind::Type, "missing argument"},
      {"abc", "index", {}, PyErrorKind::Type, "missing argument"},
      {"abc", "count", {}, PyErrorKind::Type, "missing argument"},
      {"abc", "count", {py_int(1)}, PyErrorKind::Type, "a str is required"},
      {"abc", "find", {py_none(), py_int(1)}, PyErrorKind::Type, "a str is required"},
      {"hi", "strip", {py_none()}, PyErrorKind::Type, "a str is required"},
      {"hi", "split", {py_none()}, PyErrorKind::Type, "a str is required"},
      {"hi", "split", {L({S(",")})}, PyErrorKind::Type, "a str is required"},
      {"abc", "find", {S("a"), big("1180591620717411303424")}, PyErrorKind::Unsupported, "an integer beyond 64 bits"},
      {"abc", "find", {S("a"), py_float(1.0)}, PyErrorKind::Type, "an integer is required"},
      {"abc", "count", {S("a"), S("1")}, PyErrorKind::Type, "an integer is required"},
      {"abc", "index", {S("z")}, PyErrorKind::Value, "substring not found"},
      {"abc", "index", {S("a"), py_int(4)}, PyErrorKind::Value, "substring not found"},
      {"abc", "index", {S(""), py_int(4)}, PyErrorKind::Value, "substring not found"},
      {"abc", "index", {S("a"), py_int(1)}, PyErrorKind::Value, "substring not found"},
      {",", "join", {}, PyErrorKind::Type, "join"},
      {",", "join", {L({S("a"), py_int(1)})}, PyErrorKind::Type, "a str is required"},
      {",", "join", {L({py_none()})}, PyErrorKind::Type, "a str is required"},
      {",", "join", {py_int(5)}, PyErrorKind::Type, "object is not iterable"},
      {"1", "zfill", {}, PyErrorKind::Type, "zfill"},
      {"1", "zfill", {py_float(1.5)}, PyErrorKind::Type, "an integer is required"},
      {"1", "zfill", {big("-99999999999999999999")}, PyErrorKind::Unsupported, "an integer beyond 64 bits"},
      {"1", "ljust", {}, PyErrorKind::Type, "width"},
      {"1", "rjust", {}, PyErrorKind::Type, "width"},
      {"1", "ljust", {py_int(5), py_int(1)}, PyErrorKind::Type, "a str is required"},
      {"1", "rjust", {py_int(5), py_none()}, PyErrorKind::Type, "a str is required"},
      {"1", "ljust", {S("5"), py_int(1)}, PyErrorKind::Type, "an integer is required"},
      {"abc", "casefold", {}, PyErrorKind::Unsupported, "str.casefold"},
      {"abc", "center", {py_int(9)}, PyErrorKind::Unsupported, "str.center"},
      {"abc", "UPPER", {}, PyErrorKind::Unsupported, "str.UPPER"},
      {"abc", "keys", {}, PyErrorKind::Unsupported, "str.keys"},
      {"abc", "", {}, PyErrorKind::Unsupported, "str."},
      {"abc", "upper ", {}, PyErrorKind::Unsupported, "str.upper "},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(fails(call(S(c.recv), c.name, c.args), c.kind, c.text)) << "'" << c.recv << "'." << c.name;
}

// Padding and joining to absurd sizes give an error value instead of
// exhausting memory.
TEST(StrMethods, AbsurdSizesAreRefused) {
  // Each request needs at least 2^31 characters, and all are refused with the same Unsupported
  // text.
  const char* too_long = "string result is too long";
  EXPECT_TRUE(fails(call(S("ab"), "zfill", {py_int(INT64_MAX)}), PyErrorKind::Unsupported, too_long));
  EXPECT_TRUE(fails(call(S("-1"), "zfill", {py_int(std::int64_t(1) << 40)}), PyErrorKind::Unsupported, too_long));
  EXPECT_TRUE(fails(call(S("ab"), "ljust", {py_int(INT64_MAX)}), PyErrorKind::Unsupported, too_long));
  EXPECT_TRUE(fails(call(S("ab"), "rjust", {py_int(std::int64_t(1) << 31), S("é")}), PyErrorKind::Unsupported,
                    too_long));
  // 4096 items joined by a 1 MiB separator would need 4 GiB.
  PyValue empty = S("");
  // 4096 references to one empty string; only the 4095 separators of 2^20 bytes add length.
  PyValue items = L(std::vector<PyValue>(4096, empty));
  EXPECT_TRUE(fails(call(S(std::string(1 << 20, '-')), "join", {items}), PyErrorKind::Unsupported, too_long));
  // Just inside the limit's neighbourhood a modest padding still works.
  auto r = call(S("7"), "zfill", {py_int(100000)});
  ASSERT_TRUE(r.ok());
  // zfill pads on the left, so the single digit ends the 100000-character result.
  EXPECT_EQ(r.value().as_str().size(), 100000u);
  EXPECT_EQ(r.value().as_str().back(), '7');
}

// ---------------------------------------------------------------------------
// Dispatch

TEST(MethodDispatch, MissingMethodWordsByKind) {
  struct Fn final : PyFunctionObj {
    PyResult call(std::span<const PyValue>) override { return py_none(); }
  };
  // re_prepare compiles the pattern, and re_call with search over 'xa' produces a real Match
  // receiver.
  auto pattern = re_prepare("(a)");
  ASSERT_TRUE(pattern.ok());
  PyValue pat = py_new_pattern(pattern.value());
  PyValue match = re_call(pattern.value(), "search", S("xa"), 0).value();
  ASSERT_TRUE(match.is(PyKind::Match));
  // Only the mantissa is set; the mpf's value plays no part in the dispatch check.
  auto* m = new PyMpfObj();
  m->man = 3;
  struct Case {
    PyValue recv;
    const char* name;
    const char* text;
  };
  const Case cases[] = {
      {py_none(), "x", "method .x"},
      {py_bool(true), "bit_length", "method .bit_length"},
      {py_int(3), "bit_length", "method .bit_length"},
      {big("100000000000000000000"), "bit_length", "method .bit_length"},
      {py_float(1.5), "is_integer", "method .is_integer"},
      {py_complex(1, 2), "conjugate", "method .conjugate"},
      {Q(1, 3), "limit_denominator", "method .limit_denominator"},
      {py_new_function(new Fn()), "call", "method .call"},
      {py_new_mpf(m), "sqrt", "method .sqrt"},
      {L({}), "append", "method .append"},
      {L({}), "keys", "method .keys"},
      {L({}), "get", "method .get"},
      {T({}), "pop", "method .pop"},
      {T({}), "copy", "method .copy"},
      {D({}), "values", "method .values"},
      {D({}), "update", "method .update"},
      {D({}), "setdefault", "method .setdefault"},
      {D({}), "popitem", "method .popitem"},
      {D({}), "index", "method .index"},
      {St({}), "sort", "method set.sort"},
      {St({}), "get", "method set.get"},
      {pat, "search", "re.search"},
      {pat, "fullmatch", "re.fullmatch"},
      {pat, "findall", "re.findall"},
      {match, "expand", "Match.expand"},
      {py_new_sym(sym_symbol("x")), "expand", "expression method .expand"},
      {py_new_poly(Poly{{mpq_class(1)}, S("x"), {}}), "factor", "polynomial method .factor"},
  };
  // Each call passes one empty list as argument, so the expected error comes from the unknown name
  // and not from a missing argument.
  for (const auto& c : cases)
    EXPECT_TRUE(fails(call(c.recv, c.name, {L({})}), PyErrorKind::Unsupported, c.text))
        << c.recv.type_name() << "." << c.name;
}

// method_first_arg puts the method name in its missing-argument text. method_arg_text reads
// argument i as text, failing with a TypeError for a non-str and with 'missing argument' when i is
// past the end.
TEST(MethodDispatch, ArgumentReaders) {
  std::vector<PyValue> none;
  std::vector<PyValue> two = {S("a"), py_int(2)};
  EXPECT_TRUE(fails(method_first_arg(none, "get"), PyErrorKind::Type, "get() missing an argument"));
  EXPECT_TRUE(gives(method_first_arg(two, "get"), S("a")));
  EXPECT_EQ(method_arg_text(two, 0).value(), "a");
  EXPECT_EQ(method_arg_text(two, 1).error(), type_error("a str is required"));
  EXPECT_EQ(method_arg_text(two, 2).error(), type_error("missing argument"));
}

// ---------------------------------------------------------------------------
// Container methods

namespace {

// Pairs the call's expected result with the receiver's expected state, so methods that mutate,
// such as pop and clear, are checked for both.
struct ContainerCase {
  PyValue recv;
  const char* name;
  std::vector<PyValue> args;
  PyValue want;
  PyValue after;  // the receiver afterwards
};

}  // namespace

// index and count match with py_equal, so 2.0 finds 2, 0.5 matches 1/2, and True, 1, 1.0 and
// Fraction(1, 1) all count as 1 while '1' does not; a list never equals a tuple. pop takes an
// index, with negatives counting from the end and True read as 1. dict get and pop match keys the
// same way, 1.0 finding 1 and 5/2 finding 2.5, and keys and items return lists.
TEST(ContainerMethods, ListTupleDictFollowCpython) {
  const ContainerCase cases[] = {
    {L({py_int(1), py_int(2), py_int(2)}), "index", {py_int(2)}, py_int(1), L({py_int(1), py_int(2), py_int(2)})},
    {L({py_int(1), py_int(2), py_int(2)}), "index", {py_float(2.0)}, py_int(1), L({py_int(1), py_int(2), py_int(2)})},
    {L({py_int(1), py_int(2), py_int(1)}), "index", {py_int(1)}, py_int(0), L({py_int(1), py_int(2), py_int(1)})},
    {L({Q(1, 2), py_float(1.5), S("a")}), "index", {py_float(0.5)}, py_int(0), L({Q(1, 2), py_float(1.5), S("a")})},
    {L({py_bool(true), py_int(1), py_float(1.0), Q(1, 1), S("1")}), "count", {py_int(1)}, py_int(4), L({py_bool(true), py_int(1), py_float(1.0), Q(1, 1), S("1")})},
    {L({L({py_int(1), py_int(2)}), T({py_int(1), py_int(2)}), L({py_int(1), py_float(2.0)})}), "count", {L({py_int(1), py_int(2)})}, py_int(2), L({L({py_int(1), py_int(2)}), T({py_int(1), py_int(2)}), L({py_int(1), py_float(2.0)})})},
    {L({L({py_int(1), py_int(2)}), T({py_int(1), py_int(2)})}), "index", {T({py_int(1), py_int(2)})}, py_int(1), L({L({py_int(1), py_int(2)}), T({py_int(1), py_int(2)})})},
    {L({py_none(), py_int(0), py_bool(false)}), "count", {py_none()}, py_int(1), L({py_none(), py_int(0), py_bool(false)})},
    {L({}), "count", {py_int(0)}, py_int(0), L({})},
    {T({py_int(1), py_int(2)}), "index", {py_int(2)}, py_int(1), T({py_int(1), py_int(2)})},
    {T({S("a"), S("b"), S("a")}), "count", {S("a")}, py_int(2), T({S("a"), S("b"), S("a")})},
    {L({py_int(1), py_int(2), py_int(3)}), "pop", {}, py_int(3), L({py_int(1), py_int(2)})},
    {L({py_int(1), py_int(2), py_int(3)}), "pop", {py_int(-1)}, py_int(3), L({py_int(1), py_int(2)})},
    {L({py_int(1), py_int(2), py_int(3)}), "pop", {py_int(-3)}, py_int(1), L({py_int(2), py_int(3)})},
    {L({py_int(1), py_int(2), py_int(3)}), "pop", {py_int(0)}, py_int(1), L({py_int(2), py_int(3)})},
    {L({py_int(1), py_int(2), py_int(3)}), "pop", {py_bool(true)}, py_int(2), L({py_int(1), py_int(3)})},
    {L({py_int(1), py_int(2), py_int(3)}), "copy", {}, L({py_int(1), py_int(2), py_int(3)}), L({py_int(1), py_int(2), py_int(3)})},
    {L({py_int(1), py_int(2), py_int(3)}), "clear", {}, py_none(), L({})},
    {D({{S("a"), py_int(1)}}), "get", {S("b")}, py_none(), D({{S("a"), py_int(1)}})},
    {D({{S("a"), py_int(1)}}), "get", {S("b"), py_int(0)}, py_int(0), D({{S("a"), py_int(1)}})},
    {D({{S("a"), py_int(1)}}), "get", {S("a"), py_int(0)}, py_int(1), D({{S("a"), py_int(1)}})},
    {D({{py_int(1), S("one")}, {py_float(2.5), S("x")}}), "get", {py_float(1.0)}, S("one"), D({{py_int(1), S("one")}, {py_float(2.5), S("x")}})},
    {D({{py_int(1), S("one")}, {py_float(2.5), S("x")}}), "get", {Q(5, 2)}, S("x"), D({{py_int(1), S("one")}, {py_float(2.5), S("x")}})},
    {D({{S("a"), py_int(1)}, {S("b"), py_int(2)}}), "pop", {S("a")}, py_int(1), D({{S("b"), py_int(2)}})},
    {D({{S("a"), py_int(1)}, {S("b"), py_int(2)}, {S("c"), py_int(3)}}), "pop", {S("b")}, py_int(2), D({{S("a"), py_int(1)}, {S("c"), py_int(3)}})},
    {D({{S("a"), py_int(1)}}), "pop", {S("z"), py_none()}, py_none(), D({{S("a"), py_int(1)}})},
    {D({{S("a"), py_int(1)}}), "items", {}, L({T({S("a"), py_int(1)})}), D({{S("a"), py_int(1)}})},
    {D({}), "keys", {}, L({}), D({})},
    {D({{S("x"), L({py_int(1)})}, {py_int(2), T({py_int(3)})}}), "keys", {}, L({S("x"), py_int(2)}), D({{S("x"), L({py_int(1)})}, {py_int(2), T({py_int(3)})}})},
    {D({{S("x"), L({py_int(1)})}, {py_int(2), T({py_int(3)})}}), "items", {}, L({T({S("x"), L({py_int(1)})}), T({py_int(2), T({py_int(3)})})}), D({{S("x"), L({py_int(1)})}, {py_int(2), T({py_int(3)})}})},
    {D({{S("x"), py_int(1)}, {S("y"), py_int(2)}}), "copy", {}, D({{S("x"), py_int(1)}, {S("y"), py_int(2)}}), D({{S("x"), py_int(1)}, {S("y"), py_int(2)}})},
    {D({{S("x"), py_int(1)}, {S("y"), py_int(2)}}), "clear", {}, py_none(), D({})},
  };
  for (const auto& c : cases) {
    // The repr is taken before the call because pop and clear change the receiver, and the message
    // should show what it held.
    std::string before = py_repr(c.recv);
    EXPECT_TRUE(gives(call(c.recv, c.name, c.args), c.want)) << before << "." << c.name;
    EXPECT_TRUE(same_value(c.recv, c.after)) << before << "." << c.name;
  }
}

// Set methods take any number of iterable arguments, a string giving its characters, and match
// members by py_equal. So the union of {1, 2.5} with 1.0, 5/2, True and 3 adds only 3, add(2.0)
// leaves {1, 2} unchanged, and discard(1.0) removes 1. Non-mutating methods must leave the
// receiver as it was, which the after column checks.
TEST(ContainerMethods, SetsFollowCpython) {
  // The receiver is given by its items in insertion order.
  const ContainerCase cases[] = {
    {L({py_int(1), py_int(2)}), "union", {L({py_int(2), py_int(3)}), T({py_int(3), py_int(4)})}, St({py_int(1), py_int(2), py_int(3), py_int(4)}), St({py_int(1), py_int(2)})},
    {L({py_int(1), py_int(2)}), "union", {}, St({py_int(1), py_int(2)}), St({py_int(1), py_int(2)})},
    {L({py_int(1), py_int(2)}), "union", {S("ab")}, St({S("b"), py_int(1), py_int(2), S("a")}), St({py_int(1), py_int(2)})},
    {L({py_int(1), py_float(2.5)}), "union", {L({py_float(1.0), Q(5, 2), py_bool(true), py_int(3)})}, St({py_int(1), py_float(2.5), py_int(3)}), St({py_int(1), py_float(2.5)})},
    {L({py_int(1), py_int(2), py_int(3)}), "intersection", {}, St({py_int(1), py_int(2), py_int(3)}), St({py_int(1), py_int(2), py_int(3)})},
    {L({py_int(1), py_int(2), py_int(3)}), "intersection", {L({py_int(2), py_int(3), py_int(4)}), T({py_int(3), py_float(2.0)})}, St({py_float(2.0), py_int(3)}), St({py_int(1), py_int(2), py_int(3)})},
    {L({py_int(1), py_int(2), py_int(3)}), "intersection", {L({})}, St({}), St({py_int(1), py_int(2), py_int(3)})},
    {L({py_int(1), py_int(2), py_int(3)}), "difference", {L({py_int(2)}), T({py_int(3)})}, St({py_int(1)}), St({py_int(1), py_int(2), py_int(3)})},
    {L({py_int(1), py_int(2), py_int(3)}), "difference", {}, St({py_int(1), py_int(2), py_int(3)}), St({py_int(1), py_int(2), py_int(3)})},
    {L({py_int(1), py_int(2)}), "symmetric_difference", {L({py_int(2), py_int(3), py_int(3)})}, St({py_int(1), py_int(3)}), St({py_int(1), py_int(2)})},
    {L({py_int(1), py_int(2)}), "symmetric_difference", {L({})}, St({py_int(1), py_int(2)}), St({py_int(1), py_int(2)})},
    {L({S("a"), S("b")}), "symmetric_difference", {S("bc")}, St({S("c"), S("a")}), St({S("b"), S("a")})},
    {L({py_int(1), py_int(2)}), "issubset", {L({py_int(1), py_int(2), py_int(3)})}, py_bool(true), St({py_int(1), py_int(2)})},
    {L({py_int(1), py_int(2)}), "issubset", {L({py_float(1.0), py_int(3)})}, py_bool(false), St({py_int(1), py_int(2)})},
    {L({}), "issubset", {L({})}, py_bool(true), St({})},
    {L({py_int(1), py_int(2)}), "issuperset", {L({py_float(1.0)})}, py_bool(true), St({py_int(1), py_int(2)})},
    {L({py_int(1), py_int(2)}), "issuperset", {L({py_int(1), py_int(5)})}, py_bool(false), St({py_int(1), py_int(2)})},
    {L({py_int(1), py_int(2)}), "issuperset", {L({})}, py_bool(true), St({py_int(1), py_int(2)})},
    {L({py_int(1), py_int(2)}), "isdisjoint", {L({py_int(3), py_int(4)})}, py_bool(true), St({py_int(1), py_int(2)})},
    {L({py_int(1), py_int(2)}), "isdisjoint", {T({py_float(2.0)})}, py_bool(false), St({py_int(1), py_int(2)})},
    {L({}), "isdisjoint", {L({py_int(1)})}, py_bool(true), St({})},
    {L({py_int(1), py_int(2)}), "add", {py_float(2.0)}, py_none(), St({py_int(1), py_int(2)})},
    {L({py_int(1), py_int(2)}), "add", {py_int(3)}, py_none(), St({py_int(1), py_int(2), py_int(3)})},
    {L({py_int(1), py_int(2)}), "discard", {py_int(9)}, py_none(), St({py_int(1), py_int(2)})},
    {L({py_int(1), py_int(2)}), "discard", {py_float(1.0)}, py_none(), St({py_int(2)})},
    {L({py_int(1), py_int(2), py_int(3)}), "remove", {py_int(2)}, py_none(), St({py_int(1), py_int(3)})},
    {L({py_int(1), py_int(2)}), "update", {L({py_int(2), py_int(3)}), S("x")}, py_none(), St({py_int(1), py_int(2), py_int(3), S("x")})},
    {L({py_int(1), py_int(2), py_int(3)}), "intersection_update", {L({py_int(3), py_int(1), py_int(7)})}, py_none(), St({py_int(1), py_int(3)})},
    {L({py_int(1), py_int(2), py_int(3)}), "difference_update", {L({py_int(1)}), L({py_int(3)})}, py_none(), St({py_int(2)})},
    {L({py_int(1), py_int(2)}), "copy", {}, St({py_int(1), py_int(2)}), St({py_int(1), py_int(2)})},
    {L({py_int(1), py_int(2)}), "clear", {}, py_none(), St({})},
  };
  for (const auto& c : cases) {
    // A fresh set is built from the listed items for every row, so a mutation in one row never
    // reaches another.
    PyValue recv = St(py_items_copy(c.recv));
    std::string before = py_repr(recv);
    EXPECT_TRUE(gives(call(recv, c.name, c.args), c.want)) << before << "." << c.name;
    EXPECT_TRUE(same_value(recv, c.after)) << before << "." << c.name;
  }
}
