// Fills, strokes, opacity and blending, the transparency effects, corner
// options and text wrap.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "families.hpp"
#include "object_internal.hpp"
#include "qw/base/json_codec.hpp"
#include "qw/color/formulas.hpp"
#include "qw/commands/object/bodies.hpp"
#include "qw/doc/enum_json.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/paint_json.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/number_params.hpp"
#include "qw/engine/unicode_text.hpp"
#include "qw/engine/name_params.hpp"

namespace qw::commands {

using namespace object_detail;

namespace {

// Both halves are needed: a swatch of "[None]" at 2 pt and a real swatch at 0 pt both count as no
// stroke. apply_object_stroke uses this to choose between editing the stroke there is and starting
// from another.
bool stroke_visible(const doc::Stroke& stroke) { return stroke.swatch != "[None]" && stroke.weight > 0; }

// Items that are neither locked nor on a locked layer.
bool item_unlocked(const doc::Document& d, const doc::Item& item) {
  // Either lock is enough. The test looks at the item's own flag and its own layer, not at the
  // groups that may hold it.
  return !item.locked && !layer_locked(d, item.layer);
}

// The counterpart of change_each for commands that must leave locked objects alone. An id that
// names no item, or names a locked one, is passed over without an error, so a mixed list still
// changes the rest. The item is looked up for reading first, and for writing once it has passed
// the lock test.
template <class Change>
CommandResult change_unlocked(Engine& engine, const std::vector<ItemId>& ids, Change&& change) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  for (ItemId id : ids) {
    auto found = doc::item_by_id(edit->doc, id);
    if (!found || !item_unlocked(edit->doc, **found)) continue;
    change(*doc::item_by_id_mut(edit->doc, id));
  }
  // The whole list goes in, skipped ids included; those items were left as they were and so add
  // nothing to the count.
  return changed_json(commit_changed(engine, *edit, ids));
}

// Swatch and tint move together, so a 40 % fill becomes a 40 % stroke. The stroke's weight, type,
// ends and gap stay with the stroke.
void swap_fill_and_stroke_colors(doc::Item& item) {
  std::swap(item.fill->swatch, item.stroke->swatch);
  std::swap(item.fill->tint, item.stroke->tint);
  // A colour that lands on a stroke of weight 0 would not show, so the stroke takes the default
  // weight. With fill "[Black]" and stroke "[None]" at 0 pt, the swap gives fill "[None]" and
  // stroke "[Black]" at the default stroke's weight. A second swap brings the colours back but
  // leaves that weight.
  if (item.stroke->swatch != "[None]" && item.stroke->weight <= 0) item.stroke->weight = doc::default_black_stroke().weight;
}

// Takes one parameter into a field when the call gives it.
void take(const DeclaredView& p, std::string_view key, bool& field) {
  if (auto b = p.flag(key)) field = *b;
}
// The view's text is copied into the field's own string, so the item does not depend on the
// parameters once the call is over.
void take(const DeclaredView& p, std::string_view key, std::string& field) {
  if (auto s = p.text(key)) field = *s;
}
// A key left out leaves the field as it was, which is what lets a call change one setting of an
// effect and keep the others.
void take(const DeclaredView& p, std::string_view key, double& field) {
  if (auto n = p.number(key)) field = *n;
}

// An effect's opacity, a fraction its declaration holds to 0..1.
void take_opacity(const DeclaredView& p, std::string_view key, float& field) {
  // Opacity fields are float, which cannot bind to the double& of the overload above, so they have
  // a reader of their own.
  if (auto n = engine::read_f32_param(p, key)) field = *n;
}
// The angle of a shadow, bevel or satin: degrees, within a turn either way
// (1e40 was kept, and no sine of it means a direction).
void take_angle(const DeclaredView& p, std::string_view key, double& field) {
  // Nothing is checked or wrapped here: the limit of 360 degrees either way comes from
  // kEffectAngle. An angle parameter with another declaration has to bring its own bounds.
  if (auto n = p.number(key)) field = *n;
}

// `on` as given, else toggled.
void switch_effect(const DeclaredView& p, bool& on) {
  // The toggle works on the object's own state, not on one state for the whole selection. If one
  // of two targets has the effect on and the call leaves `on` out, the two trade states. A call
  // that gives just a size switches the effect as well, so a caller who wants to edit a setting
  // sends `on` along.
  if (auto b = p.flag("on"))
    on = *b;
  else
    on = !on;
}

// An arrowhead parameter: the kind's name ("simpleWide", "circleSolid", …)
// or a map of one key, read as document.json reads an arrowhead.
std::optional<doc::Arrowhead> arrowhead_from_json(const DeclaredView& p, std::string_view key) {
  return engine::read_record_param<doc::Arrowhead>(p, key);
}

}  // namespace

// Sets the fill of each target from whichever of the two values is given; with neither, nothing is
// changed. The swatch name is stored as it comes, so a caller has to have checked that the
// document has it, as cmd_object_fill does.
CommandResult apply_object_fill(Engine& engine, const std::vector<ItemId>& ids, std::optional<std::string> swatch,
                                std::optional<float> tint) {
  return change_each(engine, ids, "changed", [&](doc::Item& item) {
    if (swatch) {
      item.fill->swatch = *swatch;
      // A new swatch does not inherit the old one's tint. An object filled at 0.3 and given a
      // swatch alone ends at 1; given a swatch and 0.5 it ends at 0.5.
      item.fill->tint = tint.value_or(1.0f);
    } else if (tint) {
      // A tint alone keeps each object's own swatch, so targets of different colours stay
      // different.
      item.fill->tint = *tint;
    }
  });
}

// Goes through change_unlocked, so a locked object keeps its colours even when `ids` names it.
CommandResult apply_object_swap_fill_stroke(Engine& engine, const std::vector<ItemId>& ids) {
  return change_unlocked(engine, ids, swap_fill_and_stroke_colors);
}

CommandResult apply_object_default_fill_stroke(Engine& engine, const std::vector<ItemId>& ids) {
  return change_unlocked(engine, ids, set_default_fill_stroke);
}

