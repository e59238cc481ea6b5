// The compute bridge's request and answer texts.
#include <cmath>
#include <limits>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "desktop/compute.h"
#include "hp/lib.h"

namespace {

using desktop::ComputeRequest;

// Unwraps a read result; an error string becomes a test failure with its text, and a default
// request is returned so the later checks fail on content.
ComputeRequest readable(std::variant<ComputeRequest, std::string> r) {
  if (const auto* e = std::get_if<std::string>(&r)) ADD_FAILURE() << "unreadable: " << *e;
  auto* ok = std::get_if<ComputeRequest>(&r);
  return ok != nullptr ? std::move(*ok) : ComputeRequest{};
}

// Tags each input with its kind. Floats print only "float", so the expectations do not depend on
// how a double is formatted.
std::string input_text(const qo::InputValue& v) {
  switch (v.kind()) {
    case qo::InputValue::Kind::Text: return "text:" + *v.as_text();
    case qo::InputValue::Kind::Integer: return "int:" + std::to_string(*v.as_integer());
    case qo::InputValue::Kind::Float: return "float";
    case qo::InputValue::Kind::Json: return "json:" + qo::to_json_text(*v.as_json());
  }
  return "?";
}

std::string inputs_text(const ComputeRequest& r) {
  std::string out;
  // Writes the inputs in the request's own order, so the test checks both order and kinds.
  for (const auto& [name, value] : r.inputs) out += name + "=" + input_text(value) + ";";
  return out;
}

// ---- Request text ------------------------------------------------------------------------

TEST(RequestText, CompactWithInputsInOrder) {
  EXPECT_EQ(desktop::request_text("hp_bmi", {{"weight", "70 kg"}, {"height", "1.75 m"}}, std::nullopt),
            R"({"key":"hp_bmi","inputs":{"weight":"70 kg","height":"1.75 m"},"target":null})");
  EXPECT_EQ(desktop::request_text("k", {{"a", "1"}, {"b", "2"}, {"a", "3"}}, std::string("b")),
            R"({"key":"k","inputs":{"a":"3","b":"2"},"target":"b"})");
  EXPECT_EQ(desktop::request_text("k\"", {{"x\n", "\x01"}}, std::nullopt),
            "{\"key\":\"k\\\"\",\"inputs\":{\"x\\n\":\"\\u0001\"},\"target\":null}");
}

TEST(RequestText, ReadsBackWhatItWrites) {
  const std::string text = desktop::request_text("hp_bmi", {{"weight", "70 kg"}, {"n", "3"}}, std::string("height"));
  const ComputeRequest r = readable(desktop::read_request(text));
  EXPECT_EQ(r.key, "hp_bmi");
  // Inputs read back from the written text are text inputs, even number-like "3"; only JSON
  // numbers become int or float.
  EXPECT_EQ(inputs_text(r), "weight=text:70 kg;n=text:3;");
  EXPECT_EQ(r.target, "height");
}

TEST(RequestText, LooseShapesAreReadAsFarAsTheyGo) {
  struct Case {
    const char* text;
    const char* key;
    const char* inputs;
    bool target;
  };
  // In an inputs object, JSON numbers become int or float and null becomes a JSON input. Inputs
  // may also be an array of pairs. A pair whose name is not a string gets an empty name, a missing
  // or non-array value reads as null, and a bare string entry gives an empty name with null. A
  // key, inputs or target of the wrong type reads as empty or absent instead of being refused. A
  // top-level array gives an empty request, and surrounding whitespace is allowed.
  const Case cases[] = {
      {R"({"key":"k","inputs":{"a":5,"b":1.5,"c":null,"d":"x"}})", "k", "a=int:5;b=float;c=json:null;d=text:x;", false},
      {R"({"key":"k","inputs":[["a","1"],[2,"v"],["only"],"loose"]})", "k", "a=text:1;=text:v;only=json:null;=json:null;",
       false},
      {R"({"key":7,"inputs":"x","target":3})", "", "", false},
      {R"({"key":"k","target":"t"})", "k", "", true},
      {R"([1,2])", "", "", false},
      {" {\"key\":\"k\"}\n\t", "k", "", false},
  };
  for (const Case& c : cases) {
    const ComputeRequest r = readable(desktop::read_request(c.text));
    EXPECT_EQ(r.key, c.key) << c.text;
    EXPECT_EQ(inputs_text(r), c.inputs) << c.text;
    EXPECT_EQ(r.target.has_value(), c.target) << c.text;
  }
}

TEST(RequestText, UnreadableRequestIsAnsweredAsSuch) {
  // None of these texts is a single well-formed JSON value: empty text, a bare word, a cut-off
  // object, trailing text and single quotes.
  for (const char* text : {"", "nope", "{\"key\":", "{} x", "{'key':1}"}) {
    auto r = desktop::read_request(text);
    ASSERT_TRUE(std::holds_alternative<std::string>(r)) << text;
    const std::string answer = desktop::compute_request_text(hp::model_pack(), text);
    // The engine path answers an unreadable request with the same text that
    // unreadable_request_answer builds from the reader's own error.
    EXPECT_EQ(answer, desktop::unreadable_request_answer(std::get<std::string>(r)));
    EXPECT_TRUE(answer.starts_with(R"({"outcome":"UNRECOGNIZED_FORMAT","message":"not a JSON request: )")) << answer;
  }
}

// ---- Answer text -------------------------------------------------------------------------

TEST(AnswerText, MinimalAnswerHasTheFourFixedMembers) {
  qo::Answer a = qo::answer_from_message("INVALID_INPUT", "bad \"x\"\n");
  // A message-only answer has a null value and unit, and its message is escaped like any other
  // string.
  EXPECT_EQ(desktop::answer_text(a), R"({"outcome":"INVALID_INPUT","message":"bad \"x\"\n","value":null,"unit":null})");
}

TEST(AnswerText, EveryMemberInItsPlace) {
  qo::Answer a;
  a.outcome = "SOLVED";
  a.message = "";
  a.value = 5.0;
  a.unit = "mL";
  a.solved_for = "V";
  // In si, the infinite entry is written as null and 1e16 as 1e+16. Entries of values keep their
  // JSON number text, so "1e999" comes out verbatim.
  a.si = {{"x", 0.1}, {"y", std::numeric_limits<double>::infinity()}, {"z", 1e16}};
  a.values = {{"V", qo::Json::number("1e999"), "m^3"}, {"flag", qo::Json(true), ""}, {"s", qo::Json("t\x01"), "1"}};
  a.target = "V";
  a.phrase = "a volume";
  a.assumptions = {"one", "two"};
  a.name = "Volume";
  a.equation = "V = x y";
  a.given = {{"x", "", 0.1, ""}};  // never written
  EXPECT_EQ(desktop::answer_text(a),
            R"({"outcome":"SOLVED","message":"","value":5.0,"unit":"mL","solved_for":"V",)"
            R"("si":[["x",0.1],["y",null],["z",1e+16]],)"
            R"("values":[["V",1e999,"m^3"],["flag",true,""],["s","t\u0001","1"]],)"
            R"("target":"V","phrase":"a volume","assumptions":["one","two"],"name":"Volume","equation":"V = x y"})");
}

TEST(AnswerText, NonFiniteValueIsNull) {
  qo::Answer a = qo::answer_from_message("SOLVED", "");
  a.value = std::nan("");
  a.unit = "";
  // The NaN value becomes null, while an empty unit stays "", which is distinct from the null unit
  // of a minimal answer.
  EXPECT_EQ(desktop::answer_text(a), R"({"outcome":"SOLVED","message":"","value":null,"unit":""})");
}

// ---- Through the engine --------------------------------------------------------------------

TEST(ComputeRequestText, WorkedExampleOfTheAlveolarGasEquation) {
  // Pressures are given as bare numbers with no unit; the target is null, yet the engine reports
  // PAO2 as solved_for.
  const std::string answer = desktop::compute_request_text(
      hp::model_pack(),
      R"({"key":"hp_alveolar_gas_equation","inputs":{"FiO2":"0.21","Patm":"101325.01443540001","PH2O":"6266.152208505","PaCO2":"5332.8954966","RQ":"0.8"},"target":null})");
  EXPECT_TRUE(answer.starts_with(R"({"outcome":"SOLVED","message":"","value":99.73,"unit":"","solved_for":"PAO2",)"))
      << answer;
  // The values list holds three lines here, PAO2 among them with the same 99.73 as the top-level
  // value.
  EXPECT_NE(answer.find(R"("values":[["PiO2",149.73,""],["PAO2",99.73,""],["PAO2_full",101.83,""]])"),
            std::string::npos)
      << answer;
  EXPECT_TRUE(answer.ends_with(R"j("name":"Alveolar gas equation","equation":"PAO2 = PiO2 - PaCO2/R (+ PaCO2 FiO2 (1 - R)/R)"})j"))
      << answer;
}

TEST(ComputeRequestText, EngineOutcomesPassThrough) {
  // FiO2 of "0" is refused by the engine itself, and its outcome and message pass through
  // unchanged in the answer text.
  const std::string invalid = desktop::compute_request_text(
      hp::model_pack(),
      R"({"key":"hp_alveolar_gas_equation","inputs":{"FiO2":"0","Patm":"760 mmHg","PH2O":"47 mmHg","PaCO2":"40 mmHg","RQ":"0.8"},"target":null})");
  EXPECT_TRUE(invalid.starts_with(
      R"({"outcome":"INVALID_INPUT","message":"Alveolar gas equation: FiO2 must be a fraction between 0 and 1.",)"))
      << invalid;
  const std::string unknown = desktop::compute_request_text(hp::model_pack(), R"({"key":"zz","inputs":{},"target":null})");
  // An unknown capability key gives INVALID_INPUT naming the key, with only the four fixed
  // members.
  EXPECT_EQ(unknown, R"({"outcome":"INVALID_INPUT","message":"unknown capability 'zz'","value":null,"unit":null})");
}

}  // namespace
