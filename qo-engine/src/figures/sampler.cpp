/*
 * Runs the capability computation for probe inputs while enforcing a budget of work steps, a cap
 * on sample count and a fixed wall-clock window. The first sample runs without a limit, and its
 * step count (at least kMinFirstCost) becomes first_cost, which then sets the budget and each
 * later run's allowance. Later runs arm the thread's work limit through WorkLimitGuard.
 * samples_left predicts how many more samples fit, so chart code can choose its point counts
 * before sampling.
 */
#include "qo/figures/sampler.h"

#include <algorithm>
#include <limits>

#include "qo/ask/input_lists.h"
#include "qo/figures/value_text.h"
#include "qo/runtime/py.h"

namespace qo::figures {

namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// Arms the thread's work limit for one run and always leaves it unlimited
// with its flag clear, whatever way the run ends.
class WorkLimitGuard {
 public:
  // The limit is absolute against the thread's running step counter, which is why sample_answer
  // passes the start count plus the allowance.
  explicit WorkLimitGuard(std::uint64_t absolute_limit) {
    tls_work_limit.limit_hit = false;
    work_limit_set(absolute_limit);
  }
  ~WorkLimitGuard() {
    work_limit_reset();
    tls_work_limit.limit_hit = false;
  }
  WorkLimitGuard(const WorkLimitGuard&) = delete;
  WorkLimitGuard& operator=(const WorkLimitGuard&) = delete;
};

}  // namespace

// Missing hooks fall back to the real computation and the steady clock. A solve time in
// milliseconds switches the budget to the time-based plan. started is read through the hook, so an
// injected clock governs the window.
Sampler::Sampler(const Pack& p, std::string k, std::optional<std::string> t, std::uint64_t lim,
                 std::optional<double> ms, FigureHooks h)
    : pack(p), key(std::move(k)), target(std::move(t)), hooks(std::move(h)), limit(lim) {
  if (!hooks.compute) {
    hooks.compute = [](const Pack& pk, std::string_view ky, const RequestInputs& in,
                       const std::optional<std::string>& tg) { return compute_capability(pk, ky, in, tg); };
  }
  if (!hooks.now) hooks.now = [] { return std::chrono::steady_clock::now(); };
  if (ms) {
    time_plan = true;
    solve_ms = *ms;
  }
  started = hooks.now();
}

// In the time plan the budget is min(450/solve_ms, 400) times the first cost, so solve_ms=3 gives
// 150 times the cost and solve_ms=0 gives 400 times. Otherwise it is first cost × limit × 1.5,
// saturating. For example, a cost of 1000 and a limit of 20 give 30000.
std::uint64_t Sampler::budget() const {
  const std::uint64_t c = first_cost.value_or(kMinFirstCost);
  if (time_plan) {
    const double factor = std::min(450.0 / solve_ms, 400.0);
    return saturating_u64(factor * static_cast<double>(c));
  }
  return sat_mul(sat_mul(c, limit), 3) / 2;
}

// A time plan whose first run cost 20000 steps or more lifts the count cap from limit to
// kSampleLimit.
std::uint64_t Sampler::count_cap() const {
  if (time_plan && first_cost && *first_cost >= 20000) return kSampleLimit;
  return limit;
}

std::uint64_t Sampler::elapsed_us() const {
  const auto d = hooks.now() - started;
  // A clock that reads earlier than started counts as no time elapsed.
  if (d.count() < 0) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(d).count());
}

bool Sampler::open() const {
  if (count >= count_cap()) return false;
  // The step budget is only checked once the first sample has set first_cost.
  if (first_cost && spent >= budget()) return false;
  return elapsed_us() < kSampleWindowUs;
}

// Returns nullopt when sampling is closed, when the run hit its work limit, or when the outcome is
// not solved. aborted is cleared on each call, so it describes only this call.
std::optional<Answer> Sampler::sample_answer(const RequestInputs& inputs) {
  aborted = false;
  if (!open()) return std::nullopt;
  count += 1;
  const std::uint64_t s0 = work_limit_steps();
  std::optional<Answer> answer;
  if (!first_cost) {
    answer = hooks.compute(pack, key, inputs, target);
    const std::uint64_t steps = work_limit_steps() - s0;
    first_cost = std::max(steps, kMinFirstCost);
    spent = *first_cost;
  } else {
    const std::uint64_t b = budget();
    const std::uint64_t rest = b > spent ? b - spent : 0;
    // Each allowance is the larger of one eighth of the budget and 1.5 times the first cost,
    // capped at what remains and never less than 1. For example, a budget of 30000, a first cost
    // of 1000 and 1000 spent give 3750.
    std::uint64_t allowance = std::min(std::max(b / 8, *first_cost + *first_cost / 2), rest);
    if (allowance == 0) allowance = 1;
    bool hit = false;
    {
      // The guard's scope closes before steps are read, so the limit is cleared even if compute
      // throws.
      WorkLimitGuard guard(sat_add(s0, allowance));
      answer = hooks.compute(pack, key, inputs, target);
      hit = work_limit_hit();
    }
    const std::uint64_t steps = work_limit_steps() - s0;
    spent = sat_add(spent, steps);
    run_steps = sat_add(run_steps, steps);
    runs += 1;
    aborted = hit;
    if (aborted) return std::nullopt;
  }
  if (answer->outcome != kSolved) return std::nullopt;
  return answer;
}

std::uint64_t Sampler::samples_left() const {
  const std::uint64_t cap = count_cap();
  std::uint64_t left = cap > count ? cap - count : 0;
  if (first_cost) {
    // Divides the remaining steps by the mean cost of the limited runs, or by the first cost
    // before any limited run. The time estimate below likewise divides the time left by the mean
    // microseconds per sample so far.
    const std::uint64_t m = runs > 0 ? std::max<std::uint64_t>(run_steps / runs, 1) : *first_cost;
    const std::uint64_t b = budget();
    left = std::min(left, (b > spent ? b - spent : 0) / m);
  }
  const std::uint64_t elapsed = elapsed_us();
  // Once the window has run out, no samples are left, whatever the count and budget allow.
  if (elapsed > kSampleWindowUs - 1) return 0;
  if (count == 0) return left;
  const std::uint64_t per = std::max<std::uint64_t>(elapsed / count, 1);
  return std::min((kSampleWindowUs - elapsed) / per, left);
}

// Copies entered in its order, replacing the value of every input with this name by the text. If
// no input has the name, nothing is added.
RequestInputs inputs_with_text(const RequestInputs& entered, std::string_view name, std::string_view text) {
  RequestInputs out;
  out.reserve(entered.size());
  for (const auto& [n, v] : entered) {
    if (n == name) out.emplace_back(n, InputValue::text(std::string(text)));
    else out.emplace_back(n, clone_input_value(v));
  }
  return out;
}

}  // namespace qo::figures
