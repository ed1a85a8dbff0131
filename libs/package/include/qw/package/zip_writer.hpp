#pragma once
// A zip archive built in memory, entry by entry, for the packages this
// system writes (its own documents, EPUB, PPTX). Every entry is dated
// 1980-01-01 00:00:00 and carries no extra field, so the same entries give
// the same bytes on every run.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/result.hpp"

struct zip;
struct zip_source;
struct zip_error;

namespace qw::package {

class ZipWriter {
 public:
  ZipWriter();
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // The error of opening the in-memory archive, if any.
  Status open_status() const;

  // Adds an entry, stored or deflated. The bytes must stay alive until
  // finish(). After a failure every later call fails too.
  Status add(std::string_view name, std::span<const std::uint8_t> data, bool stored);
  Status add_text(std::string_view name, std::string_view text, bool stored);

  // Writes the central directory and gives the whole archive; nothing when
  // any step failed, never a shortened archive.
  Res<std::vector<std::uint8_t>> finish();

 private:
  zip_error* error_ = nullptr;
  zip_source* out_ = nullptr;
  zip* za_ = nullptr;
  std::string failed_;  // the first failure, repeated by later calls
};

// One entry of an archive written in one go.
struct ZipEntry {
  std::string name;
  std::span<const std::uint8_t> data;
  bool stored = false;
};

// The entries in order; the first failure gives its error and no bytes.
Res<std::vector<std::uint8_t>> write_zip(std::span<const ZipEntry> entries);

}  // namespace qw::package
