#pragma once
// Anchored objects that push text aside: one at a custom position with a
// text wrap, shown, wraps the text of every frame on its spread that it
// overlaps where the composition of its story placed it, as a page item's
// wrap does. The text of other stories then follows the story that holds
// the object. An inline one that jumps text moves the lines of its own
// story after its line.
#include "qw/doc/item_index.hpp"

namespace qw::compose {

using doc::has_wrapping_anchored_objects;
using doc::wraps_text;
using doc::moves_own_lines;
using doc::has_anchored_objects_moving_lines;

}  // namespace qw::compose
