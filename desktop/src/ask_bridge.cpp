// The ask bridge: the question reader's reply as a reading or a result list.
#include "desktop/ask_bridge.h"

#include <utility>

#include "hp/lib.h"
#include "json_members.h"
#include "qo/ask/ask.h"
#include "qo/runtime/typed_input.h"

namespace desktop {

namespace {

// kMaxOffered caps both the alternatives of a reading and the hits of a result list; kScoreDepth
// is how many ranked entries are searched for a reading's score.
constexpr std::size_t kMaxOffered = 6;
constexpr std::size_t kScoreDepth = 20;

using detail::text_member;
using detail::text_or_empty;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Length of the leading number of a text: sign, digits and points, then an
// exponent when one with a digit follows. 0 when that part holds no digit.
std::size_t number_part(std::string_view t) {
  // "3.5e2 kg" gives 5: the run "3.5" ends at 3, then "e2" counts because a digit follows. "1e"
  // gives 1, and "-", "." or "e5" give 0. Any mix of digits and points passes, so "1.2.3" gives 5.
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  const std::size_t run_start = i;
  bool digit = false;
  while (i < t.size() && (is_digit(t[i]) || t[i] == '.')) digit |= is_digit(t[i++]);
  // An exponent counts only after a non-empty run of digits and points.
  if (i > run_start && i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    if (j < t.size() && is_digit(t[j])) {
      while (j < t.size() && is_digit(t[j])) ++j;
      i = j;
      digit = true;
    }
  }
  return digit ? i : 0;
}

// "3 kg" gives ("3", "kg"); a text without a number followed by white space
// stays whole.
void split_text_value(std::string_view text, ReadInput& input) {
  const std::string_view t = qo::trim_unicode_white_space(text);
  const std::size_t n = number_part(t);
  // "3" alone (n equals the size) and "3kg" (no white space after the number) stay whole.
  if (n > 0 && n < t.size()) {
    const std::string_view rest = t.substr(n);
    const std::string_view unit = qo::trim_unicode_white_space(rest);
    // Trimming starts the view later only when white space was cut from its front.
    if (unit.data() != rest.data()) {  // the number is followed by white space
      input.value = std::string(t.substr(0, n));
      input.unit = std::string(unit);
      return;
    }
  }
  input.value = std::string(t);
}

bool is_plain(const qo::Json& v) { return !v.is_array() && !v.is_object(); }

// Callers check "capability" first, since it is dereferenced; the hit carries a score of 0.
SearchHit offered(const qo::Json& item) {
  return search_records(hp::kModelId, *text_member(item, "capability"), text_or_empty(item, "name"), 0.0f, {});
}

// The score of the entry with this key among the top kScoreDepth of the ranking; 0 when the
// ranking is not a JSON array or the key is not among them.
float reading_score(const AskServices& services, std::string_view question, std::string_view key) {
  auto parsed = qo::parse_json(services.rank(question, kScoreDepth));
  const qo::Json* list = std::get_if<qo::Json>(&parsed);
  if (list == nullptr || !list->is_array()) return 0.0f;
  for (const qo::Json& item : list->items()) {
    const std::string* k = text_member(item, "key");
    if (k != nullptr && *k == key) return ranking_score(item);
  }
  return 0.0f;
}

AskReading reading_of(const qo::Json& reply, std::string_view key, std::string_view question,
                      const AskServices& services) {
  AskReading reading;
  reading.hit = search_records(hp::kModelId, key, text_or_empty(reply, "name"), reading_score(services, question, key),
                               {});

  // Inputs come from request.inputs when the request is an object holding an object there;
  // otherwise the top-level inputs are used. A request that is not an object is dropped, so the
  // target is read only from an object request.
  const qo::Json* request = reply.get("request");
  if (request != nullptr && !request->is_object()) request = nullptr;
  const qo::Json* inputs = request != nullptr ? request->get("inputs") : nullptr;
  if (inputs == nullptr || !inputs->is_object()) inputs = reply.get("inputs");
  if (inputs != nullptr && inputs->is_object())
    for (const auto& [name, value] : inputs->members()) reading.inputs.push_back(read_input(name, value));

  if (request != nullptr)
    if (const std::string* target = text_member(*request, "target")) reading.target = *target;

  // Entries without a capability are skipped, as are the main hit and any model and key already
  // listed; the list stops at kMaxOffered.
  if (const qo::Json* alternatives = reply.get("alternatives"); alternatives != nullptr && alternatives->is_array()) {
    for (const qo::Json& item : alternatives->items()) {
      if (reading.alternatives.size() == kMaxOffered) break;
      if (text_member(item, "capability") == nullptr) continue;
      SearchHit hit = offered(item);
      auto same = [&hit](const SearchHit& h) { return h.model_id == hit.model_id && h.key == hit.key; };
      if (same(reading.hit)) continue;
      bool listed = false;
      for (const SearchHit& h : reading.alternatives) listed = listed || same(h);
      if (!listed) reading.alternatives.push_back(std::move(hit));
    }
  }

  reading.outcome = std::string(text_or_empty(reply, "outcome"));
  // answered is set only when the outcome is not AMBIGUOUS: true when an answer member is present
  // and not null.
  if (reading.outcome != "AMBIGUOUS") {
    const qo::Json* answer = reply.get("answer");
    reading.answered = answer != nullptr && !answer->is_null();
  }
  reading.message = std::string(text_or_empty(reply, "message"));
  // Only the string entries of needs are kept.
  if (const qo::Json* needs = reply.get("needs"); needs != nullptr && needs->is_array())
    for (const qo::Json& item : needs->items())
      if (item.is_string()) reading.needs.push_back(item.as_string());
  return reading;
}

AskResults results_of(const qo::Json& reply, std::string_view question, const AskServices& services) {
  // Alternatives that name a capability come first; only when none do does the window's search run
  // on the question. Either way at most kMaxOffered hits remain.
  AskResults results;
  if (const qo::Json* alternatives = reply.get("alternatives"); alternatives != nullptr && alternatives->is_array())
    for (const qo::Json& item : alternatives->items())
      if (text_member(item, "capability") != nullptr) results.hits.push_back(offered(item));
  if (results.hits.empty()) results.hits = services.search(question, kMaxOffered);
  if (results.hits.size() > kMaxOffered) results.hits.resize(kMaxOffered);

  const std::string_view message = text_or_empty(reply, "message");
  // The reply's own message is shown only for an AMBIGUOUS outcome with a non-empty message; any
  // other case gets kUnreadQuestionMessage.
  if (text_or_empty(reply, "outcome") == "AMBIGUOUS" && !message.empty())
    results.message = std::string(message);
  else
    results.message = std::string(kUnreadQuestionMessage);
  return results;
}

// The registered model's reader and ranking, and the window's search.
AskServices default_ask_services() {
  AskServices services;
  // Questions are always read against the first registered model's pack.
  services.read = [](std::string_view question) {
    return qo::read_question(hp::MODELS[0].get_pack(), question);
  };
  services.rank = rank_capabilities;
  services.search = [](std::string_view query, std::size_t limit) { return search_capabilities(query, limit); };
  return services;
}

}  // namespace

// Strings are split into value and unit, booleans become "true" or "false", null leaves the value
// empty, and numbers keep their JSON text. An array of plain items is joined with ", ", strings
// unquoted: ["a", 2, true] gives "a, 2, true". An array holding arrays or objects, or an object,
// becomes its whole JSON text.
ReadInput read_input(std::string_view name, const qo::Json& value) {
  ReadInput input;
  input.name = std::string(name);
  switch (value.type()) {
    case qo::Json::Type::String:
      split_text_value(value.as_string(), input);
      break;
    case qo::Json::Type::Bool:
      input.value = value.as_bool() ? "true" : "false";
      break;
    case qo::Json::Type::Null:
      break;
    case qo::Json::Type::Number:
      input.value = value.number_text();
      break;
    case qo::Json::Type::Array: {
      bool plain = true;
      for (const qo::Json& item : value.items()) plain = plain && is_plain(item);
      if (!plain) {
        input.value = qo::to_json_text(value);
        break;
      }
      for (std::size_t i = 0; i < value.items().size(); ++i) {
        const qo::Json& item = value.items()[i];
        if (i > 0) input.value += ", ";
        if (item.is_string())
          input.value += item.as_string();
        else
          qo::write_json(input.value, item);
      }
      break;
    }
    case qo::Json::Type::Object:
      input.value = qo::to_json_text(value);
      break;
  }
  return input;
}

// The reader gets the trimmed question. A question that is only white space gets a result list
// with kEmptyQuestionMessage and no hits, and the reader is not asked. A reply naming a capability
// becomes a reading; any other reply becomes a result list.
AskOutcome ask_bridge(std::string_view question, const AskServices& services) {
  const std::string_view q = qo::trim_unicode_white_space(question);
  if (q.empty()) return AskResults{std::string(kEmptyQuestionMessage), {}};
  const qo::Json reply = services.read(q);
  if (const std::string* key = text_member(reply, "capability")) return reading_of(reply, *key, q, services);
  return results_of(reply, q, services);
}

AskOutcome ask_bridge(std::string_view question) { return ask_bridge(question, default_ask_services()); }

}  // namespace desktop
