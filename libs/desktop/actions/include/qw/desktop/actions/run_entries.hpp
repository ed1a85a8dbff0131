#pragma once
// Running what a menu entry, a shortcut or an invoked menu item names:
// some commands first open their dialog when they come without parameters,
// a command that needs input opens its command form, and everything else
// runs through the interface's command path. Null parameters mean "as from
// a menu"; {} means run now with no parameters.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/desktop/shell/app_state.hpp"
#include "qw/desktop/shell/command_path.hpp"

namespace qw::desktop {

// Runs one entry; the Find/Change results go when it closed that dialog.
// An interface action's error is dropped; an engine command's failure is in
// the status text.
void run_gui_action(AppState& state, std::string_view id, const json::Value& params);
void activate_menu_entry(AppState& state, std::string_view id, const json::Value& params);

// The command forms the menus open, each "cmd:" and its command's id: the
// entries that, chosen without parameters, open the form of their command.
std::vector<std::string> menu_command_forms(AppState& state);

// Closes a document (the active one without an index), asking first with
// the "closeDocument" dialog when it has unsaved changes.
void request_close_document(AppState& state, std::optional<std::size_t> index);

// Saves the active document through the host's save service: its file,
// named by its title and ".quirewright", goes to the service, then
// "file.saveAs" runs with that name. "no document" without one.
CommandOutcome save_through_host_hook(AppState& state);

}  // namespace qw::desktop
