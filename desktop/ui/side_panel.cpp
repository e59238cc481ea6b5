// The side panel: the model's topics and their capabilities.
#include "desktop/data.h"
#include "ui/ui.h"

namespace ui {

void draw_side_panel(desktop::DesktopApp& app, const desktop::Palette& palette) {
  const desktop::IndexModel* model = desktop::find_index_model(desktop::load_catalog_index(), hp::kModelId);
  if (model == nullptr) return;
  ImGui::TextColored(colour4(palette.weak), "%s", model->display.c_str());
  ImGui::Separator();
  const desktop::CapabilityPage* page = app.capability();
  std::string open_key;
  for (const desktop::IndexTopic& topic : model->topics) {
    if (!ImGui::CollapsingHeader(topic.name.c_str())) continue;
    for (const desktop::IndexCapability& cap : topic.caps) {
      ImGui::PushID(cap.key.c_str());
      const bool selected = page != nullptr && page->key == cap.key;
      if (ImGui::Selectable(cap.title.c_str(), selected)) open_key = cap.key;
      if (selected && app.reveal) {
        ImGui::SetScrollHereY(0.3f);
        app.reveal.reset();
      }
      ImGui::PopID();
    }
  }
  // Applied after drawing: the list above still showed the old page.
  if (!open_key.empty()) desktop::open_capability(app, hp::kModelId, open_key, true);
}

}  // namespace ui
