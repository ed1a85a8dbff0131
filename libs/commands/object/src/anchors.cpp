// The anchor point commands: adding, deleting and converting anchors,
// converting many points at once, joining open paths, and erasing or
// smoothing the stretch of a path a tool's drag ran along.
#include <algorithm>
#include <cmath>
#include <map>

#include <fmt/format.h>

#include "path_internal.hpp"
#include "qw/commands/object/object_commands.hpp"
#include "qw/commands/object/path_commands.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/edit_routines.hpp"
#include "qw/engine/params.hpp"
#include "qw/engine/queries_text.hpp"
#include "qw/geom/anchor_edit.hpp"
#include "qw/geom/path_data.hpp"

namespace qw::commands {

using namespace object_detail;

namespace {

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }
// A retracted handle is still stored, lying on its anchor point. A handle within
// geom::kHandleEpsilon of the point therefore counts as absent, and an exact comparison would take
// a small rounding difference for a real handle.
bool present(Point handle, Point p) { return distance(handle, p) > geom::kHandleEpsilon; }

// Moves both handles onto the point, after which present() is false for each of them. The kind
// changes along with them, because a point with no handles has no shared direction for a smooth
// kind to keep.
void retract(doc::AnchorRepr& a) {
  a.in = a.out = a.p;
  a.kind = doc::AnchorKind::kCorner;
}

// How far a tolerance in spread points reaches in the item's coordinates.
double tolerance_scale(const Transform& inverse) {
  // The determinant is the factor by which the inverse scales areas, so its square root is the
  // matching factor for lengths. An inverse that halves both axes has determinant 0.25 and factor
  // 0.5, and a tolerance of 4 pt then reaches 2 units in the item. With unequal scaling this is an
  // average of the two axes. The floor keeps the factor above zero for a nearly flat transform.
  return std::max(std::sqrt(std::abs(inverse.a * inverse.d - inverse.b * inverse.c)), 1e-9);
}

// The locked check, the inverse transform and the item for change: what
// every single-path edit starts with.
struct PathEdit {
  // Points into the edit's document, so it is meant for use while that edit is open and the item
  // has not been removed from it.
  doc::Item* item = nullptr;
  // Maps spread coordinates to the item's own, the system its anchors and handles are stored in. A
  // point from a request has to pass through it before it is compared with the path or written to
  // it.
  Transform to_item;
};
// The lock is checked first, so a locked path is refused before an item is fetched for change.
// Each failure goes back as the error the command reports, and a returned PathEdit holds a
// non-null item.
Result<PathEdit, CommandError> open_path(doc::Document& d, ItemId id, std::string_view command) {
  if (auto unlocked = ensure_path_unlocked(d, id, command); !unlocked) return fail(unlocked.error());
  auto inverse = locate_item_inverse_transform(d, id, command);
  if (!inverse) return fail(inverse.error());
  doc::Item* item = doc::item_by_id_mut(d, id);
  if (!item) return fail(no_item(id));
  return PathEdit{item, *inverse};
}

// Both indices count from 0, so a sub-path of three anchors accepts 0 to 2. The sub-path has to be
// tested first, as the anchor test indexes into it. Callers index without further tests once this
// succeeds.
Result<void, CommandError> check_anchor(const doc::Item& item, std::size_t subpath, std::size_t anchor,
                                        std::string_view command) {
  if (subpath >= item.path.subpaths.size()) return fail(engine::invalid_params_error(command, "no such subpath"));
  if (anchor >= item.path.subpaths[subpath].anchors.size())
    return fail(engine::invalid_params_error(command, "no such anchor"));
  return {};
}

}  // namespace

