// Output folders: the refusals that keep every byte inside the selected
// folder (links planted for a folder or a file name, paths leading out,
// a link swapped in and out while files are written), replacing files
// whole with their permission bits, and the portable file names.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "qw/engine/file_access.hpp"
#include "qw/engine/output_folder.hpp"

namespace qw::engine {
namespace {
namespace fs = std::filesystem;

// Gives each test a new temporary folder. Its "outside" folder lies next to the output folders and
// acts as the place where no write may land.
class OutputFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char name[] = "/tmp/qw-output-folder-XXXXXX";
    base_ = ::mkdtemp(name);
    fs::create_directories(base_ / "outside");
  }
  // remove_all deletes symbolic links themselves without following them, so links planted by a
  // test don't lead the cleanup elsewhere.
  void TearDown() override { fs::remove_all(base_); }
  // Joining does not normalize, so a ".." in rel survives and matches the path quoted in an error
  // message.
  std::string p(const fs::path& rel) const { return (base_ / rel).string(); }
  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static bool empty_folder(const fs::path& folder) { return fs::is_empty(folder); }
  // Counts the temporary files that writes use before a file takes its final name. After a
  // finished or failed write the tests expect zero.
  static std::size_t temporaries(const fs::path& folder) {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path().filename().string().starts_with(".quirewright-package-")) ++n;
    return n;
  }
  OutputRoot root(std::string_view rel) {
    auto r = prepare_output_root(p(rel));
    // ASSERT macros return without a value and can't be used in a function that returns one, hence
    // EXPECT here.
    EXPECT_TRUE(r) << r.error();
    return *r;
  }

  fs::path base_;
};

TEST_F(OutputFolder, SelectedFolderRefusals) {
  fs::create_directory(base_ / "real");
  fs::create_directory_symlink(base_ / "real", base_ / "link");
  std::ofstream(base_ / "file") << "x";
  // A link is refused when it is the selected folder itself. The empty path yields a message that
  // starts directly with the colon, as there is no name to print.
  struct Case {
    std::string dir;
    std::string error;
  } cases[] = {
      {p("link"), p("link") + ": refusing a redirected output directory"},
      {p("file"), p("file") + ": output path is not a directory"},
      {p("file/below"), p("file/below") + ": Not a directory (os error 20)"},
      {"", ": No such file or directory (os error 2)"},
  };
  for (const Case& c : cases) {
    auto r = prepare_output_root(c.dir);
    ASSERT_FALSE(r) << c.dir;
    EXPECT_EQ(r.error(), c.error) << c.dir;
  }
  // Below a link to a folder, a new folder is made and accepted.
  auto below = prepare_output_root(p("link/new/pkg"));
  ASSERT_TRUE(below) << below.error();
  EXPECT_TRUE(fs::is_directory(base_ / "real/new/pkg"));
  // The resolved path goes through the link to the real folder, which later containment checks can
  // compare against.
  EXPECT_EQ(below->resolved(), fs::canonical(base_ / "real/new/pkg"));
}

TEST_F(OutputFolder, WritesRefusedOutsideTheFolder) {
  const OutputRoot r = root("pkg");
  // The links are planted after the root was prepared, so the refusals have to come from checks
  // made at each write.
  fs::create_directory_symlink(base_ / "outside", base_ / "pkg/Links");
  fs::create_directories(base_ / "pkg/deep");
  fs::create_directory_symlink(base_ / "outside", base_ / "pkg/deep/via");
  fs::create_directory(base_ / "pkg/Folder");
  fs::create_symlink(base_ / "outside/target", base_ / "pkg/planted.txt");
  // A link as the direct parent is reported as redirected, while one further up is found by
  // resolving the path. The name pkg2 shares its first letters with pkg, so containment must
  // compare whole path components. The path with ".." starts inside pkg by spelling but resolves
  // outside it.
  struct Case {
    fs::path file;
    std::string error;
  } cases[] = {
      {base_ / "pkg/Links/a.png", p("pkg/Links") + ": refusing a redirected output directory"},
      {base_ / "pkg/deep/via/sub/a.png", p("pkg/deep/via/sub") + ": output directory resolves outside the selected directory"},
      {base_ / "pkg/planted.txt", p("pkg/planted.txt") + ": refusing to replace a redirected output file"},
      {base_ / "pkg/Folder", p("pkg/Folder") + ": output path is not a regular file"},
      {base_ / "other/a.png", p("other") + ": output path is outside the selected directory"},
      {base_ / "pkg2/a.png", p("pkg2") + ": output path is outside the selected directory"},
      {base_ / "pkg/../outside/a.png", p("pkg/../outside") + ": output directory resolves outside the selected directory"},
      {"a.png", "a.png: output file has no parent directory"},
  };
  for (const Case& c : cases) {
    auto w = write_output_file(r, c.file, std::string_view("bytes"));
    ASSERT_FALSE(w) << c.file;
    EXPECT_EQ(w.error(), c.error) << c.file;
  }
  // Also shows that the folder "sub" was not created through the link before the refusal.
  EXPECT_TRUE(empty_folder(base_ / "outside"));
  EXPECT_TRUE(fs::is_symlink(base_ / "pkg/planted.txt"));  // left as it was

  // Naming a child folder checks the name alone. The link at Links is accepted here and refused
  // when a file is written through it.
  auto child = child_output_dir(r, "Links");
  ASSERT_TRUE(child);
  EXPECT_EQ(*child, base_ / "pkg/Links");
  // A child name must be a single ordinary component: no separator, no step up, no absolute path
  // and not empty.
  for (std::string_view bad : {"a/b", "..", "/abs", ""}) {
    auto c = child_output_dir(r, bad);
    ASSERT_FALSE(c) << bad;
    EXPECT_TRUE(c.error().ends_with(": invalid output directory name")) << c.error();
  }
}

