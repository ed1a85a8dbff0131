/*
 * Checks, walks and measures a dock layout, which is an optional tree of split, tabs and stack
 * nodes plus a list of floating groups. validate_layout is the gate that enforces counts, depth,
 * unique ids and sane geometry, and reports the first problem it meets. The lookup functions
 * return views or pointers into the layout they were given, so their results last only as long as
 * that layout stays unchanged. The rectangle functions at the end use no layout at all: they turn
 * numbers into positions and tolerate bad input by returning nothing or the rectangle unchanged.
 */
#include "qw/desktop/docking/model.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>

namespace qw::desktop::docking {
namespace {

// NaN and infinity fail, while negative values down to -limit pass, because coordinates may lie
// left of or above the origin.
bool finite_within(float v, float limit) { return std::isfinite(v) && std::fabs(v) <= limit; }

// Negative zero passes: it compares equal to zero.
bool size_value_ok(float v, float limit) { return std::isfinite(v) && !(v < 0) && v <= limit; }

// An absent height is valid and so is zero; only a height that is present gets checked.
bool height_ok(const std::optional<float>& h) { return !h || size_value_ok(*h, kMaxExtent); }

// The ids seen so far, for the whole layout.
class IdCheck {
 public:
  // The limit is tested before the insert, so once kMaxPanels ids are held the next one gives
  // LimitExceeded even if it is also a duplicate.
  std::optional<DockingError> add(std::string_view id) {
    if (seen_.size() >= kMaxPanels) return DockingError::LimitExceeded;
    if (!seen_.insert(id).second) return DockingError::DuplicatePanel;
    return std::nullopt;
  }

