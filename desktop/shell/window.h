// The thin layer over SDL2, Dear ImGui and OpenGL 3: one window, an event
// loop that sleeps while nothing happens, and a waker for worker threads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/threads.h"

namespace shell {

struct Icon {
  std::vector<std::uint8_t> rgba;  // straight alpha, rows top to bottom
  int width = 0;
  int height = 0;
};

struct WindowOptions {
  std::string title;
  std::string app_id;
  int width = 1320;
  int height = 860;
  int min_width = 760;
  int min_height = 520;
  std::optional<Icon> icon;
};

// What the window runs: one update per frame on the UI thread. `animating`
// keeps frames coming without input (a spinner turns).
class App {
 public:
  virtual ~App() = default;
  virtual void update() = 0;
  virtual bool animating() const { return false; }
};

// Called once after the window and its GL context exist.
using Creator = std::function<std::unique_ptr<App>(std::shared_ptr<desktop::Repaint> repaint)>;

// Opens the window and runs until it closes (or SIGTERM). Returns the error
// text when the window could not be opened.
std::optional<std::string> run_window(const WindowOptions& options, const Creator& create);

// The embedded window icon decoded to RGBA; none when it does not decode.
std::optional<Icon> decode_icon(const std::uint8_t* png, std::size_t size);
std::optional<Icon> window_icon();

// The desktop's colour-scheme preference through the settings portal: true
// for dark, false for light or when it cannot be read in a short time.
bool system_prefers_dark();

}  // namespace shell
