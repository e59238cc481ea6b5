// The question index: everything the reader derives once from a pack (word
// fields, idf, vocabulary, name words, documented examples, input symbols and
// signatures), kept in a small process-wide cache.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "qo/ask/examples.h"
#include "qo/engine/pack.h"

namespace qo::ask {

struct WordField {
  float weight = 0.0f;
  std::unordered_set<std::string> words;
};

struct IndexedCapability {
  std::string key;
  std::string name;
  std::string topic;
  std::vector<WordField> fields;
  std::vector<std::string> texts;
  std::vector<std::vector<std::string>> text_words;  // content words of each text
  std::string formula;
  std::string_view kind;  // "procedure" or "formula"
};

struct NameWords {
  std::vector<std::string> words;  // sorted, distinct
  float name_weight = 0.0f;
};

// Sorted (type, kind) pairs of a procedure's inputs.
using InputSignature = std::vector<std::pair<std::string, std::string>>;

struct QuestionIndex {
  std::vector<IndexedCapability> capabilities;  // relations, then procedures
  std::vector<std::string> vocabulary;          // sorted
  std::vector<DocumentedExample> examples;
  std::vector<NameWords> name_words;  // parallel to capabilities
  std::unordered_map<std::string, float> idf;
  std::unordered_set<std::string> symbols;  // lower-cased input symbols
  std::map<InputSignature, std::vector<std::string>> signatures;
  // For every word: each capability (position) that holds it, with the
  // greatest weight of the fields that hold it; capabilities ascending.
  std::unordered_map<std::string, std::vector<std::pair<std::uint32_t, float>>> postings;
};

// The shared index of the pack, built when the cache has none for this pack
// object and fingerprint.
std::shared_ptr<const QuestionIndex> question_index(const Pack& pack);
std::shared_ptr<const QuestionIndex> build_question_index(const Pack& pack);

// The signature of the inputs (the required ones only when asked).
InputSignature form_input_kinds(const std::vector<PackInput>& inputs, bool required_only);

// SipHash-1-3 with both keys zero.
std::uint64_t siphash13(std::string_view bytes);
// The fingerprint that tells packs at one address apart.
std::uint64_t pack_fingerprint(const Pack& pack);
// How many indexes the cache holds now (at most 64).
std::size_t question_index_cache_size();

}  // namespace qo::ask
