#include "qw/desktop/actions/interface_actions.hpp"

#include "action_support.hpp"
#include "qw/desktop/actions/shortcuts_dialog.hpp"

namespace qw::desktop {

namespace {

bool find_change_open(const AppState& state) { return state.dialog && state.dialog->id == "findChange"; }

using Family = ActionOutcome (*)(AppState&, std::string_view, const json::Value&);

// The families in the order they are asked; each id belongs to one.
constexpr Family kFamilies[] = {
    run_view_action, run_window_action, run_workspace_action, run_editing_action, run_help_action,
};

}  // namespace

ActionOutcome intercept_interface_action(AppState& state, std::string_view id, const json::Value& params) {
  const bool find_change_before = find_change_open(state);
  ActionOutcome outcome = dispatch_interface_action(state, id, params);
  if (find_change_before && !find_change_open(state)) state.engine.search_cursor.reset();
  return outcome;
}

ActionOutcome dispatch_interface_action(AppState& state, std::string_view id, const json::Value& params) {
  for (Family family : kFamilies)
    if (ActionOutcome outcome = family(state, id, params)) return outcome;
  return std::nullopt;
}

void install_interface_actions(AppState& state) {
  // The dialogs that list the actions are drawn from here, above them.
  register_dialog_kind(keyboard_shortcuts_dialog_kind());
  auto before = std::move(state.services.interface_command);
  state.services.interface_command = [before](AppState& s, std::string_view id,
                                              const json::Value& params) -> InterfaceCommandAnswer {
    if (ActionOutcome outcome = intercept_interface_action(s, id, params)) return outcome;
    if (before) return before(s, id, params);
    return std::nullopt;
  };
}

}  // namespace qw::desktop
