#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <random>
#include <regex>
#include <set>
#include <vector>

#include <sys/xattr.h>

#include "qw/doc/new_document.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/package/package.hpp"

namespace qw::engine {
namespace {
namespace fs = std::filesystem;

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

mode_t mode_of(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 07777;
}

class AtomicWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("qw_atomic_write_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    old_mask_ = ::umask(022);
  }
  void TearDown() override {
    ::umask(old_mask_);
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }
  std::vector<std::string> entries() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  fs::path dir_;
  mode_t old_mask_ = 0;
};

TEST_F(AtomicWrite, ModesUnderAnyUmask) {
  fs::path kept = dir_ / "kept.txt";
  std::ofstream(kept) << "old";
  ::chmod(kept.c_str(), 0640);
  for (mode_t mask : {0000, 0022, 0077, 0777}) {
    ::umask(mask);
    ASSERT_TRUE(write_file_atomically(kept, "new")) << mask;
    EXPECT_EQ(mode_of(kept), 0640u) << mask;
  }
  ::umask(022);
  ASSERT_TRUE(write_file_atomically(dir_ / "fresh.txt", "x"));
  EXPECT_EQ(mode_of(dir_ / "fresh.txt"), 0644u);
  EXPECT_EQ(read(kept), "new");
}

TEST_F(AtomicWrite, LinksAreFollowedUpToThirtyNine) {
  fs::path target = dir_ / "target.txt";
  std::ofstream(target) << "old";
  // chain/link0 → link1 → … → link(n-1) → target.txt
  auto make_chain = [&](const std::string& name, int links) {
    fs::create_directories(dir_ / name);
    for (int i = 0; i < links; ++i) {
      fs::path to = i + 1 < links ? dir_ / name / ("link" + std::to_string(i + 1)) : target;
      fs::create_symlink(to, dir_ / name / ("link" + std::to_string(i)));
    }
    return dir_ / name / "link0";
  };
  fs::path ok = make_chain("ok", 39);
  ASSERT_TRUE(write_file_atomically(ok, "through links"));
  EXPECT_EQ(read(target), "through links");
  EXPECT_TRUE(fs::is_symlink(ok));

  fs::path too_many = make_chain("many", 40);
  auto r = write_file_atomically(too_many, "x");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), too_many.string() + ": too many levels of symbolic links");
  EXPECT_EQ(read(target), "through links");
}

TEST_F(AtomicWrite, FailuresLeaveNoTemporaryFileAndTheTargetIntact) {
  fs::create_directory(dir_ / "folder");
  auto folder = write_file_atomically(dir_ / "folder", "x");
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error(), "Is a directory");

  auto dots = write_file_atomically(dir_ / "folder" / "..", "x");
  ASSERT_FALSE(dots);
  EXPECT_EQ(dots.error(), (dir_ / "folder" / "..").string() + ": not a file path");

  fs::create_directory(dir_ / "locked");
  std::ofstream(dir_ / "locked" / "t.txt") << "kept";
  fs::permissions(dir_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  if (::access((dir_ / "locked").c_str(), W_OK) != 0) {  // not when running as root
    ASSERT_FALSE(write_file_atomically(dir_ / "locked" / "t.txt", "new"));
    EXPECT_EQ(read(dir_ / "locked" / "t.txt"), "kept");
  }
  fs::permissions(dir_ / "locked", fs::perms::owner_all);
  EXPECT_EQ(entries(), (std::vector<std::string>{"folder", "locked"}));
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(dir_ / "locked"), {}).size(), 1u);
}

TEST_F(AtomicWrite, CopyTakesTheSourceFromItsPosition) {
  std::ofstream(dir_ / "source.txt") << "skip-the-rest";
  fs::path target = dir_ / "copy.txt";
  std::ofstream(target) << "old";
  ::chmod(target.c_str(), 0600);
  int source = ::open((dir_ / "source.txt").c_str(), O_RDONLY);
  ASSERT_GE(source, 0);
  ::lseek(source, 5, SEEK_SET);
  auto r = copy_file_atomically(target, source);
  ::close(source);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(read(target), "the-rest");
  EXPECT_EQ(mode_of(target), 0600u);
}

