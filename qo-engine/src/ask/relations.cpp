// Relation placement.
#include "qo/ask/relations.h"

namespace qo::ask {

Placement place_values(const QuestionIndex&, const Pack&, const Tokens&, const Ranking&) { return {}; }

}  // namespace qo::ask
