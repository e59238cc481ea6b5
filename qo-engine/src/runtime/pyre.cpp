// Compiles Python-style regular expressions with PCRE2 and runs them on UTF-8 text for the
// runtime's `re` module; the define must come before the PCRE2 header so that its 8-bit API is the
// one declared. regex_prepare rewrites the pattern with translate_pattern, compiles four programs
// (search, match, fullmatch, end-anchored) and stores them in a per-thread cache keyed by source
// and flags. regex_exec picks one of those programs from the mode and the start position, and
// regex_find_all walks successive search matches for split and sub. Every run shares one
// process-wide pair of contexts and a per-thread match data block, and spans stay in bytes until a
// Match method turns them into character indices.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "qo/runtime/pyre.h"

#include <pcre2.h>

#include <algorithm>
#include <unordered_map>

namespace qo {

namespace {

// A negative return (unknown code or buffer too small) falls back to the bare code number in the
// message.
std::string engine_message(int code) {
  PCRE2_UCHAR buffer[256];
  int n = pcre2_get_error_message(code, buffer, sizeof buffer);
  if (n < 0) return "engine error " + std::to_string(code);
  return std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
}

// Contexts are only read while compiling and matching, so one per process
// serves every thread.
pcre2_compile_context* compile_context() {
  // Built once on first use and never freed; a failed allocation traps. Line feed is the only
  // newline, and \R follows the Unicode newline set.
  static pcre2_compile_context* const ctx = [] {
    pcre2_compile_context* c = pcre2_compile_context_create(nullptr);
    if (c == nullptr) __builtin_trap();
    pcre2_set_newline(c, PCRE2_NEWLINE_LF);
    pcre2_set_bsr(c, PCRE2_BSR_UNICODE);
    return c;
  }();
  return ctx;
}

pcre2_match_context* match_context() {
  static pcre2_match_context* const ctx = [] {
    pcre2_match_context* c = pcre2_match_context_create(nullptr);
    if (c == nullptr) __builtin_trap();
    // These caps bound a single match run; hitting one makes pcre2_match fail, and run_program
    // reports that as re.error.
    pcre2_set_match_limit(c, RE_MATCH_LIMIT);
    pcre2_set_depth_limit(c, RE_DEPTH_LIMIT);
    pcre2_set_heap_limit(c, RE_HEAP_LIMIT_KIB);
    return c;
  }();
  return ctx;
}

// The thread's match data, grown to the largest group count seen. It is
// never held across a call that could run user code (a replacement
// function), so reusing it is safe.
class MatchData {
 public:
  ~MatchData() {
    if (data_) pcre2_match_data_free(data_);
  }
  // Returns the backtracking memory that a run left behind (it can be up to
  // the heap limit after a run that failed on a limit).
  void release() {
    if (data_) pcre2_match_data_free(data_);
    data_ = nullptr;
    capacity_ = 0;
  }
  // Reallocates only when a pattern needs more pairs than are held, with at least 16; a 20-group
  // pattern needs 21 pairs and later smaller patterns reuse that block.
  pcre2_match_data* get(std::uint32_t pairs) {
    if (data_ == nullptr || capacity_ < pairs) {
      if (data_) pcre2_match_data_free(data_);
      capacity_ = pairs < 16 ? 16 : pairs;
      data_ = pcre2_match_data_create(capacity_, nullptr);
      if (data_ == nullptr) __builtin_trap();
    }
    return data_;
  }

