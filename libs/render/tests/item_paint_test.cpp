/*
 * Paints small items onto in-memory cairo canvases and compares the pixels with colours, alpha
 * values and ink bounds worked out by hand. Fixture holds the document and options and turns them
 * into paint parameters for a canvas; ShadowCase adds a red square and paints it through
 * paint_item_with_effects. That function takes the item's content as a callback, so a test can
 * pass a stroke or a fill of its own. Effects have to be set on the item before the painting call.
 * The last test repeats each picture tile by tile and asks for identical bytes.
 */
#include "qw/render/item_paint.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "paint_fixture.hpp"

namespace qw::render {
namespace {

using testing::Canvas;
using testing::paint_document;
using testing::rect_curve;
using testing::rect_item;
using testing::Rgba;

struct Fixture {
  doc::Document doc = paint_document();
  RenderOptions options;
  // doc and options are read here, so tests change them before this call.
  PaintParams params(const Canvas& c) {
    return make_paint_params(doc, options, Transform::scale(c.scale, c.scale), c.width, c.height);
  }
};

// The content callback of a plain item: its fill only.
PaintContent fill_of(cairo_t*, const PaintParams& params, const doc::Item& item,
                     const geom::CurvePath& path) {
  // The context comes from the caller at drawing time, so the content can be painted onto a
  // surface other than the final one. The path is copied, but params and item are held by
  // reference and must outlive the callback.
  return [&params, &item, path](cairo_t* cr) { paint_item_fill(cr, params, item, path); };
}

TEST(FillPaint, SolidTintAndNone) {
  Fixture f;
  Canvas c(40, 10);
  const PaintParams p = f.params(c);
  struct Case {
    const char* swatch;
    float tint;
    bool set;
    Rgba expected;
  } cases[] = {
      {"Red", 1, true, {255, 0, 0, 255}},
      {"Red", 0.5f, true, {255, 128, 128, 255}},
      {"[None]", 1, false, {0, 0, 0, 0}},
      {"Missing", 1, false, {0, 0, 0, 0}},
  };
  int x = 0;
  for (const Case& k : cases) {
    // A swatch that sets no paint leaves this clear source in place. Without it the [None]
    // rectangle would be filled with the tinted red of the case before.
    cairo_set_source_rgba(c.cr, 0, 0, 0, 0);
    doc::Fill fill;
    fill.swatch = k.swatch;
    fill.tint = k.tint;
    EXPECT_EQ(set_fill_paint(c.cr, p, fill, {0, 0, 10, 10}), k.set) << k.swatch;
    // Each case has its own 10 pixel column and is sampled in the middle, away from the edges.
    cairo_rectangle(c.cr, x, 0, 10, 10);
    cairo_fill(c.cr);
    const Rgba got = c.at(x + 5, 5);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], k.expected[i], 1) << k.swatch << " " << k.tint;
    x += 10;
  }
}

TEST(FillPaint, RadialWithoutVectorIsAnEllipseOverTheBox) {
  Fixture f;
  Canvas c(200, 100);
  const PaintParams p = f.params(c);
  doc::Fill fill;
  fill.swatch = "RadialRB";
  ASSERT_TRUE(set_fill_paint(c.cr, p, fill, {0, 0, 200, 100}));
  cairo_paint(c.cr);
  // Centre is the first stop; half-way along each radius the colours agree.
  EXPECT_GT(c.at(100, 50)[0], 250);
  // The box gives radii of 100 and 50 around (100, 50). These points lie 50 and 25 from the
  // centre, half of each radius, so both mix the two stops equally and red comes to about 128.
  const Rgba horizontal = c.at(150, 50), vertical = c.at(100, 75);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(horizontal[i], vertical[i], 3);
  EXPECT_NEAR(horizontal[0], 128, 6);
  // Beyond the ellipse the last stop continues.
  EXPECT_GT(c.at(199, 99)[2], 250);
}

