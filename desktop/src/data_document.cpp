// The model document: its strict reader and the once-read table of documents
// of the registered models.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "data_json.h"
#include "desktop/data.h"
#include "hp/lib.h"

namespace desktop {
namespace {

using detail::FieldSet;
using detail::JsonCursor;

// Has no required fields, so an empty object leaves out unchanged; unknown keys are read past.
bool read_output(JsonCursor& c, Output& out) {
  enum { kSymbol, kMeaning, kUnit };
  FieldSet fields{"symbol", "meaning", "unit"};
  return detail::read_struct(c, "struct Output", fields, {}, [&](int field) {
    // Any index other than symbol or meaning goes to unit; FieldSet only returns 0 to 2 here.
    return c.read_string(field == kSymbol ? out.symbol : field == kMeaning ? out.meaning : out.unit);
  });
}

bool read_explain(JsonCursor& c, Explain& out) {
  enum { kShort, kStandard };
  FieldSet fields{"short", "standard"};
  return detail::read_struct(c, "struct Explain", fields, {}, [&](int field) {
    return c.read_string(field == kShort ? out.short_ : out.standard);
  });
}

// Null clears out; any other value, of any shape, is kept whole as a JSON tree.
bool read_optional_tree(JsonCursor& c, std::optional<qo::Json>& out) {
  if (c.take_null()) {
    out.reset();
    return true;
  }
  qo::Json tree;
  if (!c.read_value(tree)) return false;
  out = std::move(tree);
  return true;
}

bool read_cap(JsonCursor& c, CapData& cap) {
  enum { kName, kKind, kPurpose, kEq, kConditions, kOutputs, kQuestion, kMath, kCondMath, kExample, kTarget };
  FieldSet fields{"name", "kind", "purpose", "eq", "conditions", "outputs",
                  "question", "math", "cond_math", "example", "target"};
  // Only name is required; every other field keeps its default when absent.
  return detail::read_struct(c, "struct CapData", fields, {kName}, [&](int field) {
    switch (field) {
      case kName: return c.read_string(cap.name);
      case kKind: return c.read_string(cap.kind);
      case kPurpose: return c.read_string(cap.purpose);
      case kEq:
        // Each element must be a two-element array of a string and an integer from 0 to 255, such
        // as ["x = y", 3]; a different length fails.
        return detail::read_list(c, cap.eq, [&](EquationRun& run) {
          return detail::read_tuple(c, 2, [&](std::size_t i) {
            return i == 0 ? c.read_string(run.text) : c.read_u8(run.flag);
          });
        });
      case kConditions:
        return detail::read_list(c, cap.conditions, [&](qo::Json& condition) { return c.read_value(condition); });
      case kOutputs: return detail::read_list(c, cap.outputs, [&](Output& output) { return read_output(c, output); });
      case kQuestion: return c.read_string(cap.question);
      case kMath: return read_optional_tree(c, cap.math);
      case kCondMath:
        return detail::read_list(c, cap.cond_math,
                                 [&](std::optional<qo::Json>& tree) { return read_optional_tree(c, tree); });
      case kExample:
        // Cleared first so the map holds only the members of this object.
        cap.example.clear();
        return detail::read_map(c, [&](const std::string& symbol) {
          ExampleValue pair;
          if (!detail::read_tuple(c, 2, [&](std::size_t i) {
                return c.read_string(i == 0 ? pair.value : pair.unit);
              })) {
            return false;
          }
          cap.example[symbol] = std::move(pair);  // a repeated symbol keeps the later pair
          return true;
        });
      // Accepts a string or null; null leaves no target.
      case kTarget: return c.read_optional_string(cap.target);
    }
    // Reached only for an index outside the enum, which take does not return for this field list.
    return false;
  });
}

bool read_document(JsonCursor& c, ModelDocument& doc) {
  enum { kId, kDist, kDisplay, kVersion, kCaps, kExplain };
  FieldSet fields{"id", "dist", "display", "version", "caps", "explain"};
  // id, display and caps must all be present; dist, version and explain may be left out.
  return detail::read_struct(c, "struct ModelDocument", fields, {kId, kDisplay, kCaps}, [&](int field) {
    switch (field) {
      case kId: return c.read_string(doc.id);
      case kDist: return c.read_string(doc.dist);
      case kDisplay: return c.read_string(doc.display);
      case kVersion: return c.read_string(doc.version);
      case kCaps:
        doc.caps.clear();
        return detail::read_map(c, [&](const std::string& cap_key) {
          CapData cap;
          if (!read_cap(c, cap)) return false;
          // The object's key, not the name inside the capability, is what lookups through cap()
          // use.
          doc.caps[cap_key] = std::move(cap);
          return true;
        });
      case kExplain:
        doc.explain.clear();
        return detail::read_map(c, [&](const std::string& cap_key) {
          Explain entry;
          if (!read_explain(c, entry)) return false;
          doc.explain[cap_key] = std::move(entry);
          return true;
        });
    }
    return false;
  });
}

// The document of one model, read on first use and never freed.
const ModelDocument& load_model_document(std::size_t model_index) {
  // The text comes from the registered model's entry; a document that does not read ends the
  // process after printing the message.
  auto read = read_model_document(hp::MODELS[model_index].document);
  if (const std::string* error = std::get_if<std::string>(&read)) {
    const std::string message = model_document_failure_message(*error) + "\n";
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::abort();
  }
  // Moved to the heap so the returned reference stays valid for every later caller.
  return *new ModelDocument(std::move(std::get<ModelDocument>(read)));
}

}  // namespace

const CapData* ModelDocument::cap(std::string_view key) const {
  auto it = caps.find(std::string(key));
  return it == caps.end() ? nullptr : &it->second;
}

const Explain* ModelDocument::explanation(std::string_view key) const {
  auto it = explain.find(std::string(key));
  return it == explain.end() ? nullptr : &it->second;
}

std::variant<ModelDocument, std::string> read_model_document(std::string_view text) {
  JsonCursor cursor(text);
  ModelDocument doc;
  // Fails on an error inside the document or on anything but blanks after it; either way the text
  // carries line and column.
  if (!read_document(cursor, doc) || !cursor.finish()) return cursor.error_text();
  return doc;
}

std::string model_document_failure_message(std::string_view error) {
  return "the bundled model document is valid: " + std::string(error);
}

const ModelDocument& model_document(std::size_t model_index) {
  // One slot per registered model, each filled once under its own guard.
  struct Slot {
    std::once_flag once;
    const ModelDocument* doc = nullptr;
  };
  // One slot for each entry of hp::MODELS, sized at compile time.
  static std::array<Slot, std::tuple_size_v<decltype(hp::MODELS)>> slots;
  // Checked before indexing, since an out-of-range index would reach past the array.
  if (model_index >= slots.size()) {
    std::fputs("model index out of range\n", stderr);
    std::abort();
  }
  Slot& slot = slots[model_index];
  // Concurrent first calls for one index wait for a single load; different indices load
  // independently.
  std::call_once(slot.once, [&] { slot.doc = &load_model_document(model_index); });
  return *slot.doc;
}

}  // namespace desktop
