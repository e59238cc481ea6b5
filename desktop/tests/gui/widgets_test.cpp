// The shell's widgets and the rows built from them, measured on what they
// hand to the renderer in a GUI context without a window: where a framed
// area's content starts, the size buttons are laid out and drawn at, their
// outline, and which texts of a row share a baseline.
#include <imgui.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/app_state.h"
#include "desktop/chrome.h"
#include "shell/fonts.h"
#include "shell/widgets.h"
#include "tests/gui/page_frame.h"
#include "ui/input_form.h"
#include "ui/ui.h"

namespace {

using gui_test::kLeft;
using gui_test::kTop;

struct Extent {
  float x0 = FLT_MAX, y0 = FLT_MAX, x1 = -FLT_MAX, y1 = -FLT_MAX;
  int count = 0;
  void add(ImVec2 p) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
    ++count;
  }
};

// Proportional text at `size` points, measurable outside a frame.
shell::TextStyle sans(float size) { return {shell::family_font(shell::kProportional, size), size, 0}; }

class Widgets : public gui_test::PageFrame {
 protected:
  Widgets() : PageFrame(true, ImVec2(1400, 1000)) {}

  static ImU32 style_colour(ImGuiCol which) { return ImGui::GetColorU32(ImGui::GetStyle().Colors[which]); }

  // The vertices of the last frame in `colour`; glyphs only (quads textured
  // from the font atlas, not its white pixel) when asked.
  static Extent drawn(ImU32 colour, bool glyphs_only = false, const ImDrawList* only = nullptr) {
    Extent e;
    const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l) {
      if (only != nullptr && data->CmdLists[l] != only) continue;
      for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) {
        if (v.col != colour) continue;
        if (glyphs_only && v.uv.x == white.x && v.uv.y == white.y) continue;
        e.add(v.pos);
      }
    }
    return e;
  }

  // The bottoms of the glyph quads in `colour`, in drawing order, within the
  // rows y0..y1: for a letter that stands on the line (H, E, R, ...) its
  // baseline.
  static std::vector<float> glyph_bottoms(ImU32 colour, float y0 = -FLT_MAX, float y1 = FLT_MAX) {
    std::vector<float> out;
    const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l) {
      const ImVector<ImDrawVert>& v = data->CmdLists[l]->VtxBuffer;
      for (int i = 0; i + 3 < v.Size; ++i) {
        // A glyph: four textured corners in one colour, clockwise from the
        // top left.
        bool quad = !(v[i].uv.x == white.x && v[i].uv.y == white.y);
        for (int k = 0; k < 4; ++k) quad = quad && v[i + k].col == colour;
        quad = quad && v[i].pos.y == v[i + 1].pos.y && v[i + 2].pos.y == v[i + 3].pos.y &&
               v[i].pos.x == v[i + 3].pos.x && v[i + 1].pos.x == v[i + 2].pos.x && v[i + 2].pos.y > v[i].pos.y;
        if (!quad) continue;
        if (v[i + 2].pos.y >= y0 && v[i + 2].pos.y <= y1) out.push_back(v[i + 2].pos.y);
        i += 3;
      }
    }
    return out;
  }
};

// Every framed area's content starts at its inner margin on all four sides:
// a page card, a value card and the equation box.
TEST_F(Widgets, FramedContentStartsAtItsInnerMargin) {
  const struct {
    const char* what;
    float margin_x, margin_y;
  } cases[] = {{"page card", 16, 16}, {"value card", 12, 8}, {"equation box", 14, 10}};
  for (const auto& c : cases) {
    shell::BoxStyle style;
    style.margin_x = c.margin_x;
    style.margin_y = c.margin_y;
    style.space_after = 0;
    ImVec2 text;
    ImVec2 last;
    ImVec2 box_min;
    ImVec2 box_max;
    draw_page([&] {
      shell::box("box", 400.0f, style, [&] {
        shell::styled_text("First line", {nullptr, 14.5f, 0});
        text = ImGui::GetItemRectMin();
        ImGui::Dummy(ImVec2(100, 20));
        last = ImGui::GetItemRectMax();
      });
      box_min = ImGui::GetItemRectMin();
      box_max = ImGui::GetItemRectMax();
    });
    EXPECT_FLOAT_EQ(text.x - box_min.x, c.margin_x) << c.what;
    EXPECT_FLOAT_EQ(text.y - box_min.y, c.margin_y) << c.what;
    EXPECT_FLOAT_EQ(box_max.y - last.y, c.margin_y) << c.what;
    EXPECT_FLOAT_EQ(box_max.x - box_min.x, 400.0f) << c.what;
  }
}

