// Methods called by name: dispatch, text methods, container methods, and the
// Pattern, Match, Expr and Poly methods. Where these follow CPython the
// expectations were produced by CPython 3.11 and are kept here as data.
#include "qo/runtime/pymethods.h"

#include "qo/runtime/pyre.h"
#include "qo/runtime/pysym.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace qo;

namespace {

// Checks py_call_method, which runs a method chosen by its name, against tables of receiver,
// method name, arguments and expected result for text, list, tuple, dict, set, regex Pattern and
// Match, symbolic Expr and Poly receivers. The small builders make the values, and call forwards
// to the dispatcher. gives, fails and same_value turn each PyResult into a gtest assertion that
// compares kind and repr, or the exact error. The container tables also check the receiver
// afterwards, because some methods change it in place and a failing call must leave it as it was.
// Tests that build self-holding or very deep containers take them apart at the end.
PyValue S(std::string_view s) { return py_new_str(s); }
PyValue L(std::vector<PyValue> v) { return py_new_list(std::move(v)); }
PyValue T(std::vector<PyValue> v) { return py_new_tuple(std::move(v)); }
PyValue D(std::vector<PyPair> v) { return py_new_dict(std::move(v)); }
// Builds a Set from the given items. The Set tables depend on it keeping the order in which the
// items were given.
PyValue St(std::vector<PyValue> v) { return set_from_values(std::move(v)); }
// Builds a Fraction from numerator and denominator. In the tables it stands next to Int and Float
// values to check that equal numbers match whatever their kind.
PyValue Q(long n, long d) { return py_new_fraction(mpq_class(n, d)); }
// Parses a decimal string into a big integer value. The tests use it for integers that do not fit
// in 64 bits, which the methods refuse with an Unsupported error.
PyValue big(const char* decimal) { return bigint_to_value(mpz_class(decimal)); }

// The arguments default to none, so call(recv, "pop") checks the form that takes no arguments.
PyResult call(const PyValue& recv, std::string_view name, const std::vector<PyValue>& args = {}) {
  return py_call_method(recv, name, args);
}

// Same kind at the top and the same repr (which also fixes the kinds inside);
// Sets, whose repr depends on insertion order, compare by equality.
::testing::AssertionResult same_value(const PyValue& got, const PyValue& want) {
  // The kind is compared first, so an Int result never passes where a Float with the same printed
  // value is expected.
  if (got.kind() != want.kind())
    return ::testing::AssertionFailure() << "kind " << got.type_name() << ", want " << want.type_name() << ": "
                                         << py_repr(got);
  // A Set compares by method_equal, and a comparison that itself fails counts as a mismatch. Every
  // other kind compares by repr, which also checks the kinds of nested items.
  if (got.is_set() ? !method_equal(got, want).ok() || !method_equal(got, want).value() : py_repr(got) != py_repr(want))
    return ::testing::AssertionFailure() << py_repr(got) << ", want " << py_repr(want);
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult gives(const PyResult& r, const PyValue& want) {
  // A result that is an error fails the check, and the error's debug text goes into the failure
  // message.
  if (!r.ok()) return ::testing::AssertionFailure() << "error " << (r.is_error() ? r.error().debug_text() : "n/a");
  return same_value(r.value(), want);
}

::testing::AssertionResult fails(const PyResult& r, PyErrorKind kind, std::string_view text = {}) {
  // The check needs an error result. A successful value is printed so the unexpected answer can be
  // seen.
  if (!r.is_error()) return ::testing::AssertionFailure() << "no error: " << (r.ok() ? py_repr(r.value()) : "n/a");
  // The whole PyError is compared, so the expected text must match exactly and is not a substring.
  // The default empty text therefore only matches errors that carry no text, such as the Index
  // errors from list pop.
  if (r.error() != PyError(kind, std::string(text)))
    return ::testing::AssertionFailure() << "error " << r.error().debug_text();
  return ::testing::AssertionSuccess();
}

// One row of a text table. The receiver is kept as a C string and turned into a fresh str value
// for each call.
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
  // Worked cases from the table. 'héllo'.find('l') is 2 because positions count characters, not
  // bytes. Searching 'abc' for '' from 3 gives 3 and from 4 gives -1. 'abc'.count('') is 4, one
  // per boundary, and from -1 it is 2. A start of None reads as no start. A start of True reads as
  // 1. 'abc'.upper with two Int arguments still gives 'ABC'.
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
  // The receiver is built once so it can be checked after the call as well as passed to it.
  for (const auto& c : cases) {
    PyValue recv = S(c.recv);
    EXPECT_TRUE(gives(call(recv, c.name, c.args), c.want)) << "'" << c.recv << "'." << c.name;
    // Text methods return new strings. The receiver's own text must match the original C string
    // after every call.
    EXPECT_EQ(recv.as_str(), c.recv) << "the receiver is never changed";
  }
}

// Where these methods depart from CPython on purpose: words are cut at spaces
// only, the first letter takes the upper-case mapping, an empty separator
// splits at every character boundary, only the first fill character counts,
// further arguments are not read, and White_Space decides what is blank.
TEST(StrMethods, OwnRules) {
  // Worked cases. 'o-neil' becomes 'O-neil' and 'a\tb' keeps 'b' lower case, because only spaces
  // start words. 'ßa' becomes 'SSa'. 'ab'.split('') gives ['', 'a', 'b', '']. A maxsplit of 1 is
  // not read. '\x1f' and '\x1c' are not White_Space, so they are neither split at nor stripped,
  // while U+0085 and U+2029 are. An empty fill falls back to a space. A start of INT64_MIN is
  // treated like 0.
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
      {"1st place", "title", {}, S("1st Place")},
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
  // Only the result is checked here. FollowCpython already covers receivers staying the same.
  for (const auto& c : cases)
    EXPECT_TRUE(gives(call(S(c.recv), c.name, c.args), c.want)) << "'" << c.recv << "'." << c.name;
}

TEST(StrMethods, Errors) {
  // One error row. The kind and the exact text are both compared by fails.
  struct Case {
    const char* recv;
    const char* name;
    std::vector<PyValue> args;
    PyErrorKind kind;
    const char* text;
  };
  // With no argument, find, index and count expect the text 'missing argument'. A wrong kind of
  // needle gives 'a str is required', and a wrong kind of start gives 'an integer is required'.
  // The bare texts 'join', 'zfill' and 'width' are the complete expected messages. An unknown name
  // comes back as 'str.' plus the name exactly as given, so 'UPPER', '' and 'upper ' keep their
  // case and the trailing space.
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
  // Each row is called on a fresh receiver and must fail with exactly the listed kind and text.
  for (const auto& c : cases)
    EXPECT_TRUE(fails(call(S(c.recv), c.name, c.args), c.kind, c.text)) << "'" << c.recv << "'." << c.name;
}

// Needles longer than a few bytes take another search path; the results are
// the same as CPython's.
TEST(StrMethods, LongNeedles) {
  std::string ab10;
  for (int i = 0; i < 10; ++i) ab10 += "ab";
  std::string n = ab10 + "abc" + ab10.substr(0, 10);  // 33 characters that overlap themselves
  // In characters: 0–19 ab10, 20–22 'abc', 23–42 ab10, 43–45 'abc', 46–78 n, 79 'x', 80–112 n,
  // 113–144 the first 32 characters of n, 145 'é', and 146–178 n. That is 179 characters in all.
  std::string t = ab10 + "abc" + ab10 + "abc" + n + "x" + n + n.substr(0, 32) + "\u00e9" + n;
  PyValue recv = S(t), needle = S(n);
  // The text starts with ab10 + 'abc' + ten characters of ab10, which is n itself, so the first
  // match is at 0.
  EXPECT_TRUE(gives(call(recv, "find", {needle}), py_int(0)));
  // The copy of n at 46 starts before 60, so the next match is the one at 80.
  EXPECT_TRUE(gives(call(recv, "find", {needle, py_int(60)}), py_int(80)));
  // n also occurs at 23, but that copy overlaps the one at 0 and is not counted. The counted
  // matches are at 0, 46, 80 and 146. The 32-character prefix before 'é' falls one character
  // short.
  EXPECT_TRUE(gives(call(recv, "count", {needle}), py_int(4)));
  // A start of -40 means 179 - 40 = 139, and the first match from there is at 146.
  EXPECT_TRUE(gives(call(recv, "index", {needle, py_int(-40)}), py_int(146)));
  // Splitting at the four matches gives five pieces: before 0, 33–45, the 'x' at 79, 113–145, and
  // the empty tail after 178.
  auto parts = call(recv, "split", {needle});
  ASSERT_TRUE(parts.ok());
  std::vector<std::size_t> sizes;
  for (const auto& piece : py_items_copy(parts.value())) sizes.push_back(piece.as_str().size());
  EXPECT_EQ(sizes, (std::vector<std::size_t>{0, 13, 1, 34, 0}));  // bytes: the 'é' is two
  // A 5000-character run of 'a' matches every needle character except the last 'b', so the search
  // must end with -1.
  EXPECT_TRUE(gives(call(S(std::string(5000, 'a')), "find", {S(std::string(40, 'a') + "b")}), py_int(-1)));
}

// Padding and joining to absurd sizes give an error value instead of
// exhausting memory.
TEST(StrMethods, AbsurdSizesAreRefused) {
  // Every refusal below expects this exact text with the Unsupported kind.
  const char* too_long = "string result is too long";
  EXPECT_TRUE(fails(call(S("ab"), "zfill", {py_int(INT64_MAX)}), PyErrorKind::Unsupported, too_long));
  // A leading sign changes nothing here: a width of 2^40 is refused like INT64_MAX.
  EXPECT_TRUE(fails(call(S("-1"), "zfill", {py_int(std::int64_t(1) << 40)}), PyErrorKind::Unsupported, too_long));
  EXPECT_TRUE(fails(call(S("ab"), "ljust", {py_int(INT64_MAX)}), PyErrorKind::Unsupported, too_long));
  // A two-byte fill character with a width of 2^31 is also refused.
  EXPECT_TRUE(fails(call(S("ab"), "rjust", {py_int(std::int64_t(1) << 31), S("é")}), PyErrorKind::Unsupported,
                    too_long));
  // 4096 items joined by a 1 MiB separator would need 4 GiB.
  PyValue empty = S("");
  // Every item is empty, so the size of the result comes from the separators alone.
  PyValue items = L(std::vector<PyValue>(4096, empty));
  EXPECT_TRUE(fails(call(S(std::string(1 << 20, '-')), "join", {items}), PyErrorKind::Unsupported, too_long));
  // Just inside the limit's neighbourhood a modest padding still works.
  auto r = call(S("7"), "zfill", {py_int(100000)});
  ASSERT_TRUE(r.ok());
  // All the padding is '0' and the receiver is one byte, so the byte size equals the width of
  // 100000. The last check shows the digit stays at the right end.
  EXPECT_EQ(r.value().as_str().size(), 100000u);
  EXPECT_EQ(r.value().as_str().back(), '7');
}

// ---------------------------------------------------------------------------
// Dispatch

TEST(MethodDispatch, MissingMethodWordsByKind) {
  // A function object whose call returns None. It serves only as a receiver with no methods.
  struct Fn final : PyFunctionObj {
    PyResult call(std::span<const PyValue>) override { return py_none(); }
  };
  // Compiles '(a)' and searches 'xa' to get a real Match value for the dispatch table.
  auto pattern = re_prepare("(a)");
  ASSERT_TRUE(pattern.ok());
  PyValue pat = py_new_pattern(pattern.value());
  PyValue match = re_call(pattern.value(), "search", S("xa"), 0).value();
  ASSERT_TRUE(match.is(PyKind::Match));
  // An mpf receiver with man set to 3, wrapped by py_new_mpf in the table below.
  auto* m = new PyMpfObj();
  m->man = 3;
  struct Case {
    PyValue recv;
    const char* name;
    const char* text;
  };
  // Each receiver kind paired with a method name it does not have. The expected text varies by
  // kind: 'method .name' for most, 'method set.name' for sets, 're.name' for Pattern, 'Match.name'
  // for Match, 'expression method .name' for Expr and 'polynomial method .name' for Poly. Pattern
  // lists search, fullmatch and findall here, while match, split and sub work in the Pattern
  // tests.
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
  // Every call passes one empty list. The Unsupported answer therefore comes from the name, not
  // from the number of arguments.
  for (const auto& c : cases)
    EXPECT_TRUE(fails(call(c.recv, c.name, {L({})}), PyErrorKind::Unsupported, c.text))
        << c.recv.type_name() << "." << c.name;
}

TEST(MethodDispatch, ArgumentReaders) {
  std::vector<PyValue> none;
  std::vector<PyValue> two = {S("a"), py_int(2)};
  // A missing first argument gives a Type error whose text puts the method name before '() missing
  // an argument'.
  EXPECT_TRUE(fails(method_first_arg(none, "get"), PyErrorKind::Type, "get() missing an argument"));
  EXPECT_TRUE(gives(method_first_arg(two, "get"), S("a")));
  // method_arg_text reads position 0 as text. Position 1 holds an Int, and position 2 is past the
  // end, which gives a different text.
  EXPECT_EQ(method_arg_text(two, 0).value(), "a");
  EXPECT_EQ(method_arg_text(two, 1).error(), type_error("a str is required"));
  EXPECT_EQ(method_arg_text(two, 2).error(), type_error("missing argument"));
}

// ---------------------------------------------------------------------------
// Container methods

namespace {

// One container row. 'want' is the result, and 'after' is what the receiver must look like once
// the method has run.
struct ContainerCase {
  PyValue recv;
  const char* name;
  std::vector<PyValue> args;
  PyValue want;
  PyValue after;  // the receiver afterwards
};

}  // namespace

TEST(ContainerMethods, ListTupleDictFollowCpython) {
  // Worked cases. index(2.0) finds the Int 2 at position 1, because numbers match by value.
  // count(1) over [True, 1, 1.0, Fraction 1, '1'] is 4, since the str does not match. [1, 2]
  // equals [1, 2.0] but not (1, 2), giving 2. None does not match 0 or False. pop(True) removes
  // position 1. get(1.0) finds the key 1, and get(Fraction 5/2) finds 2.5.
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
  // c.recv is const, yet pop and clear change what it refers to. The receiver is a handle to a
  // shared object, which is why comparing it with 'after' shows the change.
  for (const auto& c : cases) {
    std::string before = py_repr(c.recv);
    EXPECT_TRUE(gives(call(c.recv, c.name, c.args), c.want)) << before << "." << c.name;
    EXPECT_TRUE(same_value(c.recv, c.after)) << before << "." << c.name;
  }
}

// Worked cases. union('ab') adds 'a' and 'b', because a str is iterated by character. union with
// [1.0, Fraction 5/2, True, 3] adds only 3, since the rest equal items already present. union,
// intersection and difference with no argument return a copy. add(2.0) changes nothing, and
// discard(1.0) removes the Int 1.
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
    // The row gives the receiver as a list, and a fresh Set is built from its items for each row.
    PyValue recv = St(py_items_copy(c.recv));
    std::string before = py_repr(recv);
    EXPECT_TRUE(gives(call(recv, c.name, c.args), c.want)) << before << "." << c.name;
    // After comparison uses same_value, so Sets are compared by equality rather than by insertion
    // order.
    EXPECT_TRUE(same_value(recv, c.after)) << before << "." << c.name;
  }
}

