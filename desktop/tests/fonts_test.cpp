// The embedded faces and the private font set that figure text is drawn
// with: which face each style of figure text gets, on every thread.
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-font.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <latch>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "desktop/fonts.h"
#include "desktop/render.h"
#include "render_fixture.h"

namespace {

using desktop::FigureImage;
using render_fixture::figure_document;

// ---- The embedded faces ------------------------------------------------------------------

TEST(FontsEmbedded, SixTrueTypeFacesAreLinkedIn) {
  struct Case {
    const char* name;
    std::string_view bytes;
    std::size_t size;  // 0: only checked to be a font
  };
  const Case cases[] = {
      {"DejaVu Sans", embedded::dejavu_sans(), 759720},
      {"DejaVu Sans Bold", embedded::dejavu_sans_bold(), 708920},
      {"DejaVu Sans Mono", embedded::dejavu_sans_mono(), 343140},
      {"DejaVu Serif", embedded::dejavu_serif(), 0},
      {"DejaVu Serif Italic", embedded::dejavu_serif_italic(), 0},
      {"DejaVu Serif Bold", embedded::dejavu_serif_bold(), 0},
  };
  for (const auto& c : cases) {
    ASSERT_GT(c.bytes.size(), 100000u) << c.name;
    if (c.size != 0) {
      EXPECT_EQ(c.bytes.size(), c.size) << c.name;
    }
    EXPECT_EQ(c.bytes.substr(0, 4), std::string_view("\0\1\0\0", 4)) << c.name;  // TrueType
  }
}

// ---- The font set ------------------------------------------------------------------------

std::string pattern_text(FcPattern* pattern, const char* object) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch) return {};
  return reinterpret_cast<const char*>(value);
}

int pattern_weight(FcPattern* pattern) {
  int weight = -1;
  FcPatternGetInteger(pattern, FC_WEIGHT, 0, &weight);
  return weight;
}

TEST(FontsDatabase, HoldsOnlyTheThreeFigureFacesAndIsTheProcessConfiguration) {
  const desktop::FigureFonts& fonts = desktop::svg_font_database();
  ASSERT_NE(fonts.config, nullptr) << fonts.problem;
  EXPECT_EQ(fonts.default_family, "DejaVu Sans");

  FcFontSet* system = FcConfigGetFonts(fonts.config, FcSetSystem);
  EXPECT_TRUE(system == nullptr || system->nfont == 0);
  FcFontSet* app = FcConfigGetFonts(fonts.config, FcSetApplication);
  ASSERT_NE(app, nullptr);
  std::set<std::pair<std::string, int>> faces;
  std::set<std::string> files;
  for (int i = 0; i < app->nfont; ++i) {
    faces.emplace(pattern_text(app->fonts[i], FC_FAMILY), pattern_weight(app->fonts[i]));
    files.insert(pattern_text(app->fonts[i], FC_FILE));
  }
  EXPECT_EQ(app->nfont, 3);
  EXPECT_EQ(faces, (std::set<std::pair<std::string, int>>{
                       {"DejaVu Sans", FC_WEIGHT_REGULAR}, {"DejaVu Sans", FC_WEIGHT_BOLD}, {"DejaVu Sans Mono", FC_WEIGHT_REGULAR}}));
  // The faces are read from memory, not from any font file on disk.
  EXPECT_EQ(files, (std::set<std::string>(fonts.files.begin(), fonts.files.end())));
  for (const std::string& file : files) EXPECT_EQ(file.rfind("/proc/self/fd/", 0), 0u) << file;

  // Anything asking fontconfig for its configuration gets the private one,
  // so the system's configuration is never loaded.
  EXPECT_EQ(FcConfigGetCurrent(), fonts.config);
}