// A button is laid out and drawn at the text size it is given: one line is
// the widget height (26) tall and as wide as its text plus the padding (10 on
// each side); two lines are two lines plus the padding (5 above and below).
TEST_F(Widgets, ButtonsAreLaidOutAndDrawnAtTheirSize) {
  const std::string text = "HEIGHT OF A TILE";
  for (float size : {12.0f, 14.0f}) {
    const float width = shell::measure(text, sans(size)).x;
    ImVec2 one;
    draw_page([&] {
      shell::wrapping_button("b", text, 1000.0f, size);
      one = ImGui::GetItemRectSize();
    });
    EXPECT_FLOAT_EQ(one.x, width + 20.0f) << size;
    EXPECT_FLOAT_EQ(one.y, 26.0f) << size;
    const Extent ink = drawn(style_colour(ImGuiCol_Text), true);
    EXPECT_NEAR(ink.x1 - ink.x0, width, 3.0f) << "drawn at " << size << " points";

    ImVec2 two;
    draw_page([&] {
      shell::wrapping_button("b", text, width * 0.7f + 20.0f, size);
      two = ImGui::GetItemRectSize();
    });
    EXPECT_FLOAT_EQ(two.y, 2.0f * size + 10.0f) << size;
  }
}

// Buttons carry the 1-point outline of inactive widgets in the theme's
// border colour: in the dark theme the fill alone barely differs from a card.
TEST_F(Widgets, ButtonsHaveTheOutlineOfInactiveWidgets) {
  ImVec2 min;
  ImVec2 max;
  draw_page([&] {
    shell::wrapping_button("b", "Body mass index", 1000.0f);
    min = ImGui::GetItemRectMin();
    max = ImGui::GetItemRectMax();
  });
  const Extent outline = drawn(ImGui::GetColorU32(ImGuiCol_Border));
  ASSERT_GT(outline.count, 0) << "no outline";
  EXPECT_NEAR(outline.x0, min.x, 1.5f);
  EXPECT_NEAR(outline.y0, min.y, 1.5f);
  EXPECT_NEAR(outline.x1, max.x, 1.5f);
  EXPECT_NEAR(outline.y1, max.y, 1.5f);
}

