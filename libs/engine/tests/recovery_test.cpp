/*
 * Runs the recovery store against real folders and processes: claiming a private run folder,
 * adopting what dead runs left, and saving, discarding and reopening unsaved documents. An entry
 * is a pair of files named by a document's uid, N.quirewright for the package and N.json for the
 * side record. A run folder's lock file decides who may use it: while a process holds the lock the
 * run is live, otherwise its entries can be taken over. Each slot lists the entries written for it
 * in recovery_records, and that list separates this run's data from anyone else's.
 */
#include "qw/engine/recovery.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "qw/base/log.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/package/package.hpp"

extern char** environ;

namespace qw::engine {
namespace {

namespace fs = std::filesystem;

// A fresh folder for one test, removed afterwards. Every test claims runs
// under its own base, since a process keeps one run per base.
class TempFolder {
 public:
  // mkdtemp writes the chosen name over the X's of its argument, so it needs a string of its own
  // that can be changed.
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "qw-recovery-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string operator/(std::string_view name) const { return (fs::path(path_) / name).string(); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Sets the umask for a scope.
class ScopedUmask {
 public:
  // ::umask returns the mask it replaces, which the destructor puts back. The mask belongs to the
  // whole process, so without that later tests would create files under it.
  explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(old_); }

 private:
  mode_t old_;
};

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::string& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

mode_t mode_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  // lstat describes a link itself, not its target, and the mask 07777 drops the file type, so the
  // result compares directly with modes such as 0600.
  return st.st_mode & 07777;
}

std::string package_text(const std::string& title) {
  doc::Document d = doc::new_document({});
  d.title = title;
  auto bytes = package::save_document_package(d);
  return std::string(bytes->begin(), bytes->end());
}

// An engine whose documents are unsaved (or saved) as asked, titled in turn.
Engine engine_with_documents(std::initializer_list<bool> unsaved) {
  Engine e = create_engine();
  int n = 0;
  for (bool u : unsaved) {
    doc::Document d = doc::new_document({});
    d.title = fmt::format("Doc{}", ++n);
    DocumentSlot slot = make_document_slot(std::move(d), std::nullopt);
    // A slot counts as unsaved when its document is another object than its saved one, even if the
    // content is equal. A plain copy is therefore enough to mark it changed.
    if (u) slot.document = std::make_shared<doc::Document>(*slot.document);
    add_document_slot(e, std::move(slot));
  }
  return e;
}

std::vector<std::string> entry_files(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    // The lock is left out so that the lists hold entries alone, and they are sorted because
    // directory_iterator promises no order.
    if (name != "lock") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// ---- run folders ----

TEST(RecoveryRun, ClaimsAPrivateLockedFolderOncePerBase) {
  TempFolder tmp;
  ScopedUmask mask(0);  // modes must not depend on the umask
  std::string base = tmp / "base";
  auto run = isolate_recovery_run(base);
  ASSERT_TRUE(run) << run.error().display();
  EXPECT_EQ(*run, fmt::format("{}/run-{}-0", base, ::getpid()));
  EXPECT_EQ(mode_of(base), 0700u);
  EXPECT_EQ(mode_of(*run), 0700u);
  EXPECT_EQ(mode_of(*run + "/lock"), 0600u);
  std::string marker = read_file(*run + "/lock");
  EXPECT_TRUE(marker.starts_with(fmt::format("{}:", ::getpid()))) << marker;
  EXPECT_EQ(std::count(marker.begin(), marker.end(), ':'), 2);

  // Trailing slashes do not make another base: the second claim returns the run already held
  // instead of creating one with suffix 1.
  auto again = isolate_recovery_run(base + "//");
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *run);
  auto own = prepare_recovery_folder(*run, false);
  ASSERT_TRUE(own);
  EXPECT_TRUE(own->own_run);
}

TEST(RecoveryRun, SkipsTakenNamesAndFailsAfterSixtyFour) {
  TempFolder tmp;
  std::string base = tmp / "base";
  // A folder already there is never taken over by a claim, even an empty one; the claim moves on
  // from suffix 0 to suffix 1.
  fs::create_directories(fmt::format("{}/run-{}-0", base, ::getpid()));
  auto run = isolate_recovery_run(base);
  ASSERT_TRUE(run);
  EXPECT_EQ(*run, fmt::format("{}/run-{}-1", base, ::getpid()));

  std::string full = tmp / "full";
  // Suffixes 0 to 63 are all the names a claim tries. With each of them taken it ends in an error
  // and does not go on to 64.
  for (int n = 0; n < 64; ++n) fs::create_directories(fmt::format("{}/run-{}-{}", full, ::getpid(), n));
  auto none = isolate_recovery_run(full);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().display(), full + ": no free folder for this run");
}

