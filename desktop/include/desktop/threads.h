// The application's threads and the one channel between them.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace desktop {

// Every thread the application starts has this stack.
inline constexpr std::size_t kThreadStack = 64u << 20;

// Starts `body` on a detached thread with a 64 MiB stack. Whatever the body
// throws ends the body only. False when the thread could not be started (the
// body is then dropped without running).
bool start_detached(std::function<void()> body);

// The same, joined: false when the thread could not be started; otherwise
// the body has run (or thrown, which is swallowed) when it returns.
bool run_on_thread(std::function<void()> body);

// Runs `body`, turning anything it throws into false.
bool run_guarded(const std::function<void()>& body) noexcept;

// An unbounded channel with many senders and one receiver. Messages arrive
// in the order they were sent.
template <class T>
class Channel {
 public:
  void send(T message) {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(message));
  }
  // The oldest waiting message, without waiting.
  std::optional<T> try_receive() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (queue_.empty()) return std::nullopt;
    T message = std::move(queue_.front());
    queue_.pop_front();
    return message;
  }

 private:
  std::mutex mutex_;
  std::deque<T> queue_;
};

// Asks the window to draw another frame; callable from any thread.
class Repaint {
 public:
  virtual ~Repaint() = default;
  virtual void request() = 0;
};

}  // namespace desktop
