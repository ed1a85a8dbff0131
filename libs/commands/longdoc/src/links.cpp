// The Links panel's commands: the list of placed graphics and linked text
// files with their status, going to a link, relinking (one file, a folder
// or another extension), reloading, embedding and copying placed files.
// Every file is read before the document changes, so a failure leaves it
// as it was.
#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>

#include "longdoc_params.hpp"
#include "qw/commands/longdoc/link_commands.hpp"
#include "qw/doc/asset_ops.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/pages.hpp"
#include "qw/doc/story_json.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/describe.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/engine/link_copies.hpp"
#include "qw/engine/output_folder.hpp"
#include "qw/engine/param_decl.hpp"
#include "qw/engine/params.hpp"
#include "qw/engine/queries_items.hpp"
#include "qw/engine/queries_records.hpp"
#include "qw/engine/queries_text.hpp"
#include "qw/engine/name_params.hpp"
#include "qw/images/placed.hpp"
#include "qw/images/sniff.hpp"

namespace qw::commands {
namespace {

using longdoc::bool_member;
using longdoc::invalid;
using longdoc::plain;
using longdoc::string_member;
using longdoc::uint_member;

using engine::CommandError;
using engine::CommandResult;
using engine::Engine;

// 268,435,456 bytes. It caps the read in read_linked_text_file, whose refusal spells the size out
// in words, and decides when text_file_link_status answers "tooLarge"; change the number and that
// message together.
constexpr std::uint64_t kMaxLinkedText = std::uint64_t{1} << 28;  // 256 MiB
constexpr std::string_view kLinksMenu[] = {"Window", "Links"};

// An image file's whole content with the pixel size measured from those same bytes.
// read_placed_file builds one only after the measuring succeeded, so the apply functions store
// both without checking again.
struct PlacedFile {
  engine::Bytes bytes;
  images::PixelSize pixels;
};

// Reads the whole file, then measures it while the bytes are still in `read`; only afterwards are
// they moved into the result. A file that reads well but can't be measured is refused here, before
// a document is touched. Relinking and updating share this, hence the general "links" in the
// error.
Result<PlacedFile, CommandError> read_placed_file(const std::string& path) {
  auto read = engine::read_file_checked(path);
  if (!read) return fail(plain(read.error()));
  auto size = images::measure_placed_content(images::Bytes(*read));
  if (!size) return fail(invalid("links", path + ": unsupported or corrupt image"));
  return PlacedFile{std::move(*read), *size};
}

// Whole seconds since the epoch, to be compared with file times. A clock set before the epoch
// gives 0, not a negative number.
std::int64_t now_seconds() {
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  return now < 0 ? 0 : static_cast<std::int64_t>(now);
}

// The content hashes of linked text files by path, with the size and time
// they were taken at, so that an unchanged big file is not read again for
// its status. Shared by the engines of the process: an entry only answers
// for exactly its size and time, whoever asks.
class TextFileHashCache {
 public:
  // Returns a copy of the hash, made under the lock, because another thread may replace the entry
  // as soon as the lock is released. With size 300 and time 1000 stored, asking for 300 and 1001
  // finds nothing; the old entry stays until store() overwrites it.
  std::optional<std::string> find(const std::string& path, std::uint64_t size, std::int64_t mtime) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(path);
    if (it == entries_.end() || it->second.size != size || it->second.mtime != mtime) return std::nullopt;
    return it->second.hash;
  }
  // Keeps one entry per path, the latest replacing the one before. The caller must pass the size
  // and time that belong to the hashed bytes, since find() trusts the three to go together.
  void store(const std::string& path, std::uint64_t size, std::int64_t mtime, std::string hash) {
    std::lock_guard lock(mutex_);
    entries_[path] = Entry{size, mtime, std::move(hash)};
  }