// The face file pango picks on this thread for a family list and weight.
std::string face_on_this_thread(const char* families, PangoWeight weight) {
  PangoFontMap* map = pango_cairo_font_map_get_default();
  PangoContext* context = pango_font_map_create_context(map);
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, families);
  pango_font_description_set_weight(description, weight);
  pango_font_description_set_size(description, 14 * PANGO_SCALE);
  PangoFont* font = pango_font_map_load_font(map, context, description);
  std::string file;
  if (font != nullptr && PANGO_IS_FC_FONT(font)) file = pattern_text(pango_fc_font_get_pattern(PANGO_FC_FONT(font)), FC_FILE);
  if (font != nullptr) g_object_unref(font);
  pango_font_description_free(description);
  g_object_unref(context);
  return file;
}

// What a worker sees: its first figure sets up the thread, and the faces that
// librsvg's text then gets are the embedded ones.
TEST(FontsThreads, AFreshThreadsFirstFigureUsesThePrivateFaces) {
  const desktop::FigureFonts& fonts = desktop::svg_font_database();
  ASSERT_NE(fonts.config, nullptr) << fonts.problem;
  struct Case {
    const char* families;
    PangoWeight weight;
    std::size_t face;  // index into fonts.files: Sans, Sans Bold, Sans Mono
  };
  const Case cases[] = {
      {"system-ui, sans-serif", PANGO_WEIGHT_NORMAL, 0},        // the figure root
      {"system-ui, sans-serif", PANGO_WEIGHT_SEMIBOLD, 1},      // axis titles, weight 600
      {"ui-monospace,Menlo,Consolas,monospace", PANGO_WEIGHT_NORMAL, 2},  // tick labels
      {"ui-monospace,Menlo,Consolas,monospace", PANGO_WEIGHT_SEMIBOLD, 2},  // no bold mono: mono
      {"serif", PANGO_WEIGHT_NORMAL, 0},                        // no serif face: sans
      {"sans-serif", PANGO_WEIGHT_BOLD, 1},
      {"monospace", PANGO_WEIGHT_NORMAL, 2},
      {"Times New Roman", PANGO_WEIGHT_NORMAL, 0},              // librsvg's own default family
      {"cursive", PANGO_WEIGHT_NORMAL, 0},
  };
  std::thread worker([&] {
    ASSERT_TRUE(desktop::render_svg(render_fixture::line_chart(), false, 2.0f));
    PangoFontMap* map = pango_cairo_font_map_get_default();
    ASSERT_TRUE(PANGO_IS_FC_FONT_MAP(map));
    EXPECT_EQ(pango_fc_font_map_get_config(PANGO_FC_FONT_MAP(map)), fonts.config);
    for (const auto& c : cases)
      EXPECT_EQ(face_on_this_thread(c.families, c.weight), fonts.files[c.face]) << c.families << " " << c.weight;
  });
  worker.join();
}

TEST(FontsThreads, TwoFirstFiguresOnTwoThreadsShareOneFontSet) {
  std::string svg = render_fixture::line_chart();
  std::latch start(2);
  const desktop::FigureFonts* seen[2] = {nullptr, nullptr};
  std::shared_ptr<const FigureImage> images[2];
  auto work = [&](int i) {
    start.arrive_and_wait();
    images[i] = desktop::render_svg(svg, i == 1, 2.0f);
    seen[i] = &desktop::svg_font_database();
  };
  std::thread a(work, 0), b(work, 1);
  a.join();
  b.join();
  ASSERT_TRUE(images[0] && images[1]);
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_NE(seen[0]->config, nullptr);
  // Same drawing but for the lightened greys.
  EXPECT_EQ(images[0]->width, images[1]->width);
  EXPECT_NE(images[0]->rgba, images[1]->rgba);
  EXPECT_EQ(desktop::render_svg(svg, true, 2.0f)->rgba, images[1]->rgba);
}

// ---- Figure text as drawn ----------------------------------------------------------------

std::string text_figure(std::string_view attributes, std::string_view text = "Hamburgefonstiv 0123") {
  return figure_document("<text x=\"20\" y=\"100\" " + std::string(attributes) + ">" + std::string(text) + "</text>");
}

std::shared_ptr<const FigureImage> render(const std::string& svg) {
  auto image = desktop::render_svg(svg, false, 2.0f);
  EXPECT_TRUE(image) << svg;
  return image;
}

