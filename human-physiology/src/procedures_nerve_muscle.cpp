// Nerve and muscle procedures: membrane potentials, passive membrane properties, conduction, excitability, muscle mechanics.
#include "hp/procedures.h"

namespace hp {

// ---- Dispatch: one line per capability of this topic -------------------------------------

std::optional<Capability> find_nerve_muscle(std::string_view id) {
  (void)id;
  return std::nullopt;
}

}  // namespace hp
