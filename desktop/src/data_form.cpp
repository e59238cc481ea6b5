// The input form of a capability, prefilled with its worked example.
#include "desktop/data.h"
#include "hp/lib.h"

namespace desktop {
namespace {

// Fills value, unit and their example copies of a row from the worked
// example: the example's unit when it gives one, else the kind's unit.
void prefill(FormRow& row, const CapData* cap) {
  // Looks up the example by the row's symbol name; a missing capability or symbol leaves the value
  // empty.
  const ExampleValue* entry = nullptr;
  if (cap) {
    auto it = cap->example.find(row.name);
    if (it != cap->example.end()) entry = &it->second;
  }
  row.value = entry ? entry->value : std::string();
  // Example {"2", ""} gives value "2" with the kind's unit; {"2", "mm"} gives "mm".
  row.unit = entry && !entry->unit.empty() ? entry->unit : row.kind_unit;
  // The example copies keep the prefilled values alongside the editable ones.
  row.example_value = row.value;
  row.example_unit = row.unit;
}

std::string blank_underscores(std::string text) {
  for (char& c : text) {
    if (c == '_') c = ' ';
  }
  return text;
}

}  // namespace

// A kind with no unit, or with unit "1", gets no unit field.
bool has_unit_field(const FormRow& row) { return !row.kind_unit.empty() && row.kind_unit != "1"; }

// Unknown kinds give an empty unit, which has_unit_field treats as no unit field.
std::string unit_of_kind(const std::unordered_map<std::string, qo::PackKind>& kinds, std::string_view kind) {
  auto it = kinds.find(std::string(kind));
  return it == kinds.end() ? std::string() : it->second.unit;
}

// Tries the pack's relations first, then its procedures; a key found in neither gives no form.
std::optional<CapabilityForm> example_form_rows(const qo::Pack& pack, const ModelDocument& document,
                                                std::string_view model_id, std::string_view key) {
  // May be null when the document has no entry for the key; prefill then leaves every row without
  // an example.
  const CapData* cap = document.cap(key);
  CapabilityForm form;
  form.key = std::string(key);
  form.model = std::string(model_id);

  const qo::PackRelation* relation = nullptr;
  // The first relation with a matching key wins.
  for (const qo::PackRelation& r : pack.relations) {
    if (r.key == key) {
      relation = &r;
      break;
    }
  }
  if (relation) {
    for (const qo::RelationSymbol& symbol : relation->symbols) {
      FormRow row;
      row.name = symbol.name;
      // Without a description the kind is shown with underscores as spaces, so "heat_flux" reads
      // "heat flux".
      row.label = symbol.desc.empty() ? blank_underscores(symbol.kind) : symbol.desc;
      row.kind_unit = unit_of_kind(pack.kinds, symbol.kind);
      row.type = "number";
      prefill(row, cap);
      // A symbol with a default value may be left blank.
      row.required = !symbol.default_.has_value();
      form.rows.push_back(std::move(row));
    }
    // The document's target counts only when it names one of the symbols.
    std::string target = relation->lhs;
    if (cap && cap->target) {
      for (const qo::RelationSymbol& symbol : relation->symbols) {
        if (symbol.name == *cap->target) target = *cap->target;
      }
    }
    form.target = target;
    // Solving starts from the relation's left-hand side unless the document names another of its
    // symbols.
    form.example_target = target;
    form.is_formula = true;
    return form;
  }

  const qo::PackProcedure* procedure = qo::find_procedure(pack.procedures, key);
  if (!procedure) return std::nullopt;
  for (const qo::PackInput& input : procedure->inputs) {
    FormRow row;
    row.name = input.symbol;
    row.label = input.meaning;
    row.kind_unit = unit_of_kind(pack.kinds, input.kind);
    // Inputs without a type are numbers; choices are copied for the other types.
    row.type = input.type.empty() ? "number" : input.type;
    row.choices = input.choices;
    prefill(row, cap);
    row.required = input.required;
    form.rows.push_back(std::move(row));
  }
  return form;  // a procedure solves for no target
}

std::optional<CapabilityForm> example_form_rows(std::string_view key) {
  // Always uses the first registered model and its document.
  const hp::ModelEntry& entry = hp::MODELS[0];
  const qo::Pack& pack = entry.get_pack();
  return example_form_rows(pack, model_document(0), entry.model_id, key);
}

}  // namespace desktop
