#pragma once
// Descriptor-level pieces that the checked file access and the output
// folders share: an owning descriptor, the retry of interrupted calls,
// random temporary-name parts and the loops that fill a new file.
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "qw/base/result.hpp"

namespace qw::engine::fd_detail {

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  Fd& operator=(Fd&& o) noexcept {
    if (this != &o) {
      reset();
      fd_ = std::exchange(o.fd_, -1);
    }
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  // Gives the descriptor up to the caller.
  int release() { return std::exchange(fd_, -1); }
  // Closes and reports the close's error.
  int close_checked() {
    int fd = std::exchange(fd_, -1);
    return fd >= 0 && ::close(fd) != 0 ? errno : 0;
  }

 private:
  int fd_ = -1;
};

// The path as text: bytes that are not valid UTF-8 become U+FFFD.
std::string display_path(std::string_view path);

// The C library's text for the error number.
std::string os_error_text(int err);

// Repeats a call that returns 0 on success while a signal interrupts it.
template <class Call>
int retry_eintr(Call&& call) {
  int r;
  do r = call();
  while (r != 0 && errno == EINTR);
  return r;
}

// Six random ASCII letters or digits.
std::string random_name_part();

// Why filling a file stopped: the error number (0 when the system gave
// none) and the text to show.
struct FillFailure {
  int error = 0;
  std::string text;
};
// Writes all bytes, repeating short and interrupted writes; the text is
// the system's, or "failed to write whole buffer".
Result<void, FillFailure> fill_with_bytes(int fd, std::string_view bytes);
// Copies what `source` yields from its position to its end: by the kernel
// where it can, else through a buffer.
Result<void, FillFailure> fill_with_copy(int fd, int source);

// The canonical path (realpath); none with `err` set when it fails.
std::optional<std::string> real_path(const std::string& path, int& err);

// The path the kernel holds for an open descriptor (every link resolved),
// or none when it cannot tell.
std::optional<std::string> descriptor_path(int fd);

}  // namespace qw::engine::fd_detail
