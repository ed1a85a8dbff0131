/*
 * Applies one docking action at a time to a layout tree and its floating groups. The two public
 * apply functions go through apply, which checks the layout, asks for permissions when given a
 * query, runs the action on a copy and assigns the copy back once the result validates too, so a
 * refused action leaves the caller's layout as it was. apply_action_in_place skips those steps and
 * edits the layout it is given. Moves are a remove_panel followed by an insert_panel, with a
 * StackEntry carrying the panel between them. Errors are returned as values, and an empty optional
 * means success.
 */
#include "qw/desktop/docking/actions.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qw::desktop::docking {
namespace {

using Err = std::optional<DockingError>;
constexpr Err kOk = std::nullopt;

// Consumes the node and returns what is left of it, or nothing when it became empty, so the caller
// can drop that side. With a split of A beside the single tab B, removing B returns A alone.
// `slot` keeps the first match found; it stays empty when the panel is not in the tree.
std::optional<Node> remove_from_tree(Node node, std::string_view panel, std::optional<StackEntry>& slot) {
  if (SplitNode* s = node.as_split()) {
    // Both children are moved out and rebuilt even when the first side held the panel, so both
    // must be written back below before the split is returned.
    std::optional<Node> first = remove_from_tree(std::move(*s->first), panel, slot);
    std::optional<Node> second = remove_from_tree(std::move(*s->second), panel, slot);
    // Reusing the split's own children keeps its axis and size.
    if (first && second) {
      *s->first = std::move(*first);
      *s->second = std::move(*second);
      return node;
    }
    // With one side gone the survivor takes the split's place, and the split's axis and size go
    // with it. With both gone the empty result travels further up.
    if (first) return first;
    return second;
  }
  if (TabsNode* t = node.as_tabs()) {
    // A tab has no open flag or height of its own, so its entry is made open and without a height.
    // A stack entry is moved out whole and keeps both.
    if (auto removed = remove_from_tab_list(t->panels, t->active, panel); removed && !slot)
      slot = StackEntry{std::move(*removed), true, std::nullopt};
    if (t->panels.empty()) return std::nullopt;
    return node;
  }
  // Dereferenced unchecked: a node that is neither split nor tabs must be a stack.
  StackNode& k = *node.as_stack();
  auto it = std::find_if(k.entries.begin(), k.entries.end(), [&](const StackEntry& e) { return e.panel == panel; });
  if (it != k.entries.end()) {
    if (!slot) slot = std::move(*it);
    k.entries.erase(it);
  }
  if (k.entries.empty()) return std::nullopt;
  return node;
}

// Linear search that gives the first match, or nothing. `id_of` lets one search serve plain panel
// ids and stack entries.
template <class Range, class IdOf>
std::optional<std::size_t> index_in(const Range& r, std::string_view id, IdOf id_of) {
  for (std::size_t i = 0; i < r.size(); ++i)
    if (id_of(r[i]) == id) return i;
  return std::nullopt;
}

std::string_view id_of_panel(const PanelId& p) { return p; }
std::string_view id_of_entry(const StackEntry& e) { return e.panel; }

// Where a tab or Center placement puts the newcomer in a group.
template <class Range, class IdOf>
std::size_t insert_position(const Range& group, std::size_t anchor_index, const Placement& placement, IdOf id_of) {
  // Callers deal with edge splits before asking, so a Split placement here means Center. In the
  // group A, B, C with anchor B this gives 2, right after B; a tab placement gives 3 without
  // `before`, 1 before B, and 3 when `before` is not in the group.
  if (placement.kind == Placement::Kind::Split) return anchor_index + 1;
  if (!placement.before) return group.size();
  return index_in(group, *placement.before, id_of).value_or(group.size());
}

// Finds the leaf holding the anchor and places the entry there; false means the anchor is not in
// this subtree. The entry is moved from after the anchor is found, so a failed search of the first
// side leaves it whole for the second.
bool insert_into_tree(Node& node, StackEntry& entry, std::string_view anchor, const Placement& placement) {
  if (SplitNode* s = node.as_split())
    return insert_into_tree(*s->first, entry, anchor, placement) ||
           insert_into_tree(*s->second, entry, anchor, placement);
  std::optional<std::size_t> at;
  if (const TabsNode* t = node.as_tabs()) at = index_in(t->panels, anchor, id_of_panel);
  else at = index_in(node.as_stack()->entries, anchor, id_of_entry);
  if (!at) return false;
  // An edge split wraps the anchor's whole group, not just its tab: Zone::Right on group G gives a
  // horizontal split with G first and the newcomer second.
  if (placement.is_edge_split()) {
    const Zone z = placement.zone;
    const SplitAxis axis = (z == Zone::Left || z == Zone::Right) ? SplitAxis::Horizontal : SplitAxis::Vertical;
    // The newcomer becomes a tab group of its own, so the entry's open flag and height are dropped
    // here.
    Node newcomer = Node::tabs({std::move(entry.panel)});
    // The old content has to leave `node` first, because `node` itself is then overwritten with
    // the split that contains it.
    Node old = std::move(node);
    const bool newcomer_first = z == Zone::Left || z == Zone::Top;
    node = newcomer_first ? Node::split(axis, SplitSize{}, std::move(newcomer), std::move(old))
                          : Node::split(axis, SplitSize{}, std::move(old), std::move(newcomer));
    return true;
  }
  if (TabsNode* t = node.as_tabs()) {
    const std::size_t pos = insert_position(t->panels, *at, placement, id_of_panel);
    t->panels.insert(t->panels.begin() + static_cast<std::ptrdiff_t>(pos), std::move(entry.panel));
    // The newcomer becomes the tab shown.
    t->active = pos;
  } else {
    StackNode& k = *node.as_stack();
    const std::size_t pos = insert_position(k.entries, *at, placement, id_of_entry);
    // A stack takes the entry whole, so an entry moved from one stack to another keeps its open
    // flag and height.
    k.entries.insert(k.entries.begin() + static_cast<std::ptrdiff_t>(pos), std::move(entry));
  }
  return true;
}

// Follows `path` from the root, false for the first child and true for the second; an empty path
// means the root. The size is written at the very end, so each error return leaves the layout
// unchanged.
Err resize_split(DockLayout& layout, const action::ResizeSplit& a) {
  if (a.path.size() > kMaxSplitPath) return DockingError::LimitExceeded;
  if (!split_size_is_valid(a.size)) return DockingError::InvalidGeometry;
  if (!layout.root) return DockingError::DestinationMissing;
  Node* node = &*layout.root;
  for (bool second : a.path) {
    SplitNode* s = node->as_split();
    if (!s) return DockingError::DestinationMissing;
    node = second ? &*s->second : &*s->first;
  }
  SplitNode* s = node->as_split();
  if (!s) return DockingError::DestinationMissing;
  s->size = a.size;
  return kOk;
}

// Searches the tree before the floating groups. In a floating group the active index changes, but
// the order of the groups does not.
Err activate(DockLayout& layout, std::string_view panel) {
  if (layout.root && activate_in_tree(*layout.root, panel)) return kOk;
  for (Floating& g : layout.floating)
    if (auto i = index_in(g.panels, panel, id_of_panel)) {
      g.active = *i;
      return kOk;
    }
  return DockingError::PanelNotFound;
}

Err move(DockLayout& layout, action::Move a) {
  // The anchor must outlast the removal of the panel, so a panel cannot be its own anchor.
  if (a.panel == a.anchor) return DockingError::PlacementUnsupported;
  if (!layout_contains_panel(layout, a.anchor)) return DockingError::DestinationMissing;
  if (a.placement.kind == Placement::Kind::Tab && a.placement.before) {
    // Placing a panel before itself succeeds without a change when it already shares the anchor's
    // group.
    if (*a.placement.before == a.panel)
      return panels_share_group(layout, a.panel, a.anchor) ? kOk : Err(DockingError::PlacementUnsupported);
    // Checked here because insert_position would quietly append when `before` is not in the group.
    if (!panels_share_group(layout, *a.placement.before, a.anchor)) return DockingError::DestinationMissing;
  }
  // The position is worked out after the removal, on the shortened group: moving A before C in A,
  // B, C searches B, C, finds 1 and gives B, A, C.
  std::optional<StackEntry> entry = remove_panel(layout, a.panel);
  if (!entry) return DockingError::PanelNotFound;
  // This can still fail, for example for an edge split at a floating anchor. The panel is already
  // out by then, and apply discards its copy.
  return insert_panel(layout, std::move(*entry), a.anchor, a.placement);
}

// The visitor for DockingAction. std::visit needs an overload for each alternative, so a new
// action type does not compile until it is handled here. The actions come by mutable reference so
// their strings can be moved out.
struct InPlace {
  DockLayout& layout;

