// Registration of the human_physiology model and the once-built pack.
#include "hp/lib.h"

#include <cstdio>
#include <cstdlib>

#include "hp/data.h"
#include "hp/procedures.h"

namespace hp {

std::string pack_failure_message(std::string_view error) {
  return "the bundled model data is valid: " + qo::debug_literal(error);
}

const qo::Pack& build_pack(std::string_view text) {
  qo::TextResult<qo::Pack> loaded = qo::load_pack(text);
  if (!loaded.ok()) {
    const std::string message = pack_failure_message(loaded.error()) + "\n";
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::abort();
  }
  // Never freed: every thread may hold the reference until the process ends.
  auto* pack = new qo::Pack(std::move(loaded.value()));
  pack->native_procedure = &run_procedure;
  return *pack;
}

const qo::Pack& model_pack() {
  // A function-local static is the process-wide once-guard: one thread runs
  // build_pack, the others wait; afterwards it is one acquire load.
  static const qo::Pack& pack = build_pack(pack_text());
  return pack;
}

const std::array<ModelEntry, 1> MODELS = {ModelEntry{kModelId, &model_pack, model_document_text()}};

}  // namespace hp
