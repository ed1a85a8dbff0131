#pragma once
// Copies of the records that commands copy on the way to a change. A copy
// duplicates a record's own members and keeps its shared parts shared: a
// copied story shares its tables, notes, anchors, cross-references, index
// references, anchored objects and editorial notes; a copied group shares
// its children. Each of those is copied in its own turn when changed.
#include "qw/base/shared.hpp"
#include "qw/doc/item.hpp"
#include "qw/doc/story.hpp"

namespace qw::engine {


}  // namespace qw::engine
