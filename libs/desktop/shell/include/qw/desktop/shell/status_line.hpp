#pragma once
// The status line's refusals: a step of the user's that is refused says
// why there, and the next step that succeeds takes the reason away, so
// that the line never tells of a refusal that no longer holds (it still
// said "the active layer is locked or hidden" after the layer was unlocked
// and a rectangle drawn on it).
#include <string>

namespace qw::desktop {

struct AppState;

// Shows `reason` on the status line as the reason a step was refused.
void show_refusal(AppState& state, std::string reason);
// After a step that succeeded: clears the status line where it still shows
// the last refusal; any other message stays.
void clear_refusal(AppState& state);

// The status line's message in the interface's language; a command
// refused for now is named by its menu label, not its id ("“Stroke” is not
// available right now: …").
std::string shown_status_message(const AppState& state);

}  // namespace qw::desktop
