/*
 * Computes docking sizes and positions without drawing anything: tab widths, size limits of nodes,
 * split bounds, stack rows with their seams, and the drop target under a pointer. node_size_limits
 * climbs from tabs_limits at the leaves, and its minima and maxima feed split_extent_bounds, which
 * stack_seam_heights uses as well. stack_geometry produces the seams that stack_seam_heights later
 * turns into new stored heights after a drag. The functions keep no state between calls, so
 * callers pass the same metrics to each of them within a frame.
 */
#include "qw/desktop/docking/area_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace qw::desktop::docking {
namespace {

// Upper bound for extents. A float near this size still resolves sixteenths, so sums and
// differences of capped values stay usable.
constexpr float kCap = 1'000'000.0f;
constexpr std::size_t kMaxRegions = 4096;

float capped(float v) { return std::min(v, kCap); }

// All four edges count as inside, so a point on a shared edge is in both rectangles;
// find_drop_target settles that by search order.
bool contains(const DockRect& r, ImVec2 p) { return p.x >= r.min_x && p.x <= r.max_x && p.y >= r.min_y && p.y <= r.max_y; }

}  // namespace

// False also for empty and inverted rectangles, so code behind this test can divide by the width
// or height.
bool rect_is_usable(const DockRect& r) {
  return std::isfinite(r.min_x) && std::isfinite(r.min_y) && std::isfinite(r.max_x) && std::isfinite(r.max_y) &&
         r.width() > 0 && r.height() > 0 && r.width() <= kCap && r.height() <= kCap;
}

// One common minimum for all tabs. A tab that wants less than that keeps its own width: 30 wanted
// with a minimum of 50 gives a least width of 30.
TabFit fit_tabs(std::span<const float> wanted, std::size_t active, float available, float minimum, float button) {
  std::vector<float> least;
  for (float w : wanted) least.push_back(std::isfinite(w) ? std::min(std::clamp(w, 0.0f, kCap), minimum) : 0.0f);
  return fit_whole_tabs(wanted, least, active, available, button);
}

