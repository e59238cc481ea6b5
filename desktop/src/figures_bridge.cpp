// The figures bridge.
#include "desktop/figures_bridge.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "desktop/compute.h"
#include "json_members.h"
#include "qo/runtime/floattext.h"

namespace desktop {

namespace {

// Inputs beyond this count are dropped before figures are built.
constexpr std::size_t kMaxFigureInputs = 64;

// A single view carrying only kFailedFiguresSlug marks a failed request, unlike an empty list,
// which means no figures.
std::vector<FigureView> failed_figures() {
  FigureView failed;
  failed.slug = std::string(kFailedFiguresSlug);
  return {std::move(failed)};
}

// Accepts only a number whose whole text is a non-negative integer that fits 64 bits; "1.5", "-3"
// and "1e3" give no budget.
std::optional<std::uint64_t> read_budget(const qo::Json* v) {
  if (v == nullptr || !v->is_number()) return std::nullopt;
  const std::string& text = v->number_text();
  std::uint64_t n = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

std::optional<double> read_ms(const qo::Json* v) {
  if (v == nullptr || !v->is_number()) return std::nullopt;
  std::optional<double> x = qo::parse_decimal(v->number_text());
  // Zero, negative and infinite values give no limit.
  if (!x || !std::isfinite(*x) || *x <= 0) return std::nullopt;
  return x;
}

}  // namespace

std::optional<FiguresRequest> read_figures_request(std::string_view text) {
  auto read = read_request(text);
  // An unreadable request gives no FiguresRequest, which figures_request turns into the failure
  // marker.
  if (std::holds_alternative<std::string>(read)) return std::nullopt;
  FiguresRequest out;
  out.request = std::move(std::get<ComputeRequest>(read));
  qo::RequestInputs& inputs = out.request.inputs;
  // Keeps the first kMaxFigureInputs inputs in order; with 70 given, the last 6 are erased.
  if (inputs.size() > kMaxFigureInputs) inputs.erase(inputs.begin() + kMaxFigureInputs, inputs.end());
  out.budget = read_budget(out.request.document.get("budget"));
  out.ms = read_ms(out.request.document.get("ms"));
  return out;
}

std::optional<qo::CachedAnswer> cached_solve_for(const qo::Json& request) {
  const std::optional<LastSolve>& last = last_solve();
  // Reuses the last solve only when its cache key equals the one computed from this request;
  // otherwise the figures are built without it.
  if (!last || last->cache_key != qo::figure_cache_key(request)) return std::nullopt;
  // The answer is cloned, so the stored last solve stays as it is.
  return qo::CachedAnswer{qo::clone_answer(last->answer), last->steps};
}

std::string figure_list_text(const std::vector<qo::FigureRecord>& figures) {
  qo::Json list = qo::Json::array();
  for (const qo::FigureRecord& f : figures) {
    qo::Json item = qo::Json::object();
    item.set("slug", qo::Json(f.slug));
    item.set("title", qo::Json(f.title));
    item.set("svg", qo::Json(f.svg));
    item.set("caption", qo::Json(f.caption));
    list.push(std::move(item));
  }
  return qo::to_json_text(list);
}

// Reads the request, builds figure records against the pack, writes them as a JSON list, then
// reads that list back into views with rendered images.
std::vector<FigureView> figures_request(const qo::Pack& (*pack_of)(), std::string_view request_text, bool dark,
                                        float scale) {
  const qo::Pack& pack = pack_of();
  std::optional<FiguresRequest> read = read_figures_request(request_text);
  if (!read) return failed_figures();
  ComputeRequest& request = read->request;
  std::optional<qo::CachedAnswer> cached = cached_solve_for(request.document);
  std::vector<qo::FigureRecord> records =
      qo::build_figures(pack, request.key, request.inputs, request.target, read->budget, read->ms, std::move(cached));
  // No records gives an empty list, not the failure marker.
  if (records.empty()) return {};
  const std::string list_text = figure_list_text(records);
  // The list text is written before the records are dropped, and the views are built only from
  // that text.
  qo::drop_figures(records);

  auto parsed = qo::parse_json(list_text);
  const qo::Json* list = std::get_if<qo::Json>(&parsed);
  // A list that does not parse, or is not an array, gives the failure marker.
  if (list == nullptr || !list->is_array()) return failed_figures();
  std::vector<FigureView> views;
  for (const qo::Json& item : list->items()) {
    FigureView view;
    view.slug = detail::text_or_empty(item, "slug");
    view.title = detail::text_or_empty(item, "title");
    view.caption = detail::text_or_empty(item, "caption");
    view.svg = detail::text_or_empty(item, "svg");
    // Each SVG is rendered with the caller's theme and scale; text fields that are missing become
    // empty.
    view.image = render_svg(view.svg, dark, scale);
    views.push_back(std::move(view));
  }
  return views;
}

Computed compute_and_draw(const hp::ModelEntry& model, const CapabilityForm& form, bool dark) {
  Computed message;
  auto [answer, request] = answer_request(model, form);
  // Figures are drawn only for a solved answer, at scale 2.
  if (answer.solved) message.figures = figures_request(model.get_pack, request, dark, 2.0f);
  message.answer = std::move(answer);
  message.request_text = std::move(request);
  return message;
}

// Connects the compute and render hooks to this file's functions; spawn, repaint and upload come
// from the caller or start_detached.
Services default_services(std::shared_ptr<Repaint> repaint,
                          std::function<std::shared_ptr<void>(const FigureView&)> upload) {
  Services services;
  services.spawn = start_detached;
  services.repaint = std::move(repaint);
  services.upload = std::move(upload);
  services.compute = compute_and_draw;
  // Renders at the same fixed scale of 2 that compute_and_draw uses.
  services.render = [](const std::string& svg, bool dark) { return render_svg(svg, dark, 2.0f); };
  return services;
}

}  // namespace desktop
