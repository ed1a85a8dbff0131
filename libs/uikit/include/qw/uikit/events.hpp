#pragma once
// The per-frame event list: what the platform reported (or a test
// injected) since the last frame, passed through hooks that may drop,
// change or add events before any widget sees them, and recorded for
// replay.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qw::uikit {

enum class EventKind : std::uint8_t {
  mouse_move,
  mouse_down,
  mouse_up,
  wheel,
  key_down,
  key_up,
  text,         // typed text, UTF-8
  ime_preedit,  // text being composed by an input method
  drop_file,    // a file dropped on the window (text holds the path)
  close,        // the window was asked to close
  screenshot,   // take a screenshot of this frame (text holds the tag)
  focus_lost,
  focus_gained,
};

enum class MouseButton : std::uint8_t { left = 0, right = 1, middle = 2 };

// Where a wheel event stands in a touchpad's scroll gesture; `none` for a
// wheel's steps (and wherever the platform does not tell).
enum class WheelPhase : std::uint8_t { none, start, move, end, cancel };

// Modifier bits.
inline constexpr std::uint16_t kModShift = 1, kModCtrl = 2, kModAlt = 4, kModSuper = 8;

struct Event {
  EventKind kind = EventKind::mouse_move;
  float x = 0, y = 0;  // points, for mouse events; wheel steps for wheel
  MouseButton button = MouseButton::left;
  int key = 0;  // SDL scancode
  std::uint16_t mods = 0;  // held at the event (keys, buttons, wheel)
  std::string text;
  bool repeat = false;  // a key press the keyboard repeats
  WheelPhase phase = WheelPhase::none;
  bool operator==(const Event&) const = default;
};

// A hook sees the whole list of a frame and may remove, change or add
// events.
using EventHook = std::function<void(std::vector<Event>&)>;

// Events frame by frame, as recorded; replaying gives each frame its list.
struct EventRecording {
  std::vector<std::vector<Event>> frames;
};

// The hooks in the order they were added, and the split of a list into what
// one frame may take: widgets look at a button's or a key's state once a
// frame, so a press and its release in one list would be lost; a second
// change of a button or key, typed text after a press and a pointer move
// after a button change wait for the next frame.
class EventPipeline {
 public:
  int add_hook(EventHook hook);
  void remove_hook(int id);
  // Runs the hooks over `events`.
  void filter(std::vector<Event>& events) const;
  // Moves into the result the events this frame takes; the rest stay in
  // `events`.
  static std::vector<Event> take_frame(std::vector<Event>& events);

 private:
  std::vector<std::pair<int, EventHook>> hooks_;
  int next_id_ = 1;
};

// Shorthands for tests and scripted input.
Event mouse_move(float x, float y);
Event mouse_press(float x, float y, MouseButton b = MouseButton::left);
Event mouse_release(float x, float y, MouseButton b = MouseButton::left);
Event typed_text(std::string text);
Event key_press(int scancode, std::uint16_t mods = 0);
Event key_release(int scancode, std::uint16_t mods = 0);

}  // namespace qw::uikit
