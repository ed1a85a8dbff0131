#pragma once
// The keys the interface names, by the position codes key events carry
// (the USB usage numbers SDL's scancodes use), so the interface libraries
// need not include the platform's headers.
namespace qw::uikit {

enum Key : int {
  kKeyA = 4,  // kKeyA + n is the n-th letter
  kKey1 = 30, // kKey1 .. kKey9, then kKey0
  kKey0 = 39,
  kKeyReturn = 40,
  kKeyEscape = 41,
  kKeyBackspace = 42,
  kKeyTab = 43,
  kKeySpace = 44,
  kKeyMinus = 45,
  kKeyEquals = 46,
  kKeyLeftBracket = 47,
  kKeyRightBracket = 48,
  kKeyBackslash = 49,
  kKeySemicolon = 51,
  kKeyApostrophe = 52,
  kKeyGrave = 53,
  kKeyComma = 54,
  kKeyPeriod = 55,
  kKeySlash = 56,
  kKeyF1 = 58,  // kKeyF1 .. kKeyF12 in order
  kKeyF12 = 69,
  kKeyInsert = 73,
  kKeyHome = 74,
  kKeyPageUp = 75,
  kKeyDelete = 76,
  kKeyEnd = 77,
  kKeyPageDown = 78,
  kKeyRight = 79,
  kKeyLeft = 80,
  kKeyDown = 81,
  kKeyUp = 82,
  kKeyKeypadEnter = 88,
};

}  // namespace qw::uikit
