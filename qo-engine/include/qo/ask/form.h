// Reading one capability's form out of a question: stated values placed into
// inputs, the asked output, and the doubts about the reading.
#pragma once

#include <optional>

#include "qo/ask/index.h"
#include "qo/ask/reply.h"
#include "qo/ask/tokens.h"

namespace qo::ask {

// The reading of one procedure from all the question's tokens.
std::optional<Candidate> read_form(const QuestionIndex& index, const Pack& pack, const PackProcedure& procedure,
                                   const Tokens& tokens);

}  // namespace qo::ask
