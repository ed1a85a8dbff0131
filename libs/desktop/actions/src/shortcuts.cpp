/*
 * Looks up, reads, writes and compares keyboard shortcuts kept as texts such as "Cmd+Shift+K". The
 * effective text for an id comes from the user's overrides first and the built-in defaults after
 * that, and the listing and the conflict search build on that lookup. Parsing turns a text into
 * modifiers and a key code, recording turns a pressed key into a text, and the display form is for
 * showing only. Nothing here changes state: callers pass in the overrides and the command table,
 * or an AppState that holds both.
 */
#include "qw/desktop/actions/shortcuts.hpp"

#include <array>

#include "qw/desktop/actions/action_registry.hpp"
#include "qw/desktop/shell/app_state.hpp"
#include "qw/desktop/shell/translate_variants.hpp"
#include "qw/uikit/key_names.hpp"
#include "qw/uikit/keys.hpp"

namespace qw::desktop {

namespace {

// Splits at every plus and keeps empty pieces: "Cmd+K" gives "Cmd" and "K", "Cmd++" gives "Cmd"
// and two empty ones. Even an empty text yields one piece. The pieces are views, valid only as
// long as the text they were cut from.
std::vector<std::string_view> split_plus(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (true) {
    std::size_t plus = text.find('+', start);
    pieces.push_back(text.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start));
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  return pieces;
}

struct PunctuationKey {
  char c;
  int key;
};
// Read in both directions, from sign to key by parse_shortcut_text and from key to sign by
// key_sign. Each sign and each key may therefore stand here only once, or the two would disagree.
constexpr auto kPunctuation = std::to_array<PunctuationKey>({{'\'', uikit::kKeyApostrophe},
                                                             {',', uikit::kKeyComma},
                                                             {'-', uikit::kKeyMinus},
                                                             {'.', uikit::kKeyPeriod},
                                                             {'/', uikit::kKeySlash},
                                                             {';', uikit::kKeySemicolon},
                                                             {'=', uikit::kKeyEquals},
                                                             {'[', uikit::kKeyLeftBracket},
                                                             {'\\', uikit::kKeyBackslash},
                                                             {']', uikit::kKeyRightBracket}});

}  // namespace

std::optional<std::string> shortcut_text_for(const ShortcutOverrides& overrides, const engine::CommandTable& table,
                                             std::string_view id) {
  // An override decides alone, even when it is empty: an empty text means the shortcut was taken
  // away, so the lookup stops instead of falling back to the default.
  if (auto it = overrides.find(std::string(id)); it != overrides.end()) {
    if (it->second.empty()) return std::nullopt;
    return it->second;
  }
  // The command table is asked before the interface actions, so a command's default wins where
  // both know the id.
  if (const engine::CommandDescriptor* command = table.find(id); command && command->shortcut)
    return std::string(*command->shortcut);
  if (const InterfaceAction* action = find_interface_action(id); action && action->shortcut)
    return std::string(*action->shortcut);
  return std::nullopt;
}

std::optional<std::string> shortcut_text_for(const AppState& state, std::string_view id) {
  return shortcut_text_for(state.ui.shortcuts, state.engine.table(), id);
}

std::string format_shortcut_for_display(std::string_view text) { return format_shortcut_for_display({}, text); }

std::string format_shortcut_for_display(std::string_view language, std::string_view text) {
  std::string_view key;
  std::string_view modifiers;
  // A plus at the end is the key itself and not a separator. For "Cmd++" the key is "+" and the
  // modifiers shrink from "Cmd+" to "Cmd".
  if (!text.empty() && text.back() == '+') {
    key = "+";
    modifiers = text.substr(0, text.size() - 1);
    while (!modifiers.empty() && modifiers.back() == '+') modifiers.remove_suffix(1);
  } else if (std::size_t plus = text.rfind('+'); plus != std::string_view::npos) {
    key = text.substr(plus + 1);
    modifiers = text.substr(0, plus);
  } else {
    key = text;
  }
  std::vector<std::string_view> tokens = modifiers.empty() ? std::vector<std::string_view>{} : split_plus(modifiers);
  auto has = [&](std::string_view t) {
    for (std::string_view x : tokens)
      if (x == t) return true;
    return false;
  };
  // The modifiers are written in a fixed order, whatever order the text had them in, and a token
  // that is none of the four is dropped.
  std::string out;
  if (has("Ctrl")) out += "Ctrl+";
  if (has("Alt")) out += "Alt+";
  if (has("Shift")) out += "Shift+";
  // Cmd is shown as Ctrl, so "Cmd+K" reads "Ctrl+K". The second test keeps a text that holds both
  // from showing Ctrl twice.
  if (has("Cmd") && !has("Ctrl")) out += "Ctrl+";
  out += key;
  return translate_key_names(language, out);
}

// Modifier names may come in any order but have to match in letter case. Texts with modifiers
// alone, such as "Cmd+Shift", give no shortcut.
std::optional<KeyboardShortcut> parse_shortcut_text(std::string_view text) {
  KeyboardShortcut s;
  std::optional<int> key;
  for (std::string_view piece : split_plus(text)) {
    if (piece.empty()) continue;
    if (piece == "Cmd") {
      s.mods.command = true;
    } else if (piece == "Ctrl") {
      s.mods.ctrl = true;
    } else if (piece == "Alt") {
      s.mods.alt = true;
    } else if (piece == "Shift") {
      s.mods.shift = true;
    } else {
      // A single sign is looked for in the punctuation table first; names and other characters go
      // to key_from_name, except Delete, which is mapped here.
      std::optional<int> found;
      if (piece.size() == 1)
        for (const PunctuationKey& p : kPunctuation)
          if (p.c == piece[0]) found = p.key;
      if (!found) found = piece == "Delete" ? std::optional<int>(uikit::kKeyDelete) : uikit::key_from_name(piece);
      // Overwrites what an earlier piece found, even with nothing, so the last piece that is no
      // modifier decides: "A+B" means B.
      key = found;
    }
  }
  if (text == "-" || text.ends_with("+-")) key = uikit::kKeyMinus;
  if (!key) return std::nullopt;
  s.key = *key;
  return s;
}

// Empty for a key outside the punctuation table, such as a letter.
std::optional<char> key_sign(int key) {
  for (const PunctuationKey& p : kPunctuation)
    if (p.key == key) return p.c;
  return std::nullopt;
}

// Cmd, Alt, Shift and the key's name, in this order. The order matters because
// find_shortcut_conflicts compares whole texts.
std::string shortcut_text_from_key(const uikit::Modifiers& mods, int key) {
  std::string out;
  if (mods.command) out += "Cmd+";
  if (mods.alt) out += "Alt+";
  if (mods.shift) out += "Shift+";
  out += uikit::key_name(key);
  return out;
}

// Pairs of id and text, interface actions first and then commands in table order. Ids without an
// effective shortcut are left out, including those whose override is empty.
std::vector<std::pair<std::string, std::string>> list_effective_shortcuts(const ShortcutOverrides& overrides,
                                                                          const engine::CommandTable& table) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const InterfaceAction& a : interface_actions())
    if (auto text = shortcut_text_for(overrides, table, a.id)) out.emplace_back(std::string(a.id), std::move(*text));
  for (const engine::CommandDescriptor& c : table.rows())
    if (auto text = shortcut_text_for(overrides, table, c.id)) out.emplace_back(std::string(c.id), std::move(*text));
  return out;
}

std::vector<std::pair<std::string, std::string>> list_effective_shortcuts(const AppState& state) {
  return list_effective_shortcuts(state.ui.shortcuts, state.engine.table());
}

// The ids other than the given one that use the same text. The comparison is exact, so
// "Alt+Shift+K" and "Shift+Alt+K" count as different. No shortcut conflicts with nothing.
std::vector<std::string> find_shortcut_conflicts(const std::vector<std::pair<std::string, std::string>>& shortcuts,
                                                 std::string_view id, const std::optional<std::string>& shortcut) {
  std::vector<std::string> out;
  if (!shortcut) return out;
  for (const auto& [other, text] : shortcuts)
    if (other != id && text == *shortcut) out.push_back(other);
  return out;
}

}  // namespace qw::desktop
