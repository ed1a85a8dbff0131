#pragma once
// The parent-page items a document page shows.
#include <cstddef>
#include <vector>

#include "qw/base/geom.hpp"
#include "qw/doc/document.hpp"

namespace qw::doc {

struct ShownParentItem {
  const ItemRef* item = nullptr;  // a top-level item of the parent spread
  Transform at;                   // from the parent spread onto the page's spread
};

// The top-level items of its parent that page `page` of spread `spread`
// shows, in the parent's order: those of the parent page on the page's
// side (a right-hand page shows a two-page parent's right page, an item
// counting as on the page its centre lies over), less those the page
// overrides; none where the page shows no parent items.
std::vector<ShownParentItem> shown_parent_items(const Document& d, std::size_t spread, std::size_t page);

}  // namespace qw::doc
