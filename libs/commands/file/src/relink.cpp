/*
 * Finds the files behind a document's links when the stored path may no longer lead to them.
 * link_candidates turns a reference into an ordered list of paths to try, with the reference
 * itself first and places under the base folder after it. load_linked_image reads the first
 * candidate that opens, while relink_assets_beside only rewrites the links of assets whose file
 * can't be used.
 */
#include "qw/commands/file/relink.hpp"

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include <fmt/format.h>

#include "names.hpp"
#include "qw/base/ascii.hpp"

#include "qw/base/utf8.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/queries_text.hpp"

namespace qw::commands {
namespace fs = std::filesystem;
namespace {

// Not ".", not ".." and without ":" (a drive letter or a stream name).
bool safe_part(std::string_view part) {
  return part != "." && part != ".." && part.find(':') == std::string_view::npos;
}

std::string join(const std::string& base, const std::vector<std::string>& parts, std::size_t from) {
  fs::path p(base);
  for (std::size_t i = from; i < parts.size(); ++i) p /= parts[i];
  return p.string();
}

// Readable under the confinement and a regular file (links followed).
bool usable_file(const std::string& path) {
  if (engine::check_automation_read(path)) return false;
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

}  // namespace

std::vector<std::string> link_candidates(std::string_view reference, const std::optional<std::string>& base_folder) {
  std::vector<std::string> out;
  // An overlong reference gets no candidates at all, not even itself.
  if (reference.size() > kMaxLinkBytes) return out;
  out.emplace_back(reference);
  if (!base_folder) return out;
  const std::string& base = *base_folder;

  // The names between the separators ("/" or "\\", either way the file was
  // made); empty ones, of a doubled or trailing separator, name nothing.
  const std::vector<std::string> parts = engine::split_path_components(reference);
  if (parts.empty()) return out;
  auto all_safe_from = [&](std::size_t from) {
    return std::all_of(parts.begin() + static_cast<std::ptrdiff_t>(from), parts.end(), safe_part);
  };

  bool rooted = !reference.empty() && (reference[0] == '/' || reference[0] == '\\');
  if (!rooted && all_safe_from(0)) out.push_back(join(base, parts, 0));

  // Searched from the end, so the deepest "links" folder counts. With base "/new",
  // "/old/Links/art/a.png" gives "/new/Links/art/a.png" here, then "/new/a.png" and
  // "/new/Links/a.png" below. A "links" that is the last part has nothing after it and adds no
  // path.
  for (std::size_t i = parts.size(); i-- > 0;) {
    if (!equal_ignoring_ascii_case(parts[i], "links")) continue;
    if (i + 1 < parts.size() && all_safe_from(i + 1)) out.push_back(join((fs::path(base) / "Links").string(), parts, i + 1));
    break;
  }

  const std::string& last = parts.back();
  if (safe_part(last)) {
    out.push_back((fs::path(base) / last).string());
    out.push_back((fs::path(base) / "Links" / last).string());
  }
  return out;
}

std::string absolute_link_path(const std::string& path) {
  auto absolute = engine::absolute_path_lexically(path);
  return absolute ? std::move(*absolute) : path;
}

std::optional<engine::Bytes> load_linked_image(const std::optional<std::string>& base_folder, LinkMap& links,
                                               std::string_view reference) {
  for (const std::string& candidate : link_candidates(reference, base_folder)) {
    auto bytes = engine::read_file_checked(candidate);
    if (!bytes) continue;
    // Keyed by the reference as the document wrote it, so the caller can find the entry again
    // whichever candidate was read.
    links.insert_or_assign(std::string(reference), lossy_utf8(absolute_link_path(candidate)));
    return std::move(*bytes);
  }
  return std::nullopt;
}

void relink_assets_beside(doc::Document& document, const std::optional<std::string>& base_folder) {
  if (!base_folder) return;
  for (auto& [id, asset] : document.assets) {
    if (!asset->link || asset->link->size() > kMaxLinkBytes) continue;
    // A link that still works is left alone, even if a file of the same name lies beside the
    // document. If no candidate is usable either, the old link stays as it was.
    if (usable_file(*asset->link)) continue;
    for (const std::string& candidate : link_candidates(*asset->link, base_folder)) {
      if (!usable_file(candidate)) continue;
      asset.mut().link = lossy_utf8(absolute_link_path(candidate));
      break;
    }
  }
}

}  // namespace qw::commands
