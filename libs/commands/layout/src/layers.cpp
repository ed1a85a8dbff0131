// The layer rows: new layers, layer options, deleting a layer with its
// objects, and the active layer new objects go on.
#include <algorithm>
#include <string>
#include <vector>

#include "layout_params.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/layer.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/engine.hpp"

namespace qw::commands {
namespace {

using engine::CommandError;
using engine::CommandResult;
using engine::Engine;

doc::Layer* find_layer(doc::Document& document, std::uint64_t id) {
  auto it = std::ranges::find_if(document.layers, [&](const doc::Layer& l) { return l.id.value == id; });
  return it == document.layers.end() ? nullptr : &*it;
}

// [r, g, b] of three integers 0..255; anything else reads as nothing.
std::optional<doc::Rgb8> read_layer_color(const json::Value& value) {
  const json::Array* a = value.as_array();
  if (!a || a->size() != 3) return std::nullopt;
  std::uint8_t c[3];
  for (std::size_t i = 0; i < 3; ++i) {
    auto n = (*a)[i].is_integer() ? (*a)[i].get_u64() : std::nullopt;
    if (!n || *n > 255) return std::nullopt;
    c[i] = static_cast<std::uint8_t>(*n);
  }
  return doc::Rgb8{c[0], c[1], c[2]};
}

CommandResult cmd_layer_new(Engine& engine, const json::Value& params) {
  std::optional<std::string> name;
  if (const json::Value* v = params.is_object() ? params.find("name") : nullptr; v && v->is_string())
    name = *v->as_string();
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  doc::Document edited = engine::clone_document_snapshot(*(*slot)->document);
  const std::size_t before = edited.layers.size();
  doc::Layer layer;
  layer.id = LayerId(++edited.next_id);
  layer.name = name ? *name : "Layer " + std::to_string(before + 1);
  layer.color = doc::kLayerColors[before % doc::kLayerColors.size()].rgb;
  const std::uint64_t id = layer.id.value;
  edited.layers.insert(edited.layers.begin(), std::move(layer));
  engine::commit_document(engine, **slot, std::move(edited));
  (*slot)->active_layer = id;
  return json::Value::object({{"id", id}});
}

CommandResult cmd_layer_set(Engine& engine, const json::Value& params) {
  const std::uint64_t id = uint_param(params, "id").value_or(0);
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  doc::Document edited = engine::clone_document_snapshot(*(*slot)->document);
  doc::Layer* layer = find_layer(edited, id);
  if (!layer) return fail(engine::invalid_params_error("layer.set", "no such layer"));
  if (params.is_object()) {
    if (const json::Value* v = params.find("name"); v && v->is_string()) layer->name = *v->as_string();
    if (auto b = bool_param(params, "visible")) layer->visible = *b;
    if (auto b = bool_param(params, "locked")) layer->locked = *b;
    if (auto b = bool_param(params, "printable")) layer->printable = *b;
    if (const json::Value* v = params.find("color"))
      if (auto color = read_layer_color(*v)) layer->color = *color;
  }
  engine::commit_document(engine, **slot, std::move(edited));
  return json::Value();
}

CommandResult cmd_layer_delete(Engine& engine, const json::Value& params) {
  const std::uint64_t id = uint_param(params, "id").value_or(0);
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const doc::Document& current = *(*slot)->document;
  if (current.layers.size() < 2)
    return fail(engine::invalid_params_error("layer.delete", "a document needs at least one layer"));

  // The layer's objects go with it: top-level objects of the document
  // spreads first, then of the parent spreads.
  std::vector<ItemId> doomed;
  for (const auto* list : {&current.spreads, &current.parents})
    for (const doc::SpreadHandle& spread : *list)
      for (const doc::ItemRef& item : spread->items)
        if (item->layer.value == id) doomed.push_back(item->id);
  doc::Document edited = engine::clone_document_snapshot(current);
  for (ItemId item : doomed) (void)doc::remove_item_by_id(edited, item);
  std::erase_if(edited.layers, [&](const doc::Layer& l) { return l.id.value == id; });
  const bool active_gone = (*slot)->active_layer == id;
  engine::commit_document(engine, **slot, std::move(edited), engine::SelectionState{});
  if (active_gone) (*slot)->active_layer = (*slot)->document->layers.front().id.value;
  return json::Value();
}

CommandResult cmd_layer_activate(Engine& engine, const json::Value& params) {
  const std::uint64_t id = uint_param(params, "id").value_or(0);
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const auto& layers = (*slot)->document->layers;
  if (std::ranges::none_of(layers, [&](const doc::Layer& l) { return l.id.value == id; }))
    return fail(engine::invalid_params_error("layer.activate", "no such layer"));
  (*slot)->active_layer = id;
  ++(*slot)->generation;
  return json::Value();
}

}  // namespace

void append_layer_commands(std::vector<engine::CommandDescriptor>& rows) {
  using engine::require_document;
  const engine::CommandDescriptor layer_rows[] = {
      {std::nullopt, "layer.new", "New Layer\u2026", {}, "{name?}", require_document, cmd_layer_new, true, true},
      {std::nullopt, "layer.set", "Layer Options\u2026", {},
       "{id, name?, visible?, locked?, printable?, color?: [r,g,b]}", require_document, cmd_layer_set, true, true},
      {std::nullopt, "layer.delete", "Delete Layer", {}, "{id}", require_document, cmd_layer_delete, true, true},
      {std::nullopt, "layer.activate", "Set Active Layer", {}, "{id}", require_document, cmd_layer_activate, true,
       false},
  };
  rows.insert(rows.end(), std::begin(layer_rows), std::end(layer_rows));
}

}  // namespace qw::commands
