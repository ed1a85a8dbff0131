#pragma once
// The main window's dock: once a frame, the stored layout drawn in a side
// area at the right of the region and, later in the frame, its floating
// groups above the canvas, with what the user did there sent as
// "window.panel.layout" requests through the interface's command path. Panel bodies are drawn by
// whatever registered for the panel's id in the state (the panel families,
// above this library); a panel without one shows its title.
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qw/desktop/docking/panels.hpp"
#include "qw/desktop/shell/app_state.hpp"
#include "qw/desktop/shell/dock_geometry.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop::docking {

// The dock's side area: its default width and range, in points.
inline constexpr float kDockWidth = 310.0f;
inline constexpr float kDockMinWidth = 220.0f;
inline constexpr float kDockMaxWidth = 720.0f;

// Hands the side area the width of the dock column that stands in its
// place while there is no layout, so that the dock keeps its width (and
// nothing moves under the pointer) when the first panel floats or docks.
// Held to the side area's range.
void keep_dock_width(uikit::Window& window, float width);

// What a stored layout that does not read or names an unknown panel gives
// on the status line; the layout is dropped.
inline constexpr std::string_view kInvalidLayoutStatus = "Invalid panel layout; restored the default dock";

using PanelBody = std::function<void(AppState&, uikit::Window&, std::string_view panel)>;
// Sets the body drawn for a panel id in `state` (replacing an earlier one).
void register_panel_body(AppState& state, std::string panel, PanelBody body);
// Entries a panel puts at the head of the dock menu while its tab is the
// active one (the pages panel: the menu of the page in view), drawn inside
// the menu's popup; the menu follows them with a separator.
using PanelMenuHead = std::function<void(AppState&, uikit::Window&)>;
void register_panel_menu_head(AppState& state, std::string panel, PanelMenuHead head);
// Draws the head registered for exactly that id; false when there is none.
bool show_panel_menu_head(AppState& state, uikit::Window& window, std::string_view panel);

// Whether a body is registered for exactly that id in `state`.
bool has_panel_body(const AppState& state, std::string_view panel);

// Draws the body registered for exactly that id (case matters, nothing
// trimmed) at the cursor of the current toolkit window; "info", the empty
// id and every id without a body get the information panel. Every host
// (the dock, the flyout, floating windows) draws bodies through it.
void show_panel_content(AppState& state, uikit::Window& window, std::string_view panel);

// Draws the dock's docked tree; the side area's width is taken off the
// right of `region`. False when there is no usable layout and nothing was
// drawn. What the user did is sent by show_dock_floating_windows.
bool show_docked_panels(AppState& state, uikit::Window& window, DockRect& region);
// The rest of the dock's frame, drawn in the frame's place for floating
// panels (after the canvas, before dialogs): the layout's floating groups as
// windows above what was drawn before, the panel and window drags, then the
// frame's actions sent. False (nothing drawn) unless show_docked_panels drew
// this frame: with the panels hidden no floating group shows either.
bool show_dock_floating_windows(AppState& state, uikit::Window& window);

// ---- the columns at the window's right edge ----
// The docked layout draws its side area and icon strip as the dock column
// and icon column draw theirs while there is no layout, so that a panel
// that stays docked and the icons stay where they were under the pointer
// when the first panel floats.

// Palette entries the columns use that the theme has no name for.
inline constexpr std::size_t kPaletteSeparator = 21;
inline constexpr std::size_t kPaletteHeader = 27;

// The width of the strip of panel icons, in either layout.
inline constexpr float kIconStripWidth = 37.0f;

// The strip at the top of a column ("»" over the panels, "«" over the
// icons), drawn across `width` at the cursor of the current toolkit window,
// which it moves `space_after` points below it. Decoration: it reacts to
// nothing.
inline constexpr float kColumnHeaderHeight = 11.0f;
void draw_column_header(const UiPalette& palette, float width, std::string_view glyph, float space_after = 0);

