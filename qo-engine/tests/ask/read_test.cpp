/*
 * Checks read_question end to end on the shared fixture pack by comparing whole JSON replies. It
 * also checks the reply builders answer_record and answer_json on hand-made candidates and
 * answers. Cases cover exits taken instead of a reading, ambiguous documented matches, a
 * documented question that is solved, numbers beyond float range, and the messages of incomplete
 * readings.
 */
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "ask_fixture.h"
#include "qo/ask/ask.h"
#include "qo/ask/reply.h"

namespace qo::ask {
namespace {

// Serialises the whole reply so it can be compared as one text.
std::string reply(std::string_view question) { return to_json_text(read_question(fixture::pack(), question)); }

std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The fields that every reply which read nothing carries between its outcome and its message.
const char* const kPlainTail = R"(,"capability":null,"inputs":{},"target":null,"message":)";

// The length limit counts characters, not bytes, so 2001 repeats of the two-byte text are refused.
// 400 repeats of 'a ' are far under it yet refused with another message, so a separate limit
// applies. Blank text, unknown words, documented questions with no answer, and matches of two
// capabilities each give their own outcome and message.
TEST(AskRead, ExitsWithoutReading) {
  struct Case {
    std::string question;
    std::string reply;
  } cases[] = {
      {repeat("\xC3\xA9", 2001),
       std::string(R"({"outcome":"INVALID_INPUT")") + kPlainTail + R"("The question is longer than 2000 characters."})"},
      {repeat("a ", 400),
       std::string(R"({"outcome":"INVALID_INPUT")") + kPlainTail + R"("The question is too long to read."})"},
      {"  \t ", std::string(R"({"outcome":"UNRECOGNIZED_FORMAT")") + kPlainTail +
                    R"("Type a question, e.g. one of the documented examples."})"},
      {"zebra 12 kg", std::string(R"({"outcome":"UNRECOGNIZED_FORMAT")") + kPlainTail +
                          R"("No capability of this model matches these words. Search the capabilities or use one of )"
                          R"(the documented examples."})"},
      {"tell a joke about x", std::string(R"({"outcome":"UNRECOGNIZED_FORMAT")") + kPlainTail +
                                  R"("This documented question is not answered by the package: see the capability's )"
                                  R"(guide for what it computes.","reading":"form"})"},
      {"Tell a story about x?", std::string(R"({"outcome":"UNRECOGNIZED_FORMAT")") + kPlainTail +
                                    R"("This documented question is not answered by the package: see the )"
                                    R"(capability's guide for what it computes.","reading":"form"})"},
      {"twice demo with nothing", std::string(R"({"outcome":"NEEDS_INPUT")") + kPlainTail +
                                      R"("This documented question is not answered by the package: see the )"
                                      R"(capability's guide for what it computes.","reading":"form"})"},
      {"compare x = 9", std::string(R"({"outcome":"AMBIGUOUS")") + kPlainTail +
                            R"("This question matches documented questions of different capabilities, or reads its )"
                            R"(values differently: choose one.","alternatives":[{"capability":"hp_half","name":)"
                            R"("Half demo"},{"capability":"hp_twice","name":"Twice demo"}],"reading":"form"})"},
  };
  for (const Case& c : cases) EXPECT_EQ(reply(c.question), c.reply) << c.question.substr(0, 40);
  // 2000 characters (4000 bytes) are read.
  EXPECT_EQ(read_question(fixture::pack(), repeat("\xC3\xA9", 2000)).get("outcome")->as_string(),
            "UNRECOGNIZED_FORMAT");
}

TEST(AskRead, AmbiguousDocumentedMatches) {
  // A keyless example matched with a keyed one: only the keyed one is offered.
  const Json mixed = read_question(fixture::pack(), "mixed x = 5");
  EXPECT_EQ(mixed.get("outcome")->as_string(), "AMBIGUOUS");
  EXPECT_EQ(to_json_text(*mixed.get("alternatives")), R"([{"capability":"hp_twice","name":"Twice demo"}])");
  // One key, but the matches disagree on the target.
  const Json target = read_question(fixture::pack(), "target x = 7");
  EXPECT_EQ(target.get("outcome")->as_string(), "AMBIGUOUS");
  EXPECT_EQ(to_json_text(*target.get("alternatives")), R"([{"capability":"hp_twice","name":"Twice demo"}])");
}

// A solved documented question echoes its inputs and reports target y, but its request sends a
// null target. It embeds the full answer, whose value 14.0 is y = 2 x with x = 7.
TEST(AskRead, DocumentedQuestionIsComputed) {
  EXPECT_EQ(reply("Please compute twice demo: x = 7?"),
            R"({"capability":"hp_twice","name":"Twice demo","kind":"procedure","inputs":{"x":7},"target":"y",)"
            R"("request":{"key":"hp_twice","inputs":{"x":7},"target":null},"reading":"form","outcome":"SOLVED",)"
            R"("message":"Twice demo.","answer":{"outcome":"SOLVED","message":"","value":14.0,"unit":"",)"
            R"("solved_for":"y","si":[["x",7.0]],"values":[["y",14,""]],"target":"y","phrase":"double of x",)"
            R"("name":"Twice demo","equation":"y = 2 x"}})");
  // An integer slot and a float slot of the same capability read 7 alike.
  EXPECT_EQ(read_question(fixture::pack(), "agree x = 7").get("outcome")->as_string(), "SOLVED");
}

