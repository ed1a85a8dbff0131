/*
 * Finds the box whose centre is closest to a point, and tells whether a page is the one closest to
 * an x position within its spread. A later candidate must be strictly nearer to win, so the
 * earlier of two equal ones stays.
 */
#include "qw/engine/nearest.hpp"

#include <cmath>
#include <compare>

#include "qw/doc/bounds.hpp"
#include "qw/doc/story.hpp"

namespace qw::engine {
namespace {

Point centre_of(const Box& b) { return {(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2}; }

// IEEE totalOrder "strictly less": a NaN distance sorts after every number
// and so never replaces a best one.
bool strictly_nearer(double candidate, double best) {
  return std::strong_order(candidate, best) == std::strong_ordering::less;
}

}  // namespace

// Gives nothing for an empty list. The first box is taken without a comparison.
std::optional<NearestItem> nearest_box_to_point(std::span<const Box> bounds, Point point) {
  std::optional<NearestItem> best;
  double best_distance = 0;
  for (std::size_t i = 0; i < bounds.size(); ++i) {
    const Point c = centre_of(bounds[i]);
    const double d = std::hypot(c.x - point.x, c.y - point.y);
    if (!best || strictly_nearer(d, best_distance)) {
      best = NearestItem{i, c};
      best_distance = d;
    }
  }
  return best;
}

bool is_nearest_page_x(double x, std::span<const PageExtent> pages, const PageExtent& page) {
  const PageExtent* best = nullptr;
  double best_distance = 0;
  for (const PageExtent& candidate : pages) {
    if (candidate.spread != page.spread) continue;
    // Stays 0 between the edges, both included. For a page from 100 to 300, x = 60 and x = 340 are
    // each 40 away.
    double d = 0;
    if (x < candidate.left)
      d = candidate.left - x;
    else if (x > candidate.right)
      d = x - candidate.right;
    if (!best || strictly_nearer(d, best_distance)) {
      best = &candidate;
      best_distance = d;
    }
  }
  // False when no listed page belongs to the spread.
  return best && best->page == page.page;
}

}  // namespace qw::engine
