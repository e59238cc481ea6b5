// What the capability page and its input form decide, apart from drawing:
// which rows show, what each editor offers, the header's texts, how the
// keys of one frame are shared between the shortcuts and the fields, and
// the clicks of one frame applied after the page is drawn.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "desktop/app_state.h"
#include "desktop/ask_bridge.h"
#include "desktop/data.h"

namespace desktop {

// ---- Texts --------------------------------------------------------------------------------

inline constexpr std::string_view kFormHeading = "Compute";
inline constexpr std::string_view kChooseTargetInstruction =
    "Choose the quantity to find, fill in the others (any unit of the right kind), then press Compute.";
inline constexpr std::string_view kFillInInstruction =
    "Fill in the inputs (prefilled with a worked example), then press Compute.";
inline constexpr std::string_view kFindLabel = "Find";
inline constexpr std::string_view kOptionalSuffix = " (optional)";
inline constexpr std::string_view kChooseEntry = "— choose —";
inline constexpr std::string_view kDefaultEntry = "— default —";
inline constexpr std::string_view kVectorHint = "e.g. 1, 2, 3";
inline constexpr std::string_view kMatrixHint = "e.g. [[1, 2], [3, 4]]";
inline constexpr std::string_view kOptionalHint = "leave empty for the default";
inline constexpr std::string_view kComputeTooltip = "Enter";
inline constexpr std::string_view kResetTooltip = "Back to the worked example";
inline constexpr std::string_view kOfflineNote = "Runs on this computer, offline.";
inline constexpr std::string_view kHoldsWhen = "Holds when";

// "MODEL · TOPIC": the model's display name from the catalog (the id when
// the catalog lacks it) and the page's topic, in upper case.
std::string header_kicker(std::string_view model_display, std::string_view topic);

// ---- Questions ------------------------------------------------------------------------------

inline constexpr std::string_view kNotRead = "Not read";
inline constexpr std::string_view kClosestCapabilities = "Closest capabilities:";
inline constexpr std::string_view kReadAs = "Read as:";
inline constexpr std::string_view kYourChoice = "(your choice)";
inline constexpr std::string_view kOrReadAs = "Or read as:";

// "Your question: {}" with the ask box's current text.
std::string your_question(std::string_view question);

// "{title} ({model display})": a capability named beside a question.
std::string hit_button_text(const SearchHit& hit);

// An other reading's button: the title alone within the page's model.
std::string reading_button_text(const SearchHit& hit, std::string_view page_model_id);

// "Read from the question: a = 1 kg, b = 2." (empty without inputs).
std::string read_inputs_text(const std::vector<ReadInput>& inputs);

// Whether the page shows the reading card, and whether the page is the
// reading's own capability (not one of its alternatives).
struct ReadingShown {
  bool shown = false;
  bool own = false;
};
ReadingShown reading_shown(const DesktopApp& app, const CapabilityPage& page);

// A capability chosen in the card of an unread question: the card goes and
// the capability opens, computing its worked example.
void choose_closest(DesktopApp& app, std::string_view model_id, std::string_view key);

// ---- Form ---------------------------------------------------------------------------------

// Only a relation's form can be solved for a chosen quantity.
bool offers_target(const CapabilityForm& form);

// "Choose the quantity to find …" when the form offers a target, else "Fill in …".
std::string_view form_instruction(const CapabilityForm& form);

// The rows shown, by position: every row but the target's own.
std::vector<std::size_t> visible_rows(const CapabilityForm& form);

// Grid columns for the form: floor(width / 330), clamped to 1..3.
int form_columns(float width);

// "name — label", as the target list shows a row.
std::string target_entry(const FormRow& row);

// The target selector's shown text: the target's row entry, the target text
// itself when no row has that name, empty without a target.
std::string target_shown(const CapabilityForm& form);

inline constexpr float kUnitReserve = 96.0f;
inline constexpr float kUnitFieldWidth = 84.0f;
// The value editor's width in a column `available` wide.
float value_editor_width(const FormRow& row, float available);
// The target selector's width.
float target_selector_width(float available);

// How a row is edited.
enum class EditorKind { Text, List };
struct Editor {
  EditorKind kind = EditorKind::Text;
  std::string_view hint;                 // text fields only; empty: none
  std::vector<std::string> entries;      // lists only, in order (the default entry first when optional)
};
Editor editor_for(const FormRow& row);

// A list's shown text: the value, else "— choose —" (required) or "— default —".
std::string_view list_shown(const FormRow& row);

// Choosing a list entry: the default entry clears the value.
void choose_entry(FormRow& row, std::string_view entry);

// "Unit (any unit of the same kind, e.g. {kind_unit})"
std::string unit_tooltip(const FormRow& row);

// ---- Keys of one frame --------------------------------------------------------------------

// Which keys of this frame the shortcuts took, so a field does not act on
// them again: Ctrl+Enter in a field computes once, through the shortcut.
struct KeyRecord {
  bool enter = false;        // Enter was pressed in this frame
  bool enter_taken = false;  // and a shortcut already acted on it
};

// Acts on the frame's global shortcuts and records what they consumed.
KeyRecord handle_frame_keys(DesktopApp& app, const FrameKeys& keys);

// A field that lost keyboard focus in this frame computes when the frame
// holds an Enter press that nothing took.
bool field_enter_computes(bool lost_focus, const KeyRecord& keys);

// ---- Clicks of one frame ------------------------------------------------------------------

struct PageClicks {
  bool compute = false;
  bool reset = false;
  std::optional<std::pair<std::string_view, std::string>> chosen_reading;  // model id, key
};

// The worked example back: values, units and the target.
void reset_form(CapabilityForm& form);

// Applies the clicks in their fixed order: reset, then compute (a reset
// always recomputes), then a chosen reading through `choose_reading`.
template <class ChooseReading>
void apply_page_clicks(DesktopApp& app, const PageClicks& clicks, ChooseReading&& choose_reading) {
  if (clicks.reset)
    if (CapabilityPage* page = app.capability()) reset_form(page->form);
  if (clicks.compute || clicks.reset) start_compute(app);
  if (clicks.chosen_reading) choose_reading(clicks.chosen_reading->first, clicks.chosen_reading->second);
}

}  // namespace desktop
