/*
 * Keeps the short-lived state of panel docking in the widget store: the drag under way, the
 * widgets that belong to a docking area, and the area's last seen generation. Each record's id is
 * derived from the area's id, so areas with different ids do not mix. begin_panel_drag creates the
 * drag record and reset_docking_interaction clears it together with the owned widgets. The request
 * to focus a grip is a single slot for the whole store, and arrow keys are handled apart from
 * these records.
 */
#include "qw/desktop/shell/docking_state.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "qw/desktop/shell/input_queries.hpp"
#include "qw/uikit/frame_input.hpp"
#include "qw/uikit/keys.hpp"

namespace qw::desktop {

namespace {

StateId drag_id(StateId area) { return state_id(area, "drag"); }
StateId owned_id(StateId area) { return state_id(area, "owned-interactions"); }
StateId generation_id(StateId area) { return state_id(area, "generation"); }

bool finite(ImVec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Other modifiers are not tested, so they do not stop a nudge.
bool without_command(const uikit::Modifiers& m) { return !m.ctrl && !m.command && !m.mac_cmd; }

}  // namespace

StateId main_docking_id() {
  static const StateId id = state_id("quirewright-panel-docking");
  return id;
}

// False means either that the list is full or that the id is already in it; the list is unchanged
// in both cases.
bool add_owned_interaction(OwnedInteractions& list, std::uint64_t id) {
  if (list.size() >= kMaxOwnedInteractions || std::find(list.begin(), list.end(), id) != list.end()) return false;
  list.push_back(id);
  return true;
}

void register_owned_interaction(uikit::WidgetStore& store, StateId area, std::uint64_t widget) {
  add_owned_interaction(store.get<OwnedInteractions>(owned_id(area)), widget);
}

void store_owned_interactions(uikit::WidgetStore& store, StateId area, OwnedInteractions list) {
  store.insert(owned_id(area), std::move(list));
}

bool begin_panel_drag(uikit::WidgetStore& store, StateId area, std::string panel, std::optional<ImVec2> pointer,
                      DockRect rect) {
  const bool rect_ok = std::isfinite(rect.min_x) && std::isfinite(rect.min_y) && std::isfinite(rect.max_x) &&
                       std::isfinite(rect.max_y) && rect.width() > 0 && rect.height() > 0 &&
                       rect.width() <= 1e6f && rect.height() <= 1e6f;
  // A refusal stores nothing and leaves an earlier drag record as it was. The rectangle must have
  // sides above 0 and at most 1e6, which also gives the clamps below a valid range.
  if (!pointer || !finite(*pointer) || !rect_ok) return false;
  // The grab point is the pointer's offset inside the rectangle. With x from 100 to 300, a pointer
  // at 150 gives 50, one at 90 gives 0 and one at 350 gives 200.
  const ImVec2 grab(std::clamp(pointer->x - rect.min_x, 0.0f, rect.width()),
                    std::clamp(pointer->y - rect.min_y, 0.0f, rect.height()));
  store.insert(drag_id(area), PanelDragState{std::move(panel), *pointer, rect, grab});
  return true;
}

// Both records are removed whatever the result. True means that `dragged` was among the owned
// widgets just removed, so a second call gives false unless widgets were registered in between.
bool reset_docking_interaction(uikit::WidgetStore& store, StateId area, std::optional<std::uint64_t> dragged) {
  store.remove<PanelDragState>(drag_id(area));
  std::optional<OwnedInteractions> owned = store.take<OwnedInteractions>(owned_id(area));
  return dragged && owned && std::find(owned->begin(), owned->end(), *dragged) != owned->end();
}

bool docking_generation_changed(uikit::WidgetStore& store, StateId area, std::uint64_t generation) {
  const StateId id = generation_id(area);
  // Read before the insert overwrites it. The first call for an area has nothing to compare with
  // and gives false: generations 5, 5, 6 give false, false, true.
  std::optional<std::uint64_t> before = store.copy<std::uint64_t>(id);
  store.insert(id, generation);
  return before && *before != generation;
}

void lock_handle_arrow_keys(ImGuiID handle) {
  claim_arrow_keys(handle);
  ImGuiContext* g = ImGui::GetCurrentContext();
  if (!g || g->ActiveId != handle) return;
  // Marks the four directions as used by the active item, so ImGui's keyboard navigation does not
  // move the focus with them. The mask belongs to whichever item is active, hence the test above.
  g->ActiveIdUsingNavDirMask |= (1 << ImGuiDir_Left) | (1 << ImGuiDir_Right) | (1 << ImGuiDir_Up) | (1 << ImGuiDir_Down);
}

namespace {

// The panel whose floating window's grip is to take the focus.
struct GripFocusRequest {
  std::string panel;
};
StateId grip_focus_id() { return state_id("grip-focus-request"); }

}  // namespace

void request_grip_focus(uikit::WidgetStore& store, std::string panel) {
  store.insert(grip_focus_id(), GripFocusRequest{std::move(panel)});
}

// Works once per request. Asking for a different panel leaves the request waiting for its own
// panel or for a newer request to replace it.
bool take_grip_focus_request(uikit::WidgetStore& store, std::string_view panel) {
  const GripFocusRequest* r = store.find<GripFocusRequest>(grip_focus_id());
  if (!r || r->panel != panel) return false;
  store.remove<GripFocusRequest>(grip_focus_id());
  return true;
}

// Adds to dx and dy without clearing them first. A key moves by 8 once per call however many
// presses were consumed, and Left with Right cancel out.
void keyboard_nudge(std::vector<uikit::Event>& events, ImGuiIO& io, float& dx, float& dy) {
  struct Step {
    int key;
    float* axis;
    float amount;
  };
  const Step steps[] = {{uikit::kKeyLeft, &dx, -8}, {uikit::kKeyRight, &dx, 8}, {uikit::kKeyUp, &dy, -8},
                        {uikit::kKeyDown, &dy, 8}};
  for (const Step& s : steps)
    if (uikit::consume_key_presses(events, io, s.key, without_command) > 0) *s.axis += s.amount;
}

}  // namespace qw::desktop
