// Rebuilding items from the geometry of others: the pathfinder, compound
// paths made and released, and cutting a path with the scissors.
#include <algorithm>
#include <cmath>
#include <set>

#include <fmt/format.h>

#include "path_internal.hpp"
#include "qw/commands/object/object_commands.hpp"
#include "qw/commands/object/path_commands.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/number_params.hpp"
#include "qw/geom/anchor_edit.hpp"
#include "qw/geom/boolean.hpp"
#include "qw/geom/path_data.hpp"

namespace qw::commands {

using namespace object_detail;

namespace object_detail {

// An unknown id comes back as an empty optional, so callers test the result before they use it.
// The item's own transform is applied first and its parents' after it, which makes `full` map item
// coordinates straight to the spread.
std::optional<LocatedItem> locate_item_with_transform(const doc::Document& doc, ItemId id) {
  auto loc = doc::locate_item_by_id(doc, id);
  if (!loc) return std::nullopt;
  const doc::Item* item = doc::item_at(doc, *loc);
  if (!item) return std::nullopt;
  return LocatedItem{*loc, item->xf.then(doc::item_parent_transform(doc, *loc))};
}

std::optional<doc::PathData> item_path_in_spread(const doc::Document& doc, ItemId id) {
  const std::optional<LocatedItem> located = locate_item_with_transform(doc, id);
  if (!located) return std::nullopt;
  // The id was located in the same unchanged document just above, which is why this second lookup
  // is dereferenced without a test.
  return geom::transform_path_data((*doc::item_by_id(doc, id))->path, located->full);
}

double subpath_signed_area(const doc::SubPath& sub) {
  // The outline flattened finely enough that the sign and the size are
  // right for any curve a page shows.
  constexpr int kSteps = 32;
  std::vector<Point> points;
  const std::size_t segments = geom::subpath_segment_count(sub);
  if (sub.anchors.empty()) return 0;
  // Each segment below adds only its end point, or its samples from 1/32 onward, because its start
  // is already in the list. This push supplies the start of the first one.
  points.push_back(sub.anchors.front().p);
  for (std::size_t k = 0; k < segments; ++k) {
    const geom::CubicBez c = geom::subpath_segment(sub, k);
    if (geom::is_straight_segment(c)) {
      points.push_back(c.p3);
      continue;
    }
    for (int i = 1; i <= kSteps; ++i) points.push_back(c.eval(static_cast<double>(i) / kSteps));
  }
  double twice = 0;
  // The shoelace sum: the index wraps, so an open sub-path is closed by a straight chord, and a
  // repeated end point adds zero. The square (0,0), (1,0), (1,1), (0,1) gives 0 + 1 + 1 + 0 = 2,
  // so its area is +1, clockwise with y downwards.
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Point a = points[i], b = points[(i + 1) % points.size()];
    twice += a.x * b.y - b.x * a.y;
  }
  return twice / 2;
}

namespace {

// The point of sub-path `i` that decides how deep it lies: its first anchor,
// unless that touches another outline (pieces meeting at a point or along
// an edge, as boolean results do), where the winding number could count
// either way; then the first anchor or segment middle clear of the others.
Point depth_probe(const doc::PathData& path, const std::vector<geom::CurvePath>& outlines, std::size_t i) {
  const doc::SubPath& sub = path.subpaths[i];
  // The sub-path's own outline is left out, since its anchors and segment middles lie on it at
  // distance zero and would never count as clear.
  auto clear = [&](Point q) {
    for (std::size_t j = 0; j < outlines.size(); ++j)
      if (j != i && !outlines[j].empty() && geom::distance_to_bez_path(outlines[j], q) <= 1e-6) return false;
    return true;
  };
  for (const doc::AnchorRepr& a : sub.anchors)
    if (clear(a.p)) return a.p;
  for (std::size_t k = 0; k < geom::subpath_segment_count(sub); ++k)
    if (const Point mid = geom::subpath_segment(sub, k).eval(0.5); clear(mid)) return mid;
  // Every candidate touches another outline, so the first anchor has to do. The sub-path must have
  // at least one anchor, which the caller ensures by skipping empty ones.
  return sub.anchors.front().p;
}

}  // namespace

void orient_compound_subpaths(doc::PathData& path) {
  // One outline for each sub-path, under the same index. Empty sub-paths keep their slot, so `i`
  // and `j` mean the same in both vectors.
  std::vector<geom::CurvePath> outlines(path.subpaths.size());
  for (std::size_t i = 0; i < path.subpaths.size(); ++i)
    geom::append_subpath_to_bez_path(path.subpaths[i], outlines[i]);
  std::vector<bool> reverse(path.subpaths.size(), false);
  for (std::size_t i = 0; i < path.subpaths.size(); ++i) {
    const doc::SubPath& sub = path.subpaths[i];
    if (sub.anchors.empty()) continue;
    const Point q = depth_probe(path, outlines, i);
    // Depth is the number of other sub-paths whose winding number at the probe isn't zero. Testing
    // for non-zero rather than for a sign makes the count independent of the way the others turn
    // at present.
    std::size_t depth = 0;
    for (std::size_t j = 0; j < path.subpaths.size(); ++j)
      if (j != i && !path.subpaths[j].anchors.empty() && geom::path_winding_number(outlines[j], q) != 0) ++depth;
    const double area = subpath_signed_area(sub);
    const bool positive = area > 0;
    // Reverse when the present direction is wrong for the depth. A clockwise sub-path at depth 0
    // gives true == false and stays; at depth 1 it gives true == true and is turned. A
    // counter-clockwise one at depth 2 gives false == false and is turned too.
    reverse[i] = positive == (depth % 2 == 1);
  }
  for (std::size_t i = 0; i < path.subpaths.size(); ++i)
    if (reverse[i]) geom::reverse_subpath_anchors(path.subpaths[i]);
}

void apply_path_shape_rule(doc::Item& item) {
  if (item.shape == doc::Shape::kRectangle || item.shape == doc::Shape::kOval || item.shape == doc::Shape::kPolygon)
    item.shape = doc::Shape::kPath;
}

Result<Transform, CommandError> locate_item_inverse_transform(const doc::Document& doc, ItemId id,
                                                              std::string_view command) {
  // The two failures stay distinct: an unknown id gives the model's own error, while a transform
  // that can't be inverted is reported as a parameter error of `command`.
  auto full = item_full_transform(doc, id);
  if (!full) return fail(no_item(id));
  auto inverse = invert_checked(*full);
  if (!inverse) return fail(engine::invalid_params_error(command, kNotInvertible));
  return *inverse;
}

}  // namespace object_detail