// Lays both handles along the line from the previous anchor to the next, each a third of the
// distance to its own neighbour. With neighbours at (0,0) and (90,0) and the anchor at (30,0), the
// handles land on (20,0) and (50,0). The result is a new anchor and the list stays as it is. The
// index has to be valid, since it is not tested here.
doc::AnchorRepr auto_smooth_anchor_handles(const std::vector<doc::AnchorRepr>& anchors, std::size_t index,
                                           bool closed) {
  const std::size_t n = anchors.size();
  const doc::AnchorRepr& a = anchors[index];
  std::optional<Point> prev, next;
  // On a closed sub-path the first and last anchors are neighbours, so the search wraps round. On
  // an open one the missing neighbour stays empty, which the lengths below depend on.
  if (index > 0)
    prev = anchors[index - 1].p;
  else if (closed)
    prev = anchors[n - 1].p;
  if (index + 1 < n)
    next = anchors[index + 1].p;
  else if (closed)
    next = anchors[0].p;
  // At an open end the anchor stands in for the missing neighbour, so the direction runs along the
  // line between the anchor and its one real neighbour.
  const Point before = prev.value_or(a.p), after = next.value_or(a.p);
  const Point d = after - before;
  const double length = std::hypot(d.x, d.y);
  // No direction can be taken when both neighbours lie on one spot, as on a closed sub-path of two
  // anchors, or when a lone anchor has no neighbour. Dividing by this length would give unusable
  // handles, so the anchor comes back unchanged, its kind included. Callers can't assume the
  // result is smooth.
  if (length < 1e-9) return a;
  double len_in = distance(a.p, before) / 3, len_out = distance(after, a.p) / 3;
  // The missing side measured 0 against the anchor itself, so it borrows the other side's length.
  // For a first anchor at (0,0) with the next at (30,0) both lengths become 10, and the incoming
  // handle lies at (-10,0).
  if (!prev) len_in = len_out;
  if (!next) len_out = len_in;
  const Point u{d.x / length, d.y / length};
  return {a.p, {a.p.x - len_in * u.x, a.p.y - len_in * u.y}, {a.p.x + len_out * u.x, a.p.y + len_out * u.y},
          doc::AnchorKind::kSmooth};
}

// Finds the nearest place on the path and splits the segment there. The change is made in the
// edit's document and reaches the engine with commit, so each early return drops it whole. The
// result names the sub-path and the index that the split gave back for the new anchor.
CommandResult apply_path_add_anchor(Engine& engine, ItemId id, Point at, double tolerance) {
  constexpr std::string_view kId = "path.addAnchor";
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  auto target = open_path(edit->doc, id, kId);
  if (!target) return fail(target.error());
  doc::Item& item = *target->item;
  auto nearest = geom::find_nearest_point_on_path_data(item.path, target->to_item.apply(at));
  if (!nearest) return fail(engine::invalid_params_error(kId, "the object has no path"));
  // The distance was measured in the item's coordinates while the tolerance is in spread points,
  // so the tolerance is scaled before the two are compared. Without that, a scaled item would
  // accept points from too far away or too near.
  if (nearest->distance > tolerance * tolerance_scale(target->to_item))
    return fail(engine::invalid_params_error(kId, "not on the path"));
  // Keeps the split off the very ends of the segment, where one of the two parts would have no
  // length. A point right on an existing anchor has t at 0 or 1 and is split at 0.0001 or 0.9999
  // instead.
  const double t = std::clamp(nearest->t, 1e-4, 0.9999);
  const std::size_t index = geom::split_segment_at(item.path.subpaths[nearest->subpath], nearest->segment, t);
  // The add, delete, convert, join and erase bodies call this once the geometry has changed and
  // before they commit, so the rule sees the finished path. A new path edit should keep that
  // order.
  apply_path_shape_rule(item);
  commit(engine, *edit);
  return json::Value::object({{"anchor", index}, {"subpath", nearest->subpath}});
}

// Takes the anchor by index and needs no coordinates, so it checks the lock and fetches the item
// itself instead of asking for the inverse transform. An item whose transform can't be inverted
// can therefore still lose anchors.
CommandResult apply_path_delete_anchor(Engine& engine, ItemId id, std::size_t subpath, std::size_t anchor) {
  constexpr std::string_view kId = "path.deleteAnchor";
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  if (auto unlocked = ensure_path_unlocked(edit->doc, id, kId); !unlocked) return fail(unlocked.error());
  doc::Item* item = doc::item_by_id_mut(edit->doc, id);
  if (!item) return fail(no_item(id));
  if (auto ok = check_anchor(*item, subpath, anchor, kId); !ok) return fail(ok.error());
  auto& subs = item->path.subpaths;
  doc::SubPath& sub = subs[subpath];
  const std::size_t before = sub.anchors.size();
  sub.anchors.erase(sub.anchors.begin() + static_cast<std::ptrdiff_t>(anchor));
  // One remaining anchor can't form a segment, so a sub-path of one or two anchors goes
  // altogether. A closed triangle keeps two anchors and is opened into a single line, while a
  // closed path of four stays closed with three. The reference `sub` must not be used after its
  // sub-path is erased.
  if (before <= 2)
    subs.erase(subs.begin() + static_cast<std::ptrdiff_t>(subpath));
  else if (before == 3 && sub.closed)
    sub.closed = false;
  apply_path_shape_rule(*item);
  // An item whose last sub-path is gone is removed too, and `item` and `subs` are not read after
  // that. The `deleted` flag in the result speaks of the whole object, not of the anchor.
  if (subs.empty()) {
    if (auto removed = doc::remove_item_by_id(edit->doc, id); !removed)
      return fail(engine::command_error_from_doc_error(removed.error()));
    // The selection is kept apart from the document and holds raw id values, so the removed item's
    // id is taken out here, before both are committed together.
    auto& selected = edit->selection.items;
    if (auto at = std::find(selected.begin(), selected.end(), id.value); at != selected.end()) selected.erase(at);
    commit(engine, *edit);
    return json::Value::object({{"deleted", true}});
  }
  commit(engine, *edit);
  return json::Value::object({{"deleted", false}});
}

