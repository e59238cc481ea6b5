/*
 * Tests a Python-`re`-compatible regex layer against CPython results. The layer translates Python
 * pattern syntax into the engine's syntax and compiles it with flags into reference-counted
 * PatternRef objects held in a per-thread cache. It runs them in match, search or fullmatch mode
 * to get byte spans, and builds find-all, split and sub on top. The later tests drive the same
 * layer through runtime PyValue objects. Spans come back as UTF-8 byte offsets, so the helpers
 * turn them into character indices before comparing them with Python's spans.
 */
#include "qo/runtime/pyre.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using qo::PatternRef;

// Compiles through regex_prepare, which consults the calling thread's cache. On failure it records
// a non-fatal gtest failure and returns an empty PatternRef, so the rest of the test still runs.
// MatchesLikePython checks `!p` for that case.
PatternRef prepared(std::string_view pattern, std::uint32_t flags = 0) {
  auto r = qo::regex_prepare(pattern, flags);
  if (!r.ok()) {
    ADD_FAILURE() << "compile of " << pattern << " failed: " << r.error().text;
    return PatternRef();
  }
  return r.value();
}

// Accepts any result type with is_error() and error().text. It returns a sentinel on success, so
// comparing it with an expected error text fails with a readable value instead of throwing.
std::string failure_text(const auto& result) {
  if (result.is_error()) return result.error().text;
  return "(no failure)";
}

// Group spans as character indices, "s,e" per group joined by blanks.
std::string span_text(std::string_view text, const std::optional<qo::RegexSpans>& spans) {
  // An empty optional means no match and prints as Python's None.
  if (!spans) return "None";
  std::string out;
  for (const qo::RegexSpan& s : *spans) {
    if (!out.empty()) out += ' ';
    // A group that took no part in the match prints as "-1,-1", which is what Python's
    // Match.span() gives.
    if (!s.participated) {
      out += "-1,-1";
      continue;
    }
    // Start and end are byte offsets. For example, "é+" in "caféé!" covers bytes 3..7 because each
    // "é" is two bytes, and that prints as characters "3,5".
    out += std::to_string(qo::regex_char_index(text, s.start)) + "," + std::to_string(qo::regex_char_index(text, s.end));
  }
  return out;
}

// Each case pairs a Python pattern with the exact engine text expected for it when no flags are
// set.
TEST(RegexTranslate, PythonSyntaxToEngineSyntax) {
  struct Case {
    const char* python;
    const char* engine;
  };
  // As the table expects: \Z outside a class becomes \z, "{,n}" gains a 0, brace forms that are
  // not a valid quantifier are escaped to literals, and a bare "$" becomes
  // end-or-before-final-newline. Text inside a character class is left alone, except that a
  // leading "]" and a "[" get escaped.
  const Case cases[] = {
      {"a\\Z", "a\\z"},
      {"[\\Z]", "[\\Z]"},
      {"[]a]", "[\\]a]"},
      {"[^]a]", "[^\\]a]"},
      {"[a[b]", "[a\\[b]"},
      {"x{,3}", "x{0,3}"},
      {"x{2,}", "x{2,}"},
      {"x{2,3}", "x{2,3}"},
      {"x{}", "x\\{\\}"},
      {"x{,}", "x\\{,\\}"},
      {"x{a}", "x\\{a\\}"},
      {"x{2", "x\\{2"},
      {"x{2}y}", "x{2}y\\}"},
      {"a$", "a(?:\\z|(?=\\n\\z))"},
      {"[$]", "[$]"},
      {"\\$", "\\$"},
      {"(?P<n>a)(?P=n)\\d", "(?P<n>a)(?P=n)\\d"},
      {"é{2}", "é{2}"},
      // An inline MULTILINE flag leaves "$" to the engine, whose "$" follows
      // the flag where it applies.
      {"(?m)a$", "(?m)a$"},
      {"(?im:a$)|b$", "(?im:a$)|b$"},
      {"[(?m)]a$", "[(?m)]a(?:\\z|(?=\\n\\z))"},
  };
  // Every case is translated with flags 0. Passing the MULTILINE flag changes the "$" handling, as
  // the last check shows.
  for (const Case& c : cases) {
    auto r = qo::translate_pattern(c.python, 0);
    ASSERT_TRUE(r.ok()) << c.python;
    EXPECT_EQ(r.value(), c.engine) << c.python;
  }
  // With RE_MULTILINE passed as a flag rather than inline, "$" is handed to the engine unwrapped.
  auto m = qo::translate_pattern("a$", qo::RE_MULTILINE);
  EXPECT_EQ(m.value(), "a$");
}

// A single backslash at the end of a pattern, or inside an unclosed class, is rejected before the
// engine sees it.
TEST(RegexTranslate, TrailingBackslashIsBadEscape) {
  for (const char* p : {"abc\\", "\\", "[a\\"}) {
    auto r = qo::translate_pattern(p, 0);
    // Error texts start with a newline and "re.error: ". regex_prepare reports the translation
    // error with the same text.
    EXPECT_EQ(failure_text(r), "\nre.error: bad escape (end of pattern)") << p;
    EXPECT_EQ(failure_text(qo::regex_prepare(p, 0)), "\nre.error: bad escape (end of pattern)") << p;
  }
  // An escaped backslash at the end is fine.
  EXPECT_TRUE(qo::translate_pattern("a\\\\", 0).ok());
}

