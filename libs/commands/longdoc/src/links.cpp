// Relinking, reloading and embedding placed graphics and linked text files.
// Every file is read before the document changes, so a failure leaves it
// as it was.
#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "longdoc_params.hpp"
#include "qw/commands/longdoc/link_commands.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/story_json.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/images/placed.hpp"
#include "qw/images/sniff.hpp"

namespace qw::commands {
namespace {

using longdoc::string_param;
using longdoc::uint_param;

using engine::CommandError;
using engine::CommandResult;
using engine::Engine;

constexpr std::uint64_t kMaxLinkedText = std::uint64_t{1} << 28;  // 256 MiB
constexpr std::string_view kLinksMenu[] = {"Window", "Links"};

CommandError invalid(std::string_view id, std::string message) {
  return engine::invalid_params_error_owned(id, std::move(message));
}
CommandError plain(std::string message) { return CommandError::message(std::move(message)); }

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
    doc::Story* s = doc::story_by_id_mut(edited, StoryId(*story));
    if (!s) return fail(invalid(kId, "no such story"));
    // The story is linked to the new file with the options it had, or the
    // defaults when it was not linked.
    doc::TextFileLink link = s->file_link.value_or(doc::TextFileLink{});
    link.path = *path;
    s->file_link = std::move(link);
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

}  // namespace

std::string link_display_name(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos || slash + 1 == path.size()) return std::string(path);
  return std::string(path.substr(slash + 1));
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