TEST_F(AtomicWrite, BareNameWritesInTheCurrentFolder) {
  fs::path cwd = fs::current_path();
  fs::current_path(dir_);
  auto r = write_file_atomically("bare.txt", "here");
  fs::current_path(cwd);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(read(dir_ / "bare.txt"), "here");
}

// The names in `dir` of exactly the temporaries' pattern.
std::set<std::string> save_temps(const fs::path& dir) {
  static const std::regex pattern(R"(\.quirewright-save-[A-Za-z0-9]{6}\.tmp)");
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (std::regex_match(e.path().filename().string(), pattern)) out.insert(e.path().filename().string());
  return out;
}

// A child process writing `target` that waits mid-write: it copies from a
// pipe that got a few bytes and is never closed, so its temporary stays
// open, part written.
struct StalledWrite {
  pid_t pid = -1;
  int feed = -1;
  std::string temp;

  void kill() {
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(feed);
  }
};

StalledWrite start_stalled_write(const fs::path& target, const std::function<void()>& in_child = {}) {
  const std::set<std::string> before = save_temps(target.parent_path());
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[1]);
    if (in_child) in_child();
    (void)copy_file_atomically(target, fds[0]);
    ::_exit(0);
  }
  ::close(fds[0]);
  StalledWrite write{pid, fds[1], {}};
  if (::write(fds[1], "partial", 7) != 7) return write;
  for (int wait = 0; wait < 500 && write.temp.empty(); ++wait) {
    for (const std::string& name : save_temps(target.parent_path())) {
      std::error_code ec;
      if (!before.contains(name) && fs::file_size(target.parent_path() / name, ec) == 7) write.temp = name;
    }
    ::usleep(10000);
  }
  return write;
}

// The temporary a write of `target` killed mid-way left; empty when none was seen.
std::string killed_write(const fs::path& target) {
  StalledWrite write = start_stalled_write(target);
  write.kill();
  return write.temp;
}

bool keeps_user_attributes(const fs::path& dir) {
  const fs::path probe = dir / "attribute-probe";
  std::ofstream(probe) << "x";
  const bool kept = ::setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
  fs::remove(probe);
  return kept;
}

// A write killed mid-way leaves its temporary; the next write of the same
// file removes it, and nothing else: not the temporary of a write still
// running, not another file's, not a name outside the exact pattern, nor a
// folder or a link of that name.
TEST_F(AtomicWrite, NextWriteRemovesTheStaleTemporariesOfItsTarget) {
  const fs::path doc = dir_ / "doc.quirewright";
  const fs::path other = dir_ / "other.quirewright";
  ASSERT_TRUE(write_file_atomically(doc, "v1"));
  ASSERT_TRUE(write_file_atomically(other, "v1"));
  const std::string killed = killed_write(doc);
  ASSERT_FALSE(killed.empty());
  const std::string killed_other = killed_write(other);
  ASSERT_FALSE(killed_other.empty());
  StalledWrite running = start_stalled_write(doc);
  ASSERT_FALSE(running.temp.empty());
  // Left by a version that named no target.
  std::ofstream(dir_ / ".quirewright-save-Old123.tmp") << "old";
  const std::vector<std::string> alike = {
      ".quirewright-save-Ab12C.tmp",   ".quirewright-save-Ab12Cde.tmp", ".quirewright-save-Ab-2Cd.tmp",
      ".quirewright-save-Ab12Cd.tmp~", ".quirewright-save-Ab12Cd.TMP",  "quirewright-save-Ab12Cd.tmp",
      ".quirewright-recovery-Ab12Cd",  ".quirewright-package-Ab12Cd.tmp"};
  for (const std::string& name : alike) std::ofstream(dir_ / name) << "kept";
  fs::create_directory(dir_ / ".quirewright-save-Dir123.tmp");
  fs::create_symlink(other, dir_ / ".quirewright-save-Link12.tmp");

  ASSERT_TRUE(write_file_atomically(doc, "v2"));
  std::set<std::string> left = save_temps(dir_);
  EXPECT_FALSE(left.contains(killed));
  EXPECT_FALSE(left.contains(".quirewright-save-Old123.tmp"));
  EXPECT_TRUE(left.contains(running.temp)) << "a write still running keeps its temporary";
  if (keeps_user_attributes(dir_)) {
    EXPECT_TRUE(left.contains(killed_other)) << "another file's temporary";
  }
  for (const std::string& name : alike) EXPECT_TRUE(fs::exists(dir_ / name)) << name;
  EXPECT_TRUE(fs::is_directory(dir_ / ".quirewright-save-Dir123.tmp"));
  EXPECT_TRUE(fs::is_symlink(dir_ / ".quirewright-save-Link12.tmp"));
  EXPECT_EQ(read(other), "v1");

  // Once its writer is gone, the write's temporary goes with the next
  // write, the checked one too; the other file's goes with its own.
  running.kill();
  ASSERT_TRUE(write_file_checked(doc.string(), std::string_view("v3")));
  EXPECT_FALSE(save_temps(dir_).contains(running.temp));
  ASSERT_TRUE(write_file_atomically(other, "v2"));
  EXPECT_EQ(save_temps(dir_), (std::set<std::string>{".quirewright-save-Dir123.tmp", ".quirewright-save-Link12.tmp"}));
  EXPECT_EQ(read(doc), "v3");
  EXPECT_EQ(read(other), "v2");
}

