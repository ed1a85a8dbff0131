// The selection commands of the edit group. They change the active slot's
// selection and its generation, never the document.
#include <algorithm>

#include <fmt/format.h>

#include "qw/commands/edit/edit.hpp"
#include "qw/doc/item_index.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/text_targets.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/param_decl.hpp"
#include "qw/engine/params.hpp"
#include "qw/engine/text_attrs.hpp"

namespace qw::commands {
namespace {

using engine::DocumentSlot;
using engine::SelectionState;

void select_items(DocumentSlot& slot, std::vector<std::uint64_t> items, bool content) {
  SelectionState& s = slot.selection;
  s.items = std::move(items);
  s.anchors.clear();
  s.cells.reset();
  s.key.reset();
  s.page.reset();
  s.text.reset();
  s.content = content;
  slot.generation = engine::saturating_add(slot.generation, 1);
}

// Top-level items that can be selected: not locked or hidden, on a layer
// that is visible and not locked (or on no known layer).
bool selectable(const doc::Document& d, const doc::Item& item) {
  if (item.locked || item.hidden) return false;
  auto layer = std::find_if(d.layers.begin(), d.layers.end(), [&](const doc::Layer& l) { return l.id == item.layer; });
  return layer == d.layers.end() || (layer->visible && !layer->locked);
}

// The spreads "edit.selectAll" takes: every document spread, or every
// parent spread while the parent spreads are edited.
std::vector<doc::SpreadRef> select_all_spread_refs(std::size_t doc_spreads, std::size_t parent_spreads,
                                                   bool parent_view) {
  std::vector<doc::SpreadRef> refs;
  const std::size_t n = parent_view ? parent_spreads : doc_spreads;
  refs.reserve(n);
  for (std::size_t i = 0; i < n; ++i) refs.push_back(parent_view ? doc::SpreadRef::parent(i) : doc::SpreadRef::doc(i));
  return refs;
}

}  // namespace

engine::CommandResult cmd_selection_set(engine::Engine& engine, const engine::DeclaredView& view) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  DocumentSlot& s = **slot;
  std::vector<std::uint64_t> kept;
  if (const json::Value* ids = view.value("ids"))
    for (std::uint64_t id : engine::collect_json_uints(*ids->as_array()))
      if (doc::item_by_id(*s.document, ItemId{id})) kept.push_back(id);
  bool add = view.flag("add").value_or(false);
  if (add) {
    for (std::uint64_t id : kept)
      if (std::find(s.selection.items.begin(), s.selection.items.end(), id) == s.selection.items.end())
        s.selection.items.push_back(id);
    s.selection.text.reset();
    s.selection.cells.reset();
    s.generation = engine::saturating_add(s.generation, 1);
  } else {
    select_items(s, std::move(kept), view.flag("content").value_or(false));
  }
  return json::Value();
}

engine::CommandResult cmd_selection_toggle(engine::Engine& engine, const engine::DeclaredView& params) {
  const std::optional<std::uint64_t> id = params.integer<std::uint64_t>("id");
  if (!id) return fail(engine::invalid_params_error("selection.toggle", "missing id"));
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  DocumentSlot& s = **slot;
  auto& items = s.selection.items;
  const auto at = std::find(items.begin(), items.end(), *id);
  // An id already selected may go whatever it names; one that names no
  // object is never put into the selection.
  if (at == items.end() && !doc::item_by_id(*s.document, ItemId{*id}) &&
      !doc::find_anchored_item(*s.document, ItemId{*id}))
    return fail(engine::invalid_params_error_owned("selection.toggle", fmt::format("no object with id {}", *id)));
  s.selection.text.reset();
  s.selection.cells.reset();
  if (at != items.end())
    items.erase(at);
  else
    items.push_back(*id);
  s.generation = engine::saturating_add(s.generation, 1);
  return json::Value();
}

engine::CommandResult cmd_edit_select_all(engine::Engine& engine, const engine::DeclaredView& params) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  DocumentSlot& s = **slot;
  const doc::Document& d = *s.document;
  if (engine::TextCaret* caret = s.selection.text ? &*s.selection.text : nullptr) {
    // The caret's own text: the story's, a table cell's or a footnote's.
    const doc::Story* story = doc::text_target(d, caret->story, engine::text_sub_target(caret->cell));
    caret->anchor = 0;
    caret->focus = story ? story->text.size() : 0;
    s.generation = engine::saturating_add(s.generation, 1);
    return json::Value();
  }
  std::vector<std::uint64_t> items;
  auto take = [&](const doc::Spread& spread) {
    for (const auto& item : spread.items)
      if (selectable(d, *item)) items.push_back(item->id.value);
  };
  if (params.has("spread")) {
    // One spread: the one in view, for the desktop.
    auto ref = engine::read_spread_param(params, "edit.selectAll");
    if (!ref) return fail(ref.error());
    const doc::Spread* spread = doc::spread_by_ref(d, *ref);
    if (!spread) return fail(engine::invalid_params_error("edit.selectAll", "no such spread"));
    take(*spread);
  } else {
    for (doc::SpreadRef ref : select_all_spread_refs(d.spreads.size(), d.parents.size(), s.show_parents))
      take(*doc::spread_by_ref(d, ref));
  }
  select_items(s, std::move(items), false);
  return json::Value();
}

engine::CommandResult cmd_edit_deselect_all(engine::Engine& engine, const engine::DeclaredView&) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  select_items(**slot, {}, false);
  return json::Value();
}

}  // namespace qw::commands
