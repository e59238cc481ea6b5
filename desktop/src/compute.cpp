// The compute bridge's request and answer texts.
#include "desktop/compute.h"

#include <cmath>

#include "qo/runtime/py.h"

namespace desktop {

namespace {

// A double as the answer text writes it: the shortest text that reads back
// (a whole number keeps ".0"); null when there is none or it is not finite.
void write_number(std::string& out, std::optional<double> x) {
  if (!x || !std::isfinite(*x)) {
    out += "null";
    return;
  }
  out += qo::float_repr(*x);
}

void write_string(std::string& out, std::string_view s) { qo::write_json_string(out, s); }

// Starts a member, writing a comma first unless out is still only the opening brace. Callers must
// therefore start out as "{" alone.
void member(std::string& out, std::string_view name) {
  if (out.size() > 1) out += ',';
  write_string(out, name);
  out += ':';
}

// A JSON array of the items, each written by write_item.
template <class Items, class WriteItem>
void write_array(std::string& out, const Items& items, WriteItem write_item) {
  // Items needs size() and indexing, and an empty list writes [].
  out += '[';
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ',';
    write_item(items[i]);
  }
  out += ']';
}

}  // namespace

// Builds {"key":…,"inputs":{name:text,…},"target":…}, with target null when the form has none.
std::string request_text(std::string_view key, const std::vector<RequestField>& inputs,
                         const std::optional<std::string>& target) {
  qo::Json fields = qo::Json::object();
  for (const auto& [name, text] : inputs) fields.set(name, qo::Json(text));
  qo::Json request = qo::Json::object();
  request.set("key", qo::Json(key));
  request.set("inputs", std::move(fields));
  request.set("target", target ? qo::Json(*target) : qo::Json());
  return qo::to_json_text(request);
}

// Returns the reader's error text when the text is not JSON. Otherwise, the parsed document is
// kept whole beside the fields taken from it, for later use as a cache key.
std::variant<ComputeRequest, std::string> read_request(std::string_view text) {
  auto parsed = qo::parse_json(text);
  if (const auto* error = std::get_if<qo::JsonError>(&parsed)) return error->text();
  ComputeRequest request;
  request.document = std::move(std::get<qo::Json>(parsed));
  const qo::Json& doc = request.document;

  // Inputs may be an object of name to value, or an array of [name, value] pairs. Any other type
  // leaves the inputs empty.
  if (const qo::Json* inputs = doc.get("inputs")) {
    if (inputs->is_object()) {
      for (const qo::JsonMember& m : inputs->members())
        request.inputs.emplace_back(m.first, qo::json_to_input_value(m.second));
    } else if (inputs->is_array()) {
      for (const qo::Json& item : inputs->items()) {
        std::string name;
        qo::Json value;
        // A malformed pair is still kept, with an empty name or a null value, so every item
        // reaches the engine in order.
        if (item.is_array()) {
          const qo::JsonArray& parts = item.items();
          if (!parts.empty() && parts[0].is_string()) name = parts[0].as_string();
          if (parts.size() >= 2) value = parts[1];
        }
        request.inputs.emplace_back(std::move(name), qo::json_to_input_value(value));
      }
    }
  }
  // A key or target that is missing or not a string keeps its default.
  if (const qo::Json* key = doc.get("key"); key != nullptr && key->is_string()) request.key = key->as_string();
  if (const qo::Json* target = doc.get("target"); target != nullptr && target->is_string())
    request.target = target->as_string();
  return request;
}

// Written by hand so that numbers go through write_number. Outcome, message, value and unit are
// always present, and the rest appear only when set or non-empty.
std::string answer_text(const qo::Answer& a) {
  std::string out = "{";
  member(out, "outcome");
  write_string(out, a.outcome);
  member(out, "message");
  write_string(out, a.message);
  member(out, "value");
  write_number(out, a.value);
  member(out, "unit");
  if (a.unit)
    write_string(out, *a.unit);
  else
    out += "null";
  if (a.solved_for) {
    member(out, "solved_for");
    write_string(out, *a.solved_for);
  }
  if (!a.si.empty()) {
    member(out, "si");
    // Each si entry is written as a [name, number] pair.
    write_array(out, a.si, [&out](const std::pair<std::string, double>& input) {
      out += '[';
      write_string(out, input.first);
      out += ',';
      write_number(out, input.second);
      out += ']';
    });
  }
  if (!a.values.empty()) {
    member(out, "values");
    // Each value is written as [name, JSON value, unit].
    write_array(out, a.values, [&out](const qo::AnswerValue& value) {
      out += '[';
      write_string(out, value.name);
      out += ',';
      qo::write_json(out, value.value);
      out += ',';
      write_string(out, value.unit);
      out += ']';
    });
  }
  if (a.target) {
    member(out, "target");
    write_string(out, *a.target);
  }
  if (!a.phrase.empty()) {
    member(out, "phrase");
    write_string(out, a.phrase);
  }
  if (!a.assumptions.empty()) {
    member(out, "assumptions");
    write_array(out, a.assumptions, [&out](const std::string& assumption) { write_string(out, assumption); });
  }
  if (!a.name.empty()) {
    member(out, "name");
    write_string(out, a.name);
  }
  if (!a.equation.empty()) {
    member(out, "equation");
    write_string(out, a.equation);
  }
  out += '}';
  return out;
}

// Answers an unreadable request with only outcome and message, without any value or unit members.
std::string unreadable_request_answer(std::string_view reader_error) {
  std::string out = "{";
  member(out, "outcome");
  write_string(out, "UNRECOGNIZED_FORMAT");
  member(out, "message");
  write_string(out, "not a JSON request: " + std::string(reader_error));
  return out + "}";
}


}  // namespace desktop
