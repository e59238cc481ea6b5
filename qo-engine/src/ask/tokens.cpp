// Tokenizer and word toolkit of the question reader.
#include "qo/ask/tokens.h"

#include <array>
#include <cmath>
#include <limits>
#include <unordered_set>

#include <unicode/uchar.h>

#include "qo/runtime/floattext.h"
#include "text_parts.h"
#include "qo/runtime/utf8.h"

namespace qo::ask {

namespace {

// Stop words are dropped from asked words, content words and all but a typed last search word. The
// list includes request verbs and "how".
constexpr std::array<std::string_view, 110> kStopWords = {
    "a",        "an",      "the",    "of",     "in",      "on",     "at",      "to",     "for",     "and",
    "or",       "is",      "are",    "was",    "were",    "be",     "been",    "by",     "with",    "from",
    "as",       "that",    "this",   "these",  "those",   "it",     "its",     "what",   "which",   "who",
    "whom",     "find",    "compute", "calculate", "determine", "given", "give", "using", "use", "how",
    "does",     "do",      "if",     "when",   "where",   "there",  "then",    "than",   "into",    "per",
    "has",      "have",    "had",    "will",   "would",   "can",    "could",   "should", "must",    "we",
    "you",      "your",    "our",    "i",      "me",      "my",     "they",    "their",  "he",      "she",
    "his",      "her",     "them",   "so",     "such",    "each",   "any",     "all",    "some",    "about",
    "after",    "before",  "over",   "under",  "between", "through", "during", "out",   "up",      "down",
    "off",      "not",     "no",     "only",   "also",    "very",   "just",    "please", "evaluate", "obtain",
    "get",      "whats",   "what's", "let",    "suppose", "assume", "consider", "value", "result",  "answer",
};

// Residual asked words in this list never add doubt about the target.
constexpr std::array<std::string_view, 26> kGenericDataWords = {
    "set",    "data",   "list",   "item",   "value",  "given",  "score",   "point",     "these",
    "those",  "above",  "below",  "entry",  "group",  "sample", "number",  "series",    "result",
    "figure", "record", "dataset", "reading", "following", "collection", "observation", "measurement",
};

struct Phrase {
  std::string_view first;
  std::string_view second;  // empty for a one-word phrase
};

// Request phrases are stripped from the front of a question one after another. "me" and "the" let
// "tell me the" be removed step by step.
constexpr std::array<Phrase, 19> kRequestPhrases = {{
    {"please", ""},  {"can", "you"},     {"could", "you"}, {"what", "is"}, {"what", "are"},
    {"what's", ""},  {"whats", ""},      {"find", ""},     {"compute", ""}, {"calculate", ""},
    {"determine", ""}, {"evaluate", ""}, {"give", ""},     {"get", ""},     {"obtain", ""},
    {"tell", "me"},  {"work", "out"},    {"me", ""},       {"the", ""},
}};

bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }

// ICU general categories are used, so characters such as superscript digits count as numeric and
// stay inside a word.
bool is_numeric_char(char32_t c) {
  const auto t = u_charType(static_cast<UChar32>(c));
  return t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER;
}

// The character normalisation before tokenizing; at most kMaxTokenChars
// characters of the text are read.
std::u32string normalized_chars(std::string_view text) {
  std::u32string out;
  std::size_t read = 0;
  for (std::size_t i = 0; i < text.size() && read < kMaxTokenChars; ++read) {
    const char32_t c = utf8::next(text, i);
    switch (c) {
      case 0x2212: case 0x2013: case 0x2014: out += U'-'; break;
      case 0x2018: case 0x2019: out += U'\''; break;
      case 0x201C: case 0x201D: out += U'"'; break;
      case 0x00B7: case 0x00D7: case 0x22C5: out += U'*'; break;
      case 0x00A0: out += U' '; break;
      case 0x2264: out += U"<="; break;
      case 0x2265: out += U">="; break;
      default: out += c;
    }
  }
  return out;
}

bool is_number_part_char(char32_t c) { return is_digit(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E'; }

// The parts of a parenthesised tuple of numbers between open and close, or
// nothing when the group is not such a tuple.
bool tuple_parts(const std::u32string& s, std::size_t open, std::size_t close, std::vector<std::string>& parts) {
  std::size_t part_start = open + 1;
  for (std::size_t i = open + 1; i <= close; ++i) {
    if (i != close && s[i] != ',') continue;
    std::size_t a = part_start, b = i;
    while (a < b && is_white_space(s[a])) ++a;
    while (b > a && is_white_space(s[b - 1])) --b;
    if (a == b) return false;
    bool digit = false;
    for (std::size_t k = a; k < b; ++k) {
      if (!is_number_part_char(s[k])) return false;
      digit = digit || is_digit(s[k]);
    }
    if (!digit) return false;
    std::string part = encode(std::u32string_view(s).substr(a, b - a));
    if (!parse_decimal(part)) return false;
    parts.push_back(std::move(part));
    if (parts.size() > 2000) return false;
    part_start = i + 1;
  }
  return parts.size() >= 2;
}

// A sign starts a number only before a digit or a ".digit". It must also be at the start, after
// white space or after an opening or separating character. So "= -3" reads -3, while "x-3" reads
// "-" as punctuation.
bool sign_may_start_number(const std::u32string& s, std::size_t i) {
  const std::size_t n = s.size();
  const bool digit_next = i + 1 < n && (is_digit(s[i + 1]) || (s[i + 1] == '.' && i + 2 < n && is_digit(s[i + 2])));
  if (!digit_next) return false;
  if (i == 0) return true;
  const char32_t p = s[i - 1];
  if (is_white_space(p)) return true;
  switch (p) {
    case '(': case ',': case ':': case ';': case '<': case '=': case '>': case '[': case '{': return true;
    default: return false;
  }
}

// A parenthesised list keeps its text unchanged as its lower form. Every other token is
// lowercased.
void push_token(Tokens& out, std::string text, std::uint8_t kind, bool spaced, double value) {
  Token t;
  t.lower = kind == List && !text.empty() && text[0] == '(' ? text : lower_text(text);
  t.text = std::move(text);
  t.value = value;
  t.spaced = spaced;
  t.kind = kind;
  out.push_back(std::move(t));
}

}  // namespace

// Values above U+10FFFF are rejected before ICU is asked.
bool is_white_space(char32_t c) { return c <= 0x10FFFF && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE); }

bool is_letter(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return c <= 0x10FFFF && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

bool is_upper(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z';
  return c <= 0x10FFFF && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE);
}

std::u32string decode(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) out += utf8::next(text, i);
  return out;
}

