// The program's command line and the texts that name the application.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace desktop {

inline constexpr std::string_view kAppVersion = "1.2.0";

// What main does with a command line: the first of version, help and
// self-test that occurs anywhere wins; otherwise the window opens.
enum class LaunchAction { Version, Help, Selftest, Window };

// The values handed to the application's creator. Each is the argument right
// after the first occurrence of its option name, whatever it is; absent when
// the option is missing or is the last argument.
struct LaunchOptions {
  std::optional<std::string> open;
  std::optional<std::string> theme;
  std::optional<std::string> ask;
};

LaunchAction launch_action(const std::vector<std::string>& args);
LaunchOptions launch_options(const std::vector<std::string>& args);

// "Morvane {display}" with the catalog's display name of the registered model,
// or "Morvane" alone when the catalog lacks the model.
std::string window_title();

// "morvane-human-physiology": WM_CLASS on X11, the app id on Wayland.
std::string app_id();

// "{title} 1.2.0 (model human_physiology)" and a newline.
std::string version_line();

// The usage text with its final newline.
std::string usage_text();

// "Morvane could not open its window: {error}" and a newline.
std::string window_failure_text(std::string_view error);

}  // namespace desktop