TEST_F(OutputFolder, ReplacesWholeFilesKeepingTheirBits) {
  const OutputRoot r = root("pkg");
  const fs::path file = base_ / "pkg/Links/photo.jpg";
  // The Links folder does not exist yet, so the write also has to create it.
  ASSERT_TRUE(write_output_file(r, file, std::string_view("first")));
  EXPECT_EQ(read(file), "first");
  ::chmod(file.c_str(), 0640);
  ASSERT_TRUE(write_output_file(r, file, std::string_view("second")));
  EXPECT_EQ(read(file), "second");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mask drops the file type from st_mode and leaves the permission bits. A replacement file
  // starts with bits of its own, so the old 0640 has to be carried over.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(temporaries(base_ / "pkg/Links"), 0u);

  // A copy takes the source's bits; a destination that is the source
  // is left alone.
  const fs::path font = base_ / "outside/face.ttf";
  // The unnamed stream closes at the end of this statement, so the bytes are in the file before
  // its mode is changed and it is copied.
  std::ofstream(font) << "font bytes";
  ::chmod(font.c_str(), 0604);
  ASSERT_TRUE(copy_file_into_output(r, font, base_ / "pkg/Document Fonts/face.ttf"));
  EXPECT_EQ(read(base_ / "pkg/Document Fonts/face.ttf"), "font bytes");
  ASSERT_EQ(::stat((base_ / "pkg/Document Fonts/face.ttf").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  // Opening the destination for writing would empty the source when both are one file, so this
  // case has to succeed without touching it.
  auto same = copy_file_into_output(r, base_ / "pkg/Document Fonts/face.ttf", base_ / "pkg/Document Fonts/face.ttf");
  EXPECT_TRUE(same) << same.error();

  // A FIFO source is refused at once, not waited on.
  ASSERT_EQ(::mkfifo((base_ / "outside/pipe").c_str(), 0600), 0);
  // Opening a FIFO for reading normally blocks until a writer appears, so a plain open would hang
  // the test here.
  auto piped = copy_file_into_output(r, base_ / "outside/pipe", base_ / "pkg/pipe.ttf");
  ASSERT_FALSE(piped);
  EXPECT_EQ(piped.error(), p("outside/pipe") + ": not a regular file");
  EXPECT_FALSE(fs::exists(base_ / "pkg/pipe.ttf"));
}

TEST_F(OutputFolder, FailedWriteLeavesNoPartialFile) {
  const OutputRoot r = root("pkg");
  const fs::path file = base_ / "pkg/big.bin";
  // Earlier content makes the difference visible between a replacement that failed and one that
  // had already truncated the file.
  std::ofstream(file) << "old";
  // Files may grow to 1 KiB only: the write of 64 KiB fails part way.
  struct rlimit before {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  // Exceeding the size limit raises SIGXFSZ, which ends the process by default. With the signal
  // ignored, the write returns error 27 instead.
  auto* old_handler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = before;
  // The hard limit stays as it was, so the soft limit can be raised back without special rights.
  small.rlim_cur = 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  auto w = write_output_file(r, file, std::string(65536, 'x'));
  // The running test binary serves as a source that is larger than 1 KiB. Results are checked
  // after the limit is restored, since a failing ASSERT returns at once and would leave it in
  // force.
  auto c = copy_file_into_output(r, "/proc/self/exe", base_ / "pkg/copy.bin");
  ::setrlimit(RLIMIT_FSIZE, &before);
  ::signal(SIGXFSZ, old_handler);

  ASSERT_FALSE(w);
  // The message names the requested file first and the temporary file after it. The end of the
  // temporary name is not known in advance, so only the beginning is compared.
  EXPECT_TRUE(w.error().starts_with(p("pkg/big.bin") + ": File too large (os error 27) at path \"" + p("pkg") +
                                    "/.quirewright-package-"))
      << w.error();
  EXPECT_EQ(read(file), "old");
  ASSERT_FALSE(c);
  EXPECT_FALSE(fs::exists(base_ / "pkg/copy.bin"));
  EXPECT_EQ(temporaries(base_ / "pkg"), 0u);
}

// A thread swaps the package's Links folder for a link to another folder,
// and plants links at the file names, over and over, while files are
// written: some writes are refused, none lands outside.
TEST_F(OutputFolder, SwappedLinksNeverLeadOut) {
  const OutputRoot r = root("pkg");
  fs::create_directory(base_ / "pkg/Links");
  std::atomic<bool> stop{false};
  // The thread uses stop and the fixture by reference, so it has to be joined before the test
  // returns.
  std::thread swapper([&] {
    const fs::path links = base_ / "pkg/Links";
    const fs::path aside = base_ / "pkg/aside";
    const fs::path outside = base_ / "outside";
    while (!stop.load()) {
      ::symlink((outside / "f1").c_str(), (links / "f1").c_str());
      // The swap goes ahead only if the real folder was moved aside. Otherwise the later calls
      // would act on a state this round did not set up.
      if (::rename(links.c_str(), aside.c_str()) == 0) {
        ::symlink(outside.c_str(), links.c_str());
        // Gives the writing thread a chance to run while Links points outside.
        std::this_thread::yield();
        ::unlink(links.c_str());
        ::rename(aside.c_str(), links.c_str());
      }
      ::unlink((links / "f1").c_str());
    }
  });
  int written = 0, refused = 0;
  for (int i = 0; i < 400; ++i) {
    // The names cycle through f0, f1 and f2. The swapper plants its file link at f1, so the other
    // two meet only the swapped folder.
    auto w = write_output_file(r, base_ / "pkg/Links" / ("f" + std::to_string(i % 3)), std::string_view("data"));
    (w ? written : refused)++;
  }
  stop = true;
  // The folder is inspected after the thread has ended, so no swap is in progress during the
  // check.
  swapper.join();
  EXPECT_TRUE(empty_folder(base_ / "outside")) << written << " written, " << refused << " refused";
  // How many writes are refused depends on scheduling, so no particular split between the two
  // counts is expected.
  EXPECT_GT(written + refused, 0);
}

TEST(OutputFileNames, Sanitize) {
  const std::string long_ascii(300, 'x');
  std::string e_acute;
  // U+00E9 takes two bytes in UTF-8, so this name has 600 bytes. The limit of 200 bytes leaves 100
  // characters, while the ASCII name keeps 200.
  for (int i = 0; i < 300; ++i) e_acute += "\u00e9";
  std::string first_hundred;
  for (int i = 0; i < 100; ++i) first_hundred += "\u00e9";
  // One trailing separator is ignored, but in "folder/ " the last component is a space, which
  // trims to nothing and gives the fallback. Reserved device names are recognized by the part
  // before the first dot, in either case and with a trailing space. Thus "Lpt1.notes.txt" gets an
  // underscore, while "com0" and "lpt10" are not reserved and stay.
  struct Case {
    std::string name;
    std::string want;
  } cases[] = {
      {"Issue 3: Spring", "Issue 3_ Spring"},
      {"/a/b/photo.jpg", "photo.jpg"},
      {"C:\\pics\\photo.jpg", "photo.jpg"},
      {"folder/", "folder"},
      {"folder/ ", "fallback"},
      {"...", "fallback"},
      {"..", "fallback"},
      {"", "fallback"},
      {"  \u3000name.txt\u00a0 ", "name.txt"},
      {"a\x01" "b\u0085c<d>e|f?g*h\"i", "a_b_c_d_e_f_g_h_i"},
      {"name. . ", "name"},
      {"aux", "_aux"},
      {"CON.txt", "_CON.txt"},
      {"Lpt1.notes.txt", "_Lpt1.notes.txt"},
      {"com0", "com0"},
      {"lpt10", "lpt10"},
      {"nul .txt", "_nul .txt"},
      {e_acute, first_hundred},
      {long_ascii, std::string(200, 'x')},
  };
  for (const Case& c : cases) EXPECT_EQ(sanitize_file_name(c.name, "fallback"), c.want) << c.name;
}

TEST(OutputFileNames, UniqueIgnoringCaseAndComposition) {
  // The list is both input and output: each call adds the name it returns, so later calls avoid it
  // too.
  std::vector<std::string> used{"Photo.JPG"};
  EXPECT_EQ(unique_file_name("photo.jpg", used), "photo 2.jpg");
  // "PHOTO 2.jpg" is taken as well, because it equals "photo 2.jpg" when case is ignored, so the
  // number goes up to 3.
  EXPECT_EQ(unique_file_name("PHOTO.jpg", used), "PHOTO 3.jpg");
  EXPECT_EQ(unique_file_name("caf\u00e9.jpg", used), "caf\u00e9.jpg");
  // E followed by a combining acute accent equals the single character once composed and
  // case-folded. The returned name keeps the spelling it was given.
  EXPECT_EQ(unique_file_name("CAFE\u0301.JPG", used), "CAFE\u0301 2.JPG");
  EXPECT_EQ(unique_file_name("report.final.pdf", used), "report.final.pdf");
  // The number goes before the last extension, so ".final" counts as part of the stem.
  EXPECT_EQ(unique_file_name("report.final.pdf", used), "report.final 2.pdf");
  EXPECT_EQ(unique_file_name("README", used), "README");
  EXPECT_EQ(unique_file_name("readme", used), "readme 2");
  // One name at the start plus eight calls gives nine.
  EXPECT_EQ(used.size(), 9u);
}

// Reuses the temporary folder setup while giving the reading tests a suite name of their own.
class RegularFileRead : public OutputFolder {};

TEST_F(RegularFileRead, CapsTypesAndLinks) {
  using Kind = RegularFileFailure::Kind;
  std::ofstream(base_ / "ten.txt") << "0123456789";
  ASSERT_EQ(::mkfifo((base_ / "pipe").c_str(), 0600), 0);
  fs::create_symlink(base_ / "ten.txt", base_ / "link.txt");
  // The cap is inclusive: ten bytes pass with a cap of 10 and fail with 9. An empty failure means
  // the read succeeds, and an error of 0 means the system error is not compared.
  struct Case {
    std::string path;
    std::uint64_t cap;
    bool no_follow;
    std::optional<Kind> failure;
    int error = 0;
  } cases[] = {
      {p("ten.txt"), 10, false, std::nullopt},
      {p("link.txt"), 10, false, std::nullopt},
      {p("ten.txt"), 9, false, Kind::kTooLarge},
      {p("pipe"), 10, false, Kind::kNotRegular},
      {p("outside"), 10, false, Kind::kNotRegular},
      {p("gone.txt"), 10, false, Kind::kOpen, ENOENT},
      {p("link.txt"), 10, true, Kind::kOpen, ELOOP},
  };
  for (const Case& c : cases) {
    // With no_follow, a link as the last component fails to open with ELOOP. Without it, the same
    // link reads the file it points to.
    auto r = read_regular_file(c.path, c.cap, {.confined = true, .no_follow = c.no_follow});
    if (!c.failure) {
      ASSERT_TRUE(r) << c.path << ": " << r.error().text;
      EXPECT_EQ(std::string(r->bytes.begin(), r->bytes.end()), "0123456789");
      EXPECT_EQ(r->size, 10u);
      EXPECT_GT(r->mtime, 0);
      continue;
    }
    ASSERT_FALSE(r) << c.path;
    EXPECT_EQ(r.error().kind, *c.failure) << c.path;
    if (c.error) {
      EXPECT_EQ(r.error().error, c.error) << c.path;
    }
  }
  // Confinement lasts until the end of the scope, so it is set up after the table, whose files lie
  // mostly beside "outside" and not in it.
  ScopedAutomationConfinement confined(AutomationConfinement{base_ / "outside", std::nullopt});
  // No options are passed, so the refusal shows that confinement applies by default. The file
  // itself is readable and within the cap.
  auto refused = read_regular_file(p("ten.txt"), 10);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, Kind::kRefused);
  EXPECT_TRUE(refused.error().text.starts_with("automation path rejected: outside the read root ")) << refused.error().text;
}

}  // namespace
}  // namespace qw::engine
