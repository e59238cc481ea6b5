// The figure document: exact root, style sheet, ids and slugs, numbering and
// the four-figure limit, escaping, the clip-path placeholder, and the number
// and element writers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "figures/svg_check.h"
#include "qo/figures/svg.h"

namespace qo::figures {
namespace {

using test_support::expect_sound_svg;

// The thirty rules the shared style sheet must equal, in this order. The line, dot, bar and shade
// classes (c, d, b, s) come in families of four, the base name and the suffixes 2 to 4, which is
// the set class_member picks from.
constexpr const char* kRules[] = {
    ".qop-g{stroke:#8a879455;stroke-width:1}",
    ".qop-f{fill:none;stroke:#8a8794}",
    ".qop-t{fill:#85828f;font-family:ui-monospace,Menlo,Consolas,monospace;font-size:14px}",
    ".qop-l{fill:#7f7c8a;font-size:15px;font-weight:600}",
    ".qop-c{fill:none;stroke:#e0306f;stroke-width:2.6;stroke-linejoin:round;stroke-linecap:round}",
    ".qop-c2,.qop-c3,.qop-c4{fill:none;stroke-width:2.4;stroke-linejoin:round;stroke-linecap:round}",
    ".qop-c2{stroke:#18a874}",
    ".qop-c3{stroke:#7a5cf0}",
    ".qop-c4{stroke:#8a8794;stroke-width:1.8}",
    ".qop-m{fill:#18a874;stroke:#8a8794;stroke-width:1}",
    ".qop-mt{fill:#18a874;font-family:ui-monospace,Menlo,Consolas,monospace;font-size:15px;font-weight:600}",
    ".qop-d{fill:#e0306f}",
    ".qop-d2{fill:#18a874}",
    ".qop-d3{fill:#7a5cf0}",
    ".qop-d4{fill:#8a8794}",
    ".qop-b{fill:#e0306f99}",
    ".qop-b2{fill:#18a87499}",
    ".qop-b3{fill:#7a5cf099}",
    ".qop-b4{fill:#8a879473}",
    ".qop-s{fill:#e0306f40}",
    ".qop-s2{fill:#18a87440}",
    ".qop-s3{fill:#7a5cf040}",
    ".qop-s4{fill:#8a879440}",
    ".qop-bt{fill:#7f7c8a;font-size:13px;font-weight:600}",
    ".qop-lt{fill:#7f7c8a;font-size:13px}",
    ".qop-k{fill:none;stroke:#8a8794;stroke-width:2}",
    ".qop-vt{fill:#18a874;font-family:ui-monospace,Menlo,Consolas,monospace;font-size:13px}",
    ".qop-hp{fill:#e0306f}",
    ".qop-hn{fill:#7a5cf0}",
    ".qop-ht{fill:#7f7c8a;font-family:ui-monospace,Menlo,Consolas,monospace}",
};

// Builds the body in aggregate order: title, body markup, caption. All three are strings, so
// swapping arguments still compiles and only shows up as failed expectations.
FigureBody body_of(std::string title, std::string body, std::string caption) {
  return FigureBody{std::move(title), std::move(body), std::move(caption)};
}

// The length check pins the whole sheet, so changing one rule means changing both its entry here
// and the 1230 total.
TEST(SvgDocument, StyleSheetIsTheThirtyRulesInOrder) {
  std::string joined;
  for (const char* r : kRules) joined += r;
  EXPECT_EQ(std::size(kRules), 30u);
  EXPECT_EQ(kFigureStyleSheet.size(), 1230u);
  EXPECT_EQ(kFigureStyleSheet, joined);
}

// The expected document is compared character for character, so any change to the root attributes,
// the id scheme or the order of style, title, desc and body must be made here as well.
TEST(SvgDocument, WholeDocumentIsExact) {
  std::vector<FigureRecord> out;
  const std::string body =
      "<clipPath id=\"CLIPID\"><rect x=\"96\" y=\"44\" width=\"408\" height=\"234\"/></clipPath>"
      "<g clip-path=\"url(#CLIPID)\"><path class=\"qop-c\" d=\"M96.0,278.0 L504.0,44.0\"/></g>";
  // The first argument is appended to the builder's caption, giving "It's the gradient. Your
  // inputs: a = 1.". The apostrophe is written into the desc unescaped, as escape_xml leaves it.
  svg_document(" Your inputs: a = 1.", "hp-aa-gradient", out,
               body_of("A < B & \"C\"", body, "It's the gradient."));
  ASSERT_EQ(out.size(), 1u);
  const FigureRecord& r = out[0];
  EXPECT_EQ(r.slug, "hp-aa-gradient-live-1");
  // The record keeps the raw title; only the copy inside the document is escaped.
  EXPECT_EQ(r.title, "A < B & \"C\"");
  EXPECT_EQ(r.caption, "It's the gradient. Your inputs: a = 1.");
  const std::string expected =
      "<svg class=\"qop\" viewBox=\"0 0 520 340\" role=\"img\" aria-labelledby=\"qor-hp-aa-gradient-1-t\" "
      "aria-describedby=\"qor-hp-aa-gradient-1-d\" xmlns=\"http://www.w3.org/2000/svg\" "
      "font-family=\"system-ui, sans-serif\" font-size=\"12\" width=\"520\" height=\"340\"><style>" +
      std::string(kFigureStyleSheet) +
      "</style><title id=\"qor-hp-aa-gradient-1-t\">A &lt; B &amp; &quot;C&quot;</title>"
      "<desc id=\"qor-hp-aa-gradient-1-d\">It's the gradient. Your inputs: a = 1.</desc>"
      "<clipPath id=\"qor-hp-aa-gradient-1-k\"><rect x=\"96\" y=\"44\" width=\"408\" height=\"234\"/></clipPath>"
      "<g clip-path=\"url(#qor-hp-aa-gradient-1-k)\"><path class=\"qop-c\" d=\"M96.0,278.0 L504.0,44.0\"/></g>"
      "</svg>";
  EXPECT_EQ(r.svg, expected);
  expect_sound_svg(r.svg);
}

// A missing body adds no record and uses up no number, so "two" becomes figure 2. Once four
// records exist, further calls are dropped.
TEST(SvgDocument, NumbersFollowTheListWithoutGapsAndStopAtFour) {
  std::vector<FigureRecord> out;
  svg_document("", "k", out, body_of("one", "", "c1"));
  svg_document("", "k", out, std::nullopt);  // a builder that drew nothing
  svg_document("", "k", out, body_of("two", "", "c2"));
  svg_document("", "k", out, body_of("three", "", "c3"));
  svg_document("", "k", out, body_of("four", "", "c4"));
  // This snapshot shows that the refused fifth call leaves the existing documents as they were.
  const std::vector<FigureRecord> four = out;
  svg_document("", "k", out, body_of("five", "", "c5"));
  ASSERT_EQ(out.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(out[i].slug, "k-live-" + std::to_string(i + 1));
    EXPECT_NE(out[i].svg.find("aria-labelledby=\"qor-k-" + std::to_string(i + 1) + "-t\""), std::string::npos);
    EXPECT_EQ(out[i].svg, four[i].svg);
  }
  EXPECT_EQ(out[1].title, "two");
  // With an empty inputs suffix the caption is the builder's own text, with nothing added.
  EXPECT_EQ(out[1].caption, "c2");  // no inputs: the builder's caption exactly
}

// An empty key still gives well-formed ids such as "qor--1-t" and "qor--1-k", and the document
// stays sound.
TEST(SvgDocument, EmptyKeyGivesEmptyStem) {
  std::vector<FigureRecord> out;
  svg_document("", "", out, body_of("t", "<g clip-path=\"url(#CLIPID)\"></g>", "c"));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].slug, "-live-1");
  EXPECT_NE(out[0].svg.find("<title id=\"qor--1-t\">"), std::string::npos);
  EXPECT_NE(out[0].svg.find("url(#qor--1-k)"), std::string::npos);
  expect_sound_svg(out[0].svg);
}