 private:
  // Holds views, not copies, so the layout being checked must outlive this set and stay unmodified
  // meanwhile.
  std::unordered_set<std::string_view> seen_;
};

}  // namespace

std::string_view docking_error_text(DockingError e) {
  switch (e) {
    case DockingError::LimitExceeded: return "docking layout exceeds its size or depth limit";
    case DockingError::DuplicatePanel: return "panel occurs in more than one docking location";
    case DockingError::PanelNotFound: return "source panel is not present in the docking layout";
    case DockingError::DestinationMissing: return "docking destination is no longer present";
    case DockingError::ActiveOutOfBounds: return "active docking tab is out of bounds";
    case DockingError::InvalidGeometry: return "docking geometry is not finite and bounded";
    case DockingError::PlacementUnsupported: return "docking destination does not support this placement";
    case DockingError::NotPermitted: return "this panel does not allow the requested docking operation";
  }
  // Reached only for a value outside the enumerators. The switch has no default, which lets a
  // compiler warn when a new error lacks its text.
  return "docking layout exceeds its size or depth limit";
}

// A ratio may run from 0 to 1 and a fixed size from 0 to kMaxExtent, both ends included.
bool split_size_is_valid(const SplitSize& s) {
  return size_value_ok(s.value, s.kind == SplitKind::Ratio ? 1.0f : kMaxExtent);
}

// Unlike a split size, a floating width or height of zero is refused; x and y may be negative.
bool floating_rect_is_valid(const FloatRect& r) {
  return finite_within(r.x, kMaxExtent) && finite_within(r.y, kMaxExtent) && finite_within(r.width, kMaxExtent) &&
         std::isfinite(r.height) && r.width > 0 && r.height > 0 && r.height <= kMaxExtent;
}

// Walks the tree with its own stack instead of recursion, so a tree that is far too deep is
// reported as an error and does not exhaust the call stack. One IdCheck serves the tree and the
// floating groups, which is what catches a panel that is both docked and floating.
std::optional<DockingError> validate_layout(const DockLayout& layout) {
  if (layout.floating.size() > kMaxFloatingGroups) return DockingError::LimitExceeded;
  IdCheck ids;
  if (layout.root) {
    // The root counts as level 1, so a tree of exactly kMaxDepth levels still passes.
    std::vector<std::pair<const Node*, std::size_t>> stack{{&*layout.root, 1}};
    std::size_t count = 0;
    while (!stack.empty()) {
      auto [node, level] = stack.back();
      stack.pop_back();
      if (++count > kMaxNodes || level > kMaxDepth) return DockingError::LimitExceeded;
      if (const SplitNode* s = node->as_split()) {
        if (!split_size_is_valid(s->size)) return DockingError::InvalidGeometry;
        // The first child is taken from the stack first.
        stack.emplace_back(&*s->second, level + 1);
        stack.emplace_back(&*s->first, level + 1);
      } else if (const TabsNode* t = node->as_tabs()) {
        if (t->panels.size() > kMaxGroupPanels) return DockingError::LimitExceeded;
        // An empty tabs node is legal, but only with active 0. With two panels, active 1 passes
        // and active 2 fails; with none, active 1 fails.
        if (t->active >= t->panels.size() && !(t->active == 0 && t->panels.empty()))
          return DockingError::ActiveOutOfBounds;
        for (const PanelId& p : t->panels)
          if (auto e = ids.add(p)) return e;
      } else if (const StackNode* k = node->as_stack()) {
        if (k->entries.size() > kMaxGroupPanels) return DockingError::LimitExceeded;
        for (const StackEntry& e : k->entries) {
          if (!height_ok(e.height)) return DockingError::InvalidGeometry;
          if (auto err = ids.add(e.panel)) return err;
        }
      }
    }
  }
  for (const Floating& g : layout.floating) {
    // A floating group must hold at least one panel, so the active check below needs no exception
    // for empty groups as tabs nodes do.
    if (!floating_rect_is_valid(g.rect) || g.panels.empty()) return DockingError::InvalidGeometry;
    if (g.panels.size() > kMaxGroupPanels) return DockingError::LimitExceeded;
    if (g.active >= g.panels.size()) return DockingError::ActiveOutOfBounds;
    for (const PanelId& p : g.panels)
      if (auto e = ids.add(p)) return e;
  }
  return std::nullopt;
}

// Lists ids in tree order, first child before second, then group by group through the floating
// ones. It may be handed a layout that was never validated, so it stops quietly at the node, group
// and panel limits and returns what it has. Duplicates are kept.
std::vector<std::string_view> collect_layout_entries(const DockLayout& layout) {
  std::vector<std::string_view> out;
  auto add_group = [&](auto begin, auto end, auto id_of) {
    for (auto it = begin; it != end && out.size() < kMaxPanels; ++it) out.push_back(id_of(*it));
  };
  if (layout.root) {
    std::vector<const Node*> stack{&*layout.root};
    std::size_t visited = 0;
    while (!stack.empty() && visited < kMaxNodes) {
      if (out.size() >= kMaxPanels) break;
      const Node* node = stack.back();
      stack.pop_back();
      ++visited;
      if (const SplitNode* s = node->as_split()) {
        stack.push_back(&*s->second);
        stack.push_back(&*s->first);
      } else if (const TabsNode* t = node->as_tabs()) {
        add_group(t->panels.begin(), t->panels.end(), [](const PanelId& p) { return std::string_view(p); });
      } else if (const StackNode* k = node->as_stack()) {
        add_group(k->entries.begin(), k->entries.end(),
                  [](const StackEntry& e) { return std::string_view(e.panel); });
      }
    }
  }
  std::size_t groups = 0;
  for (const Floating& g : layout.floating) {
    if (groups++ >= kMaxFloatingGroups || out.size() >= kMaxPanels) break;
    add_group(g.panels.begin(), g.panels.end(), [](const PanelId& p) { return std::string_view(p); });
  }
  return out;
}

// Compares ids exactly, letter case included, and inherits the limits of collect_layout_entries: a
// panel beyond them counts as absent.
bool layout_contains_panel(const DockLayout& layout, std::string_view panel) {
  auto ids = collect_layout_entries(layout);
  return std::find(ids.begin(), ids.end(), panel) != ids.end();
}

// Empty groups are passed over: if the first half of a split holds no panel, the search goes on in
// the second. Null means that the whole subtree is empty.
const PanelId* first_panel_in_tree(const Node& node) {
  if (const SplitNode* s = node.as_split()) {
    if (const PanelId* p = first_panel_in_tree(*s->first)) return p;
    return first_panel_in_tree(*s->second);
  }
  if (const TabsNode* t = node.as_tabs()) return t->panels.empty() ? nullptr : &t->panels.front();
  // A node that is neither split nor tabs is taken to be a stack without a check, so a new node
  // kind would need its own branch here and in the other recursive walks.
  const StackNode& k = *node.as_stack();
  return k.entries.empty() ? nullptr : &k.entries.front().panel;
}

// Appends to out without clearing it, which is how the two recursive calls build up one list in
// order.
void panel_ids_in_subtree(const Node& node, std::vector<std::string_view>& out) {
  if (const SplitNode* s = node.as_split()) {
    panel_ids_in_subtree(*s->first, out);
    panel_ids_in_subtree(*s->second, out);
  } else if (const TabsNode* t = node.as_tabs()) {
    out.insert(out.end(), t->panels.begin(), t->panels.end());
  } else {
    for (const StackEntry& e : node.as_stack()->entries) out.push_back(e.panel);
  }
}

// Searches stack nodes only, so a panel that sits in a tabs node gives null. The result points
// into the node's own entries and must not be kept across a change to them.
StackEntry* find_stack_entry(Node& node, std::string_view panel) {
  if (SplitNode* s = node.as_split()) {
    if (StackEntry* e = find_stack_entry(*s->first, panel)) return e;
    return find_stack_entry(*s->second, panel);
  }
  if (StackNode* k = node.as_stack())
    for (StackEntry& e : k->entries)
      if (e.panel == panel) return &e;
  return nullptr;
}

namespace {
template <class Range, class IdOf>
bool holds_both(const Range& r, std::string_view a, std::string_view b, IdOf id_of) {
  bool has_a = false, has_b = false;
  for (const auto& x : r) {
    // Both flags are tested against each entry, so when a and b are the same id a single entry
    // satisfies both.
    has_a = has_a || id_of(x) == a;
    has_b = has_b || id_of(x) == b;
  }
  return has_a && has_b;
}
}  // namespace

// Sharing a group means being in the same leaf; panels in the two halves of a split do not share
// one.
bool panels_share_group_in_tree(const Node& node, std::string_view a, std::string_view b) {
  if (const SplitNode* s = node.as_split())
    return panels_share_group_in_tree(*s->first, a, b) || panels_share_group_in_tree(*s->second, a, b);
  if (const TabsNode* t = node.as_tabs())
    return holds_both(t->panels, a, b, [](const PanelId& p) -> std::string_view { return p; });
  return holds_both(node.as_stack()->entries, a, b, [](const StackEntry& e) -> std::string_view { return e.panel; });
}

bool panels_share_group(const DockLayout& layout, std::string_view a, std::string_view b) {
  if (layout.root && panels_share_group_in_tree(*layout.root, a, b)) return true;
  for (const Floating& g : layout.floating)
    if (holds_both(g.panels, a, b, [](const PanelId& p) -> std::string_view { return p; })) return true;
  return false;
}

// Cuts rect into first part, divider and second part along the axis. With a width of 1000, gap 10,
// minimum 100 and ratio 0.25, available is 990 and the first part 247.5, so the divider covers
// 247.5 to 257.5 and the second part the rest. With FixedSecond and value 950, wanted is 40 and is
// raised to 100.
std::optional<SplitRects> split_rect(DockRect rect, SplitAxis axis, SplitKind kind, float value, float gap,
                                     float minimum) {
  if (!std::isfinite(rect.min_x) || !std::isfinite(rect.min_y) || !std::isfinite(rect.max_x) ||
      !std::isfinite(rect.max_y))
    return std::nullopt;
  // Finite edges are not enough: with edges near -3e38 and 3e38 the difference overflows a float
  // to infinity.
  if (!std::isfinite(rect.width()) || !std::isfinite(rect.height())) return std::nullopt;
  if (rect.max_x < rect.min_x || rect.max_y < rect.min_y) return std::nullopt;
  if (!std::isfinite(gap) || gap < 0) return std::nullopt;
  if (!std::isfinite(minimum) || minimum < 0) return std::nullopt;
  if (!std::isfinite(value)) return std::nullopt;
  const bool horizontal = axis == SplitAxis::Horizontal;
  const float span = horizontal ? rect.width() : rect.height();
  // A gap wider than the whole span is cut down to it, leaving available at 0 and both parts empty
  // instead of negative.
  const float g = std::min(gap, span);
  const float available = span - g;
  // Kept in double because the product of two large finite floats can overflow a float.
  double wanted = 0;
  switch (kind) {
    case SplitKind::Ratio: wanted = static_cast<double>(value) * available; break;
    case SplitKind::FixedFirst: wanted = value; break;
    case SplitKind::FixedSecond: wanted = static_cast<double>(available) - value; break;
  }
  // Capped at half so that the lower bound never passes the upper one. With available 100 and
  // minimum 80, both parts get 50.
  const float m = std::min(minimum, 0.5f * available);
  const float first = static_cast<float>(std::min(std::max(wanted, static_cast<double>(m)),
                                                  static_cast<double>(available) - m));
  SplitRects out;
  out.first_extent = first;
  out.available = available;
  out.first = out.divider = out.second = rect;
  if (horizontal) {
    // Float rounding in the sums could land just past the edge, so both cuts are held to max_x and
    // the second part cannot get a negative width.
    const float x1 = std::min(rect.min_x + first, rect.max_x);
    const float x2 = std::min(x1 + g, rect.max_x);
    out.first.max_x = x1;
    out.divider.min_x = x1;
    out.divider.max_x = x2;
    out.second.min_x = x2;
  } else {
    const float y1 = std::min(rect.min_y + first, rect.max_y);
    const float y2 = std::min(y1 + g, rect.max_y);
    out.first.max_y = y1;
    out.divider.min_y = y1;
    out.divider.max_y = y2;
    out.second.min_y = y2;
  }
  return out;
}

// Shrinks rect to the bounds if it is too large, then shifts it inside. Bounds that are not
// finite, empty or larger than kMaxExtent cannot be used, and rect comes back untouched.
DockRect constrain_floating_rect(DockRect rect, DockRect bounds) {
  if (!std::isfinite(bounds.min_x) || !std::isfinite(bounds.min_y) || !std::isfinite(bounds.max_x) ||
      !std::isfinite(bounds.max_y))
    return rect;
  const float bw = bounds.width(), bh = bounds.height();
  if (!(bw > 0) || !(bh > 0) || bw > kMaxExtent || bh > kMaxExtent) return rect;
  auto axis = [](float lo, float size, float blo, float bhi) {
    // NaN is tested first because std::max would pass it through. The cap to the bounds comes
    // after the minimum of 1, so bounds narrower than 1 win.
    float s = std::isnan(size) ? 1.0f : std::max(size, 1.0f);
    s = std::min(s, bhi - blo);
    float m = std::isnan(lo) ? blo : std::max(lo, blo);
    // The far edge is applied last; since s fits the bounds, this cannot push the start below blo.
    // For bounds 0 to 800, a span of 700 to 1000 becomes 500 to 800.
    m = std::min(m, bhi - s);
    return std::pair{m, m + s};
  };
  auto [x0, x1] = axis(rect.min_x, rect.width(), bounds.min_x, bounds.max_x);
  auto [y0, y1] = axis(rect.min_y, rect.height(), bounds.min_y, bounds.max_y);
  return DockRect{x0, y0, x1, y1};
}

// Cuts off the overhang at the bottom before constraining, so the rectangle keeps its top where
// there is room for least. With bounds 0 to 800 and a rect from 700 to 1000, least 50 gives 700 to
// 800; least 200 gives 700 to 900, which is then shifted up to 600 to 800.
DockRect fit_torn_off_rect(DockRect rect, DockRect bounds, float least) {
  if (std::isfinite(bounds.max_y) && std::isfinite(rect.min_y) && rect.max_y > bounds.max_y)
    rect.max_y = std::max(bounds.max_y, rect.min_y + (std::isfinite(least) ? std::max(least, 1.0f) : 1.0f));
  return constrain_floating_rect(rect, bounds);
}

}  // namespace qw::desktop::docking