 private:
  struct Entry {
    std::uint64_t size = 0;
    std::int64_t mtime = 0;
    std::string hash;
  };
  // Held for every access to `entries_`, as engines on different threads may share the cache.
  std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
};

// The one cache of the process, built on the first call; the language makes that first
// construction happen once even when threads race to it.
TextFileHashCache& text_file_hashes() {
  static TextFileHashCache cache;
  return cache;
}

// The story imported again from `file`; the edit warning first when the
// story was changed in the layout since it was placed.
Result<std::vector<std::string>, CommandError> reimport_linked_story(doc::Document& d, StoryId story,
                                                                  const LinkedTextFile& file) {
  std::vector<std::string> warnings;
  const doc::Story* s = doc::story_by_id(d, story);
  // Compared before the import, since afterwards the story holds the file's text and the edits can
  // no longer be seen. When relinking, the path has already been changed, so the warning names the
  // new file.
  if (s && s->extras->file_link && doc::story_fingerprint(*s) != s->extras->file_link->story_hash)
    warnings.push_back(fmt::format("{}: edits made to story {} in the layout were replaced by the file's text",
                                   link_display_name(s->extras->file_link->path), story.value));
  // The fingerprint goes along with the bytes it was read with, so the link can be matched to this
  // very content later.
  auto imported = reimport_text_file_into_story(d, story, file.bytes, file.fingerprint);
  if (!imported) return fail(imported.error());
  // The import's own warnings come after the one about lost edits.
  warnings.insert(warnings.end(), imported->begin(), imported->end());
  return warnings;
}

json::Value warning_list(std::vector<std::string> warnings) {
  json::Array out;
  for (std::string& w : warnings) out.emplace_back(std::move(w));
  return json::Value(std::move(out));
}

// The bodies of the link commands: each changes a snapshot of the active
// document and commits it only when the whole change succeeded.

// The story imports `file` (read from `path`) again: {"name", "warnings"}.
CommandResult apply_links_relink(Engine& engine, StoryId story, const std::string& path, const LinkedTextFile& file) {
  engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  // All changes go to this copy. Each return before commit_document drops it and the active
  // document keeps its old state; the same pattern holds in the other apply functions.
  doc::Document edited = engine::clone_document_snapshot(*slot->document);
  // The story keeps the import options of its link and takes the new path.
  doc::Story* s = doc::story_by_id_mut(edited, story);
  // An unknown story and a story without a linked file get the same refusal.
  if (!s || !s->extras->file_link) return fail(plain(fmt::format("story {} isn't linked to a file", story.value)));
  // Set before the import, which works on the story's existing link. If the import then fails, the
  // new path is dropped with the copy.
  s->extras.mut().file_link->path = path;
  auto warnings = reimport_linked_story(edited, story, file);
  if (!warnings) return fail(warnings.error());
  engine::commit_document(engine, *slot, std::move(edited));
  return json::Value::object({{"name", link_display_name(path)}, {"warnings", warning_list(std::move(*warnings))}});
}

// The graphic shows `file` (read from `path`) wherever it is placed:
// {"name"}.
CommandResult apply_links_relink(Engine& engine, doc::AssetId asset, const std::string& path, PlacedFile file) {
  engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  doc::Document edited = engine::clone_document_snapshot(*slot->document);
  auto it = edited.assets.find(asset);
  if (it == edited.assets.end()) return fail(invalid("links.relink", "no such graphic"));
  doc::Asset& a = it->second.mut();
  // The type is taken from the content, not from the path's extension, and must be sniffed before
  // the next line moves the bytes away.
  a.mime = std::string(images::sniff_mime_type(images::Bytes(file.bytes)));
  a.data = doc::AssetBytes(std::move(file.bytes));
  a.pixels = std::pair{file.pixels.width, file.pixels.height};
  a.name = link_display_name(path);
  a.link = path;
  // Copied out because `edited`, which owns the asset, is moved into the commit before the result
  // is built.
  const std::string name = a.name;
  engine::commit_document(engine, *slot, std::move(edited));
  return json::Value::object({{"name", name}});
}

// When both ids are given, `story` wins and `asset` is not looked at. The file is read in full
// before either apply function is called, so an unreadable file never leads to an edit.
CommandResult cmd_links_relink(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "links.relink";
  engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  const std::optional<std::string> path = string_member(view, "path");
  if (!path) return fail(invalid(kId, "missing path"));
  if (const auto story = uint_member(view, "story")) {
    auto file = read_linked_text_file(*path);
    if (!file) return fail(file.error());
    return apply_links_relink(engine, StoryId(*story), *path, *file);
  }
  const auto asset = uint_member(view, "asset");
  if (!asset) return fail(invalid(kId, "missing asset"));
  // Checked ahead of the read, so that an unknown id doesn't cost loading a file. A story id gets
  // no such early check: apply_links_relink refuses it once the file has been read.
  if (!slot->document->assets.contains(doc::AssetId(*asset)))
    return fail(invalid(kId, "no such graphic"));
  auto file = read_placed_file(*path);
  if (!file) return fail(file.error());
  return apply_links_relink(engine, doc::AssetId(*asset), *path, std::move(*file));
}

// Every graphic takes its new bytes and every story imports its file
// again, warnings in story order: {"updated", "warnings"}.
CommandResult apply_links_update(Engine& engine, std::vector<std::pair<doc::AssetId, PlacedFile>> graphics,
                                 const std::vector<std::pair<StoryId, LinkedTextFile>>& texts) {
  engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  doc::Document edited = engine::clone_document_snapshot(*slot->document);
  // The bytes are moved out of `graphics`, so its entries are spent after this loop; only its size
  // is used below.
  for (auto& [id, file] : graphics) {
    auto it = edited.assets.find(id);
    if (it == edited.assets.end()) continue;
    doc::Asset& a = it->second.mut();
    a.data = doc::AssetBytes(std::move(file.bytes));
    a.pixels = std::pair{file.pixels.width, file.pixels.height};
  }
  std::vector<std::string> warnings;
  // One failing import returns before the commit, which also drops the graphics already replaced
  // in the copy: the update happens for all or for none, as a single edit.
  for (const auto& [id, file] : texts) {
    auto made = reimport_linked_story(edited, id, file);
    if (!made) return fail(made.error());
    warnings.insert(warnings.end(), made->begin(), made->end());
  }
  engine::commit_document(engine, *slot, std::move(edited));
  return json::Value::object({{"updated", static_cast<std::uint64_t>(graphics.size() + texts.size())},
                              {"warnings", warning_list(std::move(warnings))}});
}

// Works in two phases: collect and read the modified links, then hand everything to
// apply_links_update. One unreadable file among them ends the command with nothing changed.
CommandResult cmd_links_update(Engine& engine, const engine::DeclaredView& view) {
  engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  const doc::Document& current = *slot->document;
  // Left empty when neither id is given, which the command's help describes as reloading all
  // modified links.
  engine::LinkFilter filter;
  // An id that names no asset or story chooses nothing to reload.
  if (const auto asset = uint_member(view, "asset")) filter.asset = doc::AssetId(*asset);
  if (const auto story = uint_member(view, "story")) filter.story = StoryId(*story);

  // Everything to reload is read before anything changes.
  std::vector<std::pair<doc::AssetId, PlacedFile>> graphics;
  // The status function is passed in, so what counts as modified here follows the same rule as the
  // status shown by links.list.
  for (const auto& [id, path] : engine::modified_asset_links(current, filter, asset_link_status)) {
    auto file = read_placed_file(path);
    if (!file) return fail(file.error());
    graphics.emplace_back(id, std::move(*file));
  }
  std::vector<std::pair<StoryId, LinkedTextFile>> texts;
  for (const auto& [id, path] : engine::modified_text_file_links(current, filter, text_file_link_status)) {
    auto file = read_linked_text_file(path);
    if (!file) return fail(file.error());
    texts.emplace_back(id, std::move(*file));
  }
  // Returns without a commit, so finding nothing to reload makes no edit. This answer has no
  // "warnings" member.
  if (graphics.empty() && texts.empty()) return json::Value::object({{"updated", std::uint64_t{0}}});
  return apply_links_update(engine, std::move(graphics), texts);
}

// The story forgets its file: null.
CommandResult apply_links_embed(Engine& engine, StoryId story) {
  engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  doc::Document edited = engine::clone_document_snapshot(*slot->document);
  doc::Story* s = doc::story_by_id_mut(edited, story);
  if (!s) return fail(invalid("links.embed", "no such story"));
  // The story's text and frames stay as they are; without the link, cmd_links_list no longer gives
  // the story a row. Resetting a link that is already empty is not an error.
  s->extras.mut().file_link.reset();
  engine::commit_document(engine, *slot, std::move(edited));
  return json::Value();
}

// The graphic keeps only its copy in the document: null.
CommandResult apply_links_embed(Engine& engine, doc::AssetId asset) {
  engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  doc::Document edited = engine::clone_document_snapshot(*slot->document);
  auto it = edited.assets.find(asset);
  if (it == edited.assets.end()) return fail(invalid("links.embed", "no such graphic"));
  // Nothing needs to be read, since the asset already holds its bytes in `data`. With no link,
  // asset_link_status answers "embedded".
  it->second.mut().link.reset();
  engine::commit_document(engine, *slot, std::move(edited));
  return json::Value();
}

CommandResult cmd_links_embed(Engine& engine, const engine::DeclaredView& view) {
  const auto story = uint_member(view, "story");
  const auto asset = uint_member(view, "asset");
  // Tests whether an id was given, not its value, so 0 is an id like the others. As in relinking,
  // `story` goes before `asset`.
  if (!story && !asset) return fail(invalid("links.embed", "missing asset"));
  if (story) return apply_links_embed(engine, StoryId(*story));
  return apply_links_embed(engine, doc::AssetId(*asset));
}

// The frames of a linked story: {id, page} each.
json::Value story_use_rows(const doc::Document& d, const doc::Story& story) {
  json::Array uses;
  for (const std::uint64_t frame : story.frames) {
    // A frame for which no page is found still gets its row, with a null page. The page is the
    // formatted page number, not the index.
    const auto page = engine::item_page_index(d, ItemId{frame});
    uses.push_back(json::Value::object(
        {{"id", frame}, {"page", page ? json::Value(doc::format_page_number(d, *page)) : json::Value()}}));
  }
  return json::Value(std::move(uses));
}

// The row of a story linked to a text file.
json::Value linked_story_entry(const doc::Document& d, StoryId id, const doc::Story& story) {
  // The caller must have checked that `file_link` is set, as cmd_links_list does; it is
  // dereferenced without a test.
  const doc::TextFileLink& link = *story.extras->file_link;
  // "status" compares the file with what was imported, "edited" compares the story with what was
  // imported, so either can change without the other. "edited" uses the same test as
  // reimport_linked_story: where it is true, reloading would warn about replaced edits.
  return json::Value::object({
      {"story", id.value},
      {"name", link_display_name(link.path)},
      {"path", link.path},
      {"status", text_file_link_status(link)},
      {"edited", doc::story_fingerprint(story) != link.story_hash},
      {"uses", story_use_rows(d, story)},
  });
}

CommandResult cmd_links_list(Engine& engine, const engine::DeclaredView&) {
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  const doc::Document& d = *slot->document;
  json::Array rows;
  // Statuses are worked out anew for each listing. For a linked graphic whose size is unchanged
  // that means reading the file; linked text files can often be answered from their time or the
  // hash cache.
  for (json::Value& row : engine::link_rows(d, asset_link_status)) rows.push_back(std::move(row));
  for (const auto& [id, ref] : d.stories)
    if (ref->extras->file_link) rows.push_back(linked_story_entry(d, id, *ref));
  return json::Value(std::move(rows));
}

// Changes only the slot's selection; the document is neither copied nor committed.
CommandResult cmd_links_go_to(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "links.goTo";
  engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  const doc::Document& d = *slot->document;
  std::vector<std::uint64_t> ids;
  // A story or asset that isn't there has no frames to select.
  if (const auto story = uint_member(view, "story")) {
    if (const doc::Story* s = doc::story_by_id(d, StoryId(*story))) ids = s->frames;
  } else if (const auto asset = uint_member(view, "asset")) {
    ids = engine::asset_use_ids(d, doc::AssetId(*asset));
  } else {
    return fail(invalid(kId, "missing asset"));
  }
  // Unknown ids and graphics or stories without frames end here alike, before the present
  // selection is touched.
  if (ids.empty()) return fail(invalid(kId, "the graphic isn't placed"));
  // Starting from a fresh state clears whatever else was selected, so that only the found frames
  // remain.
  slot->selection = engine::SelectionState{};
  slot->selection.items = ids;
  // Marks the slot as changed. The addition saturates: at the largest value the counter stays
  // there and doesn't wrap round to 0.
  slot->generation = engine::saturating_add(slot->generation, 1);
  json::Array out;
  for (std::uint64_t id : ids) out.emplace_back(id);
  return json::Value::object({{"ids", json::Value(std::move(out))}});
}

// The name with its extension replaced by `extension` (removed when
// empty); a leading full stop starts no extension.
std::string with_extension(std::string_view name, std::string_view extension) {
  // The last full stop counts: "photo.final.psd" has it at 11, so the stem is "photo.final" and
  // "tif" gives "photo.final.tif". For ".hidden" it is at 0, the whole name is the stem, and the
  // result is ".hidden.tif".
  const std::size_t dot = name.rfind('.');
  const std::string_view stem = dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
  return extension.empty() ? std::string(stem) : fmt::format("{}.{}", stem, extension);
}

// First works out a candidate path for each chosen graphic and sorts them into found and not
// found, then relinks the found ones. Linked text files take no part, as only assets are visited.
CommandResult cmd_links_relink_folder(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "links.relinkFolder";
  const std::optional<std::string> dir = string_member(view, "dir");
  // A folder that may not be read is refused at once, before any graphic is looked at.
  if (dir)
    if (auto refusal = engine::check_automation_read(*dir)) return fail(plain(std::move(*refusal)));
  std::optional<std::string> extension = string_member(view, "extension");
  // Strips leading full stops, so ".tif" and "tif" mean the same. "..." has nothing else and
  // becomes empty, which still counts as given: with_extension then removes the extension.
  if (extension) extension->erase(0, extension->find_first_not_of('.') == std::string::npos
                                         ? extension->size()
                                         : extension->find_first_not_of('.'));
  if (!dir && !extension) return fail(invalid(kId, "give `dir` and/or `extension`"));
  // Without `missingOnly`, a folder alone relinks just the missing graphics, while giving an
  // extension, with or without a folder, takes in those whose files are still there.
  const bool missing_only = bool_member(view, "missingOnly").value_or(dir && !extension);
  // No value means every graphic; an empty `assets` array gives an empty set, which chooses none.
  std::optional<std::set<std::uint64_t>> chosen;
  if (const json::Value* list = view.value("assets"); list && list->is_array()) {
    const std::vector<std::uint64_t> ids = engine::collect_json_uints_checked(*list->as_array(), "assets");
    chosen.emplace(ids.begin(), ids.end());
  }
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());

