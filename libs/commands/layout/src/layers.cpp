// The layer rows: new layers, layer options, deleting a layer with its
// objects, and the active layer new objects go on.
#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "layout_params.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/layer.hpp"
#include "qw/doc/settings_json.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/name_params.hpp"
#include "qw/engine/new_names.hpp"
#include "qw/engine/queries_items.hpp"
#include "qw/engine/record_params.hpp"

namespace qw::commands {
namespace {

using engine::CommandError;
using engine::CommandResult;
using engine::Engine;

doc::Layer* find_layer(doc::Document& document, std::uint64_t id) {
  auto it = std::ranges::find_if(document.layers, [&](const doc::Layer& l) { return l.id.value == id; });
  return it == document.layers.end() ? nullptr : &*it;
}

// The top-level objects on the layer: of the document spreads first, then
// of the parent spreads, locked and hidden ones too.
std::vector<ItemId> item_ids_on_layer(const doc::Document& document, std::uint64_t layer) {
  std::vector<ItemId> ids;
  for (const auto* list : {&document.spreads, &document.parents})
    for (const doc::SpreadHandle& spread : *list)
      for (const doc::ItemRef& item : spread->items)
        if (item->layer.value == layer) ids.push_back(item->id);
  return ids;
}

// The top-level objects on the layer that a selection may take: unlocked
// ones of the document spreads only.
std::vector<std::uint64_t> selectable_item_ids_on_layer(const doc::Document& document, std::uint64_t layer) {
  std::vector<std::uint64_t> ids;
  for (const doc::SpreadHandle& spread : document.spreads)
    for (const doc::ItemRef& item : spread->items)
      if (item->layer.value == layer && !item->locked) ids.push_back(item->id.value);
  return ids;
}

bool has_layer(const doc::Document& document, std::uint64_t id) {
  return std::ranges::any_of(document.layers, [&](const doc::Layer& l) { return l.id.value == id; });
}

// [r, g, b] of three integers 0..255. A component past that range is left
// to the declaration, which refuses it by name; any other form is refused
// in the record reader's words ("invalid length 2, expected an array of
// length 3"). Either reads as nothing.
std::optional<doc::Rgb8> read_layer_color(const engine::DeclaredView& view) {
  const json::Value* value = view.value("color");
  if (!value) return std::nullopt;
  const json::Array* a = value->as_array();
  if (!a || a->size() != 3 || !std::ranges::all_of(*a, [](const json::Value& c) { return c.is_integer(); }))
    return engine::read_record_param<doc::Rgb8>(view, "color");
  std::uint8_t c[3];
  for (std::size_t i = 0; i < 3; ++i) {
    auto n = (*a)[i].get_u64();
    if (!n || *n > 255) return std::nullopt;
    c[i] = static_cast<std::uint8_t>(*n);
  }
  return doc::Rgb8{c[0], c[1], c[2]};
}

// The top-level objects of the document and parent spreads whose layer is
// in `from` move to `into`; a spread is copied only when one of its objects
// changes.
void move_objects_to_layer(doc::Document& document, const std::vector<std::uint64_t>& from, std::uint64_t into) {
  auto moving = [&](const doc::ItemRef& item) { return std::ranges::find(from, item->layer.value) != from.end(); };
  for (auto* list : {&document.spreads, &document.parents})
    for (doc::SpreadHandle& handle : *list) {
      if (std::ranges::none_of(handle->items, moving)) continue;
      for (doc::ItemRef& item : handle.mut().items)
        if (moving(item)) item.mut().layer = LayerId(into);
    }
}

// A layer at the top of the list, named as given or "Layer {n}", in the
// next colour of the layer colours; its id.
Result<std::uint64_t, CommandError> apply_layer_new(Engine& engine, const std::optional<std::string>& name) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  doc::Document edited = engine::clone_document_snapshot(*(*slot)->document);
  const std::size_t before = edited.layers.size();
  auto taken = [&](std::string_view wanted) {
    return std::ranges::any_of(edited.layers, [&](const doc::Layer& l) { return l.name == wanted; });
  };
  // Find/change of objects and the Layers panel tell layers apart by name.
  if (name && taken(*name))
    return fail(engine::invalid_params_error_owned("layer.new", fmt::format("a layer named `{}` exists", *name)));
  std::string given_name = name ? *name : std::string();
  for (std::size_t n = before + 1; given_name.empty() || taken(given_name); ++n) given_name = engine::numbered_new_name(edited, "Layer", n);
  doc::Layer layer;
  layer.id = LayerId(++edited.next_id);
  layer.name = std::move(given_name);
  layer.color = doc::layer_colors[before % doc::layer_colors.size()].rgb;
  const std::uint64_t id = layer.id.value;
  edited.layers.insert(edited.layers.begin(), std::move(layer));
  engine::commit_document(engine, **slot, std::move(edited));
  return id;
}

// The layer's name, visibility, lock, printing and colour from `params`.
CommandResult apply_layer_set(Engine& engine, std::uint64_t id, const engine::DeclaredView& params) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  doc::Document edited = engine::clone_document_snapshot(*(*slot)->document);
  doc::Layer* layer = find_layer(edited, id);
  if (!layer) return fail(engine::invalid_params_error("layer.set", "no such layer"));
  {
    if (const std::optional<std::string> given = string_param(params, "name")) {
      // Find/change of objects names layers by name, as a user does in the
      // Layers panel: two layers of one name could not be told apart.
      const std::string& wanted = *given;
      if (!engine::check_found_name("name", wanted)) return fail(engine::CommandError::message("bad name"));
      if (std::ranges::any_of(edited.layers, [&](const doc::Layer& l) { return l.id != layer->id && l.name == wanted; }))
        return fail(engine::invalid_params_error_owned("layer.set", fmt::format("can't rename to `{}`", wanted)));
      layer->name = wanted;
    }
    if (auto b = bool_param(params, "visible")) layer->visible = *b;
    if (auto b = bool_param(params, "locked")) layer->locked = *b;
    if (auto b = bool_param(params, "printable")) layer->printable = *b;
    if (auto color = read_layer_color(params)) layer->color = *color;
  }
  engine::commit_document(engine, **slot, std::move(edited));
  return json::Value();
}