// Key errors carry the repr of the missing key: "'z'", '2.5', '9'. An empty list answers pop with
// an Index error even for a str argument, while a one-item list with '0' gives a Type error.
// set.sort with an argument reports 'object is not iterable', but without one it reports the
// missing method.
TEST(ContainerMethods, ErrorsLeaveTheReceiverAsItWas) {
  struct Case {
    PyValue recv;
    const char* name;
    std::vector<PyValue> args;
    PyErrorKind kind;
    const char* text;
  };
  const Case cases[] = {
      {L({py_int(1), py_int(2)}), "index", {py_int(5)}, PyErrorKind::Value, "5 is not in list"},
      {T({py_int(1), py_int(2)}), "index", {py_int(5)}, PyErrorKind::Value, "5 is not in list"},
      {L({py_int(1)}), "index", {S("x")}, PyErrorKind::Value, "'x' is not in list"},
      {L({py_int(1)}), "index", {L({py_float(2.5)})}, PyErrorKind::Value, "[2.5] is not in list"},
      {L({}), "index", {}, PyErrorKind::Type, "index() missing an argument"},
      {T({}), "index", {}, PyErrorKind::Type, "index() missing an argument"},
      {L({}), "count", {}, PyErrorKind::Type, "count() missing an argument"},
      {T({}), "count", {}, PyErrorKind::Type, "count() missing an argument"},
      {L({py_int(1), py_int(2), py_int(3)}), "pop", {py_int(3)}, PyErrorKind::Index, ""},
      {L({py_int(1), py_int(2), py_int(3)}), "pop", {py_int(-4)}, PyErrorKind::Index, ""},
      {L({py_int(1)}), "pop", {py_int(INT64_MIN)}, PyErrorKind::Index, ""},
      {L({}), "pop", {S("x")}, PyErrorKind::Index, ""},
      {L({}), "pop", {}, PyErrorKind::Index, ""},
      {L({py_int(1)}), "pop", {S("0")}, PyErrorKind::Type, "an integer is required"},
      {L({py_int(1)}), "pop", {big("18446744073709551616")}, PyErrorKind::Unsupported, "an integer beyond 64 bits"},
      {L({py_int(1)}), "add", {}, PyErrorKind::Type, "add() missing an argument"},
      {D({{S("a"), py_int(1)}}), "get", {}, PyErrorKind::Type, "get() missing an argument"},
      {D({{S("a"), py_int(1)}}), "pop", {}, PyErrorKind::Type, "pop() missing an argument"},
      {D({{S("a"), py_int(1)}}), "pop", {S("z")}, PyErrorKind::Key, "'z'"},
      {D({{S("a"), py_int(1)}}), "pop", {py_float(2.5)}, PyErrorKind::Key, "2.5"},
      {St({py_int(1)}), "add", {}, PyErrorKind::Type, "add() missing an argument"},
      {St({py_int(1)}), "remove", {}, PyErrorKind::Type, "remove() missing an argument"},
      {St({py_int(1)}), "discard", {}, PyErrorKind::Type, "discard() missing an argument"},
      {St({py_int(1)}), "remove", {py_int(9)}, PyErrorKind::Key, "9"},
      {St({py_int(1)}), "remove", {S("q")}, PyErrorKind::Key, "'q'"},
      {St({}), "pop", {}, PyErrorKind::Key, "'pop from an empty set'"},
      {St({py_int(1)}), "pop", {py_int(5)}, PyErrorKind::Type, "object is not iterable"},
      {St({py_int(1)}), "union", {L({py_int(2)}), py_int(5)}, PyErrorKind::Type, "object is not iterable"},
      {St({py_int(1)}), "update", {py_none()}, PyErrorKind::Type, "object is not iterable"},
      {St({py_int(1)}), "sort", {py_int(5)}, PyErrorKind::Type, "object is not iterable"},
      {St({py_int(1)}), "sort", {}, PyErrorKind::Unsupported, "method set.sort"},
      {St({}), "issubset", {py_int(5)}, PyErrorKind::Type, "object is not iterable"},
      {St({py_int(1)}), "issubset", {}, PyErrorKind::Type, "issubset() missing an argument"},
      {St({py_int(1)}), "issuperset", {}, PyErrorKind::Type, "issuperset() missing an argument"},
      {St({}), "issuperset", {}, PyErrorKind::Type, "issuperset() missing an argument"},
      {St({py_int(1)}), "isdisjoint", {}, PyErrorKind::Type, "isdisjoint() missing an argument"},
      {St({py_int(1)}), "symmetric_difference", {}, PyErrorKind::Type, "symmetric_difference() missing an argument"},
  };
  // The repr is taken before the call so that any change a failing method made to the receiver
  // shows up.
  for (const auto& c : cases) {
    std::string before = py_repr(c.recv);
    EXPECT_TRUE(fails(call(c.recv, c.name, c.args), c.kind, c.text)) << before << "." << c.name;
    // Equal reprs before and after mean an error never leaves the receiver partly changed.
    EXPECT_EQ(py_repr(c.recv), before) << before << "." << c.name;
  }
}