TEST(RecoveryRun, FolderChecks) {
  TempFolder tmp;
  fs::create_directories(tmp / "real");
  fs::create_directory_symlink(tmp / "real", tmp / "link");
  write_file(tmp / "file", "x");
  struct Case {
    std::string path;
    std::string error;
  } cases[] = {
      {tmp / "real", ""},
      {tmp / "link", tmp / "link" + " must not be a symbolic link or reparse point"},
      {tmp / "file", tmp / "file" + " is not a directory"},
      {tmp / "missing", tmp / "missing" + ": No such file or directory"},
  };
  for (const Case& c : cases) {
    // An empty expected error stands for success. The link is refused although it leads to a good
    // folder, because the check looks at the link itself.
    auto r = require_real_folder(c.path);
    EXPECT_EQ(r ? std::string() : r.error().display(), c.error) << c.path;
  }
  auto linked = isolate_recovery_run(tmp / "link");
  ASSERT_FALSE(linked);
  EXPECT_EQ(linked.error().display(), tmp / "link" + " must not be a symbolic link or reparse point");
}

TEST(RecoveryRun, DefaultBaseFromTheEnvironment) {
  // The values are copied into strings because a later setenv or unsetenv may invalidate what
  // getenv returned. They are put back at the end, since the whole process shares its environment.
  std::optional<std::string> home, data;
  if (const char* h = std::getenv("HOME")) home = h;
  if (const char* d = std::getenv("XDG_DATA_HOME")) data = d;
  ::setenv("HOME", "/home/u", 1);
  ::setenv("XDG_DATA_HOME", "/data", 1);
  // XDG_DATA_HOME comes first, then .local/share under HOME; with neither set there is no default
  // base.
  EXPECT_EQ(default_recovery_base(), "/data/omlayout/recovery");
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(default_recovery_base(), "/home/u/.local/share/omlayout/recovery");
  ::unsetenv("HOME");
  EXPECT_EQ(default_recovery_base(), std::nullopt);
  if (home) ::setenv("HOME", home->c_str(), 1);
  if (data) ::setenv("XDG_DATA_HOME", data->c_str(), 1);
}

TEST(RecoveryRun, LostLockAndFolderAreRestoredStolenOnesRefused) {
  TempFolder tmp;
  auto run = isolate_recovery_run(tmp / "base");
  ASSERT_TRUE(run);
  Engine e = engine_with_documents({true});

  // The lock file deleted: the next save restores it.
  fs::remove(*run + "/lock");
  auto saved = save_recovery_data(e, *run);
  ASSERT_TRUE(saved) << saved.error().display();
  EXPECT_TRUE(fs::is_regular_file(*run + "/lock"));
  // The check gives true for a run folder that this process owns; value_or turns an error into a
  // failed expectation.
  EXPECT_TRUE(check_run_folder(*run, false).value_or(false));

  // The whole folder deleted: the save makes it again with a new lock.
  fs::remove_all(*run);
  saved = save_recovery_data(e, *run);
  ASSERT_TRUE(saved) << saved.error().display();
  EXPECT_EQ(mode_of(*run + "/lock"), 0600u);
  EXPECT_TRUE(check_run_folder(*run, false).value_or(false));

  // A marker grown past 128 bytes no longer proves ownership.
  {
    std::ofstream grow(*run + "/lock", std::ios::app);
    // The original marker still stands at the front of the file, so it is the added length that
    // makes the check fail.
    grow << std::string(200, '9');
  }
  auto grown = check_run_folder(*run, false);
  ASSERT_FALSE(grown);
  EXPECT_EQ(grown.error().display(), *run + "/lock: this run no longer owns its recovery lock");
}