namespace {

CommandError doc_error(const doc::DocError& e) { return engine::command_error_from_doc_error(e); }

// A copy of `item` under a new id, holding only `path`, ready to be placed
// at the spread's top level.
doc::Item piece_of(doc::Document& d, const doc::Item& item, doc::PathData path) {
  doc::Item piece = item;
  // `next_id` holds the last id given out, so it is raised first and then used: from 41 the piece
  // gets 42 and the counter stays at 42. All but the id and the path, such as transform, layer and
  // content, is still the source's, and callers override what must differ.
  piece.id = ItemId(++d.next_id);
  piece.path = std::move(path);
  return piece;
}

// The targets the pathfinder combines, in the spread's stacking order
// whatever the order they were named in: those that hold no text and are
// no group.
std::vector<ItemId> pathfinder_operand_ids(const std::vector<doc::ItemRef>& items, const std::set<ItemId>& targets) {
  std::vector<ItemId> operands;
  // Only the items directly in the list are looked at, so a target nested in a group is not found.
  // Ids named twice have already merged in the set and give one operand.
  for (const doc::ItemRef& ref : items) {
    const doc::ContentKind kind = ref->content.kind();
    if (targets.contains(ref->id) && (kind == doc::ContentKind::kUnassigned || kind == doc::ContentKind::kGraphic))
      operands.push_back(ref->id);
  }
  return operands;
}

}  // namespace

