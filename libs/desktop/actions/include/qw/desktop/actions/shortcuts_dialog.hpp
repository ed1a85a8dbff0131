#pragma once
// Keyboard Shortcuts: every command and interface action with the
// shortcut in force, searched by label or id; a shortcut is recorded from
// the next key pressed and takes effect at once (window.setShortcut), so
// the dialog has nothing to do on OK.
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "qw/desktop/dialogs/dialog_registry.hpp"
#include "qw/engine/table.hpp"
#include "qw/uikit/events.hpp"

namespace qw::desktop {

struct ShortcutEntry {
  std::string_view id, label;
  std::string menu_path;  // a command's menu, joined with " › "; empty for an action
  bool operator==(const ShortcutEntry&) const = default;
};

// The commands in table order, then the interface actions, those whose
// label (as `language` shows it, or in English) or id holds the query
// (ignoring case), sorted by the label shown (equal labels keep their
// order).
std::vector<ShortcutEntry> shortcut_entries(const engine::CommandTable& table, std::string_view query,
                                            std::string_view language = {});

// The name the list gives a command or action: its label without the
// trailing "…" that says it asks more, translated ("Save As…" is
// "Speichern unter" in German, as the catalogue names it bare). A label
// whose bare name the catalogue lacks is named by its translation less the
// "…" and the space a language sets before it ("Speichern unter …"), so
// that no name shows in English where its label is translated.
std::string shortcut_list_name(std::string_view language, std::string_view label);

// What the recorder makes of a frame's events: nothing yet (no key, or
// modifiers alone), Escape (stop recording, change nothing), or the
// shortcut text ("" for Backspace alone: no shortcut).
struct RecordEscape {
  bool operator==(const RecordEscape&) const = default;
};
using RecordedKey = std::variant<std::monostate, RecordEscape, std::string>;
RecordedKey recorded_shortcut(const std::vector<uikit::Event>& events);

// The line under the list after a shortcut was set: the error, "Also used
// by: …" with the other ids holding it, or nothing.
std::string shortcut_message(const CommandOutcome& outcome);

DialogKind keyboard_shortcuts_dialog_kind();

}  // namespace qw::desktop
