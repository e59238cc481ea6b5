// Axis probing: which axes change the answer, how far each is swept, which
// curves and text output its charts show, and the order of the axes.
#include <algorithm>
#include <cmath>

#include "qo/figures/axes.h"
#include "qo/figures/value_text.h"

namespace qo::figures {

namespace {

// The three kinds other than Plain are copied onto the axis as its wide, log and unit_steps flags
// when a set is accepted. UnitSteps also changes how the probe loop filters its values and when it
// stops.
enum class SetKind { Plain, Wide, Log, UnitSteps };

// One group of probe values for an axis. Only the half-step and unit-step pairs of small
// half-integer scalars set step, and probe_axes copies that step to axis.step when the set is
// accepted.
struct ProbeSet {
  std::optional<double> step;
  std::vector<double> values;
  SetKind kind = SetKind::Plain;
};

// Builds the sets in the order they are tried. The probe loop keeps the first set that changes
// anything, so earlier sets win. Integer axes get a proportional pair, then ±1, ±2, ±3, ±4 and ±6.
// Other axes get pairs from broad (±40%) to narrow (±1%), then stepped pairs, a wide pair and a
// log set. Big integer scalars add unit steps at the end.
std::vector<ProbeSet> candidate_sets(const Axis& axis) {
  const double v = axis.value;
  std::vector<ProbeSet> sets;
  auto pair = [&](double a, double b, SetKind k = SetKind::Plain, std::optional<double> step = std::nullopt) {
    sets.push_back(ProbeSet{step, {a, b}, k});
  };
  if (axis.integer) {
    // The distance is 40% of |v|, rounded, and at least 1. For example, v=10 gives d=4 and the
    // pair (6, 14), and v=0 gives d=1.
    const double d = std::max(std::round(0.4 * std::fabs(v)), 1.0);
    pair(v - d, v + d);
    for (double k : {1.0, 2.0, 3.0, 4.0, 6.0}) pair(v - k, v + k);
  } else if (v != 0) {
    pair(0.6 * v, 1.4 * v);
    pair(0.9 * v, 1.1 * v);
    pair(0.99 * v, 1.01 * v);
  } else {
    pair(-0.5, 0.5);
    pair(-0.05, 0.05);
  }
  const bool scalar = axis.source == Axis::Source::Scalar;
  // 2v minus trunc(2v) is zero only when v is a multiple of 0.5. For example, 2.5 passes and 2.3
  // does not.
  if (!axis.integer && std::fabs(v) <= 50 && (2 * v - std::trunc(2 * v)) == 0 && !axis.text && scalar) {
    pair(v - 0.5, v + 0.5, SetKind::Plain, 0.5);
    pair(v - 1, v + 1, SetKind::Plain, 1.0);
  }
  if (!axis.integer) {
    // The wide pair spans v±2|v|, so v=1.5 gives (-1.5, 4.5). Around zero it uses ±3, because 2|v|
    // would collapse to nothing.
    const double w = v == 0 ? 3 : 2 * std::fabs(v);
    pair(v - w, v + w, SetKind::Wide);
  }
  // The log set is built only for positive v, because the ratios would flip sign otherwise. For
  // example, v=2 gives 0.2, 20, 0.667 and 6.
  if (!axis.integer && v > 0 && !axis.text && !axis.columns)
    sets.push_back(ProbeSet{std::nullopt, {v / 10, 10 * v, v / 3, 3 * v}, SetKind::Log});
  // Holds 80 values that alternate v-1, v+1, v-2, v+2 and so on out to ±40. The probe loop stops
  // after 8 of them are answered.
  if (axis.integer && std::fabs(v) >= 10 && !axis.text && scalar) {
    ProbeSet s{std::nullopt, {}, SetKind::UnitSteps};
    for (int d = 1; d <= 40; ++d) {
      s.values.push_back(v - d);
      s.values.push_back(v + d);
    }
    sets.push_back(std::move(s));
  }
  // A value that overflowed is never tried.
  for (auto& s : sets) std::erase_if(s.values, [](double x) { return !std::isfinite(x); });
  return sets;
}

// Holds one sampled answer. numbers is indexed like probe_curves and labels like label_outputs,
// with nullopt where the answer lacks that value.
struct SampleRecord {
  std::vector<std::optional<double>> numbers;
  std::vector<std::optional<std::string>> labels;
};

// Returns nullopt both when no value has this name and when the first value with the name has no
// short text.
std::optional<std::string> first_short_text(const std::vector<AnswerValue>& values, const std::string& name) {
  for (const auto& v : values)
    if (v.name == name) return short_value_text(v.value);
  return std::nullopt;
}

// Returns the largest relative difference |a-b|/(|a|+|b|) over the samples, which lies in [0, 1].
// For example, a=3 and b=1 give 0.5. The 1e-300 keeps 0 against 0 from dividing by zero. It
// returns 0 when the base or every sample value is missing.
double change(const std::vector<SampleRecord>& samples, std::size_t curve, const std::optional<double>& base) {
  double best = 0;
  if (!base) return 0;
  for (const auto& s : samples) {
    if (!s.numbers[curve]) continue;
    const double a = *s.numbers[curve], b = *base;
    best = std::max(best, std::fabs(a - b) / (std::fabs(a) + std::fabs(b) + 1e-300));
  }
  return best;
}

}  // namespace

// Tries candidate sets on each axis until one moves a curve or a label. It then scores the axis
// and picks its curves and shade output. Axes where no set moves anything are dropped. The rest
// come back ordered by score, highest first.
std::vector<Axis> probe_axes(const FigurePlan& plan, std::vector<Axis> axes, Sampler& sampler) {
  // Probe curves.
  std::vector<Curve> probe_curves;
  // When the plan's first curve is an entry, the plan's curves are probed as they are. Otherwise
  // up to 12 whole curves are taken from the finite answer values.
  if (!plan.curves.empty() && plan.curves.front().is_entry()) {
    probe_curves = plan.curves;
  } else {
    for (const auto& v : plan.values) {
      if (probe_curves.size() == 12) break;
      if (json_finite(v.value)) probe_curves.push_back(Curve::whole(v.name));
    }
  }
  std::vector<std::optional<double>> base_numbers;
  for (const auto& c : probe_curves) base_numbers.push_back(curve_value(plan.values, c));

  std::vector<std::string> label_outputs;
  // Label outputs are the plan's text output first, then other values that have a short text, up
  // to 4 names in all. Names ending in "_exact" and repeats are skipped.
  if (plan.text_output) label_outputs.push_back(*plan.text_output);
  for (const auto& v : plan.values) {
    if (label_outputs.size() >= 4) break;
    if (!short_value_text(v.value)) continue;
    if (v.name.ends_with("_exact")) continue;
    if (std::find(label_outputs.begin(), label_outputs.end(), v.name) != label_outputs.end()) continue;
    label_outputs.push_back(v.name);
  }
  std::vector<std::optional<std::string>> base_labels;
  for (const auto& n : label_outputs) base_labels.push_back(first_short_text(plan.values, n));

  // Shortcut: too few samples left to probe.
  if (sampler.samples_left() <= 9) {
    // With 9 or fewer samples left there is no probing. Only the first axis comes back, carrying
    // the plan's curves and text output.
    if (axes.empty()) return {};
    Axis axis = std::move(axes.front());
    axis.curves = plan.curves;
    axis.shade_output = plan.text_output;
    const std::uint64_t left = sampler.samples_left();
    const double v = axis.value;
    // With 2 or fewer samples left, a big integer scalar gets fixed fractions of v below v and at
    // or above its minimum (0 if unset), deduplicated and shown on a log scale. For example, v=16
    // gives 8, 4, 12, 2, 6, 1 and 14, because 0.03125×16 rounds to 1, which is already in the
    // list.
    if (axis.source == Axis::Source::Scalar && axis.integer && v >= 16 && !axis.text) {
      if (left <= 2) {
        std::vector<double> list;
        const double lower = axis.min.value_or(0.0);
        for (double f : {0.5, 0.25, 0.75, 0.125, 0.375, 0.0625, 0.875, 0.03125}) {
          const double r = std::round(f * v);
          if (lower <= r && r < v && std::find(list.begin(), list.end(), r) == list.end()) list.push_back(r);
        }
        axis.values = std::move(list);
        axis.log = true;
      }
    } else if (!axis.integer && v != 0 && left <= 5) {
      std::vector<double> list = {0.7 * v, 1.3 * v};
      std::erase_if(list, [](double x) { return !std::isfinite(x); });
      axis.values = std::move(list);
    }
    std::vector<Axis> one;
    one.push_back(std::move(axis));
    return one;
  }

  std::vector<std::pair<double, Axis>> probed;
  for (auto& axis : axes) {
    // Once fewer than 3 samples remain, no further axis is probed, and those axes are left out of
    // the result.
    if (sampler.samples_left() < 3) break;
    const auto [lo, hi] = axis_range(axis);
    const double v = axis.value;
    int attempts = 0;
    std::optional<ProbeSet> accepted;
    std::vector<SampleRecord> accepted_samples;
    double accepted_score = 0;
    for (const ProbeSet& set : candidate_sets(axis)) {
      if (sampler.samples_left() < 3) break;
      // attempts counts every sample call on this axis, answered or not. After 14 of them, only a
      // UnitSteps set may still run.
      if (attempts >= 14 && set.kind != SetKind::UnitSteps) break;
      std::vector<SampleRecord> samples;
      std::size_t answered = 0;
      for (double x : set.values) {
        // Unit steps are checked only against the axis min and max, and stop after 8 answers.
        // Other sets on integer axes skip values outside axis_range and the current value itself.
        if (set.kind == SetKind::UnitSteps) {
          if (answered >= 8) break;
          if (sampler.samples_left() < 3) break;
          if ((axis.min && x < *axis.min) || (axis.max && x > *axis.max)) continue;
        } else if (axis.integer && (x < lo || x > hi || x == v)) {
          continue;
        }
        auto answer = sampler.sample_answer(axis_inputs(plan.entered, axis, x));
        ++attempts;
        // A failed or aborted sample still counts as an attempt but adds no record.
        if (!answer) continue;
        ++answered;
        const auto values = answer_values(sampler.pack, sampler.key, *answer);
        SampleRecord rec;
        for (const auto& c : probe_curves) rec.numbers.push_back(curve_value(values, c));
        for (const auto& n : label_outputs) rec.labels.push_back(first_short_text(values, n));
        samples.push_back(std::move(rec));
      }
      if (samples.empty()) continue;
      double score = 0;
      // The score is the largest change over all curves, in [0, 1]. Any label that differs from
      // its base adds 1, so a label change always outranks a purely numeric one.
      for (std::size_t c = 0; c < probe_curves.size(); ++c) score = std::max(score, change(samples, c, base_numbers[c]));
      bool label_changed = false;
      for (const auto& s : samples)
        for (std::size_t l = 0; l < label_outputs.size(); ++l) label_changed = label_changed || s.labels[l] != base_labels[l];
      if (label_changed) score += 1.0;
      // The first set scoring above 1e-9 is accepted, and no later set is tried.
      if (score > 1e-9) {
        accepted = set;
        accepted_samples = std::move(samples);
        accepted_score = score;
        break;
      }
    }
    if (!accepted) continue;
    axis.wide = accepted->kind == SetKind::Wide;
    axis.log = accepted->kind == SetKind::Log;
    axis.unit_steps = accepted->kind == SetKind::UnitSteps;
    axis.step = accepted->step;

    std::vector<double> changes;
    for (std::size_t c = 0; c < probe_curves.size(); ++c) changes.push_back(change(accepted_samples, c, base_numbers[c]));
    // Entry curves are kept as they are. Otherwise the plan's curves are kept if its first curve
    // moved along this axis. If not, the axis keeps only the probe curve that moved most, and ties
    // go to the later curve because of >=. If no curve moved, the list is empty.
    if (!plan.curves.empty() && plan.curves.front().is_entry()) {
      axis.curves = plan.curves;
    } else {
      bool first_changed = false;
      if (!plan.curves.empty()) {
        const std::string want = curve_text(plan.curves.front());
        for (std::size_t c = 0; c < probe_curves.size(); ++c)
          if (curve_text(probe_curves[c]) == want) {
            first_changed = changes[c] > 1e-9;
            break;
          }
      }
      if (first_changed) {
        axis.curves = plan.curves;
      } else {
        std::optional<std::size_t> best;
        for (std::size_t c = 0; c < probe_curves.size(); ++c)
          if (changes[c] > 1e-9 && (!best || changes[c] >= changes[*best])) best = c;
        axis.curves.clear();
        if (best) axis.curves.push_back(probe_curves[*best]);
      }
    }
    axis.shade_output.reset();
    // Picks the first label output, in label order, that differs in any accepted sample. If none
    // does, it falls back to the plan's text output.
    for (std::size_t l = 0; l < label_outputs.size() && !axis.shade_output; ++l)
      for (const auto& s : accepted_samples)
        if (s.labels[l] != base_labels[l]) {
          axis.shade_output = label_outputs[l];
          break;
        }
    if (!axis.shade_output) axis.shade_output = plan.text_output;
    probed.emplace_back(accepted_score, std::move(axis));
  }
  // The sort is stable, so axes with equal scores keep their input order.
  std::stable_sort(probed.begin(), probed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<Axis> out;
  for (auto& p : probed) out.push_back(std::move(p.second));
  return out;
}

}  // namespace qo::figures
