// The compute bridge: a form becomes a request text, the engine's answer an
// answer text, and that text the desktop's answer view.
#include <chrono>
#include <cmath>

#include "desktop/compute.h"
#include "json_members.h"
#include "qo/engine/explain.h"
#include "qo/figures/figures.h"
#include "qo/runtime/floattext.h"
#include "qo/runtime/py.h"

namespace desktop {

namespace {

// Holds the last solve of this thread. compute_request_text sets it for each solved answer and
// clears it for every other outcome of a readable request.
thread_local std::optional<LastSolve> tls_last_solve;

// Counts only ASCII white space, unlike the Unicode trimming used for the question.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Only a is folded to lower case, so b must already be lower case: "TRUE" matches "true".
bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (x != b[i]) return false;
  }
  return true;
}

// The value of one row in the explanation context.
qo::Json typed_value(const FormRow& row, std::string_view t) {
  // On boolean rows, true or false in any case becomes a JSON boolean, and other text falls
  // through to the number and string rules.
  if (row.type == "boolean") {
    if (equals_ignoring_case(t, "true")) return qo::Json(true);
    if (equals_ignoring_case(t, "false")) return qo::Json(false);
  }
  std::string_view body = t;
  const bool negative = !body.empty() && body.front() == '-';
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) body.remove_prefix(1);
  bool digits_only = !body.empty();
  for (char c : body) digits_only = digits_only && is_digit(c);
  // Plain integers keep their exact digits instead of passing through a double, losing only a plus
  // sign and leading zeros. For example, "-007" gives -7 and "000" gives 0.
  if (digits_only) {
    std::size_t first = body.find_first_not_of('0');
    std::string digits = first == std::string_view::npos ? "0" : std::string(body.substr(first));
    return qo::Json::number(negative ? "-" + digits : digits);
  }
  // Other text that starts with a digit or dot and holds only digits, signs, dots and exponent
  // letters becomes the shortest number text, provided it parses as finite. So "1.50" gives 1.5,
  // while "1e400" stays a string.
  bool numeric_chars = !body.empty() && (is_digit(body.front()) || body.front() == '.');
  for (char c : body)
    numeric_chars = numeric_chars && (is_digit(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E');
  if (numeric_chars) {
    if (std::optional<double> x = qo::parse_decimal(t); x && std::isfinite(*x))
      return qo::Json::number(qo::float_repr(*x));
  }
  // Anything else is kept as a JSON string of the trimmed text.
  return qo::Json(std::string(t));
}

// The rows a request uses, each with its input text: name, text, unit part.
struct UsedRow {
  // These point into the form's rows and text, so a UsedRow is valid only while the form is
  // unchanged.
  const FormRow* row;
  std::string_view value;
  std::string_view unit;
};

// Skips the target row and any row whose value is blank after trimming. The unit is read only for
// rows that have a unit field.
std::vector<UsedRow> used_rows(const CapabilityForm& form) {
  std::vector<UsedRow> used;
  for (const FormRow& row : form.rows) {
    if (form.target && row.name == *form.target) continue;
    std::string_view value = trim(row.value);
    if (value.empty()) continue;
    used.push_back({&row, value, has_unit_field(row) ? trim(row.unit) : std::string_view()});
  }
  return used;
}

// Only hp::kModelId has a document here. Any other model gets null, and so its outputs get no
// labels.
const CapData* document_cap(std::string_view model_id, std::string_view key) {
  if (model_id != hp::kModelId) return nullptr;
  return model_document(0).cap(key);
}

// A form row's label wins over an output's meaning, and an unknown name gets an empty label.
std::string line_label(const CapabilityForm& form, const CapData* cap, std::string_view name) {
  for (const FormRow& row : form.rows)
    if (row.name == name) return row.label;
  if (cap != nullptr)
    for (const Output& output : cap->outputs)
      if (output.symbol == name) return output.meaning;
  return {};
}

// Text for display: null reads as none, and a value that value_text cannot show falls back to its
// JSON text.
std::string line_text(const qo::Json& value) {
  if (value.is_null()) return "none";
  if (value.is_bool()) return value.as_bool() ? "true" : "false";
  if (std::optional<std::string> text = qo::value_text(value)) return *text;
  return qo::to_json_text(value);
}

// Number text is taken exactly as the answer wrote it, without reformatting.
std::string line_exact(const qo::Json& value) {
  if (value.is_number()) return value.number_text();
  if (value.is_string()) return value.as_string();
  return qo::to_json_text(value);
}

struct RawLine {
  std::string name;
  qo::Json value;
  std::string unit;
};

// A non-empty values array gives one line per item. Otherwise there is a single line from value,
// named after the answer's target, then the form's target, then "value". A missing or null value
// gives no lines.
std::vector<RawLine> raw_lines(const qo::Json& doc, const CapabilityForm& form) {
  std::vector<RawLine> lines;
  const qo::Json* values = doc.get("values");
  if (values != nullptr && values->is_array() && !values->items().empty()) {
    for (const qo::Json& item : values->items()) {
      RawLine line;
      if (item.is_array()) {
        const qo::JsonArray& parts = item.items();
        if (!parts.empty() && parts[0].is_string()) line.name = parts[0].as_string();
        if (parts.size() >= 2) line.value = parts[1];
        if (parts.size() >= 3 && parts[2].is_string()) line.unit = parts[2].as_string();
      }
      lines.push_back(std::move(line));
    }
    return lines;
  }
  const qo::Json* value = doc.get("value");
  if (value == nullptr || value->is_null()) return lines;
  RawLine line;
  if (const qo::Json* target = doc.get("target"); target != nullptr && target->is_string())
    line.name = target->as_string();
  else if (form.target)
    line.name = *form.target;
  else
    line.name = "value";
  line.value = *value;
  line.unit = detail::text_or_empty(doc, "unit");
  lines.push_back(std::move(line));
  return lines;
}

// Only hp::kModelId has explanations. The context is {inputs, outputs: {name: {value, unit}}}. The
// standard template is tried before the short one, empty templates are skipped, and the first that
// renders wins.
std::optional<std::string> explanation(std::string_view model_id, std::string_view key, const qo::Json& typed_inputs,
                                       const std::vector<RawLine>& lines) {
  if (model_id != hp::kModelId) return std::nullopt;
  const Explain* entry = model_document(0).explanation(key);
  if (entry == nullptr) return std::nullopt;
  qo::Json outputs = qo::Json::object();
  for (const RawLine& line : lines) {
    qo::Json out = qo::Json::object();
    out.set("value", line.value);
    out.set("unit", qo::Json(line.unit));
    outputs.set(line.name, std::move(out));
  }
  qo::Json context = qo::Json::object();
  context.set("inputs", typed_inputs);
  context.set("outputs", std::move(outputs));
  for (const std::string* tmpl : {&entry->standard, &entry->short_}) {
    if (tmpl->empty()) continue;
    if (std::optional<std::string> text = qo::render_explanation(*tmpl, context)) return text;
  }
  return std::nullopt;
}

}  // namespace

