#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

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
  EXPECT_TRUE(sync_directory(dir_));
  EXPECT_FALSE(sync_directory(dir_ / "missing"));
}

TEST_F(AtomicWrite, BareNameWritesInTheCurrentFolder) {
  fs::path cwd = fs::current_path();
  fs::current_path(dir_);
  auto r = write_file_atomically("bare.txt", "here");
  fs::current_path(cwd);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(read(dir_ / "bare.txt"), "here");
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
}

}  // namespace
}  // namespace qw::engine