// The tab strip under the dock column's header, drawn the same by the
// column and by the docked group that takes its place when the first panel
// floats, so that no tab and not the menu button moves under the pointer.
inline constexpr float kColumnTabHeight = 27.0f;
struct ColumnTab {
  std::string_view label;  // as shown
  bool active = false;
};
// Where the strip put its parts: each tab's rectangle (none for one with no
// room, which the overflow button lists), the overflow button's when the
// tabs don't fit, the menu button's.
struct ColumnTabPlaces {
  std::vector<std::optional<DockRect>> tabs;
  std::optional<DockRect> overflow;
  DockRect menu;
};
// The strip across `strip` (its top kColumnTabHeight points): each tab its
// label in semibold at 11.5 points with 13 points either side (down to 4
// where the labels would reach the menu button), a seam after it, the
// active one filled in the panel's colour; the "☰" button "dock-menu" at
// the far end. Reads from the right in Arabic and Hebrew. `interact` makes
// each tab shown a widget, after it is painted (its index and rectangle);
// `menu` draws the menu button's popup while it is open.
ColumnTabPlaces draw_column_tabs(uikit::Window& window, const UiPalette& palette, DockRect strip,
                                 std::span<const ColumnTab> tabs, std::size_t active,
                                 const std::function<void(std::size_t, DockRect)>& interact,
                                 std::string_view menu_label, const std::function<void()>& menu);

// One button of a column of panel icons.
struct PanelIconEntry {
  PanelDescriptor panel;
  bool selected = false;
};
// The icon buttons, from the cursor down to the foot of `column`, in a
// scroll area named `scroll_id`: sized so that `slots` of them fit (down
// to 12 points a side; past that a slim scroll bar at the column's edge,
// clear of them). A drag on one hands its panel to the dock; `clicked`
// gets the id of one clicked.
void show_panel_icon_buttons(AppState& state, uikit::Window& window, DockRect column, const char* scroll_id,
                             std::span<const PanelIconEntry> entries, std::size_t slots,
                             const std::function<void(std::string_view)>& clicked);

// ---- panels dragged in from their buttons ----

// The rectangle a panel dragged from a button carries: from the left edge
// of the enclosing area at the button's top, the area's width held to 240
// to 600 points and its height to 200 to 600.
DockRect panel_button_drag_rect(DockRect area, DockRect button);

// For a button that stands for a panel (the icon strip, the panel menus):
// attaches the panel's context menu to the last item drawn, and when a drag
// starts on it this frame (`drag_started`), opens the panel in a working
// copy of the layout and lets the dock carry the drag. The layout as it was
// is kept until the drag ends: a release without a drop puts it back.
// A panel's tab (`tab`) leads its context menu with the panel's own entries
// (the page menu for Pages) and a separator, as the dock menu does.
void drag_panel_into_dock(AppState& state, uikit::Window& window, std::string_view panel, bool drag_started,
                          DockRect area, DockRect button, bool tab = false);

// The context menu's body for a panel button: "Float Panel" and the
// "Group with" submenu of every other registered panel.
void panel_tab_context_menu(AppState& state, uikit::Window& window, std::string_view panel);
// Its "Group with" submenu: every other registered panel; the one chosen
// comes forward and takes the panel into its stack.
void show_group_with_menu(AppState& state, uikit::Window& window, std::string_view panel);
// The context menu of a tab in a panel window's header: the panel's own
// entries (the page menu for Pages) and a separator, then the common ones.
void show_panel_header_tab_menu(AppState& state, uikit::Window& window, std::string_view panel);

// Puts back the layout kept when a drag from a panel button began; false
// when none was kept, or when the layout has changed since (then it is
// dropped).
bool restore_drag_origin(AppState& state, uikit::Window& window);

// While the panels are hidden or the screen presents: a drag from a panel
// button ends with the layout put back as it began (when that layout is
// still the current one), and no drag record of the dock outlives it.
void end_hidden_panel_drag(AppState& state, uikit::Window& window);

}  // namespace qw::desktop::docking