 private:
  pcre2_match_data* data_ = nullptr;
  std::uint32_t capacity_ = 0;
};

thread_local MatchData tls_match_data;

// UTF checks and decodes the subject as UTF-8, UCP gives \d, \w and \s their Unicode meanings, and
// \C is refused at compile time.
constexpr std::uint32_t kCompileOptions = PCRE2_UTF | PCRE2_UCP | PCRE2_NEVER_BACKSLASH_C;

// The error offset is dropped; only the error code reaches the caller.
pcre2_code* compile_program(std::string_view program, int& code) {
  PCRE2_SIZE offset = 0;
  return pcre2_compile(reinterpret_cast<PCRE2_SPTR>(program.data()), program.size(), kCompileOptions, &code,
                       &offset, compile_context());
}

// Runs one program; rc > 0 is a match whose spans are written, 0 no match.
RegexResult<bool> run_program(const CompiledPattern& pattern, const RegexProgram& program,
                              std::string_view text, std::size_t start, std::uint32_t options,
                              RegexSpans& spans) {
  // One pair per capture group plus one for the whole match, group 0.
  pcre2_match_data* md = tls_match_data.get(pattern.group_count + 1);
  int rc = pcre2_match(program.get(), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), start,
                       options, md, match_context());
  if (rc == PCRE2_ERROR_NOMATCH) return false;
  if (rc < 0) {
    // A failed run may have left backtracking memory up to the heap limit, so the block is freed
    // before the error returns.
    tls_match_data.release();
    return re_error_value(engine_message(rc));
  }
  const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
  // Every group starts as not taking part; only groups with both ends set are filled in below.
  spans.assign(pattern.group_count + 1, RegexSpan{});
  std::uint32_t available = pcre2_get_ovector_count(md);
  for (std::uint32_t g = 0; g <= pattern.group_count && g < available; ++g) {
    PCRE2_SIZE s = ov[2 * g], e = ov[2 * g + 1];
    if (s == PCRE2_UNSET || e == PCRE2_UNSET) continue;
    if (e < s) e = s;  // \K inside a look-ahead could report this; never a negative span
    spans[g] = RegexSpan{true, s, e};
  }
  return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Whether the text between "{" and "}" is a Python quantifier: m, "m,",
// "m,n" or ",n" with runs of ASCII digits.
bool is_quantifier_body(std::string_view body) {
  // Examples: "3", "2,", "2,5" and ",5" pass; "", ",", "a" and "1,2,3" fail, since a lone comma
  // leaves both sides empty.
  std::size_t comma = body.find(',');
  auto digits = [](std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
      if (!is_digit(c)) return false;
    return true;
  };
  if (comma == std::string_view::npos) return digits(body);
  std::string_view lo = body.substr(0, comma), hi = body.substr(comma + 1);
  if (hi.find(',') != std::string_view::npos) return false;
  if (lo.empty()) return digits(hi);
  return digits(lo) && (hi.empty() || digits(hi));
}

// Whether an inline flag group turns MULTILINE on or off anywhere, as in
// "(?m)", "(?im:...)" or "(?-m:...)". The engine's own "$" then follows the
// flag where it applies, which the end-only rewrite of "$" would break.
bool has_inline_multiline(std::string_view p) {
  // Escapes and character classes are skipped so "[(?m)]" or "\(?m)" do not count; a "]" right
  // after "[" or "[^" is literal. "(?P<n>" does not count because "<" ends the letter run.
  bool in_class = false;
  for (std::size_t i = 0; i < p.size(); ++i) {
    char c = p[i];
    if (c == '\\') {
      ++i;
      continue;
    }
    if (in_class) {
      if (c == ']') in_class = false;
      continue;
    }
    if (c == '[') {
      in_class = true;
      if (i + 1 < p.size() && p[i + 1] == '^') ++i;
      if (i + 1 < p.size() && p[i + 1] == ']') ++i;
      continue;
    }
    if (c == '(' && i + 1 < p.size() && p[i + 1] == '?') {
      std::size_t j = i + 2;
      bool saw_m = false;
      while (j < p.size() && (is_ascii_letter(p[j]) || p[j] == '-')) {
        if (p[j] == 'm') saw_m = true;
        ++j;
      }
      if (saw_m && j < p.size() && (p[j] == ')' || p[j] == ':')) return true;
    }
  }
  return false;
}

// The owning key lives in the map, and the view lets find look up a string_view without building a
// std::string; both the hash and the equality are transparent for that.
struct CacheKey {
  std::string source;
  std::uint32_t flags;
};
struct CacheKeyView {
  std::string_view source;
  std::uint32_t flags;
};
struct CacheHash {
  using is_transparent = void;
  std::size_t operator()(const CacheKeyView& k) const noexcept {
    // The flags are spread by a multiply with a large odd constant before being mixed into the
    // source hash.
    return std::hash<std::string_view>{}(k.source) ^ (static_cast<std::size_t>(k.flags) * 0x9E3779B97F4A7C15ull);
  }
  std::size_t operator()(const CacheKey& k) const noexcept { return (*this)(CacheKeyView{k.source, k.flags}); }
};
struct CacheEq {
  using is_transparent = void;
  static CacheKeyView view(const CacheKey& k) { return {k.source, k.flags}; }
  static CacheKeyView view(const CacheKeyView& k) { return k; }
  template <class A, class B>
  bool operator()(const A& a, const B& b) const noexcept {
    CacheKeyView x = view(a), y = view(b);
    return x.flags == y.flags && x.source == y.source;
  }
};
using PatternCache = std::unordered_map<CacheKey, PatternRef, CacheHash, CacheEq>;

// Built lazily by cache() and deleted by regex_cache_destroy.
thread_local PatternCache* tls_cache = nullptr;

// Releases the thread's cache when the thread ends.
struct CacheOwner {
  // Runs when the thread ends, releasing that thread's cache.
  ~CacheOwner() { regex_cache_destroy(); }
};
thread_local CacheOwner tls_cache_owner;

PatternCache& cache() {
  if (tls_cache == nullptr) {
    (void)&tls_cache_owner;  // registers the thread-exit release
    tls_cache = new PatternCache();
  }
  return *tls_cache;
}

}  // namespace

// The message starts with a line feed and "re.error: " ahead of the description.
PyError re_error_value(std::string_view description) {
  std::string text = "\nre.error: ";
  text += description;
  return other_error(std::move(text));
}

// Frees the program held before taking ownership of o's, and leaves o empty so only one object
// frees it.
RegexProgram& RegexProgram::operator=(RegexProgram&& o) noexcept {
  if (this != &o) {
    if (code_) pcre2_code_free(code_);
    code_ = o.code_;
    o.code_ = nullptr;
  }
  return *this;
}

RegexProgram::~RegexProgram() {
  if (code_) pcre2_code_free(code_);
}

// Any name other than "match" or "search" selects fullmatch.
ReMode re_mode_from_name(std::string_view name) {
  if (name == "match") return ReMode::Match;
  if (name == "search") return ReMode::Search;
  return ReMode::Fullmatch;
}

// For example IGNORECASE | VERBOSE gives "(?ix)"; no flags give an empty string and no group.
std::string re_flag_prefix(std::uint32_t flags) {
  std::string letters;
  if (flags & RE_IGNORECASE) letters += 'i';
  if (flags & RE_MULTILINE) letters += 'm';
  if (flags & RE_DOTALL) letters += 's';
  if (flags & RE_VERBOSE) letters += 'x';
  if (letters.empty()) return letters;
  return "(?" + letters + ")";
}

// Rewrites Python syntax into what PCRE2 reads the same way: \Z becomes \z outside classes, "["
// inside a class and a leading "]" are escaped, "$" becomes end-only unless MULTILINE applies, and
// a "{" or "}" outside a valid quantifier is escaped. Other characters and escapes are copied as
// they are.
RegexResult<std::string> translate_pattern(std::string_view p, std::uint32_t flags) {
  const bool keep_dollar = (flags & RE_MULTILINE) != 0 || has_inline_multiline(p);
  std::string out;
  out.reserve(p.size() + 16);
  bool in_class = false;
  std::size_t i = 0;
  while (i < p.size()) {
    char c = p[i];
    if (c == '\\') {
      if (i + 1 >= p.size()) return re_error_value("bad escape (end of pattern)");
      char d = p[i + 1];
      out += '\\';
      // Each escape is copied as a two-character pair, so the escaped character is never read as
      // syntax below.
      out += (!in_class && d == 'Z') ? 'z' : d;
      i += 2;
      continue;
    }
    if (in_class) {
      if (c == '[') {
        // A "[" inside a class is escaped so a sequence such as "[:" stays literal.
        out += "\\[";
      } else {
        out += c;
        if (c == ']') in_class = false;
      }
      ++i;
      continue;
    }
    switch (c) {
      case '[':
        out += '[';
        in_class = true;
        ++i;
        if (i < p.size() && p[i] == '^') {
          out += '^';
          ++i;
        }
        // A "]" first in a class is a literal member, so "[]a]" becomes "[\]a]".
        if (i < p.size() && p[i] == ']') {
          out += "\\]";
          ++i;
        }
        break;
      case '$':
        if (keep_dollar)
          out += '$';
        else
          out += "(?:\\z|(?=\\n\\z))";
        ++i;
        break;
      case '{': {
        // "a{2,}" is kept, "a{,3}" becomes "a{0,3}", and "a{x}" becomes "a\{x\}" because the "}"
        // is escaped on its own later.
        std::size_t close = p.find('}', i + 1);
        if (close == std::string_view::npos || !is_quantifier_body(p.substr(i + 1, close - i - 1))) {
          out += "\\{";
          ++i;
          break;
        }
        std::string_view body = p.substr(i + 1, close - i - 1);
        out += '{';
        if (body.front() == ',') out += '0';
        out += body;
        out += '}';
        i = close + 1;
        break;
      }
      case '}':
        out += "\\}";
        ++i;
        break;
      default:
        out += c;
        ++i;
    }
  }
  return out;
}

RegexResult<RegexProgram> regex_compile_one(std::string_view program) {
  int code = 0;
  pcre2_code* re = compile_program(program, code);
  // A failed compile becomes re.error carrying the engine's message.
  if (re == nullptr) return re_error_value(engine_message(code));
  return RegexProgram(re);
}

// Each name table entry is entry_size bytes: a two-byte big-endian group number followed by the
// NUL-terminated name.
std::vector<NamedGroup> regex_group_names(const RegexProgram& program) {
  std::vector<NamedGroup> names;
  std::uint32_t count = 0, entry_size = 0;
  PCRE2_SPTR table = nullptr;
  pcre2_pattern_info(program.get(), PCRE2_INFO_NAMECOUNT, &count);
  if (count == 0) return names;
  pcre2_pattern_info(program.get(), PCRE2_INFO_NAMEENTRYSIZE, &entry_size);
  pcre2_pattern_info(program.get(), PCRE2_INFO_NAMETABLE, &table);
  for (std::uint32_t k = 0; k < count; ++k) {
    PCRE2_SPTR e = table + static_cast<std::size_t>(k) * entry_size;
    std::uint32_t number = (static_cast<std::uint32_t>(e[0]) << 8) | e[1];
    names.push_back(NamedGroup{std::string(reinterpret_cast<const char*>(e + 2)), number});
  }
  // The engine's table is sorted by name; keep group order (stable, so a
  // repeated name keeps its first entry first).
  std::stable_sort(names.begin(), names.end(),
                   [](const NamedGroup& a, const NamedGroup& b) { return a.number < b.number; });
  return names;
}

// Returns a new reference to the cached pattern, or nullopt when this thread has not compiled that
// source with those flags.
std::optional<PatternRef> regex_cache_slot(std::string_view source, std::uint32_t flags) {
  PatternCache& c = cache();
  auto it = c.find(CacheKeyView{source, flags});
  if (it == c.end()) return std::nullopt;
  return it->second;
}

// An entry for the same source and flags is replaced, so the cache keeps one pattern per key.
void regex_cache_insert(const PatternRef& pattern) {
  PatternCache& c = cache();
  auto it = c.find(CacheKeyView{pattern->source, pattern->flags});
  if (it != c.end())
    it->second = pattern;
  else
    c.emplace(CacheKey{pattern->source, pattern->flags}, pattern);
}

// The pointer is cleared before the delete, so a later cache() call starts a fresh map.
void regex_cache_destroy() {
  PatternCache* c = tls_cache;
  tls_cache = nullptr;
  delete c;
}

// A cache hit returns before the flag check. Otherwise the translated body is compiled four ways,
// each behind the flag prefix: search as is, match in "\A(?:...)", fullmatch in "\A(?:...)\z", and
// the end-anchored form in "(?:...)\z".
RegexResult<PatternRef> regex_prepare(std::string_view pattern, std::uint32_t flags) {
  if (auto hit = regex_cache_slot(pattern, flags)) return std::move(*hit);
  if (flags & ~(RE_IGNORECASE | RE_MULTILINE | RE_DOTALL | RE_VERBOSE))
    return unsupported_error("re flags " + std::to_string(flags));
  std::string prefix = re_flag_prefix(flags);
  auto translated = translate_pattern(pattern, flags);
  if (!translated.ok()) return std::move(translated).failure();
  const std::string& body = translated.value();
  RegexProgram programs[4];
  auto search = regex_compile_one(prefix + body);
  if (!search.ok()) return std::move(search).failure();
  programs[0] = std::move(search.value());
  const char* heads[3] = {"\\A(?:", "\\A(?:", "(?:"};
  const char* tails[3] = {"", "\\z", "\\z"};
  for (int k = 0; k < 3; ++k) {
    int code = 0;
    pcre2_code* re = compile_program(prefix + heads[k] + body + ")" + tails[k], code);
    // In verbose mode a trailing "# comment" swallows the wrapper's closing
    // parenthesis; a line feed ends the comment and is ignored there.
    if (re == nullptr && code == PCRE2_ERROR_MISSING_CLOSING_PARENTHESIS)
      re = compile_program(prefix + heads[k] + body + "\n)" + tails[k], code);
    // Any compile error in a wrapper becomes re.error carrying the engine's message.
    if (re == nullptr) return re_error_value(engine_message(code));
    programs[k + 1] = RegexProgram(re);
  }
  PatternRef ref(new CompiledPattern());
  ref->search_program = std::move(programs[0]);
  ref->match_program = std::move(programs[1]);
  ref->fullmatch_program = std::move(programs[2]);
  ref->end_anchored_program = std::move(programs[3]);
  ref->source = std::string(pattern);
  // Names and the group count come from the search program; the wrappers add only non-capturing
  // groups, so their numbering is the same.
  ref->named_groups = regex_group_names(ref->search_program);
  ref->flags = flags;
  std::uint32_t groups = 0;
  pcre2_pattern_info(ref->search_program.get(), PCRE2_INFO_CAPTURECOUNT, &groups);
  ref->group_count = groups;
  // Only fully built patterns enter the cache; every failure path above returns before this line.
  regex_cache_insert(ref);
  return ref;
}

// Counts the bytes before the offset that are not UTF-8 continuation bytes (10xxxxxx); in "aéb",
// byte offset 3 is character index 2. Offsets past the end are clamped.
std::size_t regex_char_index(std::string_view text, std::size_t byte_offset) {
  if (byte_offset > text.size()) byte_offset = text.size();
  std::size_t n = 0;
  for (std::size_t i = 0; i < byte_offset; ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++n;
  return n;
}

// Inverse of regex_char_index: the byte where the char_index-th character begins; in "aéb", index
// 2 gives byte 3, index 0 or less gives 0 and an index past the end gives the text length.
std::size_t regex_byte_offset(std::string_view text, std::int64_t char_index) {
  if (char_index <= 0) return 0;
  std::int64_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (seen == char_index) return i;
      ++seen;
    }
  }
  return text.size();
}

