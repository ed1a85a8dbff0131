#include "qw/package/zip_writer.hpp"

#include <zip.h>

#include <fmt/format.h>

namespace qw::package {

namespace {

// DOS date and time of every entry: 1980-01-01 00:00:00.
constexpr zip_uint16_t kDosDate = 0x0021;
constexpr zip_uint16_t kDosTime = 0;
// A regular file with permissions 0644.
constexpr zip_uint32_t kUnixMode = 0100644;
constexpr int kDeflateLevel = 6;

}  // namespace

ZipWriter::ZipWriter() {
  error_ = new zip_error_t;
  zip_error_init(error_);
  out_ = zip_source_buffer_create(nullptr, 0, 0, error_);
  if (!out_) return;
  zip_source_keep(out_);
  za_ = zip_open_from_source(out_, ZIP_TRUNCATE, error_);
}

ZipWriter::~ZipWriter() {
  if (za_) zip_discard(za_);
  if (out_) zip_source_free(out_);
  zip_error_fini(error_);
  delete error_;
}

Status ZipWriter::open_status() const {
  if (za_) return {};
  return error(fmt::format("zip writer: {}", zip_error_strerror(error_)));
}

Status ZipWriter::add(std::string_view name, std::span<const std::uint8_t> data, bool stored) {
  if (!failed_.empty()) return error(failed_);
  if (!za_) {
    failed_ = fmt::format("zip writer: {}", zip_error_strerror(error_));
    return error(failed_);
  }
  auto fail_entry = [&] {
    failed_ = fmt::format("zip writer: entry {}: {}", name, zip_strerror(za_));
    return error(failed_);
  };
  zip_source_t* s = zip_source_buffer(za_, data.data(), data.size(), 0);
  if (!s) return fail_entry();
  const std::string entry(name);
  zip_int64_t idx = zip_file_add(za_, entry.c_str(), s, ZIP_FL_ENC_GUESS);
  if (idx < 0) {
    zip_source_free(s);
    return fail_entry();
  }
  auto i = static_cast<zip_uint64_t>(idx);
  if (zip_set_file_compression(za_, i, stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                               stored ? 0 : kDeflateLevel) != 0 ||
      zip_file_set_dostime(za_, i, kDosTime, kDosDate, 0) != 0 ||
      zip_file_set_external_attributes(za_, i, 0, ZIP_OPSYS_UNIX, kUnixMode << 16) != 0)
    return fail_entry();
  return {};
}

Status ZipWriter::add_text(std::string_view name, std::string_view text, bool stored) {
  return add(name, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, stored);
}

Res<std::vector<std::uint8_t>> ZipWriter::finish() {
  if (!failed_.empty()) return error(failed_);
  if (!za_) return error(fmt::format("zip writer: {}", zip_error_strerror(error_)));
  if (zip_close(za_) != 0) {
    failed_ = fmt::format("zip writer: {}", zip_strerror(za_));
    return error(failed_);
  }
  za_ = nullptr;
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_source_stat(out_, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
    return error(fmt::format("zip writer: {}", zip_error_strerror(zip_source_error(out_))));
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.size));
  if (zip_source_open(out_) != 0)
    return error(fmt::format("zip writer: {}", zip_error_strerror(zip_source_error(out_))));
  zip_int64_t n = zip_source_read(out_, bytes.data(), bytes.size());
  zip_source_close(out_);
  // A short read would hand out a truncated package as if it were whole.
  if (n < 0 || static_cast<zip_uint64_t>(n) != st.size)
    return error("zip writer: the archive could not be read back whole");
  return bytes;
}

Res<std::vector<std::uint8_t>> write_zip(std::span<const ZipEntry> entries) {
  ZipWriter zip;
  if (auto s = zip.open_status(); !s) return std::unexpected(s.error());
  for (const ZipEntry& e : entries)
    if (auto s = zip.add(e.name, e.data, e.stored); !s) return std::unexpected(s.error());
  return zip.finish();
}

}  // namespace qw::package
