#include "qw/desktop/shell/input_queries.hpp"

#include <cmath>

#include <imgui_internal.h>

#include "qw/desktop/shell/app_state.hpp"
#include "qw/uikit/keys.hpp"
#include "qw/uikit/widget_rects.hpp"

namespace qw::desktop {

namespace {

bool without_command(const uikit::Modifiers& m) { return !m.ctrl && !m.command && !m.mac_cmd; }

std::optional<ImVec2> position(ImVec2 p) {
  if (!ImGui::IsMousePosValid(&p)) return std::nullopt;
  return p;
}

uikit::Modifiers held_modifiers(const ImGuiIO& io) {
  uikit::Modifiers m;
  m.alt = io.KeyAlt;
  m.ctrl = io.KeyCtrl;
  m.shift = io.KeyShift;
  m.command = io.KeyCtrl;
  return m;
}

}  // namespace

bool modal_holds_keyboard(const AppState& state) { return state.dialog || state.transients.quick_apply_query; }

bool popup_holds_keyboard() {
  return ImGui::GetCurrentContext() && ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
}

namespace {

// What the focused toolkit item was found to be, worked out once per item:
// a list's row, or a control that is dragged to set a number (a slider,
// a number field scrubbed with the pointer) and was dragged since it took
// the focus.
struct ListFocus {
  ImGuiID item = 0;
  bool row = false;
  bool dragged_control = false;
  bool dragged = false;
};

// The canvas's own scroll bars are sliders too, but the keys after one is
// dragged stay the story's, as after a turn of the wheel.
bool holds_keys_once_dragged(const std::string& name, uikit::AccessRole role) {
  if (name.starts_with("canvas_")) return false;
  return role == uikit::AccessRole::slider || role == uikit::AccessRole::spin_field;
}

}  // namespace

bool list_holds_keyboard(uikit::WidgetStore& store) {
  const ImGuiContext* g = ImGui::GetCurrentContext();
  if (!g || !g->NavId || !g->NavWindow) return false;
  ListFocus& known = store.get<ListFocus>(state_id("list_keyboard_focus"));
  if (known.item != g->NavId) {
    known = {g->NavId};
    for (const auto& [name, r] : uikit::recent_widget_rects(store))
      if (r.item == g->NavId) {
        // A selectable says no role: what it stands in gives it one.
        known.row = r.access.role == uikit::AccessRole::list_item || r.access.role == uikit::AccessRole::tree_item ||
                    (r.access.role == uikit::AccessRole::unknown && (r.access.states & uikit::access_state::selectable));
        known.dragged_control = holds_keys_once_dragged(name, r.access.role);
      }
  }
  // A drag on a slider or a number field leaves the keys with nobody (the
  // field itself, where a click opened it for typing): typed after it, a
  // letter replaced the story's selected word.
  if (known.dragged_control && g->ActiveId == g->NavId && ImGui::IsMouseDragging(ImGuiMouseButton_Left))
    known.dragged = true;
  return known.row || known.dragged;
}

namespace {

// Whether the last press of the primary button landed on no control: a
// press is looked at in its frame and decided in the next one.
struct PressOnNothing {
  int frame = -1;  // the frame of a press that met no control under the pointer
  ImGuiID window = 0;  // the id the toolkit gives a press on the void of the window pressed
  bool held = false;
};

}  // namespace

bool press_on_no_control(uikit::WidgetStore& store) {
  const ImGuiContext* g = ImGui::GetCurrentContext();
  if (!g) return false;
  PressOnNothing& last = store.get<PressOnNothing>(state_id("press_on_no_control"));
  const int frame = ImGui::GetFrameCount();
  if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
    if (last.frame != frame) {
      last.held = false;
      // Nothing was active (which would keep others from being hovered) and
      // nothing was hovered in a window of the interface.
      const bool nothing_under = g->HoveredWindow && g->ActiveIdPreviousFrame == 0 && g->HoveredIdPreviousFrame == 0;
      last.frame = nothing_under ? frame : -1;
      last.window = g->HoveredWindow ? g->HoveredWindow->MoveId : 0;
    }
  } else if (last.frame >= 0 && frame != last.frame) {
    // Nothing took the press (a control becomes active when pressed; the
    // toolkit holds a press on no control as its window's).
    last.held = frame == last.frame + 1 && (g->ActiveIdPreviousFrame == 0 || g->ActiveIdPreviousFrame == last.window);
    last.frame = -1;
  }
  return last.held;
}

