/*
 * Tests the ask bridge, which turns a question into either a reading of one capability or a list
 * of results, first with fake read, rank and search services that record their calls, then with
 * the model's own reader. The fake tests check how reply fields map onto AskReading and
 * AskResults: inputs split into value and unit, the score taken from the ranking, the answered
 * rule, the filtering of alternatives and the messages for unread questions. The model tests check
 * that worked questions read back as their own capabilities and that an unreadable question offers
 * the capability search's hits.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "desktop/ask_bridge.h"
#include "desktop/data.h"
#include "hp/lib.h"
#include "qo/ask/ask.h"
#include "json_fixture.h"
#include "qo/runtime/json.h"
#include "qo/runtime/typed_input.h"

namespace {

using desktop::AskOutcome;
using desktop::AskReading;
using desktop::AskResults;
using desktop::ReadInput;
using desktop::SearchHit;

// Parses fixture text through the shared test helper.
qo::Json json(std::string_view text) { return desktop::testing::parse_fixture(text); }

std::vector<std::string> keys_of(const std::vector<SearchHit>& hits) {
  std::vector<std::string> keys;
  for (const SearchHit& h : hits) keys.push_back(h.key);
  return keys;
}

// Services that answer with fixed texts and record every call.
struct Fake {
  // The reply is parsed on each read call; the ranking is returned as raw text for the bridge to
  // parse, so a test can feed text that is not JSON.
  std::string reply = "{}";
  std::string ranking = "[]";
  std::vector<SearchHit> search_hits;
  // Each entry is a service name with its arguments, e.g. "rank <question> 20".
  std::vector<std::string> calls;

  desktop::AskServices services() {
    desktop::AskServices s;
    s.read = [this](std::string_view q) {
      calls.push_back("read " + std::string(q));
      return json(reply);
    };
    s.rank = [this](std::string_view q, std::size_t limit) {
      calls.push_back("rank " + std::string(q) + " " + std::to_string(limit));
      return ranking;
    };
    s.search = [this](std::string_view q, std::size_t limit) {
      calls.push_back("search " + std::string(q) + " " + std::to_string(limit));
      return search_hits;
    };
    return s;
  }

  // When the outcome is the other alternative, this records a failure and returns an empty value,
  // so the test continues.
  AskReading reading(std::string_view question = "q") {
    AskOutcome out = desktop::ask_bridge(question, services());
    EXPECT_TRUE(std::holds_alternative<AskReading>(out)) << reply;
    return std::holds_alternative<AskReading>(out) ? std::get<AskReading>(out) : AskReading{};
  }
  AskResults results(std::string_view question = "q") {
    AskOutcome out = desktop::ask_bridge(question, services());
    EXPECT_TRUE(std::holds_alternative<AskResults>(out)) << reply;
    return std::holds_alternative<AskResults>(out) ? std::get<AskResults>(out) : AskResults{};
  }
};

TEST(ReadInputText, ValuesBecomeFormTexts) {
  struct Case {
    const char* json;
    const char* value;
    const char* unit;
  };
  // A string splits only when a signed decimal with at least one digit, and an optional exponent
  // with digits, is followed by blanks and a unit; otherwise the whole trimmed text is the value.
  // Booleans and numbers keep their JSON text, null is empty, flat arrays join scalars with ", ",
  // and nested arrays or objects stay compact JSON.
  const Case cases[] = {
      {R"("3 kg")", "3", "kg"},
      {R"(" 37.5  °C ")", "37.5", "°C"},
      {R"("5e3 Pa")", "5e3", "Pa"},
      {R"("-2.5E-3 mol/L")", "-2.5E-3", "mol/L"},
      {R"("+4 m/s")", "+4", "m/s"},
      {R"("5e Pa")", "5e Pa", ""},  // no digit after the e: the number is 5, then "e"
      {R"("1e-2")", "1e-2", ""},
      {R"("3kg")", "3kg", ""},
      {R"("- 3 kg")", "- 3 kg", ""},  // the number part has no digit
      {R"(". kg")", ". kg", ""},
      {R"("male")", "male", ""},
      {"\"\\u00a080\\u00a0mL\\u3000\"", "80", "mL"},  // Unicode blanks around and inside
      {R"("")", "", ""},
      {"true", "true", ""},
      {"false", "false", ""},
      {"null", "", ""},
      {"0.21", "0.21", ""},
      {"1.50e2", "1.50e2", ""},  // the number's own text
      {R"([1,"a",null])", "1, a, null", ""},
      {R"([true,2.5,"3 kg"])", "true, 2.5, 3 kg", ""},
      {R"([])", "", ""},
      {R"([[1,2],[3,4]])", "[[1,2],[3,4]]", ""},
      {R"([1,{"a":2}])", "[1,{\"a\":2}]", ""},
      {R"({"re":1,"im":2})", "{\"re\":1,\"im\":2}", ""},
  };
  for (const Case& c : cases) {
    const ReadInput in = desktop::read_input("x", json(c.json));
    EXPECT_EQ(in.name, "x");
    EXPECT_EQ(in.value, c.value) << c.json;
    EXPECT_EQ(in.unit, c.unit) << c.json;
  }
}

TEST(AskBridge, AQuestionOfWhiteSpaceOnlyAsksForOneWithoutReading) {
  // Each is empty or made of blanks only, some of them UTF-8 encoded Unicode blanks.
  for (const char* blank : {"", "   ", "\t\n ", "\xC2\xA0", "\xE3\x80\x80", "\xC2\xA0\xE3\x80\x80\xE2\x80\xA8"}) {
    Fake fake;
    const AskResults r = fake.results(blank);
    EXPECT_EQ(r.message, "Type a question, e.g. one of the worked examples.");
    EXPECT_TRUE(r.hits.empty());
    // A blank question reaches neither the reader nor the ranking.
    EXPECT_TRUE(fake.calls.empty()) << blank;
  }
}

TEST(AskBridge, AReadingTakesTheRequestsInputsAndTarget) {
  Fake fake;
  fake.reply = R"({"capability":"hp_aa_gradient","name":"Reader name","outcome":"SOLVED","message":"m",
    "needs":["PaO2",3,"RQ"],"answer":{"value":1},"target":"FiO2",
    "inputs":{"FiO2":"0.5"},
    "request":{"key":"hp_aa_gradient","inputs":{"PaCO2":"40 mmHg","FiO2":0.21,"flags":[1,"a",null]},"target":"PaO2"}})";
  fake.ranking = R"([{"key":"hp_bmi","score":9},{"key":"hp_aa_gradient","score":4.125},{"key":"hp_aa_gradient","score":1}])";
  const AskReading r = fake.reading("\xE3\x80\x80  What is the gradient?  ");
  // The question is trimmed of Unicode blanks before both calls, and the ranking is asked for 20
  // entries.
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"read What is the gradient?", "rank What is the gradient? 20"}));
  EXPECT_EQ(r.hit.key, "hp_aa_gradient");
  EXPECT_EQ(r.hit.title, "Alveolar-arterial oxygen gradient, a/A ratio and P/F ratio");  // catalog, not reader
  EXPECT_EQ(r.hit.topic, "Respiratory");
  EXPECT_EQ(r.hit.model_id, hp::kModelId);
  EXPECT_EQ(r.hit.score, 4.125f);  // the first ranking item with the key
  // Inputs come from the request, in its order, each split by read_input; the reply's own inputs
  // are ignored.
  EXPECT_EQ(r.inputs, (std::vector<ReadInput>{{"PaCO2", "40", "mmHg"}, {"FiO2", "0.21", ""}, {"flags", "1, a, null", ""}}));
  EXPECT_EQ(r.target, "PaO2");  // the request's, not the reply's own
  EXPECT_EQ(r.outcome, "SOLVED");
  EXPECT_EQ(r.message, "m");
  // Only string entries of needs are kept, so the 3 is dropped.
  EXPECT_EQ(r.needs, (std::vector<std::string>{"PaO2", "RQ"}));
  // Answered, because an answer is present and the outcome is not AMBIGUOUS.
  EXPECT_TRUE(r.answered);
  EXPECT_TRUE(r.alternatives.empty());
}

TEST(AskBridge, AReadingWithoutRequestUsesTheRepliesOwnInputs) {
  Fake fake;
  // A null request.inputs falls back to the reply's inputs; a target that is not a string gives
  // none, and the reply's own target is not used.
  fake.reply = R"({"capability":"hp_bmi","inputs":{"weight":"70 kg"},"request":{"inputs":null,"target":5},"target":"BMI"})";
  const AskReading r = fake.reading();
  EXPECT_EQ(r.inputs, (std::vector<ReadInput>{{"weight", "70", "kg"}}));
  EXPECT_FALSE(r.target.has_value());
  // Missing or mistyped entries: empty texts and lists, no answer.
  EXPECT_EQ(r.outcome, "");
  EXPECT_EQ(r.message, "");
  EXPECT_TRUE(r.needs.empty());
  EXPECT_FALSE(r.answered);
}

TEST(AskBridge, ReadingScoreIsZeroWhenTheRankingDoesNotHoldTheCapability) {
  // None of these gives a numeric score for the key: another key only, text that is not JSON, an
  // object instead of an array, a score that is a string, no score.
  for (const char* ranking : {R"([{"key":"hp_bmi","score":9}])", "not json", R"({"key":"hp_aa_gradient"})",
                              R"([{"key":"hp_aa_gradient","score":"4"}])", R"([{"key":"hp_aa_gradient"}])"}) {
    Fake fake;
    fake.reply = R"({"capability":"hp_aa_gradient"})";
    fake.ranking = ranking;
    EXPECT_EQ(fake.reading().hit.score, 0.0f) << ranking;
  }
}

TEST(AskBridge, AnsweredNeedsAnAnswerAndAnOutcomeOtherThanAmbiguous) {
  struct Case {
    const char* reply;
    bool answered;
  };
  // Answered needs a non-null answer and an outcome other than AMBIGUOUS; a missing outcome
  // passes, and an answer of 0 counts as present.
  const Case cases[] = {
      {R"({"capability":"hp_bmi","outcome":"SOLVED","answer":{"value":22.9}})", true},
      {R"({"capability":"hp_bmi","outcome":"AMBIGUOUS","answer":{"value":22.9}})", false},
      {R"({"capability":"hp_bmi","outcome":"SOLVED","answer":null})", false},
      {R"({"capability":"hp_bmi","outcome":"SOLVED"})", false},
      {R"({"capability":"hp_bmi","answer":0})", true},
  };
  for (const Case& c : cases) {
    Fake fake;
    fake.reply = c.reply;
    EXPECT_EQ(fake.reading().answered, c.answered) << c.reply;
  }
}

TEST(AskBridge, AlternativesDropTheReadingAndRepeatsAndStopAtSix) {
  Fake fake;
  // The reading's own key, entries without a string key and repeated keys are dropped, then the
  // first six remain; scores stay 0 even when the ranking lists the key, and a title comes from
  // the catalog, else the reader's name, else the key.
  fake.reply = R"({"capability":"hp_bmi","alternatives":[
    {"capability":"hp_bmi","name":"itself"},
    {"capability":"hp_aa_gradient","name":"x"},
    {"capability":null,"name":"no key"},
    {"capability":"hp_aa_gradient","name":"again"},
    {"capability":"hp_unlisted","name":"Reader title"},
    {"capability":"hp_c3"},{"capability":"hp_c4"},{"capability":"hp_c5"},{"capability":"hp_c6"},{"capability":"hp_c7"}]})";
  fake.ranking = R"([{"key":"hp_aa_gradient","score":3}])";
  const AskReading r = fake.reading();
  EXPECT_EQ(keys_of(r.alternatives),
            (std::vector<std::string>{"hp_aa_gradient", "hp_unlisted", "hp_c3", "hp_c4", "hp_c5", "hp_c6"}));
  for (const SearchHit& h : r.alternatives) EXPECT_EQ(h.score, 0.0f);
  EXPECT_EQ(r.alternatives[0].title, "Alveolar-arterial oxygen gradient, a/A ratio and P/F ratio");
  EXPECT_EQ(r.alternatives[1].title, "Reader title");
  EXPECT_EQ(r.alternatives[2].title, "hp_c3");
}

TEST(AskBridge, UnreadQuestionMessages) {
  const std::string fallback =
      "No model reads this question. Try other words, use a worked example's wording, or search on the left.";
  struct Case {
    const char* reply;
    std::string message;
  };
  // Only an AMBIGUOUS reply with a non-empty message passes that message on; every other case,
  // including a capability that is not a string or a reply that is not an object, gets the
  // fallback.
  const Case cases[] = {
      {R"({"outcome":"AMBIGUOUS","capability":null,"message":"Which one?","alternatives":[{"capability":"hp_bmi"}]})",
       "Which one?"},
      {R"({"outcome":"AMBIGUOUS","capability":null,"message":"","alternatives":[{"capability":"hp_bmi"}]})", fallback},
      {R"({"outcome":"OUT_OF_SCOPE","capability":null,"message":"Not here.","alternatives":[{"capability":"hp_bmi"}]})",
       fallback},
      {R"({"outcome":"UNRECOGNIZED_FORMAT","capability":null,"message":"No capability matches."})", fallback},
      {R"({"outcome":"INVALID_INPUT","capability":7,"message":"Too long."})", fallback},
      {R"([1,2])", fallback},
  };
  for (const Case& c : cases) {
    Fake fake;
    fake.reply = c.reply;
    EXPECT_EQ(fake.results().message, c.message) << c.reply;
  }
}

TEST(AskBridge, UnreadQuestionOffersTheRepliesAlternativesWithRepeats) {
  Fake fake;
  fake.reply = R"({"outcome":"OUT_OF_SCOPE","capability":null,"alternatives":[
    {"capability":"hp_bmi","name":"B"},{"capability":"hp_aa_gradient"},{"capability":"hp_bmi"},{"name":"no key"},
    {"capability":"hp_c4"},{"capability":"hp_c5"},{"capability":"hp_c6"},{"capability":"hp_c7"}]})";
  const AskResults r = fake.results(" far away ");
  // The reply's alternatives keep their repeats, lose the one without a key, and stop at six.
  EXPECT_EQ(keys_of(r.hits), (std::vector<std::string>{"hp_bmi", "hp_aa_gradient", "hp_bmi", "hp_c4", "hp_c5", "hp_c6"}));
  EXPECT_EQ(r.hits[0].title, "Body mass index");
  EXPECT_EQ(fake.calls, std::vector<std::string>{"read far away"});  // no search needed
}

TEST(AskBridge, UnreadQuestionWithoutAlternativesOffersTheSearch) {
  Fake fake;
  fake.reply = R"({"outcome":"UNRECOGNIZED_FORMAT","capability":null,"alternatives":[{"capability":null}]})";
  // The fake search returns seven hits; the bridge asks for six and keeps six.
  for (const char* key : {"a", "b", "c", "d", "e", "f", "g"})
    fake.search_hits.push_back(desktop::search_records(hp::kModelId, key, "", 1.0f, ""));
  const AskResults r = fake.results("\xC2\xA0 heart \xC2\xA0");
  // The only alternative has a null capability, which does not count, so the search is used.
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"read heart", "search heart 6"}));
  EXPECT_EQ(keys_of(r.hits), (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
}

// ---- With the model's own reader ----------------------------------------------------------

TEST(AskBridgeModel, WorkedQuestionsReadAsTheirCapabilities) {
  // For each capability with a worked question, the bridge is compared with the reader called
  // directly on the trimmed question.
  const desktop::ModelDocument& doc = desktop::model_document(0);
  std::size_t worked = 0, own = 0, answered = 0;
  for (const auto& [key, cap] : doc.caps) {
    if (cap.question.empty()) continue;
    ++worked;
    const AskOutcome out = desktop::ask_bridge(cap.question);
    const qo::Json reply = qo::read_question(hp::MODELS[0].get_pack(), qo::trim_unicode_white_space(cap.question));
    const qo::Json* read_key = reply.get("capability");
    // The bridge follows the reader: a named capability gives a reading of it.
    ASSERT_EQ(std::holds_alternative<AskReading>(out), read_key != nullptr && read_key->is_string()) << key;
    if (!std::holds_alternative<AskReading>(out)) continue;
    const AskReading& r = std::get<AskReading>(out);
    EXPECT_EQ(r.hit.key, read_key->as_string());
    EXPECT_FALSE(r.hit.title.empty());
    EXPECT_FALSE(r.hit.topic.empty()) << r.hit.key;
    const qo::Json* inputs = reply.get("request")->get("inputs");
    ASSERT_EQ(r.inputs.size(), inputs->members().size()) << key;
    // The reading's inputs follow the request's member order, name by name.
    for (std::size_t i = 0; i < r.inputs.size(); ++i) EXPECT_EQ(r.inputs[i].name, inputs->members()[i].first);
    if (r.hit.key == key) ++own;
    if (r.hit.key == key && r.answered) ++answered;
  }
  // More than 50 worked questions, so the ratios below rest on a real sample.
  ASSERT_GT(worked, 50u);
  // The worked questions are the reader's own examples: nearly all read back.
  EXPECT_GE(own * 10, worked * 9) << own << " of " << worked;
  // At least 80 percent also read as their own key and are answered.
  EXPECT_GE(answered * 10, worked * 8) << answered << " of " << worked;
}

TEST(AskBridgeModel, QuestionsInOwnWords) {
  const AskOutcome out =
      desktop::ask_bridge("  What is the cardiac output at a heart rate of 72 per minute and a stroke volume of 80 mL? ");
  ASSERT_TRUE(std::holds_alternative<AskReading>(out));
  const AskReading& r = std::get<AskReading>(out);
  EXPECT_EQ(r.hit.key, "hp_cardiac_output");
  EXPECT_EQ(r.hit.title, "Cardiac output from heart rate and stroke volume");
  EXPECT_EQ(r.hit.topic, "Cardiovascular");
  EXPECT_GT(r.hit.score, 0.0f);
  // Inputs are expected as read from the question: HR with no unit and SV split into 80 and mL.
  EXPECT_EQ(r.inputs, (std::vector<ReadInput>{{"HR", "72", ""}, {"SV", "80", "mL"}}));
  // Alternatives never repeat the reading's key, each has a title, and there are at most six.
  for (const SearchHit& alt : r.alternatives) {
    EXPECT_NE(alt.key, r.hit.key);
    EXPECT_FALSE(alt.title.empty());
  }
  EXPECT_LE(r.alternatives.size(), 6u);
}

TEST(AskBridgeModel, AQuestionThatReadsAsNothingOffersTheClosestCapabilities) {
  const std::string question = "What is the capital of France?";
  const AskOutcome out = desktop::ask_bridge(question);
  ASSERT_TRUE(std::holds_alternative<AskResults>(out));
  const AskResults& r = std::get<AskResults>(out);
  EXPECT_EQ(r.message,
            "No model reads this question. Try other words, use a worked example's wording, or search on the left.");
  EXPECT_LE(r.hits.size(), 6u);
  // The hits must equal the capability search for the same question with a limit of six, in the
  // same order.
  EXPECT_EQ(keys_of(r.hits), keys_of(desktop::search_capabilities(question, 6)));
}

}  // namespace