// re_flag_prefix emits the inline flags in the fixed order i, m, s, x, whatever order the bits are
// combined in. A flag value of zero gives an empty prefix.
TEST(RegexCompile, FlagsPrefixAndRefusedBits) {
  EXPECT_EQ(qo::re_flag_prefix(0), "");
  EXPECT_EQ(qo::re_flag_prefix(qo::RE_VERBOSE | qo::RE_IGNORECASE | qo::RE_DOTALL | qo::RE_MULTILINE), "(?imsx)");
  EXPECT_EQ(qo::re_flag_prefix(qo::RE_DOTALL), "(?s)");
  // The bits 2|4 are not among the accepted flags, so compiling fails as Unsupported and the text
  // carries the decimal value 6.
  auto bad = qo::regex_prepare("a", 2 | 4);
  ASSERT_TRUE(bad.is_error());
  EXPECT_EQ(bad.error().kind, qo::PyErrorKind::Unsupported);
  EXPECT_EQ(bad.error().text, "re flags 6");
  // With IGNORECASE and MULTILINE, "straSSe$" matches the uppercase text and "$" matches before
  // the "\n", giving span 0..7.
  PatternRef ci = prepared("straSSe$", qo::RE_IGNORECASE | qo::RE_MULTILINE);
  auto m = qo::regex_exec(*ci, qo::ReMode::Search, "STRASSE\nx", 0);
  EXPECT_EQ(span_text("STRASSE\nx", m.value()), "0,7");
  // A trailing comment in verbose mode must not swallow the anchoring wrappers.
  PatternRef verbose = prepared("a b  # trailing comment", qo::RE_VERBOSE);
  // Both anchored modes must still match the whole "ab" when the pattern ends in a comment that
  // has no closing newline.
  for (qo::ReMode mode : {qo::ReMode::Match, qo::ReMode::Fullmatch}) {
    auto v = qo::regex_exec(*verbose, mode, "ab", 0);
    EXPECT_EQ(span_text("ab", v.value()), "0,2");
  }
  // Fullmatch from position 1 anchors at that position, so "xab" gives 1..3.
  auto late = qo::regex_exec(*verbose, qo::ReMode::Fullmatch, "xab", 1);
  EXPECT_EQ(span_text("xab", late.value()), "1,3");
}

// Each of these patterns is rejected by the compile step rather than by the translator.
TEST(RegexCompile, EngineErrorsBecomeReErrors) {
  for (const char* p : {"(a", "a)", "[a", "*a", "a{3,2}", "(?P<1>a)", "\\C"}) {
    auto r = qo::regex_prepare(p, 0);
    ASSERT_TRUE(r.is_error()) << p;
    const qo::PyError& f = r.error();
    // The kind is Other, not Unsupported. The prefix "\nre.error: " is 11 characters, so a size
    // above 12 proves that a message follows it.
    EXPECT_EQ(f.kind, qo::PyErrorKind::Other) << p;
    EXPECT_EQ(f.text.rfind("\nre.error: ", 0), 0u) << p;
    EXPECT_GT(f.text.size(), 12u) << p;
    // A failed compile leaves no cache entry for that pattern and flag pair.
    EXPECT_FALSE(qo::regex_cache_slot(p, 0).has_value()) << "a failed compile is not cached: " << p;
  }
  // For "(a" the engine's message is reported as the exact Python text.
  EXPECT_EQ(failure_text(qo::regex_prepare("(a", 0)), "\nre.error: missing closing parenthesis");
}

// group_count counts capturing groups only, so the non-capturing (?:c) is left out and the count
// is 3. named_groups lists names in group-number order (zeta=1, alpha=3), not alphabetical order.
// source keeps the Python text before translation.
TEST(RegexCompile, GroupCountAndNamesInGroupOrder) {
  PatternRef p = prepared("(?P<zeta>a)(b)(?:c)(?P<alpha>d)");
  EXPECT_EQ(p->group_count, 3u);
  ASSERT_EQ(p->named_groups.size(), 2u);
  EXPECT_EQ(p->named_groups[0].name, "zeta");
  EXPECT_EQ(p->named_groups[0].number, 1u);
  EXPECT_EQ(p->named_groups[1].name, "alpha");
  EXPECT_EQ(p->named_groups[1].number, 3u);
  EXPECT_EQ(p->source, "(?P<zeta>a)(b)(?:c)(?P<alpha>d)");
}

// The compile cache belongs to each thread. This test shows the sharing within a thread, the
// separate copy in another thread, and the reference counts before and after the cache is
// destroyed.
TEST(RegexCache, SameThreadReusesOtherThreadCompilesAgain) {
  PatternRef a = prepared("cache-(\\d+)");
  PatternRef b = prepared("cache-(\\d+)");
  // The same source and flags in the same thread give back the very same compiled object.
  EXPECT_EQ(a.get(), b.get());
  EXPECT_NE(prepared("cache-(\\d+)", qo::RE_IGNORECASE).get(), a.get()) << "flags are part of the key";
  PatternRef other;
  std::uint64_t other_refs_inside = 0;
  // A second thread misses this thread's cache and compiles its own object.
  std::thread t([&] {
    PatternRef c = prepared("cache-(\\d+)");
    other_refs_inside = c->refs;  // this reference and the thread's cache
    other = c;
  });
  t.join();
  // The other thread's object is distinct, and it survives after that thread's cache has released
  // it.
  EXPECT_NE(other.get(), a.get());
  EXPECT_EQ(other_refs_inside, 2u);
  EXPECT_EQ(other->refs, 1u) << "the thread's cache is released when the thread ends";
  // The cache holds one reference besides ours; destroying it leaves ours valid.
  EXPECT_EQ(a->refs, 3u);
  // Destroying the cache drops only its own reference: a goes from 3 to 2, held by a and b, and
  // the slot is emptied.
  qo::regex_cache_destroy();
  EXPECT_EQ(a->refs, 2u);
  EXPECT_FALSE(qo::regex_cache_slot("cache-(\\d+)", 0).has_value());
  // After the cache is destroyed, the next prepare compiles a fresh object.
  PatternRef d = prepared("cache-(\\d+)");
  EXPECT_NE(d.get(), a.get());
}

