#pragma once
// The window's frame round the canvas: the application bar with the title,
// the document tabs, the status bar, and the bar panels they live in. Each
// bar takes its strip off the region the frame update has left and draws
// from the application state alone; every click becomes a command or an
// interface action through the command path. What other parts of the
// interface put into the bars (the menu bar, the workspace, zoom and page
// menus) comes through the bar services, which those parts fill.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <imgui.h>
#include <imgui_internal.h>

#include "qw/desktop/shell/app_state.hpp"
#include "qw/desktop/shell/theme.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

// Filled by the higher layers at start-up, in the state they serve; each
// may stay empty.
struct BarServices {
  // The menu bar of the application bar, drawn in its row.
  std::function<void(AppState&, uikit::Window&)> menu_bar;
  // The bodies of popups the bars open (inside an open popup).
  std::function<void(AppState&, uikit::Window&)> workspace_menu;
  std::function<void(AppState&, uikit::Window&)> zoom_level_menu;
  std::function<void(AppState&, uikit::Window&)> view_options_menu;
};
BarServices& bar_services(AppState& state);

// The fill of the control bar and the tools panel: the palette's
// kPaletteBorder entry, unless that is the colour of the icons or text
// drawn on it (high contrast's white), where kPaletteBase (its black)
// keeps them legible.
ImU32 bar_fill(const UiPalette& palette);

// A panel fixed to one side of the window, cut off the region.
enum class BarSide : std::uint8_t { top, bottom, left, right };
struct BarPanel {
  const char* id = "";
  BarSide side = BarSide::top;
  float size = 0;  // height of a top or bottom panel, width of a side one
  ImU32 fill = 0;
  float border = 0;
  ImU32 border_color = 0;
  float margin_left = 0, margin_right = 0, margin_top = 0, margin_bottom = 0;
};
// Runs the body in the panel's window and gives the panel's rectangle.
ImRect show_flyout_panel(const BarPanel& panel, ImRect& region, const std::function<void(const ImRect& content)>& body);

// The floating scroll bar of a bar's scroll area: 6 thick near the
// pointer, 2 while idle, its handle at least 12 long, 4 in from the
// area's ends.
inline constexpr float kBarScrollWidth = 6;
inline constexpr float kBarScrollIdleWidth = 2;
inline constexpr float kBarHandleLeast = 12;
inline constexpr float kBarScrollMargin = 4;
// Where the handle stands along a track from `track_min` to `track_max`
// when `visible` of `content` shows, scrolled by `scroll`; the whole
// track when everything shows.
struct FloatingHandle {
  float min = 0, max = 0;
};
FloatingHandle floating_handle(float track_min, float track_max, float visible, float content, float scroll);

// A horizontal scroll area for a bar's contents, its scroll bar floating
// over them.
// `content` gives the bar's inner rectangle: the area ends at its right
// edge (rows laid out from the right start there).
void bar_scroll_area(const char* id, const ImRect& content, const std::function<void()>& body);

// The window title: "Omvex Rodove", and " — " with the active document's
// name.
std::string app_bar_title(const AppState& state);
void show_app_bar(AppState& state, uikit::Window& window, ImRect& region);

// One tab of the document strip, measured.
struct DocumentTab {
  std::string title;       // "*" for unsaved changes, then the name
  std::string zoom_label;  // " @ 150%" and " [Preview]" on the active tab in preview
  float width = 0;
};
// The label of a tab's zoom; `preview_label` is the preview mode's mark in
// the interface language.
std::string tab_zoom_label(double zoom, bool active, bool preview, std::string_view preview_label = "[Preview]");
// A document tab's whole label in Arabic or Hebrew: the name (after "*"
// when modified), the zoom and the mode, each isolated, in a paragraph that
// reads from the right, so they stay in that order from the right edge.
std::string right_to_left_tab_label(std::string_view name, bool modified, double zoom, bool active, bool preview,
                                   std::string_view preview_label = "[Preview]");
// The tab's width from its measured title and zoom label: at least 210
// (active) or 150, at most the cap.
float document_tab_width(float title_width, float zoom_width, bool active, float cap);
void show_document_tabs(AppState& state, uikit::Window& window, ImRect& region);

// The zoom menu button's text ("150% ▾") and the page indices the status
// bar's buttons go to: first, previous, next, last.
std::string status_zoom_text(double zoom);
// The preflight error label after the dot ("No errors ▾", "1 error ▾",
// "3 errors ▾") and the dot's colour: red with errors, else green.
std::string status_errors_text(std::string_view language, std::size_t errors);
ImU32 status_error_dot_color(std::size_t errors);
struct SpreadSteps {
  std::uint64_t first = 0, previous = 0, next = 0, last = 0;
};
SpreadSteps spread_steps(std::optional<std::uint64_t> current, std::uint64_t page_count);
void show_status_bar(AppState& state, uikit::Window& window, ImRect& region);

// The bars of the window in their order, taking their strips off the
// region: the application bar, the control bar (while it is on, a
// document is active and no panel is hidden), the status bar, the tools
// panel (unless every panel is hidden) and, with a document active, the
// document tabs; nothing in presentation. What is left is the canvas's.
void show_window_chrome(AppState& state, uikit::Window& window, ImRect& region);

}  // namespace qw::desktop