// The layer deleted with its objects; the selection emptied.
CommandResult apply_layer_delete(Engine& engine, std::uint64_t id) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const doc::Document& current = *(*slot)->document;
  // A one-layer document keeps its layer whatever the id names.
  if (current.layers.size() < 2)
    return fail(engine::invalid_params_error("layer.delete", "a document needs at least one layer"));
  if (!has_layer(current, id)) return fail(engine::invalid_params_error("layer.delete", "no such layer"));

  // The layer's objects go with it.
  const std::vector<ItemId> doomed = item_ids_on_layer(current, id);
  doc::Document edited = engine::clone_document_snapshot(current);
  // Each id was just read off the document, so no removal misses.
  for (ItemId item : doomed) (void)doc::remove_item_by_id(edited, item);
  std::erase_if(edited.layers, [&](const doc::Layer& l) { return l.id.value == id; });
  const bool active_gone = (*slot)->active_layer == id;
  engine::commit_document(engine, **slot, std::move(edited), engine::SelectionState{});
  if (active_gone) (*slot)->active_layer = (*slot)->document->layers.front().id.value;
  return json::Value();
}

// The layer taken out of the list and put back at index `to` (0 is the
// top), at most the end.
CommandResult apply_layer_move(Engine& engine, std::uint64_t id, std::uint64_t to) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  doc::Document edited = engine::clone_document_snapshot(*(*slot)->document);
  auto it = std::ranges::find_if(edited.layers, [&](const doc::Layer& l) { return l.id.value == id; });
  if (it == edited.layers.end()) return fail(engine::invalid_params_error("layer.move", "no such layer"));
  doc::Layer layer = std::move(*it);
  edited.layers.erase(it);
  const std::size_t at = static_cast<std::size_t>(std::min<std::uint64_t>(to, edited.layers.size()));
  edited.layers.insert(edited.layers.begin() + static_cast<std::ptrdiff_t>(at), std::move(layer));
  engine::commit_document(engine, **slot, std::move(edited));
  return json::Value();
}

// The objects of the listed layers moved to `into` and those layers
// deleted; how many went.
CommandResult apply_layer_merge(Engine& engine, std::uint64_t into, const std::vector<std::uint64_t>& ids) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  doc::Document edited = engine::clone_document_snapshot(*(*slot)->document);
  if (!find_layer(edited, into) || std::ranges::any_of(ids, [&](std::uint64_t id) { return !find_layer(edited, id); }))
    return fail(engine::invalid_params_error("layer.merge", "no such layer"));
  const std::vector<std::uint64_t> away = engine::layer_ids_except_target(ids, into);
  move_objects_to_layer(edited, away, into);
  // The answer counts the layers that went: an id listed twice is one layer.
  const std::size_t before = edited.layers.size();
  std::erase_if(edited.layers, [&](const doc::Layer& l) { return std::ranges::find(away, l.id.value) != away.end(); });
  const std::size_t merged = before - edited.layers.size();
  if (merged == 0) return json::Value::object({{"merged", 0}});
  const bool active_gone = std::ranges::find(away, (*slot)->active_layer) != away.end();
  engine::commit_document(engine, **slot, std::move(edited));
  if (active_gone) (*slot)->active_layer = into;
  return json::Value::object({{"merged", merged}});
}

