#include <filesystem>

#include "qw/base/utf8.hpp"
#include "qw/desktop/panels/book/book_panels.hpp"

namespace qw::desktop {

std::string file_display_name(std::string_view path) {
  std::string_view p = path;
  // "/books/Intro/" names Intro; "/" names nothing.
  while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
  const std::filesystem::path name = std::filesystem::path(std::string(p)).filename();
  const std::string text = name.string();
  if (text.empty() || text == "." || text == "..") return {};
  // Shown as text: a byte that begins no character stands as U+FFFD.
  const std::string stem = name.stem().string();
  std::string shown;
  for (std::size_t i = 0; i < stem.size();) utf8::append(shown, utf8::decode(stem, i));
  return shown;
}

std::string_view fallback_script_name() { return "Script"; }

}  // namespace qw::desktop
