// Computations and re-renderings on worker threads, and the per-frame drain
// of their one result channel.
#include <utility>

#include "desktop/app_state.h"
#include "qo/engine/engine.h"

namespace desktop {

namespace {

// Each figure gets a texture from services.upload only when it has an image and an upload service
// exists; otherwise it keeps its place with a null texture, so the output has one entry per input
// figure, in order.
std::vector<FigureTexture> upload_figures(const DesktopApp& app, std::vector<FigureView> figures) {
  std::vector<FigureTexture> out;
  out.reserve(figures.size());
  for (FigureView& figure : figures) {
    FigureTexture entry;
    if (figure.image && app.services.upload) entry.texture = app.services.upload(figure);
    entry.figure = std::move(figure);
    out.push_back(std::move(entry));
  }
  return out;
}

void notify(const std::shared_ptr<Repaint>& repaint) {
  if (repaint) repaint->request();
}

}  // namespace

// If services.compute throws, the message becomes an internal-error answer with no figures.
// Generation, theme and key are stamped afterwards in every case, so a failed or empty result
// still passes the checks in drain_results and clears busy.
Computed compute_message(const Services& services, const hp::ModelEntry& model, const CapabilityForm& form,
                         std::uint64_t generation, bool dark) {
  Computed message;
  const bool ok = run_guarded([&] {
    if (services.compute) message = services.compute(model, form, dark);
  });
  if (!ok) {
    // A failed body still answers, so the page does not stay busy.
    message = Computed{};
    message.answer.outcome = std::string(qo::kInternalError);
    message.answer.message = qo::answer_internal_error().message;
  }
  message.generation = generation;
  message.dark = dark;
  message.key = form.key;
  return message;
}

void start_compute(DesktopApp& app) {
  CapabilityPage* page = app.capability();
  if (page == nullptr) return;
  // Bumping the generation first retires every computation still in flight, even when no spawn
  // service exists and the page stays busy.
  const std::uint64_t generation = ++app.generation;
  page->busy = true;
  if (!app.services.spawn) return;
  // The worker captures its own copies of the channel, services, model handle and form, and the
  // model is dereferenced on the worker thread.
  app.services.spawn([channel = app.channel, services = app.services, model = page->model, form = page->form,
                      generation, dark = app.dark] {
    channel->send(compute_message(services, *model, form, generation, dark));
    notify(services.repaint);
  });
}

void start_rerender(DesktopApp& app) {
  CapabilityPage* page = app.capability();
  // No job starts without a page or figures, or when the figures are already drawn for the current
  // theme. The job carries the current generation and the page's figure_set, so a later
  // computation or any applied result makes it stale.
  if (page == nullptr || page->figures.empty() || page->dark == app.dark) return;
  std::vector<FigureView> figures;
  for (const FigureTexture& entry : page->figures) figures.push_back(entry.figure);
  Rerendered job;
  job.figures = std::move(figures);
  job.generation = app.generation;
  job.dark = app.dark;
  job.key = page->key;
  job.figure_set = page->figure_set;
  if (!app.services.spawn) return;
  app.services.spawn([channel = app.channel, services = app.services, job = std::move(job)]() mutable {
    for (FigureView& figure : job.figures) {
      // Clearing the image first means a render that throws, or a missing render service, leaves
      // the figure without an image rather than with the old theme's one.
      figure.image.reset();
      if (services.render) run_guarded([&] { figure.image = services.render(figure.svg, job.dark); });
    }
    channel->send(std::move(job));
    notify(services.repaint);
  });
}

std::size_t drain_results(DesktopApp& app) {
  const bool on_capability = app.capability() != nullptr;
  const std::uint64_t generation = app.generation;
  std::size_t applied = 0;
  while (std::optional<WorkerMessage> message = app.channel->try_receive()) {
    CapabilityPage* page = app.capability();
    // Messages are still taken off the channel when no capability page is open, so they are
    // discarded rather than kept for a later page.
    if (!on_capability || page == nullptr) continue;
    if (auto* computed = std::get_if<Computed>(&*message)) {
      // A computation applies only to the latest start_compute and the page now open; after a
      // second Compute, the first reply carries the generation one lower and is skipped.
      if (computed->generation != generation || computed->key != page->key) continue;
      page->busy = false;
      page->answer = std::move(computed->answer);
      page->request_text = std::move(computed->request_text);
      page->figures = upload_figures(app, std::move(computed->figures));
      page->dark = computed->dark;
    } else {
      auto& rerendered = std::get<Rerendered>(*message);
      // A re-render also needs the figure set it was taken from, so it cannot overwrite figures
      // applied after it was queued.
      if (rerendered.generation != generation || rerendered.key != page->key ||
          rerendered.figure_set != page->figure_set)
        continue;
      page->figures = upload_figures(app, std::move(rerendered.figures));
      page->dark = rerendered.dark;
    }
    // Each applied message gives the page a new figure set number, which retires any re-render
    // queued against the figures it replaced.
    page->figure_set = ++app.figure_sets;
    ++applied;
  }
  // Figures drawn for the other theme are drawn again for the one in force.
  if (applied > 0) start_rerender(app);
  return applied;
}

}  // namespace desktop