TEST(FillPaint, LinearAngleRunsAcrossTheBox) {
  Fixture f;
  Canvas c(100, 100);
  const PaintParams p = f.params(c);
  for (double angle : {0.0, 90.0}) {
    doc::Fill fill;
    fill.swatch = "RedBlue";
    fill.gradient_angle = angle;
    ASSERT_TRUE(set_fill_paint(c.cr, p, fill, {0, 0, 100, 100}));
    cairo_paint(c.cr);
    // Angle 0 runs left to right; 90 runs bottom to top (y grows downwards).
    const Rgba start = angle == 0 ? c.at(0, 50) : c.at(50, 99);
    const Rgba end = angle == 0 ? c.at(99, 50) : c.at(50, 0);
    // The sampled pixel centre lies half a pixel inside the 100 pixel box, so a little of the
    // other stop is mixed in and the full 255 is not asked for.
    EXPECT_GT(start[0], 245) << angle;
    EXPECT_GT(end[2], 245) << angle;
  }
}

TEST(Layers, BlendAndOpacity) {
  Canvas c(10, 10);
  cairo_set_source_rgb(c.cr, 0, 0, 1);
  cairo_paint(c.cr);
  push_layer(c.cr);
  cairo_set_source_rgb(c.cr, 1, 1, 0);
  cairo_paint(c.cr);
  // Multiplying yellow (1, 1, 0) by blue (0, 0, 1) leaves zero in each channel. The next layer
  // relies on this black: white at half opacity over it gives 128.
  pop_layer(c.cr, doc::BlendMode::kMultiply, 1);
  EXPECT_EQ(c.at(5, 5), (Rgba{0, 0, 0, 255}));
  push_layer(c.cr);
  cairo_set_source_rgb(c.cr, 1, 1, 1);
  cairo_paint(c.cr);
  pop_layer(c.cr, doc::BlendMode::kNormal, 0.5);
  EXPECT_NEAR(c.at(5, 5)[0], 128, 1);
}

TEST(ItemFill, OpenPathsAreNotFilledAndOverprintMultiplies) {
  Fixture f;
  f.doc.settings.overprint_black = true;
  f.options.overprint_preview = true;
  Canvas c(40, 20);
  const PaintParams p = f.params(c);
  cairo_set_source_rgb(c.cr, 1, 0, 0);
  cairo_paint(c.cr);
  doc::Item black = rect_item(0, 0, 20, 20, "[Black]");
  paint_item_fill(c.cr, p, black, rect_curve(0, 0, 20, 20));
  doc::Item open = rect_item(20, 0, 40, 20, "Blue");
  // The curve passed below is built the same way as for the closed item, so it is this flag on the
  // item's own path that keeps the fill away.
  open.path.subpaths[0].closed = false;
  paint_item_fill(c.cr, p, open, rect_curve(20, 0, 40, 20));
  // Black multiplies with red to black whichever way; the open path leaves red.
  EXPECT_LT(c.at(10, 10)[0], 80);
  EXPECT_EQ(c.at(30, 10), (Rgba{255, 0, 0, 255}));
}

TEST(Effects, ActivationAndAllowance) {
  doc::Item item = rect_item(0, 0, 10, 10);
  RenderOptions options;
  EXPECT_FALSE(item_has_effects(item, options));
  item.extras.mut().effects->feather = 2;
  EXPECT_TRUE(item_has_effects(item, options));
  options.quality = DisplayQuality::kFast;
  EXPECT_FALSE(item_has_effects(item, options));
  item.extras.mut().effects->drop_shadow.on = true;
  item.extras.mut().effects->drop_shadow.size = 5;
  item.extras.mut().effects->drop_shadow.distance = -7;
  item.extras.mut().effects->outer_glow.on = true;
  item.extras.mut().effects->outer_glow.size = 10;
  // The larger reach counts, not the sum: 16 for the shadow and 17 for the glow give 17, and the
  // feather of 2 set above adds nothing.
  EXPECT_DOUBLE_EQ(effect_allowance(item), 17);  // 10·1.6 + 1 beats 5·1.6 + 7 + 1
}

// A red 40 × 40 square at (30, 30) on a 120 × 120 picture.
struct ShadowCase {
  Fixture f;
  Canvas c{120, 120};
  doc::Item item = rect_item(30, 30, 70, 70);
  geom::CurvePath path = rect_curve(30, 30, 70, 70);
  // Call it after the effects are set. It does not clear the canvas, so each picture takes a new
  // ShadowCase. The callback refers to p, which therefore has to live until the painting call
  // returns.
  void draw() {
    const PaintParams p = f.params(c);
    paint_item_with_effects(c.cr, p, item, path, Transform{}, fill_of(c.cr, p, item, path));
  }
};

