#pragma once
// The walks over a spread's items, and over the parent-page items its pages
// show, that drawing, forms, media and buttons share.
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "qw/doc/bounds.hpp"
#include "qw/doc/document.hpp"

namespace qw::pdf {

// Calls visit(item, transform of its container into the spread) for each
// of `items` (under `base`) that isn't hidden, from the last item to the
// first, members of groups after their group and under its transform, and
// of a group with object states only the active state's member.
template <class Visit>
void walk_items(std::span<const doc::ItemRef> items, const Transform& base, Visit&& visit) {
  struct Entry {
    const doc::Item* item;
    Transform xf;
  };
  std::vector<Entry> stack;
  for (const doc::ItemRef& it : items) stack.push_back({&*it, base});
  while (!stack.empty()) {
    const Entry e = stack.back();
    stack.pop_back();
    const doc::Item& item = *e.item;
    if (const doc::Content::Group* group = item.content.group()) {
      const Transform inner = e.xf * item.xf;
      if (!item.extras->states.empty()) {
        if (item.extras->active_state < group->items.size())
          stack.push_back({&*group->items[item.extras->active_state], inner});
      } else {
        for (const doc::ItemRef& member : group->items) stack.push_back({&*member, inner});
      }
    }
    if (!item.hidden) visit(item, e.xf);
  }
}

template <class Visit>
void walk_spread_items(const doc::Document& document, std::size_t spread, Visit&& visit) {
  if (spread >= document.spreads.size()) return;
  walk_items(document.spreads[spread]->items, Transform{}, visit);
}

// Calls visit(index of the page in the spread, parent item (its ref), transform from
// the parent spread onto the spread) for each top-level item of a parent
// page that a page of `spread` shows, page by page, in the parent's order:
// the items of the parent page on the page's side (a right-hand page shows
// a two-page parent's right page), less those the page overrides.
template <class Visit>
void walk_parent_items(const doc::Document& d, std::size_t spread_index, Visit&& visit) {
  if (spread_index >= d.spreads.size()) return;
  const doc::Spread& spread = *d.spreads[spread_index];
  for (std::size_t pi = 0; pi < spread.pages.size(); ++pi) {
    const doc::Page& page = spread.pages[pi];
    if (!page.show_parent_items || !page.parent) continue;
    const doc::Spread* parent = nullptr;
    for (const doc::SpreadHandle& p : d.parents)
      if (p->id == *page.parent) {
        parent = &*p;
        break;
      }
    if (parent == nullptr || parent->pages.empty()) continue;
    const doc::Page* chosen = page.side == doc::PageSide::kRight && parent->pages.size() >= 2 ? &parent->pages.back()
                                                                                              : &parent->pages.front();
    const Transform at = Transform::translate(page.x - chosen->x, 0);
    for (const doc::ItemRef& item : parent->items) {
      if (std::find(page.overridden.begin(), page.overridden.end(), item->id) != page.overridden.end()) continue;
      if (parent->pages.size() > 1) {
        const Box b = doc::item_bounds(*item);
        const double cx = (b.x0 + b.x1) / 2;
        const doc::Page* found = nullptr;
        for (const doc::Page& pp : parent->pages)
          if (cx >= pp.x && cx < pp.x + pp.width) {
            found = &pp;
            break;
          }
        if (found == nullptr) {
          const auto [lo, hi] = std::minmax_element(parent->pages.begin(), parent->pages.end(),
                                                    [](const doc::Page& a, const doc::Page& b) { return a.x < b.x; });
          found = cx < lo->x ? &*lo : &*hi;
        }
        if (found != chosen) continue;
      }
      visit(pi, item, at);
    }
  }
}

}  // namespace qw::pdf
