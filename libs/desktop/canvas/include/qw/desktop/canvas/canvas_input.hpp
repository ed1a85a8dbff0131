#pragma once
// The canvas's input pass, frame by frame: wheel zoom and pan, the hand
// pans (middle button, Space, Alt while typing), guides out of the rulers,
// then pointer events for the active tool with their click counts and the
// hand tool's long press, and the keys, clipboard keys, typed text and
// input-method text the active tool or the engine takes.
#include <cstdint>
#include <optional>

#include "qw/desktop/shell/app_state.hpp"
#include "qw/engine/tool.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

// A wheel step of the mouse, in screen points of scrolling.
inline constexpr double kWheelStepPoints = 50;
// The toolkit's scroll-to-zoom speed: e^(speed × points).
inline constexpr double kScrollZoomSpeed = 1.0 / 200;

// Zoom by the Command wheel: 1 + 0.003 × dy, kept within 0.5 … 2.
double command_wheel_factor(double dy);

// One frame's wheel over the canvas at `pointer`: a zoom with Command (or
// with Alt, by the scroll-to-zoom speed), a pan otherwise.
void apply_wheel(AppState& state, ScreenPoint pointer, double dx, double dy, bool command, bool alt);
// A wheel event's steps across and down: with Shift a wheel that only turns
// up or down scrolls sideways.
ScreenPoint wheel_steps(float x, float y, bool shift);

// Scrolls the active view so the picture follows a pointer movement.
void pan_view_by(AppState& state, ScreenPoint screen_delta);

// The click record chaining presses into double and triple clicks.
struct ClickRecord {
  double time = 0;  // seconds; −∞ while the press is held
  ScreenPoint at;
  std::uint8_t count = 1;
  bool operator==(const ClickRecord&) const = default;
};
// The count of a press at `at`: one more than the record's when within the
// delay and the distance of it, at most 255; else 1.
std::uint8_t count_click(const std::optional<ClickRecord>& record, double now, ScreenPoint at, double delay,
                         double distance);

// The key of the active tool for a key's scancode; none for the keys the
// canvas does not pass on.
std::optional<engine::ToolKey> tool_key_for_scancode(int scancode);

// The key and modifiers a key press gives the active tool, if it gets the
// press: a Ctrl chord is a shortcut, but for Ctrl with the left and right
// arrows, which move the caret by words, and with Home and End, which the
// type tool's key table moves as without Ctrl.
struct ToolKeyPress {
  engine::ToolKey key;
  engine::Mods mods;
};
std::optional<ToolKeyPress> tool_key_press(int scancode, std::uint16_t mods);

// The settings handed to the tool with each event.
engine::ViewSettings canvas_tool_view(const AppState& state);

// The frame's input of the canvas widget just laid out (the last item):
// `widget` holds the rulers, `canvas` is the view-frame rectangle. True
// when text was typed into a story this frame.
bool handle_canvas_input(AppState& state, uikit::Window& window, const ScreenRect& widget, const ScreenRect& canvas);

// The guide being dragged out of a ruler in the window, if any.
struct GuideDrag;
std::optional<GuideDrag> canvas_guide_drag(const AppState& state, uikit::Window& window);

// The hand of the canvas in the window: Space held over it while no text
// is typed (the open hand), and a pan by the hand, Space, Alt while
// typing or the middle button, under way (the closed hand). `space_key`
// is the Space key held while no field of the interface takes it, typed
// text or not; `gesture` a tool's pointer gesture under way.
struct CanvasHand {
  bool space = false;
  bool panning = false;
  bool space_key = false;
  bool gesture = false;
};
CanvasHand canvas_hand(const AppState& state, uikit::Window& window);

// Whether the active tool takes typed text now.
bool canvas_typing(AppState& state);

}  // namespace qw::desktop
