#pragma once
// The per-frame event list: what the platform reported (or a test
// injected) since the last frame, passed through hooks that may drop,
// change or add events before any widget sees them, and recorded for
// replay.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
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
  pinch,  // two fingers spreading or closing (scale holds the step)
};

enum class MouseButton : std::uint8_t { left = 0, right = 1, middle = 2 };

// Where a wheel event stands in a touchpad's scroll gesture, and a pinch
// event in its pinch; `none` for a wheel's steps.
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
  // For a pinch: the fingers' spread now over their spread at the last
  // step (2 when it doubled); 1 at its end.
  float scale = 1;
  bool operator==(const Event&) const = default;
};

// The phases of a touchpad's scroll gesture where the platform gives none
// (SDL 2 does not): a step of a fraction of a notch comes from a device
// that scrolls smoothly and begins a gesture, the steps after it move it,
// and a pause of `kPause` without a step ends it. Whole steps outside a
// gesture are a wheel's and keep the phase `none`.
class WheelPhases {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kPause{300};
  // Appends `wheel`, a wheel event read at `at`, with its phase; before it
  // the end of a gesture whose pause ran out.
  void step(Event wheel, Clock::time_point at, std::vector<Event>& out);
  // Appends the end of the gesture under way when its pause has run out.
  void end_if_paused(Clock::time_point now, std::vector<Event>& out);
  // When the gesture under way ends unless another step comes.
  std::optional<Clock::time_point> deadline() const;

 private:
  std::optional<Clock::time_point> last_step_;
  std::uint16_t mods_ = 0;
};

// Two fingers on one touch surface pinching, as pinch events: a pinch
// starts once the fingers' spread has changed by `kSlop` of what it was
// when the second finger came down, steps with the moves read in each
// frame (`take_steps`, so that two fingers moving together, a scroll, are
// measured together and do not zoom) and ends when a finger lifts or a
// third one comes down. Positions are in points.
class PinchTracker {
 public:
  static constexpr float kSlop = 0.08f;
  void finger_down(std::int64_t device, std::int64_t finger, float x, float y, std::uint16_t mods,
                   std::vector<Event>& out);
  void finger_move(std::int64_t device, std::int64_t finger, float x, float y);
  void finger_up(std::int64_t device, std::int64_t finger, std::uint16_t mods, std::vector<Event>& out);
  // Appends the pinch's step for the moves since the last call, if any.
  void take_steps(std::uint16_t mods, std::vector<Event>& out);
  // Whether moves wait for `take_steps`.
  bool has_moves() const { return moved_; }

 private:
  struct Finger {
    std::int64_t device = 0, id = 0;
    float x = 0, y = 0;
  };
  // The spread of the two fingers of `device`, when it has exactly two.
  std::optional<float> spread(std::int64_t device) const;
  void end(std::uint16_t mods, std::vector<Event>& out);
  // Takes the two fingers of `device` as a pinch to come, when it has two.
  void watch(std::int64_t device);

  std::vector<Finger> fingers_;
  std::optional<std::int64_t> watched_;  // the device whose two fingers may pinch
  float first_spread_ = 0, last_spread_ = 0;
  bool pinching_ = false;
  bool moved_ = false;
};

// A hook sees the whole list of a frame and may remove, change or add
// events.
using EventHook = std::function<void(std::vector<Event>&)>;

// The hooks in the order they were added, and the split of a list into what
// one frame may take: widgets look at a button's or a key's state once a
// frame, so a press and its release in one list would be lost; a second
// change of a button or key, typed text after a press, a pointer move
// after a button change and a release after a pointer move wait for the
// next frame.
class EventPipeline {
 public:
  void add_hook(EventHook hook);
  // Runs the hooks over `events`.
  void filter(std::vector<Event>& events) const;
  // Moves into the result the events this frame takes; the rest stay in
  // `events`.
  static std::vector<Event> take_frame(std::vector<Event>& events);

 private:
  std::vector<EventHook> hooks_;
};

// Shorthands for tests and scripted input.
Event mouse_move(float x, float y);
Event mouse_press(float x, float y, MouseButton b = MouseButton::left);
Event mouse_release(float x, float y, MouseButton b = MouseButton::left);
Event typed_text(std::string text);
Event key_press(int scancode, std::uint16_t mods = 0);
Event key_release(int scancode, std::uint16_t mods = 0);

}  // namespace qw::uikit
