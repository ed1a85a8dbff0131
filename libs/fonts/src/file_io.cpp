/*
 * Reads font files through POSIX descriptors: exact ranges of a file kept open, a bounded prefix
 * copied into memory, or a whole file mapped read-only. ReadOnlyFile owns one descriptor, which
 * read_file_range reads at explicit offsets, so calls do not depend on a file position. The other
 * two functions open and close their own descriptor within the call, and map_font_file falls back
 * on read_file_prefix where it does not map.
 */
#include "file_io.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qw::fonts {

std::optional<ReadOnlyFile> ReadOnlyFile::open(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  return ReadOnlyFile(fd, path);
}

// The source gives up its descriptor, or both destructors would close the same number.
ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& o) noexcept : fd_(o.fd_), path_(std::move(o.path_)) { o.fd_ = -1; }

ReadOnlyFile::~ReadOnlyFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<std::vector<std::uint8_t>> read_file_range(const ReadOnlyFile& file, std::uint64_t offset,
                                                         std::size_t length) {
  std::vector<std::uint8_t> out(length);
  std::size_t done = 0;
  while (done < length) {
    ssize_t n = ::pread(file.fd_, out.data() + done, length - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    // Zero is the end of the file: a range that runs past it gives nothing, not a short buffer.
    if (n <= 0) return std::nullopt;
    done += static_cast<std::size_t>(n);
  }
  return out;
}

Res<std::vector<std::uint8_t>> read_file_prefix(const std::string& path, std::uint64_t limit) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return error(std::strerror(errno));
  std::vector<std::uint8_t> out;
  std::uint8_t buf[65536];
  while (out.size() < limit) {
    // With a limit of 100000 the first read asks for 65536 bytes and, once that is filled, the
    // next for 34464.
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buf, limit - out.size()));
    ssize_t n = ::read(fd, buf, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // close may change errno, so the error of the read is kept first.
      int e = errno;
      ::close(fd);
      return error(std::strerror(e));
    }
    if (n == 0) break;
    out.insert(out.end(), buf, buf + n);
  }
  ::close(fd);
  return out;
}

namespace {

struct MappedFile {
  void* address = nullptr;
  std::size_t size = 0;
  MappedFile(void* a, std::size_t s) : address(a), size(s) {}
  // A copy would unmap the same pages a second time.
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile() { ::munmap(address, size); }
};

}  // namespace

Res<FontData> map_font_file(const std::string& path, std::uint64_t limit) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return error(std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    int e = errno;
    ::close(fd);
    return error(std::strerror(e));
  }
  if (!S_ISREG(st.st_mode) || st.st_size <= 0 || static_cast<std::uint64_t>(st.st_size) > limit) {
    ::close(fd);
    // Not a plain file (a pipe, a device), empty or too large: read what
    // is there, as a copied buffer, within the limit.
    auto bytes = read_file_prefix(path, limit);
    if (!bytes) return std::unexpected(bytes.error());
    return FontData::buffer(std::move(*bytes));
  }
  const auto size = static_cast<std::size_t>(st.st_size);
  void* address = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  int e = errno;
  ::close(fd);
  if (address == MAP_FAILED) return error(std::strerror(e));
  // The mapping outlives the closed descriptor; the pages go when the last owner of this object
  // does.
  auto mapped = std::make_shared<const MappedFile>(address, size);
  std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(address), size);
  return FontData::held(std::move(mapped), bytes);
}

}  // namespace qw::fonts
