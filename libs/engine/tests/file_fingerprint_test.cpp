// File fingerprints: size and whole-second modification time, none for a
// missing file or one the read root does not grant, 0 for a time before
// 1970, equal for an unchanged file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "qw/engine/file_access.hpp"

namespace qw::engine {
namespace {
namespace fs = std::filesystem;

struct Folder {
  fs::path base = fs::temp_directory_path() / ("qw_fingerprint_" + std::to_string(::getpid()));
  Folder() {
    fs::remove_all(base);
    fs::create_directories(base / "root");
    fs::create_directories(base / "outside");
    std::ofstream(base / "root" / "in.txt") << "inside";
    std::ofstream(base / "outside" / "secret.txt") << "secret!";
  }
  ~Folder() { fs::remove_all(base); }
  std::string p(const char* rel) const { return (base / rel).string(); }
};

TEST(FileFingerprint, SizeTimeMissingAndOld) {
  Folder f;
  auto first = file_fingerprint(f.p("root/in.txt"));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->size, 6u);
  EXPECT_GT(first->mtime, 0);
  EXPECT_EQ(file_fingerprint(f.p("root/in.txt")), first);
  EXPECT_FALSE(file_fingerprint(f.p("root/missing.txt")));

  const struct timespec before_1970[2] = {{-86400, 0}, {-86400, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, f.p("outside/secret.txt").c_str(), before_1970, 0), 0);
  EXPECT_EQ(file_fingerprint(f.p("outside/secret.txt")), (doc::Fingerprint{7, 0}));
}

TEST(FileFingerprint, OnlyBeneathTheReadRoot) {
  Folder f;
  fs::create_symlink(f.base / "outside" / "secret.txt", f.base / "root" / "link.txt");
  ScopedAutomationConfinement scope(AutomationConfinement{f.base / "root", std::nullopt});
  EXPECT_EQ(file_fingerprint(f.p("root/in.txt")).value().size, 6u);
  // Outside the root, directly or through a link: none, though the file exists.
  EXPECT_FALSE(file_fingerprint(f.p("outside/secret.txt")));
  EXPECT_FALSE(file_fingerprint(f.p("root/link.txt")));
  EXPECT_FALSE(file_fingerprint(f.p("root/../outside/secret.txt")));
}

}  // namespace
}  // namespace qw::engine