TEST(RecoveryRun, ARunFolderSwappedForAnotherIsRefused) {
  TempFolder tmp;
  auto run = isolate_recovery_run(tmp / "base");
  ASSERT_TRUE(run);
  fs::rename(*run, *run + ".old");
  fs::create_directory(*run);
  // A missing lock alone would be restored, as the test above shows. Here another folder stands
  // under the run's name, and the error names the folder, not the lock.
  auto checked = check_run_folder(*run, false);
  ASSERT_FALSE(checked);
  EXPECT_EQ(checked.error().display(), *run + ": this run no longer owns its recovery folder");
}

// Holds an exclusive lock on `path` with util-linux flock until released.
class FlockHolder {
 public:
  // Two pipes join the child to the test: `in` feeds its stdin and `out` carries its stdout. flock
  // takes the lock and starts the shell, which prints "ready" and then becomes cat. cat waits on
  // stdin, so the lock lasts until the test closes its write end.
  explicit FlockHolder(const std::string& path) {
    int in[2], out[2];
    EXPECT_EQ(::pipe(in), 0);
    EXPECT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // The child must not keep the write end of its own stdin. cat would then never see the end of
    // its input, and release() would wait for ever.
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string script = "echo ready; exec cat >/dev/null";
    const char* argv[] = {"flock", path.c_str(), "sh", "-c", script.c_str(), nullptr};
    EXPECT_EQ(::posix_spawnp(&pid_, "flock", &actions, nullptr, const_cast<char**>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    stdin_ = in[1];
    char buf[6] = {};
    EXPECT_EQ(::read(out[0], buf, 5), 5);  // "ready": the lock is held
    EXPECT_STREQ(buf, "ready");
    ::close(out[0]);
  }
  ~FlockHolder() { release(); }
  void release() {
    // -1 marks a holder already released, so the destructor does nothing after an explicit
    // release().
    if (stdin_ < 0) return;
    ::close(stdin_);  // cat ends, flock ends and the lock goes
    stdin_ = -1;
    // Waiting for the child ensures that flock has ended before release() returns, so the caller
    // can use the folder at once.
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1;
};

// The lock file holds the same text before and after the release, so it is the held lock that
// decides. While it is held, saving and opening both fail with one message and write no entry.
TEST(RecoveryRun, AFolderLockedByAnotherProgramIsRefusedUntilReleased) {
  TempFolder tmp;
  std::string dir = tmp / "foreign";
  fs::create_directory(dir);
  write_file(dir + "/lock", "1:0:0");
  Engine e = engine_with_documents({true});
  FlockHolder holder(dir + "/lock");
  std::string busy = dir + ": another running Omvex Rodove keeps its recovery data here; choose another recovery folder";

  auto saved = save_recovery_data(e, dir);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().display(), busy);
  auto opened = open_recovery_entries(e, dir);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().display(), busy);
  EXPECT_EQ(entry_files(dir).size(), 0u);

  holder.release();
  saved = save_recovery_data(e, dir);
  ASSERT_TRUE(saved) << saved.error().display();
  EXPECT_EQ(*saved, 1u);
}

// A run folder left by a process that is gone: an unlocked lock file and
// one entry.
void make_dead_run(const std::string& base, const std::string& name, const std::string& title) {
  std::string dir = base + "/" + name;
  fs::create_directories(dir);
  write_file(dir + "/lock", "999999:0:0");
  write_file(dir + "/3.quirewright", package_text(title));
  write_file(dir + "/3.json", R"({"path":null,"saved":1,"title":")" + title + R"("})");
  write_file(dir + "/8.json", "{}");  // a side record without its document
  // A half-written temporary file as an interrupted write leaves it. Adoption has to clear it, and
  // the side record without a document, before the dead run's folder can go.
  write_file(dir + "/.quirewright-recovery-AbC123.tmp", "half");
}

// Four processes race for three dead runs beside a live one. The titles go into a multiset so that
// both failures show: a missing title is a lost document, a repeated one an entry adopted twice.
TEST(RecoveryAdoption, RacingProcessesAdoptEachDeadRunOnce) {
  TempFolder tmp;
  std::string base = tmp / "base";
  fs::create_directories(base);
  for (int i = 0; i < 3; ++i) make_dead_run(base, fmt::format("run-1-{}", i), fmt::format("Dead{}", i));
  fs::create_directories(base + "/run-2-0");
  write_file(base + "/run-2-0/lock", "2:0:0");
  write_file(base + "/run-2-0/5.quirewright", package_text("Live"));
  FlockHolder live(base + "/run-2-0/lock");

  int gate[2];
  ASSERT_EQ(::pipe(gate), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < 4; ++i) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child must leave through _exit, which runs no destructors of this test. A normal return
    // would delete the temporary folder while the other processes still work in it.
    if (pid == 0) {
      ::close(gate[1]);
      // The read blocks until the last write end of the gate is closed. Each child closes its copy
      // first and the parent closes its own after the fourth fork, which lets all four go
      // together.
      char c;
      (void)::read(gate[0], &c, 1);  // all start together
      auto run = isolate_recovery_run(base);
      if (run) adopt_abandoned_runs(*run);
      if (!run) fmt::print(stderr, "{}\n", run.error().display());
      ::_exit(run ? 0 : 1);
    }
    children.push_back(pid);
  }
  ::close(gate[0]);
  ::close(gate[1]);
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }

  std::multiset<std::string> titles;
  for (const auto& child : fs::directory_iterator(base)) {
    std::string name = child.path().filename().string();
    if (name.starts_with("run-1-")) ADD_FAILURE() << "dead run left: " << name;
    if (name == "run-2-0") continue;
    for (const RecoveryEntry& entry : list_recovery_entries(child.path().string()))
      titles.insert(*entry.side_record["title"].as_string());
  }
  EXPECT_EQ(titles, (std::multiset<std::string>{"Dead0", "Dead1", "Dead2"}));
  // The live run is left alone.
  EXPECT_EQ(entry_files(base + "/run-2-0"), std::vector<std::string>{"5.quirewright"});
}

