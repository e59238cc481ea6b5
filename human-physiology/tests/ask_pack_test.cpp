// The question reader through the model's own pack: worked questions,
// documented questions and their variants.
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "hp/lib.h"
#include "qo/ask/ask.h"
#include "qo/ask/examples.h"
#include "qo/ask/reply.h"
#include "qo/engine/engine.h"

namespace {

// Every test reads the pack of the first model.
const qo::Pack& pack() { return hp::MODELS[0].get_pack(); }

// std::get throws when parsing did not yield JSON, which fails the test that called it.
qo::Json parse(std::string_view text) { return std::get<qo::Json>(qo::parse_json(text)); }

std::string outcome(const qo::Json& reply) { return reply.get("outcome")->as_string(); }

TEST(AskPack, EveryWorkedQuestionReadsAsItsCapability) {
  const qo::Json doc = parse(hp::MODELS[0].document);
  const qo::Json* caps = doc.get("caps");
  ASSERT_TRUE(caps && caps->is_object());
  // The document lists 96 capabilities, and each one's own worked question must solve to that same
  // capability key.
  EXPECT_EQ(caps->members().size(), 96u);
  for (const auto& [key, cap] : caps->members()) {
    const qo::Json reply = qo::read_question(pack(), cap.get("question")->as_string());
    EXPECT_EQ(outcome(reply), "SOLVED") << key << ": " << qo::to_json_text(reply);
    ASSERT_TRUE(reply.get("capability")->is_string()) << key;
    EXPECT_EQ(reply.get("capability")->as_string(), key);
  }
}

TEST(AskPack, DocumentedQuestionsGiveTheirOutcomeAndTheEnginesValues) {
  int solved = 0;
  // Every documented form must come back through the form reading, whatever its outcome.
  for (const qo::Json& form : pack().forms) {
    const std::string q = form.get("q")->as_string();
    const std::string want = form.get("outcome")->as_string();
    const qo::Json reply = qo::read_question(pack(), q);
    EXPECT_EQ(reply.get("reading")->as_string(), "form") << q;
    if (want != "SOLVED") {
      // A documented refusal reads as itself, or as its capability's
      // alternative when the capability's solved form matches it too.
      const std::string got = outcome(reply);
      EXPECT_TRUE(got == want || got == "AMBIGUOUS") << q << " -> " << got;
      continue;
    }
    ++solved;
    const std::string key = form.get("key")->as_string();
    ASSERT_EQ(outcome(reply), "SOLVED") << q;
    EXPECT_EQ(reply.get("capability")->as_string(), key);
    qo::RequestInputs inputs;
    for (const auto& [name, value] : form.get("inputs")->members()) inputs.emplace_back(name, qo::json_to_input_value(value));
    // For solved forms, the reader's answer values must match, as JSON text, what the engine
    // computes from the form's stated inputs.
    const qo::Json engine = qo::ask::answer_json(qo::compute_capability(pack(), key, inputs));
    EXPECT_EQ(qo::to_json_text(*reply.get("answer")->get("values")), qo::to_json_text(*engine.get("values"))) << q;
  }
  // 202 of the documented forms are expected to solve.
  EXPECT_EQ(solved, 202);
}

TEST(AskPack, VariantQuestionsReadTheirOwnNumbers) {
  int read = 0, checks = 0;
  for (const qo::Json& form : pack().forms) {
    const qo::Json* list = form.get("checks");
    if (!list) continue;
    for (const qo::Json& check : list->items()) {
      ++checks;
      const qo::Json reply = qo::read_question(pack(), check.get("q")->as_string());
      const qo::Json* reading = reply.get("reading");
      // Variants that take another reading are counted in checks but not compared.
      if (!reading || reading->as_string() != "form") continue;
      ++read;
      ASSERT_TRUE(reply.get("capability")->is_string()) << check.get("q")->as_string();
      EXPECT_EQ(reply.get("capability")->as_string(), form.get("key")->as_string());
      const qo::Json& got = *reply.get("inputs");
      for (const auto& [name, want] : check.get("inputs")->members()) {
        const qo::Json* value = got.get(name);
        ASSERT_TRUE(value) << name;
        // Each input the variant states must appear in the reply and agree with it in plain mode.
        EXPECT_TRUE(qo::ask::values_agree(want, *value, qo::ask::AgreeMode::Plain))
            << check.get("q")->as_string() << " " << name << " " << qo::to_json_text(*value);
      }
    }
  }
  // 603 variants are expected in all.
  EXPECT_EQ(checks, 603);
  // Only variants that change a value the documented question states twice
  // (and so holds as a fixed value) fall to the reader path.
  EXPECT_GE(read, 585);
}

TEST(AskPack, NumbersBeyondFloatRangeNeverBecomeInputs) {
  // Each question holds one number that overflows a double, either as a scalar or inside a list.
  const char* questions[] = {
      "Starling filtration: Pc = 35 mmHg, Pi = 0 mmHg, pic = 28 mmHg, pii = 3 mmHg, Kf = 0.5, sigma = 1e999",
      "Starling filtration: Pc = 35 mmHg, Pi = 0 mmHg, pic = 28 mmHg, pii = 3 mmHg, Kf = 1e999",
      "Starling filtration: Pc = 1e999 mmHg, Pi = 0 mmHg, pic = 28 mmHg, pii = 3 mmHg, Kf = 0.5",
      "vessels in series or parallel: R = [1e999, 3, 6], arrangement = parallel",
  };
  for (const char* q : questions) {
    const qo::Json reply = qo::read_question(pack(), q);
    EXPECT_NE(outcome(reply), "SOLVED") << q;
    const std::string text = qo::to_json_text(*reply.get("inputs"));
    // Neither null nor the overflowing literal may appear among the read inputs, so the number is
    // left out rather than stored.
    EXPECT_EQ(text.find("null"), std::string::npos) << q;
    EXPECT_EQ(text.find("1e999"), std::string::npos) << q;
  }
}

}  // namespace
