// Frame fitting options and clipping paths traced from placed images.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "object_test_support.hpp"
#include "qw/doc/asset_ops.hpp"
#include "qw/geom/path_data.hpp"
#include "qw/images/placed.hpp"

namespace qw::commands {
namespace {

using testing::Fixture;

// A PNG of w × h pixels, transparent but for an opaque dark block.
std::vector<std::uint8_t> png_with_block(std::uint32_t w, std::uint32_t h, Box block) {
  images::Pixmap pixmap{w, h, images::PixelBytes(std::size_t(w) * h * 4, 0)};
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x)
      if (x >= block.x0 && x < block.x1 && y >= block.y0 && y < block.y1) {
        std::uint8_t* p = &pixmap.pixels[(std::size_t(y) * w + x) * 4];
        p[0] = p[1] = p[2] = 40;
        p[3] = 255;
      }
  return images::encode_pixmap_png(pixmap).value();
}

// A graphic frame over (0, 0)–(100, 100) showing `bytes` at natural size
// w × h points, scaled by `scale`.
ItemId graphic_frame(Fixture& f, std::vector<std::uint8_t> bytes, double w, double h, double scale = 1) {
  const ItemId id = f.rect({0, 0, 100, 100}, "graphic");
  f.edit([&](doc::Document& d) {
    doc::Asset asset;
    asset.id = ++d.next_id;
    asset.name = "block.png";
    asset.mime = "image/png";
    asset.data = doc::AssetBytes(std::move(bytes));
    const auto asset_id = doc::intern_asset(d.assets, std::move(asset));
    doc::Graphic graphic;
    graphic.asset = asset_id;
    graphic.size = {w, h};
    graphic.xf = Transform{scale, 0, 0, scale, 0, 0};
    doc::item_by_id_mut(d, id)->content.value = graphic;
  });
  return id;
}

const doc::Graphic& graphic_of(Fixture& f, ItemId id) { return *f.item(id).content.graphic(); }

TEST(FittingOptions, AutomaticFittingAlignmentAndCrop) {
  struct Case {
    std::string_view params;
    doc::Fitting stored_before;
    doc::Fitting stored_after;
    Transform placed;  // of a 200 × 100 graphic in the 100 × 100 frame
  } cases[] = {
      // Switched on with mode none: stored as fill proportionally, nothing placed.
      {R"("autoFit":true,"fitting":"none")", doc::Fitting::kNone, doc::Fitting::kFillProportionally, {}},
      {R"("autoFit":true)", doc::Fitting::kNone, doc::Fitting::kFillProportionally, {}},
      // Off stays off and the graphic is placed once.
      {R"("fitting":"fitProportionally")", doc::Fitting::kNone, doc::Fitting::kNone, {0.5, 0, 0, 0.5, 0, 25}},
      {R"("fitting":"centerContent")", doc::Fitting::kFitContentToFrame, doc::Fitting::kCenterContent,
       {1, 0, 0, 1, -50, 0}},
      {R"("fitting":"none")", doc::Fitting::kFillProportionally, doc::Fitting::kNone, {}},
      {R"("fitting":"fillProportionally","align":12)", doc::Fitting::kNone, doc::Fitting::kNone, {1, 0, 0, 1, -100, 0}},
      {R"("fitting":"fitContentToFrame","crop":-10)", doc::Fitting::kNone, doc::Fitting::kNone,
       {0.4, 0, 0, 0.8, 10, 10}},
      {R"("autoFit":false,"fitting":"fitContentToFrame","crop":[0,0,"x",100])", doc::Fitting::kFitProportionally,
       doc::Fitting::kNone, {1, 0, 0, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    Fixture f;
    const ItemId id = graphic_frame(f, png_with_block(4, 2, {0, 0, 4, 2}), 200, 100);
    f.edit([&](doc::Document& d) { doc::item_by_id_mut(d, id)->content.graphic()->auto_fit = c.stored_before; });
    EXPECT_EQ(f.run("object.fittingOptions", fmt::format(R"({{"ids":[{}],{}}})", id.value, c.params)),
              R"({"changed":1})")
        << c.params;
    EXPECT_EQ(graphic_of(f, id).auto_fit, c.stored_after) << c.params;
    EXPECT_EQ(graphic_of(f, id).xf, c.placed) << c.params;
  }
}

TEST(FittingOptions, RefusalsAndOtherFrames) {
  Fixture f;
  const ItemId id = graphic_frame(f, png_with_block(4, 2, {0, 0, 4, 2}), 200, 100);
  const ItemId text = f.rect({0, 0, 10, 10}, "text");
  struct Case {
    std::string params;
    std::string_view error;
  } cases[] = {
      {R"("fitting":"stretch")", "unknown fitting `stretch`"},
      {R"("crop":[1,2])", "bad `crop`: [1,2] (n or [t, l, b, r])"},
      {R"("crop":"5pt")", "bad `crop`: \"5pt\" (n or [t, l, b, r])"},
  };
  for (const Case& c : cases)
    testing::expect_refused_unchanged(f, "object.fittingOptions", fmt::format(R"({{"ids":[{}],{}}})", id.value, c.params),
                                      fmt::format("invalid parameters for `object.fittingOptions`: {}", c.error));
  testing::expect_refused_unchanged(
      f, "object.fittingOptions", fmt::format(R"({{"ids":[{},{}],"align":-1,"crop":5}})", id.value, text.value),
      "invalid parameters for `object.fittingOptions`: `align` must be a non-negative integer");
  EXPECT_EQ(f.run("object.fittingOptions", fmt::format(R"({{"ids":[{},{}],"crop":5}})", id.value, text.value)),
            R"({"changed":1})");
  EXPECT_EQ(graphic_of(f, id).fit_align, 4);
  EXPECT_EQ(graphic_of(f, id).crop, (doc::Insets{5, 5, 5, 5}));
}

TEST(ClippingPath, TracesTheOpaquePartIntoTheFramePath) {
  Fixture f;
  // 300 × 200 pixels shown at half size: the block (60, 40)–(240, 160)
  // lands at (30, 20)–(120, 80).
  const ItemId id = graphic_frame(f, png_with_block(300, 200, {60, 40, 240, 160}), 300, 200, 0.5);
  f.edit([&](doc::Document& d) {
    doc::Item& item = *doc::item_by_id_mut(d, id);
    item.content.graphic()->auto_fit = doc::Fitting::kFitProportionally;
    item.extras.mut().corners->corners[0].shape = doc::CornerShape::kRounded;
  });
  EXPECT_EQ(f.run("object.clippingPath", fmt::format(R"({{"ids":[{}]}})", id.value)), R"({"changed":1})");
  const doc::Item& item = f.item(id);
  EXPECT_EQ(item.shape, doc::Shape::kPath);
  EXPECT_EQ(item.extras->corners, doc::CornerOptions{});
  EXPECT_EQ(graphic_of(f, id).auto_fit, doc::Fitting::kNone);
  ASSERT_EQ(item.path.subpaths.size(), 1u);
  EXPECT_TRUE(item.path.subpaths.front().closed);
  const Box traced = geom::compute_path_data_bounds(item.path).value();
  EXPECT_NEAR(traced.x0, 30, 1);
  EXPECT_NEAR(traced.y0, 20, 1);
  EXPECT_NEAR(traced.x1, 120, 1);
  EXPECT_NEAR(traced.y1, 80, 1);

  // Edges mode finds the same dark block; transparent pixels count as white.
  const ItemId again = graphic_frame(f, png_with_block(300, 200, {60, 40, 240, 160}), 300, 200, 0.5);
  EXPECT_EQ(f.run("object.clippingPath", fmt::format(R"({{"ids":[{}],"type":"edges"}})", again.value)),
            R"({"changed":1})");
  EXPECT_NEAR(geom::compute_path_data_bounds(f.item(again).path).value().x1, 120, 1);
}

// The mask's cells are the image's size divided by the reduction and
// rounded, never more than 400 along the longer side: the traced edge lands
// where the opaque pixels end (a cell more or less would pull it in).
TEST(ClippingPath, MaskCellsAreRoundedAndCapped) {
  struct Case {
    std::uint32_t w, h;
    Box block;
    double right, foot;
  };
  // 1000 × 333: 400 × 133 cells, the rows 0–249 are 100 of them, so the
  // foot is at 100 / 133 of 333. 402 × 10: 400 × 10 cells (a 401st would
  // come from a quotient a hair over 400), 200 of them opaque.
  const Case cases[] = {{1000, 333, {0, 0, 1000, 250}, 1000, 333.0 * 100 / 133},
                        {402, 10, {0, 0, 200, 10}, 402.0 * 200 / 400, 10}};
  for (const Case& c : cases) {
    Fixture f;
    const ItemId id = graphic_frame(f, png_with_block(c.w, c.h, c.block), c.w, c.h);
    ASSERT_EQ(f.run("object.clippingPath", fmt::format(R"({{"ids":[{}],"tolerance":0}})", id.value)),
              R"({"changed":1})");
    const Box traced = geom::compute_path_data_bounds(f.item(id).path).value();
    EXPECT_NEAR(traced.x1, c.right, 0.05) << c.w;
    EXPECT_NEAR(traced.y1, c.foot, 0.05) << c.w;
  }
}

// The area a closed polygonal path encloses (its sub-paths are corner
// anchors, as traced).
double polygon_area(const doc::PathData& path) {
  double total = 0;
  for (const doc::SubPath& sub : path.subpaths) {
    double twice = 0;
    for (std::size_t i = 0; i < sub.anchors.size(); ++i) {
      const Point a = sub.anchors[i].p, b = sub.anchors[(i + 1) % sub.anchors.size()].p;
      twice += a.x * b.y - b.x * a.y;
    }
    total += std::abs(twice / 2);
  }
  return total;
}

TEST(ClippingPath, AnImageMagickCircleTracesToItsArea) {
  if (std::system("convert -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick is not installed";
  // A 600 × 600 picture (traced on a 400-cell mask) of an opaque circle of
  // radius 200 on a transparent ground, shown at one point per pixel.
  const std::string file = "clipping_circle.png";
  ASSERT_EQ(std::system(("convert -size 600x600 xc:none -fill black -draw 'circle 300,300 300,100' " + file).c_str()), 0);
  std::ifstream in(file, std::ios::binary);
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::remove(file.c_str());
  Fixture f;
  const ItemId id = graphic_frame(f, std::move(bytes), 600, 600);
  EXPECT_EQ(f.run("object.clippingPath", fmt::format(R"({{"ids":[{}]}})", id.value)), R"({"changed":1})");
  const double want = 3.14159265358979 * 200 * 200;
  EXPECT_NEAR(polygon_area(f.item(id).path), want, want * 0.02);
}

TEST(ClippingPath, Refusals) {
  Fixture f;
  const ItemId opaque = graphic_frame(f, png_with_block(20, 20, {0, 0, 20, 20}), 20, 20);
  const ItemId clear = graphic_frame(f, png_with_block(20, 20, {0, 0, 0, 0}), 20, 20);
  const ItemId text = f.rect({0, 0, 10, 10}, "text");
  struct Case {
    std::string params;
    std::string_view error;
  } cases[] = {
      {fmt::format(R"({{"ids":[{}],"type":"luminance"}})", opaque.value), "unknown type `luminance` (alpha, edges)"},
      {fmt::format(R"({{"ids":[{}]}})", clear.value), "nothing to trace (the image is empty at this threshold)"},
      {fmt::format(R"({{"ids":[{}],"threshold":300}})", opaque.value),
       "nothing to trace (the image is empty at this threshold)"},
      {fmt::format(R"({{"ids":[{},{}]}})", opaque.value, clear.value),
       "nothing to trace (the image is empty at this threshold)"},
      {fmt::format(R"({{"ids":[{}]}})", text.value), "select a frame with a placed graphic"},
  };
  for (const Case& c : cases)
    testing::expect_refused_unchanged(f, "object.clippingPath", c.params,
                                      fmt::format("invalid parameters for `object.clippingPath`: {}", c.error));
  EXPECT_EQ(f.run("object.clippingPath", fmt::format(R"({{"ids":[{}],"threshold":-5}})", opaque.value)),
            R"({"changed":1})");
}

}  // namespace
}  // namespace qw::commands