// Sets a file's times back an hour, to before this test process started.
void age(const fs::path& file) {
  struct timespec times[2];
  ::clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= 3600;
  times[1] = times[0];
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << file;
}

// Opening a document removes what killed saves of it left, as its next
// write would, but only temporaries last written before this process
// started: one written since may belong to a save that is only beginning.
TEST_F(AtomicWrite, OpeningRemovesTheOlderStaleTemporariesOfTheFile) {
  const fs::path doc = dir_ / "doc.quirewright";
  const fs::path other = dir_ / "other.quirewright";
  ASSERT_TRUE(write_file_atomically(doc, "v1"));
  ASSERT_TRUE(write_file_atomically(other, "v1"));
  // Each write removes what its target's earlier ones left: the one still
  // running is begun first.
  StalledWrite running = start_stalled_write(doc);
  ASSERT_FALSE(running.temp.empty());
  const std::string killed = killed_write(doc);
  ASSERT_FALSE(killed.empty());
  const std::string killed_other = killed_write(other);
  ASSERT_FALSE(killed_other.empty());
  // Naming no file, as a version before the named temporaries left them.
  const std::string since = ".quirewright-save-Since1.tmp";
  std::ofstream(dir_ / since) << "since";
  for (const std::string& name : {killed, killed_other, running.temp}) age(dir_ / name);

  remove_stale_save_temps(doc.string());
  std::set<std::string> left = save_temps(dir_);
  EXPECT_FALSE(left.contains(killed));
  EXPECT_TRUE(left.contains(since)) << "written since this process started";
  EXPECT_TRUE(left.contains(running.temp)) << "a write still running keeps its temporary";
  if (keeps_user_attributes(dir_)) {
    EXPECT_TRUE(left.contains(killed_other)) << "another file's temporary";
  }
  EXPECT_EQ(read(doc), "v1");
  running.kill();

  // A folder outside the write root is not touched.
  ASSERT_TRUE(fs::create_directory(dir_ / "root"));
  ScopedAutomationPolicy confined(*build_file_access_policy(std::nullopt, (dir_ / "root").string()));
  age(dir_ / running.temp);
  remove_stale_save_temps(doc.string());
  EXPECT_TRUE(save_temps(dir_).contains(running.temp));
}

#if defined(__x86_64__)
constexpr std::uint32_t kNativeAudit = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t kNativeAudit = AUDIT_ARCH_AARCH64;
#else
constexpr std::uint32_t kNativeAudit = 0;
#endif