TEST(Effects, HardDropShadowIsAnOffsetCopy) {
  ShadowCase s;
  auto& ds = s.item.extras.mut().effects->drop_shadow;
  ds.on = true;
  ds.size = 0;
  ds.distance = 20;
  // The angle tells where the light comes from and the shadow falls the other way: 90 is light
  // from above, 0 is light from the right.
  ds.angle = 90;  // straight down
  ds.opacity = 1;
  ds.color = "Blue";
  s.draw();
  EXPECT_EQ(s.c.at(50, 50), (Rgba{255, 0, 0, 255}));  // the item
  EXPECT_EQ(s.c.at(50, 80), (Rgba{0, 0, 255, 255}));  // shadow below it
  EXPECT_EQ(s.c.alpha(50, 92), 0);                    // ends 20 below the item
  EXPECT_EQ(s.c.alpha(50, 25), 0);
  // Bounds are inclusive pixel positions. The item covers 30 to 69 both ways, and the shadow,
  // moved down by 20, ends in row 89.
  EXPECT_EQ(s.c.ink_bounds(), (std::array<int, 4>{30, 30, 69, 89}));
}

TEST(Effects, SpreadGrowsTheSilhouetteOfFilledItemsOnly) {
  ShadowCase s;
  auto& ds = s.item.extras.mut().effects->drop_shadow;
  ds.on = true;
  ds.size = 6;
  ds.spread = 100;  // no blur, grown by 6
  ds.distance = 0;
  ds.opacity = 1;
  s.draw();
  // 30 - 6 = 24 is the first pixel and 70 + 6 - 1 = 75 the last.
  EXPECT_EQ(s.c.ink_bounds(128), (std::array<int, 4>{24, 24, 75, 75}));

  ShadowCase hollow;
  hollow.item = rect_item(30, 30, 70, 70, "[None]");
  hollow.item.extras.mut().effects->drop_shadow = ds;
  // The content is a thin frame line: the shadow keeps that outline.
  const PaintParams p = hollow.f.params(hollow.c);
  paint_item_with_effects(hollow.c.cr, p, hollow.item, hollow.path, Transform{}, [&](cairo_t* cr) {
    append_curve_path(cr, hollow.path);
    cairo_set_source_rgb(cr, 0, 1, 0);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
  });
  EXPECT_EQ(hollow.c.alpha(50, 50), 0);
  EXPECT_EQ(hollow.c.ink_bounds(128), (std::array<int, 4>{29, 29, 70, 70}));
}

