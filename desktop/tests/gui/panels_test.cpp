// The answer panel, the figures panel and the model page drawn in a GUI
// context without a window: everything stays inside the page column, however
// long the value or narrow the column, and a capability button opens its page.
#include <imgui.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <deque>
#include <functional>
#include <string>

#include "desktop/app_state.h"
#include "hp/lib.h"
#include "shell/widgets.h"
#include "tests/gui/page_frame.h"
#include "ui/panels.h"
#include "ui/ui.h"

namespace {

using gui_test::kLeft;
// Each extent check widens the column by this much on both sides, so the soft edge of an outline
// drawn on the column's border still passes.
constexpr float kFringe = 1.5f;  // anti-aliasing outside a hairline

// Light theme on a 1400 by 4000 display, which the window opened by draw_page fills.
class PanelsGui : public gui_test::PageFrame {
 protected:
  PanelsGui() : PageFrame(false, ImVec2(1400, 4000)) {}

  // Draws one frame with `body` at x = kLeft; returns the horizontal extent
  // of everything drawn.
  std::pair<float, float> frame(const std::function<void()>& body) {
    draw_page(body);
    // Starts inverted, so if no vertex is drawn the pair comes back with lo greater than hi;
    // AnUnknownModelDrawsNothing relies on this. Every draw list is scanned, so any other window
    // in the frame counts too.
    float lo = FLT_MAX;
    float hi = -FLT_MAX;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l)
      for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) {
        lo = std::min(lo, v.pos.x);
        hi = std::max(hi, v.pos.x);
      }
    return {lo, hi};
  }
};

// A solved answer whose first value shows `value` in two of its fields, next to a long output
// name, a long heading and a long explanation, so narrow columns force wrapping.
desktop::CapabilityPage solved_page(std::string value) {
  desktop::CapabilityPage page;
  desktop::AnswerView answer;
  answer.outcome = "SOLVED";
  answer.solved = true;
  answer.values.push_back({"n", "a count", value, value, "kPa"});
  answer.values.push_back({"a_rather_long_output_name", "", "1.5", "1.5", ""});
  answer.heading = "A heading line that is long enough to wrap in a narrow column of the page";
  answer.assumptions = {"x > 0", "y > 0"};
  answer.explanation = "What the numbers mean, in a sentence that wraps when the column is narrow.";
  answer.ms = 0.4;
  page.answer = answer;
  return page;
}

TEST_F(PanelsGui, AnswerCardsStayInsideTheColumnAtEveryWidth) {
  const desktop::Palette& palette = desktop::palette(false);
  // A short number, a 2000-digit run with no place to break, and 3000 spaces before a single
  // digit, each tried at widths from narrow to wide.
  for (const std::string& value : {std::string("99.73"), std::string(2000, '7'), std::string(3000, ' ') + "1"}) {
    const desktop::CapabilityPage page = solved_page(value);
    for (float width : {300.0f, 420.0f, 900.0f, 1180.0f}) {
      const auto [lo, hi] = frame([&] { ui::draw_answer_panel(page, width, palette); });
      EXPECT_GE(lo, kLeft - kFringe) << width;
      // The value's size tells the three values apart in a failure.
      EXPECT_LE(hi, kLeft + width + kFringe) << width << " " << value.size();
    }
  }
}

// Dark theme; the three figure entries set only a title and caption, so each card is laid out
// without an image.
TEST_F(PanelsGui, FigureCardsWithoutImagesStayInsideTheColumn) {
  const desktop::Palette& palette = desktop::palette(true);
  desktop::CapabilityPage page = solved_page("1");
  for (int i = 0; i < 3; ++i) {
    desktop::FigureTexture entry;
    entry.figure.title = "A figure title long enough to wrap inside a narrow card of the grid";
    entry.figure.caption = "Its caption, which is longer still and wraps as well inside the card.";
    page.figures.push_back(entry);
  }
  for (float width : {300.0f, 899.0f, 900.0f, 1180.0f}) {
    const auto [lo, hi] = frame([&] { ui::draw_figures_panel(page, width, palette); });
    EXPECT_GE(lo, kLeft - kFringe) << width;
    EXPECT_LE(hi, kLeft + width + kFringe) << width;
  }
}

