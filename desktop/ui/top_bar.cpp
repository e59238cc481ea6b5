// The top bar and the About window.
#include "desktop/data.h"
#include "ui/ui.h"

namespace ui {

void draw_top_bar(desktop::DesktopApp& app, const desktop::Palette& palette) {
  if (ImFont* bold = bold_font()) ImGui::PushFont(bold);
  ImGui::AlignTextToFramePadding();
  ImGui::TextColored(colour4(palette.accent), "%s", desktop::window_title().c_str());
  if (bold_font() != nullptr) ImGui::PopFont();
  ImGui::SameLine(0, 20);
  if (ImGui::Button("Home")) desktop::go_home(app);
  ImGui::SameLine();
  if (ImGui::Button("Model")) desktop::open_model_page(app, hp::kModelId);

  const char* theme = app.dark ? "Light" : "Dark";
  const ImGuiStyle& style = ImGui::GetStyle();
  const float right = ImGui::CalcTextSize(theme).x + ImGui::CalcTextSize("About").x + 4 * style.FramePadding.x +
                      style.ItemSpacing.x;
  ImGui::SameLine(ImGui::GetWindowContentRegionMax().x - right);
  if (ImGui::Button(theme)) {
    desktop::set_dark(app, !app.dark);
  }
  ImGui::SameLine();
  if (ImGui::Button("About")) app.about_open = true;
}

void draw_about(const desktop::Palette& palette) {
  ImGui::PushTextWrapPos(0.0f);
  const desktop::IndexModel* model = desktop::find_index_model(desktop::load_catalog_index(), hp::kModelId);
  ImGui::TextUnformatted((desktop::window_title() + " " + std::string(desktop::kAppVersion)).c_str());
  if (model != nullptr) {
    ImGui::TextColored(colour4(palette.weak), "Model %s %s", model->id.c_str(), model->version.c_str());
    ImGui::Spacing();
    ImGui::TextUnformatted(model->summary.c_str());
  }
  ImGui::Spacing();
  ImGui::TextColored(colour4(palette.accent), "%s",
                     "Everything is computed on this computer. The app makes no network connection.");
  ImGui::PopTextWrapPos();
}

}  // namespace ui
