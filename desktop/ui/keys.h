// Key presses as the panels read them. Keys are indices into io.KeysDown:
// the SDL back end keeps each key at its SDL scancode and maps ImGui's named
// keys there (key_index(ImGuiKey_Enter) is SDL_SCANCODE_RETURN).
#pragma once

#include <imgui.h>

namespace ui {

inline int key_index(ImGuiKey named) { return ImGui::GetKeyIndex(named); }

// The key went down this frame; repeats while it is held do not count.
inline bool key_pressed(int index) { return ImGui::IsKeyPressed(index, false); }

// As key_pressed, and the press is taken away from the widgets drawn after
// this call.
inline bool take_key(int index) {
  if (!key_pressed(index)) return false;
  ImGuiIO& io = ImGui::GetIO();
  io.KeysDown[index] = false;
  io.KeysDownDuration[index] = -1.0f;
  return true;
}

// Enter or the keypad's Enter.
inline bool enter_pressed() {
  return key_pressed(key_index(ImGuiKey_Enter)) || key_pressed(key_index(ImGuiKey_KeyPadEnter));
}
inline bool take_enter() { return take_key(key_index(ImGuiKey_Enter)) || take_key(key_index(ImGuiKey_KeyPadEnter)); }

}  // namespace ui