// The arguments are tried in a fixed order: a `to` point wins over `corner`, an explicit `corner`
// wins over the toggle, and with neither given the anchor switches between having handles and
// having none.
CommandResult apply_path_convert_anchor(Engine& engine, ItemId id, std::size_t subpath, std::size_t anchor,
                                        std::optional<Point> to, std::optional<bool> corner) {
  constexpr std::string_view kId = "path.convertAnchor";
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  auto target = open_path(edit->doc, id, kId);
  if (!target) return fail(target.error());
  doc::Item& item = *target->item;
  if (auto ok = check_anchor(item, subpath, anchor, kId); !ok) return fail(ok.error());
  doc::SubPath& sub = item.path.subpaths[subpath];
  doc::AnchorRepr& a = sub.anchors[anchor];
  if (to) {
    a.out = target->to_item.apply(*to);
    // Mirrors the outgoing handle through the anchor point. With the point at (10,10) and the
    // outgoing handle at (16,12), the incoming one lies at (4,8), in line with the first and
    // equally long.
    a.in = {2 * a.p.x - a.out.x, 2 * a.p.y - a.out.y};
    a.kind = doc::AnchorKind::kSmooth;
  } else if (corner == true) {
    // An empty optional equals neither true nor false, so a request without `corner` passes both
    // comparisons and arrives at the toggle. Testing the optional as a plain condition would mix
    // up "absent" and "false".
    retract(a);
  } else if (corner == false) {
    a = auto_smooth_anchor_handles(sub.anchors, anchor, sub.closed);
  } else if (present(a.in, a.p) || present(a.out, a.p)) {
    // The toggle goes by the handles and not by the stored kind, so a corner with independent
    // handles is made plain first, and a further call smooths it.
    retract(a);
  } else {
    a = auto_smooth_anchor_handles(sub.anchors, anchor, sub.closed);
  }
  // Read back from the anchor rather than assumed, because smoothing may leave it unchanged when
  // its neighbours give no direction. It is also read before the shape rule runs, after which `a`
  // is not used again.
  const bool smooth = a.kind == doc::AnchorKind::kSmooth;
  apply_path_shape_rule(item);
  // Mapping `to` through the inverse transform, or mirroring it, can overflow to an infinite
  // coordinate. The check stands before the commit so that such a path is refused and the document
  // stays as it was.
  if (auto finite = check_items_finite(edit->doc, {id}); !finite) return fail(finite.error());
  commit(engine, *edit);
  return json::Value::object({{"kind", smooth ? "smooth" : "corner"}});
}