  Err operator()(action::Move& a) { return move(layout, std::move(a)); }
  Err operator()(action::Float& a) {
    // Tested before the removal, so a bad rectangle does not cost the panel its place.
    if (!floating_rect_is_valid(a.rect)) return DockingError::InvalidGeometry;
    std::optional<StackEntry> entry = remove_panel(layout, a.panel);
    if (!entry) return DockingError::PanelNotFound;
    layout.floating.push_back(Floating{{std::move(entry->panel)}, 0, a.rect});
    return kOk;
  }
  Err operator()(action::Close& a) {
    return remove_panel(layout, a.panel) ? kOk : Err(DockingError::PanelNotFound);
  }
  Err operator()(action::Activate& a) { return activate(layout, a.panel); }
  Err operator()(action::Open& a) {
    // Opening a panel that is already placed just activates it where it is, and the anchor is
    // ignored.
    if (layout_contains_panel(layout, a.panel)) return activate(layout, a.panel);
    if (!a.anchor) {
      // Without an anchor a panel can start an empty tree but not join an existing one; floating
      // groups do not count here.
      if (layout.root) return DockingError::DestinationMissing;
      layout.root = Node::tabs({std::move(a.panel)});
      return kOk;
    }
    return insert_panel(layout, StackEntry{std::move(a.panel), true, std::nullopt}, *a.anchor, Placement::tab());
  }
  Err operator()(action::OpenAt& a) {
    if (layout_contains_panel(layout, a.panel))
      return move(layout, action::Move{std::move(a.panel), std::move(a.anchor), std::move(a.placement)});
    // The same test as in move, needed again because a panel new to the layout does not pass
    // through move.
    if (a.placement.kind == Placement::Kind::Tab && a.placement.before &&
        !panels_share_group(layout, *a.placement.before, a.anchor))
      return DockingError::DestinationMissing;
    return insert_panel(layout, StackEntry{std::move(a.panel), true, std::nullopt}, a.anchor, a.placement);
  }
  Err operator()(action::MoveFloating& a) {
    if (!floating_rect_is_valid(a.rect)) return DockingError::InvalidGeometry;
    // Any panel of the group identifies it, and the rectangle applies to the whole group.
    for (Floating& g : layout.floating)
      if (index_in(g.panels, a.panel, id_of_panel)) {
        g.rect = a.rect;
        return kOk;
      }
    return DockingError::PanelNotFound;
  }
  Err operator()(action::ResizeSplit& a) { return resize_split(layout, a); }
  Err operator()(action::SetStackOpen& a) {
    // Looks through the tree alone, so a panel in a floating group gives PanelNotFound.
    StackEntry* e = layout.root ? find_stack_entry(*layout.root, a.panel) : nullptr;
    if (!e) return DockingError::PanelNotFound;
    e->open = a.open;
    return kOk;
  }
  Err operator()(action::ResizeStack& a) {
    // Zero is accepted, and an absent height passes too: it clears the stored one.
    if (a.height && !(std::isfinite(*a.height) && !(*a.height < 0) && *a.height <= kMaxExtent))
      return DockingError::InvalidGeometry;
    StackEntry* e = layout.root ? find_stack_entry(*layout.root, a.panel) : nullptr;
    if (!e) return DockingError::PanelNotFound;
    e->height = a.height;
    return kOk;
  }
};

// The permissions an action needs, asked in the table's order.
Err check_permissions(const DockingAction& a, const PermissionQuery& ask) {
  auto need = [&](std::string_view panel, bool PanelPermissions::*flag) -> bool { return ask(panel).*flag; };
  const Err no = DockingError::NotPermitted;
  // An edge split does not join the anchor's group, so the anchor is asked for accepts_tabs just
  // for the other placements.
  auto move_like = [&](const PanelId& panel, const PanelId& anchor, const Placement& placement) -> Err {
    if (!need(panel, &PanelPermissions::movable)) return no;
    if (!placement.is_edge_split() && !need(anchor, &PanelPermissions::accepts_tabs)) return no;
    return kOk;
  };
  if (auto* m = std::get_if<action::Move>(&a)) return move_like(m->panel, m->anchor, m->placement);
  if (auto* m = std::get_if<action::OpenAt>(&a)) return move_like(m->panel, m->anchor, m->placement);
  if (auto* f = std::get_if<action::Float>(&a))
    return need(f->panel, &PanelPermissions::floatable) && need(f->panel, &PanelPermissions::movable) ? kOk : no;
  if (auto* c = std::get_if<action::Close>(&a)) return need(c->panel, &PanelPermissions::closable) ? kOk : no;
  if (auto* o = std::get_if<action::Open>(&a))
    return !o->anchor || need(*o->anchor, &PanelPermissions::accepts_tabs) ? kOk : no;
  if (auto* m = std::get_if<action::MoveFloating>(&a)) return need(m->panel, &PanelPermissions::movable) ? kOk : no;
  // Activating, resizing a split or stack entry, and opening or closing a stack entry need no
  // permission.
  return kOk;
}

Err apply(DockLayout& layout, DockingAction action, const PermissionQuery* permissions) {
  if (auto e = validate_layout(layout)) return e;
  if (permissions)
    if (auto e = check_permissions(action, *permissions)) return e;
  DockLayout copy = layout;
  if (auto e = apply_action_in_place(copy, std::move(action))) return e;
  // Steps that each succeeded can still add up to a layout that breaks a rule, so the result is
  // validated before it replaces the original.
  if (auto e = validate_layout(copy)) return e;
  layout = std::move(copy);
  return kOk;
}

}  // namespace

