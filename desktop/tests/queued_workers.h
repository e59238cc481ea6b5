// Workers for headless tests of the application state: every worker the state
// starts waits in a queue until the test runs it or drops it.
#pragma once

#include <deque>
#include <functional>
#include <utility>

#include "desktop/app_state.h"
#include "hp/lib.h"

namespace desktop::testing {

struct QueuedWorkers {
  std::deque<std::function<void()>> jobs;

  // Services that queue every worker; a computation gives an empty answer.
  Services services() {
    Services s;
    s.spawn = [this](std::function<void()> body) {
      jobs.push_back(std::move(body));
      return true;
    };
    s.compute = [](const hp::ModelEntry&, const CapabilityForm&, bool) { return Computed{}; };
    return s;
  }
};

}  // namespace desktop::testing
