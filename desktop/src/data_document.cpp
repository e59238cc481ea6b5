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

bool read_output(JsonCursor& c, Output& out) {
  enum { kSymbol, kMeaning, kUnit };
  FieldSet fields{"symbol", "meaning", "unit"};
  if (!c.begin_object("struct Output")) return false;
  std::string key;
  while (c.next_key(key)) {
    bool ok = true;
    switch (fields.take(c, key)) {
      case kSymbol: ok = c.read_string(out.symbol); break;
      case kMeaning: ok = c.read_string(out.meaning); break;
      case kUnit: ok = c.read_string(out.unit); break;
      case -1: ok = detail::skip_value(c); break;
      default: return false;
    }
    if (!ok) return false;
  }
  return !c.failed();
}

bool read_explain(JsonCursor& c, Explain& out) {
  enum { kShort, kStandard };
  FieldSet fields{"short", "standard"};
  if (!c.begin_object("struct Explain")) return false;
  std::string key;
  while (c.next_key(key)) {
    bool ok = true;
    switch (fields.take(c, key)) {
      case kShort: ok = c.read_string(out.short_); break;
      case kStandard: ok = c.read_string(out.standard); break;
      case -1: ok = detail::skip_value(c); break;
      default: return false;
    }
    if (!ok) return false;
  }
  return !c.failed();
}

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
  if (!c.begin_object("struct CapData")) return false;
  std::string key;
  while (c.next_key(key)) {
    bool ok = true;
    switch (fields.take(c, key)) {
      case kName: ok = c.read_string(cap.name); break;
      case kKind: ok = c.read_string(cap.kind); break;
      case kPurpose: ok = c.read_string(cap.purpose); break;
      case kEq:
        cap.eq.clear();
        ok = detail::read_sequence(c, [&] {
          EquationRun run;
          return detail::read_tuple(c, 2, [&](std::size_t i) {
                   return i == 0 ? c.read_string(run.text) : c.read_u8(run.flag);
                 }) &&
                 (cap.eq.push_back(std::move(run)), true);
        });
        break;
      case kConditions:
        cap.conditions.clear();
        ok = detail::read_sequence(c, [&] {
          qo::Json condition;
          if (!c.read_value(condition)) return false;
          cap.conditions.push_back(std::move(condition));
          return true;
        });
        break;
      case kOutputs:
        cap.outputs.clear();
        ok = detail::read_sequence(c, [&] {
          Output output;
          if (!read_output(c, output)) return false;
          cap.outputs.push_back(std::move(output));
          return true;
        });
        break;
      case kQuestion: ok = c.read_string(cap.question); break;
      case kMath: ok = read_optional_tree(c, cap.math); break;
      case kCondMath:
        cap.cond_math.clear();
        ok = detail::read_sequence(c, [&] {
          std::optional<qo::Json> tree;
          if (!read_optional_tree(c, tree)) return false;
          cap.cond_math.push_back(std::move(tree));
          return true;
        });
        break;
      case kExample:
        cap.example.clear();
        ok = detail::read_map(c, [&](const std::string& symbol) {
          ExampleValue pair;
          if (!detail::read_tuple(c, 2, [&](std::size_t i) {
                return c.read_string(i == 0 ? pair.value : pair.unit);
              })) {
            return false;
          }
          cap.example[symbol] = std::move(pair);  // a repeated symbol keeps the later pair
          return true;
        });
        break;
      case kTarget: ok = c.read_optional_string(cap.target); break;
      case -1: ok = detail::skip_value(c); break;
      default: return false;
    }
    if (!ok) return false;
  }
  if (c.failed()) return false;
  return fields.require(c, {kName});
}

bool read_document(JsonCursor& c, ModelDocument& doc) {
  enum { kId, kDist, kDisplay, kVersion, kCaps, kExplain };
  FieldSet fields{"id", "dist", "display", "version", "caps", "explain"};
  if (!c.begin_object("struct ModelDocument")) return false;
  std::string key;
  while (c.next_key(key)) {
    bool ok = true;
    switch (fields.take(c, key)) {
      case kId: ok = c.read_string(doc.id); break;
      case kDist: ok = c.read_string(doc.dist); break;
      case kDisplay: ok = c.read_string(doc.display); break;
      case kVersion: ok = c.read_string(doc.version); break;
      case kCaps:
        doc.caps.clear();
        ok = detail::read_map(c, [&](const std::string& cap_key) {
          CapData cap;
          if (!read_cap(c, cap)) return false;
          doc.caps[cap_key] = std::move(cap);
          return true;
        });
        break;
      case kExplain:
        doc.explain.clear();
        ok = detail::read_map(c, [&](const std::string& cap_key) {
          Explain entry;
          if (!read_explain(c, entry)) return false;
          doc.explain[cap_key] = std::move(entry);
          return true;
        });
        break;
      case -1: ok = detail::skip_value(c); break;
      default: return false;
    }
    if (!ok) return false;
  }
  if (c.failed()) return false;
  return fields.require(c, {kId, kDisplay, kCaps});
}

// The document of one model, read on first use and never freed.
const ModelDocument& load_model_document(std::size_t model_index) {
  auto read = read_model_document(hp::MODELS[model_index].document);
  if (const std::string* error = std::get_if<std::string>(&read)) {
    const std::string message = model_document_failure_message(*error) + "\n";
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::abort();
  }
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
  static std::array<Slot, std::tuple_size_v<decltype(hp::MODELS)>> slots;
  if (model_index >= slots.size()) {
    std::fputs("model index out of range\n", stderr);
    std::abort();
  }
  Slot& slot = slots[model_index];
  std::call_once(slot.once, [&] { slot.doc = &load_model_document(model_index); });
  return *slot.doc;
}

}  // namespace desktop