CommandResult apply_object_pathfinder(Engine& engine, const std::vector<ItemId>& ids, geom::PathfinderOp op) {
  constexpr std::string_view kId = "object.pathfinder";
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  doc::Document& d = edit->doc;
  if (ids.empty()) return fail(engine::invalid_params_error(kId, "select two or more shapes"));
  auto first = doc::locate_item_by_id(d, ids.front());
  if (!first) return fail(no_item(ids.front()));
  // The first id decides the spread. Targets on other spreads drop out without an error of their
  // own, and a spread that isn't found leaves `operands` empty, which the count below refuses.
  const doc::Spread* spread = doc::spread_by_ref(d, first->spread);
  std::vector<ItemId> operands;
  if (spread) operands = pathfinder_operand_ids(spread->items, std::set<ItemId>(ids.begin(), ids.end()));
  std::vector<doc::PathData> paths;
  // The outlines are brought into spread coordinates because each item may have a transform of its
  // own. They are in the same order as `operands`, which matters to operations that treat front
  // and back differently.
  for (ItemId id : operands) paths.push_back(*item_path_in_spread(d, id));
  // Counted after the filter, so three targets of which one is a text frame still pass with two,
  // while two targets of which one is a group are refused.
  if (operands.size() < 2)
    return fail(engine::invalid_params_error(kId, "select two or more shapes on one spread (not text frames or groups)"));
  // The list runs from back to front: subtract keeps the look of the backmost item, the other
  // operations that of the frontmost. Only the keeper's path, shape and corners are replaced, so
  // its id, fill and content survive.
  const ItemId keeper = op == geom::PathfinderOp::kSubtract ? operands.front() : operands.back();
  auto result = geom::apply_path_boolean(op, paths);
  if (!result) return fail(engine::invalid_params_error(kId, "the shapes don't overlap: nothing is left"));
  // Taken before the other operands are removed, so that a keeper whose transform can't be
  // inverted is refused while they are all still there.
  auto inverse = locate_item_inverse_transform(d, keeper, kId);
  if (!inverse) return fail(inverse.error());
  for (ItemId id : operands)
    if (id != keeper)
      if (auto removed = doc::remove_item_by_id(d, id); !removed) return fail(doc_error(removed.error()));
  // Looked up only after the removals, so that no pointer to an item is held while the item list
  // changes.
  doc::Item* item = doc::item_by_id_mut(d, keeper);
  if (!item) return fail(no_item(keeper));
  // The result is in spread coordinates and the keeper's transform still applies when it is drawn,
  // so the inverse is stored. With a keeper moved by (100, 50), a result point (130, 70) is stored
  // as (30, 20) and still appears at (130, 70).
  item->path = geom::transform_path_data(*result, *inverse);
  orient_compound_subpaths(item->path);
  item->shape = doc::Shape::kPath;
  // The corner options were set for the old outline; left in place they would go on applying to
  // the anchors of the combined one.
  item->extras.mut().corners = doc::CornerOptions{};
  // The last check before the selection and the commit: an early return anywhere above ends the
  // command without calling commit.
  if (auto finite = check_items_finite(d, {keeper}); !finite) return fail(finite.error());
  select_items(edit->selection, {keeper});
  commit(engine, *edit);
  return json::Value::object({{"id", keeper.value}});
}

