// Reading checks of a form reading: is the question really asking this
// capability for one of its results? Also the asked output and form bonus.
#include <algorithm>
#include <array>

#include "qo/ask/form.h"

namespace qo::ask {

namespace {

constexpr std::array<std::string_view, 30> kOperationWords = {
    "divided", "divide", "ratio", "times", "plus", "minus", "multiplied", "multiply", "product", "squared",
    "square", "root", "twice", "double", "triple", "half", "adding", "add", "subtract", "subtracting",
    "difference", "quotient", "reciprocal", "inverse", "percent", "percentage", "fraction", "proportion", "total",
    "combined",
};

bool is_operation_word(std::string_view w) {
  return std::find(kOperationWords.begin(), kOperationWords.end(), w) != kOperationWords.end();
}

// Countable words are those that are neither stop words nor generic data words.
bool countable(const std::string& w) { return !is_stop_word(w) && !is_generic_data_word(w); }

// Needs at least two code points, all of them digits or capital letters, with at least one letter.
// "CO2" qualifies, while "42" and "Co" do not.
bool is_capital_symbol(std::string_view text) {
  const std::u32string s = decode(text);
  if (s.size() < 2) return false;
  bool letter = false;
  for (char32_t c : s) {
    if (c >= '0' && c <= '9') continue;
    if (!is_letter(c) || !is_upper(c)) return false;
    letter = true;
  }
  return letter;
}

WordSet name_word_set(const std::string& name) {
  WordSet out;
  for (std::string& w : content_words(name))
    if (char_count(w) > 2 && w.find('-') == std::string::npos && !is_generic_data_word(w)) out.insert(std::move(w));
  return out;
}

bool mentions(const IndexedCapability& cap, const std::string& word) {
  for (const WordField& f : cap.fields)
    if (f.words.count(word)) return true;
  return false;
}

const IndexedCapability* indexed(const FormState& s) {
  // Gives null when the procedure is not indexed, and check_distinctive_words then does nothing.
  for (const IndexedCapability& c : s.index.capabilities)
    if (c.key == s.procedure.key) return &c;
  return nullptr;
}

void add_output_symbol_words(const PackOutput& o, WordSet& into) {
  for (std::string& part : split_normalized(lower_text(o.symbol), '_')) into.insert(std::move(part));
  into.insert(normalize_word(lower_text(o.symbol)));
}

// Each head word of the target output's meaning except the last counts as a qualifier. For
// example, with head words "final velocity", the question must contain "final". Only the first
// missing piece is reported.
void check_result_qualifier(FormState& s, const WordSet& q) {
  const PackOutput* out = nullptr;
  for (const PackOutput& o : s.procedure.outputs)
    if (o.symbol == *s.target) {
      out = &o;
      break;
    }
  if (!out) return;
  const Tokens mt = tokenize_question(out->meaning);
  const HeadWords h = phrase_head_words(mt, mt.size(), 0, mt.size());
  if (h.head.size() < 2) return;
  for (std::size_t i = 0; i + 1 < h.head.size(); ++i)
    for (const std::string& piece : split_normalized(h.head[i], '-'))
      if (char_count(piece) > 2 && countable(piece) && !q.count(piece)) {
        s.doubt.push_back("the result is the '" + piece + "' one, which the question does not say");
        return;
      }
}

void check_distinctive_words(FormState& s) {
  const IndexedCapability* cap = indexed(s);
  if (!cap) return;
  const std::string doubt_head = "the question asks about '";
  const std::string doubt_tail = "', which this capability does not mention";
  // First pass: any capital symbol in the whole question that the index knows but this capability
  // never mentions adds a doubt.
  for (const Token& t : s.tokens) {
    if (t.kind != Word || !is_capital_symbol(t.text)) continue;
    const std::string w = normalize_word(t.lower);
    if (s.index.idf.count(w) && !mentions(*cap, w)) {
      s.doubt.push_back(doubt_head + w + doubt_tail);
      return;
    }
  }
  const auto [start, end] = asked_clause(s.tokens, s.tokens.size());
  const float threshold = distinctive_threshold(s.index);
  for (std::size_t i = start; i < end; ++i) {
    const Token& t = s.tokens[i];
    if (t.kind == Punct) {
      // An operator sign in the asked clause always adds a doubt.
      if (t.text == "/" || t.text == "+" || t.text == "*" || t.text == "|") {
        s.doubt.push_back(doubt_head + t.text + doubt_tail);
        return;
      }
      continue;
    }
    if (t.kind != Word) continue;
    // Words made only of capitals and digits, at least two long, also count as symbols. Symbols
    // and operation words must be mentioned by the capability whatever their weight. Other pieces
    // are checked only when their idf reaches the threshold.
    const bool symbol = is_capital_symbol(t.text) || (char_count(t.text) >= 2 && [&] {
      for (char32_t c : decode(t.text))
        if (!(c >= '0' && c <= '9') && !is_upper(c)) return false;
      return true;
    }());
    for (const std::string& piece : split_normalized(without_char(t.lower, '\''), '-')) {
      if (is_stop_word(piece) || char_count(piece) < 2) continue;
      if (symbol || is_operation_word(piece)) {
        if (!mentions(*cap, piece)) {
          s.doubt.push_back(doubt_head + piece + doubt_tail);
          return;
        }
        continue;
      }
      auto it = s.index.idf.find(piece);
      if (it != s.index.idf.end() && it->second >= threshold && !mentions(*cap, piece)) {
        s.doubt.push_back(doubt_head + piece + doubt_tail);
        return;
      }
    }
  }
}

void check_name_words(FormState& s, const WordSet& q) {
  std::vector<std::string> keys;
  auto add_keys = [&](const InputSignature& sig) {
    auto it = s.index.signatures.find(sig);
    if (it == s.index.signatures.end()) return;
    for (const std::string& k : it->second)
      if (std::find(keys.begin(), keys.end(), k) == keys.end()) keys.push_back(k);
  };
  // Gathers the keys of procedures whose input signature matches this one, in both forms, without
  // duplicates.
  add_keys(form_input_kinds(s.procedure.inputs, true));
  InputSignature all = form_input_kinds(s.procedure.inputs, false);
  all.emplace_back("*", "all");
  add_keys(all);
  if (keys.size() < 2) return;
  const WordSet s0 = name_word_set(s.procedure.name);
  if (s0.empty()) return;
  std::size_t examined = 0;
  for (const std::string& key : keys) {
    if (key == s.procedure.key) continue;
    // At most 64 other procedures are examined, and keys with no procedure still count toward that
    // limit.
    if (examined++ >= 64) break;
    const PackProcedure* other = find_procedure(s.pack.procedures, key);
    if (!other) continue;
    const WordSet s1 = name_word_set(other->name);
    std::vector<std::string> d;
    // d holds this name's words that the other name lacks. If own "mean annual rainfall" is
    // compared against "mean rainfall", d is {annual}, and a question without "annual" doubts.
    for (const std::string& w : s0)
      if (!s1.count(w)) d.push_back(w);
    std::sort(d.begin(), d.end());
    if (d.empty()) continue;
    bool said = false;
    for (const std::string& w : d) said = said || q.count(w);
    if (!said) {
      s.doubt.push_back("the question does not say '" + d[0] + "', which tells this capability from " + other->name);
      return;
    }
  }
}

void check_asked_phrase(FormState& s) {
  const Tokens& t = s.tokens;
  const auto [start, end] = asked_clause(t, t.size());
  // A leading asking word is skipped before the head words of the asked clause are taken.
  const std::size_t skip = start < t.size() && t[start].kind == Word && is_asking_word(t[start].lower) ? 1 : 0;
  HeadWords hf;
  // Head words are taken only when asked_words finds something. Otherwise hf stays empty and the
  // doubt below follows.
  if (!asked_words(t, t.size()).empty()) hf = phrase_head_words(t, t.size(), start + skip, end);
  if (hf.head.empty()) s.doubt.push_back("the question does not say which quantity it asks for");

  WordSet asked;
  auto insert_asked = [&asked](const std::string& w) {
    std::string n = normalize_word(w);
    if (countable(n)) asked.insert(std::move(n));
  };
  for (const std::string& w : hf.head) insert_asked(w);
  for (const std::string& w : hf.of) insert_asked(w);

  const PackProcedure& p = s.procedure;
  if (s.target) {
    WordSet tw;
    for (const PackOutput& o : p.outputs)
      if (o.symbol == *s.target) {
        for (std::string& w : content_words(o.meaning)) tw.insert(std::move(w));
        tw.insert(normalize_word(lower_text(o.symbol)));
      }
    const std::size_t shared = overlap_count(asked, tw);
    // Bonus = words shared by the asked phrase and the target output, plus 1.5 when the target is
    // primary. Two shared words on the primary output give 3.5.
    s.bonus = static_cast<float>(shared) + (*s.target == p.primary ? 1.5f : 0.0f);
    for (const PackInput& in : p.inputs)
      if (overlap_count(asked, input_word_set(in)) > shared) {
        s.doubt.push_back("the asked quantity is the input " + in.symbol);
        break;
      }
  }

  WordSet v;
  for (std::string& w : content_words(p.name)) v.insert(std::move(w));
  for (std::string& w : content_words(p.topic)) v.insert(std::move(w));
  for (const std::string& k : p.keywords)
    for (std::string& w : content_words(k)) v.insert(std::move(w));
  if (s.target)
    for (const PackOutput& o : p.outputs)
      if (o.symbol == *s.target) {
        for (std::string& w : content_words(o.meaning)) v.insert(std::move(w));
        add_output_symbol_words(o, v);
      }
  // Only the first failing head word is reported. A hyphenated word fails when any of its
  // countable pieces of three or more characters is missing from the vocabulary.
  for (const std::string& h : hf.head) {
    const std::string w = normalize_word(h);
    if (!countable(w)) continue;
    if (char_count(w) < 3) {
      s.doubt.push_back("the asked quantity is written as the symbol '" + w + "'");
      break;
    }
    if (h.find('-') == std::string::npos) {
      if (v.count(w)) continue;
      s.doubt.push_back("the asked '" + w + "' is not a word of this capability");
      break;
    }
    bool unknown = false;
    for (const std::string& piece : split_normalized(h, '-'))
      unknown = unknown || (char_count(piece) >= 3 && countable(piece) && !v.count(piece));
    if (unknown) {
      s.doubt.push_back("the asked '" + w + "' is not a word of this capability");
      break;
    }
  }

  if (hf.of.empty()) return;
  WordSet v2;
  for (std::string& w : content_words(p.name)) v2.insert(std::move(w));
  for (const PackOutput& o : p.outputs) {
    for (std::string& w : content_words(o.meaning)) v2.insert(std::move(w));
    v2.insert(normalize_word(lower_text(o.symbol)));
  }
  for (const PackInput& in : p.inputs)
    for (std::string& w : content_words(in.meaning)) v2.insert(std::move(w));
  for (const std::string& k : p.keywords)
    for (std::string& w : content_words(k)) v2.insert(std::move(w));
  // Words after "of" must be named by the name, an output, an input meaning or a keyword. This
  // vocabulary is wider than v because it covers every output and every input.
  for (const std::string& w : hf.of)
    for (const std::string& piece : split_normalized(w, '-')) {
      if (!countable(piece) || v2.count(piece)) continue;
      s.doubt.push_back("the question asks about a result of '" + piece + "', which this capability does not name");
      return;
    }
}

}  // namespace

void reading_checks(FormState& s) {
  WordSet q;
  for (const std::string& w : question_word_parts(s.tokens)) q.insert(normalize_word(w));
  // The target is found first because check_result_qualifier and check_asked_phrase both read it.
  // The checks only add doubts and never stop the reading.
  s.target = find_asked_output(s.procedure, s.tokens);
  if (!s.target) {
    s.doubt.push_back("the question does not name a result this capability gives");
  } else {
    check_result_qualifier(s, q);
  }
  check_distinctive_words(s);
  check_name_words(s, q);
  check_asked_phrase(s);
}

}  // namespace qo::ask
