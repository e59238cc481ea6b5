// The application state: the page the window shows, the computations in
// flight and the one result channel that brings their answers back.
// Everything here runs on the UI thread, except the worker bodies.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "desktop/ask_bridge.h"
#include "desktop/compute.h"
#include "desktop/data.h"
#include "desktop/figure_view.h"
#include "desktop/launch.h"
#include "desktop/threads.h"
#include "hp/lib.h"

namespace desktop {

// A figure with its GUI texture; the texture is opaque here (the window's
// layer makes and frees it) and absent when the figure has no image.
struct FigureTexture {
  std::shared_ptr<void> texture;
  FigureView figure;
};

struct CapabilityPage {
  std::string key;
  std::string title;
  std::string topic;
  CapabilityForm form;
  std::vector<FigureTexture> figures;
  std::optional<AnswerView> answer;
  std::optional<std::string> request_text;
  const hp::ModelEntry* model = nullptr;
  const CapData* cap = nullptr;
  bool dark = false;  // the theme the figures were drawn for
  bool busy = false;
  // Identifies the figure list now shown: a re-render applies only to the
  // list it was made from.
  std::uint64_t figure_set = 0;
};

struct HomePage {};
struct ModelPage {
  std::string_view model;
};
using Page = std::variant<HomePage, ModelPage, std::unique_ptr<CapabilityPage>>;

// A computation's answer, sent once by its worker.
struct Computed {
  AnswerView answer;
  std::string request_text;
  std::vector<FigureView> figures;
  std::uint64_t generation = 0;
  bool dark = false;
  std::string key;  // the capability the answer belongs to
};

// Figures drawn again for another theme.
struct Rerendered {
  std::vector<FigureView> figures;
  std::uint64_t generation = 0;
  bool dark = false;
  std::string key;
  std::uint64_t figure_set = 0;  // the list the figures were copied from
};

using WorkerMessage = std::variant<Computed, Rerendered>;
using ResultChannel = Channel<WorkerMessage>;

// How the state reaches threads and the GUI; tests replace them.
struct Services {
  // Starts a detached worker; false when it could not start.
  std::function<bool(std::function<void()>)> spawn = start_detached;
  std::shared_ptr<Repaint> repaint;
  // Turns a figure's image into a GUI texture (UI thread).
  std::function<std::shared_ptr<void>(const FigureView&)> upload;
  // The body of a computation (the compute bridge, then the figures bridge).
  std::function<Computed(const hp::ModelEntry&, const CapabilityForm&, bool dark)> compute;
  // Renders one figure's SVG for a theme.
  std::function<std::shared_ptr<const FigureImage>(const std::string& svg, bool dark)> render;
  // Reads a question in words (the ask bridge; UI thread).
  std::function<AskOutcome(std::string_view question)> ask = [](std::string_view q) { return ask_bridge(q); };
};

struct DesktopApp {
  Page page = HomePage{};
  std::shared_ptr<ResultChannel> channel = std::make_shared<ResultChannel>();
  std::string search;
  std::string question;
  std::optional<AskReading> reading;    // the last question read into a capability
  std::optional<AskResults> ask_results;  // the last question that was not
  std::optional<std::string> focus_input;
  std::optional<std::pair<std::string_view, std::string>> asked;
  std::optional<std::pair<std::string_view, std::string>> reveal;
  std::uint64_t highlight = 0;
  std::uint64_t generation = 0;
  bool dark = false;
  bool focus_search = false;
  bool about_open = false;
  bool scroll_top = false;
  std::uint64_t figure_sets = 0;  // figure lists applied so far
  Services services;

  CapabilityPage* capability() {
    auto* p = std::get_if<std::unique_ptr<CapabilityPage>>(&page);
    return p != nullptr ? p->get() : nullptr;
  }
  const CapabilityPage* capability() const {
    auto* p = std::get_if<std::unique_ptr<CapabilityPage>>(&page);
    return p != nullptr ? p->get() : nullptr;
  }
};

// ---- Start-up ------------------------------------------------------------------------------

// The theme in force at start: "dark" or "light" from the command line, else
// the system's preference.
bool choose_dark(const std::optional<std::string>& theme, bool system_dark);

// Builds the state: theme, warm-up thread, then --ask or --open.
std::unique_ptr<DesktopApp> start_app(const LaunchOptions& options, bool system_dark, Services services);

// Loads the pack and builds the question index once, off the UI thread.
void warmup_worker();

// Splits an --open value at its first "/" into model and capability.
std::pair<std::string, std::string> split_open(std::string_view value);

// The entry of hp::MODELS with this id, or nullptr for a model not registered.
const hp::ModelEntry* registered_model(std::string_view model_id);

// ---- Pages and computations ----------------------------------------------------------------

// Opens a capability of the model with its worked example; computes it when
// asked. An unknown model or key changes nothing.
void open_capability(DesktopApp& app, std::string_view model_id, std::string_view key, bool compute);

// Shows the model page (or the welcome page).
void open_model_page(DesktopApp& app, std::string_view model_id);
void go_home(DesktopApp& app);

// Starts computing the open capability's form on a worker.
void start_compute(DesktopApp& app);

// After a theme switch: draws the page's figures again for app.dark.
void start_rerender(DesktopApp& app);

// Switches the theme and starts the re-render.
void set_dark(DesktopApp& app, bool dark);

// The computation a worker runs: the compute bridge, then for a solved
// answer the figures bridge at scale 2.0. Whatever it throws becomes an
// INTERNAL_ERROR answer, so the page never stays busy.
Computed compute_message(const Services& services, const hp::ModelEntry& model, const CapabilityForm& form,
                         std::uint64_t generation, bool dark);

// Applies every waiting message that still belongs to the page; returns how
// many were applied.
std::size_t drain_results(DesktopApp& app);

// ---- Frame logic -----------------------------------------------------------------------------

// The keys of one frame that the application itself handles.
struct FrameKeys {
  bool ctrl_k = false;
  bool ctrl_enter = false;
  bool enter = false;
  bool widget_focused = false;  // before the panels of this frame were laid out
};
void apply_shortcuts(DesktopApp& app, const FrameKeys& keys);

// The central column: width w and left gap g for the width W available.
struct Column {
  float width;
  float gap;
};
Column page_column(float available);

// The ten colours of a theme, 0xRRGGBB each.
struct Palette {
  std::uint32_t bg, panel, card, border, text, weak, accent, good, bad, inset;
};
const Palette& palette(bool dark);

}  // namespace desktop
