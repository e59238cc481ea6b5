// The application state with real worker threads: a computation started
// from the state delivers its answer and rendered figures through the
// channel, and a theme switch draws them again.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include <gtest/gtest.h>

#include "desktop/app_state.h"
#include "desktop/figures_bridge.h"
#include "desktop/render.h"

namespace {

// Counts repaint requests; a test waits for the next one.
class Waiter final : public desktop::Repaint {
 public:
  // Counts under the lock and wakes every waiter, since worker threads reach this through
  // services.repaint.
  void request() override {
    std::lock_guard<std::mutex> lock(mutex_);
    ++count_;
    changed_.notify_all();
  }
  // Blocks until at least count repaints have been requested; there is no timeout, so a worker
  // that never notifies hangs the test.
  void wait_for(int count) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return count_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
};

struct Uploads {
  int count = 0;
  // The returned upload expects an image on each figure and returns a distinct non-null handle
  // holding the running count, so tests can check both that textures are set and how many uploads
  // happened.
  std::function<std::shared_ptr<void>(const desktop::FigureView&)> fn() {
    return [this](const desktop::FigureView& f) {
      ++count;
      EXPECT_NE(f.image, nullptr);
      return std::static_pointer_cast<void>(std::make_shared<int>(count));
    };
  }
};

// The real services, with every job counted so that a test can wait for the
// warm-up and the workers to end: a detached thread still reading the pack
// when the test program exits would meet its statics being destroyed.
class Jobs {
 public:
  desktop::Services services(std::shared_ptr<Waiter> waiter, Uploads& uploads) {
    desktop::Services s = desktop::default_services(std::move(waiter), uploads.fn());
    // Wraps the default spawn so each job raises the running count before it starts and lowers it
    // when it ends, or at once when the thread could not be started.
    s.spawn = [this, inner = s.spawn](std::function<void()> job) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        ++running_;
      }
      const bool started = inner([this, job = std::move(job)] {
        job();
        done();
      });
      if (!started) done();
      return started;
    };
    return s;
  }
  // Runs at the end of each test, after the app declared later has been destroyed, and waits until
  // every counted job has finished, so no worker outlives the test.
  ~Jobs() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [&] { return running_ == 0; });
  }

 private:
  void done() {
    std::lock_guard<std::mutex> lock(mutex_);
    --running_;
    idle_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable idle_;
  int running_ = 0;
};

const char* kSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 520 340" width="520" height="340">)"
    R"(<style>.qop-axis{stroke:#85828f}</style><rect width="520" height="340" fill="#ffffff"/>)"
    R"(<line class="qop-axis" x1="40" y1="300" x2="500" y2="300"/><text x="60" y="40">PAO2</text></svg>)";

TEST(AppFlow, ComputationDeliversAnswerAndFiguresThroughTheChannel) {
  auto waiter = std::make_shared<Waiter>();
  Uploads uploads;
  Jobs jobs;
  // A launch naming a capability opens its page and starts its computation at once, so the page is
  // busy until the answer is drained.
  auto app = desktop::start_app({std::string("human_physiology/hp_alveolar_gas_equation"), {}, {}}, false,
                                jobs.services(waiter, uploads));
  ASSERT_NE(app->capability(), nullptr);
  EXPECT_TRUE(app->capability()->busy);
  // The first repaint request means the computation's message is on the channel; exactly one
  // message is then expected to apply.
  waiter->wait_for(1);
  EXPECT_EQ(desktop::drain_results(*app), 1u);
  const desktop::CapabilityPage& page = *app->capability();
  EXPECT_FALSE(page.busy);
  ASSERT_TRUE(page.answer.has_value());
  EXPECT_EQ(page.answer->outcome, "SOLVED");
  EXPECT_EQ(page.request_text, desktop::form_request_text(page.form));
  for (const desktop::FigureTexture& f : page.figures) {
    ASSERT_NE(f.figure.image, nullptr) << f.figure.slug;
    EXPECT_NE(f.texture, nullptr);
  }
  // Each figure was uploaded once, when the answer was applied.
  EXPECT_EQ(uploads.count, static_cast<int>(page.figures.size()));
}

TEST(AppFlow, ThemeSwitchRendersTheFiguresAgain) {
  auto waiter = std::make_shared<Waiter>();
  Uploads uploads;
  Jobs jobs;
  // Without launch options no page opens; the capability is opened without computing and one
  // figure is placed by hand, drawn light at scale 2, with a null texture.
  auto app = desktop::start_app({}, false, jobs.services(waiter, uploads));
  desktop::open_capability(*app, "human_physiology", "hp_anion_gap", false);
  desktop::CapabilityPage& page = *app->capability();
  desktop::FigureView figure;
  figure.slug = "axis";
  figure.svg = kSvg;
  figure.image = desktop::render_svg(kSvg, false, 2.0f);
  ASSERT_NE(figure.image, nullptr);
  page.figures.push_back({nullptr, figure});
  // The page's figures are drawn light while the window turns dark, so this should queue a
  // re-render on a worker thread.
  desktop::set_dark(*app, true);
  waiter->wait_for(1);
  EXPECT_EQ(desktop::drain_results(*app), 1u);
  ASSERT_EQ(page.figures.size(), 1u);
  const desktop::FigureView& redrawn = page.figures[0].figure;
  ASSERT_NE(redrawn.image, nullptr);
  EXPECT_NE(redrawn.image, figure.image);
  // The redrawn image is expected at 1040 by 680, twice the 520 by 340 size of the SVG.
  EXPECT_EQ(redrawn.image->width, 1040u);
  EXPECT_EQ(redrawn.image->height, 680u);
  EXPECT_TRUE(page.dark);
  EXPECT_NE(page.figures[0].texture, nullptr);
  // Only the re-rendered figure went through upload; the hand-placed one never passed
  // drain_results.
  EXPECT_EQ(uploads.count, 1);
}

TEST(AppFlow, UndrawnFigureKeepsItsPlaceWithoutATexture) {
  Uploads uploads;
  desktop::Services services;
  // This spawn accepts each job and drops it, so no worker ever runs and only the message sent by
  // hand reaches the channel.
  services.spawn = [](std::function<void()>) { return true; };
  services.upload = uploads.fn();
  auto app = desktop::start_app({}, false, services);
  desktop::open_capability(*app, "human_physiology", "hp_anion_gap", false);
  desktop::Computed message;
  message.key = "hp_anion_gap";
  message.generation = app->generation;
  message.answer.outcome = "SOLVED";
  // The middle SVG is cut short, so render_svg leaves that figure without an image, and
  // upload_figures gives it no texture.
  for (const char* svg : {kSvg, "<svg", kSvg}) {
    desktop::FigureView figure;
    figure.slug = svg == kSvg ? "drawn" : "undrawn";
    figure.svg = svg;
    figure.image = desktop::render_svg(svg, false, 1.0f);
    message.figures.push_back(std::move(figure));
  }
  app->channel->send(std::move(message));
  EXPECT_EQ(desktop::drain_results(*app), 1u);
  const auto& figures = app->capability()->figures;
  ASSERT_EQ(figures.size(), 3u);
  EXPECT_NE(figures[0].texture, nullptr);
  EXPECT_EQ(figures[1].texture, nullptr);
  EXPECT_EQ(figures[1].figure.slug, "undrawn");
  EXPECT_NE(figures[2].texture, nullptr);
  // Two uploads, one for each drawn figure; the undrawn one keeps its place between them.
  EXPECT_EQ(uploads.count, 2);
}

}  // namespace
