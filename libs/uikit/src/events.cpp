#include "qw/uikit/events.hpp"

#include <algorithm>

namespace qw::uikit {

int EventPipeline::add_hook(EventHook hook) {
  hooks_.emplace_back(next_id_, std::move(hook));
  return next_id_++;
}

void EventPipeline::remove_hook(int id) {
  std::erase_if(hooks_, [id](const auto& h) { return h.first == id; });
}

void EventPipeline::filter(std::vector<Event>& events) const {
  for (const auto& [id, hook] : hooks_) hook(events);
}

std::vector<Event> EventPipeline::take_frame(std::vector<Event>& events) {
  bool changed[3] = {false, false, false};
  std::vector<int> keys_changed;
  bool pressed = false;
  bool button_changed = false;
  std::size_t n = 0;
  for (; n < events.size(); ++n) {
    const Event& e = events[n];
    auto b = static_cast<std::size_t>(e.button);
    // Widgets see one pointer position a frame: a move after a button
    // change waits, so the change is seen where it happened (the start and
    // end of a drag).
    if (e.kind == EventKind::mouse_move && button_changed) break;
    if ((e.kind == EventKind::mouse_down || e.kind == EventKind::mouse_up) && b < 3) {
      // One change of a button per frame: a second one would hide the first.
      if (changed[b]) break;
      changed[b] = true;
      button_changed = true;
      pressed |= e.kind == EventKind::mouse_down;
    }
    if (e.kind == EventKind::key_down || e.kind == EventKind::key_up) {
      if (std::find(keys_changed.begin(), keys_changed.end(), e.key) != keys_changed.end()) break;
      keys_changed.push_back(e.key);
    }
    // Typed text after a press goes to the widget the press focuses, which
    // happens only once the press has been seen.
    if ((e.kind == EventKind::text || e.kind == EventKind::key_down) && pressed) break;
  }
  std::vector<Event> out(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(n));
  events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(n));
  return out;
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
