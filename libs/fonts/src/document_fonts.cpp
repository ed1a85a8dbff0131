/*
 * Loads the fonts of a document's folder into a new numbered set in the database. Paths are
 * filtered by name, access check and file type, then sorted; each file is taken from the
 * database's cache or read and parsed, while a running byte total limits the folder as a whole. A
 * file that is refused, too large or unreadable becomes a warning and the load goes on. The cache
 * and the table of sets have separate locks, and neither is held while a font is read or parsed.
 */
#include "qw/fonts/document_fonts.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>

#include <fmt/format.h>

#include "file_io.hpp"
#include "qw/base/log.hpp"
#include "qw/base/utf8.hpp"
#include "sfnt.hpp"

namespace qw::fonts {

namespace fs = std::filesystem;

namespace {

std::atomic<std::uint32_t> g_next_set_id{1};

// What stat reports for a file. A cached entry is used only while both fields equal those stored
// with it.
struct Observed {
  std::uint64_t size = 0;
  std::optional<std::pair<std::uint64_t, std::uint32_t>> modified;
};

// The file name for warnings, invalid UTF-8 replaced.
std::string display_name(const fs::path& p) {
  std::string name = p.filename().string();
  if (name.empty()) name = p.string();
  std::string out;
  std::size_t i = 0;
  while (i < name.size()) utf8::append(out, utf8::decode(name, i));
  return out;
}

// The check for `path` and, when links lead elsewhere, for where they lead,
// so that a link inside an allowed folder cannot reach a refused one.
Status check_access(const ReadAccessCheck& check, const std::string& path) {
  if (auto allowed = check(path); !allowed) return allowed;
  std::error_code ec;
  fs::path resolved = fs::canonical(path, ec);
  // A path that is not in canonical form is asked about twice, and the second answer counts. When
  // it cannot be resolved, the first answer stands.
  if (!ec && resolved.string() != path) return check(resolved.string());
  return {};
}

}  // namespace

namespace {

// The font files of the folder that may be read, in name order; the
// others named in the report's warnings.
std::vector<fs::path> font_file_candidates(const std::string& folder, const ReadAccessCheck& check,
                                           DocumentFontsReport& report) {
  std::vector<fs::path> candidates;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return candidates;
  // An error midway ends the walk without throwing and keeps the files found so far.
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const fs::path& path = it->path();
    if (!is_font_file_name(path.filename().string())) continue;
    if (auto allowed = check_access(check, path.string()); !allowed) {
      report.warnings.push_back(allowed.error().message);
      continue;
    }
    std::error_code sec;
    if (fs::is_regular_file(path, sec)) candidates.push_back(path);
  }
  // Directory order is unspecified, and the order decides which files fall within the count and
  // byte limits and which of two equal faces is kept.
  std::sort(candidates.begin(), candidates.end());
  return candidates;
}

// The faces of one font file and the bytes it takes, from the cache where
// the file is as it was, read otherwise; nullopt (with a warning) for a
// file too large, over what the folder may take after `total`, unreadable
// or no font.
std::optional<std::pair<std::vector<FontFaceRef>, std::uint64_t>> load_font_file(
    FontDatabase& db, const fs::path& path, std::uint64_t total, DocumentFontsReport& report) {
  const std::string key = path.string();
  auto warn = [&](const std::string& reason) { report.warnings.push_back(fmt::format("{}: {}", display_name(path), reason)); };
  const std::string too_large = fmt::format("larger than {} MB", kDocumentFontFileBytes / 1048576);
  const std::string over_budget =
      fmt::format("over the {} MB the folder's fonts may take in all", kDocumentFontFolderBytes / 1048576);

  Observed seen;
  struct stat st {};
  if (::stat(key.c_str(), &st) == 0) {
    seen.size = static_cast<std::uint64_t>(st.st_size);
    seen.modified = std::pair{static_cast<std::uint64_t>(st.st_mtim.tv_sec), static_cast<std::uint32_t>(st.st_mtim.tv_nsec)};
    if (seen.size > kDocumentFontFileBytes) {
      warn(too_large);
      return std::nullopt;
    }
    if (total + seen.size > kDocumentFontFolderBytes) {
      warn(over_budget);
      return std::nullopt;
    }
  }

  std::vector<FontFaceRef> faces;
  std::uint64_t loaded_bytes = 0;
  bool cached = false;
  {
    std::lock_guard lock(db.document_cache_lock);
    auto hit = db.document_cache.find(key);
    if (hit != db.document_cache.end() && hit->second.size == seen.size && hit->second.modified == seen.modified) {
      faces = hit->second.faces;
      // Counted as a fresh read would be, so a cached file still uses up the folder's allowance.
      loaded_bytes = seen.size;
      cached = true;
    }
  }
  if (!cached) {
    // Asks for one byte more than is allowed, so that a file that has grown since stat shows up as
    // too large and is not cut short unnoticed.
    auto bytes = read_file_prefix(key, kDocumentFontFileBytes + 1);
    if (!bytes) {
      warn(fmt::format("can't be read ({})", bytes.error().message));
      return std::nullopt;
    }
    if (bytes->size() > kDocumentFontFileBytes) {
      warn(too_large);
      return std::nullopt;
    }
    std::uint64_t budget = total >= kDocumentFontFolderBytes ? 0 : kDocumentFontFolderBytes - total;
    loaded_bytes = bytes->size();
    // The size may have changed between stat and the read, so the larger figure counts: with 4000
    // bytes left, a file seen as 3000 but read as 5000 is refused.
    if (budget < std::max<std::uint64_t>(seen.size, loaded_bytes)) {
      warn(over_budget);
      return std::nullopt;
    }
    faces = build_all_faces(FontData::buffer(std::move(*bytes)), FontOrigin{FontOriginKind::document, key});
    if (faces.empty()) {
      warn("not a font Quirewright can read");
      return std::nullopt;
    }
    // The lock was free during parsing, so two loads may both build the same file; the later one
    // replaces the entry. The size and time stored were taken before the read, so a change made
    // since then that alters either causes a new read next time.
    std::lock_guard lock(db.document_cache_lock);
    db.document_cache[key] = DocumentFontCacheEntry{seen.size, seen.modified, faces};
  }
  return std::pair{std::move(faces), loaded_bytes};
}

}  // namespace

