#pragma once
// The walks over a spread's items, and over the parent-page items its pages
// show, that the exports' drawing, forms, media, buttons and links share.
#include <cstdint>
#include <span>
#include <vector>

#include "qw/doc/document.hpp"
#include "qw/doc/parent_items.hpp"

namespace qw::doc {

// Calls visit(item, transform of its container into the spread) for each
// of `items` (under `base`) that isn't hidden, from the last item to the
// first, members of groups after their group and under its transform, and
// of a group with object states only the active state's member.
template <class Visit>
void walk_items(std::span<const ItemRef> items, const Transform& base, Visit&& visit) {
  struct Entry {
    const Item* item;
    Transform xf;
  };
  std::vector<Entry> stack;
  for (const ItemRef& it : items) stack.push_back({&*it, base});
  while (!stack.empty()) {
    const Entry e = stack.back();
    stack.pop_back();
    const Item& item = *e.item;
    if (const Content::Group* group = item.content.group()) {
      const Transform inner = e.xf * item.xf;
      if (!item.extras->states.empty()) {
        if (item.extras->active_state < group->items.size())
          stack.push_back({&*group->items[item.extras->active_state], inner});
      } else {
        for (const ItemRef& member : group->items) stack.push_back({&*member, inner});
      }
    }
    if (!item.hidden) visit(item, e.xf);
  }
}

template <class Visit>
void walk_spread_items(const Document& document, std::size_t spread, Visit&& visit) {
  if (spread >= document.spreads.size()) return;
  walk_items(document.spreads[spread]->items, Transform{}, visit);
}

// Calls visit(index of the page in the spread, parent item (its ref),
// transform from the parent spread onto the spread) for each top-level
// parent-page item a page of `spread` shows, page by page, in the parent's
// order.
template <class Visit>
void walk_parent_items(const Document& d, std::size_t spread_index, Visit&& visit) {
  if (spread_index >= d.spreads.size()) return;
  for (std::size_t pi = 0; pi < d.spreads[spread_index]->pages.size(); ++pi)
    for (const ShownParentItem& shown : shown_parent_items(d, spread_index, pi))
      visit(pi, *shown.item, shown.at);
}

}  // namespace qw::doc