  std::vector<std::pair<doc::AssetId, std::string>> found;
  json::Array not_found;
  for (const auto& [id, ref] : slot->document->assets) {
    const doc::Asset& asset = *ref;
    if (chosen && !chosen->contains(id)) continue;
    // Comes after the id check because the status may read the whole file. Embedded graphics have
    // the status "embedded", so they are passed over here too.
    if (missing_only && asset_link_status(asset) != "missing") continue;
    // An embedded graphic has no path, so its name stands in for one.
    const std::filesystem::path old_path(asset.link ? *asset.link : asset.name);
    const std::string last = old_path.filename().string();
    // A path ending in a separator has an empty last part, and "." or ".." name no file; in these
    // cases the asset's own name is used.
    std::string name = last.empty() || last == "." || last == ".." ? asset.name : last;
    if (extension) name = with_extension(name, *extension);
    // For a link to /art/old/logo.psd and the extension "tif", the folder /new gives
    // /new/logo.tif; without a folder the candidate is /art/old/logo.tif.
    const std::filesystem::path candidate = dir ? std::filesystem::path(*dir) / name : old_path.parent_path() / name;
    // Only asks whether something is there. Whether it is a readable image is found out when
    // cmd_links_relink reads it.
    if (engine::file_metadata_checked(candidate.string()))
      found.emplace_back(id, candidate.string());
    else
      not_found.emplace_back(name);
  }
  // Each relink is an edit of its own: those made before a failure stay.
  std::uint64_t relinked = 0;
  // Runs only after the loop over the assets has ended, because each relink commits a new document
  // to the slot that loop was walking through.
  for (const auto& [id, path] : found) {
    // Goes through the command's handler with parameters built as a caller would give them, so the
    // same checks and the same reading apply as for a single relink.
    auto made = cmd_links_relink(engine, engine::DeclaredView(json::Value::object({{"asset", id}, {"path", path}})));
    if (!made) return fail(made.error());
    ++relinked;
  }
  return json::Value::object({{"relinked", relinked}, {"notFound", json::Value(std::move(not_found))}});
}