// Makes every extended attribute call of the calling process fail with
// `error`, as a file system does whose attributes fail otherwise than
// "none" or "not supported" (the kernel answers them, no stand-in).
bool fail_attribute_calls(int error) {
  if (kNativeAudit == 0 || ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
  const auto deny = [&](int nr) {
    return std::vector<sock_filter>{BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(nr), 0, 1),
                                    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<std::uint32_t>(error))};
  };
  std::vector<sock_filter> program{
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kNativeAudit, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
  };
  for (int nr : {SYS_fgetxattr, SYS_getxattr, SYS_lgetxattr, SYS_fsetxattr, SYS_setxattr, SYS_lsetxattr}) {
    std::vector<sock_filter> rule = deny(nr);
    program.insert(program.end(), rule.begin(), rule.end());
  }
  program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
  return ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter, 0, 0) == 0;
}

// On a file system whose attribute calls fail (EPERM, EACCES, EIO, ENOSYS:
// network and FUSE file systems), a write killed mid-way still leaves a
// temporary the next write of the file removes: each write runs in a child
// of its own under such failing calls, the first killed with its temporary
// part written.
TEST_F(AtomicWrite, NextWriteRemovesAKilledWritesTemporaryWhereAttributesFail) {
  if (kNativeAudit == 0) GTEST_SKIP() << "no system call filter for this architecture";
  const fs::path doc = dir_ / "doc.quirewright";
  for (int error : {EPERM, EACCES, EIO, ENOSYS}) {
    SCOPED_TRACE(std::strerror(error));
    ASSERT_TRUE(write_file_atomically(doc, "v1"));
    StalledWrite killed = start_stalled_write(doc, [error] {
      if (!fail_attribute_calls(error)) ::_exit(3);
    });
    ASSERT_FALSE(killed.temp.empty());
    killed.kill();
    ASSERT_EQ(save_temps(dir_), std::set<std::string>{killed.temp});

    const pid_t later = ::fork();
    ASSERT_GE(later, 0);
    if (later == 0) {
      if (!fail_attribute_calls(error)) ::_exit(3);
      ::_exit(write_file_atomically(doc, "v2") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(later, &status, 0), later);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(save_temps(dir_), std::set<std::string>{});
    EXPECT_EQ(read(doc), "v2");
  }
}

// A child saving in a loop is killed at random moments; the file left is
// always a whole package, old or new.
TEST_F(AtomicWrite, KilledWriterLeavesTheOldOrTheNewFile) {
  if (std::system("command -v unzip > /dev/null 2>&1") != 0) GTEST_SKIP() << "unzip is not installed";
  doc::Document d = doc::new_document({});
  std::mt19937 random(7);
  std::vector<std::uint8_t> noise(4 << 20);
  for (auto& b : noise) b = static_cast<std::uint8_t>(random());
  doc::Asset asset;
  asset.id = 99;
  asset.name = "noise.bin";
  asset.mime = "application/octet-stream";
  asset.data = doc::AssetBytes(std::move(noise));
  d.assets.emplace(asset.id, doc::AssetRef(std::move(asset)));
  auto package = package::save_document_package(d);
  ASSERT_TRUE(package);
  std::string bytes(package->begin(), package->end());
  fs::path target = dir_ / "doc.quirewright";
  ASSERT_TRUE(write_file_checked(target.string(), bytes));

  for (int round = 0; round < 6; ++round) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (;;) (void)write_file_checked(target.string(), bytes);
    }
    ::usleep(20000 + 15000 * round);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    std::string test = "unzip -tq '" + target.string() + "' > /dev/null 2>&1";
    EXPECT_EQ(std::system(test.c_str()), 0) << "round " << round;
  }
  // The next write takes away whatever temporaries the killed ones left.
  ASSERT_TRUE(write_file_checked(target.string(), bytes));
  EXPECT_EQ(save_temps(dir_), std::set<std::string>{});
}

}  // namespace
}  // namespace qw::engine
