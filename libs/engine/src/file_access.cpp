#include "qw/engine/file_access.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "qw/base/utf8.hpp"
#include "qw/package/package.hpp"

namespace qw::engine {
namespace fs = std::filesystem;
namespace {

thread_local std::optional<AutomationConfinement> t_confinement;

std::string display_path(std::string_view path) {
  if (utf8::is_valid(path)) return std::string(path);
  return utf8::from_u32(utf8::to_u32(path));  // malformed bytes become U+FFFD
}

std::string os_error_text(int err) { return std::error_code(err, std::system_category()).message(); }

// The real path: absolute, links followed as far as the path exists, "."
// and ".." folded.
Result<fs::path, std::string> resolve(std::string_view path) {
  std::error_code ec;
  fs::path p(path);
  if (p.empty()) return fail(fmt::format("automation path rejected: cannot resolve {}: empty path", display_path(path)));
  if (p.is_relative()) p = fs::absolute(p, ec);
  if (!ec) p = fs::weakly_canonical(p, ec);
  if (ec) return fail(fmt::format("automation path rejected: cannot resolve {}: {}", display_path(path), ec.message()));
  return p;
}

bool within(const fs::path& path, const fs::path& root) {
  auto r = root.begin();
  auto p = path.begin();
  for (; r != root.end(); ++r, ++p) {
    if (r->empty()) continue;  // a trailing separator of the root
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

std::optional<std::string> check(std::string_view path, bool write, fs::path* resolved) {
  if (resolved) *resolved = fs::path(path);
  if (!t_confinement) return std::nullopt;
  std::string_view kind = write ? "write" : "read";
  const std::optional<fs::path>& root = write ? t_confinement->write_root : t_confinement->read_root;
  if (!root)
    return fmt::format("automation filesystem access is not granted: {} authority is absent: {}", kind,
                       display_path(path));
  auto real = resolve(path);
  if (!real) return real.error();
  if (!within(*real, *root))
    return fmt::format("automation path rejected: outside the {} root {}: {}", kind, root->string(),
                       display_path(path));
  if (resolved) *resolved = std::move(*real);
  return std::nullopt;
}

fs::path resolved_root(const fs::path& root) {
  std::error_code ec;
  fs::path p = root.is_relative() ? fs::absolute(root, ec) : root;
  fs::path real = fs::weakly_canonical(p, ec);
  return ec ? p.lexically_normal() : real;
}

// Opens a regular file for reading; FIFOs, devices and folders are refused
// without blocking on them.
Result<int, std::string> open_regular(const fs::path& real, std::string_view shown, bool confined) {
  int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (confined ? O_NOFOLLOW : 0);
  int fd = ::open(real.c_str(), flags);
  if (fd < 0) return fail(fmt::format("{}: {}", display_path(shown), os_error_text(errno)));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    int err = errno;
    ::close(fd);
    return fail(fmt::format("{}: {}", display_path(shown), os_error_text(err)));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(fmt::format("{}: not a regular file", display_path(shown)));
  }
  if (static_cast<std::uint64_t>(st.st_size) > kMaxCheckedReadBytes) {
    ::close(fd);
    return fail(fmt::format("{}: the file is larger than {} bytes", display_path(shown), kMaxCheckedReadBytes));
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

void install_automation_confinement(std::optional<AutomationConfinement> confinement) {
  if (confinement) {
    if (confinement->read_root) confinement->read_root = resolved_root(*confinement->read_root);
    if (confinement->write_root) confinement->write_root = resolved_root(*confinement->write_root);
  }
  t_confinement = std::move(confinement);
}

std::optional<AutomationConfinement> automation_confinement() { return t_confinement; }

ScopedAutomationConfinement::ScopedAutomationConfinement(std::optional<AutomationConfinement> confinement)
    : previous_(t_confinement) {
  install_automation_confinement(std::move(confinement));
}

ScopedAutomationConfinement::~ScopedAutomationConfinement() { t_confinement = std::move(previous_); }

std::optional<std::string> check_automation_read(std::string_view path, fs::path* resolved) {
  return check(path, false, resolved);
}

std::optional<std::string> check_automation_write(std::string_view path, fs::path* resolved) {
  return check(path, true, resolved);
}

Result<Bytes, std::string> read_file_checked(std::string_view path) {
  fs::path real;
  if (auto refusal = check_automation_read(path, &real)) return fail(std::move(*refusal));
  auto fd = open_regular(real, path, t_confinement.has_value());
  if (!fd) return fail(std::move(fd.error()));
  Bytes out;
  std::uint8_t buffer[65536];
  while (true) {
    ssize_t n = ::read(*fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(*fd);
      return fail(fmt::format("{}: {}", display_path(path), os_error_text(err)));
    }
    if (n == 0) break;
    if (out.size() + static_cast<std::size_t>(n) > kMaxCheckedReadBytes) {
      ::close(*fd);
      return fail(fmt::format("{}: the file is larger than {} bytes", display_path(path), kMaxCheckedReadBytes));
    }
    out.insert(out.end(), buffer, buffer + n);
  }
  ::close(*fd);
  return out;
}

Result<std::string, std::string> read_text_file_checked(std::string_view path) {
  auto bytes = read_file_checked(path);
  if (!bytes) return fail(std::move(bytes.error()));
  std::string text(bytes->begin(), bytes->end());
  if (!utf8::is_valid(text))
    return fail(fmt::format("{}: stream did not contain valid UTF-8", display_path(path)));
  return text;
}

Result<void, std::string> write_file_atomically(const fs::path& path, std::string_view bytes) {
  fs::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  std::string name = path.filename().string();
  std::string tmpl = (dir / ("." + name + ".tmpXXXXXX")).string();
  int fd = ::mkstemp(tmpl.data());
  if (fd < 0) return fail(os_error_text(errno));
  auto give_up = [&](int err) -> Result<void, std::string> {
    ::close(fd);
    ::unlink(tmpl.c_str());
    return fail(os_error_text(err));
  };
  for (std::size_t done = 0; done < bytes.size();) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return give_up(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  // Keep the mode of a file being replaced; a new one follows the umask.
  struct stat st {};
  mode_t mode;
  if (::stat(path.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(fd, mode);
  if (::fsync(fd) != 0) return give_up(errno);
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(tmpl.c_str());
    return fail(os_error_text(err));
  }
  if (::rename(tmpl.c_str(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(tmpl.c_str());
    return fail(os_error_text(err));
  }
  return {};
}

Result<void, std::string> write_file_checked(std::string_view path, std::string_view bytes) {
  fs::path real;
  if (auto refusal = check_automation_write(path, &real)) return fail(std::move(*refusal));
  auto written = write_file_atomically(real, bytes);
  if (!written) return fail(fmt::format("{}: {}", display_path(path), written.error()));
  return {};
}

Result<void, std::string> write_file_checked(std::string_view path, const Bytes& bytes) {
  return write_file_checked(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

Result<FileMetadata, IoError> file_metadata_checked(std::string_view path) {
  fs::path real;
  if (auto refusal = check_automation_read(path, &real))
    return fail(IoError{std::make_error_code(std::errc::permission_denied), std::move(*refusal)});
  struct stat st {};
  if (::stat(real.c_str(), &st) != 0) {
    int err = errno;
    return fail(IoError{std::error_code(err, std::system_category()), os_error_text(err)});
  }
  FileMetadata m;
  m.size = static_cast<std::uint64_t>(st.st_size);
  m.mtime = static_cast<std::int64_t>(st.st_mtime);
  m.type = S_ISREG(st.st_mode)    ? fs::file_type::regular
           : S_ISDIR(st.st_mode)  ? fs::file_type::directory
           : S_ISFIFO(st.st_mode) ? fs::file_type::fifo
           : S_ISLNK(st.st_mode)  ? fs::file_type::symlink
                                  : fs::file_type::unknown;
  return m;
}

Bytes decode_base64(std::string_view text) { return package::decode_base64_lenient(text); }

std::string encode_base64(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    std::uint32_t n = (std::uint32_t(std::uint8_t(bytes[i])) << 16) | (std::uint32_t(std::uint8_t(bytes[i + 1])) << 8) |
                      std::uint8_t(bytes[i + 2]);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  std::size_t rest = bytes.size() - i;
  if (rest == 1) {
    std::uint32_t n = std::uint32_t(std::uint8_t(bytes[i])) << 16;
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    std::uint32_t n = (std::uint32_t(std::uint8_t(bytes[i])) << 16) | (std::uint32_t(std::uint8_t(bytes[i + 1])) << 8);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += '=';
  }
  return out;
}

std::string encode_base64(const Bytes& bytes) {
  return encode_base64(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace qw::engine