CommandResult apply_path_split(Engine& engine, ItemId id, Point at) {
  constexpr std::string_view kId = "path.split";
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  doc::Document& d = edit->doc;
  if (auto unlocked = ensure_path_unlocked(d, id, kId); !unlocked) return fail(unlocked.error());
  auto located = locate_item_with_transform(d, id);
  if (!located) return fail(no_item(id));
  // A handle to the item as it was before the cut. The nearest-point search reads it, and the
  // second piece is copied from it after the item itself has been changed.
  const doc::ItemRef before = *doc::item_by_id(d, id);
  if (before->content.kind() != doc::ContentKind::kUnassigned)
    return fail(engine::invalid_params_error(kId, "only empty paths and frames can be cut"));
  auto inverse = invert_checked(located->full);
  if (!inverse) return fail(engine::invalid_params_error(kId, kNotInvertible));
  // The click is in spread coordinates and the path in the item's own, so the point is mapped back
  // before the search. The segment and `t` found then fit the stored anchors directly.
  auto nearest = geom::find_nearest_point_on_path_data(before->path, inverse->apply(at));
  if (!nearest) return fail(engine::invalid_params_error(kId, "the object has no path"));

  // A copy, because splitting a segment adds an anchor to it; the document's path is untouched
  // until the cut has been accepted.
  doc::SubPath sub = before->path.subpaths[nearest->subpath];
  std::size_t n = sub.anchors.size();
  std::size_t cut = 0;
  // A hit this close to a segment's end uses the anchor already there instead of leaving a tiny
  // extra segment. On a closed sub-path of 4 anchors, segment 3 at t = 0.9995 gives (3 + 1) % 4 =
  // 0, the first anchor.
  if (nearest->t < 0.001) {
    cut = nearest->segment % n;
  } else if (nearest->t > 0.999) {
    cut = (nearest->segment + 1) % n;
  } else {
    cut = geom::split_segment_at(sub, nearest->segment, nearest->t);
    // The new anchor changes the count, and both the wrap-around and the end-point test below
    // depend on it.
    n = sub.anchors.size();
  }
  doc::SubPath head, tail;
  bool two = false;
  if (sub.closed) {
    // A closed sub-path is turned so that it starts at the cut, and the cut anchor is added again
    // at the end. With 4 anchors and a cut at 2 the order becomes 2, 3, 0, 1, 2, so all four
    // segments are kept.
    for (std::size_t k = 0; k < n; ++k) head.anchors.push_back(sub.anchors[(cut + k) % n]);
    head.anchors.push_back(sub.anchors[cut]);
    // The two ends now have a handle that no segment uses; each is drawn back onto its anchor.
    head.anchors.front().in = head.anchors.front().p;
    head.anchors.back().out = head.anchors.back().p;
  } else {
    // At either end one of the pieces would be a single anchor without a segment. With 3 anchors
    // only a cut at 1 passes, giving 0, 1 and 1, 2.
    if (cut == 0 || cut + 1 >= n) return fail(engine::invalid_params_error(kId, "that's an end point"));
    // The end of the range is exclusive, hence the + 1: the cut anchor goes into both pieces, so
    // they still meet there.
    head.anchors.assign(sub.anchors.begin(), sub.anchors.begin() + static_cast<std::ptrdiff_t>(cut) + 1);
    tail.anchors.assign(sub.anchors.begin() + static_cast<std::ptrdiff_t>(cut), sub.anchors.end());
    head.anchors.back().out = head.anchors.back().p;
    tail.anchors.front().in = tail.anchors.front().p;
    two = true;
  }
  doc::Item* item = doc::item_by_id_mut(d, id);
  if (!item) return fail(no_item(id));
  // Only the sub-path that was hit is replaced. The item keeps its other sub-paths, and the new
  // piece gets nothing but the tail.
  item->path.subpaths[nearest->subpath] = std::move(head);
  // Wider than apply_path_shape_rule: whatever the shape was, only a graphic line keeps it.
  if (item->shape != doc::Shape::kGraphicLine) item->shape = doc::Shape::kPath;
  std::vector<ItemId> result{id};
  if (two) {
    doc::PathData piece_path;
    piece_path.subpaths.push_back(std::move(tail));
    doc::Item piece = piece_of(d, *before, std::move(piece_path));
    piece.shape = doc::Shape::kPath;
    // Placed at the spread's top level, the piece must stay where it was
    // drawn, also when the cut path lies inside a group.
    piece.xf = located->full;
    // Noted before the piece is moved into the document, since the moved-from object should not be
    // read afterwards.
    const ItemId piece_id = piece.id;
    if (auto added = doc::add_item_to_spread(d, located->location.spread, std::move(piece)); !added)
      return fail(doc_error(added.error()));
    result.push_back(piece_id);
  }
  select_items(edit->selection, result);
  commit(engine, *edit);
  return json::Value::object({{"ids", ids_json(result)}});
}

