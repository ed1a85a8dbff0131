// Relinking, reloading and embedding placed graphics and linked text files.
// Every file is read before the document changes, so a failure leaves it
// as it was.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <system_error>
#include <utility>

#include "longdoc_params.hpp"
#include "qw/commands/longdoc/link_commands.hpp"
#include "qw/doc/asset_ops.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/story_json.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/images/placed.hpp"
#include "qw/images/sniff.hpp"

namespace qw::commands {
namespace {

using longdoc::invalid;
using longdoc::plain;
using longdoc::string_param;
using longdoc::uint_param;

using engine::CommandError;
using engine::CommandResult;
using engine::Engine;

constexpr std::uint64_t kMaxLinkedText = std::uint64_t{1} << 28;  // 256 MiB
constexpr std::string_view kLinksMenu[] = {"Window", "Links"};


struct LinkedGraphic {
  engine::Bytes bytes;
  images::PixelSize pixels;
};

Result<LinkedGraphic, CommandError> read_linked_graphic(const std::string& path) {
  auto read = engine::read_file_checked(path);
  if (!read) return fail(plain(read.error()));
  auto size = images::measure_placed_content(images::Bytes(*read));
  if (!size) return fail(invalid("links", path + ": unsupported or corrupt image"));
  return LinkedGraphic{std::move(*read), *size};
}

// Whether the linked graphic's file now holds other bytes; a file that
// cannot be looked at is missing, not modified.
bool asset_modified(const doc::Asset& asset) {
  if (!asset.link) return false;
  auto meta = engine::file_metadata_checked(*asset.link);
  if (!meta || meta->type != std::filesystem::file_type::regular) return false;
  if (meta->size != asset.data->size()) return true;
  auto read = engine::read_file_checked(*asset.link);
  return read && *read != *asset.data;
}

// Whether the linked story's file changed since it was placed: size and
// time first, then the content's hash.
bool text_link_modified(const doc::TextFileLink& link) {
  auto meta = engine::file_metadata_checked(link.path);
  if (!meta || meta->type != std::filesystem::file_type::regular || meta->size > kMaxLinkedText) return false;
  if (meta->size != link.size) return true;
  if (link.mtime != 0 && meta->mtime == link.mtime) return false;
  auto read = engine::read_file_checked(link.path);
  return read && json::fnv1a_64_hex(std::string_view(reinterpret_cast<const char*>(read->data()), read->size())) !=
                     link.hash;
}

// The story imported again from `file`; the edit warning first when the
// story was changed in the layout since it was placed.
Result<std::vector<std::string>, CommandError> reimport_text_link(doc::Document& d, StoryId story,
                                                                  const LinkedText& file) {
  std::vector<std::string> warnings;
  const doc::Story* s = doc::story_by_id(d, story);
  if (s && s->file_link && doc::story_fingerprint(*s) != s->file_link->story_hash)
    warnings.push_back(fmt::format("{}: edits made to story {} in the layout were replaced by the file's text",
                                   link_display_name(s->file_link->path), story.value));
  auto imported = reimport_linked_text_file(d, story, file.bytes, file.fingerprint);
  if (!imported) return fail(imported.error());
  warnings.insert(warnings.end(), imported->begin(), imported->end());
  return warnings;
}

json::Value warning_list(std::vector<std::string> warnings) {
  json::Array out;
  for (std::string& w : warnings) out.emplace_back(std::move(w));
  return json::Value(std::move(out));
}

CommandResult cmd_links_relink(Engine& engine, const json::Value& params) {
  constexpr std::string_view kId = "links.relink";
  engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  const std::optional<std::string> path = string_param(params, "path");
  if (!path) return fail(invalid(kId, "missing path"));
  if (const auto story = uint_param(params, "story")) {
    auto file = read_linked_text(*path);
    if (!file) return fail(file.error());
    doc::Document edited = engine::clone_document_snapshot(*slot->document);
    // The story keeps the import options of its link and takes the new path.
    doc::Story* s = doc::story_by_id_mut(edited, StoryId(*story));
    if (!s || !s->file_link) return fail(plain(fmt::format("story {} isn't linked to a file", *story)));
    s->file_link->path = *path;
    auto warnings = reimport_text_link(edited, StoryId(*story), *file);
    if (!warnings) return fail(warnings.error());
    engine::commit_document(engine, *slot, std::move(edited));
    return json::Value::object({{"name", link_display_name(*path)}, {"warnings", warning_list(std::move(*warnings))}});
  }
  const auto asset = uint_param(params, "asset");
  if (!asset) return fail(invalid(kId, "missing asset"));
  if (!slot->document->assets.contains(doc::AssetId(*asset))) return fail(invalid(kId, "no such graphic"));
  auto file = read_linked_graphic(*path);
  if (!file) return fail(file.error());
  doc::Document edited = engine::clone_document_snapshot(*slot->document);
  doc::Asset& a = edited.assets.at(doc::AssetId(*asset)).mut();
  a.mime = std::string(images::sniff_mime_type(images::Bytes(file->bytes)));
  a.data = doc::AssetBytes(std::move(file->bytes));
  a.pixels = std::pair{file->pixels.width, file->pixels.height};
  a.name = link_display_name(*path);
  a.link = *path;
  const std::string name = a.name;
  engine::commit_document(engine, *slot, std::move(edited));
  return json::Value::object({{"name", name}});
}

CommandResult cmd_links_update(Engine& engine, const json::Value& params) {
  engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  const doc::Document& current = *slot->document;
  const auto asset = uint_param(params, "asset");
  const auto story = uint_param(params, "story");
  const bool all = !asset && !story;

  // Everything to reload is read before anything changes.
  std::vector<std::pair<doc::AssetId, LinkedGraphic>> graphics;
  for (const auto& [id, a] : current.assets) {
    if (!all && asset != std::optional<std::uint64_t>(id)) continue;
    if (!asset_modified(*a)) continue;
    auto file = read_linked_graphic(*a->link);
    if (!file) return fail(file.error());
    graphics.emplace_back(id, std::move(*file));
  }
  std::vector<std::pair<StoryId, LinkedText>> texts;
  for (const auto& [id, s] : current.stories) {
    if (!all && story != std::optional<std::uint64_t>(id.value)) continue;
    if (!s->file_link || !text_link_modified(*s->file_link)) continue;
    auto file = read_linked_text(s->file_link->path);
    if (!file) return fail(file.error());
    texts.emplace_back(id, std::move(*file));
  }
  if (graphics.empty() && texts.empty()) return json::Value::object({{"updated", std::uint64_t{0}}});

  doc::Document edited = engine::clone_document_snapshot(current);
  for (auto& [id, file] : graphics) {
    auto it = edited.assets.find(id);
    if (it == edited.assets.end()) continue;
    doc::Asset& a = it->second.mut();
    a.data = doc::AssetBytes(std::move(file.bytes));
    a.pixels = std::pair{file.pixels.width, file.pixels.height};
  }
  std::vector<std::string> warnings;
  for (const auto& [id, file] : texts) {
    auto made = reimport_text_link(edited, id, file);
    if (!made) return fail(made.error());
    warnings.insert(warnings.end(), made->begin(), made->end());
  }
  engine::commit_document(engine, *slot, std::move(edited));
  return json::Value::object({{"updated", static_cast<std::uint64_t>(graphics.size() + texts.size())},
                              {"warnings", warning_list(std::move(warnings))}});
}

CommandResult cmd_links_embed(Engine& engine, const json::Value& params) {
  constexpr std::string_view kId = "links.embed";
  engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  doc::Document edited = engine::clone_document_snapshot(*slot->document);
  if (const auto story = uint_param(params, "story")) {
    doc::Story* s = doc::story_by_id_mut(edited, StoryId(*story));
    if (!s) return fail(invalid(kId, "no such story"));
    s->file_link.reset();
  } else if (const auto asset = uint_param(params, "asset")) {
    auto it = edited.assets.find(doc::AssetId(*asset));
    if (it == edited.assets.end()) return fail(invalid(kId, "no such graphic"));
    it->second.mut().link.reset();
  } else {
    return fail(invalid(kId, "missing asset"));
  }
  engine::commit_document(engine, *slot, std::move(edited));
  return json::Value();
}

CommandResult cmd_links_copy_to(Engine& engine, const json::Value& params) {
  constexpr std::string_view kId = "links.copyTo";
  engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  const std::optional<std::string> dir = string_param(params, "dir");
  if (!dir) return fail(invalid(kId, "missing `dir`"));
  std::optional<std::set<doc::AssetId>> chosen;
  if (const json::Value* list = longdoc::param(params, "assets"); list && list->is_array()) {
    chosen.emplace();
    for (const json::Value& v : *list->as_array())
      if (v.is_integer())
        if (auto id = v.get_u64()) chosen->insert(*id);
  }
  auto folder = OutputFolder::open(*dir);
  if (!folder) return fail(plain(folder.error()));

  const doc::Document& current = *slot->document;
  std::map<doc::AssetId, doc::AssetRef> assets = current.assets;
  std::set<std::string> used_names;
  std::uint64_t copied = 0;
  for (doc::AssetId id : doc::collect_used_asset_ids(current)) {
    auto it = assets.find(id);
    if (it == assets.end() || (chosen && !chosen->contains(id)) || it->second->data->empty()) continue;
    const std::string source = it->second->link ? link_display_name(*it->second->link) : it->second->name;
    const std::string name =
        unique_package_file_name(safe_package_file_name(source, fmt::format("asset-{}", id)), used_names);
    if (auto written = folder->write(name, *it->second->data); !written) return fail(plain(written.error()));
    it->second.mut().link = (std::filesystem::path(*dir) / name).string();
    ++copied;
  }
  doc::Document edited = engine::clone_document_snapshot(current);
  edited.assets = std::move(assets);
  engine::commit_document(engine, *slot, std::move(edited));
  return json::Value::object({{"copied", copied}});
}

}  // namespace

Result<OutputFolder, std::string> OutputFolder::open(std::string_view path) {
  const std::string p(path);
  if (auto refusal = engine::check_automation_write(path)) return fail(std::move(*refusal));
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0) {
    if (errno != ENOENT) return fail(fmt::format("{}: {}", p, std::error_code(errno, std::generic_category()).message()));
    std::error_code ec;
    std::filesystem::create_directories(p, ec);
    if (ec) return fail(fmt::format("{}: {}", p, ec.message()));
    if (::lstat(p.c_str(), &st) != 0) return fail(std::string("output path is not a directory"));
  }
  if (S_ISLNK(st.st_mode)) return fail(std::string("refusing a redirected output directory"));
  if (!S_ISDIR(st.st_mode)) return fail(std::string("output path is not a directory"));
  // Opened without following a link swapped in since the look: every file
  // is then written beneath this descriptor.
  const int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ELOOP) return fail(std::string("refusing a redirected output directory"));
    return fail(fmt::format("{}: {}", p, std::error_code(errno, std::generic_category()).message()));
  }
  return OutputFolder(fd);
}

