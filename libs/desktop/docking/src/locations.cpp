/*
 * Turns a panel's place in a dock layout into a Location that can outlive its removal, and puts
 * the panel back from one. location_of_panel searches the floating groups, then the dock tree, and
 * describes the place by its neighbours: an anchor panel, a tab or split placement, and the size
 * or stack state that went with it. restore_panel_at_location takes such a record for a panel the
 * layout does not hold, works on a copy and replaces the layout only once the result validates, so
 * a refusal leaves it untouched.
 */
#include "qw/desktop/docking/locations.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "qw/desktop/docking/actions.hpp"

namespace qw::desktop::docking {
namespace {

// The side of a split that a child fills: the second child of a Vertical split is Bottom.
Zone side_zone(SplitAxis axis, bool in_first) {
  if (axis == SplitAxis::Horizontal) return in_first ? Zone::Left : Zone::Right;
  return in_first ? Zone::Top : Zone::Bottom;
}

std::vector<std::string_view> ids_of(const std::vector<PanelId>& panels) {
  return {panels.begin(), panels.end()};
}

// Rewrites a tab group holding just this panel as a stack of one open entry without a height; the
// caller then sets the recorded values. A group the panel shares with others stays as it is.
void lone_tab_to_stack(Node& node, std::string_view panel) {
  if (SplitNode* s = node.as_split()) {
    lone_tab_to_stack(*s->first, panel);
    lone_tab_to_stack(*s->second, panel);
    return;
  }
  if (TabsNode* t = node.as_tabs(); t && t->panels.size() == 1 && t->panels.front() == panel)
    node = Node::stack({StackEntry{PanelId(panel), true, std::nullopt}});
}

bool is_lone_tab(const Node& node, std::string_view panel) {
  const TabsNode* t = node.as_tabs();
  return t && t->panels.size() == 1 && t->panels.front() == panel;
}

// Finds the split that has the panel alone on one side and gives it the size. If the panel joined
// a group instead, no split matches and no size changes.
bool set_split_size_beside(Node& node, std::string_view panel, SplitSize size) {
  SplitNode* s = node.as_split();
  if (!s) return false;
  if (is_lone_tab(*s->first, panel) || is_lone_tab(*s->second, panel)) {
    s->size = size;
    return true;
  }
  return set_split_size_beside(*s->first, panel, size) || set_split_size_beside(*s->second, panel, size);
}

// Wraps the subtree holding exactly the sibling panels in a new split with the panel at its side.
// With siblings b and c and zone Left, the group [b, c] becomes a Horizontal split of a and [b,
// c].
bool split_beside_subtree(Node& node, std::string_view panel, const std::set<std::string_view>& siblings, Zone zone,
                          SplitSize size) {
  std::vector<std::string_view> ids;
  panel_ids_in_subtree(node, ids);
  // Equal counts plus membership mean equal sets, as a valid layout holds no panel twice; order
  // and inner arrangement don't matter. A sibling that has left the subtree, or a newcomer in it,
  // prevents the match.
  if (ids.size() == siblings.size() &&
      std::all_of(ids.begin(), ids.end(), [&](std::string_view id) { return siblings.count(id) > 0; })) {
    const SplitAxis axis = (zone == Zone::Top || zone == Zone::Bottom) ? SplitAxis::Vertical : SplitAxis::Horizontal;
    Node newcomer = Node::tabs({PanelId(panel)});
    // Moved out first, because the new split takes over this very node and the old content becomes
    // its child.
    Node old = std::move(node);
    node = (zone == Zone::Left || zone == Zone::Top) ? Node::split(axis, size, std::move(newcomer), std::move(old))
                                                     : Node::split(axis, size, std::move(old), std::move(newcomer));
    return true;
  }
  if (SplitNode* s = node.as_split())
    return split_beside_subtree(*s->first, panel, siblings, zone, size) ||
           split_beside_subtree(*s->second, panel, siblings, zone, size);
  return false;
}

// Zero and kMaxExtent itself are accepted; NaN and infinities are not.
bool height_ok(float h) { return std::isfinite(h) && !(h < 0) && h <= kMaxExtent; }

}  // namespace

// In the group a, b, c, panel b gets anchor a and goes before c, while c gets anchor a and no
// panel to go before. A panel alone in its group gets no anchor, which tells location_in_tree to
// look for a neighbour across a split.
std::optional<Location> location_in_group(const std::vector<std::string_view>& group, std::string_view panel) {
  auto it = std::find(group.begin(), group.end(), panel);
  if (it == group.end()) return std::nullopt;
  Location l;
  for (std::string_view id : group)
    if (id != panel) {
      l.anchor = PanelId(id);
      break;
    }
  std::optional<PanelId> before;
  if (it + 1 != group.end()) before = PanelId(*(it + 1));
  l.placement = Placement::tab(std::move(before));
  return l;
}

std::optional<Location> location_in_tree(const Node& node, std::string_view panel) {
  if (const TabsNode* t = node.as_tabs()) return location_in_group(ids_of(t->panels), panel);
  if (const StackNode* k = node.as_stack()) {
    auto e = std::find_if(k->entries.begin(), k->entries.end(), [&](const StackEntry& x) { return x.panel == panel; });
    if (e == k->entries.end()) return std::nullopt;
    std::vector<std::string_view> ids;
    for (const StackEntry& x : k->entries) ids.push_back(x.panel);
    std::optional<Location> l = location_in_group(ids, panel);
    // The entry was found above, so the group lookup has a value here.
    l->stack = std::pair{e->open, e->height};
    return l;
  }
  const SplitNode& s = *node.as_split();
  bool in_first = true;
  std::optional<Location> l = location_in_tree(*s.first, panel);
  if (!l) {
    in_first = false;
    l = location_in_tree(*s.second, panel);
  }
  if (!l) return std::nullopt;
  const Node& other = in_first ? *s.second : *s.first;
  // Only the innermost split with a panel on its other side fills this in; outer splits then see
  // an anchor and leave it alone. For a beside [b, c], the anchor is b and the siblings are b and
  // c, so the panel can return beside the whole group and not just beside b.
  if (!l->anchor)
    if (const PanelId* p = first_panel_in_tree(other)) {
      l->anchor = *p;
      l->placement = Placement::split(side_zone(s.axis, in_first));
      l->size = s.size;
      std::vector<std::string_view> ids;
      panel_ids_in_subtree(other, ids);
      l->sibling.assign(ids.begin(), ids.end());
    }
  return l;
}

std::variant<Location, DockingError> location_of_panel(const DockLayout& layout, std::string_view panel) {
  if (auto e = validate_layout(layout)) return *e;
  for (const Floating& g : layout.floating)
    if (std::optional<Location> l = location_in_group(ids_of(g.panels), panel)) {
      l->floating = g.rect;
      return *l;
    }
  if (layout.root)
    if (std::optional<Location> l = location_in_tree(*layout.root, panel)) return *l;
  return DockingError::PanelNotFound;
}

std::optional<DockingError> restore_panel_at_location(DockLayout& layout, std::string_view panel,
                                                      const Location& where) {
  if (auto e = validate_layout(layout)) return e;
  if (layout_contains_panel(layout, panel)) return DockingError::DuplicatePanel;
  if (where.size && !split_size_is_valid(*where.size)) return DockingError::InvalidGeometry;
  if (where.stack && where.stack->second && !height_ok(*where.stack->second)) return DockingError::InvalidGeometry;
  DockLayout copy = layout;
  auto open_at = [&]() {
    return apply_action_in_place(copy, action::OpenAt{PanelId(panel), *where.anchor, where.placement});
  };
  if (where.floating) {
    if (!floating_rect_is_valid(*where.floating)) return DockingError::InvalidGeometry;
    // The recorded rectangle is used only for a group made anew; joining an anchor's group leaves
    // that group's own rectangle out of it.
    if (!where.anchor) {
      copy.floating.push_back(Floating{{PanelId(panel)}, 0, *where.floating});
    } else {
      // An anchor that has since moved into the dock tree counts as missing, so a floating place
      // is not restored as a docked one.
      const bool anchor_floats = std::any_of(copy.floating.begin(), copy.floating.end(), [&](const Floating& g) {
        return std::find(g.panels.begin(), g.panels.end(), *where.anchor) != g.panels.end();
      });
      if (!anchor_floats) return DockingError::DestinationMissing;
      if (auto e = open_at()) return e;
    }
  } else if (!where.anchor) {
    // No anchor and no rectangle means the panel was alone in the dock, a place that exists again
    // only while the dock is empty.
    if (copy.root) return DockingError::DestinationMissing;
    copy.root = Node::tabs({PanelId(panel)});
  } else if (!layout_contains_panel(copy, *where.anchor)) {
    return DockingError::DestinationMissing;
  } else if (where.placement.is_edge_split() && !where.sibling.empty()) {
    if (where.sibling.size() > kMaxPanels) return DockingError::LimitExceeded;
    std::set<std::string_view> siblings(where.sibling.begin(), where.sibling.end());
    // Duplicates would make the set smaller than the list, and the anchor has to be one of the
    // siblings.
    if (siblings.size() != where.sibling.size() || !siblings.count(*where.anchor))
      return DockingError::PlacementUnsupported;
    if (!copy.root) return DockingError::DestinationMissing;
    if (!split_beside_subtree(*copy.root, panel, siblings, where.placement.zone, where.size.value_or(SplitSize{})))
      return DockingError::DestinationMissing;
  } else {
    if (auto e = open_at()) return e;
    // The split made by opening the panel gets its recorded size only afterwards, once the panel
    // stands in the tree.
    if (where.size && copy.root) set_split_size_beside(*copy.root, panel, *where.size);
  }
  // A panel that was alone in its stack comes back as a lone tab group, so it is made a stack
  // entry before its open state and height are set. If it landed among other tabs, no entry is
  // found and the stack state is dropped.
  if (where.stack && copy.root) {
    lone_tab_to_stack(*copy.root, panel);
    if (StackEntry* e = find_stack_entry(*copy.root, panel)) {
      e->open = where.stack->first;
      e->height = where.stack->second;
    }
  }
  if (auto e = validate_layout(copy)) return e;
  layout = std::move(copy);
  return std::nullopt;
}

}  // namespace qw::desktop::docking