DocumentFontsReport load_document_fonts(FontDatabase& db, const std::string& folder, const ReadAccessCheck& check) {
  DocumentFontsReport report;
  if (auto allowed = check_access(check, folder); !allowed) {
    report.warnings.push_back(allowed.error().message);
    return report;
  }
  const std::vector<fs::path> candidates = font_file_candidates(folder, check, report);

  DocumentFontSet set;
  std::uint64_t total = 0;
  // The limit is on files tried, so one that fails to load still uses a place.
  std::size_t processed = std::min(candidates.size(), kDocumentFontFileCount);
  for (std::size_t i = 0; i < processed; ++i) {
    const fs::path& path = candidates[i];
    auto loaded = load_font_file(db, path, total, report);
    if (!loaded) continue;
    auto& [faces, loaded_bytes] = *loaded;
    total = loaded_bytes > UINT64_MAX - total ? UINT64_MAX : total + loaded_bytes;
    for (const auto& f : faces) {
      // The first face in file name order wins: with "Regular" in a.ttf and "regular" in b.ttf of
      // one family, the face from a.ttf stays. The bytes of b.ttf still count towards the total.
      bool dup = std::any_of(set.begin(), set.end(), [&](const FontFaceRef& g) {
        return equal_ignoring_ascii_case(g->family, f->family) && equal_ignoring_ascii_case(g->style, f->style);
      });
      if (!dup) set.push_back(f);
    }
  }
  if (candidates.size() > kDocumentFontFileCount)
    report.warnings.push_back(fmt::format("{} more font files not loaded (at most {} are)",
                                          candidates.size() - kDocumentFontFileCount, kDocumentFontFileCount));
  if (log::enabled(log::Level::warn, "quirewright_fonts::fontdb"))
    for (const auto& w : report.warnings) log::warn("quirewright_fonts::fontdb", "{}: {}", folder, w);
  // A folder without usable faces takes no id and stores no set; its warnings are still returned.
  if (set.empty()) return report;
  report.face_count = static_cast<std::uint32_t>(set.size());
  report.set_id = g_next_set_id.fetch_add(1);
  // The set is complete and const before it is published, so the exclusive lock covers the
  // insertion alone. The face count had to be read before this move.
  auto shared = std::make_shared<const DocumentFontSet>(std::move(set));
  std::unique_lock lock(db.document_sets_lock);
  db.document_sets[report.set_id] = std::move(shared);
  return report;
}

}  // namespace qw::fonts
