// Command line and application names.
#include "desktop/launch.h"

#include <algorithm>

#include "hp/data.h"
#include "hp/lib.h"
#include "qo/runtime/json.h"

namespace desktop {

namespace {

bool has_any(const std::vector<std::string>& args, std::string_view a, std::string_view b = {}) {
  return std::any_of(args.begin(), args.end(), [&](const std::string& s) { return s == a || (!b.empty() && s == b); });
}

std::optional<std::string> value_after(const std::vector<std::string>& args, std::string_view name) {
  auto it = std::find(args.begin(), args.end(), name);
  if (it == args.end() || it + 1 == args.end()) return std::nullopt;
  return *(it + 1);
}

// The display name of the registered model in the embedded catalog index.
std::optional<std::string> catalog_display() {
  auto parsed = qo::parse_json(hp::catalog_index_text());
  const qo::Json* doc = std::get_if<qo::Json>(&parsed);
  if (doc == nullptr) return std::nullopt;
  const qo::Json* models = doc->is_array() ? doc : doc->get("models");
  if (models == nullptr || !models->is_array()) return std::nullopt;
  for (const qo::Json& m : models->items()) {
    const qo::Json* id = m.get("id");
    const qo::Json* display = m.get("display");
    if (id != nullptr && id->is_string() && id->as_string() == hp::kModelId && display != nullptr &&
        display->is_string())
      return display->as_string();
  }
  return std::nullopt;
}

}  // namespace

LaunchAction launch_action(const std::vector<std::string>& args) {
  if (has_any(args, "--version", "-V")) return LaunchAction::Version;
  if (has_any(args, "--help", "-h")) return LaunchAction::Help;
  if (has_any(args, "--selftest")) return LaunchAction::Selftest;
  return LaunchAction::Window;
}

LaunchOptions launch_options(const std::vector<std::string>& args) {
  return {value_after(args, "--open"), value_after(args, "--theme"), value_after(args, "--ask")};
}

std::string window_title_for(const std::optional<std::string>& display) {
  return display ? "Morvane " + *display : std::string("Morvane");
}

std::string window_title() {
  static const std::string title = window_title_for(catalog_display());
  return title;
}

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
