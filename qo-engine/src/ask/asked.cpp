// Head words of phrases, the asked clause of a question, and the output that
// a question asks for.
#include <algorithm>
#include <array>
#include <unordered_set>

#include "qo/ask/words.h"

namespace qo::ask {

namespace {

// Words that close a head phrase; phrase_head_words stops at the first one once the head has begun
// and does not add it.
constexpr std::array<std::string_view, 55> kPhraseEnding = {
    "given", "with", "when", "if", "where", "using", "that", "which", "whose", "assuming", "for",
    "from", "of", "in", "at", "to", "by", "on", "after", "before", "under", "between",
    "while", "as", "than", "and", "or", "is", "are", "was", "were", "be", "will",
    "does", "do", "would", "should", "can", "could", "must", "has", "have", "had", "about",
    "around", "over", "across", "among", "within", "per", "versus", "vs", "into", "onto", "through",
};

// Skipped until the first head word is taken, so "the total mass" gives the head "mass".
constexpr std::array<std::string_view, 29> kLeadingWords = {
    "a", "is", "an", "be", "are", "was", "the", "its", "new", "were", "this", "that", "will", "much", "many",
    "their", "these", "would", "value", "exact", "total", "values", "needed", "required", "expected",
    "resulting", "numerical", "approximate", "corresponding",
};

// asked_clause starts the asked clause at the last of these in the question.
constexpr std::array<std::string_view, 14> kAskingWords = {
    "how", "what", "find", "give", "which", "state", "obtain", "compute", "express", "predict", "estimate",
    "evaluate", "calculate", "determine",
};

// With no asking word, a question whose first token is one of these gives no asked words.
constexpr std::array<std::string_view, 50> kOpeningWords = {
    "verify", "check", "show", "prove", "decide", "test", "confirm", "is", "are", "does", "do", "can", "will",
    "would", "should", "could", "if", "given", "suppose", "assume", "consider", "let", "use", "using", "with",
    "for", "in", "a", "an", "there", "we", "i", "you", "they", "it", "here", "this", "that", "these", "those",
    "imagine", "assess", "tell", "say", "on", "at", "after", "when", "two", "three",
};

// All five are also phrase-ending words, so the head stops on them; the words after one are then
// gathered as the "of" words.
constexpr std::array<std::string_view, 5> kOfWords = {"of", "in", "for", "about", "around"};
constexpr std::array<std::string_view, 10> kOfSkipped = {"a", "an", "of", "the", "its", "for", "this", "each", "these", "their"};

template <std::size_t N>
bool in(const std::array<std::string_view, N>& table, std::string_view w) {
  return std::find(table.begin(), table.end(), w) != table.end();
}

// The symbol's lower-cased parts split at "_", normalised, non-empty.
std::vector<std::string> symbol_parts(const std::string& symbol) {
  // Empty pieces from leading or doubled underscores are skipped, and a = b + 1 passes the end
  // after the last piece. Example: "Final_Speed" gives the forms of "final" and "speed".
  std::vector<std::string> out;
  const std::string lower = lower_text(symbol);
  std::size_t a = 0;
  while (a <= lower.size()) {
    std::size_t b = lower.find('_', a);
    if (b == std::string::npos) b = lower.size();
    if (b > a) out.push_back(normalize_word(std::string_view(lower).substr(a, b - a)));
    a = b + 1;
  }
  return out;
}

// Takes the last head word read from the start of the text, so "final speed of the car" gives the
// form of "speed"; empty when there is no head word.
std::string last_head_word(std::string_view text) {
  const Tokens t = tokenize_question(text);
  const HeadWords h = phrase_head_words(t, t.size(), 0, t.size());
  return h.head.empty() ? std::string() : normalize_word(h.head.back());
}

bool countable(const std::string& w) { return !is_stop_word(w) && !is_generic_data_word(w); }

}  // namespace

bool is_asking_word(std::string_view word) { return in(kAskingWords, word); }
bool is_phrase_ending_word(std::string_view word) { return in(kPhraseEnding, word); }

// Before the head begins, leading words, numbers, apostrophes and "%" are skipped, and any other
// non-word ends the scan with no head. After it begins, any non-word or phrase-ending word ends
// it, and at most 8 head words are taken.
HeadWords phrase_head_words(const Tokens& tokens, std::size_t n, std::size_t from, std::size_t to) {
  HeadWords out;
  const std::size_t end = std::min({n, to, tokens.size()});
  std::size_t i = from;
  for (; i < end; ++i) {
    const Token& t = tokens[i];
    if (out.head.size() >= 8) break;
    if (out.head.empty()) {
      if (t.kind == Word) {
        std::string w = without_char(t.lower, '\'');
        if (!in(kLeadingWords, w)) out.head.push_back(std::move(w));
        continue;
      }
      if (t.kind == Number || t.text == "'" || t.text == "%") continue;
      break;
    }
    if (t.kind != Word) break;
    std::string w = without_char(t.lower, '\'');
    if (is_phrase_ending_word(w)) break;
    out.head.push_back(std::move(w));
  }
  // Example: "the final speed of the car" gives head ["final", "speed"] and, past "of" and the
  // skipped "the", of ["car"]; at most 6 of words are taken.
  if (i < end && in(kOfWords, tokens[i].lower)) {
    for (std::size_t j = i + 1; j < end && out.of.size() < 6; ++j) {
      if (tokens[j].kind != Word) break;
      std::string w = without_char(tokens[j].lower, '\'');
      if (in(kOfSkipped, w)) continue;
      if (is_phrase_ending_word(w)) break;
      out.of.push_back(std::move(w));
    }
  }
  return out;
}

// Example: "A car moves. What is its speed?" starts at "what", the last asking word, and ends
// before "?". With no asking word start is 0, and with no closing punctuation end is n.
std::pair<std::size_t, std::size_t> asked_clause(const Tokens& tokens, std::size_t n) {
  n = std::min(n, tokens.size());
  std::size_t start = 0;
  for (std::size_t i = 0; i < n; ++i)
    if (tokens[i].kind == Word && is_asking_word(tokens[i].lower)) start = i;
  std::size_t end = n;
  for (std::size_t i = start + 1; i < n; ++i) {
    const Token& t = tokens[i];
    if (t.kind == Punct && (t.text == "." || t.text == "?" || t.text == "!" || t.text == ";")) {
      end = i;
      break;
    }
  }
  return {start, end};
}

// After an asking word, "is" and "the" are leading words, so "What is the speed" gives ["speed"].
// Without one, the head is read from token 0 unless that token is not a word or is an opening
// word.
std::vector<std::string> asked_words(const Tokens& tokens, std::size_t n) {
  n = std::min(n, tokens.size());
  if (n == 0) return {};
  const auto [start, end] = asked_clause(tokens, n);
  if (tokens[start].kind == Word && is_asking_word(tokens[start].lower))
    return phrase_head_words(tokens, n, start + 1, end).head;
  if (tokens[0].kind != Word || in(kOpeningWords, tokens[0].lower)) return {};
  return phrase_head_words(tokens, n, start, end).head;
}

// Each asked word gives its normalised form and, when hyphenated, the form of each piece; only
// countable forms are kept, in order.
std::optional<std::string> find_asked_output(const PackProcedure& procedure, const Tokens& tokens) {
  std::vector<std::string> phrase;
  for (const std::string& w : asked_words(tokens, tokens.size())) {
    std::vector<std::string> forms{normalize_word(w)};
    if (w.find('-') != std::string::npos) {
      std::size_t a = 0;
      while (a <= w.size()) {
        std::size_t b = w.find('-', a);
        if (b == std::string::npos) b = w.size();
        if (b > a) forms.push_back(normalize_word(std::string_view(w).substr(a, b - a)));
        a = b + 1;
      }
    }
    for (std::string& f : forms)
      if (countable(f)) phrase.push_back(std::move(f));
  }
  // c, the last entry longer than one code point, points into phrase, which is not changed
  // afterwards.
  const std::string* c = nullptr;
  for (const std::string& w : phrase)
    if (char_count(w) > 1) c = &w;
  const auto& outputs = procedure.outputs;

  // Candidates are the outputs whose meaning's last head word or one of whose symbol parts equals
  // c, or every output when none does.
  if (c) {
    std::vector<const PackOutput*> cands;
    for (const PackOutput& o : outputs) {
      bool fits = last_head_word(o.meaning) == *c;
      if (!fits)
        for (const std::string& part : symbol_parts(o.symbol)) fits = fits || part == *c;
      if (fits) cands.push_back(&o);
    }
    if (cands.empty())
      for (const PackOutput& o : outputs) cands.push_back(&o);
    // Each candidate whose word set holds c scores one per phrase entry, repeats included, found
    // in the set; a tie at the top score gives none.
    int best = -1;
    std::size_t best_count = 0;
    const PackOutput* best_output = nullptr;
    for (const PackOutput* o : cands) {
      std::unordered_set<std::string> set;
      for (std::string& w : content_words(o->meaning)) set.insert(std::move(w));
      for (std::string& w : symbol_parts(o->symbol)) set.insert(std::move(w));
      set.insert(normalize_word(lower_text(o->symbol)));
      if (!set.count(*c)) continue;
      int score = 0;
      for (const std::string& w : phrase) score += set.count(w) ? 1 : 0;
      if (score > best) {
        best = score;
        best_count = 1;
        best_output = o;
      } else if (score == best) {
        ++best_count;
      }
    }
    if (best >= 0) {
      if (best_count == 1) return best_output->symbol;
      return std::nullopt;
    }
    // No candidate holds c: if the procedure's own name ends in c, its primary output, or else its
    // only output, is the answer.
    if (outputs.empty() || last_head_word(procedure.name) != *c) return std::nullopt;
    for (const PackOutput& o : outputs)
      if (o.symbol == procedure.primary) return o.symbol;
    if (outputs.size() == 1) return outputs[0].symbol;
    return std::nullopt;
  }

  // With no key word, each output scores the distinct content words of its meaning that are found
  // among the countable words of the asked clause.
  const auto [start, end] = asked_clause(tokens, tokens.size());
  std::unordered_set<std::string> q;
  for (std::size_t i = start; i < end; ++i) {
    if (tokens[i].kind != Word) continue;
    std::string w = normalize_word(without_char(tokens[i].lower, '\''));
    if (countable(w)) q.insert(std::move(w));
  }
  std::vector<std::pair<int, const PackOutput*>> scored;
  for (const PackOutput& o : outputs) {
    std::unordered_set<std::string> set;
    for (std::string& w : content_words(o.meaning)) set.insert(std::move(w));
    int score = 0;
    for (const std::string& w : set) score += q.count(w) ? 1 : 0;
    scored.emplace_back(score, &o);
  }
  if (scored.empty()) return std::nullopt;
  if (scored.size() == 1) {
    if (scored[0].first > 0) return scored[0].second->symbol;
    return std::nullopt;
  }
  // stable_sort keeps listed order among ties; the top output wins only with a positive score
  // strictly above the second.
  std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  if (scored[0].first > 0 && scored[0].first > scored[1].first) return scored[0].second->symbol;
  return std::nullopt;
}

}  // namespace qo::ask
