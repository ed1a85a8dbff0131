#pragma once
// The gradient feather effect: an item drawn into a layer of its own fades
// out along a linear or radial ramp of opacity laid out in the item's own
// coordinates, so the ramp moves, turns and scales with the item.
#include <optional>

#include "qw/base/geom.hpp"
#include "qw/doc/item.hpp"
#include "qw/images/image.hpp"

namespace qw::render {

// The ramp in the item's own coordinates: from `from` (opacity `start`) to
// `to` (opacity `end`), as `radial` says; a radial ramp is centred on
// `from` with the radius |to − from|, at least 0.001.
struct FeatherRamp {
  bool radial = false;
  Point from;
  Point to;
  float start_alpha = 1;  // whole 255ths
  float end_alpha = 0;
};

// The ramp of the item's gradient feather over its visible bounds.
FeatherRamp gradient_feather_ramp(const doc::Item& item);

// Multiplies every pixel of `layer` (premultiplied RGBA, the item's own
// layer after its content is drawn) by the ramp's opacity at the pixel's
// centre; beyond the ends the end opacities continue. `page_to_device`
// and `item_xf` place the item's coordinates on the layer's pixels. Only
// pixels inside `clip` (device pixels), when given, are touched; a
// singular placement leaves the layer as it is.
void apply_gradient_feather(images::Pixmap& layer, const Transform& page_to_device,
                            const doc::Item& item, const Transform& item_xf,
                            const std::optional<Box>& clip = std::nullopt);

}  // namespace qw::render
