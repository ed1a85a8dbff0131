// Walks over an item and everything nested in it.
#include "qw/commands/object/object_commands.hpp"

namespace qw::commands {
namespace {

template <class Visit>
void walk_item_tree(const doc::Item& item, Visit&& visit, int depth = 0) {
  // A parent comes before its children, so results are in top-down order. An item at depth
  // `kMaxItemDepth` is still visited; what is nested below it is left out silently.
  visit(item);
  if (depth >= doc::kMaxItemDepth) return;
  if (const auto* group = item.content.group())
    for (const doc::ItemRef& child : group->items) walk_item_tree(*child, visit, depth + 1);
}

}  // namespace

void collect_ids_with_label(const doc::Item& item, std::string_view label, std::vector<ItemId>& out) {
  walk_item_tree(item, [&](const doc::Item& i) {
    if (i.extras->label == label) out.push_back(i.id);
  });
}

void collect_item_tree_ids(const doc::Item& item, std::set<ItemId>& out) {
  walk_item_tree(item, [&](const doc::Item& i) { out.insert(i.id); });
}

// Only ever clears `ok`: the caller sets it to true first, and one flag can serve several items.
void check_no_text_frames(const doc::Item& item, bool& ok) {
  walk_item_tree(item, [&](const doc::Item& i) {
    if (i.content.text()) ok = false;
  });
}

}  // namespace qw::commands
