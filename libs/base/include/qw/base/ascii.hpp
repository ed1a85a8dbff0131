#pragma once
// ASCII case folding for names the program compares without regard to case
// (file extensions, key names, style tags): only A–Z change, so text in
// other scripts passes through unchanged.
#include <string>
#include <string_view>

namespace qw {

inline std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace qw
