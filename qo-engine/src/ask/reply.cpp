// Reply objects of the question reader.
#include "qo/ask/reply.h"

#include <charconv>
#include <cmath>

#include "qo/runtime/py.h"
#include "text_parts.h"

namespace qo::ask {

namespace {

// A double as the answer object writes it; null when it is not finite (a
// value that overflowed in SI has no JSON form).
Json number_json(double x) {
  // A finite value is written from its float_repr text as a JSON number.
  if (!std::isfinite(x)) return Json();
  return Json::number(float_repr(x));
}

}  // namespace

// 24 bytes hold the longest decimal size_t, which is 20 digits. The string is built from the
// written range only.
std::string count_text(std::size_t n) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  return std::string(buf, r.ptr);
}

Json json_text_list(const std::vector<std::string>& texts) {
  Json out = Json::array();
  for (const std::string& t : texts) out.push(Json(t));
  return out;
}

// Fixed record shape for outcomes without a capability: capability and target are null and inputs
// is an empty object.
Json plain_answer_record(std::string_view outcome, std::string_view message) {
  Json r = Json::object();
  r.set("outcome", Json(outcome));
  r.set("capability", Json());
  r.set("inputs", Json::object());
  r.set("target", Json());
  r.set("message", Json(message));
  return r;
}

// Relations are searched before procedures, so a key used by both reads as a formula. An unknown
// key gives an empty name and kind.
std::pair<std::string, std::string> capability_name_and_kind(const Pack& pack, std::string_view key) {
  for (const PackRelation& r : pack.relations)
    if (r.key == key) return {r.name, "formula"};
  if (const PackProcedure* p = find_procedure(pack.procedures, key)) return {p->name, "procedure"};
  return {};
}

Json alternatives_list(const Pack& pack, const std::vector<std::string>& keys) {
  Json out = Json::array();
  for (const std::string& k : keys) {
    Json alt = Json::object();
    alt.set("capability", Json(k));
    alt.set("name", Json(capability_name_and_kind(pack, k).first));
    out.push(std::move(alt));
  }
  return out;
}

// "value" and "unit" are always present, as null when absent. Every other field appears only when
// set. Each "si" entry is a [name, number] pair, with a non-finite number written as null.
Json answer_json(const Answer& a) {
  Json out = Json::object();
  out.set("outcome", Json(a.outcome));
  out.set("message", Json(a.message));
  out.set("value", a.value ? number_json(*a.value) : Json());
  out.set("unit", a.unit ? Json(*a.unit) : Json());
  if (a.solved_for) out.set("solved_for", Json(*a.solved_for));
  if (!a.si.empty()) {
    Json si = Json::array();
    for (const auto& [name, v] : a.si) si.push(Json(JsonArray{Json(name), number_json(v)}));
    out.set("si", std::move(si));
  }
  if (!a.values.empty()) {
    Json values = Json::array();
    for (const AnswerValue& v : a.values) values.push(Json(JsonArray{Json(v.name), v.value, Json(v.unit)}));
    out.set("values", std::move(values));
  }
  if (a.target) out.set("target", Json(*a.target));
  if (!a.phrase.empty()) out.set("phrase", Json(a.phrase));
  if (!a.assumptions.empty()) out.set("assumptions", json_text_list(a.assumptions));
  if (!a.name.empty()) out.set("name", Json(a.name));
  if (!a.equation.empty()) out.set("equation", Json(a.equation));
  return out;
}

// The request mirrors the inputs but carries a target only for a formula. The top-level target is
// set from the candidate whatever the kind.
Json answer_record(const Pack& pack, const Candidate& c, std::string_view reading, Json alternatives, bool run) {
  const auto [name, kind] = capability_name_and_kind(pack, c.key);
  const bool formula = kind == "formula";
  Json inputs = Json::object();
  for (const auto& [input, value] : c.inputs) inputs.set(input, input_value_to_json(value));
  Json request = Json::object();
  request.set("key", Json(c.key));
  request.set("inputs", inputs);
  request.set("target", formula && c.target ? Json(*c.target) : Json());

  Json r = Json::object();
  r.set("capability", Json(c.key));
  r.set("name", Json(name));
  r.set("kind", Json(kind));
  r.set("inputs", std::move(inputs));
  r.set("target", c.target ? Json(*c.target) : Json());
  r.set("request", std::move(request));
  r.set("reading", Json(reading));
  if (alternatives.is_array() && !alternatives.items().empty()) r.set("alternatives", std::move(alternatives));

  // An incomplete candidate returns before anything is computed. Its reasons are ordered as needs,
  // then the unread count, then doubts. For example, needs v and t with unread 1 gives "it needs:
  // v, t; 1 stated value(s) could not be placed".
  if (!c.complete()) {
    std::vector<std::string> reasons;
    if (!c.needs.empty()) reasons.push_back("it needs: " + text_parts::join(c.needs, ", "));
    if (c.unread > 0) reasons.push_back(count_text(c.unread) + " stated value(s) could not be placed");
    reasons.insert(reasons.end(), c.doubt.begin(), c.doubt.end());
    r.set("outcome", Json(kNeedsInput));
    r.set("needs", json_text_list(c.needs));
    r.set("message", Json("This looks like " + name + ", but the question could not be read completely (" +
                          text_parts::join(reasons, "; ") + "). Check the inputs and solve it from the form."));
    return r;
  }
  // With run false, a complete record is returned with empty outcome and message and no answer.
  if (!run) {
    r.set("outcome", Json(""));
    r.set("message", Json(""));
    return r;
  }
  // The target is passed only for a formula. A solved outcome's message is just the capability
  // name followed by a period.
  const Answer a = compute_capability(pack, c.key, c.inputs, formula ? c.target : std::nullopt);
  r.set("outcome", Json(a.outcome));
  r.set("message", Json(a.outcome == kSolved ? name + "." : a.message));
  r.set("answer", answer_json(a));
  return r;
}

}  // namespace qo::ask