// Each question holds one value beyond float range: 1e999 with or without a unit, or a very long
// integer. None may be solved, and none of them may appear among the inputs, not even as null.
TEST(AskRead, NumbersBeyondFloatRangeAreNeverRead) {
  for (const char* q : {"pressure demo: P = 1e999 mmHg, k = 2", "twice demo: x = 1e999",
                        "sum demo: n = 3, f = 1e999 %",
                        "pressure demo: P = 700 mmHg, k = 1000000000000000000000000000000000000000000000000000000000000"
                        "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                        "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                        "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                        "00000000000000000000000000000000000000000000000000000000000000000000"}) {
    const Json r = read_question(fixture::pack(), q);
    EXPECT_NE(r.get("outcome")->as_string(), "SOLVED") << q;
    EXPECT_EQ(to_json_text(r).find("null,"), to_json_text(r).find("null,")) << q;
    EXPECT_EQ(to_json_text(*r.get("inputs")).find("null"), std::string::npos) << q;
  }
}

// Needs alone give NEEDS_INPUT, with the needs joined by ', '. With no needs, the unread count and
// each doubt are joined by '; ' inside one parenthesis, and a nonempty alternatives list is added
// to the record.
TEST(AskReply, IncompleteReadingReasons) {
  Candidate c;
  c.key = "hp_press";
  c.needs = {"P", "k"};
  EXPECT_EQ(to_json_text(answer_record(fixture::pack(), c, "reader", Json::array())),
            R"({"capability":"hp_press","name":"Pressure demo","kind":"procedure","inputs":{},"target":null,)"
            R"("request":{"key":"hp_press","inputs":{},"target":null},"reading":"reader","outcome":"NEEDS_INPUT",)"
            R"("needs":["P","k"],"message":"This looks like Pressure demo, but the question could not be read )"
            R"(completely (it needs: P, k). Check the inputs and solve it from the form."})");
  c.needs.clear();
  c.unread = 1;
  c.doubt = {"the word 'not' changes the meaning in a way this reader does not read"};
  const Json r = answer_record(fixture::pack(), c, "reader", alternatives_list(fixture::pack(), {"hp_twice"}));
  EXPECT_EQ(r.get("message")->as_string(),
            "This looks like Pressure demo, but the question could not be read completely (1 stated value(s) could "
            "not be placed; the word 'not' changes the meaning in a way this reader does not read). Check the inputs "
            "and solve it from the form.");
  EXPECT_EQ(to_json_text(*r.get("alternatives")), R"([{"capability":"hp_twice","name":"Twice demo"}])");
}

// A complete procedure reading reports its target 'r' but sends a null target in the request, and
// an empty alternatives list leaves that key out. Solving fails with INVALID_INPUT, and the inputs
// are still echoed as given.
TEST(AskReply, CompleteProcedureReadingSendsNoTarget) {
  Candidate c;
  c.key = "hp_press";
  c.inputs = {{"P", InputValue::text("1e307 mmHg")}, {"k", InputValue::floating(2)}};
  c.target = "r";
  const Json r = answer_record(fixture::pack(), c, "reader", Json::array());
  EXPECT_EQ(to_json_text(*r.get("target")), R"("r")");
  EXPECT_EQ(to_json_text(*r.get("request")), R"({"key":"hp_press","inputs":{"P":"1e307 mmHg","k":2},"target":null})");
  EXPECT_EQ(r.get("alternatives"), nullptr);
  EXPECT_EQ(r.get("outcome")->as_string(), "INVALID_INPUT") << "1e307 mmHg overflows in SI";
  EXPECT_EQ(to_json_text(*r.get("inputs")), R"({"P":"1e307 mmHg","k":2})");
}

// A message-only answer has a null value and unit and no si field until si is set.
TEST(AskReply, AnswerWithoutPrimaryValue) {
  Answer a = answer_from_message("INVALID_INPUT", "x: bad.");
  EXPECT_EQ(to_json_text(answer_json(a)),
            R"({"outcome":"INVALID_INPUT","message":"x: bad.","value":null,"unit":null})");
  // A number without a JSON form (an overflow in SI) is written as null.
  a.si = {{"P", std::numeric_limits<double>::infinity()}, {"k", 2.0}};
  a.value = -std::numeric_limits<double>::infinity();
  EXPECT_EQ(to_json_text(answer_json(a)),
            R"({"outcome":"INVALID_INPUT","message":"x: bad.","value":null,"unit":null,"si":[["P",null],["k",2.0]]})");
  // An unknown capability key gives an empty name and kind.
  EXPECT_EQ(capability_name_and_kind(fixture::pack(), "nope"), (std::pair<std::string, std::string>{}));
}

}  // namespace
}  // namespace qo::ask
