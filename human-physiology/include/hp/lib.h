// The human_physiology subject model: its registration record and the lazily
// loaded knowledge pack.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "qo/engine/pack.h"

namespace hp {

inline constexpr std::string_view kModelId = "human_physiology";

// The static registration record of a built-in model.
struct ModelEntry {
  std::string_view model_id;
  // The model's parsed pack, built on first use; the reference stays valid
  // for the rest of the process.
  const qo::Pack& (*get_pack)();
  // The embedded model document (JSON).
  std::string_view document;
};

// The built-in models; a model's position is its model index.
extern const std::array<ModelEntry, 1> MODELS;

// The pack of this model: parsed once per process (other first callers wait),
// with the model's dispatcher installed as its native-procedure entry. An
// embedded pack that does not parse stops the program.
const qo::Pack& model_pack();

// The pack read from a pack text, with the model's dispatcher installed; a
// text that does not load stops the program with pack_failure_message. The
// pack is never freed. model_pack builds it once from the embedded text.
const qo::Pack& build_pack(std::string_view pack_text);

// The fatal message for a pack that does not load: "the bundled model data is
// valid: " and the error text in quotes with escapes.
std::string pack_failure_message(std::string_view error);

}  // namespace hp
