// Building the question index of a pack, its fingerprint and its cache.
#include "qo/ask/index.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "qo/ask/input_lists.h"
#include "qo/ask/tokens.h"

namespace qo::ask {

namespace {

// Rotates left by b bits; the only callers pass 13, 16, 17, 21 or 32, so the shift by 64 - b stays
// within 1..63.
std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

// One mixing round over the four state words. siphash13 runs it once per 8-byte block, once for
// the last block and three more times to finish.
void sip_round(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3) {
  v0 += v1;
  v1 = rotl(v1, 13);
  v1 ^= v0;
  v0 = rotl(v0, 32);
  v2 += v3;
  v3 = rotl(v3, 16);
  v3 ^= v2;
  v0 += v3;
  v3 = rotl(v3, 21);
  v3 ^= v0;
  v2 += v1;
  v1 = rotl(v1, 17);
  v1 ^= v2;
  v2 = rotl(v2, 32);
}

// Ends each text with a 0xFF byte so neighbouring fields cannot run together: "ab" then "c" gives
// different bytes than "a" then "bc".
void add_text(std::string& bytes, std::string_view text) {
  bytes += text;
  bytes += '\xFF';
}

// Writes n as eight bytes, least significant first, so every count has a fixed width; 3 becomes 03
// 00 00 00 00 00 00 00.
void add_count(std::string& bytes, std::uint64_t n) {
  for (int i = 0; i < 8; ++i) bytes += static_cast<char>((n >> (8 * i)) & 0xFF);
}

// Works on its own copy and turns each underscore into a space, so "heat_flow" gives content_words
// the two words "heat" and "flow".
std::string blanks_for_underscores(std::string text) {
  std::replace(text.begin(), text.end(), '_', ' ');
  return text;
}

// Gathers the content words of all given texts into one field with one weight; inserting collapses
// repeats. A field is pushed even when texts is empty, and it then has no words.
void add_word_field(std::vector<WordField>& fields, const std::vector<std::string>& texts, float weight) {
  WordField f;
  f.weight = weight;
  for (const std::string& t : texts)
    for (std::string& w : content_words(t)) f.words.insert(std::move(w));
  fields.push_back(std::move(f));
}

// An index is reused only when both the pack's address and its fingerprint match.
struct CacheEntry {
  const Pack* pack;
  std::uint64_t fingerprint;
  std::shared_ptr<const QuestionIndex> index;
};

// Shared by all callers under mutex. Once broken is set, lookups are skipped and new indexes are
// no longer stored.
struct Cache {
  std::mutex mutex;
  std::vector<CacheEntry> entries;
  bool broken = false;
};

Cache& cache() {
  static Cache c;
  return c;
}

// When the cache holds this many entries, the oldest inserted one is dropped before a new one is
// added.
constexpr std::size_t kCacheEntries = 64;

}  // namespace

// Reads the bytes as 8-byte little-endian blocks with one round each, then a last block with one
// round, then xors v2 with 0xFF and runs three rounds; the result xors all four words. The
// starting words are constants, so equal bytes give equal values in every run.
std::uint64_t siphash13(std::string_view bytes) {
  std::uint64_t v0 = 0x736f6d6570736575ULL, v1 = 0x646f72616e646f6dULL;
  std::uint64_t v2 = 0x6c7967656e657261ULL, v3 = 0x7465646279746573ULL;
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t m = 0;
    for (int k = 0; k < 8; ++k) m |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i + k])) << (8 * k);
    v3 ^= m;
    sip_round(v0, v1, v2, v3);
    v0 ^= m;
  }
  // Only the low 8 bits of the length enter: a 13-byte input leaves 5 bytes for the low positions
  // of last and puts 13 in its top byte.
  std::uint64_t last = static_cast<std::uint64_t>(n & 0xFF) << 56;
  for (std::size_t k = 0; i + k < n; ++k) last |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i + k])) << (8 * k);
  v3 ^= last;
  sip_round(v0, v1, v2, v3);
  v0 ^= last;
  v2 ^= 0xFF;
  for (int r = 0; r < 3; ++r) sip_round(v0, v1, v2, v3);
  return v0 ^ v1 ^ v2 ^ v3;
}

