#pragma once
// The walk over a spread's items that forms, media and buttons share.
#include <vector>

#include "qw/doc/document.hpp"

namespace qw::pdf {

// Calls visit(item, transform of its container into the spread) for each
// item of `spread` that isn't hidden, from the last item to the first,
// members of groups after their group and under its transform, and of a
// group with object states only the active state's member.
template <class Visit>
void walk_spread_items(const doc::Document& document, std::size_t spread, Visit&& visit) {
  if (spread >= document.spreads.size()) return;
  struct Entry {
    const doc::Item* item;
    Transform xf;
  };
  std::vector<Entry> stack;
  for (const doc::ItemRef& it : document.spreads[spread]->items) stack.push_back({&*it, Transform{}});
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

}  // namespace qw::pdf