// Each target's new stroke is put together in a local copy: first a base is chosen, then the given
// parameters are laid over it, then the whole record replaces the item's. A parameter left out is
// an empty optional or an untouched field, so the base's value holds. `tint_only` tells the loop
// not to give a stroke to an object that shows none.
CommandResult apply_object_stroke(Engine& engine, const std::vector<ItemId>& ids, const engine::DeclaredView& params,
                                  bool tint_only) {
  // Read once, before anything changes; one that does not read refuses the
  // command with the reader's error.
  const auto align = engine::read_record_param<doc::StrokeAlign>(params, "align");
  // A stroke type in either of its record forms, {"kind": "dashed",
  // "pattern": [4, 2]} or ["dashed", [4, 2]].
  std::optional<doc::StrokeType> type;
  // The JSON kind is looked at before the record is read: an object or an array goes to the
  // reader, while a bare text or number is noted as a wrong type and leaves `type` empty.
  if (const json::Value* t = params.value("type")) {
    if (t->is_object() || t->is_array())
      type = engine::read_record_param<doc::StrokeType>(params, "type");
    else
      engine::note_wrong_param_type("type", "an object or an array");
  }
  const auto cap = engine::read_record_param<doc::Cap>(params, "cap");
  const auto join = engine::read_record_param<doc::Join>(params, "join");
  const auto start = arrowhead_from_json(params, "start");
  const auto end = arrowhead_from_json(params, "end");
  // A stroke's tints, fractions as the fill's (the declaration holds them
  // to 0..1).
  const std::optional<float> tint = engine::read_f32_param(params, "tint");
  const std::optional<float> gap_tint = engine::read_f32_param(params, "gapTint");
  const std::optional<double> weight = params.number("weight");
  // Read without a range of its own; the loop brings it into 1..500 where it is stored.
  const std::optional<double> miter = engine::number_member(params, "miterLimit");
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  for (ItemId id : ids) {
    doc::Item* item = doc::item_by_id_mut(edit->doc, id);
    if (!item) continue;
    doc::Stroke stroke;
    // Chooses the base. A visible stroke is edited as it stands. Otherwise a tint-only call skips
    // the object, a call with a swatch builds on the item's own hidden record, and another call
    // starts from the default black stroke. So for an object with "[None]" at 1 pt, {swatch:
    // "[Black]"} gives black at 1 pt, and {weight: 3} gives the default black stroke at 3 pt.
    if (stroke_visible(item->stroke.get())) {
      stroke = item->stroke.get();
    } else if (tint_only) {
      // The item is left untouched, so it does not count as changed in the answer.
      continue;
    } else {
      stroke = params.has("swatch") ? item->stroke.get() : doc::default_black_stroke();
    }
    // The parameters must come after the base is chosen, or the base would overwrite them.
    take(params, "swatch", stroke.swatch);
    if (tint) stroke.tint = *tint;
    if (weight) stroke.weight = *weight;
    // Brought into range rather than refused: 0.2 is stored as 1 and 900 as 500.
    if (miter) stroke.miter_limit = std::clamp(*miter, 1.0, 500.0);
    take(params, "gapSwatch", stroke.gap_swatch);
    if (gap_tint) stroke.gap_tint = *gap_tint;
    take(params, "gapOverprint", stroke.gap_overprint);
    if (align) stroke.align = *align;
    if (type) stroke.type = *type;
    if (cap) stroke.cap = *cap;
    if (join) stroke.join = *join;
    if (start) stroke.start = *start;
    if (end) stroke.end = *end;
    // This can stop the loop after earlier targets have been given their strokes, but those live
    // in the edit's working copy. Returning before commit_changed drops the copy, so the command
    // changes all its targets or none.
    if (!std::isfinite(stroke.weight)) return fail(engine::invalid_params_error("object.stroke", "weight must be finite"));
    item->stroke = std::move(stroke);
  }
  return changed_json(commit_changed(engine, *edit, ids));
}

// Opacity is written on each call, the blend mode just when one is given, so leaving `blend` out
// keeps each object's own mode. The caller has already brought the opacity into 0..1.
CommandResult apply_object_opacity(Engine& engine, const std::vector<ItemId>& ids, float opacity,
                                   std::optional<doc::BlendMode> blend) {
  return change_each(engine, ids, "changed", [&](doc::Item& item) {
    item.opacity = opacity;
    if (blend) item.blend = *blend;
  });
}

namespace {

// Applies `change` to the effects of every target, with the parameters.
template <class F>
CommandResult change_effect(Engine& engine, const std::vector<ItemId>& ids, const engine::DeclaredView& p, F change) {
  // `change` runs once per target and reads the parameters again each time. That is needed because
  // switch_effect depends on the state of the object at hand. The answer is {"changed": n}, from
  // change_each.
  return change_each(engine, ids, "changed", [&](doc::Item& item) {
    doc::Effects& e = item.extras.mut().effects;
    change(p, e);
  });
}

}  // namespace

// The settings are stored whether the shadow ends up on or off: {on: false, size: 4} hides it and
// still keeps 4 for the next time it is shown. The other effect bodies below with an `on` work the
// same way.
CommandResult apply_object_drop_shadow(Engine& engine, const std::vector<ItemId>& ids, const engine::DeclaredView& params) {
  return change_effect(engine, ids, params, [](const DeclaredView& p, doc::Effects& e) {
    auto& s = e.drop_shadow;
    switch_effect(p, s.on);
    take(p, "distance", s.distance), take_angle(p, "angle", s.angle), take(p, "globalLight", s.global_light);
    take_opacity(p, "opacity", s.opacity), take(p, "size", s.size), take(p, "spread", s.spread);
    take(p, "color", s.color);
  });
}

// Follows the drop shadow field by field, except that an inner shadow has `choke` where the drop
// shadow has `spread`; a `spread` is not read here.
CommandResult apply_object_inner_shadow(Engine& engine, const std::vector<ItemId>& ids, const engine::DeclaredView& params) {
  return change_effect(engine, ids, params, [](const DeclaredView& p, doc::Effects& e) {
    auto& s = e.inner_shadow;
    switch_effect(p, s.on);
    take(p, "distance", s.distance), take_angle(p, "angle", s.angle), take(p, "globalLight", s.global_light);
    take_opacity(p, "opacity", s.opacity), take(p, "size", s.size), take(p, "choke", s.choke);
    take(p, "color", s.color);
  });
}

