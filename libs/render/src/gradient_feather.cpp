#include "qw/render/gradient_feather.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "qw/doc/bounds.hpp"

namespace qw::render {
namespace {

float opacity_255ths(float v) {
  const float clamped = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
  return std::round(clamped * 255.0f) / 255.0f;
}

// Where along the ramp (0 at its start, 1 at its end) the point lies.
double ramp_position(const FeatherRamp& ramp, Point p) {
  const Point axis = ramp.to - ramp.from;
  const double len2 = axis.x * axis.x + axis.y * axis.y;
  if (ramp.radial) {
    const double radius = std::max(std::sqrt(len2), 0.001);
    const Point d = p - ramp.from;
    return std::sqrt(d.x * d.x + d.y * d.y) / radius;
  }
  // A ramp of no length: everything lies beyond its end.
  if (!(len2 > 0)) return 1.0;
  const Point d = p - ramp.from;
  return (d.x * axis.x + d.y * axis.y) / len2;
}

}  // namespace

FeatherRamp gradient_feather_ramp(const doc::Item& item) {
  const doc::GradientFeather& gf = item.effects.gradient_feather;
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
  const double m = (w * std::abs(std::cos(theta)) + h * std::abs(std::sin(theta))) * 0.5;
  // y grows downwards, so the angle turns counter-clockwise on the page.
  const Point d{m * std::cos(theta), -m * std::sin(theta)};
  ramp.from = centre - d;
  ramp.to = centre + d;
  return ramp;
}

void apply_gradient_feather(images::Pixmap& layer, const Transform& page_to_device,
                            const doc::Item& item, const Transform& item_xf,
                            const std::optional<Box>& clip) {
  const auto to_item = item_xf.then(page_to_device).invert();
  if (!to_item) return;
  const FeatherRamp ramp = gradient_feather_ramp(item);
  const std::size_t w = layer.width, h = layer.height;
  if (layer.pixels.size() < w * h * 4) return;

  std::size_t x0 = 0, y0 = 0, x1 = w, y1 = h;
  if (clip) {
    auto limit = [](double v, std::size_t n) {
      if (!(v > 0)) return std::size_t{0};
      return static_cast<std::size_t>(std::min(std::ceil(v), static_cast<double>(n)));
    };
    // Pixels whose centres lie inside the clip.
    x0 = limit(clip->x0 - 0.5, w);
    y0 = limit(clip->y0 - 0.5, h);
    x1 = limit(clip->x1 - 0.5, w);
    y1 = limit(clip->y1 - 0.5, h);
  }
  for (std::size_t y = y0; y < y1; ++y) {
    for (std::size_t x = x0; x < x1; ++x) {
      const Point p = to_item->apply({static_cast<double>(x) + 0.5, static_cast<double>(y) + 0.5});
      const double t = std::clamp(ramp_position(ramp, p), 0.0, 1.0);
      const double alpha = ramp.start_alpha + (ramp.end_alpha - ramp.start_alpha) * t;
      std::uint8_t* px = &layer.pixels[(y * w + x) * 4];
      for (int k = 0; k < 4; ++k)
        px[k] = static_cast<std::uint8_t>(std::lround(px[k] * alpha));
    }
  }
}

}  // namespace qw::render
