/*
 * Opens a zip archive held in memory and hands out its parts by name as strings, within limits on
 * entries, part size and total size. Opening builds a map from normalized names to the names
 * stored in the archive; a read tries the name as given and then goes through that map. Successful
 * reads draw on one shared byte budget, so reading a part twice is charged twice. The archive
 * bytes are not copied and must outlive the reader. A separate helper searches raw part bytes for
 * Japanese composer names.
 */
#include "package_reader.hpp"

#include <fmt/format.h>

#include "qw/base/ascii.hpp"
#include "qw/idml/xml_tree.hpp"

namespace qw::idml {
namespace {

std::string too_large() {
  return fmt::format("larger than the {}-byte part limit (or the package is larger than {} bytes)", kMaxPartBytes,
                     kMaxPackageBytes);
}

}  // namespace

// Gives differently spelled names one key: "./Stories\Story%20a.xml" becomes "Stories/Story
// a.xml". A percent sign without two hex digits after it stays as it is.
std::string normalize_part_name(std::string_view name) {
  std::string bytes;
  bytes.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c == '\\') {
      bytes.push_back('/');
    } else if (c == '%' && i + 2 < name.size() && hex_digit_value(name[i + 1]) >= 0 &&
               hex_digit_value(name[i + 2]) >= 0) {
      bytes.push_back(static_cast<char>(hex_digit_value(name[i + 1]) * 16 + hex_digit_value(name[i + 2])));
      i += 2;
    } else {
      bytes.push_back(c);
    }
  }
  // Escapes are decoded to bytes first, so that a character escaped as several bytes is whole when
  // it is read as UTF-8.
  std::string out = lossy_utf8(bytes);
  std::string_view v = out;
  for (;;) {
    if (v.starts_with("./")) v.remove_prefix(2);
    else if (v.starts_with('/')) v.remove_prefix(1);
    else break;
  }
  return std::string(v);
}

bool uses_japanese_composer(std::string_view bytes) {
  static constexpr std::string_view kKey = "Composer=\"";
  std::size_t at = 0;
  while ((at = bytes.find(kKey, at)) != std::string_view::npos) {
    std::size_t start = at + kKey.size();
    std::size_t end = bytes.find('"', start);
    // A value with no closing quote, as in a cut-off part, runs to the end of the bytes.
    if (end == std::string_view::npos) end = bytes.size();
    std::string value = lossy_utf8(bytes.substr(start, end - start));
    if (value.ends_with(" J") || value.find("Japanese") != std::string::npos) return true;
    at = start;
  }
  return false;
}

PackageReader::~PackageReader() {
  if (za_) zip_discard(za_);
}

Result<std::unique_ptr<PackageReader>, IdmlError> PackageReader::open(std::span<const std::uint8_t> bytes) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err);
  zip_t* za = src ? zip_open_from_source(src, ZIP_RDONLY, &err) : nullptr;
  if (!za) {
    std::string message = zip_error_strerror(&err);
    // The source belongs to the archive only once opening succeeds, so here it is freed by hand.
    if (src) zip_source_free(src);
    zip_error_fini(&err);
    return fail(IdmlError::package(std::move(message)));
  }
  zip_error_fini(&err);
  auto reader = std::make_unique<PackageReader>();
  // From here the reader's destructor closes the archive, also on the early return below.
  reader->za_ = za;
  const zip_int64_t count = zip_get_num_entries(za, 0);
  if (count > static_cast<zip_int64_t>(kMaxPackageEntries))
    return fail(IdmlError::package(fmt::format("{} entries (at most {})", count, kMaxPackageEntries)));
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* stored = zip_get_name(za, static_cast<zip_uint64_t>(i), 0);
    if (!stored) continue;
    std::string_view s = stored;
    if (!s.empty() && s.ends_with('/')) continue;
    // When two entries normalize to the same key, the first one keeps it.
    reader->names_.try_emplace(normalize_part_name(s), std::string(s));
  }
  return reader;
}

Result<std::optional<std::string>, IdmlError> PackageReader::read_package_part(std::string_view name) {
  zip_int64_t index = -1;
  std::string key(name);
  if (!name.ends_with('/')) index = zip_name_locate(za_, key.c_str(), 0);
  if (index < 0) {
    auto found = names_.find(normalize_part_name(name));
    if (found == names_.end()) return std::optional<std::string>();
    index = zip_name_locate(za_, found->second.c_str(), 0);
    if (index < 0) return std::optional<std::string>();
  }
  const auto idx = static_cast<zip_uint64_t>(index);
  const char* stored_c = zip_get_name(za_, idx, 0);
  const std::string stored = stored_c ? stored_c : key;
  const std::uint64_t limit = std::min(remaining_, kMaxPartBytes);
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(za_, idx, 0, &st) != 0)
    return fail(IdmlError::package(zip_error_strerror(zip_get_error(za_))));
  // The declared size is checked before anything is inflated.
  if ((st.valid & ZIP_STAT_SIZE) && st.size > limit) return fail(IdmlError::part_error(stored, too_large()));
  zip_file_t* f = zip_fopen_index(za_, idx, 0);
  if (!f) return fail(IdmlError::package(zip_error_strerror(zip_get_error(za_))));
  std::string out;
  out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>((st.valid & ZIP_STAT_SIZE) ? st.size : 0, limit)));
  char buffer[65536];
  // At most limit + 1 bytes: one byte more shows a size that lied.
  while (out.size() <= limit) {
    // With a limit of 100 the first request is for 101 bytes. A part of 100 bytes passes, and a
    // longer one yields 101 and fails the check after the loop.
    const std::uint64_t want = std::min<std::uint64_t>(sizeof buffer, limit + 1 - out.size());
    zip_int64_t got = zip_fread(f, buffer, want);
    if (got < 0) {
      std::string message = zip_error_strerror(zip_file_get_error(f));
      zip_fclose(f);
      return fail(IdmlError::part_error(stored, std::move(message)));
    }
    if (got == 0) break;
    out.append(buffer, static_cast<std::size_t>(got));
  }
  zip_fclose(f);
  if (out.size() > limit) return fail(IdmlError::part_error(stored, too_large()));
  remaining_ -= std::min<std::uint64_t>(remaining_, out.size());
  return std::optional<std::string>(std::move(out));
}

}  // namespace qw::idml