// pos is a character index. From position 0 the run uses the mode's own program; from a later
// position it starts there with the search program or, for fullmatch, the end-anchored one.
RegexResult<std::optional<RegexSpans>> regex_exec(const CompiledPattern& pattern, ReMode mode,
                                                   std::string_view text, std::int64_t pos) {
  std::size_t start = regex_byte_offset(text, pos);
  RegexSpans spans;
  const RegexProgram* program = nullptr;
  std::uint32_t options = 0;
  if (start == 0) {
    program = mode == ReMode::Match       ? &pattern.match_program
              : mode == ReMode::Search    ? &pattern.search_program
                                          : &pattern.fullmatch_program;
  } else {
    // From a later position the program sees the whole text, so "^" and
    // look-behind see what lies before pos. Anchoring the run at pos gives
    // the match that begins there without scanning the rest of the text.
    program = mode == ReMode::Fullmatch ? &pattern.end_anchored_program : &pattern.search_program;
    if (mode != ReMode::Search) options = PCRE2_ANCHORED;
  }
  auto run = run_program(pattern, *program, text, start, options, spans);
  if (!run.ok()) return std::move(run).failure();
  if (!run.value()) return std::optional<RegexSpans>();
  // An anchored run counts only if its match also begins exactly at the start offset.
  if (options == PCRE2_ANCHORED && spans[0].start != start) return std::optional<RegexSpans>();
  return std::optional<RegexSpans>(std::move(spans));
}

