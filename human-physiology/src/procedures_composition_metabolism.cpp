// Body-composition and metabolic procedures: body size and fat, energy expenditure and metabolic rate.
#include "hp/procedures.h"

namespace hp {

// ---- Dispatch: one line per capability of this topic -------------------------------------

std::optional<Capability> find_composition_metabolism(std::string_view id) {
  (void)id;
  return std::nullopt;
}

}  // namespace hp