CommandResult apply_object_make_compound_path(Engine& engine, const std::vector<ItemId>& ids) {
  constexpr std::string_view kId = "object.makeCompoundPath";
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  doc::Document& d = edit->doc;
  if (ids.empty()) return fail(engine::invalid_params_error(kId, "select two or more paths"));
  auto first = doc::locate_item_by_id(d, ids.front());
  if (!first) return fail(no_item(ids.front()));
  const doc::Spread* spread = doc::spread_by_ref(d, first->spread);
  const std::set<ItemId> wanted(ids.begin(), ids.end());
  std::vector<ItemId> members;
  // Members are gathered in stacking order, whatever the order of `ids`, so the first is the
  // backmost. Items inside groups or on another spread are not matched.
  if (spread)
    for (const doc::ItemRef& ref : spread->items)
      if (wanted.contains(ref->id)) members.push_back(ref->id);
  if (members.empty()) return fail(engine::invalid_params_error(kId, "the paths must be on one spread"));
  const ItemId base = members.front();
  auto base_inverse = locate_item_inverse_transform(d, base, kId);
  if (!base_inverse) return fail(base_inverse.error());
  doc::PathData combined = (*doc::item_by_id(d, base))->path;
  for (std::size_t i = 1; i < members.size(); ++i) {
    auto member = doc::item_by_id(d, members[i]);
    auto located = locate_item_with_transform(d, members[i]);
    // Groups are passed over and stay in the document, since only members whose sub-paths were
    // taken are removed.
    if (!member || !located || (*member)->is_group()) continue;
    // From the member's coordinates to the spread and on into the base's. With the member moved by
    // (50, 0) and the base by (20, 0), its point (0, 0) goes to (50, 0) and is stored as (30, 0).
    const doc::PathData mapped = geom::transform_path_data((*member)->path, located->full.then(*base_inverse));
    combined.subpaths.insert(combined.subpaths.end(), mapped.subpaths.begin(), mapped.subpaths.end());
    // Removed only once its sub-paths are in `combined`. The transforms are looked up afresh for
    // each member, so the shifting positions do no harm.
    if (auto removed = doc::remove_item_by_id(d, members[i]); !removed) return fail(doc_error(removed.error()));
  }
  doc::Item* item = doc::item_by_id_mut(d, base);
  if (!item) return fail(no_item(base));
  item->path = std::move(combined);
  // Must wait until all sub-paths are joined, because the depth of each is counted against all the
  // others.
  orient_compound_subpaths(item->path);
  item->shape = doc::Shape::kPath;
  if (auto finite = check_items_finite(d, {base}); !finite) return fail(finite.error());
  select_items(edit->selection, {base});
  commit(engine, *edit);
  return json::Value::object({{"id", base.value}});
}