// Hashes the model, the version, the form count, each relation key, and each procedure's key,
// name, template count and input count, all in pack order. Other fields, such as relation names,
// examples or procedure keywords, do not enter the fingerprint.
std::uint64_t pack_fingerprint(const Pack& pack) {
  std::string bytes;
  add_text(bytes, pack.model);
  add_text(bytes, pack.version);
  add_count(bytes, pack.forms.size());
  for (const PackRelation& r : pack.relations) add_text(bytes, r.key);
  for (const PackProcedure& p : pack.procedures) {
    add_text(bytes, p.key);
    add_text(bytes, p.name);
    add_count(bytes, p.templates.size());
    add_count(bytes, p.inputs.size());
  }
  return siphash13(bytes);
}

// Builds sorted (type, kind) pairs, reading an empty type as "number"; required_only keeps just
// the required inputs. Because of the sort, two procedures whose inputs differ only in order get
// equal signatures.
InputSignature form_input_kinds(const std::vector<PackInput>& inputs, bool required_only) {
  InputSignature sig;
  for (const PackInput& in : inputs)
    if (!required_only || in.required) sig.emplace_back(in.type.empty() ? "number" : in.type, in.kind);
  std::stable_sort(sig.begin(), sig.end());
  return sig;
}

// Relations are indexed before procedures, so a relation's capability position is lower than any
// procedure's. Later steps follow this order: postings and document counts, then idf and
// vocabulary, then examples, symbols, name words and signatures. name_words is filled in
// capability order, so position c in it belongs to capability c.
std::shared_ptr<const QuestionIndex> build_question_index(const Pack& pack) {
  auto index = std::make_shared<QuestionIndex>();
  for (const PackRelation& r : pack.relations) {
    IndexedCapability cap;
    cap.key = r.key;
    cap.name = r.name;
    cap.topic = r.family.empty() ? "formulas" : blanks_for_underscores(r.family);
    // Weights say where a word was found: name 4, key 3.5, family 2, symbol descriptions and kinds
    // 1.5, examples 1, assumptions 0.7.
    add_word_field(cap.fields, {r.name}, 4.0f);
    add_word_field(cap.fields, {blanks_for_underscores(r.key)}, 3.5f);
    add_word_field(cap.fields, {blanks_for_underscores(r.family)}, 2.0f);
    std::vector<std::string> symbol_texts;
    for (const RelationSymbol& s : r.symbols) symbol_texts.push_back(s.desc + " " + blanks_for_underscores(s.kind));
    add_word_field(cap.fields, symbol_texts, 1.5f);
    add_word_field(cap.fields, r.examples, 1.0f);
    add_word_field(cap.fields, r.assumptions, 0.7f);
    // The raw sentences are kept here; their content words are added to text_words in the loop
    // below.
    cap.texts = r.examples;
    cap.texts.push_back(r.equation);
    cap.formula = r.equation;
    cap.kind = "formula";
    index->capabilities.push_back(std::move(cap));
  }
  for (const PackProcedure& p : pack.procedures) {
    IndexedCapability cap;
    cap.key = p.key;
    cap.name = p.name;
    cap.topic = p.topic.empty() ? "other" : blanks_for_underscores(p.topic);
    // For procedures the weights are: name 4, key 3.5, keywords 3, topic 2, input and output
    // meanings 1.5, templates and questions 1, method 0.7.
    add_word_field(cap.fields, {p.name}, 4.0f);
    add_word_field(cap.fields, {blanks_for_underscores(p.key)}, 3.5f);
    add_word_field(cap.fields, p.keywords, 3.0f);
    add_word_field(cap.fields, {blanks_for_underscores(p.topic)}, 2.0f);
    std::vector<std::string> meanings;
    for (const PackInput& in : p.inputs) meanings.push_back(in.meaning);
    for (const PackOutput& out : p.outputs) meanings.push_back(out.meaning);
    add_word_field(cap.fields, meanings, 1.5f);
    std::vector<std::string> documented = p.templates;
    documented.insert(documented.end(), p.questions.begin(), p.questions.end());
    add_word_field(cap.fields, documented, 1.0f);
    add_word_field(cap.fields, {p.method}, 0.7f);
    cap.texts = documented;
    cap.texts.push_back(p.method);
    cap.formula = p.method;
    cap.kind = "procedure";
    index->capabilities.push_back(std::move(cap));
  }

  // df counts, for each word, the capabilities that contain it. A capability counts once even when
  // the word is in several of its fields.
  std::unordered_map<std::string, std::uint32_t> df;
  for (std::size_t c = 0; c < index->capabilities.size(); ++c) {
    IndexedCapability& cap = index->capabilities[c];
    std::unordered_map<std::string, float> best;
    for (const WordField& f : cap.fields)
      for (const std::string& w : f.words) {
        // A word found in several fields keeps its highest weight: a word in the name (4) and in
        // the examples (1) is posted with 4.
        auto [it, fresh] = best.emplace(w, f.weight);
        if (fresh) {
          ++df[w];
        } else {
          it->second = std::max(it->second, f.weight);
        }
      }
    // c rises in the outer loop, so each postings list is in increasing capability position. A
    // word appears at most once per capability.
    for (const auto& [w, weight] : best) index->postings[w].emplace_back(static_cast<std::uint32_t>(c), weight);
    for (const std::string& t : cap.texts) cap.text_words.push_back(content_words(t));
  }
  // idf is ln(1 + n / df). With 10 capabilities, a word in one of them gets ln 11 ≈ 2.40 and a
  // word in all ten gets ln 2 ≈ 0.69, so rare words count more.
  const float n = index->capabilities.empty() ? 1.0f : static_cast<float>(index->capabilities.size());
  for (const auto& [w, count] : df) index->idf.emplace(w, std::log(1.0f + n / static_cast<float>(count)));
  index->vocabulary.reserve(index->idf.size());
  // The vocabulary lists each indexed word once, sorted by bytes, so its order does not depend on
  // hash-map iteration.
  for (const auto& [w, v] : index->idf) index->vocabulary.push_back(w);
  sort_strings(index->vocabulary);

  // Forms for which build_documented_example yields nothing are skipped.
  for (const Json& form : pack.forms)
    if (auto ex = build_documented_example(form, pack)) index->examples.push_back(std::move(*ex));

  for (const PackRelation& r : pack.relations)
    for (const RelationSymbol& s : r.symbols) index->symbols.insert(lower_text(s.name));
  for (const PackProcedure& p : pack.procedures)
    for (const PackInput& in : p.inputs) index->symbols.insert(lower_text(in.symbol));

  // name_weight sums the idf of the distinct name words that have an idf. A name with none of them
  // keeps 0, and rank_capabilities then gives it no name bonus.
  for (const IndexedCapability& cap : index->capabilities) {
    NameWords nw;
    nw.words = content_words(cap.name);
    sort_strings(nw.words);
    dedup_strings(nw.words);
    for (const std::string& w : nw.words)
      if (auto it = index->idf.find(w); it != index->idf.end()) nw.name_weight += it->second;
    index->name_words.push_back(std::move(nw));
  }

  // Each procedure is filed under the signature of its required inputs and under the signature of
  // all its inputs with ("*", "all") appended. Thanks to that marker, the two signatures differ
  // even when every input is required.
  for (const PackProcedure& p : pack.procedures) {
    index->signatures[form_input_kinds(p.inputs, true)].push_back(p.key);
    InputSignature all = form_input_kinds(p.inputs, false);
    all.emplace_back("*", "all");
    index->signatures[all].push_back(p.key);
  }
  return index;
}

// The lookup holds the lock, but the build runs outside it, so two callers that both miss can
// build the same pack's index at the same time.
std::shared_ptr<const QuestionIndex> question_index(const Pack& pack) {
  const std::uint64_t fingerprint = pack_fingerprint(pack);
  Cache& c = cache();
  {
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!c.broken)
      for (const CacheEntry& e : c.entries)
        if (e.pack == &pack && e.fingerprint == fingerprint) return e.index;
  }
  auto built = build_question_index(pack);
  std::lock_guard<std::mutex> lock(c.mutex);
  // After an earlier failure the new index is returned without being stored.
  if (c.broken) return built;
  try {
    // Hits do not reorder entries, so the entry dropped is the first one inserted, not the least
    // recently used one.
    if (c.entries.size() >= kCacheEntries) c.entries.erase(c.entries.begin());
    c.entries.push_back({&pack, fingerprint, built});
  } catch (...) {
    c.broken = true;  // a failure while the cache was being changed: stop caching
  }
  return built;
}

std::size_t question_index_cache_size() {
  Cache& c = cache();
  std::lock_guard<std::mutex> lock(c.mutex);
  return c.entries.size();
}

}  // namespace qo::ask
