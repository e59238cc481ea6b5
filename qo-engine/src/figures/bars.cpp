// Bar charts: the shared bar routine, the answer's values side by side, the
// entries of a keyed value, and the primary output over each choice of an input.
#include <algorithm>
#include <cmath>

#include "qo/figures/charts.h"
#include "qo/figures/value_text.h"
#include "qo/runtime/typed_input.h"

namespace qo::figures {

namespace {

// Cycles through four style classes, so a fifth group reuses the first group's class.
const char* bar_class(std::size_t i) {
  static constexpr const char* kClasses[] = {"qop-b", "qop-b2", "qop-b3", "qop-b4"};
  return kClasses[i % 4];
}

}  // namespace

// Draws one slot per label with one bar per group in it, scaled from the non-NaN values. Returns
// an empty string when there are no labels, no values, only NaN, or a non-finite range.
std::string bar_chart(const std::vector<std::string>& labels, const std::vector<BarGroup>& groups,
                      const std::vector<std::size_t>& highlights, std::string_view x_title, std::string_view y_title,
                      std::string_view note) {
  const std::size_t d = labels.size();
  const std::size_t g = groups.size();
  const std::size_t G = std::max<std::size_t>(g, 1);
  std::optional<double> lo, hi;
  bool any = false;
  for (const auto& grp : groups)
    for (const auto& v : grp.values) {
      if (!v) continue;
      any = true;
      if (std::isnan(*v)) continue;
      if (!lo || *v < *lo) lo = *v;
      if (!hi || *v > *hi) hi = *v;
    }
  if (d == 0 || !any || !lo) return "";
  // A chart whose scale is not finite cannot be drawn at all.
  if (!std::isfinite(*lo) || !std::isfinite(*hi)) return "";
  bool log = false;
  double top, bottom;
  // A log scale is used only when all values are positive and span more than four decades. Values
  // 2 and 50000 give a ratio of 25000, so top is 65000 and bottom 2/1.3.
  if (*lo > 0 && *hi / *lo > 1e4) {
    log = true;
    top = 1.3 * (*hi > *lo ? *hi : 10 * *lo);
    bottom = *lo / 1.3;
  } else {
    // A linear scale always includes zero. A zero-height range is padded (all values zero give
    // -1..1), then 6% of the span is added on each side: values 5 and 10 give 0..10, widened to
    // -0.6..10.6.
    top = std::max(*hi, 0.0);
    bottom = std::min(*lo, 0.0);
    if (!(top > bottom) || !std::isfinite(top - bottom)) {
      const double pad = bottom == 0 ? 1 : 0.1 * std::fabs(bottom);
      top += pad;
      bottom -= pad;
    }
    const double span = top - bottom;
    top += 0.06 * span;
    bottom -= 0.06 * span;
  }
  if (!std::isfinite(top) || !std::isfinite(bottom) || !std::isfinite(top - bottom) || !(top > bottom)) return "";
  const AxisScale y = AxisScale::y(bottom, top, log);
  std::string body;
  plot_frame(body, std::nullopt, y, x_title, y_title, note);
  // The plot width is split into equal slots. The bars in a slot share 78% of it, and each bar is
  // capped at 60 wide.
  const double slot = 408.0 / static_cast<double>(d);
  const double bw = std::min(0.78 * slot / static_cast<double>(G), 60.0);
  // Bars grow from zero on a linear scale and from the bottom edge on a log scale.
  const double baseline = log ? 278.0 : y.map(0.0);
  auto pixel = [&](double v) {
    const double f = log ? (std::log10(v) - std::log10(bottom)) / (std::log10(top) - std::log10(bottom))
                         : (v - bottom) / (top - bottom);
    return 278.0 - 234.0 * f;
  };
  // Only every step-th label is drawn, so at most 14 appear: 30 labels give step 3. Labels are cut
  // to 12 characters under 9 slots and to 6 otherwise, and value labels appear only when there are
  // at most 16 bars.
  const std::size_t step = std::max<std::size_t>((d + 13) / 14, 1);
  const std::size_t cut = d < 9 ? 12 : 6;
  const bool value_labels = g * d <= 16;
  for (std::size_t k = 0; k < d; ++k) {
    const double center = 96 + (static_cast<double>(k) + 0.5) * slot;
    for (std::size_t e = 0; e < g; ++e) {
      const auto& vals = groups[e].values;
      if (k >= vals.size() || !vals[k]) continue;
      const double v = *vals[k];
      // A log scale cannot place zero or negative values, so those bars are left out.
      if (log && v <= 0) continue;
      const double x = center - static_cast<double>(G) * bw / 2 + static_cast<double>(e) * bw;
      const double p = pixel(v);
      const double top_y = std::min(p, baseline);
      const double h = std::fabs(p - baseline);
      // With several groups, the class tells groups apart and highlights are ignored. With a
      // single group and highlights, highlighted slots get the first class and the rest get the
      // fourth.
      const char* cls = (g >= 2 || highlights.empty())
                            ? bar_class(e)
                            : (std::find(highlights.begin(), highlights.end(), k) != highlights.end() ? "qop-b" : "qop-b4");
      SvgElement("rect").attr("class", cls).num("x", x).num("y", top_y).num("width", std::max(bw - 1, 1.0))
          .num("height", std::max(h, 0.5)).close(body);
      if (value_labels) {
        // Labels of negative bars go below the bar and others above it, in both cases no higher
        // than y = 55.
        const double ty = (!log && v < 0) ? std::max(top_y + h + 13, 55.0) : std::max(top_y - 4, 55.0);
        SvgElement("text").attr("class", "qop-bt").num("x", x + bw / 2).num("y", ty).attr("text-anchor", "middle")
            .content(body, escape_xml(sig4(v)));
      }
    }
    if (k % step == 0) {
      SvgElement("text").attr("class", "qop-t").num("x", center).attr("y", "298").attr("text-anchor", "middle")
          .content(body, escape_xml(shorten_label(labels[k], cut)));
    }
  }
  if (g >= 2) {
    std::vector<LegendEntry> legend;
    for (std::size_t e = 0; e < g; ++e) legend.push_back(LegendEntry{groups[e].name, bar_class(e)});
    legend_row(body, legend);
  }
  return body;
}

std::string single_group_bars(const std::vector<std::string>& labels, const BarGroup& group,
                              const std::vector<std::size_t>& highlights, std::string_view x_title,
                              std::string_view y_title, std::string_view note) {
  std::vector<BarGroup> groups;
  // A group with no values at all is dropped, so bar_chart sees no values and returns an empty
  // string.
  if (std::any_of(group.values.begin(), group.values.end(), [](const auto& v) { return v.has_value(); }))
    groups.push_back(group);
  return bar_chart(labels, groups, highlights, x_title, y_title, note);
}

// After shortening to 70, a text that starts with "the " in any ASCII case becomes "X, as
// computed"; any other text becomes "The computed x".
std::string computed_title(std::string_view text) {
  const std::string s = shorten_label(text, 70);
  std::string lower;
  for (std::size_t i = 0; i < s.size() && i < 4; ++i) {
    char c = s[i];
    lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  if (s.size() >= 4 && lower == "the ") return capitalize_first(s) + ", as computed";
  return "The computed " + sentence_case_label(s);
}

// Charts the finite answer values that share the most common unit, needing at least min of them
// and drawing at most twelve bars.
std::optional<FigureBody> value_bars(const FigurePlan& plan, std::size_t min) {
  std::vector<std::pair<const AnswerValue*, double>> numeric;
  for (const auto& v : plan.values)
    if (auto x = json_finite(v.value)) numeric.emplace_back(&v, *x);
  if (numeric.empty()) return std::nullopt;
  // The largest group of one unit; the earliest unit among equals.
  std::string unit;
  std::size_t best = 0;
  // Counts each value's unit among all the values; the strict greater-than keeps the earliest unit
  // on a tie, so units m, s, m, s pick m with two.
  for (const auto& [v, x] : numeric) {
    std::size_t n = 0;
    for (const auto& o : numeric) n += o.first->unit == v->unit;
    if (n > best) {
      best = n;
      unit = v->unit;
    }
  }
  if (best < min) return std::nullopt;
  std::vector<std::pair<const AnswerValue*, double>> members;
  for (const auto& m : numeric)
    if (m.first->unit == unit && members.size() < 12) members.push_back(m);
  std::vector<std::string> labels;
  BarGroup group;
  for (const auto& [v, x] : members) {
    labels.push_back(shorten_label(v->name, 12));
    group.values.push_back(x);
  }
  const std::string& u = members.front().first->unit;
  const std::string y_title = (u.empty() || u == "1") ? "Value" : "Value (" + u + ")";
  std::string body = bar_chart(labels, {group}, {}, "", y_title, plan.summary);
  if (body.empty()) return std::nullopt;
  FigureBody fig;
  std::string lead;
  // A single bar is titled after that value; several bars share one title.
  if (best == 1) {
    fig.title = computed_title(strip_unit_suffix(curve_axis_label(plan.values, Curve::whole(members.front().first->name))));
    lead = "The answer";
  } else {
    fig.title = "The computed values side by side";
    lead = "Every answer of one unit";
  }
  std::string items;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const AnswerValue* v = members[i].first;
    items += (i ? "; " : "") + v->name + " (" + (v->meaning.empty() ? v->name : v->meaning) + ") = " + sig4(members[i].second);
  }
  fig.caption = lead + " for your inputs: " + items + ".";
  fig.body = std::move(body);
  return fig;
}

// Charts the first object-valued answer that is not a re/im pair and has between min and 30
// members, at least min of them finite. If that chart cannot be drawn it returns nothing, without
// trying later values.
std::optional<FigureBody> keyed_values_chart(const FigurePlan& plan, std::size_t min) {
  for (const auto& v : plan.values) {
    if (!v.value.is_object()) continue;
    if (v.value.get("re") && v.value.get("im")) continue;
    const auto& members = v.value.members();
    if (members.size() < min || members.size() > 30) continue;
    std::vector<std::pair<std::string, double>> pairs;
    for (const auto& [key, val] : members)
      if (auto x = json_finite(val)) pairs.emplace_back(key, *x);
    if (pairs.size() < min) continue;
    std::vector<std::string> labels;
    BarGroup group{v.name, {}};
    for (const auto& [key, x] : pairs) {
      labels.push_back(shorten_label(key, 10));
      group.values.push_back(x);
    }
    const std::string label = curve_axis_label(plan.values, Curve::whole(v.name));
    std::string body = bar_chart(labels, {group}, {}, "", label, plan.summary);
    if (body.empty()) return std::nullopt;
    FigureBody fig;
    fig.title = computed_title(strip_unit_suffix(label));
    std::string items;
    for (std::size_t i = 0; i < pairs.size(); ++i) items += (i ? ", " : "") + pairs[i].first + " " + sig4(pairs[i].second);
    fig.caption = capitalize_first(strip_unit_suffix(label)) + " for your inputs: " + items + ".";
    fig.body = std::move(body);
    return fig;
  }
  return std::nullopt;
}

namespace {

// Cuts the text at each byte that is not a continuation byte and lowers each UTF-8 sequence on its
// own, so entered and listed choices compare without case.
std::string lower_text(std::string_view s) {
  // Full lower-case mapping, character by character, through the label helpers.
  std::string out;
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t j = i + 1;
    while (j < s.size() && (static_cast<unsigned char>(s[j]) & 0xC0) == 0x80) ++j;
    out += lowercase_first(s.substr(i, j - i), "");
    i = j;
  }
  return out;
}

}  // namespace

