// Figure rendering: the number rewriting before drawing, the dark theme's
// greys, straight alpha, image sizes and documents that give no image.
#include <cairo.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "desktop/render.h"
#include "hp/lib.h"
#include "qo/figures/figures.h"
#include "render_fixture.h"
#include "worked_example.h"

namespace {

using desktop::FigureImage;
using render_fixture::figure_document;

struct TextCase {
  std::string_view in;
  std::string_view out;
};

std::array<int, 4> pixel(const FigureImage& image, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = image.rgba.data() + (static_cast<std::size_t>(y) * image.width + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

// ---- Numbers of attribute values ---------------------------------------------------------

TEST(RenderNumbers, TokensBeyondTheLimitAreClampedOthersKeptAsWritten) {
  const TextCase cases[] = {
      {"250000", "100000"},
      {"-1e9", "-100000"},
      {"1e999", "0"},                  // infinite
      {"-1e999", "0"},
      {"520", "520"},
      {"99999.999", "99999.999"},      // within the limit: the text is kept
      {"100000.5", "100000"},
      {"+250000", "100000"},
      {"10,-250000 5e-3,7", "10,-100000 5e-3,7"},  // a sign after a comma starts the token
      {"5-250000", "5-100000"},        // a sign after a number is copied, the digits clamped
      {"1.2.3", "1.2.3"},              // does not read: as written
      {"-", "-"},
      {"1e", "1e"},
      {"e5", "e5"},
      {"1e-999", "1e-999"},            // underflows to zero: within the limit
      {"translate(250000 -3e6)", "translate(100000 -100000)"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(desktop::sanitize_svg_numbers(c.in), c.out) << c.in;
}

TEST(RenderNumbers, ShortNumberTextKeepsTwoDecimalsWithoutTrailingZeros) {
  const std::pair<double, std::string_view> cases[] = {
      {12.5, "12.5"}, {7.0, "7"},     {-0.001, "-0"},  {4520, "4520"},     {2.26, "2.26"},
      {0, "0"},       {1234.567, "1234.57"}, {-100000, "-100000"}, {0.1, "0.1"},
  };
  for (const auto& [x, text] : cases) EXPECT_EQ(desktop::short_number_text(x), text) << x;
}

// ---- Path data ---------------------------------------------------------------------------

TEST(RenderPaths, StraightLinePathsBeyondTheBoxAreClippedToIt) {
  const TextCase cases[] = {
      {"M0,0 L100000,50", "M0,0 L4520,2.26"},            // clipped where x reaches 4520
      {"M-10000,100 L0,100", "M-4000,100 L0,100"},       // starts outside: M at the entry point
      {"M10000,10000 L20000,20000", "M0,0"},             // nothing inside
      {"M0,0 L10000,0 L0,100", "M0,0 L4520,0 M4520,54.8 L0,100"},  // leaves and comes back
      {"M0,0 5000,0 5000,5000", "M0,0 L4520,0"},         // later pairs of M are lines
      {"L0,0 L5000,0", "M0,0 L4520,0"},                  // L without a previous point moves
      {"M0,0L5000-20", "M0,0 L4520,-18.08"},             // a minus sign starts a number
      {"M0,0 L1e5,0", "M0,0 L4520,0"},
      {"M0,0 L0,-9000 M10,10 L20,20", "M0,0 L0,-4000 M10,10 L20,20"},
  };
  for (const auto& c : cases) EXPECT_EQ(desktop::clip_path_data(c.in), c.out) << c.in;
}

TEST(RenderPaths, PathsWithinTheLimitOrNotStraightLinesAreNotRebuilt) {
  const TextCase cases[] = {
      {"", ""},
      {"M10,20 L30,40", "M10,20 L30,40"},                // within 3000: as written
      {"M 10 20 L -3000 3000", "M 10 20 L -3000 3000"},
      {"M0,0 C200000,0 0,0 5,5", "M0,0 C100000,0 0,0 5,5"},  // a curve: numbers clamped only
      {"m0,0 l500000,0", "m0,0 l100000,0"},              // relative commands
      {"M0,0 L200000", "M0,0 L100000"},                  // odd count of numbers
      {"5000,0 M0,0", "5000,0 M0,0"},                    // a number before any command
      {"M0,0 L1.2.3,9000", "M0,0 L1.2.3,9000"},          // unreadable number: not clipped
      {"M0,0 Z", "M0,0 Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(desktop::clip_path_data(c.in), c.out) << c.in;
}

// A point at infinity has no place on a line: a line to or from it is left
// out rather than written with coordinates that are not numbers.
TEST(RenderPaths, LinesWithAnInfiniteEndAreLeftOut) {
  EXPECT_EQ(desktop::clip_path_data("M0,0 L1e999,0 L10,10 M5,5 L10,10"), "M0,0 M5,5 L10,10");
  EXPECT_EQ(desktop::clip_path_data("M-1e999,0 L10,10"), "M0,0");
}

// ---- The attribute pass ------------------------------------------------------------------

TEST(RenderAttributes, OnlyGeometryAttributesAfterABlankAreRewritten) {
  const TextCase cases[] = {
      {R"(<rect x="250000" y="1" width="99999.999" height="340"/>)",
       R"(<rect x="100000" y="1" width="99999.999" height="340"/>)"},
      {R"(<circle cx="5" cy="-1e9" r="1e999"/>)", R"(<circle cx="5" cy="-100000" r="0"/>)"},
      {R"(<line x1="250000" y1="0" x2="0" y2="-250000"/>)", R"(<line x1="100000" y1="0" x2="0" y2="-100000"/>)"},
      {R"(<ellipse rx="3e5" ry="2e5"/>)", R"(<ellipse rx="100000" ry="100000"/>)"},
      {R"(<polyline points="10,-250000 5e-3,7"/>)", R"(<polyline points="10,-100000 5e-3,7"/>)"},
      {R"(<path d="M0,0 L100000,50"/>)", R"(<path d="M0,0 L4520,2.26"/>)"},
      {R"(x="250000")", R"(x="250000")"},                          // at the very start
      {"<rect\tx=\"250000\"/>", "<rect\tx=\"250000\"/>"},          // after a tab
      {R"(<rect a="1"x="250000"/>)", R"(<rect a="1"x="250000"/>)"},  // after a quote
      {R"(<rect x='250000'/>)", R"(<rect x='250000'/>)"},          // single quotes
      {R"(<rect x= "250000"/>)", R"(<rect x= "250000"/>)"},        // a blank after =
      {R"(<rect data-x="250000" stroke-width="250000" X="250000"/>)",
       R"(<rect data-x="250000" stroke-width="250000" X="250000"/>)"},
      {R"(<rect x="250000)", R"(<rect x="250000)"},                // no closing quote
      {R"(<text x="1">a x="250000" b</text>)", R"(<text x="1">a x="100000" b</text>)"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(desktop::rewrite_svg_numbers(c.in), c.out) << c.in;
}

TEST(RenderAttributes, AFigureWithinBoundsPassesUnchanged) {
  std::string svg = render_fixture::line_chart(200);
  EXPECT_EQ(desktop::rewrite_svg_numbers(svg), svg);
}

// ---- Theme -------------------------------------------------------------------------------

TEST(RenderTheme, DarkThemeLightensTheThreeGreysOfTheStyleSheet) {
  std::string dark = desktop::recolour_for_dark(std::string(render_fixture::kStyleSheet));
  for (std::string_view light : {"#85828f", "#7f7c8a", "#8a8794"})
    EXPECT_EQ(dark.find(light), std::string::npos) << light;
  EXPECT_NE(dark.find(".qop-t{fill:#b4b1bf;"), std::string::npos);
  EXPECT_NE(dark.find(".qop-l{fill:#b9b6c4;"), std::string::npos);
  EXPECT_NE(dark.find(".qop-f{fill:none;stroke:#a19eac}"), std::string::npos);
  EXPECT_NE(dark.find(".qop-g{stroke:#a19eac55;"), std::string::npos);  // with its alpha byte
  EXPECT_NE(dark.find(".qop-c{fill:none;stroke:#e0306f;"), std::string::npos);  // series colours stay
}

TEST(RenderTheme, FillsComeOutInTheThemesColours) {
  struct Case {
    std::string_view klass;
    std::array<int, 4> light, dark;
  };
  const Case cases[] = {
      {"qop-d4", {0x8a, 0x87, 0x94, 255}, {0xa1, 0x9e, 0xac, 255}},
      {"qop-t", {0x85, 0x82, 0x8f, 255}, {0xb4, 0xb1, 0xbf, 255}},
      {"qop-lt", {0x7f, 0x7c, 0x8a, 255}, {0xb9, 0xb6, 0xc4, 255}},
      {"qop-d", {0xe0, 0x30, 0x6f, 255}, {0xe0, 0x30, 0x6f, 255}},
  };
  for (const auto& c : cases) {
    std::string svg = figure_document("<rect class=\"" + std::string(c.klass) + "\" x=\"10\" y=\"10\" width=\"50\" height=\"50\"/>");
    for (bool dark : {false, true}) {
      auto image = desktop::render_svg(svg, dark, 1.0f);
      ASSERT_TRUE(image) << c.klass;
      EXPECT_EQ(pixel(*image, 30, 30), dark ? c.dark : c.light) << c.klass << (dark ? " dark" : " light");
      EXPECT_EQ(pixel(*image, 100, 100), (std::array<int, 4>{0, 0, 0, 0}));
    }
  }
}

// ---- Straight alpha ----------------------------------------------------------------------

TEST(RenderPixels, PremultipliedWordsBecomeStraightRgba) {
  struct Case {
    std::uint32_t argb;
    std::array<int, 4> rgba;
  };
  const Case cases[] = {
      {0xffe0306f, {0xe0, 0x30, 0x6f, 255}},  // opaque: unchanged, channels reordered
      {0x00123456, {0, 0, 0, 0}},             // transparent: all zero whatever was there
      {0x5a1e0a3c, {85, 28, 170, 90}},        // 30/(90/255)+.5 = 85.5, 10 -> 28.8, 60 -> 170.5
      {0x01010000, {255, 0, 0, 1}},
      {0x64c81400, {255, 51, 0, 100}},        // a colour above its alpha is limited to 255
  };
  for (const auto& c : cases) {
    std::array<std::uint8_t, 4> out{};
    std::memcpy(out.data(), &c.argb, 4);
    desktop::straight_rgba_in_place(out.data(), 1);
    EXPECT_EQ((std::array<int, 4>{out[0], out[1], out[2], out[3]}), c.rgba) << std::hex << c.argb;
  }
}

TEST(RenderPixels, TranslucentFillsKeepTheirOwnColour) {
  // #e0306f99: alpha 0x99 = 153; the colour comes back within rounding.
  auto image = desktop::render_svg(figure_document(R"(<rect class="qop-b" x="10" y="10" width="50" height="50"/>)"),
                                   false, 2.0f);
  ASSERT_TRUE(image);
  auto p = pixel(*image, 60, 60);
  EXPECT_EQ(p[3], 0x99);
  EXPECT_NEAR(p[0], 0xe0, 1);
  EXPECT_NEAR(p[1], 0x30, 1);
  EXPECT_NEAR(p[2], 0x6f, 1);
  EXPECT_EQ(pixel(*image, 2, 2), (std::array<int, 4>{0, 0, 0, 0}));
}

// ---- Sizes -------------------------------------------------------------------------------

TEST(RenderSize, ImageIsTheDocumentTimesTheScaleLimitedTo1To4096) {
  struct Case {
    std::string svg;
    float scale;
    std::uint32_t width, height;
  };
  const std::string ns = R"( xmlns="http://www.w3.org/2000/svg")";
  const Case cases[] = {
      {render_fixture::line_chart(), 2.0f, 1040, 680},
      {render_fixture::line_chart(), 1.0f, 520, 340},
      {"<svg" + ns + R"( width="3" height="5"/>)", 0.5f, 2, 3},  // rounded up
      {"<svg" + ns + R"( width="9000" height="10"/>)", 1.0f, 4096, 10},
      {"<svg" + ns + R"( width="0" height="10"/>)", 1.0f, 1, 10},
      {"<svg" + ns + R"( width="30" height="10"/>)", 0.0f, 1, 1},
      {"<svg" + ns + R"( viewBox="0 0 50 20"/>)", 1.0f, 50, 20},  // no size of its own: the view box
  };
  for (const auto& c : cases) {
    auto image = desktop::render_svg(c.svg, false, c.scale);
    ASSERT_TRUE(image) << c.svg;
    EXPECT_EQ(image->width, c.width) << c.svg;
    EXPECT_EQ(image->height, c.height) << c.svg;
    EXPECT_EQ(image->rgba.size(), std::size_t{c.width} * c.height * 4);
  }
}

TEST(RenderSize, LineWidthsScaleWithTheImage) {
  // A 2-unit wide vertical bar covers 2 pixels at scale 1 and 4 at scale 2.
  std::string svg = figure_document(R"(<rect class="qop-d" x="100" y="100" width="2" height="50"/>)");
  for (float scale : {1.0f, 2.0f}) {
    auto image = desktop::render_svg(svg, false, scale);
    ASSERT_TRUE(image);
    int covered = 0;
    auto y = static_cast<std::uint32_t>(120 * scale);
    for (std::uint32_t x = 0; x < image->width; ++x) covered += pixel(*image, x, y)[3] == 255;
    EXPECT_EQ(covered, static_cast<int>(2 * scale));
  }
}

// ---- Figures of the planner -------------------------------------------------------------

int opaque_pixels_of(const FigureImage& image, std::uint32_t rgb) {
  int count = 0;
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
    std::uint32_t pixel_rgb = (std::uint32_t{image.rgba[i]} << 16) | (std::uint32_t{image.rgba[i + 1]} << 8) |
                              image.rgba[i + 2];
    count += image.rgba[i + 3] == 255 && pixel_rgb == rgb;
  }
  return count;
}

TEST(RenderPlannedFigures, WorkedExampleFiguresDrawInBothThemes) {
  std::vector<qo::FigureRecord> figures = desktop::testing::alveolar_example_figures();
  ASSERT_FALSE(figures.empty());
  for (const qo::FigureRecord& figure : figures) {
    auto light = desktop::render_svg(figure.svg, false, 2.0f);
    auto dark = desktop::render_svg(figure.svg, true, 2.0f);
    ASSERT_TRUE(light && dark) << figure.slug;
    EXPECT_EQ(light->width, 1040u);
    EXPECT_EQ(light->height, 680u);
    // The planner's choice of charts depends on its time budget; every chart
    // with a plot frame draws it in the grey that the dark theme lightens,
    // while the series colours stay.
    if (figure.svg.find("class=\"qop-f\"") != std::string::npos) {
      EXPECT_GT(opaque_pixels_of(*light, 0x8a8794), 1000) << figure.slug;
      EXPECT_GT(opaque_pixels_of(*dark, 0xa19eac), 1000) << figure.slug;
    }
    EXPECT_EQ(opaque_pixels_of(*light, 0xa19eac), 0) << figure.slug;
    EXPECT_EQ(opaque_pixels_of(*dark, 0x8a8794), 0) << figure.slug;
    EXPECT_EQ(opaque_pixels_of(*light, 0xe0306f), opaque_pixels_of(*dark, 0xe0306f)) << figure.slug;
    EXPECT_EQ(opaque_pixels_of(*light, 0x18a874), opaque_pixels_of(*dark, 0x18a874)) << figure.slug;
    // The self-test's scale.
    auto small = desktop::render_svg(figure.svg, false, 1.0f);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->width, 520u);
    EXPECT_EQ(small->height, 340u);
  }
  qo::drop_figures(figures);
}

// ---- Documents that give no image --------------------------------------------------------

TEST(RenderRejects, TextsThatAreNotSvgGiveNoImage) {
  const std::string_view cases[] = {
      "",
      "not a document",
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">",  // not closed
      "<html><body/></html>",
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><rect></svg>",
  };
  for (std::string_view svg : cases) EXPECT_FALSE(desktop::render_svg(svg, false, 1.0f)) << svg;
}

// The XML parser keeps its safety limits: entities that expand a
// thousand-million-fold and elements nested past its depth limit are refused
// rather than exhausting memory or the stack.
TEST(RenderRejects, DocumentsBeyondTheParsersLimitsGiveNoImage) {
  std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY a0 \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">";
  for (int i = 1; i <= 7; ++i) {
    laughs += "<!ENTITY a" + std::to_string(i) + " \"";
    for (int k = 0; k < 20; ++k) laughs += "&a" + std::to_string(i - 1) + ";";
    laughs += "\">";
  }
  laughs += "]>" + figure_document("<text x=\"1\" y=\"5\">&a7;</text>");
  EXPECT_FALSE(desktop::render_svg(laughs, false, 1.0f));

  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<g>";
  for (int i = 0; i < 100000; ++i) deep += "</g>";
  EXPECT_FALSE(desktop::render_svg(figure_document(deep), false, 1.0f));
}

// A figure is drawn from memory with no base file: a reference to a file,
// even one that exists, draws nothing.
TEST(RenderRejects, ReferencesOutsideTheDocumentLoadNothing) {
  namespace fs = std::filesystem;
  fs::path png = fs::temp_directory_path() / ("render-test-" + std::to_string(getpid()) + ".png");
  cairo_surface_t* red = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
  cairo_t* cr = cairo_create(red);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  ASSERT_EQ(cairo_surface_write_to_png(red, png.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(red);

  for (std::string href : {"file://" + png.string(), png.string(), png.filename().string()}) {
    auto image = desktop::render_svg(
        figure_document(R"(<image x="0" y="0" width="100" height="100" href=")" + href + R"("/>)"), false, 1.0f);
    if (image) {
      EXPECT_EQ(pixel(*image, 50, 50), (std::array<int, 4>{0, 0, 0, 0})) << href;
    }
  }
  fs::remove(png);
}

}  // namespace