// Only the two placements the builders write are replaced; a text that
// happens to contain the placeholder is drawn as it is.
TEST(SvgDocument, ClipPlaceholderOnlyInItsTwoPlacements) {
  std::vector<FigureRecord> out;
  const std::string label = escape_xml("CLIPID and id=\"CLIPID\" and url(#CLIPID)");
  const std::string body = "<clipPath id=\"CLIPID\"><rect x=\"96\" y=\"44\" width=\"408\" height=\"234\"/></clipPath>"
                           "<g clip-path=\"url(#CLIPID)\"><text x=\"1\" y=\"2\">" + label + "</text></g>";
  // Only the exact id="CLIPID" on the clipPath and clip-path="url(#CLIPID)" are rewritten to
  // qor-s-1-k. The text, which after escaping still holds url(#CLIPID) literally, and the title
  // "CLIPID" are left alone.
  svg_document("", "s", out, body_of("CLIPID", body, "CLIPID"));
  ASSERT_EQ(out.size(), 1u);
  const std::string& svg = out[0].svg;
  EXPECT_NE(svg.find("<clipPath id=\"qor-s-1-k\">"), std::string::npos);
  EXPECT_NE(svg.find("<g clip-path=\"url(#qor-s-1-k)\">"), std::string::npos);
  EXPECT_NE(svg.find("<text x=\"1\" y=\"2\">CLIPID and id=&quot;CLIPID&quot; and url(#CLIPID)</text>"),
            std::string::npos);
  EXPECT_NE(svg.find("<title id=\"qor-s-1-t\">CLIPID</title>"), std::string::npos);
  expect_sound_svg(svg);

  out.clear();
  // A body with no placeholder is copied verbatim between the closing desc tag and the closing svg
  // tag.
  svg_document("", "s", out, body_of("t", "<rect x=\"1\"/>", "c"));
  EXPECT_NE(out[0].svg.find("</desc><rect x=\"1\"/></svg>"), std::string::npos);
}

