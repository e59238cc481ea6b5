// Cutting one logical line of expression text into tokens.
#include "qo/sym/mathtext.h"

#include "qo/runtime/utf8.h"

#include <unicode/uchar.h>

#include <array>

namespace qo {

namespace {

// Operators are matched longest first: three characters, then two, then one. So "**=" is never
// split into "**" and "=".
constexpr std::array<std::u32string_view, 5> kOps3 = {U"**=", U"//=", U">>=", U"<<=", U"..."};
constexpr std::array<std::u32string_view, 19> kOps2 = {U"**", U"//", U"<<", U">>", U"<=", U">=", U"==",
                                                        U"!=", U"->", U":=", U"+=", U"-=", U"*=", U"/=",
                                                        U"%=", U"&=", U"|=", U"^=", U"@="};
constexpr std::u32string_view kOps1 = U"+-*/%@&|^~<>()[]{},:.;=";

bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }
bool is_ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// The ASCII checks are plain ranges. ICU character properties are consulted only for code points
// at or above 0x80, through the callers below.
bool is_alphabetic(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) != 0; }
bool is_numeric(char32_t c) { return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_N_MASK) != 0; }
bool is_white(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE) != 0; }

// An identifier starts with an ASCII letter, an underscore or a non-ASCII alphabetic character.
// Later characters may also be digits or non-ASCII numeric characters.
bool ident_start(char32_t c) { return is_ascii_letter(c) || c == '_' || (c >= 0x80 && is_alphabetic(c)); }
bool ident_continue(char32_t c) {
  return is_ascii_letter(c) || is_digit(c) || c == '_' || (c >= 0x80 && (is_alphabetic(c) || is_numeric(c)));
}

// Re-encodes the code points in [from, to) as UTF-8.
std::string encode(const std::u32string& cs, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) utf8::append(out, cs[i]);
  return out;
}

// Only blank lines and comments may follow the end of the expression.
bool rest_is_blank(const std::u32string& cs, std::size_t from) {
  // Walks the rest of the text one line at a time; `i <= cs.size()` makes it check the final line
  // too. Each line is trimmed of white space, and any non-empty line that does not start with '#'
  // fails.
  std::size_t i = from;
  while (i <= cs.size()) {
    std::size_t end = cs.find(U'\n', i);
    if (end == std::u32string::npos) end = cs.size();
    std::size_t a = i, b = end;
    while (a < b && is_white(cs[a])) ++a;
    while (b > a && is_white(cs[b - 1])) --b;
    if (a < b && cs[a] != '#') return false;
    i = end + 1;
  }
  return true;
}

// The end (one past the closing quote) of a string literal whose opening
// quote is at `start`; none when it is unterminated.
std::optional<std::size_t> string_end(const std::u32string& cs, std::size_t start) {
  // A quote repeated three times opens a triple-quoted string, which needs at least six characters
  // including its own quotes. A backslash skips the character after it in either form.
  const char32_t q = cs[start];
  const std::size_t n = cs.size();
  if (start + 2 < n && cs[start + 1] == q && cs[start + 2] == q) {
    if (n - start < 6) return std::nullopt;
    std::size_t j = start + 3;
    for (;;) {
      if (n - j < 3) return std::nullopt;
      if (cs[j] == q && cs[j + 1] == q && cs[j + 2] == q) return j + 3;
      // A backslash jumps two places, so `j` can pass `n`. The check below then reports the string
      // as unterminated.
      j += cs[j] == '\\' ? 2 : 1;
      if (j > n) return std::nullopt;
    }
  }
  std::size_t j = start + 1;
  for (;;) {
    if (j >= n) return std::nullopt;
    if (cs[j] == '\\') {
      j += 2;
      continue;
    }
    // A single-quoted string may not run past the end of its line.
    if (cs[j] == '\n') return std::nullopt;
    if (cs[j] == q) return j + 1;
    ++j;
  }
}

}  // namespace

