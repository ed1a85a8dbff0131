#include "qw/engine/file_access.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <mutex>
#include <random>
#include <utility>

#include <fmt/format.h>

#include "qw/base/utf8.hpp"
#include "qw/engine/param_faults.hpp"
#include "qw/engine/package_file.hpp"
#include "qw/package/package.hpp"
#include "fd_support.hpp"

namespace qw::engine {
namespace fs = std::filesystem;
using fd_detail::display_path;
using fd_detail::Fd;
using fd_detail::fill_with_bytes;
using fd_detail::fill_with_copy;
using fd_detail::os_error_text;
using fd_detail::random_name_part;
using fd_detail::real_path;
using fd_detail::retry_eintr;
namespace {

// The scoped slot of the thread: unset (nothing), set to no policy
// (nullptr) or set to a policy.
thread_local std::optional<AutomationPolicyRef> t_scoped;

// The thread's slot takes `state`; the policy it held loses its reference.
void set_file_access_override(std::optional<AutomationPolicyRef> state) { t_scoped = std::move(state); }

// The process slot: written once, read without a lock afterwards.
std::once_flag g_process_once;
AutomationPolicyRef g_process_policy;
std::atomic<bool> g_process_set{false};

constexpr std::string_view kTempPrefix = ".quirewright-save-";
constexpr std::string_view kTempSuffix = ".tmp";
constexpr int kLinkBudget = 40;

// When this process started: a save temporary last written before then is
// no write of this process's.
const struct timespec kProcessStart = [] {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return now;
}();

bool has_nul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

constexpr std::string_view kNulText = "file name contained an unexpected NUL byte";

AutomationPolicyRef policy_from_confinement(const AutomationConfinement& c) {
  auto make_root = [](const fs::path& root) {
    std::error_code ec;
    fs::path p = root.is_relative() ? fs::absolute(root, ec) : root;
    int err = 0;
    std::optional<std::string> real = real_path(p.string(), err);
    fs::path canonical = real ? fs::path(*real) : p.lexically_normal();
    return AutomationRoot{canonical, canonical.string()};
  };
  auto policy = std::make_shared<FileAccessPolicy>();
  if (c.read_root) policy->read_root = make_root(*c.read_root);
  if (c.write_root) policy->write_root = make_root(*c.write_root);
  return policy;
}

std::optional<std::string> check(std::string_view path, RootKind kind, fs::path* resolved,
                                 std::optional<AutomationRoot>* root_out) {
  if (resolved) *resolved = fs::path(path);
  AutomationPolicyRef policy = current_file_access_policy();
  if (!policy) return std::nullopt;
  const bool write = kind == RootKind::kWrite;
  std::string_view kind_text = write ? "write" : "read";
  const std::optional<AutomationRoot>& root = write ? policy->write_root : policy->read_root;
  if (!root)
    return fmt::format("automation filesystem access is not granted: {} authority is absent: {}", kind_text,
                       display_path(path));
  auto real = resolve_automation_path(path);
  if (!real) return std::move(real.error());
  if (!path_starts_with(*real, root->canonical))
    return fmt::format("automation path rejected: outside the {} root {}: {}", kind_text, root->shown,
                       display_path(path));
  if (resolved) *resolved = std::move(*real);
  if (root_out) *root_out = root;
  return std::nullopt;
}

// The names of `path` below `root` (which it starts with).
std::vector<std::string> names_below(const fs::path& path, const fs::path& root) {
  std::vector<std::string> names;
  auto r = root.begin();
  auto p = path.begin();
  for (; r != root.end(); ++r) {
    if (r->empty()) continue;
    ++p;
  }
  for (; p != path.end(); ++p)
    if (!p->empty()) names.push_back(p->string());
  return names;
}

// Opens `names` (joined) beneath the folder `root_fd` without following any
// link: openat2 with RESOLVE_BENEATH and RESOLVE_NO_SYMLINKS where the
// kernel has it, else one O_NOFOLLOW step per name. Sets errno on failure.
int open_beneath(int root_fd, const std::vector<std::string>& names, int flags, mode_t mode) {
  flags |= O_CLOEXEC;
  if (names.empty()) return ::openat(root_fd, ".", flags, mode);
  std::string joined;
  for (const std::string& n : names) {
    if (!joined.empty()) joined += '/';
    joined += n;
  }
#ifdef SYS_openat2
  struct open_how how {};
  how.flags = static_cast<std::uint64_t>(flags);
  how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  long fd = ::syscall(SYS_openat2, root_fd, joined.c_str(), &how, sizeof how);
  if (fd >= 0) return static_cast<int>(fd);
  if (errno != ENOSYS && errno != EPERM && errno != E2BIG) return -1;
#endif
  Fd dir(::openat(root_fd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid()) return -1;
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    if (names[i] == "..") {
      errno = EXDEV;
      return -1;
    }
    Fd next(::openat(dir.get(), names[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next.valid()) return -1;
    dir = std::move(next);
  }
  if (names.back() == "..") {
    errno = EXDEV;
    return -1;
  }
  return ::openat(dir.get(), names.back().c_str(), flags | O_NOFOLLOW, mode);
}

// Opens the file or folder at the resolved path beneath the root.
int open_confined(const AutomationRoot& root, const fs::path& resolved, int flags, mode_t mode = 0) {
  Fd root_fd(::open(root.canonical.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!root_fd.valid()) return -1;
  return open_beneath(root_fd.get(), names_below(resolved, root.canonical), flags, mode);
}

// The atomic write inside an open folder: the existing target (opened for
// writing only, non-blocking, never followed when `no_follow`) must be a
// regular file; a new temporary file takes the bytes, its flush and the
// target's permission bits, and replaces the target by one rename.
// Fills the new temporary file; a failure's text is the writer's error.
using FillTemp = std::function<Result<void, fd_detail::FillFailure>(int fd)>;

// A save temporary names the file it will replace in this attribute of its
// own (where the file system keeps such attributes), so that a later write
// of that file knows the temporaries a killed write of it left behind.
constexpr const char* kTempTargetAttribute = "user.quirewright.save-target";

// Exactly the temporaries' pattern: the prefix, six ASCII letters or
// digits, the suffix.
bool is_save_temp_name(std::string_view name) {
  if (name.size() != kTempPrefix.size() + 6 + kTempSuffix.size() || !name.starts_with(kTempPrefix) ||
      !name.ends_with(kTempSuffix))
    return false;
  return std::ranges::all_of(name.substr(kTempPrefix.size(), 6), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  });
}

// The target a temporary names: nothing when it names none that can be read
// (a temporary of an earlier version, a file system without the attribute,
// or one whose attribute calls fail otherwise: network and FUSE file systems
// answer EPERM, EACCES, EIO or ENOSYS, and their writes could not set the
// attribute either), else the name. A temporary whose name cannot be read
// is taken as naming no file: counting it as another file's kept every
// temporary of a killed write on such a file system for ever.
std::optional<std::string> temp_target(int fd) {
  char value[4096];
  const ssize_t n = ::fgetxattr(fd, kTempTargetAttribute, value, sizeof value);
  if (n >= 0) return std::string(value, static_cast<std::size_t>(n));
  return std::nullopt;
}

// Removes the temporaries that killed writes of `target` left in the folder:
// regular files of this user whose names are exactly the temporaries'
// pattern, that name `target` (or no file that can be read) and whose
// writer is gone.
// A write holds a lock on its temporary from its creation to its rename,
// so a temporary whose lock can be taken belongs to no running write. The
// lock is kept while the name is checked and removed.
// With `changed_before`, only temporaries last written before it are taken.
void remove_stale_temps(int dir_fd, const std::string& target, const struct timespec* changed_before = nullptr) {
  int list_fd = ::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (list_fd < 0) return;  // a folder that may be written but not listed
  DIR* dir = ::fdopendir(list_fd);
  if (!dir) {
    ::close(list_fd);
    return;
  }
  std::vector<std::string> stale;
  std::vector<Fd> held;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (!is_save_temp_name(name)) continue;
    Fd fd(::openat(dir_fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) continue;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    const std::optional<std::string> named = temp_target(fd.get());
    if (named && *named != target) continue;
    if (changed_before && (st.st_mtim.tv_sec > changed_before->tv_sec ||
                           (st.st_mtim.tv_sec == changed_before->tv_sec && st.st_mtim.tv_nsec >= changed_before->tv_nsec)))
      continue;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;  // a write in progress
    struct stat now {};
    if (::fstatat(dir_fd, entry->d_name, &now, AT_SYMLINK_NOFOLLOW) != 0 || now.st_dev != st.st_dev ||
        now.st_ino != st.st_ino)
      continue;
    stale.emplace_back(name);
    held.push_back(std::move(fd));
  }
  ::closedir(dir);
  for (const std::string& name : stale) ::unlinkat(dir_fd, name.c_str(), 0);
}

// Creates the temporary for a write of `target` and locks it for the life
// of the write; the lock goes with the returned descriptor and its copies.
// A name that a cleaner removed before the lock was taken is given up for
// another.
Result<std::pair<std::string, Fd>, std::string> create_locked_temp(int dir_fd, const std::string& target,
                                                                   mode_t mode) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temp = std::string(kTempPrefix) + random_name_part() + std::string(kTempSuffix);
    Fd fd(::openat(dir_fd, temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!fd.valid()) {
      if (errno != EEXIST) return fail(os_error_text(errno));
      continue;
    }
    if (retry_eintr([&] { return ::flock(fd.get(), LOCK_EX); }) != 0) {
      // A file system without locks: the write goes on unguarded.
      if (errno != ENOLCK && errno != EOPNOTSUPP && errno != EINVAL) {
        const int err = errno;
        ::unlinkat(dir_fd, temp.c_str(), 0);
        return fail(os_error_text(err));
      }
    }
    struct stat mine {}, named {};
    if (::fstat(fd.get(), &mine) != 0 ||
        ::fstatat(dir_fd, temp.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || mine.st_ino != named.st_ino ||
        mine.st_dev != named.st_dev)
      continue;
    // The target's name on the temporary file only helps clean up after a crash; a file system without extended
    // attributes still saves.
    (void)::fsetxattr(fd.get(), kTempTargetAttribute, target.data(), target.size(), 0);
    return std::pair{std::move(temp), std::move(fd)};
  }
  return fail(os_error_text(EEXIST));
}

// Flushes the folder's own entries, so that a rename in it is on disk.
Result<void, std::string> sync_directory(int dir_fd) {
  if (retry_eintr([&] { return ::fsync(dir_fd); }) != 0) return fail(os_error_text(errno));
  return {};
}

Result<void, std::string> write_in_folder(int dir_fd, const std::string& name, const FillTemp& fill,
                                          bool no_follow) {
  struct stat target {};
  bool exists = ::fstatat(dir_fd, name.c_str(), &target, no_follow ? AT_SYMLINK_NOFOLLOW : 0) == 0;
  if (exists) {
    // A FIFO opened for writing would wait for a reader: non-blocking, it
    // fails at once without one, and any non-regular file is refused.
    Fd probe(::openat(dir_fd, name.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (no_follow ? O_NOFOLLOW : 0)));
    if (!probe.valid()) return fail(os_error_text(errno));
    struct stat st {};
    if (::fstat(probe.get(), &st) != 0) return fail(os_error_text(errno));
    if (!S_ISREG(st.st_mode)) return fail(std::string("not a regular file"));
    target = st;
  }
  const mode_t mode = exists ? (target.st_mode & 07777) : 0666;

  remove_stale_temps(dir_fd, name);
  auto created = create_locked_temp(dir_fd, name, mode);
  if (!created) return fail(std::move(created.error()));
  std::string temp = std::move(created->first);
  Fd fd = std::move(created->second);
  // Holds the lock from the close that reports the write's errors to the rename.
  Fd lock(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0));
  auto give_up = [&](std::string text) -> Result<void, std::string> {
    fd.reset();
    ::unlinkat(dir_fd, temp.c_str(), 0);
    return fail(std::move(text));
  };
  // The replaced file keeps exactly its mode, whatever the umask.
  if (exists && retry_eintr([&] { return ::fchmod(fd.get(), mode); }) != 0) return give_up(os_error_text(errno));
  if (auto filled = fill(fd.get()); !filled) return give_up(std::move(filled.error().text));
  if (retry_eintr([&] { return ::fsync(fd.get()); }) != 0) return give_up(os_error_text(errno));
  if (int err = fd.close_checked()) return give_up(os_error_text(err));
  if (::renameat(dir_fd, temp.c_str(), dir_fd, name.c_str()) != 0) return give_up(os_error_text(errno));
  // The rename itself reaches the disk with the folder; a failure there
  // leaves a complete file either way.
  (void)sync_directory(dir_fd);
  return {};
}

bool is_file_name(const fs::path& name) { return !name.empty() && name != "." && name != ".."; }

// The confined write: the folder opened beneath the write root, no link
// followed anywhere.
Result<void, std::string> write_confined(const AutomationRoot& root, const fs::path& resolved,
                                         const FillTemp& fill) {
  fs::path name = resolved.filename();
  if (!is_file_name(name) || resolved == root.canonical) return fail(std::string("not a file path"));
  int dir = open_confined(root, resolved.parent_path(), O_RDONLY | O_DIRECTORY);
  if (dir < 0 && errno == EACCES) dir = open_confined(root, resolved.parent_path(), O_PATH | O_DIRECTORY);
  if (dir < 0) return fail(os_error_text(errno));
  Fd folder(dir);
  return write_in_folder(folder.get(), name.string(), fill, true);
}

}  // namespace

Result<AutomationRoot, std::string> open_automation_root(std::string_view path, RootKind kind) {
  std::string_view kind_text = kind == RootKind::kWrite ? "write" : "read";
  auto refuse = [&](std::string_view why) {
    return fail(fmt::format("cannot open the automation {} root `{}`: {}", kind_text, display_path(path), why));
  };
  if (has_nul(path)) return refuse(kNulText);
  int err = 0;
  std::optional<std::string> real = real_path(std::string(path), err);
  if (!real) return refuse(os_error_text(err));
  struct stat st {};
  if (::stat(real->c_str(), &st) != 0) return refuse(os_error_text(errno));
  if (!S_ISDIR(st.st_mode)) return refuse("not a directory");
  return AutomationRoot{fs::path(*real), *real};
}

Result<AutomationPolicyRef, std::string> build_file_access_policy(const std::optional<std::string>& read_root,
                                                                  const std::optional<std::string>& write_root) {
  if (!read_root && !write_root) return AutomationPolicyRef{};
  auto policy = std::make_shared<FileAccessPolicy>();
  if (read_root) {
    auto root = open_automation_root(*read_root, RootKind::kRead);
    if (!root) return fail(std::move(root.error()));
    policy->read_root = std::move(*root);
  }
  if (write_root) {
    auto root = open_automation_root(*write_root, RootKind::kWrite);
    if (!root) return fail(std::move(root.error()));
    policy->write_root = std::move(*root);
  }
  return AutomationPolicyRef(std::move(policy));
}

bool install_automation_policy(AutomationPolicyRef policy) {
  bool installed = false;
  std::call_once(g_process_once, [&] {
    g_process_policy = std::move(policy);
    g_process_set.store(true, std::memory_order_release);
    installed = true;
  });
  return installed;
}

AutomationPolicyRef current_file_access_policy() {
  if (t_scoped) return *t_scoped;
  if (g_process_set.load(std::memory_order_acquire)) return g_process_policy;
  return nullptr;
}

ScopedAutomationPolicy::ScopedAutomationPolicy(AutomationPolicyRef policy) : previous_(t_scoped) {
  set_file_access_override(std::move(policy));
}

ScopedAutomationPolicy::~ScopedAutomationPolicy() { set_file_access_override(std::move(previous_)); }

void install_automation_confinement(std::optional<AutomationConfinement> confinement) {
  set_file_access_override(confinement ? policy_from_confinement(*confinement) : AutomationPolicyRef{});
}

ScopedAutomationConfinement::ScopedAutomationConfinement(std::optional<AutomationConfinement> confinement)
    : previous_(t_scoped) {
  install_automation_confinement(std::move(confinement));
}

ScopedAutomationConfinement::~ScopedAutomationConfinement() { set_file_access_override(std::move(previous_)); }

Result<fs::path, std::string> resolve_automation_path(std::string_view path) {
  if (path.empty()) return fail(std::string("automation path rejected: path is empty"));
  const std::string shown = display_path(path);
  auto cannot = [&](std::string_view why) {
    return fail(fmt::format("automation path rejected: cannot resolve {}: {}", shown, why));
  };
  if (has_nul(path)) return cannot(kNulText);
  auto absolute = absolute_path_lexically(path);
  if (!absolute) return cannot(absolute.error());

  std::string current = *absolute;
  std::vector<std::string> pending;  // the name split off last comes first
  std::string base;
  while (true) {
    int err = 0;
    if (auto real = real_path(current, err)) {
      base = std::move(*real);
      break;
    }
    struct stat st {};
    if (::lstat(current.c_str(), &st) == 0) {
      if (S_ISLNK(st.st_mode)) return fail(fmt::format("automation path rejected: a link that leads nowhere: {}", shown));
      return cannot(os_error_text(err));
    }
    if (errno != ENOENT) return cannot(os_error_text(errno));
    std::size_t slash = current.rfind('/');
    std::string_view last = slash == std::string::npos ? std::string_view(current)
                                                        : std::string_view(current).substr(slash + 1);
    if (last == "..")
      return fail(fmt::format("automation path rejected: parent traversal below a folder that doesn't exist: {}", shown));
    if (last.empty() || slash == std::string::npos) return cannot(os_error_text(ENOENT));
    pending.emplace_back(last);
    current.resize(slash == 0 ? 1 : slash);
  }
  fs::path out(base);
  for (auto it = pending.rbegin(); it != pending.rend(); ++it) out /= *it;
  return out;
}

Result<std::string, std::string> absolute_path_lexically(std::string_view path) {
  std::string full;
  if (path.empty() || path[0] != '/') {
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    if (ec) return fail(ec.message());
    full = cwd.string() + "/" + std::string(path);
  } else {
    full = std::string(path);
  }
  bool double_slash = full.size() >= 2 && full[0] == '/' && full[1] == '/' && (full.size() == 2 || full[2] != '/');
  std::string out = double_slash ? "/" : "";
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

bool path_starts_with(const fs::path& path, const fs::path& root) {
  auto r = root.begin();
  auto p = path.begin();
  for (; r != root.end(); ++r) {
    if (r->empty()) continue;  // a trailing separator of the root
    while (p != path.end() && p->empty()) ++p;
    if (p == path.end() || *p != *r) return false;
    ++p;
  }
  return true;
}

std::optional<std::string> check_automation_read(std::string_view path, fs::path* resolved) {
  return check(path, RootKind::kRead, resolved, nullptr);
}

std::optional<std::string> check_automation_write(std::string_view path, fs::path* resolved) {
  return check(path, RootKind::kWrite, resolved, nullptr);
}

Result<RegularFile, RegularFileFailure> read_regular_file(std::string_view path, std::uint64_t cap,
                                                          RegularFileOpen how) {
  using Kind = RegularFileFailure::Kind;
  const auto system = [](Kind kind, int err) { return fail(RegularFileFailure{kind, err, os_error_text(err)}); };
  fs::path real(path);
  std::optional<AutomationRoot> root;
  if (how.confined)
    if (auto refusal = check(path, RootKind::kRead, &real, &root))
      return fail(RegularFileFailure{Kind::kRefused, EACCES, std::move(*refusal)});
  if (has_nul(path)) return fail(RegularFileFailure{Kind::kOpen, EINVAL, std::string(kNulText)});
  // Never blocks on a FIFO or a device: they are refused once opened.
  const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (how.no_follow ? O_NOFOLLOW : 0);
  Fd fd(root ? open_confined(*root, real, flags) : ::open(std::string(path).c_str(), flags));
  if (!fd.valid()) return system(Kind::kOpen, errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return system(Kind::kRead, errno);
  if (!S_ISREG(st.st_mode)) return fail(RegularFileFailure{Kind::kNotRegular, 0, {}});
  RegularFile out;
  out.size = static_cast<std::uint64_t>(st.st_size);
  out.mtime = st.st_mtim.tv_sec < 0 ? 0 : static_cast<std::int64_t>(st.st_mtim.tv_sec);
  if (out.size > cap) return fail(RegularFileFailure{Kind::kTooLarge, 0, {}});
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  out.bytes.reserve(static_cast<std::size_t>(out.size));
  std::uint8_t buffer[65536];
  while (true) {
    const std::uint64_t room = cap - std::min<std::uint64_t>(cap, out.bytes.size()) + 1;
    const ssize_t n = ::read(fd.get(), buffer, static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, room)));
    if (n < 0) {
      if (errno == EINTR) continue;
      return system(Kind::kRead, errno);
    }
    if (n == 0) break;
    out.bytes.insert(out.bytes.end(), buffer, buffer + n);
    if (out.bytes.size() > cap) return fail(RegularFileFailure{Kind::kTooLarge, 0, {}});
  }
  return out;
}

Result<Bytes, std::string> read_file_capped(std::string_view path, std::uint64_t cap) {
  using Kind = RegularFileFailure::Kind;
  auto read = read_regular_file(path, cap);
  if (read) return std::move(read->bytes);
  switch (read.error().kind) {
    case Kind::kRefused:
      return fail(std::move(read.error().text));
    case Kind::kTooLarge:
      return fail(fmt::format("{}: the file is larger than {} MiB", path, cap / 1048576));
    case Kind::kNotRegular:
      return fail(fmt::format("{}: not a regular file", path));
    case Kind::kOpen:
      if (read.error().error == ENOENT || read.error().error == ENOTDIR)
        return fail(fmt::format("{}: the file is missing", path));
      break;
    case Kind::kRead:
      break;
  }
  return fail(fmt::format("{}: {}", path, read.error().text));
}

namespace {

// A checked read of at most `cap` bytes, its refusals in the checked
// read's words.
Result<Bytes, std::string> read_file_checked_up_to(std::string_view path, std::uint64_t cap) {
  auto read = read_regular_file(path, cap);
  if (read) return std::move(read->bytes);
  const std::string shown = display_path(path);
  switch (read.error().kind) {
    case RegularFileFailure::Kind::kRefused:
      return fail(std::move(read.error().text));
    case RegularFileFailure::Kind::kNotRegular:
      return fail(fmt::format("{}: not a regular file", shown));
    case RegularFileFailure::Kind::kTooLarge:
      return fail(fmt::format("{}: the file is larger than {} bytes", shown, cap));
    case RegularFileFailure::Kind::kOpen:
    case RegularFileFailure::Kind::kRead:
      break;
  }
  return fail(fmt::format("{}: {}", shown, read.error().text));
}

}  // namespace

Result<Bytes, std::string> read_file_checked(std::string_view path) {
  return read_file_checked_up_to(path, kMaxCheckedReadBytes);
}

Result<Bytes, std::string> read_package_file(std::string_view path) {
  return read_file_checked_up_to(path, package::LoadLimits{}.file_bytes);
}

Result<std::string, std::string> read_text_file_checked(std::string_view path) {
  auto bytes = read_file_checked(path);
  if (!bytes) return fail(std::move(bytes.error()));
  std::string text(bytes->begin(), bytes->end());
  if (!utf8::is_valid(text))
    return fail(fmt::format("{}: stream did not contain valid UTF-8", display_path(path)));
  return text;
}

Result<fs::path, std::string> resolve_write_target(const fs::path& path) {
  fs::path current = path;
  int budget = kLinkBudget;
  while (true) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    std::error_code ec;
    fs::path target = fs::read_symlink(current, ec);
    if (ec) return fail(ec.message());
    if (target.is_absolute())
      current = target;
    else if (current.has_parent_path())
      current = current.parent_path() / target;
    else
      current = target;
    if (--budget == 0) return fail(fmt::format("{}: too many levels of symbolic links", display_path(path.string())));
  }
}

namespace {

Result<void, std::string> replace_file_atomically(const fs::path& path, const FillTemp& fill) {
  auto target = resolve_write_target(path);
  if (!target) return fail(std::move(target.error()));
  fs::path name = target->filename();
  if (!is_file_name(name)) return fail(fmt::format("{}: not a file path", display_path(path.string())));
  fs::path folder = target->parent_path();
  if (folder.empty()) folder = ".";
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid() && errno == EACCES) dir = Fd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid()) return fail(os_error_text(errno));
  return write_in_folder(dir.get(), name.string(), fill, false);
}

}  // namespace

