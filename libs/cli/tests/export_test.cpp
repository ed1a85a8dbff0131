/*
 * Checks the export of pages as images, from a single page to a whole document on several threads.
 * Engines are built in memory, either with blank pages or with a long placed story, and the files
 * go to a folder that the fixture makes and removes around each test. The tests compare pixel
 * sizes, leading bytes, error texts and which files exist afterwards.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "qw/cli/export.hpp"
#include "qw/commands/registry.hpp"
#include "qw/doc/pages.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/doc/new_document.hpp"

namespace qw::cli {
namespace {

namespace fs = std::filesystem;

// An engine holding a blank three-page US Letter document.
engine::Engine engine_with_document() {
  engine::Engine engine = commands::make_engine();
  doc::NewDocumentOptions options;
  options.pages = 3;
  options.facing_pages = false;
  // Adding a slot and making it active are separate steps; the export works on the active document
  // and reports an error when there is none.
  engine::activate_document_slot(
      engine, engine::add_document_slot(engine, engine::make_document_slot(doc::new_document(options), std::nullopt)));
  return engine;
}

std::string head_of(const fs::path& file, std::size_t n) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes(n, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(n));
  // Cuts the string to what was really read, so a short or missing file gives fewer bytes and
  // fails the comparison instead of matching on padding.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

class PageImageExport : public ::testing::Test {
 protected:
  void SetUp() override {
    // Named by process id, so test runs going on at the same time don't delete each other's files.
    dir = fs::temp_directory_path() / fmt::format("qw-cli-export-{}", ::getpid());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(PageImageExport, PngAndJpegBytesAtTheAskedScale) {
  engine::Engine engine = engine_with_document();
  auto png = export_page_image(engine, (dir / "p.png").string(), 0, 0.5, false);
  ASSERT_TRUE(png) << png.error();
  EXPECT_EQ(png->width, 306u);  // 612 pt at half a pixel per point, no bleed
  EXPECT_EQ(png->height, 396u);
  EXPECT_EQ(head_of(dir / "p.png", 8), "\x89PNG\r\n\x1a\n");

  // Page indexes start at 0, so 2 is the last of the three pages. At scale 1 a point is a pixel,
  // and the width stays 612.
  auto jpeg = export_page_image(engine, (dir / "p.jpg").string(), 2, 1.0, true);
  ASSERT_TRUE(jpeg) << jpeg.error();
  EXPECT_EQ(jpeg->width, 612u);
  EXPECT_EQ(head_of(dir / "p.jpg", 3), "\xff\xd8\xff");
}

TEST_F(PageImageExport, Errors) {
  engine::Engine empty = commands::make_engine();
  auto none = export_page_image(empty, (dir / "x.png").string(), 0, 1, false);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "no active document");

  engine::Engine engine = engine_with_document();
  // Index 3 is the first one past the end of three pages.
  auto past = export_page_image(engine, (dir / "x.png").string(), 3, 1, false);
  ASSERT_FALSE(past);
  EXPECT_EQ(past.error(), "no such page");
  EXPECT_FALSE(fs::exists(dir / "x.png"));
  // A page that exists but would be too many pixels is not said to be missing.
  auto huge = export_page_image(engine, (dir / "x.png").string(), 0, 110, false);
  ASSERT_FALSE(huge);
  // At this scale the page would be 67320 by 87120 pixels, nearly six billion.
  EXPECT_EQ(huge.error(), "page 0 is too large to render at scale 110");
  EXPECT_FALSE(fs::exists(dir / "x.png"));

  // The parent folder is not there, and the export is expected to pass on the system's error, not
  // to create it.
  std::string unwritable = (dir / "missing" / "x.png").string();
  auto write = export_page_image(engine, unwritable, 0, 0.25, false);
  ASSERT_FALSE(write);
  EXPECT_EQ(write.error(), unwritable + ": No such file or directory");
}

// An engine holding one story placed with autoflow over `pages` or so
// Letter pages, each page's lines its own.
engine::Engine engine_with_long_story() {
  engine::Engine engine = commands::make_engine();
  EXPECT_TRUE(engine::execute_command(engine, "file.new", json::Value::empty_object()));
  std::string text;
  // The number in each paragraph makes the text differ from page to page, so pages in the wrong
  // order would show up in a comparison of bytes.
  for (int i = 0; text.size() < 80000; ++i) text += fmt::format("Paragraph {} runs on over its lines. ", i);
  auto placed = engine::execute_command(
      engine, "file.place",
      json::Value::object({{"base64", engine::encode_base64(text)}, {"name", "text.txt"}, {"autoflow", true}}));
  EXPECT_TRUE(placed) << (placed ? "" : placed.error().display());
  return engine;
}

// A file that can't be opened gives an empty string, so two missing files would compare equal.
std::string bytes_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Pages drawn side by side on threads are written in order, each as one
// page at a time draws it, and the first that cannot be written ends the
// export with only the pages before it written.
TEST_F(PageImageExport, EveryPageOnSeveralThreadsAsOnOne) {
  engine::Engine engine = engine_with_long_story();
  const std::size_t pages = doc::total_pages(*engine::active_slot(engine)->document);
  ASSERT_GT(pages, 12u);  // more than two batches of three threads
  // Exports into a subfolder and returns the file names in the order they were reported, so
  // comparing two results checks order as well as content.
  auto export_into = [&](const std::string& name, std::size_t threads) {
    std::vector<std::string> told;
    auto done = export_all_page_images(engine, (dir / name).string(), 0.25, threads,
                                       [&](const std::string& file, const PageImage& image) {
                                         // 612 points at a quarter of a pixel per point.
                                         EXPECT_EQ(image.width, 153u);
                                         told.push_back(fs::path(file).filename().string());
                                       });
    EXPECT_TRUE(done) << (done ? "" : done.error());
    return told;
  };
  fs::create_directories(dir / "one");
  fs::create_directories(dir / "three");
  const std::vector<std::string> one = export_into("one", 1);
  ASSERT_EQ(one.size(), pages);
  EXPECT_EQ(one.front(), "page-001.png");
  EXPECT_EQ(export_into("three", 3), one);
  for (const std::string& name : one) EXPECT_EQ(bytes_of(dir / "three" / name), bytes_of(dir / "one" / name)) << name;
  // Two different pages must differ, which shows that the loop above did not merely compare blank
  // or missing files.
  EXPECT_NE(bytes_of(dir / "one" / "page-001.png"), bytes_of(dir / "one" / "page-002.png"));

  for (std::size_t threads : {1, 3}) {
    const fs::path folder = dir / fmt::format("blocked-{}", threads);
    // A folder that isn't empty takes the name of the eighth page's file, so that page can't be
    // written while its neighbours can.
    fs::create_directories(folder / "page-008.png" / "in-the-way");
    std::vector<std::string> told;
    auto done = export_all_page_images(engine, folder.string(), 0.25, threads,
                                       [&](const std::string& file, const PageImage&) { told.push_back(file); });
    ASSERT_FALSE(done) << threads;
    EXPECT_NE(done.error().find((folder / "page-008.png").string()), std::string::npos) << done.error();
    // Pages 1 to 7 are reported before the failure, whatever the number of threads.
    EXPECT_EQ(told.size(), 7u) << threads;
    EXPECT_TRUE(fs::exists(folder / "page-007.png")) << threads;
    // With several threads page 9 may already be drawn when page 8 fails, but it must not reach
    // the disk.
    EXPECT_FALSE(fs::exists(folder / "page-009.png")) << threads;
  }
}

}  // namespace
}  // namespace qw::cli
