// Recovery entries: writing their files atomically, listing, moving and
// removing them, and adopting what dead runs left behind.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <random>

#include <fmt/format.h>

#include "qw/base/log.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/engine/recovery.hpp"
#include "recovery_fs.hpp"

namespace qw::engine {
namespace {

using namespace recovery_detail;

// write_recovery_file builds temporary names from this prefix and suffix, and adopt_abandoned_runs
// finds leftovers by them, so both must use the same pair.
constexpr std::string_view kTempPrefix = ".quirewright-recovery-";
constexpr std::string_view kTempSuffix = ".tmp";
// Side records are a few hundred bytes; anything far larger is not one.
constexpr std::size_t kMaxSideRecordBytes = 1 << 20;

// Entries this process wrote (or reopened) in folders other than its own
// run folder: (canonical folder, uid).
std::mutex written_entries_mutex;
// Read and changed only under the mutex above.
std::set<std::pair<std::string, std::uint64_t>> written_entries;

// The generator is per thread, so no lock is needed. Names may collide; the exclusive open in
// write_recovery_file settles that.
std::string random_chars(std::size_t count) {
  static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 rng{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out.push_back(kAlphabet[pick(rng)]);
  return out;
}

// The names in a folder, "." and ".." left out; an entry that cannot be
// read is skipped. errno when the folder cannot be read.
Result<std::vector<std::string>, int> folder_names(const std::string& dir, bool skip_unreadable) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return fail(errno);
  std::vector<std::string> names;
  for (;;) {
    // readdir returns null both at the end and on an error, and only errno tells them apart. It
    // must be cleared before the call and read before closedir can change it.
    errno = 0;
    dirent* e = ::readdir(d);
    if (!e) {
      int err = errno;
      ::closedir(d);
      // With skip_unreadable, an error ends the list with the names read so far.
      if (err && !skip_unreadable) return fail(err);
      break;
    }
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    names.emplace_back(name);
  }
  return names;
}

// A record that is missing, too large, not valid JSON or not an object reads as an empty object,
// so its document is still listed.
json::Value read_side_record(const std::string& path) {
  if (auto text = read_regular_file(path, kMaxSideRecordBytes))
    if (auto value = json::parse(*text); value && value->is_object()) return std::move(*value);
  return json::Value::empty_object();
}

// write may take only part of the bytes, so the rest is offered again from `done`. A return of 0
// is an error, since the loop would otherwise never end.
Result<void, CommandError> write_all(int fd, std::string_view bytes, const std::string& path) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = retry_eintr([&] { return ::write(fd, bytes.data() + done, bytes.size() - done); });
    if (n < 0) return fail(os_error(path, errno));
    if (n == 0) return fail(CommandError::message(fmt::format("{}: failed to write whole buffer", path)));
    done += static_cast<std::size_t>(n);
  }
  return {};
}

}  // namespace

namespace recovery_detail {

std::optional<std::string> read_regular_file(const std::string& path, std::uint64_t max_bytes) {
  auto read = engine::read_regular_file(path, max_bytes, {.confined = false, .no_follow = true});
  if (!read) return std::nullopt;
  return std::string(read->bytes.begin(), read->bytes.end());
}

}  // namespace recovery_detail

std::pair<std::string, std::string> recovery_file_paths(const std::string& dir, std::uint64_t uid) {
  return {join_path(dir, fmt::format("{}.quirewright", uid)), join_path(dir, fmt::format("{}.json", uid))};
}

// The bytes go to a temporary file in the same folder, are synced, and take the final name by a
// rename, so a reader never sees half a file under that name. A failure up to the rename removes
// the temporary file. An error from the last step, syncing the folder, comes when the new file is
// already in place.
Result<void, CommandError> write_recovery_file(const std::string& path, std::string_view bytes, bool replace) {
  std::filesystem::path target(path);
  std::string parent = target.parent_path().string();
  if (!target.has_filename() || parent.empty())
    return fail(CommandError::message(fmt::format("{} has no parent folder", path)));
  if (auto real = require_real_folder(parent); !real) return fail(real.error());

  std::string temp;
  int fd = -1;
  for (int tries = 0; fd < 0; ++tries) {
    temp = join_path(parent, fmt::format("{}{}{}", kTempPrefix, random_chars(6), kTempSuffix));
    fd = retry_eintr(
        [&] { return ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600); });
    // O_EXCL refuses a name that exists; only that error leads to another try, with a new name and
    // at most 101 attempts. Errors name the final path, not the temporary one.
    if (fd < 0 && (errno != EEXIST || tries >= 100)) return fail(os_error(path, errno));
  }
  auto failed = [&](CommandError e) {
    ::close(fd);
    ::unlink(temp.c_str());
    return fail(std::move(e));
  };
  // Private before the first byte, whatever the umask.
  if (::fchmod(fd, 0600) != 0) return failed(os_error(path, errno));
  if (auto written = write_all(fd, bytes, path); !written) return failed(written.error());
  // The contents must reach the disk before the rename, or a crash could leave the final name on
  // an incomplete file.
  if (retry_eintr([&] { return ::fsync(fd); }) != 0) return failed(os_error(path, errno));
  // The rename looks the path up afresh, so the folder is checked again in case it was replaced
  // during the write.
  if (auto real = require_real_folder(parent); !real) return failed(real.error());
  // rename reports through errno and rename_no_replace returns its code, so both are brought to
  // one value, 0 for success.
  int err = replace ? (::rename(temp.c_str(), path.c_str()) == 0 ? 0 : errno) : rename_no_replace(temp, path);
  if (err) return failed(os_error(path, err));
  ::close(fd);
  return sync_folder(parent);
}

