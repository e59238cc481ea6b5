// Figure documents drawn by librsvg onto a cairo image, handed to the GUI as
// straight-alpha RGBA.
#include "desktop/render.h"

#include <cairo.h>
#include <gio/gio.h>
#include <librsvg/rsvg.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <cmath>
#include <cstring>

#include "desktop/fonts.h"

namespace desktop {

namespace {

constexpr double kMaxSide = 4096;

// librsvg lays text out with the calling thread's default pango font map,
// which pango keeps per thread; every worker is a new thread, so each
// thread's first figure gives it a font map over the figure font set before
// anything could create one over the system's fonts.
bool use_figure_fonts_on_this_thread(const FigureFonts& fonts) {
  thread_local bool installed = false;
  if (installed) return true;
  PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  if (map == nullptr) return false;
  pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), fonts.config);
  pango_cairo_font_map_set_default(PANGO_CAIRO_FONT_MAP(map));  // the thread keeps it until it ends
  g_object_unref(map);
  installed = true;
  return true;
}

// The document's own size in pixels: its width and height when they are
// absolute lengths, else its view box (a percentage taken of it), else 100.
void document_size(RsvgHandle* handle, double& width, double& height) {
  if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height)) return;
  gboolean has_width = FALSE, has_height = FALSE, has_viewbox = FALSE;
  RsvgLength w{}, h{};
  RsvgRectangle viewbox{};
  rsvg_handle_get_intrinsic_dimensions(handle, &has_width, &w, &has_height, &h, &has_viewbox, &viewbox);
  width = height = 100;
  if (!has_viewbox) return;
  width = viewbox.width;
  height = viewbox.height;
  if (has_width && w.unit == RSVG_UNIT_PERCENT) width *= w.length;
  if (has_height && h.unit == RSVG_UNIT_PERCENT) height *= h.length;
}

// One side of the image: rounded up, limited to 1..4096.
int pixel_side(double size) {
  double side = std::ceil(size);
  if (!(side >= 1)) return 1;
  if (side > kMaxSide) return static_cast<int>(kMaxSide);
  return static_cast<int>(side);
}

struct HandleFree {
  void operator()(RsvgHandle* h) const { g_object_unref(h); }
};
struct SurfaceFree {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};

}  // namespace

void straight_rgba_in_place(std::uint8_t* pixels, std::size_t count) {
  for (std::uint8_t* p = pixels; p != pixels + count * 4; p += 4) {
    std::uint32_t word;
    std::memcpy(&word, p, 4);
    std::uint32_t a = word >> 24;
    if (a == 0) {
      std::memset(p, 0, 4);
      continue;
    }
    std::uint32_t r = (word >> 16) & 0xff, g = (word >> 8) & 0xff, b = word & 0xff;
    if (a != 255) {
      double alpha = a / 255.0;
      auto straight = [alpha](std::uint32_t c) {
        double v = c / alpha + 0.5;
        return v >= 255 ? 255u : static_cast<std::uint32_t>(v);
      };
      r = straight(r);
      g = straight(g);
      b = straight(b);
    }
    p[0] = static_cast<std::uint8_t>(r);
    p[1] = static_cast<std::uint8_t>(g);
    p[2] = static_cast<std::uint8_t>(b);
    p[3] = static_cast<std::uint8_t>(a);
  }
}

std::shared_ptr<const FigureImage> render_svg(std::string_view svg, bool dark, float scale) {
  if (svg.empty()) return nullptr;
  const FigureFonts& fonts = svg_font_database();
  if (fonts.config == nullptr || !use_figure_fonts_on_this_thread(fonts)) return nullptr;

  std::string text = rewrite_svg_numbers(svg);
  if (dark) text = recolour_for_dark(std::move(text));

  // From memory with no base file, so that no reference can reach outside
  // the document, and with the XML parser's safety limits on.
  GInputStream* stream = g_memory_input_stream_new_from_data(text.data(), static_cast<gssize>(text.size()), nullptr);
  GError* error = nullptr;
  std::unique_ptr<RsvgHandle, HandleFree> handle(
      rsvg_handle_new_from_stream_sync(stream, nullptr, RSVG_HANDLE_FLAGS_NONE, nullptr, &error));
  g_object_unref(stream);
  g_clear_error(&error);
  if (!handle) return nullptr;
  rsvg_handle_set_dpi(handle.get(), 96);

  double doc_width = 0, doc_height = 0;
  document_size(handle.get(), doc_width, doc_height);
  int width = pixel_side(doc_width * scale);
  int height = pixel_side(doc_height * scale);

  // cairo draws straight into the image's own bytes (rows of 4-byte pixels
  // without padding), which are then converted in place.
  auto image = std::make_shared<FigureImage>();
  image->width = static_cast<std::uint32_t>(width);
  image->height = static_cast<std::uint32_t>(height);
  if (cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width) != width * 4) return nullptr;
  std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  image->rgba.resize(pixels * 4);  // zero: fully transparent
  std::unique_ptr<cairo_surface_t, SurfaceFree> surface(
      cairo_image_surface_create_for_data(image->rgba.data(), CAIRO_FORMAT_ARGB32, width, height, width * 4));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  // A scale of zero draws nothing: the image stays transparent.
  if (scale != 0 && std::isfinite(scale)) {
    cairo_t* cr = cairo_create(surface.get());
    cairo_scale(cr, scale, scale);
    RsvgRectangle viewport{0, 0, doc_width, doc_height};
    gboolean drawn = rsvg_handle_render_document(handle.get(), cr, &viewport, &error);
    g_clear_error(&error);
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    if (!drawn || status != CAIRO_STATUS_SUCCESS) return nullptr;
  }
  cairo_surface_flush(surface.get());
  surface.reset();
  straight_rgba_in_place(image->rgba.data(), pixels);
  return image;
}

}  // namespace desktop

#if defined(__SANITIZE_ADDRESS__)
// fontconfig keeps the parts of its character sets and patterns as offsets
// from their owner, which the leak checker cannot follow: the font set that
// lives for the whole process looks leaked to it. librsvg drops the entity
// values of a document that its parser refuses (figures declare none).
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:xmlParseEntityValue\n";
}
#endif
