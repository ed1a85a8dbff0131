#pragma once
// Where an item is: its bounds in its container's space, widened by the
// stroke, the visible part of a group, the content area of a frame; the
// fitting of a placed graphic into its frame; and the hit test of a point.
// All are pure functions of an item.
//
// Boxes are (minimum x, minimum y, maximum x, maximum y); the zero box
// stands for no extent.
#include <map>
#include <optional>

#include "qw/base/geom.hpp"
#include "qw/doc/assets.hpp"
#include "qw/doc/item.hpp"

namespace qw::doc {

// The path bounds of an item in its own space; the zero box for a path
// without anchors.
Box path_box(const PathData& path);

// How far a frame's content keeps off its path for the stroke: nothing
// without a stroke or a finite positive weight, else half the weight when
// centred, the whole weight inside, nothing outside.
double stroke_inset(const Stroke& stroke);

// The bounds in the space of the item's container. A group's are the box of
// its children's boxes under its transform.
Box item_bounds(const Item& item);
// item_bounds grown by the stroke's reach and, on open paths, arrowheads.
Box item_visual_bounds(const Item& item);
// What is visible of the item, in its own space: hidden children and the
// states not shown are left out.
Box visible_group_bounds(const Item& item);
// Where a frame's content goes, in the item's own space: inside the stroke
// and, for a text frame, inside its insets.
Box frame_content_area(const Item& item);

// The new transform of the graphic fitted into `frame` (the frame's path
// bounds in its own space); nothing when the fitting is "none" or the
// graphic or the fitting area has no extent.
std::optional<Transform> fit_content_in_frame(const Graphic& graphic, const Box& frame,
                                              Fitting fitting);

// The graphic to draw for the item: the media poster scaled over the placed
// media when the poster's pixel size is known, else the item's graphic.
std::optional<Graphic> graphic_asset(const Item& item,
                                     const std::map<AssetId, Shared<Asset>>& assets);

// Whether a point in the coordinates of the item's parent falls inside the
// item's filled area or within `tolerance` of its outline.
bool item_contains_point(const Item& item, Point point, double tolerance);

}  // namespace qw::doc
