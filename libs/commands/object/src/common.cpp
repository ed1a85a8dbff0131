/*
 * Gives the object commands their shared groundwork: reading parameters, running an edit, and
 * checking the numbers an edit leaves behind. An edit starts as a copy of the active document and
 * its selection, is changed by the command, and reaches the engine only through a commit, so a
 * command that returns early leaves the open document as it was. The checks walk an item and the
 * members of its groups, first for numbers that are not finite and then for places past the widest
 * spread. Geometry helpers turn an item's nested transforms into one transform to the spread, or
 * back.
 */
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "object_internal.hpp"
#include "qw/base/json_non_finite.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/number_params.hpp"

namespace qw::commands::object_detail {

// The text is copied out of the view, so the result does not depend on how long the parameters
// live.
std::optional<std::string> own_string(const DeclaredView& view, std::string_view key) {
  const std::optional<std::string_view> text = engine::text_member(view, key);
  return text ? std::optional<std::string>(*text) : std::nullopt;
}

namespace {

// An infinite minimum stands for no lower limit; the check then compares with the maximum alone,
// so its message need not speak of an infinite bound.
bool side_in_range(const std::string& name, const json::Value& n, double minimum, double maximum) {
  return std::isfinite(minimum) ? engine::check_number_in_range(name, n, minimum, maximum, " pt")
                                : engine::check_number_at_most(name, n, maximum, " pt");
}

// The four sides of an array [top, left, bottom, right]; a null side is
// left unset. A refusal is noted and reads as none.
std::optional<SideValues> deserialize_insets_engine(const json::Value& v, std::string_view key, double minimum,
                                                    double maximum) {
  const json::Array* sides = v.as_array();
  if (!sides) {
    engine::note_param_fault(fmt::format("`{}`: {}", key, json::invalid_type(v, "an array of length 4").message));
    return std::nullopt;
  }
  // Too few sides name the form; too many say so in the words every fixed
  // form uses.
  if (sides->size() != 4) {
    const std::string_view expected = sides->size() < 4 ? "an array of length 4" : "fewer elements in array";
    engine::note_param_fault(fmt::format("`{}`: {}", key, json::invalid_length(sides->size(), expected).message));
    return std::nullopt;
  }
  SideValues out;
  for (std::size_t k = 0; k < 4; ++k) {
    const json::Value& side = (*sides)[k];
    // The side stays unset in the result, so [null, 5, null, 5] gives values for left and right
    // and none for top and bottom.
    if (side.is_null()) continue;
    if (!side.is_number()) {
      engine::note_param_fault(fmt::format("`{}[{}]`: {}", key, k, json::invalid_type(side, "f64").message));
      return std::nullopt;
    }
    if (!side_in_range(fmt::format("{}[{}]", key, k), side, minimum, maximum)) return std::nullopt;
    out[k] = side.get_f64();
  }
  return out;
}

}  // namespace

// Takes one number for all four sides or an array of four. None comes back both for a missing key
// and for a refused value; what tells them apart is the fault noted on the way.
std::optional<SideValues> read_sides(const DeclaredView& view, std::string_view key, double minimum, double maximum) {
  const json::Value* v = view.value(key);
  if (!v) return std::nullopt;
  if (v->is_number()) {
    if (!side_in_range(std::string(key), *v, minimum, maximum)) return std::nullopt;
    const double all = *v->get_f64();
    return SideValues{all, all, all, all};
  }
  return deserialize_insets_engine(*v, key, minimum, maximum);
}

std::vector<ItemId> to_item_ids(const std::vector<std::uint64_t>& ids) {
  std::vector<ItemId> out;
  out.reserve(ids.size());
  for (std::uint64_t id : ids) out.emplace_back(id);
  return out;
}

Result<std::vector<ItemId>, CommandError> resolve_targets(const Engine& engine, const engine::DeclaredView& params) {
  auto ids = engine::resolve_target_ids(engine, params);
  if (!ids) return fail(ids.error());
  return to_item_ids(*ids);
}

json::Value ids_json(const std::vector<ItemId>& ids) {
  json::Array out;
  out.reserve(ids.size());
  for (ItemId id : ids) out.emplace_back(id.value);
  return json::Value(std::move(out));
}

json::Value changed_json(std::size_t n) { return json::Value::object({{"changed", n}}); }

// Copies the document and the selection but keeps the slot itself, so the copy can be compared
// with the open document before it replaces it.
Result<Edit, CommandError> begin_edit(Engine& engine) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  return Edit{*slot, engine::clone_document_snapshot(*(*slot)->document), (*slot)->selection};
}