// Every layer no object uses deleted; how many went.
CommandResult apply_layer_delete_unused(Engine& engine) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  doc::Document edited = engine::clone_document_snapshot(*(*slot)->document);
  std::vector<std::uint64_t> used;
  for (const auto* list : {&edited.spreads, &edited.parents})
    for (const doc::SpreadHandle& spread : *list)
      for (const doc::ItemRef& item : spread->items) used.push_back(item->layer.value);
  auto in_use = [&](const doc::Layer& l) { return std::ranges::find(used, l.id.value) != used.end(); };
  const std::size_t before = edited.layers.size();
  // A document keeps one layer: when no object names a listed layer, the
  // first one stays.
  if (std::ranges::any_of(edited.layers, in_use)) {
    std::erase_if(edited.layers, [&](const doc::Layer& l) { return !in_use(l); });
  } else if (!edited.layers.empty()) {
    edited.layers.resize(1);
  }
  const std::size_t deleted = before - edited.layers.size();
  engine::commit_document(engine, **slot, std::move(edited));
  return json::Value::object({{"deleted", deleted}});
}

// Every layer shown or unlocked as asked, then the layers other than `id`
// hidden or locked.
CommandResult apply_layer_others(Engine& engine, std::uint64_t id, bool hide, bool lock, bool show, bool unlock) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const auto& layers = (*slot)->document->layers;
  if (std::ranges::none_of(layers, [&](const doc::Layer& l) { return l.id.value == id; }))
    return fail(engine::invalid_params_error("layer.others", "no such layer"));
  doc::Document edited = engine::clone_document_snapshot(*(*slot)->document);
  for (doc::Layer& layer : edited.layers) {
    if (show) layer.visible = true;
    if (unlock) layer.locked = false;
    if (layer.id.value == id) continue;
    if (hide) layer.visible = false;
    if (lock) layer.locked = true;
  }
  engine::commit_document(engine, **slot, std::move(edited));
  return json::Value();
}

}  // namespace

CommandResult cmd_layer_new(Engine& engine, const engine::DeclaredView& params) {
  const std::optional<std::string> name = string_param(params, "name");
  if (name && !engine::check_found_name("name", *name)) return fail(engine::CommandError::message("bad name"));
  auto id = apply_layer_new(engine, name);
  if (!id) return fail(id.error());
  engine::active_slot(engine)->active_layer = *id;
  return json::Value::object({{"id", *id}});
}

CommandResult cmd_layer_set(Engine& engine, const engine::DeclaredView& params) {
  return apply_layer_set(engine, uint_param(params, "id").value_or(0), params);
}

CommandResult cmd_layer_delete(Engine& engine, const engine::DeclaredView& params) {
  return apply_layer_delete(engine, uint_param(params, "id").value_or(0));
}

CommandResult cmd_layer_move(Engine& engine, const engine::DeclaredView& view) {
  return apply_layer_move(engine, uint_param(view, "id").value_or(0), uint_param(view, "to").value_or(0));
}

CommandResult cmd_layer_merge(Engine& engine, const engine::DeclaredView& view) {
  const std::vector<std::uint64_t> ids = uint_list_param(view, "ids");
  std::optional<std::uint64_t> into = uint_param(view, "into");
  if (!into && !ids.empty()) into = ids.front();
  if (!into) return fail(engine::invalid_params_error("layer.merge", "no layers"));
  return apply_layer_merge(engine, *into, ids);
}

CommandResult cmd_layer_delete_unused(Engine& engine, const engine::DeclaredView&) { return apply_layer_delete_unused(engine); }

CommandResult cmd_layer_others(Engine& engine, const engine::DeclaredView& view) {
  return apply_layer_others(engine, uint_param(view, "id").value_or(0), bool_param(view, "hide") == true,
                            bool_param(view, "lock") == true, bool_param(view, "show") == true,
                            bool_param(view, "unlock") == true);
}

CommandResult cmd_layer_activate(Engine& engine, const engine::DeclaredView& view) {
  const std::uint64_t id = uint_param(view, "id").value_or(0);
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const auto& layers = (*slot)->document->layers;
  if (std::ranges::none_of(layers, [&](const doc::Layer& l) { return l.id.value == id; }))
    return fail(engine::invalid_params_error("layer.activate", "no such layer"));
  (*slot)->active_layer = id;
  ++(*slot)->generation;
  return json::Value();
}

CommandResult cmd_layer_select_items(Engine& engine, const engine::DeclaredView& view) {
  const std::uint64_t id = uint_param(view, "id").value_or(0);
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  if (!has_layer(*(*slot)->document, id))
    return fail(engine::invalid_params_error("layer.selectItems", "no such layer"));
  select_objects(**slot, selectable_item_ids_on_layer(*(*slot)->document, id));
  ++(*slot)->generation;
  return json::Value();
}

}  // namespace qw::commands
