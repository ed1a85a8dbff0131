#include <filesystem>

#include "qw/desktop/panels/book/book_panels.hpp"

namespace qw::desktop {

std::string file_display_name(std::string_view path) {
  std::string_view p = path;
  // "/books/Intro/" names Intro; "/" names nothing.
  while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
  const std::filesystem::path name = std::filesystem::path(std::string(p)).filename();
  const std::string text = name.string();
  if (text.empty() || text == "." || text == "..") return {};
  return name.stem().string();
}

std::string_view fallback_script_name() { return "Script"; }

}  // namespace qw::desktop