// pos is a character position and may be negative or past the end. spans uses span_text's format:
// group 0 first, then each group in order.
struct ExecCase {
  const char* pattern;
  const char* text;
  const char* mode;
  std::int64_t pos;
  const char* spans;
};

// Expected spans from CPython 3.11 (pattern.match/search/fullmatch(text, pos)).
const ExecCase kExecCases[] = {
    {"b", "abc", "match", 0, "None"},
    {"b", "abc", "search", 0, "1,2"},
    {"b", "b", "fullmatch", 0, "0,1"},
    {"b", "abc", "match", 1, "1,2"},
    {"b", "abc", "match", -5, "None"},
    {"b", "abc", "search", 99, "None"},
    {"b", "abc", "search", 2, "None"},
    {"(a)|(b)", "b", "match", 0, "0,1 -1,-1 0,1"},
    {"(?P<y>\\d{4})-(?P<m>\\d\\d)", "on 2024-05-01", "search", 0, "3,10 3,7 8,10"},
    {"é+", "caféé!", "search", 0, "3,5"},
    {"\\w+", "naïve café", "search", 0, "0,5"},
    {"\\w+", "naïve café", "search", 6, "6,10"},
    {"\\d+", "x١٢٣y", "search", 0, "1,4"},
    {"^b", "ab", "search", 1, "None"},
    {"(?<=a)b", "ab", "match", 1, "1,2"},
    {"a$", "a\n", "search", 0, "0,1"},
    {"a$", "a\nb", "search", 0, "None"},
    {"(?m)a$", "a\nb", "search", 0, "0,1"},
    {"(?m:a$)", "a\nb", "search", 0, "0,1"},
    {"a\\Z", "a\n", "search", 0, "None"},
    {"a\\Z", "a", "search", 0, "0,1"},
    {"x{,3}", "xxxxx", "match", 0, "0,3"},
    {"x{2,}", "xxxxx", "match", 0, "0,5"},
    {"x{2,3}", "xxxxx", "match", 0, "0,3"},
    {"x{a}", "x{a}", "fullmatch", 0, "0,4"},
    {"x{2", "x{2", "fullmatch", 0, "0,3"},
    {"a}", "a}", "fullmatch", 0, "0,2"},
    {"[]a]+", "]a]b", "match", 0, "0,3"},
    {"[^]a]+", "bc]", "match", 0, "0,2"},
    {"[a[b]+", "a[b", "match", 0, "0,3"},
    {"(?i)é", "É", "match", 0, "0,1"},
    {"a.c", "a\nc", "search", 0, "None"},
    {"(?s)a.c", "a\nc", "search", 0, "0,3"},
    {"(?P<n>a)(?P=n)", "xaa", "search", 0, "1,3 1,2"},
    {"(a)\\1", "aa", "fullmatch", 0, "0,2 0,1"},
    {"\\bfoo\\b", "a foo.", "search", 0, "2,5"},
    {"colou?r", "The colour", "search", 0, "4,10"},
    {"a|ab", "ab", "fullmatch", 0, "0,2"},
    {"a|ab", "ab", "match", 0, "0,1"},
    {"b|bc", "abc", "fullmatch", 1, "1,3"},
    {"b", "abc", "fullmatch", 1, "None"},
    {"(a)(x)?", "a", "match", 0, "0,1 0,1 -1,-1"},
    {"\\s+", "a\u00a0\u2003b", "search", 0, "1,3"},
    {"x*", "", "fullmatch", 0, "0,0"},
    {"", "abc", "search", 3, "3,3"},
    {"c", "abc", "match", 2, "2,3"},
    {"a", "abc", "fullmatch", 99, "None"},
    {"[\\d.]+", "v=3.25", "search", 0, "2,6"},
    {"(?x) a  b # comment", "ab", "match", 0, "0,2"},
    {"\\Aa", "ba", "search", 1, "None"},
};

// Runs each table case in the named mode and compares the character spans with CPython's.
TEST(RegexExec, MatchesLikePython) {
  for (const ExecCase& c : kExecCases) {
    PatternRef p = prepared(c.pattern);
    // A failed compile has already been recorded by prepared(), so the case is skipped instead of
    // dereferencing an empty ref.
    if (!p) continue;
    auto r = qo::regex_exec(*p, qo::re_mode_from_name(c.mode), c.text, c.pos);
    ASSERT_TRUE(r.ok()) << c.pattern << ": " << failure_text(r);
    EXPECT_EQ(span_text(c.text, r.value()), c.spans)
        << c.mode << "(" << c.pattern << ", " << c.text << ", " << c.pos << ")";
  }
}

