// From a user's intent to an open capability: a question typed in the ask
// box is read into a capability whose form takes the values read, then
// either computed or pointed at the input still missing. UI thread only.
#pragma once

#include <string_view>
#include <vector>

#include "desktop/app_state.h"
#include "desktop/ask_bridge.h"

namespace desktop {

// Reads `app.question` (trimmed; a blank question does nothing): an unread
// question keeps the closest capabilities in `ask_results` and leaves the
// page alone; a reading goes to `reading` and is applied to its capability.
void ask_question(DesktopApp& app);

// Opens a capability for the current reading (or, without one, opens it and
// computes its worked example), moves the values read into its form, then
// computes or sets `focus_input` to the input still missing. The form is
// touched only when the capability asked for is the one now open.
void apply_ask_reply(DesktopApp& app, std::string_view model_id, std::string_view key);

// The capabilities offered beside a reading on the page of (model_id, key):
// the reading's own capability, then its alternatives, without the page's
// own capability.
std::vector<const SearchHit*> reading_candidates(const AskReading& reading, std::string_view model_id,
                                                 std::string_view key);

}  // namespace desktop
