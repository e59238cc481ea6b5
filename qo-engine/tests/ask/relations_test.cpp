/*
 * Checks how read_question and place_values read questions against relations, formulas whose
 * symbols carry kinds, roles and defaults. The pack also carries labels for asked quantities, and
 * wording terms that set context tags, imply values, flag signs or tag stated kinds. Complete
 * readings are solved, incomplete ones report doubts or needs, and some questions reach only
 * relation-specific exits. Wording leaves notes on a placement, and documented formula questions
 * are read by their forms. All tests share one pack parsed from kRelationPack on first use.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qo/ask/ask.h"
#include "qo/ask/examples.h"
#include "qo/ask/index.h"
#include "qo/ask/relations.h"
#include "ask_fixture.h"

namespace qo::ask {
namespace {

// A pack in the embedded format that carries relations, labels and terms:
// a gas law, a falling body and an inclined plane.
const char* const kRelationPack = R"PACK({
  "model": "relations", "version": "relations-test-1",
  "kinds": {
    "pressure": {"dim": ["1", "-1", "-2", "0", "0", "0", "0", "0"], "unit": "Pa"},
    "volume": {"dim": ["0", "3", "0", "0", "0", "0", "0", "0"], "unit": "m^3"},
    "amount": {"dim": ["0", "0", "0", "0", "0", "1", "0", "0"], "unit": "mol"},
    "temperature": {"dim": ["0", "0", "0", "0", "1", "0", "0", "0"], "unit": "K"},
    "speed": {"dim": ["0", "1", "-1", "0", "0", "0", "0", "0"], "unit": "m/s"},
    "acceleration": {"dim": ["0", "1", "-2", "0", "0", "0", "0", "0"], "unit": "m/s^2"},
    "time": {"dim": ["0", "0", "1", "0", "0", "0", "0", "0"], "unit": "s"},
    "angle": {"dim": ["0", "0", "0", "0", "0", "0", "0", "1"], "unit": "rad"},
    "force": {"dim": ["1", "1", "-2", "0", "0", "0", "0", "0"], "unit": "N"}
  },
  "relations": [
    {"key": "gas_law", "name": "Ideal gas law", "equation": "P V = n R T", "family": "gas_laws",
     "examples": ["pressure of a gas from its amount, temperature and volume"],
     "order": ["P", "V", "n", "T"],
     "symbols": {"P": {"kind": "pressure", "desc": "gas pressure"},
                 "V": {"kind": "volume", "desc": "gas volume"},
                 "n": {"kind": "amount", "desc": "amount of gas"},
                 "T": {"kind": "temperature", "desc": "gas temperature"}},
     "forms": {"P": [{"form": {"*": [{"n": 8.314462618}, {"s": "n"}, {"s": "T"}, {"^": [{"s": "V"}, {"n": -1}]}]},
                      "terms": [], "bounded_terms": []}]},
     "residual_terms": [{"*": [{"s": "P"}, {"s": "V"}]}, {"*": [{"n": -8.314462618}, {"s": "n"}, {"s": "T"}]}],
     "residual_bounded": [], "dimensions_consistent": true},
    {"key": "free_fall", "name": "Falling body speed", "equation": "v = v0 + g t", "family": "kinematics",
     "excludes": ["inclined"],
     "order": ["v", "v0", "g", "t"],
     "symbols": {"v": {"kind": "speed", "role": "final", "desc": "final speed"},
                 "v0": {"kind": "speed", "role": "initial", "desc": "initial speed"},
                 "g": {"kind": "acceleration", "role": "gravity", "desc": "gravity",
                       "default": {"value": 9.80665, "unit": "m/s^2", "unless": ["non_earth"]}},
                 "t": {"kind": "time", "desc": "elapsed time"}},
     "forms": {"v": [{"form": {"+": [{"s": "v0"}, {"*": [{"s": "g"}, {"s": "t"}]}]}, "terms": [], "bounded_terms": []}]},
     "residual_terms": [{"s": "v"}, {"*": [{"n": -1}, {"s": "v0"}]}, {"*": [{"n": -1}, {"s": "g"}, {"s": "t"}]}],
     "residual_bounded": [], "dimensions_consistent": true},
    {"key": "incline_accel", "name": "Acceleration down an incline", "equation": "a = g sin(theta)",
     "family": "kinematics", "requires": ["inclined"],
     "order": ["a", "g", "theta"],
     "symbols": {"a": {"kind": "acceleration", "desc": "acceleration along the incline"},
                 "g": {"kind": "acceleration", "role": "gravity", "desc": "gravity",
                       "default": {"value": 9.80665, "unit": "m/s^2"}},
                 "theta": {"kind": "angle", "desc": "incline angle"}},
     "forms": {"a": [{"form": {"*": [{"s": "g"}, {"f": "sin", "a": [{"s": "theta"}]}]}, "terms": [], "bounded_terms": []}]},
     "residual_terms": [{"s": "a"}, {"*": [{"n": -1}, {"s": "g"}, {"f": "sin", "a": [{"s": "theta"}]}]}],
     "residual_bounded": [], "dimensions_consistent": true}
  ],
  "procedures": [
    {"key": "hp_gas_demo", "name": "Gas pressure demo", "method": "P = n", "primary": "P", "native": false,
     "topic": "gas laws",
     "inputs": [{"symbol": "n", "kind": "number", "meaning": "amount of gas", "type": "number"}],
     "outputs": [{"symbol": "P", "kind": "number", "meaning": "gas pressure", "expr": {"s": "n"}}]}
  ],
  "labels": {"final speed": ["speed", "final"], "final velocity": ["speed", "final"], "speed": ["speed", "plain"],
             "pressure": ["pressure", "plain"], "volume": ["volume", "plain"],
             "acceleration": ["acceleration", "plain"], "applied force": ["force", "applied"],
             "angle turned": ["angle", "angular_displacement"]},
  "terms": {
    "context": [{"phrase": "incline", "tag": "inclined"}, {"phrase": "ramp", "tag": "inclined"},
                {"phrase": "accelerates", "tag": "accelerated"}, {"phrase": "on the moon", "tag": "non_earth"}],
    "implied": [{"phrase": "from rest", "kind": "speed", "role": "initial", "unit": "m/s", "value": 0},
                {"phrase": "dropped", "kind": "speed", "role": "initial", "unit": "m/s", "value": 0},
                {"phrase": "dropped", "kind": "acceleration", "role": "gravity", "unit": "m/s^2", "value": 9.80665}],
    "sign": ["decelerat", "slows down by"], "refine": [], "unsupported": [],
    "kind_tags": {"force": "force_stated", "amount": "counted", "angle": "turning"},
    "role_default_tags": ["force_stated", "force_stated"]
  },
  "forms": [
    {"q": "gas law: n = 2 mol, T = 300 K, V = 0.05 m^3", "outcome": "SOLVED", "key": "gas_law", "target": "P",
     "inputs": {"n": {"si": 2}, "T": {"si": 300}, "V": {"si": 0.05}},
     "checks": [{"q": "gas law: n = 3 mol, T = 300 K, V = 0.05 m^3", "inputs": {"n": {"si": 3}, "T": {"si": 300}, "V": {"si": 0.05}}},
                {"q": "gas law: n = 2 mol, T = 310 K, V = 0.05 m^3", "inputs": {"n": {"si": 2}, "T": {"si": 310}, "V": {"si": 0.05}}},
                {"q": "gas law: n = 2 mol, T = 300 K, V = 0.06 m^3", "inputs": {"n": {"si": 2}, "T": {"si": 300}, "V": {"si": 0.06}}}]},
    {"q": "fall: v0 = -2 m/s, t = 3 s", "outcome": "SOLVED", "key": "free_fall", "target": "v",
     "inputs": {"v0": {"si": 2}, "t": {"si": 3}},
     "checks": [{"q": "fall: v0 = -4 m/s, t = 3 s", "inputs": {"v0": {"si": 4}, "t": {"si": 3}}},
                {"q": "fall: v0 = -2 m/s, t = 5 s", "inputs": {"v0": {"si": 2}, "t": {"si": 5}}}]}
  ]
})PACK";

// Parsed on first use; every call returns the same object.
const Pack& relation_pack() {
  static const Pack p = fixture::load_or_fail(kRelationPack);
  return p;
}

// Reads a question against the relation pack and returns the whole reply.
Json ask(std::string_view q) { return read_question(relation_pack(), q); }

// A missing field prints as 'absent', so a failed expectation shows readable text instead of
// dereferencing null.
std::string text(const Json* j) { return j ? to_json_text(*j) : "absent"; }

// Each row must be solved by a relation, echo its placed inputs as the stated texts, and send its
// target. Implied terms supply values: 'dropped' gives v0 = 0 m/s and g = 9.80665 m/s^2, while
// 'from rest' gives only v0 and leaves g to its default, which free_fall withholds only under
// non_earth. 'ramp' sets the inclined tag that incline_accel requires.
TEST(AskRelations, CompleteReadingsAreComputed) {
  struct Case {
    const char* question;
    const char* capability;
    const char* inputs;
    const char* target;
  } cases[] = {
      {"What is the pressure of 2 mol of gas at 300 K in a volume of 0.05 m^3?", "gas_law",
       R"({"V":"0.05 m^3","n":"2 mol","T":"300 K"})", "P"},
      {"What is the final speed of a ball dropped for 3 s?", "free_fall",
       R"({"v0":"0.0 m/s","g":"9.80665 m/s^2","t":"3 s"})", "v"},
      {"What is the final speed after 3 s from rest?", "free_fall", R"({"v0":"0.0 m/s","t":"3 s"})", "v"},
      {"What is the acceleration on a ramp at 30 deg?", "incline_accel", R"({"theta":"30 deg"})", "a"},
  };
  for (const Case& c : cases) {
    const Json r = ask(c.question);
    EXPECT_EQ(text(r.get("outcome")), R"("SOLVED")") << c.question << "\n" << to_json_text(r);
    EXPECT_EQ(text(r.get("capability")), std::string("\"") + c.capability + "\"") << c.question;
    EXPECT_EQ(text(r.get("inputs")), c.inputs) << c.question;
    EXPECT_EQ(text(r.get("kind")), R"("formula")");
    EXPECT_EQ(text(r.get("request")->get("target")), std::string("\"") + c.target + "\"") << "a formula reading sends its target";
    EXPECT_EQ(r.get("alternatives"), nullptr) << "the procedure reading gives way to the relation's";
  }
  // v = v0 + g t with v0 = 0, g = 9.80665 and t = 3 gives 29.41995.
  const Json fall = ask("What is the final speed of a ball dropped for 3 s?");
  EXPECT_EQ(text(fall.get("answer")->get("value")), "29.41995");
}

// Each row reads as its relation but is not solved, and its message carries the fragment. 'at 30
// deg' alone lacks the inclined tag. 'velocity' from the second label is not part of 'final
// speed'. 'decelerates' contains the sign term 'decelerat'. 'on the moon' sets non_earth, so g's
// default is not used and g is needed. Without 'from rest' or 'dropped', nothing supplies v0.
TEST(AskRelations, DoubtsAndNeeds) {
  struct Case {
    const char* question;
    const char* capability;
    const char* fragment;  // of the message
  } cases[] = {
      {"What is the acceleration at 30 deg?", "incline_accel", "the situation 'inclined' is not stated"},
      {"What is the final speed final velocity after 3 s from rest?", "free_fall",
       "the asked 'velocity' is not part of final speed"},
      {"What is the final speed of a ball that decelerates for 3 s from rest?", "free_fall",
       "the wording 'decelerat' is not read by this reader"},
      {"What is the final speed after 3 s from rest on the moon?", "free_fall", "it needs: g"},
      {"What is the final speed after 3 s?", "free_fall", "it needs: v0"},
  };
  for (const Case& c : cases) {
    const Json r = ask(c.question);
    EXPECT_EQ(text(r.get("capability")), std::string("\"") + c.capability + "\"") << c.question << "\n" << to_json_text(r);
    EXPECT_NE(r.get("message")->as_string().find(c.fragment), std::string::npos) << c.question << "\n" << to_json_text(r);
    EXPECT_NE(r.get("outcome")->as_string(), "SOLVED");
  }
}

TEST(AskRelations, ExitsOnlyRelationsReach) {
  // No label names the asked quantity: the relations give nothing, and the
  // procedure reading carries the wording notes.
  const Json unnamed = ask("Tell me about gas with 2 mol");
  EXPECT_EQ(text(unnamed.get("capability")), R"("hp_gas_demo")") << to_json_text(unnamed);
  // The falling body excludes an incline; the incline has no speed: nothing reads it.
  const Json none = ask("What is the final speed of a ball dropped on a ramp for 3 s?");
  EXPECT_EQ(text(none.get("outcome")), R"("OUT_OF_SCOPE")") << to_json_text(none);
  EXPECT_NE(none.get("message")->as_string().find("No capability of this model reads this question"), std::string::npos);
  // Two labels of the same length disagree: no asked label.
  const auto index = question_index(relation_pack());
  const auto place = [&index](const char* q) {
    const Tokens t = tokenize_question(q);
    return place_values(*index, relation_pack(), t, rank_capabilities(*index, {{WordVariant{"gas", 1.0f}}}));
  };
  // 'angle turned' and 'applied force' are both two words long, so neither wins as the asked label
  // and no candidate follows.
  const Placement clash = place("What is the angle turned applied force of 3 kg?");
  EXPECT_TRUE(clash.candidates.empty());
  EXPECT_EQ(clash.notes, std::vector<std::string>{"the asked quantity is not named"});
}

TEST(AskRelations, NotesOfTheWording) {
  const auto index = question_index(relation_pack());
  const auto place = [&index](const char* q) {
    const Tokens t = tokenize_question(q);
    return place_values(*index, relation_pack(), t, rank_capabilities(*index, {{WordVariant{"gas", 1.0f}}}));
  };
  // Neither list is placed, and each yields the doubt 'a list of values'. All non-asked symbols of
  // the gas law therefore stay needed, in the relation's order with the asked P left out.
  const Placement lists = place("What is the pressure for [1, 2] and [3, 4]?");
  ASSERT_EQ(lists.candidates.size(), 1u);
  EXPECT_EQ(lists.candidates[0].key, "gas_law");
  EXPECT_EQ(lists.candidates[0].needs, (std::vector<std::string>{"V", "n", "T"}));
  EXPECT_EQ(lists.candidates[0].doubt, (std::vector<std::string>{"a list of values", "a list of values"}));
  // A force sets "force_stated", listed twice among the role tags; an amount
  // sets "counted"; the exponent 3 of m^3 is no quantity.
  const Placement force = place("What is the pressure with 5 N at 2 mol in 2 m^3?");
  EXPECT_EQ(force.notes, (std::vector<std::string>{"the wording sets which state a stated quantity belongs to",
                                                  "the wording sets which state a stated quantity belongs to"}));
  EXPECT_TRUE(force.candidates.empty()) << "5 N fits no symbol of the gas law";
  // 'slows down by' is a sign term; without 'by' the phrase does not match, so the next question
  // leaves no note.
  const Placement slows = place("What is the pressure when it slows down by 2 mol?");
  EXPECT_EQ(slows.notes, std::vector<std::string>{"the wording 'slows down by' is not read by this reader"});
  EXPECT_TRUE(place("What is the pressure when it slows down 2 mol?").notes.empty());
}

TEST(AskRelations, DocumentedFormulaQuestion) {
  const auto index = question_index(relation_pack());
  // Both documented forms, the gas law and the fall, are indexed as examples, and the first
  // capability is listed as a formula.
  ASSERT_EQ(index->examples.size(), 2u);
  EXPECT_EQ(index->capabilities[0].kind, "formula");
  EXPECT_EQ(index->capabilities[0].topic, "gas laws");
  // n = 4 mol differs from every documented value, yet the documented form still reads all three
  // values and sends the formula target P.
  const Json r = ask("gas law: n = 4 mol, T = 300 K, V = 0.05 m^3");
  EXPECT_EQ(text(r.get("outcome")), R"("SOLVED")") << to_json_text(r);
  EXPECT_EQ(text(r.get("inputs")), R"({"n":"4 mol","T":"300 K","V":"0.05 m^3"})");
  EXPECT_EQ(text(r.get("request")->get("target")), R"("P")");
  EXPECT_EQ(text(r.get("reading")), R"("form")");
  // A value stated with the opposite sign of its documented SI value reads negated.
  const Json fall = ask("fall: v0 = -5 m/s, t = 2 s");
  EXPECT_EQ(text(fall.get("inputs")), R"({"v0":"5 m/s","t":"2 s"})") << to_json_text(fall);
  EXPECT_EQ(text(fall.get("answer")->get("value")), "24.6133");
}

}  // namespace
}  // namespace qo::ask