// Tries three layouts in turn: each tab at its wanted width, all tabs shrunk under a common cap,
// or some tabs hidden behind an overflow button. `visible` lists pairs of index and width in
// ascending index order. Wanted widths 100 and 60 with least widths 40 and 130 available give a
// cap of about 70, so 70 and 60.
TabFit fit_whole_tabs(std::span<const float> wanted, std::span<const float> least, std::size_t active,
                      float available, float button) {
  TabFit out;
  const std::size_t n = wanted.size();
  if (n == 0) return out;
  available = std::isfinite(available) ? std::clamp(available, 0.0f, kCap) : 0.0f;
  std::vector<float> w(n), m(n);
  for (std::size_t i = 0; i < n; ++i) {
    w[i] = std::isfinite(wanted[i]) ? std::clamp(wanted[i], 0.0f, kCap) : 0.0f;
    // A tab with no usable least width is not shrunk: its least becomes its wanted width.
    const float l = i < least.size() && std::isfinite(least[i]) ? least[i] : w[i];
    // Keeps each least between 0 and the wanted width, which width_at relies on.
    m[i] = std::clamp(l, 0.0f, w[i]);
  }
  // Each chosen tab at min(wanted, max(cap, least)), the cap as high as
  // the room lets it.
  auto width_at = [&](std::size_t i, float cap) { return std::min(w[i], std::max(cap, m[i])); };
  auto sum_at = [&](const std::vector<std::size_t>& chosen, float cap) {
    float sum = 0;
    for (std::size_t i : chosen) sum += width_at(i, cap);
    return sum;
  };
  // Expects the least widths of `chosen` to fit in `room`; both callers test that first.
  auto shrink = [&](const std::vector<std::size_t>& chosen, float room) {
    float hi = 0;
    for (std::size_t i : chosen) hi = std::max(hi, w[i]);
    float cap = hi;
    if (sum_at(chosen, hi) > room) {
      float lo = 0;
      // The sum never falls as the cap rises, so bisection works. `lo` is the side that fits,
      // starting at 0 where each tab has its least width, and taking `lo` at the end keeps the
      // tabs within the room.
      for (int step = 0; step < 32; ++step) {
        const float mid = (lo + hi) / 2;
        if (sum_at(chosen, mid) <= room) lo = mid;
        else hi = mid;
      }
      cap = lo;
    }
    for (std::size_t i : chosen) out.visible.emplace_back(i, width_at(i, cap));
  };
  std::vector<std::size_t> all(n);
  std::iota(all.begin(), all.end(), std::size_t{0});
  const float total = std::accumulate(w.begin(), w.end(), 0.0f);
  if (total <= available) {
    for (std::size_t i = 0; i < n; ++i) out.visible.emplace_back(i, w[i]);
    return out;
  }
  // A lone tab is cut to the space instead of being hidden, so it gets no overflow button.
  if (n == 1) {
    out.visible.emplace_back(0, available);
    return out;
  }
  if (std::accumulate(m.begin(), m.end(), 0.0f) <= available) {
    shrink(all, available);
    return out;
  }
  out.overflow = true;
  // Never wider than the space, so the room left for tabs is not negative.
  out.button = std::min(button, available);
  const float room = available - out.button;
  // An active index past the end falls back to the last tab.
  const std::size_t shown = std::min(active, n - 1);
  // The active tab stays, cut to the room where it alone is wider.
  if (m[shown] >= room) {
    out.visible.emplace_back(shown, std::max(room, 0.0f));
    return out;
  }
  std::vector<std::size_t> chosen;
  // The active tab's least width is reserved first, then the others are tried in order. One that
  // is too wide is skipped, and a later one may still fit: least widths 50, 80, 30 with the first
  // active and room 90 show the first and third.
  float used = m[shown];
  for (std::size_t i = 0; i < n; ++i) {
    if (i == shown) {
      chosen.push_back(i);
    } else if (used + m[i] <= room) {
      chosen.push_back(i);
      used += m[i];
    }
  }
  // Space left over after choosing widens the chosen tabs again, up to their wanted widths.
  shrink(chosen, room);
  return out;
}

// A lone panel that allows nothing needs no tab to grab, close or drop on. An empty group counts
// as having a header, and without a query the default permissions decide.
bool group_shows_header(std::span<const PanelId> panels, const PermissionQuery& permissions) {
  if (panels.size() != 1) return true;
  const PanelPermissions p = permissions ? permissions(panels.front()) : PanelPermissions{};
  return p.movable || p.floatable || p.closable || p.accepts_tabs;
}

// Minima win over maxima: a maximum below its minimum is raised to it, so std::clamp with the pair
// stays defined.
NodeLimits tabs_limits(std::span<const PanelId> panels, const AreaMetrics& m, const PermissionQuery& permissions) {
  if (panels.empty()) return {0, m.header_height, kCap, kCap};
  const PanelSizeLimits p = panel_size_limits();
  NodeLimits l;
  l.min_width = std::max(p.min_width, m.min_body);
  l.min_height = std::max(p.min_height, m.min_body);
  l.max_width = std::max(std::min(p.max_width, kCap), l.min_width);
  l.max_height = std::max(std::min(p.max_height, kCap), l.min_height);
  // Minimum and maximum grow by the same header height, because the panel limits cover the body
  // alone.
  if (group_shows_header(panels, permissions)) {
    l.min_height = capped(l.min_height + m.header_height);
    l.max_height = capped(l.max_height + m.header_height);
  }
  return l;
}

