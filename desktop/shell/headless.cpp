// The GUI context without a window.
#include "shell/headless.h"

namespace shell {

// DestroyContext with no argument destroys whichever context is current, so the context made here
// must still be current when this object is destroyed.
HeadlessGui::HeadlessGui(const std::function<void()>& install_fonts, ImVec2 display_size) {
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  // No ini or log file, so the context never reads or writes files.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.DisplaySize = display_size;
  // No clock drives these frames, so each one advances a fixed sixtieth of a second.
  io.DeltaTime = 1.0f / 60.0f;
  if (install_fonts) install_fonts();
  // Builds the atlas's texture, as a frame needs.
  unsigned char* pixels = nullptr;
  int width = 0;
  int height = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
}

HeadlessGui::~HeadlessGui() { ImGui::DestroyContext(); }

// Each call is a whole frame, from NewFrame to Render, inside one undecorated window that covers
// the display from the origin, so draw needs no window of its own.
void HeadlessGui::frame(const std::function<void()>& draw) {
  ImGui::NewFrame();
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
  ImGui::Begin("##headless", nullptr, ImGuiWindowFlags_NoDecoration);
  draw();
  ImGui::End();
  ImGui::Render();
}

}  // namespace shell