// The active document takes `assets` as its asset table, as one edit.
Result<void, CommandError> apply_links_copy_to(Engine& engine, const std::map<doc::AssetId, doc::AssetRef>& assets) {
  // The whole table is replaced, not merged, so `assets` must stem from the document as it is now:
  // an asset added in between would be lost.
  engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  doc::Document edited = engine::clone_document_snapshot(*slot->document);
  edited.assets = assets;
  engine::commit_document(engine, *slot, std::move(edited));
  return {};
}

CommandResult cmd_links_copy_to(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "links.copyTo";
  const std::optional<std::string> dir = string_member(view, "dir");
  if (!dir) return fail(invalid(kId, "missing `dir`"));
  // No value when `assets` is not given, which the parameter's hint describes as all graphics.
  std::optional<std::set<doc::AssetId>> chosen;
  if (const json::Value* list = view.value("assets"); list && list->is_array()) {
    const std::vector<std::uint64_t> ids = engine::collect_json_uint_items(*list->as_array());
    chosen.emplace(ids.begin(), ids.end());
  }
  engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  // The order matters: the folder is prepared, the copies are written, and only then does the
  // document point to them. If an earlier step fails, the links stay as they were.
  auto root = engine::prepare_output_root(*dir);
  if (!root) return fail(plain(std::move(root.error())));
  auto copy = engine::copy_and_relink_assets(*slot->document, *root, root->requested(), chosen);
  if (!copy) return fail(plain(std::move(copy.error())));
  if (auto done = apply_links_copy_to(engine, copy->document.assets); !done) return fail(done.error());
  // Counts the files written, not the entries in the asset table.
  return json::Value::object({{"copied", static_cast<std::uint64_t>(copy->written.size())}});
}

}  // namespace