// The unknown file keeps the dead run's folder in place, but its lock goes, as no entry is left to
// adopt. The numbered package lying loose in the base is adopted too, which makes two entries in
// the new run.
TEST(RecoveryAdoption, ADeadRunHoldingAnUnknownFileStaysWithoutItsLock) {
  TempFolder tmp;
  std::string base = tmp / "base";
  make_dead_run(base, "run-1-0", "Dead");
  write_file(base + "/run-1-0/notes.txt", "mine");
  write_file(base + "/4.quirewright", package_text("Loose"));
  auto run = isolate_recovery_run(base);
  ASSERT_TRUE(run);
  adopt_abandoned_runs(*run);
  EXPECT_EQ(entry_files(base + "/run-1-0"), std::vector<std::string>{"notes.txt"});
  EXPECT_FALSE(fs::exists(base + "/run-1-0/lock"));
  EXPECT_FALSE(fs::exists(base + "/4.quirewright"));
  EXPECT_EQ(list_recovery_entries(*run).size(), 2u);
}

// An entry whose document or side record cannot move (its place in the
// run folder taken by a folder) stays whole in the dead run, which keeps
// its lock: a later start adopts it with its side record, where the side
// record was deleted and the run's lock with it, so the entry came back
// without its file's path and title, or never came back.
TEST(RecoveryAdoption, AnEntryThatCannotMoveStaysWholeForALaterStart) {
  for (std::string_view blocked : {"quirewright", "json"}) {
    SCOPED_TRACE(blocked);
    TempFolder tmp;
    std::string base = tmp / "base";
    make_dead_run(base, "run-1-0", "Dead");
    const std::string dead = base + "/run-1-0";
    write_file(dead + "/3.json", R"({"path":"/home/me/issue.quirewright","saved":1,"title":"Dead"})");
    auto run = isolate_recovery_run(base);
    ASSERT_TRUE(run);
    // The uid the move takes next.
    const std::uint64_t uid = next_document_uid() + 1;
    // Asking for the next uid uses one up, hence the + 1 above. A folder standing under the target
    // name cannot be replaced by a file, so the move of that half of the entry fails.
    const std::string blocker = fmt::format("{}.{}", uid, blocked), block = *run + "/" + blocker;
    fs::create_directory(block);
    adopt_abandoned_runs(*run);
    // Everything is still there, down to the temporary file and the lone side record: clearing the
    // dead run waits until its entries have moved.
    EXPECT_EQ(entry_files(dead), (std::vector<std::string>{".quirewright-recovery-AbC123.tmp", "3.json",
                                                           "3.quirewright", "8.json"}));
    EXPECT_TRUE(fs::exists(dead + "/lock"));
    EXPECT_EQ(entry_files(*run), std::vector<std::string>{blocker});

    fs::remove(block);
    // With the blocker gone the same call succeeds, and both title and path arrive with the
    // document.
    adopt_abandoned_runs(*run);
    EXPECT_FALSE(fs::exists(dead));
    const std::vector<RecoveryEntry> adopted = list_recovery_entries(*run);
    ASSERT_EQ(adopted.size(), 1u);
    EXPECT_EQ(*adopted[0].side_record["title"].as_string(), "Dead");
    EXPECT_EQ(*adopted[0].side_record["path"].as_string(), "/home/me/issue.quirewright");
  }
}

