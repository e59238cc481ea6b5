// Synthetic packs, answers, a fake engine and a fake clock for the figures'
// tests: every input type the figures read, outputs of any JSON shape,
// relations, runs that cost a chosen number of work steps, and a clock that
// stands still or moves by a fixed step per reading.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "qo/engine/engine.h"
#include "qo/engine/pack.h"
#include "qo/figures/sampler.h"
#include "qo/runtime/json.h"
#include "qo/runtime/py.h"

namespace qo::figtest {

inline Json json_of(std::string_view text) {
  auto r = parse_json(text);
  if (auto* e = std::get_if<JsonError>(&r)) {
    ADD_FAILURE() << "bad JSON in test: " << e->text() << ": " << text;
    return Json();
  }
  return std::get<Json>(std::move(r));
}

// ---- packs -------------------------------------------------------------------

struct InputDecl {
  InputDecl(std::string s, std::string t = "number", std::string k = "number", std::string m = "",
            std::vector<std::string> c = {}, std::optional<double> lo = std::nullopt,
            std::optional<double> hi = std::nullopt)
      : symbol(std::move(s)), type(std::move(t)), kind(std::move(k)), meaning(std::move(m)), choices(std::move(c)),
        min(lo), max(hi) {}
  std::string symbol;
  std::string type = "number";
  std::string kind = "number";
  std::string meaning;
  std::vector<std::string> choices = {};
  std::optional<double> min = std::nullopt;
  std::optional<double> max = std::nullopt;
};

inline PackInput pack_input(const InputDecl& d) {
  PackInput in;
  in.symbol = d.symbol;
  in.type = d.type;
  in.kind = d.kind;
  in.meaning = d.meaning;
  in.choices = d.choices;
  if (d.min) in.min = InputBound{*d.min, float_repr(*d.min)};
  if (d.max) in.max = InputBound{*d.max, float_repr(*d.max)};
  return in;
}

class PackBuilder {
 public:
  PackBuilder& kind(std::string name, std::string unit) {
    pack_.kinds[name] = PackKind{name, std::move(unit), Dimension{}, false};
    return *this;
  }
  // A procedure capability; outputs as (symbol, meaning).
  PackBuilder& procedure(std::string key, std::string primary, std::vector<InputDecl> inputs,
                         std::vector<std::pair<std::string, std::string>> outputs = {}) {
    PackProcedure p;
    p.key = std::move(key);
    p.primary = std::move(primary);
    p.native = true;
    for (const auto& d : inputs) p.inputs.push_back(pack_input(d));
    for (auto& [s, m] : outputs) {
      PackOutput o;
      o.symbol = s;
      o.meaning = m;
      p.outputs.push_back(std::move(o));
    }
    pack_.procedures.push_back(std::move(p));
    return *this;
  }
  // A formula capability; quantities as (name, kind, sign, desc).
  PackBuilder& relation(std::string key, std::vector<std::vector<std::string>> quantities) {
    PackRelation r;
    r.key = std::move(key);
    for (auto& q : quantities) {
      RelationSymbol s;
      s.name = q.at(0);
      s.kind = q.at(1);
      s.sign = q.at(2);
      s.desc = q.at(3);
      r.symbols.push_back(std::move(s));
    }
    pack_.relations.push_back(std::move(r));
    return *this;
  }
  Pack build() { return std::move(pack_); }

 private:
  Pack pack_;
};

// ---- answers -----------------------------------------------------------------

struct OutValue {
  std::string name;
  std::string json;  // the value as JSON text
  std::string unit = "";
};

inline Answer solved(std::vector<OutValue> values) {
  Answer a;
  a.outcome = std::string(kSolved);
  for (auto& v : values) a.values.push_back(qo::AnswerValue{v.name, json_of(v.json), v.unit});
  if (!a.values.empty()) {
    if (auto d = parse_float_text(a.values.front().value.number_text()); d && a.values.front().value.is_number())
      a.value = *d;
  }
  return a;
}

inline Answer invalid(std::string message = "out of range") {
  return answer_from_message(kInvalidInput, std::move(message));
}

// A finite double as JSON number text.
inline std::string float_json(double x) { return float_repr(x); }

// The text of the named input in a request, or "".
inline std::string input_text(const RequestInputs& inputs, std::string_view name) {
  for (const auto& [n, v] : inputs)
    if (n == name) {
      if (auto t = v.as_text()) return *t;
      if (auto i = v.as_integer()) return i64_to_text(*i);
      if (auto f = v.as_float()) return float_repr(*f);
    }
  return "";
}

// A leading number of the named input's text (NaN when none).
inline double input_number(const RequestInputs& inputs, std::string_view name) {
  const std::string t = input_text(inputs, name);
  std::size_t end = 0;
  while (end < t.size() && t[end] != ' ') ++end;
  return parse_float_text(t.substr(0, end)).value_or(std::numeric_limits<double>::quiet_NaN());
}

// ---- fake engine and clock ------------------------------------------------------

// A capability computed by a function of the request inputs. Every run
// advances the thread's work counter by `steps` (or by what `cost` gives),
// step by step, and stops with "work limit" once past the armed limit, as
// the runtime does.
struct FakeEngine {
  explicit FakeEngine(std::function<Answer(const RequestInputs&)> a, std::uint64_t s = 1000)
      : answer(std::move(a)), steps(s) {}
  std::function<Answer(const RequestInputs&)> answer;
  std::uint64_t steps = 1000;
  std::function<std::uint64_t(const RequestInputs&)> cost;
  std::vector<RequestInputs> calls;

  ::qo::figures::ComputeFn fn() {
    return [this](const Pack&, std::string_view, const RequestInputs& in, const std::optional<std::string>&) {
      calls.push_back(in);
      const std::uint64_t n = cost ? cost(in) : steps;
      for (std::uint64_t i = 0; i < n; ++i)
        if (!work_step()) return answer_from_message(kInternalError, "work limit");
      return answer(in);
    };
  }
};

// A clock that moves by `step` at every reading (zero: frozen).
struct FakeClock {
  std::shared_ptr<std::chrono::steady_clock::time_point> now =
      std::make_shared<std::chrono::steady_clock::time_point>();
  std::shared_ptr<std::chrono::microseconds> step = std::make_shared<std::chrono::microseconds>(0);

  ::qo::figures::ClockFn fn() const {
    return [now = now, step = step] {
      const auto t = *now;
      *now += *step;
      return t;
    };
  }
  void advance(std::chrono::microseconds d) const { *now += d; }
};

inline ::qo::figures::FigureHooks hooks(FakeEngine& engine, const FakeClock& clock) {
  return ::qo::figures::FigureHooks{engine.fn(), clock.fn()};
}

}  // namespace qo::figtest