// After an empty match the next run starts at the same offset with NOTEMPTY_ATSTART, so no empty
// match repeats. For "a*" on "ba" this yields [0,0], [1,2] and [2,2], then stops.
RegexResult<std::vector<RegexSpans>> regex_find_all(const CompiledPattern& pattern, std::string_view text) {
  std::vector<RegexSpans> found;
  std::size_t offset = 0;
  // Later runs pass PCRE2_NO_UTF_CHECK, so only the first one checks the text.
  std::uint32_t options = 0;  // the first run checks the text's UTF-8 once
  while (offset <= text.size()) {
    RegexSpans spans;
    auto run = run_program(pattern, pattern.search_program, text, offset, options, spans);
    if (!run.ok()) return std::move(run).failure();
    if (!run.value()) break;
    std::size_t s = spans[0].start, e = spans[0].end;
    bool empty = s == e;
    // Stops if a match ends before the offset, or an empty match sits at an offset where empty
    // ones are forbidden; either way the loop could not move forward.
    if (e < offset || (empty && e == offset && (options & PCRE2_NOTEMPTY_ATSTART))) break;  // cannot advance
    found.push_back(std::move(spans));
    offset = e;
    options = PCRE2_NO_UTF_CHECK | (empty ? PCRE2_NOTEMPTY_ATSTART : 0u);
  }
  return found;
}

