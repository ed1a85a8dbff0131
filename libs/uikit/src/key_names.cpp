/*
 * Translates between key position codes and their names, in both directions from the same constant
 * tables. Going to a name, a keypad key is first folded onto its main key, so both give one name
 * and a round trip ends at the main key. Letters, digits and function keys are found by arithmetic
 * on their ranges, the rest by a table search. Going back, exact names are tried before the
 * aliases, which ignore ASCII case. Returned names view static text and stay valid.
 */
#include "qw/uikit/key_names.hpp"

#include <array>
#include <string>

#include "qw/base/ascii.hpp"
#include "qw/uikit/keys.hpp"

namespace qw::uikit {

namespace {

struct NamedKey {
  int key;
  std::string_view name;
};

// Keys named by position code, beside the letters, digits and function
// keys, which follow their own order.
constexpr auto kNamedKeys = std::to_array<NamedKey>({
    {kKeyReturn, "Enter"},         {kKeyEscape, "Escape"},       {kKeyBackspace, "Backspace"},
    {kKeyTab, "Tab"},              {kKeySpace, "Space"},         {kKeyMinus, "Minus"},
    {kKeyEquals, "Equals"},        {kKeyLeftBracket, "OpenBracket"}, {kKeyRightBracket, "CloseBracket"},
    {kKeyBackslash, "Backslash"},  {kKeySemicolon, "Semicolon"}, {kKeyApostrophe, "Quote"},
    {kKeyGrave, "Backtick"},       {kKeyComma, "Comma"},         {kKeyPeriod, "Period"},
    {kKeySlash, "Slash"},          {kKeyInsert, "Insert"},       {kKeyHome, "Home"},
    {kKeyPageUp, "PageUp"},        {kKeyDelete, "Delete"},       {kKeyEnd, "End"},
    {kKeyPageDown, "PageDown"},    {kKeyRight, "Right"},         {kKeyLeft, "Left"},
    {kKeyDown, "Down"},            {kKeyUp, "Up"},               {kKeyPlus, "Plus"},
    {123, "Cut"},                  {124, "Copy"},                {125, "Paste"},
    {270, "BrowserBack"},
    // The key beside left Shift on ISO keyboards.
    {100, "IntlBackslash"},
});

// F13 to F24 follow F12's block at 104.
constexpr int kKeyF13 = 104;

// Extra spellings accepted only when reading a name; key_name never returns them. They are
// compared with lowercased input, so each entry must itself be lowercase to match.
struct Alias {
  std::string_view name;
  int key;
};
constexpr auto kAliases = std::to_array<Alias>({{"up", kKeyUp},
                                                 {"down", kKeyDown},
                                                 {"left", kKeyLeft},
                                                 {"right", kKeyRight},
                                                 {"enter", kKeyReturn},
                                                 {"return", kKeyReturn},
                                                 {"esc", kKeyEscape},
                                                 {"escape", kKeyEscape},
                                                 {"tab", kKeyTab},
                                                 {"space", kKeySpace},
                                                 {"delete", kKeyDelete},
                                                 {"backspace", kKeyBackspace}});

// Indexed without a gap although the codes have one: 0 to 11 belong to kKeyF1 onwards, 12 to 23 to
// kKeyF13 onwards.
constexpr std::array<std::string_view, 24> kFunctionNames = {
    "F1",  "F2",  "F3",  "F4",  "F5",  "F6",  "F7",  "F8",  "F9",  "F10", "F11", "F12",
    "F13", "F14", "F15", "F16", "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24"};
// Zero stands last because the index is the distance from kKey1, and kKey0 ends that range.
constexpr std::array<std::string_view, 10> kDigitNames = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

}  // namespace

// Code 93 becomes kKey1 + 4, the main 5. Codes without a main twin come back unchanged.
int main_key(int key) {
  if (key >= 89 && key <= 98) return kKey1 + (key - 89);  // keypad 1 … 9, 0
  switch (key) {
    case kKeyKeypadEnter: return kKeyReturn;
    case 86: return kKeyMinus;    // keypad minus
    case 103: return kKeyEquals;  // keypad equals
    case 99: return kKeyPeriod;   // keypad period
    case 84: return kKeySlash;    // keypad divide
    default: return key;
  }
}

std::string_view key_name(int key) {
  key = main_key(key);
  if (key >= kKeyA && key < kKeyA + 26) return kLetters.substr(static_cast<std::size_t>(key - kKeyA), 1);
  if (key >= kKey1 && key <= kKey0) return kDigitNames[static_cast<std::size_t>(key - kKey1)];
  if (key >= kKeyF1 && key <= kKeyF12) return kFunctionNames[static_cast<std::size_t>(key - kKeyF1)];
  // Code 106 gives 12 + 106 - 104 = 14, which is "F15".
  if (key >= kKeyF13 && key < kKeyF13 + 12) return kFunctionNames[static_cast<std::size_t>(12 + key - kKeyF13)];
  for (const NamedKey& k : kNamedKeys)
    if (k.key == key) return k.name;
  // An empty view means the key has no name here.
  return {};
}

// Letters, digits, function keys and table names must match exactly: "A" is found, while "a" and
// "f1" are not, since no alias covers them. "ESC" fails the exact search, is lowercased to "esc"
// and gives kKeyEscape. An empty name gives nullopt.
std::optional<int> key_from_name(std::string_view name) {
  if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') return kKeyA + (name[0] - 'A');
  for (std::size_t i = 0; i < kDigitNames.size(); ++i)
    if (kDigitNames[i] == name) return kKey1 + static_cast<int>(i);
  for (std::size_t i = 0; i < kFunctionNames.size(); ++i)
    if (kFunctionNames[i] == name) return i < 12 ? kKeyF1 + static_cast<int>(i) : kKeyF13 + static_cast<int>(i - 12);
  for (const NamedKey& k : kNamedKeys)
    if (k.name == name) return k.key;
  const std::string lower = lower_ascii(name);
  for (const Alias& a : kAliases)
    if (a.name == lower) return a.key;
  return std::nullopt;
}

}  // namespace qw::uikit
