// Painting the capability page's mathematics, as every frame does: each
// equation and condition of the model document laid out, broken into lines,
// shrunk and handed to a painter that only counts. Text is measured by a
// fixed-advance measurer so that only the painters' own work is timed.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "desktop/data.h"
#include "desktop/math_paint.h"

namespace {

class CountingPainter : public desktop::MathPainter {
 public:
  void text(const desktop::GlyphRun&, float, float, desktop::Colour) override { ++shapes; }
  void filled_rect(desktop::Point, desktop::Point, desktop::Colour) override { ++shapes; }
  void polyline(const std::vector<desktop::Point>&, float, desktop::Colour) override { ++shapes; }
  void filled_circle(desktop::Point, float, desktop::Colour) override { ++shapes; }
  void circle(desktop::Point, float, float, desktop::Colour) override { ++shapes; }
  std::size_t shapes = 0;
};

// A panel of a fixed width where everything is visible.
class Panel : public desktop::MathUi {
 public:
  explicit Panel(float width) : width_(width) {}
  const desktop::TextMeasurer& fonts() const override { return fonts_; }
  float available_width() const override { return width_; }
  void set_width(float) override {}
  void label(std::string_view, std::optional<desktop::Colour>) override {}
  void same_row() override {}
  void rich_label(const std::vector<desktop::LabelRun>&, float) override {}
  desktop::Rect allocate(float width, float height) override {
    const desktop::Rect r{0.0f, y_, width, y_ + height};
    y_ += height;
    return r;
  }
  bool is_visible(const desktop::Rect&) const override { return true; }
  desktop::Rect clip_rect() const override { return desktop::Rect{0.0f, 0.0f, 1e6f, 1e6f}; }
  void paint(const desktop::Rect&, const std::function<void(desktop::MathPainter&)>& draw) override { draw(painter); }
  CountingPainter painter;

 private:
  desktop::testing::FixedAdvanceMeasurer fonts_ = bench::fixed_fonts();
  float width_;
  float y_ = 0.0f;
};

// The whole document's mathematics in a panel of the given width (a wide
// window's card, and a narrow one that wraps and shrinks most equations).
void BM_PaintEveryDocumentFormula(benchmark::State& state) {
  const desktop::ModelDocument& doc = desktop::model_document(0);
  const desktop::Colour ink{29, 27, 38, 255};
  Panel panel(static_cast<float>(state.range(0)));
  for (auto _ : state) {
    for (const auto& [key, cap] : doc.caps) {
      desktop::paint_equation(panel, cap, ink);
      for (std::size_t i = 0; i < cap.conditions.size(); ++i)
        desktop::paint_formula(panel, ink, ink, desktop::condition_tree(cap, i), cap.conditions[i]);
    }
  }
  benchmark::DoNotOptimize(panel.painter.shapes);
}
BENCHMARK(BM_PaintEveryDocumentFormula)->Arg(1100)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace
