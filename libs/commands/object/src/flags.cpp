// Locking, hiding and moving objects to layers.
#include <algorithm>

#include "families.hpp"
#include "object_internal.hpp"
#include "qw/commands/object/bodies.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/engine.hpp"

namespace qw::commands {

using namespace object_detail;

namespace {

CommandResult set_flags(Engine& engine, const std::vector<ItemId>& ids, std::optional<bool> hidden,
                        std::optional<bool> locked, bool empty_selection) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  for (ItemId id : ids) {
    doc::Item* item = doc::item_by_id_mut(edit->doc, id);
    if (!item) continue;
    if (hidden) item->hidden = *hidden;
    if (locked) item->locked = *locked;
  }
  if (empty_selection) clear_selection(edit->selection);
  return changed_json(commit_changed(engine, *edit, ids));
}

// Sets a flag on every top-level item of the document spreads.
CommandResult set_on_all_spreads(Engine& engine, bool doc::Item::*flag, bool value) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  for (doc::SpreadHandle& spread : edit->doc.spreads) {
    if (std::none_of(spread->items.begin(), spread->items.end(),
                     [&](const doc::ItemRef& item) { return (*item).*flag != value; }))
      continue;
    for (doc::ItemRef& item : spread.mut().items)
      if ((*item).*flag != value) item.mut().*flag = value;
  }
  commit(engine, *edit);
  return json::Value();
}

}  // namespace

CommandResult apply_object_lock(Engine& engine, const std::vector<ItemId>& ids, bool empty_selection) {
  return set_flags(engine, ids, std::nullopt, true, empty_selection);
}

CommandResult apply_object_hide(Engine& engine, const std::vector<ItemId>& ids, bool empty_selection) {
  return set_flags(engine, ids, true, std::nullopt, empty_selection);
}

CommandResult apply_object_unlock_all(Engine& engine) { return set_on_all_spreads(engine, &doc::Item::locked, false); }

CommandResult apply_object_show_all(Engine& engine) { return set_on_all_spreads(engine, &doc::Item::hidden, false); }

CommandResult apply_object_set_flags(Engine& engine, const std::vector<ItemId>& ids, std::optional<bool> hidden,
                                     std::optional<bool> locked, bool empty_selection) {
  return set_flags(engine, ids, hidden, locked, empty_selection);
}

CommandResult apply_object_set_layer(Engine& engine, const std::vector<ItemId>& ids, LayerId layer) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  if (std::none_of(edit->doc.layers.begin(), edit->doc.layers.end(),
                   [&](const doc::Layer& l) { return l.id == layer; }))
    return fail(engine::invalid_params_error("object.setLayer", "no such layer"));
  for (ItemId id : ids)
    if (doc::Item* item = doc::item_by_id_mut(edit->doc, id)) item->layer = layer;
  return changed_json(commit_changed(engine, *edit, ids));
}

namespace object_detail {
namespace {

constexpr std::string_view kObjectMenu[] = {"Object"};

CommandResult cmd_object_lock(Engine& engine, const engine::DeclaredView& params) {
  auto ids = resolve_targets(engine, params);
  if (!ids) return fail(ids.error());
  return apply_object_lock(engine, *ids, true);
}

CommandResult cmd_object_hide(Engine& engine, const engine::DeclaredView& params) {
  auto ids = resolve_targets(engine, params);
  if (!ids) return fail(ids.error());
  return apply_object_hide(engine, *ids, true);
}

CommandResult cmd_object_unlock_all(Engine& engine, const engine::DeclaredView&) { return apply_object_unlock_all(engine); }

CommandResult cmd_object_show_all(Engine& engine, const engine::DeclaredView&) { return apply_object_show_all(engine); }

CommandResult cmd_object_set_flags(Engine& engine, const engine::DeclaredView& view) {
  const std::optional<bool> hidden = view.flag("hidden");
  const std::optional<bool> locked = view.flag("locked");
  const bool empty = locked.value_or(false) || hidden.value_or(false);
  auto ids = resolve_targets(engine, view);
  if (!ids) return fail(ids.error());
  return apply_object_set_flags(engine, *ids, hidden, locked, empty);
}

CommandResult cmd_object_set_layer(Engine& engine, const engine::DeclaredView& params) {
  // A missing or unknown layer is refused rather than stored: an item on
  // no layer would belong to no layer of the document.
  auto layer = engine::uint_member(params, "layer");
  if (!layer) return fail(engine::invalid_params_error("object.setLayer", "missing `layer`"));
  auto ids = resolve_targets(engine, params);
  if (!ids) return fail(ids.error());
  return apply_object_set_layer(engine, *ids, LayerId(*layer));
}

// The Layers panel names the objects whose eye or lock it clicks.
constexpr engine::ParamDecl kSetFlagsMembers[] = {
    {.name = "ids", .type = T::kArray, .required = true, .minimum = 0, .element = T::kInteger, .own_check = true,
     .hint = "id, parted by commas", .ids_of = engine::IdsOf::kObjects},
    kTargetId,
    {.name = "hidden", .type = T::kBool},
    {.name = "locked", .type = T::kBool},
};
const engine::ParamList kSetFlags{kSetFlagsMembers};

// A layer that is none of the document's is refused by name.
constexpr engine::ParamDecl kSetLayerMembers[] = {
    {.name = "layer", .type = T::kInteger, .required = true, .minimum = 0, .fault_words = "`layer` must be a non-negative integer"},
};
constexpr auto kSetLayerParams = joined<kSetLayerMembers, kTargetIdMembers>();
const engine::ParamList kSetLayer{kSetLayerParams};

}  // namespace

std::vector<engine::CommandDescriptor> flag_rows() {
  using engine::require_document;
  using engine::require_selection;
  return {
      {"Cmd+L", "object.lock", "Lock", kObjectMenu, "{ids?}", require_selection, cmd_object_lock, true, true, {}, &kTargetsOnly},
      {"Cmd+Alt+L", "object.unlockAll", "Unlock All on Spread", kObjectMenu, "{}", require_document,
       cmd_object_unlock_all, true, true, {}, &engine::kNoParams},
      {"Cmd+3", "object.hide", "Hide", kObjectMenu, "{ids?}", require_selection, cmd_object_hide, true, true, {}, &kTargetsOnly},
      {"Cmd+Alt+3", "object.showAll", "Show All on Spread", kObjectMenu, "{}", require_document, cmd_object_show_all,
       true, true, {}, &engine::kNoParams},
      {std::nullopt, "object.setFlags", "Set Visibility / Lock", {},
       "{ids: [id], hidden?: bool, locked?: bool} \u2014 Layers panel eye/lock per object", require_document,
       cmd_object_set_flags, true, true, {}, &kSetFlags},
      {std::nullopt, "object.setLayer", "Move to Layer", {}, "{layer, ids?}", require_selection, cmd_object_set_layer,
       true, true, {}, &kSetLayer},
  };
}

}  // namespace object_detail
}  // namespace qw::commands