// Any mode name that is not recognised maps to Fullmatch. With "a|ab" on "ab", that gives 0..2,
// where match mode gives 0..1.
TEST(RegexExec, UnknownModeNameIsFullmatch) {
  PatternRef p = prepared("a|ab");
  EXPECT_EQ(qo::re_mode_from_name("finditer"), qo::ReMode::Fullmatch);
  auto r = qo::regex_exec(*p, qo::re_mode_from_name("finditer"), "ab", 0);
  EXPECT_EQ(span_text("ab", r.value()), "0,2");
}

// Forty "a"s followed by "!" make "$" fail after every way of dividing the run among the nested
// repetitions. The engine's match limit stops this, and it is reported as a re.error in every mode
// and in find-all.
TEST(RegexExec, CatastrophicBacktrackingComesBackAsError) {
  const std::string text = std::string(40, 'a') + "!";
  for (const char* pattern : {"(a+)+$", "(a|aa)+$", "^(a|a?)+$", "(\\w+\\s?)+$"}) {
    PatternRef p = prepared(pattern);
    for (qo::ReMode mode : {qo::ReMode::Match, qo::ReMode::Search, qo::ReMode::Fullmatch}) {
      auto r = qo::regex_exec(*p, mode, text, 0);
      EXPECT_EQ(failure_text(r), "\nre.error: match limit exceeded") << pattern;
    }
    EXPECT_EQ(failure_text(qo::regex_find_all(*p, text)), "\nre.error: match limit exceeded") << pattern;
  }
}

// A 300000-character text needs one saved frame per repetition, which reaches the depth limit and
// comes back as a re.error, not a crash.
TEST(RegexExec, DeepBacktrackingIsBoundedNotAMemoryExhaustion) {
  // Every repetition of a group leaves a backtracking point; a long text
  // would need one frame per character.
  const std::string text(300000, 'a');
  for (const char* pattern : {"((a)|b)*", "(?:(a)|b)*\\1", "(a|b)*?$"}) {
    PatternRef p = prepared(pattern);
    auto r = qo::regex_exec(*p, qo::ReMode::Fullmatch, text, 0);
    EXPECT_EQ(failure_text(r), "\nre.error: matching depth limit exceeded") << pattern;
  }
  // A short text of the same shape matches.
  PatternRef p = prepared("((a)|b)*");
  // A 1000-character text of the same shape stays under the depth limit and matches.
  auto ok = qo::regex_exec(*p, qo::ReMode::Fullmatch, std::string(1000, 'a'), 0);
  ASSERT_TRUE(ok.ok());
  EXPECT_TRUE(ok.value().has_value());
}

// The byte 0xff can never appear in UTF-8, so the text is rejected. rfind(..., 0) == 0 checks only
// the prefix of the engine's message.
TEST(RegexExec, InvalidUtf8TextIsAnErrorNotACrash) {
  PatternRef p = prepared("b");
  const std::string bad = std::string("a\xff") + "b";
  auto r = qo::regex_exec(*p, qo::ReMode::Search, bad, 0);
  EXPECT_EQ(failure_text(r).rfind("\nre.error: UTF-8 error", 0), 0u) << failure_text(r);
  EXPECT_EQ(failure_text(qo::regex_find_all(*p, bad)).rfind("\nre.error: UTF-8 error", 0), 0u);
}

// The text is 7 bytes over 4 characters. Offsets on character boundaries map one-to-one, and
// out-of-range values are clamped: byte 99 gives character 4, character -3 gives byte 0, and
// character 50 gives byte 7.
TEST(RegexPositions, CharacterIndicesOfByteOffsets) {
  const std::string text = "éa€b";  // 2 + 1 + 3 + 1 bytes
  EXPECT_EQ(qo::regex_char_index(text, 0), 0u);
  EXPECT_EQ(qo::regex_char_index(text, 2), 1u);
  EXPECT_EQ(qo::regex_char_index(text, 6), 3u);
  EXPECT_EQ(qo::regex_char_index(text, 7), 4u);
  EXPECT_EQ(qo::regex_char_index(text, 99), 4u);
  EXPECT_EQ(qo::regex_byte_offset(text, -3), 0u);
  EXPECT_EQ(qo::regex_byte_offset(text, 1), 2u);
  EXPECT_EQ(qo::regex_byte_offset(text, 3), 6u);
  EXPECT_EQ(qo::regex_byte_offset(text, 4), 7u);
  EXPECT_EQ(qo::regex_byte_offset(text, 50), 7u);
}

// As in Python, an empty match may directly follow a non-empty one. For "x*" on "abxd", the "x" at
// 2..3 is followed by the empty match 3,3.
TEST(RegexFindAll, EmptyMatchesFollowPythonRule) {
  struct Case {
    const char* pattern;
    const char* text;
    const char* spans;  // group 0 of each match, as characters
  };
  // CPython 3.11: [m.span() for m in re.finditer(pattern, text)]
  const Case cases[] = {
      {"x*", "abxd", "0,0 1,1 2,3 3,3 4,4"},
      {"", "aé", "0,0 1,1 2,2"},
      {"a|", "baac", "0,0 1,2 2,3 3,3 4,4"},
      {"\\b", "ab cd", "0,0 2,2 3,3 5,5"},
      {"a+", "aabaaa", "0,2 3,6"},
      {"(?=a)", "aa", "0,0 1,1"},
      {"x", "", ""},
      {"", "", "0,0"},
  };
  for (const Case& c : cases) {
    PatternRef p = prepared(c.pattern);
    auto r = qo::regex_find_all(*p, c.text);
    ASSERT_TRUE(r.ok());
    std::string got;
    // Each element is one match's spans, and m[0] is group 0.
    for (const qo::RegexSpans& m : r.value()) {
      if (!got.empty()) got += ' ';
      got += std::to_string(qo::regex_char_index(c.text, m[0].start)) + "," +
             std::to_string(qo::regex_char_index(c.text, m[0].end));
    }
    EXPECT_EQ(got, c.spans) << c.pattern << " in " << c.text;
  }
}

