/*
 * Collects the items a page shows from its parent spread, each paired with the horizontal shift
 * that carries it from the parent's page onto the document's page. The result is empty when an
 * index is out of range, the page shows no parent items, or its parent is not found or has no
 * pages.
 */
#include "qw/doc/parent_items.hpp"

#include <algorithm>

#include "qw/doc/bounds.hpp"

namespace qw::doc {

std::vector<ShownParentItem> shown_parent_items(const Document& d, std::size_t spread_index, std::size_t page_index) {
  std::vector<ShownParentItem> out;
  if (spread_index >= d.spreads.size() || page_index >= d.spreads[spread_index]->pages.size()) return out;
  const Page& page = d.spreads[spread_index]->pages[page_index];
  if (!page.show_parent_items || !page.parent) return out;
  const Spread* parent = nullptr;
  for (const SpreadHandle& p : d.parents)
    if (p->id == *page.parent) {
      parent = &*p;
      break;
    }
  if (parent == nullptr || parent->pages.empty()) return out;
  // A right-hand page takes the parent's last page, but only when the parent has two or more.
  const Page* chosen =
      page.side == PageSide::kRight && parent->pages.size() >= 2 ? &parent->pages.back() : &parent->pages.front();
  // Only x moves: a page at x 612 and a chosen parent page at x 0 give a shift of 612.
  const Transform at = Transform::translate(page.x - chosen->x, 0);
  for (const ItemRef& item : parent->items) {
    if (std::find(page.overridden.begin(), page.overridden.end(), item->id) != page.overridden.end()) continue;
    if (parent->pages.size() > 1) {
      const Box b = item_bounds(*item);
      const double cx = (b.x0 + b.x1) / 2;
      const Page* found = nullptr;
      for (const Page& pp : parent->pages)
        if (cx >= pp.x && cx < pp.x + pp.width) {
          found = &pp;
          break;
        }
      // A centre left of the pages counts for the leftmost one; any other miss, a gap between
      // pages included, counts for the rightmost.
      if (found == nullptr) {
        const auto [lo, hi] = std::minmax_element(parent->pages.begin(), parent->pages.end(),
                                                  [](const Page& a, const Page& b) { return a.x < b.x; });
        found = cx < lo->x ? &*lo : &*hi;
      }
      if (found != chosen) continue;
    }
    out.push_back({&item, at});
  }
  return out;
}

}  // namespace qw::doc
