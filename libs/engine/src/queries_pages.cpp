/*
 * Works out the area inside a page's margins, copies margin and column settings by page index, and
 * maps page numbers to spreads. Boxes are shifted by the page's x, so pages of one spread share
 * its horizontal coordinates.
 */
#include "qw/engine/queries_pages.hpp"

#include <cmath>

namespace qw::engine {
namespace {

PageMarginBox margin_box(bool parent, std::size_t spread, const doc::Page& page) {
  const Box box = page_margin_box(page);
  PageMarginBox b;
  b.parent = parent;
  b.spread = spread;
  b.page_id = page.id;
  b.left = box.x0;
  b.top = box.y0;
  b.right = box.x1;
  b.bottom = box.y1;
  return b;
}

}  // namespace

Box page_margin_box(const doc::Page& page) {
  // A left page has its outside margin on the left; other sides are laid out as right pages. With
  // x 600, width 600, inside 50 and outside 30, a left page runs from 630 to 1150.
  const bool left_page = page.side == doc::PageSide::kLeft;
  const double margin_left = left_page ? page.margins.outside : page.margins.inside;
  const double margin_right = left_page ? page.margins.inside : page.margins.outside;
  Box b{page.x + margin_left, page.margins.top, page.x + page.width - margin_right, page.height - page.margins.bottom};
  // Margins wider than the page leave an empty box, not a reversed one: left 70 and right 60 on a
  // width of 100 give 70 to 40, and the 40 is raised to 70.
  if (!std::isnan(b.x0) && b.x1 < b.x0) b.x1 = b.x0;
  if (!std::isnan(b.y0) && b.y1 < b.y0) b.y1 = b.y0;
  return b;
}

std::vector<PageMarginBox> page_margin_boxes(const doc::Document& doc) {
  std::vector<PageMarginBox> out;
  for (bool parent : {false, true}) {
    const auto& list = parent ? doc.parents : doc.spreads;
    for (std::size_t s = 0; s < list.size(); ++s)
      for (const auto& page : list[s]->pages) out.push_back(margin_box(parent, s, page));
  }
  return out;
}

std::vector<PageMarginsSnapshot> snapshot_page_margins_and_columns(const std::vector<doc::Page>& pages,
                                                                   const std::vector<std::uint64_t>& indexes) {
  std::vector<PageMarginsSnapshot> out;
  for (std::uint64_t i : indexes) {
    if (i >= pages.size()) continue;
    const doc::Page& p = pages[i];
    out.push_back({p.margins, static_cast<std::size_t>(i), p.columns.positions, p.columns.gutter, p.columns.count});
  }
  return out;
}

std::vector<std::size_t> spread_indices_of_page_numbers(const std::vector<std::uint64_t>& numbers,
                                                        const std::vector<doc::SpreadHandle>& spreads) {
  std::vector<std::size_t> out;
  for (std::uint64_t n : numbers) {
    // Numbers count from 1. Zero must go before `n - 1`, which would wrap around.
    if (n == 0) continue;
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < spreads.size(); ++i) {
      sum += spreads[i]->pages.size();
      // With spreads of 1, 2 and 2 pages, number 3 fails 2 < 1, passes 2 < 3 and gives index 1.
      // Numbers past the last page add nothing.
      if (n - 1 < sum) {
        out.push_back(i);
        break;
      }
    }
  }
  return out;
}

}  // namespace qw::engine
