#pragma once
// Whole writes to a file descriptor.
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace qw::desktop {

// Writes all of it, repeating interrupted calls; false on any other
// failure or a write that takes nothing.
inline bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace qw::desktop
