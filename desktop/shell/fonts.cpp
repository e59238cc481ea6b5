// The embedded faces as ImGui font families at their baked sizes.
#include "shell/fonts.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <set>

#include <imgui_internal.h>
#include <stb_truetype.h>

#include "desktop/fonts.h"
#include "desktop/math_layout.h"

namespace shell {

namespace {

// Baked from the start, what the program's own texts need: Latin-1 and
// Latin Extended-A/B, combining marks (a dot above in equations), Greek,
// general punctuation (— • … ·), super- and subscripts, letter-like symbols,
// arrows, mathematical operators, miscellaneous technical, geometric shapes,
// ☀ and ☾, angle brackets, and the replacement mark, which ImGui then draws
// for every character that no face holds.
const ImWchar kGlyphs[] = {0x0020, 0x024F, 0x0300, 0x036F, 0x0370, 0x03FF, 0x2000, 0x209F, 0x2100, 0x214F,
                           0x2190, 0x23FF, 0x25A0, 0x25FF, 0x2600, 0x2600, 0x263E, 0x263E, 0x27E8, 0x27EF,
                           0xFFFD, 0xFFFD, 0};

// Any other character that a face holds (Cyrillic, Armenian, Greek Extended,
// ...) is baked once a text needs it, with the rest of its page of 128 code
// points: baking every glyph of the faces at every size would make the
// atlas several times larger.
constexpr unsigned kPageSize = 128;

struct GlyphPages {
  std::set<unsigned> pages;  // page numbers (code point / kPageSize) wanted
  bool changed = false;      // wanted pages that are not baked yet
  ImVector<ImWchar> ranges;  // the ranges the atlas was baked with
};

GlyphPages& glyph_pages() {
  static GlyphPages pages;
  return pages;
}

bool in_base(unsigned c) {
  for (const ImWchar* r = kGlyphs; r[0] != 0; r += 2)
    if (c >= r[0] && c <= r[1]) return true;
  return false;
}

// Whether one of the six embedded faces has a glyph for c.
bool some_face_holds(unsigned c) {
  static const std::vector<stbtt_fontinfo> faces = [] {
    std::vector<stbtt_fontinfo> out;
    for (auto face : {embedded::dejavu_sans, embedded::dejavu_sans_bold, embedded::dejavu_sans_mono,
                      embedded::dejavu_serif, embedded::dejavu_serif_italic, embedded::dejavu_serif_bold}) {
      const auto* bytes = reinterpret_cast<const unsigned char*>(face().data());
      stbtt_fontinfo info;
      if (stbtt_InitFont(&info, bytes, stbtt_GetFontOffsetForIndex(bytes, 0)) != 0) out.push_back(info);
    }
    return out;
  }();
  for (const stbtt_fontinfo& face : faces)
    if (stbtt_FindGlyphIndex(&face, static_cast<int>(c)) != 0) return true;
  return false;
}

// The base ranges and every wanted page, as ImGui reads glyph ranges.
const ImWchar* baked_ranges() {
  GlyphPages& g = glyph_pages();
  g.ranges.clear();
  for (const ImWchar* r = kGlyphs; r[0] != 0; ++r) g.ranges.push_back(*r);
  for (unsigned page : g.pages) {
    g.ranges.push_back(static_cast<ImWchar>(page * kPageSize));
    g.ranges.push_back(static_cast<ImWchar>(page * kPageSize + kPageSize - 1));
  }
  g.ranges.push_back(0);
  g.changed = false;
  return g.ranges.Data;
}

// One family: its faces in order (a later face adds only the glyphs the
// earlier ones lack) and the sizes in points it is baked at. Sizes cover
// the text styles (12 small, 13.5 list labels, 14 buttons (bold too, for
// Compute) and code, 14.5 body, 17 value names in monospace, 19 product
// name and values, 22 headings, 24 page and About titles, 26 the model's
// display name) and the typesetter's continuous sizes: text is never drawn
// larger than baked.
struct Family {
  std::string_view name;
  std::initializer_list<std::string_view (*)()> faces;
  std::initializer_list<float> sizes;
};

// Every family ends with the proportional face list (DejaVu Sans): the
// toolkit's own default font covers only ASCII, which every face here has.
const Family kFamilies[] = {
    {kProportional, {embedded::dejavu_sans}, {12.0f, 13.5f, 14.0f, 14.5f, 18.0f, 24.0f}},
    {kMonospace, {embedded::dejavu_sans_mono, embedded::dejavu_sans}, {14.0f, 17.0f}},
    {kBold, {embedded::dejavu_sans_bold, embedded::dejavu_sans}, {14.0f, 14.5f, 19.0f, 22.0f, 24.0f, 26.0f}},
    {desktop::kMathFamily, {embedded::dejavu_serif, embedded::dejavu_sans}, {12.0f, 16.0f, 22.0f}},
    {desktop::kMathItalicFamily,
     {embedded::dejavu_serif_italic, embedded::dejavu_serif, embedded::dejavu_sans},
     {12.0f, 16.0f, 22.0f}},
    {desktop::kMathBoldFamily,
     {embedded::dejavu_serif_bold, embedded::dejavu_serif, embedded::dejavu_sans},
     {12.0f, 16.0f, 22.0f}},
};

void add_face(std::string_view bytes, std::string_view name, float pixels, bool merge, const ImWchar* ranges) {
  ImFontConfig config;
  config.FontDataOwnedByAtlas = false;  // the bytes are embedded in the program
  config.MergeMode = merge;
  // Whole pixels and no horizontal oversampling: crisp glyphs at the baked size.
  config.OversampleH = 1;
  config.OversampleV = 1;
  config.PixelSnapH = true;
  const std::size_t n = std::min(name.size(), sizeof config.Name - 1);
  std::memcpy(config.Name, name.data(), n);
  config.Name[n] = '\0';
  ImGui::GetIO().Fonts->AddFontFromMemoryTTF(const_cast<char*>(bytes.data()), static_cast<int>(bytes.size()),
                                             pixels, &config, ranges);
}

std::string_view canonical(std::string_view family) {
  for (const Family& f : kFamilies)
    if (f.name == family) return family;
  return kProportional;  // "prose" and anything unknown
}

}  // namespace

void want_glyphs(std::string_view utf8) {
  const char* p = utf8.data();
  const char* end = p + utf8.size();
  GlyphPages& g = glyph_pages();
  while (p < end) {
    if (static_cast<unsigned char>(*p) < 0x80) {
      ++p;
      continue;
    }
    // ImGui's own decoding, so that the character looked up is the one drawn.
    unsigned c = 0;
    p += ImTextCharFromUtf8(&c, p, end);
    if (in_base(c) || g.pages.count(c / kPageSize) != 0 || !some_face_holds(c)) continue;
    g.pages.insert(c / kPageSize);
    g.changed = true;
  }
}

void install_fonts(float pixel_scale) {
  ImGuiIO& io = ImGui::GetIO();
  io.Fonts->Clear();
  // As tall as the glyphs need, not the next power of two.
  io.Fonts->Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
  const ImWchar* ranges = baked_ranges();
  for (const Family& family : kFamilies) {
    for (float size : family.sizes) {
      bool first = true;
      for (auto face : family.faces) {
        add_face(face(), family.name, size * pixel_scale, !first, ranges);
        first = false;
      }
    }
  }
  io.FontGlobalScale = 1.0f / pixel_scale;
  io.Fonts->Build();
  io.FontDefault = family_font(kProportional, 14.5f);
}

bool refresh_fonts() {
  const ImGuiIO& io = ImGui::GetIO();
  const float want = io.DisplayFramebufferScale.y > 0.0f ? io.DisplayFramebufferScale.y : 1.0f;
  const float have = 1.0f / io.FontGlobalScale;
  if (std::abs(want - have) < 0.01f && !glyph_pages().changed) return false;
  install_fonts(want);
  return true;
}

ImFont* family_font(std::string_view family, float size) {
  const std::string_view name = canonical(family);
  const ImGuiIO& io = ImGui::GetIO();
  const float pixels = size / io.FontGlobalScale;
  ImFont* best = nullptr;
  ImFont* largest = nullptr;
  for (const ImFontConfig& config : io.Fonts->ConfigData) {
    if (config.MergeMode || config.DstFont == nullptr || name != config.Name) continue;
    ImFont* font = config.DstFont;
    if (largest == nullptr || font->FontSize > largest->FontSize) largest = font;
    if (font->FontSize >= pixels - 0.01f && (best == nullptr || font->FontSize < best->FontSize)) best = font;
  }
  if (best != nullptr) return best;
  if (largest != nullptr) return largest;
  return io.Fonts->Fonts.empty() ? nullptr : io.Fonts->Fonts[0];
}

std::vector<float> baked_sizes(std::string_view family) {
  const std::string_view name = canonical(family);
  std::vector<float> sizes;
  for (const Family& f : kFamilies)
    if (f.name == name) sizes.assign(f.sizes.begin(), f.sizes.end());
  return sizes;
}

FontScope::FontScope(std::string_view family, float size) : FontScope(family_font(family, size), size) {}

FontScope::FontScope(ImFont* font, float size) {
  if (font == nullptr) return;
  // The scale is read when the font is pushed; the font keeps its own
  // afterwards, for other users of the same baked size.
  const float own = font->Scale;
  font->Scale = size / (font->FontSize * ImGui::GetIO().FontGlobalScale);
  ImGui::PushFont(font);
  font->Scale = own;
  pushed_ = true;
}

FontScope::~FontScope() {
  if (pushed_) ImGui::PopFont();
}

}  // namespace shell
