#pragma once
// Anchored objects that push text aside: one at a custom position with a
// text wrap, shown, wraps the text of every frame on its spread that it
// overlaps where the composition of its story placed it, as a page item's
// wrap does. The text of other stories then follows the story that holds
// the object.
#include "qw/doc/anchored.hpp"
#include "qw/doc/document.hpp"

namespace qw::compose {

// Whether the anchored object pushes text aside.
bool wraps_text(const doc::AnchoredObject& object);

// Whether the story holds such an object.
bool has_wrapping_anchored_objects(const doc::Story& story);

}  // namespace qw::compose
