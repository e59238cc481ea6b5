// read_question: the two roads of a question (documented and reader) and the
// choice among the readings.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "qo/ask/ask.h"
#include "qo/ask/examples.h"
#include "qo/ask/form.h"
#include "qo/ask/index.h"
#include "qo/ask/input_lists.h"
#include "qo/ask/ranking.h"
#include "qo/ask/read.h"
#include "qo/ask/relations.h"
#include "qo/ask/reply.h"
#include "qo/ask/tokens.h"
#include "qo/ask/words.h"
#include "qo/runtime/floattext.h"

namespace qo {

namespace ask {

namespace {

// Measured with char_count, as stated in the message below.
constexpr std::size_t kMaxQuestionChars = 2000;
// The search for documented examples stops after this many matches.
constexpr std::size_t kMaxMatches = 17;
constexpr std::size_t kMaxQueryWords = 60;
// At most this many top-ranked capabilities are read as procedures.
constexpr std::size_t kMaxVisited = 12;

// If any of these words is in the question, every candidate gets a doubt note.
constexpr std::string_view kNegationWords[] = {
    "no",      "not",      "nor",     "cant",    "dont",     "isnt",     "wont",      "omit",
    "never",   "arent",    "except",  "ignore",  "rather",   "cannot",   "doesnt",    "without",
    "neither", "instead",  "neglect", "ignoring", "shouldnt", "omitting", "excluding", "clockwise",
    "neglecting", "anticlockwise", "counterclockwise",
};

bool is_negation_word(std::string_view w) {
  for (std::string_view n : kNegationWords)
    if (n == w) return true;
  return false;
}

bool is_relation_key(const Pack& pack, std::string_view key) {
  for (const PackRelation& r : pack.relations)
    if (r.key == key) return true;
  return false;
}

// An example without a key is grouped by its outcome, marked with a leading "!" that
// documented_path checks to tell keyless examples apart.
std::string match_key(const DocumentedExample& ex) { return ex.key.empty() ? "!" + ex.outcome : ex.key; }

struct Match {
  const DocumentedExample* example;
  ReadInputs read;
};

// Requires a non-empty list. Matches agree when all share the first one's target and read the same
// input names and values in the same order, with values compared as JSON.
bool matches_agree(const std::vector<Match>& matches) {
  const Match& first = matches[0];
  for (const Match& m : matches) {
    if (m.example->target != first.example->target || m.read.size() != first.read.size()) return false;
    for (std::size_t i = 0; i < m.read.size(); ++i) {
      if (m.read[i].first != first.read[i].first) return false;
      if (!json_equal(input_value_to_json(m.read[i].second), input_value_to_json(first.read[i].second))) return false;
    }
  }
  return true;
}

std::string quoted_list(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i) out += ", ";
    write_json_string(out, texts[i]);
  }
  return out + "]";
}

// Does nothing unless QO_ASK_DEBUG is exactly "1". Then it writes up to 8 candidates to stderr,
// padding the key to 40 characters and the 3-decimal score to width 7.
void debug_candidates(const std::vector<Candidate>& candidates) {
  const char* env = std::getenv("QO_ASK_DEBUG");
  if (!env || std::string_view(env) != "1") return;
  for (std::size_t i = 0; i < candidates.size() && i < 8; ++i) {
    const Candidate& c = candidates[i];
    std::string line = c.key;
    for (std::size_t n = char_count(c.key); n < 40; ++n) line += ' ';
    std::string score = fixed_text(c.score, 3);
    line += " score ";
    for (std::size_t n = score.size(); n < 7; ++n) line += ' ';
    line += score;
    line += " complete ";
    line += c.complete() ? "true" : "false";
    line += " needs " + quoted_list(c.needs);
    line += " unread " + count_text(c.unread);
    line += " doubt " + quoted_list(c.doubt);
    line += " target ";
    if (c.target) {
      line += "Some(";
      write_json_string(line, *c.target);
      line += ")";
    } else {
      line += "None";
    }
    line += '\n';
    std::fputs(line.c_str(), stderr);
  }
}

// Removes every member with that key, not only the first one.
void remove_member(Json& object, std::string_view key) {
  auto& m = object.members();
  m.erase(std::remove_if(m.begin(), m.end(), [key](const JsonMember& e) { return e.first == key; }), m.end());
}

// With one distinct key and agreeing matches, a keyless example gives its own outcome, or
// UNRECOGNIZED_FORMAT when that outcome is empty. A keyed one is answered as a "form" reading; for
// a procedure, the target is taken from the full question tokens instead. Any other case is
// ambiguous, and only keyed examples become alternatives.
Json documented_path(const Pack& pack, const Tokens& tokens, std::vector<Match>& matches) {
  std::vector<std::string> keys;
  for (const Match& m : matches) keys.push_back(match_key(*m.example));
  sort_strings(keys);
  dedup_strings(keys);
  if (keys.size() == 1 && matches_agree(matches)) {
    const DocumentedExample& ex = *matches[0].example;
    if (keys[0][0] == '!') {
      Json r = plain_answer_record(ex.outcome.empty() ? "UNRECOGNIZED_FORMAT" : ex.outcome,
                                   "This documented question is not answered by the package: see the capability's "
                                   "guide for what it computes.");
      r.set("reading", Json("form"));
      return r;
    }
    Candidate c;
    c.key = ex.key;
    c.inputs = clone_input_list(matches[0].read);
    c.target = ex.target;
    if (const PackProcedure* p = find_procedure(pack.procedures, ex.key)) c.target = find_asked_output(*p, tokens);
    return answer_record(pack, c, "form", Json::array());
  }
  Json r = plain_answer_record(kAmbiguous,
                               "This question matches documented questions of different capabilities, or reads its "
                               "values differently: choose one.");
  std::vector<std::string> keyed;
  for (const std::string& k : keys)
    if (k[0] != '!') keyed.push_back(k);
  r.set("alternatives", alternatives_list(pack, keyed));
  r.set("reading", Json("form"));
  return r;
}

}  // namespace

