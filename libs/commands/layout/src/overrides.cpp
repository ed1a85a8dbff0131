// Parent-item overrides: editable local copies of a page's parent items,
// removing them so that the parent items show again, and detaching them
// into ordinary items.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <fmt/format.h>

#include "layout_params.hpp"
#include "qw/commands/layout/layout_commands.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/pages.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/item_copies.hpp"
#include "qw/engine/queries_items.hpp"

namespace qw::commands {
namespace {

using engine::CommandError;
using engine::CommandResult;
using engine::Engine;

// `page`, else the page of the first selected item, else page 0; a page
// past the last is refused.
Result<std::size_t, CommandError> read_override_page_param(Engine& engine, const engine::DeclaredView& params,
                                                          std::string_view id) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const doc::Document& document = *(*slot)->document;
  // Without `page` and with nothing selected, the command acts on the first page.
  std::size_t page = 0;
  if (auto n = uint_param(params, "page")) {
    // The clamp matters where size_t is narrower than 64 bits: with 32 bits, 4294967296 would wrap
    // to 0 and pass as the first page. Clamped, it stays huge and the range check below refuses
    // it.
    page = static_cast<std::size_t>(std::min<std::uint64_t>(*n, SIZE_MAX));
  } else if (!(*slot)->selection.items.empty()) {
    // Only the front of the selection decides, even when the selected items lie on several pages.
    // An item for which no page is found counts as page 0.
    page = engine::item_page_index(document, ItemId((*slot)->selection.items.front())).value_or(0);
  }
  // Tests the fallback pages as well, so a document without pages is refused here even for page 0.
  // The apply functions rely on this check: they dereference doc::page_position without testing
  // it.
  if (page >= doc::total_pages(document))
    return fail(engine::invalid_params_error_owned(id, fmt::format("no page {}", page)));
  return page;
}

struct ParentItems {
  std::vector<std::uint64_t> ids;  // stacking order
  double dx = 0, dy = 0;           // from the parent page to the page
};

// The parent items a page shows: those over its applicable parent page (a
// right page of a two-page parent uses the parent's last page).
std::optional<ParentItems> parent_items_for_page(const doc::Document& document, std::size_t index) {
  // A missing page, a page without a parent, a parent id that matches no spread and a parent
  // spread without pages all give nullopt, which the override command reports as "the page has no
  // parent".
  const doc::Page* page = doc::page_at(document, index);
  if (!page || !page->parent) return std::nullopt;
  auto it = std::ranges::find_if(document.parents, [&](const doc::SpreadHandle& s) { return s->id == *page->parent; });
  if (it == document.parents.end() || (*it)->pages.empty()) return std::nullopt;
  const doc::Spread& parent = **it;
  // With a two-page parent, a right page gets k = 1 and a page of another side k = 0. A one-page
  // parent gives k = 0 for either side.
  const std::size_t k = page->side == doc::PageSide::kRight && parent.pages.size() >= 2 ? parent.pages.size() - 1 : 0;
  // The shift is the difference of the two pages' x. A page at x 600 over a parent page at x 0
  // gives dx 600, and over a parent page also at x 600 it gives dx 0. Vertically nothing moves.
  return ParentItems{engine::parent_items_on_page(parent, k), page->x - parent.pages[k].x, 0};
}

// The page's local copies: top-level items standing for a parent item.
std::vector<ItemId> local_copies(const doc::Document& document, std::size_t spread, std::size_t page) {
  // `spread` indexes the document's spreads, while `page` is the position in the whole document,
  // not within that spread.
  std::vector<ItemId> out;
  for (std::uint64_t id : engine::overridden_items_on_page(document, *document.spreads[spread], page))
    out.push_back(ItemId(id));
  return out;
}

// Local copies of the page's parent items (those of `wanted` only, when
// given) that it does not override yet; the copies are selected.
CommandResult apply_layout_override_parent_items(Engine& engine, std::size_t page,
                                                 const std::optional<std::vector<std::uint64_t>>& wanted) {
  constexpr std::string_view kId = "layout.overrideParentItems";
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const doc::Document& current = *(*slot)->document;
  auto parent = parent_items_for_page(current, page);
  if (!parent) return fail(engine::invalid_params_error(kId, "the page has no parent"));
  // The position exists, since parent_items_for_page has already found this page. The same si and
  // pi are used on `edited` below, which starts as a copy of this document and gains items here,
  // not spreads.
  const auto [si, pi] = *doc::page_position(current, page);
  const std::vector<ItemId>& overridden = current.spreads[si]->pages[pi].overridden;
  std::vector<std::uint64_t> candidates;
  for (std::uint64_t id : parent->ids) {
    // Detaching leaves the parent id in this list, so a detached item is not copied a second time
    // until the overrides are removed.
    if (std::ranges::find(overridden, ItemId(id)) != overridden.end()) continue;
    // The loop runs over the parent's items, so an id in `wanted` that is not among them is passed
    // over and the order of `wanted` has no effect. With parent items 4, 7, 9, of which 7 is
    // overridden, and `wanted` 9, 5, 4, the candidates are 4, 9.
    if (wanted && std::ranges::find(*wanted, id) == wanted->end()) continue;
    candidates.push_back(id);
  }
  // Everything already overridden: nothing to copy and nothing changes.
  if (candidates.empty()) return json::Value::object({{"ids", json::Array{}}});

  doc::Document edited = engine::clone_document_snapshot(current);
  // Items are read from this second snapshot while the copies go into `edited`, so the source does
  // not change during the loop.
  const doc::Document source = engine::clone_document_snapshot(edited);
  std::vector<std::uint64_t> copies;
  for (std::uint64_t id : candidates) {
    // One call for each id, so that the front of the result can be paired with the parent item it
    // came from. A failure returns before the commit and leaves the active document as it was.
    auto made = engine::duplicate_items(edited, source, {ItemId(id)}, doc::SpreadRef::doc(si), parent->dx, parent->dy);
    if (!made) return fail(from_doc(made.error()));
    if (made->empty()) continue;
    if (doc::Item* copy = doc::item_by_id_mut(edited, made->front())) copy->extras.mut().overrides = ItemId(id);
    copies.push_back(made->front().value);
  }
  doc::Page& target = edited.spreads[si].mut().pages[pi];
  // The page's list and the `overrides` link on a copy are separate records: this list is what the
  // next override call tests, the link is what detaching resets.
  for (std::uint64_t id : candidates) target.overridden.push_back(ItemId(id));
  // Starts from an empty selection, so whatever was selected before is dropped.
  engine::SelectionState selection;
  selection.items = copies;
  engine::commit_document(engine, **slot, std::move(edited), std::move(selection));
  json::Array ids(copies.begin(), copies.end());
  return json::Value::object({{"ids", json::Value(std::move(ids))}});
}

CommandResult cmd_layout_override_parent_items(Engine& engine, const engine::DeclaredView& params) {
  auto page = read_override_page_param(engine, params, "layout.overrideParentItems");
  if (!page) return fail(page.error());
  std::optional<std::vector<std::uint64_t>> wanted;
  // The array test tells "not given" from "empty", which uint_list_param alone cannot. Without an
  // array `wanted` stays unset and all the parent items qualify; an empty array matches none, and
  // the document stays unchanged.
  if (const engine::DeclaredView view(params); array_param(view, "ids")) wanted = uint_list_param(view, "ids");
  return apply_layout_override_parent_items(engine, *page, wanted);
}

// The page's local copies go and every parent item shows again.
CommandResult apply_layout_remove_overrides(Engine& engine, std::size_t page) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  doc::Document edited = engine::clone_document_snapshot(*(*slot)->document);
  const auto [si, pi] = *doc::page_position(edited, page);
  // Collected before anything is removed, because the list is read from the items themselves; it
  // also serves to filter the selection below.
  const std::vector<ItemId> removed = local_copies(edited, si, page);
  for (ItemId id : removed)
    if (auto done = doc::remove_item_by_id(edited, id); !done) return fail(from_doc(done.error()));
  // Every parent item shows again, also those whose copies were detached.
  edited.spreads[si].mut().pages[pi].overridden.clear();
  // The rest of the selection is kept; only ids of removed copies are taken out, as they no longer
  // name an item.
  engine::SelectionState selection = (*slot)->selection;
  std::erase_if(selection.items,
                [&](std::uint64_t id) { return std::ranges::find(removed, ItemId(id)) != removed.end(); });
  // Commits even when no copy was removed, because the cleared list is a change too: after a
  // detach the answer can be 0 while the parent items show again.
  engine::commit_document(engine, **slot, std::move(edited), std::move(selection));
  return json::Value::object({{"removed", removed.size()}});
}