// Works through a list that may span several items. A point that no longer fits its item is passed
// over rather than failing the whole command, so `converted` may be lower than the number of
// points given. Any kind other than plain or corner takes the smooth branch.
CommandResult apply_path_convert_points(Engine& engine, const std::vector<AnchorPoint>& points, std::string_view kind) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  std::size_t converted = 0;
  for (const AnchorPoint& point : points) {
    doc::Item* item = doc::item_by_id_mut(edit->doc, point.id);
    if (!item || item->locked || item->is_group() || point.subpath >= item->path.subpaths.size()) continue;
    doc::SubPath& sub = item->path.subpaths[point.subpath];
    if (point.anchor >= sub.anchors.size()) continue;
    doc::AnchorRepr& a = sub.anchors[point.anchor];
    // Worked out before the anchor is changed. It uses only anchor positions for its direction and
    // lengths, and the branches below move handles, not positions.
    const doc::AnchorRepr neighbours = auto_smooth_anchor_handles(sub.anchors, point.anchor, sub.closed);
    // One real handle is enough for the anchor to keep its own pair, even if the other is
    // retracted. With only an outgoing handle of 30, smooth leaves the incoming one at length 0,
    // while symmetrical gives both 15. An anchor with no handles starts from the automatic ones.
    const bool own = present(a.in, a.p) || present(a.out, a.p);
    const Point base_in = own ? a.in : neighbours.in, base_out = own ? a.out : neighbours.out;
    if (kind == "plain") {
      retract(a);
    } else if (kind == "corner") {
      // The handles stay where they are and just the kind changes, which leaves them free of each
      // other. A point without handles takes the automatic pair here, so that it does not end up
      // the same as a plain one.
      a.in = base_in;
      a.out = base_out;
      a.kind = doc::AnchorKind::kCorner;
    } else {
      Point d = base_out - base_in;
      // Handles that lie on one spot give no direction, so the line between the neighbours is
      // used. If that has no length either, the anchor is left as it is, though it still counts as
      // converted.
      if (std::hypot(d.x, d.y) <= 1e-9) d = neighbours.out - neighbours.in;
      const double length = std::hypot(d.x, d.y);
      if (length >= 1e-9) {
        const Point u{d.x / length, d.y / length};
        double len_in = distance(a.p, base_in), len_out = distance(base_out, a.p);
        // Both sides take the mean, so handles of 10 and 30 become 20 each. Plain smooth keeps the
        // two lengths and only turns the handles into line.
        if (kind == "symmetrical") len_in = len_out = (len_in + len_out) / 2;
        a.in = {a.p.x - len_in * u.x, a.p.y - len_in * u.y};
        a.out = {a.p.x + len_out * u.x, a.p.y + len_out * u.y};
        a.kind = doc::AnchorKind::kSmooth;
      }
    }
    apply_path_shape_rule(*item);
    ++converted;
  }
  commit(engine, *edit);
  return json::Value::object({{"converted", converted}});
}

namespace {

// The targets "path.join" works on, in target order: items of the document
// that are not locked themselves, hold no text and are no group.
std::vector<ItemId> keep_joinable_path_ids(const doc::Document& d, const std::vector<ItemId>& ids) {
  std::vector<ItemId> targets;
  for (ItemId id : ids) {
    // One item named twice is one target.
    if (std::find(targets.begin(), targets.end(), id) != targets.end()) continue;
    auto found = doc::item_by_id(d, id);
    // Unsuitable targets are dropped without an error. Three ids of which one is locked leave two
    // targets, and the join goes ahead with those.
    if (!found || (*found)->locked || (*found)->is_group() || (*found)->content.text()) continue;
    targets.push_back(id);
  }
  return targets;
}

}  // namespace

