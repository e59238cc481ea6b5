// The runtime's `re` module: Python regular expressions on PCRE2.
//
// Patterns in Python syntax are translated to PCRE2 syntax and compiled (UTF,
// UCP) into four programs: search, match (\A-anchored), fullmatch (\A and \z)
// and end-anchored (\z, for fullmatch from a later position). Compiled
// patterns are cached per thread under (source, flags); the cache takes no
// lock because values never cross threads. Every match runs under explicit
// match, depth and heap limits, so a pattern that backtracks without end comes
// back as an re.error instead of hanging.
//
// The lower layer below works on plain texts and byte spans; positions that a
// user sees are counted in characters (code points).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qo/runtime/py.h"

struct pcre2_real_code_8;

namespace qo {

// Bits of the flags word and their inline letters.
inline constexpr std::uint32_t RE_IGNORECASE = 2;  // i
inline constexpr std::uint32_t RE_MULTILINE = 8;   // m
inline constexpr std::uint32_t RE_DOTALL = 16;     // s
inline constexpr std::uint32_t RE_VERBOSE = 64;    // x

// Budgets of one engine run. The match limit (backtracking steps) is counted
// afresh at every start position that a search tries; depth and heap bound
// the memory of one attempt. Hitting one gives an re.error.
inline constexpr std::uint32_t RE_MATCH_LIMIT = 1000000;
inline constexpr std::uint32_t RE_DEPTH_LIMIT = 250000;
inline constexpr std::uint32_t RE_HEAP_LIMIT_KIB = 64 * 1024;

// Pattern failures are Other errors: "\nre.error: " followed by the
// description.
PyError re_error_value(std::string_view description);

template <class T>
using RegexResult = PyRes<T>;

// One compiled program of the engine (owned).
class RegexProgram {
 public:
  RegexProgram() = default;
  explicit RegexProgram(pcre2_real_code_8* code) : code_(code) {}
  RegexProgram(const RegexProgram&) = delete;
  RegexProgram& operator=(const RegexProgram&) = delete;
  RegexProgram(RegexProgram&& o) noexcept : code_(o.code_) { o.code_ = nullptr; }
  RegexProgram& operator=(RegexProgram&& o) noexcept;
  ~RegexProgram();
  pcre2_real_code_8* get() const { return code_; }

