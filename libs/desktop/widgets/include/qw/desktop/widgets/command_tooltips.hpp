#pragma once
// The tooltips of buttons that run a command or interface action, naming
// the shortcut in force as the menus show it. The shortcuts live with the
// actions, above this library, which register their lookup in the state at start-up.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "qw/desktop/shell/app_state.hpp"

namespace qw::desktop {

// The shortcut in force for a command or interface action id in the form
// menus show ("Shift+Ctrl+B"); none when the id has none.
using ShortcutDisplay = std::function<std::optional<std::string>(const AppState&, std::string_view id)>;
// Replaces the state's lookup (none: tooltips show their label alone).
void register_shortcut_display(AppState& state, ShortcutDisplay lookup);

// The label translated, then the shortcut in force in parentheses when the
// id has one ("Bold (Shift+Ctrl+B)").
std::string tooltip_with_shortcut(const AppState& state, std::string_view english, std::string_view id);

}  // namespace qw::desktop