// Goes from the cheapest test to the dearest: no link, then the file's metadata, then its size,
// and only for an equal size the content.
LinkStatus asset_link_status(const doc::Asset& asset) {
  if (!asset.link) return "embedded";
  // The confinement's refusal and a path that can't be looked at are both
  // missing; so is a folder or FIFO, which can't be read as the file.
  auto meta = engine::file_metadata_checked(*asset.link);
  if (!meta || meta->type != std::filesystem::file_type::regular) return "missing";
  // A file of 2,050 bytes against a stored copy of 2,048 is modified for certain, without being
  // read.
  if (meta->size != asset.data->size()) return "modified";
  // An edit can leave the size unchanged, so equal sizes need a comparison of all bytes. The file
  // may also vanish after the metadata was taken; a failed read counts as missing.
  auto read = engine::read_file_checked(*asset.link);
  if (!read) return "missing";
  return *read == *asset.data ? "ok" : "modified";
}

// Says whether a file's time is old enough to stand for its content. With `now` at 1000, 998 is
// settled, 999 and 1000 are not. A time ahead of the clock, such as 1001, counts as settled,
// though the difference alone would say otherwise.
bool mtime_is_settled(std::int64_t mtime, std::int64_t now) { return mtime > now || now - mtime >= 2; }

LinkStatus text_file_link_status(const doc::TextFileLink& link) {
  auto meta = engine::file_metadata_checked(link.path);
  if (!meta || meta->type != std::filesystem::file_type::regular) return "missing";
  if (meta->size != link.size) return "modified";
  // The same size and time are taken as the same content, without reading. A stored time of 0 is
  // never accepted as proof and leads on to the hash.
  if (link.mtime != 0 && meta->mtime == link.mtime) return "ok";
  std::optional<std::string> hash = text_file_hashes().find(link.path, meta->size, meta->mtime);
  if (!hash) {
    // Reached only when the size is unchanged, the time gives no answer and no hash is kept, so a
    // big file with a different size is still reported as modified.
    if (meta->size > kMaxLinkedText) return "tooLarge";
    auto file = read_linked_text_file(link.path);
    if (!file) return "missing";
    // Kept below under the size and time of this read, not those in `meta`, as the file may have
    // been replaced between the two.
    hash = file_content_hash(file->bytes);
    // A file written in the last two seconds may change again within its
    // second without its time changing: its hash is not kept.
    if (mtime_is_settled(file->fingerprint.mtime, now_seconds()))
      text_file_hashes().store(link.path, file->fingerprint.size, file->fingerprint.mtime, *hash);
  }
  // A file saved again with the same content has a new time but an equal hash, and so is still
  // "ok".
  return *hash == link.hash ? "ok" : "modified";
}

