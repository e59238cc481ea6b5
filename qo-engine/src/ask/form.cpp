// Form reading of one procedure.
#include "qo/ask/form.h"

namespace qo::ask {

std::optional<Candidate> read_form(const QuestionIndex&, const Pack&, const PackProcedure&, const Tokens&) {
  return std::nullopt;
}

}  // namespace qo::ask