// The number of targets left after filtering picks the work: one item has its open sub-paths
// closed, two items are joined into the first, and any other number is refused. The order of the
// ids matters, as the first item keeps its id, its transform and its other sub-paths.
CommandResult apply_path_join(Engine& engine, const std::vector<ItemId>& ids) {
  constexpr std::string_view kId = "path.join";
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  doc::Document& d = edit->doc;
  const std::vector<ItemId> targets = keep_joinable_path_ids(d, ids);
  if (targets.size() == 1) {
    doc::Item* item = doc::item_by_id_mut(d, targets.front());
    std::size_t closed = 0;
    for (doc::SubPath& sub : item->path.subpaths)
      if (!sub.closed && sub.anchors.size() >= 2) {
        // Every open sub-path with at least two anchors is closed, not just the first. Single
        // anchors are left open, and if nothing qualified the command fails without committing.
        sub.closed = true;
        ++closed;
      }
    if (closed == 0) return fail(engine::invalid_params_error(kId, "the path is already closed"));
    apply_path_shape_rule(*item);
    commit(engine, *edit);
    return json::Value::object({{"closed", closed}, {"id", targets.front().value}});
  }
  if (targets.size() != 2) return fail(engine::invalid_params_error(kId, "select one or two open paths"));
  const ItemId a_id = targets[0], b_id = targets[1];
  auto open_subpath = [](const doc::Item& item) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < item.path.subpaths.size(); ++i)
      if (!item.path.subpaths[i].closed && item.path.subpaths[i].anchors.size() >= 2) return i;
    return std::nullopt;
  };
  // The dereferences here rely on both ids having passed keep_joinable_path_ids against this same
  // document, which has not lost an item since.
  const doc::ItemRef b = *doc::item_by_id(d, b_id);
  auto sa_index = open_subpath(**doc::item_by_id(d, a_id));
  auto sb_index = open_subpath(*b);
  if (!sa_index || !sb_index) return fail(engine::invalid_params_error(kId, "select two open paths"));
  auto a_inverse = locate_item_inverse_transform(d, a_id, kId);
  if (!a_inverse) return fail(a_inverse.error());
  auto b_full = item_full_transform(d, b_id);
  if (!b_full) return fail(no_item(b_id));
  // The second item's sub-path is mapped and perhaps reversed as a copy, so the item itself stays
  // whole until it is removed near the end. Its other sub-paths are not carried over.
  doc::SubPath copy = b->path.subpaths[*sb_index];
  // Goes from the second item to the spread and from there into the first. If the second is
  // shifted by 100 and the first by 40, the second's origin arrives at 60. Handles are stored as
  // positions, not offsets, so they need the same mapping as the points.
  const Transform b_to_a = b_full->then(*a_inverse);
  for (doc::AnchorRepr& anchor : copy.anchors) {
    anchor.p = b_to_a.apply(anchor.p);
    anchor.in = b_to_a.apply(anchor.in);
    anchor.out = b_to_a.apply(anchor.out);
  }
  doc::Item* a = doc::item_by_id_mut(d, a_id);
  doc::SubPath& sa = a->path.subpaths[*sa_index];
  const Point a_first = sa.anchors.front().p, a_last = sa.anchors.back().p;
  const Point b_first = copy.anchors.front().p, b_last = copy.anchors.back().p;
  // The two flags say which sub-path must be reversed so that the chosen ends meet as the first's
  // last anchor and the second's first. Joining the start of the first to the end of the second,
  // for instance, reverses both.
  auto pair = engine::closest_endpoint_pair({{a_last, b_first, false, false},
                                             {a_last, b_last, false, true},
                                             {a_first, b_first, true, false},
                                             {a_first, b_last, true, true}});
  if (pair && pair->reverse_first) geom::reverse_subpath_anchors(sa);
  if (pair && pair->reverse_second) geom::reverse_subpath_anchors(copy);
  // Taken after the reversal, which may have changed which anchor comes last. The insert below can
  // move the anchors in memory, so this reference must not be used after it.
  doc::AnchorRepr& end = sa.anchors.back();
  std::size_t from = 0;
  // Ends within 0.01 become one anchor, which keeps the first path's point and incoming handle and
  // takes the second's outgoing handle. Sub-paths of 3 and 4 anchors then give 6. Ends further
  // apart are both kept, giving 7, with a new segment between them.
  if (distance(end.p, copy.anchors.front().p) < 0.01) {
    end = geom::build_anchor_from_handles(end.p, end.in, copy.anchors.front().out);
    from = 1;
  }
  sa.anchors.insert(sa.anchors.end(), copy.anchors.begin() + static_cast<std::ptrdiff_t>(from), copy.anchors.end());
  apply_path_shape_rule(*a);
  if (auto finite = check_items_finite(d, {a_id}); !finite) return fail(finite.error());
  if (auto removed = doc::remove_item_by_id(d, b_id); !removed)
    return fail(engine::command_error_from_doc_error(removed.error()));
  select_items(edit->selection, {a_id});
  commit(engine, *edit);
  return json::Value::object({{"id", a_id.value}});
}

