// A graphic cell shows its picture on the page and in the PDF: placing one
// answered {asset, row, col} and left an undo step, yet the cell kept
// drawing the text it holds, and the table's description did not say that
// anything had changed.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "qw/base/testing/tools.hpp"
#include "qw/commands/registry.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/images/png_encode.hpp"
#include "qw/render/page_renderer.hpp"
#include "sample_document.hpp"

namespace qw::commands {
namespace {

// How many pixels of page 0 are near pure green, a colour the sample does
// not use.
std::size_t green_pixels(engine::Engine& engine) {
  const doc::Document& d = *engine::active_slot(engine)->document;
  std::unique_ptr<render::PageRenderer> renderer = render::create_page_renderer();
  render::RenderOptions options;
  options.output = true;  // as an exported picture is drawn
  auto picture = render::render_page_to_pixmap(
      *renderer, d, render::cached_story_composer(*engine::composition_cache_of(engine)), 0, false, 1.0, options);
  EXPECT_TRUE(picture);
  if (!picture) return 0;
  std::size_t n = 0;
  for (std::size_t i = 0; i + 3 < picture->pixels.size(); i += 4) {
    const std::uint8_t r = picture->pixels[i], g = picture->pixels[i + 1], b = picture->pixels[i + 2];
    if (g > 200 && r < 60 && b < 60) ++n;
  }
  return n;
}

std::size_t pdf_images(Sample& s, const std::string& path) {
  json::Value params = json::Value::empty_object();
  params.set("path", path);
  EXPECT_TRUE(s.run("file.exportPdf", json::to_compact(params).value()));
  const std::string list = qw::testing::run_tool("pdfimages -list " + path);
  // Rows of `pdfimages -list` whose type (the third column) is image, not
  // a soft mask.
  std::istringstream rows(list);
  std::string row;
  std::size_t n = 0;
  while (std::getline(rows, row)) {
    std::istringstream fields(row);
    std::string page, number, type;
    if (fields >> page >> number >> type && type == "image") ++n;
  }
  return n;
}

TEST(GraphicCell, ThePictureIsDrawnInPlaceOfTheText) {
  Sample s;
  ASSERT_TRUE(s.run("file.new", "{}"));
  auto frame = s.run("frame.create", R"({"rect": [72, 72, 540, 700], "content": "text"})");
  ASSERT_TRUE(frame);
  const std::string story = std::to_string(*(*frame)["story"].as_u64());
  ASSERT_TRUE(s.run("story.setText", R"({"story": )" + story + R"(, "text": "Before the table.\nAfter it."})"));
  ASSERT_TRUE(s.run("text.select", R"({"story": )" + story + R"(, "anchor": 17, "focus": 17})"));
  ASSERT_TRUE(s.run("table.insert", R"({"rows": 2, "cols": 2})"));
  ASSERT_TRUE(s.run("table.setCell", R"({"text": "cell text"})"));
  ASSERT_TRUE(s.run("table.setRowHeight", R"({"height": 120})"));
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qw_graphic_cell-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::size_t green_before = green_pixels(s.engine);
  const std::size_t images_before = pdf_images(s, (dir / "before.pdf").string());

  const std::vector<std::uint8_t> rgba = [] {
    std::vector<std::uint8_t> v;
    for (int i = 0; i < 16 * 16; ++i) v.insert(v.end(), {0, 255, 0, 255});
    return v;
  }();
  const auto png = images::encode_rgba_png(rgba, 16, 16, images::PngEffort::kFast);
  ASSERT_TRUE(png);
  json::Value params = json::Value::empty_object();
  params.set("base64", engine::encode_base64(std::string_view(reinterpret_cast<const char*>(png->data()), png->size())));
  params.set("name", "green.png");
  auto placed = s.run("table.placeGraphic", json::to_compact(params).value());
  ASSERT_TRUE(placed) << placed.error().display();

  auto table = s.run("table.get", "{}");
  ASSERT_TRUE(table) << table.error().display();
  EXPECT_EQ((*table)["cells"][0]["graphic"], (*placed)["asset"]);
  EXPECT_EQ((*table)["cells"][1].find("graphic"), nullptr);

  EXPECT_GT(green_pixels(s.engine), green_before + 50);
  EXPECT_EQ(pdf_images(s, (dir / "after.pdf").string()), images_before + 1);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qw::commands
