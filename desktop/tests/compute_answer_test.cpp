// The compute bridge from a form: the request it writes, the typed inputs of
// the explanation context, the answer view it reads back and the per-thread
// record of the last solve.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "desktop/compute.h"
#include "desktop/data.h"
#include "desktop/threads.h"
#include "hp/lib.h"
#include "qo/figures/figures.h"

namespace {

using desktop::CapabilityForm;
using desktop::FormRow;

// Builds a row whose label is always "label of " plus its name, so the answer-view tests can tell
// input labels apart. The defaults make a number row of kind unit "kg". Tests pass "1" or "" as
// kind_unit to show when a unit is dropped, and "boolean" as type to change how the value is
// typed.
FormRow row(std::string name, std::string value, std::string unit = "", std::string kind_unit = "kg",
            std::string type = "number") {
  FormRow r;
  r.name = std::move(name);
  r.label = "label of " + r.name;
  r.kind_unit = std::move(kind_unit);
  r.type = std::move(type);
  r.value = std::move(value);
  r.unit = std::move(unit);
  return r;
}

// Every form made here has key "k" and model "human_physiology", so each expected request text in
// the table tests begins with {"key":"k".
CapabilityForm form(std::vector<FormRow> rows, std::optional<std::string> target = std::nullopt) {
  CapabilityForm f;
  f.key = "k";
  f.rows = std::move(rows);
  f.target = std::move(target);
  f.model = "human_physiology";
  return f;
}

// If the key has no example form, the failure is recorded with the key and an empty form is
// returned, so the caller's own checks still run and fail on content.
CapabilityForm worked_example(std::string_view key) {
  std::optional<CapabilityForm> f = desktop::example_form_rows(key);
  EXPECT_TRUE(f.has_value()) << key;
  return f ? *f : CapabilityForm{};
}

TEST(FormRequest, RowsBecomeInputTexts) {
  struct Case {
    std::vector<FormRow> rows;
    std::optional<std::string> target;
    const char* request;
  };
  // Each case shows one rule of the request text. Blank or whitespace-only values are left out,
  // and value and unit are trimmed and joined by one space ("70 kg"). The row named by the target
  // is left out of inputs. A unit is dropped when it is blank or when the row's kind_unit is "1"
  // or empty. A value's text is kept as written ("007"). A repeated name keeps the later value
  // ("3") at the first one's place.
  const Case cases[] = {
      {{row("a", ""), row("b", "  \t")}, {}, R"({"key":"k","inputs":{},"target":null})"},
      {{row("a", " 70 ", " kg "), row("b", "3", "kg")}, "b", R"({"key":"k","inputs":{"a":"70 kg"},"target":"b"})"},
      {{row("n", "2", "kg", "1"), row("m", "4", "kg", "")}, {}, R"({"key":"k","inputs":{"n":"2","m":"4"},"target":null})"},
      {{row("a", "5", "  ")}, {}, R"({"key":"k","inputs":{"a":"5"},"target":null})"},
      {{row("a", " 007 ")}, {}, R"({"key":"k","inputs":{"a":"007"},"target":null})"},
      {{row("a", "1"), row("b", "2"), row("a", "3")}, {}, R"({"key":"k","inputs":{"a":"3","b":"2"},"target":null})"},
  };
  for (const Case& c : cases) EXPECT_EQ(desktop::form_request_text(form(c.rows, c.target)), c.request);
}

TEST(FormRequest, TypedInputsOfTheExplanationContext) {
  struct Case {
    FormRow row;
    const char* json;
  };
  // Typed inputs turn number text into JSON numbers. " 007 " and "+12" become the integers 7 and
  // 12, and "-000" becomes -0. Exponent or decimal forms become floats ("1e3" becomes 1000.0, ".5"
  // becomes 0.5). Text that does not parse, overflows ("1e999") or carries a unit inside stays a
  // string. Only a boolean row reads true/false, and it ignores case. The row's unit is kept
  // unless kind_unit is "1".
  const Case cases[] = {
      {row("a", " 007 "), R"({"a":{"value":7,"unit":""}})"},
      {row("a", "-000"), R"({"a":{"value":-0,"unit":""}})"},
      {row("a", "+12"), R"({"a":{"value":12,"unit":""}})"},
      {row("a", "1e3"), R"({"a":{"value":1000.0,"unit":""}})"},
      {row("a", ".5", "g"), R"({"a":{"value":0.5,"unit":"g"}})"},
      {row("a", "1.2.3"), R"({"a":{"value":"1.2.3","unit":""}})"},
      {row("a", "1e999"), R"({"a":{"value":"1e999","unit":""}})"},
      {row("a", "70 kg"), R"({"a":{"value":"70 kg","unit":""}})"},
      {row("a", "TRUE", "", "", "boolean"), R"({"a":{"value":true,"unit":""}})"},
      {row("a", "fAlse", "", "", "boolean"), R"({"a":{"value":false,"unit":""}})"},
      {row("a", "true"), R"({"a":{"value":"true","unit":""}})"},
      {row("a", "3", "mL", "1"), R"({"a":{"value":3,"unit":""}})"},
  };
  // The comparison is made on JSON text, so both the member order and the number spelling (1000.0
  // against 7) are part of what is checked.
  for (const Case& c : cases)
    EXPECT_EQ(qo::to_json_text(desktop::form_typed_inputs(form({c.row}))), c.json) << c.row.value;
}

// A form of this model never offers a target: every capability is a
// procedure, whose target the engine ignores, so a chosen "target" would only
// drop that input from the request.
TEST(FormRequest, NoFormOfThisModelSendsATarget) {
  std::size_t forms = 0;
  // Walks every capability of every topic of this model in the embedded index and builds each
  // one's example form.
  for (const desktop::IndexTopic& topic : desktop::find_index_model(desktop::load_catalog_index(), hp::kModelId)->topics)
    for (const desktop::IndexCapability& cap : topic.caps) {
      const CapabilityForm f = worked_example(cap.key);
      EXPECT_FALSE(f.target.has_value()) << cap.key;
      // Only the end of the request is compared, since the inputs differ from one capability to
      // the next.
      EXPECT_TRUE(desktop::form_request_text(f).ends_with(R"(,"target":null})")) << cap.key;
      ++forms;
    }
  // Guards against the loop passing while the index yields few or no forms; the catalog test
  // counts 96 capabilities in all.
  EXPECT_GE(forms, 96u);
  // The anion gap keeps albumin in its request.
  const CapabilityForm gap = worked_example("hp_anion_gap");
  const std::string request = desktop::form_request_text(gap);
  // Each row that has a value must appear as a member name in the request text, which shows that
  // no input was lost to a target.
  for (const FormRow& r : gap.rows) {
    if (!r.value.empty()) {
      EXPECT_NE(request.find("\"" + r.name + "\":"), std::string::npos) << r.name << " " << request;
    }
  }
}

// ---- Answer view ---------------------------------------------------------------------------

TEST(AnswerView, ReadBackFromTheAnswerText) {
  // The rows V and x give the view labels for lines whose names match an input; other names get an
  // empty label in these cases.
  const CapabilityForm f = form({row("V", "1"), row("x", "2")});
  struct Case {
    const char* answer;
    const char* lines;  // name|label|text|exact|unit; ...
    const char* heading;
  };
  // In order, the cases show the following. A named target gives one line with that input's label.
  // Without a target, the line is called "value". A null value gives no lines. A "values" array
  // replaces the top-level value. In it, numbers are shown to six significant digits (0.123456789
  // shows as 0.123457) while exact keeps the full text. Null shows as "none", the malformed entry
  // [3] gives an empty name, and an array shows as JSON. The heading is the name alone when the
  // equation equals it, and "name: equation" otherwise.
  const Case cases[] = {
      {R"({"outcome":"SOLVED","message":"","value":5,"unit":"mL","target":"V"})", "V|label of V|5|5|mL;", ""},
      {R"({"outcome":"SOLVED","message":"","value":5,"unit":"mL"})", "value||5|5|mL;", ""},
      {R"({"outcome":"SOLVED","message":"","value":null,"unit":null})", "", ""},
      {R"({"outcome":"SOLVED","message":"","value":1,"unit":"","values":[["x",0.123456789,"1"],["q",true,""],["n",null,"s"],["s","txt",""],[3]],"name":"N","equation":"N"})",
       "x|label of x|0.123457|0.123456789|;q||true|true|;n||none|null|s;s||txt|txt|;||none|null|;", "N"},
      {R"({"outcome":"SOLVED","message":"","value":1,"unit":"","values":[["x",[1,null],""]],"name":"N","equation":"a = b"})",
       "x|label of x|[1,null]|[1,null]|;", "N: a = b"},
  };
  for (const Case& c : cases) {
    // With an empty JSON object as the last argument, no case here yields an explanation.
    const desktop::AnswerView v = desktop::read_answer_view(c.answer, f, "human_physiology", qo::Json::object());
    EXPECT_TRUE(v.solved) << c.answer;
    std::string lines;
    for (const desktop::ValueLine& l : v.values)
      lines += l.name + "|" + l.label + "|" + l.text + "|" + l.exact + "|" + l.unit + ";";
    EXPECT_EQ(lines, c.lines) << c.answer;
    EXPECT_EQ(v.heading, c.heading) << c.answer;
    EXPECT_FALSE(v.explanation.has_value());
  }
}

TEST(AnswerView, OnlyASolvedAnswerFillsTheView) {
  const CapabilityForm f = form({});
  struct Case {
    const char* answer;
    const char* outcome;
    const char* message;
  };
  // A NEEDS_INPUT answer keeps its outcome and message but fills neither values nor assumptions,
  // even though both are present. Text that is not JSON, or an outcome of the wrong type, is read
  // as INTERNAL_ERROR with an empty message.
  const Case cases[] = {
      {R"({"outcome":"NEEDS_INPUT","message":"give x","value":1,"unit":"","values":[["x",1,""]],"assumptions":["a"]})",
       "NEEDS_INPUT", "give x"},
      {"not json", "INTERNAL_ERROR", ""},
      {R"({"outcome":7,"message":["m"]})", "INTERNAL_ERROR", ""},
  };
  for (const Case& c : cases) {
    const desktop::AnswerView v = desktop::read_answer_view(c.answer, f, "human_physiology", qo::Json::object());
    EXPECT_EQ(v.outcome, c.outcome);
    EXPECT_EQ(v.message, c.message);
    EXPECT_FALSE(v.solved);
    EXPECT_TRUE(v.values.empty());
    EXPECT_TRUE(v.assumptions.empty());
  }
  const desktop::AnswerView v = desktop::read_answer_view(
      R"({"outcome":"SOLVED","message":"","value":null,"unit":null,"assumptions":["one",2,"three"]})", f,
      "human_physiology", qo::Json::object());
  // Entries of assumptions that are not strings are skipped, so ["one",2,"three"] leaves two.
  EXPECT_EQ(v.assumptions, (std::vector<std::string>{"one", "three"}));
}

// Labels of lines that are not inputs come from the document's outputs.
TEST(AnswerView, WorkedExampleEndToEnd) {
  const CapabilityForm f = worked_example("hp_alveolar_gas_equation");
  // Runs a real solve through the first registered model and returns both the view and the request
  // text that was sent.
  const auto [view, request] = desktop::answer_request(hp::MODELS[0], f);
  EXPECT_EQ(request, desktop::form_request_text(f));
  EXPECT_EQ(view.outcome, "SOLVED");
  EXPECT_TRUE(view.solved);
  // ms holds the solve's elapsed time, so only a lower bound can be checked.
  EXPECT_GE(view.ms, 0.0);
  ASSERT_FALSE(view.values.empty());
  const desktop::CapData* cap = desktop::model_document(0).cap("hp_alveolar_gas_equation");
  ASSERT_NE(cap, nullptr);
  for (const desktop::ValueLine& line : view.values) {
    bool documented = false;
    // A line counts as documented only when one output matches both its symbol and its meaning.
    for (const desktop::Output& o : cap->outputs) documented = documented || (o.symbol == line.name && o.meaning == line.label);
    EXPECT_TRUE(documented) << line.name << " labelled " << line.label;
  }
  // rfind with position 0 acts as a starts-with test, since the heading may go on with ": " and
  // the equation.
  EXPECT_EQ(view.heading.rfind(cap->name, 0), 0u) << view.heading;
}

// ---- The last solve of a thread ---------------------------------------------------------------

TEST(LastSolve, FollowsEveryReadableRequestOfItsThread) {
  // The record of the last solve is kept per thread, so this test runs on a thread of its own and
  // can expect the record to start empty; started reports whether that thread ran.
  const bool started = desktop::run_on_thread([] {
    EXPECT_FALSE(desktop::last_solve().has_value());
    const CapabilityForm f = worked_example("hp_alveolar_gas_equation");
    const auto [view, request] = desktop::answer_request(hp::MODELS[0], f);
    ASSERT_TRUE(view.solved);
    const auto& last = desktop::last_solve();
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->answer.outcome, "SOLVED");
    // The record keeps more than the answer: a positive step count and the cache key of the
    // request.
    EXPECT_GT(last->steps, 0u);
    auto parsed = qo::parse_json(request);
    // The cache key is taken from the parsed request text, so the record is tied to the exact
    // request just answered.
    EXPECT_EQ(last->cache_key, qo::figure_cache_key(std::get<qo::Json>(parsed)));

    // Another thread has its own cell.
    desktop::run_on_thread([] { EXPECT_FALSE(desktop::last_solve().has_value()); });

    // An unreadable request leaves the cell; an unsolved one empties it.
    desktop::compute_request_text(hp::model_pack(), "{");
    // After "{", the record still holds the solve from the readable request before it.
    EXPECT_TRUE(desktop::last_solve().has_value());
    CapabilityForm blank = f;
    // Clearing every value leaves an empty inputs object; the engine then answers NEEDS_INPUT, and
    // that empties the record.
    for (FormRow& r : blank.rows) r.value.clear();
    const auto [unsolved, blank_request] = desktop::answer_request(hp::MODELS[0], blank);
    EXPECT_EQ(blank_request, R"({"key":"hp_alveolar_gas_equation","inputs":{},"target":null})");
    EXPECT_EQ(unsolved.outcome, "NEEDS_INPUT");
    EXPECT_FALSE(desktop::last_solve().has_value());
  });
  EXPECT_TRUE(started);
}

}  // namespace