CommandResult apply_object_release_compound_path(Engine& engine, const std::vector<ItemId>& ids) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  doc::Document& d = edit->doc;
  std::vector<ItemId> result;
  for (ItemId id : ids) {
    auto found = doc::item_by_id(d, id);
    // Unknown ids are skipped rather than refused, so one stale id doesn't stop the rest from
    // being released.
    if (!found) continue;
    const doc::ItemRef before = *found;
    // Added before the test below, so items with nothing to release still end up in the selection
    // and in the returned ids.
    result.push_back(id);
    if (before->path.subpaths.size() < 2 || before->is_group()) continue;
    // Located anew for every id, because pieces inserted for an earlier one shift the positions of
    // the items after them.
    auto located = locate_item_with_transform(d, id);
    if (!located) return fail(no_item(id));
    doc::Item* item = doc::item_by_id_mut(d, id);
    if (!item) return fail(no_item(id));
    // The item keeps its first sub-path, along with its id and content. The others are read from
    // `before`, which must still show the full path.
    item->path.subpaths.resize(1);
    for (std::size_t i = 1; i < before->path.subpaths.size(); ++i) {
      doc::PathData piece_path;
      piece_path.subpaths.push_back(before->path.subpaths[i]);
      doc::Item piece = piece_of(d, *before, std::move(piece_path));
      // The content stays with the original item alone; otherwise each piece would carry a copy of
      // it.
      piece.content = doc::Content{};
      std::optional<std::size_t> at;
      if (located->top_level()) {
        // Pieces go directly after the item, in sub-path order. An item at position 4 with three
        // sub-paths stays at 4 and its pieces land at 5 and 6, so what lay above them remains
        // above.
        at = located->location.path.front() + i;
      } else {
        // Out of its group to the spread's top level: drawn where it was.
        piece.xf = located->full;
      }
      const ItemId piece_id = piece.id;
      if (auto added = doc::add_item_to_spread(d, located->location.spread, std::move(piece), at); !added)
        return fail(doc_error(added.error()));
      result.push_back(piece_id);
    }
  }
  select_items(edit->selection, result);
  commit(engine, *edit);
  return json::Value::object({{"ids", ids_json(result)}});
}


CommandResult apply_object_gradient_feather(Engine& engine, const std::vector<ItemId>& ids, const engine::DeclaredView& params) {
  constexpr std::string_view kId = "object.gradientFeather";
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  doc::Document& d = edit->doc;
  const auto from = engine::read_point_param(params, "from");
  const auto to = engine::read_point_param(params, "to");
  const std::optional<double> angle = engine::read_number_in_range(params, "angle", -360, 360, "\u00b0");
  const std::optional<double> start = engine::number_member(params, "start"), end = engine::number_member(params, "end");
  // Percent to a fraction held within 0..1: 75 becomes 0.75 and 130 becomes 1.
  auto opacity = [](double percent) { return static_cast<float>(std::clamp(percent / 100.0, 0.0, 1.0)); };
  for (ItemId id : ids) {
    auto located = locate_item_with_transform(d, id);
    if (!located) continue;
    doc::Item* item = doc::item_by_id_mut(d, id);
    if (!item) continue;
    doc::GradientFeather& g = item->extras.mut().effects->gradient_feather;
    // A call without `on` switches the feather on, even if it was off. The other settings change
    // only when they are given.
    g.on = params.flag("on").value_or(true);
    if (auto radial = params.flag("radial")) g.radial = *radial;
    if (angle) {
      g.angle = *angle;
      // An explicit angle replaces an earlier drag. This comes before `from` and `to` are handled,
      // so a drag given in the same call sets the vector again.
      g.vector.reset();
    }
    // The clamp would let NaN through, so NaN is ignored and the stored opacity stays.
    if (start && !std::isnan(*start)) g.start = opacity(*start);
    if (end && !std::isnan(*end)) g.end = opacity(*end);
    // A drag needs both ends. They are stored in the item's own coordinates, so they have to pass
    // through the inverse of its full transform first.
    if (from && to) {
      auto inverse = invert_checked(located->full);
      if (!inverse) return fail(engine::invalid_params_error(kId, kNotInvertible));
      const Point a = inverse->apply(*from), b = inverse->apply(*to);
      // Two points this close give no usable direction, so a click without a drag leaves the
      // vector as it is at this point.
      if (std::hypot(a.x - b.x, a.y - b.y) > 1e-6) g.vector = doc::PointPair{a, b};
    }
  }
  return changed_json(commit_changed(engine, *edit, ids));
}

