// Asking from the window: reading a question and applying its reading to a
// capability's form.
#include "desktop/asking.h"

#include <algorithm>
#include <variant>

#include "hp/lib.h"
#include "qo/runtime/typed_input.h"

namespace desktop {

namespace {

const ReadInput* input_named(const AskReading& reading, std::string_view name) {
  for (const ReadInput& input : reading.inputs)
    if (input.name == name) return &input;
  return nullptr;
}

// A form row counts as blank when its value is only white space.
bool row_is_blank(const FormRow& row) { return qo::trim_unicode_white_space(row.value).empty(); }

}  // namespace

void ask_question(DesktopApp& app) {
  const std::string_view question = qo::trim_unicode_white_space(app.question);
  // A blank question leaves the previous results and reading untouched.
  if (question.empty()) return;
  // An injected ask service, when set, is used in place of the bridge.
  AskOutcome outcome = app.services.ask ? app.services.ask(question) : ask_bridge(question);
  // A list of results and a reading exclude each other: whichever arrives clears the other.
  if (auto* results = std::get_if<AskResults>(&outcome)) {
    app.reading.reset();
    app.ask_results = std::move(*results);
    return;
  }
  app.ask_results.reset();
  app.reading = std::move(std::get<AskReading>(outcome));
  // A fresh reading is applied to its own best hit, so own is true in apply_ask_reply.
  apply_ask_reply(app, app.reading->hit.model_id, app.reading->hit.key);
}

void apply_ask_reply(DesktopApp& app, std::string_view model_id, std::string_view key_view) {
  if (!app.reading) {
    open_capability(app, model_id, key_view, true);
    return;
  }
  const std::string key(key_view);  // the caller's text may live in the page replaced below
  const AskReading& reading = *app.reading;
  // own is true when the capability being opened is the reading's own hit, and false for an
  // alternative the user picked instead.
  const bool own = reading.hit.model_id == model_id && reading.hit.key == key;

  open_capability(app, model_id, key, false);
  const hp::ModelEntry* model = registered_model(model_id);
  // Records what was asked under the registered model's id, or under an empty id when model_id is
  // not registered.
  app.asked.emplace(model != nullptr ? model->model_id : std::string_view(), key);

  // Only the capability asked for may take the values: when nothing was
  // opened, the page still shows another capability's form.
  CapabilityPage* page = app.capability();
  if (page == nullptr || page->key != key || page->model == nullptr || page->model->model_id != model_id) return;
  CapabilityForm& form = page->form;

  // A formula's target follows the reading only when the form has a row of that name.
  if (form.is_formula && reading.target &&
      std::any_of(form.rows.begin(), form.rows.end(), [&](const FormRow& r) { return r.name == *reading.target; }))
    form.target = *reading.target;
  const std::optional<std::string> target = form.target;
  const auto is_target = [&](const FormRow& row) { return target && row.name == *target; };

  const auto shared = std::count_if(form.rows.begin(), form.rows.end(), [&](const FormRow& row) {
    return !is_target(row) && input_named(reading, row.name) != nullptr;
  });
  // An alternative that shares no inputs with the reading keeps its example values and is computed
  // as shown.
  if (shared == 0 && !own) {
    start_compute(app);  // the worked example stays
    return;
  }
  // Otherwise every non-target row is rewritten, taking the reading's value where it has one and
  // left blank elsewhere, so example values never mix with asked ones.
  for (FormRow& row : form.rows) {
    if (is_target(row)) continue;
    if (const ReadInput* input = input_named(reading, row.name)) {
      row.value = input->value;
      if (has_unit_field(row)) row.unit = input->unit;
    } else {
      row.value.clear();
    }
  }
  std::optional<std::string> blank;
  for (const FormRow& row : form.rows) {
    if (!is_target(row) && row.required && row_is_blank(row)) {
      blank = row.name;
      break;
    }
  }

  // For the reading's own hit, an unanswered reading puts focus on its first needed input, or else
  // on the first blank required row. An alternative is computed only when no required row is
  // blank.
  if (own) {
    if (reading.answered) {
      start_compute(app);
    } else {
      app.focus_input = !reading.needs.empty() ? std::optional<std::string>(reading.needs.front()) : blank;
    }
  } else if (!blank) {
    start_compute(app);
  } else {
    app.focus_input = blank;
  }
}

// Lists the reading's hit and alternatives, leaving out the capability now shown. The pointers
// stay valid only as long as the reading does.
std::vector<const SearchHit*> reading_candidates(const AskReading& reading, std::string_view model_id,
                                                 std::string_view key) {
  std::vector<const SearchHit*> out;
  const auto offer = [&](const SearchHit& hit) {
    if (!(hit.model_id == model_id && hit.key == key)) out.push_back(&hit);
  };
  offer(reading.hit);
  for (const SearchHit& hit : reading.alternatives) offer(hit);
  return out;
}

}  // namespace desktop
