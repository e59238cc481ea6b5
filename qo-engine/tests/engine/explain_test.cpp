/*
 * Checks two things: how explanation templates are filled from a solver reply, and how value_text
 * turns JSON values into display strings. Each table row pairs an input with an optional expected
 * string, where nullopt means no text is produced. FillsPlaceholders parses the shared kReply once
 * and renders every template against it. ReplyWithoutInputsOrOutputs uses replies whose sections
 * are absent or of the wrong type. DisplayTexts calls value_text on each parsed JSON text.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>

#include "qo/engine/explain.h"
#include "qo/runtime/json.h"
#include "test_support.h"

namespace {

using qo::test_support::parse_ok;

// A reply with an input x (2.5 m, also an output), an input n (3, no unit)
// and outputs Q (1.5 L/min), x (7 s) and k (dimensionless).
const char* kReply = R"({
  "inputs": {"x": {"value": 2.5, "unit": "m"}, "n": {"value": 3}, "only_in": {"value": "a text", "unit": null}},
  "outputs": {"Q": {"value": 1.5, "unit": "L/min"}, "x": {"value": 7, "unit": "s"}, "k": {"value": 0.25, "unit": "1"},
              "flag": {"value": true}, "none": {"value": null}, "bare": 4, "novalue": {"unit": "m"},
              "num_unit": {"value": 2, "unit": 1.5}}
})";

// One template and the text render_explanation is expected to give for kReply, or nullopt when
// rendering is expected to fail.
struct RenderCase {
  const char* tmpl;
  std::optional<std::string> text;
};

// out: reads outputs, in: reads inputs, and val: takes the output first, then the input: x gives 7
// s and only_in gives its input text. unit: yields only the unit, and fails where the unit is "1"
// or absent, while out: then prints the bare value. A null value, a non-object entry or a missing
// "value" makes the placeholder fail, and one failing placeholder fails the whole render. A
// numeric unit is printed as a value, as in 2 1.5.
const RenderCase kRenderCases[] = {
    {"Flow {out:Q}.", "Flow 1.5 L/min."},
    {"Ratio {out:k}.", "Ratio 0.25."},
    {"{unit:Q}", "L/min"},
    {"in {unit:k}", std::nullopt},
    {"in {unit:n}", std::nullopt},
    {"{val:x}", "7 s"},
    {"{in:x} then {out:x}", "2.5 m then 7 s"},
    {"{val:n} items", "3 items"},
    {"{in:Q}", std::nullopt},
    {"{out:n}", std::nullopt},
    {"{val:only_in}", "a text"},
    {"{out:flag}", "yes"},
    {"{out:none}", std::nullopt},
    {"{out:bare}", std::nullopt},
    {"{out:novalue}", std::nullopt},
    {"{unit:novalue}", "m"},
    {"{out:num_unit}", "2 1.5"},
    {"{val:missing}", std::nullopt},
    // Every placeholder is read even after one failed.
    {"{val:missing} {unit:Q}", std::nullopt},
    // Malformed placeholders are ordinary text.
    {"{out:1Q}", "{out:1Q}"},
    {"{value:Q}", "{value:Q}"},
    {"{OUT:Q}", "{OUT:Q}"},
    {"{out:}", "{out:}"},
    {"{out:Q", "{out:Q"},
    {"{ out:Q}", "{ out:Q}"},
    {"{out:Q-2}", "{out:Q-2}"},
    {"{out Q}", "{out Q}"},
    {"}{", "}{"},
    {"{{out:Q}}", "{1.5 L/min}"},
    {"{x} {out:Q}", "{x} 1.5 L/min"},
    {"{out:_q9}", std::nullopt},
    {"", ""},
    {"No placeholders at all.", "No placeholders at all."},
    {"\xc3\xa9 {out:Q} \xe2\x86\x92", "\xc3\xa9 1.5 L/min \xe2\x86\x92"},
};

// All templates share one test, so the streamed template names the row that failed.
TEST(RenderExplanation, FillsPlaceholders) {
  const qo::Json reply = parse_ok(kReply);
  for (const RenderCase& c : kRenderCases) {
    EXPECT_EQ(qo::render_explanation(c.tmpl, reply), c.text) << c.tmpl;
  }
}

// An empty object, null, an array, and sections of the wrong type ("inputs": 3, "outputs" as an
// array) all leave nothing to look up. Plain text still comes back unchanged, but any placeholder
// makes the render fail.
TEST(RenderExplanation, ReplyWithoutInputsOrOutputs) {
  for (const char* text : {"{}", "null", R"({"inputs": 3, "outputs": [1]})", "[]"}) {
    const qo::Json reply = parse_ok(text);
    EXPECT_EQ(qo::render_explanation("Plain text.", reply), "Plain text.") << text;
    EXPECT_EQ(qo::render_explanation("Flow {out:Q}.", reply), std::nullopt) << text;
  }
}

// A JSON text and the display string expected from value_text, or nullopt when none is produced.
struct ValueCase {
  const char* json;
  std::optional<std::string> text;
};

// Integer literals keep every digit, even beyond 64 bits. The integer -0 prints as 0, while the
// float -0.0 keeps its sign. Floats print with six significant digits in %g style: 1234567.0 gives
// 1.23457e+06 and 0.30000000000000004 gives 0.3. Booleans become yes/no. A null anywhere inside a
// list or object fails the whole value. An object with numeric re and im, in either key order,
// prints as a complex number whose sign follows im's sign bit. A non-numeric im fails, and other
// objects print as {key: value}.
const ValueCase kValueCases[] = {
    {"3", "3"},
    {"3.0", "3"},
    {"0.30000000000000004", "0.3"},
    {"12345678901234567890", "12345678901234567890"},
    {"-12345678901234567890", "-12345678901234567890"},
    {"-0", "0"},
    {"-0.0", "-0"},
    {"1e-7", "1e-07"},
    {"1E3", "1000"},
    {"1234567.0", "1.23457e+06"},
    {"2.5e-5", "2.5e-05"},
    {"1e999", "inf"},
    {"-1e999", "-inf"},
    {"true", "yes"},
    {"false", "no"},
    {"null", std::nullopt},
    {R"("text")", "text"},
    {R"("")", ""},
    {R"([1, true, "a"])", "[1, yes, a]"},
    {"[]", "[]"},
    {"[1, null]", std::nullopt},
    {"[[1.5], {}]", "[[1.5], {}]"},
    {R"({"re": 1, "im": -2})", "1 - 2i"},
    {R"({"re": 1, "im": 0})", "1 + 0i"},
    {R"({"re": 1, "im": -0.0})", "1 - 0i"},
    {R"({"im": 2.5, "re": 0.1})", "0.1 + 2.5i"},
    {R"({"re": 1, "im": 1e999})", "1 + infi"},
    {R"({"re": 1, "im": "2"})", std::nullopt},
    {R"({"re": 1, "imag": 2})", "{re: 1, imag: 2}"},
    {R"({"re": 1})", "{re: 1}"},
    {R"({"a": 1})", "{a: 1}"},
    {R"({"a": 1, "b": {"c": false}})", "{a: 1, b: {c: no}}"},
    {R"({"a": null})", std::nullopt},
    {"{}", "{}"},
};

// Each JSON text is parsed on its own, and the streamed text names the failing row.
TEST(ValueText, DisplayTexts) {
  for (const ValueCase& c : kValueCases) {
    EXPECT_EQ(qo::value_text(parse_ok(c.json)), c.text) << c.json;
  }
}

}  // namespace