// Recurses through splits and combines the children's limits. Each panel is given the same
// panel_size_limits.
NodeLimits node_size_limits(const Node& node, const AreaMetrics& m, const PermissionQuery& permissions) {
  if (const TabsNode* t = node.as_tabs()) return tabs_limits(t->panels, m, permissions);
  const PanelSizeLimits p = panel_size_limits();
  if (const StackNode* k = node.as_stack()) {
    if (k->entries.empty()) return {0, 0, kCap, kCap};
    NodeLimits l;
    l.min_width = std::max(p.min_width, m.min_body);
    float h = 0;
    // A closed entry needs its header alone. With a header of 24 and a body minimum of 60, one
    // open and one closed entry need 24 + 60 + 24 = 108.
    for (const StackEntry& e : k->entries) h += m.header_height + (e.open ? std::max(p.min_height, m.min_body) : 0.0f);
    l.min_height = capped(h);
    l.max_width = std::max(std::min(p.max_width, kCap), l.min_width);
    l.max_height = kCap;
    return l;
  }
  const SplitNode& s = *node.as_split();
  const NodeLimits a = node_size_limits(*s.first, m, permissions);
  const NodeLimits b = node_size_limits(*s.second, m, permissions);
  NodeLimits l;
  // Along the split axis the extents add up together with the gap.
  auto along = [&](float amin, float bmin, float amax, float bmax, float& mn, float& mx) {
    mn = capped(amin + bmin + m.gap);
    mx = capped(std::max(amax + bmax + m.gap, mn));
  };
  // Across the axis both sides share one extent, so the larger minimum and the smaller maximum
  // hold. Minima 100 and 350 with maxima 300 and 500 give 350 for both.
  auto across = [&](float amin, float bmin, float amax, float bmax, float& mn, float& mx) {
    mn = capped(std::max(amin, bmin));
    mx = capped(std::max(std::min(amax, bmax), mn));
  };
  if (s.axis == SplitAxis::Horizontal) {
    along(a.min_width, b.min_width, a.max_width, b.max_width, l.min_width, l.max_width);
    across(a.min_height, b.min_height, a.max_height, b.max_height, l.min_height, l.max_height);
  } else {
    along(a.min_height, b.min_height, a.max_height, b.max_height, l.min_height, l.max_height);
    across(a.min_width, b.min_width, a.max_width, b.max_width, l.min_width, l.max_width);
  }
  return l;
}

// Gives the range for the first side's extent. With 500 available, minima 100 and 150 and maxima
// 320 and 300, the minima allow 100 to 350 and the maxima narrow that to 200 to 320.
std::pair<float, float> split_extent_bounds(float avail, float a, float b, float first_max, float second_max) {
  // Minima that do not fit are scaled down in proportion: 80 and 120 in 100 become 40 and 60,
  // which pins the first side at 40.
  const float scale = a + b > avail ? avail / std::max(a + b, 1.0f) : 1.0f;
  const float lower = std::min(a * scale, avail);
  const float upper0 = std::min(std::max(avail - b * scale, lower), avail);
  const float lower2 = std::max(lower, avail - second_max);
  const float upper2 = std::min(upper0, first_max);
  // When the maxima cannot both be met, they are dropped and the range from the minima stands.
  if (lower2 <= upper2) return {lower2, upper2};
  return {lower, upper0};
}

namespace {
// A stored height is a share, not a final size. The floor of 1 keeps the total above zero as soon
// as one entry is open.
float entry_weight(const StackEntry& e, const AreaMetrics& m) {
  return std::max(e.height.value_or(m.min_body), 1.0f);
}
}  // namespace

