/*
 * Helpers that work on raw descriptors and paths, reporting failure in the return value. Both fill
 * loops start at the descriptor's current position and neither flush nor close it, which stays
 * with the caller. The copy loop hands each block to the byte loop, so short writes are dealt with
 * in one place.
 */
#include "fd_support.hpp"

#include <fcntl.h>
#include <sys/random.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <system_error>

#include <fmt/format.h>

#include "qw/base/utf8.hpp"

namespace qw::engine::fd_detail {

std::string display_path(std::string_view path) {
  if (utf8::is_valid(path)) return std::string(path);
  return utf8::from_u32(utf8::to_u32(path));  // malformed bytes become U+FFFD
}

std::string os_error_text(int err) { return std::error_code(err, std::system_category()).message(); }

std::string random_name_part() {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::uint8_t random[6];
  if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    // Seeded once per thread, so concurrent callers share no generator state and need no lock.
    static thread_local std::mt19937_64 fallback{std::random_device{}()};
    for (auto& b : random) b = static_cast<std::uint8_t>(fallback());
  }
  std::string out;
  // The modulus 62 leaves out the array's terminating NUL; a byte of 200 gives index 14, 'O'.
  for (std::uint8_t b : random) out += kChars[b % 62];
  return out;
}

Result<void, FillFailure> fill_with_bytes(int fd, std::string_view bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(FillFailure{errno, os_error_text(errno)});
    }
    // Without this exit a write that makes no progress would repeat for ever.
    if (n == 0) return fail(FillFailure{0, "failed to write whole buffer"});
    done += static_cast<std::size_t>(n);
  }
  return {};
}

Result<void, FillFailure> fill_with_copy(int fd, int source) {
  bool kernel = true;
  while (kernel) {
    // Null offsets make the kernel advance both descriptors' own positions, so the buffered loop
    // below can take over mid-file without repeating or skipping bytes.
    ssize_t n = ::copy_file_range(source, nullptr, fd, nullptr, std::size_t{1} << 30, 0);
    if (n == 0) return {};
    if (n > 0) continue;
    if (errno == EINTR) continue;
    // These errors select the buffered loop; a descriptor that is really unusable fails again
    // there and is reported then.
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EBADF)
      return fail(FillFailure{errno, os_error_text(errno)});
    kernel = false;
  }
  char buffer[65536];
  while (true) {
    ssize_t n = ::read(source, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(FillFailure{errno, os_error_text(errno)});
    }
    if (n == 0) return {};
    if (auto ok = fill_with_bytes(fd, std::string_view(buffer, static_cast<std::size_t>(n))); !ok) return ok;
  }
}

std::optional<std::string> real_path(const std::string& path, int& err) {
  char* r = ::realpath(path.c_str(), nullptr);
  if (!r) {
    err = errno;
    return std::nullopt;
  }
  std::string out(r);
  std::free(r);
  return out;
}

std::optional<std::string> descriptor_path(int fd) {
  const std::string link = fmt::format("/proc/self/fd/{}", fd);
  std::string out(4096, '\0');
  for (;;) {
    const ssize_t n = ::readlink(link.c_str(), out.data(), out.size());
    if (n < 0) return std::nullopt;
    // readlink cuts long results silently, so a completely filled buffer counts as cut: 4096 bytes
    // returned means another try with 8192.
    if (static_cast<std::size_t>(n) < out.size()) {
      out.resize(static_cast<std::size_t>(n));
      // A folder removed since it was opened is shown with a suffix.
      if (out.empty() || out[0] != '/' || out.ends_with(" (deleted)")) return std::nullopt;
      return out;
    }
    out.resize(out.size() * 2);
  }
}

}  // namespace qw::engine::fd_detail
