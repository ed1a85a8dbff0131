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

// Six panels shown at once: Properties over Pages, Layers over Paragraph
// Styles, docked side by side, and Swatches and Character Styles floating
// over the canvas.
inline desktop::docking::DockLayout six_panels_shown() {
  using namespace desktop::docking;
  DockLayout layout;
  layout.root = Node::split(SplitAxis::Horizontal, {},
                            Node::split(SplitAxis::Vertical, {}, Node::tabs({"properties"}), Node::tabs({"pages"})),
                            Node::split(SplitAxis::Vertical, {}, Node::tabs({"layers"}), Node::tabs({"paragraphStyles"})));
  layout.floating.push_back(Floating{{"swatches"}, 0, FloatRect{940, 420, 260, 320}});
  layout.floating.push_back(Floating{{"characterStyles"}, 0, FloatRect{940, 80, 260, 300}});
  return layout;
}

}  // namespace qw::bench
