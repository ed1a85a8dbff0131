#pragma once
// Crash recovery: copies of unsaved documents kept on the local disk.
//
// Each desktop run claims a private run folder "run-{pid}-{n}" under a base
// folder and holds an exclusive flock on its "lock" file for as long as the
// process lives; every use proves again that the run still owns both. A
// recovery entry is two files named by the document's uid: "{uid}.quirewright"
// (the document package) and "{uid}.json" (a side record: path, saved time,
// title). A run never replaces or deletes recovery data it did not write,
// except that of dead runs, whose entries it adopts under fresh uids.
//
// Folders are made with mode 0700 and files with 0600 before any byte is
// written, whatever the umask. Files are written through a temporary file
// that is synced and then renamed; without `replace` the rename fails when
// the target exists.
//
// Process-wide state: the list of this process's run folders and the set of
// entries it wrote in other folders, each behind its own mutex (never held
// together).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/base/result.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"

namespace qw::engine {

// ---- run folders and their lock ----

// "omlayout/recovery" inside XDG_DATA_HOME, else inside HOME's
// ".local/share"; none when neither is set.
std::optional<std::string> default_recovery_base();

// Claims a run folder under `base` for this process (the same one on every
// call with the same base) and returns its path.
Result<std::string, CommandError> isolate_recovery_run(const std::string& base);

struct RecoveryFolder {
  std::string canonical;  // absolute, every link resolved
  bool own_run = false;   // one of this process's run folders
};

// The folder itself, not a link to one, nor anything else.
Result<void, CommandError> require_real_folder(const std::string& path);
// Makes the folder (and missing ancestors) with mode 0700; true when this
// call made the folder itself.
Result<bool, CommandError> ensure_private_folder(const std::string& path);
// Whether `dir` is one of this run's folders, proving that the run still
// owns it (a deleted lock file is restored).
Result<bool, CommandError> check_run_folder(const std::string& dir, bool just_created);
// As check_run_folder, and refuses a folder whose lock a live process holds.
Result<RecoveryFolder, CommandError> prepare_recovery_folder(const std::string& dir, bool just_created);

// ---- entries ----

struct RecoveryEntry {
  std::uint64_t uid = 0;
  std::string stem;         // the file name's stem as found ("+7" for uid 7)
  json::Value side_record;  // always an object
};

// "{dir}/{uid}.quirewright" and "{dir}/{uid}.json".
std::pair<std::string, std::string> recovery_file_paths(const std::string& dir, std::uint64_t uid);
Result<void, CommandError> write_recovery_file(const std::string& path, std::string_view bytes, bool replace);
Result<void, CommandError> sync_folder(const std::string& dir);

bool was_written_by_run(const RecoveryFolder& folder, std::uint64_t uid);
void mark_written_by_run(const RecoveryFolder& folder, std::uint64_t uid);
// Deletes the entry only when this run wrote it; never reports an error.
void remove_recovery_entry(const std::string& dir, std::uint64_t uid);

// Equal as given (bytes or components), else equal once canonical.
bool same_folder(const std::string& a, const std::string& b);

// The entries of a folder by ascending uid; empty on any problem.
std::vector<RecoveryEntry> list_recovery_entries(const std::string& dir);
// The uids named by the folder's ".quirewright" and ".json" files.
Result<std::set<std::uint64_t>, CommandError> collect_recovery_uids(const std::string& dir);
// Moves every entry of `from` into `to` under a fresh uid, its document and
// its side record together; what cannot be moved stays whole. The number of
// entries left in `from`.
std::size_t move_recovery_entries(const std::string& from, const std::string& to);
// Gathers into this run's folder `dir` what dead runs left under its base;
// a dead run's folder holding an entry that could not move is left for a
// later start.
void adopt_abandoned_runs(const std::string& dir);

// ---- save and discard ----

// The documents' checks before any recovery write into `dir`.
Result<RecoveryFolder, CommandError> prepare_recovery_target(const std::vector<DocumentSlot>& documents,
                                                             const std::string& dir);
// Writes every unsaved document into `dir`; the number written.
Result<std::uint64_t, CommandError> save_recovery_data(Engine& engine, const std::string& dir);
// The save after a failed command, into the session recovery folder.
Result<std::uint64_t, CommandError> save_crash_recovery(Engine& engine, const std::string& dir);
// Removes the recovery entries of the document at `index` (and its entry in
// `extra`) unless another open document is held by the same entry.
void discard_recovery_data(Engine& engine, std::size_t index, const std::optional<std::string>& extra);

// ---- listing and reopening ----

// [{uid, path, title, saved, …}] by ascending uid; empty on any problem.
json::Value recovery_listing(const std::string& dir);
// Registers the fonts of the "Document Fonts" folder beside a reopened
// document's file (the file commands lend theirs); the handle keeps them
// registered for as long as the slot holds it.
using DocumentFontsLoader = std::function<std::shared_ptr<void>(doc::Document& document, const std::string& path)>;
// Reopens the entries of `dir` as unsaved documents; their new indices.
// What the reader brought back into range is added to `warnings`, each
// after the document's title ("Letter: page 2: width …").
Result<std::vector<std::size_t>, CommandError> open_recovery_entries(Engine& engine, const std::string& dir,
                                                                     const DocumentFontsLoader& load_fonts = {},
                                                                     std::vector<std::string>* warnings = nullptr);
Result<void, CommandError> assign_free_recovery_uid(DocumentSlot& slot, const std::set<std::uint64_t>& used);

}  // namespace qw::engine