Result<void, std::string> write_file_atomically(const fs::path& path, std::string_view bytes) {
  return replace_file_atomically(path, [&](int fd) { return fill_with_bytes(fd, bytes); });
}

Result<void, std::string> copy_file_atomically(const fs::path& path, int source_fd) {
  return replace_file_atomically(path, [&](int fd) { return fill_with_copy(fd, source_fd); });
}

Result<void, std::string> copy_file_checked(std::string_view target, const fs::path& source) {
  if (auto refused = check_automation_write(target)) return fail(std::move(*refused));
  Fd fd(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return fail(fmt::format("{}: {}", source.string(), os_error_text(errno)));
  return copy_file_atomically(fs::path(target), fd.get());
}

void remove_stale_save_temps(std::string_view path) {
  fs::path real;
  std::optional<AutomationRoot> root;
  if (check(path, RootKind::kWrite, &real, &root)) return;  // a folder not ours to write
  fs::path name;
  Fd dir;
  if (root) {
    name = real.filename();
    dir = Fd(open_confined(*root, real.parent_path(), O_RDONLY | O_DIRECTORY));
  } else {
    auto target = resolve_write_target(fs::path(path));
    if (!target) return;
    name = target->filename();
    fs::path folder = target->parent_path();
    if (folder.empty()) folder = ".";
    dir = Fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  }
  if (!dir.valid() || !is_file_name(name)) return;
  remove_stale_temps(dir.get(), name.string(), &kProcessStart);
}

namespace {

Result<void, std::string> write_checked_by(std::string_view path, const FillTemp& fill) {
  if (std::optional<std::string> fault = running_command_param_fault()) return fail("nothing written: " + *fault);
  fs::path real;
  std::optional<AutomationRoot> root;
  if (auto refusal = check(path, RootKind::kWrite, &real, &root)) return fail(std::move(*refusal));
  auto written = root ? write_confined(*root, real, fill) : replace_file_atomically(fs::path(path), fill);
  if (!written) return fail(fmt::format("{}: {}", display_path(path), written.error()));
  return {};
}

constexpr std::size_t kStreamBuffer = std::size_t{256} << 10;

}  // namespace

Result<void, std::string> write_file_checked(std::string_view path, std::string_view bytes) {
  return write_checked_by(path, [&](int fd) { return fill_with_bytes(fd, bytes); });
}

bool FileStream::fail_with(int error) {
  if (failure_.empty()) failure_ = error ? os_error_text(error) : std::string("failed to write whole buffer");
  buffer_.clear();
  return false;
}

bool FileStream::flush() {
  if (!failure_.empty()) return false;
  if (auto ok = fill_with_bytes(fd_, buffer_); !ok) {
    failure_ = std::move(ok.error().text);
    return false;
  }
  buffer_.clear();
  return true;
}

bool FileStream::write(std::string_view bytes) {
  if (!failure_.empty()) return false;
  size_ += bytes.size();
  if (buffer_.size() + bytes.size() > kStreamBuffer) {
    if (!flush()) return false;
    if (bytes.size() >= kStreamBuffer) {
      if (auto ok = fill_with_bytes(fd_, bytes); !ok) {
        failure_ = std::move(ok.error().text);
        return false;
      }
      return true;
    }
  }
  if (buffer_.capacity() < kStreamBuffer) buffer_.reserve(kStreamBuffer);
  buffer_.append(bytes);
  return true;
}

std::optional<Bytes> FileStream::read_back() {
  if (!flush()) return std::nullopt;
  Bytes out(size_);
  for (std::size_t done = 0; done < out.size();) {
    const ssize_t n = ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      fail_with(errno);
      return std::nullopt;
    }
    if (n == 0) return std::nullopt;  // shorter than written: not this write's file
    done += static_cast<std::size_t>(n);
  }
  return out;
}

