// Command line and application names.
#include "desktop/launch.h"

#include <algorithm>

#include "desktop/data.h"
#include "hp/lib.h"

namespace desktop {

namespace {

// True when any argument equals a exactly, or equals b when b is given. An empty b never matches,
// so a flag with one spelling is found only by a.
bool has_any(const std::vector<std::string>& args, std::string_view a, std::string_view b = {}) {
  return std::any_of(args.begin(), args.end(), [&](const std::string& s) { return s == a || (!b.empty() && s == b); });
}

// The argument after the first occurrence of name. Returns none when name is absent or is the last
// argument. The value is taken as it stands, even if it begins with dashes.
std::optional<std::string> value_after(const std::vector<std::string>& args, std::string_view name) {
  auto it = std::find(args.begin(), args.end(), name);
  if (it == args.end() || it + 1 == args.end()) return std::nullopt;
  return *(it + 1);
}

}  // namespace

// The order of the checks sets precedence: with both --version and --help, Version wins. Window is
// the result only when none of the three flags appear.
LaunchAction launch_action(const std::vector<std::string>& args) {
  if (has_any(args, "--version", "-V")) return LaunchAction::Version;
  if (has_any(args, "--help", "-h")) return LaunchAction::Help;
  if (has_any(args, "--selftest")) return LaunchAction::Selftest;
  return LaunchAction::Window;
}

LaunchOptions launch_options(const std::vector<std::string>& args) {
  return {value_after(args, "--open"), value_after(args, "--theme"), value_after(args, "--ask")};
}

std::string window_title() { return window_title(load_catalog_index(), hp::kModelId); }

std::string app_id() { return "morvane-human-physiology"; }

std::string version_line() {
  return window_title() + " " + std::string(kAppVersion) + " (model " + std::string(hp::kModelId) + ")\n";
}

std::string usage_text() {
  return "usage: " + app_id() +
         " [--open <model>/<capability>] [--theme dark|light] [--ask \"question\"] | --selftest | --version\n";
}

std::string window_failure_text(std::string_view error) {
  return "Morvane could not open its window: " + std::string(error) + "\n";
}

}  // namespace desktop
