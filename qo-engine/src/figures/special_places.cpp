// The special figures' places in the sequence. None of this model's answers
// suits them yet: each place gives no figure.
#include "qo/figures/special.h"

namespace qo::figures {

std::optional<FigureBody> truth_table_place(Sampler&, const FigurePlan&) { return std::nullopt; }

std::vector<FigureBody> genotype_place(Sampler&, const FigurePlan&) { return {}; }

void prepared_charts_place(Sampler&, const FigurePlan&, const std::vector<Axis>&, std::string_view, std::string_view,
                           std::vector<FigureRecord>&) {}

std::optional<FigureBody> text_charts_place(Sampler&, const FigurePlan&) { return std::nullopt; }

}  // namespace qo::figures
