/*
 * Checks how the model document is read. The embedded document is read directly and compared with
 * the engine pack's procedures: names, kinds, outputs, example values and valid math trees. One
 * capability is checked member by member, and concurrent first callers must get one shared
 * document. Optional members may be absent or null, unknown members are read past, and a repeated
 * map key keeps its later value while a repeated struct member is refused. Malformed texts must
 * give exact messages with line and column, including a nesting limit between 127 and 128 levels.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <variant>

#include "desktop/data.h"
#include "desktop/math.h"
#include "hp/lib.h"

namespace {

using desktop::CapData;
using desktop::ModelDocument;

// The document read from a text, or a test failure with the reader's error.
ModelDocument read_ok(const std::string& text) {
  auto r = desktop::read_model_document(text);
  if (auto* e = std::get_if<std::string>(&r)) {
    ADD_FAILURE() << "refused " << text << ": " << *e;
    return {};
  }
  // Moves the document out of the variant so the caller owns it.
  return std::get<ModelDocument>(std::move(r));
}

// Returns "(read)" on success, so a case that expected an error fails with a visible mismatch.
std::string read_error(const std::string& text) {
  auto r = desktop::read_model_document(text);
  if (auto* e = std::get_if<std::string>(&r)) return *e;
  return "(read)";
}

// A document around one capability object of key "c".
std::string with_cap(const std::string& cap) {
  // The capability text always starts at column 37, which is what the column numbers in the fault
  // table are counted from.
  return R"({"id":"m","display":"M","caps":{"c":)" + cap + "}}";
}

TEST(ModelDocument, TheEmbeddedDocumentHoldsEveryCapabilityWithItsExampleQuestionAndMath) {
  // Read directly first, so that a broken text shows its error here rather
  // than stopping the program in model_document.
  auto direct = desktop::read_model_document(hp::MODELS[0].document);
  ASSERT_TRUE(std::holds_alternative<ModelDocument>(direct)) << std::get<std::string>(direct);
  const ModelDocument& doc = desktop::model_document(0);
  EXPECT_EQ(doc.id, "human_physiology");
  EXPECT_EQ(doc.display, "Human Physiology");
  EXPECT_EQ(doc.version, "1.0.0");
  EXPECT_EQ(doc.dist, "human-physiology-morvane");
  // The embedded document has no explanations, which is why explanation("hp_bmi") is null further
  // on.
  EXPECT_TRUE(doc.explain.empty());
  ASSERT_EQ(doc.caps.size(), 96u);
  const qo::Pack& pack = hp::MODELS[0].get_pack();
  // The pack is the other side of the comparison: each of its procedures must have a document
  // entry with a matching name, outputs and examples.
  for (const qo::PackProcedure& proc : pack.procedures) {
    const CapData* cap = doc.cap(proc.key);
    ASSERT_NE(cap, nullptr) << proc.key;
    EXPECT_EQ(cap->name, proc.name) << proc.key;
    EXPECT_EQ(cap->kind, "procedure") << proc.key;
    EXPECT_FALSE(cap->question.empty()) << proc.key;
    EXPECT_FALSE(cap->example.empty()) << proc.key;
    EXPECT_FALSE(cap->target.has_value()) << proc.key;
    ASSERT_TRUE(cap->math.has_value()) << proc.key;
    EXPECT_EQ(desktop::check_math_tree(*cap->math), std::nullopt) << proc.key;
    // One tree (or null) per condition, or none at all.
    if (!cap->cond_math.empty()) {
      EXPECT_EQ(cap->cond_math.size(), cap->conditions.size()) << proc.key;
    }
    for (const auto& tree : cap->cond_math) {
      if (tree) {
        EXPECT_EQ(desktop::check_math_tree(*tree), std::nullopt) << proc.key;
      }
    }
    // Outputs must match the pack's in count and in order, symbol by symbol.
    ASSERT_EQ(cap->outputs.size(), proc.outputs.size()) << proc.key;
    for (std::size_t i = 0; i < proc.outputs.size(); ++i) {
      EXPECT_EQ(cap->outputs[i].symbol, proc.outputs[i].symbol) << proc.key;
    }
    // Every required input has its example value.
    for (const qo::PackInput& input : proc.inputs) {
      // Only required inputs must have an example value; optional ones may have none.
      if (input.required) {
        EXPECT_TRUE(cap->example.count(input.symbol)) << proc.key << " " << input.symbol;
      }
    }
  }
}

TEST(ModelDocument, TheBodyMassIndexCapabilityReadsAsWritten) {
  const CapData* cap = desktop::model_document(0).cap("hp_bmi");
  ASSERT_NE(cap, nullptr);
  EXPECT_EQ(cap->name, "Body mass index");
  EXPECT_EQ(cap->purpose, "BMI = weight/height^2 (kg/m^2).");
  // eq is read as [text, flag] pairs kept in document order.
  ASSERT_EQ(cap->eq.size(), 2u);
  EXPECT_EQ(cap->eq[0].text, "BMI = W/H");
  EXPECT_EQ(cap->eq[0].flag, 0);
  EXPECT_EQ(cap->eq[1].text, "2");
  EXPECT_EQ(cap->eq[1].flag, 1);
  ASSERT_EQ(cap->conditions.size(), 1u);
  // Conditions are kept as JSON values; here the one condition is a string.
  EXPECT_EQ(cap->conditions[0], qo::Json("weight, height > 0"));
  ASSERT_EQ(cap->outputs.size(), 1u);
  EXPECT_EQ(cap->outputs[0].meaning, "body mass index in kg/m^2");
  EXPECT_EQ(cap->outputs[0].unit, "");
  EXPECT_EQ(cap->question, "body mass index: weight = 70 kg, height = 175 cm");
  // The math tree is compared through its compact JSON text, so its structure is checked exactly.
  EXPECT_EQ(qo::to_json_text(*cap->math),
            R"(["g",[["i","B"],["i","M"],["i","I"],["o","="],["f",["g",[["i","W"]]],["g",[["^",["i","H"],["g",[["n","2"]]]]]]]]])");
  ASSERT_EQ(cap->example.size(), 2u);
  EXPECT_EQ(cap->example.at("weight").value, "70");
  EXPECT_EQ(cap->example.at("height").value, "1.75");
  EXPECT_EQ(cap->example.at("height").unit, "");
  // An unknown key gives a null pointer rather than an error.
  EXPECT_EQ(desktop::model_document(0).cap("hp_nothing"), nullptr);
  EXPECT_EQ(desktop::model_document(0).explanation("hp_bmi"), nullptr);
}

TEST(ModelDocument, ConcurrentFirstCallersShareOneDocument) {
  const ModelDocument* seen[4] = {};
  std::thread threads[4];
  // Four threads make the first call at once; they must all see one address, so the document is
  // built only once.
  for (int i = 0; i < 4; ++i) threads[i] = std::thread([&seen, i] { seen[i] = &desktop::model_document(0); });
  for (auto& t : threads) t.join();
  for (const ModelDocument* d : seen) EXPECT_EQ(d, seen[0]);
}

TEST(ModelDocument, ACapabilityWithOnlyANameReadsWithEmptyFields) {
  // name is the only member a capability must have; the rest default to empty, and the top-level
  // dist and version may be absent too.
  ModelDocument doc = read_ok(with_cap(R"({"name":"N"})"));
  ASSERT_EQ(doc.caps.size(), 1u);
  const CapData& cap = doc.caps.at("c");
  EXPECT_EQ(cap.name, "N");
  EXPECT_EQ(cap.kind, "");
  EXPECT_TRUE(cap.eq.empty());
  EXPECT_TRUE(cap.conditions.empty());
  EXPECT_TRUE(cap.outputs.empty());
  EXPECT_TRUE(cap.cond_math.empty());
  EXPECT_TRUE(cap.example.empty());
  EXPECT_FALSE(cap.math.has_value());
  EXPECT_FALSE(cap.target.has_value());
  EXPECT_EQ(doc.dist, "");
  EXPECT_EQ(doc.version, "");
}

TEST(ModelDocument, NullAndAbsentOptionalsAreNoneAndConditionNullsStayInPlace) {
  // A null math or target reads as absent. Conditions keep null and object entries as JSON in
  // their places. In cond_math, a null entry becomes an empty optional at the same index. The
  // unknown output member "extra" is ignored.
  ModelDocument doc = read_ok(with_cap(
      R"({"name":"N","math":null,"target":null,"conditions":["a",null,{"x":1}],)"
      R"("cond_math":[null,["i","x"],null],"outputs":[{"symbol":"S","extra":[1]}]})"));
  const CapData& cap = doc.caps.at("c");
  EXPECT_FALSE(cap.math.has_value());
  EXPECT_FALSE(cap.target.has_value());
  ASSERT_EQ(cap.conditions.size(), 3u);
  EXPECT_TRUE(cap.conditions[1].is_null());
  EXPECT_EQ(qo::to_json_text(cap.conditions[2]), R"({"x":1})");
  ASSERT_EQ(cap.cond_math.size(), 3u);
  EXPECT_FALSE(cap.cond_math[0].has_value());
  ASSERT_TRUE(cap.cond_math[1].has_value());
  EXPECT_EQ(qo::to_json_text(*cap.cond_math[1]), R"(["i","x"])");
  EXPECT_FALSE(cap.cond_math[2].has_value());
  ASSERT_EQ(cap.outputs.size(), 1u);
  EXPECT_EQ(cap.outputs[0].symbol, "S");

  ModelDocument with_target = read_ok(with_cap(R"({"name":"N","target":"Q","math":["n","1"]})"));
  EXPECT_EQ(with_target.caps.at("c").target, std::optional<std::string>("Q"));
  EXPECT_TRUE(with_target.caps.at("c").math.has_value());
}

TEST(ModelDocument, UnknownKeysAreReadPastAndRepeatedMapKeysKeepTheLaterValue) {
  // The unknown top-level members field, summary and topics are read past. The second "c" in caps
  // replaces the first, and the second "x" in example likewise. The explain entry's unknown "x" is
  // ignored.
  ModelDocument doc = read_ok(
      R"({"field":"F","summary":"S","topics":[{"name":"T","caps":["c"]}],"id":"m","display":"M",)"
      R"("caps":{"c":{"name":"first"},"c":{"name":"second","note":{"deep":[[1]]},)"
      R"("example":{"x":["1",""],"x":["2","kg"]}}},"explain":{"c":{"short":"s","standard":"t","x":0}}})");
  EXPECT_EQ(doc.id, "m");
  ASSERT_EQ(doc.caps.size(), 1u);
  EXPECT_EQ(doc.caps.at("c").name, "second");
  EXPECT_EQ(doc.caps.at("c").example.at("x").value, "2");
  EXPECT_EQ(doc.caps.at("c").example.at("x").unit, "kg");
  const desktop::Explain* e = doc.explanation("c");
  ASSERT_NE(e, nullptr);
  // The explanation member short_ is read from "short".
  EXPECT_EQ(e->short_, "s");
  EXPECT_EQ(e->standard, "t");
}

TEST(ModelDocument, EquationFlagsCoverTheWholeByte) {
  // A flag may be any value from 0 to 255; the fault table refuses 256, -1 and 1.0.
  ModelDocument doc = read_ok(with_cap(R"({"name":"N","eq":[["a",0],["b",255]]})"));
  ASSERT_EQ(doc.caps.at("c").eq.size(), 2u);
  EXPECT_EQ(doc.caps.at("c").eq[1].flag, 255);
}

std::string nested(int depth) {
  // The top-level object, its caps map and the capability are three levels;
  // supplies the rest.
  std::string math(static_cast<std::size_t>(depth - 3), '[');
  math += std::string(static_cast<std::size_t>(depth - 3), ']');
  // For depth 128 there are 125 brackets: the math starts at column 56 (37 plus 19 for
  // {"name":"N","math":), so the 125th "[" is at column 180, where the error is reported.
  return with_cap(R"({"name":"N","math":)" + math + "}");
}

struct BrokenCase {
  std::string text;
  std::string error;
};

class BrokenModelDocument : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenModelDocument, IsRefusedWithThePositionOfTheFault) {
  // The whole error text is compared, position included.
  EXPECT_EQ(read_error(GetParam().text), GetParam().error) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenModelDocument,
    ::testing::Values(
        BrokenCase{with_cap("{}"), "missing field `name` at line 1 column 39"},
        BrokenCase{R"({"display":"M","caps":{}})", "missing field `id` at line 1 column 26"},
        BrokenCase{R"({"id":"m","caps":{}})", "missing field `display` at line 1 column 21"},
        BrokenCase{R"({"id":"m","display":"M"})", "missing field `caps` at line 1 column 25"},
        BrokenCase{R"({"id":"m","id":"n","display":"M","caps":{}})", "duplicate field `id` at line 1 column 16"},
        BrokenCase{with_cap(R"({"name":"N","kind":"a","kind":"b"})"),
                   "duplicate field `kind` at line 1 column 67"},
        BrokenCase{with_cap(R"({"name":"N","eq":[["a",256]]})"),
                   "invalid value: integer `256`, expected u8 at line 1 column 60"},
        BrokenCase{with_cap(R"({"name":"N","eq":[["a",-1]]})"),
                   "invalid value: integer `-1`, expected u8 at line 1 column 60"},
        BrokenCase{with_cap(R"({"name":"N","eq":[["a",1.0]]})"),
                   "invalid type: floating point `1.0`, expected u8 at line 1 column 60"},
        BrokenCase{with_cap(R"({"name":"N","eq":[["a",0,1]]})"),
                   "invalid length 3, expected a tuple of size 2 at line 1 column 64"},
        BrokenCase{with_cap(R"({"name":"N","eq":[["a"]]})"),
                   "invalid length 1, expected a tuple of size 2 at line 1 column 60"},
        BrokenCase{with_cap(R"({"name":5})"), "invalid type: integer `5`, expected a string at line 1 column 45"},
        BrokenCase{with_cap(R"({"name":"N","eq":{}})"), "invalid type: map, expected a sequence at line 1 column 54"},
        BrokenCase{with_cap(R"({"name":"N","example":[]})"), "invalid type: sequence, expected a map at line 1 column 59"},
        BrokenCase{with_cap(R"({"name":"N","example":{"x":["1",null]}})"),
                   "invalid type: null, expected a string at line 1 column 69"},
        BrokenCase{with_cap(R"({"name":"N","outputs":["S"]})"),
                   "invalid type: string \"S\", expected struct Output at line 1 column 60"},
        BrokenCase{with_cap(R"({"name":"N","question":null})"),
                   "invalid type: null, expected a string at line 1 column 60"},
        BrokenCase{with_cap(R"("name")"), "invalid type: string \"name\", expected struct CapData at line 1 column 37"},
        BrokenCase{R"({"id":"m","display":"M","caps":{},"explain":{"c":1}})",
                   "invalid type: integer `1`, expected struct Explain at line 1 column 50"},
        BrokenCase{R"([])", "invalid type: sequence, expected struct ModelDocument at line 1 column 1"},
        BrokenCase{R"({"id":"m","display":"M","caps":{}} x)", "trailing characters at line 1 column 36"},
        BrokenCase{"{\"id\":\"m\",\n\"display\":\"M\",\n\"caps\":{\"c\":{}}}", "missing field `name` at line 3 column 15"},
        BrokenCase{R"({"id":"m","display":"M","caps":{)", "EOF while parsing an object at line 1 column 33"},
        BrokenCase{with_cap("{\"name\":\"a\x01\"}"),
                   "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 47"},
        BrokenCase{with_cap("{\"name\":\"a\xff\"}"), "invalid unicode code point at line 1 column 47"},
        BrokenCase{with_cap(R"({"name":"\q"})"), "invalid escape at line 1 column 46"},
        BrokenCase{with_cap(R"({"name":"N",})"), "trailing comma at line 1 column 49"},
        BrokenCase{nested(128), "recursion limit exceeded at line 1 column 180"}));

TEST(ModelDocument, NestingUpTo127LevelsIsRead) {
  // 127 levels are read, so together with the 128 case the limit lies exactly between the two.
  ModelDocument doc = read_ok(nested(127));
  EXPECT_TRUE(doc.caps.at("c").math.has_value());
}

}  // namespace