// Bars the first curve's value for each choice of the first boolean or choice input that passes
// every check. An input that fails a check is skipped and the next one is tried.
std::optional<FigureBody> choice_bars(Sampler& sampler, const FigurePlan& plan) {
  if (plan.curves.empty()) return std::nullopt;
  const Curve& curve0 = plan.curves.front();
  for (const auto& [name, value] : plan.entered) {
    const InputSpec* spec = input_spec(plan, name);
    if (!spec) continue;
    if (spec->input_type != "boolean" && spec->input_type != "choice") continue;
    const std::size_t nc = spec->choices.size();
    if (nc < 2 || nc > 12) continue;
    // The entered choice reuses the answer already computed, so only nc-1 samples are needed.
    if (sampler.samples_left() < nc - 1) continue;
    const std::string entered =
        lower_text(trim_unicode_white_space(figures::input_value_text(value).value_or("")));
    std::vector<std::optional<double>> values;
    std::optional<std::size_t> highlight;
    for (std::size_t i = 0; i < nc; ++i) {
      const std::string& choice = spec->choices[i];
      // The choice that matches the trimmed, lowered entered text gets the current answer and is
      // highlighted. Every other choice is sampled with that choice written into the inputs.
      if (lower_text(choice) == entered) {
        values.push_back(curve_value(plan.values, curve0));
        highlight = i;
      } else {
        values.push_back(sampled_curve_value(sampler, inputs_with_text(plan.entered, name, choice), curve0));
      }
    }
    std::size_t present = 0;
    for (const auto& v : values) present += v.has_value();
    // At least two choices must have values and those values must vary, or the input is skipped.
    if (present < 2 || !values_vary(values)) continue;
    const std::string curve_label = curve_axis_label(plan.values, curve0);
    std::vector<std::size_t> highlights;
    if (highlight) highlights.push_back(*highlight);
    std::string body = single_group_bars(spec->choices, BarGroup{"", values}, highlights,
                                         capitalize_first(shorten_label(spec->label, 50)), curve_label, plan.summary);
    // A chart that cannot be drawn ends the search with nothing rather than trying the next input.
    if (body.empty()) return std::nullopt;
    FigureBody fig;
    fig.title = shorten_label(strip_unit_suffix(curve_label), 60) + " for each choice of " +
                sentence_case_label(shorten_label(spec->label, 50));
    fig.caption = capitalize_first(strip_unit_suffix(curve_label)) + " for every choice of " + name +
                  ", every other input as you entered it (highlighted: your choice). " +
                  joined(labelled_values(spec->choices, values, 0, nc), "; ") + ".";
    fig.body = std::move(body);
    return fig;
  }
  return std::nullopt;
}

}  // namespace qo::figures