namespace {

using T = engine::DeclaredType;

// A graphic or a linked story by id, read in the handlers' words
// ("`story` must be a non-negative integer"); an id that names nothing is
// their refusal, or nothing to update.
constexpr engine::ParamDecl kAsset{.name = "asset", .type = T::kInteger, .minimum = 0,
                                   .fault_words = "`asset` must be a non-negative integer"};
// Neither id is marked as required, because a call gives one or the other; a declaration can't
// express that here, so the handlers check it.
constexpr engine::ParamDecl kStory{.name = "story", .type = T::kInteger, .minimum = 0,
                                   .fault_words = "`story` must be a non-negative integer"};
const engine::ParamDecl kCopyToMembers[] = {
    {.name = "dir", .type = T::kString, .required = true},
    {.name = "assets", .type = T::kArray, .minimum = 0, .element = T::kInteger,
     .hint = "asset ids, parted by commas; default: all"},
};
// The command descriptors hold the address of this list, so it and the array behind it must live
// as long as the program; the same goes for the lists below.
const engine::ParamList kCopyTo{kCopyToMembers};
const engine::ParamDecl kRelinkMembers[] = {
    kAsset, kStory, {.name = "path", .type = T::kString, .required = true, .missing_words = "missing path"}};
const engine::ParamList kRelink{kRelinkMembers};
// No member is required. The handler itself refuses a call that gives neither `dir` nor
// `extension`.
const engine::ParamDecl kRelinkFolderMembers[] = {
    {.name = "dir", .type = T::kString, .own_check = true,
     .hint = "folder to look in; default: each link's own folder"},
    {.name = "extension", .type = T::kString, .own_check = true, .length = engine::kNameLength,
     .hint = "e.g. \"tif\"; Relink File Extension"},
    {.name = "assets", .type = T::kArray, .minimum = 0, .element = T::kInteger, .own_check = true,
     .hint = "ids, parted by commas"},
    {.name = "missingOnly", .type = T::kBool, .own_check = true},
};
const engine::ParamList kRelinkFolder{kRelinkFolderMembers};
// Shared by three commands that treat a call without ids differently: links.update takes it as all
// modified links, links.embed and links.goTo refuse it.
const engine::ParamDecl kLinkMembers[] = {kAsset, kStory};
const engine::ParamList kLink{kLinkMembers};

}  // namespace

