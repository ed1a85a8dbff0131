#pragma once
// The interface actions of files, exports and dialogs: saving, saving a
// copy, packaging, placing with options, swatch exchange files, every
// export of the File menu, the actions that open a dialog filled from the
// document, and the Preferences dialog. They answer through the
// interface's command path like any other interface command.
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/desktop/shell/app_state.hpp"

namespace qw::desktop {

// The action's outcome, or none for an id that is not one of these.
InterfaceCommandAnswer run_file_action(AppState& state, std::string_view id, const json::Value& params);
InterfaceCommandAnswer run_export_action(AppState& state, std::string_view id, const json::Value& params);
InterfaceCommandAnswer run_dialog_opener(AppState& state, std::string_view id, const json::Value& params);

// The Preferences dialog's fields: the application preferences, the active
// document's preferences and the interface settings in one flat map.
json::Value preferences_dialog_fields(AppState& state);

// Adds these actions to the state's interface commands, ahead of those
// installed before.
void install_control_actions(AppState& state);

}  // namespace qw::desktop