// Moves the document and the selection out of the edit, so neither may be read from it afterwards.
void commit(Engine& engine, Edit& edit) {
  engine::commit_document(engine, *edit.slot, std::move(edit.doc), std::move(edit.selection));
}

std::size_t commit_changed(Engine& engine, Edit& edit, const std::vector<ItemId>& ids) {
  // Counted before the commit, which replaces the slot's document and empties the edit's.
  const std::size_t changed = engine::count_changed_items(*edit.slot->document, edit.doc, ids);
  if (changed > 0) {
    commit(engine, edit);
  } else if (!(edit.selection == edit.slot->selection)) {
    edit.slot->selection = std::move(edit.selection);
    edit.slot->generation = engine::saturating_add(edit.slot->generation, 1);
  }
  return changed;
}

// Replaces the whole selection, a text caret included; it does not add to what was selected.
void select_items(engine::SelectionState& selection, const std::vector<ItemId>& ids, bool content) {
  selection = engine::SelectionState{};
  for (ItemId id : ids) selection.items.push_back(id.value);
  selection.content = content;
}

void clear_selection(engine::SelectionState& selection) { selection = engine::SelectionState{}; }

bool is_finite(const Transform& t) {
  return std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) &&
         std::isfinite(t.e) && std::isfinite(t.f);
}

bool is_finite(const doc::PathData& path) {
  auto ok = [](Point p) { return std::isfinite(p.x) && std::isfinite(p.y); };
  for (const doc::SubPath& sub : path.subpaths)
    for (const doc::AnchorRepr& a : sub.anchors)
      if (!ok(a.p) || !ok(a.in) || !ok(a.out)) return false;
  return true;
}

std::optional<Transform> invert_checked(const Transform& t) {
  if (!is_finite(t)) return std::nullopt;
  auto inverse = t.invert();
  // The inverse is checked as well, because finite numbers can have an inverse that is not: a
  // scale of 1e-310 would need one past the largest double.
  if (!inverse || !is_finite(*inverse)) return std::nullopt;
  return inverse;
}

namespace {
bool item_is_finite_at(const doc::Item& item, int depth) {
  if (!is_finite(item.xf) || !is_finite(item.path)) return false;
  // A picture's placement inside its frame is a transform of its own and can go wrong while the
  // frame's is finite.
  if (const auto* graphic = item.content.graphic(); graphic && !is_finite(graphic->xf)) return false;
  if (depth < doc::kMaxItemDepth)
    if (const auto* group = item.content.group())
      for (const doc::ItemRef& child : group->items)
        if (!item_is_finite_at(*child, depth + 1)) return false;
  return true;
}
}  // namespace

bool item_is_finite(const doc::Item& item) { return item_is_finite_at(item, 0); }

Result<void, CommandError> check_items_finite(const doc::Document& doc, const std::vector<ItemId>& ids) {
  // Ids that are not in the document are passed over, so a caller need not drop deleted items
  // first.
  for (ItemId id : ids)
    if (auto item = doc::item_by_id(doc, id); item && !item_is_finite(**item))
      return fail(CommandError::message(std::string(kNonFinite)));
  return {};
}