// Keeps the shown tab shown by following its id, since indices shift. In A, B, C with C active,
// removing A moves `active` from 2 to 1. Removing the shown tab picks the one that slid into its
// place, or the new last one: removing C leaves B active.
std::optional<PanelId> remove_from_tab_list(std::vector<PanelId>& panels, std::size_t& active, std::string_view panel) {
  auto at = index_in(panels, panel, id_of_panel);
  if (!at) return std::nullopt;
  // Copied before the erase; an `active` out of range leaves it empty, and the fallback below then
  // picks a valid index.
  std::optional<PanelId> shown;
  if (active < panels.size()) shown = panels[active];
  PanelId removed = std::move(panels[*at]);
  panels.erase(panels.begin() + static_cast<std::ptrdiff_t>(*at));
  std::optional<std::size_t> still;
  if (shown && *shown != removed) still = index_in(panels, *shown, id_of_panel);
  if (still) active = *still;
  else active = panels.empty() ? 0 : std::min(*at, panels.size() - 1);
  return removed;
}

// Shows the panel the way its leaf does: tabs switch their active index, while a stack opens the
// entry and leaves the others as they are.
bool activate_in_tree(Node& node, std::string_view panel) {
  if (SplitNode* s = node.as_split()) return activate_in_tree(*s->first, panel) || activate_in_tree(*s->second, panel);
  if (TabsNode* t = node.as_tabs()) {
    if (auto i = index_in(t->panels, panel, id_of_panel)) {
      t->active = *i;
      return true;
    }
    return false;
  }
  for (StackEntry& e : node.as_stack()->entries)
    if (e.panel == panel) {
      e.open = true;
      return true;
    }
  return false;
}