// Sets keep insertion order: results list the items in the order collected.
TEST(ContainerMethods, SetsKeepInsertionOrder) {
  // Successive pops return 3, 1 and 2 in the order the items were given, then a Key error once the
  // Set is empty.
  PyValue s = St({py_int(3), py_int(1), py_int(2)});
  EXPECT_TRUE(gives(call(s, "pop"), py_int(3)));
  EXPECT_TRUE(gives(call(s, "pop"), py_int(1)));
  EXPECT_TRUE(gives(call(s, "pop"), py_int(2)));
  EXPECT_TRUE(fails(call(s, "pop"), PyErrorKind::Key, "'pop from an empty set'"));

  // Rows compare result and receiver by exact repr, so insertion order is checked too.
  struct Case {
    std::vector<PyValue> items;
    const char* name;
    std::vector<PyValue> args;
    const char* result;
    const char* after;
  };
  // Worked cases. {2, 1}.union([1.0, 0]) skips 1.0, because it equals 1, and appends 0, giving {2,
  // 1, 0}. {5, 1}.symmetric_difference([9, 5, 7, 9]) drops 5, appends 9 once, then 7, giving {1,
  // 9, 7}. issubset reads only its first argument, so the extra [9] does not matter. An empty
  // receiver answers issubset with no argument True.
  const Case cases[] = {
      {{py_int(1), py_int(2)}, "union", {L({py_int(2), py_int(3)}), T({py_int(3), py_int(4)})}, "{1, 2, 3, 4}", "{1, 2}"},
      {{py_int(2), py_int(1)}, "union", {L({py_float(1.0), py_int(0)})}, "{2, 1, 0}", "{2, 1}"},
      {{py_int(1), py_int(2), py_int(3)}, "intersection", {}, "{1, 2, 3}", "{1, 2, 3}"},
      {{py_int(3), py_int(1), py_int(2)}, "intersection", {L({py_int(1), py_int(2), py_int(3)})}, "{3, 1, 2}", "{3, 1, 2}"},
      {{py_int(1), py_int(2)}, "symmetric_difference", {L({py_int(2), py_int(3), py_int(3)})}, "{1, 3}", "{1, 2}"},
      {{py_int(5), py_int(1)}, "symmetric_difference", {L({py_int(9), py_int(5), py_int(7), py_int(9)})}, "{1, 9, 7}", "{5, 1}"},
      {{py_int(1), py_int(2)}, "issubset", {L({py_int(1), py_int(2), py_int(3)}), L({py_int(9)})}, "True", "{1, 2}"},
      {{}, "issubset", {}, "True", "set()"},
      {{py_int(3), py_int(2)}, "update", {L({py_int(1), py_float(2.0)}), S("a")}, "None", "{3, 2, 1, 'a'}"},
      {{py_int(3), py_int(2), py_int(1)}, "difference_update", {L({py_int(2)})}, "None", "{3, 1}"},
      {{py_int(3), py_int(2), py_int(1)}, "intersection_update", {L({py_int(1), py_int(3)})}, "None", "{3, 1}"},
      {{py_int(1), py_int(2), py_int(3)}, "remove", {py_int(2)}, "None", "{1, 3}"},
      {{py_int(1), py_int(2)}, "add", {py_int(0)}, "None", "{1, 2, 0}"},
      {{py_int(1), py_int(2)}, "copy", {}, "{1, 2}", "{1, 2}"},
  };
  for (const auto& c : cases) {
    PyValue recv = St(c.items);
    // Each row must succeed before its reprs are compared.
    auto r = call(recv, c.name, c.args);
    ASSERT_TRUE(r.ok()) << c.name;
    EXPECT_EQ(py_repr(r.value()), c.result) << c.name;
    EXPECT_EQ(py_repr(recv), c.after) << c.name;
  }
}

