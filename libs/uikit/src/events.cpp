#include "qw/uikit/events.hpp"

#include <algorithm>
#include <cmath>

namespace qw::uikit {

void EventPipeline::add_hook(EventHook hook) { hooks_.push_back(std::move(hook)); }

void EventPipeline::filter(std::vector<Event>& events) const {
  for (const EventHook& hook : hooks_) hook(events);
}

std::vector<Event> EventPipeline::take_frame(std::vector<Event>& events) {
  bool changed[3] = {false, false, false};
  std::vector<int> keys_changed;
  bool pressed = false;
  bool button_changed = false;
  bool moved = false;
  std::optional<std::uint16_t> press_mods;  // of the frame's last key press
  std::size_t n = 0;
  for (; n < events.size(); ++n) {
    const Event& e = events[n];
    auto b = static_cast<std::size_t>(e.button);
    // Widgets see one pointer position a frame: a move after a button
    // change waits, so the change is seen where it happened (the start and
    // end of a drag).
    if (e.kind == EventKind::mouse_move && button_changed) break;
    // And a release after a move waits too: a drag follows the pointer only
    // while the button is held, so the move must be seen in a frame of its
    // own, or the drag ends where the move before it left it.
    if (e.kind == EventKind::mouse_up && moved) break;
    if (e.kind == EventKind::mouse_move) moved = true;
    if ((e.kind == EventKind::mouse_down || e.kind == EventKind::mouse_up) && b < 3) {
      // One change of a button per frame: a second one would hide the first.
      if (changed[b]) break;
      changed[b] = true;
      button_changed = true;
      pressed |= e.kind == EventKind::mouse_down;
    }
    if (e.kind == EventKind::key_down || e.kind == EventKind::key_up) {
      if (std::find(keys_changed.begin(), keys_changed.end(), e.key) != keys_changed.end()) break;
      // A key pressed is seen with the modifiers it was pressed with: Ctrl
      // let go just after A (as xdotool and quick hands do) waits for the
      // next frame, or the field saw A without Ctrl and did not select all.
      if (press_mods && e.mods != *press_mods) break;
      keys_changed.push_back(e.key);
      if (e.kind == EventKind::key_down) press_mods = e.mods;
    }
    // Typed text after a press goes to the widget the press focuses, which
    // happens only once the press has been seen.
    if ((e.kind == EventKind::text || e.kind == EventKind::key_down) && pressed) break;
  }
  std::vector<Event> out(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(n));
  events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(n));
  return out;
}

namespace {

bool fraction_of_a_notch(float v) { return std::isfinite(v) && v != std::trunc(v); }

// Fingers closer than this have no spread to measure a pinch by.
constexpr float kLeastSpread = 1;

}  // namespace

void WheelPhases::step(Event wheel, Clock::time_point at, std::vector<Event>& out) {
  end_if_paused(at, out);
  if (last_step_) {
    wheel.phase = WheelPhase::move;
  } else if (fraction_of_a_notch(wheel.x) || fraction_of_a_notch(wheel.y)) {
    wheel.phase = WheelPhase::start;
  } else {
    wheel.phase = WheelPhase::none;
  }
  if (wheel.phase != WheelPhase::none) {
    last_step_ = at;
    mods_ = wheel.mods;
  }
  out.push_back(std::move(wheel));
}

void WheelPhases::end_if_paused(Clock::time_point now, std::vector<Event>& out) {
  if (!last_step_ || now - *last_step_ < kPause) return;
  Event end{EventKind::wheel};
  end.mods = mods_;
  end.phase = WheelPhase::end;
  out.push_back(end);
  last_step_.reset();
}

std::optional<WheelPhases::Clock::time_point> WheelPhases::deadline() const {
  if (!last_step_) return std::nullopt;
  return *last_step_ + kPause;
}

std::optional<float> PinchTracker::spread(std::int64_t device) const {
  const Finger* first = nullptr;
  const Finger* second = nullptr;
  for (const Finger& f : fingers_) {
    if (f.device != device) continue;
    if (!first) first = &f;
    else if (!second) second = &f;
    else return std::nullopt;
  }
  if (!second) return std::nullopt;
  return std::hypot(second->x - first->x, second->y - first->y);
}

void PinchTracker::end(std::uint16_t mods, std::vector<Event>& out) {
  if (pinching_) {
    Event e{EventKind::pinch};
    e.mods = mods;
    e.phase = WheelPhase::end;
    out.push_back(e);
  }
  pinching_ = false;
  moved_ = false;
  watched_.reset();
}

void PinchTracker::watch(std::int64_t device) {
  if (std::optional<float> d = spread(device)) {
    watched_ = device;
    first_spread_ = last_spread_ = *d;
  }
}

void PinchTracker::finger_down(std::int64_t device, std::int64_t finger, float x, float y, std::uint16_t mods,
                               std::vector<Event>& out) {
  std::erase_if(fingers_, [&](const Finger& f) { return f.device == device && f.id == finger; });
  fingers_.push_back({device, finger, x, y});
  end(mods, out);
  watch(device);
}

void PinchTracker::finger_move(std::int64_t device, std::int64_t finger, float x, float y) {
  auto it = std::find_if(fingers_.begin(), fingers_.end(),
                         [&](const Finger& f) { return f.device == device && f.id == finger; });
  if (it == fingers_.end() || !std::isfinite(x) || !std::isfinite(y)) return;
  it->x = x;
  it->y = y;
  moved_ |= watched_ == device;
}

void PinchTracker::take_steps(std::uint16_t mods, std::vector<Event>& out) {
  if (!moved_ || !watched_) return;
  moved_ = false;
  const std::optional<float> d = spread(*watched_);
  if (!d || *d < kLeastSpread) return;
  Event e{EventKind::pinch};
  e.mods = mods;
  if (pinching_) {
    e.phase = WheelPhase::move;
    e.scale = *d / last_spread_;
  } else {
    if (first_spread_ < kLeastSpread || std::abs(*d / first_spread_ - 1) < kSlop) return;
    pinching_ = true;
    e.phase = WheelPhase::start;
    e.scale = *d / first_spread_;
  }
  last_spread_ = *d;
  out.push_back(e);
}

void PinchTracker::finger_up(std::int64_t device, std::int64_t finger, std::uint16_t mods, std::vector<Event>& out) {
  const auto gone = std::erase_if(fingers_, [&](const Finger& f) { return f.device == device && f.id == finger; });
  if (gone == 0) return;
  if (watched_ == device || pinching_) end(mods, out);
  // Three fingers less one: the two left may pinch.
  if (!watched_) watch(device);
}

Event mouse_move(float x, float y) { return Event{EventKind::mouse_move, x, y}; }
Event mouse_press(float x, float y, MouseButton b) { return Event{EventKind::mouse_down, x, y, b}; }
Event mouse_release(float x, float y, MouseButton b) { return Event{EventKind::mouse_up, x, y, b}; }
Event typed_text(std::string text) {
  Event e{EventKind::text};
  e.text = std::move(text);
  return e;
}
Event key_press(int scancode, std::uint16_t mods) {
  Event e{EventKind::key_down};
  e.key = scancode;
  e.mods = mods;
  return e;
}
Event key_release(int scancode, std::uint16_t mods) {
  Event e{EventKind::key_up};
  e.key = scancode;
  e.mods = mods;
  return e;
}

}  // namespace qw::uikit
