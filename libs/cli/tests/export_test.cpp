#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "qw/cli/export.hpp"
#include "qw/commands/registry.hpp"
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
  engine::activate_document_slot(
      engine, engine::add_document_slot(engine, engine::make_document_slot(doc::new_document(options), std::nullopt)));
  return engine;
}

std::string head_of(const fs::path& file, std::size_t n) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes(n, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(n));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

class PageImageExport : public ::testing::Test {
 protected:
  void SetUp() override {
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
  auto past = export_page_image(engine, (dir / "x.png").string(), 3, 1, false);
  ASSERT_FALSE(past);
  EXPECT_EQ(past.error(), "no such page");
  EXPECT_FALSE(fs::exists(dir / "x.png"));
  // A page that exists but would be too many pixels is not said to be missing.
  auto huge = export_page_image(engine, (dir / "x.png").string(), 0, 110, false);
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error(), "page 0 is too large to render at scale 110");
  EXPECT_FALSE(fs::exists(dir / "x.png"));

  std::string unwritable = (dir / "missing" / "x.png").string();
  auto write = export_page_image(engine, unwritable, 0, 0.25, false);
  ASSERT_FALSE(write);
  EXPECT_EQ(write.error(), unwritable + ": No such file or directory");
}

}  // namespace
}  // namespace qw::cli
