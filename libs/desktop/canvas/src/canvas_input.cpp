#include "qw/desktop/canvas/canvas_input.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "qw/desktop/canvas/guide_drag.hpp"
#include "qw/desktop/canvas/view_ops.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/file_actions.hpp"
#include "qw/desktop/shell/input_queries.hpp"
#include "qw/desktop/shell/interface_state.hpp"
#include "qw/desktop/shell/status_line.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/typing_keys.hpp"
#include "qw/engine/interaction.hpp"
#include "qw/uikit/events.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

namespace {

// Keyboard scancodes (the USB usage numbers SDL reports).
constexpr int kScanSpace = 44, kScanC = 6, kScanV = 25, kScanX = 27, kScanReturn = 40, kScanEscape = 41, kScanBackspace = 42,
              kScanTab = 43, kScanHome = 74, kScanDelete = 76, kScanEnd = 77, kScanRight = 79, kScanLeft = 80,
              kScanDown = 81, kScanUp = 82, kScanKeypadEnter = 88;

// The hand tool's hold under way: when the press began to be held, and
// whether it has already turned into an Alt press.
struct HoldRecord {
  bool fired = false;
  double start = 0;
};

// What the pass keeps between frames, gathered from the window's store for
// the pass and written back when it ends.
struct CanvasGestures {
  bool pointer_down = false;
  bool alt_hand = false;
  bool ime_composing = false;
  std::optional<ClickRecord> clicks;
  std::optional<HoldRecord> hold;
  std::optional<GuideDrag> guide_drag;
  bool space = false;  // the Space key is held
  bool space_key = false;   // held while no field of the interface takes it
  bool space_hand = false;  // Space held over the canvas, for the hand
  bool hand_pan = false;    // the hand moved the view in the last pass
  double typed_at = 0;      // when text was last typed, in the toolkit's seconds
};

// The keys of the Space key and of typing, which the pass keeps as well.
struct CanvasKeys {
  bool space = false, space_key = false, space_hand = false, hand_pan = false;
  double typed_at = 0;
};

// Each of the canvas's entries under its own key, with the window byte
// (0 the main window, 1 the second document window) where a window has
// its own: a gesture under way is told by its entry being there, and the
// entry goes when it ends.
StateId canvas_entry(const AppState& state, std::string_view key) {
  return state_id(key, state.window_in_use == 0 ? 0 : 1);
}

CanvasGestures load_gestures(const AppState& state, uikit::WidgetStore& store) {
  CanvasGestures g;
  g.pointer_down = store.copy<bool>(canvas_entry(state, "canvas_pointer_down")).value_or(false);
  g.alt_hand = store.copy<bool>(canvas_entry(state, "canvas_alt_hand")).value_or(false);
  g.clicks = store.copy<ClickRecord>(canvas_entry(state, "canvas_clicks"));
  g.hold = store.copy<HoldRecord>(canvas_entry(state, "canvas_hold"));
  g.guide_drag = store.copy<GuideDrag>(state_id("canvas_guide_drag"));
  g.ime_composing = store.copy<bool>(state_id("canvas_ime_composing")).value_or(false);
  const CanvasKeys keys = store.copy<CanvasKeys>(canvas_entry(state, "canvas_keys")).value_or(CanvasKeys{});
  g.space = keys.space;
  g.space_key = keys.space_key;
  g.space_hand = keys.space_hand;
  g.hand_pan = keys.hand_pan;
  g.typed_at = keys.typed_at;
  return g;
}

template <class T>
void keep_or_remove(uikit::WidgetStore& store, StateId id, const std::optional<T>& value) {
  if (value) store.insert(id, *value);
  else store.remove<T>(id);
}

void store_gestures(const AppState& state, uikit::WidgetStore& store, const CanvasGestures& g) {
  keep_or_remove(store, canvas_entry(state, "canvas_pointer_down"), g.pointer_down ? std::optional(true) : std::nullopt);
  store.insert(canvas_entry(state, "canvas_alt_hand"), g.alt_hand);
  if (g.clicks) store.insert(canvas_entry(state, "canvas_clicks"), *g.clicks);
  keep_or_remove(store, canvas_entry(state, "canvas_hold"), g.hold);
  keep_or_remove(store, state_id("canvas_guide_drag"), g.guide_drag);
  keep_or_remove(store, state_id("canvas_ime_composing"), g.ime_composing ? std::optional(true) : std::nullopt);
  store.insert(canvas_entry(state, "canvas_keys"), CanvasKeys{g.space, g.space_key, g.space_hand, g.hand_pan, g.typed_at});
}

// The pass's gestures, written back to the store however the pass ends.
struct GesturesOfPass {
  const AppState& state;
  uikit::WidgetStore& store;
  CanvasGestures g = load_gestures(state, store);
  GesturesOfPass(const AppState& s, uikit::WidgetStore& w) : state(s), store(w) {}
  GesturesOfPass(const GesturesOfPass&) = delete;
  GesturesOfPass& operator=(const GesturesOfPass&) = delete;
  ~GesturesOfPass() { store_gestures(state, store, g); }
};

// A pause this long between two typed texts ends the undo step the typing
// makes, as it does in a word processor.
constexpr double kTypingPause = 2.0;

bool finite(ScreenPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

engine::Mods frame_mods(bool space) {
  const ImGuiIO& io = ImGui::GetIO();
  return {io.KeyShift, io.KeyAlt, io.KeyCtrl, io.KeyCtrl, space};
}

void run_quietly(AppState& state, std::string_view id, json::Value params) {
  std::string status = state.last_command_error;
  if (!run_command_from_gui(state, id, std::move(params))) state.last_command_error = status;
}

}  // namespace

double command_wheel_factor(double dy) { return std::clamp(1 + 0.003 * dy, 0.5, 2.0); }

void pan_view_by(AppState& state, ScreenPoint d) {
  if (!finite(d) || !state.canvas_rect) return;
  CanvasView* view = active_view_mut(state);
  if (!view) return;
  ScreenPoint v = screen_vector_to_canvas(make_view_transform(*view, *state.canvas_rect), d);
  Point origin{view->origin.x - v.x / view->zoom, view->origin.y - v.y / view->zoom};
  if (std::isfinite(origin.x) && std::isfinite(origin.y)) view->origin = origin;
}

ScreenPoint wheel_steps(float x, float y, bool shift) {
  if (shift && x == 0) return {y, 0};
  return {x, y};
}

void apply_wheel(AppState& state, ScreenPoint pointer, double dx, double dy, bool command, bool alt) {
  if (!std::isfinite(dx) || !std::isfinite(dy)) return;
  if (dy != 0 && command) {
    zoom_view_at(state, pointer, command_wheel_factor(dy));
  } else if ((dx != 0 || dy != 0) && alt) {
    zoom_view_at(state, pointer, std::exp(kScrollZoomSpeed * (dx + dy)));
  } else if (dx != 0 || dy != 0) {
    pan_view_by(state, {static_cast<float>(dx), static_cast<float>(dy)});
  }
}

std::uint8_t count_click(const std::optional<ClickRecord>& record, double now, ScreenPoint at, double delay,
                         double distance) {
  if (!record || !(now - record->time <= delay)) return 1;
  if (std::hypot(at.x - record->at.x, at.y - record->at.y) > distance) return 1;
  return static_cast<std::uint8_t>(std::min(255, record->count + 1));
}

std::optional<engine::ToolKey> tool_key_for_scancode(int scancode) {
  using K = engine::ToolKey;
  switch (scancode) {
    case kScanReturn:
    case kScanKeypadEnter: return K::Enter;
    case kScanEscape: return K::Escape;
    case kScanBackspace: return K::Backspace;
    case kScanDelete: return K::Delete;
    case kScanUp: return K::ArrowUp;
    case kScanDown: return K::ArrowDown;
    case kScanLeft: return K::ArrowLeft;
    case kScanRight: return K::ArrowRight;
    case kScanHome: return K::Home;
    case kScanEnd: return K::End;
    case kScanTab: return K::Tab;
    default: return std::nullopt;
  }
}

std::optional<ToolKeyPress> tool_key_press(int scancode, std::uint16_t mods) {
  const std::optional<engine::ToolKey> key = tool_key_for_scancode(scancode);
  if (!key) return std::nullopt;
  const bool ctrl = (mods & uikit::kModCtrl) != 0;
  using K = engine::ToolKey;
  if (ctrl && key != K::ArrowLeft && key != K::ArrowRight && key != K::Home && key != K::End) return std::nullopt;
  engine::Mods m;
  m.shift = (mods & uikit::kModShift) != 0;
  m.alt = (mods & uikit::kModAlt) != 0;
  m.ctrl = ctrl;
  return ToolKeyPress{*key, m};
}

engine::ViewSettings canvas_tool_view(const AppState& state) {
  CanvasViewSettings s = canvas_view_settings(state);
  engine::ViewSettings v;
  v.zoom = std::max(s.zoom, 1e-6);
  v.snap_distance = s.snap_zone;
  v.snap = {s.snap_to_guides, s.snap_to_document_grid, s.guides_shown, s.smart_guides,
            s.align_edges,    s.align_centres,         s.smart_dimensions, s.smart_spacing};
  v.unit = static_cast<std::uint8_t>(s.units);
  v.stroke_front = s.stroke_in_front;
  const engine::Engine& e = state.engine;
  v.parents = e.active && *e.active < e.slots.size() && e.slots[*e.active].show_parents;
  return v;
}

std::optional<GuideDrag> canvas_guide_drag(const AppState&, uikit::Window& window) {
  return window.widget_store().copy<GuideDrag>(state_id("canvas_guide_drag"));
}

CanvasHand canvas_hand(const AppState& state, uikit::Window& window) {
  const CanvasGestures g = load_gestures(state, window.widget_store());
  return CanvasHand{g.space_hand, g.hand_pan, g.space_key, g.pointer_down};
}

bool canvas_typing(AppState& state) { return engine::check_tool_captures_keyboard(state.engine); }

namespace {

// How far outside a window that stands over the canvas (a floating panel,
// the panel flyout, the story editor) its edge reaches: a press, drag or
// wheel turn that starts there is the window's, never the canvas's. As far
// as the toolkit lets a resizable window's edge be grabbed from outside.
constexpr float kWindowEdge = 4;

// Whether `p` lies on the edge of a window of the interface drawn over the
// canvas (in this frame or the last), beside the canvas's own window.
bool on_edge_of_window_over_canvas(const ScreenRect& canvas, ScreenPoint p) {
  const ImGuiContext* g = ImGui::GetCurrentContext();
  if (!g) return false;
  const ImGuiWindow* own = g->CurrentWindow ? g->CurrentWindow->RootWindow : nullptr;
  for (const ImGuiWindow* w : g->Windows) {
    // The toolkit's own fallback window is no window of the interface.
    if (w == own || w->IsFallbackWindow || !(w->Active || w->WasActive) || w->Hidden) continue;
    if (w->Flags & (ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_Tooltip | ImGuiWindowFlags_Popup)) continue;
    const ImRect r = w->Rect();
    // Only a window that stands over the canvas: the bars and the dock
    // beside it only touch it.
    if (r.Max.x <= canvas.x0 + 1 || r.Min.x >= canvas.x1 - 1 || r.Max.y <= canvas.y0 + 1 || r.Min.y >= canvas.y1 - 1)
      continue;
    if (p.x >= r.Min.x - kWindowEdge && p.x <= r.Max.x + kWindowEdge && p.y >= r.Min.y - kWindowEdge &&
        p.y <= r.Max.y + kWindowEdge)
      return true;
  }
  return false;
}

// What one pass over the canvas's input reads of the frame, for its steps.
struct CanvasPass {
  AppState& state;
  uikit::Window& window;
  CanvasGestures& g;
  ImGuiIO& io;
  const CanvasView& view;
  const ScreenRect& widget;
  const ScreenRect& canvas;
  ViewTransform t;
  bool typing = false;      // a tool takes the keyboard for text
  bool text_field = false;  // a field of the interface takes it
  bool space_hand = false;
  bool hovered = false;
  std::optional<ScreenPoint> pointer{};
  bool pressed = false, released = false;  // the left button, this frame
  std::optional<ScreenPoint> press_origin{};
};

// Space held or let go in the frame; focus lost lets it go.
void track_space(CanvasGestures& g, const std::vector<uikit::Event>& events) {
  for (const uikit::Event& e : events) {
    if (e.kind == uikit::EventKind::key_down && e.key == kScanSpace) g.space = true;
    if ((e.kind == uikit::EventKind::key_up && e.key == kScanSpace) || e.kind == uikit::EventKind::focus_lost)
      g.space = false;
  }
}

// Wheel and pinch. Each wheel event is a step taken with its own
// modifiers, Alt as the gesture it belongs to has latched it (the state is
// the main window's, which both windows share); a pinch in the frame
// zooms, and its wheel steps do nothing then.
void wheel_and_pinch(const CanvasPass& c) {
  AppState& state = c.state;
  const ImGuiIO& io = c.io;
  const std::vector<uikit::Event>& events = c.window.frame_events();
  const CanvasWheel frame_wheel = canvas_wheel(events, io);
  const bool wheel_here = c.hovered && c.pointer && !on_edge_of_window_over_canvas(c.canvas, *c.pointer);
  uikit::WidgetStore& shared = state.window ? state.window->widget_store() : c.window.widget_store();
  update_wheel_gesture(shared, events, [&](const uikit::Event& e, const WheelGesture& gesture) {
    if (!wheel_here || frame_wheel.zoom != 1) return;
    const ScreenPoint steps = wheel_steps(e.x, e.y, (e.mods & uikit::kModShift) != 0 || io.KeyShift);
    apply_wheel(state, *c.pointer, steps.x * kWheelStepPoints, steps.y * kWheelStepPoints,
                (e.mods & uikit::kModCtrl) != 0 || io.KeyCtrl, gesture.alt || io.KeyAlt);
  });
  if (wheel_here && frame_wheel.zoom != 1) zoom_view_at(state, *c.pointer, frame_wheel.zoom);
}

// The hand: by the middle button or Space when no tool gesture runs, and
// by Alt and a press while typing. True when it takes the pass.
bool hand_takes_pass(CanvasPass& c) {
  CanvasGestures& g = c.g;
  const ImGuiIO& io = c.io;
  if (!g.pointer_down && ImGui::IsItemActive()) {
    bool middle = ImGui::IsMouseDown(ImGuiMouseButton_Middle);
    if (middle || (c.space_hand && ImGui::IsMouseDown(ImGuiMouseButton_Left))) {
      pan_view_by(c.state, {io.MouseDelta.x, io.MouseDelta.y});
      g.hand_pan = true;
      return true;
    }
  }
  if (c.space_hand && ImGui::IsMouseDown(ImGuiMouseButton_Left) && !g.pointer_down) {
    g.hand_pan = true;
    return true;
  }
  if (g.alt_hand || (c.typing && c.pressed && io.KeyAlt && !g.pointer_down && c.hovered)) {
    if (ImGui::IsMouseDown(ImGuiMouseButton_Left)) pan_view_by(c.state, {io.MouseDelta.x, io.MouseDelta.y});
    g.alt_hand = ImGui::IsMouseDown(ImGuiMouseButton_Left);
    g.hand_pan = g.alt_hand;
    return true;
  }
  return false;
}

// Guides out of the rulers, in an unrotated view. True when the drag ends
// the pass.
bool guide_drag_ends_pass(CanvasPass& c) {
  if (c.space_hand || (c.view.rotation & 3) != 0) return false;
  GuideDragInput in{c.pressed && !c.g.pointer_down, c.released, c.hovered, c.press_origin, c.pointer, c.widget, c.canvas};
  GuideDragStep step = step_guide_drag(c.state, c.t, c.g.guide_drag, in);
  c.g.guide_drag = step.drag;
  if (step.cursor == GuideCursor::kResizeHorizontal) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
  if (step.cursor == GuideCursor::kResizeVertical) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNS);
  if (step.command) (void)run_command_from_gui(c.state, step.command->id, step.command->params);
  return step.ends_pass;
}

// The pointer events of the active tool this frame: a press with its click
// count, drags, the hand tool's hold (a press held still for half a second
// becomes an Alt press), the release and a move while no button is down.
std::vector<engine::PointerEvent> tool_pointer_events(CanvasPass& c) {
  CanvasGestures& g = c.g;
  const ImGuiIO& io = c.io;
  const ScreenRect& canvas = c.canvas;
  const std::optional<ScreenPoint>& pointer = c.pointer;
  const std::optional<ScreenPoint>& press_origin = c.press_origin;
  std::vector<engine::PointerEvent> events;
  engine::Mods mods = frame_mods(c.space_hand);
  auto at = [&](ScreenPoint p, engine::PointerPhase phase, std::uint8_t clicks, engine::Mods m) {
    Point pt = screen_to_canvas_point(c.t, p);
    events.push_back({pt.x, pt.y, clicks, phase, m});
  };
  const ScreenRect& press_area = (c.view.rotation & 3) == 0 ? canvas : c.widget;
  bool gesture = g.pointer_down;
  double now = ImGui::GetTime();
  if (!c.space_hand && c.pressed && press_origin && c.hovered && press_area.contains(press_origin->x, press_origin->y) &&
      !on_edge_of_window_over_canvas(canvas, *press_origin)) {
    std::uint8_t count = count_click(g.clicks, now, *press_origin, io.MouseDoubleClickTime, io.MouseDoubleClickMaxDist);
    g.clicks = ClickRecord{-std::numeric_limits<double>::infinity(), *press_origin, count};
    at(*press_origin, engine::PointerPhase::Down, count, mods);
    gesture = true;
    g.hold.reset();
  }
  if (gesture && !c.pressed && pointer && (io.MouseDelta.x != 0 || io.MouseDelta.y != 0) &&
      ImGui::IsMouseDown(ImGuiMouseButton_Left))
    at(*pointer, engine::PointerPhase::Drag, 1, mods);
  std::string tool = c.state.engine.tool ? std::string(c.state.engine.tool->id()) : std::string();
  if (gesture && !c.released && tool == "hand" && !io.KeyAlt) {
    if (!g.hold) g.hold = HoldRecord{false, now};
    if (press_origin && pointer && !g.hold->fired &&
        std::hypot(pointer->x - press_origin->x, pointer->y - press_origin->y) < 3 && now - g.hold->start >= 0.5) {
      engine::Mods up = mods, down = mods;
      up.alt = false;
      down.alt = true;
      at(*pointer, engine::PointerPhase::Up, 1, up);
      at(*pointer, engine::PointerPhase::Down, 1, down);
      g.hold->fired = true;
    } else if (!g.hold->fired) {
      c.window.request_repaint_after(std::chrono::milliseconds(100));
    }
  } else if (!gesture) {
    g.hold.reset();
  }
  if (c.released && gesture) {
    ScreenPoint where = pointer ? *pointer : ScreenPoint{(canvas.x0 + canvas.x1) / 2, (canvas.y0 + canvas.y1) / 2};
    if (g.clicks) {
      bool near = std::hypot(where.x - g.clicks->at.x, where.y - g.clicks->at.y) <= io.MouseDoubleClickMaxDist;
      g.clicks = ClickRecord{now, where, static_cast<std::uint8_t>(near ? g.clicks->count : 0)};
    }
    at(where, engine::PointerPhase::Up, 1, mods);
    gesture = false;
  }
  if (!g.pointer_down && !c.pressed && events.empty() && c.hovered && pointer)
    at(*pointer, engine::PointerPhase::Move, 1, mods);
  g.pointer_down = gesture;
  return events;
}

void run_tool_pointer_events(AppState& state, const std::vector<engine::PointerEvent>& events) {
  if (events.empty()) return;
  engine::ViewSettings tv = canvas_tool_view(state);
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  const engine::DocumentRef before = slot ? slot->document : nullptr;
  bool refused = false;
  for (const engine::PointerEvent& e : events)
    if (auto applied = engine::handle_tool_pointer_event(state.engine, e, tv); !applied) {
      show_refusal(state, engine::format_command_error(applied.error()));
      refused = true;
    }
  after_command_update(state);
  // What the tool drew or moved ends the reason a press before was refused.
  slot = engine::active_slot(state.engine);
  if (!refused && slot && slot->document != before) clear_refusal(state);
}

// Ctrl+C, Ctrl+X and Ctrl+V (with Shift while typing, a paste without
// formatting).
void clipboard_key(AppState& state, const uikit::Event& e, bool typing) {
  std::string_view id = e.key == kScanC ? "edit.copy" : e.key == kScanX ? "edit.cut"
                        : (e.mods & uikit::kModShift) && typing ? "edit.pasteWithoutFormatting"
                                                                : "edit.paste";
  // A paste carries the clipboard's text, as the key brought it: the
  // system's, or the text a control client handed over while it is held.
  json::Value params = json::Value::empty_object();
  if (e.key == kScanV && !state.in_control_request)
    if (std::optional<std::string> text = interface_clipboard_text(state)) params.set("text", std::move(*text));
  if (typing) {
    (void)run_command_from_gui(state, id, std::move(params));
  } else if (!state.in_control_request) {
    // Without text to act on, an unavailable copy or paste is no error.
    run_quietly(state, id, std::move(params));
  }
}

// A key for the active tool; Escape it does not take deselects. False for
// a key that is no tool's.
// A keystroke that types into the story: after a pause it begins an undo
// step of its own.
void typing_keystroke(AppState& state, CanvasGestures& g) {
  const double now = ImGui::GetTime();
  if (now - g.typed_at > kTypingPause)
    if (engine::DocumentSlot* slot = engine::active_slot(state.engine)) engine::end_typing_step(*slot);
  g.typed_at = now;
}

bool tool_key(AppState& state, const uikit::Event& e) {
  std::optional<ToolKeyPress> press = tool_key_press(e.key, e.mods);
  if (!press) return false;
  auto handled = engine::handle_tool_key_event(state.engine, press->key, press->mods, canvas_tool_view(state));
  if (press->key == engine::ToolKey::Escape && (!handled || !*handled))
    run_quietly(state, "edit.deselectAll", json::Value::empty_object());
  else if (!handled)
    show_refusal(state, engine::format_command_error(handled.error()));
  after_command_update(state);
  return true;
}

// Keys, clipboard keys, text and the input method, unless a text field
// of the interface, an open drop-down or menu, or a modal window (an open
// dialog, with a field of it focused or not) holds the keyboard. A list
// row clicked last leaves only the keys held with the command key.
// True when text was typed into the story.
bool canvas_keys(CanvasPass& c) {
  AppState& state = c.state;
  CanvasGestures& g = c.g;
  const bool missed = press_on_no_control(c.window.widget_store());
  if (c.text_field || modal_holds_keyboard(state) || popup_holds_keyboard()) return false;
  const bool list = list_holds_keyboard(c.window.widget_store());
  const bool handle_arrows = handle_holds_arrow_keys(c.window.widget_store());
  bool typing = canvas_typing(state);
  bool typed = false;
  for (const uikit::Event& e : c.window.frame_events()) {
    bool command = (e.mods & uikit::kModCtrl) != 0;
    if (list && !(e.kind == uikit::EventKind::key_down && command)) continue;
    // A focused handle's arrows move it, never the selection or the caret.
    if (handle_arrows && e.kind == uikit::EventKind::key_down && !command &&
        (e.key == kScanLeft || e.key == kScanRight || e.key == kScanUp || e.key == kScanDown))
      continue;
    if (missed && typing && !(e.kind == uikit::EventKind::key_down && command)) continue;
    if (e.kind == uikit::EventKind::key_down && command && (e.key == kScanC || e.key == kScanX || e.key == kScanV)) {
      clipboard_key(state, e, typing);
    } else if (e.kind == uikit::EventKind::key_down) {
      // Return and Shift+Return type a break into the story: typing, which
      // joins the step of the text typed round it.
      const bool typed_break = typing && !command && (e.key == kScanReturn || e.key == kScanKeypadEnter);
      std::optional<engine::TypedAtKeys> at_keys;
      if (typed_break) {
        typing_keystroke(state, g);
        at_keys.emplace();
      }
      if (!tool_key(state, e)) continue;
      typing = canvas_typing(state);
    } else if (e.kind == uikit::EventKind::ime_preedit && typing) {
      (void)run_command_from_gui(state, "text.compose", json::Value::object({{"text", e.text}}));
      g.ime_composing = !e.text.empty();
    } else if (e.kind == uikit::EventKind::text && typing && !(e.mods & uikit::kModCtrl)) {
      // Text typed with the command key held is a shortcut's key
      // (Ctrl+Shift+. types ">" as it grows the type), never text: the
      // toolkit's own fields take it so too.
      if (g.ime_composing) {
        g.ime_composing = false;
        (void)run_command_from_gui(state, "text.compose", json::Value::object({{"text", ""}}));
      }
      if (e.text.empty()) continue;
      typing_keystroke(state, g);
      const engine::TypedAtKeys at_keys;
      if (run_command_from_gui(state, "text.insert", json::Value::object({{"text", e.text}}))) typed = true;
    }
  }
  if (!typing) g.ime_composing = false;
  return typed;
}

}  // namespace

