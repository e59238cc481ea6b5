// Small widgets shared by the panels.
#include "ui/ui.h"

namespace ui {

// Draws the body in channel 1 first, then the card's fill and outline in channel 0, so the box
// sits behind content whose height is known only once the body has run. Text wraps and items size
// to the width less 16 on each side, so a 400-wide card gives its body 368. The box ends 16 below
// the body's last item, and a 10-high spacer follows it.
void card(const char* id, float width, const desktop::Palette& palette, const std::function<void()>& body) {
  constexpr float kMargin = 16.0f;
  ImDrawList* draw = ImGui::GetWindowDrawList();
  ImGui::PushID(id);
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  draw->ChannelsSplit(2);
  draw->ChannelsSetCurrent(1);
  ImGui::SetCursorScreenPos(ImVec2(origin.x + kMargin, origin.y + kMargin));
  ImGui::BeginGroup();
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width - 2 * kMargin);
  ImGui::PushItemWidth(width - 2 * kMargin);
  body();
  ImGui::PopItemWidth();
  ImGui::PopTextWrapPos();
  ImGui::EndGroup();
  const float bottom = ImGui::GetItemRectMax().y + kMargin;
  draw->ChannelsSetCurrent(0);
  const ImVec2 end(origin.x + width, bottom);
  draw->AddRectFilled(origin, end, colour(palette.card), 10.0f);
  draw->AddRect(origin, end, colour(palette.border), 10.0f, 0, 1.0f);
  draw->ChannelsMerge();
  ImGui::SetCursorScreenPos(ImVec2(origin.x, bottom));
  ImGui::Dummy(ImVec2(width, 10.0f));
  ImGui::PopID();
}

}  // namespace ui