// ---- entries ----

TEST(RecoveryEntries, ListingKeepsNumberedPackagesOnly) {
  TempFolder tmp;
  std::string dir = tmp.path();
  write_file(dir + "/12.quirewright", "x");                     // no side record
  write_file(dir + "/+7.quirewright", "x");                     // "+" accepted
  write_file(dir + "/+7.json", R"({"title":"T","uid":99,"x":1})");  // uid replaced
  write_file(dir + "/13.json", "{}");                           // side record alone
  write_file(dir + "/9.quirewright", "x");
  write_file(dir + "/9.json", "[1]");                           // not an object
  // None of these is a number that fits 64 bits followed by the exact suffix: 18446744073709551616
  // is 2^64, one too large, and the capitals do not match.
  for (const char* name : {"x.quirewright", "7.QUIREWRIGHT", "18446744073709551616.quirewright", ".quirewright",
                           "-1.quirewright", "1.quirewright.tmp"})
    write_file(dir + "/" + name, "x");
  ::mkfifo((dir + "/12.json").c_str(), 0600);  // never waited on

  // Rows come in numeric order of uid, 7, 9, 12. The uid is taken from the file name and replaces
  // the 99 in the record. The array in 9.json and the FIFO 12.json count as no side record, so
  // those rows hold the uid alone.
  json::Value listing = recovery_listing(dir);
  EXPECT_EQ(json::to_compact(listing).value(), R"([{"title":"T","uid":7,"x":1},{"uid":9},{"uid":12}])");
  EXPECT_EQ(recovery_listing(tmp / "missing"), json::Value::empty_array());

  auto uids = collect_recovery_uids(dir);
  ASSERT_TRUE(uids);
  // A side record alone still occupies its number: 13 is collected here although the listing
  // leaves it out.
  EXPECT_EQ(*uids, (std::set<std::uint64_t>{7, 9, 12, 13}));
}

