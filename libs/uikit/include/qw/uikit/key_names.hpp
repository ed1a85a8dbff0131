#pragma once
// The names of keys as shortcut texts, tool keys and scripted input write
// them ("A", "F9", "Escape", "PageUp", "Equals"), by the position codes key
// events carry. Keypad keys are named as the keys they stand for.
#include <optional>
#include <string_view>

namespace qw::uikit {

// The key's name; empty for a key that has none.
std::string_view key_name(int key);

// The key of a name: the names `key_name` gives, exactly; then, ignoring
// ASCII case, the aliases "up", "down", "left", "right", "enter", "return",
// "esc", "escape", "tab", "space", "delete" and "backspace". None for any
// other text.
std::optional<int> key_from_name(std::string_view name);

// The key a keypad key stands for (keypad 1 for 1, keypad Enter for Enter);
// any other key unchanged.
int main_key(int key);

// The keypad's plus key, which shortcuts name "Plus".
inline constexpr int kKeyPlus = 87;

}  // namespace qw::uikit
