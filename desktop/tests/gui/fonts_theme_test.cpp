// The program's fonts and theme in a GUI context without a window: which
// face draws a glyph in each family, the sizes text is drawn at, and the
// toolkit style that each theme leaves behind.
#include <imgui.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/chrome.h"
#include "desktop/fonts.h"
#include "hp/data.h"
#include "shell/fonts.h"
#include "shell/headless.h"
#include "shell/widgets.h"
#include "ui/ui.h"

namespace {

class Gui : public ::testing::Test {
 protected:
  shell::HeadlessGui gui_{ui::install_fonts, ImVec2(800, 600)};

  template <class Body>
  void frame(Body body) {
    ImGui::NewFrame();
    ImGui::Begin("frame");
    body();
    ImGui::End();
    ImGui::Render();
  }
};

// One glyph of one face alone, baked the way the program bakes its fonts.
struct Metrics {
  float advance = -1;
  int width = -1, height = -1;
  std::uint64_t ink = 0;  // a checksum of the glyph's bitmap
  friend bool operator==(const Metrics&, const Metrics&) = default;
};

Metrics metrics(ImFontAtlas& atlas, const ImFontGlyph* g) {
  unsigned char* pixels = nullptr;
  int tw = 0;
  int th = 0;
  atlas.GetTexDataAsAlpha8(&pixels, &tw, &th);
  Metrics m;
  m.advance = g->AdvanceX;
  const int x0 = static_cast<int>(g->U0 * tw + 0.5f), x1 = static_cast<int>(g->U1 * tw + 0.5f);
  const int y0 = static_cast<int>(g->V0 * th + 0.5f), y1 = static_cast<int>(g->V1 * th + 0.5f);
  m.width = x1 - x0;
  m.height = y1 - y0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) m.ink = m.ink * 31 + pixels[y * tw + x];
  return m;
}

Metrics face_glyph(std::string_view face, float size, ImWchar c) {
  ImFontAtlas atlas;
  ImFontConfig config;
  config.FontDataOwnedByAtlas = false;
  config.OversampleH = 1;
  config.OversampleV = 1;
  config.PixelSnapH = true;
  static const ImWchar kAll[] = {0x0020, 0xFFFF, 0};
  ImFont* font = atlas.AddFontFromMemoryTTF(const_cast<char*>(face.data()), static_cast<int>(face.size()), size,
                                            &config, kAll);
  atlas.Build();
  const ImFontGlyph* g = font->FindGlyphNoFallback(c);
  return g != nullptr ? metrics(atlas, g) : Metrics{};
}

TEST_F(Gui, EachFamilyDrawsAGlyphWithTheFirstFaceThatHasIt) {
  struct Case {
    std::string_view family;
    float size;
    ImWchar glyph;
    std::string_view (*face)();
    std::string_view (*other)();  // a face of the family that must not draw it
    const char* what;
  };
  using namespace embedded;
  const Case cases[] = {
      {"proportional", 14.5f, 0x03B1, dejavu_sans, dejavu_serif, "Greek alpha"},
      {"bold", 24.0f, 0x03B1, dejavu_sans_bold, dejavu_sans, "Greek alpha in bold"},
      {"monospace", 14.0f, 0x006D, dejavu_sans_mono, dejavu_sans, "a Latin letter"},
      {"monospace", 14.0f, 0x222E, dejavu_sans, dejavu_sans_mono, "a contour integral Mono lacks"},
      {"math", 22.0f, 0x2211, dejavu_serif, dejavu_sans, "a summation sign"},
      {"math", 22.0f, 0x2201, dejavu_sans, dejavu_serif, "an operator Serif lacks"},
      {"math-it", 22.0f, 0x03B1, dejavu_serif_italic, dejavu_serif, "an italic alpha"},
      {"math-it", 22.0f, 0x2102, dejavu_serif, dejavu_serif_italic, "a double-struck C Serif Italic lacks"},
      {"math-bf", 22.0f, 0x0078, dejavu_serif_bold, dejavu_serif, "a bold x"},
  };
  for (const Case& c : cases) {
    ImFont* font = shell::family_font(c.family, c.size);
    ASSERT_NE(font, nullptr) << c.what;
    ASSERT_FLOAT_EQ(font->FontSize, c.size) << c.what;
    const ImFontGlyph* g = font->FindGlyphNoFallback(c.glyph);
    ASSERT_NE(g, nullptr) << c.what;
    const Metrics want = face_glyph(c.face(), c.size, c.glyph);
    ASSERT_NE(want, face_glyph(c.other(), c.size, c.glyph)) << "the faces must differ to tell them apart: " << c.what;
    EXPECT_EQ(metrics(*ImGui::GetIO().Fonts, g), want) << c.family << ": " << c.what;
  }
}