// Gives an empty view for a group number past the spans or a group that did not take part.
std::string_view sub_group_text(std::string_view text, const RegexSpans& spans, std::size_t group) {
  if (group >= spans.size() || !spans[group].participated) return {};
  return text.substr(spans[group].start, spans[group].end - spans[group].start);
}

// Splits at the first maxsplit matches, or at all of them when maxsplit is below 1. Each match
// adds the text before it and then every group, nullopt for one that did not take part; "(,)" on
// "a,b" gives "a", ",", "b".
RegexResult<std::vector<std::optional<std::string>>> regex_split_pieces(const CompiledPattern& pattern,
                                                                         std::string_view text,
                                                                         std::int64_t maxsplit) {
  auto all = regex_find_all(pattern, text);
  if (!all.ok()) return std::move(all).failure();
  const auto& matches = all.value();
  std::size_t used = matches.size();
  if (maxsplit >= 1 && static_cast<std::uint64_t>(maxsplit) < used) used = static_cast<std::size_t>(maxsplit);
  std::vector<std::optional<std::string>> pieces;
  std::size_t last = 0;
  for (std::size_t k = 0; k < used; ++k) {
    const RegexSpans& m = matches[k];
    pieces.emplace_back(std::string(text.substr(last, m[0].start - last)));
    for (std::size_t g = 1; g < m.size(); ++g) {
      if (m[g].participated)
        pieces.emplace_back(std::string(sub_group_text(text, m, g)));
      else
        pieces.emplace_back(std::nullopt);
    }
    last = m[0].end;
  }
  pieces.emplace_back(std::string(text.substr(last)));
  return pieces;
}

