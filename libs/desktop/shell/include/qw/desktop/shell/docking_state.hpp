#pragma once
// The docking area's interactions that last many frames (a panel dragged,
// the widgets whose pointer drags belong to the area, the layout generation
// seen last), kept in the interface state under the area's own id, and the
// keyboard nudge of floating windows.
// Two docking areas with different ids never share any of it.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "qw/base/json.hpp"
#include "qw/desktop/shell/dock_geometry.hpp"
#include "qw/desktop/shell/interface_state.hpp"
#include "qw/uikit/events.hpp"

namespace qw::desktop {

// The panel docking of the main window.
StateId main_docking_id();

// A single panel dragged by its tab or header.
struct PanelDragState {
  std::string panel;
  ImVec2 start{0, 0};
  DockRect rect;      // the panel's rectangle at the start
  ImVec2 grab{0, 0};  // start − top-left, within the rectangle
};

// The ids of the interactive widgets the docking area made in one frame:
// each once, at most 32768.
inline constexpr std::size_t kMaxOwnedInteractions = 32768;
using OwnedInteractions = std::vector<std::uint64_t>;
// Adds `id` under the list's rules; whether it was added.
bool add_owned_interaction(OwnedInteractions& list, std::uint64_t id);

// Adds a widget id to the stored list of `area` (made when missing).
void register_owned_interaction(uikit::WidgetStore& store, StateId area, std::uint64_t widget);
// Replaces the stored list by the one the area built this frame.
void store_owned_interactions(uikit::WidgetStore& store, StateId area, OwnedInteractions list);

// Starts a panel drag; false (nothing stored) without a finite pointer, or
// for a rectangle that is not finite, not positive in both sides, or over
// 1,000,000 points on a side.
bool begin_panel_drag(uikit::WidgetStore& store, StateId area, std::string panel, std::optional<ImVec2> pointer,
                      DockRect rect);

// Removes the area's panel drag and owned-interactions list;
// true when `dragged` (the widget the toolkit drags now) was in that list,
// and the caller then stops the toolkit's drag.
bool reset_docking_interaction(uikit::WidgetStore& store, StateId area, std::optional<std::uint64_t> dragged);

// Stores the current layout generation; true only when a different one was
// stored before (never on the first call for an area).
bool docking_generation_changed(uikit::WidgetStore& store, StateId area, std::uint64_t generation);

// Called while a floating window's handle has the keyboard focus: the
// arrow keys are its own, the canvas's (claim_arrow_keys) and, while it is
// the active widget, the toolkit's navigation's.
void lock_handle_arrow_keys(ImGuiID handle);

// A panel floated by the arrow keys from a window that goes with it (the
// flyout an icon opened) hands the keyboard focus on to its floating
// window's move grip, which takes it when next drawn, so that the keys
// after the first move the new window on.
void request_grip_focus(uikit::WidgetStore& store, std::string panel);
bool take_grip_focus_request(uikit::WidgetStore& store, std::string_view panel);

// Consumes this frame's arrow presses without Ctrl or command and adds 8
// points per key pressed (once, however often in the frame) to the move.
void keyboard_nudge(std::vector<uikit::Event>& events, ImGuiIO& io, float& dx, float& dy);

}  // namespace qw::desktop