 private:
  pcre2_real_code_8* code_ = nullptr;
};

struct NamedGroup {
  std::string name;
  std::uint32_t number = 0;
};

// The payload of a Pattern value and of the per-thread cache; the source
// text (the cache key and what repr shows) lives in the base.
struct CompiledPattern final : PyPatternObj {
  RegexProgram search_program;
  RegexProgram match_program;
  RegexProgram fullmatch_program;
  RegexProgram end_anchored_program;
  std::vector<NamedGroup> named_groups;  // in group order
  std::uint32_t flags = 0;
  std::uint32_t group_count = 0;  // capturing groups, group 0 not counted
};
using PatternRef = Rc<CompiledPattern>;

// One group of a match: byte offsets into the searched text.
struct RegexSpan {
  bool participated = false;
  std::size_t start = 0;
  std::size_t end = 0;
};
// Groups 0 to n of one match.
using RegexSpans = std::vector<RegexSpan>;

enum class ReMode : std::uint8_t { Match, Search, Fullmatch };
// "match" and "search" name their modes; every other name is fullmatch.
ReMode re_mode_from_name(std::string_view name);

// "(?" + letters of the set flags in the order i, m, s, x + ")", or "".
std::string re_flag_prefix(std::uint32_t flags);

// Python pattern syntax to PCRE2 syntax. Fails only for a lone "\" at the
// end ("bad escape (end of pattern)").
RegexResult<std::string> translate_pattern(std::string_view pattern, std::uint32_t flags);

// One engine compile of a complete program text; errors as re.error texts.
RegexResult<RegexProgram> regex_compile_one(std::string_view program);

// The named groups (name, number) of a compiled program, in group order.
std::vector<NamedGroup> regex_group_names(const RegexProgram& program);

// The thread's cache: lookup without compiling, and insertion (replacing an
// entry under the same key). The cache dies with its thread.
std::optional<PatternRef> regex_cache_slot(std::string_view source, std::uint32_t flags);
void regex_cache_insert(const PatternRef& pattern);
// Releases the calling thread's cache now (it is also released at thread exit).
void regex_cache_destroy();

// Compiles (or finds in the thread's cache) a pattern with a flags word.
RegexResult<PatternRef> regex_prepare(std::string_view pattern, std::uint32_t flags);

// One match attempt. pos counts characters: negative is 0, beyond the text
// is its end. No match: nullopt.
RegexResult<std::optional<RegexSpans>> regex_exec(const CompiledPattern& pattern, ReMode mode,
                                                   std::string_view text, std::int64_t pos);

// All successive non-overlapping matches over the whole text, left to right.
// An empty match is allowed right after a non-empty one, but never at the
// position where the previous empty match was found (Python's rule).
RegexResult<std::vector<RegexSpans>> regex_find_all(const CompiledPattern& pattern, std::string_view text);

// The pieces of a split: texts between matches and, after each, the texts of
// groups 1 to n (nullopt for a group that did not take part). maxsplit >= 1
// uses only the first maxsplit matches; maxsplit <= 0 uses all.
RegexResult<std::vector<std::optional<std::string>>> regex_split_pieces(const CompiledPattern& pattern,
                                                                         std::string_view text,
                                                                         std::int64_t maxsplit);

// A parsed replacement template: literal texts and group references.
struct SubTemplate {
  struct Item {
    std::string literal;      // used when group < 0
    std::int64_t group = -1;  // group number to insert
  };
  std::vector<Item> items;
};
RegexResult<SubTemplate> parse_sub_template(std::string_view templ, const CompiledPattern& pattern);
// Appends the template's expansion for one match (a group that did not take
// part gives an empty text).
void expand_sub_template(const SubTemplate& templ, std::string_view text, const RegexSpans& spans,
                         std::string& out);
// The text of one group of a match; empty when the group did not take part.
std::string_view sub_group_text(std::string_view text, const RegexSpans& spans, std::size_t group);

// Every match replaced by the expanded template. No match: the text itself
// (the template is not even read).
RegexResult<std::string> regex_sub_text(const CompiledPattern& pattern, std::string_view templ,
                                        std::string_view text);

// Character index of a byte offset, and byte offset of a character index
// (clamped to the text).
std::size_t regex_char_index(std::string_view text, std::size_t byte_offset);
std::size_t regex_byte_offset(std::string_view text, std::int64_t char_index);

// ---------------------------------------------------------------------------
// The module on runtime values.

// Compiles a pattern with the flags word 0, through the thread's cache.
PyRes<PatternRef> re_prepare(std::string_view pattern);

// A Pattern value sharing the compiled pattern, and the compiled pattern of a
// Pattern value (the caller has checked the kind).
PyValue py_new_pattern(const PatternRef& pattern);
PatternRef pattern_ref(const PyValue& pattern_value);

// A new Match over the Str `text` (kept by reference) with the spans of
// groups 0 to n.
PyValue new_match_object(const PatternRef& pattern, const PyValue& text, const RegexSpans& spans);

// "match", "search" or "fullmatch" (any other name) of a Str from character
// position pos: None or a Match.
PyResult re_call(const PatternRef& pattern, std::string_view method, const PyValue& text, std::int64_t pos);

// List of Str pieces and, for groups that did not take part, None.
PyResult re_split(const PatternRef& pattern, std::string_view text, std::int64_t maxsplit);

// Every match of the Str `text` replaced by repl: a Str template or a
// Function called with the Match (its result's str() is inserted).
PyResult re_sub(const PatternRef& pattern, const PyValue& repl, const PyValue& text);

// group, groups, start, end and span of a Match.
PyResult re_match_method(const PyValue& match, std::string_view method, std::span<const PyValue> args);

// The text of the group that key selects (an Int number or a Str name), None
// for a group that did not take part; Index error for a bad key. Also the item
// access of Match values.
PyResult match_group(const PyValue& match, const PyValue& key);

}  // namespace qo
