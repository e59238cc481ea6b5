// Program entry: the command line, then the self-test or the window.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "desktop/launch.h"
#include "shell/window.h"
#include "ui/ui.h"

namespace {

// Leaves without running static destructors: detached workers may still be
// using the pack, the documents and the font configuration.
[[noreturn]] void leave(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(status);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  switch (desktop::launch_action(args)) {
    case desktop::LaunchAction::Version:
      std::fputs(desktop::version_line().c_str(), stdout);
      return 0;
    case desktop::LaunchAction::Help:
      std::fputs(desktop::usage_text().c_str(), stdout);
      return 0;
    case desktop::LaunchAction::Selftest:
      leave(ui::run_selftest());
    case desktop::LaunchAction::Window:
      break;
  }

  shell::WindowOptions options;
  options.title = desktop::window_title();
  options.app_id = desktop::app_id();
  options.icon = shell::window_icon();
  desktop::LaunchOptions launch = desktop::launch_options(args);
  auto error = shell::run_window(options, [&launch](std::shared_ptr<desktop::Repaint> repaint) {
    return ui::create_app(std::move(launch), std::move(repaint));
  });
  if (error) {
    std::fputs(desktop::window_failure_text(*error).c_str(), stderr);
    leave(1);
  }
  leave(0);
}
