#pragma once
// Small helpers for file names and path texts.
#include <algorithm>
#include <string>
#include <string_view>

#include "qw/base/utf8.hpp"

namespace qw::commands {

// The text with malformed UTF-8 sequences replaced by U+FFFD.
inline std::string lossy_utf8(std::string text) {
  if (utf8::is_valid(text)) return text;
  return utf8::from_u32(utf8::to_u32(text));
}

}  // namespace qw::commands