namespace {

// The handle that said it holds the arrow keys, and in which frame.
struct ArrowKeyHandle {
  ImGuiID handle = 0;
  int frame = -1;
};
constexpr const char* kArrowKeyHandle = "arrow_key_handle";

}  // namespace

void claim_arrow_keys(ImGuiID handle) {
  uikit::WidgetStore* store = uikit::current_widget_store();
  if (!store || handle == 0) return;
  store->insert(state_id(kArrowKeyHandle), ArrowKeyHandle{handle, ImGui::GetFrameCount()});
}

bool handle_holds_arrow_keys(uikit::WidgetStore& store) {
  const ImGuiContext* g = ImGui::GetCurrentContext();
  if (!g || g->NavId == 0) return false;
  const ArrowKeyHandle* said = store.find<ArrowKeyHandle>(state_id(kArrowKeyHandle));
  // Said in this frame or the last: a handle drawn after the reader says
  // so a frame later, one that lost the focus stops saying so.
  return said && said->handle == g->NavId && said->frame >= ImGui::GetFrameCount() - 1;
}

// ---- Records ----

namespace {

// The gesture after one wheel event.
WheelGesture advance(WheelGesture g, const uikit::Event& e) {
  const bool alt = e.mods & uikit::kModAlt;
  switch (e.phase) {
    case uikit::WheelPhase::start:
      g.alt = alt;
      g.in_gesture = true;
      break;
    case uikit::WheelPhase::move:
    case uikit::WheelPhase::none:
      // Outside a gesture a wheel step counts with its own Alt.
      g.alt = alt || (g.in_gesture && g.alt);
      break;
    case uikit::WheelPhase::end:
    case uikit::WheelPhase::cancel:
      g = WheelGesture{};
      break;
  }
  return g;
}

}  // namespace

WheelGesture update_wheel_gesture(uikit::WidgetStore& store, const std::vector<uikit::Event>& events,
                                  const WheelStep& step) {
  const StateId id = state_id("canvas_wheel_alt");
  WheelGesture g = store.copy<WheelGesture>(id).value_or(WheelGesture{});
  for (const uikit::Event& e : events) {
    if (e.kind != uikit::EventKind::wheel) continue;
    g = advance(g, e);
    if (step) step(e, g);
  }
  store.insert(id, g);
  return g;
}

// ---- Queries ----

DroppedFiles dropped_files(const std::vector<uikit::Event>& events, const ImGuiIO& io) {
  DroppedFiles out;
  for (const uikit::Event& e : events)
    if (e.kind == uikit::EventKind::drop_file) out.paths.push_back(e.text);
  out.pointer = position(io.MousePos);
  return out;
}

SpinKeys spin_keys(std::vector<uikit::Event>& events, ImGuiIO& io) {
  auto with_shift = [](const uikit::Modifiers& m) { return m.shift; };
  auto step = [&](int key) {
    const int shifted = uikit::consume_key_presses(events, io, key, with_shift);
    const int plain = uikit::consume_key_presses(events, io, key, without_command);
    return shifted + plain > 0;
  };
  SpinKeys k;
  k.up = step(uikit::kKeyUp);
  k.down = step(uikit::kKeyDown);
  k.shift = io.KeyShift;
  return k;
}

bool consume_shortcut(std::vector<uikit::Event>& events, ImGuiIO& io, int key, const uikit::Modifiers& pattern) {
  return uikit::consume_key_presses(events, io, key,
                                    [&](const uikit::Modifiers& held) { return uikit::modifiers_match(pattern, held); }) > 0;
}

bool memory_area_query(std::vector<uikit::Event>& events, ImGuiIO& io) {
  return uikit::consume_key_presses(events, io, uikit::kKeyEscape, without_command) > 0;
}

bool is_long_press(bool down, double held_seconds) { return down && held_seconds > kLongPressSeconds; }

CanvasWheel canvas_wheel(const std::vector<uikit::Event>& events, const ImGuiIO& io) {
  CanvasWheel w;
  w.mods = held_modifiers(io);
  for (const uikit::Event& e : events) {
    // A pinch zooms by each of its steps.
    if (e.kind == uikit::EventKind::pinch && std::isfinite(e.scale) && e.scale > 0) w.zoom *= e.scale;
    if (e.kind != uikit::EventKind::wheel) continue;
    w.scroll.x += e.x;
    w.scroll.y += e.y;
    w.mods = uikit::modifiers_of(e.mods);
  }
  w.pointer = position(io.MousePos);
  return w;
}

}  // namespace qw::desktop
