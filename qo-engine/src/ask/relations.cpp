// Relation placement and relation reading.
#include "qo/ask/relations.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "qo/ask/input_lists.h"
#include "qo/ask/stated.h"
#include "qo/runtime/py.h"

namespace qo::ask {

namespace {

// The strings of a terms array; `keep_others` reads a non-string as "".
std::vector<std::string> term_strings(const Pack& pack, std::string_view key, bool keep_others = false) {
  std::vector<std::string> out;
  const Json* list = pack.terms.is_object() ? pack.terms.get(key) : nullptr;
  if (!list || !list->is_array()) return out;
  for (const Json& e : list->items()) {
    if (e.is_string()) {
      out.push_back(e.as_string());
    } else if (keep_others) {
      out.emplace_back();
    }
  }
  return out;
}

std::string string_member(const Json& object, std::string_view key, std::string_view fallback = "") {
  const Json* v = object.is_object() ? object.get(key) : nullptr;
  return v && v->is_string() ? v->as_string() : std::string(fallback);
}

const Json* term_list(const Pack& pack, std::string_view key) {
  const Json* list = pack.terms.is_object() ? pack.terms.get(key) : nullptr;
  return list && list->is_array() ? list : nullptr;
}

// Where the phrase words occur as consecutive entries of `words`.
bool occurs(const std::vector<std::string>& phrase, const std::vector<std::string>& words) {
  if (phrase.empty() || phrase.size() > words.size()) return false;
  for (std::size_t a = 0; a + phrase.size() <= words.size(); ++a)
    if (std::equal(phrase.begin(), phrase.end(), words.begin() + static_cast<std::ptrdiff_t>(a))) return true;
  return false;
}

// Replaces every underscore with a space so a tag can be shown in a message. For example,
// "steady_state" becomes "steady state".
std::string blanks_for_underscores(std::string text) {
  std::replace(text.begin(), text.end(), '_', ' ');
  return text;
}

// Returns null when the pack has no kind of that name. Callers then skip the kind, or treat it as
// not matching any dimension.
const PackKind* find_kind(const Pack& pack, const std::string& name) {
  auto it = pack.kinds.find(name);
  return it == pack.kinds.end() ? nullptr : &it->second;
}

}  // namespace

// Facts are gathered in a fixed order because later steps read earlier results. The order is
// notes, context tags, stated quantities, then kind tags, which need the quantities. Role-default
// notes follow, which need the tags, and then the asked words and the asked label. Only after that
// is each ranked capability read against these shared facts.
Placement place_values(const QuestionIndex& index, const Pack& pack, const Tokens& tokens, const Ranking& ranking) {
  PlacementFacts facts;
  facts.words = question_word_parts(tokens);

  // Each "unsupported" phrase found as consecutive question words adds a note. These notes end up
  // as doubt on every candidate and in the placement's own notes.
  for (const std::string& s : term_strings(pack, "unsupported"))
    if (occurs(phrase_words(s), facts.words)) facts.notes.push_back("the wording '" + s + "' is not read by this reader");
  std::vector<std::string> wording = term_strings(pack, "sign");
  for (std::string& s : term_strings(pack, "refine")) wording.push_back(std::move(s));
  for (const std::string& s : wording) {
    const std::vector<std::string> p = phrase_words(s);
    bool found = occurs(p, facts.words);
    // A one-word sign or refine term of six or more characters also matches as a prefix of any
    // question word. For example, "absolute" is found in "absolutely". Shorter terms must match a
    // whole word. Once found is true, the loop below keeps it true.
    if (!found && p.size() == 1 && p[0].size() >= 6)
      for (const std::string& w : facts.words) found = found || (w.size() >= p[0].size() && w.compare(0, p[0].size(), p[0]) == 0);
    if (found) facts.notes.push_back("the wording '" + s + "' is not read by this reader");
  }

  // Each context entry whose "phrase" occurs in the question adds its "tag" to the situation tags.
  // A missing or non-string tag reads as "".
  if (const Json* context = term_list(pack, "context"))
    for (const Json& entry : context->items())
      if (occurs(phrase_words(string_member(entry, "phrase")), facts.words))
        facts.situation_tags.insert(string_member(entry, "tag"));

  // The index is advanced by hand because a number also consumes the unit tokens that follow it.
  for (std::size_t i = 0; i < tokens.size();) {
    const Token& t = tokens[i];
    // A list token only adds a note. It never becomes a stated quantity, so its values are never
    // placed.
    if (t.kind == List) {
      facts.notes.push_back("a list of values");
      ++i;
      continue;
    }
    // A number right after "^" is an exponent, not a stated value, so it is skipped along with
    // every non-number token.
    if (t.kind != Number || (i > 0 && tokens[i - 1].text == "^")) {
      ++i;
      continue;
    }
    StatedQuantity q;
    std::size_t k = 0;
    // k counts the unit tokens after the number, so i jumps past them. For example, "5 m / s" read
    // as "5" with unit tokens "m", "/", "s" gives k = 3, and i advances by 4.
    if (const auto unit = join_tokens(tokens, tokens.size(), i)) {
      q.text = t.text + " " + unit->unit_text;
      q.dimension = unit->terms.dim;
      k = unit->unit_tokens;
    } else {
      q.text = t.text;
    }
    q.nearby_words = context_words(tokens, tokens.size(), i, k);
    facts.quantities.push_back(std::move(q));
    i += k + 1;
  }

  // kind_tags maps a kind name to a tag. The tag is added once, as soon as any stated quantity has
  // that kind's dimension. Kinds that are unknown or dimensionless are skipped. A non-string tag
  // inserts "".
  if (const Json* kind_tags = pack.terms.is_object() ? pack.terms.get("kind_tags") : nullptr;
      kind_tags && kind_tags->is_object())
    for (const auto& [kind, tag] : kind_tags->members()) {
      const PackKind* k = find_kind(pack, kind);
      if (!k || k->dim.dimensionless()) continue;
      for (const StatedQuantity& q : facts.quantities)
        if (q.dimension == k->dim) {
          facts.situation_tags.insert(tag.is_string() ? tag.as_string() : std::string());
          break;
        }
    }
  // Non-string entries are kept as "", so they match only an empty situation tag. Each matching
  // tag adds its own copy of the note.
  for (const std::string& tag : term_strings(pack, "role_default_tags", true))
    if (facts.situation_tags.count(tag)) facts.notes.push_back("the wording sets which state a stated quantity belongs to");

  std::vector<std::string> asked_list;
  // "how" is kept only when it opens the asked clause. Each asked word is then split at hyphens
  // with empty parts dropped, so "half-life" gives "half" and "life". Because the condition is a
  // <= size, the last part is handled before a = b + 1 ends the loop.
  const auto [start, end] = asked_clause(tokens, tokens.size());
  if (start < tokens.size() && tokens[start].lower == "how") asked_list.push_back("how");
  for (const std::string& w : asked_words(tokens, tokens.size()))
    for (std::size_t a = 0; a <= w.size();) {
      std::size_t b = w.find('-', a);
      if (b == std::string::npos) b = w.size();
      if (b > a) asked_list.push_back(w.substr(a, b - a));
      a = b + 1;
    }
  // The set holds normalized forms with stop words removed, so "how", which is a stop word, never
  // enters it.
  for (const std::string& w : asked_list) {
    std::string n = normalize_word(w);
    if (!is_stop_word(n)) facts.asked_word_set.insert(std::move(n));
  }

  // Label phrases are sorted so ties are met in a fixed order. The phrase with the most words
  // found in the asked words wins. For example, "final speed" beats "speed". A later phrase of
  // equal length with a different kind or role marks the result ambiguous, until a longer phrase
  // resets it. An equal-length phrase with the same kind and role keeps the first one.
  std::vector<std::string> phrases;
  for (const auto& [phrase, label] : pack.labels) phrases.push_back(phrase);
  sort_strings(phrases);
  std::vector<std::string> best_words;
  std::optional<AskedLabel> best;
  bool ambiguous = false;
  for (const std::string& phrase : phrases) {
    std::vector<std::string> p = phrase_words(phrase);
    if (!occurs(p, asked_list)) continue;
    const PackLabel& label = pack.labels.at(phrase);
    if (!best || p.size() > best_words.size()) {
      best = AskedLabel{label.kind, label.role};
      best_words = std::move(p);
      ambiguous = false;
    } else if (p.size() == best_words.size() && (label.kind != best->kind || label.role != best->role)) {
      ambiguous = true;
    }
  }
  // A missing or ambiguous label leaves asked_label empty. read_relation then rejects every
  // capability, and the "not named" note is added. Residual words are the normalized asked words
  // that the winning phrase does not cover, sorted so the output stays stable.
  if (best && !ambiguous) {
    facts.asked_label = best;
    std::unordered_set<std::string> covered;
    for (const std::string& w : best_words) covered.insert(normalize_word(w));
    for (const std::string& w : facts.asked_word_set)
      if (!covered.count(w) && w != "how") facts.residual_asked_words.push_back(w);
    sort_strings(facts.residual_asked_words);
  }

  Placement out;
  // At most the first 40 ranked capabilities are read. Each ranked position must index the
  // capability list, or the process aborts. Only the first pack relation with a matching key is
  // read. A key with no relation adds no candidate.
  for (std::size_t i = 0; i < ranking.size() && i < 40; ++i) {
    if (ranking[i].position >= index.capabilities.size()) std::abort();  // broken invariant
    const std::string& key = index.capabilities[ranking[i].position].key;
    for (const PackRelation& r : pack.relations) {
      if (r.key != key) continue;
      if (auto c = read_relation(facts, index, pack, r, ranking[i].score)) out.candidates.push_back(std::move(*c));
      break;
    }
  }
  out.notes = facts.notes;
  if (!facts.asked_label) out.notes.push_back("the asked quantity is not named");
  return out;
}

// Returns nothing in any of these cases: there is no asked label, no symbol fits the label, the
// target ties, an excluded tag is present, or some stated quantity cannot be placed.
std::optional<Candidate> read_relation(const PlacementFacts& facts, const QuestionIndex& index, const Pack& pack,
                                       const PackRelation& relation, float score) {
  if (!facts.asked_label) return std::nullopt;
  const AskedLabel& label = *facts.asked_label;
  std::vector<const RelationSymbol*> matching;
  for (const RelationSymbol& s : relation.symbols)
    if (s.kind == label.kind && (label.role == "plain" || s.role == label.role)) matching.push_back(&s);
  if (matching.empty()) return std::nullopt;
  const RelationSymbol* target = matching[0];
  // When several symbols match, each is scored by how many of its description words overlap the
  // asked words. The highest score wins only if it is above zero and strictly above the runner-up.
  // Counts of 2 and 1 pick the first symbol. Counts of 1 and 1, or 0 and 0, reject the relation.
  if (matching.size() > 1) {
    std::vector<std::pair<std::size_t, const RelationSymbol*>> counted;
    for (const RelationSymbol* s : matching)
      counted.emplace_back(overlap_count(word_set(content_words(s->desc)), facts.asked_word_set), s);
    std::stable_sort(counted.begin(), counted.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    if (counted[0].first == 0 || counted[1].first == counted[0].first) return std::nullopt;
    target = counted[0].second;
  }

  Candidate c;
  c.key = relation.key;
  c.target = target->name;
  c.score = score;
  // A missing required situation only adds doubt. A present excluded situation rejects the
  // relation outright.
  for (const std::string& tag : relation.requires_)
    if (!facts.situation_tags.count(tag))
      c.doubt.push_back("the situation '" + blanks_for_underscores(tag) + "' is not stated");
  for (const std::string& tag : relation.excludes)
    if (facts.situation_tags.count(tag)) return std::nullopt;

  // Given symbols are compared by name, so any symbol sharing the target's name is left out.
  std::vector<const RelationSymbol*> given;
  for (const RelationSymbol& s : relation.symbols)
    if (s.name != target->name) given.push_back(&s);
  std::vector<WordSet> given_words;
  // A given symbol's words are its description words plus the content words of every pack label
  // with the same kind and role. This widens what nearby question words can match.
  for (const RelationSymbol* s : given) {
    WordSet w = word_set(content_words(s->desc));
    for (const auto& [phrase, l] : pack.labels)
      if (l.kind == s->kind && l.role == s->role)
        for (std::string& cw : content_words(phrase)) w.insert(std::move(cw));
    given_words.push_back(std::move(w));
  }

  // Rows are stated quantities and columns are given symbols. A cell stays zero unless the
  // symbol's kind has the quantity's dimension. If exactly one given symbol has that dimension,
  // its cell gets +1 on top of the word match. An empty quantity list, given list or kind table
  // leaves the matrix all zero.
  const std::size_t rows = facts.quantities.size();
  ScoreMatrix m = zero_matrix(rows, given.size());
  if (rows > 0 && !given.empty() && !pack.kinds.empty())
    for (std::size_t r = 0; r < rows; ++r) {
      const Dimension& dim = facts.quantities[r].dimension;
      std::size_t same = 0;
      for (const RelationSymbol* s : given)
        if (const PackKind* k = find_kind(pack, s->kind); k && k->dim == dim) ++same;
      for (std::size_t col = 0; col < given.size(); ++col) {
        const PackKind* k = find_kind(pack, given[col]->kind);
        if (!k || !(k->dim == dim)) continue;
        m[r][col] = match_score(facts.quantities[r].nearby_words, given_words[col], index.idf) + (same == 1 ? 1.0f : 0.0f);
      }
    }
  // Any stated quantity left unassigned rejects the relation, as do stated quantities with no
  // given symbol to take them. A question with no quantities passes with no pairs.
  const Assignment a = assign_greedy(m, 1.25f);
  if (rows > 0 && (given.empty() || !a.open_rows.empty())) return std::nullopt;

  std::vector<std::pair<std::string, std::string>> placed;  // symbol name -> text
  auto has = [&placed](const std::string& name) {
    for (const auto& [n, v] : placed)
      if (n == name) return true;
    return false;
  };
  for (const auto& [r, col] : a.pairs) placed.emplace_back(given[col]->name, facts.quantities[r].text);

  // For each implied entry whose phrase occurs in the question, the first unplaced given symbol
  // with the entry's kind and role gets its value and unit. Role defaults to "plain" here and must
  // match exactly. A missing, non-numeric or non-finite value stays NaN.
  if (const Json* implied = term_list(pack, "implied"))
    for (const Json& entry : implied->items()) {
      if (!occurs(phrase_words(string_member(entry, "phrase")), facts.words)) continue;
      const std::string kind = string_member(entry, "kind");
      const std::string role = string_member(entry, "role", "plain");
      for (const RelationSymbol* s : given) {
        if (s->kind != kind || s->role != role || has(s->name)) continue;
        double value = std::numeric_limits<double>::quiet_NaN();
        if (const Json* v = entry.get("value"); v && v->is_number())
          if (const auto x = json_number_value(*v); x && std::isfinite(*x)) value = *x;
        placed.emplace_back(s->name, float_repr(value) + " " + string_member(entry, "unit"));
        break;
      }
    }

  // An unplaced given symbol is needed if it has no default. It is also needed when one of its
  // default's "unless" tags is among the situation tags. The tag loop is skipped when no tags are
  // set.
  for (const RelationSymbol* s : given) {
    if (has(s->name)) continue;
    bool needed = !s->default_;
    if (s->default_ && !facts.situation_tags.empty())
      for (const std::string& tag : s->default_->unless) needed = needed || facts.situation_tags.count(tag) > 0;
    if (needed) c.needs.push_back(s->name);
  }
  // Inputs follow the relation's symbol order, not the order of placement. Each placed value is
  // erased once used, so it fills only one input.
  for (const RelationSymbol& s : relation.symbols)
    for (auto it = placed.begin(); it != placed.end(); ++it)
      if (it->first == s.name) {
        c.inputs.emplace_back(s.name, InputValue::text(it->second));
        placed.erase(it);
        break;
      }

  c.doubt.insert(c.doubt.end(), facts.notes.begin(), facts.notes.end());
  // The target's words are its description words plus the underscore-separated parts of its kind
  // and role. Only the first residual asked word outside this set that is not a generic data word
  // adds doubt.
  WordSet w = word_set(content_words(target->desc));
  for (const std::string& part : split_normalized(target->kind, '_')) w.insert(part);
  for (const std::string& part : split_normalized(target->role, '_')) w.insert(part);
  for (const std::string& word : facts.residual_asked_words) {
    if (w.count(word) || is_generic_data_word(word)) continue;
    c.doubt.push_back("the asked '" + word + "' is not part of " + target->desc);
    break;
  }
  return c;
}

}  // namespace qo::ask
