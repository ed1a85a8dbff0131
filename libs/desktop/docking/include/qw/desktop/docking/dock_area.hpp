#pragma once
// The docking area: draws a read-only DockLayout each frame (the docked
// tree in a rectangle of the current toolkit window, the floating groups in
// windows of their own above what was drawn before them) and returns what the user did as
// the frame's DockActions, which the caller applies after the frame. It
// never changes the layout itself. What it keeps between frames (the drag
// records, the widgets it owns) lives in the window's widget store under
// ids made from the dock id.
//
// Every tab, header, body and grip records its rectangle by name
// ("dock.tab.<panel>", "dock.body.<panel>", "dock.grip.<first panel>"), so
// that tests and control clients can aim real input at them.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <imgui.h>

#include "qw/desktop/docking/actions.hpp"
#include "qw/desktop/docking/area_geometry.hpp"
#include "qw/desktop/docking/model.hpp"
#include "qw/desktop/shell/dock_geometry.hpp"
#include "qw/desktop/shell/docking_state.hpp"
#include "qw/desktop/shell/interface_state.hpp"
#include "qw/desktop/shell/theme.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop::docking {

// The inner margin of a panel's body in the dock, on every side.
inline constexpr float kPanelBodyMargin = 8.0f;

struct DockAreaOptions {
  StateId dock_id = 0;
  std::optional<DockRect> tree_rect;  // none: the floating groups only
  DockRect screen;                    // the window content, which floating groups stay in
  std::vector<DockRect> excluded;     // no drop is computed over these
  std::optional<PanelId> raise;       // the floating window holding it comes to the front
  DockStyle style;
  ImU32 accent = 0;
  ImU32 inactive_text = 0;
  std::string language;
  // Draws a panel's content into the current toolkit area.
  std::function<void(std::string_view panel)> draw_panel_body;
  PermissionQuery permissions = panel_permissions;
  // The dock column the docked tree takes the place of: the group filling
  // the whole tree draws its tab strip as the column does, from `min_x`
  // (the column's edge, left of the tree's), with the column's menu button;
  // `menu` draws that button's menu for the active panel.
  struct ColumnStrip {
    float min_x = 0;
    UiPalette palette;
    std::string menu_label;
    std::function<void(std::string_view panel)> menu;
  };
  std::optional<ColumnStrip> column;
};

struct DockAreaResult {
  std::vector<DockingAction> actions;  // in the order produced
  std::optional<PanelId> activated;
  std::optional<PanelId> hovering_group;
  std::optional<std::pair<PanelId, ImVec2>> dropped_group;
  std::optional<DockingError> error;
};

// The same frame in two passes, for a window that draws other parts between
// the docked tree and the floating windows (the canvas, which the floating
// windows stand over). The first draws the docked tree (nothing without a
// tree rectangle) and gives what it gathered; the second, later in the same
// frame with the same layout and input, draws the floating windows, handles
// the drags and gives the frame's result. An error of the first pass is the
// result of the second, which then draws nothing.
struct DockAreaPass {
  std::vector<DropRegion> regions;  // the docked tree's, in drawing order
  OwnedInteractions owned;
  DockAreaResult result;
};
DockAreaPass show_docked_tree(uikit::Window& window, const DockLayout& layout, const DockAreaOptions& input);
DockAreaResult show_floating_groups(uikit::Window& window, const DockLayout& layout, const DockAreaOptions& input,
                                    DockAreaPass pass);

// Clears the area's drag records and stops the toolkit's drag when the
// widget it drags is one of the area's own.
void cancel_dock_drags(uikit::Window& window, StateId dock_id);

// The whole-group drag of a floating window by its grip.
struct GroupDragState {
  PanelId panel;  // the group's first panel
  FloatRect start;
  bool operator==(const GroupDragState&) const = default;
};

}  // namespace qw::desktop::docking
