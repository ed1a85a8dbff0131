/*
 * Checks the gradient feather in two steps: the ramp worked out from an item, then the alpha left
 * in a layer once that ramp is applied through cairo. The tests change feather fields on a
 * rectangle item and either read the ramp back or fade an opaque white layer and sample it. Since
 * the layer starts at 255 in its bytes, a sampled alpha is the opacity applied there. Fading
 * changes the buffer in place, so a test that fades again assigns a fresh layer first.
 */
#include "qw/render/gradient_feather.hpp"

#include <cairo.h>
#include <gtest/gtest.h>

#include <optional>

#include "../src/cairo_support.hpp"
#include "qw/geom/shapes.hpp"
#include "qw/images/image.hpp"
#include "qw/render/item_paint.hpp"

namespace qw::render {
namespace {

doc::Item feathered_box(double w, double h) {
  doc::Item item = doc::new_item(ItemId{1}, LayerId{1}, doc::Shape::kRectangle,
                                 geom::make_rect_path({0, 0}, {w, h}));
  item.extras.mut().effects->gradient_feather.on = true;
  item.extras.mut().effects->gradient_feather.start = 1;
  item.extras.mut().effects->gradient_feather.end = 0;
  return item;
}

// Rows are packed without padding, which the stride of width * 4 in fade_layer relies on. Widening
// w first keeps the product out of 32-bit arithmetic.
images::Pixmap opaque_white(std::uint32_t w, std::uint32_t h) {
  return images::Pixmap{w, h, images::PixelBytes(std::size_t{w} * h * 4, 255)};
}

std::uint8_t alpha_at(const images::Pixmap& p, std::uint32_t x, std::uint32_t y) {
  return p.pixels[(std::size_t{y} * p.width + x) * 4 + 3];
}

// The layer faded as the program fades an item's layer: its pixels a cairo
// surface, the context placing the item's coordinates on them (`item_xf`
// then `page_to_device`), within `clip` (device pixels) when given.
void fade_layer(images::Pixmap& layer, const Transform& page_to_device, const doc::Item& item,
                            const Transform& item_xf, const std::optional<Box>& clip = std::nullopt) {
  // The surface draws straight into the layer's own bytes and copies nothing, so the layer has to
  // outlive it.
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(layer.pixels.data(), CAIRO_FORMAT_ARGB32, static_cast<int>(layer.width),
                                          static_cast<int>(layer.height), static_cast<int>(layer.width) * 4);
  cairo_t* cr = cairo_create(surface);
  // The clip is set while the matrix is still the identity. After cairo_set_matrix the same box
  // would be read in item coordinates.
  if (clip) {
    cairo_rectangle(cr, clip->x0, clip->y0, clip->width(), clip->height());
    cairo_clip(cr);
  }
  const cairo_matrix_t m = detail::to_cairo(item_xf.then(page_to_device));
  cairo_set_matrix(cr, &m);
  apply_gradient_feather(cr, item);
  cairo_destroy(cr);
  // Flushing completes any pending drawing into the buffer before the caller reads it.
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
}

TEST(GradientFeather, RampGeometry) {
  struct Case {
    const char* name;
    bool radial;
    double angle;
    Point from, to;
  };
  // Half the box's extent along the 45° direction. d45 is its share on each axis, 37.5, so the
  // ramp runs from (12.5, 62.5) to (87.5, -12.5): outside the box, so that the opacities at its
  // ends fall on opposite corners.
  const double m45 = (100 * std::sqrt(0.5) + 50 * std::sqrt(0.5)) / 2;  // 53.03
  const double d45 = m45 * std::sqrt(0.5);
  const Case cases[] = {
      {"angle 0 runs left to right", false, 0, {0, 25}, {100, 25}},
      {"angle 90 runs bottom to top", false, 90, {50, 50}, {50, 0}},
      {"angle 45", false, 45, {50 - d45, 25 + d45}, {50 + d45, 25 - d45}},
      {"radial reaches half the longer side", true, 0, {50, 25}, {100, 25}},
  };
  for (const Case& c : cases) {
    doc::Item item = feathered_box(100, 50);
    item.extras.mut().effects->gradient_feather.radial = c.radial;
    item.extras.mut().effects->gradient_feather.angle = c.angle;
    const FeatherRamp r = gradient_feather_ramp(item);
    EXPECT_EQ(r.radial, c.radial) << c.name;
    EXPECT_NEAR(r.from.x, c.from.x, 1e-9) << c.name;
    EXPECT_NEAR(r.from.y, c.from.y, 1e-9) << c.name;
    EXPECT_NEAR(r.to.x, c.to.x, 1e-9) << c.name;
    EXPECT_NEAR(r.to.y, c.to.y, 1e-9) << c.name;
  }
}

TEST(GradientFeather, OpacitiesAreClampedToWhole255ths) {
  doc::Item item = feathered_box(10, 10);
  item.extras.mut().effects->gradient_feather.start = 1.5f;
  item.extras.mut().effects->gradient_feather.end = 0.5f;
  const FeatherRamp r = gradient_feather_ramp(item);
  EXPECT_EQ(r.start_alpha, 1.0f);
  // 0.5 * 255 = 127.5 goes up to 128, so the stored opacity is slightly above one half.
  EXPECT_FLOAT_EQ(r.end_alpha, 128.0f / 255.0f);
}

TEST(GradientFeather, FadesTheLayerAlongTheRamp) {
  doc::Item item = feathered_box(100, 50);
  images::Pixmap layer = opaque_white(100, 50);
  fade_layer(layer, Transform::identity(), item, Transform::identity());
  // Pixels are sampled at their centres: x 0.5 of 100 gives about 253.7 and x 99.5 about 1.3, so
  // neither end is exact.
  EXPECT_GE(alpha_at(layer, 0, 25), 253);
  EXPECT_LE(alpha_at(layer, 99, 25), 2);
  EXPECT_NEAR(alpha_at(layer, 50, 0), 127, 2);
  // Colour stays premultiplied: every channel scales with alpha.
  EXPECT_EQ(layer.pixels[(25 * 100 + 50) * 4], alpha_at(layer, 50, 25));

  item.extras.mut().effects->gradient_feather.angle = 90;
  layer = opaque_white(100, 50);
  fade_layer(layer, Transform::identity(), item, Transform::identity());
  // Over 50 rows one pixel is a step of about 5, hence wider bounds than along the 100-pixel side.
  EXPECT_GE(alpha_at(layer, 50, 49), 250);
  EXPECT_LE(alpha_at(layer, 50, 0), 5);
}

TEST(GradientFeather, RampFollowsTheItemAndDeviceTransforms) {
  doc::Item item = feathered_box(100, 50);
  // The item moved 100 points right, the page drawn at twice its size.
  images::Pixmap layer = opaque_white(500, 100);
  // The item moves before the page scales: item x 0, 50 and 100 land on device x 200, 300 and 400.
  fade_layer(layer, Transform::scale(2, 2), item, Transform::translate(100, 0));
  EXPECT_EQ(alpha_at(layer, 0, 50), 255);  // left of the ramp: start opacity
  EXPECT_GE(alpha_at(layer, 200, 50), 253);
  EXPECT_NEAR(alpha_at(layer, 300, 50), 127, 2);
  EXPECT_EQ(alpha_at(layer, 450, 50), 0);  // beyond it: end opacity
}

TEST(GradientFeather, RadialAndCoincidentVector) {
  doc::Item item = feathered_box(100, 50);
  item.extras.mut().effects->gradient_feather.radial = true;
  images::Pixmap layer = opaque_white(100, 50);
  fade_layer(layer, Transform::identity(), item, Transform::identity());
  EXPECT_GE(alpha_at(layer, 50, 25), 250);
  EXPECT_LE(alpha_at(layer, 0, 25), 3);  // the short side's middle is at the end
  EXPECT_NEAR(alpha_at(layer, 75, 25), 127, 3);

  item.extras.mut().effects->gradient_feather.vector = doc::PointPair{{50, 25}, {50, 25}};
  item.extras.mut().effects->gradient_feather.end = 0.5f;
  layer = opaque_white(100, 50);
  fade_layer(layer, Transform::identity(), item, Transform::identity());
  // With both points equal the ramp has no length, and the end opacity covers the whole layer: 0.5
  // becomes 128 at both samples, whatever their distance from the point.
  EXPECT_EQ(alpha_at(layer, 10, 10), 128);
  EXPECT_EQ(alpha_at(layer, 60, 30), 128);
}

TEST(GradientFeather, ClipAndSingularPlacementLeavePixelsAlone) {
  doc::Item item = feathered_box(100, 50);
  images::Pixmap layer = opaque_white(100, 50);
  fade_layer(layer, Transform::identity(), item, Transform::identity(),
                         Box{0, 0, 50, 50});
  EXPECT_EQ(alpha_at(layer, 99, 25), 255);
  EXPECT_LT(alpha_at(layer, 49, 25), 255);

  images::Pixmap untouched = opaque_white(10, 10);
  // A scale of zero has no inverse, so the ramp cannot be placed and the layer must keep its
  // bytes.
  fade_layer(untouched, Transform::scale(0, 0), item, Transform::identity());
  EXPECT_EQ(untouched, opaque_white(10, 10));
}

}  // namespace
}  // namespace qw::render
