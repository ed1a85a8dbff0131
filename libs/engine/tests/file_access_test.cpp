/*
 * Checks file reads and writes with and without a confinement, on real files in a temporary
 * folder, and then the base64 routines, which need no files. The fixture builds one folder that
 * serves as the granted root and one beside it that must stay out of reach. A confinement holds
 * from the making of its scoped object until the test ends, and the checked functions take no
 * argument for it. The tests use std::filesystem and plain streams for setup and inspection, which
 * the confinement does not govern.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "qw/engine/file_access.hpp"

namespace qw::engine {
namespace {
namespace fs = std::filesystem;

// The process id in the folder name keeps test processes running at the same time apart. SetUp
// first removes what an earlier run with the same id may have left behind.
class FileAccess : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = fs::temp_directory_path() / ("qw_file_access_" + std::to_string(::getpid()));
    fs::remove_all(base_);
    fs::create_directories(base_ / "root" / "sub");
    fs::create_directories(base_ / "outside");
    write(base_ / "root" / "in.txt", "inside");
    write(base_ / "outside" / "secret.txt", "secret");
  }
  // remove_all deletes symbolic links without following them, so links made by a test don't lead
  // it elsewhere.
  void TearDown() override { fs::remove_all(base_); }
  // The temporary stream closes at the end of the statement, so the text is in the file before the
  // next step reads it.
  static void write(const fs::path& p, std::string_view text) { std::ofstream(p) << text; }
  std::string p(const fs::path& rel) const { return (base_ / rel).string(); }

  fs::path base_;
};

TEST_F(FileAccess, NoConfinementAcceptsEveryPath) {
  // No confinement at all means no limit. That differs from a confinement with one root left
  // empty, which refuses that kind of access.
  ScopedAutomationConfinement none(std::nullopt);
  auto r = read_text_file_checked(p("outside/secret.txt"));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, "secret");
  auto missing = read_file_checked(p("nothing.txt"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), p("nothing.txt") + ": No such file or directory");
}

TEST_F(FileAccess, ConfinementRefusesEveryWayOut) {
  fs::create_symlink(base_ / "outside" / "secret.txt", base_ / "root" / "link.txt");
  fs::create_directory_symlink(base_ / "outside", base_ / "root" / "dirlink");
  // An ordinary open of a FIFO for reading waits for a writer, and there is none here. The read
  // must refuse it without such a wait, or the test would hang.
  ASSERT_EQ(::mkfifo((base_ / "root" / "fifo").c_str(), 0600), 0);
  // The first root is for reading, the second for writing.
  ScopedAutomationConfinement confined(AutomationConfinement{base_ / "root", std::nullopt});
  std::string root = (base_ / "root").string();

  struct Case {
    std::string path;
    std::string error;
  } cases[] = {
      {p("outside/secret.txt"), "automation path rejected: outside the read root " + root + ": " + p("outside/secret.txt")},
      {p("root/link.txt"), "automation path rejected: outside the read root " + root + ": " + p("root/link.txt")},
      {p("root/dirlink/secret.txt"),
       "automation path rejected: outside the read root " + root + ": " + p("root/dirlink/secret.txt")},
      {p("root/sub/../../outside/secret.txt"),
       "automation path rejected: outside the read root " + root + ": " + p("root/sub/../../outside/secret.txt")},
      {p("root/fifo"), p("root/fifo") + ": not a regular file"},
      {p("root/sub"), p("root/sub") + ": not a regular file"},
      {p("root/missing.txt"), p("root/missing.txt") + ": No such file or directory"},
  };
  // The errors quote the path as it was asked for, not where a link or `..` leads. A missing file
  // inside the root gets the system's own words, not a rejection.
  for (const auto& c : cases) {
    auto r = read_file_checked(c.path);
    ASSERT_FALSE(r) << c.path;
    EXPECT_EQ(r.error(), c.error);
  }
  // A path with `..` is accepted if it ends up inside: root/sub/../in.txt is root/in.txt.
  auto inside = read_text_file_checked(p("root/sub/../in.txt"));
  ASSERT_TRUE(inside) << inside.error();
  EXPECT_EQ(*inside, "inside");

  auto write = write_file_checked(p("root/out.txt"), std::string_view("x"));
  ASSERT_FALSE(write);
  EXPECT_EQ(write.error(),
            "automation filesystem access is not granted: write authority is absent: " + p("root/out.txt"));
  EXPECT_FALSE(fs::exists(base_ / "root" / "out.txt"));

  auto meta = file_metadata_checked(p("outside/secret.txt"));
  ASSERT_FALSE(meta);
  // Metadata fails with an error code, not a text, and a refusal is reported as permission denied.
  EXPECT_EQ(meta.error().code, std::make_error_code(std::errc::permission_denied));
}

TEST_F(FileAccess, WritesAreAtomicAndConfined) {
  fs::create_symlink(base_ / "outside", base_ / "root" / "escape");
  ScopedAutomationConfinement confined(AutomationConfinement{std::nullopt, base_ / "root"});
  auto ok = write_file_checked(p("root/sub/new.bin"), Bytes{1, 2, 3});
  ASSERT_TRUE(ok) << ok.error();
  auto again = write_file_checked(p("root/sub/new.bin"), std::string_view("replaced"));
  ASSERT_TRUE(again);
  // Read with a plain stream, because this confinement grants no reading.
  std::ifstream in(base_ / "root" / "sub" / "new.bin");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "replaced");
  for (const auto& entry : fs::directory_iterator(base_ / "root" / "sub"))
    EXPECT_EQ(entry.path().filename(), "new.bin");  // no temporary file left

  // The name lies under the root, but its folder is a link to the outside. The refusal must come
  // before anything is created there.
  auto out = write_file_checked(p("root/escape/x.txt"), std::string_view("x"));
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error().rfind("automation path rejected: outside the write root ", 0), 0u);
  EXPECT_FALSE(fs::exists(base_ / "outside" / "x.txt"));
  // Having written a file gives no right to read it back.
  auto read = read_file_checked(p("root/sub/new.bin"));
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), "automation filesystem access is not granted: read authority is absent: " + p("root/sub/new.bin"));
}

TEST_F(FileAccess, TextReadRequiresUtf8) {
  // The byte FF never occurs in UTF-8. The byte read accepts the file, and only the text read
  // refuses it.
  write(base_ / "root" / "bad.txt", "a\xFF");
  EXPECT_TRUE(read_file_checked(p("root/bad.txt")));
  auto text = read_text_file_checked(p("root/bad.txt"));
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error(), p("root/bad.txt") + ": stream did not contain valid UTF-8");
}

// Decoding skips what is not in the alphabet and turns every full 8 bits into a byte. "YQ==YQ=="
// is read as "YQYQ", 24 bits and so three bytes. The fifth character of "YWJjZ" brings only 6
// bits, which are dropped.
TEST(Base64, EncodeAndLenientDecode) {
  auto bytes = [](std::string_view s) { return Bytes(s.begin(), s.end()); };
  EXPECT_EQ(encode_base64(std::string_view("a")), "YQ==");
  EXPECT_EQ(encode_base64(std::string_view("ab")), "YWI=");
  EXPECT_EQ(encode_base64(std::string_view("abc")), "YWJj");
  EXPECT_EQ(encode_base64(std::string_view("")), "");
  struct Case {
    std::string_view text;
    std::string_view bytes;
  } cases[] = {
      {"YWI=", "ab"},
      {"YWI", "ab"},
      {"YW\nJj", "abc"},
      {"YQ==YQ==", "a\x06\x10"},  // padding inside is skipped, not honoured
      {"YWJjZ", "abc"},           // a single leftover character gives nothing
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_base64(c.text), bytes(c.bytes)) << c.text;
  // The URL alphabet is accepted too, with `-` for `+` and `_` for `/`.
  EXPECT_EQ(decode_base64("-_8="), decode_base64("+/8="));
}

}  // namespace
}  // namespace qw::engine