// Left and right ends of the ink, and its total coverage.
struct Ink {
  std::uint32_t left = UINT32_MAX, right = 0;
  std::uint64_t coverage = 0;
};
Ink ink_of(const FigureImage& image) {
  Ink ink;
  for (std::uint32_t y = 0; y < image.height; ++y)
    for (std::uint32_t x = 0; x < image.width; ++x) {
      std::uint8_t a = image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4 + 3];
      if (a == 0) continue;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.coverage += a;
    }
  return ink;
}

TEST(FontsPixels, FigureTextStylesDrawWithTheFacesTheyName) {
  struct Case {
    std::string_view a, b;
    bool same;
  };
  const Case cases[] = {
      // Generic families land on the embedded faces.
      {R"(font-size="14" font-family="serif")", R"(font-size="14" font-family="DejaVu Sans")", true},
      {R"(font-size="14")", R"(font-size="14" font-family="DejaVu Sans")", true},  // root: system-ui, sans-serif
      {R"(font-size="14" font-family="Times New Roman")", R"(font-size="14" font-family="DejaVu Sans")", true},
      {R"(class="qop-t")", R"(fill="#85828f" font-size="14" font-family="DejaVu Sans Mono")", true},
      {R"(class="qop-l")", R"(fill="#7f7c8a" font-size="15" font-family="DejaVu Sans" font-weight="bold")", true},
      // Weight 600 in monospace: there is no bold monospace face, so the regular one.
      {R"(class="qop-mt")", R"(fill="#18a874" font-size="15" font-family="DejaVu Sans Mono")", true},
      // The faces differ from each other.
      {R"(font-size="14" font-family="monospace")", R"(font-size="14" font-family="sans-serif")", false},
      {R"(font-size="15" font-weight="600")", R"(font-size="15")", false},
  };
  for (const auto& c : cases) {
    auto a = render(text_figure(c.a));
    auto b = render(text_figure(c.b));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->rgba == b->rgba, c.same) << c.a << " vs " << c.b;
    EXPECT_GT(ink_of(*a).coverage, 0u) << c.a;
  }
}

TEST(FontsPixels, MonospaceFigureTextHasEqualAdvances) {
  struct Case {
    std::string_view attributes;
    bool monospace;
  };
  const Case cases[] = {
      {R"(class="qop-t")", true},  {R"(class="qop-vt")", true}, {R"(class="qop-mt")", true},
      {R"(class="qop-lt")", false}, {R"(class="qop-l")", false},
  };
  for (const auto& c : cases) {
    auto narrow = render(text_figure(c.attributes, "iiiiiiiiiiii"));
    auto wide = render(text_figure(c.attributes, "MMMMMMMMMMMM"));
    ASSERT_TRUE(narrow && wide);
    double narrow_width = ink_of(*narrow).right - ink_of(*narrow).left;
    double wide_width = ink_of(*wide).right - ink_of(*wide).left;
    if (c.monospace)
      EXPECT_NEAR(narrow_width / wide_width, 1.0, 0.1) << c.attributes;
    else
      EXPECT_LT(narrow_width / wide_width, 0.5) << c.attributes;
  }
}

TEST(FontsPixels, BoldFigureTextIsHeavier) {
  for (std::string_view klass : {"qop-l", "qop-bt", "qop-mt"}) {
    std::string attributes = "class=\"" + std::string(klass) + "\"";
    auto bold = render(text_figure(attributes));
    auto regular = render(text_figure(attributes + " style=\"font-weight:normal\""));
    ASSERT_TRUE(bold && regular);
    // qop-mt asks for weight 600 in monospace, which has no bold face here.
    bool has_bold_face = klass != "qop-mt";
    double ratio = static_cast<double>(ink_of(*bold).coverage) / static_cast<double>(ink_of(*regular).coverage);
    if (has_bold_face)
      EXPECT_GT(ratio, 1.2) << klass;
    else
      EXPECT_NEAR(ratio, 1.0, 0.01) << klass;
  }
}

}  // namespace