bool handle_canvas_input(AppState& state, uikit::Window& window, const ScreenRect& widget, const ScreenRect& canvas) {
  const CanvasView* view = active_view(state);
  if (!view) return false;
  GesturesOfPass kept(state, window.widget_store());
  CanvasGestures& g = kept.g;
  ImGuiIO& io = ImGui::GetIO();
  CanvasPass c{state, window, g, io, *view, widget, canvas, make_view_transform(*view, canvas)};
  c.typing = canvas_typing(state);
  c.text_field = io.WantTextInput;
  track_space(g, window.frame_events());
  g.space_key = g.space && !c.text_field;
  c.space_hand = g.space_key && !c.typing;
  g.space_hand = c.space_hand;
  g.hand_pan = false;
  c.hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
  if (ImGui::IsMousePosValid()) c.pointer = ScreenPoint{io.MousePos.x, io.MousePos.y};
  c.pressed = ImGui::IsMouseClicked(ImGuiMouseButton_Left);
  c.released = ImGui::IsMouseReleased(ImGuiMouseButton_Left);

  wheel_and_pinch(c);
  if (hand_takes_pass(c)) return false;
  if (c.pressed || ImGui::IsMouseDown(ImGuiMouseButton_Left))
    c.press_origin = ScreenPoint{io.MouseClickedPos[0].x, io.MouseClickedPos[0].y};
  if (guide_drag_ends_pass(c)) return false;
  run_tool_pointer_events(state, tool_pointer_events(c));
  return canvas_keys(c);
}

}  // namespace qw::desktop