// maxsplit 0 means no limit. Captured groups are inserted between the pieces, and a group that
// took no part is an empty optional.
struct SplitCase {
  const char* pattern;
  const char* text;
  std::int64_t maxsplit;
  std::vector<const char*> pieces;  // nullptr: a group that did not take part
};

// Expected pieces from CPython 3.11 re.split(pattern, text, maxsplit).
const SplitCase kSplitCases[] = {
    {"[;,]\\s*", "a, b;c", 0, {"a", "b", "c"}},
    {"(,)", "a,b", 0, {"a", ",", "b"}},
    {",", "a,b,c", 1, {"a", "b,c"}},
    {",", "a,b,c", 2, {"a", "b", "c"}},
    {",", "a,b,c", 0, {"a", "b", "c"}},
    {"x", "abc", 0, {"abc"}},
    {"x*", "axbc", 0, {"", "a", "", "b", "c", ""}},
    {"\\b", "a b", 0, {"", "a", " ", "b", ""}},
    {"", "abc", 0, {"", "a", "b", "c", ""}},
    {"(a)|(b)", "xaybz", 0, {"x", "a", nullptr, "y", nullptr, "b", "z"}},
    {"\\s+", " a  b ", 0, {"", "a", "b", ""}},
    {",", "", 0, {""}},
    {"é", "aébéc", 0, {"a", "b", "c"}},
    {"(?:)", "", 0, {"", ""}},
    {"\\d*", "a12b", 0, {"", "a", "", "b", ""}},
};

// Compares the piece count first, so the per-piece loop never indexes past either list.
TEST(RegexSplit, SplitsLikePython) {
  for (const SplitCase& c : kSplitCases) {
    PatternRef p = prepared(c.pattern);
    auto r = qo::regex_split_pieces(*p, c.text, c.maxsplit);
    ASSERT_TRUE(r.ok()) << c.pattern;
    const auto& pieces = r.value();
    ASSERT_EQ(pieces.size(), c.pieces.size()) << c.pattern << " on " << c.text;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      // A nullptr entry expects a non-participating group. value_or makes an unexpected None print
      // readably.
      if (c.pieces[k] == nullptr)
        EXPECT_FALSE(pieces[k].has_value()) << c.pattern << " piece " << k;
      else
        EXPECT_EQ(pieces[k].value_or("<None>"), c.pieces[k]) << c.pattern << " piece " << k;
    }
  }
}

// The test expects a negative maxsplit to give three pieces, the same as maxsplit 0.
TEST(RegexSplit, NegativeMaxsplitSplitsEverywhere) {
  PatternRef p = prepared(",");
  auto r = qo::regex_split_pieces(*p, "a,b,c", -1);
  EXPECT_EQ(r.value().size(), 3u);
}

// templ uses Python replacement syntax: \1, \g<name>, \g<0> and character escapes.
struct SubCase {
  const char* pattern;
  const char* templ;
  const char* text;
  const char* result;
};

// Expected results from CPython 3.11 re.sub(pattern, template, text).
const SubCase kSubCases[] = {
    {"(\\w+)-(\\w+)", "\\2 and \\1", "x-y", "y and x"},
    {"b", "[\\g<0>]", "abc", "a[b]c"},
    {"x*", "-", "abxd", "-a-b--d-"},
    {"", "-", "abc", "-a-b-c-"},
    {"a|", "-", "baac", "-b---c-"},
    {"(?P<w>\\w+)", "<\\g<w>>", "hi there", "<hi> <there>"},
    {"(a)|b", "[\\1]", "ab", "[a][]"},
    {"\\s+", " ", "a \t\n b", "a b"},
    {"é", "e", "café é", "cafe e"},
    {"b", "\\n", "abc", "a\nc"},
    {"b", "\\\\", "abc", "a\\c"},
    {"b", "\\-", "abc", "a\\-c"},
    {"b", "\\é", "abc", "a\\éc"},
    {"(\\d)", "\\g<+1>\\g<01>", "a1", "a11"},
    {"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)", "\\11\\10", "abcdefghijk", "kj"},
    {"b", "\\a\\f\\r\\t\\v", "abc", "a\x07""\x0c""\x0d""\t\x0b""c"},
    {"x+", "y", "xxaxx", "yay"},
    {"(?<=a)", "-", "aaa", "a-a-a-"},
    {"$", "!", "ab\n", "ab!\n!"},
    {"^", "> ", "a\nb", "> a\nb"},
};

// Each case must succeed, and the whole substituted text is compared with CPython's re.sub output.
TEST(RegexSub, SubstitutesLikePython) {
  for (const SubCase& c : kSubCases) {
    PatternRef p = prepared(c.pattern);
    auto r = qo::regex_sub_text(*p, c.templ, c.text);
    ASSERT_TRUE(r.ok()) << c.pattern << " / " << c.templ << ": " << failure_text(r);
    EXPECT_EQ(r.value(), c.result) << c.pattern << " / " << c.templ << " on " << c.text;
  }
}