bool FileStream::replace(std::string_view bytes) {
  if (!failure_.empty()) return false;
  buffer_.clear();
  if (retry_eintr([&] { return ::ftruncate(fd_, 0); }) != 0) return fail_with(errno);
  if (::lseek(fd_, 0, SEEK_SET) < 0) return fail_with(errno);
  size_ = 0;
  return write(bytes);
}

Result<void, std::string> write_file_streamed_checked(
    std::string_view path, const std::function<Result<void, std::string>(FileStream&)>& fill) {
  return write_checked_by(path, [&](int fd) -> Result<void, fd_detail::FillFailure> {
    FileStream stream(fd);
    Result<void, std::string> filled = fill(stream);
    if (!filled) return fail(fd_detail::FillFailure{0, std::move(filled.error())});
    if (!stream.flush()) return fail(fd_detail::FillFailure{0, stream.failure()});
    return {};
  });
}

Result<void, std::string> write_file_checked(std::string_view path, const Bytes& bytes) {
  return write_file_checked(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

Result<FileMetadata, IoError> file_metadata_checked(std::string_view path) {
  fs::path real;
  if (auto refusal = check_automation_read(path, &real))
    return fail(IoError{std::make_error_code(std::errc::permission_denied), std::move(*refusal)});
  struct stat st {};
  if (::stat(real.c_str(), &st) != 0) {
    int err = errno;
    return fail(IoError{std::error_code(err, std::system_category()), os_error_text(err)});
  }
  FileMetadata m;
  m.size = static_cast<std::uint64_t>(st.st_size);
  m.mtime = static_cast<std::int64_t>(st.st_mtime);
  m.type = S_ISREG(st.st_mode)    ? fs::file_type::regular
           : S_ISDIR(st.st_mode)  ? fs::file_type::directory
           : S_ISFIFO(st.st_mode) ? fs::file_type::fifo
           : S_ISLNK(st.st_mode)  ? fs::file_type::symlink
                                  : fs::file_type::unknown;
  return m;
}

namespace {

// The size and the whole seconds of the modification time; a time before
// 1970 is 0.
doc::Fingerprint fingerprint_from_metadata(const struct stat& st) {
  doc::Fingerprint f;
  f.size = static_cast<std::uint64_t>(st.st_size);
  f.mtime = st.st_mtim.tv_sec < 0 ? 0 : static_cast<std::int64_t>(st.st_mtim.tv_sec);
  return f;
}

}  // namespace

std::optional<doc::Fingerprint> file_fingerprint(std::string_view path) {
  fs::path real;
  std::optional<AutomationRoot> root;
  if (check(path, RootKind::kRead, &real, &root)) return std::nullopt;
  struct stat st {};
  if (root) {
    Fd fd(open_confined(*root, real, O_PATH | O_CLOEXEC));
    if (!fd.valid() || ::fstatat(fd.get(), "", &st, AT_EMPTY_PATH) != 0) return std::nullopt;
  } else if (::stat(std::string(path).c_str(), &st) != 0) {
    return std::nullopt;
  }
  return fingerprint_from_metadata(st);
}

Bytes decode_base64(std::string_view text) { return package::decode_base64_lenient(text); }

std::string encode_base64(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    std::uint32_t n = (std::uint32_t(std::uint8_t(bytes[i])) << 16) | (std::uint32_t(std::uint8_t(bytes[i + 1])) << 8) |
                      std::uint8_t(bytes[i + 2]);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  std::size_t rest = bytes.size() - i;
  if (rest == 1) {
    std::uint32_t n = std::uint32_t(std::uint8_t(bytes[i])) << 16;
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    std::uint32_t n = (std::uint32_t(std::uint8_t(bytes[i])) << 16) | (std::uint32_t(std::uint8_t(bytes[i + 1])) << 8);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += '=';
  }
  return out;
}

std::string encode_base64(const Bytes& bytes) {
  return encode_base64(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace qw::engine
