#pragma once
// The window a designer types in: the Properties panel shown, Pages and
// Layers docked as tabs behind it, Swatches floating over the canvas's
// right side.
#include "qw/desktop/docking/model.hpp"

namespace qw::bench {

inline desktop::docking::DockLayout properties_with_tabs_behind() {
  using namespace desktop::docking;
  DockLayout layout;
  layout.root = Node::tabs({"properties", "pages", "layers"}, 0);
  layout.floating.push_back(Floating{{"swatches"}, 0, FloatRect{940, 420, 260, 320}});
  return layout;
}

}  // namespace qw::bench