// The UTF-8 text is decoded to code points first, and `depth` counts open brackets. Returns none
// on an unknown character, an unterminated string, a stray backslash or unbalanced brackets.
std::optional<std::vector<ExprToken>> tokenize_python(std::string_view text) {
  std::u32string cs;
  for (std::size_t i = 0; i < text.size();) cs.push_back(utf8::next(text, i));
  std::vector<ExprToken> out;
  const std::size_t n = cs.size();
  long depth = 0;
  std::size_t i = 0;
  while (i < n) {
    const char32_t c = cs[i];
    if (c == ' ' || c == '\t' || c == '\f') {
      ++i;
      continue;
    }
    // Inside brackets a line break is skipped, as an implicit continuation. Outside them it ends
    // the expression, and only blanks and comments may follow.
    if (c == '\n' || c == '\r') {
      if (depth > 0) {
        ++i;
        continue;
      }
      if (!rest_is_blank(cs, i)) return std::nullopt;
      out.push_back({TokenKind::End, {}});
      return out;
    }
    if (c == '#') {
      while (i < n && cs[i] != '\n') ++i;
      continue;
    }
    // A backslash is accepted only directly before '\r' or '\n'. Both characters are skipped
    // together.
    if (c == '\\') {
      if (i + 1 >= n || (cs[i + 1] != '\r' && cs[i + 1] != '\n')) return std::nullopt;
      i += 2;
      continue;
    }
    // A number starts with a digit, or with '.' followed by a digit. Letters, digits, '.' and '_'
    // are then taken greedily, so "1e5", "0x1F" and "1_000" are single tokens; checking them is
    // left to whoever reads the token. A sign is taken after e or E except in hex, so "1e-5" stays
    // whole while "0x1e-5" splits at '-'.
    if (is_digit(c) || (c == '.' && i + 1 < n && is_digit(cs[i + 1]))) {
      const bool hex = c == '0' && i + 1 < n && (cs[i + 1] == 'x' || cs[i + 1] == 'X');
      std::size_t j = i + 1;
      while (j < n) {
        const char32_t d = cs[j];
        if (is_ascii_letter(d) || is_digit(d) || d == '.' || d == '_') {
          ++j;
        } else if ((d == '+' || d == '-') && !hex && (cs[j - 1] == 'e' || cs[j - 1] == 'E')) {
          ++j;
        } else {
          break;
        }
      }
      out.push_back({TokenKind::Number, encode(cs, i, j)});
      i = j;
      continue;
    }
    if (ident_start(c)) {
      std::size_t j = i + 1;
      while (j < n && ident_continue(cs[j])) ++j;
      // One or two letters from rRbBuUfF directly before a quote are a string prefix, as in rb"x".
      // The whole literal becomes a String token whose text is not kept.
      bool prefix = j - i <= 2 && j < n && (cs[j] == '"' || cs[j] == '\'');
      for (std::size_t k = i; prefix && k < j; ++k)
        prefix = std::u32string_view(U"rRbBuUfF").find(cs[k]) != std::u32string_view::npos;
      if (prefix) {
        auto end = string_end(cs, j);
        if (!end) return std::nullopt;
        out.push_back({TokenKind::String, {}});
        i = *end;
        continue;
      }
      out.push_back({TokenKind::Name, encode(cs, i, j)});
      i = j;
      continue;
    }
    if (c == '"' || c == '\'') {
      auto end = string_end(cs, i);
      if (!end) return std::nullopt;
      out.push_back({TokenKind::String, {}});
      i = *end;
      continue;
    }
    std::u32string_view rest = std::u32string_view(cs).substr(i);
    std::u32string_view op;
    for (auto o : kOps3)
      if (rest.starts_with(o)) op = o;
    if (op.empty())
      for (auto o : kOps2)
        if (rest.starts_with(o)) op = o;
    if (op.empty() && kOps1.find(c) != std::u32string_view::npos) op = rest.substr(0, 1);
    if (op.empty()) return std::nullopt;
    // Only single-character brackets change `depth`. A closer without an opener fails at once.
    if (op.size() == 1) {
      if (c == '(' || c == '[' || c == '{') ++depth;
      if (c == ')' || c == ']' || c == '}') {
        if (--depth < 0) return std::nullopt;
      }
    }
    std::string t;
    // All operator characters are ASCII, so the narrowing cast keeps them unchanged.
    for (char32_t oc : op) t += static_cast<char>(oc);
    out.push_back({TokenKind::Op, std::move(t)});
    i += op.size();
  }
  // Brackets still open at the end of the text fail the whole line.
  if (depth != 0) return std::nullopt;
  out.push_back({TokenKind::End, {}});
  return out;
}

}  // namespace qo