TEST(ContainerMethods, ChangesAndCopies) {
  // add appends only an item that no present item equals.
  PyValue l = L({py_float(1.0), py_int(2)});
  // 1 equals the 1.0 already present, so nothing is appended and the list still prints 1.0.
  EXPECT_TRUE(gives(call(l, "add", {py_int(1)}), py_none()));
  EXPECT_EQ(py_repr(l), "[1.0, 2]");
  // Only the first argument is added: 3 is appended and 4 is not read.
  EXPECT_TRUE(gives(call(l, "add", {py_int(3), py_int(4)}), py_none()));
  EXPECT_EQ(py_repr(l), "[1.0, 2, 3]");

  // copy is shallow: a new container holding the same items.
  PyValue inner = L({py_int(1)});
  PyValue outer = L({inner});
  PyValue copied = call(outer, "copy").value();
  // The copy is a different object, while its items are the same handles.
  EXPECT_NE(copied.obj(), outer.obj());
  // Changing the shared inner list shows in the copy, but appending to the outer list does not.
  py_list_append(inner, py_int(2));
  EXPECT_EQ(py_repr(copied), "[[1, 2]]");
  py_list_append(outer, py_int(9));
  EXPECT_EQ(py_repr(copied), "[[1, 2]]");

  PyValue d = D({{S("k"), inner}});
  PyValue dc = call(d, "copy").value();
  // Popping from the copied dict hands back the shared inner list, and the original dict keeps its
  // entry.
  EXPECT_TRUE(gives(call(dc, "pop", {S("k")}), L({py_int(1), py_int(2)})));
  EXPECT_EQ(py_repr(d), "{'k': [1, 2]}");
  EXPECT_EQ(py_repr(dc), "{}");

  PyValue s = St({py_int(1)});
  PyValue sc = call(s, "copy").value();
  // The result of add is not needed. Only the effect on the copy matters.
  call(sc, "add", {py_int(2)});
  EXPECT_EQ(py_repr(s), "{1}");
  EXPECT_EQ(py_repr(sc), "{1, 2}");

  // A Dict's first equal key wins, and get hands back the stored value.
  PyValue dd = D({{py_int(1), S("int")}, {S("1"), S("str")}});
  // True equals the Int key 1 and not the str '1', so the value stored under the first key comes
  // back. A Fraction 1 also finds it.
  EXPECT_TRUE(gives(call(dd, "get", {py_bool(true)}), S("int")));
  EXPECT_TRUE(gives(call(dd, "get", {Q(1, 1)}), S("int")));
}