namespace {

constexpr std::string_view kPathsMenu[] = {"Object", "Paths"};
constexpr std::string_view kPathfinderMenu[] = {"Object", "Pathfinder"};
constexpr std::string_view kTypeMenu[] = {"Type"};
constexpr std::string_view kEffectsMenu[] = {"Object", "Effects"};

CommandResult cmd_object_make_compound_path(Engine& engine, const engine::DeclaredView& params) {
  auto ids = resolve_targets(engine, params);
  if (!ids) return fail(ids.error());
  // This counts the ids as named or selected; the function it calls then narrows them to the
  // top-level items of one spread and refuses only when none remain.
  if (ids->size() < 2) return fail(engine::invalid_params_error("object.makeCompoundPath", "select two or more paths"));
  return apply_object_make_compound_path(engine, *ids);
}

CommandResult cmd_object_release_compound_path(Engine& engine, const engine::DeclaredView& params) {
  auto ids = resolve_targets(engine, params);
  if (!ids) return fail(ids.error());
  return apply_object_release_compound_path(engine, *ids);
}

CommandResult cmd_type_create_outlines(Engine& engine, const engine::DeclaredView& params) {
  auto ids = resolve_targets(engine, params);
  if (!ids) return fail(ids.error());
  return apply_type_create_outlines(engine, *ids);
}

CommandResult cmd_object_pathfinder(Engine& engine, const engine::DeclaredView& params) {
  constexpr std::string_view kId = "object.pathfinder";
  // The fallback here and the one in kPathfinderMembers must agree, or the declared default would
  // differ from what is run.
  const std::string name = own_string(params, "op").value_or("add");
  auto op = geom::pathfinder_op_from_name(name);
  if (!op) return fail(engine::invalid_params_error_owned(kId, fmt::format("unknown op `{}`", name)));
  auto ids = resolve_targets(engine, params);
  if (!ids) return fail(ids.error());
  // An early refusal for too few targets. The count is repeated in apply_object_pathfinder once
  // text frames, groups and items elsewhere have dropped out.
  if (ids->size() < 2) return fail(engine::invalid_params_error(kId, "select two or more shapes"));
  return apply_object_pathfinder(engine, *ids, *op);
}

CommandResult cmd_object_gradient_feather(Engine& engine, const engine::DeclaredView& params) {
  auto ids = resolve_targets(engine, params);
  if (!ids) return fail(ids.error());
  return apply_object_gradient_feather(engine, *ids, params);
}

CommandResult cmd_path_split(Engine& engine, const engine::DeclaredView& params) {
  constexpr std::string_view kId = "path.split";
  // The item to cut comes from `id` alone; unlike the other handlers here, this one doesn't fall
  // back on the selection.
  auto id = engine::uint_member(params, "id");
  if (!id) return fail(engine::invalid_params_error(kId, "missing id"));
  auto at = engine::read_point_param(params, "at");
  if (!at) return fail(engine::invalid_params_error(kId, "missing at"));
  return apply_path_split(engine, ItemId(*id), *at);
}

// An operation the handler does not know is refused in its words.
constexpr std::string_view kPathfinderOps[] = {"add", "subtract", "intersect", "exclude", "minusBack"};
// `own_words` repeats the handler's message with `{}` for the name, so a change to one needs the
// same change in the other.
constexpr engine::ParamDecl kPathfinderMembers[] = {
    {.name = "op", .type = T::kString, .fallback = "\"add\"", .values = kPathfinderOps, .own_words = "unknown op `{}`"},
};
constexpr auto kPathfinderParams = joined<kPathfinderMembers, kTargetIdMembers>();
const engine::ParamList kPathfinder{kPathfinderParams};

// The Gradient Feather tool's drag lies within the widest spread; the
// opacities at its ends are brought into 0..100 %.
constexpr engine::ParamDecl drag_end(std::string_view name) { return engine::point_param(name, {}); }
// An angle outside its range is refused, while opacities are clamped. The angle limits also stand
// in the read_number_in_range call of apply_object_gradient_feather and must stay equal to these.
constexpr engine::ParamDecl kGradientFeatherMembers[] = {
    {.name = "on", .type = T::kBool, .fallback = "true"},
    {.name = "radial", .type = T::kBool},
    {.name = "angle", .type = T::kNumber, .minimum = -360, .maximum = 360, .unit = "\u00b0",
     .own_words = "`angle` must be from -360 to 360\u00b0, not {}", .above_words = "`angle` must be from -360 to 360\u00b0, not {}"},
    {.name = "start", .type = T::kNumber, .minimum = 0, .maximum = 100, .unit = "%", .clamp = engine::Clamp::kBoth,
     .hint = "opacity 0–100; default 100"},
    {.name = "end", .type = T::kNumber, .minimum = 0, .maximum = 100, .unit = "%", .clamp = engine::Clamp::kBoth},
    drag_end("from"),
    drag_end("to"),
};
constexpr auto kGradientFeatherParams = joined<kGradientFeatherMembers, kTargetIdMembers>();
const engine::ParamList kGradientFeather{kGradientFeatherParams};

constexpr engine::ParamDecl kSplitMembers[] = {
    {.name = "id", .type = T::kInteger, .required = true, .minimum = 0, .fault_words = "`id` must be a non-negative integer",
     .ids_of = engine::IdsOf::kObjects},
    engine::point_param("at", "x, y; spread coordinates; the nearest point on the path", "missing at"),
};
const engine::ParamList kSplit{kSplitMembers};

}  // namespace

