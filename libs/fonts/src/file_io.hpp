#pragma once
// Reading font files: byte ranges of a file kept open, and whole files.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qw/base/result.hpp"
#include "qw/fonts/font_face.hpp"

namespace qw::fonts {

class ReadOnlyFile {
 public:
  static std::optional<ReadOnlyFile> open(const std::string& path);
  ReadOnlyFile(ReadOnlyFile&& o) noexcept;
  ReadOnlyFile& operator=(ReadOnlyFile&&) = delete;
  ~ReadOnlyFile();

  const std::string& path() const { return path_; }

 private:
  friend std::optional<std::vector<std::uint8_t>> read_file_range(const ReadOnlyFile& file, std::uint64_t offset,
                                                                  std::size_t length);
  ReadOnlyFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_ = -1;
  std::string path_;
};

// Exactly `length` bytes at `offset` of the open file, or nothing.
std::optional<std::vector<std::uint8_t>> read_file_range(const ReadOnlyFile& file, std::uint64_t offset,
                                                         std::size_t length);

// At most `limit` bytes from the start of the file; the error text of the
// system when it cannot be opened or read.
Res<std::vector<std::uint8_t>> read_file_prefix(const std::string& path, std::uint64_t limit);

// A whole installed font file of at most `limit` bytes, mapped read-only
// rather than copied, so that its faces hold only the pages they read; the
// system's error text when it cannot be opened or mapped, or when it is
// larger than `limit`.
Res<FontData> map_font_file(const std::string& path, std::uint64_t limit);

// A name whose extension is ttf, otf, ttc or otc in any case.
bool is_font_file_name(const std::string& name);

}  // namespace qw::fonts
