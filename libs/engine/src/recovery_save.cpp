// Recovery saves: the unsaved documents written into a recovery folder on
// request and after a failed command, and their entries discarded when a
// document is saved, reverted or closed.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include <fmt/format.h>

#include "qw/base/json_non_finite.hpp"
#include "qw/engine/recovery.hpp"
#include "qw/package/package.hpp"
#include "recovery_fs.hpp"

namespace qw::engine {
namespace {

// Writes each modified document into a recovery folder as a package and a side record, with file
// paths made from its uid, and removes entries no longer needed. Both kinds of save go through
// save_documents, which prepares the target first, so that conflicts show before any document is
// written. A command save notes each entry in the slot's recovery records, which
// discard_recovery_data later follows to the files; a crash save leaves the records alone. Whether
// this run wrote an entry decides if its files may be replaced.
std::int64_t seconds_now() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  auto secs = std::chrono::duration_cast<std::chrono::seconds>(now).count();
  return secs < 0 ? 0 : secs;
}

}  // namespace

namespace recovery_detail {

Result<std::string, CommandError> side_record_text(const DocumentSlot& slot) {
  json::Value record = json::Value::object({
      {"path", slot.path ? json::Value(*slot.path) : json::Value()},
      {"saved", seconds_now()},
      {"title", get_document_display_name(slot)},
  });
  auto text = json::to_compact(record);
  if (!text) return fail(CommandError::message(text.error().message));
  return std::move(*text);
}

Result<std::string, CommandError> recovery_package_bytes(const doc::Document& document) {
  // A number that is not finite would fail the copy that a crash must not
  // lose: here alone it is written as null.
  json::NullForNonFinite nulls;
  auto bytes = package::save_document_package(document);
  if (!bytes) return fail(CommandError::message(package::fmt_package_error(bytes.error())));
  return std::string(bytes->begin(), bytes->end());
}

}  // namespace recovery_detail

namespace {

using namespace recovery_detail;

// Counted per document, and tested only for command saves, since a crash save adds no record.
constexpr std::size_t kMaxRecoveryRecords = 16;

// Both parts must match: a reopened document can hold a record under its entry's old uid, which
// differs from its own.
bool has_record(const DocumentSlot& slot, const std::string& dir, std::uint64_t uid) {
  for (const RecoveryRecord& r : slot.recovery_records)
    if (r.uid == uid && same_folder(r.folder, dir)) return true;
  return false;
}

// What a recovery save writes: the state before a pointer interaction that
// has not finished, else the current document.
const doc::Document& content_to_write(const DocumentSlot& slot) {
  if (slot.interaction && slot.interaction->document) return *slot.interaction->document;
  return *slot.document;
}

// Writes one document's entry; `replace` only where this run wrote it.
Result<void, CommandError> write_entry(const DocumentSlot& slot, const std::string& dir, const RecoveryFolder& target) {
  std::string document_path = recovery_file_paths(dir, slot.uid).first;
  auto bytes = recovery_package_bytes(content_to_write(slot));
  if (!bytes) return fail(bytes.error());
  // Asked before the mark below is set. Afterwards the answer would be yes for a file this run had
  // never written.
  bool replace = was_written_by_run(target, slot.uid);
  if (auto w = write_recovery_file(document_path, *bytes, replace); !w) return fail(w.error());
  mark_written_by_run(target, slot.uid);
  return {};
}

enum class SaveKind { Command, Crash };

Result<std::uint64_t, CommandError> save_documents(Engine& engine, const std::string& dir, SaveKind kind) {
  // Covers all slots before the first write, so a refusal leaves the disk as it was. A document
  // with 16 records can still be saved to a folder it already has a record for, but not to another
  // one.
  if (kind == SaveKind::Command)
    for (const DocumentSlot& slot : engine.slots)
      if (slot.modified() && !has_record(slot, dir, slot.uid) && slot.recovery_records.size() >= kMaxRecoveryRecords)
        return fail(CommandError::message(
            "too many recovery checkpoints; save or close the document before choosing another recovery folder"));

  auto target = prepare_recovery_target(engine.slots, dir);
  if (!target) return fail(target.error());

  std::uint64_t count = 0;
  for (std::size_t i = 0; i < engine.slots.size(); ++i) {
    DocumentSlot& slot = engine.slots[i];
    if (!slot.modified()) {
      // For an unmodified document, a command save drops all its recorded entries and the one in
      // `dir`; a crash save removes only the one in `dir` and keeps the records.
      if (kind == SaveKind::Command)
        discard_recovery_data(engine, i, dir);
      else
        remove_recovery_entry(dir, slot.uid);
      continue;
    }
    // The side record is written after the document, with the same
    // permission to replace (the document's write has just marked it).
    bool replace_side = was_written_by_run(*target, slot.uid);
    if (auto w = write_entry(slot, dir, *target); !w) return fail(w.error());
    // Recorded before the side file is written, so that an entry left with only its package can
    // still be discarded.
    if (kind == SaveKind::Command && !has_record(slot, dir, slot.uid))
      slot.recovery_records.push_back({dir, slot.uid});
    auto text = side_record_text(slot);
    if (!text) return fail(text.error());
    if (auto w = write_recovery_file(recovery_file_paths(dir, slot.uid).second, *text, replace_side); !w)
      return fail(w.error());
    ++count;
  }
  return count;
}

}  // namespace

