#pragma once
// Drawing of one page item and everything inside it: whether it is drawn at
// all, the layers its opacity, blend mode, isolation and knockout need, the
// walk of groups and multi-state objects, and the plain painting of an item
// (fill, content, form-field placeholder, stroke).
#include "qw/base/geom.hpp"
#include "qw/doc/document.hpp"
#include "qw/render/display_list.hpp"
#include "qw/render/page_renderer.hpp"

namespace qw::render {

// The walk: draws `item` placed by `parent_xf` (the item's parent
// coordinates to spread coordinates).
void draw_item(PageRenderer& renderer, DisplayList& list, const PageDrawParams& params,
               const doc::Item& item, const Transform& parent_xf, const ParentInstance& instance);

// Plain painting of one item whose outline is `item_path` (item coordinates)
// placed by `item_xf` (item to spread coordinates): fill, content, form-field
// placeholder, stroke. Item painting with effects calls it for the item's
// own content.
void paint_item(PageRenderer& renderer, DisplayList& list, const PageDrawParams& params,
                const doc::Item& item, const PathRef& item_path, const Transform& item_xf,
                const ParentInstance& instance);

// The stroke allowance of the item's bounds: the weight, or
// max(weight, 0.5) × 5.5 with an arrowhead at either end.
double stroke_allowance(const doc::Stroke& stroke);

}  // namespace qw::render
