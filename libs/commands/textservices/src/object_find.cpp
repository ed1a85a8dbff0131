// "find.objects" and "find.changeObjects": page items found by their
// paint, opacity, kind, layer and label, selected or changed together.
#include <algorithm>
#include <cmath>

#include "document_edit.hpp"
#include "qw/commands/textservices/object_find_commands.hpp"
#include "qw/doc/doc_lookups.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/declared_members.hpp"
#include "qw/engine/item_changes.hpp"
#include "qw/engine/name_params.hpp"
#include "qw/engine/number_params.hpp"
#include "qw/engine/param_decl.hpp"

namespace qw::commands {
namespace {

using namespace services;
using engine::CommandResult;
using engine::Engine;

std::optional<std::string> text_param(const engine::DeclaredView& params, std::string_view key) {
  auto v = params.text(key);
  return v ? std::optional<std::string>(std::string(*v)) : std::nullopt;
}

// The stored opacity is a 32-bit float: read back at the six decimals it
// holds, 0.501 compares as 0.501 and not as 0.50099998.
double stored_opacity(float opacity) { return std::round(static_cast<double>(opacity) * 1e6) / 1e6; }

std::string_view item_kind(const doc::Item& item) {
  if (item.shape == doc::Shape::kGroup) return "group";
  if (item.content.graphic()) return "graphic";
  if (item.content.text()) return "text";
  if (item.shape == doc::Shape::kGraphicLine) return "line";
  return "shape";
}

CommandResult cmd_find_objects(Engine& engine, const engine::DeclaredView& view) {
  engine.find_state.reset();
  engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(engine::CommandError::no_active_document());
  const std::vector<std::uint64_t> ids = find_objects_matching(*slot->document, view);
  const bool keep_selection = !view.flag("select").value_or(true);
  if (!keep_selection && !ids.empty()) {
    slot->selection = engine::SelectionState{};
    slot->selection.items = ids;
    slot->generation = engine::saturating_add(slot->generation, 1);
  }
  json::Value list = json::Value::empty_array();
  for (std::uint64_t id : ids) list.push(id);
  return json::Value::object({{"ids", std::move(list)}});
}

// What "find.changeObjects" sets on each item found; a member left out
// stays as it is.
struct ObjectChange {
  std::optional<std::string> fill;
  std::optional<std::string> stroke;
  std::optional<double> stroke_weight;
  std::optional<double> opacity;
};

// The change laid on each item of `ids` in a copy of the document, groups'
// members and parent-page items included; an id not found is passed over.
CommandResult apply_find_change_objects(Engine& engine, const std::vector<std::uint64_t>& ids,
                                        const ObjectChange& change) {
  engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(engine::CommandError::no_active_document());
  auto edit = begin_document_edit(engine);
  if (!edit) return fail(edit.error());
  for (std::uint64_t id : ids) {
    doc::Item* item = doc::item_by_id_mut(edit->doc, ItemId{id});
    if (!item) continue;
    if (change.fill) item->fill = doc::fill_with_swatch(*change.fill);
    if (change.stroke) item->stroke->swatch = *change.stroke;
    if (change.stroke_weight) item->stroke->weight = *change.stroke_weight > 0 ? *change.stroke_weight : 0;
    if (change.opacity) item->opacity = static_cast<float>(std::clamp(*change.opacity, 0.0, 1.0));
  }
  const std::size_t changed = engine::count_changed_items(*slot->document, edit->doc, ids);
  if (changed > 0) commit_document_edit(engine, std::move(*edit));
  return json::Value::object({{"changed", changed}});
}

CommandResult cmd_find_change_objects(Engine& engine, const engine::DeclaredView& view) {
  engine.find_state.reset();
  engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(engine::CommandError::no_active_document());
  const std::vector<std::uint64_t> ids = find_objects_matching(*slot->document, view);
  if (!view.members("change")) return fail(engine::invalid_params_error("find.changeObjects", "`change` required"));
  const engine::DeclaredView change = view.record("change");
  // The stroke weight within the largest page, as object.stroke reads it
  // (the change's record, in that reader's words).
  return apply_find_change_objects(engine, ids,
                                   {text_param(change, "fill"), text_param(change, "stroke"),
                                    engine::read_length_param(change, "strokeWeight"),
                                    engine::number_member(change, "opacity")});
}

}  // namespace

void object_matches_criteria(const doc::Item& item, const ObjectCriteria& c, std::vector<std::uint64_t>& ids) {
  const bool matches = (!c.fill || item.fill->swatch == *c.fill) &&
                       (!c.stroke || (item.stroke->swatch == *c.stroke && item.stroke->weight > 0)) &&
                       (!c.stroke_weight || std::abs(item.stroke->weight - *c.stroke_weight) < 0.000001) &&
                       (!c.opacity || std::abs(stored_opacity(item.opacity) - *c.opacity) < 0.001) &&
                       (!c.kind || item_kind(item) == *c.kind) && (!c.layer || item.layer == *c.layer) &&
                       (!c.label || item.extras->label == *c.label);
  if (matches) ids.push_back(item.id.value);
  if (const auto* group = item.content.group())
    for (const doc::ItemRef& child : group->items) object_matches_criteria(*child, c, ids);
}

std::vector<std::uint64_t> find_objects_matching(const doc::Document& d, const engine::DeclaredView& params) {
  ObjectCriteria c;
  c.fill = text_param(params, "fill");
  c.stroke = text_param(params, "stroke");
  c.stroke_weight = params.number("strokeWeight");
  c.opacity = params.number("opacity");
  c.kind = text_param(params, "kind");
  c.label = text_param(params, "label");
  std::vector<std::uint64_t> ids;
  if (auto name = params.text("layer")) {
    auto it = std::find_if(d.layers.begin(), d.layers.end(), [&](const doc::Layer& l) { return l.name == *name; });
    if (it == d.layers.end()) return ids;
    c.layer = it->id;
  }
  for (const auto* list : {&d.spreads, &d.parents})
    for (const auto& spread : *list)
      for (const doc::ItemRef& item : spread->items) object_matches_criteria(*item, c, ids);
  return ids;
}

namespace {

using T = engine::DeclaredType;

constexpr std::string_view kKinds[] = {"text", "graphic", "shape", "line", "group"};
// What objects are looked for; a layer that no layer is named finds none.
// Swatches and layers by their names, a label as long as labels are.
constexpr engine::ParamDecl kFill{.name = "fill", .type = T::kString, .length = engine::kNameLength};
constexpr engine::ParamDecl kStroke{.name = "stroke", .type = T::kString, .length = engine::kNameLength,
                                    .hint = "swatch"};
constexpr engine::ParamDecl kStrokeWeight{
    .name = "strokeWeight", .type = T::kNumber, .minimum = 0, .maximum = engine::kMaxPageSide, .unit = "pt"};
constexpr engine::ParamDecl kOpacity{.name = "opacity", .type = T::kNumber, .minimum = 0, .maximum = 1};
constexpr engine::ParamDecl kKind{.name = "kind", .type = T::kString, .values = kKinds};
constexpr engine::ParamDecl kLayer{.name = "layer", .type = T::kString, .length = engine::kNameLength};
constexpr engine::ParamDecl kLabel{.name = "label", .type = T::kString, .length = engine::kHeadingLength};
const engine::ParamDecl kFindMembers[] = {kFill,  kStroke, kStrokeWeight, kOpacity, kKind, kLayer, kLabel,
                                          {.name = "select", .type = T::kBool, .fallback = "true"}};
// Open: parameters that are no object give no criteria, and find every
// item.
const engine::ParamList kFindObjects{kFindMembers, true};
// A weight below zero is none and an opacity past 0..1 its nearest end; a
// weight past the largest page is refused in the reader's words. Other
// keys of the change are not read.
const engine::ParamDecl kChangeToMembers[] = {
    kFill,
    kStroke,
    {.name = "strokeWeight", .type = T::kNumber, .minimum = 0, .maximum = engine::kMaxPageSide, .unit = "pt",
     .clamp = engine::Clamp::kBelow},
    {.name = "opacity", .type = T::kNumber, .minimum = 0, .maximum = 1, .clamp = engine::Clamp::kBoth},
};
const engine::ParamDecl kChangeMembers[] = {
    kFill, kStroke, kStrokeWeight, kOpacity, kKind, kLayer, kLabel,
    {.name = "change", .type = T::kObject, .required = true, .members = kChangeToMembers, .open = true}};
const engine::ParamList kChangeObjects{kChangeMembers};

}  // namespace

std::vector<engine::CommandDescriptor> object_find_commands() {
  return {
      {std::nullopt, "find.objects", "Find Object", {},
       "{fill?, stroke?: swatch, strokeWeight?, opacity? (0\u20131), kind?: text|graphic|shape|line|group, layer?, "
       "label?, select?: bool (default true)} \u2192 {ids} \u2014 Find/Change \u203a Object, through the document",
       engine::require_document, cmd_find_objects, true, false, {}, &kFindObjects},
      {std::nullopt, "find.changeObjects", "Change All (Object)", {},
       "{\u2026find.objects criteria, change: {fill?, stroke?, strokeWeight?, opacity?}} \u2192 {changed}",
       engine::require_document, cmd_find_change_objects, true, true, {}, &kChangeObjects},
  };
}

}  // namespace qw::commands
