#pragma once
// The hosts of panels while the interface has no docking layout: at the
// right edge the dock column (tabs Properties, Pages and Layers over the
// active tab's body) and, inside it, the icon column with one button or
// row per panel; above the canvas the flyout of the panel an icon opened
// and a window per floating panel. Every body is drawn through the dock's
// registry (`docking::show_panel_content`); with a layout present the
// docking area draws the panels and these hosts draw nothing.
#include <optional>
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/desktop/docking/docked_panels.hpp"
#include "qw/desktop/shell/app_state.hpp"
#include "qw/desktop/shell/draw_slots.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop::panels {

// Column widths in points: the dock column's default and range, the icon
// column plain (icons only) and labelled (a custom icon column), and the
// width assumed for a dock column not yet laid out.
inline constexpr float kDockColumnWidth = 253;
inline constexpr float kDockColumnMinWidth = 220;
inline constexpr float kDockColumnMaxWidth = 420;
inline constexpr float kIconColumnWidth = docking::kIconStripWidth;
inline constexpr float kLabelledIconColumnWidth = 150;
inline constexpr float kAssumedDockColumnWidth = 280;
inline constexpr float kFlyoutWidth = 256;
inline constexpr float kFlyoutTop = 120;
inline constexpr float kFloatingPanelWidth = 256;

float icon_column_width(const UiState& ui);
// The flyout's left edge for a window content area ending at `right`: the
// icon column, the dock column (none when it is hidden; `dock_width` as the
// toolkit remembers it, else 280) and 262 points to its left.
float flyout_left(float right, const UiState& ui, std::optional<float> dock_width);

// Draws both columns at the right of `region` and takes their width off
// it; false (nothing drawn) while a docking layout is present or the
// columns are not the interface's to draw.
bool show_panel_columns(AppState& state, uikit::Window& window, UiRegion& region);
void show_panel_flyout(AppState& state, uikit::Window& window);
// One window per floating panel; with a docking layout, the layout's
// floating groups (the dock's own windows) instead.
void show_floating_panels(AppState& state, uikit::Window& window);

// A click on a panel's icon: raises the panel's floating window when it
// floats, else opens its flyout, closes it (the same panel) or moves it
// (another one).
void click_panel_icon(AppState& state, uikit::Window& window, std::string_view panel);

// Puts a panel back: "window.panel.dock" with a docking layout, else its
// floating entries are removed. A failure goes to the status line.
void dock_panel(AppState& state, std::string_view panel);
// "window.panel.float" at that screen position; a coordinate that is not
// finite goes as null.
void float_panel_at(AppState& state, std::string_view panel, float x, float y);
json::Value float_panel_params(std::string_view panel, float x, float y);

// Where a floating window of `size` is put on a screen of `screen`: the
// stored place, moved as little as needed for the window to lie on the
// screen (a place that is no number goes to the top left).
UiPoint keep_floating_window_on_screen(UiPoint at, UiPoint size, UiPoint screen);

// Fills the interface's panel slots with these hosts (the docking area
// first, the columns where it draws nothing).
void install_panel_hosts(AppState& state);

}  // namespace qw::desktop::panels