// Serves both erasing and smoothing. Each drag point is matched to its nearest place on the path,
// one sub-path is chosen from the matches, and the stretch between the outermost places on it is
// replaced.
CommandResult apply_path_erase(Engine& engine, ItemId id, std::string_view command, const std::vector<Point>& points,
                               double tolerance, bool smooth) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  auto target = open_path(edit->doc, id, command);
  if (!target) return fail(target.error());
  doc::Item& item = *target->item;
  const double reach = tolerance * tolerance_scale(target->to_item);
  std::vector<engine::PathHit> hits;
  for (Point q : points) {
    auto nearest = geom::find_nearest_point_on_path_data(item.path, target->to_item.apply(q));
    // Drag points too far from the path are ignored, so a drag may start or end away from it. Just
    // one that lies within reach is enough to go on.
    if (nearest && nearest->distance <= reach) hits.push_back({nearest->subpath, nearest->segment, nearest->t});
  }
  if (item.path.subpaths.empty() || hits.empty())
    return fail(engine::invalid_params_error(command, "the drag didn't touch the path"));
  // The sub-path the drag touched most often; the first and last place
  // along it.
  std::map<std::size_t, std::size_t> counts;
  for (const engine::PathHit& h : hits) ++counts[h.subpath];
  std::size_t chosen = 0, most = 0;
  // The map runs in rising sub-path order and the comparison accepts equal counts, so a tie goes
  // to the higher index: with three hits each on sub-paths 0 and 2, sub-path 2 is chosen.
  for (const auto& [subpath, count] : counts)
    if (count >= most) {
      chosen = subpath;
      most = count;
    }
  // The ends are the lowest and highest places hit, whatever order the points came in, so dragging
  // backwards covers the same stretch. The chosen sub-path has at least one hit, which is why both
  // can be dereferenced below.
  std::optional<geom::PathPosition> start, end;
  for (const auto& [segment, t] : engine::subpath_points(hits, chosen)) {
    const geom::PathPosition at{segment, t};
    if (!start || at.value() < start->value()) start = at;
    if (!end || at.value() >= end->value()) end = at;
  }
  auto& subs = item.path.subpaths;
  const doc::SubPath copy = subs[chosen];
  if (smooth) {
    subs[chosen] = geom::smooth_path_stretch(copy, *start, *end, reach);
  } else {
    // Erasing may leave no piece, one or several. They go in at the index the old sub-path had, so
    // the others keep their order, and if nothing is left at all the item is removed.
    std::vector<doc::SubPath> pieces = geom::erase_path_stretch(copy, *start, *end);
    subs.erase(subs.begin() + static_cast<std::ptrdiff_t>(chosen));
    subs.insert(subs.begin() + static_cast<std::ptrdiff_t>(chosen), pieces.begin(), pieces.end());
  }
  apply_path_shape_rule(item);
  if (!subs.empty()) {
    const std::size_t count = subs.size();
    if (auto finite = check_items_finite(edit->doc, {id}); !finite) return fail(finite.error());
    commit(engine, *edit);
    return json::Value::object({{"subpaths", count}});
  }
  if (auto removed = doc::remove_item_by_id(edit->doc, id); !removed)
    return fail(engine::command_error_from_doc_error(removed.error()));
  commit(engine, *edit);
  return json::Value::object({{"deleted", true}});
}

// ---- run functions ----