TEST_F(Gui, TextsFindTheirGlyphs) {
  // Combining dot above (equations), punctuation, scripts, arrows, operators,
  // technical symbols and the theme switch's sun and moon.
  const ImWchar glyphs[] = {0x0307, 0x2014, 0x2022, 0x2026, 0x00B7, 0x00B2, 0x2082, 0x2192,
                            0x2264, 0x2300, 0x2600, 0x263E, 0x0152, 0x03A9};
  for (std::string_view family : {"proportional", "bold", "math", "math-it", "math-bf"})
    for (ImWchar c : glyphs)
      EXPECT_NE(shell::family_font(family, 14.0f)->FindGlyphNoFallback(c), nullptr)
          << family << " U+" << std::hex << static_cast<int>(c);
}

TEST_F(Gui, TextIsDrawnFromTheNearestLargerBakedSize) {
  struct Case {
    std::string_view family;
    float size;
    float baked;
  };
  const Case cases[] = {{"proportional", 14.5f, 14.5f}, {"proportional", 14.0f, 14.0f}, {"proportional", 14.2f, 14.5f},
                        {"bold", 14.0f, 14.0f},         {"proportional", 11.0f, 12.0f},
                        {"proportional", 40.0f, 24.0f}, {"prose", 13.0f, 13.5f},        {"bold", 22.0f, 22.0f},
                        {"bold", 26.0f, 26.0f},         {"monospace", 17.0f, 17.0f},
                        {"math", 15.5f, 16.0f},         {"math", 11.625f, 12.0f},       {"unknown", 12.0f, 12.0f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(shell::family_font(c.family, c.size)->FontSize, c.baked) << c.family << " " << c.size;
  EXPECT_FLOAT_EQ(ImGui::GetIO().FontDefault->FontSize, desktop::kTextSizes.body);
}

// Characters the program's own texts carry are baked from the start: only
// what comes from outside (typed, pasted, on the command line) is asked for.
TEST_F(Gui, TheEmbeddedTextsNeedNoGlyphsBeyondTheFirstAtlas) {
  for (std::string_view text : {hp::pack_text(), hp::model_document_text(), hp::catalog_index_text()}) {
    shell::want_glyphs(text);
    EXPECT_FALSE(shell::refresh_fonts());
  }
}

// Characters beyond the program's own texts (a question typed in another
// script) are drawn with their own glyphs in every family once a text has
// asked for them; one that no embedded face holds is the replacement mark.
TEST_F(Gui, EveryCharacterOfTheFacesDrawsAsItsOwnGlyph) {
  struct Case {
    const char* text;
    ImWchar glyph;
    const char* what;
  } const cases[] = {
      {"Привет", 0x041F, "a Cyrillic letter"},     {"Łódź", 0x0141, "a Latin Extended-A letter"},
      {"ἀρχή", 0x1F00, "a Greek Extended letter"}, {"Բարեւ", 0x0532, "an Armenian letter"},
  };
  std::string all;
  for (const Case& c : cases) all += c.text;
  shell::want_glyphs(all);
  shell::refresh_fonts();
  for (std::string_view family : {"proportional", "monospace", "bold", "math", "math-it", "math-bf"}) {
    for (float size : shell::baked_sizes(family)) {
      const ImFont* font = shell::family_font(family, size);
      for (const Case& c : cases) {
        const ImFontGlyph* g = font->FindGlyphNoFallback(c.glyph);
        ASSERT_NE(g, nullptr) << family << " " << size << ": " << c.what;
        EXPECT_EQ(g->Codepoint, c.glyph) << family << " " << size << ": " << c.what;
        EXPECT_GT(g->X1 - g->X0, 0.0f) << family << " " << size << ": " << c.what << " has ink";
      }
      EXPECT_EQ(font->FallbackChar, 0xFFFD) << family << " " << size;
    }
  }
  frame([&] {
    // Drawn with their own glyphs, the words are not as wide as runs of marks.
    const std::string marks = "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD";
    EXPECT_NE(ImGui::CalcTextSize("Привет").x, ImGui::CalcTextSize(marks.c_str()).x);
    EXPECT_NE(ImGui::CalcTextSize("Привет").x, ImGui::CalcTextSize("??????").x);
  });

  // A CJK ideograph: no face holds it, nothing is baked, the mark draws it.
  shell::want_glyphs("中文");
  EXPECT_FALSE(shell::refresh_fonts()) << "a character no face holds asks for no new atlas";
  const ImFont* body = shell::family_font("proportional", 14.5f);
  EXPECT_EQ(body->FindGlyphNoFallback(0x4E2D), nullptr);
  EXPECT_EQ(body->FindGlyph(0x4E2D)->Codepoint, 0xFFFD);
  EXPECT_EQ(body->FindGlyph(0x4E2D), body->FindGlyphNoFallback(0xFFFD));

  // Asked for again, the baked pages need no new atlas.
  shell::want_glyphs(all);
  EXPECT_FALSE(shell::refresh_fonts());
}

TEST_F(Gui, HeadingsAreBoldAt22Points) {
  frame([] {
    shell::FontScope heading(shell::kBold, desktop::kTextSizes.heading);
    EXPECT_FLOAT_EQ(ImGui::GetFontSize(), 22.0f);
    EXPECT_EQ(std::string_view(ImGui::GetFont()->ConfigData->Name), "bold");
  });
  frame([] { EXPECT_FLOAT_EQ(ImGui::GetFontSize(), 14.5f) << "the scope ends with its text"; });
}

TEST_F(Gui, ThemeSwitchLeavesTheOtherThemesColoursAndKeepsSpacing) {
  auto same = [](ImVec4 a, desktop::Rgba b) {
    return a.x == b.r / 255.0f && a.y == b.g / 255.0f && a.z == b.b / 255.0f && a.w == b.a / 255.0f;
  };
  for (bool first : {true, false}) {
    ui::apply_theme(first);
    ui::apply_theme(!first);
    const desktop::ThemeColours t = desktop::theme_colours(!first);
    const ImGuiStyle& s = ImGui::GetStyle();
    EXPECT_TRUE(same(s.Colors[ImGuiCol_Text], t.text));
    EXPECT_TRUE(same(s.Colors[ImGuiCol_Border], t.border));
    EXPECT_TRUE(same(s.Colors[ImGuiCol_FrameBg], t.extreme));
    EXPECT_TRUE(same(s.Colors[ImGuiCol_WindowBg], t.window));
    EXPECT_EQ(s.WindowRounding, 10.0f);
    EXPECT_EQ(s.FrameRounding, 6.0f);
    EXPECT_EQ(s.ItemSpacing.x, 8.0f);
    EXPECT_EQ(s.ItemSpacing.y, 7.0f);
    EXPECT_EQ(s.FramePadding.x, 10.0f);
    EXPECT_EQ(s.FramePadding.y, 5.0f);
    EXPECT_EQ(shell::widget_height(), 26.0f);
  }
}

// The selection is the accent at 45 % (dark) or 25 % (light) opacity: the
// theme's premultiplied colour handed to ImGui, which blends straight alpha,
// gives that over the field it selects in.
TEST_F(Gui, SelectionBlendsToTheAccentAtItsOpacity) {
  const struct {
    bool dark;
    desktop::Rgba field;
    desktop::Rgba seen;
  } cases[] = {{true, {0x14, 0x13, 0x1a, 255}, {0x7e, 0x33, 0x50, 255}},
               {false, {0xfa, 0xf9, 0xfc, 255}, {0xf3, 0xc6, 0xd9, 255}}};
  for (const auto& c : cases) {
    ui::apply_theme(c.dark);
    const ImU32 packed = ImGui::ColorConvertFloat4ToU32(ImGui::GetStyle().Colors[ImGuiCol_TextSelectedBg]);
    const float alpha = static_cast<float>((packed >> IM_COL32_A_SHIFT) & 0xff) / 255.0f;
    auto over = [&](int shift, std::uint8_t field) {
      const float channel = static_cast<float>((packed >> shift) & 0xff);
      return static_cast<int>(channel * alpha + field * (1.0f - alpha) + 0.5f);
    };
    EXPECT_NEAR(over(IM_COL32_R_SHIFT, c.field.r), c.seen.r, 1) << c.dark;
    EXPECT_NEAR(over(IM_COL32_G_SHIFT, c.field.g), c.seen.g, 1) << c.dark;
    EXPECT_NEAR(over(IM_COL32_B_SHIFT, c.field.b), c.seen.b, 1) << c.dark;
    EXPECT_EQ(static_cast<int>(alpha * 255.0f + 0.5f), desktop::theme_colours(c.dark).selection.a);
  }
}

TEST_F(Gui, ScreensWithMorePixelsPerPointGetFontsBakedForThem) {
  float width_at_1 = 0.0f;
  frame([&] { width_at_1 = ImGui::CalcTextSize("Morvane Human Physiology").x; });
  EXPECT_FALSE(shell::refresh_fonts()) << "already baked for one pixel per point";

  ImGui::GetIO().DisplayFramebufferScale = ImVec2(2.0f, 2.0f);
  ASSERT_TRUE(shell::refresh_fonts());
  EXPECT_FALSE(shell::refresh_fonts()) << "baked once per change";
  unsigned char* pixels = nullptr;
  int w = 0;
  int h = 0;
  ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  EXPECT_FLOAT_EQ(shell::family_font(shell::kProportional, 14.5f)->FontSize, 29.0f);
  EXPECT_FLOAT_EQ(shell::family_font("math", 11.0f)->FontSize, 24.0f);
  frame([&] {
    EXPECT_FLOAT_EQ(ImGui::GetFontSize(), 14.5f) << "sizes stay in points";
    EXPECT_NEAR(ImGui::CalcTextSize("Morvane Human Physiology").x, width_at_1, 2.0f);
    shell::FontScope heading(shell::kBold, 22.0f);
    EXPECT_FLOAT_EQ(ImGui::GetFontSize(), 22.0f);
  });
}

// A styled text is as large in points where the fonts are baked at twice
// the size for a screen with two pixels per point as where they are not.
TEST_F(Gui, StyledTextKeepsItsPointSizeAtEveryPixelScale) {
  struct Case {
    std::string_view family;  // empty: the style names no font, the current one's family draws
    float size;
  } const cases[] = {{shell::kProportional, 12.0f}, {shell::kProportional, 14.5f}, {shell::kBold, 22.0f},
                     {shell::kMonospace, 17.0f},    {"math-it", 14.5f},            {"", 18.0f}};
  const std::string_view text = "Morvane Human Physiology";
  std::vector<float> widths_at_1;
  for (float scale : {1.0f, 2.0f}) {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplayFramebufferScale = ImVec2(scale, scale);
    shell::refresh_fonts();
    unsigned char* pixels = nullptr;
    int w = 0;
    int h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    frame([&] {
      ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 1000.0f);  // one line each
      for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        ImFont* font = c.family.empty() ? nullptr : shell::family_font(c.family, c.size);
        shell::styled_text(text, {font, c.size, 0});
        const ImVec2 size = ImGui::GetItemRectSize();
        EXPECT_FLOAT_EQ(size.y, c.size) << c.family << " " << c.size << " at " << scale << " pixels per point";
        if (scale == 1.0f)
          widths_at_1.push_back(size.x);
        else
          // Glyph advances round to whole pixels: a few per cent apart.
          EXPECT_NEAR(size.x, widths_at_1[i], 0.03f * widths_at_1[i]) << c.family << " " << c.size;
      }
      ImGui::PopTextWrapPos();
      EXPECT_FLOAT_EQ(ImGui::GetFontSize(), 14.5f) << "the text's size ends with it";
    });
  }
}

}  // namespace
