// Threads with a chosen stack that survive their body's failures.
#include "desktop/threads.h"

#include <pthread.h>


namespace desktop {

namespace {

// Takes back ownership of the box that start_thread allocated, so the body is freed when this
// thread ends, even after run_guarded has caught a failure from it.
void* thread_main(void* arg) {
  std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(arg));
  run_guarded(*body);
  return nullptr;
}

bool start_thread(std::function<void()> body, bool join) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  bool ok = pthread_attr_setstacksize(&attr, kThreadStack) == 0 &&
            pthread_attr_setdetachstate(&attr, join ? PTHREAD_CREATE_JOINABLE : PTHREAD_CREATE_DETACHED) == 0;
  pthread_t thread;
  auto* boxed = new std::function<void()>(std::move(body));
  // No thread is created if an attribute could not be set; in every failing case the box is
  // deleted below, since no thread will own it.
  if (ok && pthread_create(&thread, &attr, thread_main, boxed) != 0) ok = false;
  pthread_attr_destroy(&attr);
  if (!ok) {
    delete boxed;
    return false;
  }
  // Joining here means run_on_thread returns only once the body has finished.
  if (join) pthread_join(thread, nullptr);
  return true;
}

}  // namespace

bool run_guarded(const std::function<void()>& body) noexcept {
  try {
    body();
    return true;
  } catch (...) {
    return false;
  }
}

bool start_detached(std::function<void()> body) { return start_thread(std::move(body), false); }

bool run_on_thread(std::function<void()> body) { return start_thread(std::move(body), true); }

}  // namespace desktop
