// The model document and the catalog index embedded in the program, their
// strict readers, and the input form of a capability prefilled with its
// worked example.
//
// Both documents are read once, on first use, and are immutable afterwards;
// every thread reads them without locks. A broken embedded document is a
// broken build: the accessors stop the program with the reader's error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "qo/engine/pack.h"
#include "qo/runtime/json.h"

namespace desktop {

// ---- Model document -----------------------------------------------------------

// One output of a capability as the document lists it.
struct Output {
  std::string symbol;
  std::string meaning;
  std::string unit;
};

// An explanation entry: templates filled with an answer's values.
struct Explain {
  std::string short_;  // the document's "short"
  std::string standard;
};

// One run of the plain-text equation: 0 on the base line, 1 raised, 2 lowered
// (any 0..255 is read).
struct EquationRun {
  std::string text;
  std::uint8_t flag = 0;
};

// One input of the worked example: the value text and the unit text.
struct ExampleValue {
  std::string value;
  std::string unit;
};

// One capability of the model document.
struct CapData {
  std::string name;
  std::string kind;
  std::string purpose;
  std::vector<EquationRun> eq;
  std::vector<qo::Json> conditions;  // texts in the embedded document
  std::vector<Output> outputs;
  std::string question;
  std::optional<qo::Json> math;                 // the equation's math tree
  std::vector<std::optional<qo::Json>> cond_math;  // per condition, none where not typeset
  std::unordered_map<std::string, ExampleValue> example;  // by input symbol
  std::optional<std::string> target;
};

struct ModelDocument {
  std::string id;
  std::string dist;
  std::string display;
  std::string version;
  std::unordered_map<std::string, CapData> caps;    // by capability key
  std::unordered_map<std::string, Explain> explain;  // by capability key

  // The capability with this key, or nullptr.
  const CapData* cap(std::string_view key) const;
  // The explanation entry of this capability, or nullptr.
  const Explain* explanation(std::string_view key) const;
};

// Reads a model document text. Failure: the reader's error text with its line
// and column ("missing field `name` at line 1 column 40").
std::variant<ModelDocument, std::string> read_model_document(std::string_view text);

// The document of the registered model at this position of hp::MODELS, read
// on first use (concurrent first callers wait). A document that does not read
// stops the program with model_document_failure_message.
const ModelDocument& model_document(std::size_t model_index);

// "the bundled model document is valid: " and the reader's error text.
std::string model_document_failure_message(std::string_view error);

// ---- Catalog index ----------------------------------------------------------------

// One capability of a topic: key, title and kind ("procedure" or "formula").
struct IndexCapability {
  std::string key;
  std::string title;
  std::string kind;
};

struct IndexTopic {
  std::string name;
  std::vector<IndexCapability> caps;  // display order
};

struct IndexModel {
  std::string id;
  std::string display;
  std::string field;
  std::string summary;
  std::string version;
  std::vector<IndexTopic> topics;  // display order
};

// The entries of the registered models, in the order of the index text.
using CatalogIndex = std::vector<IndexModel>;

// Reads an index text and keeps the entries whose id is one of `model_ids`.
// Every entry is read strictly, kept or not. Failure: the reader's error text
// with its line and column.
std::variant<CatalogIndex, std::string> read_catalog_index(std::string_view text,
                                                           const std::vector<std::string_view>& model_ids);

// The embedded index, read on first use and kept for the registered models.
// An index that does not read stops the program with
// catalog_failure_message.
const CatalogIndex& load_catalog_index();

// "the bundled index is valid: " and the reader's error text.
std::string catalog_failure_message(std::string_view error);

// The first entry of the index with this model id, or nullptr.
const IndexModel* find_index_model(const CatalogIndex& index, std::string_view model_id);

// Where a model's entry lists a capability: the first topic listing the key
// and that listing.
struct IndexListing {
  const IndexTopic* topic = nullptr;
  const IndexCapability* cap = nullptr;
};
std::optional<IndexListing> find_index_listing(const IndexModel& model, std::string_view key);

// The window title: "Morvane " followed by the display name of the model's
// entry, or "Morvane" alone when the index has no entry for it.
std::string window_title(const CatalogIndex& index, std::string_view model_id);

// ---- Worked-example form ----------------------------------------------------------

// One input row of a capability form.
struct FormRow {
  std::string name;
  std::string label;
  std::string kind_unit;  // SI unit of the input's kind; empty for pure numbers
  std::string type;       // "number", "integer", "choice", "vector"
  std::vector<std::string> choices;
  std::string value;  // shown and edited
  std::string unit;   // shown and edited
  std::string example_value;
  std::string example_unit;
  bool required = true;
};

// A row has a unit field unless its kind is a pure number (unit "" or "1");
// a pure number's unit text is neither shown nor sent.
bool has_unit_field(const FormRow& row);

struct CapabilityForm {
  std::string key;
  std::vector<FormRow> rows;  // declared order
  std::optional<std::string> target;  // relations only
  std::optional<std::string> example_target;
  std::string model;
  bool is_formula = false;
};

// The kind's unit text, or an empty text when the table has no such kind.
std::string unit_of_kind(const std::unordered_map<std::string, qo::PackKind>& kinds, std::string_view kind);

// The form of a capability of the given pack, prefilled from the document's
// worked example; none when the pack has no relation or procedure with this
// key. A key that the document lacks still gets its rows, with empty values.
std::optional<CapabilityForm> example_form_rows(const qo::Pack& pack, const ModelDocument& document,
                                                std::string_view model_id, std::string_view key);

// The same for the registered model (its pack and document, loaded on first
// use).
std::optional<CapabilityForm> example_form_rows(std::string_view key);

}  // namespace desktop
