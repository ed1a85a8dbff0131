#pragma once
// Keyboard shortcuts as texts: modifier tokens and the key joined by "+",
// the key last ("Cmd+Shift+S", "Cmd+Alt+'", "Shift+F9", "Cmd++"). "Cmd" is
// the platform's command key, Ctrl here; "Ctrl" is the Ctrl key as such.
// The defaults come from the command table and the interface actions; the
// interface state's "shortcuts" map overrides them (an empty text: none).
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qw/engine/table.hpp"
#include "qw/uikit/frame_input.hpp"

namespace qw::desktop {

struct AppState;

using ShortcutOverrides = std::map<std::string, std::string>;

// The shortcut in force for an id: the override, else the command's
// default, else the interface action's; none for an empty override or an id
// without one.
std::optional<std::string> shortcut_text_for(const ShortcutOverrides& overrides, const engine::CommandTable& table,
                                             std::string_view id);
std::optional<std::string> shortcut_text_for(const AppState& state, std::string_view id);

// The text shown in menus and lists: Ctrl, Alt and Shift in that order,
// then Ctrl for Cmd (unless Ctrl was named), then the key: "Cmd+Shift+S"
// shows as "Shift+Ctrl+S".
std::string format_shortcut_for_display(std::string_view text);
// The same in an interface language: the modifiers and the names of keys
// as its keyboards print them ("Strg+Umschalt+S"), letters as they are.
std::string format_shortcut_for_display(std::string_view language, std::string_view text);

struct KeyboardShortcut {
  uikit::Modifiers mods;
  int key = 0;
  bool operator==(const KeyboardShortcut&) const = default;
};

// The modifiers and key of a text; none when it names no key (a later key
// token replaces an earlier one, and an unknown last token leaves none).
std::optional<KeyboardShortcut> parse_shortcut_text(std::string_view text);

// The sign a punctuation key types without Shift (a backslash for
// Backslash, '=' for Equals), as shortcut texts may name it; none for any
// other key.
std::optional<char> key_sign(int key);

// The text of a key pressed with modifiers: "Cmd+", "Alt+", "Shift+" as
// held, then the key's name (Ctrl apart from the command key is not
// written).
std::string shortcut_text_from_key(const uikit::Modifiers& mods, int key);

// Every (id, shortcut) in force: the interface actions in their order, then
// the commands in table order; ids without a shortcut are left out.
std::vector<std::pair<std::string, std::string>> list_effective_shortcuts(const ShortcutOverrides& overrides,
                                                                          const engine::CommandTable& table);
std::vector<std::pair<std::string, std::string>> list_effective_shortcuts(const AppState& state);

// The ids of `shortcuts` other than `id` whose shortcut is `shortcut` byte
// for byte, in the list's order: what assigning `shortcut` to `id` collides
// with. None when no shortcut is given.
std::vector<std::string> find_shortcut_conflicts(const std::vector<std::pair<std::string, std::string>>& shortcuts,
                                                 std::string_view id, const std::optional<std::string>& shortcut);

}  // namespace qw::desktop
