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
StateId group_drag_id(StateId area) { return state_id(area, "group-drag"); }
StateId owned_id(StateId area) { return state_id(area, "owned-interactions"); }
StateId generation_id(StateId area) { return state_id(area, "generation"); }
StateId legacy_origin_id(StateId area) { return state_id(area, "legacy-origin"); }

bool finite(ImVec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool inside(const DockRect& r, ImVec2 p) { return p.x >= r.min_x && p.x <= r.max_x && p.y >= r.min_y && p.y <= r.max_y; }

bool without_command(const uikit::Modifiers& m) { return !m.ctrl && !m.command && !m.mac_cmd; }

}  // namespace

StateId main_docking_id() {
  static const StateId id = state_id("quirewright-panel-docking");
  return id;
}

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
  if (!pointer || !finite(*pointer) || !rect_ok) return false;
  const ImVec2 grab(std::clamp(pointer->x - rect.min_x, 0.0f, rect.width()),
                    std::clamp(pointer->y - rect.min_y, 0.0f, rect.height()));
  store.insert(drag_id(area), PanelDrag{std::move(panel), *pointer, rect, grab});
  return true;
}

void begin_group_drag(uikit::WidgetStore& store, StateId area, GroupDrag drag) {
  store.insert(group_drag_id(area), std::move(drag));
}

bool reset_docking_interaction(uikit::WidgetStore& store, StateId area, std::optional<std::uint64_t> dragged) {
  store.remove<PanelDrag>(drag_id(area));
  store.remove<GroupDrag>(group_drag_id(area));
  std::optional<OwnedInteractions> owned = store.take<OwnedInteractions>(owned_id(area));
  return dragged && owned && std::find(owned->begin(), owned->end(), *dragged) != owned->end();
}

bool docking_generation_changed(uikit::WidgetStore& store, StateId area, std::uint64_t generation) {
  const StateId id = generation_id(area);
  std::optional<std::uint64_t> before = store.copy<std::uint64_t>(id);
  store.insert(id, generation);
  return before && *before != generation;
}

void remove_legacy_origin(uikit::WidgetStore& store, StateId area) { store.remove<LegacyOrigin>(legacy_origin_id(area)); }
void remove_legacy_origin(uikit::WidgetStore& store) { remove_legacy_origin(store, main_docking_id()); }
void remove_group_drag(uikit::WidgetStore& store, StateId area) { store.remove<GroupDrag>(group_drag_id(area)); }

ImGuiID panel_tab_widget(StateId area, std::string_view panel_key) {
  return toolkit_id(state_id(state_id(area, "tab"), panel_key));
}

void start_tab_drag(StateId area, std::string_view panel_key) {
  ImGuiContext* g = ImGui::GetCurrentContext();
  if (!g) return;
  ImGui::SetActiveID(panel_tab_widget(area, panel_key), g->CurrentWindow ? g->CurrentWindow : g->HoveredWindow);
}

void lock_handle_arrow_keys(ImGuiID handle) {
  ImGuiContext* g = ImGui::GetCurrentContext();
  if (!g || g->ActiveId != handle) return;
  g->ActiveIdUsingNavDirMask |= (1 << ImGuiDir_Left) | (1 << ImGuiDir_Right) | (1 << ImGuiDir_Up) | (1 << ImGuiDir_Down);
}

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

// ---- Per-frame pointer questions ----

namespace {
std::optional<ImVec2> pointer_of(const ImGuiIO& io) {
  ImVec2 p = io.MousePos;
  if (!ImGui::IsMousePosValid(&p)) return std::nullopt;
  return p;
}
bool escape_in(const std::vector<uikit::Event>& events) {
  return uikit::has_key_press(events, uikit::kKeyEscape, without_command);
}
}  // namespace

DragStep drag_step(const ImGuiIO& io, bool focused) {
  return DragStep{pointer_of(io), io.MouseDown[ImGuiMouseButton_Left], io.MouseReleased[ImGuiMouseButton_Left],
                  focused};
}

GroupDragStep group_drag_step(std::vector<uikit::Event>& events, ImGuiIO& io, bool focused) {
  GroupDragStep s;
  s.escape = consume_escape(events, io);
  s.focused = focused;
  s.primary_down = io.MouseDown[ImGuiMouseButton_Left];
  s.released = io.MouseReleased[ImGuiMouseButton_Left];
  s.pointer = pointer_of(io);
  return s;
}

bool group_drag_cancel(const std::vector<uikit::Event>& events, bool focused) { return escape_in(events) || !focused; }

bool primary_press(const ImGuiIO& io) { return io.MouseClicked[ImGuiMouseButton_Left]; }

bool interaction_over(const std::vector<uikit::Event>& events, const ImGuiIO& io, bool focused) {
  return !focused || escape_in(events) ||
         (!io.MouseDown[ImGuiMouseButton_Left] && !io.MouseReleased[ImGuiMouseButton_Left]);
}

void advance_group_drag(uikit::WidgetStore& store, StateId area, std::vector<uikit::Event>& events, ImGuiIO& io,
                        bool focused, const GroupDragFrame& frame) {
  const StateId id = group_drag_id(area);
  const GroupDrag* drag = store.find<GroupDrag>(id);
  if (!drag) return;
  if (frame.group_exists && !frame.group_exists(drag->group)) {
    store.remove<GroupDrag>(id);
    return;
  }
  const GroupDragStep step = group_drag_step(events, io, focused);
  if (step.escape) {
    store.remove<GroupDrag>(id);
    return;
  }
  auto droppable = [&](std::optional<ImVec2> p) {
    return p && finite(*p) && std::none_of(frame.excluded.begin(), frame.excluded.end(),
                                           [&](const DockRect& r) { return inside(r, *p); });
  };
  if (step.focused && step.primary_down) {
    if (droppable(step.pointer) && frame.preview) frame.preview(*drag, *step.pointer);
    return;
  }
  GroupDrag ended = *drag;
  store.remove<GroupDrag>(id);
  if (step.focused && step.released && droppable(step.pointer) && frame.drop) frame.drop(ended, *step.pointer);
}

}  // namespace qw::desktop
