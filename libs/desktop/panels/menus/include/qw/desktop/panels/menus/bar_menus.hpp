#pragma once
// The bodies of the popups the application and status bars open: the
// workspace menu (built-in and saved workspaces, reset, new, delete) and
// the zoom presets. Each is drawn inside the open popup; a choice runs its
// action and closes the popup.
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qw/desktop/shell/app_state.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

// The workspace menu's rows: the built-in names, then the saved ones in
// their stored order (a saved name like a built-in one is listed twice).
std::vector<std::string> workspace_menu_rows(const UiState& ui);

// A zoom preset's row label ("12.5%").
std::string zoom_preset_label(double factor);

void show_workspace_menu(AppState& state, uikit::Window& window);
void show_delete_workspace_menu(AppState& state, uikit::Window& window);
void show_zoom_preset_menu(AppState& state, uikit::Window& window);

// Puts the menus into the bars' service slots.
void install_bar_menus(AppState& state);

}  // namespace qw::desktop
