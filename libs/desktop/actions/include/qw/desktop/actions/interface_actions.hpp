#pragma once
// The interface's own handling of the ids it runs: every id the interface
// runs (a menu entry, a shortcut, a Quick Apply pick, a button, a control
// request) is offered here before the engine sees it. The interface
// actions are carried out here and never reach the engine; any other id
// comes back not handled and goes on to the engine unchanged.
//
// An action reads a parameter only when the parameters are an object that
// holds it with the expected type; one of another type counts as absent.
// Switches take an optional boolean "on" and toggle without it.
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/desktop/shell/app_state.hpp"

namespace qw::desktop {

// Not handled (none), the action's result, or its error text.
using ActionOutcome = InterfaceCommandAnswer;

// The entry the command path calls: `dispatch_interface_action`, and the
// find/change results cleared when the action closed the Find/Change
// dialog.
ActionOutcome intercept_interface_action(AppState& state, std::string_view id, const json::Value& params);

// The families of actions in order; the ids beginning with "help." that
// name a help link after them.
ActionOutcome dispatch_interface_action(AppState& state, std::string_view id, const json::Value& params);

// The families, each answering only its own ids.
ActionOutcome run_view_action(AppState& state, std::string_view id, const json::Value& params);
ActionOutcome run_window_action(AppState& state, std::string_view id, const json::Value& params);
ActionOutcome run_workspace_action(AppState& state, std::string_view id, const json::Value& params);
ActionOutcome run_help_action(AppState& state, std::string_view id, const json::Value& params);
ActionOutcome run_editing_action(AppState& state, std::string_view id, const json::Value& params);

// Makes `intercept_interface_action` the state's handling of its own
// commands; what was installed before answers the ids it leaves.
void install_interface_actions(AppState& state);

}  // namespace qw::desktop