TEST(RecoveryEntries, WritesArePrivateAndReplaceOnlyWhenAsked) {
  TempFolder tmp;
  ScopedUmask mask(0);
  std::string path = tmp / "1.json";
  ASSERT_TRUE(write_recovery_file(path, "old", false));
  EXPECT_EQ(mode_of(path), 0600u);

  auto refused = write_recovery_file(path, "new", false);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().display(), path + ": File exists");
  EXPECT_EQ(read_file(path), "old");

  ASSERT_TRUE(write_recovery_file(path, "new", true));
  EXPECT_EQ(read_file(path), "new");
  EXPECT_EQ(entry_files(tmp.path()), std::vector<std::string>{"1.json"});  // no temporary file left

  fs::create_directory_symlink(tmp.path(), tmp / "link");
  auto linked = write_recovery_file(tmp / "link" + "/2.json", "x", true);
  ASSERT_FALSE(linked);
  EXPECT_EQ(linked.error().display(), tmp / "link" + " must not be a symbolic link or reparse point");
  // The link leads to the temporary folder itself, so a write that followed it would have put
  // 2.json there.
  EXPECT_FALSE(fs::exists(tmp / "2.json"));
}

// ---- save and discard ----

TEST(RecoverySave, WritesUnsavedDocumentsAndDiscardsTheRest) {
  TempFolder tmp;
  ScopedUmask mask(0);
  std::string dir = tmp / "dir";
  Engine e = engine_with_documents({true, false});
  std::uint64_t uid = e.slots[0].uid;

  auto saved = save_recovery_data(e, dir);
  ASSERT_TRUE(saved) << saved.error().display();
  EXPECT_EQ(*saved, 1u);
  EXPECT_EQ(mode_of(dir), 0700u);
  auto [document, side] = recovery_file_paths(dir, uid);
  EXPECT_EQ(mode_of(document), 0600u);
  EXPECT_EQ(mode_of(side), 0600u);
  json::Value record = json::parse(read_file(side)).value();
  EXPECT_TRUE(record["path"].is_null());
  EXPECT_EQ(record["title"], json::Value("Doc1"));
  EXPECT_GT(record["saved"].get_u64().value_or(0), 0u);
  // This record of folder and uid is what lets the next save replace the two files instead of
  // refusing them as foreign.
  EXPECT_EQ(e.slots[0].recovery_records, (std::vector<RecoveryRecord>{{dir, uid}}));

  // Written again in place.
  saved = save_recovery_data(e, dir);
  ASSERT_TRUE(saved) << saved.error().display();

  // Once saved, the document's entry goes.
  e.slots[0].saved_document = e.slots[0].document;
  // With both pointers on one object the document counts as saved. The save then deletes its two
  // files and its record and counts nothing written.
  saved = save_recovery_data(e, dir);
  ASSERT_TRUE(saved);
  EXPECT_EQ(*saved, 0u);
  EXPECT_EQ(entry_files(dir), std::vector<std::string>{});
  EXPECT_TRUE(e.slots[0].recovery_records.empty());
}

// A number that is not finite does not stop the recovery copy, which a
// crash would otherwise lose with the document: it is written as null.
TEST(RecoverySave, ANumberThatIsNotFiniteIsWrittenAsNull) {
  TempFolder tmp;
  Engine e = engine_with_documents({true});
  auto changed = std::make_shared<doc::Document>(*e.slots[0].document);
  changed->settings.keyboard_increment = std::numeric_limits<double>::infinity();
  e.slots[0].document = changed;
  auto saved = save_recovery_data(e, tmp.path());
  ASSERT_TRUE(saved) << saved.error().display();
  EXPECT_EQ(*saved, 1u);
  EXPECT_EQ(entry_files(tmp.path()).size(), 2u);
}

