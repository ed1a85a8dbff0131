/*
 * Reads documents from package bytes and writes them back, loads the fonts that lie beside a
 * document, and keeps its data merge sources tied to their files. Paths named by a call or a
 * document pass the engine's automation check before the disk is touched. Font loading returns a
 * shared handle that must live as long as the document, since its last release unregisters the
 * fonts. Relinking reads the relative paths that the path helpers here compute, and writes them
 * anew when a source is found through one. The remaining functions tell file kinds apart by name
 * or by leading bytes.
 */
#include "qw/commands/file/file_helpers.hpp"


#include <algorithm>
#include <iterator>
#include <cstring>
#include <limits>

#include <fmt/format.h>

#include "names.hpp"
#include "qw/base/ascii.hpp"

#include "qw/base/utf8.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/declared_members.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/engine/result_rows.hpp"
#include "qw/fonts/document_fonts.hpp"
#include "qw/idml/export.hpp"
#include "qw/package/package.hpp"

namespace qw::commands {
namespace fs = std::filesystem;
namespace {

// Removes a document's font set from the process's font database, which
// is made first when nothing has asked for it yet.
void release_document_fonts(std::uint32_t set) { fonts::unregister_document_fonts(fonts::font_database(), set); }

// The registration of a document's font set, dropped with its last holder.
struct DocumentFontSet {
  // 0 stands for no set; load_document_fonts makes a holder only for another number. Copying is
  // deleted because each copy's destructor would unregister the same set again.
  std::uint32_t id = 0;
  explicit DocumentFontSet(std::uint32_t set) : id(set) {}
  DocumentFontSet(const DocumentFontSet&) = delete;
  DocumentFontSet& operator=(const DocumentFontSet&) = delete;
  ~DocumentFontSet() { release_document_fonts(id); }
};

// The error_code overload turns a failed lookup into false instead of an exception.
bool folder_exists(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

bool regular_file_exists(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// Tells whether the automation check lets the path be read, not whether anything exists there.
bool readable(const std::string& path) { return !engine::check_automation_read(path).has_value(); }

// The folder of the document's fonts beside its file.
fs::path document_fonts_folder(const fs::path& parent) {
  fs::path candidate = parent / "Document Fonts";
  // The exact spelling is tried first, so the folder is listed only when that fails.
  if (readable(candidate.string()) && folder_exists(candidate)) return candidate;
  if (readable(parent.string())) {
    std::error_code ec;
    fs::directory_iterator it(parent.empty() ? fs::path(".") : parent, ec);
    // A listing error sets ec and ends the search quietly, as if no folder had matched.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
      std::string name = it->path().filename().string();
      // "Document Fonts" is 14 bytes long, so the cheap length test drops most names before the
      // UTF-8 and case tests. "document fonts" passes all three.
      if (name.size() != 14 || !utf8::is_valid(name) || !equal_ignoring_ascii_case(name, "Document Fonts")) continue;
      if (folder_exists(it->path())) return it->path();
    }
  }
  // With no match the exact spelling is returned although it may not exist, so the caller always
  // has a path to hand to the font loader.
  return candidate;
}

// Splits "/w/book/" into "/", "w" and "book". The empty part that a trailing slash yields is
// dropped, so it can't upset the comparison in relative_path_from_folder.
std::vector<std::string> path_components(const fs::path& p) {
  std::vector<std::string> out;
  for (const fs::path& c : p)
    if (!c.empty()) out.push_back(c.string());
  return out;
}

}  // namespace

// A `dir` in the call wins over the session's folder. It is checked for reading unless access is
// kWrite and for writing unless access is kRead, so any other access needs both.
Result<std::string, CommandError> recovery_dir_param(const engine::Engine& engine, const engine::DeclaredView& params,
                                                     FolderAccess access) {
  if (auto dir = engine::text_member(params, "dir")) {
    if (access != FolderAccess::kWrite)
      if (auto refusal = engine::check_automation_read(*dir)) return fail(CommandError::message(std::move(*refusal)));
    if (access != FolderAccess::kRead)
      if (auto refusal = engine::check_automation_write(*dir)) return fail(CommandError::message(std::move(*refusal)));
    return std::string(*dir);
  }
  if (engine.recovery_dir) return *engine.recovery_dir;
  return fail(engine::invalid_params_error("file.recovery", "no recovery folder (give `dir`)"));
}

Result<doc::Document, CommandError> load_document_bytes(std::span<const std::uint8_t> bytes,
                                                        std::vector<std::string>* warnings) {
  auto loaded = package::load_document_package_report(bytes);
  if (!loaded) return fail(CommandError::message(package::fmt_package_error(loaded.error())));
  // Warnings are appended, so the caller's earlier ones stay; a null pointer discards them.
  if (warnings) std::ranges::move(loaded->warnings, std::back_inserter(*warnings));
  return std::move(loaded->document);
}

Result<Bytes, std::string> package_document_bytes(const doc::Document& document) {
  auto bytes = package::save_document_package(document);
  if (!bytes) return fail(package::fmt_package_error(bytes.error()));
  return std::move(*bytes);
}

// Returns the refusal text for an INDD name and nothing for any other. "/a/Book.INDD/" loses its
// trailing slash, gives the name "Book.INDD" and the extension "INDD", and is refused;
// "a.indd.idml" is not, since only the last dot counts.
std::optional<std::string> indd_refusal(std::string_view path_or_name) {
  std::string_view p = path_or_name;
  while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
  std::size_t slash = p.rfind('/');
  std::string_view name = slash == std::string_view::npos ? p : p.substr(slash + 1);
  if (name == "." || name == "..") return std::nullopt;
  std::size_t dot = name.rfind('.');
  // A name that starts with its only dot (".indd") has no extension.
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  std::string_view ext = name.substr(dot + 1);
  if (!utf8::is_valid(ext)) return std::nullopt;
  if (!equal_ignoring_ascii_case(ext, "indd") && !equal_ignoring_ascii_case(ext, "indt")) return std::nullopt;
  return std::string(
      "INDD documents (.indd) and templates (.indt) can't be opened yet. Export them as IDML from the program that "
      "made them and open the .idml in Omvex Rodove.");
}

DocumentFontsLoad load_document_fonts(doc::Document& document, std::string_view document_path) {
  DocumentFontsLoad out;
  fs::path path(document_path);
  // A bare file name such as "a.idml" has no parent path, so no fonts are looked for.
  if (!path.has_parent_path()) return out;
  fs::path folder = document_fonts_folder(path.parent_path());
  fonts::ReadAccessCheck check = [](const std::string& p) -> Status {
    if (auto refusal = engine::check_automation_read(p)) return error(std::move(*refusal));
    return {};
  };
  fonts::DocumentFontsReport report = fonts::load_document_fonts(fonts::font_database(), folder.string(), check);
  // Set even when the number is 0, so the document never keeps the number of an earlier set.
  document.scratch = report.set_id;
  out.faces = report.face_count;
  // Each skipped font file is named with the folder it came from, so that it
  // stands apart from the import's own warnings.
  for (const std::string& w : report.warnings) out.warnings.push_back(engine::document_fonts_warning(w));
  if (report.set_id != 0) out.handle = std::make_shared<DocumentFontSet>(report.set_id);
  return out;
}

// Tries each source's stored path first, then its relative path from the document's folder. A
// source found by neither becomes missing if it has a stored path; without one its status is left
// alone.
void relink_merge_sources(doc::Document& document, const std::optional<std::string>& document_path) {
  if (document.data_merge.sources.empty()) return;
  for (doc::DataSource& source : document.data_merge.sources) {
    if (source.path && readable(*source.path) && regular_file_exists(*source.path)) {
      // The stored fingerprint is not replaced here, so a changed file is still reported as
      // modified the next time. A source without a stored fingerprint counts as unchanged.
      auto now = engine::file_fingerprint(*source.path);
      if (!now)
        source.status = doc::SourceStatus::kMissing;
      else if (source.fingerprint && *source.fingerprint != *now)
        source.status = doc::SourceStatus::kModified;
      else
        source.status = doc::SourceStatus::kOk;
      continue;
    }
    if (source.relative_path && document_path) {
      fs::path folder = fs::path(*document_path).parent_path();
      fs::path candidate = folder / *source.relative_path;
      std::string text = candidate.string();
      if (readable(text) && regular_file_exists(candidate)) {
        // A file found by its relative path becomes the new baseline: path and fingerprint are
        // both replaced, so it is never reported as modified on this route.
        source.path = text;
        source.fingerprint = engine::file_fingerprint(text);
        source.status = doc::SourceStatus::kOk;
        source.relative_path = relative_path_from_folder(folder, candidate);
        continue;
      }
    }
    if (source.path) source.status = doc::SourceStatus::kMissing;
  }
}

void update_merge_source_relative_paths(doc::Document& document, std::string_view file_path) {
  fs::path folder = fs::path(file_path).parent_path();
  // Without a folder there is nothing to be relative to, so the old relative paths stay.
  if (folder.empty()) return;
  for (doc::DataSource& source : document.data_merge.sources)
    if (source.path) source.relative_path = relative_path_from_folder(folder, *source.path);
}

// Works on the text of the paths alone; links and ".." are not resolved. From "/w/book" to
// "/w/data/a.csv" the parts "/" and "w" are common, "book" gives one "..", and the result is
// "../data/a.csv".
std::string relative_path_from_folder(const fs::path& folder, const fs::path& file) {
  std::vector<std::string> a = path_components(folder);
  std::vector<std::string> b = path_components(file);
  std::size_t common = 0;
  while (common < a.size() && common < b.size() && a[common] == b[common]) ++common;
  std::vector<std::string> parts;
  for (std::size_t i = common; i < a.size(); ++i) parts.emplace_back("..");
  for (std::size_t i = common; i < b.size(); ++i) parts.push_back(b[i]);
  // Both paths have the same parts; the last name stands in for an empty result, unless it is no
  // real name.
  if (parts.empty()) {
    fs::path last = file.filename();
    if (last.empty() || last == "." || last == ".." || last == file.root_path()) return {};
    return last.string();
  }
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += '/';
    out += parts[i];
  }
  return out;
}

std::optional<std::uint64_t> read_id_param(const engine::DeclaredView& params, std::string_view key) {
  return engine::uint_member(params, key);
}

bool is_idml_content(std::span<const std::uint8_t> content) {
  constexpr std::string_view kMediaType = idml::kIdmlMediaType;
  // Keeps the fixed reads below, which reach byte 37, inside the content.
  if (content.size() < 38) return false;
  if (content[0] != 0x50 || content[1] != 0x4B || content[2] != 0x03 || content[3] != 0x04) return false;
  if (std::memcmp(content.data() + 30, "mimetype", 8) != 0) return false;
  // A ZIP local header has 30 fixed bytes, then the entry's name, here the 8 of "mimetype", then
  // an extra field whose length is stored low byte first at 28. With an extra field of 4 bytes the
  // media type starts at 42. It is compared as raw bytes, so a compressed entry doesn't match.
  std::size_t extra = content[28] | (std::size_t{content[29]} << 8);
  std::size_t start = 38 + extra;
  // The first test must come first, or the unsigned subtraction would wrap around.
  if (content.size() < start || content.size() - start < kMediaType.size()) return false;
  return std::memcmp(content.data() + start, kMediaType.data(), kMediaType.size()) == 0;
}

// Unlike indd_refusal, this accepts a name that is nothing but ".idml".
bool has_idml_extension(std::string_view path) {
  return path.size() >= 5 && equal_ignoring_ascii_case(path.substr(path.size() - 5), ".idml");
}

}  // namespace qw::commands