// An error is folded into the same string as a result, so one column holds either the substituted
// text or the re.error text.
TEST(RegexSub, TemplateRules) {
  struct Case {
    const char* pattern;
    const char* templ;
    const char* text;
    const char* result;  // or the re.error text
  };
  const Case cases[] = {
      {"b", "\\0", "abc", "abc"},  // "\0" is the whole match
      {"b", "x\\", "abc", "ax\\c"},  // a trailing backslash stays
      {"(b)", "\\10", "abc", "\nre.error: invalid group reference 10"},
      {"(\\w+)-(\\w+)", "\\3", "x-y", "\nre.error: invalid group reference 3"},
      {"b", "\\g<name", "abc", "\nre.error: missing >"},
      {"b", "\\g<zz>", "abc", "\nre.error: unknown group name 'zz'"},
      {"b", "\\g<>", "abc", "\nre.error: unknown group name ''"},
      {"b", "\\g<007>", "abc", "\nre.error: invalid group reference 7"},
      {"b", "\\g<99999999999999999999999>", "abc", "\nre.error: invalid group reference 99999999999999999999999"},
      {"b", "\\q", "abc", "\nre.error: bad escape \\q"},
      {"b", "\\gx", "abc", "\nre.error: bad escape \\g"},
      {"b", "\\b", "abc", "\nre.error: bad escape \\b"},
      {"(?P<n>b)(?P<n2>c)", "\\g<n2>\\g<n>", "abc", "acb"},
      // No match: the text comes back and the template is never read.
      {"z", "\\q\\g<", "abc", "abc"},
  };
  for (const Case& c : cases) {
    PatternRef p = prepared(c.pattern);
    auto r = qo::regex_sub_text(*p, c.templ, c.text);
    std::string got = r.ok() ? r.value() : r.error().text;
    EXPECT_EQ(got, c.result) << c.pattern << " / " << c.templ;
  }
}

// ---------------------------------------------------------------------------
// The module on runtime values.

PatternRef value_pattern(std::string_view source) {
  // re_prepare takes no flags. Its failure is recorded, and the test continues with an empty ref.
  auto r = qo::re_prepare(source);
  EXPECT_TRUE(r.ok()) << source;
  return r.ok() ? r.value() : PatternRef();
}

// A failed result becomes None after it has been recorded as a failure, so the checks that follow
// still run.
qo::PyValue ok_value(qo::PyResult r) {
  EXPECT_TRUE(r.ok()) << (r.is_error() ? r.error().debug_text() : "not applicable");
  return r.ok() ? r.value() : qo::py_none();
}

// Calls a Match method by name and unwraps the result the same way ok_value does.
qo::PyValue call_method(const qo::PyValue& match, std::string_view name, std::vector<qo::PyValue> args = {}) {
  return ok_value(qo::re_match_method(match, name, args));
}

TEST(ReValues, CallModesAndPositions) {
  PatternRef b = value_pattern("b");
  qo::PyValue abc = qo::py_new_str("abc");
  // Match mode is anchored at position 0, so "b" does not match "abc".
  EXPECT_TRUE(ok_value(qo::re_call(b, "match", abc, 0)).is_none());
  qo::PyValue found = ok_value(qo::re_call(b, "search", abc, 0));
  ASSERT_TRUE(found.is(qo::PyKind::Match));
  EXPECT_EQ(qo::py_repr(found), "<re.Match object; span=(1, 2), match='b'>");
  EXPECT_TRUE(ok_value(qo::re_call(b, "fullmatch", qo::py_new_str("b"), 0)).is(qo::PyKind::Match));
  EXPECT_EQ(qo::py_repr(ok_value(qo::re_call(b, "match", abc, 1))), "<re.Match object; span=(1, 2), match='b'>");
  EXPECT_TRUE(ok_value(qo::re_call(b, "match", abc, -5)).is_none());
  EXPECT_TRUE(ok_value(qo::re_call(b, "search", abc, 99)).is_none());
  // Positions a user sees count characters.
  qo::PyValue eb = ok_value(qo::re_call(b, "search", qo::py_new_str("éb"), 0));
  EXPECT_EQ(qo::py_repr(eb), "<re.Match object; span=(1, 2), match='b'>");
  EXPECT_EQ(qo::py_repr(call_method(eb, "start")), "1");
  // The pattern repr doubles the backslash, as Python's repr does.
  EXPECT_EQ(qo::py_repr(qo::py_new_pattern(value_pattern("a\\Z"))), "re.compile('a\\\\Z')");
  // A non-str subject is a TypeError, not a re.error.
  auto not_str = qo::re_call(b, "match", qo::py_int(5), 0);
  ASSERT_TRUE(not_str.is_error());
  EXPECT_EQ(not_str.error(), qo::type_error("a str is required"));
}

// The match outlives both the local PatternRef and the text value, and the cache is destroyed as
// well, yet group and repr still read the original text.
TEST(ReValues, MatchKeepsTextAndPatternAlive) {
  qo::PyValue m;
  {
    PatternRef p = value_pattern("(\\w+)@(\\w+)");
    qo::PyValue text = qo::py_new_str("mail: ann@example now");
    m = ok_value(qo::re_call(p, "search", text, 0));
    qo::regex_cache_destroy();
  }
  EXPECT_EQ(qo::py_str(call_method(m, "group", {qo::py_int(2)})), "example");
  EXPECT_EQ(qo::py_repr(m), "<re.Match object; span=(6, 17), match='ann@example'>");
}