OutputFolder::OutputFolder(OutputFolder&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

OutputFolder::~OutputFolder() {
  if (fd_ >= 0) ::close(fd_);
}

Result<void, std::string> OutputFolder::write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
    return fail(std::string("an output filename would be outside the selected directory"));
  const auto error_text = [&](int e) {
    return fmt::format("{}: {}", name, std::error_code(e, std::generic_category()).message());
  };
  std::string temp;
  int fd = -1;
  for (int n = 0; n < 100 && fd < 0; ++n) {
    temp = fmt::format(".{}.{}-{}.tmp", name.substr(0, 200), ::getpid(), n);
    fd = ::openat(fd_, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) return fail(error_text(errno));
  }
  if (fd < 0) return fail(error_text(EEXIST));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      const int e = w < 0 ? errno : EIO;
      ::close(fd);
      ::unlinkat(fd_, temp.c_str(), 0);
      return fail(error_text(e));
    }
    done += static_cast<std::size_t>(w);
  }
  if (::close(fd) != 0 || ::renameat(fd_, temp.c_str(), fd_, name.c_str()) != 0) {
    const int e = errno;
    ::unlinkat(fd_, temp.c_str(), 0);
    return fail(error_text(e));
  }
  return {};
}

std::string safe_package_file_name(std::string_view source, std::string_view fallback) {
  const std::size_t slash = source.rfind('/');
  if (slash != std::string_view::npos) source = source.substr(slash + 1);
  std::string out;
  for (std::size_t i = 0; i < source.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(source[i]);
    // C1 controls are U+0080 to U+009F: C2 80 to C2 9F in UTF-8.
    if (c == 0xC2 && i + 1 < source.size() && static_cast<unsigned char>(source[i + 1]) <= 0x9F &&
        static_cast<unsigned char>(source[i + 1]) >= 0x80) {
      out += '_';
      ++i;
    } else if (c < 0x20 || c == 0x7F || std::string_view("\"*/:<>?\\|").find(static_cast<char>(c)) != std::string_view::npos) {
      out += '_';
    } else {
      out += static_cast<char>(c);
    }
  }
  if (out.size() > 200) {
    std::size_t cut = 200;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
  }
  while (!out.empty() && (out.back() == '.' || out.back() == ' ')) out.pop_back();
  std::string stem = out.substr(0, out.find('.'));
  std::transform(stem.begin(), stem.end(), stem.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (stem == "con" || stem == "prn" || stem == "aux" || stem == "nul") out.insert(out.begin(), '_');
  if (out.empty() || out == "." || out == "..") return std::string(fallback);
  return out;
}

std::string unique_package_file_name(const std::string& name, std::set<std::string>& used) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  const auto key = [&](const std::string& n) {
    if (U_FAILURE(status)) return n;
    UErrorCode s = U_ZERO_ERROR;
    const icu::UnicodeString normal = nfc->normalize(icu::UnicodeString::fromUTF8(n), s);
    std::string out;
    if (U_FAILURE(s)) return n;
    normal.toUTF8String(out);
    return out;
  };
  std::string candidate = name;
  const std::size_t dot = name.rfind('.');
  const bool has_ext = dot != std::string::npos && dot > 0;
  for (std::uint64_t n = 2; used.contains(key(candidate)); ++n)
    candidate = has_ext ? fmt::format("{} {}{}", name.substr(0, dot), n, name.substr(dot))
                        : fmt::format("{} {}", name, n);
  used.insert(key(candidate));
  return candidate;
}

