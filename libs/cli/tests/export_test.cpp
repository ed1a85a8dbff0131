#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "qw/cli/backend.hpp"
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

  std::string unwritable = (dir / "missing" / "x.png").string();
  auto write = export_page_image(engine, unwritable, 0, 0.25, false);
  ASSERT_FALSE(write);
  EXPECT_EQ(write.error(), unwritable + ": No such file or directory");
}

TEST_F(PageImageExport, LocalBackendExportMethod) {
  LocalBackend backend;
  engine::Engine& engine = backend.engine();
  engine = engine_with_document();
  auto missing = backend.call("app.export", json::Value::empty_object());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "missing `path`");
  auto past = backend.call("app.export", json::Value::object({{"path", (dir / "a.png").string()}, {"page", 3}}));
  ASSERT_FALSE(past);
  EXPECT_EQ(past.error(), "no page 3 (the document has 3 pages, indices are 0-based)");
  // A .JPG name is a JPEG like .jpg: one table for every export.
  std::string upper = (dir / "a.JPG").string();
  auto ok = backend.call("app.export", json::Value::object({{"path", upper}, {"scale", 0.25}}));
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ((*ok)["path"], json::Value(upper));
  EXPECT_EQ(head_of(upper, 3), "\xff\xd8\xff");
  auto unknown = backend.call("app.frobnicate", json::Value());
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), "unknown method `app.frobnicate`");
  auto no_command = backend.call("engine.execute", json::Value::empty_object());
  ASSERT_FALSE(no_command);
  EXPECT_EQ(no_command.error(), "missing `command`");
}

}  // namespace
}  // namespace qw::cli