TEST(ReValues, MatchMethods) {
  PatternRef ab = value_pattern("(a)|(b)");
  qo::PyValue m = ok_value(qo::re_call(ab, "match", qo::py_new_str("b"), 0));
  // CPython 3.11: m.groups(), m.groups('-'), m.span(1), m.group(0, 2)
  EXPECT_EQ(qo::py_repr(call_method(m, "groups")), "(None, 'b')");
  // The default given to groups() replaces only the groups that took no part.
  EXPECT_EQ(qo::py_repr(call_method(m, "groups", {qo::py_new_str("-")})), "('-', 'b')");
  EXPECT_EQ(qo::py_repr(call_method(m, "span", {qo::py_int(1)})), "(-1, -1)");
  EXPECT_EQ(qo::py_repr(call_method(m, "start", {qo::py_int(1)})), "-1");
  EXPECT_EQ(qo::py_repr(call_method(m, "group", {qo::py_int(0), qo::py_int(2)})), "('b', 'b')");
  EXPECT_EQ(qo::py_repr(call_method(m, "group")), "'b'");
  EXPECT_EQ(qo::py_repr(call_method(m, "group", {qo::py_int(1)})), "None");
  // An out-of-range number, a negative number, an unknown name, a float and None each give
  // IndexError. This holds through group, through match_group and through span.
  for (const qo::PyValue& bad : {qo::py_int(3), qo::py_int(-1), qo::py_new_str("x"), qo::py_float(1.0), qo::py_none()}) {
    auto r = qo::re_match_method(m, "group", std::vector<qo::PyValue>{bad});
    ASSERT_TRUE(r.is_error()) << qo::py_repr(bad);
    EXPECT_EQ(r.error(), qo::index_error());
    EXPECT_EQ(qo::match_group(m, bad).error(), qo::index_error());
    EXPECT_EQ(qo::re_match_method(m, "span", std::vector<qo::PyValue>{bad}).error(), qo::index_error());
  }
  // With several arguments the first bad selection is the result.
  auto several = qo::re_match_method(m, "group", std::vector<qo::PyValue>{qo::py_int(0), qo::py_int(7)});
  EXPECT_EQ(several.error(), qo::index_error());
  // Any Match method not handled here is reported as unsupported, with the method name.
  auto other = qo::re_match_method(m, "expand", {});
  ASSERT_TRUE(other.is_error());
  EXPECT_EQ(other.error(), qo::unsupported_error("Match.expand"));

  // CPython 3.11 on 'é 2024-05!' searched with (?P<y>\d{4})-(?P<m>\d\d)(x)?
  PatternRef named = value_pattern("(?P<y>\\d{4})-(?P<m>\\d\\d)(x)?");
  // The leading "é" is one character, so the match starts at 2 even though its byte offset is 3.
  qo::PyValue d = ok_value(qo::re_call(named, "search", qo::py_new_str("é 2024-05!"), 0));
  EXPECT_EQ(qo::py_repr(d), "<re.Match object; span=(2, 9), match='2024-05'>");
  EXPECT_EQ(qo::py_repr(call_method(d, "group", {qo::py_new_str("y")})), "'2024'");
  EXPECT_EQ(qo::py_repr(ok_value(qo::match_group(d, qo::py_new_str("m")))), "'05'");
  EXPECT_EQ(qo::py_repr(call_method(d, "start", {qo::py_new_str("m")})), "7");
  EXPECT_EQ(qo::py_repr(call_method(d, "end")), "9");
  EXPECT_EQ(qo::py_repr(call_method(d, "end", {qo::py_int(2)})), "9");
  EXPECT_EQ(qo::py_repr(call_method(d, "start")), "2");
  EXPECT_EQ(qo::py_repr(call_method(d, "span", {qo::py_int(3)})), "(-1, -1)");
  EXPECT_EQ(qo::py_repr(call_method(d, "span", {qo::py_int(0), qo::py_int(99)})), "(2, 9)") << "only the first argument is read";
  EXPECT_EQ(qo::py_repr(call_method(d, "groups")), "('2024', '05', None)");
}

TEST(ReValues, SplitGivesListWithNone) {
  // Split results become a Python list, and a non-participating group appears as None.
  qo::PyValue pieces = ok_value(qo::re_split(value_pattern("(a)|(b)"), "xaybz", 0));
  ASSERT_TRUE(pieces.is_list());
  EXPECT_EQ(qo::py_repr(pieces), "['x', 'a', None, 'y', None, 'b', 'z']");
  EXPECT_EQ(qo::py_repr(ok_value(qo::re_split(value_pattern("[;,]\\s*"), "a, b;c", 0))), "['a', 'b', 'c']");
  EXPECT_EQ(qo::py_repr(ok_value(qo::re_split(value_pattern(","), "a,b,c", 1))), "['a', 'b,c']");
  EXPECT_EQ(qo::py_repr(ok_value(qo::re_split(value_pattern("x"), "abc", 0))), "['abc']");
  // The backtracking limit passes through split as an Other error carrying the re.error text.
  auto err = qo::re_split(value_pattern("(a|aa)+$"), std::string(40, 'a') + "!", 0);
  ASSERT_TRUE(err.is_error());
  EXPECT_EQ(err.error(), qo::other_error("\nre.error: match limit exceeded"));
}

