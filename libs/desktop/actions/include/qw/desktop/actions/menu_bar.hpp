#pragma once
// The menu bar: the nine menus drawn each frame from their tables with
// their translated labels, check marks, shortcuts and greyed entries; the
// user's hidden items left out until "Show All Menu Items". A click runs
// the entry as a menu does and closes the menu.
#include <span>
#include <string>
#include <string_view>

#include <imgui.h>

#include "qw/base/json.hpp"
#include "qw/desktop/shell/app_state.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

enum class CheckState : std::uint8_t { unchecked, checked, plain };

// Whether an entry can be chosen now.
bool is_menu_entry_enabled(const AppState& state, std::string_view id);
// The check mark an entry shows, from the settings it stands for.
CheckState menu_entry_check_state(const AppState& state, std::string_view id, const json::Value& params);

// The label as drawn: translated (workspace names by their own rule), with
// the check column in front.
std::string menu_item_text(const AppState& state, std::string_view id, std::string_view label, const json::Value& params);

// The View Options popup of the tools panel: frame edges, rulers, guides,
// smart guides, the baseline grid and hidden characters, each with its
// check mark and default shortcut; a pick runs the interface action.
struct ViewOptionsEntry {
  std::string_view id;  // empty for a separator
  std::string_view label;
};
std::span<const ViewOptionsEntry> view_options_entries();
// The mark ("\u2713" when on, three spaces when not), two spaces and the
// translated label.
std::string view_options_entry_text(const AppState& state, const ViewOptionsEntry& entry);
void show_view_options_menu(AppState& state, uikit::Window& window);

// The menu titles in a row at the layout's cursor (the application bar's
// row), each opening its menu below it. The titles are named
// "menu:<Title>" and the drawn items "menu:<path>" for ui.inspect.
void show_menu_bar(AppState& state, uikit::Window& window);

// The Quick Apply palette, while its query is set: a search field, the
// matches, Enter or a click to run one, Escape to close.
void show_quick_apply_palette(AppState& state, uikit::Window& window);

}  // namespace qw::desktop
