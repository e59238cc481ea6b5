// The question reader's tokens and word toolkit: one tokenizer for questions,
// queries and pack texts, and the lower-cased, normalised word forms in which
// a question's words meet the pack's words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qo::ask {

enum TokenKind : std::uint8_t { Word = 0, Number = 1, List = 2, Punct = 3 };

struct Token {
  std::string text;   // as written, after character normalisation
  std::string lower;  // full Unicode lower case of text (a tuple list keeps text)
  double value = 0.0;  // a Number's value; NaN for the other kinds
  bool spaced = false;  // first token, or whitespace right before it
  std::uint8_t kind = Punct;
};

using Tokens = std::vector<Token>;

inline constexpr std::size_t kMaxTokenChars = 2000;
inline constexpr std::size_t kMaxTokens = 400;

// Never fails; whitespace-only text gives no token. Reads at most
// kMaxTokenChars characters and makes at most kMaxTokens tokens. Invalid
// UTF-8 reads as U+FFFD.
Tokens tokenize_question(std::string_view text);

// The core [start, end) of a question: leading request phrases ("please",
// "what is", ...) and trailing ".", "?", "!" left out.
std::pair<std::size_t, std::size_t> trim_question_tokens(const Tokens& tokens);

// The normal form of one lower-case word: single Greek letters spelt out,
// simple plural endings removed.
std::string normalize_word(std::string_view word);

// Normalised non-stop words of a text in text order, repeats kept; a
// hyphenated word is followed by its parts.
std::vector<std::string> content_words(std::string_view text);

// The plain words of tokenized text: each Word's lower text split at "-",
// apostrophes removed; nothing normalised, stop words kept.
std::vector<std::string> question_word_parts(const Tokens& tokens);

bool is_stop_word(std::string_view word);
bool is_generic_data_word(std::string_view word);

// Character helpers shared by the reader's files.
bool is_white_space(char32_t c);
bool is_letter(char32_t c);
bool is_upper(char32_t c);
// The code points of a UTF-8 text (a malformed byte is U+FFFD).
std::u32string decode(std::string_view text);
std::string encode(std::u32string_view text);
std::size_t char_count(std::string_view text);
// Full lower case (root locale); ASCII takes a fast path.
std::string lower_text(std::string_view text);
// Text with every White_Space character removed / trimmed at both ends.
std::string strip_blanks(std::string_view text);
std::string trim_white(std::string_view text);
// The text with every occurrence of `c` removed.
std::string without_char(std::string_view text, char c);

}  // namespace qo::ask
