// Typeset mathematics drawn with ImGui's draw list.
#include "shell/math_painter.h"

#include <algorithm>

#include "shell/fonts.h"
#include "shell/widgets.h"

namespace shell {

namespace {

// Packs the four channels into ImGui's 32-bit colour with IM_COL32.
ImU32 colour_of(desktop::Colour c) { return IM_COL32(c.r, c.g, c.b, c.a); }

ImVec2 vec(desktop::Point p) { return ImVec2(p.x, p.y); }

// Turns the typesetter's painter calls into one window's draw list; points arrive in screen space
// and pass through unchanged.
class DrawListPainter final : public desktop::MathPainter {
 public:
  explicit DrawListPainter(ImDrawList& list) : list_(list) {}

  // AddText draws at run.size with the family's baked font, so a font baked at a larger size is
  // scaled down.
  void text(const desktop::GlyphRun& run, float x, float y, desktop::Colour) override {
    // Every run carries its own colour; the ink is only its fallback.
    list_.AddText(family_font(run.family, run.size), run.size, ImVec2(x, y), colour_of(run.colour), run.text.data(),
                  run.text.data() + run.text.size());
  }
  void filled_rect(desktop::Point min, desktop::Point max, desktop::Colour colour) override {
    list_.AddRectFilled(vec(min), vec(max), colour_of(colour));
  }
  // The points are copied because AddPolyline takes a contiguous ImVec2 array; ImDrawFlags_None
  // leaves the path open, so the last point is not joined to the first.
  void polyline(const std::vector<desktop::Point>& points, float stroke, desktop::Colour colour) override {
    std::vector<ImVec2> path;
    path.reserve(points.size());
    for (const desktop::Point& p : points) path.push_back(vec(p));
    list_.AddPolyline(path.data(), static_cast<int>(path.size()), colour_of(colour), ImDrawFlags_None, stroke);
  }
  void filled_circle(desktop::Point centre, float radius, desktop::Colour colour) override {
    list_.AddCircleFilled(vec(centre), radius, colour_of(colour));
  }
  // A segment count of 0 lets ImGui choose the number of segments from the radius.
  void circle(desktop::Point centre, float radius, float stroke, desktop::Colour colour) override {
    list_.AddCircle(vec(centre), radius, colour_of(colour), 0, stroke);
  }

 private:
  ImDrawList& list_;
};

// One piece of a rich label: a word with the blanks after it.
struct Piece {
  // Points into the caller's runs, so a piece is valid only during one rich_label call.
  const desktop::LabelRun* run;
  std::string_view text;
  // Measured with the run's font at the run's size, trailing blanks included.
  float width;
};

}  // namespace

// Inside a card the room ends at the card's inner edge (its wrap position),
// not at the window's.
float ImGuiMathUi::available_width() const { return shell::room(); }

// ImGui's items already span the width the window leaves them; nothing to set.
void ImGuiMathUi::set_width(float) {}

// A wrap position of 0 wraps at the window's content edge; the colour is pushed only when one is
// given, so otherwise the current text colour applies.
void ImGuiMathUi::label(std::string_view text, std::optional<desktop::Colour> colour) {
  if (colour) ImGui::PushStyleColor(ImGuiCol_Text, colour_of(*colour));
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopTextWrapPos();
  if (colour) ImGui::PopStyleColor();
}

void ImGuiMathUi::same_row() { ImGui::SameLine(); }

void ImGuiMathUi::rich_label(const std::vector<desktop::LabelRun>& runs, float wrap_width) {
  // Size 0 only asks whether any font is installed, because family_font is null only before then;
  // without fonts the label is neither drawn nor given room.
  if (family_font(desktop::kProseFamily, 0.0f) == nullptr) return;
  // Words with their trailing blanks, placed left to right and wrapped;
  // every row is as tall as the largest run.
  std::vector<Piece> pieces;
  float row_height = 0.0f;
  for (const desktop::LabelRun& run : runs) {
    // Every row takes the height of the tallest run in the whole label, not only of the runs on
    // that row: sizes 12 and 20 give every row 24.
    row_height = std::max(row_height, run.size * 1.2f);
    std::string_view rest = run.text;
    while (!rest.empty()) {
      std::size_t end = rest.find(' ');
      // A word ends after the blanks that follow it: "a  b" gives the pieces "a  " and "b", and a
      // run with no blank is one piece.
      end = end == std::string_view::npos ? rest.size() : rest.find_first_not_of(' ', end);
      if (end == std::string_view::npos) end = rest.size();
      const std::string_view word = rest.substr(0, end);
      ImFont* font = family_font(desktop::kProseFamily, run.size);
      const float w = font->CalcTextSizeA(run.size, FLT_MAX, 0.0f, word.data(), word.data() + word.size()).x;
      pieces.push_back(Piece{&run, word, w});
      rest.remove_prefix(end);
    }
  }
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  ImDrawList* list = ImGui::GetWindowDrawList();
  float x = 0.0f;
  float y = 0.0f;
  float widest = 0.0f;
  for (const Piece& piece : pieces) {
    // A piece that does not fit moves to a new row unless it is first on its row, so a piece wider
    // than wrap_width is drawn alone and runs past the wrap width.
    if (x > 0.0f && x + piece.width > wrap_width) {
      x = 0.0f;
      y += row_height;
    }
    // Centred by default: with a row height of 24 and a run of size 12, dy is 6, while Top gives 0
    // and Bottom gives 12.
    float dy = (row_height - piece.run->size) / 2.0f;
    if (piece.run->align == desktop::RunAlign::Top) dy = 0.0f;
    if (piece.run->align == desktop::RunAlign::Bottom) dy = row_height - piece.run->size;
    list->AddText(family_font(desktop::kProseFamily, piece.run->size), piece.run->size, ImVec2(origin.x + x, origin.y + y + dy), colour_of(piece.run->colour),
                  piece.text.data(), piece.text.data() + piece.text.size());
    x += piece.width;
    widest = std::max(widest, x);
  }
  // Reserves the drawn area so the layout cursor moves below it; an empty label reserves no
  // height.
  ImGui::Dummy(ImVec2(widest, pieces.empty() ? 0.0f : y + row_height));
}

// The cursor's screen position is read before the Dummy advances it, so the rectangle is exactly
// the space reserved.
desktop::Rect ImGuiMathUi::allocate(float width, float height) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(width, height));
  return desktop::Rect{at.x, at.y, at.x + width, at.y + height};
}

bool ImGuiMathUi::is_visible(const desktop::Rect& rect) const {
  return ImGui::IsRectVisible(ImVec2(rect.min_x, rect.min_y), ImVec2(rect.max_x, rect.max_y));
}

// The window draw list's current clip rectangle, in screen coordinates.
desktop::Rect ImGuiMathUi::clip_rect() const {
  const ImDrawList* list = ImGui::GetWindowDrawList();
  const ImVec2 min = list->GetClipRectMin();
  const ImVec2 max = list->GetClipRectMax();
  return desktop::Rect{min.x, min.y, max.x, max.y};
}

// The clip is pushed without intersecting the current one, so draw is confined to exactly clip;
// popping it afterwards gives later items the window's clip back.
void ImGuiMathUi::paint(const desktop::Rect& clip, const std::function<void(desktop::MathPainter&)>& draw) {
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->PushClipRect(ImVec2(clip.min_x, clip.min_y), ImVec2(clip.max_x, clip.max_y), false);
  DrawListPainter painter(*list);
  draw(painter);
  list->PopClipRect();
}

}  // namespace shell
