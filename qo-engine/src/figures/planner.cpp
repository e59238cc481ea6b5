// The figure planner: the request's base answer, its plan and the hand-off
// to axes, probing and the figure sequence.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "qo/engine/coerce.h"
#include "qo/figures/axes.h"
#include "qo/figures/figures.h"
#include "qo/figures/plan.h"
#include "qo/figures/sampler.h"
#include "qo/figures/value_text.h"
#include "qo/runtime/py.h"

namespace qo::figures {

std::string curve_text(const Curve& curve) {
  // An entry curve adds its index plus one in brackets, so index 0 reads as the first item.
  if (!curve.is_entry()) return curve.name;
  return curve.name + "[" + count_text(curve.index + 1) + "]";
}

namespace {

const PackRelation* find_relation(const Pack& pack, std::string_view key) {
  for (const auto& r : pack.relations)
    if (r.key == key) return &r;
  return nullptr;
}

// With any finite numeric output the curves start at the primary, if numeric, else the first
// numeric output; with none, up to four entries of the first array output, primary first, holding
// one to six numbers.
std::vector<Curve> plan_curves(const std::vector<AnswerValue>& values, const std::string& primary) {
  std::vector<Curve> curves;
  std::vector<std::pair<const AnswerValue*, double>> numeric;
  for (const auto& v : values)
    if (auto x = json_finite(v.value)) numeric.emplace_back(&v, *x);
  if (!numeric.empty()) {
    auto first = numeric.front();
    for (const auto& c : numeric)
      if (c.first->name == primary) {
        first = c;
        break;
      }
    curves.push_back(Curve::whole(first.first->name));
    const double p = std::fabs(first.second);
    const std::string& u = first.first->unit;
    // A first curve with no unit or unit "1" stands alone.
    if (u.empty() || u == "1") return curves;
    for (const auto& c : numeric) {
      if (curves.size() >= 3) break;
      if (c.first->name == first.first->name) continue;
      const double q = std::fabs(c.second);
      // Up to two more outputs join if they share the unit and both magnitudes are nonzero and
      // within a factor 30: 5 m with 100 m passes (20), with 200 m it fails (40).
      if (c.first->unit == u && p > 0 && q > 0 && std::max(p / q, q / p) <= 30)
        curves.push_back(Curve::whole(c.first->name));
    }
    return curves;
  }
  std::vector<const AnswerValue*> order;
  for (const auto& v : values)
    if (v.name == primary) order.push_back(&v);
  for (const auto& v : values)
    if (v.name != primary) order.push_back(&v);
  for (const AnswerValue* v : order) {
    if (!v->value.is_array()) continue;
    const auto& items = v->value.items();
    if (items.empty() || items.size() > 6) continue;
    if (!json_numbers(items)) continue;
    for (std::size_t i = 0; i < std::min<std::size_t>(items.size(), 4); ++i) curves.push_back(Curve::entry(v->name, i));
    break;
  }
  return curves;
}

// The lead is the primary when it has a value line, else the first curve's output, else the first
// value, so values must not be empty.
std::string plan_summary(const std::vector<AnswerValue>& values, const std::string& primary,
                         const std::vector<Curve>& curves) {
  const AnswerValue* item = nullptr;
  for (const auto& v : values)
    if (v.name == primary && output_value_line(v)) {
      item = &v;
      break;
    }
  if (!item && !curves.empty() && !curves.front().is_entry()) {
    for (const auto& v : values)
      if (v.name == curves.front().name) {
        item = &v;
        break;
      }
  }
  if (!item) item = &values.front();
  std::string summary = output_value_line(*item).value_or("");
  // Only the first other output with a line is tried, and it is appended only while the summary is
  // at most 34 characters and both together at most 55.
  auto add_first_line = [&] {
    for (const auto& v : values) {
      if (v.name == item->name) continue;
      auto t = output_value_line(v);
      if (!t) continue;
      if (text_chars(summary) <= 34 && text_chars(summary) + text_chars(*t) <= 55) summary = summary + ";  " + *t;
      return;
    }
  };
  if (json_finite(item->value)) {
    add_first_line();
  } else {
    const AnswerValue* other = nullptr;
    for (const auto& v : values)
      if (v.name != item->name && json_finite(v.value)) {
        other = &v;
        break;
      }
    std::optional<std::string> t = other ? output_value_line(*other) : std::nullopt;
    if (t) {
      if (text_chars(summary) + text_chars(*t) < 61) summary = summary + ";  " + *t;
      else summary = *t + ";  " + summary;
    } else {
      add_first_line();
    }
  }
  return shorten_label(summary, 64);
}

}  // namespace

// For a procedure key each value takes the meaning of the output with its symbol; otherwise a
// relation answer gives at most one value, named by solved_for, with the symbol's description and
// its number written by float_repr.
std::vector<AnswerValue> answer_values(const Pack& pack, std::string_view key, const Answer& answer) {
  std::vector<AnswerValue> out;
  if (const PackProcedure* proc = find_procedure(pack.procedures, key)) {
    out.reserve(answer.values.size());
    for (const auto& v : answer.values) {
      AnswerValue av{v.name, v.unit, "", v.value};
      for (const auto& o : proc->outputs)
        if (o.symbol == v.name) {
          av.meaning = o.meaning;
          break;
        }
      out.push_back(std::move(av));
    }
    return out;
  }
  if (!answer.value) return out;
  const std::string name = answer.solved_for.value_or("");
  std::string meaning;
  if (const PackRelation* rel = find_relation(pack, key)) {
    for (const auto& s : rel->symbols)
      if (s.name == name) {
        meaning = s.desc;
        break;
      }
  }
  std::string text = float_repr(*answer.value);
  out.push_back(AnswerValue{name, answer.unit.value_or(""), meaning, Json::number(std::move(text))});
  return out;
}

std::optional<FigurePlan> build_plan(const Pack& pack, std::string_view key, const Answer& base,
                                     const RequestInputs& entered) {
  FigurePlan plan;
  plan.values = answer_values(pack, key, base);
  if (plan.values.empty()) return std::nullopt;
  const PackProcedure* proc = find_procedure(pack.procedures, key);
  plan.primary = proc ? proc->primary : base.solved_for.value_or("");
  plan.curves = plan_curves(plan.values, plan.primary);
  for (const auto& v : plan.values) {
    if (!short_value_text(v.value)) continue;
    // The text output is the first value with a short text whose name neither ends in "_exact" nor
    // contains "form".
    if (v.name.ends_with("_exact") || v.name.find("form") != std::string::npos) continue;
    plan.text_output = v.name;
    break;
  }
  plan.summary = plan_summary(plan.values, plan.primary, plan.curves);
  if (proc) {
    // Procedure inputs keep their declaration, bounds and type, which defaults to "number";
    // boolean inputs always get the choices true and false.
    for (const auto& in : proc->inputs) {
      InputSpec s;
      if (in.min) s.min = in.min->value;
      if (in.max) s.max = in.max->value;
      s.decl = in;
      s.name = in.symbol;
      s.label = in.meaning;
      s.input_type = in.type.empty() ? "number" : in.type;
      s.unit = unit_of_kind(pack, in.kind);
      s.choices = s.input_type == "boolean" ? std::vector<std::string>{"true", "false"} : in.choices;
      plan.inputs.push_back(std::move(s));
    }
  } else if (const PackRelation* rel = find_relation(pack, key)) {
    // Relation symbols become number inputs with no declaration, so coerced_input gives nothing
    // for them; a nonnegative or positive sign sets the minimum to 0.
    for (const auto& q : rel->symbols) {
      InputSpec s;
      if (q.sign == "nonnegative" || q.sign == "positive") s.min = 0.0;
      s.name = q.name;
      s.label = q.desc;
      s.input_type = "number";
      s.unit = unit_of_kind(pack, q.kind);
      plan.inputs.push_back(std::move(s));
    }
  }
  plan.entered = entered;
  return plan;
}

// Lists at most the first eight inputs, each cut to 28 characters, with "(list)" for values that
// have no text; no inputs give an empty note.
std::string inputs_note(const RequestInputs& entered) {
  if (entered.empty()) return "";
  std::string s = " Your inputs: ";
  for (std::size_t i = 0; i < entered.size() && i < 8; ++i) {
    if (i) s += ", ";
    auto t = figures::input_value_text(entered[i].second);
    s += entered[i].first + " = " + (t ? shorten_label(*t, 28) : std::string("(list)"));
  }
  return s + ".";
}

const InputSpec* input_spec(const FigurePlan& plan, std::string_view name) {
  for (const InputSpec& s : plan.inputs)
    if (s.name == name) return &s;
  return nullptr;
}

std::optional<TypedInput> coerced_input(const InputSpec* spec, const InputValue& value) {
  if (!spec || !spec->decl) return std::nullopt;
  CoerceResult r = coerce_input(*spec->decl, value);
  return std::move(r.value);
}

// The first value with the curve's name decides; an entry past the array's end or a non-numeric
// item gives nothing.
std::optional<double> curve_value(const std::vector<AnswerValue>& values, const Curve& curve) {
  for (const auto& v : values) {
    if (v.name != curve.name) continue;
    if (!curve.is_entry()) return json_finite(v.value);
    if (!v.value.is_array() || v.value.items().size() <= curve.index) return std::nullopt;
    return json_finite(v.value.items()[curve.index]);
  }
  return std::nullopt;
}

std::optional<double> sampled_curve_value(Sampler& sampler, const RequestInputs& inputs, const Curve& curve) {
  std::optional<Answer> answer = sampler.sample_answer(inputs);
  if (!answer) return std::nullopt;
  return curve_value(answer_values(sampler.pack, sampler.key, *answer), curve);
}

// True when the present, non-NaN values spread by more than 1e-12 of the larger magnitude, so 1
// and 1 + 1e-13 do not vary; all absent or NaN gives false.
bool values_vary(const std::vector<std::optional<double>>& values) {
  std::optional<double> lo, hi;
  std::size_t present = 0;
  for (const auto& v : values) {
    if (!v) continue;
    ++present;
    if (std::isnan(*v)) continue;
    if (!lo || *v < *lo) lo = *v;
    if (!hi || *v > *hi) hi = *v;
  }
  if (present < 1 || !lo) return false;
  return *hi - *lo > 1e-12 * std::max(std::fabs(*lo), std::fabs(*hi));
}

std::vector<FigureRecord> build_figures_with(const FigureHooks& hooks, const Pack& pack, std::string_view key,
                                             const RequestInputs& entered, const std::optional<std::string>& target,
                                             std::optional<std::uint64_t> budget, std::optional<double> solve_ms,
                                             std::optional<CachedAnswer> cached) {
  // The budget is clamped to 1 through kSampleLimit, and no budget means kSampleLimit.
  const std::uint64_t limit = budget ? std::clamp<std::uint64_t>(*budget, 1, kSampleLimit) : kSampleLimit;
  Sampler sampler(pack, std::string(key), target, limit, solve_ms, hooks);
  std::optional<Answer> base;
  // A cached answer is reused only when solved, and its step count, at least kMinFirstCost,
  // becomes the sampler's first cost; otherwise the base answer is sampled from the entered
  // inputs.
  if (cached && cached->answer.outcome == kSolved) {
    sampler.first_cost = std::max(cached->steps, kMinFirstCost);
    base = std::move(cached->answer);
  } else {
    cached.reset();
    base = sampler.sample_answer(entered);
  }
  if (!base) return {};
  auto plan = build_plan(pack, key, *base, entered);
  // The plan holds its own copies of the values, so the base answer is dropped here.
  base.reset();
  if (!plan) return {};
  std::string stem(key);
  // The figure stem is the key with underscores turned into hyphens.
  std::replace(stem.begin(), stem.end(), '_', '-');
  const std::string note = inputs_note(entered);
  // Axes are collected and then probed, and the figure sequence runs with the same sampler.
  std::vector<Axis> axes = collect_axes(*plan, sampler);
  axes = probe_axes(*plan, std::move(axes), sampler);
  std::vector<FigureRecord> out;
  run_figures(sampler, *plan, std::move(axes), note, stem, out);
  return out;
}

}  // namespace qo::figures

namespace qo {

std::vector<FigureRecord> build_figures(const Pack& pack, std::string_view key, const RequestInputs& entered,
                                        const std::optional<std::string>& target,
                                        std::optional<std::uint64_t> budget, std::optional<double> solve_ms,
                                        std::optional<CachedAnswer> cached) {
  return figures::build_figures_with(figures::FigureHooks{}, pack, key, entered, target, budget, solve_ms,
                                     std::move(cached));
}

// The key depends only on the key, inputs and target members, in that order; a missing member
// becomes a default Json value, so requests that differ in other members share a key.
std::string figure_cache_key(const Json& request) {
  JsonArray parts;
  for (const char* member : {"key", "inputs", "target"}) {
    const Json* v = request.get(member);
    parts.push_back(v ? *v : Json());
  }
  return to_json_text(Json(std::move(parts)));
}

void drop_figures(std::vector<FigureRecord>& figures) {
  // clear keeps the capacity; shrink_to_fit then asks to release it.
  figures.clear();
  figures.shrink_to_fit();
}

}  // namespace qo