namespace {

constexpr std::string_view kPathsMenu[] = {"Object", "Paths"};

Result<ItemId, CommandError> read_id(const DeclaredView& params, std::string_view command) {
  auto id = engine::uint_member(params, "id");
  if (!id) return fail(engine::invalid_params_error(command, "missing id"));
  return ItemId(*id);
}

struct AnchorParams {
  ItemId id;
  std::size_t subpath = 0;
  std::size_t anchor = 0;
};
Result<AnchorParams, CommandError> read_anchor_ref_params(const DeclaredView& params, std::string_view command) {
  auto id = read_id(params, command);
  if (!id) return fail(id.error());
  auto anchor = engine::uint_member(params, "anchor");
  if (!anchor) return fail(engine::invalid_params_error(command, "missing anchor"));
  // `subpath` may be left out and then means the first one, which suits a path with a single
  // sub-path. The anchor has no such default.
  return AnchorParams{*id, static_cast<std::size_t>(engine::uint_member(params, "subpath").value_or(0)),
                      static_cast<std::size_t>(*anchor)};
}

// The 4 here, the fallback text in kTolerance and the default named in the command help state the
// same value and have to change together.
double tolerance_param(const DeclaredView& params) { return engine::read_number_param(params, "tolerance", 4); }

CommandResult cmd_add_anchor(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "path.addAnchor";
  auto id = read_id(view, kId);
  if (!id) return fail(id.error());
  auto at = engine::read_point_param(view, "at");
  if (!at) return fail(engine::invalid_params_error(kId, "missing at"));
  return apply_path_add_anchor(engine, *id, *at, tolerance_param(view));
}

CommandResult cmd_delete_anchor(Engine& engine, const engine::DeclaredView& params) {
  auto ref = read_anchor_ref_params(params, "path.deleteAnchor");
  if (!ref) return fail(ref.error());
  return apply_path_delete_anchor(engine, ref->id, ref->subpath, ref->anchor);
}

CommandResult cmd_convert_anchor(Engine& engine, const engine::DeclaredView& view) {
  auto ref = read_anchor_ref_params(view, "path.convertAnchor");
  if (!ref) return fail(ref.error());
  return apply_path_convert_anchor(engine, ref->id, ref->subpath, ref->anchor, engine::read_point_param(view, "to"),
                                   view.flag("corner"));
}

std::vector<Point> drag_points(const DeclaredView& params) {
  std::vector<Point> points;
  const json::Value* list = params.value("points");
  if (list && !list->is_array()) engine::note_wrong_param_type("points", "an array");
  // A missing list and one of the wrong type both give no points. The edit then finds no hits and
  // is refused as a drag that didn't touch the path.
  if (!list || !list->is_array()) return points;
  for (const auto& [x, y] : engine::collect_json_points(*list->as_array())) points.push_back({x, y});
  return points;
}

// path.erase and path.smooth: the item, the drag's points and the
// tolerance read alike, then the stretch the drag covers erased or
// smoothed.
CommandResult run_drag_path_edit(Engine& engine, const engine::DeclaredView& params, std::string_view command, bool smooth) {
  auto id = read_id(params, command);
  if (!id) return fail(id.error());
  return apply_path_erase(engine, *id, command, drag_points(params), tolerance_param(params), smooth);
}

CommandResult cmd_erase(Engine& engine, const engine::DeclaredView& params) {
  return run_drag_path_edit(engine, params, "path.erase", false);
}

CommandResult cmd_smooth(Engine& engine, const engine::DeclaredView& params) {
  return run_drag_path_edit(engine, params, "path.smooth", true);
}

CommandResult cmd_join(Engine& engine, const engine::DeclaredView& params) {
  auto ids = resolve_targets(engine, params);
  if (!ids) return fail(ids.error());
  return apply_path_join(engine, *ids);
}

CommandResult cmd_convert_points(Engine& engine, const engine::DeclaredView& view) {
  const std::string kind = own_string(view, "kind").value_or("plain");
  std::vector<AnchorPoint> points;
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  // Selected anchors are used only if the request names no ids. Explicit ids, or a selection
  // without anchors, mean every anchor of the target items instead. The indices come from the
  // active document and are tested again against the edit's document when they are applied.
  if (!view.has("ids") && !slot->selection.anchors.empty()) {
    for (const engine::AnchorRef& a : slot->selection.anchors)
      points.push_back({ItemId(a.item), static_cast<std::size_t>(a.subpath), static_cast<std::size_t>(a.anchor)});
  } else {
    auto ids = resolve_targets(engine, view);
    if (!ids) return fail(ids.error());
    for (ItemId id : *ids) {
      auto item = doc::item_by_id(*slot->document, id);
      if (!item) continue;
      const auto& subs = (*item)->path.subpaths;
      for (std::size_t s = 0; s < subs.size(); ++s)
        for (std::size_t k = 0; k < subs[s].anchors.size(); ++k) points.push_back({id, s, k});
    }
  }
  return apply_path_convert_points(engine, points, kind);
}

}  // namespace

