// The math painters' panel and painter over Dear ImGui: the capability page
// hands one to paint_equation and paint_formula.
#pragma once

#include "desktop/math_paint.h"
#include "shell/math_fonts.h"

namespace shell {

// The current ImGui window as the panel the mathematics is painted in. The
// math families must be in the font atlas (install_fonts bakes them).
class ImGuiMathUi final : public desktop::MathUi {
 public:
  const desktop::TextMeasurer& fonts() const override { return fonts_; }
  float available_width() const override;
  void set_width(float width) override;
  void label(std::string_view text, std::optional<desktop::Colour> colour) override;
  void same_row() override;
  void rich_label(const std::vector<desktop::LabelRun>& runs, float wrap_width) override;
  desktop::Rect allocate(float width, float height) override;
  bool is_visible(const desktop::Rect& rect) const override;
  desktop::Rect clip_rect() const override;
  void paint(const desktop::Rect& clip, const std::function<void(desktop::MathPainter&)>& draw) override;

 private:
  ImGuiTextMeasurer fonts_;
};

}  // namespace shell
