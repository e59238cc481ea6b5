// Checks every figure test applies to a produced document: it parses as
// strict XML, librsvg accepts and renders it, and no number in it is "nan"
// or "inf". With QO_FIGURE_DUMP naming a directory, the document and its
// rendering (PNG, scale 2) are written there under the given name, for
// looking at by eye.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>
#include <librsvg/rsvg.h>
#include <libxml/parser.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "qo/figures/svg.h"

namespace qo::test_support {

inline ::testing::AssertionResult svg_parses(const std::string& svg) {
  xmlDocPtr doc = xmlReadMemory(svg.data(), static_cast<int>(svg.size()), "figure.svg", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) return ::testing::AssertionFailure() << "not well-formed XML: " << svg;
  xmlFreeDoc(doc);
  return ::testing::AssertionSuccess();
}

// Renders at scale 2 onto a 1040 by 680 surface; fails when librsvg refuses.
inline ::testing::AssertionResult svg_renders(const std::string& svg, std::string_view dump_name = {}) {
  GError* err = nullptr;
  RsvgHandle* h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &err);
  if (!h) {
    std::string msg = err ? err->message : "unknown";
    if (err) g_error_free(err);
    return ::testing::AssertionFailure() << "librsvg refused the document: " << msg;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1040, 680);
  cairo_t* cr = cairo_create(surface);
  RsvgRectangle viewport{0, 0, 1040, 680};
  const gboolean ok = rsvg_handle_render_document(h, cr, &viewport, &err);
  std::string msg = !ok && err ? err->message : "";
  if (err) g_error_free(err);
  const char* dir = std::getenv("QO_FIGURE_DUMP");
  if (ok && dir && !dump_name.empty()) {
    std::string base = std::string(dir) + "/" + std::string(dump_name);
    std::ofstream(base + ".svg") << svg;
    cairo_surface_write_to_png(surface, (base + ".png").c_str());
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  g_object_unref(h);
  if (!ok) return ::testing::AssertionFailure() << "librsvg could not render: " << msg;
  return ::testing::AssertionSuccess();
}

// No attribute value (coordinates, path data, transforms) holds "nan" or "inf".
inline ::testing::AssertionResult svg_numbers_finite(const std::string& svg) {
  for (std::size_t at = svg.find("=\""); at != std::string::npos; at = svg.find("=\"", at + 2)) {
    const std::size_t end = svg.find('"', at + 2);
    if (end == std::string::npos) break;
    const std::string_view value(svg.data() + at + 2, end - at - 2);
    if (value.find("nan") != std::string_view::npos || value.find("inf") != std::string_view::npos)
      return ::testing::AssertionFailure() << "non-finite number in the attribute value " << value;
  }
  return ::testing::AssertionSuccess();
}

// How many times `part` stands in `text`, overlapping occurrences included.
inline std::size_t count_of(const std::string& text, std::string_view part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// All three checks.
inline void expect_sound_svg(const std::string& svg, std::string_view dump_name = {}) {
  EXPECT_TRUE(svg_parses(svg));
  EXPECT_TRUE(svg_renders(svg, dump_name));
  EXPECT_TRUE(svg_numbers_finite(svg));
}

// A chart body made into its figure document, which must be sound.
inline void expect_sound_figure(const figures::FigureBody& fig, std::string_view stem,
                                std::string_view dump_name = {}) {
  std::vector<FigureRecord> out;
  figures::svg_document("", stem, out, fig);
  ASSERT_FALSE(out.empty());
  expect_sound_svg(out[0].svg, dump_name);
}

}  // namespace qo::test_support