// A container that holds itself: the methods answer with an error value
// where the comparison would never end, and work normally elsewhere.
TEST(ContainerMethods, SelfContainingContainers) {
  // The error every endless comparison below must produce.
  const PyError endless = other_error("maximum recursion depth exceeded in comparison");

  PyValue l = L({py_int(1)});
  // The first add compares l only with 1, which differs, so l is appended to itself and prints as
  // [1, [...]].
  ASSERT_TRUE(call(l, "add", {l}).ok());
  EXPECT_EQ(py_repr(l), "[1, [...]]");
  // The second add must compare l with the l it already holds. That comparison never ends, so the
  // call returns the recursion error instead.
  auto again = call(l, "add", {l});
  ASSERT_TRUE(again.is_error());
  EXPECT_EQ(again.error(), endless);
  EXPECT_EQ(py_len_raw(l), 2u) << "a failing add leaves the list unchanged";
  // index and count with l as the needle hit the same endless comparison.
  EXPECT_EQ(call(l, "index", {l}).error(), endless);
  EXPECT_EQ(call(l, "count", {l}).error(), endless);
  // 1 matches the first item, and comparing 1 with l ends at once because the kinds differ, so the
  // count is 1.
  EXPECT_TRUE(gives(call(l, "count", {py_int(1)}), py_int(1)));
  EXPECT_TRUE(fails(call(l, "index", {py_int(2)}), PyErrorKind::Value, "2 is not in list"));
  // [5] against l ends at the first items, 5 and 1, so the search finishes with a Value error.
  EXPECT_TRUE(fails(call(l, "index", {L({py_int(5)})}), PyErrorKind::Value, "[5] is not in list"));
  // pop hands back the self-held item, which is l itself, and leaves [1].
  EXPECT_TRUE(gives(call(l, "pop"), l));
  EXPECT_EQ(py_repr(l), "[1]");

  // Two distinct lists, each holding itself, also compare without end.
  PyValue a = L({});
  py_list_append(a, a);
  PyValue b = L({});
  py_list_append(b, b);
  // a and b are different objects, each holding itself, so comparing them descends forever, both
  // through count and through method_equal directly.
  EXPECT_EQ(call(T({a}), "count", {b}).error(), endless);
  EXPECT_EQ(method_equal(a, b).error(), endless);

  // Through a dict and a tuple.
  PyValue d = D({});
  // The dict is stored under 'self' inside itself.
  py_dict_put(d, S("self"), d);
  // Looking up the str key only compares str with str, so get returns d itself.
  EXPECT_TRUE(gives(call(d, "get", {S("self")}), d));
  EXPECT_TRUE(fails(call(d, "pop", {S("x")}), PyErrorKind::Key, "'x'"));
  EXPECT_EQ(call(d, "pop", {d}).error(), PyError(PyErrorKind::Key, "{'self': {...}}"))
      << "a str key never equals a dict, so the search ends";
  PyValue t = T({d});
  // Comparing the tuple (d) with another tuple (d) compares d with d by value, which recurses
  // through 'self' without end.
  EXPECT_EQ(call(L({t}), "index", {T({d})}).error(), endless);
  EXPECT_TRUE(gives(call(d, "keys"), L({S("self")})));
  // clear removes the self-reference, leaving an empty dict.
  EXPECT_TRUE(gives(call(d, "clear"), py_none()));
  EXPECT_EQ(py_repr(d), "{}");

  // A Set holding a list that holds itself.
  PyValue s = St({a});
  // Every method that must compare b with a recurses without end, and none of them changes the
  // Set.
  EXPECT_EQ(call(s, "add", {b}).error(), endless);
  EXPECT_EQ(call(s, "discard", {b}).error(), endless);
  EXPECT_EQ(call(s, "union", {L({b})}).error(), endless);
  EXPECT_EQ(call(s, "symmetric_difference", {L({py_int(1), b})}).error(), endless);
  EXPECT_EQ(py_len_raw(s), 1u);
  // Comparing 1 with a ends at once, so the union succeeds and prints a as [[...]].
  auto u = call(s, "union", {L({py_int(1)})});
  ASSERT_TRUE(u.ok());
  EXPECT_EQ(py_repr(u.value()), "{[[...]], 1}");

  // Break the cycles so the lists are released.
  call(a, "clear");
  call(b, "clear");
}

TEST(ContainerMethods, DeepNestingIsRefusedNotOverflowed) {
  // Each pass wraps both chains in a new one-item list, so x and y end up 20000 levels deep.
  PyValue x = L({}), y = L({});
  for (int i = 0; i < 20000; ++i) {
    x = L({x});
    y = L({y});
  }
  // Comparing y with x descends level by level. The test expects the recursion error rather than a
  // stack overflow.
  auto r = call(L({x}), "index", {y});
  ASSERT_TRUE(r.is_error());
  EXPECT_EQ(r.error(), other_error("maximum recursion depth exceeded in comparison"));
  // Nesting well inside the bound compares as usual.
  PyValue p = L({}), q = L({});
  for (int i = 0; i < 500; ++i) {
    p = L({p});
    q = L({q});
  }
  // At 500 levels the comparison finishes: 0 differs from q, and p equals q, so index is 1.
  EXPECT_TRUE(gives(call(L({py_int(0), p}), "index", {q}), py_int(1)));
  // Release the deep chains one level at a time.
  for (PyValue* v : {&x, &y, &p, &q})
    while (py_len_raw(*v) == 1) {
      PyValue next = py_items_copy(*v)[0];
      *v = next;
    }
}