// Either half of a foreign entry is enough to refuse the save: first a side record alone, then a
// document beside it. The slot has no record of these files, so saving and discarding both leave
// them as they are.
TEST(RecoverySave, RefusesDataThisRunDidNotWrite) {
  TempFolder tmp;
  Engine e = engine_with_documents({true});
  std::uint64_t uid = e.slots[0].uid;
  auto [document, side] = recovery_file_paths(tmp.path(), uid);

  write_file(side, "{}");
  auto saved = save_recovery_data(e, tmp.path());
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().display(),
            side + ": recovery data this run did not write is there; recover it or choose another recovery folder");
  write_file(document, "theirs");
  saved = save_recovery_data(e, tmp.path());
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().display(), document +
                                         ": recovery data this run did not write is there; recover it or choose "
                                         "another recovery folder");
  EXPECT_EQ(read_file(document), "theirs");

  // Discarding never deletes what this run did not write.
  discard_recovery_data(e, 0, tmp.path());
  EXPECT_EQ(read_file(document), "theirs");
}

// Sixteen different folders fill the document's list of records. A seventeenth is refused before
// its folder is created, while d3 can still be saved to because it is already in the list.
TEST(RecoverySave, SixteenFoldersPerDocument) {
  TempFolder tmp;
  Engine e = engine_with_documents({true});
  for (int i = 0; i < 16; ++i) ASSERT_TRUE(save_recovery_data(e, tmp / fmt::format("d{}", i)));
  auto refused = save_recovery_data(e, tmp / "d16");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().display(),
            "too many recovery checkpoints; save or close the document before choosing another recovery folder");
  EXPECT_FALSE(fs::exists(tmp / "d16"));
  EXPECT_TRUE(save_recovery_data(e, tmp / "d3"));

  // Closing the document removes every entry it has.
  discard_recovery_data(e, 0, std::nullopt);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(entry_files(tmp / fmt::format("d{}", i)), std::vector<std::string>{});
}

// Two documents give four files, but the slots keep no record of them, so a crash save leaves the
// engine's own state as it was.
TEST(RecoverySave, CrashSaveWritesWithoutRecords) {
  TempFolder tmp;
  auto run = isolate_recovery_run(tmp / "base");
  ASSERT_TRUE(run);
  Engine e = engine_with_documents({true, true});
  auto saved = save_crash_recovery(e, *run);
  ASSERT_TRUE(saved);
  EXPECT_EQ(*saved, 2u);
  EXPECT_TRUE(e.slots[0].recovery_records.empty());
  EXPECT_EQ(entry_files(*run).size(), 4u);
}

// ---- listing and reopening ----

