/*
 * Turns an item's gradient feather into a ramp of two points and two opacities: a stored vector
 * gives the points directly, else they come from the item's visible bounds.
 */
#include "qw/render/gradient_feather.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "qw/doc/bounds.hpp"

namespace qw::render {
namespace {

float opacity_255ths(float v) {
  // NaN is tested first because std::clamp would let it through.
  const float clamped = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
  return std::round(clamped * 255.0f) / 255.0f;
}

}  // namespace

FeatherRamp gradient_feather_ramp(const doc::Item& item) {
  const doc::GradientFeather& gf = item.extras->effects->gradient_feather;
  FeatherRamp ramp;
  ramp.start_alpha = opacity_255ths(gf.start);
  ramp.end_alpha = opacity_255ths(gf.end);
  ramp.radial = gf.radial;
  if (gf.vector) {
    ramp.from = gf.vector->start;
    ramp.to = gf.vector->end;
    return ramp;
  }
  const Box box = doc::visible_group_bounds(item);
  const Point centre = box.center();
  const double w = box.width(), h = box.height();
  if (gf.radial) {
    ramp.from = centre;
    ramp.to = centre + Point{std::max(w, h) * 0.5, 0};
    return ramp;
  }
  const double theta = gf.angle * std::numbers::pi / 180.0;
  // Half the box's extent along the angle, so the ramp just spans the box: 200 by 100 gives 100 at
  // 0 degrees and 50 at 90.
  const double m = (w * std::abs(std::cos(theta)) + h * std::abs(std::sin(theta))) * 0.5;
  // y grows downwards, so the angle turns counter-clockwise on the page.
  const Point d{m * std::cos(theta), -m * std::sin(theta)};
  ramp.from = centre - d;
  ramp.to = centre + d;
  return ramp;
}

}  // namespace qw::render