namespace {

// Number text of a group reference, without a leading "+" and leading zeros.
std::string group_number_text(std::string_view digits) {
  // Drops leading zeros but keeps the last digit, so "007" gives "7" and "0" stays "0".
  std::size_t k = 0;
  while (k + 1 < digits.size() && digits[k] == '0') ++k;
  return std::string(digits.substr(k));
}

}  // namespace

// Splits a replacement string into literal runs and group references (an item with group -1 is
// literal). A trailing lone backslash stays literal, an unknown escape letter is an error, and any
// other escaped character is kept with its backslash.
RegexResult<SubTemplate> parse_sub_template(std::string_view t, const CompiledPattern& pattern) {
  SubTemplate result;
  std::string literal;
  auto flush = [&] {
    if (!literal.empty()) {
      result.items.push_back(SubTemplate::Item{std::move(literal), -1});
      literal.clear();
    }
  };
  // Group 0 is allowed; any number above group_count is an error that quotes the number as
  // written, without leading zeros.
  auto add_group = [&](std::uint64_t number, std::string_view number_text) -> std::optional<PyError> {
    if (number > pattern.group_count) return re_error_value("invalid group reference " + group_number_text(number_text));
    flush();
    result.items.push_back(SubTemplate::Item{{}, static_cast<std::int64_t>(number)});
    return std::nullopt;
  };
  std::size_t i = 0;
  while (i < t.size()) {
    char c = t[i];
    if (c != '\\') {
      literal += c;
      ++i;
      continue;
    }
    if (i + 1 >= t.size()) {
      literal += '\\';
      ++i;
      continue;
    }
    char d = t[i + 1];
    if (is_digit(d)) {
      // Reads at most two digits: "\12" refers to group 12, while "\123" is group 12 followed by a
      // literal "3".
      std::size_t len = (i + 2 < t.size() && is_digit(t[i + 2])) ? 2 : 1;
      std::string_view digits = t.substr(i + 1, len);
      std::uint64_t number = 0;
      for (char x : digits) number = number * 10 + static_cast<std::uint64_t>(x - '0');
      if (auto f = add_group(number, digits)) return std::move(*f);
      i += 1 + len;
      continue;
    }
    if (d == 'g' && i + 2 < t.size() && t[i + 2] == '<') {
      std::size_t close = t.find('>', i + 3);
      if (close == std::string_view::npos) return re_error_value("missing >");
      std::string_view name = t.substr(i + 3, close - i - 3);
      std::string_view digits = !name.empty() && name.front() == '+' ? name.substr(1) : name;
      bool numeric = !digits.empty();
      for (char x : digits)
        if (!is_digit(x)) numeric = false;
      if (numeric) {
        std::uint64_t number = 0;
        bool overflow = false;
        for (char x : digits) {
          // Saturates at UINT64_MAX instead of wrapping, so a very long number still fails the
          // group_count check.
          if (number > (UINT64_MAX - 9) / 10) overflow = true;
          number = overflow ? UINT64_MAX : number * 10 + static_cast<std::uint64_t>(x - '0');
        }
        if (auto f = add_group(number, digits)) return std::move(*f);
      } else {
        const NamedGroup* found = nullptr;
        for (const NamedGroup& g : pattern.named_groups)
          if (g.name == name) {
            found = &g;
            break;
          }
        // Names are matched against the pattern's named groups; a name not found fails the whole
        // template.
        if (found == nullptr) return re_error_value("unknown group name '" + std::string(name) + "'");
        flush();
        result.items.push_back(SubTemplate::Item{{}, static_cast<std::int64_t>(found->number)});
      }
      i = close + 1;
      continue;
    }
    switch (d) {
      case '\\': literal += '\\'; break;
      case 'a': literal += '\a'; break;
      case 'f': literal += '\f'; break;
      case 'n': literal += '\n'; break;
      case 'r': literal += '\r'; break;
      case 't': literal += '\t'; break;
      case 'v': literal += '\v'; break;
      default:
        if (is_ascii_letter(d)) return re_error_value(std::string("bad escape \\") + d);
        literal += '\\';
        literal += d;
    }
    i += 2;
  }
  flush();
  return result;
}

