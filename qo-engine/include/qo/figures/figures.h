// The figures of a solved answer: up to four explanatory charts, each a
// self-contained SVG document, sampled by re-running the capability within a
// time and step budget. Nothing here fails: a chart that cannot be drawn is
// left out, and the result is a list, possibly empty.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qo/engine/engine.h"
#include "qo/engine/pack.h"
#include "qo/runtime/json.h"

namespace qo {

// One figure: its identifier, title, complete SVG document and caption.
struct FigureRecord {
  std::string slug;
  std::string title;
  std::string svg;
  std::string caption;
};

// An answer the caller already computed for the same request, with the
// work-limit steps its computation took.
struct CachedAnswer {
  Answer answer;
  std::uint64_t steps = 0;
};

// The figures of the request (`key`, the entered inputs, the asked output).
// `budget` limits the number of samples (clamped to 1..400; 400 when absent);
// `solve_ms`, the duration of the first solve, selects the time-based step
// budget; `cached` is used as the base answer when it is SOLVED.
std::vector<FigureRecord> build_figures(const Pack& pack, std::string_view key, const RequestInputs& entered,
                                        const std::optional<std::string>& target,
                                        std::optional<std::uint64_t> budget, std::optional<double> solve_ms,
                                        std::optional<CachedAnswer> cached);

// The compact JSON text of [request.key, request.inputs, request.target]
// (a missing member is null), under which a caller remembers an answer.
std::string figure_cache_key(const Json& request);

// Releases a list of figures.
void drop_figures(std::vector<FigureRecord>& figures);

}  // namespace qo
