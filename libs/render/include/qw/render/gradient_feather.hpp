#pragma once
// The gradient feather effect: an item drawn into a layer of its own fades
// out along a linear or radial ramp of opacity laid out in the item's own
// coordinates, so the ramp moves, turns and scales with the item.
#include "qw/base/geom.hpp"
#include "qw/doc/item.hpp"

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

// The ramp of the item's gradient feather over its visible bounds; the
// item's layer is faded along it by apply_gradient_feather
// (item_paint.hpp).
FeatherRamp gradient_feather_ramp(const doc::Item& item);

}  // namespace qw::render