void expand_sub_template(const SubTemplate& templ, std::string_view text, const RegexSpans& spans,
                         std::string& out) {
  for (const SubTemplate::Item& item : templ.items) {
    if (item.group < 0)
      out += item.literal;
    else
      out += sub_group_text(text, spans, static_cast<std::size_t>(item.group));
  }
}

// The template is parsed only after at least one match is found, so a text without a match is
// returned unchanged even if the template is invalid.
RegexResult<std::string> regex_sub_text(const CompiledPattern& pattern, std::string_view templ,
                                        std::string_view text) {
  auto all = regex_find_all(pattern, text);
  if (!all.ok()) return std::move(all).failure();
  const auto& matches = all.value();
  if (matches.empty()) return std::string(text);
  auto parsed = parse_sub_template(templ, pattern);
  if (!parsed.ok()) return std::move(parsed).failure();
  const SubTemplate& st = parsed.value();
  std::string out;
  out.reserve(text.size());
  std::size_t last = 0;
  for (const RegexSpans& m : matches) {
    out.append(text.substr(last, m[0].start - last));
    expand_sub_template(st, text, m, out);
    last = m[0].end;
  }
  out.append(text.substr(last));
  return out;
}

// ---------------------------------------------------------------------------
// The module on runtime values.

PyRes<PatternRef> re_prepare(std::string_view pattern) { return regex_prepare(pattern, 0); }

PyValue py_new_pattern(const PatternRef& pattern) {
  // The new value takes over this added reference through adopt.
  pattern->inc_ref();
  return PyValue::adopt(PyKind::Pattern, pattern.get());
}

PatternRef pattern_ref(const PyValue& pattern_value) {
  // Every Pattern value is made here, from a CompiledPattern.
  auto* p = dynamic_cast<CompiledPattern*>(pattern_value.obj());
  // Aborts when the value is not a Pattern or its object is not a CompiledPattern; otherwise adds
  // a reference for the returned PatternRef.
  if (!pattern_value.is(PyKind::Pattern) || p == nullptr) py_fatal("a Pattern value without a compiled pattern");
  p->inc_ref();
  return PatternRef(p);
}

// Spans stay as byte offsets; a group that did not take part is stored as (-1, -1).
PyValue new_match_object(const PatternRef& pattern, const PyValue& text, const RegexSpans& spans) {
  auto* m = new PyMatchObj();
  m->text = text;
  m->pattern = py_new_pattern(pattern);
  m->spans.reserve(spans.size());
  for (const RegexSpan& g : spans) {
    if (g.participated)
      m->spans.emplace_back(static_cast<std::int64_t>(g.start), static_cast<std::int64_t>(g.end));
    else
      m->spans.emplace_back(-1, -1);
  }
  return PyValue::adopt(PyKind::Match, m);
}

PyResult re_call(const PatternRef& pattern, std::string_view method, const PyValue& text, std::int64_t pos) {
  if (!text.is_str()) return type_error("a str is required");
  // pos is a character index; no match gives None.
  PY_TRY(std::optional<RegexSpans> found, regex_exec(*pattern, re_mode_from_name(method), text.as_str(), pos));
  if (!found) return py_none();
  return new_match_object(pattern, text, *found);
}

PyResult re_split(const PatternRef& pattern, std::string_view text, std::int64_t maxsplit) {
  PY_TRY(auto pieces, regex_split_pieces(*pattern, text, maxsplit));
  std::vector<PyValue> items;
  items.reserve(pieces.size());
  for (const auto& piece : pieces) items.push_back(piece ? py_new_str(*piece) : py_none());
  return py_new_list(std::move(items));
}