// Syncing a folder makes a rename inside it last through a crash; a read-only descriptor is enough
// for that. The error is saved before close can overwrite errno.
Result<void, CommandError> sync_folder(const std::string& dir) {
  if (auto real = require_real_folder(dir); !real) return fail(real.error());
  int fd = retry_eintr([&] { return ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (fd < 0) return fail(os_error(dir, errno));
  int err = retry_eintr([&] { return ::fsync(fd); }) == 0 ? 0 : errno;
  ::close(fd);
  if (err) return fail(os_error(dir, err));
  return {};
}

// In the run's own folder every uid counts as its own. Elsewhere only pairs recorded by
// mark_written_by_run do, under the canonical folder name, so two spellings of a path agree.
bool was_written_by_run(const RecoveryFolder& folder, std::uint64_t uid) {
  if (folder.own_run) return true;
  std::lock_guard lock(written_entries_mutex);
  return written_entries.contains({folder.canonical, uid});
}

void mark_written_by_run(const RecoveryFolder& folder, std::uint64_t uid) {
  if (folder.own_run) return;
  std::lock_guard lock(written_entries_mutex);
  written_entries.insert({folder.canonical, uid});
}

void remove_recovery_entry(const std::string& dir, std::uint64_t uid) {
  if (!require_real_folder(dir)) return;
  auto folder = prepare_recovery_folder(dir, false);
  // An entry in a shared folder that this process did not record is left alone. was_written_by_run
  // takes and releases the mutex itself, so it must not be called with the lock below already
  // held.
  if (!folder || !was_written_by_run(*folder, uid)) return;
  auto [document, side] = recovery_file_paths(dir, uid);
  ::unlink(document.c_str());
  ::unlink(side.c_str());
  std::lock_guard lock(written_entries_mutex);
  written_entries.erase({folder->canonical, uid});
}

bool same_folder(const std::string& a, const std::string& b) {
  if (paths_match(a, b)) return true;
  // If the texts differ, links and relative parts are resolved and compared again. A path that
  // cannot be resolved matches nothing. realpath allocates its results, hence the calls to free.
  char* ra = ::realpath(a.c_str(), nullptr);
  if (!ra) return false;
  char* rb = ::realpath(b.c_str(), nullptr);
  bool same = rb && paths_match(ra, rb);
  std::free(ra);
  std::free(rb);
  return same;
}

// Any failure to check or open the folder gives an empty list, the same answer as for a folder
// with no entries.
std::vector<RecoveryEntry> list_recovery_entries(const std::string& dir) {
  std::vector<RecoveryEntry> entries;
  if (!require_real_folder(dir) || !check_run_folder(dir, false)) return entries;
  auto names = folder_names(dir, true);
  if (!names) return entries;
  for (const std::string& name : *names) {
    auto [stem, extension] = split_extension(name);
    // The document file makes the entry; a side record alone is not listed.
    if (extension != "quirewright") continue;
    auto uid = parse_uid_stem(stem);
    if (!uid) continue;
    entries.push_back({*uid, std::string(stem), read_side_record(join_path(dir, fmt::format("{}.json", stem)))});
  }
  // Folder order is arbitrary, so sorting gives callers, move_recovery_entries among them, a
  // steady order by uid.
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.uid < b.uid; });
  return entries;
}

Result<std::set<std::uint64_t>, CommandError> collect_recovery_uids(const std::string& dir) {
  auto names = folder_names(dir, false);
  if (!names) return fail(os_error(dir, names.error()));
  std::set<std::uint64_t> uids;
  for (const std::string& name : *names) {
    auto [stem, extension] = split_extension(name);
    // A side record alone counts here, unlike in list_recovery_entries, and an unreadable folder
    // is an error, not an empty set.
    if (extension != "quirewright" && extension != "json") continue;
    if (auto uid = parse_uid_stem(stem)) uids.insert(*uid);
  }
  return uids;
}