TEST(Effects, GlowLiesUnderTheShadowUnderTheItem) {
  ShadowCase s;
  doc::Effects& fx = s.item.extras.mut().effects;
  fx.outer_glow = {true, "Green", 1.0f, 0, 100};  // grown by 0: exactly the item
  // At full spread this size widens the glow to 26 to 74. At x = 72 it is alone: the item ends at
  // 70 and the shadow, moved left by 10, at 60.
  fx.outer_glow.size = 4;
  fx.drop_shadow.on = true;
  fx.drop_shadow.color = "Blue";
  fx.drop_shadow.opacity = 1;
  fx.drop_shadow.size = 0;
  fx.drop_shadow.distance = 10;
  fx.drop_shadow.angle = 0;  // to the left
  s.draw();
  EXPECT_EQ(s.c.at(50, 50), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(s.c.at(25, 50), (Rgba{0, 0, 255, 255}));  // shadow over the glow
  EXPECT_EQ(s.c.at(72, 50), (Rgba{0, 255, 0, 255}));  // glow alone on the right
}

TEST(Effects, BlurredShadowIsSoftAndLargeBlursAreDownscaled) {
  for (double scale : {1.0, 2.0}) {
    Fixture f;
    Canvas c(int(120 * scale), int(120 * scale), scale);
    doc::Item item = rect_item(30, 30, 70, 70);
    // Size 400 at scale 2 gives an extent of 1202 pixels: drawn downscaled.
    item.extras.mut().effects->drop_shadow = {true, "Blue", 1.0f, 0, false, 0, scale == 2 ? 400.0 : 8.0, 0};
    const geom::CurvePath path = rect_curve(30, 30, 70, 70);
    const PaintParams p = f.params(c);
    paint_item_with_effects(c.cr, p, item, path, Transform{}, fill_of(c.cr, p, item, path));
    // Positions are given in points and scaled to canvas pixels. The item starts at 30, so edge
    // lies 2 points outside it and far 20 points.
    const int edge = int(28 * scale), far = int(10 * scale);
    EXPECT_GT(c.alpha(edge, int(50 * scale)), 0) << scale;
    EXPECT_LT(c.alpha(edge, int(50 * scale)), 255) << scale;
    // A blur of size 8 reaches 8·1.6 + 1 = 13.8 points by the allowance worked out above, short of
    // the 20 to the far pixel. Size 400 is wider than the whole picture, so no clear pixel can be
    // expected there.
    if (scale == 1) {
      EXPECT_EQ(c.alpha(far, 50), 0);
      // Symmetric about the item.
      EXPECT_EQ(c.alpha(28, 50), c.alpha(71, 50));
      EXPECT_EQ(c.alpha(50, 28), c.alpha(50, 71));
    }
  }
}

TEST(Effects, OpenPathsGetNoInnerEffects) {
  ShadowCase s;
  s.item.path.subpaths[0].closed = false;
  doc::Effects& fx = s.item.extras.mut().effects;
  fx.inner_shadow.on = true;
  fx.inner_shadow.color = "Blue";
  fx.inner_glow.on = true;
  fx.inner_glow.color = "Blue";
  fx.satin.on = true;
  fx.bevel.on = true;
  fx.feather = 5;
  const PaintParams p = s.f.params(s.c);
  // The content is a rectangle filled by hand, because paint_item_fill leaves an open path empty
  // and there would be no red to check.
  paint_item_with_effects(s.c.cr, p, s.item, s.path, Transform{}, [&](cairo_t* cr) {
    cairo_rectangle(cr, 30, 30, 40, 40);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_fill(cr);
  });
  // One pixel inside the corner is where an inner shadow, glow, bevel or feather would show first,
  // so pure red here means that none was applied.
  EXPECT_EQ(s.c.at(31, 31), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(s.c.at(50, 50), (Rgba{255, 0, 0, 255}));
}

TEST(Effects, InnerShadowDarkensTheEdgeFacingAwayFromTheLight) {
  ShadowCase s;
  s.item.extras.mut().effects->inner_shadow = {true, "Blue", 1.0f, 0, false, 10, 4, 0};  // light from the right
  s.draw();
  // Moved left by 10: the right band of the item shows the shadow.
  EXPECT_GT(s.c.at(68, 50)[2], 150);
  EXPECT_EQ(s.c.at(35, 50), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(s.c.alpha(72, 50), 0);  // nothing outside the item
}

TEST(Effects, FeathersFadeTheEdges) {
  {
    ShadowCase s;
    s.item.extras.mut().effects->feather = 10;
    s.draw();
    EXPECT_LT(s.c.alpha(31, 50), 60);
    EXPECT_EQ(s.c.alpha(50, 50), 255);
    EXPECT_EQ(s.c.alpha(28, 50), 0);
  }
  {
    ShadowCase s;
    s.item.extras.mut().effects->directional_feather.on = true;
    // The first width belongs to the top edge. The fade runs from y = 30 to 40, and a straight
    // ramp gives about 0.55·255 = 140 at the centre of row 35. The zero widths leave the other
    // edges opaque.
    s.item.extras.mut().effects->directional_feather.widths = {10, 0, 0, 0};
    s.draw();
    EXPECT_LT(s.c.alpha(50, 30), 20);
    EXPECT_NEAR(s.c.alpha(50, 35), 128, 20);
    EXPECT_EQ(s.c.alpha(50, 41), 255);
    EXPECT_EQ(s.c.alpha(30, 50), 255);  // the left edge stays
    EXPECT_EQ(s.c.alpha(50, 69), 255);
  }
  {
    ShadowCase s;
    s.item.extras.mut().effects->gradient_feather.on = true;  // angle 0: left opaque, right clear
    s.draw();
    // The fade spans the item's 40 points. Pixel 31 has its centre 1.5 points from the left edge,
    // so about 4% is lost, and pixel 68 keeps about as little.
    EXPECT_GT(s.c.alpha(31, 50), 240);
    EXPECT_LT(s.c.alpha(68, 50), 20);
  }
}

TEST(Effects, GlowSatinAndBevelDrawInsideTheItem) {
  ShadowCase s;
  doc::Effects& fx = s.item.extras.mut().effects;
  fx.inner_glow.on = true;
  fx.inner_glow.color = "Green";
  fx.inner_glow.opacity = 1;
  fx.satin.on = true;
  fx.bevel.on = true;
  fx.bevel.depth = 0;  // the floor of 0.01 applies
  s.draw();
  EXPECT_EQ(s.c.alpha(25, 50), 0);
  EXPECT_EQ(s.c.alpha(50, 50), 255);
  // A loose lower bound, since satin and bevel are drawn in the same picture and may change the
  // colour of this pixel too.
  EXPECT_GT(s.c.at(31, 50)[1], 60);  // the green glow at the edge
}

// Tiles of one picture: a surface per tile with its device offset, as the
// page renderer draws them, for blurs drawn at full and at reduced
// resolution.
TEST(Effects, TilesDrawTheSamePixelsAsTheWholePicture) {
  struct Case {
    const char* name;
    double scale;
    std::function<void(doc::Item&)> setup;
  } cases[] = {
      {"shadow, inner shadow, feather", 1,
       [](doc::Item& item) {
         item.extras.mut().effects->drop_shadow = {true, "Blue", 0.8f, 135, false, 9, 12, 20};
         item.extras.mut().effects->inner_shadow = {true, "Green", 0.6f, 45, false, 5, 6, 10};
         item.extras.mut().effects->feather = 3;
       }},
      {"glow, satin, bevel", 1,
       [](doc::Item& item) {
         item.extras.mut().effects->outer_glow = {true, "Green", 0.7f, 10, 0};
         item.extras.mut().effects->satin.on = true;
         item.extras.mut().effects->bevel.on = true;
         item.extras.mut().effects->inner_glow = {true, "Blue", 0.75f, 7, 0, true};
       }},
      {"downscaled blur", 2,
       [](doc::Item& item) { item.extras.mut().effects->drop_shadow = {true, "Blue", 1.0f, 0, false, 0, 400, 0}; }},
  };
  for (const Case& k : cases) {
    Fixture f;
    const int side = int(120 * k.scale);
    Canvas whole(side, side, k.scale);
    doc::Item item = rect_item(30, 30, 70, 70);
    k.setup(item);
    const geom::CurvePath path = rect_curve(30, 30, 70, 70);
    // The tiles are painted with these same parameters, made for the whole picture. What differs
    // between tiles is the surface and its offset.
    const PaintParams p = f.params(whole);
    paint_item_with_effects(whole.cr, p, item, path, Transform{}, fill_of(whole.cr, p, item, path));
    const std::vector<std::uint8_t> expected = whole.bytes();
    const int stride = cairo_image_surface_get_stride(whole.surface);
    // The sizes make tile edges cut through the item, at x = 56 and y = 44 for the square from 30
    // to 70, and leave narrower tiles at the right and bottom: 56 + 56 + 8 = 120.
    const int tw = k.scale == 1 ? 56 : 130, th = k.scale == 1 ? 44 : 110;
    for (int ty = 0; ty < side; ty += th)
      for (int tx = 0; tx < side; tx += tw) {
        const int w = std::min(tw, side - tx), h = std::min(th, side - ty);
        cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        // The offset is in device pixels, so the scale set below does not affect it. Picture pixel
        // (tx, ty) lands on the tile's first pixel, and drawing code that ignored the offset would
        // place its effects wrongly.
        cairo_surface_set_device_offset(tile, -tx, -ty);
        cairo_t* cr = cairo_create(tile);
        cairo_scale(cr, k.scale, k.scale);
        paint_item_with_effects(cr, p, item, path, Transform{}, fill_of(cr, p, item, path));
        // Cairo requires a flush before the pixel memory is read directly.
        cairo_surface_flush(tile);
        const std::uint8_t* d = cairo_image_surface_get_data(tile);
        // Rows are compared one at a time because the tile and the whole picture have different
        // strides. Each row holds w pixels of 4 bytes.
        for (int y = 0; y < h; ++y)
          ASSERT_EQ(0, std::memcmp(d + y * cairo_image_surface_get_stride(tile),
                                   expected.data() + (ty + y) * stride + tx * 4, w * 4))
              << k.name << ": tile " << tx << ", " << ty << " row " << y;
        cairo_destroy(cr);
        cairo_surface_destroy(tile);
      }
  }
}

}  // namespace
}  // namespace qw::render
