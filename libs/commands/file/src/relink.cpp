#include "qw/commands/file/relink.hpp"

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include <fmt/format.h>

#include "qw/base/utf8.hpp"
#include "qw/commands/file/file_helpers.hpp"
#include "qw/engine/checks.hpp"

namespace qw::commands {
namespace fs = std::filesystem;
namespace {

bool ascii_iequal(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// Not ".", not ".." and without ":" (a drive letter or a stream name).
bool safe_part(std::string_view part) {
  return part != "." && part != ".." && part.find(':') == std::string_view::npos;
}

std::string lossy(std::string text) {
  if (utf8::is_valid(text)) return text;
  return utf8::from_u32(utf8::to_u32(text));
}

std::string join(const std::string& base, const std::vector<std::string_view>& parts, std::size_t from) {
  fs::path p(base);
  for (std::size_t i = from; i < parts.size(); ++i) p /= std::string(parts[i]);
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
  if (reference.size() > kMaxLinkBytes) return out;
  out.emplace_back(reference);
  if (!base_folder) return out;
  const std::string& base = *base_folder;

  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= reference.size(); ++i)
    if (i == reference.size() || reference[i] == '/' || reference[i] == '\\') {
      parts.push_back(reference.substr(start, i - start));
      start = i + 1;
    }
  auto all_safe_from = [&](std::size_t from) {
    return std::all_of(parts.begin() + static_cast<std::ptrdiff_t>(from), parts.end(), safe_part);
  };

  bool rooted = !reference.empty() && (reference[0] == '/' || reference[0] == '\\');
  if (!rooted && all_safe_from(0)) out.push_back(join(base, parts, 0));

  for (std::size_t i = parts.size(); i-- > 0;) {
    if (!ascii_iequal(parts[i], "links")) continue;
    if (i + 1 < parts.size() && all_safe_from(i + 1)) out.push_back(join((fs::path(base) / "Links").string(), parts, i + 1));
    break;
  }

  std::string_view last = parts.back();
  if (safe_part(last)) {
    out.push_back((fs::path(base) / std::string(last)).string());
    out.push_back((fs::path(base) / "Links" / std::string(last)).string());
  }
  return out;
}

std::string absolute_link_path(const std::string& path) {
  std::string full = path;
  if (full.empty() || full[0] != '/') {
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    full = (ec ? std::string(".") : cwd.string()) + "/" + path;
  }
  std::string out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= full.size(); ++i)
    if (i == full.size() || full[i] == '/') {
      std::string_view part(full.data() + start, i - start);
      start = i + 1;
      if (part.empty() || part == ".") continue;
      out += '/';
      out += part;
    }
  return out.empty() ? std::string("/") : out;
}

std::optional<engine::Bytes> load_linked_image(const std::optional<std::string>& base_folder, LinkMap& links,
                                               std::string_view reference) {
  for (const std::string& candidate : link_candidates(reference, base_folder)) {
    auto bytes = engine::read_file_checked(candidate);
    if (!bytes) continue;
    links.insert_or_assign(std::string(reference), lossy(absolute_link_path(candidate)));
    return std::move(*bytes);
  }
  return std::nullopt;
}

void relink_assets_beside(doc::Document& document, const std::optional<std::string>& base_folder) {
  if (!base_folder) return;
  for (auto& [id, asset] : document.assets) {
    if (!asset->link || asset->link->size() > kMaxLinkBytes) continue;
    if (usable_file(*asset->link)) continue;
    for (const std::string& candidate : link_candidates(*asset->link, base_folder)) {
      if (!usable_file(candidate)) continue;
      asset.mut().link = lossy(absolute_link_path(candidate));
      break;
    }
  }
}

std::string idml_import_error_text(const IdmlImportError& error) {
  switch (error.kind) {
    case IdmlImportError::Kind::kNotAPackage:
      return fmt::format("not an IDML package: {}", error.message);
    case IdmlImportError::Kind::kPart:
      return fmt::format("IDML part {}: {}", error.part, error.message);
    case IdmlImportError::Kind::kInvalid:
      break;
  }
  return fmt::format("invalid IDML document: {}", error.message);
}

Result<IdmlImport, engine::CommandError> import_idml_document(const IdmlReader& reader,
                                                              std::span<const std::uint8_t> bytes,
                                                              const std::optional<std::string>& base_folder) {
  if (!reader) return fail(engine::CommandError::message("IDML import is not available"));
  LinkMap links;
  LinkedImageLoader loader = [&](std::string_view reference) {
    return load_linked_image(base_folder, links, reference);
  };
  auto imported = reader(bytes, loader);
  if (!imported) return fail(engine::CommandError::message(idml_import_error_text(imported.error())));
  for (auto& [id, asset] : imported->document.assets) {
    if (!asset->link) continue;
    auto found = links.find(*asset->link);
    if (found != links.end()) asset.mut().link = found->second;
  }
  relink_assets_beside(imported->document, base_folder);
  return std::move(*imported);
}

engine::CommandResult open_idml_document(engine::Engine& engine, const json::Value& params, const IdmlReader& reader) {
  engine::Bytes bytes;
  std::optional<std::string> base_folder;
  std::optional<std::string> title;
  std::optional<std::string_view> path;
  if (auto base64 = params["base64"].get_string()) {
    bytes = engine::decode_base64(*base64);
    if (auto name = params["name"].get_string()) {
      std::string_view t = *name;
      while (t.size() >= 5 && t.substr(t.size() - 5) == ".idml") t.remove_suffix(5);
      title = std::string(t);
    }
  } else if ((path = params["path"].get_string())) {
    auto read = engine::read_file_checked(*path);
    if (!read) return fail(engine::CommandError::message(std::move(read.error())));
    bytes = std::move(*read);
    fs::path p(*path);
    fs::path last = p.filename();
    if (!last.empty()) base_folder = p.parent_path().string();
    if (!last.empty() && last != "." && last != "..") {
      std::string name = last.string();
      std::size_t dot = name.rfind('.');
      if (dot != std::string::npos && dot != 0) name.resize(dot);
      title = lossy(std::move(name));
    }
  } else {
    return fail(engine::invalid_params_error("file.openIdml", "missing `path` or `base64`"));
  }

  auto imported = import_idml_document(reader, bytes, base_folder);
  if (!imported) return fail(std::move(imported.error()));
  doc::Document document = std::move(imported->document);
  if (title) document.title = *title;
  DocumentFontsLoad fonts;
  if (path) fonts = load_document_fonts(document, *path);
  json::Array warnings;
  for (std::string& w : imported->warnings) warnings.emplace_back(std::move(w));
  for (std::string& w : fonts.warnings) warnings.emplace_back(std::move(w));

  engine::DocumentSlot slot = engine::make_document_slot(std::move(document), std::nullopt);
  slot.document_fonts = std::move(fonts.handle);
  std::size_t index = engine::add_document_slot(engine, std::move(slot));
  return json::Value::object(
      {{"index", index}, {"documentFonts", fonts.faces}, {"warnings", json::Value(std::move(warnings))}});
}

}  // namespace qw::commands