// All matches are found before any replacement function runs. A function receives a new Match
// object per match, its first error is returned at once, and its result is converted with py_str.
PyResult re_sub(const PatternRef& pattern, const PyValue& repl, const PyValue& text) {
  if (!text.is_str()) return type_error("a str is required");
  std::string_view t = text.as_str();
  PY_TRY(std::vector<RegexSpans> matches, regex_find_all(*pattern, t));
  // With no match the original text object is returned as is.
  if (matches.empty()) return text;
  std::optional<SubTemplate> templ;
  if (repl.is_str()) {
    PY_TRY(SubTemplate parsed, parse_sub_template(repl.as_str(), *pattern));
    templ = std::move(parsed);
  } else if (!repl.is(PyKind::Function)) {
    return type_error("repl must be a str or a function");
  }
  std::string out;
  out.reserve(t.size());
  std::size_t last = 0;
  for (const RegexSpans& m : matches) {
    out.append(t.substr(last, m[0].start - last));
    if (templ) {
      expand_sub_template(*templ, t, m, out);
    } else {
      PyValue arg = new_match_object(pattern, text, m);
      PyResult r = repl.payload<PyFunctionObj>().call(std::span<const PyValue>(&arg, 1));
      if (!r.ok()) return r;
      out += py_str(r.value());
    }
    last = m[0].end;
  }
  out.append(t.substr(last));
  return py_new_str(out);
}

namespace {

const PyMatchObj& match_obj(const PyValue& match) { return match.payload<PyMatchObj>(); }

// The group number that key selects.
PyRes<std::size_t> select_group(const PyMatchObj& m, const PyValue& key) {
  // Integers select groups 0 to spans.size() - 1; a string selects a named group of the match's
  // pattern; anything else is an IndexError.
  if (key.is_int()) {
    std::int64_t n = key.as_int();
    if (n < 0 || static_cast<std::uint64_t>(n) >= m.spans.size()) return index_error();
    return static_cast<std::size_t>(n);
  }
  if (key.is_str()) {
    if (const auto* p = dynamic_cast<const CompiledPattern*>(m.pattern.obj()))
      for (const NamedGroup& g : p->named_groups)
        if (g.name == key.as_str() && g.number < m.spans.size()) return static_cast<std::size_t>(g.number);
  }
  return index_error();
}

// Slices the matched text by byte span, giving None for a group that did not take part.
PyValue group_value(const PyMatchObj& m, std::size_t g) {
  if (g >= m.spans.size()) return py_none();
  auto [s, e] = m.spans[g];
  if (s < 0) return py_none();
  return py_new_str(m.text.as_str().substr(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s)));
}

// Character index of a group's start or end; -1 when it did not take part.
std::int64_t group_position(const PyMatchObj& m, std::size_t g, bool end) {
  if (g >= m.spans.size()) return -1;
  auto [s, e] = m.spans[g];
  if (s < 0) return -1;
  // Byte offsets are turned into character indices by counting from the start of the text.
  return static_cast<std::int64_t>(regex_char_index(m.text.as_str(), static_cast<std::size_t>(end ? e : s)));
}

}  // namespace

PyResult match_group(const PyValue& match, const PyValue& key) {
  const PyMatchObj& m = match_obj(match);
  PY_TRY(std::size_t g, select_group(m, key));
  return group_value(m, g);
}

// group with no argument returns the whole match, with one argument a single value and with
// several a tuple; groups substitutes its optional default for groups that did not take part;
// start, end and span default to group 0.
PyResult re_match_method(const PyValue& match, std::string_view method, std::span<const PyValue> args) {
  const PyMatchObj& m = match_obj(match);
  if (method == "group") {
    if (args.empty()) return group_value(m, 0);
    if (args.size() == 1) return match_group(match, args[0]);
    std::vector<PyValue> items;
    items.reserve(args.size());
    for (const PyValue& a : args) {
      PY_TRY(PyValue v, match_group(match, a));
      items.push_back(std::move(v));
    }
    return py_new_tuple(std::move(items));
  }
  if (method == "groups") {
    std::vector<PyValue> items;
    items.reserve(m.spans.size());
    for (std::size_t g = 1; g < m.spans.size(); ++g) {
      PyValue v = group_value(m, g);
      if (v.is_none() && !args.empty()) v = args[0];
      items.push_back(std::move(v));
    }
    return py_new_tuple(std::move(items));
  }
  if (method == "start" || method == "end" || method == "span") {
    std::size_t g = 0;
    if (!args.empty()) {
      PY_TRY(std::size_t selected, select_group(m, args[0]));
      g = selected;
    }
    if (method == "start") return py_int(group_position(m, g, false));
    if (method == "end") return py_int(group_position(m, g, true));
    // A group that did not take part gives (-1, -1).
    return py_new_tuple({py_int(group_position(m, g, false)), py_int(group_position(m, g, true))});
  }
  // Any other method name is reported as unsupported.
  return unsupported_error("Match." + std::string(method));
}

}  // namespace qo
