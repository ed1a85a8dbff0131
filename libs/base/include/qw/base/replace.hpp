#pragma once
// Every occurrence of one text in another replaced: for the fixed words of
// a message and the "{name}" placeholders of a translated text.
#include <string>
#include <string_view>

namespace qw {

// `text` with each `from` replaced by `to`, from the start on; what a
// replacement puts in is not looked at again. An empty `from` changes
// nothing.
inline std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  if (from.empty()) return text;
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace qw
