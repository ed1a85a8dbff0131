#pragma once
// The places in the interface's drawing order that the higher libraries
// fill at start-up (bars, panels, the canvas, dialogs …). Each is called
// once a frame in the order of `draw_interface`; an empty one draws nothing.
#include <functional>

#include <imgui.h>

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

struct AppState;

// What the interface still has to fill this frame; each bar takes its
// strip off it.
struct UiRegion {
  ImVec2 min{0, 0}, max{0, 0};
  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
};

// A part drawn into the region left, taking what it uses off it.
using RegionSlot = std::function<void(AppState&, uikit::Window&, UiRegion&)>;
// A part drawn above the rest.
using OverlaySlot = std::function<void(AppState&, uikit::Window&)>;

struct DrawSlots {
  RegionSlot app_bar;
  RegionSlot control_bar;    // only with "controlBar" on, a document active and no panel hidden
  RegionSlot status_bar;
  RegionSlot tools_panel;    // unless "hiddenPanels" is 1
  RegionSlot docked_panels;  // only while "hiddenPanels" is 0
  // The central area with a document active: the tabs (not in
  // presentation), then the canvas of the window in use.
  RegionSlot document_tabs;
  RegionSlot canvas;
  // The body of the second document window, drawn in that native window's
  // own frame (`draw_second_window_interface`), not the main window's.
  OverlaySlot second_window;
  OverlaySlot panel_flyout;
  OverlaySlot floating_panels;
  OverlaySlot story_editor;
  OverlaySlot dialog;
  OverlaySlot about;
  OverlaySlot command_palette;
  // Ends a panel drag of the docking and puts back the layout saved when it
  // began (the panels are hidden this frame).
  OverlaySlot end_panel_drag;
};

}  // namespace qw::desktop