// ---------------------------------------------------------------------------
// Pattern and Match

namespace {

// Compiles the source and wraps it as a Pattern value. A source that fails to compile is reported
// with its text.
PyValue pattern(const char* source) {
  auto p = re_prepare(source);
  EXPECT_TRUE(p.ok()) << source;
  return py_new_pattern(p.value());
}

}  // namespace

TEST(PatternMethods, ArgumentsAndHandover) {
  // Group 2 is optional, which lets the Match show a participating second group.
  PyValue p = pattern("(a)(b)?");
  EXPECT_TRUE(fails(call(p, "match"), PyErrorKind::Type, "match()"));
  EXPECT_TRUE(fails(call(p, "match", {py_int(5)}), PyErrorKind::Type, "a str is required"));
  EXPECT_TRUE(fails(call(p, "match", {S("xab"), S("1")}), PyErrorKind::Type, "an integer is required"));
  // match is anchored at the start position, so 'xab' from 0 gives None. From position 1 it
  // matches 'ab' with span (1, 3).
  EXPECT_TRUE(gives(call(p, "match", {S("xab")}), py_none()));
  auto m = call(p, "match", {S("xab"), py_int(1)});
  ASSERT_TRUE(m.ok());
  ASSERT_TRUE(m.value().is(PyKind::Match));
  EXPECT_TRUE(gives(call(m.value(), "span"), T({py_int(1), py_int(3)})));
  EXPECT_TRUE(gives(call(m.value(), "groups"), T({S("a"), S("b")})));
  EXPECT_TRUE(gives(call(m.value(), "group", {py_int(1)}), S("a")));
  // expand is refused even on a real Match with a text argument.
  EXPECT_TRUE(fails(call(m.value(), "expand", {S("x")}), PyErrorKind::Unsupported, "Match.expand"));

  PyValue digit = pattern("\\d");
  EXPECT_TRUE(fails(call(digit, "split"), PyErrorKind::Type, "split()"));
  EXPECT_TRUE(fails(call(digit, "split", {L({})}), PyErrorKind::Type, "a str is required"));
  EXPECT_TRUE(gives(call(digit, "split", {S("a1b2c")}), L({S("a"), S("b"), S("c")})));
  // The second argument is the maximum number of splits, so one split leaves 'b2c' whole.
  EXPECT_TRUE(gives(call(digit, "split", {S("a1b2c"), py_int(1)}), L({S("a"), S("b2c")})));
  EXPECT_TRUE(fails(call(digit, "split", {S("a1b"), py_float(1.0)}), PyErrorKind::Type, "an integer is required"));

  PyValue digits = pattern("\\d+");
  EXPECT_TRUE(fails(call(digits, "sub"), PyErrorKind::Type, "sub()"));
  // With only the replacement given, the text is missing, and the error names sub() as it does
  // with no arguments.
  EXPECT_TRUE(fails(call(digits, "sub", {S("-")}), PyErrorKind::Type, "sub()"));
  EXPECT_TRUE(fails(call(digits, "sub", {S("-"), py_int(5)}), PyErrorKind::Type, "a str is required"));
  EXPECT_TRUE(gives(call(digits, "sub", {S("-"), S("a1b22c333")}), S("a-b-c-")));
  EXPECT_TRUE(gives(call(digits, "sub", {S("-"), S("a1b22c333"), py_int(1)}), S("a-b-c-")))
      << "a count is not read: every match is replaced";
  // \g<0> in the replacement inserts the whole match, turning 'x12y' into 'x<12>y'.
  EXPECT_TRUE(gives(call(digits, "sub", {S("<\\g<0>>"), S("x12y")}), S("x<12>y")));
}

// ---------------------------------------------------------------------------
// Expr

namespace {

// Builds an expression node by hand with the given kind, parts and func value, held by an Rc.
SymExpr node(SymKind kind, std::vector<SymExpr> parts, std::uint8_t func = 0) {
  auto* n = new SymNode();
  n->parts = std::move(parts);
  n->func = func;
  SymExpr e;
  e.kind = kind;
  e.node = Rc<SymNode>(n);
  return e;
}

// A rational expression from numerator and denominator, 1 by default.
SymExpr rat(long n, long d = 1) { return sym_rational(mpq_class(n, d)); }

::testing::AssertionResult gives_expr(const PyResult& r, const SymExpr& want) {
  // The result must be an Expr and equal to want by sym_equal. A mismatch shows both as text.
  if (!r.ok()) return ::testing::AssertionFailure() << "error " << (r.is_error() ? r.error().debug_text() : "n/a");
  if (!r.value().is(PyKind::Expr)) return ::testing::AssertionFailure() << "kind " << r.value().type_name();
  if (!sym_equal(expr_of(r.value()), want))
    return ::testing::AssertionFailure() << sym_to_text(expr_of(r.value())) << ", want " << sym_to_text(want);
  return ::testing::AssertionSuccess();
}

// Same outcome: equal errors, or equal values of the same kind.
::testing::AssertionResult same_outcome(const PyResult& got, const PyResult& want) {
  // Both errors and equal, or both values and equal by same_value. One error and one value never
  // match.
  if (got.is_error() && want.is_error() && got.error() == want.error()) return ::testing::AssertionSuccess();
  if (got.ok() && want.ok()) return same_value(got.value(), want.value());
  return ::testing::AssertionFailure() << "outcomes differ";
}

}  // namespace