TEST(SvgDocument, EscapeXml) {
  struct Case {
    std::string in, out;
  };
  // Each case checks one rule. &, <, > and " become entities and ' stays. Control characters other
  // than tab are dropped. Newline and carriage return become character references. U+FFFE and
  // U+FFFF are removed, valid multi-byte sequences are kept, and a byte that is not valid UTF-8
  // becomes the replacement character.
  const Case cases[] = {
      {"a&b<c>d\"e'f", "a&amp;b&lt;c&gt;d&quot;e'f"},
      {"&lt;", "&amp;lt;"},  // an entity in the text is text
      {"70 kg\v", "70 kg"},  // vertical tab: not an XML character
      {std::string("a\0b\x01\x1f", 5), "ab"},
      {"tab\there", "tab\there"},
      {"line\nbreak\r", "line&#10;break&#13;"},
      {"x\xEF\xBF\xBEy\xEF\xBF\xBFz", "xyz"},               // U+FFFE, U+FFFF
      {"\xEF\xBF\xBD \xC2\xB5 \xF0\x9F\x98\x80", "\xEF\xBF\xBD \xC2\xB5 \xF0\x9F\x98\x80"},  // kept
      {"bad\xFF byte", "bad\xEF\xBF\xBD byte"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(escape_xml(c.in), c.out) << c.in;
}

// A caption carrying a raw control character from a user's input (a weight
// "70 kg" followed by a vertical tab) still gives a document librsvg takes.
TEST(SvgDocument, ControlCharactersInInputsKeepTheDocumentValid) {
  std::vector<FigureRecord> out;
  // The inputs suffix carries a vertical tab and a newline, and the title carries a \x01 byte.
  // Each of these must be dropped or escaped in the document.
  svg_document(" Your inputs: weight = 70 kg\v, note = a\nb.", "hp-bmi", out,
               body_of("BMI\x01 as weight varies", "<rect class=\"qop-f\" x=\"96\" y=\"44\" width=\"408\" height=\"234\"/>",
                       "Body mass index."));
  ASSERT_EQ(out.size(), 1u);
  // The record's caption keeps the raw characters; only the SVG text goes through escaping.
  EXPECT_EQ(out[0].caption, "Body mass index. Your inputs: weight = 70 kg\v, note = a\nb.");
  // The newline becomes &#10;, so the document has no line break.
  EXPECT_EQ(out[0].svg.find('\n'), std::string::npos);  // one line
  expect_sound_svg(out[0].svg);
}

// Rounding is done on the exact binary value, with halves going to even. So 0.25 gives 0.2 and
// 0.75 gives 0.8, and -0.04 keeps its sign as "-0.0".
TEST(SvgNumbers, OneDecimalTiesToEvenOnTheExactValue) {
  struct Case {
    double v;
    const char* text;
  };
  const Case cases[] = {
      {96, "96.0"},   {161, "161.0"}, {-0.25, "-0.2"}, {0.25, "0.2"}, {0.75, "0.8"},
      {0.35, "0.3"},  // 0.35 is a little below 0.35 in binary
      {0.05, "0.1"},  // 0.05 is a little above
      {-0.04, "-0.0"}, {-0.0, "-0.0"}, {177.60000000000002, "177.6"}, {1e20, "100000000000000000000.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(coord_text(c.v), std::optional<std::string>(c.text)) << c.v;
  const double inf = std::numeric_limits<double>::infinity();
  // Non-finite values give no text, and append_coord returns false without touching the string it
  // was given.
  for (double bad : {std::nan(""), inf, -inf}) {
    EXPECT_EQ(coord_text(bad), std::nullopt);
    std::string out = "x";
    EXPECT_FALSE(append_coord(out, bad));
    EXPECT_EQ(out, "x");
  }
  const double big = std::numeric_limits<double>::max();
  ASSERT_TRUE(coord_text(-big));
  // No exponent form is used: the largest double has 309 integer digits, so the text is the sign,
  // 309 digits and ".0", 312 characters in all.
  EXPECT_EQ(coord_text(-big)->size(), 1 + 309 + 2);
}

// num writes through coord_text, so 1.25 becomes "1.2" by ties to even. attr writes its value as
// given.
TEST(SvgNumbers, ElementWithANonFiniteNumberIsLeftOut) {
  std::string body;
  EXPECT_TRUE(SvgElement("circle").attr("class", "qop-d").num("cx", 1.25).num("cy", 2).attr("r", "3").close(body));
  EXPECT_EQ(body, "<circle class=\"qop-d\" cx=\"1.2\" cy=\"2.0\" r=\"3\"/>");
  // When one number is not finite, close and content return false and append nothing, so body
  // keeps only the first circle.
  EXPECT_FALSE(SvgElement("circle").num("cx", std::nan("")).attr("r", "3").close(body));
  EXPECT_FALSE(SvgElement("text").num("x", 1).num("y", -std::numeric_limits<double>::infinity()).content(body, "t"));
  // content writes its text unchanged, so text that is already escaped is not escaped again.
  EXPECT_TRUE(SvgElement("text").attr("class", "qop-lt").num("x", 3).content(body, "a &amp; b"));
  EXPECT_EQ(body, "<circle class=\"qop-d\" cx=\"1.2\" cy=\"2.0\" r=\"3\"/><text class=\"qop-lt\" x=\"3.0\">a &amp; b</text>");
}

// Index 0 gives the base name and index i gives suffix (i % 4) + 1. For example, 6 gives 6 % 4 + 1
// = 3, so "qop-s3".
TEST(SvgNumbers, ClassFamilies) {
  EXPECT_EQ(class_member("qop-c", 0), "qop-c");
  EXPECT_EQ(class_member("qop-d", 1), "qop-d2");
  EXPECT_EQ(class_member("qop-b", 3), "qop-b4");
  EXPECT_EQ(class_member("qop-s", 6), "qop-s3");
}

}  // namespace
}  // namespace qo::figures