namespace {
// The widest spread: the largest page side times the most pages a spread can have.
constexpr double kReach = engine::kMaxPageSide * engine::kMaxSpreadPages;

bool box_within_reach(const Box& b) {
  for (double v : {b.x0, b.y0, b.x1, b.y1})
    if (!(std::abs(v) <= kReach)) return false;
  return true;
}

// A transform's six numbers: a member of a group squeezed to a sliver
// keeps its place on the spread with a translation far past any spread
// (a group at 0.25 % of its width gave its member an offset of -170,342).
bool transform_within_reach(const Transform& t) {
  for (double v : {t.a, t.b, t.c, t.d, t.e, t.f})
    if (!(std::abs(v) <= kReach)) return false;
  return true;
}

// The strokes, the transforms, and the paths as stored in each item's own
// space: a shear and a squeeze together can leave a path's points far past
// any spread while its transform draws it within one (a shear of 85° and a
// width of 19 stored a point at 3,172,543).
bool members_within_reach(const doc::Item& item, int depth) {
  // A stroke's weight is held to one page side, a tighter limit than the reach used for places.
  if (!(std::abs(item.stroke->weight) <= engine::kMaxPageSide)) return false;
  if (!transform_within_reach(item.xf)) return false;
  if (!box_within_reach(doc::path_box(item.path))) return false;
  if (depth < doc::kMaxItemDepth)
    if (const auto* group = item.content.group())
      for (const doc::ItemRef& child : group->items)
        if (!members_within_reach(*child, depth + 1)) return false;
  return true;
}

bool item_within_reach(const doc::Item& item) {
  // The bounds test the item as a whole, the walk tests the stored numbers of the item and its
  // members; either can be out of reach while the other is not.
  return box_within_reach(doc::item_bounds(item)) && members_within_reach(item, 0);
}
}  // namespace

Result<void, CommandError> check_items_within_reach(const doc::Document& doc, const doc::Document& before,
                                                    const std::vector<ItemId>& ids) {
  // The finite check comes first and makes no allowance for the state before the edit, unlike the
  // reach check below.
  if (auto finite = check_items_finite(doc, ids); !finite) return finite;
  for (ItemId id : ids) {
    auto item = doc::item_by_id(doc, id);
    if (!item || item_within_reach(**item)) continue;
    auto old = doc::item_by_id(before, id);
    // An edit is refused only when it takes an item out of reach or makes one there. An item that
    // was already out of reach in the earlier document passes, so it can still be edited, for
    // instance to bring it back.
    if (!old || item_within_reach(**old)) return fail(CommandError::message(std::string(kPastReach)));
  }
  return {};
}

std::optional<Transform> item_full_transform(const doc::Document& doc, ItemId id) {
  auto loc = doc::locate_item_by_id(doc, id);
  if (!loc) return std::nullopt;
  const doc::Item* item = doc::item_at(doc, *loc);
  if (!item) return std::nullopt;
  return item->xf.then(doc::item_parent_transform(doc, *loc));
}

// Numbers the points of a three by three grid row by row, from 0 at the top left to 8 at the
// bottom right. For a box from (0, 0) to (100, 40), 5 gives column 1 and row 0.5, the point (100,
// 20). Past 8 the row stays at the bottom, so 10 gives the bottom centre.
Point reference_point(const Box& box, std::uint64_t r) {
  const double col = static_cast<double>(r % 3) / 2.0;
  const double row = static_cast<double>(std::min<std::uint64_t>(r / 3, 2)) / 2.0;
  return {box.x0 + col * (box.x1 - box.x0), box.y0 + row * (box.y1 - box.y0)};
}

bool layer_locked(const doc::Document& doc, LayerId layer) {
  for (const doc::Layer& l : doc.layers)
    if (l.id == layer) return l.locked;
  // A layer that is not in the document counts as unlocked.
  return false;
}

}  // namespace qw::commands::object_detail
