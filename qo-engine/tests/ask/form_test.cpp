/*
 * Checks read_form, which reads a tokenized question against one procedure and returns a Candidate
 * with the values it placed into inputs, the required inputs still missing, a count of stated
 * values it could not place, doubts, an asked target and a bonus. The helpers share one pack
 * parsed from kFormPack and one question index, both built on first use and kept in function-local
 * statics. Each table row pairs a question with the expected flattened reading and, where given,
 * one doubt text. The last test uses the shared fixture pack instead, to check that a name word
 * tells two similar procedures apart.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qo/ask/form.h"
#include "qo/ask/index.h"
#include "ask_fixture.h"

namespace qo::ask {
namespace {

// hp_gas mixes required and optional inputs of type number, choice and integer; hp_lists mixes
// vector and edges inputs; hp_count takes one number. The expected readings depend on the order of
// each inputs array and on which entries are optional, so reordering or retyping an entry changes
// them.
const char* const kFormPack = R"PACK({
  "model": "forms", "version": "1",
  "kinds": {
    "pressure": {"dim": ["1", "-1", "-2", "0", "0", "0", "0", "0"], "unit": "Pa"},
    "mass": {"dim": ["1", "0", "0", "0", "0", "0", "0", "0"], "unit": "kg"},
    "ratio": {"dim": ["0", "0", "0", "0", "0", "0", "0", "0"], "unit": "1"}
  },
  "relations": [],
  "procedures": [
    {"key": "hp_gas", "name": "Alveolar gradient", "method": "G = PAO2 - PaO2", "primary": "G", "native": false,
     "topic": "gas exchange",
     "inputs": [{"symbol": "FiO2", "kind": "ratio", "meaning": "inspired oxygen fraction", "type": "number"},
                {"symbol": "Patm", "kind": "pressure", "meaning": "barometric pressure", "type": "number"},
                {"symbol": "PaO2", "kind": "pressure", "meaning": "arterial oxygen pressure", "type": "number"},
                {"symbol": "sex", "kind": "number", "meaning": "sex", "type": "choice",
                 "choices": ["female", "male"], "required": false},
                {"symbol": "n", "kind": "number", "meaning": "breath count", "type": "integer", "required": false},
                {"symbol": "hb", "kind": "number", "meaning": "haemoglobin percent", "type": "number",
                 "required": false},
                {"symbol": "T", "kind": "number", "meaning": "shivering tremor", "type": "number",
                 "required": false}],
     "outputs": [{"symbol": "G", "kind": "pressure", "meaning": "alveolar-arterial gradient"}]},
    {"key": "hp_lists", "name": "Vessel network", "method": "R = sum", "primary": "Rt", "native": false,
     "topic": "flow",
     "inputs": [{"symbol": "E", "kind": "number", "meaning": "optional weights", "type": "vector",
                 "required": false},
                {"symbol": "G", "kind": "number", "meaning": "graph links", "type": "edges"},
                {"symbol": "R", "kind": "number", "meaning": "vessel resistances", "type": "vector"},
                {"symbol": "C", "kind": "number", "meaning": "vessel compliances", "type": "vector",
                 "required": false}],
     "outputs": [{"symbol": "Rt", "kind": "number", "meaning": "total resistance"}]},
    {"key": "hp_count", "name": "Counting demo", "method": "c = n", "primary": "c", "native": false,
     "topic": "flow",
     "inputs": [{"symbol": "k", "kind": "number", "meaning": "number", "type": "number"}],
     "outputs": [{"symbol": "c", "kind": "number", "meaning": "count of things"}]}
  ],
  "labels": {}, "forms": []
})PACK";

// Parsed on the first call; every later call returns the same object.
const Pack& form_pack() {
  static const Pack p = fixture::load_or_fail(kFormPack);
  return p;
}

// The procedure pointer is dereferenced unchecked, so key must name a procedure of kFormPack. When
// read_form yields nothing, the expectation fails and an empty Candidate is returned, so the row's
// own comparisons still run and print the question.
Candidate read(const char* key, const char* question) {
  static const auto index = build_question_index(form_pack());
  const PackProcedure* p = find_procedure(form_pack().procedures, key);
  auto c = read_form(*index, form_pack(), *p, tokenize_question(question));
  EXPECT_TRUE(c);
  return c ? *c : Candidate{};
}

// "inputs | needs | unread" of a reading.
std::string values(const Candidate& c) {
  // Float and integer values get an 'f:' or 'i:' mark and text values none, so text shows only as
  // quoted JSON: the first row's '21 %' for FiO2 comes out as FiO2=f:0.21, while '760 mmHg' stays
  // Patm="760 mmHg".
  std::string out;
  for (const auto& [name, v] : c.inputs) {
    out += name + "=";
    if (v.as_float()) out += "f:";
    if (v.as_integer()) out += "i:";
    out += to_json_text(input_value_to_json(v)) + " ";
  }
  // Each need is written with a leading space, so a reading with no inputs, no needs and nothing
  // unread gives '| | 0'.
  out += "|";
  for (const std::string& n : c.needs) out += " " + n;
  return out + " | " + std::to_string(c.unread);
}

// Matches a whole doubt text exactly, never part of one.
bool has_doubt(const Candidate& c, const std::string& text) {
  return std::find(c.doubt.begin(), c.doubt.end(), text) != c.doubt.end();
}

// Among the rows: a unit after the pure-number FiO2, a value beyond float range, and a symbol R
// that hp_gas lacks each leave their value unread. A symbol given twice keeps the later value.
// 'count 3.5 breaths and 70 kg' leaves 2 unread, as 3.5 is not placed into the integer n and no
// input has kind mass.
TEST(AskForm, ValuesPlacedIntoInputs) {
  struct Case {
    const char* key;
    const char* question;
    const char* values;
    const char* doubt;  // one doubt the reading must have, or ""
  } cases[] = {
      {"hp_gas", "FiO2 = 21 %, PATM = 760 mmHg, PAO2 = 100 mmHg", R"(FiO2=f:0.21 Patm="760 mmHg" PaO2="100 mmHg" | | 0)", ""},
      {"hp_gas", "Patm = 760, FiO2 = 0.21", "FiO2=f:0.21 | Patm PaO2 | 1", "Patm needs a unit of its kind"},
      {"hp_gas", "FiO2 = 21 mmHg", "| FiO2 Patm PaO2 | 1", "FiO2 is a pure number, but a unit is written after it"},
      {"hp_gas", "FiO2 = 800 mL/L", "| FiO2 Patm PaO2 | 1", "FiO2 is a pure number, but a unit is written after it"},
      {"hp_gas", "FiO2 = 1e999, Patm = 760 mmHg", R"(Patm="760 mmHg" | FiO2 PaO2 | 1)", ""},
      {"hp_gas", "PaO2 = 90 mmHg, PaO2 = 95 mmHg", R"(PaO2="95 mmHg" | FiO2 Patm | 0)", "PaO2 is given twice"},
      {"hp_gas", "sex = female.", R"(sex="female" | FiO2 Patm PaO2 | 0)", ""},
      {"hp_gas", "sex = female patient", R"(sex="female" | FiO2 Patm PaO2 | 0)", "sex is written as an expression this reader does not read"},
      {"hp_gas", "a female or male patient", "| FiO2 Patm PaO2 | 0", "several values of sex are written"},
      {"hp_gas", "R = 3, FiO2 = 0.5", "FiO2=f:0.5 | Patm PaO2 | 1", ""},
      {"hp_gas", "barometric 760 mmHg and arterial oxygen 90 mmHg", R"(Patm="760 mmHg" PaO2="90 mmHg" | FiO2 | 0)", ""},
      {"hp_gas", "count 3.5 breaths and 70 kg", "| FiO2 Patm PaO2 | 2", ""},
      {"hp_gas", "breath count 12", "n=i:12 | FiO2 Patm PaO2 | 0", ""},
      {"hp_gas", "haemoglobin 50 %", "hb=f:50 | FiO2 Patm PaO2 | 0", ""},
      {"hp_gas", "shivering seen", "| FiO2 Patm PaO2 | 0", "the question mentions 'shivering' of the optional input T, which is not read"},
      {"hp_count", "what is the count for 7", "| k | 1", ""},
      {"hp_count", "compute it for 7", "k=f:7 | | 0", ""},
      {"hp_count", "x", "| k | 0", ""},
      {"hp_lists", "resistances 2, 3 and 6 in the vessels", "E=[2,3,6] | G R | 0", ""},  // in order: the optional vector comes first,
      {"hp_lists", "2, 3", "| G R | 2", ""},  // no list: two numbers no input takes,
      {"hp_lists", "links [[0, 1], [1, 2]] resistances [1, 2]", "G=[[0,1],[1,2]] R=[1,2] | | 0", ""},
      {"hp_lists", "(1, 2) (3, 4)", "E=[1,2] | G R | 1", "points written as pairs are read only by a documented form"},
      {"hp_lists", "compliances [1, 2], resistances [3, 4]", "R=[3,4] C=[1,2] | G | 0", ""},
      {"hp_lists", "compliances [1, 2] resistances [3, 4]", "E=[1,2] | G R | 1",
       "which list is which is not clear from the words before them"},
      {"hp_lists", "R = [2, 3, 6] and [1e999]", "R=[2,3,6] | G | 0", "a list that is not a list of numbers"},
      {"hp_count", "counts [1, 2]", "| k | 1", ""},
  };
  for (const Case& c : cases) {
    const Candidate got = read(c.key, c.question);
    EXPECT_EQ(values(got), c.values) << c.question;
    // An empty doubt text means the row expects no particular doubt; such rows do not check that
    // the doubt list is empty.
    if (*c.doubt) {
      EXPECT_TRUE(has_doubt(got, c.doubt)) << c.question << ": " << testing::PrintToString(got.doubt);
    }
  }
}

// Each pair gives its own doubt, so the reading keeps repeated doubt texts; has_doubt alone would
// pass with just one.
TEST(AskForm, TwoTuplesDoubtTwice) {
  const Candidate c = read("hp_lists", "(1, 2) (3, 4)");
  EXPECT_EQ(std::count(c.doubt.begin(), c.doubt.end(), "points written as pairs are read only by a documented form"), 2);
}

// The hp_gas rows show that naming an input, writing a bare symbol, asking for a result of 'flow',
// or saying only one of 'alveolar' and 'arterial' each raises its own doubt about the asked
// quantity.
TEST(AskFormChecks, DoubtsAboutTheAskedQuantity) {
  struct Case {
    const char* key;
    const char* question;
    const char* doubt;
  } cases[] = {
      {"hp_count", "What is the count for 7?", ""},
      {"hp_count", "What is the count / 7?", "the question asks about '/', which this capability does not mention"},
      {"hp_count", "What is the ratio of count 7?", "the question asks about 'ratio', which this capability does not mention"},
      {"hp_count", "What is the vessel count for 7?", "the question asks about 'vessel', which this capability does not mention"},
      {"hp_gas", "What is the barometric pressure gradient?", "the asked quantity is the input Patm"},
      {"hp_gas", "What is the v?", "the asked quantity is written as the symbol 'v'"},
      {"hp_gas", "What is the gradient of flow?", "the question asks about a result of 'flow', which this capability does not name"},
      {"hp_gas", "Given 3", "the question does not say which quantity it asks for"},
      {"hp_gas", "alveolar 3", "the result is the 'arterial' one, which the question does not say"},
      {"hp_gas", "What is the gradient?", "the result is the 'alveolar' one, which the question does not say"},
      {"hp_count", "What is the speed?", "the question does not name a result this capability gives"},
  };
  // Unlike the first table, an empty doubt here asserts that the list is empty, so 'What is the
  // count for 7?' must read with no doubt at all.
  for (const Case& c : cases) {
    const Candidate got = read(c.key, c.question);
    if (*c.doubt) {
      EXPECT_TRUE(has_doubt(got, c.doubt)) << c.question << ": " << testing::PrintToString(got.doubt);
    } else {
      EXPECT_TRUE(got.doubt.empty()) << c.question << ": " << testing::PrintToString(got.doubt);
    }
  }
}

TEST(AskFormChecks, TargetAndFormBonus) {
  const Candidate primary = read("hp_count", "What is the count of things for 7?");
  EXPECT_EQ(primary.target, "c");
  EXPECT_FLOAT_EQ(primary.bonus, 2.0f + 1.5f);  // "count" and "thing" asked, and the primary output
  // 'Given 7' names no output, so no target is set and the bonus stays zero.
  const Candidate none = read("hp_count", "Given 7");
  EXPECT_EQ(none.target, std::nullopt);
  EXPECT_EQ(none.bonus, 0.0f);
}

// Both readings are dereferenced unchecked, so read_form must return a value for each. hp_twice
// has a look-alike named Half demo. The word 'double' alone raises the doubt, and 'twice' clears
// it.
TEST(AskFormChecks, NameWordsTellLookAlikesApart) {
  const auto index = build_question_index(fixture::pack());
  const PackProcedure* twice = find_procedure(fixture::pack().procedures, "hp_twice");
  const auto without = read_form(*index, fixture::pack(), *twice, tokenize_question("What is the double of x 3?"));
  EXPECT_TRUE(has_doubt(*without, "the question does not say 'twice', which tells this capability from Half demo"))
      << testing::PrintToString(without->doubt);
  const auto with = read_form(*index, fixture::pack(), *twice, tokenize_question("What is twice the x 3?"));
  EXPECT_FALSE(has_doubt(*with, "the question does not say 'twice', which tells this capability from Half demo"));
}

}  // namespace
}  // namespace qo::ask
