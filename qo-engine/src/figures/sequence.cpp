// The figure sequence: which figures an answer gets, in a fixed order.
#include "qo/figures/axes.h"

namespace qo::figures {

void run_figures(Sampler&, const FigurePlan&, std::vector<Axis>, std::string_view, std::string_view,
                 std::vector<FigureRecord>&) {}

}  // namespace qo::figures
