#pragma once
// Questions about one frame's input that widgets ask beyond what the
// toolkit tracks, and key presses taken out of the frame before the
// toolkit's own widgets see them (a shortcut consumes its key).
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "qw/uikit/events.hpp"

struct ImGuiIO;

namespace qw::uikit {

// The modifiers as the interface names them. This is not a Mac: the
// command key is Ctrl, and the Mac command key is never held.
struct Modifiers {
  bool alt = false;
  bool ctrl = false;
  bool shift = false;
  bool mac_cmd = false;
  bool command = false;
  bool operator==(const Modifiers&) const = default;
};
Modifiers modifiers_of(std::uint16_t mods);

// Whether modifiers held satisfy a shortcut's pattern: Alt and Shift the
// pattern names must be held (others may be); with the Mac command key
// named, it must be held and Ctrl exactly when named; with neither Ctrl
// nor command named, neither may be held; else each named one is held.
bool modifiers_match(const Modifiers& pattern, const Modifiers& held);

// Takes every press of `key` in the frame's events whose modifiers `accept`
// admits (releases never count), removes them, and makes the toolkit see
// the key held but not pressed, so no later widget reacts to it. Gives how
// many there were.
int consume_key_presses(std::vector<Event>& events, ImGuiIO& io, int key,
                        const std::function<bool(const Modifiers&)>& accept);

// Whether the frame's events press `key` with `accept`able modifiers,
// leaving them in place; repeats count only when `repeats` is set.
bool has_key_press(const std::vector<Event>& events, int key, const std::function<bool(const Modifiers&)>& accept,
                   bool repeats = true);

// The modifiers held at the frame's first press of `button`, as its event
// carries them (a control request's click its own, which the toolkit's
// live state never sees); none when the frame has no such press.
std::optional<Modifiers> press_modifiers(const std::vector<Event>& events, MouseButton button = MouseButton::left);

}  // namespace qw::uikit