// Takes Word tokens in [start, end), removes apostrophes, normalizes, and skips stop words and
// repeats. Each query word carries just itself at weight 1, and collection stops at 60 words.
std::vector<QueryWord> question_query_words(const Tokens& tokens, std::size_t start, std::size_t end) {
  std::vector<QueryWord> out;
  std::vector<std::string> taken;
  for (std::size_t i = start; i < end && out.size() < kMaxQueryWords; ++i) {
    if (tokens[i].kind != Word) continue;
    std::string w = normalize_word(without_char(tokens[i].lower, '\''));
    if (is_stop_word(w) || std::find(taken.begin(), taken.end(), w) != taken.end()) continue;
    taken.push_back(w);
    out.push_back({WordVariant{std::move(w), 1.0f}});
  }
  return out;
}

// Counts the leading entries scoring at least 30% of the top score, up to 12. Scores 10, 5, 3 and
// 2.9 give 3, since 2.9 < 3.
std::size_t visited_entries(const Ranking& ranking) {
  if (ranking.empty()) return 0;
  const float threshold = 0.3f * ranking[0].score;
  std::size_t n = 0;
  while (n < ranking.size() && n < kMaxVisited && !(ranking[n].score < threshold)) ++n;
  return n;
}

// Highest score first; equal scores are ordered by key ascending.
void sort_candidates(std::vector<Candidate>& candidates) {
  std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    if (a.score != b.score) return a.score > b.score;
    return a.key < b.key;
  });
}