Result<RecoveryFolder, CommandError> prepare_recovery_target(const std::vector<DocumentSlot>& documents,
                                                             const std::string& dir) {
  // Files are named by uid, so two documents must not claim the same one. If one document still
  // holds entry 4 of this folder and another open document has uid 4, saving the second would land
  // on the first one's files.
  for (const DocumentSlot& q : documents)
    for (const DocumentSlot& p : documents)
      if (p.uid != q.uid && has_record(p, dir, q.uid))
        return fail(CommandError::message(fmt::format(
            "save or close recovered document {} before reusing its recovery folder", get_document_display_name(p))));

  auto created = ensure_private_folder(dir);
  if (!created) return fail(created.error());
  auto target = prepare_recovery_folder(dir, *created);
  if (!target) return fail(target.error());

  for (const DocumentSlot& slot : documents) {
    // An unmodified document writes nothing, and entries written by this run may be replaced, so
    // neither needs the test for foreign files.
    if (!slot.modified() || was_written_by_run(*target, slot.uid)) continue;
    auto [document_path, side_path] = recovery_file_paths(dir, slot.uid);
    for (const std::string& path : {document_path, side_path}) {
      struct stat st {};
      int err = lstat_path(path, st);
      // Only a clear "not there" passes. A failed lookup, for instance for lack of permission, is
      // treated like an existing file.
      if (err != ENOENT)
        return fail(CommandError::message(fmt::format(
            "{}: recovery data this run did not write is there; recover it or choose another recovery folder", path)));
    }
  }
  return target;
}

Result<std::uint64_t, CommandError> save_recovery_data(Engine& engine, const std::string& dir) {
  return save_documents(engine, dir, SaveKind::Command);
}

Result<std::uint64_t, CommandError> save_crash_recovery(Engine& engine, const std::string& dir) {
  return save_documents(engine, dir, SaveKind::Crash);
}

void discard_recovery_data(Engine& engine, std::size_t index, const std::optional<std::string>& extra) {
  // An index past the end does nothing.
  if (index >= engine.slots.size()) return;
  DocumentSlot& slot = engine.slots[index];
  // Taken out before any file is deleted, so the slot no longer claims them. The clear below is
  // needed because a moved-from vector is not guaranteed to be empty.
  std::vector<RecoveryRecord> taken = std::move(slot.recovery_records);
  slot.recovery_records.clear();
  // Adds the document's own entry in `extra` when no record names it, as after a crash save, and
  // avoids removing the same entry twice.
  if (extra && !std::any_of(taken.begin(), taken.end(),
                            [&](const RecoveryRecord& r) { return r.uid == slot.uid && same_folder(r.folder, *extra); }))
    taken.push_back({*extra, slot.uid});
  for (const RecoveryRecord& record : taken) {
    bool held_elsewhere = false;
    for (std::size_t j = 0; j < engine.slots.size() && !held_elsewhere; ++j)
      held_elsewhere = j != index && has_record(engine.slots[j], record.folder, record.uid);
    if (!held_elsewhere) remove_recovery_entry(record.folder, record.uid);
  }
}

}  // namespace qw::engine