// Stacks rows from top to bottom, each a header plus a share of the body space. Open entries
// weighing 100 and 300 in 200 of body space get 50 and 150.
StackGeometry stack_geometry(const StackNode& stack, DockRect rect, const AreaMetrics& m) {
  StackGeometry g;
  const std::size_t n = stack.entries.size();
  if (n == 0) return g;
  const float height = rect.height();
  double total = 0;
  for (const StackEntry& e : stack.entries)
    if (e.open) total += entry_weight(e, m);
  // When the headers alone overfill the rectangle they split its height evenly, and the body space
  // is then zero.
  const float header = std::min(m.header_height, height / static_cast<float>(n));
  const float body_space = std::max(0.0f, height - std::min(static_cast<float>(n) * m.header_height, height));
  float y = rect.min_y;
  std::vector<std::size_t> seam_rows;
  for (std::size_t i = 0; i < n; ++i) {
    const StackEntry& e = stack.entries[i];
    const float body =
        e.open && total > 0 ? static_cast<float>(entry_weight(e, m) * static_cast<double>(body_space) / total) : 0.0f;
    StackRow row;
    // Clamped to the bottom edge so that rounding cannot push a row outside; the next row starts
    // at the clamped end, which leaves no gaps.
    row.entry = {rect.min_x, y, rect.max_x, std::min(y + header + body, rect.max_y)};
    row.header = {rect.min_x, y, rect.max_x, std::min(y + header, row.entry.max_y)};
    row.body = body;
    g.rows.push_back(row);
    if (body_space > 0 && e.open) seam_rows.push_back(i);
    y = row.entry.max_y;
  }
  // Points on screen per unit of weight, which stack_seam_heights uses to turn a drag distance
  // into a height.
  const float unit = total > 0 ? static_cast<float>(body_space / total) : 0.0f;
  // A seam joins an open row to the next open one, skipping closed rows between them. The last
  // open row has nothing to trade space with and gets none.
  for (std::size_t i : seam_rows) {
    std::size_t j = i + 1;
    while (j < n && !stack.entries[j].open) ++j;
    if (j >= n) continue;
    const float edge = g.rows[i].entry.max_y;
    DockRect seam{rect.min_x, std::max(edge - 1, rect.min_y), rect.max_x, std::min(edge + 1, rect.max_y)};
    g.seams.push_back(StackSeam{i, j, seam, unit});
  }
  return g;
}

// Returns new stored heights for the two entries. Their sum is kept, so the other rows do not
// move. With weights 100 and 300, a unit of 0.5 and a drag of 20, the upper row goes from 50 to 70
// points and the weights become 140 and 260, as long as the minima allow it.
std::optional<std::pair<float, float>> stack_seam_heights(const StackNode& stack, const StackSeam& seam, float delta,
                                                          const AreaMetrics& m, float upper_min, float lower_min) {
  if (delta == 0 || !std::isfinite(delta) || !(seam.unit > 0)) return std::nullopt;
  const float wi = entry_weight(stack.entries[seam.upper], m);
  const float wj = entry_weight(stack.entries[seam.lower], m);
  const float pair = wi + wj;
  const float n = seam.unit * pair;
  float mi = std::max(upper_min, m.min_body), mj = std::max(lower_min, m.min_body);
  // Minima too large for the pair shrink in proportion, so the bounds below do not cross.
  if (mi + mj > n) {
    const float s = n / std::max(mi + mj, 1.0f);
    mi *= s;
    mj *= s;
  }
  auto [lo, hi] = split_extent_bounds(n, mi, mj, std::max(kCap, mi), std::max(kCap, mj));
  const float current = wi * seam.unit;
  const float next = std::clamp(current + delta, lo, hi);
  float w = (next - current) / seam.unit + wi;
  // Keeps both weights between 1 and kCap: the lower bound on `w` is also the upper bound on the
  // other one.
  w = std::clamp(w, std::max(pair - kCap, 1.0f), std::min(pair - 1, kCap));
  return std::pair{w, pair - w};
}

// Missing and unusable rectangles are skipped; with none left the result is `start`, cut to
// `limit`.
float rightmost_valid_edge(std::span<const std::optional<DockRect>> rects, float start, float limit) {
  float edge = start;
  for (const auto& r : rects)
    if (r && rect_is_usable(*r)) edge = std::max(edge, r->max_x);
  return std::min(edge, limit);
}