std::string encode(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) utf8::append(out, c);
  return out;
}

std::size_t char_count(std::string_view text) { return utf8::count(text); }

// ASCII text is lowercased byte by byte. Any non-ASCII byte sends the whole text to
// text_parts::lowercase.
std::string lower_text(std::string_view text) {
  bool ascii = true;
  for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (!ascii) return text_parts::lowercase(text);
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string strip_blanks(std::string_view text) {
  std::u32string out;
  for (char32_t c : decode(text))
    if (!is_white_space(c)) out += c;
  return encode(out);
}

std::string trim_white(std::string_view text) {
  const std::u32string s = decode(text);
  std::size_t a = 0, b = s.size();
  while (a < b && is_white_space(s[a])) ++a;
  while (b > a && is_white_space(s[b - 1])) --b;
  return encode(std::u32string_view(s).substr(a, b - a));
}

std::string without_char(std::string_view text, char c) {
  std::string out;
  out.reserve(text.size());
  for (char x : text)
    if (x != c) out += x;
  return out;
}

bool is_stop_word(std::string_view word) {
  static const std::unordered_set<std::string_view> words(kStopWords.begin(), kStopWords.end());
  return words.count(word) > 0;
}

bool is_generic_data_word(std::string_view word) {
  static const std::unordered_set<std::string_view> words(kGenericDataWords.begin(), kGenericDataWords.end());
  return words.count(word) > 0;
}

// Tokens are numeric tuples, bracket lists, numbers, words or single punctuation characters.
// Reading stops at kMaxTokens.
Tokens tokenize_question(std::string_view text) {
  const std::u32string s = normalized_chars(text);
  const std::size_t n = s.size();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Tokens out;
  std::size_t i = 0;
  while (i < n && out.size() < kMaxTokens) {
    const char32_t c = s[i];
    if (is_white_space(c)) {
      ++i;
      continue;
    }
    // spaced records whether white space or the start of the text comes before the token.
    // join_tokens stops a unit at a spaced token.
    const bool spaced = i == 0 || is_white_space(s[i - 1]);
    // The scan stops at the next parenthesis. Only a closing one around a numeric tuple makes a
    // list, rewritten with ", " between parts. Otherwise '(' falls through to become punctuation.
    if (c == '(') {
      std::size_t j = i + 1;
      while (j < n && s[j] != '(' && s[j] != ')') ++j;
      std::vector<std::string> parts;
      if (j < n && s[j] == ')' && tuple_parts(s, i, j, parts)) {
        std::string t = "(";
        for (std::size_t k = 0; k < parts.size(); ++k) {
          if (k) t += ", ";
          t += parts[k];
        }
        t += ")";
        push_token(out, std::move(t), List, spaced, nan);
        i = j + 1;
        continue;
      }
    }
    // Brackets are matched by depth. An unbalanced bracket falls through to punctuation. The
    // content is not checked here.
    if (c == '[') {
      std::size_t depth = 0, j = i;
      for (; j < n; ++j) {
        if (s[j] == '[') ++depth;
        if (s[j] == ']' && --depth == 0) break;
      }
      if (j < n) {
        push_token(out, encode(std::u32string_view(s).substr(i, j + 1 - i)), List, spaced, nan);
        i = j + 1;
        continue;
      }
    }
    const bool signed_number = (c == '+' || c == '-') && sign_may_start_number(s, i);
    // A number takes an optional sign, digits and an optional ".digits". An exponent is taken only
    // when digits follow and no letter comes after them. So "2e5" is one number, while "2e5x"
    // reads as 2 followed by the word "e5x". An unparsable number keeps NaN.
    if (is_digit(c) || (c == '.' && i + 1 < n && is_digit(s[i + 1])) || signed_number) {
      std::size_t j = i;
      if (signed_number) ++j;
      while (j < n && is_digit(s[j])) ++j;
      if (j + 1 < n && s[j] == '.' && is_digit(s[j + 1])) {
        ++j;
        while (j < n && is_digit(s[j])) ++j;
      }
      if (j < n && (s[j] == 'e' || s[j] == 'E')) {
        std::size_t k = j + 1;
        if (k < n && (s[k] == '+' || s[k] == '-')) ++k;
        const std::size_t digits_at = k;
        while (k < n && is_digit(s[k])) ++k;
        if (k > digits_at && !(k < n && is_letter(s[k]))) j = k;
      }
      std::string t = encode(std::u32string_view(s).substr(i, j - i));
      const auto v = parse_decimal(t);
      push_token(out, std::move(t), Number, spaced, v ? *v : nan);
      i = j;
      continue;
    }
    // A hyphen or apostrophe stays inside a word only when a letter follows. So "half-life" is one
    // word, but "x-3" is not.
    if (is_letter(c) || c == '_') {
      std::size_t j = i + 1;
      while (j < n) {
        const char32_t d = s[j];
        if (is_letter(d) || is_digit(d) || d == '_' || is_numeric_char(d)) {
          ++j;
        } else if ((d == '-' || d == '\'') && j + 1 < n && is_letter(s[j + 1])) {
          j += 2;
        } else {
          break;
        }
      }
      push_token(out, encode(std::u32string_view(s).substr(i, j - i)), Word, spaced, nan);
      i = j;
      continue;
    }
    push_token(out, encode(std::u32string_view(s).substr(i, 1)), Punct, spaced, nan);
    ++i;
  }
  return out;
}

// Phrases are stripped repeatedly, so "can you find the" is skipped in three steps. A phrase is
// skipped only when at least one token would remain after it. Trailing ".", "?" and "!" are then
// dropped.
std::pair<std::size_t, std::size_t> trim_question_tokens(const Tokens& tokens) {
  const std::size_t n = tokens.size();
  std::size_t start = 0;
  for (bool matched = true; matched;) {
    matched = false;
    for (const Phrase& p : kRequestPhrases) {
      const std::size_t k = p.second.empty() ? 1 : 2;
      if (k >= n - start) continue;
      const Token& a = tokens[start];
      if (a.kind != Word || a.lower != p.first) continue;
      if (k == 2 && (tokens[start + 1].kind != Word || tokens[start + 1].lower != p.second)) continue;
      start += k;
      matched = true;
      break;
    }
  }
  std::size_t end = n;
  while (end > start && tokens[end - 1].kind == Punct &&
         (tokens[end - 1].text == "." || tokens[end - 1].text == "?" || tokens[end - 1].text == "!"))
    --end;
  return {start, end};
}

// Single Greek letters become their names, and "times" is kept as is. Words of fewer than four
// characters are unchanged. Words of five or more characters turn "ies" into "y", as in
// "densities" to "density". A final "s" is dropped unless the word ends in "ss", "us" or "is", so
// "forces" becomes "force" while "radius" stays.
std::string normalize_word(std::string_view word) {
  std::string w(word);
  if (const std::u32string cs = decode(word); cs.size() == 1) {
    switch (cs[0]) {
      case 0x03C3: w = "sigma"; break;
      case 0x03BC: case 0x00B5: w = "mu"; break;
      case 0x03BB: w = "lambda"; break;
      case 0x03B1: w = "alpha"; break;
      case 0x03B2: w = "beta"; break;
      case 0x03C1: w = "rho"; break;
      case 0x03B8: w = "theta"; break;
      case 0x03C9: w = "omega"; break;
      case 0x03B4: case 0x0394: w = "delta"; break;
      case 0x03C0: w = "pi"; break;
      default: break;
    }
  }
  if (w == "times") return w;
  const std::size_t chars = char_count(w);
  if (chars < 4) return w;
  auto ends = [&w](std::string_view tail) { return w.size() >= tail.size() && w.compare(w.size() - tail.size(), tail.size(), tail) == 0; };
  if (chars >= 5 && ends("ies")) return w.substr(0, w.size() - 3) + "y";
  if (ends("s") && !ends("ss") && !ends("us") && !ends("is")) return w.substr(0, w.size() - 1);
  return w;
}

// A word is kept if neither its raw nor its normalized form is a stop word. A hyphenated word also
// adds each non-stop part, so "half-life" yields "half-life", "half" and "life".
std::vector<std::string> content_words(std::string_view text) {
  std::vector<std::string> out;
  for (const Token& t : tokenize_question(text)) {
    if (t.kind != Word) continue;
    const std::string w = without_char(t.lower, '\'');
    std::string n = normalize_word(w);
    if (!is_stop_word(w) && !is_stop_word(n)) out.push_back(std::move(n));
    if (w.find('-') == std::string::npos) continue;
    std::size_t a = 0;
    while (a <= w.size()) {
      std::size_t b = w.find('-', a);
      if (b == std::string::npos) b = w.size();
      const std::string_view part = std::string_view(w).substr(a, b - a);
      if (!part.empty() && !is_stop_word(part)) out.push_back(normalize_word(part));
      a = b + 1;
    }
  }
  return out;
}

// Words are split at hyphens with apostrophes removed, but are not normalized and keep stop words.
// Phrase matching in placement runs against this list.
std::vector<std::string> question_word_parts(const Tokens& tokens) {
  std::vector<std::string> out;
  for (const Token& t : tokens) {
    if (t.kind != Word) continue;
    std::size_t a = 0;
    const std::string& w = t.lower;
    while (a <= w.size()) {
      std::size_t b = w.find('-', a);
      if (b == std::string::npos) b = w.size();
      if (b > a) out.push_back(without_char(std::string_view(w).substr(a, b - a), '\''));
      a = b + 1;
    }
  }
  return out;
}

}  // namespace qo::ask