// links_commands() doesn't include this command, so whoever wants the full set has to take both
// lists.
std::vector<engine::CommandDescriptor> link_copy_commands() {
  return {
      {std::nullopt, "links.copyTo", "Copy Link(s) To\u2026", {},
       "{dir, assets?: [asset ids] (default: all)} \u2014 write the placed files to `dir` and relink to the copies "
       "\u2192 {copied}",
       engine::require_document, cmd_links_copy_to, true, true, {}, &kCopyTo},
  };
}

// Used for placing the text in a story as well as for its status, so both see the same limit and
// the same refusals. The limit is handed to the read itself, and just regular files are accepted.
Result<LinkedTextFile, CommandError> read_linked_text_file(std::string_view path) {
  using Kind = engine::RegularFileFailure::Kind;
  auto read = engine::read_regular_file(path, kMaxLinkedText);
  if (!read) {
    const std::string p(path);
    // A refusal's text is passed on unchanged, while failures to open or read leave the switch and
    // get the path put in front of them.
    switch (read.error().kind) {
      case Kind::kRefused:
        return fail(plain(std::move(read.error().text)));
      case Kind::kNotRegular:
        return fail(plain(p + ": not a file"));
      case Kind::kTooLarge:
        return fail(plain(p + ": larger than 256 MiB"));
      case Kind::kOpen:
      case Kind::kRead:
        break;
    }
    return fail(plain(fmt::format("{}: {}", p, read.error().text)));
  }
  LinkedTextFile out;
  out.bytes.assign(read->bytes.begin(), read->bytes.end());
  // Size and time come from the read that gave the bytes, not from a second lookup, so the
  // fingerprint belongs to exactly this content.
  out.fingerprint = FileFingerprint{read->size, read->mtime};
  return out;
}