// A glow has no direction, so neither distance, angle nor globalLight is read.
CommandResult apply_object_outer_glow(Engine& engine, const std::vector<ItemId>& ids, const engine::DeclaredView& params) {
  return change_effect(engine, ids, params, [](const DeclaredView& p, doc::Effects& e) {
    auto& s = e.outer_glow;
    switch_effect(p, s.on);
    take_opacity(p, "opacity", s.opacity), take(p, "size", s.size), take(p, "spread", s.spread);
    take(p, "color", s.color);
  });
}

// Takes `choke` in place of the outer glow's `spread`, and adds `center`, which makes the glow
// start from the centre.
CommandResult apply_object_inner_glow(Engine& engine, const std::vector<ItemId>& ids, const engine::DeclaredView& params) {
  return change_effect(engine, ids, params, [](const DeclaredView& p, doc::Effects& e) {
    auto& s = e.inner_glow;
    switch_effect(p, s.on);
    take_opacity(p, "opacity", s.opacity), take(p, "size", s.size), take(p, "choke", s.choke);
    take(p, "center", s.center), take(p, "color", s.color);
  });
}

// A bevel has two colours, each with an opacity of its own: highlight with highlightOpacity and
// shadow with shadowOpacity. The plain `color` and `opacity` of the other effects are not read.
CommandResult apply_object_bevel(Engine& engine, const std::vector<ItemId>& ids, const engine::DeclaredView& params) {
  return change_effect(engine, ids, params, [](const DeclaredView& p, doc::Effects& e) {
    auto& s = e.bevel;
    switch_effect(p, s.on);
    take(p, "size", s.size), take(p, "depth", s.depth), take_angle(p, "angle", s.angle);
    take(p, "globalLight", s.global_light), take_opacity(p, "highlightOpacity", s.highlight_opacity);
    take_opacity(p, "shadowOpacity", s.shadow_opacity), take(p, "highlight", s.highlight), take(p, "shadow", s.shadow);
  });
}

// Has an angle but no globalLight, so the angle stored here is satin's own. `invert` is a plain
// flag: left out it keeps its value and, unlike `on`, does not toggle.
CommandResult apply_object_satin(Engine& engine, const std::vector<ItemId>& ids, const engine::DeclaredView& params) {
  return change_effect(engine, ids, params, [](const DeclaredView& p, doc::Effects& e) {
    auto& s = e.satin;
    switch_effect(p, s.on);
    take_opacity(p, "opacity", s.opacity), take_angle(p, "angle", s.angle), take(p, "distance", s.distance);
    take(p, "size", s.size), take(p, "invert", s.invert), take(p, "color", s.color);
  });
}

// Switches the effect, lays the given widths over the object's own, then makes sure that an effect
// that is on has a width to work with. That last step has to follow the other two, since it judges
// their result.
CommandResult apply_object_directional_feather(Engine& engine, const std::vector<ItemId>& ids,
                                               const engine::DeclaredView& params) {
  return change_effect(engine, ids, params, [](const DeclaredView& p, doc::Effects& e) {
    auto& s = e.directional_feather;
    switch_effect(p, s.on);
    // The range handed over reaches below 0 so that a negative side is read and not refused; the
    // std::max then stores it as 0. A side given as null keeps its value. With widths of 9 all
    // round, [5, null, -3, 2] gives top 5, left 9, bottom 0 and right 2.
    if (const std::optional<SideValues> sides = read_sides(p, "widths", -engine::kMaxPageSide, engine::kMaxPageSide)) {
      // The pointers stand in the order of SideValues: top, left, bottom, right. Another order
      // here would put widths on the wrong sides without any error.
      double* fields[] = {&s.widths.top, &s.widths.left, &s.widths.bottom, &s.widths.right};
      for (std::size_t k = 0; k < 4; ++k)
        if ((*sides)[k]) *fields[k] = std::max(*(*sides)[k], 0.0);
    }
    const doc::Insets& w = s.widths;
    // Switched on with no side above 0, the feather would show nothing, so each side becomes 9 pt.
    // {on: true} on an object whose widths are 0 gives {9, 9, 9, 9}. One positive side is enough
    // to leave the four as they are. The test is written as !(x > 0) so that a NaN counts as no
    // width too.
    if (s.on && !(w.top > 0) && !(w.left > 0) && !(w.bottom > 0) && !(w.right > 0)) s.widths = {9, 9, 9, 9};
  });
}

// The basic feather has no `on` flag: the width itself is the switch, and 0 means off.
CommandResult apply_object_feather(Engine& engine, const std::vector<ItemId>& ids, double width) {
  return change_each(engine, ids, "changed", [&](doc::Item& item) { item.extras.mut().effects->feather = width; });
}

// The angle belongs to the document's settings, not to an item, so there are no ids to compare and
// commit is called directly. Unlike the commands that go through commit_changed, this one
// therefore raises the generation even when the angle is the one already set.
CommandResult apply_object_global_light(Engine& engine, double angle) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  edit->doc.settings.global_light = angle;
  commit(engine, *edit);
  // JSON has no number for infinity or NaN, so such an angle is answered with a default value.
  // cmd_object_global_light passes finite angles only.
  return json::Value::object({{"angle", std::isfinite(angle) ? json::Value(angle) : json::Value()}});
}

// Two independent flags, each kept as it is when the call leaves it out; neither toggles.
CommandResult apply_object_transparency_group(Engine& engine, const std::vector<ItemId>& ids,
                                              std::optional<bool> isolate, std::optional<bool> knockout) {
  return change_each(engine, ids, "changed", [&](doc::Item& item) {
    if (isolate) item.isolate = *isolate;
    if (knockout) item.knockout = *knockout;
  });
}

CommandResult apply_object_corner_options(Engine& engine, const std::vector<ItemId>& ids, double size,
                                          doc::CornerShape shape) {
  return change_each(engine, ids, "changed", [&](doc::Item& item) {
    // Each corner gets the same shape and size, so corners that differed before are made alike.
    for (doc::Corner& c : item.extras.mut().corners->corners) c = {shape, size};
  });
}

