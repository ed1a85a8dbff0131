#pragma once
// Updating links from the interface: a linked text file edited in the
// layout is replaced only after the user confirms it in the "updateLink"
// dialog; anything else is updated at once.
#include "qw/base/json.hpp"
#include "qw/desktop/shell/app_state.hpp"
#include "qw/desktop/shell/command_path.hpp"

namespace qw::desktop {

// Updates the link the target names ({"story": id} or {"asset": id}), or
// every link when it names none. When a linked text file among them was
// edited in the layout and its file changed, opens "updateLink" naming
// those files in place of any open dialog and answers null.
CommandOutcome update_link(AppState& state, const json::Value& target);

// Runs "links.update" with the parameters; the first warning of its answer
// becomes the status text.
CommandOutcome run_links_update(AppState& state, json::Value params);

}  // namespace qw::desktop
