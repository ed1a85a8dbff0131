/*
 * Finds the configuration folder from the environment and reads the control token and the control
 * port from files in it. Nothing is cached, so each call sees the current environment and files.
 * The token readers explain a refusal in words, while the port reader answers every failure with
 * an empty optional.
 */
#include "qw/engine/config_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fmt/format.h>

#include "qw/base/ascii.hpp"

namespace qw::engine {
namespace {

std::string os_error(int e) { return std::strerror(e); }

}  // namespace

std::optional<std::filesystem::path> resolve_config_dir() {
  // Set but empty means no folder at all: the search ends here, whereas an empty XDG_CONFIG_HOME
  // or HOME counts as unset and the next choice is tried.
  if (const char* dir = std::getenv("QUIREWRIGHT_CONFIG_DIR")) {
    if (*dir == '\0') return std::nullopt;
    return std::filesystem::path(dir);
  }
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "omlayout";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".config" / "omlayout";
  return std::nullopt;
}

Result<std::string, std::string> read_control_token(const std::filesystem::path& folder) {
  const std::string path = (folder / kControlTokenFile).string();
  // O_NOFOLLOW makes the open fail when the last path component is a symbolic link. Type and mode
  // are then checked on the descriptor, so they describe the very file that is read.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return fail(fmt::format("cannot read the control token {}: {}", path, os_error(errno)));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(fmt::format("cannot read the control token {}: not a regular file", path));
  }
  // One group or other permission bit is enough to refuse: 0640 & 077 leaves 040, while 0600 and
  // 0400 leave 0.
  if ((st.st_mode & 077) != 0) {
    ::close(fd);
    return fail(fmt::format("the control token {} is open to other users (mode {:04o}); it must be 0600", path,
                            st.st_mode & 07777));
  }
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0 && text.size() < 65536) text.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  const std::string_view token = trim_ascii_space(text);
  if (token.empty()) return fail(fmt::format("the control token {} is empty", path));
  return std::string(token);
}

Result<std::string, std::string> read_control_token() {
  std::optional<std::filesystem::path> folder = resolve_config_dir();
  if (!folder) return fail(std::string("no configuration folder holds the control token (QUIREWRIGHT_CONFIG_DIR is empty)"));
  return read_control_token(*folder);
}

std::optional<std::uint16_t> read_control_port() {
  std::optional<std::filesystem::path> folder = resolve_config_dir();
  if (!folder) return std::nullopt;
  const std::string path = (*folder / kControlPortFile).string();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  char buffer[16];
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  if (n <= 0) return std::nullopt;
  unsigned value = 0;
  std::size_t digits = 0;
  for (ssize_t i = 0; i < n; ++i) {
    const char c = buffer[i];
    // A sixth digit fails this test and ends in the refusal below, so value stays at most 99999
    // and cannot overflow. "8080\n" gives 8080; a leading space stops the loop with no digits,
    // which yields nothing.
    if (c >= '0' && c <= '9' && digits < 5) {
      value = value * 10 + static_cast<unsigned>(c - '0');
      ++digits;
    } else if (c == '\n' || c == '\r' || c == ' ') {
      break;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0 || value == 0 || value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

}  // namespace qw::engine