CommandResult cmd_layout_remove_overrides(Engine& engine, const engine::DeclaredView& params) {
  auto page = read_override_page_param(engine, params, "layout.removeOverrides");
  if (!page) return fail(page.error());
  return apply_layout_remove_overrides(engine, *page);
}

// The page's local copies become ordinary items.
CommandResult apply_layout_detach_all(Engine& engine, std::size_t page) {
  return edit_active_document(engine, [&](doc::Document& edited) -> CommandResult {
    const auto [si, pi] = *doc::page_position(edited, page);
    const std::vector<ItemId> copies = local_copies(edited, si, page);
    // Only the link on the copy is reset. The page's `overridden` list stays, so the parent items
    // do not reappear beside the detached objects.
    for (ItemId id : copies)
      if (doc::Item* item = doc::item_by_id_mut(edited, id)) item->extras.mut().overrides.reset();
    return json::Value::object({{"detached", copies.size()}});
  });
}

CommandResult cmd_layout_detach_all(Engine& engine, const engine::DeclaredView& params) {
  auto page = read_override_page_param(engine, params, "layout.detachAll");
  if (!page) return fail(page.error());
  return apply_layout_detach_all(engine, *page);
}


}  // namespace

namespace {

using T = engine::DeclaredType;
// A page past the last is refused by the handler ("no page N").
constexpr engine::ParamDecl kOverridePage{.name = "page", .type = T::kInteger, .minimum = 0,
                                          .hint = "a page position, counted from 0"};
// With `own_check` the elements of `ids` are left to uint_list_param, which refuses a negative one
// by name.
const engine::ParamDecl kOverrideMembers[] = {
    kOverridePage,
    {.name = "ids", .type = T::kArray, .minimum = 0, .element = T::kInteger, .own_check = true,
     .hint = "parent items; default: all on the page's parent page", .ids_of = engine::IdsOf::kObjects},
};
const engine::ParamList kOverride{kOverrideMembers};
const engine::ParamDecl kOverridePageMembers[] = {kOverridePage};
const engine::ParamList kOverridePageOnly{kOverridePageMembers};

}  // namespace

std::vector<engine::CommandDescriptor> parent_override_commands() {
  using engine::require_document;
  // The descriptors point at the parameter lists above, which therefore have to be objects of
  // static lifetime, not locals of this function.
  return {
      {"Cmd+Alt+Shift+L", "layout.overrideParentItems", "Override All Parent Page Items", kPagesMenu,
       "{page (0-based), ids?: parent items (default: all on the page's parent page)} \u2192 {ids} the page's "
       "editable copies",
       require_document, cmd_layout_override_parent_items, true, true, "page", &kOverride},
      {std::nullopt, "layout.removeOverrides", "Remove All Local Overrides", kPagesMenu,
       "{page (0-based)} \u2014 deletes the page's overridden copies; the parent items show again", require_document,
       cmd_layout_remove_overrides, true, true, "page", &kOverridePageOnly},
      {std::nullopt, "layout.detachAll", "Detach All Objects from Parent", kPagesMenu,
       "{page (0-based)} \u2014 the page's overridden copies become ordinary items", require_document,
       cmd_layout_detach_all, true, true, "page", &kOverridePageOnly},
  };
}

}  // namespace qw::commands