// Settles a drop in three steps: the topmost region under the pointer, then its header for a place
// among the tabs, then its body for a zone. Nothing is returned where no drop should be offered.
std::optional<DropTarget> find_drop_target(std::span<const DropRegion> regions, ImVec2 pointer,
                                           std::string_view dragged) {
  if (regions.empty() || regions.size() > kMaxRegions) return std::nullopt;
  if (!std::isfinite(pointer.x) || !std::isfinite(pointer.y)) return std::nullopt;
  const DropRegion* region = nullptr;
  // Walked from the back because regions are added in drawing order, so the last match lies on
  // top.
  for (auto it = regions.rbegin(); it != regions.rend(); ++it)
    if (rect_is_usable(it->group) && contains(it->group, pointer)) {
      region = &*it;
      break;
    }
  if (!region || region->tabs.size() > kMaxGroupPanels) return std::nullopt;
  // Also true for a region that lists no tabs, as a group without a header does. Dropping a
  // group's sole panel on itself would change nothing.
  const bool only_dragged = std::all_of(region->tabs.begin(), region->tabs.end(),
                                        [&](const auto& t) { return t.first == dragged; });
  if (region->anchor == dragged && only_dragged) return std::nullopt;
  if (region->header && rect_is_usable(*region->header) && contains(*region->header, pointer)) {
    // A header that takes no tabs ends the search instead of falling through to the edge zones.
    if (!region->accepts_tabs) return std::nullopt;
    const DockRect& h = *region->header;
    std::optional<PanelId> before;
    float x = 0;
    bool found = false;
    // The tab the pointer stands before in reading order: its centre
    // past the pointer, rightwards or, tabs from the right, leftwards.
    const bool from_right = region->tabs_from_right;
    // With tabs centred at 50 and 150 and the pointer at 100, the drop goes before the second tab
    // and the marker stands at its left edge. Hidden tabs have no rectangle and are passed over.
    for (const auto& [panel, r] : region->tabs)
      if (r && rect_is_usable(*r) &&
          (from_right ? (r->min_x + r->max_x) / 2 < pointer.x : (r->min_x + r->max_x) / 2 > pointer.x)) {
        before = panel;
        x = from_right ? r->max_x : r->min_x;
        found = true;
        break;
      }
    // Past the last visible tab `before` stays empty, which appends, and the marker stands after
    // the outermost tab.
    if (!found) {
      std::vector<std::optional<DockRect>> rects;
      for (const auto& t : region->tabs) rects.push_back(t.second);
      if (from_right) {
        x = h.max_x;
        for (const auto& r : rects)
          if (r && rect_is_usable(*r)) x = std::min(x, r->min_x);
        x = std::max(x, h.min_x);
      } else {
        x = rightmost_valid_edge(rects, h.min_x, h.max_x);
      }
    }
    return DropTarget{region->anchor, Placement::tab(std::move(before)), region->group,
                      DockRect{std::max(x - 1, h.min_x), h.min_y, std::min(x + 1, h.max_x), h.max_y}};
  }
  Zone zone = Zone::Center;
  // Regions not marked as docked offer no edge zones, so their whole body counts as Center.
  if (region->docked) {
    auto z = drop_zone_at(region->group, 0, pointer);
    if (!z) return std::nullopt;
    zone = *z;
  }
  if (!region->docked || zone == Zone::Center) {
    // Center would put the panel into a group it is already in, so that is refused here.
    const bool holds_dragged = std::any_of(region->tabs.begin(), region->tabs.end(),
                                           [&](const auto& t) { return t.first == dragged; });
    if (!region->accepts_tabs || holds_dragged) return std::nullopt;
    zone = Zone::Center;
  }
  auto preview = zone_preview_rect(zone, region->group);
  if (!preview) return std::nullopt;
  return DropTarget{region->anchor, Placement::split(zone), *preview, std::nullopt};
}

}  // namespace qw::desktop::docking
