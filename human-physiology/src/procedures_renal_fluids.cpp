// Renal and body-fluid procedures: clearance, filtration, tubular handling, osmolality and fluid compartments.
#include "hp/procedures.h"

namespace hp {

// ---- Dispatch: one line per capability of this topic -------------------------------------

std::optional<Capability> find_renal_fluids(std::string_view id) {
  (void)id;
  return std::nullopt;
}

}  // namespace hp
