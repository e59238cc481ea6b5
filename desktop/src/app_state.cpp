// Start-up, pages and the frame's own logic.
#include "desktop/app_state.h"

#include <algorithm>

#include "desktop/asking.h"
#include "qo/ask/ask.h"

namespace desktop {

namespace {

// Both palettes list ten colours in the same field order, and palette() returns one of them by the
// dark flag.
constexpr Palette kLight = {0xf5f4f8, 0xeeecf3, 0xffffff, 0xe0dee8, 0x1d1b26,
                            0x6b6878, 0xe0306f, 0x128a5e, 0xb43a2a, 0xfaf9fc};
constexpr Palette kDark = {0x121117, 0x17161d, 0x1d1c25, 0x302e3b, 0xe8e6ef,
                           0xa09dac, 0xff5c93, 0x3dd69b, 0xff8a7a, 0x14131a};

}  // namespace

// A linear scan of hp::MODELS by model id; null when no entry matches, and open_capability and
// open_model_page then do nothing.
const hp::ModelEntry* registered_model(std::string_view model_id) {
  for (const hp::ModelEntry& entry : hp::MODELS)
    if (entry.model_id == model_id) return &entry;
  return nullptr;
}

// Only the exact texts "dark" and "light" override; any other theme, or none at all, falls back to
// the desktop's preference.
bool choose_dark(const std::optional<std::string>& theme, bool system_dark) {
  if (theme == "dark") return true;
  if (theme == "light") return false;
  return system_dark;
}

// Splits at the first slash only: "m/k/x" gives ("m", "k/x"), and a value without a slash gives
// the whole value as the model with an empty key, which start_app opens as the model page.
std::pair<std::string, std::string> split_open(std::string_view value) {
  const std::size_t slash = value.find('/');
  if (slash == std::string_view::npos) return {std::string(value), std::string()};
  return {std::string(value.substr(0, slash)), std::string(value.substr(slash + 1))};
}

// A search on the first registered model's pack whose result is not used.
void warmup_worker() {
  const qo::Pack& pack = hp::MODELS[0].get_pack();
  qo::search_capability_index(pack, "energy", 1);
}

std::unique_ptr<DesktopApp> start_app(const LaunchOptions& options, bool system_dark, Services services) {
  auto app = std::make_unique<DesktopApp>();
  app->services = std::move(services);
  app->dark = choose_dark(options.theme, system_dark);
  if (app->services.spawn) app->services.spawn(warmup_worker);  // start-up goes on without it
  if (options.ask) {  // a question wins over --open, even one that reads as nothing
    app->question = *options.ask;
    ask_question(*app);
  } else if (options.open) {
    // A model other than hp::kModelId is ignored, leaving the app on its default page.
    const auto [model, key] = split_open(*options.open);
    if (model == hp::kModelId) {
      if (key.empty())
        open_model_page(*app, hp::kModelId);
      else
        open_capability(*app, hp::kModelId, key, true);
    }
  }
  return app;
}

// Does nothing when the model is not registered or example_form_rows has no form for the key, so
// the current page stays as it was.
void open_capability(DesktopApp& app, std::string_view model_id, std::string_view key, bool compute) {
  const hp::ModelEntry* model = registered_model(model_id);
  if (model == nullptr) return;
  std::optional<CapabilityForm> form = example_form_rows(key);
  if (!form) return;
  auto page = std::make_unique<CapabilityPage>();
  page->key = std::string(key);
  page->cap = model_document(0).cap(key);
  if (page->cap != nullptr) {
    page->title = page->cap->name;
  } else {
    // Without a capability the key stands as the title, underscores as spaces: "net_energy"
    // becomes "net energy".
    page->title = page->key;
    std::replace(page->title.begin(), page->title.end(), '_', ' ');
  }
  // The topic is set only when the catalog index lists both the model and this key.
  if (const IndexModel* entry = find_index_model(load_catalog_index(), model_id))
    if (const std::optional<IndexListing> listed = find_index_listing(*entry, key)) page->topic = listed->topic->name;
  page->form = std::move(*form);
  page->model = model;
  page->dark = app.dark;
  // From the new page's own copy: `key` may point into the page it replaces.
  app.reveal.emplace(model->model_id, page->key);
  app.page = std::move(page);
  // A message on its way for the page just replaced must not land here.
  ++app.generation;
  app.asked.reset();
  app.scroll_top = true;
  if (compute) start_compute(app);
}

void open_model_page(DesktopApp& app, std::string_view model_id) {
  const hp::ModelEntry* model = registered_model(model_id);
  if (model == nullptr) return;
  app.page = ModelPage{model->model_id};
  app.scroll_top = true;
}

void go_home(DesktopApp& app) {
  app.page = HomePage{};
  app.scroll_top = true;
}

void set_dark(DesktopApp& app, bool dark) {
  app.dark = dark;
  start_rerender(app);
}

// Ctrl+Enter computes whatever has focus and ends there; a plain Enter computes only when no
// widget holds focus and a capability page is open. Ctrl+K only sets a flag, so it can combine
// with either.
void apply_shortcuts(DesktopApp& app, const FrameKeys& keys) {
  if (keys.ctrl_k) app.focus_search = true;
  if (keys.ctrl_enter) {
    start_compute(app);
    return;
  }
  if (keys.enter && !keys.widget_focused && app.capability() != nullptr) start_compute(app);
}

// The column is the room less 14 points, capped at 1180, and centred: 1400 gives width 1180 and
// margin 110, 800 gives 786 and 7. The margin never goes below 0.
Column page_column(float available) {
  const float width = std::min(available - 14.0f, 1180.0f);
  return {width, std::max((available - width) * 0.5f, 0.0f)};
}

const Palette& palette(bool dark) { return dark ? kDark : kLight; }

}  // namespace desktop
