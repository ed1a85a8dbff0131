#include "qw/desktop/actions/interface_actions.hpp"

#include "action_support.hpp"
#include "qw/desktop/actions/control_actions.hpp"
#include "qw/desktop/actions/menu_customization.hpp"
#include "qw/desktop/actions/shortcuts.hpp"
#include "qw/desktop/actions/shortcuts_dialog.hpp"
#include "qw/desktop/dialogs/dialog_fields.hpp"
#include "qw/desktop/widgets/command_tooltips.hpp"
#include "qw/engine/execute.hpp"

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
  if (find_change_before && !find_change_open(state)) state.engine.find_state.reset();
  return outcome;
}

ActionOutcome dispatch_interface_action(AppState& state, std::string_view id, const json::Value& params) {
  for (Family family : kFamilies)
    if (ActionOutcome outcome = family(state, id, params)) return outcome;
  return std::nullopt;
}

void install_interface_actions(AppState& state) {
  // Tooltips of the panels' command buttons name the shortcut in force.
  register_shortcut_display(state, [](const AppState& s, std::string_view id) -> std::optional<std::string> {
    if (auto text = shortcut_text_for(s, id)) return format_shortcut_for_display(s.ui.language, *text);
    return std::nullopt;
  });
  // The dialogs that list the actions are drawn from here, above them.
  register_dialog_kind(state, keyboard_shortcuts_dialog_kind());
  register_dialog_kind(state, menu_customization_dialog_kind());
  // Preferences and Color Settings opened by a control client get what the
  // interface and the engine hold for every field not given, so a confirm
  // without fields changes nothing.
  if (const DialogKind* found = find_dialog_kind(state, "preferences")) {
    DialogKind kind = *found;
    kind.prefill = [](AppState& s, DialogState& d) { fill_missing_fields(d, preferences_dialog_fields(s)); };
    register_dialog_kind(state, std::move(kind));
  }
  if (const DialogKind* found = find_dialog_kind(state, "colorSettings")) {
    DialogKind kind = *found;
    kind.prefill = [](AppState& s, DialogState& d) {
      engine::CommandResult settings = engine::execute_command(s.engine, "color.settings", json::Value::empty_object());
      if (settings && settings->is_object()) fill_missing_fields(d, *settings);
    };
    register_dialog_kind(state, std::move(kind));
  }
  auto before = std::move(state.services.try_interface_command);
  state.services.try_interface_command = [before](AppState& s, std::string_view id,
                                              const json::Value& params) -> InterfaceCommandAnswer {
    if (ActionOutcome outcome = intercept_interface_action(s, id, params)) return outcome;
    if (before) return before(s, id, params);
    return std::nullopt;
  };
}

}  // namespace qw::desktop
