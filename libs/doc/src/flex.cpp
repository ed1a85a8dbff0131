/*
 * Places the children of a flex container in lines and, where an axis is automatic, resizes the
 * container to fit them. layout_flex does the arithmetic on plain boxes and returns offsets, with
 * Axes turning row and column into one main and one cross axis; flex_lines breaks the children
 * into lines and justify_line shares out what each line leaves free. apply_flex_layout writes the
 * result back into an item, and refresh_flex_items runs that over a tree, inner containers before
 * outer ones because an inner one may change size.
 */
#include "qw/doc/flex.hpp"

#include <algorithm>
#include <cmath>

#include "qw/doc/bounds.hpp"
#include "qw/geom/shapes.hpp"

namespace qw::doc {
namespace {

// Absorbs rounding, so that a line that fits exactly does not wrap and a container or child
// already in place does not count as changed.
constexpr double kEpsilon = 0.000001;

double sane(double v) { return std::isfinite(v) && v > 0 ? v : 0; }

struct Axes {
  bool row;
  double main(const Box& b) const { return row ? b.width() : b.height(); }
  double cross(const Box& b) const { return row ? b.height() : b.width(); }
};

}  // namespace

namespace {

// A line of a flex container: its children, their length along the main
// axis with the gaps, and the cross size of the largest.
struct FlexLine {
  std::vector<std::size_t> children;
  double length = 0;
  double cross = 0;
};

// The children in lines: one, or where the container wraps, as many as
// fit `available` each.
std::vector<FlexLine> flex_lines(const std::vector<Box>& children, const Axes& ax, double gap_main, double available,
                                 bool wrapping) {
  // With 100 available, a gap of 10 and three children of 40, the second brings the line to 90 and
  // the third would make it 140, so it starts a second line. A child longer than `available` gets
  // a line to itself and runs over.
  std::vector<FlexLine> lines;
  for (std::size_t i = 0; i < children.size(); ++i) {
    double m = ax.main(children[i]);
    if (lines.empty() || (wrapping && !lines.back().children.empty() &&
                          lines.back().length + gap_main + m > available + kEpsilon))
      lines.emplace_back();
    FlexLine& line = lines.back();
    line.length += (line.children.empty() ? 0 : gap_main) + m;
    line.children.push_back(i);
    line.cross = std::max(line.cross, ax.cross(children[i]));
  }
  return lines;
}

// Where a line's first child starts and the spacing between its children,
// the line leaving `free` of the main axis as the justification shares it.
std::pair<double, double> justify_line(FlexJustify justify, double free, std::size_t count, double gap_main) {
  const double n = static_cast<double>(count);
  // A line that is full or too long keeps the start at 0 and the plain gap, whatever the
  // justification.
  double start = 0, spacing = gap_main;
  if (free > 0) {
    // With 60 free, three children and a gap of 10, space-between gives start 0 and spacing 40,
    // space-around 10 and 30, space-evenly 15 and 25.
    switch (justify) {
      case FlexJustify::kFlexStart: break;
      case FlexJustify::kCenter: start = free / 2; break;
      case FlexJustify::kFlexEnd: start = free; break;
      case FlexJustify::kSpaceBetween:
        // A single child has nothing to be spaced from, and n - 1 would be 0; it stays at the
        // start.
        if (count >= 2) spacing = free / (n - 1) + gap_main;
        break;
      case FlexJustify::kSpaceAround:
        start = free / (2 * n);
        spacing = free / n + gap_main;
        break;
      case FlexJustify::kSpaceEvenly:
        start = free / (n + 1);
        spacing = free / (n + 1) + gap_main;
        break;
    }
  }
  return {start, spacing};
}

}  // namespace

// The offsets are in the order of `children` and say how far each box must move from where it is
// now, so laying out boxes already in place gives offsets of zero. Padding and gaps that are
// negative, infinite or NaN count as 0.
FlexResult layout_flex(const FlexLayout& s, const Box& container,
                       const std::vector<Box>& children) {
  const bool row = s.direction == FlexDirection::kRow || s.direction == FlexDirection::kRowReverse;
  const bool reverse =
      s.direction == FlexDirection::kRowReverse || s.direction == FlexDirection::kColumnReverse;
  Axes ax{row};
  Insets pad{sane(s.padding.top), sane(s.padding.left), sane(s.padding.bottom),
             sane(s.padding.right)};
  double gap_main = sane(row ? s.gap_h : s.gap_v);
  double gap_cross = sane(row ? s.gap_v : s.gap_h);
  double main_start = row ? pad.left : pad.top, main_end = row ? pad.right : pad.bottom;
  double cross_start = row ? pad.top : pad.left, cross_end = row ? pad.bottom : pad.right;
  FlexSize main_mode = row ? s.width : s.height;
  FlexSize cross_mode = row ? s.height : s.width;

  double available = std::max(ax.main(container) - main_start - main_end, 0.0);

  // An automatic main size has no limit to wrap at, so all children then stay in one line.
  const bool wrapping = s.wrap && main_mode == FlexSize::kFixed;
  const std::vector<FlexLine> lines = flex_lines(children, ax, gap_main, available, wrapping);

  double extent = available;
  if (main_mode == FlexSize::kAuto) {
    extent = 0;
    for (const FlexLine& l : lines) extent = std::max(extent, l.length);
  }
  double content_cross = 0;
  for (std::size_t i = 0; i < lines.size(); ++i)
    content_cross += lines[i].cross + (i > 0 ? gap_cross : 0);
  double available_cross = cross_mode == FlexSize::kFixed
                               ? std::max(ax.cross(container) - cross_start - cross_end, 0.0)
                               : content_cross;

  FlexResult result;
  result.container = container;
  // The container grows or shrinks from its x0, y0 corner, which stays put.
  if (main_mode == FlexSize::kAuto) {
    double size = main_start + extent + main_end;
    (row ? result.container.x1 : result.container.y1) = (row ? container.x0 : container.y0) + size;
  }
  if (cross_mode == FlexSize::kAuto) {
    double size = cross_start + content_cross + cross_end;
    (row ? result.container.y1 : result.container.x1) = (row ? container.y0 : container.x0) + size;
  }

  // Centre and end alignment move the lines as one block in the cross axis. With an automatic
  // cross size the two lengths are equal and the block stays at 0; in a fixed container that is
  // too small it goes negative, and the lines stick out.
  double block = 0;
  if (s.align == FlexAlign::kCenter) block = (available_cross - content_cross) * 0.5;
  if (s.align == FlexAlign::kEnd) block = available_cross - content_cross;

  result.offsets.assign(children.size(), Point{});
  result.first_line_spacing = gap_main;
  double cross_offset = block;
  double origin_main = row ? container.x0 : container.y0;
  double origin_cross = row ? container.y0 : container.x0;
  for (std::size_t li = 0; li < lines.size(); ++li) {
    const FlexLine& line = lines[li];
    const auto [start, spacing] = justify_line(s.justify, extent - line.length, line.children.size(), gap_main);
    if (li == 0) result.first_line_spacing = spacing;
    double pos = start;
    for (std::size_t i : line.children) {
      const Box& c = children[i];
      double m = ax.main(c), cr = ax.cross(c);
      // Reversed, positions are mirrored in the extent: at an extent of 100, a child of 30 at
      // position 0 goes to 70.
      double main_pos = reverse ? extent - pos - m : pos;
      double cross_pos = cross_offset;
      if (s.align == FlexAlign::kCenter) cross_pos += (line.cross - cr) * 0.5;
      if (s.align == FlexAlign::kEnd) cross_pos += line.cross - cr;
      pos += m + spacing;
      double new_main = origin_main + main_start + main_pos;
      double new_cross = origin_cross + cross_start + cross_pos;
      result.offsets[i] = row ? Point{new_main - c.x0, new_cross - c.y0}
                              : Point{new_cross - c.x0, new_main - c.y0};
    }
    cross_offset += line.cross + gap_cross;
  }
  return result;
}

namespace {

std::vector<Box> child_boxes(const Content::Group& group) {
  std::vector<Box> boxes;
  boxes.reserve(group.items.size());
  for (const ItemRef& child : group.items) boxes.push_back(item_bounds(*child));
  return boxes;
}

}  // namespace

std::optional<double> flex_main_spacing(const Item& item) {
  const auto* group = item.content.group();
  if (!item.extras->flex || !group || group->items.empty()) return std::nullopt;
  return layout_flex(*item.extras->flex, path_box(item.path), child_boxes(*group)).first_line_spacing;
}

bool apply_flex_layout(Item& item) {
  auto* group = item.content.group();
  if (!item.extras->flex || !group) return false;
  Box container = path_box(item.path);
  FlexResult r = layout_flex(*item.extras->flex, container, child_boxes(*group));
  bool changed = false;
  if (std::abs(r.container.width() - container.width()) > kEpsilon ||
      std::abs(r.container.height() - container.height()) > kEpsilon) {
    item.path = geom::make_rect_path({r.container.x0, r.container.y0},
                                     {r.container.x1, r.container.y1});
    changed = true;
  }
  for (std::size_t i = 0; i < group->items.size(); ++i) {
    Point d = r.offsets[i];
    // mut() is called only for children that move, so a settled layout leaves their records alone.
    if (std::hypot(d.x, d.y) <= kEpsilon) continue;
    Item& child = group->items[i].mut();
    child.xf.e += d.x;
    child.xf.f += d.y;
    changed = true;
  }
  return changed;
}

namespace {

// The item is a flex container or holds one at any depth.
bool flex_tree_has_container(const Item& item, int depth) {
  if (item.extras->flex) return true;
  const auto* group = item.content.group();
  if (!group || depth >= kMaxItemDepth) return false;
  return std::any_of(group->items.begin(), group->items.end(),
                     [&](const ItemRef& c) { return flex_tree_has_container(*c, depth + 1); });
}

void refresh_at(std::vector<ItemRef>& items, int depth) {
  for (ItemRef& ref : items) {
    // A subtree with no flex container is passed over before mut() is called on it.
    if (!flex_tree_has_container(*ref, depth)) continue;
    Item& item = ref.mut();
    // Children first: their flex layout may change their bounds, which the layout of this item
    // then measures.
    if (auto* group = item.content.group(); group && depth < kMaxItemDepth)
      refresh_at(group->items, depth + 1);
    if (item.extras->flex) apply_flex_layout(item);
  }
}

}  // namespace

void refresh_flex_items(std::vector<ItemRef>& items) { refresh_at(items, 0); }

}  // namespace qw::doc