// Returns the normalized head words of the meaning of the procedure output named by the target. It
// gives nothing when there is no target, the key is not a procedure, no output matches, or no head
// words are found.
std::optional<std::vector<std::string>> target_meaning_words(const Pack& pack, const Candidate& c) {
  if (!c.target) return std::nullopt;
  const PackProcedure* p = find_procedure(pack.procedures, c.key);
  if (!p) return std::nullopt;
  for (const PackOutput& o : p->outputs) {
    if (o.symbol != *c.target) continue;
    const Tokens t = tokenize_question(o.meaning);
    std::vector<std::string> words = phrase_head_words(t, t.size(), 0, t.size()).head;
    for (std::string& w : words) w = normalize_word(w);
    if (words.empty()) return std::nullopt;
    return words;
  }
  return std::nullopt;
}

// r rivals c when it scores at least c / 1.2. A lower r can still rival c when both share a target
// symbol or target meaning words and r scores at least half of c. With c = 10, r = 8.4 always
// rivals, and r = 6 rivals only with the same target.
bool next_rival(const Pack& pack, const Candidate& c, const Candidate& r) {
  if (r.score * 1.2f >= c.score) return true;
  bool same = false;
  if (c.target && r.target) {
    same = *c.target == *r.target;
  }
  if (!same) {
    const auto a = target_meaning_words(pack, c), b = target_meaning_words(pack, r);
    same = a && b && *a == *b;
  }
  return same && r.score * 2.0f >= c.score;
}

std::vector<std::string> ranked_keys(const QuestionIndex& index, const Ranking& ranking, std::size_t n) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < ranking.size() && i < n; ++i) out.push_back(index.capabilities[ranking[i].position].key);
  return out;
}

// No candidates gives out of scope, with the notes and the top 4 ranked keys. When none is
// complete, the first candidate is answered with up to 4 other keys. Otherwise c is the first
// complete candidate: rivals make the result ambiguous, and so does an earlier incomplete
// candidate scoring at least 1.5 times c's score.
Json choose(const Pack& pack, std::vector<Candidate>& candidates, const std::vector<std::string>& notes,
            const QuestionIndex& index, const Ranking& ranking) {
  if (candidates.empty()) {
    std::string detail;
    if (!notes.empty()) {
      detail = " (";
      for (std::size_t i = 0; i < notes.size(); ++i) detail += (i ? "; " : "") + notes[i];
      detail += ")";
    }
    Json r = plain_answer_record(kOutOfScope, "No capability of this model reads this question" + detail +
                                                  ". Search the capabilities, or use a documented example.");
    r.set("alternatives", alternatives_list(pack, ranked_keys(index, ranking, 4)));
    return r;
  }
  std::size_t ci = candidates.size();
  for (std::size_t i = 0; i < candidates.size(); ++i)
    if (candidates[i].complete()) {
      ci = i;
      break;
    }
  if (ci == candidates.size()) {
    std::vector<std::string> alts;
    for (std::size_t i = 1; i < candidates.size() && alts.size() < 4; ++i)
      if (candidates[i].key != candidates[0].key) alts.push_back(candidates[i].key);
    return answer_record(pack, candidates[0], "reader", alternatives_list(pack, alts));
  }
  const Candidate& c = candidates[ci];
  std::vector<std::string> rivals;
  for (std::size_t i = ci + 1; i < candidates.size(); ++i)
    if (candidates[i].complete() && next_rival(pack, c, candidates[i])) rivals.push_back(candidates[i].key);
  if (!rivals.empty()) {
    Json r = answer_record(pack, c, "reader", alternatives_list(pack, rivals), false);
    std::string keys = c.key;
    for (const std::string& k : rivals) keys += ", " + k;
    r.set("outcome", Json(kAmbiguous));
    r.set("message", Json("This question can be read by several capabilities (" + keys + "): choose one."));
    remove_member(r, "answer");
    return r;
  }
  const Candidate& b = candidates[0];
  // With c scoring 4, a first candidate at 5.9 is passed over and c is answered; one at 6 makes
  // the result ambiguous.
  if (b.key == c.key || b.score < 1.5f * c.score) return answer_record(pack, c, "reader", Json::array());
  Json r = answer_record(pack, b, "reader", alternatives_list(pack, {c.key}), false);
  r.set("outcome", Json(kAmbiguous));
  remove_member(r, "answer");
  r.set("message", Json("This could be " + capability_name_and_kind(pack, b.key).first + " or " +
                        capability_name_and_kind(pack, c.key).first + ": choose one."));
  return r;
}

}  // namespace ask