std::optional<StackEntry> remove_panel(DockLayout& layout, std::string_view panel) {
  std::optional<StackEntry> slot;
  if (layout.root) {
    // Moved to a local first because the result is assigned to the same optional; it comes back
    // empty when the last panel left the tree.
    Node root = std::move(*layout.root);
    layout.root = remove_from_tree(std::move(root), panel, slot);
  }
  if (slot) return slot;
  for (Floating& g : layout.floating)
    if (auto removed = remove_from_tab_list(g.panels, g.active, panel)) {
      slot = StackEntry{std::move(*removed), true, std::nullopt};
      break;
    }
  // Runs after the loop, so no group is erased while the loop walks the vector.
  std::erase_if(layout.floating, [](const Floating& g) { return g.panels.empty(); });
  return slot;
}

// Looks for the anchor in the floating groups first, then in the tree. The panel must already be
// out of the layout, since no duplicate check is made here.
std::optional<DockingError> insert_panel(DockLayout& layout, StackEntry entry, std::string_view anchor,
                                         const Placement& placement) {
  for (Floating& g : layout.floating) {
    auto at = index_in(g.panels, anchor, id_of_panel);
    if (!at) continue;
    // A floating group is a flat list of panels, so it has no place for a split.
    if (placement.is_edge_split()) return DockingError::PlacementUnsupported;
    const std::size_t pos = insert_position(g.panels, *at, placement, id_of_panel);
    g.panels.insert(g.panels.begin() + static_cast<std::ptrdiff_t>(pos), std::move(entry.panel));
    g.active = pos;
    return kOk;
  }
  if (layout.root && insert_into_tree(*layout.root, entry, anchor, placement)) return kOk;
  return DockingError::DestinationMissing;
}

// Does no validation and asks no permissions. After an error the layout may already have lost the
// moved panel, so work on a copy where that matters.
std::optional<DockingError> apply_action_in_place(DockLayout& layout, DockingAction action) {
  return std::visit(InPlace{layout}, action);
}

std::optional<DockingError> apply_docking_action(DockLayout& layout, DockingAction action) {
  return apply(layout, std::move(action), nullptr);
}

std::optional<DockingError> apply_docking_action_checked(DockLayout& layout, DockingAction action,
                                                         const PermissionQuery& permissions) {
  return apply(layout, std::move(action), &permissions);
}

}  // namespace qw::desktop::docking