TEST(ExprMethods, Has) {
  SymExpr x = sym_symbol("x");
  // The receiver is x + 1, built by hand as a Sum with two parts.
  SymExpr x_plus_1 = node(SymKind::Sum, {x, rat(1)});
  PyValue recv = py_new_sym(x_plus_1);
  PyValue px = py_new_sym(x), pz = py_new_sym(sym_symbol("z"));
  EXPECT_TRUE(gives(call(recv, "has", {px}), py_bool(true)));
  EXPECT_TRUE(gives(call(recv, "has", {pz}), py_bool(false)));
  // A str 'x' is not a symbol, so it is not found.
  EXPECT_TRUE(gives(call(recv, "has", {S("x")}), py_bool(false))) << "a text is not a symbol";
  // With no arguments nothing is sought, so the answer is False.
  EXPECT_TRUE(gives(call(recv, "has"), py_bool(false)));
  EXPECT_TRUE(gives(call(recv, "has", {py_int(1), px}), py_bool(true))) << "the Int is skipped";
  // has is True when any argument occurs. Here the rational 1 occurs even though z does not.
  EXPECT_TRUE(gives(call(recv, "has", {pz, py_new_sym(rat(1))}), py_bool(true)));
  EXPECT_TRUE(gives(call(recv, "has", {py_new_sym(x_plus_1)}), py_bool(true))) << "the whole receiver";
  // Depth first through products, powers and function arguments.
  SymExpr deep = node(SymKind::Product,
                      {rat(2), node(SymKind::Function, {node(SymKind::Power, {sym_symbol("y"), rat(3)})}, 4)});
  // The exponent 3 counts as an occurrence.
  EXPECT_TRUE(gives(call(py_new_sym(deep), "has", {py_new_sym(rat(3))}), py_bool(true)));
  EXPECT_TRUE(gives(call(py_new_sym(deep), "has", {py_new_sym(sym_symbol("y"))}), py_bool(true)));
  EXPECT_TRUE(gives(call(py_new_sym(deep), "has", {py_new_sym(sym_constant(SymKind::Pi))}), py_bool(false)));
  // A constant occurs in itself, just as the whole receiver did above.
  EXPECT_TRUE(gives(call(py_new_sym(sym_constant(SymKind::Pi)), "has", {py_new_sym(sym_constant(SymKind::Pi))}),
                    py_bool(true)));
}

TEST(ExprMethods, Subs) {
  SymExpr x = sym_symbol("x");
  PyValue px = py_new_sym(x);
  SymExpr x_plus_1 = node(SymKind::Sum, {x, rat(1)});
  PyValue recv = py_new_sym(x_plus_1);

  // A Dict maps variables to values. Both a str key and a Symbol key name x, so x becomes 2 or
  // 1/2.
  EXPECT_TRUE(gives_expr(call(px, "subs", {D({{S("x"), py_int(2)}})}), rat(2)));
  EXPECT_TRUE(gives_expr(call(px, "subs", {D({{px, Q(1, 2)}})}), rat(1, 2)));
  // The pair form takes the variable and the value as two arguments, and a third argument is not
  // read.
  EXPECT_TRUE(gives_expr(call(px, "subs", {S("x"), py_int(2)}), rat(2)));
  EXPECT_TRUE(gives_expr(call(px, "subs", {px, py_int(2), S("ignored")}), rat(2)));
  // Substituting a variable that does not occur gives x back.
  EXPECT_TRUE(gives_expr(call(px, "subs", {S("y"), py_int(2)}), x));
  // The receiver rebuilt through the algebra's substitution.
  SubsPairs pairs = {{"x", rat(2)}};
  // The expected value is what sym_subs gives for x = 2, so the method must agree with the
  // algebra's substitution.
  EXPECT_TRUE(gives_expr(call(recv, "subs", {D({{S("x"), py_int(2)}})}), sym_subs(x_plus_1, pairs)));
  EXPECT_TRUE(gives_expr(call(recv, "subs", {S("x"), py_int(2)}), sym_subs(x_plus_1, pairs)));
  // Passing the receiver itself checks it is still x + 1 after both substitutions.
  EXPECT_TRUE(gives_expr(recv, x_plus_1)) << "the receiver is unchanged";

  // Error texts: no argument; a single argument that is neither a Dict nor a pair; a first
  // argument that names no variable; a value that cannot become an expression.
  EXPECT_TRUE(fails(call(recv, "subs"), PyErrorKind::Type, ".subs() missing an argument"));
  EXPECT_TRUE(fails(call(recv, "subs", {py_int(2)}), PyErrorKind::Type, "subs() arguments"));
  EXPECT_TRUE(fails(call(recv, "subs", {S("x")}), PyErrorKind::Type, "subs() arguments"));
  EXPECT_TRUE(fails(call(recv, "subs", {py_int(1), py_int(2)}), PyErrorKind::Type, "a variable is expected"));
  EXPECT_TRUE(fails(call(recv, "subs", {D({{S("x"), py_int(2)}}), py_int(2)}), PyErrorKind::Type,
                    "a variable is expected"))
      << "a Dict as the first of two arguments names no variable";
  EXPECT_TRUE(fails(call(recv, "subs", {D({{py_int(1), py_int(2)}})}), PyErrorKind::Type, "a variable is expected"));
  EXPECT_TRUE(fails(call(recv, "subs", {S("x"), S("y")}), PyErrorKind::Type, "cannot use str as an expression"));
  EXPECT_TRUE(fails(call(recv, "subs", {D({{S("x"), L({})}})}), PyErrorKind::Type, "cannot use list as an expression"));
}

// evalf and diff are calls of the symbolic namespace; whatever it answers is
// the method's answer.
TEST(ExprMethods, EvalfAndDiffAreNamespaceCalls) {
  SymExpr x = sym_symbol("x");
  PyValue recv = py_new_sym(node(SymKind::Power, {x, rat(2)}));
  PyValue copy = py_new_sym(expr_of(recv));
  std::vector<PyValue> n_args = {copy};
  // evalf(30) is expected to match N of the expression with no precision, so the 30 has no effect
  // on the outcome.
  EXPECT_TRUE(same_outcome(call(recv, "evalf", {py_int(30)}), sympy_call("N", n_args)));
  PyValue pi = py_new_sym(sym_constant(SymKind::Pi));
  std::vector<PyValue> pi_args = {py_new_sym(expr_of(pi))};
  EXPECT_TRUE(same_outcome(call(pi, "evalf"), sympy_call("N", pi_args)));
  std::vector<PyValue> d_args = {copy, S("x"), py_int(2)};
  // diff with 'x' and 2 must give what the namespace's diff gives for the same arguments, and diff
  // with none must match diff(expr).
  EXPECT_TRUE(same_outcome(call(recv, "diff", {S("x"), py_int(2)}), sympy_call("diff", d_args)));
  std::vector<PyValue> d0_args = {copy};
  EXPECT_TRUE(same_outcome(call(recv, "diff"), sympy_call("diff", d0_args)));
}

