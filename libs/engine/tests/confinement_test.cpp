/*
 * Tests how automation paths are resolved and held inside a read root and a write root, using real
 * files, links and a FIFO in a temporary folder. The early tests cover the path resolver, the
 * checks with their exact messages, and the policy that is current while a scope lasts. The last
 * two go through read_file_checked and write_file_checked, where the kind of file and a folder
 * changing underfoot matter too. Confinement is set by scopes that end before the fixture removes
 * its folder.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "qw/engine/file_access.hpp"

namespace qw::engine {
namespace {
namespace fs = std::filesystem;

// Lays out `root`, the allowed folder, beside `rootx` and `outside`, which confined access must
// not reach. Each test starts from a fresh copy.
class Confinement : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side apart; the removal that follows
    // clears what an earlier process with the same id may have left.
    base_ = fs::temp_directory_path() / ("qw_confinement_" + std::to_string(::getpid()));
    fs::remove_all(base_);
    fs::create_directories(base_ / "root" / "existing");
    // `rootx` begins with the same letters as `root`, so a check that compared plain string
    // prefixes would wrongly let it in.
    fs::create_directories(base_ / "rootx");
    fs::create_directories(base_ / "outside");
    // The unnamed stream is destroyed at the end of the statement, so the file is flushed and
    // closed before a test reads it.
    std::ofstream(base_ / "outside" / "secret.txt") << "secret";
    std::ofstream(base_ / "root" / "in.txt") << "inside";
    // The temporary folder may itself lie behind a link, so expected results are built from the
    // canonical path. The folder has to exist by now, or canonical() throws.
    root_ = fs::canonical(base_ / "root");
  }
  void TearDown() override { fs::remove_all(base_); }
  // Joins without normalising, so `..`, `.` and `//` in a test path reach the code under test as
  // written.
  std::string p(const fs::path& rel) const { return (base_ / rel).string(); }

  fs::path base_;
  fs::path root_;
};

// The resolver follows links and cleans up paths but knows no root: `root/out/secret.txt` resolves
// into `outside` without an error. Parts that don't exist yet are kept as they are, which lets a
// new file be named, but `..` is refused below a missing folder while `existing/../x` is fine.
TEST_F(Confinement, ResolverCases) {
  // `nowhere` is never created, so this link dangles.
  fs::create_symlink(base_ / "nowhere", base_ / "root" / "dangling");
  fs::create_symlink(base_ / "outside", base_ / "root" / "out");
  const std::string r = root_.string();
  struct Case {
    std::string path;
    std::string resolved;  // empty when an error is expected
    std::string error;
  } cases[] = {
      {p("root"), r, ""},
      {p("root/in.txt"), r + "/in.txt", ""},
      {p("root/new-folder/sub/out.pdf"), r + "/new-folder/sub/out.pdf", ""},
      {p("root/existing/../x"), r + "/x", ""},
      {p("root/./existing//x"), r + "/existing/x", ""},
      {p("root/out/secret.txt"), fs::canonical(base_ / "outside").string() + "/secret.txt", ""},
      {"", "", "automation path rejected: path is empty"},
      {p("root/missing/../x"), "",
       "automation path rejected: parent traversal below a folder that doesn't exist: " + p("root/missing/../x")},
      {p("root/dangling"), "", "automation path rejected: a link that leads nowhere: " + p("root/dangling")},
      {p("root/dangling/deeper/x"), "",
       "automation path rejected: a link that leads nowhere: " + p("root/dangling/deeper/x")},
      {p("root/in.txt/x"), "", "automation path rejected: cannot resolve " + p("root/in.txt/x") + ": Not a directory"},
      {std::string("root/a") + '\0' + "b", "",
       std::string("automation path rejected: cannot resolve root/a") + '\0' +
           "b: file name contained an unexpected NUL byte"},
  };
  for (const Case& c : cases) {
    auto got = resolve_automation_path(c.path);
    if (c.error.empty()) {
      ASSERT_TRUE(got) << c.path << ": " << got.error();
      EXPECT_EQ(got->string(), c.resolved) << c.path;
    } else {
      ASSERT_FALSE(got) << c.path;
      EXPECT_EQ(got.error(), c.error) << c.path;
    }
  }
  // A relative path resolves against the current folder.
  auto relative = resolve_automation_path("some-new-file");
  ASSERT_TRUE(relative);
  EXPECT_EQ(*relative, fs::canonical(fs::current_path()) / "some-new-file");
}

TEST_F(Confinement, ChecksAndTheirTexts) {
  // Only the read root is set. It is given in its plain form, yet the messages below show it in
  // canonical form.
  ScopedAutomationConfinement confined(AutomationConfinement{base_ / "root", std::nullopt});
  const std::string r = root_.string();
  // The root itself counts as inside.
  EXPECT_EQ(check_automation_read(p("root")), std::nullopt);
  EXPECT_EQ(check_automation_read(p("root/in.txt")), std::nullopt);
  // The message pairs the canonical root with the path just as the caller wrote it.
  EXPECT_EQ(check_automation_read(p("rootx/a")),
            "automation path rejected: outside the read root " + r + ": " + p("rootx/a"));
  EXPECT_EQ(check_automation_read(""), "automation path rejected: path is empty");
  // The byte 0xFF is not valid UTF-8 and comes out as U+FFFD in the message.
  EXPECT_EQ(check_automation_read("../rel/\xFF"),
            "automation path rejected: outside the read root " + r + ": ../rel/\uFFFD");
  // No write root: refused before the path is looked at, also when empty.
  EXPECT_EQ(check_automation_write(""), "automation filesystem access is not granted: write authority is absent: ");
}

TEST_F(Confinement, PolicySlots) {
  EXPECT_EQ(current_file_access_policy(), nullptr);
  auto none = build_file_access_policy(std::nullopt, std::nullopt);
  ASSERT_TRUE(none);
  // Success holding a null policy means unconfined; that differs from a failed build, which gives
  // an error.
  EXPECT_EQ(*none, nullptr);
  fs::create_directory_symlink(base_ / "root", base_ / "rootlink");
  // The first argument is the read root, the second the write root. The link is resolved while the
  // policy is built, so the root it holds is the real folder.
  auto policy = build_file_access_policy(std::nullopt, p("rootlink"));
  ASSERT_TRUE(policy);
  ASSERT_TRUE((*policy)->write_root);
  EXPECT_EQ((*policy)->write_root->canonical, root_);
  EXPECT_FALSE((*policy)->read_root);

  struct Case {
    std::string path;
    std::string error;
  } bad[] = {
      {p("missing"), "cannot open the automation read root `" + p("missing") + "`: No such file or directory"},
      {p("root/in.txt"), "cannot open the automation read root `" + p("root/in.txt") + "`: not a directory"},
      {std::string("a") + '\0' + "b",
       std::string("cannot open the automation read root `a") + '\0' + "b`: file name contained an unexpected NUL byte"},
  };
  // A root has to be an existing folder at the time the policy is built; a missing path, a plain
  // file and a name with a NUL byte are each refused with their own text.
  for (const Case& c : bad) {
    auto built = build_file_access_policy(c.path, std::nullopt);
    ASSERT_FALSE(built) << c.path;
    EXPECT_EQ(built.error(), c.error);
  }

  // The current policy goes from none to this one, to none in the inner scope, back to this one
  // and finally to none, so each scope restores what was there before it. Write authority does not
  // imply read authority: reading in the very same folder is refused.
  run_with_scoped_policy(*policy, [&] {
    EXPECT_EQ(current_file_access_policy(), *policy);
    EXPECT_EQ(check_automation_write(p("rootlink/new.txt")), std::nullopt);
    EXPECT_EQ(check_automation_read(p("root/in.txt")),
              "automation filesystem access is not granted: read authority is absent: " + p("root/in.txt"));
    // A scope set to no policy is unconfined inside a confined one.
    run_with_scoped_policy(nullptr, [&] { EXPECT_EQ(current_file_access_policy(), nullptr); });
    EXPECT_EQ(current_file_access_policy(), *policy);
    return 0;
  });
  EXPECT_EQ(current_file_access_policy(), nullptr);
}

// Opening a FIFO normally waits for the other end, and nobody opens it here, so code that opened
// it plainly would hang this test instead of failing it.
TEST_F(Confinement, FifoAndDeviceAreRefusedAtOnce) {
  ASSERT_EQ(::mkfifo((base_ / "root" / "fifo").c_str(), 0600), 0);
  // The refusal must not depend on confinement, so the first round runs with an empty optional,
  // which means no confinement.
  for (bool confined : {false, true}) {
    std::optional<AutomationConfinement> c;
    if (confined) c = AutomationConfinement{base_ / "root", base_ / "root"};
    ScopedAutomationConfinement scope(c);
    auto read = read_file_checked(p("root/fifo"));
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), p("root/fifo") + ": not a regular file");
    auto write = write_file_checked(p("root/fifo"), std::string_view("x"));
    ASSERT_FALSE(write);
    // The refused write must not have replaced the FIFO with a regular file.
    EXPECT_EQ(fs::status(base_ / "root" / "fifo").type(), fs::file_type::fifo);
  }
  // /dev/zero never reaches an end, so a read up to the end of the file would not return.
  auto zero = read_file_checked("/dev/zero");
  ASSERT_FALSE(zero);
  EXPECT_EQ(zero.error(), "/dev/zero: not a regular file");
  EXPECT_FALSE(write_file_checked("/dev/null", std::string_view("x")));
}

// One thread keeps exchanging root/dir between a real folder and a link to
// a folder outside the root; confined reads and writes through root/dir
// must never reach outside.
TEST_F(Confinement, SwappedLinkNeverLeadsOut) {
  fs::create_directories(base_ / "root" / "dir");
  // Both folders hold a `secret.txt`, but with different contents, so what a read returns tells
  // which folder it came from.
  std::ofstream(base_ / "root" / "dir" / "secret.txt") << "inside";
  fs::create_directory_symlink(base_ / "outside", base_ / "root" / "alt");
  std::atomic<bool> stop{false};
  // RENAME_EXCHANGE swaps the two names in one atomic step, so `root/dir` always exists, either as
  // the folder or as the link.
  std::thread swapper([&] {
    std::string a = p("root/dir"), b = p("root/alt");
    while (!stop.load()) ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
  });
  ScopedAutomationConfinement confined(AutomationConfinement{base_ / "root", base_ / "root"});
  int inside = 0;
  for (int i = 0; i < 4000; ++i) {
    auto read = read_file_checked(p("root/dir/secret.txt"));
    // A read that meets the link may fail, and that is fine; one that succeeds must have come from
    // inside.
    if (read) {
      ASSERT_EQ(std::string(read->begin(), read->end()), "inside");
      ++inside;
    }
    (void)write_file_checked(p("root/dir/written.txt"), std::string_view("w"));
    // The write's own result is ignored, as it may be refused at this moment; what counts is that
    // nothing appears outside.
    ASSERT_FALSE(fs::exists(base_ / "outside" / "written.txt"));
  }
  stop = true;
  swapper.join();
  // If every read had been refused, the loop would have proved nothing about reads that succeed.
  EXPECT_GT(inside, 0);
  std::ifstream secret(base_ / "outside" / "secret.txt");
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(secret)), {}), "secret");
}

}  // namespace
}  // namespace qw::engine