std::vector<engine::CommandDescriptor> link_copy_commands() {
  return {
      {std::nullopt, "links.copyTo", "Copy Link(s) To\u2026", {},
       "{dir, assets?: [asset ids] (default: all)} \u2014 write the placed files to `dir` and relink to the copies "
       "\u2192 {copied}",
       engine::require_document, cmd_links_copy_to, true, true},
  };
}

Result<LinkedText, CommandError> read_linked_text(std::string_view path) {
  const std::string p(path);
  auto meta = engine::file_metadata_checked(path);
  if (!meta) return fail(plain(fmt::format("{}: {}", p, meta.error().text)));
  // Only a regular file is opened: a FIFO or device would block the engine.
  if (meta->type != std::filesystem::file_type::regular) return fail(plain(p + ": not a file"));
  if (meta->size > kMaxLinkedText) return fail(plain(fmt::format("{} is larger than 256 MiB", p)));
  auto read = engine::read_file_checked(path);
  if (!read) return fail(plain(read.error()));
  LinkedText out;
  out.bytes.assign(read->begin(), read->end());
  out.fingerprint = FileFingerprint{meta->size, meta->mtime};
  return out;
}

std::vector<engine::CommandDescriptor> link_commands() {
  using engine::require_document;
  return {
      {std::nullopt, "links.relink", "Relink\u2026", kLinksMenu,
       "{asset | story, path} \u2014 use another file for every placement of the graphic, or import another text "
       "file into the linked story",
       require_document, cmd_links_relink, true, true},
      {std::nullopt, "links.update", "Update Link", kLinksMenu,
       "{asset? | story?} \u2014 reload modified links from their files (all when neither); a linked text file is "
       "imported again into its story with the import options it was placed with, replacing edits made in the "
       "layout \u2192 {updated, warnings}",
       require_document, cmd_links_update, true, true},
      {std::nullopt, "links.embed", "Embed Link", kLinksMenu,
       "{asset | story} \u2014 keep only the copy in the document (a text file: unlink the story)", require_document,
       cmd_links_embed, true, true},
  };
}

}  // namespace qw::commands
