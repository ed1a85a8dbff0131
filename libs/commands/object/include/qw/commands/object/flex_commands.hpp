#pragma once
// Flex Rodove containers: items whose `flex` options lay their children out
// in rows or columns. The layout is run again after every edit
// (`refresh_flex_layouts` fills the engine's after-edit hook); the commands
// make, convert, take apart and set up containers and reorder children.
#include <span>
#include <vector>

#include "qw/base/geom.hpp"
#include "qw/base/ids.hpp"
#include "qw/doc/document.hpp"
#include "qw/engine/command.hpp"

namespace qw::commands {

// The rows of the flex group, in table order.
std::vector<engine::CommandDescriptor> flex_commands();

// Lays out every container of the document's spreads and parent spreads.
// Spreads without a container are neither copied nor changed.
void refresh_flex_layouts(doc::Document& doc);

enum class FlexAxis : bool { kX, kY };

struct AxisArrangement {
  bool arranged = false;
  double mean_gap = 0;  // may be negative: overlaps up to 0.5 pt count
};

// The gap between each box and the next, in the order given, along the
// axis: the next one's start less this one's end (negative where they
// overlap); none for fewer than two boxes.
std::vector<double> item_gaps(std::span<const Box> boxes, bool horizontal);
// Whether the boxes follow one another along the axis (within 0.5 pt).
AxisArrangement arranged_along_axis(const std::vector<Box>& boxes, FlexAxis axis);
// The options of a new container for children with these boxes (at least
// one): a row or column when they are arranged so, else a wrapping row.
doc::FlexLayout infer_flex_layout(const std::vector<Box>& boxes);
// A child dropped inside its container takes the place in the order
// nearest to where it now lies; anything else is left alone.
void place_moved_flex_child(doc::Document& doc, ItemId id);
// `start` widened by the bounds of every item; coordinates that are not
// numbers never replace numbers.
Box union_item_bounds(const std::vector<doc::ItemRef>& items, Box start);

}  // namespace qw::commands