TEST(RecoveryOpen, ReopensEntriesInUidOrderAsUnsavedDocuments) {
  TempFolder tmp;
  std::string dir = tmp / "dir";
  fs::create_directory(dir);
  write_file(dir + "/12.quirewright", package_text("Twelve"));
  write_file(dir + "/12.json", R"({"path":"/docs/twelve.quirewright","saved":5,"title":"twelve.quirewright"})");
  write_file(dir + "/5.quirewright", package_text("Five"));
  write_file(dir + "/5.json", R"({"path":7})");  // not a path
  write_file(dir + "/9.quirewright", "damaged");

  Engine e = engine_with_documents({false});
  std::vector<std::string> font_paths;
  auto fonts = std::make_shared<int>(0);
  // The loader is called with the document's own path. Entry 5 has a number where its path should
  // be and so opens without path or fonts; entry 12 alone reaches the loader.
  auto load_fonts = [&](doc::Document&, const std::string& path) -> std::shared_ptr<void> {
    font_paths.push_back(path);
    return fonts;
  };
  std::vector<std::string> warnings;
  auto opened = open_recovery_entries(e, dir, load_fonts, &warnings);
  ASSERT_TRUE(opened) << opened.error().display();
  // Slot 0 was open before, so the reopened documents get slots 1 and 2. The order is numeric, 5
  // before 12, where sorting by name would reverse it.
  EXPECT_EQ(*opened, (std::vector<std::size_t>{1, 2}));
  // The entry that does not open is said, not dropped without a word.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(warnings[0].starts_with("recovered document 9 was not reopened: not a Quirewright document: "))
      << warnings[0];
  EXPECT_TRUE(warnings[0].ends_with("; it stays in " + dir)) << warnings[0];
  EXPECT_EQ(font_paths, std::vector<std::string>{"/docs/twelve.quirewright"});
  EXPECT_EQ(e.slots[1].document_fonts, nullptr);
  EXPECT_EQ(e.slots[2].document_fonts, fonts);
  EXPECT_EQ(e.slots[1].document->title, "Five");
  EXPECT_EQ(e.slots[1].path, std::nullopt);
  EXPECT_EQ(e.slots[2].path, "/docs/twelve.quirewright");
  for (std::size_t i : {1, 2}) {
    EXPECT_TRUE(e.slots[i].modified());
    EXPECT_EQ(e.slots[i].generation, 2u);
    EXPECT_EQ(e.slots[i].recovery_records, (std::vector<RecoveryRecord>{{dir, e.slots[i].uid}}));
  }
  // Without a session folder the entries are rewritten in `dir` under the
  // documents' own uids; the damaged one stays untouched.
  std::vector<std::string> expected = {"9.quirewright"};
  for (std::size_t i : {1, 2}) {
    expected.push_back(fmt::format("{}.json", e.slots[i].uid));
    expected.push_back(fmt::format("{}.quirewright", e.slots[i].uid));
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(entry_files(dir), expected);

  // Nothing is opened twice.
  opened = open_recovery_entries(e, dir);
  // The rewritten entries belong to slots that are already open and are passed over. The damaged
  // one fails again, which does not fail the call.
  ASSERT_TRUE(opened);
  EXPECT_TRUE(opened->empty());

  auto missing = open_recovery_entries(e, tmp / "missing");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().display(), tmp / "missing" + ": No such file or directory");
}

TEST(RecoveryOpen, TheSessionFolderTakesEntriesFromElsewhere) {
  TempFolder tmp;
  auto run = isolate_recovery_run(tmp / "base");
  ASSERT_TRUE(run);
  std::string dir = tmp / "dir";
  fs::create_directory(dir);
  write_file(dir + "/4.quirewright", package_text("Four"));
  Engine e = engine_with_documents({});
  // With a session folder set, a reopened entry does not stay where it was found: it is written
  // there and its source is removed, so `dir` ends empty.
  e.recovery_dir = *run;
  auto opened = open_recovery_entries(e, dir);
  ASSERT_TRUE(opened) << opened.error().display();
  ASSERT_EQ(opened->size(), 1u);
  EXPECT_EQ(entry_files(dir), std::vector<std::string>{});
  EXPECT_EQ(list_recovery_entries(*run).size(), 1u);

  // Saving the document then deletes its entry in the session folder.
  e.slots[0].saved_document = e.slots[0].document;
  discard_recovery_data(e, 0, e.recovery_dir);
  EXPECT_EQ(list_recovery_entries(*run).size(), 0u);
}

TEST(RecoveryOpen, AReopenedEntryThatStayedBlocksItsFolderForOtherDocuments) {
  TempFolder tmp;
  Engine e = engine_with_documents({true, true});
  // Slot 0 gets a record under the uid of slot 1, as if its reopened entry had stayed in the
  // folder under that number. Saving slot 1 there would overwrite that entry, so the save is
  // refused and names the document in the way.
  e.slots[0].recovery_records.push_back({tmp.path(), e.slots[1].uid});
  auto refused = save_recovery_data(e, tmp.path());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().display(), "save or close recovered document Doc1 before reusing its recovery folder");
}

}  // namespace
}  // namespace qw::engine
