// Axes from the entered inputs, the inputs of a sample on an axis, and the
// ranges, grids and sampling order of a sweep.
#include "qo/figures/axes.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "qo/ask/input_lists.h"
#include "qo/figures/readers.h"
#include "qo/figures/value_text.h"
#include "qo/runtime/py.h"

namespace qo::figures {

namespace {

bool ascii_digit(char c) { return c >= '0' && c <= '9'; }

// Whole numbers of at most 6 digits standing alone in a text: their byte ranges.
std::vector<std::pair<std::size_t, std::size_t>> numbers_in_text(std::string_view t) {
  // In "take 12 steps of 0.5 m" only "12" is kept: the "0" is followed by a point and a digit, and
  // the "5" follows a point. Digit runs longer than six are skipped.
  std::vector<std::pair<std::size_t, std::size_t>> out;
  std::size_t i = 0;
  while (i < t.size()) {
    if (!ascii_digit(t[i])) {
      ++i;
      continue;
    }
    const std::size_t s = i;
    while (i < t.size() && ascii_digit(t[i])) ++i;
    const bool after_point = s > 0 && t[s - 1] == '.';
    const bool before_decimal = i + 1 < t.size() && t[i] == '.' && ascii_digit(t[i + 1]);
    if (!after_point && !before_decimal && i - s <= 6) out.emplace_back(s, i);
  }
  return out;
}

}  // namespace

// Builds three pools. Pool a holds scalar number and integer inputs, b holds vector entries and
// whole numbers found inside text inputs, and c holds matrix entries, which are used only when the
// other two give no axis.
std::vector<Axis> collect_axes(const FigurePlan& plan, const Sampler& sampler) {
  std::vector<Axis> a, b, c;
  for (const auto& [name, value] : plan.entered) {
    const InputSpec* spec = input_spec(plan, name);
    if (!spec) continue;
    const std::string label = spec->label.empty() ? spec->name : spec->label;
    const std::string& type = spec->input_type;
    if (type == "number" || type == "integer") {
      auto text = figures::input_value_text(value);
      if (!text) continue;
      auto read = read_number_and_unit(*text);
      if (!read) continue;
      Axis axis;
      axis.input = name;
      axis.label = label;
      axis.value = read->value;
      axis.min = spec->min;
      axis.max = spec->max;
      if (type == "number") {
        axis.typed_unit = read->unit;
        // typed_unit keeps the unit as the user typed it so axis_inputs can write it back after
        // the number; unit falls back to the input's declared unit.
        axis.unit = read->unit.empty() ? spec->unit : read->unit;
      } else {
        // An integer input is skipped when it carries a unit, exceeds 1e15 in size or has a
        // fraction.
        if (!read->unit.empty() || std::fabs(read->value) > 1e15 || read->value != std::trunc(read->value)) continue;
        axis.integer = true;
      }
      a.push_back(std::move(axis));
    } else if (type == "vector") {
      const std::optional<TypedInput> t = coerced_input(spec, value);
      const std::vector<double>* vec = t ? t->as_vector() : nullptr;
      // Only the first six entries of a vector of at most 64 become axes. Each axis keeps the
      // whole vector so axis_inputs can rewrite it with one entry changed.
      if (!vec || vec->empty() || vec->size() > 64) continue;
      for (std::size_t i = 0; i < vec->size() && i < 6; ++i) {
        Axis axis;
        axis.source = Axis::Source::Entry;
        axis.entry_index = i;
        axis.input = name;
        axis.value = (*vec)[i];
        axis.entries = *vec;
        axis.unit = spec->unit;
        axis.label = label + ", entry " + count_text(i + 1);
        b.push_back(std::move(axis));
      }
    } else if (type == "matrix") {
      const std::optional<TypedInput> t = coerced_input(spec, value);
      const TypedInput::Matrix* m = t ? t->as_matrix() : nullptr;
      if (!m || m->empty() || m->front().empty()) continue;
      const std::size_t cols = m->front().size();
      // Matrices above 400 cells are skipped. Entries are flattened row by row, and the first four
      // become axes whose row and column come from dividing the flat index by the column count.
      if (m->size() * cols > 400) continue;
      std::vector<double> entries;
      for (const auto& row : *m) entries.insert(entries.end(), row.begin(), row.end());
      for (std::size_t i = 0; i < entries.size() && i < 4; ++i) {
        Axis axis;
        axis.source = Axis::Source::Entry;
        axis.entry_index = i;
        axis.columns = cols;
        axis.input = name;
        axis.value = entries[i];
        axis.entries = entries;
        axis.unit = spec->unit;
        axis.label = label + ", row " + count_text(i / cols + 1) + " column " + count_text(i % cols + 1);
        c.push_back(std::move(axis));
      }
    } else if (type == "text") {
      auto text = figures::input_value_text(value);
      if (!text || text->size() > 400) continue;
      // Texts that read as an assignment list or a boolean formula are left alone. Otherwise the
      // first two standalone numbers become integer axes with minimum zero, each remembering its
      // byte span in the text.
      if (read_assignment_list(*text) || read_boolean_formula(*text)) continue;
      std::size_t found = 0;
      for (auto [s, e] : numbers_in_text(*text)) {
        if (found == 2) break;
        ++found;
        const std::string digits = text->substr(s, e - s);
        Axis axis;
        axis.input = name;
        axis.value = std::strtod(digits.c_str(), nullptr);
        axis.integer = true;
        axis.min = 0.0;
        axis.text = *text;
        axis.span_start = s;
        axis.span_end = e;
        axis.label = "the number " + digits + " in " + name + " (" + shorten_label(*text, 24) + ")";
        b.push_back(std::move(axis));
      }
    }
  }
  std::vector<Axis> axes = std::move(a);
  // Scalar axes come first. Vector and text axes are added only while there are at most nine, at
  // most eight of them and never past ten in all: four scalars and twelve b axes give 4 + min(6,
  // 8, 12) = 10.
  if (axes.size() <= 9) {
    const std::size_t take = std::min({10 - axes.size(), std::size_t{8}, b.size()});
    for (std::size_t i = 0; i < take; ++i) axes.push_back(std::move(b[i]));
  }
  if (!axes.empty()) {
    if (axes.size() > 10) axes.resize(10);
  } else {
    // Matrix entries are used only when no other axis exists.
    axes = std::move(c);
    if (axes.size() > 10) axes.resize(10);
  }

  // Numbers that merely name nodes of an entered graph are not varied.
  std::vector<std::string> nodes;
  // Node names are collected from the first 200 edges of each edge input, without duplicates.
  for (const auto& [name, value] : plan.entered) {
    const InputSpec* spec = input_spec(plan, name);
    if (!spec || spec->input_type != "edges") continue;
    const std::optional<TypedInput> t = coerced_input(spec, value);
    const TypedInput::Edges* edges = t ? t->as_edges() : nullptr;
    if (!edges) continue;
    for (std::size_t i = 0; i < edges->size() && i < 200; ++i) {
      for (const std::string* n : {&(*edges)[i].from, &(*edges)[i].to})
        if (std::find(nodes.begin(), nodes.end(), *n) == nodes.end()) nodes.push_back(*n);
    }
  }
  if (!nodes.empty()) {
    std::erase_if(axes, [&](const Axis& axis) {
      const InputSpec* spec = input_spec(plan, axis.input);
      if (!spec || (spec->input_type != "number" && spec->input_type != "vector")) return false;
      // Only whole, finite number or vector values are compared: an axis with value 3.0 is dropped
      // when some edge names node "3".
      if (!std::isfinite(axis.value) || axis.value != std::trunc(axis.value) || std::fabs(axis.value) > 9e18) return false;
      const std::string t = i64_to_text(saturating_i64(axis.value));
      return std::find(nodes.begin(), nodes.end(), t) != nodes.end();
    });
  }

  // Keeps at most one axis per ten remaining samples and never fewer than one, so 35 samples left
  // keep three axes.
  const std::uint64_t keep = std::max<std::uint64_t>(sampler.samples_left() / 10, 1);
  if (axes.size() > keep) axes.resize(keep);
  return axes;
}

// Returns the entered inputs with the axis's input replaced by text that puts x in place of the
// axis value.
RequestInputs axis_inputs(const RequestInputs& entered, const Axis& axis, double x) {
  std::string text;
  // For a number found inside a text, the rounded x is spliced into its byte span and the rest of
  // the text stays as entered.
  if (axis.text) {
    text = axis.text->substr(0, axis.span_start) + i64_to_text(round_half_away_i64(x)) +
           axis.text->substr(axis.span_end);
  } else if (axis.source == Axis::Source::Entry) {
    std::vector<double> e = axis.entries;
    if (axis.entry_index < e.size()) e[axis.entry_index] = x;
    // Matrix text separates columns with a blank and rows with "; ", so four entries in two
    // columns are written as two rows; a vector joins its entries with ", ".
    if (axis.columns) {
      const std::size_t cols = std::max<std::uint64_t>(*axis.columns, 1);
      for (std::size_t i = 0; i < e.size(); ++i) {
        if (i > 0) text += (i % cols == 0) ? "; " : " ";
        text += float_repr(e[i]);
      }
    } else {
      for (std::size_t i = 0; i < e.size(); ++i) {
        if (i > 0) text += ", ";
        text += float_repr(e[i]);
      }
    }
  } else if (axis.integer) {
    text = i64_to_text(round_half_away_i64(x));
  } else {
    text = float_repr(x);
    if (!axis.typed_unit.empty()) text += " " + axis.typed_unit;
  }
  return inputs_with_text(entered, axis.input, text);
}

// The first matching case picks the range around the entered value. A step gives eight steps each
// way, and a log axis with a positive value gives one decade each way. An integer 3 gives w =
// max(ceil(2.25), 4) = 4, so 0..7 with the lower end held at 0; a real -2 gives -3.5..-0.5.
std::pair<double, double> axis_range(const Axis& axis) {
  const double v = axis.value;
  double lo, hi;
  if (axis.step) {
    lo = v - 8 * *axis.step;
    hi = v + 8 * *axis.step;
  } else if (axis.log && v > 0) {
    lo = v / 10;
    hi = v * 10;
  } else if (axis.wide) {
    const double w = v == 0 ? 3 : 2 * std::fabs(v);
    lo = v - w;
    hi = v + w;
  } else if (axis.integer && v >= 10) {
    lo = v - 20;
    hi = v + 20;
  } else if (axis.integer) {
    const double w = std::max(std::ceil(0.75 * std::fabs(v)), 4.0);
    lo = v < 0 ? v - w : std::max(v - w, 0.0);
    hi = v + w;
  } else if (v != 0) {
    lo = std::min(0.25 * v, 1.75 * v);
    hi = std::max(0.25 * v, 1.75 * v);
  } else {
    lo = -1;
    hi = 1;
  }
  if (axis.min) lo = std::max(lo, *axis.min);
  if (axis.max) hi = std::min(hi, *axis.max);
  // The min and max bounds can make the range meet or cross itself; it is then reopened above lo
  // by 4 for integers or by 1 otherwise.
  if (lo >= hi) hi = lo + (axis.integer ? 4 : 1);
  return {lo, hi};
}

// Produces points for n samples in the axis range, drops non-finite ones, and adds the entered
// value unless a point already lies within a relative 1e-12 of it.
std::vector<double> sample_grid(const Axis& axis, std::uint64_t n) {
  const auto [lo, hi] = axis_range(axis);
  const double v = axis.value;
  std::vector<double> pts;
  // An explicit value list ignores the range and takes its first 64 finite values.
  if (axis.values) {
    for (double x : *axis.values) {
      if (pts.size() == 64) break;
      if (std::isfinite(x)) pts.push_back(x);
    }
  } else if (axis.step) {
    // k = n/2 clamped to 1..8, giving up to 2k+1 points on the step lattice through v; only points
    // inside the range are kept.
    std::int64_t k = static_cast<std::int64_t>(n / 2);
    k = std::clamp<std::int64_t>(k, 1, 8);
    for (std::int64_t i = -k; i <= k; ++i) {
      const double p = v + static_cast<double>(i) * *axis.step;
      if (lo <= p && p <= hi) pts.push_back(p);
    }
  } else if (axis.integer) {
    const double span = hi - lo;
    const std::uint64_t count = span < 0 ? 1 : sat_add(saturating_u64(std::trunc(span)), 1);
    // Takes every m-th whole number from lo, with m = ceil(count / n). With lo 0 and hi 7 the
    // count is 8, so n = 3 gives m = 3 and points 0, 3, 6.
    const std::uint64_t m =
        std::max<std::uint64_t>(saturating_u64(std::ceil(static_cast<double>(count) / static_cast<double>(n))), 1);
    for (std::uint64_t j = 0; j < count && j * m < count; ++j) pts.push_back(lo + static_cast<double>(j * m));
  } else if (axis.log && lo > 0) {
    const double t = n == 1 ? 1.0 : static_cast<double>(n - 1);
    for (std::uint64_t i = 0; i < n; ++i) pts.push_back(lo * std::pow(hi / lo, static_cast<double>(i) / t));
  } else {
    for (std::uint64_t i = 0; i < n; ++i)
      pts.push_back(static_cast<double>(i) * (hi - lo) / static_cast<double>(n - 1) + lo);
  }
  // A range that overflowed holds infinities or NaN: such points are never sampled.
  std::erase_if(pts, [](double p) { return !std::isfinite(p); });
  if (!std::isfinite(v)) return pts;
  const double tol = 1e-12 * std::max(std::fabs(v), 1e-300);
  for (double p : pts)
    if (std::fabs(p - v) <= tol) return pts;
  pts.push_back(v);
  // Re-sorting keeps the points ascending after the entered value is appended at the end.
  std::stable_sort(pts.begin(), pts.end());
  return pts;
}

// Keeps n entries spread evenly over the list, both ends included: ten entries and n = 4 take
// indices 0, 3, 6 and 9.
std::vector<double> pick_evenly(const std::vector<double>& list, std::uint64_t n) {
  const std::uint64_t len = list.size();
  if (n >= len) return list;
  if (n < 2) return n == 1 ? std::vector<double>{list.front()} : std::vector<double>{};
  std::vector<double> out;
  out.reserve(n);
  for (std::uint64_t i = 0; i < n; ++i) out.push_back(list[i * (len - 1) / (n - 1)]);
  return out;
}

// Puts the two ends first, then midpoints breadth-first, so the whole range is refined evenly: n =
// 5 gives 0, 4, 2, 1, 3. Each index appears once, and n = 0 gives nothing.
std::vector<std::uint64_t> sampling_order(std::uint64_t n) {
  std::vector<std::uint64_t> out;
  if (n == 0) return out;
  out.push_back(0);
  if (n > 1) out.push_back(n - 1);
  std::deque<std::pair<std::uint64_t, std::uint64_t>> queue{{0, n - 1}};
  while (!queue.empty()) {
    auto [a, b] = queue.front();
    queue.pop_front();
    const std::uint64_t m = (a + b) / 2;
    if (m != a && m != b) {
      out.push_back(m);
      queue.emplace_back(a, m);
      queue.emplace_back(m, b);
    }
  }
  return out;
}

}  // namespace qo::figures