// A label that starts a wrapping row of buttons sits on the baseline of the
// buttons' text while the first button shares its line, whatever the two
// sizes; when the first button wraps, the label keeps the top of its line
// and the buttons start one item spacing below it.
TEST_F(Widgets, ARowsLabelSitsOnTheBaselineOfItsButtons) {
  const ImU32 label_colour = IM_COL32(250, 10, 10, 255);
  const std::vector<std::string> buttons = {"HELIX", "TILE"};
  const struct {
    std::string_view family;
    float size;
  } labels[] = {{shell::kProportional, 12.0f}, {shell::kBold, 14.5f}};
  for (const auto& [family, label_size] : labels) {
    const shell::TextStyle label{shell::family_font(family, label_size), label_size, label_colour};
    draw_page([&] {
      ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 600.0f);
      shell::wrapping_button_row("FILE LIST", label, buttons, 12.0f);
      ImGui::PopTextWrapPos();
    });
    const std::vector<float> label_lines = glyph_bottoms(label_colour);
    const std::vector<float> button_lines = glyph_bottoms(style_colour(ImGuiCol_Text));
    ASSERT_FALSE(label_lines.empty());
    ASSERT_FALSE(button_lines.empty());
    EXPECT_FLOAT_EQ(label_lines.front(), button_lines.front()) << label_size;
    EXPECT_FLOAT_EQ(label_lines.front(), label_lines.back()) << label_size;
  }
  // Too narrow for the first button beside the label.
  ImVec2 label_min;
  ImVec2 label_max;
  ImVec2 first_button;
  draw_page([&] {
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 90.0f);
    ImGui::PushID("row");
    shell::wrapping_button_row("FILE LIST", {nullptr, 12.0f, label_colour}, buttons, 12.0f);
    ImGui::PopID();
    ImGui::PopTextWrapPos();
  });
  const Extent label_ink = drawn(label_colour, true);
  const Extent button_ink = drawn(style_colour(ImGuiCol_Text), true);
  label_min = ImVec2(label_ink.x0, label_ink.y0);
  label_max = ImVec2(label_ink.x1, label_ink.y1);
  first_button = ImVec2(button_ink.x0, button_ink.y0);
  EXPECT_LT(label_min.y, kTop + 12.0f) << "the label keeps the top of its line";
  EXPECT_GT(first_button.y, label_max.y + 7.0f) << "the buttons start below it";
}

// A long capability title wraps onto more lines of the list instead of being
// cut at the list's edge.
TEST_F(Widgets, SelectableTitlesWrapInsteadOfBeingCut) {
  const std::string title = "Body surface area (DuBois, Mosteller, Haycock, Gehan-George)";
  ImVec2 size;
  draw_page([&] {
    ImGui::BeginChild("list", ImVec2(220, 300));
    shell::wrapping_selectable("cap", title, false);
    size = ImGui::GetItemRectSize();
    ImGui::EndChild();
  });
  EXPECT_GE(size.y, 2.0f * 14.5f);
  const Extent ink = drawn(style_colour(ImGuiCol_Text), true);
  EXPECT_LE(ink.x1, kLeft + 220.0f);
  const float one_line = shell::measure(title, sans(14.5f)).x;
  EXPECT_GT(one_line, 220.0f) << "the case needs a title wider than the list";
}

// Hover texts are in the body text style and the theme's text colour, even
// over an item drawn in another font and colour (the accent product name).
TEST_F(Widgets, HoverTextsAreInTheBodyStyle) {
  const ImU32 theme_text = style_colour(ImGuiCol_Text);
  ImVec2 centre;
  auto draw = [&] {
    shell::FontScope font(shell::kBold, 19.0f);
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(255, 92, 147, 255));
    shell::ButtonLook look;
    look.size = 19.0f;
    look.font = shell::family_font(shell::kBold, 19.0f);
    look.frame = false;
    shell::button("##home", "Morvane", look);
    centre = ImVec2((ImGui::GetItemRectMin().x + ImGui::GetItemRectMax().x) * 0.5f,
                    (ImGui::GetItemRectMin().y + ImGui::GetItemRectMax().y) * 0.5f);
    shell::hover_text("HIT THE LINE");
    ImGui::PopStyleColor();
  };
  draw_page(draw);
  ImGui::GetIO().MousePos = centre;
  draw_page(draw);
  draw_page(draw);
  const ImGuiWindow* tooltip = ImGui::FindWindowByName("##Tooltip_00");
  ASSERT_NE(tooltip, nullptr);
  ASSERT_TRUE(tooltip->WasActive);
  const Extent ink = drawn(theme_text, true, tooltip->DrawList);
  ASSERT_GT(ink.count, 0) << "the hover text is not in the theme's text colour";
  const float body = shell::measure("HIT THE LINE", sans(14.5f)).x;
  EXPECT_NEAR(ink.x1 - ink.x0, body, 3.0f) << "not at the body size";
}