// Returns a reference to this thread's slot, which the next compute on this thread changes.
const std::optional<LastSolve>& last_solve() { return tls_last_solve; }

std::string form_request_text(const CapabilityForm& form) {
  std::vector<RequestField> fields;
  for (const UsedRow& used : used_rows(form)) {
    std::string text(used.value);
    // The unit follows the value after one space, so 3 and m give "3 m".
    if (!used.unit.empty()) (text += ' ') += used.unit;
    fields.emplace_back(used.row->name, std::move(text));
  }
  return request_text(form.key, fields, form.target);
}

// Uses the same rows as the request, but with typed values for the explanation's context.
qo::Json form_typed_inputs(const CapabilityForm& form) {
  qo::Json inputs = qo::Json::object();
  for (const UsedRow& used : used_rows(form)) {
    qo::Json entry = qo::Json::object();
    entry.set("value", typed_value(*used.row, used.value));
    entry.set("unit", qo::Json(std::string(used.unit)));
    inputs.set(used.row->name, std::move(entry));
  }
  return inputs;
}

std::string compute_request_text(const qo::Pack& pack, std::string_view request) {
  auto read = read_request(request);
  // An unreadable request is answered with an error and never reaches the engine, which leaves the
  // last solve as it was.
  if (const auto* error = std::get_if<std::string>(&read)) return unreadable_request_answer(*error);
  const ComputeRequest& r = std::get<ComputeRequest>(read);
  // Steps are the rise in the work counter across this one compute.
  const std::uint64_t before = qo::work_limit_steps();
  qo::Answer answer = qo::compute_capability(pack, r.key, r.inputs, r.target);
  const std::uint64_t steps = qo::work_limit_steps() - before;
  std::string cache_key = qo::figure_cache_key(r.document);
  // Only a solved answer is kept, as a clone together with the figure cache key of the request
  // document.
  if (answer.outcome == qo::kSolved)
    tls_last_solve = LastSolve{qo::clone_answer(answer), std::move(cache_key), steps};
  else
    tls_last_solve.reset();
  return answer_text(answer);
}