// The ids in this table are written again in the handlers, which use them in their errors, so
// renaming a command means changing both. Each entry keeps the address of its parameter list, so
// those lists must live as long as the descriptors; at namespace scope they do.
std::vector<engine::CommandDescriptor> paths_commands() {
  using engine::require_selection;
  return {
      {"Cmd+8", "object.makeCompoundPath", "Make Compound Path", kPathsMenu,
       "{ids?} \u2014 one path from the selected paths (the backmost object's look); paths inside others become "
       "holes \u2192 {id}",
       require_selection, cmd_object_make_compound_path, true, true, {}, &kTargetsOnly},
      {"Cmd+Alt+Shift+8", "object.releaseCompoundPath", "Release Compound Path", kPathsMenu,
       "{ids?} \u2014 each subpath becomes its own object \u2192 {ids}", require_selection,
       cmd_object_release_compound_path, true, true, {}, &kTargetsOnly},
      {"Cmd+Shift+O", "type.createOutlines", "Create Outlines", kTypeMenu,
       "{ids?} \u2014 text frames become compound paths of their glyphs (one per line and text colour, grouped when "
       "several, so Ungroup separates the lines) \u2192 {ids}",
       require_selection, cmd_type_create_outlines, true, true, {}, &kTargetsOnly},
      {std::nullopt, "object.pathfinder", "Pathfinder", kPathfinderMenu,
       "{op: add|subtract|intersect|exclude|minusBack, ids?} \u2014 combine the selected shapes into one, which "
       "keeps the frontmost object's look and content (a placed graphic stays in it); Subtract keeps the backmost "
       "\u2192 {id}",
       require_selection, cmd_object_pathfinder, true, true, "op", &kPathfinder},
      {std::nullopt, "object.gradientFeather", "Gradient Feather", kEffectsMenu,
       "{on?: true, radial?, angle?, start?: opacity 0\u2013100 (100), end?: (0), from?: [x,y], to?: [x,y] (spread "
       "coords: the Gradient Feather tool's drag), ids?}",
       require_selection, cmd_object_gradient_feather, true, true, {}, &kGradientFeather},
      {std::nullopt, "path.split", "Split Path", {},
       "{id, at: [x,y] (spread coords; the nearest point on the path)} \u2014 Scissors: an open path becomes two, a "
       "closed one opens there \u2192 {ids}",
       require_selection, cmd_path_split, true, true, {}, &kSplit},
  };
}

}  // namespace qw::commands
