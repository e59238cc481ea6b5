// The figures bridge: reading its request, reusing the thread's last solve,
// its list text, and failures that must show as an undrawn figure.
#include <string>

#include <gtest/gtest.h>

#include "desktop/figures_bridge.h"
#include "desktop/threads.h"
#include "hp/lib.h"

namespace {

// A budget reads only as a non-negative integer literal that fits in uint64: 2^64−1 reads, while
// 2^64, 5.0, -5, 1e3 and "7" give none. ms reads as any positive finite number, so 1e2 gives 100,
// while 0, a negative value, or 1e999 give none. In every case the request itself still reads.
TEST(FiguresRequest, BudgetAndDurationOnlyWhenTheyReadExactly) {
  struct Case {
    const char* extra;
    std::optional<std::uint64_t> budget;
    std::optional<double> ms;
  };
  const Case cases[] = {
      {R"("budget":0)", 0u, {}},
      {R"("budget":18446744073709551615)", 18446744073709551615u, {}},
      {R"("budget":18446744073709551616)", {}, {}},
      {R"("budget":5.0)", {}, {}},
      {R"("budget":-5)", {}, {}},
      {R"("budget":1e3)", {}, {}},
      {R"("budget":"7")", {}, {}},
      {R"("ms":2.5)", {}, 2.5},
      {R"("ms":1e2)", {}, 100.0},
      {R"("ms":0)", {}, {}},
      {R"("ms":-3)", {}, {}},
      {R"("ms":1e999)", {}, {}},
  };
  for (const Case& c : cases) {
    // The base request has key k, no inputs and a null target, and the case's extra field is
    // appended last.
    const std::string text = std::string(R"({"key":"k","inputs":{},"target":null,)") + c.extra + "}";
    const auto read = desktop::read_figures_request(text);
    ASSERT_TRUE(read.has_value()) << text;
    EXPECT_EQ(read->budget, c.budget) << text;
    EXPECT_EQ(read->ms, c.ms) << text;
  }
}

// Seventy inputs are given, either as an object or as an array of name and value pairs. Either
// way, only the first 64 are kept, in order, so the last one kept is x63.
TEST(FiguresRequest, AtMost64InputsInEitherShape) {
  std::string object = R"({"key":"k","inputs":{)";
  std::string array = R"({"key":"k","inputs":[)";
  for (int i = 0; i < 70; ++i) {
    std::string name = std::to_string(i);
    name.insert(name.begin(), 'x');
    if (i > 0) {
      object.push_back(',');
      array.push_back(',');
    }
    object.append("\"").append(name).append("\":\"1\"");
    array.append("[\"").append(name).append("\",\"1\"]");
  }
  for (const std::string& text : {object + "}}", array + "]}"}) {
    const auto read = desktop::read_figures_request(text);
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->request.inputs.size(), 64u);
    EXPECT_EQ(read->request.inputs.back().first, "x63");
  }
}

TEST(FiguresRequest, ListTextKeepsFieldOrder) {
  // The quote in the slug and the newline in the caption come out escaped. Empty fields are still
  // written, and an empty list gives "[]".
  const std::vector<qo::FigureRecord> figures = {{"s\"1", "T", "<svg/>", "c\n"}, {"", "", "", ""}};
  EXPECT_EQ(desktop::figure_list_text(figures),
            R"([{"slug":"s\"1","title":"T","svg":"<svg/>","caption":"c\n"},{"slug":"","title":"","svg":"","caption":""}])");
  EXPECT_EQ(desktop::figure_list_text({}), "[]");
}

// A broken request is a failure of the bridge, not "nothing to plot".
TEST(FiguresRequest, UnreadableRequestIsOneUndrawnFigure) {
  // The inputs are an empty text, an unclosed object and a truncated array. Each gives exactly one
  // figure with the failure slug and no image.
  for (const char* text : {"", "{", "[1,"}) {
    const auto figures = desktop::figures_request(hp::model_pack, text, false, 1.0f);
    ASSERT_EQ(figures.size(), 1u) << text;
    EXPECT_EQ(figures[0].slug, desktop::kFailedFiguresSlug);
    EXPECT_EQ(figures[0].image, nullptr);
  }
}

// These requests read correctly but do not solve: anion gap with no inputs, and the unknown key
// zz. Each gives an empty list, not the failure figure.
TEST(FiguresRequest, UnsolvedRequestHasNoFigures) {
  EXPECT_TRUE(desktop::figures_request(hp::model_pack, R"({"key":"hp_anion_gap","inputs":{},"target":null})", false,
                                       1.0f)
                  .empty());
  EXPECT_TRUE(desktop::figures_request(hp::model_pack, R"({"key":"zz","inputs":{},"target":null})", false, 1.0f).empty());
}

// There is no cached solve before solving. After compute_request_text, the cached solve holds the
// same steps as last_solve. Because lookup takes a parsed Json, extra blanks still hit while a
// changed Na misses. A nested run_on_thread sees nothing, so the cache belongs to the thread.
TEST(FiguresRequest, ReusesOnlyTheSameThreadsSolveOfTheSameRequest) {
  desktop::run_on_thread([] {
    const std::string request =
        R"({"key":"hp_anion_gap","inputs":{"Na":"140 mmol/L","Cl":"104 mmol/L","HCO3":"24 mmol/L"},"target":null})";
    auto doc = [](const std::string& text) { return std::get<qo::Json>(qo::parse_json(text)); };
    EXPECT_FALSE(desktop::cached_solve_for(doc(request)).has_value());
    desktop::compute_request_text(hp::model_pack(), request);
    const auto cached = desktop::cached_solve_for(doc(request));
    ASSERT_TRUE(cached.has_value());
    EXPECT_EQ(cached->answer.outcome, "SOLVED");
    EXPECT_EQ(cached->steps, desktop::last_solve()->steps);
    // Blanks between tokens do not matter; another value does.
    EXPECT_TRUE(desktop::cached_solve_for(doc(R"({ "key": "hp_anion_gap", "inputs": {"Na":"140 mmol/L","Cl":"104 mmol/L","HCO3":"24 mmol/L"}, "target": null })")).has_value());
    EXPECT_FALSE(desktop::cached_solve_for(doc(R"({"key":"hp_anion_gap","inputs":{"Na":"141 mmol/L","Cl":"104 mmol/L","HCO3":"24 mmol/L"},"target":null})")).has_value());
    desktop::run_on_thread([&] { EXPECT_FALSE(desktop::cached_solve_for(doc(request)).has_value()); });
  });
}

}  // namespace
