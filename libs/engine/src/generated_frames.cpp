/*
 * Picks the page index for a new frame: the caller's page if given, otherwise the first whose
 * margin box overlaps no item on its spread, otherwise a page inserted into the document.
 */
#include "qw/base/box_overlap.hpp"
#include "qw/engine/generated_frames.hpp"

#include <algorithm>

#include "qw/doc/bounds.hpp"
#include "qw/doc/pages.hpp"
#include "qw/engine/queries_pages.hpp"

namespace qw::engine {

namespace {

bool margin_box_taken(const doc::Document& d, const PageMarginBox& page) {
  const Box box{page.left, page.top, page.right, page.bottom};
  return std::ranges::any_of(d.spreads[page.spread]->items,
                             [&](const doc::ItemRef& item) { return overlaps(doc::item_bounds(*item), box); });
}

}  // namespace

std::size_t page_for_generated_frame(doc::Document& d, std::optional<std::size_t> asked) {
  if (asked) return *asked;
  const std::vector<PageMarginBox> boxes = page_margin_boxes(d);
  std::size_t pages = 0;
  // Stops at the first box with `parent` set; three earlier boxes, all taken, leave `pages` at 3,
  // the new page's index.
  for (; pages < boxes.size() && !boxes[pages].parent; ++pages)
    if (!margin_box_taken(d, boxes[pages])) return pages;
  if (pages == 0) return 0;
  const doc::Page* last = doc::page_at(d, pages - 1);
  if (!doc::insert_pages(d, pages - 1, 1, last ? last->parent : std::nullopt)) return 0;
  return pages;
}

}  // namespace qw::engine
