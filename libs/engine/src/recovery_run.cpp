// Run folders: each desktop run claims "run-{pid}-{n}" under the base folder
// and keeps an exclusive flock on its "lock" file until the process ends.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "qw/engine/recovery.hpp"
#include "recovery_fs.hpp"

namespace qw::engine {
namespace recovery_detail {

// Gives this process a run folder of its own under a base folder, and shows by a lock file that
// the folder is in use. isolate_recovery_run makes the folder, locks it and stores both
// descriptors in recovery_runs; check_run_folder later compares them with what the paths name now
// and restores a missing lock. prepare_recovery_folder sends this process's own folders through
// that check and refuses any other folder whose lock is held. recovery_runs_mutex guards the list
// and is not recursive, so functions that take it must not call one another.
std::string os_error_text(int err) { return std::error_code(err, std::system_category()).message(); }

CommandError os_error(std::string_view what, int err) {
  return CommandError::message(fmt::format("{}: {}", what, os_error_text(err)));
}

std::string join_path(const std::string& dir, std::string_view name) {
  // The path operator lets an absolute name replace the folder, so `name` should be relative: "/a"
  // and "b" give "/a/b", but "/a" and "/b" give "/b".
  return (std::filesystem::path(dir) / std::filesystem::path(name)).string();
}

namespace {

// The components of a path; a leading separator is a component of its own.
std::vector<std::string_view> components(std::string_view p) {
  std::vector<std::string_view> out;
  if (!p.empty() && p.front() == '/') out.push_back("/");
  std::size_t i = 0;
  while (i < p.size()) {
    std::size_t j = p.find('/', i);
    if (j == std::string_view::npos) j = p.size();
    // Empty pieces are dropped: "/a//b/" gives "/", "a", "b", the same as "/a/b", while "a/b"
    // lacks the first "/" and differs. "." and ".." are kept as ordinary names. The views point
    // into the caller's text.
    if (j > i) out.push_back(p.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

}  // namespace

bool paths_match(std::string_view a, std::string_view b) { return a == b || components(a) == components(b); }

int lstat_path(const std::string& path, struct stat& st) { return ::lstat(path.c_str(), &st) == 0 ? 0 : errno; }

std::optional<std::uint64_t> parse_uid_stem(std::string_view stem) {
  if (!stem.empty() && stem.front() == '+') stem.remove_prefix(1);
  // Catches both an empty stem and a lone "+". Only one sign is removed, so "++7" fails at the
  // digit test below.
  if (stem.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : stem) {
    if (c < '0' || c > '9') return std::nullopt;
    std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, so the value can't wrap. At 1844674407370955161 a next digit 5
    // still fits and gives UINT64_MAX; a 6 lowers the limit to 1844674407370955160 and is refused.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  // Leading zeros are accepted, so "007" and "7" give the same number, and the number alone does
  // not tell the file name.
  return value;
}

std::pair<std::string_view, std::optional<std::string_view>> split_extension(std::string_view name) {
  std::size_t dot = name.rfind('.');
  // "7.quirewright" splits into "7" and "quirewright", ".lock" has no extension, and "7." has an
  // empty one rather than none. The views are valid only as long as the text behind `name`.
  if (dot == std::string_view::npos || dot == 0) return {name, std::nullopt};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

int make_private_folder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0) return errno;
  // The umask may have taken bits away; the folder gets exactly 0700.
  int fd = retry_eintr([&] { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); });
  if (fd < 0) return errno;
  // The mode is set through the descriptor, so it lands on the folder that was opened; with
  // O_NOFOLLOW the open fails if a link has taken its place.
  int err = ::fchmod(fd, 0700) == 0 ? 0 : errno;
  ::close(fd);
  return err;
}

int rename_no_replace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  int err = errno;
  // ENOSYS means the kernel lacks the call, EINVAL that the flag is not supported here. Any other
  // error, such as EEXIST for a taken target, is the answer itself.
  if (err != ENOSYS && err != EINVAL) return err;
  // No renameat2 here (or not on this file system): a hard link fails
  // when the target exists, which is what the caller needs.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

// An flock belongs to the open file description, not to the process. A second open of the same
// file conflicts even within this process, while a duplicated descriptor shares the lock.
int try_lock_exclusive(int fd) {
  if (retry_eintr([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) == 0) return 0;
  return errno == EWOULDBLOCK ? EWOULDBLOCK : errno;
}

namespace {

// Well above what create_lock_file writes: three numbers of at most 20 digits and two colons, so
// 62 bytes at most.
constexpr std::size_t kMaxMarkerBytes = 128;

// The lock marker through a duplicate of the descriptor, so that the
// caller's descriptor is left as it was.
Result<std::string, int> read_marker(int fd) {
  // The 3 keeps the duplicate off the standard descriptors 0 to 2. A duplicate shares its file
  // offset with the original, which is why the loop uses pread with explicit offsets.
  int dup = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (dup < 0) return fail(errno);
  // One byte more than allowed: reading 129 bytes shows that the marker is too long, without
  // reading the rest.
  std::array<char, kMaxMarkerBytes + 1> buf{};
  std::size_t got = 0;
  int err = 0;
  while (got < buf.size()) {
    ssize_t n = retry_eintr(
        [&] { return ::pread(dup, buf.data() + got, buf.size() - got, static_cast<off_t>(got)); });
    if (n < 0) {
      err = errno;
      break;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(dup);
  if (err) return fail(err);
  if (got > kMaxMarkerBytes) return fail(EINVAL);  // "invalid recovery lock marker"
  return std::string(buf.data(), got);
}

// Device and inode together identify a file; an inode number alone can repeat on another file
// system.
bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

Result<void, CommandError> verify_run_lock(const std::string& run_folder, int held_fd) {
  std::string lock_path = join_path(run_folder, "lock");
  auto lost = [&] {
    return fail(CommandError::message(fmt::format("{}: this run no longer owns its recovery lock", lock_path)));
  };
  struct stat first {};
  // lstat does not follow links, so a link named "lock" fails here even when it leads to the right
  // file.
  if (lstat_path(lock_path, first) != 0 || !S_ISREG(first.st_mode)) return lost();
  // O_NONBLOCK keeps the open from hanging if a FIFO has taken the name since the check above.
  // Closing this descriptor later leaves the held flock alone, as it is a separate open.
  int second = retry_eintr([&] { return ::open(lock_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK); });
  if (second < 0) return lost();
  bool ok = [&] {
    struct stat held {}, opened {};
    if (::fstat(held_fd, &held) != 0 || ::fstat(second, &opened) != 0) return false;
    // The held descriptor and the fresh one must both be the file that the path named. A deleted
    // and recreated lock file has another inode and fails, even with the same text in it.
    if (!same_file(held, first) || !same_file(opened, first)) return false;
    // Both reads must succeed, so a marker that can't be read or is too long also counts as a lost
    // lock.
    auto a = read_marker(held_fd);
    auto b = read_marker(second);
    if (!a || !b || *a != *b) return false;
    struct stat again {};
    // Looks the name up once more, to notice a lock file replaced while the steps above ran.
    return lstat_path(lock_path, again) == 0 && S_ISREG(again.st_mode) && same_file(again, first);
  }();
  ::close(second);
  if (!ok) return lost();
  return {};
}

}  // namespace recovery_detail

namespace {

using namespace recovery_detail;

struct RecoveryRun {
  std::string base;
  std::string run_folder;
  int lock_fd = -1;
  // Keeps the folder open so that its inode number can't be given to another folder, which makes
  // the later comparison with the path meaningful.
  int folder_fd = -1;
};

// This process's run folders, one per base folder. Entries live until the
// process ends, and so do their descriptors (and with them the locks).
std::mutex recovery_runs_mutex;
std::vector<RecoveryRun> recovery_runs;

// Advanced once per marker, so that two markers of this process differ even when the clock reads
// the same.
std::atomic<std::uint64_t> g_lock_sequence{0};

// Call with recovery_runs_mutex held. The pointer leads into the vector and is invalid after the
// next push_back.
RecoveryRun* find_run(std::string_view run_folder) {
  for (auto& run : recovery_runs)
    if (paths_match(run.run_folder, run_folder)) return &run;
  return nullptr;
}

// An unnamed file in `folder` (a named temporary one where the file system
// cannot make unnamed files), and the path that names it meanwhile.
Result<std::pair<int, std::string>, int> open_unnamed_file(const std::string& folder) {
  int fd = retry_eintr([&] { return ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600); });
  if (fd >= 0) return std::pair<int, std::string>(fd, std::string());
  // These errors mean that unnamed files are not supported here; others, such as EACCES, would hit
  // a named file too and are returned.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return fail(errno);
  for (int tries = 0; tries < 100; ++tries) {
    // The counter is read but not advanced: at 4 the names tried end in 4, 5, 6 and so on, until
    // O_EXCL finds one that is free.
    std::string temp = join_path(folder, fmt::format("lock-{}-{}", ::getpid(), g_lock_sequence.load() + tries));
    fd = retry_eintr(
        [&] { return ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600); });
    if (fd >= 0) return std::pair<int, std::string>(fd, temp);
    if (errno != EEXIST) return fail(errno);
  }
  return fail(EEXIST);
}

// Creates "lock" in `folder` (failing when it exists) with mode 0600, the
// marker "{pid}:{sequence}:{nanoseconds since 1970}", synced, and holds its
// exclusive flock. The file is locked before it gets its name, so a
// starting run adopting dead runs never takes it for a dead run's lock.
// The descriptor, or errno.
Result<int, int> create_lock_file(const std::string& folder) {
  auto made = open_unnamed_file(folder);
  if (!made) return fail(made.error());
  auto [fd, temp] = *made;
  auto failed = [&](int err) {
    ::close(fd);
    if (!temp.empty()) ::unlink(temp.c_str());
    return fail(err);
  };
  // The umask may have narrowed the mode given at creation.
  if (::fchmod(fd, 0600) != 0) return failed(errno);
  if (int err = try_lock_exclusive(fd)) return failed(err);
  struct timespec now {};
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return failed(errno);
  if (now.tv_sec < 0) return failed(EINVAL);  // a clock set before 1970
  // 2 seconds and 5 nanoseconds give 2000000005.
  unsigned long long nanos = static_cast<unsigned long long>(now.tv_sec) * 1000000000ULL +
                             static_cast<unsigned long long>(now.tv_nsec);
  std::string marker = fmt::format("{}:{}:{}", ::getpid(), g_lock_sequence.fetch_add(1), nanos);
  std::size_t done = 0;
  while (done < marker.size()) {
    ssize_t n = retry_eintr([&] { return ::write(fd, marker.data() + done, marker.size() - done); });
    if (n < 0) return failed(errno);
    // A write that makes no progress would otherwise repeat this loop without end.
    if (n == 0) return failed(EIO);
    done += static_cast<std::size_t>(n);
  }
  // Synced before the file is named, so that "lock" does not appear with a half-written marker.
  if (retry_eintr([&] { return ::fsync(fd); }) != 0) return failed(errno);
  std::string path = join_path(folder, "lock");
  // An unnamed file gets its name through its /proc entry, a link that AT_SYMLINK_FOLLOW resolves
  // to the open file. Both ways of linking fail with EEXIST when "lock" is already there, so an
  // existing lock is not replaced.
  int linked = temp.empty() ? ::linkat(AT_FDCWD, fmt::format("/proc/self/fd/{}", fd).c_str(), AT_FDCWD,
                                       path.c_str(), AT_SYMLINK_FOLLOW)
                            : ::link(temp.c_str(), path.c_str());
  if (linked != 0) return failed(errno);
  if (!temp.empty()) ::unlink(temp.c_str());
  return fd;
}

// Steps 3 to 6 of claiming a run folder: the held lock descriptor, or the
// error.
Result<int, CommandError> lock_new_run_folder(const std::string& path) {
  if (auto real = require_real_folder(path); !real) return fail(real.error());
  auto lock = create_lock_file(path);
  if (!lock) return fail(os_error(path, lock.error()));
  int fd = *lock;
  // Checked after creation because the folder is reached by path and may have changed meanwhile.
  // Closing the descriptor on failure also gives up the flock.
  if (auto verified = verify_run_lock(path, fd); !verified) {
    ::close(fd);
    return fail(verified.error());
  }
  return fd;
}

}  // namespace

namespace recovery_detail {

std::optional<std::string> own_run_base(const std::string& dir) {
  std::lock_guard lock(recovery_runs_mutex);
  // The base is copied out while the mutex is held, since the pointer is good only that long.
  if (const RecoveryRun* run = find_run(dir)) return run->base;
  return std::nullopt;
}

}  // namespace recovery_detail

std::optional<std::string> default_recovery_base() {
  // XDG_DATA_HOME goes before HOME. With only HOME=/home/u the result is
  // /home/u/.local/share/omlayout/recovery. Nothing is created here.
  if (const char* data = std::getenv("XDG_DATA_HOME"))
    return (std::filesystem::path(data) / "omlayout/recovery").string();
  if (const char* home = std::getenv("HOME"))
    return (std::filesystem::path(home) / ".local/share" / "omlayout/recovery").string();
  return std::nullopt;
}

Result<void, CommandError> require_real_folder(const std::string& path) {
  struct stat st {};
  // lstat makes a link to a folder fail as a link. Only the last component is tested; links higher
  // up in the path are accepted.
  if (int err = lstat_path(path, st)) return fail(os_error(path, err));
  if (S_ISDIR(st.st_mode)) return {};
  if (S_ISLNK(st.st_mode))
    return fail(CommandError::message(fmt::format("{} must not be a symbolic link or reparse point", path)));
  return fail(CommandError::message(fmt::format("{} is not a directory", path)));
}

// True only when this call made the folder. check_run_folder relies on that to tell a recreated
// run folder from a swapped one.
Result<bool, CommandError> ensure_private_folder(const std::string& path) {
  struct stat st {};
  int err = lstat_path(path, st);
  if (err == 0) {
    if (auto real = require_real_folder(path); !real) return fail(real.error());
    return false;
  }
  if (err != ENOENT) return fail(os_error(path, err));

  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) {
    // Every missing ancestor, outermost first, each made private.
    std::vector<std::filesystem::path> missing;
    // With only /a present and /a/b/c/d wanted, this collects /a/b/c and then /a/b; the reverse
    // loop makes /a/b first. Here stat follows links, so an ancestor may be a link to a folder.
    for (std::filesystem::path p = parent; !p.empty(); p = p.parent_path()) {
      struct stat ps {};
      if (::stat(p.c_str(), &ps) == 0) break;
      missing.push_back(p);
      // The root is its own parent, so without this the walk would not end.
      if (p == p.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
      int e = make_private_folder(it->string());
      // EEXIST is fine: another process made the ancestor in between.
      if (e && e != EEXIST) return fail(os_error(path, e));
    }
  }
  bool created = false;
  err = make_private_folder(path);
  if (err == 0)
    created = true;
  else if (err != EEXIST)
    return fail(os_error(path, err));
  // Also covers the EEXIST case, where what appeared at the path may be a file or a link.
  if (auto real = require_real_folder(path); !real) return fail(real.error());
  return created;
}

Result<std::string, CommandError> isolate_recovery_run(const std::string& base) {
  // Held for the whole claim, so two threads asking for the same base get one folder rather than
  // two.
  std::lock_guard lock(recovery_runs_mutex);
  for (const auto& run : recovery_runs)
    if (paths_match(run.base, base)) return run.run_folder;
  if (auto made = ensure_private_folder(base); !made) return fail(made.error());

  for (int attempt = 0; attempt < 64; ++attempt) {
    std::string path = join_path(base, fmt::format("run-{}-{}", ::getpid(), attempt));
    if (int err = make_private_folder(path)) {
      // A folder left by an earlier process with the same pid: if run-412-0 is taken, run-412-1 is
      // tried next.
      if (err == EEXIST) continue;
      return fail(os_error(path, err));
    }
    auto locked = lock_new_run_folder(path);
    if (!locked) {
      ::rmdir(path.c_str());  // stays when it already holds a lock file
      return fail(locked.error());
    }
    int lock_fd = *locked;
    int folder_fd = retry_eintr([&] { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (folder_fd < 0) {
      int err = errno;
      ::close(lock_fd);
      return fail(os_error(path, err));
    }
    recovery_runs.push_back(RecoveryRun{base, path, lock_fd, folder_fd});
    return path;
  }
  return fail(CommandError::message(fmt::format("{}: no free folder for this run", base)));
}

Result<bool, CommandError> check_run_folder(const std::string& dir, bool just_created) {
  std::lock_guard lock(recovery_runs_mutex);
  RecoveryRun* run = find_run(dir);
  // Not an error: the folder is simply not one of this process's run folders, and the caller tests
  // its lock instead.
  if (!run) return false;
  if (auto real = require_real_folder(run->base); !real) return fail(real.error());
  struct stat now {};
  if (int err = lstat_path(dir, now)) return fail(os_error(dir, err));
  struct stat pinned {};
  if (::fstat(run->folder_fd, &pinned) != 0) return fail(os_error(dir, errno));
  // A path that now leads to another folder is an error, unless the caller has just made it anew.
  // In that case the missing lock is restored below and the new folder is pinned.
  if ((pinned.st_dev != now.st_dev || pinned.st_ino != now.st_ino) && !just_created)
    return fail(CommandError::message(fmt::format("{}: this run no longer owns its recovery folder", dir)));

  struct stat lock_st {};
  int err = lstat_path(join_path(dir, "lock"), lock_st);
  if (err == 0) {
    // A lock file that exists must be the one this run holds; it is not replaced.
    if (auto verified = verify_run_lock(dir, run->lock_fd); !verified) return fail(verified.error());
    return true;
  }
  if (err != ENOENT) return fail(os_error(dir, err));

  // The lock file is gone: make and take a new one, then pin the folder
  // again. The entry keeps its old descriptors unless all of this worked.
  auto lock_file = create_lock_file(dir);
  if (!lock_file) return fail(os_error(dir, lock_file.error()));
  int new_lock = *lock_file;
  int new_folder = -1;
  auto failed = [&](CommandError e) {
    ::close(new_lock);
    if (new_folder >= 0) ::close(new_folder);
    return fail(std::move(e));
  };
  if (auto verified = verify_run_lock(dir, new_lock); !verified) return failed(verified.error());
  new_folder = retry_eintr([&] { return ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW); });
  if (new_folder < 0) return failed(os_error(dir, errno));
  struct stat opened {};
  if (::fstat(new_folder, &opened) != 0) return failed(os_error(dir, errno));
  // `now` was read before the lock was made, so a folder swapped since then is caught here.
  if (opened.st_dev != now.st_dev || opened.st_ino != now.st_ino)
    return failed(CommandError::message(fmt::format("{}: recovery folder changed while restoring its lock", dir)));
  // Repeated once the folder is open, so that lock and folder are confirmed together before the
  // old descriptors are let go.
  if (auto verified = verify_run_lock(dir, new_lock); !verified) return failed(verified.error());
  ::close(run->lock_fd);
  ::close(run->folder_fd);
  run->lock_fd = new_lock;
  run->folder_fd = new_folder;
  return true;
}

Result<RecoveryFolder, CommandError> prepare_recovery_folder(const std::string& dir, bool just_created) {
  auto own = check_run_folder(dir, just_created);
  if (!own) return fail(own.error());
  if (!*own) {
    std::string lock_path = join_path(dir, "lock");
    auto busy = [&] {
      return fail(CommandError::message(fmt::format(
          "{}: another running Omvex Rodove keeps its recovery data here; choose another recovery folder", dir)));
    };
    struct stat st {};
    int err = lstat_path(lock_path, st);
    // No lock file at all means that nobody claims the folder, and it may be used.
    if (err != 0 && err != ENOENT) return fail(os_error(lock_path, err));
    if (err == 0) {
      // Something else under the lock's name can't be tested with flock, so the folder is treated
      // as taken.
      if (!S_ISREG(st.st_mode)) return busy();
      int fd = retry_eintr(
          [&] { return ::open(lock_path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK); });
      if (fd < 0) return fail(os_error(lock_path, errno));
      // The lock is only tried, not kept: success shows that no running process holds it.
      int locked = try_lock_exclusive(fd);
      ::close(fd);  // releases the lock of a dead owner at once
      if (locked == EWOULDBLOCK) return busy();
      if (locked) return fail(os_error(lock_path, locked));
    }
  }
  char* real = ::realpath(dir.c_str(), nullptr);
  if (!real) return fail(os_error(dir, errno));
  RecoveryFolder folder{real, *own};
  std::free(real);
  return folder;
}

}  // namespace qw::engine