// Documented examples are tried first, on the trimmed core tokens. Only when none matches are the
// words ranked, relation values placed, top procedures read, and candidates sorted, marked for
// negation, filtered and chosen.
Json read_question(const Pack& pack, std::string_view question) {
  using namespace ask;
  if (char_count(question) > kMaxQuestionChars)
    return plain_answer_record(kInvalidInput, "The question is longer than 2000 characters.");
  const Tokens tokens = tokenize_question(question);
  if (tokens.size() >= kMaxTokens) return plain_answer_record(kInvalidInput, "The question is too long to read.");
  if (tokens.empty())
    return plain_answer_record("UNRECOGNIZED_FORMAT", "Type a question, e.g. one of the documented examples.");

  const auto index = question_index(pack);
  const auto [start, end] = trim_question_tokens(tokens);
  const Tokens core(tokens.begin() + static_cast<std::ptrdiff_t>(start), tokens.begin() + static_cast<std::ptrdiff_t>(end));

  std::vector<Match> matches;
  for (const DocumentedExample& ex : index->examples) {
    // Only examples with exactly as many tokens as the core are scored.
    if (ex.tokens.size() != core.size()) continue;
    if (auto read = score_example(ex, core)) {
      matches.push_back({&ex, std::move(*read)});
      if (matches.size() >= kMaxMatches) break;
    }
  }
  if (!matches.empty()) return documented_path(pack, tokens, matches);

  const std::vector<QueryWord> query = question_query_words(tokens, start, end);
  const Ranking ranking = rank_capabilities(*index, query);
  if (ranking.empty())
    return plain_answer_record("UNRECOGNIZED_FORMAT",
                               "No capability of this model matches these words. Search the capabilities or use one "
                               "of the documented examples.");

  std::vector<Candidate> candidates;
  std::vector<std::string> notes;
  // Values are placed only for packs with relations; otherwise candidates come only from procedure
  // readings.
  if (!pack.relations.empty()) {
    Placement placed = place_values(*index, pack, tokens, ranking);
    candidates = std::move(placed.candidates);
    notes = std::move(placed.notes);
  }
  const std::size_t visited = visited_entries(ranking);
  for (std::size_t i = 0; i < visited; ++i) {
    const PackProcedure* p = find_procedure(pack.procedures, index->capabilities[ranking[i].position].key);
    if (!p) continue;
    auto c = read_form(*index, pack, *p, tokens);
    if (!c) continue;
    // A procedure reading scores its ranking score plus its reading bonus. Placement notes that
    // start with "the wording" become doubts on it.
    c->score = ranking[i].score + c->bonus;
    for (const std::string& n : notes)
      if (n.rfind("the wording", 0) == 0) c->doubt.push_back(n);
    candidates.push_back(std::move(*c));
  }
  sort_candidates(candidates);

  // Only the first negation word found is reported, because the loop breaks after it.
  for (const std::string& w : question_word_parts(tokens)) {
    if (!is_negation_word(w)) continue;
    for (Candidate& c : candidates)
      c.doubt.push_back("the word '" + w + "' changes the meaning in a way this reader does not read");
    break;
  }
  if (!pack.relations.empty()) {
    bool relation_complete = false;
    // Once any relation candidate is complete, every candidate that is not a relation is dropped.
    for (const Candidate& c : candidates) relation_complete = relation_complete || (c.complete() && is_relation_key(pack, c.key));
    if (relation_complete)
      std::erase_if(candidates, [&pack](const Candidate& c) { return !is_relation_key(pack, c.key); });
  }
  debug_candidates(candidates);
  return choose(pack, candidates, notes, *index, ranking);
}

}  // namespace qo
