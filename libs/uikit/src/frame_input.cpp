/*
 * Answers which keys and mouse buttons went down from a list of events, and can take key presses
 * out of it. Key queries share one test, which hands the event's modifiers to the caller's
 * `accept`. Consuming changes both the list and the toolkit's key state, so later queries of
 * either miss that press.
 */
#include "qw/uikit/frame_input.hpp"

#include <imgui.h>

#include <algorithm>
#include <cfloat>

namespace qw::uikit {

Modifiers modifiers_of(std::uint16_t mods) {
  Modifiers m;
  m.alt = mods & kModAlt;
  m.ctrl = mods & kModCtrl;
  m.shift = mods & kModShift;
  // Ctrl counts as command too, so a pattern asking for either matches it.
  m.command = m.ctrl;
  return m;
}

// Extra Alt or Shift is tolerated, extra Ctrl is not: a pattern of nothing matches held Shift but
// not Ctrl+Shift.
bool modifiers_match(const Modifiers& pattern, const Modifiers& held) {
  if ((pattern.alt && !held.alt) || (pattern.shift && !held.shift)) return false;
  if (pattern.mac_cmd) return held.mac_cmd && held.ctrl == pattern.ctrl;
  if (!pattern.ctrl && !pattern.command) return !held.ctrl && !held.command;
  return (!pattern.ctrl || held.ctrl) && (!pattern.command || held.command);
}

namespace {
bool is_press(const Event& e, int key, const std::function<bool(const Modifiers&)>& accept, bool repeats) {
  return e.kind == EventKind::key_down && e.key == key && (repeats || !e.repeat) &&
         (!accept || accept(modifiers_of(e.mods)));
}
}  // namespace

int consume_key_presses(std::vector<Event>& events, ImGuiIO& io, int key,
                        const std::function<bool(const Modifiers&)>& accept) {
  // Auto-repeats are erased and counted too, so the result can exceed one.
  const auto n = std::erase_if(events, [&](const Event& e) { return is_press(e, key, accept, true); });
  // The toolkit saw the press when the frame began; a duration above 0 but
  // below the repeat delay reads as held, not pressed.
  if (n > 0 && key >= 0 && key < static_cast<int>(IM_ARRAYSIZE(io.KeysDownDuration)) &&
      io.KeysDownDuration[key] == 0.0f)
    io.KeysDownDuration[key] = FLT_MIN;
  return static_cast<int>(n);
}

bool has_key_press(const std::vector<Event>& events, int key, const std::function<bool(const Modifiers&)>& accept,
                   bool repeats) {
  return std::any_of(events.begin(), events.end(), [&](const Event& e) { return is_press(e, key, accept, repeats); });
}

// The earliest press wins; none differs from a press without modifiers.
std::optional<Modifiers> press_modifiers(const std::vector<Event>& events, MouseButton button) {
  for (const Event& e : events)
    if (e.kind == EventKind::mouse_down && e.button == button) return modifiers_of(e.mods);
  return std::nullopt;
}

}  // namespace qw::uikit