TEST_F(PanelsGui, ModelPageStaysInsideTheColumnAndAClickOpensACapability) {
  // Spawned jobs are only queued and never run, so the opened page stays busy and the jobs can be
  // counted.
  std::deque<std::function<void()>> jobs;
  desktop::DesktopApp app;
  app.services.spawn = [&](std::function<void()> job) {
    jobs.push_back(std::move(job));
    return true;
  };
  const desktop::Palette& palette = desktop::palette(false);
  for (float width : {300.0f, 720.0f, 1180.0f}) {
    const auto [lo, hi] = frame([&] { ui::draw_model_page(app, hp::kModelId, width, palette); });
    EXPECT_GE(lo, kLeft - kFringe) << width;
    EXPECT_LE(hi, kLeft + width + kFringe) << width;
  }
  // Drawing the page must not open anything by itself.
  EXPECT_EQ(app.capability(), nullptr);
  // Click down the first topic card's left edge until a button takes it.
  ImGuiIO& io = ImGui::GetIO();
  // Each 6-point step down the card's left side presses in one frame and releases in the next,
  // since an ImGui button reports its click on release. The loop stops at the first capability
  // that opens.
  for (float y = 10.0f; y < 1000.0f && app.capability() == nullptr; y += 6.0f) {
    io.MousePos = ImVec2(kLeft + 40.0f, y);
    io.MouseDown[0] = true;
    frame([&] { ui::draw_model_page(app, hp::kModelId, 720.0f, palette); });
    io.MouseDown[0] = false;
    frame([&] { ui::draw_model_page(app, hp::kModelId, 720.0f, palette); });
  }
  const desktop::CapabilityPage* page = app.capability();
  ASSERT_NE(page, nullptr);
  // The card clicked first is expected to be the first capability of the model's first topic in
  // the catalog index.
  const desktop::IndexModel* model = desktop::find_index_model(desktop::load_catalog_index(), hp::kModelId);
  EXPECT_EQ(page->key, model->topics.front().caps.front().key);
  EXPECT_TRUE(page->busy);  // its worked example is computing
  // Opening the capability queued exactly one computation.
  EXPECT_EQ(jobs.size(), 1u);
}

TEST_F(PanelsGui, SpaceBelowAnItemIsExactAndNeverAddsUp) {
  const struct {
    int calls;
    float space;
  } cases[] = {{1, 10.0f}, {2, 10.0f}, {3, 2.0f}, {1, 0.0f}};
  for (const auto& c : cases) {
    // The -1 makes a body that never ran fail the check.
    float gap = -1.0f;
    frame([&] {
      ImGui::Dummy(ImVec2(50, 20));
      const float bottom = ImGui::GetItemRectMax().y;
      for (int i = 0; i < c.calls; ++i) shell::vspace(c.space);
      ImGui::Dummy(ImVec2(50, 20));
      gap = ImGui::GetItemRectMin().y - bottom;
    });
    EXPECT_FLOAT_EQ(gap, c.space) << c.calls << " calls";
  }
  // A card leaves its space below itself, the same way.
  float gap = -1.0f;
  frame([&] {
    shell::BoxStyle style;
    style.space_after = 10.0f;
    // The next item must land exactly space_after (10) below the box's item rectangle.
    shell::box("card", 300.0f, style, [] { ImGui::TextUnformatted("inside"); });
    const float bottom = ImGui::GetItemRectMax().y;
    ImGui::Dummy(ImVec2(50, 20));
    gap = ImGui::GetItemRectMin().y - bottom;
  });
  EXPECT_FLOAT_EQ(gap, 10.0f);
}

// The next item stays beside the one before while it ends within one item
// spacing (8 points) of the room's right edge, here 300 points from the left.
TEST_F(PanelsGui, AnItemGoesOnTheSameLineWhileItFits) {
  const struct {
    float before;
    float width;
    bool same_line;
  } cases[] = {{100.0f, 150.0f, true}, {100.0f, 200.0f, true}, {100.0f, 201.0f, false},
               {280.0f, 20.0f, true},  {280.0f, 21.0f, false}, {10.0f, 400.0f, false}};
  for (const auto& c : cases) {
    ImVec2 first;
    ImVec2 next;
    frame([&] {
      // This wrap position sets the room's right edge that same_line_or_wrap measures against.
      ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 300.0f);
      ImGui::Dummy(ImVec2(c.before, 20));
      first = ImGui::GetItemRectMin();
      shell::same_line_or_wrap(c.width);
      ImGui::Dummy(ImVec2(c.width, 20));
      next = ImGui::GetItemRectMin();
      ImGui::PopTextWrapPos();
    });
    const std::string what = std::to_string(c.before) + " then " + std::to_string(c.width);
    if (c.same_line) {
      EXPECT_FLOAT_EQ(next.x, kLeft + c.before + 8.0f) << what;
      EXPECT_FLOAT_EQ(next.y, first.y) << what;
    } else {
      EXPECT_FLOAT_EQ(next.x, kLeft) << what;
      // The wrapped item starts the next line: 20 for the first item's height plus the 7-point
      // vertical item spacing.
      EXPECT_FLOAT_EQ(next.y, first.y + 20.0f + 7.0f) << what;
    }
  }
}

TEST_F(PanelsGui, AnUnknownModelDrawsNothing) {
  desktop::DesktopApp app;
  const auto [lo, hi] = frame([&] { ui::draw_model_page(app, "no_such_model", 800.0f, desktop::palette(false)); });
  // Both bounds keep their starting values when no vertex was drawn.
  EXPECT_GT(lo, hi);  // no vertex at all
}

}  // namespace