// Returns how many entries could not be moved whole. Each gets a fresh uid, since separate runs
// may have used the same one: with 12 as the next uid, 7.quirewright and 7.json become
// 12.quirewright and 12.json.
std::size_t move_recovery_entries(const std::string& from, const std::string& to) {
  std::size_t left = 0;
  for (const RecoveryEntry& entry : list_recovery_entries(from)) {
    std::uint64_t uid = next_document_uid();
    auto [document, side] = recovery_file_paths(to, uid);
    // Built from the stem as found on disk, so the names match the existing files exactly.
    const std::string old_document = join_path(from, entry.stem + ".quirewright");
    const std::string old_side = join_path(from, entry.stem + ".json");
    if (int err = rename_no_replace(old_document, document); err != 0) {
      log::warn(kRecoveryLogTarget, "recovery entry {} is left in {}: {}", entry.stem, from, os_error_text(err));
      ++left;
      continue;
    }
    // The side record (the document's own file and title) goes with its
    // document, or the document goes back to it; an entry without one
    // moves alone.
    const int err = rename_no_replace(old_side, side);
    if (err == 0 || err == ENOENT) continue;
    // Counted before the way back is tried, so the entry counts as left whether or not its
    // document returns.
    ++left;
    if (int back = rename_no_replace(document, old_document); back != 0) {
      log::warn(kRecoveryLogTarget, "recovery entry {} moved to {} without its side record, which stays in {}: {}",
                entry.stem, document, from, os_error_text(err));
      continue;
    }
    log::warn(kRecoveryLogTarget, "recovery entry {} is left in {}: {}", entry.stem, from, os_error_text(err));
  }
  return left;
}

// Does nothing unless `dir` is a run folder with a base. Entries lying directly in the base are
// moved first, then those of each sibling "run-" folder whose lock can be taken. One folder that
// fails is skipped and the others still get their turn.
void adopt_abandoned_runs(const std::string& dir) {
  std::optional<std::string> base = own_run_base(dir);
  if (!base) return;
  move_recovery_entries(*base, dir);
  auto children = folder_names(*base, true);
  if (!children) return;
  for (const std::string& name : *children) {
    std::string child = join_path(*base, name);
    if (paths_match(child, dir) || !name.starts_with("run-")) continue;
    if (!require_real_folder(child)) continue;
    std::string lock_path = join_path(child, "lock");
    struct stat st {};
    // Without a regular lock file there is no telling whether the run is alive, so the folder is
    // left alone. O_NOFOLLOW below refuses a link put there after this test.
    if (lstat_path(lock_path, st) != 0 || !S_ISREG(st.st_mode)) continue;
    int fd = retry_eintr([&] { return ::open(lock_path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK); });
    if (fd < 0) continue;
    // Held from here until the folder is emptied, so two starting runs
    // never adopt the same dead run.
    int locked = try_lock_exclusive(fd);
    if (locked == EWOULDBLOCK) {
      ::close(fd);  // a live run owns it
      continue;
    }
    if (locked) {
      log::warn(kRecoveryLogTarget, "recovery data in {} is left there: {}", child, os_error_text(locked));
      ::close(fd);
      continue;
    }
    // Must follow the locking: between the open and the lock, another starting run may have
    // finished adopting this folder and unlinked its lock file.
    if (auto verified = verify_run_lock(child, fd); !verified) {
      log::warn(kRecoveryLogTarget, "recovery data in {} is left there: {}", child, verified.error().display());
      ::close(fd);
      continue;
    }
    // A run folder with an entry that could not move keeps its lock and its
    // side records, so that a later start adopts what stayed.
    if (move_recovery_entries(child, dir) != 0) {
      ::close(fd);
      continue;
    }
    if (auto left = folder_names(child, true)) {
      for (const std::string& file : *left) {
        auto [stem, extension] = split_extension(file);
        bool orphan_side_record = extension == "json" && parse_uid_stem(stem).has_value();
        // Names made by write_recovery_file have 22 + 6 + 4 = 32 characters; only the two ends are
        // compared here.
        bool temp_file = file.size() >= kTempPrefix.size() + kTempSuffix.size() && file.starts_with(kTempPrefix) &&
                         file.ends_with(kTempSuffix);
        // Files of other kinds stay, and rmdir then fails and keeps the folder. The lock file goes
        // last and while still locked, so no other run can start on a half-emptied folder.
        if (orphan_side_record || temp_file) ::unlink(join_path(child, file).c_str());
      }
      ::unlink(lock_path.c_str());
      ::rmdir(child.c_str());
    }
    ::close(fd);
  }
}

}  // namespace qw::engine
