#include "qw/render/placed_graphic.hpp"

#include <gtest/gtest.h>

#include <cstdio>

#include "../../images/tests/pdf_fixture.hpp"
#include "paint_fixture.hpp"
#include "qw/images/placed.hpp"
#include "qw/render/drawing_caches.hpp"
#include "qw/render/image_cache.hpp"

namespace qw::render {
namespace {

using images::testing::pdf_file;

using testing::Canvas;
using testing::Rgba;

// A 2 × 2 PNG: red, green / blue, white.
doc::AssetBytes quadrant_png() {
  images::Pixmap p;
  p.width = p.height = 2;
  p.pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  auto png = images::encode_pixmap_png(p);
  EXPECT_TRUE(png.has_value());
  return doc::AssetBytes(png.value_or(std::vector<std::uint8_t>{}));
}

struct GraphicFixture {
  doc::Document doc = testing::paint_document();
  RenderOptions options;
  Canvas c;
  explicit GraphicFixture(int w = 120, int h = 120) : c(w, h) {}

  void add_asset(doc::AssetId id, std::string mime, doc::AssetBytes bytes) {
    doc::Asset a;
    a.id = id;
    a.mime = std::move(mime);
    a.data = std::move(bytes);
    doc.assets.emplace(id, doc::AssetRef(std::move(a)));
  }
  void draw(const doc::Graphic& g) {
    const PaintParams p = make_paint_params(doc, options, Transform{}, c.width, c.height);
    draw_placed_graphic(c.cr, p, g);
  }
};

doc::Graphic graphic(doc::AssetId id, double w, double h, Transform xf = {}) {
  doc::Graphic g;
  g.asset = id;
  g.size = {w, h};
  g.xf = xf;
  return g;
}

TEST(PlacedGraphic, MissingAssetDrawsNothing) {
  GraphicFixture f;
  f.draw(graphic(7, 50, 50));
  EXPECT_EQ(f.c.ink_bounds()[0], -1);
}

TEST(PlacedGraphic, ImagesArePlacedByTheirTransformAndSize) {
  GraphicFixture f;
  f.add_asset(1, "image/png", quadrant_png());
  // Content of 2 × 2 units scaled by 40 and moved to (10, 20).
  f.draw(graphic(1, 2, 2, Transform{40, 0, 0, 40, 10, 20}));
  EXPECT_EQ(f.c.at(15, 25), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(f.c.at(85, 25), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(f.c.at(15, 95), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(f.c.at(85, 95), (Rgba{255, 255, 255, 255}));
  EXPECT_EQ(f.c.ink_bounds(), (std::array<int, 4>{10, 20, 89, 99}));
}

TEST(PlacedGraphic, ContentWithoutAreaDrawsNothingAndLeavesTheContextUsable) {
  GraphicFixture f;
  f.add_asset(3, "image/png", quadrant_png());
  f.draw(graphic(3, 40, 40, Transform{0, 0, 0, 0, 10, 10}));
  EXPECT_EQ(f.c.ink_bounds()[0], -1);
  f.draw(graphic(3, 40, 40, Transform::translate(50, 50)));
  EXPECT_EQ(f.c.alpha(60, 60), 255) << "the next graphic is still drawn";
}

TEST(PlacedGraphic, UndecodableBytesDrawNothing) {
  GraphicFixture f;
  f.add_asset(1, "image/png", doc::AssetBytes(std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
  f.draw(graphic(1, 50, 50));
  EXPECT_EQ(f.c.ink_bounds()[0], -1);
}

// A placed file the document holds no bytes of (a link not found) is
// marked where it would be: a light grey box with its frame and both
// diagonals, in every display quality, the lines as thick at any scale of
// the content.
TEST(PlacedGraphic, AMissingFileShowsTheMissingPictureMark) {
  for (auto quality : {DisplayQuality::kFast, DisplayQuality::kTypical, DisplayQuality::kHigh}) {
    GraphicFixture f;
    f.options.quality = quality;
    f.add_asset(1, "image/jpeg", doc::AssetBytes(std::vector<std::uint8_t>{}));
    // 1000 units of content scaled to 100 pixels at (10, 10).
    f.draw(graphic(1, 1000, 1000, Transform{0.1, 0, 0, 0.1, 10, 10}));
    EXPECT_EQ(f.c.at(35, 60), (Rgba{228, 228, 228, 255})) << "the fill, away from the lines";
    EXPECT_EQ(f.c.ink_bounds(), (std::array<int, 4>{9, 9, 110, 110})) << "the box, its frame half outside";
    for (auto [x, y] : {std::pair{30, 30}, {60, 60}, {89, 30}, {30, 89}, {60, 10}, {10, 60}})
      EXPECT_LT(f.c.at(x, y)[0], 200) << "a line at " << x << ", " << y;
  }
}

TEST(PlacedGraphic, MediaPlaceholderAndFastQualityBox) {
  for (auto quality : {DisplayQuality::kFast, DisplayQuality::kHigh}) {
    GraphicFixture f(200, 100);
    f.options.quality = quality;
    f.add_asset(1, "video/mp4", doc::AssetBytes(std::vector<std::uint8_t>{0}));
    f.draw(graphic(1, 200, 100));
    // The triangle (89.2, 32), (118, 50), (89.2, 68) on the dark box.
    EXPECT_EQ(f.c.at(100, 50), (Rgba{235, 235, 235, 255}));
    EXPECT_EQ(f.c.at(88, 50), (Rgba{48, 48, 52, 255}));
    EXPECT_EQ(f.c.at(119, 50), (Rgba{48, 48, 52, 255}));
    EXPECT_EQ(f.c.at(91, 31), (Rgba{48, 48, 52, 255}));
    EXPECT_EQ(f.c.at(91, 34), (Rgba{235, 235, 235, 255}));
  }
  GraphicFixture f;
  f.options.quality = DisplayQuality::kFast;
  f.add_asset(1, "image/png", quadrant_png());
  f.draw(graphic(1, 30, 20));
  EXPECT_EQ(f.c.at(15, 10), (Rgba{178, 178, 178, 255}));
  EXPECT_EQ(f.c.ink_bounds(), (std::array<int, 4>{0, 0, 29, 19}));
}

TEST(PlacedGraphic, PlateModeConvertsAndCachesPerPlate) {
  GraphicFixture f;
  f.options.plate_mode = true;
  f.add_asset(1, "image/png", quadrant_png());
  const PlateCacheStats before = plate_image_cache_stats();
  for (std::uint8_t plate : {3, 1}) {
    f.options.plate = plate;
    f.draw(graphic(1, 2, 2, Transform{40, 0, 0, 40, 10, 20}));
    const Rgba red = f.c.at(15, 25);
    EXPECT_EQ(red[0], red[1]);  // a plate is grey
    EXPECT_EQ(red[1], red[2]);
    // White paper carries no ink on any plate.
    EXPECT_EQ(f.c.at(85, 95), (Rgba{255, 255, 255, 255}));
    if (plate == 1) {
      EXPECT_LT(red[0], 60);  // red is mostly magenta
    }
  }
  const PlateCacheStats after = plate_image_cache_stats();
  EXPECT_EQ(after.entries, before.entries + 2);
  EXPECT_EQ(after.bytes, before.bytes + 2 * 8 * 4);
}

// A 4 × 4 PNG of one colour.
doc::AssetBytes plain_png(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  images::Pixmap p;
  p.width = p.height = 4;
  for (int i = 0; i < 16; ++i) p.pixels.insert(p.pixels.end(), {r, g, b, 255});
  auto png = images::encode_pixmap_png(p);
  EXPECT_TRUE(png.has_value());
  return doc::AssetBytes(png.value_or(std::vector<std::uint8_t>{}));
}

// Pictures of pages scrolled past go, with their conversions, once a view
// drawn after a mark did not show them; what the view shows stays, and a
// picture let go of draws the same when it comes back.
TEST(PlacedGraphic, TheDrawingCachesLetGoOfWhatAViewDidNotShow) {
  GraphicFixture f;
  f.add_asset(1, "image/png", quadrant_png());
  f.add_asset(2, "image/png", plain_png(0, 0, 255));
  const doc::Graphic shown = graphic(1, 2, 2, Transform{40, 0, 0, 40, 10, 20});
  const doc::Graphic passed = graphic(2, 4, 4, Transform{20, 0, 0, 20, 10, 20});
  f.draw(passed);
  f.options.plate_mode = true;
  f.options.plate = 2;
  f.draw(passed);  // its plate-mode copy too
  f.options.plate_mode = false;
  const PlateCacheStats plates = plate_image_cache_stats();

  const DrawingCachesMark mark = mark_drawing_caches();
  f.draw(shown);
  const DrawingCachesReleased released = release_drawing_caches_unused_since(mark);
  EXPECT_GE(released.images, 4u * 4 * 4);
  EXPECT_GE(released.conversions, 4u * 4 * 4 + 4 * 4 * 8) << "the cairo surface and the plate copy";
  EXPECT_EQ(decoded_image_cache().total_bytes(), 2u * 2 * 4) << "the picture in view alone";
  EXPECT_LT(plate_image_cache_stats().entries, plates.entries);

  f.draw(shown);
  EXPECT_EQ(f.c.at(15, 25), (Rgba{255, 0, 0, 255}));
  f.draw(passed);
  EXPECT_EQ(f.c.at(15, 25), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(decoded_image_cache().total_bytes(), 2u * 2 * 4 + 4 * 4 * 4);
}

// A one-page PDF of 100 × 50 points: a red square in the layer "Red" on the
// left, a green square outside any layer on the right.
doc::AssetBytes layered_pdf() {
  const std::string content = "/OC /oc1 BDC 1 0 0 rg 0 0 50 50 re f EMC 0 1 0 rg 50 0 50 50 re f";
  const std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [5 0 R] /D << >> >> >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 50] /Resources << /Properties << /oc1 5 0 R "
      ">> >> "
      "/Contents 4 0 R >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
      "<< /Type /OCG /Name (Red) >>"};
  const std::string pdf = pdf_file(objects);
  return doc::AssetBytes(std::vector<std::uint8_t>(pdf.begin(), pdf.end()));
}

TEST(PlacedGraphic, HiddenPdfLayersAreSwitchedOff) {
  GraphicFixture f(100, 50);
  f.add_asset(1, "application/pdf", layered_pdf());
  const PaintParams p = make_paint_params(f.doc, f.options, Transform{}, 100, 50);
  draw_placed_graphic(f.c.cr, p, graphic(1, 100, 50));
  EXPECT_EQ(f.c.at(25, 25), (Rgba{255, 0, 0, 255}));
  GraphicFixture g(100, 50);
  g.add_asset(1, "application/pdf", layered_pdf());
  const std::vector<std::string> hidden{"Red"};
  draw_placed_graphic(g.c.cr, make_paint_params(g.doc, g.options, Transform{}, 100, 50),
                      graphic(1, 100, 50), hidden);
  EXPECT_EQ(g.c.alpha(25, 25), 0);
  EXPECT_EQ(g.c.at(75, 25), (Rgba{0, 255, 0, 255}));
}

// A two-page PDF: the first page red, the second blue.
doc::AssetBytes two_page_pdf() {
  const std::string red = "1 0 0 rg 0 0 100 50 re f", blue = "0 0 1 rg 0 0 100 50 re f";
  const std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 50] /Contents 4 0 R >>",
      "<< /Length " + std::to_string(red.size()) + " >>\nstream\n" + red + "\nendstream",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 50] /Contents 6 0 R >>",
      "<< /Length " + std::to_string(blue.size()) + " >>\nstream\n" + blue + "\nendstream"};
  const std::string pdf = pdf_file(objects);
  return doc::AssetBytes(std::vector<std::uint8_t>(pdf.begin(), pdf.end()));
}

// The asset counts pages from 1 (none: the first); the picture on screen
// shows that page, as the PDF export does.
TEST(PlacedGraphic, ThePlacedPageOfAPdfIsDrawn) {
  struct Case {
    std::optional<std::uint32_t> page;
    Rgba colour;
  } cases[] = {{std::nullopt, {255, 0, 0, 255}}, {1, {255, 0, 0, 255}}, {2, {0, 0, 255, 255}}};
  for (const Case& c : cases) {
    GraphicFixture f(100, 50);
    f.add_asset(1, "application/pdf", two_page_pdf());
    f.doc.assets.at(1).mut().page = c.page;
    f.draw(graphic(1, 100, 50));
    EXPECT_EQ(f.c.at(50, 25), c.colour) << c.page.value_or(0);
  }
}

}  // namespace
}  // namespace qw::render