// ---------------------------------------------------------------------------
// Poly

namespace {

// The coefficients run from the constant term upward: {1, 0, 1} is x**2 + 1. The generator is
// named gen, and the third field is left empty.
PyValue poly(std::vector<mpq_class> coeffs, const char* gen = "x") { return py_new_poly(Poly{std::move(coeffs), S(gen), {}}); }

}  // namespace

TEST(PolyMethods, Eval) {
  PyValue p = poly({1, 0, 1});  // x**2 + 1
  // Exact points give exact results: 2 gives 5, 1/2 gives 5/4, True counts as 1 and gives 2, and
  // -3/2 gives 9/4 + 1 = 13/4.
  EXPECT_TRUE(gives_expr(call(p, "eval", {py_int(2)}), rat(5)));
  EXPECT_TRUE(gives_expr(call(p, "eval", {Q(1, 2)}), rat(5, 4)));
  EXPECT_TRUE(gives_expr(call(p, "eval", {py_bool(true)}), rat(2)));
  EXPECT_TRUE(gives_expr(call(p, "eval", {py_new_sym(rat(-3, 2))}), rat(13, 4)));
  // The point squared plus one is a 1 followed by thirty-nine zeros and a final 1.
  EXPECT_TRUE(gives_expr(call(p, "eval", {big("100000000000000000000")}),
                         sym_rational(mpq_class("10000000000000000000000000000000000000001"))));
  // A Float point gives a Float result, and any argument after the point is not read: (-0.5)**2 +
  // 1 = 1.25.
  EXPECT_TRUE(gives(call(p, "eval", {py_float(2.0)}), py_float(5.0)));
  EXPECT_TRUE(gives(call(p, "eval", {py_float(-0.5), py_int(7)}), py_float(1.25)));
  EXPECT_TRUE(fails(call(p, "eval"), PyErrorKind::Type, "eval() needs a point"));
  // Anything not exact goes through py_to_float, errors included.
  for (const PyValue& x : {S("2"), py_new_sym(sym_symbol("y")), py_new_sym(sym_constant(SymKind::Pi)), py_none()}) {
    auto f = py_to_float(x);
    auto r = call(p, "eval", {x});
    if (f.ok())
      EXPECT_TRUE(gives(r, py_float(f.value() * f.value() + 1.0))) << py_repr(x);
    else
      EXPECT_TRUE(f.is_error() && r.is_error() && r.error() == f.error()) << py_repr(x);
  }
  // The zero polynomial.
  PyValue zero = poly({});
  EXPECT_TRUE(gives(call(zero, "eval", {py_float(3.5)}), py_float(0.0)));
  // The zero polynomial has no coefficients. It gives 0.0 at a Float point and the rational 0 at
  // an Int point.
  EXPECT_TRUE(gives_expr(call(zero, "eval", {py_int(3)}), rat(0)));
  // Binary64 Horner with each coefficient rounded, as CPython computes it.
  PyValue q = poly({mpq_class(1, 7), mpq_class(1, 3), mpq_class(3)});
  // Horner from the top coefficient: 3 * 0.1 + 1/3 ≈ 0.6333, times 0.1 ≈ 0.06333, plus 1/7 ≈
  // 0.142857, which is 0.2061904761904762 in binary64.
  EXPECT_TRUE(gives(call(q, "eval", {py_float(0.1)}), py_float(0.2061904761904762)));
}

TEST(PolyMethods, MonicDiffAndRefusals) {
  // Records a failure when the result is not a Poly, and then yields no coefficients.
  auto coeffs_of = [](const PyResult& r) {
    EXPECT_TRUE(r.ok() && r.value().is(PyKind::Poly));
    return r.ok() ? poly_of(r.value()).coeffs : std::vector<mpq_class>{};
  };
  PyValue p = poly({4, 2}, "t");  // 2t + 4
  // 2t + 4 divided by its leading coefficient 2 is t + 2, stored as {2, 1}, and the generator name
  // 't' is kept.
  EXPECT_EQ(coeffs_of(call(p, "monic")), (std::vector<mpq_class>{2, 1}));
  EXPECT_EQ(poly_of(call(p, "monic").value()).name.as_str(), "t");
  // x**3 differentiates to 3x**2. The 'y' argument does not change the result.
  EXPECT_EQ(coeffs_of(call(poly({0, 0, 0, 1}), "diff", {S("y")})), (std::vector<mpq_class>{0, 0, 3}));
  // A constant differentiates to the zero polynomial, which has no coefficients. monic of the zero
  // polynomial is also empty.
  EXPECT_EQ(coeffs_of(call(poly({7}), "diff")), std::vector<mpq_class>{});
  EXPECT_EQ(coeffs_of(call(poly({}), "monic")), std::vector<mpq_class>{});
  EXPECT_EQ(poly_of(p).coeffs, (std::vector<mpq_class>{4, 2})) << "the receiver is unchanged";

  EXPECT_TRUE(fails(call(p, "factor"), PyErrorKind::Unsupported, "polynomial method .factor"));
  EXPECT_TRUE(fails(call(p, "subs", {S("t"), py_int(1)}), PyErrorKind::Unsupported, "polynomial method .subs"));

  // A Poly whose third field holds a SymList, even an empty one, is refused by monic, diff, eval
  // and factor with the irrational-coefficients text.
  Poly marked{{1, 1}, S("x"), Rc<SymList>(new SymList())};
  PyValue irr = py_new_poly(std::move(marked));
  for (const char* name : {"monic", "diff", "eval", "factor"})
    EXPECT_TRUE(fails(call(irr, name, {py_int(1)}), PyErrorKind::Unsupported,
                      std::string("method .") + name + " of a polynomial with irrational coefficients"));
}

// An exact evaluation whose result would be absurdly large is refused.
TEST(PolyMethods, HugeExactEvaluationIsRefused) {
  // 513 coefficients with only the last set to 1 gives x**512.
  std::vector<mpq_class> coeffs(513, mpq_class(0));
  coeffs.back() = 1;  // x**512
  mpz_class huge;
  // At 2**100000 the value would be 2**51200000, and the exact evaluation is refused rather than
  // computed.
  mpz_ui_pow_ui(huge.get_mpz_t(), 2, 100000);
  EXPECT_TRUE(fails(call(poly(coeffs), "eval", {bigint_to_value(huge)}), PyErrorKind::Unsupported,
                    "an integer beyond 64 bits"));
}