namespace {

// The path and the anchor are refused in the handler's words when missing;
// points lie within the widest spread, a tolerance within the largest page.
constexpr engine::ParamDecl kPathId{.name = "id", .type = T::kInteger, .required = true, .minimum = 0, .fault_words = "`id` must be a non-negative integer"};
constexpr engine::ParamDecl kTolerance{.name = "tolerance", .type = T::kNumber, .minimum = 0, .maximum = kSide,
                                       .unit = "pt", .fallback = "4"};
constexpr engine::ParamDecl kAddAnchorMembers[] = {
    kPathId, engine::point_param("at", "x, y; spread coordinates", "missing at"), kTolerance};
const engine::ParamList kAddAnchor{kAddAnchorMembers};
constexpr engine::ParamDecl kAnchorRefMembers[] = {
    kPathId,
    {.name = "subpath", .type = T::kInteger, .minimum = 0, .fallback = "0",
     .fault_words = "`subpath` must be a non-negative integer"},
    {.name = "anchor", .type = T::kInteger, .required = true, .minimum = 0, .fault_words = "`anchor` must be a non-negative integer"},
};
const engine::ParamList kAnchorRef{kAnchorRefMembers};
constexpr engine::ParamDecl kConvertAnchorOwn[] = {engine::point_param("to", "x, y; spread coordinates"),
                                                   {.name = "corner", .type = T::kBool}};
// The anchor reference members are shared with the delete command, and joining the arrays at
// compile time spares a second copy. A change to the shared array alters both commands.
constexpr auto kConvertAnchorParams = joined<kAnchorRefMembers, kConvertAnchorOwn>();
const engine::ParamList kConvertAnchor{kConvertAnchorParams};
// The drag's points, each [x, y].
constexpr engine::ParamDecl kDragMembers[] = {
    kPathId,
    {.name = "points", .type = T::kArray, .required = true, .own_check = true,
     .hint = "[x, y], …; spread coordinates: the Erase tool's drag"},
    kTolerance,
};
const engine::ParamList kDrag{kDragMembers};
// apply_path_convert_points has no error of its own for an unknown kind and would treat it as
// smooth. A word added here therefore needs its own branch there.
constexpr std::string_view kPointKinds[] = {"plain", "corner", "smooth", "symmetrical"};
// Left out, the points are made plain (their handles retracted).
constexpr engine::ParamDecl kConvertPointsMembers[] = {
    {.name = "kind", .type = T::kString, .fallback = "\"plain\"", .values = kPointKinds, .own_words = "unknown kind `{}`"},
};
constexpr auto kConvertPointsParams = joined<kConvertPointsMembers, kTargetIdMembers>();
const engine::ParamList kConvertPoints{kConvertPointsParams};

}  // namespace

std::vector<engine::CommandDescriptor> anchor_commands() {
  using engine::require_document;
  using engine::require_selection;
  // The rows hold pointers to the parameter lists, which is why those live at namespace scope.
  // Commands that take an explicit id ask for a document, while join and convertPoints can work
  // from the selection and ask for one.
  return {
      {std::nullopt, "path.addAnchor", "Add Anchor Point", {},
       "{id, at: [x,y] (spread coords; the nearest point on the path), tolerance?: pt (default 4)} \u2192 {subpath, "
       "anchor}",
       require_document, cmd_add_anchor, true, true, {}, &kAddAnchor},
      {std::nullopt, "path.deleteAnchor", "Delete Anchor Point", {},
       "{id, subpath, anchor} \u2014 removes the point (and the object when no path is left)", require_document,
       cmd_delete_anchor, true, true, "subpath", &kAnchorRef},
      {std::nullopt, "path.convertAnchor", "Convert Direction Point", {},
       "{id, subpath, anchor, to?: [x,y] (spread coords: drag out symmetric handles to there), corner?: bool} "
       "\u2014 without `to`, a smooth point becomes a corner and a corner gets smooth handles",
       require_document, cmd_convert_anchor, true, true, "subpath", &kConvertAnchor},
      {std::nullopt, "path.erase", "Erase", {},
       "{id, points: [[x,y], \u2026] (spread coords: the Erase tool's drag), tolerance?: pt (default 4)} \u2014 "
       "removes the stretch of path the drag ran along",
       require_document, cmd_erase, true, true, {}, &kDrag},
      {std::nullopt, "path.smooth", "Smooth", {},
       "{id, points: [[x,y], \u2026] (spread coords), tolerance?: pt (default 4)} \u2014 re-fits the stretch the drag "
       "ran along with fewer, smoother anchors",
       require_document, cmd_smooth, true, true, {}, &kDrag},
      {std::nullopt, "path.join", "Join", kPathsMenu,
       "{ids?} \u2014 one open path: closes it; two open paths: joins them where their ends are nearest (coincident "
       "ends become one point) into the first, and removes the second \u2192 {id}",
       require_selection, cmd_join, true, true, {}, &kTargetsOnly},
      {std::nullopt, "path.convertPoints", "Convert Point", {},
       "{kind: plain|corner|smooth|symmetrical, ids?} \u2014 the Direct Selection tool's selected points, or every "
       "point of the selected paths: plain (no direction handles), corner (independent handles), smooth (collinear "
       "handles), symmetrical (collinear, equal length) \u2192 {converted}",
       require_selection, cmd_convert_points, true, true, "kind", &kConvertPoints},
  };
}

}  // namespace qw::commands