// The top bar's ask box, Ask, the theme switch and About are one height and
// their texts, and the product name's, share one baseline.
TEST_F(Widgets, TopBarItemsShareOneHeightAndBaseline) {
  desktop::DesktopApp app;
  app.dark = true;
  const desktop::Palette& palette = desktop::palette(true);
  draw_page([&] {
    ImGui::BeginChild("bar", ImVec2(1200, 60), false, ImGuiWindowFlags_NoBackground);
    ui::draw_top_bar(app, palette);
    ImGui::EndChild();
  });
  // Fills: the ask box's and the three buttons'.
  const Extent field = drawn(style_colour(ImGuiCol_FrameBg));
  const Extent buttons = drawn(style_colour(ImGuiCol_Button));
  ASSERT_GT(field.count, 0);
  ASSERT_GT(buttons.count, 0);
  EXPECT_NEAR(field.y1 - field.y0, 26.0f, 1.0f);
  EXPECT_NEAR(buttons.y1 - buttons.y0, 26.0f, 1.0f);
  EXPECT_NEAR(field.y0, buttons.y0, 0.01f);
  // Letters standing on the line: "A" of the hint and of "Ask" (greyed), "A"
  // of About, "L" of "☀ Light" (after the sun), "M" of the product name.
  const float hint = glyph_bottoms(style_colour(ImGuiCol_TextDisabled)).at(0);
  ImGui::GetStyle().Alpha = ImGui::GetStyle().DisabledAlpha;
  const float ask = glyph_bottoms(style_colour(ImGuiCol_Text)).at(0);
  ImGui::GetStyle().Alpha = 1.0f;
  const std::vector<float> right = glyph_bottoms(style_colour(ImGuiCol_Text));
  const float name = glyph_bottoms(ui::colour(palette.accent)).at(0);
  EXPECT_FLOAT_EQ(ask, hint);
  EXPECT_FLOAT_EQ(right.at(0), hint) << "About";
  EXPECT_FLOAT_EQ(right.at(6), hint) << "the theme switch";
  EXPECT_FLOAT_EQ(name, hint) << "the product name";
}

// Beside Compute and Reset, "Runs on this computer, offline." sits on the
// baseline of their text; when the row wraps it starts the next line one
// item spacing below. The form card ends its margin below the row.
TEST_F(Widgets, TheOfflineNoteSitsOnTheActionRowsBaseline) {
  const desktop::Palette& palette = desktop::palette(true);
  for (float width : {700.0f, 260.0f}) {
    desktop::CapabilityPage page;
    desktop::PageClicks clicks;
    float card_bottom = 0.0f;
    draw_page([&] {
      shell::BoxStyle card;
      card.space_after = 0;
      shell::box("form", width, card, [&] { ui::show_input_form(page, width - 32.0f, palette, {}, {}, clicks); });
      card_bottom = ImGui::GetItemRectMax().y;
    });
    // The fill's own corners lie half a pixel inside its edges, under the
    // anti-aliased fringe.
    const Extent compute = drawn(ui::colour(0xe0306f));
    ASSERT_GT(compute.count, 0);
    const float row_bottom = compute.y1 + 0.5f;
    const std::vector<float> reset = glyph_bottoms(style_colour(ImGuiCol_Text), compute.y0, compute.y1);
    const std::vector<float> note = glyph_bottoms(ui::colour(palette.weak), compute.y0, FLT_MAX);
    ASSERT_FALSE(reset.empty());
    ASSERT_FALSE(note.empty());
    if (width > 600.0f) {
      EXPECT_FLOAT_EQ(note.front(), reset.front()) << "R of Runs on the line of R of Reset";
      EXPECT_NEAR(card_bottom - row_bottom, 16.0f, 0.01f) << "the card's margin below the row";
    } else {
      const float top = note.front() - shell::ascent(sans(12.0f));
      EXPECT_NEAR(top, row_bottom + 7.0f, 0.5f) << "on a line of its own, one item spacing below";
    }
  }
}

}  // namespace
