#pragma once
// The questions panels, bars and the canvas ask about the current frame's
// input, and the few records of the interface state that several of them
// keep. A query that consumes key presses removes them from the frame, so
// no widget after it sees them.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <imgui.h>

#include "qw/desktop/shell/interface_state.hpp"
#include "qw/uikit/events.hpp"
#include "qw/uikit/frame_input.hpp"

namespace qw::desktop {

struct AppState;

// ---- Records ----

// The canvas's wheel gesture: whether one is in progress and whether Alt
// belongs to it (held when it began, or pressed on the way).
struct WheelGesture {
  bool alt = false;
  bool in_gesture = false;
  bool operator==(const WheelGesture&) const = default;
};
// The gesture after the frame's wheel events, in order, on the record
// "canvas_wheel_alt" (rewritten every frame);
// `step`, when given, is called after each wheel event with the gesture as
// that event left it, so each step is taken with its own Alt.
using WheelStep = std::function<void(const uikit::Event& wheel, const WheelGesture& gesture)>;
WheelGesture update_wheel_gesture(uikit::WidgetStore& store, const std::vector<uikit::Event>& events,
                                  const WheelStep& step = {});

// ---- Queries ----

// Whether a modal window of the interface (the open dialog, the Quick
// Apply palette) holds the keyboard: every key goes to it, none to the
// canvas or to the shortcuts, whether or not one of its fields is focused.
bool modal_holds_keyboard(const AppState& state);
// Whether a drop-down, menu or list of the interface is open in the
// current toolkit context: it holds the keyboard as a modal window does, so
// the keys typed while it shows go to it (its entry field, if it has one)
// and never to the canvas, the tools or the shortcuts.
bool popup_holds_keyboard();
// Whether a row of a list of the interface (a panel's layers, pages,
// swatches, styles, links) was the last thing clicked in the current
// toolkit context, so that the toolkit's keyboard focus is on it, or a
// slider or number field of the interface was the last thing dragged: the
// keys typed then are the list's (or nobody's), none reaching the canvas,
// the tools or the shortcuts of a plain key; those held with the command
// key or Alt still run, as from anywhere in the window.
bool list_holds_keyboard(uikit::WidgetStore& store);
// Whether the last press of the primary button landed in a window of the
// interface on no control (a panel's label or icon, the space between its
// fields): nothing holds the keyboard then, and the text and editing keys
// typed next reach no story, where a click aimed at a field that moved
// left the caret's selected story to take them.
bool press_on_no_control(uikit::WidgetStore& store);

// A handle of the interface that moves by the arrow keys while it has the
// keyboard focus (a floating panel's grip or resize grip, a divider) says
// so in each frame it has it; `handle_holds_arrow_keys` then tells the
// canvas, which reads its keys before the floating panels are drawn, that
// the arrow keys of the next frame are the handle's: a click on a floating
// panel's grip and Left moved the panel and the selected frame both.
void claim_arrow_keys(ImGuiID handle);
bool handle_holds_arrow_keys(uikit::WidgetStore& store);

struct DroppedFiles {
  std::vector<std::string> paths;
  std::optional<ImVec2> pointer;
};
DroppedFiles dropped_files(const std::vector<uikit::Event>& events, const ImGuiIO& io);

// The spin field's keys: Up with Shift, then Up without Ctrl or command,
// then the same for Down, each consumed; and whether Shift is held now.
struct SpinKeys {
  bool up = false, down = false, shift = false;
};
SpinKeys spin_keys(std::vector<uikit::Event>& events, ImGuiIO& io);

// Consumes the presses of `key` whose modifiers match `pattern` (see
// uikit::modifiers_match); whether there was one.
bool consume_shortcut(std::vector<uikit::Event>& events, ImGuiIO& io, int key, const uikit::Modifiers& pattern);

// Consumes this frame's presses of Escape made without Ctrl or command;
// whether there was one (a drag in progress gives up on it).
bool memory_area_query(std::vector<uikit::Event>& events, ImGuiIO& io);

// A button held down for more than 0.35 s (the tool buttons' flyouts).
inline constexpr double kLongPressSeconds = 0.35;
bool is_long_press(bool down, double held_seconds);

struct CanvasWheel {
  ImVec2 scroll{0, 0};
  float zoom = 1;  // this frame's zoom factor, from the pinch under way; 1 for none
  uikit::Modifiers mods;
  std::optional<ImVec2> pointer;
};
CanvasWheel canvas_wheel(const std::vector<uikit::Event>& events, const ImGuiIO& io);

}  // namespace qw::desktop
