// The one gate through which the figures re-run a capability: it counts the
// samples, charges each run's work steps to a budget, arms the runtime's
// per-thread work limit for one run at a time, and closes 250 ms after the
// figures began. The engine call and the clock are replaceable so that tests
// drive the gate deterministically.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "qo/engine/engine.h"
#include "qo/engine/pack.h"
#include "qo/figures/figures.h"

namespace qo::figures {

inline constexpr std::uint64_t kSampleWindowUs = 250000;
inline constexpr std::uint64_t kSampleLimit = 400;
inline constexpr std::uint64_t kMinFirstCost = 2000;

using ComputeFn = std::function<Answer(const Pack&, std::string_view, const RequestInputs&,
                                       const std::optional<std::string>&)>;
using ClockFn = std::function<std::chrono::steady_clock::time_point()>;

// The engine and the clock the figures use; empty members mean the real ones.
struct FigureHooks {
  ComputeFn compute;
  ClockFn now;
};

struct Sampler {
  Sampler(const Pack& pack, std::string key, std::optional<std::string> target, std::uint64_t limit,
          std::optional<double> solve_ms, FigureHooks hooks);

  // The capability at these inputs: only when allowed, within its allowance
  // and SOLVED. Refused samples are not counted; runs are, whatever they gave.
  std::optional<Answer> sample_answer(const RequestInputs& inputs);
  // How many more samples the count cap, the step budget and the window allow now.
  std::uint64_t samples_left() const;
  // A sample would not be refused now (count, step budget, window).
  bool open() const;

  // Step budget (meaningful once first_cost is known) and count cap.
  std::uint64_t budget() const;
  std::uint64_t count_cap() const;
  // Microseconds since `started` (0 when the clock reads earlier).
  std::uint64_t elapsed_us() const;

  const Pack& pack;
  std::string key;
  std::optional<std::string> target;
  FigureHooks hooks;
  bool time_plan = false;
  double solve_ms = 0;
  std::optional<std::uint64_t> first_cost;
  std::chrono::steady_clock::time_point started;
  std::uint64_t count = 0;
  std::uint64_t limit = kSampleLimit;
  std::uint64_t run_steps = 0;
  std::uint64_t runs = 0;
  std::uint64_t spent = 0;
  bool aborted = false;
};

// The entered inputs with every input of this name replaced by the text.
RequestInputs inputs_with_text(const RequestInputs& entered, std::string_view name, std::string_view text);

// build_figures with replaceable engine and clock.
std::vector<FigureRecord> build_figures_with(const FigureHooks& hooks, const Pack& pack, std::string_view key,
                                             const RequestInputs& entered, const std::optional<std::string>& target,
                                             std::optional<std::uint64_t> budget, std::optional<double> solve_ms,
                                             std::optional<CachedAnswer> cached);

}  // namespace qo::figures
