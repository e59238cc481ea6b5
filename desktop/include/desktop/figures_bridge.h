// The figures of a solved request: planned by the figure planner, passed
// through a JSON text and rendered to images.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/app_state.h"
#include "desktop/figure_view.h"
#include "desktop/render.h"
#include "qo/figures/figures.h"
#include "qo/engine/pack.h"

namespace desktop {

// The figures of a figures request text (key, inputs, target, optional
// budget and ms). Reuses this thread's last solve when it answered the same
// request. Never fails: an empty list when nothing is to be drawn.
std::vector<FigureView> figures_request(const qo::Pack& (*pack)(), std::string_view request_text, bool dark,
                                        float scale);

// A figures request read: at most 64 inputs; "budget" only when its number
// text is an unsigned 64-bit integer, "ms" only when positive and finite.
struct FiguresRequest {
  ComputeRequest request;
  std::optional<std::uint64_t> budget;
  std::optional<double> ms;
};
std::optional<FiguresRequest> read_figures_request(std::string_view text);

// This thread's last solve when it answered exactly this request.
std::optional<qo::CachedAnswer> cached_solve_for(const qo::Json& request);

// The figure list text: a JSON array of {"slug","title","svg","caption"}.
std::string figure_list_text(const std::vector<qo::FigureRecord>& figures);

// The body of a computation: the compute bridge, then for a solved answer
// the figures bridge at scale 2.0 for the theme given.
Computed compute_and_draw(const hp::ModelEntry& model, const CapabilityForm& form, bool dark);

// Services that run real threads, the compute and figures bridges and the
// figure renderer; `upload` and `repaint` come from the window.
Services default_services(std::shared_ptr<Repaint> repaint,
                          std::function<std::shared_ptr<void>(const FigureView&)> upload);

}  // namespace desktop