// Doubles every number it is given; fails on a match of "9".
struct Doubler final : qo::PyFunctionObj {
  // Counts every call, including failing ones, so the test can see where the substitution stopped.
  int calls = 0;
  // Expects exactly one Match argument and returns either an int or a ValueError result, which
  // re_sub must propagate.
  qo::PyResult call(std::span<const qo::PyValue> args) override {
    ++calls;
    if (args.size() != 1 || !args[0].is(qo::PyKind::Match)) return qo::type_error("expected one Match");
    auto g = qo::match_group(args[0], qo::py_int(0));
    if (!g.ok()) return g;
    // The ValueError is returned as a result, not thrown.
    if (g.value().as_str() == "9") return qo::value_error("nine");
    // Group 0 holds only digits for the "\d+" patterns used here, so stoll parses the whole of it.
    // For example, "22" gives 44.
    return qo::py_int(2 * std::stoll(std::string(g.value().as_str())));
  }
};

TEST(ReValues, SubWithTemplateFunctionAndOtherKinds) {
  qo::PyValue text = qo::py_new_str("x-y");
  EXPECT_EQ(qo::py_str(ok_value(qo::re_sub(value_pattern("(\\w+)-(\\w+)"), qo::py_new_str("\\2 and \\1"), text))),
            "y and x");
  // The raw pointer is kept so the test can read calls after handing the object to
  // py_new_function.
  auto* doubler = new Doubler();
  qo::PyValue fn = qo::py_new_function(doubler);
  // CPython 3.11: re.sub(r'\d+', lambda m: str(int(m.group())*2), 'a1b22c') == 'a2b44c'
  EXPECT_EQ(qo::py_str(ok_value(qo::re_sub(value_pattern("\\d+"), fn, qo::py_new_str("a1b22c")))), "a2b44c");
  // The matches are "1" and "22", so there are two calls.
  EXPECT_EQ(doubler->calls, 2);
  // The match "1" succeeds and "9" fails, so calls rises by two to 4 and "3" is never passed in.
  auto failed = qo::re_sub(value_pattern("\\d+"), fn, qo::py_new_str("1 9 3"));
  ASSERT_TRUE(failed.is_error());
  EXPECT_EQ(failed.error(), qo::value_error("nine"));
  EXPECT_EQ(doubler->calls, 4) << "the substitution stops at the failing call";

  // When there is a match, an int repl is rejected with a TypeError.
  auto five = qo::re_sub(value_pattern("b"), qo::py_int(5), qo::py_new_str("abc"));
  ASSERT_TRUE(five.is_error());
  EXPECT_EQ(five.error(), qo::type_error("repl must be a str or a function"));
  // No match: the text itself comes back, whatever repl is.
  qo::PyValue same = qo::py_new_str("xyz");
  // With no match, repl is not checked, and the very same string object comes back, as the pointer
  // comparison shows.
  qo::PyValue unchanged = ok_value(qo::re_sub(value_pattern("b"), qo::py_int(5), same));
  ASSERT_TRUE(unchanged.is_str());
  EXPECT_EQ(unchanged.obj(), same.obj());
  // A malformed template is an Other error carrying the re.error text.
  auto bad_template = qo::re_sub(value_pattern("b"), qo::py_new_str("\\g<name"), qo::py_new_str("abc"));
  ASSERT_TRUE(bad_template.is_error());
  EXPECT_EQ(bad_template.error(), qo::other_error("\nre.error: missing >"));
}

// Translation errors and engine errors both surface from re_prepare as Other errors.
TEST(ReValues, PrepareErrorsAreOtherErrors) {
  auto r = qo::re_prepare("abc\\");
  ASSERT_TRUE(r.is_error());
  EXPECT_EQ(r.error(), qo::other_error("\nre.error: bad escape (end of pattern)"));
  auto p = qo::re_prepare("(?P<x>a");
  ASSERT_TRUE(p.is_error());
  EXPECT_EQ(p.error().kind, qo::PyErrorKind::Other);
  EXPECT_EQ(p.error().text, "\nre.error: missing closing parenthesis");
}

TEST(ReValues, EdgeReaderPatterns) {
  // The input reader's edge forms: groups 1 and 2 are the nodes, group 3 the
  // optional weight (CPython 3.11 results).
  PatternRef dash = value_pattern("\\s*([^\\s\\-–]+)\\s*[-–]\\s*([^\\s\\-–]+)(?:\\s+([-+−]?[\\d.]+(?:[eE][-+]?\\d+)?))?\\s*");
  // The same shape as the dash form, but the two nodes are separated only by whitespace.
  PatternRef blank = value_pattern("\\s*(\\S+)\\s+(\\S+)(?:\\s+([-+−]?[\\d.]+(?:[eE][-+]?\\d+)?))?\\s*");
  struct Case {
    const PatternRef* pattern;
    const char* piece;
    const char* groups;  // repr of groups(), or None
  };
  // The dash form refuses "A B 4" because there is no dash. The blank form refuses "A" because
  // there is no second node.
  const Case cases[] = {
      {&dash, "A-B 4", "('A', 'B', '4')"},
      {&dash, " A – B −2.5e3 ", "('A', 'B', '−2.5e3')"},
      {&dash, "A-B", "('A', 'B', None)"},
      {&dash, "A B 4", "None"},
      {&blank, "A B 4", "('A', 'B', '4')"},
      {&blank, "A B", "('A', 'B', None)"},
      {&blank, "A", "None"},
  };
  for (const Case& c : cases) {
    // Fullmatch means the trailing \s* must consume everything after the weight.
    qo::PyValue m = ok_value(qo::re_call(*c.pattern, "fullmatch", qo::py_new_str(c.piece), 0));
    EXPECT_EQ(m.is_none() ? std::string("None") : qo::py_repr(call_method(m, "groups")), c.groups) << c.piece;
  }
}

}  // namespace
