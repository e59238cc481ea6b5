// One figure as the desktop keeps it, from the figures bridge to the page.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace desktop {

struct FigureImage;  // a rendered figure (desktop/render.h)

// The image is shared (atomically counted) and never changed; absent when the
// SVG could not be rendered.
struct FigureView {
  std::string slug;
  std::string title;
  std::string caption;
  std::string svg;
  std::shared_ptr<const FigureImage> image;
};

// The slug of the one figure that stands for a failure of the figures bridge
// itself (an unreadable request or figure list): it has no image, so the page
// shows that a figure could not be drawn instead of "nothing to plot".
inline constexpr std::string_view kFailedFiguresSlug = "figures-unavailable";

}  // namespace desktop