AnswerView read_answer_view(std::string_view text, const CapabilityForm& form, std::string_view model_id,
                            const qo::Json& typed_inputs) {
  auto parsed = qo::parse_json(text);
  // Text that does not parse is read as null, so its outcome becomes an internal error.
  const qo::Json doc = std::holds_alternative<qo::Json>(parsed) ? std::get<qo::Json>(parsed) : qo::Json();
  AnswerView view;
  const qo::Json* outcome = doc.get("outcome");
  view.outcome = outcome != nullptr && outcome->is_string() ? outcome->as_string() : std::string(qo::kInternalError);
  view.message = detail::text_or_empty(doc, "message");
  view.solved = view.outcome == qo::kSolved;
  // An unsolved view carries only its outcome and message.
  if (!view.solved) return view;

  const CapData* cap = document_cap(model_id, form.key);
  std::vector<RawLine> lines = raw_lines(doc, form);
  for (const RawLine& line : lines) {
    ValueLine out;
    out.name = line.name;
    out.label = line_label(form, cap, line.name);
    out.text = line_text(line.value);
    out.exact = line_exact(line.value);
    // A unit of "1" is shown as no unit.
    out.unit = line.unit == "1" ? std::string() : line.unit;
    view.values.push_back(std::move(out));
  }
  const std::string name(detail::text_or_empty(doc, "name"));
  const std::string equation(detail::text_or_empty(doc, "equation"));
  // The heading is "name: equation", or just the name when the equation is empty or equal to it.
  view.heading = equation.empty() || equation == name ? name : name + ": " + equation;
  if (const qo::Json* assumptions = doc.get("assumptions"); assumptions != nullptr && assumptions->is_array())
    for (const qo::Json& item : assumptions->items())
      if (item.is_string()) view.assumptions.push_back(item.as_string());
  view.explanation = explanation(model_id, form.key, typed_inputs, lines);
  return view;
}

// Goes through the same request and answer texts as the bridge, so the window and the bridge read
// identical results. The request text is returned alongside the view.
std::pair<AnswerView, std::string> answer_request(const hp::ModelEntry& model, const CapabilityForm& form) {
  const qo::Pack& pack = model.get_pack();
  std::string request = form_request_text(form);
  const qo::Json typed_inputs = form_typed_inputs(form);
  const auto start = std::chrono::steady_clock::now();
  const std::string answer = compute_request_text(pack, request);
  // The time covers computing and writing the answer text, but not reading it back.
  const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
  AnswerView view = read_answer_view(answer, form, model.model_id, typed_inputs);
  // A time that is not positive is shown as 0.
  view.ms = elapsed.count() > 0 ? elapsed.count() : 0.0;
  return {std::move(view), std::move(request)};
}

}  // namespace desktop
