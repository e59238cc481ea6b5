/*
 * Checks the question index built from the shared fixture pack. It covers the hash function and
 * the weighted fields, idf values, name words and input signatures of each capability. It also
 * covers question_index, which caches indexes process-wide by pack address and a fingerprint of
 * the pack's contents, keeps at most 64, and must give each concurrent caller an index.
 */
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ask_fixture.h"
#include "qo/ask/index.h"

namespace qo::ask {
namespace {

// The inputs cover one byte, exactly eight bytes, and nine bytes, so both a whole-block path and a
// tail path are exercised.
TEST(AskIndex, SipHashMatchesPythonBytesHash) {
  // PYTHONHASHSEED=0 python3 -c "print(hash(b'...') & (2**64 - 1))"
  struct Case {
    const char* bytes;
    std::uint64_t hash;
  } cases[] = {
      {"a", 4644417185603328019ULL},
      {"abcdefgh", 4574395652268504554ULL},
      {"abcdefghi", 17913969820989044453ULL},
      {"human_physiology", 12542815536486604644ULL},
  };
  for (const Case& c : cases) EXPECT_EQ(siphash13(c.bytes), c.hash) << c.bytes;
}

// The seven fields carry descending weights; index 1 holds the key's words, 2 the keywords and 6
// the method. Both idf values fit log(1 + 4/df) for four capabilities: 'demo' in all four gives
// log 2, and 'doubling' in one gives log 5.
TEST(AskIndex, FieldsIdfAndNames) {
  const auto index = build_question_index(fixture::pack());
  ASSERT_EQ(index->capabilities.size(), 4u);
  const IndexedCapability& twice = index->capabilities[0];
  EXPECT_EQ(twice.key, "hp_twice");
  EXPECT_EQ(twice.kind, "procedure");
  ASSERT_EQ(twice.fields.size(), 7u);
  const float weights[] = {4.0f, 3.5f, 3.0f, 2.0f, 1.5f, 1.0f, 0.7f};
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(twice.fields[i].weight, weights[i]);
  EXPECT_TRUE(twice.fields[1].words.count("hp")) << "the key's words";
  EXPECT_TRUE(twice.fields[2].words.count("doubling"));
  EXPECT_TRUE(twice.fields[6].words.count("y")) << "the method";
  // "demo" is in every capability's topic; "doubling" in one of four.
  EXPECT_FLOAT_EQ(index->idf.at("demo"), std::log(2.0f));
  EXPECT_FLOAT_EQ(index->idf.at("doubling"), std::log(5.0f));
  EXPECT_TRUE(std::is_sorted(index->vocabulary.begin(), index->vocabulary.end()));
  EXPECT_EQ(index->name_words[0].words, (std::vector<std::string>{"demo", "twice"}));
  EXPECT_FLOAT_EQ(index->name_words[0].name_weight, index->idf.at("demo") + index->idf.at("twice"));
  EXPECT_TRUE(index->symbols.count("p") && index->symbols.count("x"));
  // hp_twice and hp_half take the same single number.
  const InputSignature one{{"number", "number"}};
  EXPECT_EQ(index->signatures.at(one), (std::vector<std::string>{"hp_twice", "hp_half"}));
  InputSignature all = one;
  all.emplace_back("*", "all");
  EXPECT_EQ(index->signatures.at(all), (std::vector<std::string>{"hp_twice", "hp_half"}));
  // Forms: two without a usable key or question are skipped.
  EXPECT_EQ(index->examples.size(), fixture::pack().forms.size() - 2);
}

// The pack is a local copy, so renaming changes its contents at the same address and the cache
// must rebuild. Clearing kinds, which are outside the fingerprint, returns the cached index.
TEST(AskIndex, CacheKnowsPackByAddressAndFingerprint) {
  Pack pack = fixture::pack();
  const auto a = question_index(pack);
  EXPECT_EQ(question_index(pack), a) << "the second call does not build";
  pack.procedures[0].name = "Renamed demo";
  const auto b = question_index(pack);
  EXPECT_NE(b, a) << "same address, other contents";
  EXPECT_EQ(b->capabilities[0].name, "Renamed demo");
  pack.kinds.clear();
  EXPECT_EQ(question_index(pack), b) << "kinds are not part of the fingerprint";
}

// The 65 empty packs differ only by model names p0 to p64. Because the cache is process-wide, 65
// new entries fill it to 64 whatever earlier tests stored. Asking for the first pack again
// rebuilds it and evicts another entry, so the size stays 64.
TEST(AskIndex, CacheHoldsAtMost64AndEvictsOldest) {
  std::vector<std::unique_ptr<Pack>> packs;
  for (int i = 0; i < 65; ++i) {
    packs.push_back(std::make_unique<Pack>());
    packs.back()->model = std::to_string(i);
    packs.back()->model.insert(0, 1, 'p');
    question_index(*packs.back());
  }
  EXPECT_EQ(question_index_cache_size(), 64u);
  const auto newest = question_index(*packs.back());
  EXPECT_EQ(question_index(*packs.back()), newest);
  const auto first = question_index(*packs.front());  // evicted: built again
  EXPECT_EQ(question_index(*packs.front()), first);
  EXPECT_EQ(question_index_cache_size(), 64u);
}

// Four threads ask at once for a pack whose version no other test uses. The pack is captured by
// reference, so the threads are joined before it leaves scope.
TEST(AskIndex, ThreadsMissingTogetherEachGetAnIndex) {
  Pack pack = fixture::pack();
  pack.version = "threads";
  std::shared_ptr<const QuestionIndex> got[4];
  std::vector<std::thread> threads;
  for (auto& g : got) threads.emplace_back([&pack, &g] { g = question_index(pack); });
  for (auto& t : threads) t.join();
  for (const auto& g : got) {
    ASSERT_TRUE(g);
    EXPECT_EQ(g->capabilities.size(), 4u);
  }
  EXPECT_EQ(question_index(pack), question_index(pack));
}

}  // namespace
}  // namespace qo::ask
