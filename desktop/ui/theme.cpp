// Fonts and the toolkit's colours for a theme.
#include "desktop/fonts.h"
#include "ui/ui.h"

namespace ui {

namespace {

// Latin, Greek, punctuation, super- and subscripts, arrows and the
// mathematical operators: what labels, units and results use.
const ImWchar kGlyphs[] = {0x0020, 0x00FF, 0x0370, 0x03FF, 0x2000, 0x206F, 0x2070, 0x209F,
                           0x2190, 0x21FF, 0x2200, 0x22FF, 0x25A0, 0x25FF, 0};

ImFont* add_face(std::string_view bytes, float size) {
  ImFontConfig config;
  config.FontDataOwnedByAtlas = false;  // the bytes are embedded in the program
  config.OversampleH = 1;
  return ImGui::GetIO().Fonts->AddFontFromMemoryTTF(const_cast<char*>(bytes.data()), static_cast<int>(bytes.size()),
                                                    size, &config, kGlyphs);
}

}  // namespace

void install_fonts() {
  ImGuiIO& io = ImGui::GetIO();
  io.Fonts->Clear();
  io.FontDefault = add_face(embedded::dejavu_sans(), 15.0f);
  add_face(embedded::dejavu_sans_bold(), 15.0f);
  add_face(embedded::dejavu_sans_bold(), 22.0f);
  io.Fonts->Build();
}

ImFont* bold_font() { return ImGui::GetIO().Fonts->Fonts.Size > 1 ? ImGui::GetIO().Fonts->Fonts[1] : nullptr; }
ImFont* heading_font() { return ImGui::GetIO().Fonts->Fonts.Size > 2 ? ImGui::GetIO().Fonts->Fonts[2] : nullptr; }

void apply_theme(bool dark) {
  const desktop::Palette& p = desktop::palette(dark);
  ImGuiStyle& style = ImGui::GetStyle();
  if (dark)
    ImGui::StyleColorsDark(&style);
  else
    ImGui::StyleColorsLight(&style);
  style.WindowRounding = 8.0f;
  style.ChildRounding = 0.0f;
  style.FrameRounding = 6.0f;
  style.GrabRounding = 6.0f;
  style.FramePadding = ImVec2(8, 5);
  style.ScrollbarRounding = 6.0f;
  ImVec4* c = style.Colors;
  c[ImGuiCol_Text] = colour4(p.text);
  c[ImGuiCol_TextDisabled] = colour4(p.weak);
  c[ImGuiCol_WindowBg] = colour4(p.card);
  c[ImGuiCol_ChildBg] = colour4(p.bg);
  c[ImGuiCol_PopupBg] = colour4(p.card);
  c[ImGuiCol_Border] = colour4(p.border);
  c[ImGuiCol_FrameBg] = colour4(p.inset);
  c[ImGuiCol_FrameBgHovered] = colour4(p.inset);
  c[ImGuiCol_FrameBgActive] = colour4(p.inset);
  c[ImGuiCol_TitleBg] = colour4(p.panel);
  c[ImGuiCol_TitleBgActive] = colour4(p.panel);
  c[ImGuiCol_Button] = colour4(p.panel);
  c[ImGuiCol_ButtonHovered] = colour4(p.border);
  c[ImGuiCol_ButtonActive] = colour4(p.border);
  c[ImGuiCol_Header] = colour4(p.accent, 0.18f);
  c[ImGuiCol_HeaderHovered] = colour4(p.accent, 0.12f);
  c[ImGuiCol_HeaderActive] = colour4(p.accent, 0.25f);
  c[ImGuiCol_CheckMark] = colour4(p.accent);
  c[ImGuiCol_TextSelectedBg] = colour4(p.accent, 0.30f);
  c[ImGuiCol_NavHighlight] = colour4(p.accent);
}

}  // namespace ui
