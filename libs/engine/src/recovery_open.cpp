// Listing the entries of a recovery folder and reopening them as unsaved
// documents, and the three recovery commands.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <span>

#include <fmt/format.h>

#include "qw/base/log.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/engine/recovery.hpp"
#include "qw/engine/result_rows.hpp"
#include "qw/package/package.hpp"
#include "recovery_fs.hpp"

namespace qw::engine {
namespace {

using namespace recovery_detail;

// Turns the entries of a recovery folder back into unsaved document slots, or lists them as rows
// without opening them. Reopening checks and prepares the source and target folders first, then
// gathers the uids in use, and only then takes the entries one by one: read, load, give a free
// uid, add to the engine, move the files. The uid set keeps a reopened document from landing on
// files or slots that already use its number, and a slot's recovery records say which files hold
// its content. An unreadable entry is skipped with a warning, while a failed folder check ends the
// call.
std::optional<std::string> canonical_path(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return std::nullopt;
  std::string out(real);
  std::free(real);
  return out;
}

// Whether an open document already holds the entry `uid` of the folder
// whose canonical path is `source`.
bool entry_is_open(const Engine& engine, const std::string& source, std::uint64_t uid) {
  for (const DocumentSlot& slot : engine.slots)
    for (const RecoveryRecord& r : slot.recovery_records) {
      // The uid is compared first, so the file system is asked only about records that could
      // match. A record whose folder no longer resolves counts as no match.
      if (r.uid != uid) continue;
      if (auto real = canonical_path(r.folder); real && paths_match(*real, source)) return true;
    }
  return false;
}

// Moves a reopened document's entry into the target folder under its own
// uid, then deletes the old one.
Result<void, CommandError> move_reopened_entry(DocumentSlot& slot, const std::string& dir, std::uint64_t old_uid,
                                               const std::string& target_dir, const RecoveryFolder& target) {
  auto bytes = recovery_package_bytes(*slot.document);
  if (!bytes) return fail(bytes.error());
  auto [document_path, side_path] = recovery_file_paths(target_dir, slot.uid);
  if (auto w = write_recovery_file(document_path, *bytes, false); !w) return fail(w.error());
  mark_written_by_run(target, slot.uid);
  // Recorded before the side file is written: if a later step fails, the slot holds both the old
  // and the new entry, and a later discard finds the files of both.
  slot.recovery_records.push_back({target_dir, slot.uid});
  auto text = side_record_text(slot);
  if (!text) return fail(text.error());
  if (auto w = write_recovery_file(side_path, *text, false); !w) return fail(w.error());
  // The old entry goes only after both new files are written, so a failure before this point
  // leaves the old copy on disk.
  remove_recovery_entry(dir, old_uid);
  slot.recovery_records = {RecoveryRecord{target_dir, slot.uid}};
  return {};
}

}  // namespace

json::Value recovery_listing(const std::string& dir) {
  std::vector<std::pair<std::uint64_t, json::Value>> entries;
  for (RecoveryEntry& entry : list_recovery_entries(dir)) entries.emplace_back(entry.uid, std::move(entry.side_record));
  return json::Value(json::Array(recovery_entry_rows(std::move(entries))));
}

Result<void, CommandError> assign_free_recovery_uid(DocumentSlot& slot, const std::set<std::uint64_t>& used) {
  // With three uids in use, up to four new ones are drawn: four different numbers can't all be in
  // a set of three. A slot whose uid is already free keeps it and draws nothing.
  std::size_t draws = used.size() + 1;
  std::size_t in_a_row = 0;
  while (used.contains(slot.uid)) {
    if (in_a_row >= draws) return fail(CommandError::message("no free recovery document uid"));
    slot.uid = next_document_uid();
    ++in_a_row;
  }
  return {};
}

Result<std::vector<std::size_t>, CommandError> open_recovery_entries(Engine& engine, const std::string& dir,
                                                                     const DocumentFontsLoader& load_fonts,
                                                                     std::vector<std::string>* warnings) {
  // Comes before the folder is prepared, because that step resolves the path with realpath and
  // would follow a link.
  if (auto real = require_real_folder(dir); !real) return fail(real.error());
  auto source = prepare_recovery_folder(dir, false);
  if (!source) return fail(source.error());

  // Without a recovery folder set on the engine, the entries stay in the same folder and only
  // change their uid.
  std::string target_dir = engine.recovery_dir.value_or(dir);
  auto created = ensure_private_folder(target_dir);
  if (!created) return fail(created.error());
  auto target = prepare_recovery_folder(target_dir, *created);
  if (!target) return fail(target.error());

  // Runs before the listing and the uid scan, so that both see the folder as this call leaves it.
  adopt_abandoned_runs(dir);
  std::vector<RecoveryEntry> entries = list_recovery_entries(dir);

  auto used = collect_recovery_uids(dir);
  if (!used) return fail(used.error());
  // Canonical paths are compared, so two spellings of one folder are not scanned twice.
  if (!paths_match(source->canonical, target->canonical)) {
    auto more = collect_recovery_uids(target_dir);
    if (!more) return fail(more.error());
    used->insert(more->begin(), more->end());
  }
  // Open documents count too, even with no file in either folder, since a later save names their
  // files by uid.
  for (const DocumentSlot& slot : engine.slots) used->insert(slot.uid);

  std::vector<std::size_t> opened;
  for (const RecoveryEntry& entry : entries) {
    if (entry_is_open(engine, source->canonical, entry.uid)) continue;
    // Asked again for each entry: the folder is reached by its path every time and may have been
    // replaced while earlier entries were loading.
    if (auto real = require_real_folder(dir); !real) return fail(real.error());
    std::optional<std::string> path;
    if (const json::Value* p = entry.side_record.find("path"); p && p->is_string()) path = *p->as_string();
    const json::Value* title = entry.side_record.find("title");
    // The name used in warnings: the title, else the path, else for example "recovered document
    // 7".
    const std::string named = title && title->is_string() ? *title->as_string()
                              : path                      ? *path
                                                          : fmt::format("recovered document {}", entry.uid);
    // An entry that does not open (not a package, a newer format, damaged)
    // is left on disk and said, so that a listed document is never dropped
    // without a word.
    auto not_reopened = [&](const std::string& why) {
      if (warnings) warnings->push_back(fmt::format("{} was not reopened: {}; it stays in {}", named, why, dir));
    };
    // Read up to what a package may hold, as an open reads it: the entry of
    // any document a save writes is reopened.
    const std::uint64_t cap = package::LoadLimits{}.file_bytes;
    auto bytes = read_regular_file(join_path(dir, entry.stem + ".quirewright"), cap);
    if (!bytes) {
      not_reopened(fmt::format("its file can't be read (not a regular file, or larger than {} bytes)", cap));
      continue;
    }
    auto loaded = package::load_document_package_report(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
    if (!loaded) {
      not_reopened(package::fmt_package_error(loaded.error()));
      continue;
    }
    if (warnings)
      for (const std::string& w : loaded->warnings) warnings->push_back(fmt::format("{}: {}", named, w));
    std::shared_ptr<void> fonts;
    // Has to run before the next statement moves the document out of `loaded`.
    if (path && load_fonts) fonts = load_fonts(loaded->document, *path);
    DocumentSlot slot = make_unsaved_document_slot(std::move(loaded->document), path);
    if (auto free = assign_free_recovery_uid(slot, *used); !free) return fail(free.error());
    // Keeps a later entry of this same loop from being given the uid just taken.
    used->insert(slot.uid);
    // Names the old entry under its old uid, so it can still be discarded if the move below fails.
    slot.recovery_records.push_back({dir, entry.uid});
    mark_written_by_run(*source, entry.uid);
    slot.document_fonts = std::move(fonts);
    slot.generation = saturating_add(slot.generation, 1);
    std::size_t index = add_document_slot(engine, std::move(slot));
    opened.push_back(index);

    DocumentSlot& added = engine.slots[index];
    // A failed move is only logged: the document is already open, and its record still points at
    // the old entry.
    if (auto moved = move_reopened_entry(added, dir, entry.uid, target_dir, *target); !moved)
      log::warn(kRecoveryLogTarget, "recovery entry {} kept: {}", entry.uid, moved.error().display());
  }
  return opened;
}

}  // namespace qw::engine
