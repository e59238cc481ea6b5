// The program's panels over the application state.
#pragma once

#include <memory>

#include "desktop/launch.h"
#include "desktop/threads.h"
#include "shell/window.h"

namespace ui {

// The application's creator: theme, state and start-up work; the shell calls
// it once the window exists.
std::unique_ptr<shell::App> create_app(desktop::LaunchOptions options, std::shared_ptr<desktop::Repaint> repaint);

// The headless self-test; returns the exit status.
int run_selftest();

}  // namespace ui
