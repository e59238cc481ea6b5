// The application's threads: their stack, and a body that throws.
#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

#include <gtest/gtest.h>

#include "desktop/threads.h"

namespace {

// pthread_getattr_np reports the calling thread's real stack; if that query fails the size stays
// 0, which fails the checks that use it.
std::size_t own_stack_size() {
  pthread_attr_t attr;
  std::size_t size = 0;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    pthread_attr_getstacksize(&attr, &size);
    pthread_attr_destroy(&attr);
  }
  return size;
}

TEST(Threads, JoinedThreadHasA64MiBStack) {
  std::size_t size = 0;
  // run_on_thread joins the thread before returning, so size is already written.
  ASSERT_TRUE(desktop::run_on_thread([&] { size = own_stack_size(); }));
  EXPECT_GE(size, desktop::kThreadStack);
}

TEST(Threads, ThrowingBodyEndsOnlyItself) {
  // run_on_thread still returns true when its body throws, while run_guarded returns false for any
  // thrown value, even an int.
  EXPECT_TRUE(desktop::run_on_thread([] { throw std::runtime_error("defect"); }));
  EXPECT_FALSE(desktop::run_guarded([] { throw 7; }));
  EXPECT_TRUE(desktop::run_guarded([] {}));
}

TEST(Threads, DetachedThreadRunsItsBody) {
  std::mutex mutex;
  std::condition_variable done;
  bool ran = false;
  std::size_t size = 0;
  ASSERT_TRUE(desktop::start_detached([&] {
    std::lock_guard<std::mutex> lock(mutex);
    size = own_stack_size();
    ran = true;
    done.notify_one();
  }));
  std::unique_lock<std::mutex> lock(mutex);
  // The predicate guards against spurious wakeups; a detached thread cannot be joined, so this
  // wait is what orders the check after the body.
  done.wait(lock, [&] { return ran; });
  EXPECT_GE(size, desktop::kThreadStack);
}

TEST(Threads, ChannelKeepsOrderAcrossSenders) {
  desktop::Channel<int> channel;
  // Each run_on_thread joins before the next starts, so 0, 1 and 2 arrive in order.
  for (int i = 0; i < 3; ++i) desktop::run_on_thread([&, i] { channel.send(i); });
  for (int i = 0; i < 3; ++i) EXPECT_EQ(channel.try_receive(), i);
  // try_receive gives an empty optional once the channel is drained.
  EXPECT_FALSE(channel.try_receive().has_value());
}

}  // namespace
