/*
 * Checks the JSON text that search_capability_index returns for a query over a small pack, which
 * is built once and shared by both tests. Each hit carries key, name, kind, topic, score and
 * snippet. The tests pin down the order of equal scores, the 160-character snippet cut, the
 * per-call hit limit, and the queries that give an empty array.
 */
#include <string>

#include <gtest/gtest.h>

#include "qo/ask/ask.h"
#include "qo/engine/pack.h"

#include "ask_fixture.h"

namespace qo {
namespace {

// Returns "flux " padded with x to exactly chars characters when chars is at least 5. For example,
// 160 gives "flux " plus 155 x; below 5 it returns the five-character prefix.
std::string long_text(std::size_t chars) {
  std::string s = "flux ";
  while (s.size() < chars) s += "x";
  return s;
}

const Pack& search_pack() {
  // Built on first use by an immediately invoked lambda. The raw strings splice a 161-character
  // and a 160-character template into the JSON. The exact procedure's first template holds no
  // query word, so its snippet must come from the later template.
  static const Pack p = [] {
    const std::string text = R"({"model": "search", "version": "1", "kinds": {}, "relations": [], "procedures": [
      {"key": "hp_flux_long", "name": "Flux long", "method": "f = 1", "topic": "trans_port", "native": false,
       "templates": [")" + long_text(161) + R"("], "inputs": [], "outputs": []},
      {"key": "hp_flux_exact", "name": "Flux exact", "method": "f = 2", "native": false,
       "templates": ["no match here", ")" + long_text(160) + R"("], "inputs": [], "outputs": []},
      {"key": "hp_other", "name": "Other \"quoted\" thing", "method": "m = \u00e9", "native": false,
       "inputs": [], "outputs": []}
    ], "labels": {}, "forms": []})";
    return ask::fixture::load_or_fail(text);
  }();
  return p;
}

TEST(AskSearch, HitTextAndSnippets) {
  const std::string hits = search_capability_index(search_pack(), "flux", 60);
  const std::string ellipsis = "\xE2\x80\xA6";
  // Same score for both: key order. The long template is cut at 160 characters.
  const std::string exact_hit = R"({"key":"hp_flux_exact","name":"Flux exact","kind":"procedure","topic":"other",)";
  EXPECT_EQ(hits.rfind("[" + exact_hit, 0), 0u) << hits;
  EXPECT_NE(hits.find("\"snippet\":\"" + long_text(160) + "\"}"), std::string::npos) << "exactly 160: no ellipsis";
  EXPECT_NE(hits.find("\"snippet\":\"" + long_text(160) + ellipsis + "\"}"), std::string::npos);
  EXPECT_NE(hits.find(R"("topic":"trans port")"), std::string::npos);
  // A limit of 1 keeps only the first hit, and the key tie-break puts the exact procedure there.
  EXPECT_EQ(search_capability_index(search_pack(), "flux", 1).find("hp_flux_long"), std::string::npos);
  // No text holds a searched word: the snippet is the method; names are escaped.
  // Score: name field 4 ln 4, ranking's name bonus 4/3, search's name match
  // 3 x 1/3, name contains the query 3: 10.8785... written 10.879.
  EXPECT_EQ(search_capability_index(search_pack(), "quoted", 5),
            R"([{"key":"hp_other","name":"Other \"quoted\" thing","kind":"procedure","topic":"other",)"
            R"("score":)" + std::string("10.879") + R"(,"snippet":"m = )" "\xC3\xA9" R"("}])");
}

TEST(AskSearch, EmptyQueries) {
  for (const char* q : {"", "   ", "the ", "zzzz", "12 34"}) EXPECT_EQ(search_capability_index(search_pack(), q, 60), "[]") << q;
  EXPECT_EQ(search_capability_index(search_pack(), "flux", 0), "[]");
}

}  // namespace
}  // namespace qo
