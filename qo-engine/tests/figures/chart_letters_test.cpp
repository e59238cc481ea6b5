// Letter-shift bars and the prefix charts of texts made of letters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "figures/figure_fixtures.h"
#include "figures/svg_check.h"
#include "qo/figures/axes.h"
#include "qo/figures/chart_kinds.h"
#include "qo/figures/special.h"

namespace qo::figures {
namespace {

using figtest::FakeClock;
using figtest::FakeEngine;
using figtest::input_text;
using figtest::PackBuilder;
using figtest::solved;

// Checks the figure as a complete SVG of kind letters; dump is passed through.
void check(const FigureBody& fig, std::string_view dump = {}) {
  test_support::expect_sound_figure(fig, "letters", dump);
}

// score = letters of s (counted in bytes) + 10 x letters of t; coded = s shifted by 3.
Answer letters_answer(const RequestInputs& in) {
  const std::string s = input_text(in, "s"), t = input_text(in, "t");
  std::string coded;
  for (char c : s) {
    // Letters move three places and wrap, so x becomes a; other bytes are copied unchanged.
    if (c >= 'a' && c <= 'z') c = static_cast<char>('a' + (c - 'a' + 3) % 26);
    if (c >= 'A' && c <= 'Z') c = static_cast<char>('A' + (c - 'A' + 3) % 26);
    coded += c;
  }
  // The score is the square of the byte length of s plus 10 per byte of t; for example, "abc"
  // alone gives 9, the score quoted in the prefix caption.
  std::string score = std::to_string(s.size() * s.size() + 10 * t.size());
  // coded is returned as a JSON string by wrapping it in quotes.
  std::string coded_json = "\"";
  coded_json += coded;
  coded_json += "\"";
  return solved({{"score", score, "pt"}, {"coded", coded_json}});
}

struct Letters {
  Pack pack = PackBuilder().procedure("syn_text", "score", {{"s", "text"}, {"t", "text"}, {"n", "number"}},
                                      {{"score", "match score"}}).build();
  FakeEngine engine{letters_answer};
  FakeClock clock;
  std::optional<FigurePlan> plan;
  std::optional<Sampler> sampler;
  // The plan uses the engine's answer to the inputs; the sampler, with its limit, runs the
  // prefixes through the same engine.
  explicit Letters(RequestInputs in, std::uint64_t limit = 400) {
    plan = build_plan(pack, "syn_text", engine.answer(in), in);
    sampler.emplace(pack, "syn_text", std::nullopt, limit, std::nullopt, figtest::hooks(engine, clock));
  }
};

RequestInputs texts(std::string s, std::string t = "") {
  RequestInputs in;
  in.emplace_back("s", InputValue::text(std::move(s)));
  // An empty t means that t is not entered at all.
  if (!t.empty()) in.emplace_back("t", InputValue::text(std::move(t)));
  return in;
}

TEST(ChartLetters, PrefixLengths) {
  using V = std::vector<std::size_t>;
  // All lengths are kept up to the cap; a cap of 1 or 0 leaves only the full length; otherwise the
  // cap picks evenly spaced lengths from 1 to n, so 10 with a cap of 4 steps by 3.
  EXPECT_EQ(prefix_lengths(5, 40), (V{1, 2, 3, 4, 5}));
  EXPECT_EQ(prefix_lengths(7, 1), (V{7}));
  EXPECT_EQ(prefix_lengths(7, 0), (V{7}));
  const V hundred = prefix_lengths(100, 40);
  EXPECT_EQ(hundred.size(), 40u);
  EXPECT_EQ(hundred.front(), 1u);
  EXPECT_EQ(hundred.back(), 100u);
  EXPECT_EQ(prefix_lengths(10, 4), (V{1, 4, 7, 10}));
}

TEST(ChartLetters, LetterShift) {
  // Hello shifted by 3 is Khoor, so each label pairs a letter with its coded letter.
  Letters l(texts("Hello"));
  const std::optional<FigureBody> fig = letter_shift_chart(*l.plan);
  ASSERT_TRUE(fig);
  EXPECT_EQ(fig->title, "How far each letter of s moves");
  EXPECT_EQ(fig->caption,
            "For each letter of s and the same position of coded: how many places along the alphabet (A to Z, "
            "wrapping round) it moved.");
  std::size_t last = 0;
  for (const char* label : {">HK<", ">eh<", ">lo<", ">lo<", ">or<"}) {
    const std::size_t at = fig->body.find(label, last);
    ASSERT_NE(at, std::string::npos) << label;
    // Moving past each match lets the repeated lo be found twice.
    last = at + 1;
  }
  check(*fig, "letter-shift");

  // 41 letters add a note that only the first 40 are shown; exactly 40 letters add no note.
  const std::string forty_one(41, 'x');
  Letters long_text(texts(forty_one));
  const std::optional<FigureBody> long_fig = letter_shift_chart(*long_text.plan);
  ASSERT_TRUE(long_fig);
  // " (first 40 letters)." is exactly 20 characters long.
  EXPECT_EQ(long_fig->caption.substr(long_fig->caption.size() - 20), " (first 40 letters).");
  Letters forty(texts(std::string(40, 'x')));
  EXPECT_EQ(letter_shift_chart(*forty.plan)->caption.find("first 40"), std::string::npos);
}

TEST(ChartLetters, PrefixChartOverOneText) {
  Letters l(texts("abc"));
  const std::vector<LetterTextInput> inputs = letter_text_inputs(*l.plan);
  ASSERT_EQ(inputs.size(), 1u);
  // The sampler makes one run for each prefix shorter than the text.
  const std::optional<FigureBody> fig = prefix_chart(*l.sampler, *l.plan, inputs[0]);
  ASSERT_TRUE(fig);
  EXPECT_EQ(l.engine.calls.size(), 2u);  // prefixes "a" and "ab"; the full text is the base answer
  EXPECT_EQ(input_text(l.engine.calls[0], "s"), "a");
  EXPECT_EQ(fig->title, "Match score for growing prefixes of s");
  EXPECT_EQ(fig->caption,
            "Match score for the first 1, 2, ... letters of s; the last point is your full input (score = 9).");
  EXPECT_NE(fig->body.find(">your full input</text>"), std::string::npos);
  check(*fig, "prefix-chart");
}

TEST(ChartLetters, WhichTextsQualify) {
  struct Case {
    const char* text;
    bool letters;
  };
  // Letters and spaces qualify, including the UTF-8 bytes of é; a digit, a hyphen or a text of
  // only two letters does not.
  for (const Case& c : {Case{"abc", true}, Case{"caf\xC3\xA9 au lait", true}, Case{"ab1", false}, Case{"a-b", false},
                        Case{"ab", false}}) {
    Letters l(texts(c.text));
    EXPECT_EQ(letter_text_inputs(*l.plan).size(), c.letters ? 1u : 0u) << c.text;
  }
}

TEST(ChartLetters, PrefixGridOverTwoTexts) {
  Letters l(texts("abcd", "wxyz"));
  const std::optional<FigureBody> fig = text_charts_place(*l.sampler, *l.plan);
  ASSERT_TRUE(fig);
  EXPECT_EQ(fig->title, "Match score for the prefixes of s and t");
  EXPECT_EQ(l.engine.calls.size(), 15u);  // 4 by 4 cells but the full input
  EXPECT_NE(fig->body.find(">abcd</text>"), std::string::npos);
  check(*fig, "prefix-grid");

  // A budget of 8 cannot hold the 15 runs, so there is no figure and no run at all.
  Letters tight(texts("abcd", "wxyz"), 8);
  EXPECT_FALSE(text_charts_place(*tight.sampler, *tight.plan));
  EXPECT_TRUE(tight.engine.calls.empty());
}

}  // namespace
}  // namespace qo::figures