// The mode is written on each call, while the offsets and `invert` are written just where given.
// An empty `offsets` keeps the four sides; an empty side inside it keeps that one.
CommandResult apply_object_text_wrap(Engine& engine, const std::vector<ItemId>& ids, doc::WrapMode mode,
                                     std::optional<std::array<std::optional<double>, 4>> offsets,
                                     std::optional<bool> invert) {
  return change_each(engine, ids, "changed", [&](doc::Item& item) {
    item.extras.mut().wrap->mode = mode;
    // The order is that of SideValues again. Unlike the directional feather's widths, a negative
    // offset is kept: {-4, none, 6, none} sets top to -4 and bottom to 6 and leaves left and right
    // alone.
    double* fields[] = {&item.extras.mut().wrap->offsets.top, &item.extras.mut().wrap->offsets.left,
                        &item.extras.mut().wrap->offsets.bottom, &item.extras.mut().wrap->offsets.right};
    if (offsets)
      for (std::size_t k = 0; k < 4; ++k)
        if ((*offsets)[k]) *fields[k] = *(*offsets)[k];
    if (invert) item.extras.mut().wrap->invert = *invert;
  });
}

namespace object_detail {

// The message begins with the parameter's key, so a stroke call that names two swatches shows
// which one is at fault: "gapSwatch: no swatch named `Foo`…".
Result<void, CommandError> require_swatch_name(const doc::Document& d, std::string_view name, std::string_view command,
                                               std::string_view key) {
  if (doc::swatch_by_name(d, name)) return {};
  return fail(engine::invalid_params_error_owned(
      command, fmt::format("{}: no swatch named `{}`{}; create one with `swatch.create` and use its returned name", key,
                           name, engine::unknown_swatch_hint(d, name))));
}

namespace {

constexpr std::string_view kEffectsMenu[] = {"Object", "Effects"};
constexpr std::string_view kObjectMenu[] = {"Object"};
constexpr std::string_view kWindowMenu[] = {"Window"};

// The swatch named under `key`, checked against the active document.
Result<void, CommandError> check_swatch_key(const Engine& engine, const DeclaredView& params, std::string_view key,
                                            std::string_view command) {
  // A key left out passes, even with no document open. Callers run this before the targets are
  // resolved and before an edit begins, so a wrong name is refused with nothing touched.
  auto name = params.text(key);
  if (!name) return {};
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  return require_swatch_name(*slot->document, *name, command, key);
}

// The order of the tests decides which refusal a call with several mistakes gets: neither value
// given, then an unknown swatch, then the targets. The body runs once they have passed.
CommandResult cmd_object_fill(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "object.fill";
  // The parentheses matter: the conversion from an optional string_view to an optional string is
  // explicit, so `=` would not compile. The text is copied here, and an absent key stays absent.
  std::optional<std::string> swatch(view.text("swatch"));
  std::optional<float> tint;
  if (const std::optional<double> n = view.number("tint")) tint = static_cast<float>(*n);
  if (!swatch && !tint) return fail(engine::invalid_params_error(kId, "missing swatch"));
  if (auto ok = check_swatch_key(engine, view, "swatch", kId); !ok) return fail(ok.error());
  auto ids = resolve_targets(engine, view);
  if (!ids) return fail(ids.error());
  return apply_object_fill(engine, *ids, swatch, tint);
}

// No lock test is made here; the body passes over locked targets one by one.
CommandResult cmd_object_swap_fill_stroke(Engine& engine, const engine::DeclaredView& params) {
  auto ids = resolve_targets(engine, params);
  if (!ids) return fail(ids.error());
  return apply_object_swap_fill_stroke(engine, *ids);
}

CommandResult cmd_object_default_fill_stroke(Engine& engine, const engine::DeclaredView& params) {
  auto ids = resolve_targets(engine, params);
  if (!ids) return fail(ids.error());
  return apply_object_default_fill_stroke(engine, *ids);
}

// At least one selected object that is neither locked nor on a locked layer.
std::optional<std::string> require_unlocked_selection(const Engine& engine) {
  // Nothing returned means the command may run; a text is the reason it may not. The check for a
  // selection has to come first, because the next line dereferences the active slot without a test
  // of its own.
  if (auto refusal = engine::require_selection(engine)) return refusal;
  const engine::DocumentSlot& slot = *engine::active_slot(engine);
  // One unlocked object is enough, since the command's body skips the locked ones among the rest.
  // This looks at the selection, not at any `ids` in the call, and an id that no longer names an
  // item is passed over.
  for (std::uint64_t id : slot.selection.items)
    if (auto item = doc::item_by_id(*slot.document, ItemId(id)); item && item_unlocked(*slot.document, **item))
      return std::nullopt;
  return std::string("the selected objects are locked");
}

CommandResult cmd_object_opacity(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "object.opacity";
  // Left out, the opacity is 1, not the object's present value, so a call that gives just a blend
  // mode also makes its targets opaque.
  double opacity = engine::number_member(view, "opacity").value_or(1);
  // This must come before the clamp: std::clamp compares, each comparison with NaN is false, and
  // the NaN would go through. Other values are brought in, 1.7 to 1 and -0.2 to 0.
  if (std::isnan(opacity)) opacity = 1;
  opacity = std::clamp(opacity, 0.0, 1.0);
  std::optional<doc::BlendMode> blend;
  // `blend` is declared own_check, so its type and its name are both tested here, before the
  // targets are resolved.
  if (const json::Value* b = view.value("blend")) {
    const std::string* name = b->as_string();
    if (!name) return fail(engine::invalid_params_error(kId, "blend must be a string"));
    blend = color::parse_blend_mode(*name);
    if (!blend) return fail(engine::invalid_params_error_owned(kId, fmt::format("unknown blend mode `{}`", *name)));
  }
  auto ids = resolve_targets(engine, view);
  if (!ids) return fail(ids.error());
  return apply_object_opacity(engine, *ids, static_cast<float>(opacity), blend);
}

// The effect commands' run functions: the targets resolved, the whole
// parameter value handed to the effect's body.
using EffectBody = CommandResult (*)(Engine&, const std::vector<ItemId>&, const engine::DeclaredView&);
// The bodies get the parameter view whole because each picks its own optional keys out of it. A
// row's run function receives just the engine and the parameters, so each effect has a small
// wrapper below that names its body.
CommandResult run_effect(Engine& engine, const engine::DeclaredView& params, EffectBody body) {
  auto ids = resolve_targets(engine, params);
  if (!ids) return fail(ids.error());
  return body(engine, *ids, params);
}
CommandResult cmd_object_drop_shadow(Engine& engine, const engine::DeclaredView& params) {
  return run_effect(engine, params, apply_object_drop_shadow);
}
CommandResult cmd_object_inner_shadow(Engine& engine, const engine::DeclaredView& params) {
  return run_effect(engine, params, apply_object_inner_shadow);
}
CommandResult cmd_object_outer_glow(Engine& engine, const engine::DeclaredView& params) {
  return run_effect(engine, params, apply_object_outer_glow);
}
CommandResult cmd_object_inner_glow(Engine& engine, const engine::DeclaredView& params) {
  return run_effect(engine, params, apply_object_inner_glow);
}
CommandResult cmd_object_bevel(Engine& engine, const engine::DeclaredView& params) {
  return run_effect(engine, params, apply_object_bevel);
}
CommandResult cmd_object_satin(Engine& engine, const engine::DeclaredView& params) {
  return run_effect(engine, params, apply_object_satin);
}
CommandResult cmd_object_directional_feather(Engine& engine, const engine::DeclaredView& params) {
  return run_effect(engine, params, apply_object_directional_feather);
}

// With no `on` to toggle, a call without a width sets 9 pt each time; calling it twice does not
// switch the feather off again.
CommandResult cmd_object_feather(Engine& engine, const engine::DeclaredView& params) {
  // Below 0 is 0 by the declaration, which turns the feather off.
  const double width = params.number("width").value_or(9);
  auto ids = resolve_targets(engine, params);
  if (!ids) return fail(ids.error());
  return apply_object_feather(engine, *ids, width);
}

CommandResult cmd_object_global_light(Engine& engine, const engine::DeclaredView& params) {
  auto angle = engine::number_member(params, "angle");
  // An infinite angle has to be turned away here, since std::fmod of infinity is NaN and the
  // wrapping below could not mend it.
  if (!angle || !std::isfinite(*angle)) return fail(engine::invalid_params_error("object.globalLight", "angle required"));
  // Brings the angle into -180 up to but not including 180. Shifting by 180 first puts the cut at
  // the half turn: 270 gives fmod(450, 360) = 90 and then -90, while 180 gives 0 and then -180.
  double r = std::fmod(*angle + 180.0, 360.0);
  // std::fmod keeps the sign of its first argument, so angles below -180 need one more turn: -200
  // gives -20, then 340, and ends at 160.
  if (r < 0) r += 360.0;
  return apply_object_global_light(engine, r - 180.0);
}

// The flags are handed on as optionals. A call with neither still resolves its targets and then
// answers that 0 objects changed.
CommandResult cmd_object_transparency_group(Engine& engine, const engine::DeclaredView& view) {
  auto ids = resolve_targets(engine, view);
  if (!ids) return fail(ids.error());
  return apply_object_transparency_group(engine, *ids, view.flag("isolate"), view.flag("knockout"));
}

// Shape and size each have a fixed default and are not taken from the object: {size: 5} on a
// bevelled object makes its corners rounded at 5 pt. A caller that means to keep the shape has to
// send it.
CommandResult cmd_object_corner_options(Engine& engine, const engine::DeclaredView& view) {
  const doc::CornerShape shape = engine::read_record_param<doc::CornerShape>(view, "shape").value_or(doc::CornerShape::kRounded);
  // A corner is cut or rounded inward by its size: none below 0.
  const double size = engine::read_number_param(view, "size", 12);
  auto ids = resolve_targets(engine, view);
  if (!ids) return fail(ids.error());
  return apply_object_corner_options(engine, *ids, size, shape);
}

// The mode falls back to the bounding box, not to the object's own: {offset: 6} on an object with
// a contour wrap changes the mode too. Offsets and `invert` have no such default and stay as they
// are when left out.
CommandResult cmd_object_text_wrap(Engine& engine, const engine::DeclaredView& view) {
  const doc::WrapMode mode = engine::read_record_param<doc::WrapMode>(view, "mode").value_or(doc::WrapMode::kBoundingBox);
  const std::optional<SideValues> offsets = read_sides(view, "offset", -engine::kMaxPageSide, engine::kMaxPageSide);
  auto ids = resolve_targets(engine, view);
  if (!ids) return fail(ids.error());
  return apply_object_text_wrap(engine, *ids, mode, offsets, view.flag("invert"));
}

// The Swatches panel's fill: a swatch the document has (refused by name
// otherwise) and a tint from 0 to 1.
constexpr engine::ParamDecl kFillMembers[] = {
    {.name = "swatch", .type = T::kString, .length = engine::kNameLength, .lookup = engine::Lookup::kSwatch},
    {.name = "tint", .type = T::kNumber, .minimum = 0, .maximum = 1, .fault_words = "`tint` is 0..1",
     .above_words = "`tint` is 0..1"},
};
// Lists for commands that act on objects include kTargetIdMembers, which declares the `ids` and
// `id` that resolve_targets reads.
constexpr auto kFillParams = joined<kFillMembers, kTargetIdMembers>();
// The command rows keep the address of this list and outlive the call to paint_rows, so it has to
// live at namespace scope. The same goes for the other lists below.
const engine::ParamList kFill{kFillParams};

// The stroke's tints and the effects' opacities are fractions, 0 to 1, as
// the fill's tint and the records' defaults (0.75) are: one past them is
// refused by name (50 or 3.4e38 was stored and drawn as 1).
constexpr engine::ParamDecl kFraction{.name = "", .type = T::kNumber, .minimum = 0, .maximum = 1};
// Copies kFraction and replaces the name alone, so the bounds are kept in one place: a change to
// them reaches the stroke's two tints, the effects' opacity and the bevel's two opacities. The
// fill's tint is declared apart, with its own wording. The name is held as a view, so pass a
// literal.
constexpr engine::ParamDecl fraction(std::string_view name) {
  engine::ParamDecl d = kFraction;
  d.name = name;
  return d;
}

// The Stroke panel's fields: a weight within the largest page (below 0 is
// none), tints from 0 to 1 and a miter limit brought into 1..500. The
// kinds of end, cap, join and alignment, and a stroke type's kind, are
// names of their enumerations, refused as their records' readers word a
// name that is no variant.
constexpr engine::ParamDecl kStrokeBandMembers[] = {
    {.name = "offset", .type = T::kNumber},
    {.name = "width", .type = T::kNumber},
};
// These are the keys of a stroke type's object form. Nothing here ties a key to a kind;
// apply_object_stroke reads the record as a whole.
constexpr engine::ParamDecl kStrokeTypeMembers[] = {
    {.name = "kind", .type = T::kString, .values = doc::EnumTraits<doc::StrokeKind>::names, .variant_words = true},
    {.name = "pattern", .type = T::kArray, .unit = "pt", .element = T::kNumber},
    {.name = "bands", .type = T::kArray, .members = kStrokeBandMembers, .element = T::kObject},
    {.name = "name", .type = T::kString, .length = engine::kNameLength},
};
// A stroke type is a record of its kind and what that kind takes (a dash
// pattern, stripes, a stroke style's name), or the same as an array.
constexpr engine::DeclaredType kRecordOrArray[] = {T::kObject, T::kArray};
// cmd_object_stroke also walks this table to find out whether a call gives a tint and nothing
// else. A member added here takes part in that test by itself; one declared elsewhere would not.
constexpr engine::ParamDecl kStrokeMembers[] = {
    {.name = "swatch", .type = T::kString, .length = engine::kNameLength, .lookup = engine::Lookup::kSwatch},
    fraction("tint"),
    {.name = "weight", .type = T::kNumber, .minimum = 0, .maximum = kSide, .unit = "pt", .clamp = engine::Clamp::kBelow},
    {.name = "align", .type = T::kString, .values = doc::EnumTraits<doc::StrokeAlign>::names, .map_form = true,
     .variant_words = true},
    {.name = "type", .type = T::kAny, .members = kStrokeTypeMembers, .forms = kRecordOrArray},
    {.name = "cap", .type = T::kString, .values = doc::EnumTraits<doc::Cap>::names, .map_form = true,
     .variant_words = true},
    {.name = "join", .type = T::kString, .values = doc::EnumTraits<doc::Join>::names, .map_form = true,
     .variant_words = true},
    {.name = "miterLimit", .type = T::kNumber, .minimum = 1, .maximum = 500, .clamp = engine::Clamp::kBoth},
    {.name = "start", .type = T::kString, .values = doc::EnumTraits<doc::Arrowhead>::names, .map_form = true,
     .variant_words = true},
    {.name = "end", .type = T::kString, .values = doc::EnumTraits<doc::Arrowhead>::names, .map_form = true,
     .variant_words = true},
    {.name = "gapSwatch", .type = T::kString, .length = engine::kNameLength, .lookup = engine::Lookup::kSwatch},
    fraction("gapTint"),
    {.name = "gapOverprint", .type = T::kBool},
};
constexpr auto kStrokeParams = joined<kStrokeMembers, kTargetIdMembers>();
const engine::ParamList kStroke{kStrokeParams};

// A call that gives a tint and nothing else but its `ids` changes the tint
// of the strokes there are, and gives none to an object without one; a
// tint for the one object `id` names strokes it.
CommandResult cmd_object_stroke(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "object.stroke";
  // Both swatch names are checked before any target is resolved; each check passes when its key is
  // absent.
  if (auto ok = check_swatch_key(engine, view, "swatch", kId); !ok) return fail(ok.error());
  if (auto ok = check_swatch_key(engine, view, "gapSwatch", kId); !ok) return fail(ok.error());
  // The walk covers kStrokeMembers and not the joined list, so `ids` does not count as a further
  // parameter, while `id` is tested by name. {tint: 0.5, ids: [3, 4]} is tint-only; {tint: 0.5,
  // id: 3} and {tint: 0.5, weight: 2} are not, and may give a stroke to an object that shows none.
  const bool tint_only = view.has("tint") && !view.has("id") &&
                         std::ranges::none_of(kStrokeMembers, [&](const engine::ParamDecl& d) {
                           return d.name != "tint" && view.has(d.name);
                         });
  auto ids = resolve_targets(engine, view);
  if (!ids) return fail(ids.error());
  return apply_object_stroke(engine, *ids, view, tint_only);
}

// An opacity is brought into 0..1; a blend mode the handler does not know
// is refused in its words.
constexpr engine::ParamDecl kOpacityMembers[] = {
    {.name = "opacity", .type = T::kNumber, .minimum = 0, .maximum = 1, .fallback = "1", .clamp = engine::Clamp::kBoth},
    {.name = "blend", .type = T::kString, .own_check = true, .length = engine::kNameLength,
     .hint = "normal or multiply or …"},
};
constexpr auto kOpacityParams = joined<kOpacityMembers, kTargetIdMembers>();
const engine::ParamList kOpacity{kOpacityParams};

// The Effects dialog's fields, as the handler takes them: an opacity from
// 0 to 1, a size within the largest page (below 0 none), a
// distance within it either way, an angle within a turn either way, a
// spread or choke in percent of the size and a bevel's depth up to 1000 %.
// Left out, `on` switches the effect.
constexpr engine::ParamDecl kEffectOn{.name = "on", .type = T::kBool};
// The lower bound is below 0 because the distance may run either way along the angle; a size, by
// contrast, starts at 0.
constexpr engine::ParamDecl kEffectDistance{
    .name = "distance", .type = T::kNumber, .minimum = -kSide, .maximum = kSide, .unit = "pt"};
constexpr engine::ParamDecl kEffectAngle{
    .name = "angle", .type = T::kNumber, .minimum = -360, .maximum = 360, .unit = "\u00b0",
    .own_words = "`angle` must be from -360 to 360\u00b0, not {}", .above_words = "`angle` must be from -360 to 360\u00b0, not {}"};
constexpr engine::ParamDecl kEffectGlobalLight{.name = "globalLight", .type = T::kBool};
constexpr engine::ParamDecl kEffectOpacity = fraction("opacity");
constexpr engine::ParamDecl kEffectSize{
    .name = "size", .type = T::kNumber, .minimum = 0, .maximum = kSide, .unit = "pt", .clamp = engine::Clamp::kBelow};
constexpr engine::ParamDecl kEffectSpread{
    .name = "spread", .type = T::kNumber, .minimum = 0, .maximum = 100, .unit = "%"};
constexpr engine::ParamDecl kEffectChoke{
    .name = "choke", .type = T::kNumber, .minimum = 0, .maximum = 100, .unit = "%"};
constexpr engine::ParamDecl kEffectColor{.name = "color", .type = T::kString, .length = engine::kNameLength, .lookup = engine::Lookup::kSwatch};
// The names here have to match the keys that apply_object_drop_shadow reads: one declared here but
// not read there would be taken and have no effect. The other effect tables pair with their bodies
// in the same way.
constexpr engine::ParamDecl kDropShadowMembers[] = {kEffectOn,      kEffectDistance, kEffectAngle,  kEffectGlobalLight,
                                                    kEffectOpacity, kEffectSize,     kEffectSpread, kEffectColor};
constexpr auto kDropShadowParams = joined<kDropShadowMembers, kTargetIdMembers>();
const engine::ParamList kDropShadow{kDropShadowParams};
constexpr engine::ParamDecl kInnerShadowMembers[] = {kEffectOn,      kEffectDistance, kEffectAngle, kEffectGlobalLight,
                                                     kEffectOpacity, kEffectSize,     kEffectChoke, kEffectColor};
constexpr auto kInnerShadowParams = joined<kInnerShadowMembers, kTargetIdMembers>();
const engine::ParamList kInnerShadow{kInnerShadowParams};
constexpr engine::ParamDecl kOuterGlowMembers[] = {kEffectOn, kEffectOpacity, kEffectSize, kEffectSpread, kEffectColor};
constexpr auto kOuterGlowParams = joined<kOuterGlowMembers, kTargetIdMembers>();
const engine::ParamList kOuterGlow{kOuterGlowParams};
constexpr engine::ParamDecl kInnerGlowMembers[] = {
    kEffectOn, kEffectOpacity, kEffectSize, kEffectChoke, {.name = "center", .type = T::kBool}, kEffectColor};
constexpr auto kInnerGlowParams = joined<kInnerGlowMembers, kTargetIdMembers>();
const engine::ParamList kInnerGlow{kInnerGlowParams};
// Leaves out kEffectOpacity and kEffectColor, because the bevel's body reads the highlight and
// shadow pairs instead.
constexpr engine::ParamDecl kBevelMembers[] = {
    kEffectOn,
    kEffectSize,
    {.name = "depth", .type = T::kNumber, .minimum = 0, .maximum = 1000, .unit = "%"},
    kEffectAngle,
    kEffectGlobalLight,
    {.name = "highlight", .type = T::kString, .length = engine::kNameLength, .lookup = engine::Lookup::kSwatch},
    fraction("highlightOpacity"),
    {.name = "shadow", .type = T::kString, .length = engine::kNameLength, .lookup = engine::Lookup::kSwatch},
    fraction("shadowOpacity"),
};
constexpr auto kBevelParams = joined<kBevelMembers, kTargetIdMembers>();
const engine::ParamList kBevel{kBevelParams};
constexpr engine::ParamDecl kSatinMembers[] = {kEffectOn,   kEffectOpacity, kEffectAngle, kEffectDistance,
                                               kEffectSize, {.name = "invert", .type = T::kBool}, kEffectColor};
constexpr auto kSatinParams = joined<kSatinMembers, kTargetIdMembers>();
const engine::ParamList kSatin{kSatinParams};
// One width for every side, or [top, left, bottom, right]; below 0 none.
constexpr engine::DeclaredType kNumberOrSides[] = {T::kNumber, T::kArray};
// `widths` is declared own_check because read_sides does the reading. A list must have exactly
// four entries, as SideValues has four places, and the bound of 0 is applied in
// apply_object_directional_feather, which stores a negative side as 0.
constexpr engine::ParamDecl kDirectionalFeatherMembers[] = {
    kEffectOn,
    {.name = "widths", .type = T::kAny, .minimum = 0, .maximum = kSide, .unit = "pt", .own_check = true, .clamp = engine::Clamp::kBelow,
     .hint = "top, left, bottom, right or a number", .forms = kNumberOrSides, .items = {4, 4}},
};
constexpr auto kDirectionalFeatherParams = joined<kDirectionalFeatherMembers, kTargetIdMembers>();
const engine::ParamList kDirectionalFeather{kDirectionalFeatherParams};
// Left out, the width is 9 points, as the Effects dialog opens; one below
// 0 turns the feather off.
constexpr engine::ParamDecl kFeatherMembers[] = {
    {.name = "width", .type = T::kNumber, .minimum = 0, .maximum = kSide, .unit = "pt", .fallback = "9",
     .clamp = engine::Clamp::kBelow},
};
constexpr auto kFeatherParams = joined<kFeatherMembers, kTargetIdMembers>();
const engine::ParamList kFeather{kFeatherParams};

// Written by hand, unlike the stroke's lists, which come from EnumTraits. A shape added to
// doc::CornerShape has to be added here as well to be declared.
constexpr std::string_view kCornerShapes[] = {"none", "rounded", "inverseRounded", "inset", "bevel", "fancy"};
// The fallbacks are text and do not supply the values: cmd_object_corner_options has its own
// kRounded and 12. Change the two places together.
constexpr engine::ParamDecl kCornerMembers[] = {
    {.name = "shape", .type = T::kAny, .fallback = "\"rounded\"", .values = kCornerShapes},
    {.name = "size", .type = T::kNumber, .minimum = 0, .maximum = kSide, .unit = "pt", .fallback = "12"},
};
constexpr auto kCornerParams = joined<kCornerMembers, kTargetIdMembers>();
const engine::ParamList kCorners{kCornerParams};

// An angle within ten turns either way, brought round into a half turn
// either way (1e40 was taken and stored as whatever its remainder was).
constexpr engine::ParamDecl kGlobalLightMembers[] = {
    {.name = "angle", .type = T::kNumber, .required = true, .minimum = -3600, .maximum = 3600, .unit = "\u00b0"},
};
// No target members are joined in, since the light angle is a setting of the document and the
// command acts on no object.
const engine::ParamList kGlobalLight{kGlobalLightMembers};

constexpr engine::ParamDecl kTransparencyGroupMembers[] = {
    {.name = "isolate", .type = T::kBool},
    {.name = "knockout", .type = T::kBool},
};
constexpr auto kTransparencyGroupParams = joined<kTransparencyGroupMembers, kTargetIdMembers>();
const engine::ParamList kTransparencyGroup{kTransparencyGroupParams};

// As with the corner shapes, these names are kept by hand and have to agree with those that
// doc::WrapMode is read from.
constexpr std::string_view kWrapModes[] = {"none", "boundingBox", "contour", "jumpObject", "jumpToNextColumn"};
// Without a mode the wrap is the bounding box's, as the Text Wrap panel's
// first choice.
const engine::ParamDecl kTextWrapMembers[] = {
    {.name = "mode", .type = T::kAny, .fallback = "\"boundingBox\"", .values = kWrapModes},
    {.name = "offset", .type = T::kAny, .minimum = -engine::kMaxPageSide, .maximum = engine::kMaxPageSide, .unit = "pt",
     .hint = "a number or top, left, bottom, right"},
    {.name = "invert", .type = T::kBool},
    kTargetIds,
    kTargetId,
};
// The target members stand in the table itself, so this list needs no joined array.
const engine::ParamList kTextWrap{kTextWrapMembers};

}  // namespace

// The order of these rows does not decide their order in the group: object_commands sorts them by
// kObjectRowOrder and drops an id that is not listed there. A new command therefore needs a row
// here and an entry in that table.
std::vector<engine::CommandDescriptor> paint_rows() {
  using engine::require_document;
  using engine::require_selection;
  // The fields are given by position: shortcut, id, title, menu path, parameter help, the test
  // that enables the command, its run function, and last the address of its parameter list. Most
  // rows ask for a selection. The two that skip locked objects ask for an unlocked one, and
  // globalLight asks just for a document.
  return {
      {std::nullopt, "object.fill", "Fill", {},
       "{swatch? (a swatch's name, e.g. [Paper]), tint?: 0..1, ids?} \u2014 at least one; a tint alone keeps each "
       "object's own swatch (the Swatches panel's Tint field)",
       require_selection, cmd_object_fill, true, true, {}, &kFill},
      {std::nullopt, "object.swapFillStroke", "Swap Fill and Stroke", {},
       "{ids?} \u2014 each object's fill and stroke colours (and tints) trade places; locked objects stay as they are",
       require_unlocked_selection, cmd_object_swap_fill_stroke, true, true, {}, &kTargetsOnly},
      {std::nullopt, "object.defaultFillStroke", "Default Fill and Stroke", {},
       "{ids?} \u2014 no fill and a black stroke; locked objects stay as they are", require_unlocked_selection,
       cmd_object_default_fill_stroke, true, true, {}, &kTargetsOnly},
      {std::nullopt, "object.stroke", "Stroke", {},
       "{swatch?, tint?, weight?, align?: center|inside|outside, type?: {kind:\u2026}, cap?: butt|round|projecting, "
       "join?: miter|round|bevel, miterLimit?, start?, end?: "
       "none|simple|simpleWide|triangle|triangleWide|barbed|curved|circle|circleSolid|square|squareSolid|bar, "
       "gapSwatch?, gapTint?, gapOverprint?: bool, ids?}",
       require_selection, cmd_object_stroke, true, true, {}, &kStroke},
      {std::nullopt, "object.opacity", "Opacity", {}, "{opacity: 0..1, blend?: normal|multiply|\u2026, ids?}",
       require_selection, cmd_object_opacity, true, true, "opacity", &kOpacity},
      {"Cmd+Alt+M", "object.dropShadow", "Drop Shadow", kEffectsMenu,
       "{on?: bool, distance?, angle?, globalLight?: bool, opacity?, size?, spread? (%), color? (swatch), ids?}",
       require_selection, cmd_object_drop_shadow, true, true, {}, &kDropShadow},
      {std::nullopt, "object.innerShadow", "Inner Shadow", kEffectsMenu,
       "{on?: bool, distance?, angle?, globalLight?: bool, opacity?, size?, choke? (%), color?, ids?}",
       require_selection, cmd_object_inner_shadow, true, true, {}, &kInnerShadow},
      {std::nullopt, "object.outerGlow", "Outer Glow", kEffectsMenu,
       "{on?: bool, opacity?, size?, spread? (%), color?, ids?}", require_selection,
       cmd_object_outer_glow, true, true, {}, &kOuterGlow},
      {std::nullopt, "object.innerGlow", "Inner Glow", kEffectsMenu,
       "{on?: bool, opacity?, size?, choke? (%), center?: bool (glow from the centre), color?, ids?}",
       require_selection, cmd_object_inner_glow, true, true, {}, &kInnerGlow},
      {std::nullopt, "object.bevel", "Bevel and Emboss", kEffectsMenu,
       "{on?: bool, size?, depth? (%), angle?, globalLight?: bool, highlight?, highlightOpacity?, shadow?, "
       "shadowOpacity?, ids?}",
       require_selection, cmd_object_bevel, true, true, {}, &kBevel},
      {std::nullopt, "object.satin", "Satin", kEffectsMenu,
       "{on?: bool, opacity?, angle?, distance?, size?, invert?: bool, color?, ids?}", require_selection,
       cmd_object_satin, true, true, {}, &kSatin},
      {std::nullopt, "object.directionalFeather", "Directional Feather", kEffectsMenu,
       "{on?: bool, widths?: [top, left, bottom, right] | number, ids?}", require_selection,
       cmd_object_directional_feather, true, true, {}, &kDirectionalFeather},
      {std::nullopt, "object.feather", "Basic Feather", kEffectsMenu, "{width (0 = off), ids?}", require_selection,
       cmd_object_feather, true, true, "width", &kFeather},
      {std::nullopt, "object.cornerOptions", "Corner Options\u2026", kObjectMenu,
       "{shape: none|rounded|inverseRounded|inset|bevel|fancy, size, ids?}", require_selection,
       cmd_object_corner_options, true, true, "shape size", &kCorners},
      {"Cmd+Alt+W", "object.textWrap", "Text Wrap", kWindowMenu,
       "{mode: none|boundingBox|contour|jumpObject|jumpToNextColumn, offset?: number|[t,l,b,r], invert?: bool, ids?}",
       require_selection, cmd_object_text_wrap, true, true, "mode", &kTextWrap},
      {std::nullopt, "object.globalLight", "Global Light\u2026", kEffectsMenu,
       "{angle} \u2014 the light angle shared by shadows that use Global Light", require_document,
       cmd_object_global_light, true, true, {}, &kGlobalLight},
      {std::nullopt, "object.transparencyGroup", "Group Transparency", {},
       "{isolate?: bool, knockout?: bool, ids?} \u2014 Effects panel: Isolate Blending, Knockout Group",
       require_selection, cmd_object_transparency_group, true, true, {}, &kTransparencyGroup},
  };
}

}  // namespace object_detail
}  // namespace qw::commands
