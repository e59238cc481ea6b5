// Cardiovascular procedures: flow, pressure and resistance, cardiac output and work, vessels, ECG measures.
#include "hp/procedures.h"

namespace hp {

// ---- Dispatch: one line per capability of this topic -------------------------------------

std::optional<Capability> find_cardiovascular(std::string_view id) {
  (void)id;
  return std::nullopt;
}

}  // namespace hp
