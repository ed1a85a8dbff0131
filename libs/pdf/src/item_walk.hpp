#pragma once
// The item walks of the document, as the PDF's drawing, forms, media and
// buttons take them.
#include "qw/doc/item_walk.hpp"

namespace qw::pdf {

using doc::walk_items;
using doc::walk_parent_items;
using doc::walk_spread_items;

}  // namespace qw::pdf