std::vector<engine::CommandDescriptor> links_commands() {
  using engine::require_document;
  // Each entry ties an id and its help to a handler and its parameter list. The handlers still
  // check for an active document themselves, as cmd_links_relink is also called directly, without
  // its descriptor, by cmd_links_relink_folder.
  return {
      {std::nullopt, "links.list", "Links", {},
       "{} \u2192 [{asset, name, path, status: ok|modified|missing|embedded, pixels, uses: [{id, page, ppi}]}], "
       "then linked text files: [{story, name, path, status (also tooLarge: unchanged size, too big to check), "
       "edited (the story was changed in the layout), uses: [{id, page}]}]",
       require_document, cmd_links_list, false, false, {}, &engine::kNoParams},
      {std::nullopt, "links.relink", "Relink\u2026", kLinksMenu,
       "{asset | story, path} \u2014 use another file for every placement of the graphic, or import another text "
       "file into the linked story",
       require_document, cmd_links_relink, true, true, {}, &kRelink},
      {std::nullopt, "links.relinkFolder", "Relink to Folder\u2026", kLinksMenu,
       "{dir?: folder to look in (default: each link's own folder), extension?: e.g. \"tif\" (Relink File "
       "Extension), assets?: [ids], missingOnly?: bool (default true with `dir`)} \u2192 {relinked, notFound: "
       "[names]}",
       require_document, cmd_links_relink_folder, true, true, {}, &kRelinkFolder},
      {std::nullopt, "links.update", "Update Link", kLinksMenu,
       "{asset? | story?} \u2014 reload modified links from their files (all when neither); a linked text file is "
       "imported again into its story with the import options it was placed with, replacing edits made in the "
       "layout \u2192 {updated, warnings}",
       require_document, cmd_links_update, true, true, {}, &kLink},
      {std::nullopt, "links.embed", "Embed Link", kLinksMenu,
       "{asset | story} \u2014 keep only the copy in the document (a text file: unlink the story)", require_document,
       cmd_links_embed, true, true, {}, &kLink},
      {std::nullopt, "links.goTo", "Go To Link", kLinksMenu,
       "{asset | story} \u2014 selects the frames showing the graphic or the linked text", require_document,
       cmd_links_go_to, true, false, {}, &kLink},
  };
}

}  // namespace qw::commands
