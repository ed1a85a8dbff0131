// Moving, scaling, rotating, shearing, flipping, resizing and clearing the
// transforms of page items, the transform panel's values, and repeating
// the last transforms.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

#include <fmt/format.h>

#include "families.hpp"
#include "object_internal.hpp"
#include "qw/commands/object/flex_commands.hpp"
#include "qw/commands/object/bodies.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/pages.hpp"
#include "qw/doc/spread_json.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/item_copies.hpp"
#include "qw/engine/number_params.hpp"
#include "qw/engine/table.hpp"
#include "qw/geom/path_data.hpp"

namespace qw::commands {

using namespace object_detail;

namespace {

// Radians in one degree: multiply by it to go from degrees to radians, divide by it to go back.
constexpr double kDegree = std::numbers::pi / 180.0;

// A path for which no bounds can be computed counts as the default box, so callers need no empty
// case of their own.
Box path_bounds(const doc::PathData& path) { return geom::compute_path_data_bounds(path).value_or(Box{}); }

// The item's box in its own space: its path's, or for a group (which has no
// path of its own) the box of its children's boxes.
Box own_box(const doc::Item& item) {
  // Child boxes come from item_bounds with the child's own xf applied, so the union lies in the
  // group's space, just as a path's box lies in its item's space.
  const auto* group = item.content.group();
  if (!group) return path_bounds(item.path);
  Box box;
  for (const doc::ItemRef& child : group->items) box = box.united(doc::item_bounds(*child));
  return box;
}

// Handlers use this form, which names the command in the error.
CommandError not_invertible(std::string_view command) { return engine::invalid_params_error(command, kNotInvertible); }

// Shared helpers such as transform_item do not know which command runs, so they fail with the bare
// message; callers that know their id replace it with the form above.
CommandError not_invertible() { return CommandError::message(std::string(kNotInvertible)); }

}  // namespace

// Rewrites the geometry in the item's own space and leaves xf alone, so `m` must be a map from own
// space to own space. Callers holding a map on the parent's space convert it first by way of the
// inverse of xf.
void transform_item_path(doc::Item& item, const Transform& m) {
  for (doc::SubPath& sub : item.path.subpaths)
    for (doc::AnchorRepr& a : sub.anchors) {
      // The anchor and both its handles go through the same map; moving the anchor alone would
      // bend the curve.
      a.p = m.apply(a.p);
      a.in = m.apply(a.in);
      a.out = m.apply(a.out);
    }
  // Gradient vectors are stored in the same space as the path, so the fill's and the stroke's must
  // follow it or the gradient would slide against the shape. An unset vector stays unset.
  for (std::optional<doc::PointPair>* line : {&item.fill->gradient_vector, &item.stroke->gradient_vector})
    if (*line) **line = {m.apply((*line)->start), m.apply((*line)->end)};
}

// Multiplies the weight of the item and, for a group, of everything nested in it at any depth.
// `mut()` gives the writable child, so the recursion edits the children held by this group.
void scale_stroke_weights(doc::Item& item, double factor) {
  item.stroke->weight *= factor;
  if (auto* group = item.content.group())
    for (doc::ItemRef& child : group->items) scale_stroke_weights(child.mut(), factor);
}

// Applies `t`, given in the space xf maps into, in one of two ways. Text and groups take it into
// xf, which scales strokes along with the rest; other items have it written into their path, which
// leaves the weight untouched. That is why the stroke correction runs in opposite directions in
// the two branches. `factor` is the mean scale of `t`.
Result<void, CommandError> transform_item(doc::Item& item, const Transform& t, bool scale_strokes, double factor) {
  const doc::ContentKind kind = item.content.kind();
  if (kind == doc::ContentKind::kText || kind == doc::ContentKind::kGroup) {
    item.xf = item.xf.then(t);
    // With stroke scaling off, the weight is divided by the factor that xf now adds: at factor 2 a
    // weight of 4 is stored as 2 and still draws as 4. A factor near zero is skipped, since
    // dividing by it would blow the weight up.
    if (!scale_strokes && factor > 1e-9) scale_stroke_weights(item, 1.0 / factor);
    return {};
  }
  // The inverse is taken before anything is changed, so on failure the item is still as it was.
  auto inverse = invert_checked(item.xf);
  if (!inverse) return fail(not_invertible());
  // The same change seen from own space: out through xf, through `t`, and back. With xf a shift by
  // 10 and `t` doubling x, own 5 lies at 15 and has to reach 30; local gives 2·5 + 10 = 20, which
  // xf then shifts to 30.
  const Transform local = item.xf.then(t).then(*inverse);
  // A placed graphic has a transform of its own inside the frame, so it takes the same local
  // change and keeps its place relative to the path.
  if (auto* graphic = item.content.graphic()) graphic->xf = graphic->xf.then(local);
  transform_item_path(item, local);
  // No recursion is needed here, because groups have already returned above.
  if (scale_strokes) item.stroke->weight *= factor;
  return {};
}

// `n` is the complete map wanted from own space to the parent's space, not a change on top of xf;
// callers pass `item->xf.then(m)`. The result is written into the path while xf stays, and neither
// stroke weight nor a placed graphic is touched.
Result<void, CommandError> set_item_geometry(doc::Item& item, const Transform& n) {
  // Measured before the path is rewritten, since the flex check below compares the old size with
  // the new one.
  const Box before = path_bounds(item.path);
  auto inverse = invert_checked(item.xf);
  if (!inverse) return fail(not_invertible());
  // xf is still applied afterwards, so its inverse is put in here: own space through `n`, back
  // through the inverse, and xf then lands the points where `n` wants them.
  transform_item_path(item, n.then(*inverse));
  // A container resized by hand gets a fixed size on the axis that changed and keeps its sizing on
  // the other. Differences up to 1e-6 count as rounding, so a plain move alters neither axis.
  if (item.extras->flex) {
    const Box after = path_bounds(item.path);
    if (std::abs(after.width() - before.width()) > 1e-6) item.extras.mut().flex->width = doc::FlexSize::kFixed;
    if (std::abs(after.height() - before.height()) > 1e-6) item.extras.mut().flex->height = doc::FlexSize::kFixed;
  }
  return {};
}

// Ids that are not in the document are skipped. If none is found, the default box comes back.
Box union_bounds_of_ids(const doc::Document& doc, const std::vector<ItemId>& ids) {
  Box box;
  bool any = false;
  for (ItemId id : ids) {
    auto item = doc::item_by_id(doc, id);
    if (!item) continue;
    const Box b = doc::item_bounds(**item);
    // The first box is taken whole. Uniting it with the default box would wrongly stretch the
    // result to the origin.
    box = any ? Box{std::min(box.x0, b.x0), std::min(box.y0, b.y0), std::max(box.x1, b.x1), std::max(box.y1, b.y1)}
              : b;
    any = true;
  }
  return box;
}

// Gives nullopt for an unknown id. With `with_groups` the parents' transforms are added after the
// item's own, so the result maps own space to the spread; without it, a nested item is read
// relative to its group.
std::optional<Transform> item_transform_in_spread(const doc::Document& doc, ItemId id, bool with_groups) {
  auto loc = doc::locate_item_by_id(doc, id);
  if (!loc) return std::nullopt;
  const doc::Item* item = doc::item_at(doc, *loc);
  if (!item) return std::nullopt;
  return with_groups ? item->xf.then(doc::item_parent_transform(doc, *loc)) : item->xf;
}

namespace {

// Scale, rotation and shear of a linear map as the panel reads them;
// all zero for a map without size.
struct LinearParts {
  double sx = 0, sy = 0, rotation = 0, shear = 0;
};

// Splits the map so that the matrix built in apply_transform_set_2 from these parts gives the same
// four numbers again; change the two together. Scale X is the length of (a, b) and is not
// negative, so a mirroring shows up in the sign of scale Y.
LinearParts decompose(double a, double b, double c, double d) {
  LinearParts parts;
  const double sx = std::hypot(a, b);
  // A first axis without length has no direction to read, and dividing by it below would fail, so
  // all parts stay zero.
  if (sx < 1e-12) return parts;
  const double det = a * d - b * c;
  parts.sx = sx;
  // The determinant is the signed area scale, so dividing by sx leaves the scale across the first
  // axis. For a = 2, b = 0, c = 0, d = -3 it is -6 / 2 = -3.
  parts.sy = det / sx;
  parts.rotation = std::atan2(-b, a) / kDegree;
  // A half turn can come out as -180 or 180, depending on the sign of a zero. A left-right flip
  // has a = -1 and b = 0, so -b is negative zero and atan2 gives -180; it is reported as 180.
  if (parts.rotation <= -179.999999999) parts.rotation = 180;
  parts.shear = std::atan((a * c + b * d) / det) / kDegree;
  // If c and d are both zero the quotient is 0 / 0, which is not a number; the shear then reads as
  // 0.
  if (std::isnan(parts.shear)) parts.shear = 0;
  return parts;
}

// Keeps four decimals, so 33.333333 becomes 33.3333 and noise such as 1e-15 becomes 0. Infinity
// and not-a-number have no form in JSON, so they give an empty value.
json::Value rounded(double v) {
  if (!std::isfinite(v)) return json::Value();
  return std::round(v * 10000.0) / 10000.0 + 0.0;  // + 0.0: no negative zero
}

// The linear map about a centre.
Transform about(const Transform& linear, Point c) {
  // The offset is chosen so that `c` maps to itself; any offset in `linear` is ignored. Doubling x
  // about 10 gives an offset of 10 - 20 = -10, so 10 stays at 10 and 12 goes to 14.
  return {linear.a, linear.b, linear.c, linear.d, c.x - (linear.a * c.x + linear.c * c.y),
          c.y - (linear.b * c.x + linear.d * c.y)};
}

}  // namespace

// Scales are given in percent and angles in degrees: the identity reads as rotation 0, scaleX 100,
// scaleY 100 and shear 0.
json::Value transform_values_json(double a, double b, double c, double d) {
  const LinearParts parts = decompose(a, b, c, d);
  return json::Value::object({{"rotation", rounded(parts.rotation)},
                              {"scaleX", rounded(parts.sx * 100)},
                              {"scaleY", rounded(parts.sy * 100)},
                              {"shear", rounded(parts.shear)}});
}

// ---- bodies ----

namespace {

// Takes a top-level item out of its spread list without touching its
// stories (it only changes spread).
std::optional<doc::ItemRef> detach_top_level_item(doc::Document& d, const doc::ItemLocation& loc) {
  // Returns nullopt, with nothing changed, for an unknown spread, a nested item or an index past
  // the list's end.
  doc::Spread* spread = doc::spread_mut(d, loc.spread);
  if (!spread || loc.path.size() != 1 || loc.path[0] >= spread->items.size()) return std::nullopt;
  // The reference is taken before the erase, as the slot is gone after it. Later items move up by
  // one, so a location found earlier must not be used again for this spread.
  doc::ItemRef item = spread->items[loc.path[0]];
  spread->items.erase(spread->items.begin() + static_cast<std::ptrdiff_t>(loc.path[0]));
  return item;
}

}  // namespace

// Moves the items, or copies of them, by (dx, dy), and to `to_spread` if it is given. All work is
// done on the edit's document; each early return leaves before the commit.
CommandResult apply_transform_move(Engine& engine, const std::vector<ItemId>& ids, bool copy,
                                   std::optional<doc::SpreadRef> to_spread, double dx, double dy) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  doc::Document& d = edit->doc;
  std::vector<ItemId> targets = ids;
  if (copy) {
    // Copies are read from this snapshot while they are added to `d`, so copies made earlier in
    // the loop cannot change what later ones are made from.
    const doc::Document source = d;
    targets.clear();
    // One copy: frames of one story copied together thread through one
    // new story, whichever spreads they stand on.
    engine::StoryCopyTable stories;
    for (ItemId id : ids) {
      // Without a target spread a copy goes to the spread of its original; spread 0 stands in when
      // the id cannot be located.
      doc::SpreadRef spread = doc::SpreadRef::doc(0);
      if (to_spread)
        spread = *to_spread;
      else if (auto loc = doc::locate_item_by_id(source, id))
        spread = loc->spread;
      // The copies are made at offset 0, because the loop below shifts copies and originals alike.
      // Passing dx and dy here as well would move the copies twice.
      auto copies = engine::duplicate_items(d, source, {id}, spread, 0, 0, stories);
      if (!copies) return fail(engine::command_error_from_doc_error(copies.error()));
      // From here on `targets` holds the copies, so the originals stay where they are and the
      // result lists the new ids.
      targets.insert(targets.end(), copies->begin(), copies->end());
    }
    select_items(edit->selection, targets);
  }
  // Items carried to another spread: changed though their records may not be.
  std::vector<ItemId> carried;
  // Items inside groups stay on their spread with their group, each said.
  json::Array left_out;
  for (ItemId id : targets) {
    // Copies were already made on the wanted spread, so carrying applies to originals alone.
    if (!copy && to_spread) {
      // Located afresh for each id, because carrying an earlier item off its spread shifts the
      // indices of those after it.
      auto loc = doc::locate_item_by_id(d, id);
      if (loc && loc->path.size() > 1 && loc->spread != *to_spread)
        left_out.emplace_back(
            fmt::format("item {} is inside a group: it stays on its spread, moved only by dx and dy", id.value));
      if (loc && loc->path.size() == 1 && loc->spread != *to_spread) {
        // The target spread is looked up before the item is detached, so a bad index is reported
        // as such, for example "no parent spread 3".
        if (!doc::spread_by_ref(d, *to_spread))
          return fail(engine::command_error_from_doc_error(
              doc::DocError::message(fmt::format("no {}spread {}",
                                                 to_spread->kind == doc::SpreadRef::Kind::kParent ? "parent " : "",
                                                 to_spread->index))));
        auto item = detach_top_level_item(d, *loc);
        if (!item) return fail(engine::command_error_from_doc_error(doc::DocError::no_such_item(id)));
        if (auto added = doc::add_item_to_spread(d, *to_spread, **item); !added)
          return fail(engine::command_error_from_doc_error(added.error()));
        carried.push_back(id);
      }
    }
    // Looked up after any carrying, so the pointer refers to the item in the list it now stands
    // in.
    doc::Item* item = doc::item_by_id_mut(d, id);
    if (!item) return fail(engine::command_error_from_doc_error(doc::DocError::no_such_item(id)));
    // A locked item is passed over without an error and does not stop the rest.
    if (item->locked) continue;
    // Adding to e and f shifts the item in its parent's space. For a nested item that is the
    // group's space, so a turned group turns the direction of the move with it.
    item->xf.e += dx;
    item->xf.f += dy;
  }
  // A child dropped inside a flex container takes its place in the order.
  if (!copy)
    for (ItemId id : targets) place_moved_flex_child(d, id);
  // The containers lay their children out again before the move is
  // counted, as they do once the command ends: a child the layout puts
  // back where it was has not moved.
  refresh_flex_layouts(d);
  // Checked once all items stand in their final place and before the commit, so a move that goes
  // too far is refused as a whole.
  if (auto reach = check_items_within_reach(d, *edit->slot->document, targets); !reach) return fail(reach.error());
  const json::Value listed = ids_json(targets);
  // Counts the targets whose records differ from the document before the edit. An item carried to
  // another spread with dx and dy 0 may have an equal record, so the loop below adds it: one such
  // item gives 0 + 1 = 1.
  std::size_t moved = engine::count_changed_items(*edit->slot->document, d, targets);
  for (ItemId id : carried)
    if (engine::count_changed_items(*edit->slot->document, d, std::span<const ItemId>(&id, 1)) == 0) ++moved;
  json::Value result = json::Value::object({{"ids", listed}});
  // A carried item is a change even where its record is equal, so this case is committed outright
  // and does not depend on commit_changed comparing the targets.
  if (!carried.empty() && moved > 0) {
    commit(engine, *edit);
  } else {
    moved = commit_changed(engine, *edit, targets);
  }
  result.set("moved", moved);
  if (!left_out.empty()) result.set("warnings", json::Value(std::move(left_out)));
  return result;
}

CommandResult apply_transform_scale(Engine& engine, const std::vector<ItemId>& ids, double sx, double sy,
                                    bool scale_strokes) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  // The centre is measured before any item changes, and one centre serves all targets, so the
  // selection scales as a whole and the gaps between items scale too.
  const Point c = union_bounds_of_ids(edit->doc, ids).center();
  // Scaling about the centre: with the centre at 50 and sx = 2 the offset is 50·(1 - 2) = -50, so
  // 50 stays and 60 goes to 70.
  const Transform m{sx, 0, 0, sy, c.x * (1 - sx), c.y * (1 - sy)};
  // Strokes have one weight, so uneven scaling uses the geometric mean: sx = 4 and sy = 1 give 2.
  // The absolute value keeps a mirroring from giving a negative product.
  const double factor = std::sqrt(std::abs(sx * sy));
  for (ItemId id : ids) {
    doc::Item* item = doc::item_by_id_mut(edit->doc, id);
    if (!item) continue;
    // The error has no command name at this level, so it is replaced by one that names
    // "transform.scale".
    if (auto done = transform_item(*item, m, scale_strokes, factor); !done)
      return fail(not_invertible("transform.scale"));
  }
  if (auto reach = check_items_within_reach(edit->doc, *edit->slot->document, ids); !reach) return fail(reach.error());
  commit(engine, *edit);
  return json::Value();
}

// Shared by rotate, shear and flip. The change goes into xf and the path keeps its points, so the
// panel can read the angle back and clearing can take it off again. All targets turn about the
// centre of their combined bounds, measured before the first one changes.
CommandResult transform_items_about_center(Engine& engine, const std::vector<ItemId>& ids, const Transform& linear) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  const Transform m = about(linear, union_bounds_of_ids(edit->doc, ids).center());
  for (ItemId id : ids)
    if (doc::Item* item = doc::item_by_id_mut(edit->doc, id)) item->xf = item->xf.then(m);
  if (auto reach = check_items_within_reach(edit->doc, *edit->slot->document, ids); !reach) return fail(reach.error());
  commit(engine, *edit);
  return json::Value();
}

// Replaces xf with a plain shift that keeps the centre of the bounds. Groups and unknown ids are
// skipped. The path is not touched, so a size that was written into the path stays.
CommandResult apply_transform_clear(Engine& engine, const std::vector<ItemId>& ids) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  for (ItemId id : ids) {
    doc::Item* item = doc::item_by_id_mut(edit->doc, id);
    if (!item || item->is_group()) continue;
    const Point b = doc::item_bounds(*item).center();
    // This centre is in own space and `b` is in the parent's space, so their difference is the
    // shift needed: a path centred on (5, 5) that shows at (40, 20) gets a shift of (35, 15).
    const Point m = path_bounds(item->path).center();
    item->xf = Transform::translate(b.x - m.x, b.y - m.y);
  }
  if (auto finite = check_items_finite(edit->doc, ids); !finite) return fail(finite.error());
  commit(engine, *edit);
  return json::Value();
}

// Applies `t`, which maps the old rectangle to the new one, in the first way that fits: moving
// centres, scaling contents too, flex containers, groups, then plain paths. The order of the tests
// matters, since `distribute` and `content` take precedence over the kind of item.
CommandResult apply_transform_resize(Engine& engine, const std::vector<ItemId>& ids, bool distribute,
                                     const Box& /*from*/, bool content, const Transform& t, bool scale_strokes) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  // `t` holds just scales and a shift here, so a and d are the two scale factors and this is their
  // mean, as for a scale.
  const double factor = std::sqrt(std::abs(t.a * t.d));
  for (ItemId id : ids) {
    doc::Item* item = doc::item_by_id_mut(edit->doc, id);
    if (!item) return fail(engine::command_error_from_doc_error(doc::DocError::no_such_item(id)));
    if (item->locked) continue;
    if (distribute) {
      // When distributing, `t` moves the item's centre alone and the size stays. If `t` doubles x
      // about 0, an item centred on 30 is shifted by 30 to stand centred on 60.
      const Point c = doc::item_bounds(*item).center();
      const Point moved = t.apply(c);
      item->xf.e += moved.x - c.x;
      item->xf.f += moved.y - c.y;
    } else if (content) {
      // With `content` the stroke setting counts, and a placed graphic scales with its frame. The
      // branches below leave stroke weights as stored.
      if (!transform_item(*item, t, scale_strokes, factor)) return fail(not_invertible("transform.resize"));
    } else if (item->extras->flex) {
      // Flex containers take this route even if they are groups, because set_item_geometry also
      // fixes the width or height that changed.
      if (!set_item_geometry(*item, item->xf.then(t))) return fail(not_invertible("transform.resize"));
    } else if (item->is_group()) {
      item->xf = item->xf.then(t);
    } else {
      auto inverse = invert_checked(item->xf);
      if (!inverse) return fail(not_invertible("transform.resize"));
      // The same conversion to own space as in transform_item, but the graphic is not scaled
      // along. It is fitted anew by its own auto_fit setting, which has to come after this line
      // because it reads the new path's bounds. If the fit gives no transform, the graphic keeps
      // its placement.
      transform_item_path(*item, item->xf.then(t).then(*inverse));
      if (auto* graphic = item->content.graphic())
        if (auto placed = doc::fit_content_in_frame(*graphic, path_bounds(item->path), graphic->auto_fit))
          graphic->xf = *placed;
    }
  }
  if (auto finite = check_items_finite(edit->doc, ids); !finite) return fail(finite.error());
  return json::Value::object({{"resized", commit_changed(engine, *edit, ids)}});
}

namespace {

// Position and size of the targets' combined bounds ("transform.set").
CommandResult apply_transform_set(Engine& engine, const std::vector<ItemId>& ids, bool include_stroke,
                                  const DeclaredView& params, std::uint64_t ref) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  doc::Document& d = edit->doc;
  std::vector<ItemId> present;
  for (ItemId id : ids)
    if (doc::item_by_id(d, id)) present.push_back(id);
  if (!present.empty()) {
    const Box b = union_bounds_of_ids(d, present);
    // `b` is the box of the geometry, and `outer` the box the given numbers refer to: the same
    // one, or with strokes included, the visual bounds. The two are tracked side by side from here
    // on.
    Box outer = b;
    if (include_stroke) {
      bool first = true;
      for (ItemId id : present) {
        const Box v = doc::item_visual_bounds(**doc::item_by_id(d, id));
        outer = first ? v : Box{std::min(outer.x0, v.x0), std::min(outer.y0, v.y0), std::max(outer.x1, v.x1),
                                std::max(outer.y1, v.y1)};
        first = false;
      }
    }
    // A size that is not given keeps its present value, so setting the width alone leaves the
    // height.
    double w = engine::number_member(params, "width").value_or(outer.width());
    double h = engine::number_member(params, "height").value_or(outer.height());
    // Written as a negated comparison so that a value that is not a number is also brought to
    // 0.01.
    if (!(w > 0.01)) w = 0.01;
    if (!(h > 0.01)) h = 0.01;
    const Point r = reference_point(outer, ref);
    // The reference point of a unit square gives the same point as fractions of width and height:
    // (0.5, 0.5) for the centre, number 4.
    const Point f = reference_point({0, 0, 1, 1}, ref);
    // Places the top left so that the reference point stays put while the size changes: with the
    // point at x = 100, fraction 0.5 and width 40, the left edge is 80. x1 and y1 are filled in
    // after any given x and y.
    Box n{r.x - f.x * w, r.y - f.y * h, 0, 0};
    if (auto x = engine::number_member(params, "x")) {
      double page_x = 0;
      // x is counted from the left edge of the page found at the middle of the bounds, on the
      // first target's spread. If no page is found there it is counted from the spread's zero.
      if (auto loc = doc::locate_item_by_id(d, ids.front()))
        if (const doc::Spread* spread = doc::spread_by_ref(d, loc->spread))
          if (auto page = doc::spread_page_at_x(*spread, outer.center().x)) page_x = spread->pages[*page].x;
      // The given x is where the reference point should be, not the left edge. With x = 72 on a
      // page that starts at 612, width 40 and fraction 0.5, the left edge is 612 + 72 - 20 = 664.
      n.x0 = page_x + *x - f.x * w;
    }
    // y takes no page offset; it is used as a coordinate of the spread.
    if (auto y = engine::number_member(params, "y")) n.y0 = *y - f.y * h;
    n.x1 = n.x0 + w;
    n.y1 = n.y0 + h;
    // Takes the stroke's overhang back off. If `outer` stands 2 outside `b` on each side and
    // should fill 0 to 100, the geometry gets 2 to 98. Without strokes both boxes are equal and
    // this is `n`.
    const Box target{n.x0 + (b.x0 - outer.x0), n.y0 + (b.y0 - outer.y0), n.x1 - (outer.x1 - b.x1),
                     n.y1 - (outer.y1 - b.y1)};
    // The target is kept at least 0.01 wide, as a small size less a wide overhang could turn
    // negative and mirror the items. The lower limit on the divisor keeps a box without width from
    // dividing by zero.
    const double kx = (std::max(target.x1, target.x0 + 0.01) - target.x0) / std::max(b.width(), 1e-9);
    const double ky = (std::max(target.y1, target.y0 + 0.01) - target.y0) / std::max(b.height(), 1e-9);
    // Takes the corner b.x0, b.y0 to the target's corner and scales from there.
    const Transform m{kx, 0, 0, ky, target.x0 - kx * b.x0, target.y0 - ky * b.y0};
    for (ItemId id : ids) {
      doc::Item* item = doc::item_by_id_mut(d, id);
      if (!item) continue;
      // An ordinary group has no path to write to, so its xf takes the change. Flex containers go
      // with the path items, so that their sizing is fixed too.
      if (item->is_group() && !item->extras->flex) {
        item->xf = item->xf.then(m);
      } else if (!set_item_geometry(*item, item->xf.then(m))) {
        return fail(not_invertible("transform.set"));
      }
    }
  }
  if (auto reach = check_items_within_reach(d, *edit->slot->document, ids); !reach) return fail(reach.error());
  commit(engine, *edit);
  return json::Value();
}

// The angle and scale fields of one "transform.set" call: angles in degrees, scales in percent. A
// field left unset means that the target keeps its present value.
struct PanelValues {
  std::optional<double> rotation, shear, scale_x, scale_y;
};

// Rotation, shear and scale of each target about its own reference point.
CommandResult apply_transform_set_2(Engine& engine, const std::vector<ItemId>& ids, std::uint64_t ref,
                                    const PanelValues& values, bool totals, bool scale_strokes) {
  constexpr std::string_view kId = "transform.set";
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  doc::Document& d = edit->doc;
  for (ItemId id : ids) {
    auto loc = doc::locate_item_by_id(d, id);
    if (!loc) continue;
    const doc::Item* found = doc::item_at(d, *loc);
    if (!found) continue;
    const Transform g = doc::item_parent_transform(d, *loc);
    // `p` leads from the item's parent to the space the values are measured in: the whole chain of
    // groups when totals are on, nothing when they are off. A child turned 10 degrees in a group
    // turned 20 reads 30 with totals and 10 without.
    const Transform p = totals ? g : Transform{};
    const Transform f = found->xf.then(p);
    const LinearParts parts = decompose(f.a, f.b, f.c, f.d);
    // The negated test also refuses a size that is not a number. Later steps divide by this scale.
    if (!(parts.sx >= 1e-12)) return fail(engine::invalid_params_error(kId, "the object has no size"));
    auto p_inverse = invert_checked(p);
    auto f_inverse = invert_checked(f);
    auto g_inverse = invert_checked(g);
    // Every inverse the steps below rely on is checked before this target is touched.
    if (!p_inverse || !f_inverse || !g_inverse) return fail(not_invertible(kId));
    // The box is measured in the spread's space, with all groups applied, so the reference point
    // lies on the upright box around the item as it stands, whatever its own rotation.
    const Box box = own_box(*found).transformed(found->xf.then(g));
    Point r = reference_point(box, ref);
    // Without totals the change is made in the parent's space, so the point is brought from the
    // spread into that space. With totals, `f` already ends in the spread's space.
    if (!totals) r = g_inverse->apply(r);
    // An angle that is not given is taken from the present transform, so setting the shear alone
    // keeps the rotation, and the other way round.
    const double theta = values.rotation.value_or(parts.rotation) * kDegree;
    const double t = std::tan(values.shear.value_or(parts.shear) * kDegree);
    // The linear map with the new angles and the old scales, in the form decompose takes apart.
    // For rotation 90, no shear and scales of 1 it is {0, -1, 1, 0}.
    const Transform n{std::cos(theta) * parts.sx, -std::sin(theta) * parts.sx,
                      (std::cos(theta) * t + std::sin(theta)) * parts.sy, (std::cos(theta) - std::sin(theta) * t) * parts.sy,
                      0, 0};
    // The offsets are dropped, because just the linear part is undone here; about() works out the
    // offset that holds the reference point.
    const Transform linear_inverse{f_inverse->a, f_inverse->b, f_inverse->c, f_inverse->d, 0, 0};
    // Undoing the present linear map and then applying the wanted one makes the values absolute:
    // setting 30 degrees on an item that stands at 20 turns it by 10.
    const Transform change = about(linear_inverse.then(n), r);
    doc::Item* item = doc::item_by_id_mut(d, id);
    // Goes from the parent's space into the measured one, makes the change there, and comes back,
    // so xf stays relative to the parent.
    item->xf = item->xf.then(p).then(change).then(*p_inverse);
    if (values.scale_x || values.scale_y) {
      // The factor that leads from the present scale to the one asked for: 150 % on an item at 50
      // % gives 1.5 / 0.5 = 3. The step above kept both scales, so `parts` still holds for them.
      const double kx = values.scale_x ? (*values.scale_x / 100.0) / parts.sx : 1.0;
      const double ky = values.scale_y ? (*values.scale_y / 100.0) / parts.sy : 1.0;
      // The scale runs along the axes of the measured space and holds the same reference point. It
      // goes through transform_item, unlike the angles, so that path items and stroke weights are
      // handled as for any other scale.
      const Transform s = p.then(about(Transform::scale(kx, ky), r)).then(*p_inverse);
      if (!transform_item(*item, s, scale_strokes, std::sqrt(std::abs(kx * ky)))) return fail(not_invertible(kId));
    }
  }
  if (auto reach = check_items_within_reach(d, *edit->slot->document, ids); !reach) return fail(reach.error());
  commit(engine, *edit);
  return json::Value();
}

}  // namespace

CommandResult apply_edit_step_and_repeat(Engine& engine, const std::vector<ItemId>& ids,
                                         const std::vector<Point>& offsets) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  // Every round copies from this snapshot, so copies made for one offset are not copied again for
  // the next.
  const doc::Document source = edit->doc;
  std::vector<ItemId> copies;
  for (Point offset : offsets)
    for (ItemId id : ids) {
      // Each copy stays on the spread of its original; an id that is no longer found is skipped.
      auto loc = doc::locate_item_by_id(source, id);
      if (!loc) continue;
      auto made = engine::duplicate_items(edit->doc, source, {id}, loc->spread, offset.x, offset.y);
      if (!made) return fail(engine::command_error_from_doc_error(made.error()));
      copies.insert(copies.end(), made->begin(), made->end());
    }
  // A copy offset past the widest spread is refused, as a move there is.
  if (auto reach = check_items_within_reach(edit->doc, source, copies); !reach) return fail(reach.error());
  // Afterwards both originals and copies are selected, unlike a copying move, which selects the
  // copies alone.
  std::vector<ItemId> selected = ids;
  selected.insert(selected.end(), copies.begin(), copies.end());
  select_items(edit->selection, selected);
  json::Value result = json::Value::object({{"created", copies.size()}, {"ids", ids_json(copies)}});
  commit(engine, *edit);
  return result;
}

// `source` has to outlive the edit, and the caller passes a copy of its own. Path, transform and
// content of the targets are left alone.
CommandResult apply_object_match_attributes(Engine& engine, const std::vector<ItemId>& ids, const doc::Item& source) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  for (ItemId id : ids) {
    // The source may be among the targets; it already has these attributes.
    if (id == source.id) continue;
    doc::Item* item = doc::item_by_id_mut(edit->doc, id);
    if (!item) continue;
    item->fill = source.fill;
    item->stroke = source.stroke;
    item->extras.mut().corners = source.extras->corners;
    item->opacity = source.opacity;
    item->blend = source.blend;
    item->extras.mut().effects = source.extras->effects;
  }
  return changed_json(commit_changed(engine, *edit, ids));
}

// ---- run functions ----

namespace object_detail {
namespace {

constexpr std::string_view kTransformMenu[] = {"Object", "Transform"};
constexpr std::string_view kTransformAgainMenu[] = {"Object", "Transform Again"};
constexpr std::string_view kEditMenu[] = {"Edit"};

// The most copies, grid cells and created items of one step and repeat,
// and the largest offset.
constexpr std::uint64_t kMaxRepeat = 1000;
// In points, and checked on the finished offsets, not just on dx and dy as given.
constexpr double kMaxOffset = 1e9;

CommandResult cmd_transform_move(Engine& engine, const engine::DeclaredView& view) {
  const double dx = engine::read_number_param(view, "dx", 0);
  const double dy = engine::read_number_param(view, "dy", 0);
  const bool copy = view.flag("copy").value_or(false);
  // A spread reference as the document file writes one; one that does not
  // read is refused with the reader's error rather than taken as absent.
  std::optional<doc::SpreadRef> to_spread;
  // An absent `toSpread` leaves the option unset, which means that each item stays on its own
  // spread.
  if (const json::Value* v = view.value("toSpread")) {
    // A value of another form is refused in the parameter's form, not the
    // file reader's words; a record by what is wrong in it.
    if (!v->is_object())
      return fail(engine::invalid_params_error_owned(
          "transform.move", fmt::format("`toSpread` must be {{kind: doc|parent, index}}, not {}",
                                        json::to_compact(*v).value_or("?"))));
    auto read = json::read_from_value<doc::SpreadRef>(*v);
    if (!read)
      return fail(engine::invalid_params_error_owned("transform.move", fmt::format("`toSpread`: {}", read.error().message)));
    to_spread = *read;
  }
  auto ids = resolve_targets(engine, view);
  if (!ids) return fail(ids.error());
  return apply_transform_move(engine, *ids, copy, to_spread, dx, dy);
}

CommandResult cmd_transform_resize(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "transform.resize";
  auto ids = resolve_targets(engine, view);
  if (!ids) return fail(ids.error());
  auto from = engine::read_rect_param(view, "from");
  if (!from) return fail(engine::invalid_params_error(kId, "missing from"));
  auto to = engine::read_rect_param(view, "to");
  if (!to) return fail(engine::invalid_params_error(kId, "missing to"));
  const bool content = view.flag("content").value_or(false);
  const bool distribute = view.flag("distribute").value_or(false);
  // Signed sizes: if one rectangle runs the other way round, the quotient below is negative and
  // the items are mirrored.
  const double fw = from->x1 - from->x0, fh = from->y1 - from->y0;
  // Both sizes are divisors below, so a rectangle without width or height is refused, as is one
  // that is not finite.
  if (std::abs(fw) < 1e-9 || std::abs(fh) < 1e-9 || !std::isfinite(fw) || !std::isfinite(fh))
    return fail(engine::invalid_params_error(kId, "degenerate source rect"));
  // A factor too close to zero would flatten the items and leave a map that cannot be undone. It
  // is held at 0.001 with its sign kept, so -0.0002 becomes -0.001.
  auto factor = [](double k) { return std::abs(k) < 0.001 ? std::copysign(0.001, k) : k; };
  const double sx = factor((to->x1 - to->x0) / fw), sy = factor((to->y1 - to->y0) / fh);
  // Takes the corner of `from` to that of `to`. From 0..100 to 50..250 gives sx = 2 and a shift of
  // 50, so 100 lands on 250.
  const Transform t{sx, 0, 0, sy, to->x0 - sx * from->x0, to->y0 - sy * from->y0};
  // The size test above covers `from` alone; infinite values in `to` show up here.
  if (!is_finite(t)) return fail(engine::invalid_params_error(kId, "the rectangles must be finite"));
  return apply_transform_resize(engine, *ids, distribute, *from, content, t, engine.prefs.scale_strokes);
}

CommandResult cmd_transform_rotate(Engine& engine, const engine::DeclaredView& params) {
  const double angle = engine::read_number_param(params, "angle", 0);
  auto ids = resolve_targets(engine, params);
  if (!ids) return fail(ids.error());
  const double th = angle * kDegree;
  // The minus sign on the second entry fixes the direction: 90 degrees gives {0, -1, 1, 0}, which
  // decompose reads back as +90.
  return transform_items_about_center(engine, *ids, {std::cos(th), -std::sin(th), std::sin(th), std::cos(th), 0, 0});
}

CommandResult cmd_transform_scale(Engine& engine, const engine::DeclaredView& view) {
  const double sx = engine::read_number_param(view, "sx", 1);
  // A call with `sx` alone scales evenly.
  const double sy = engine::read_number_param(view, "sy", sx);
  // Negative factors pass and mirror the items. The negated form also refuses values that are not
  // numbers.
  if (!(std::abs(sx) >= 0.0001) || !(std::abs(sy) >= 0.0001))
    return fail(engine::invalid_params_error("transform.scale", "scale too small"));
  auto ids = resolve_targets(engine, view);
  if (!ids) return fail(ids.error());
  return apply_transform_scale(engine, *ids, sx, sy, engine.prefs.scale_strokes);
}

CommandResult cmd_transform_shear(Engine& engine, const engine::DeclaredView& params) {
  // Brought into 85 degrees either way by the declaration.
  const double angle = params.number("angle").value_or(0);
  auto ids = resolve_targets(engine, params);
  if (!ids) return fail(ids.error());
  // Moves x by tan(angle) times the height from the centre: at 45 degrees a point 10 away in y
  // moves by 10 in x. The limit of 85 degrees matters, since the tangent runs off to infinity at
  // 90.
  return transform_items_about_center(engine, *ids, {1, 0, std::tan(angle * kDegree), 1, 0, 0});
}

CommandResult cmd_transform_flip(Engine& engine, const engine::DeclaredView& params) {
  // Anything but "vertical", an absent axis included, flips left to right.
  const bool vertical = params.text("axis") == std::optional<std::string_view>("vertical");
  auto ids = resolve_targets(engine, params);
  if (!ids) return fail(ids.error());
  // A vertical flip negates y and a horizontal one negates x, both about the centre of the
  // targets.
  return transform_items_about_center(engine, *ids, vertical ? Transform{1, 0, 0, -1, 0, 0} : Transform{-1, 0, 0, 1, 0, 0});
}

CommandResult cmd_transform_clear(Engine& engine, const engine::DeclaredView& params) {
  auto ids = resolve_targets(engine, params);
  if (!ids) return fail(ids.error());
  return apply_transform_clear(engine, *ids);
}

CommandResult cmd_object_match_attributes(Engine& engine, const engine::DeclaredView& params) {
  auto from = engine::uint_member(params, "from");
  if (!from) return fail(engine::invalid_params_error("object.matchAttributes", "missing from"));
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  auto source = doc::item_by_id(*slot->document, ItemId(*from));
  if (!source) return fail(engine::command_error_from_doc_error(doc::DocError::no_such_item(ItemId(*from))));
  // The item is copied by value, so its attributes do not depend on the document while the edit
  // changes the targets.
  const doc::Item copy = **source;
  auto ids = resolve_targets(engine, params);
  if (!ids) return fail(ids.error());
  return apply_object_match_attributes(engine, *ids, copy);
}

// The scale, rotation and shear that "transform.set" is given, set as
// absolute values about the reference point (the centre unless `ref`
// says otherwise).
CommandResult transform_set_scale_rotation(Engine& engine, const std::vector<ItemId>& ids, const DeclaredView& view,
                                           PanelValues values) {
  constexpr std::string_view kId = "transform.set";
  // A scale near zero would leave a transform that cannot be undone. Just the size is tested, so
  // negative percentages mirror.
  if ((values.scale_x && std::abs(*values.scale_x) < 0.01) || (values.scale_y && std::abs(*values.scale_y) < 0.01))
    return fail(engine::invalid_params_error(kId, "scale too small"));
  // 4 is the middle of the nine reference points. The geometry part of the same command falls back
  // to 0, the top left.
  return apply_transform_set_2(engine, ids, view.integer<std::uint64_t>("ref").value_or(4), values,
                               engine.prefs.transformations_are_totals, engine.prefs.scale_strokes);
}

CommandResult cmd_transform_set(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "transform.set";
  auto ids = resolve_targets(engine, view);
  if (!ids) return fail(ids.error());
  // The members the declaration leaves to the handler.
  for (std::string_view key : {"x", "y", "width", "height"})
    if (auto v = engine::number_member(view, key); v && !std::isfinite(*v))
      return fail(engine::invalid_params_error_owned(kId, fmt::format("`{}` must be a finite number", key)));
  PanelValues values{view.number("rotation"), engine::number_member(view, "shear"), view.number("scaleX"), view.number("scaleY")};
  const bool angles = values.rotation || values.shear || values.scale_x || values.scale_y;
  const bool geometry = view.has("x") || view.has("y") || view.has("width") || view.has("height");
  // Angles and scales come first and are committed, so x, y, width and height then apply to the
  // bounds of the turned and scaled items. The other order would let the turn shift the place just
  // set.
  if (angles) {
    auto done = transform_set_scale_rotation(engine, *ids, view, values);
    if (!done || !geometry) return done;
  }
  return apply_transform_set(engine, *ids, engine.prefs.dimensions_include_stroke, view,
                             view.integer<std::uint64_t>("ref").value_or(0));
}

CommandResult cmd_transform_info(Engine& engine, const engine::DeclaredView& params) {
  constexpr std::string_view kId = "transform.info";
  auto ids = resolve_targets(engine, params);
  if (!ids) return fail(ids.error());
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  if (ids->empty()) return fail(engine::invalid_params_error(kId, "nothing selected"));
  const doc::Document& d = *slot->document;
  const bool totals = engine.prefs.transformations_are_totals;
  // The values are those of the first target alone, and the totals setting picks the same space in
  // which "transform.set" takes its angles.
  auto t = item_transform_in_spread(d, ids->front(), totals);
  if (!t) return fail(engine::invalid_params_error(kId, "no such object"));
  json::Value result = transform_values_json(t->a, t->b, t->c, t->d);
  const doc::Item& item = **doc::item_by_id(d, ids->front());
  if (const auto* graphic = item.content.graphic()) {
    // The graphic's own transform is relative to its frame. With totals the frame's is added after
    // it, so a graphic turned 5 degrees in a frame turned 10 reads 15.
    const Transform placed = totals ? graphic->xf.then(*t) : graphic->xf;
    result.set("content", transform_values_json(placed.a, placed.b, placed.c, placed.d));
  }
  return result;
}

CommandResult cmd_transform_again(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "transform.again";
  auto ids = resolve_targets(engine, view);
  if (!ids) return fail(ids.error());
  if (engine.transform_history.empty()) return fail(engine::invalid_params_error(kId, "no transform to repeat"));
  // The steps run below the entry point, so the history stays as it was.
  const std::vector<engine::TransformAgainEntry> history = engine.transform_history;
  // Either the whole recorded sequence, in order, or just its last step.
  std::vector<engine::TransformAgainEntry> steps;
  if (view.flag("sequence").value_or(false))
    steps = history;
  else
    steps.push_back(history.back());
  // Each inner list is handed to the command as one selection. One id per list makes every object
  // turn about its own centre; a single list keeps the common centre.
  std::vector<std::vector<ItemId>> groups;
  if (view.flag("individually").value_or(false))
    for (ItemId id : *ids) groups.push_back({id});
  else
    groups.push_back(*ids);
  // The steps are the outer loop, so every list gets the first step before any gets the second.
  // After a step that copied, the following steps take the selection it left, as a single list.
  for (const engine::TransformAgainEntry& step : steps) {
    const engine::CommandDescriptor* row = engine.table().find(step.id);
    if (!row || !row->run) return fail(engine::invalid_params_error(kId, "unknown transform"));
    for (const std::vector<ItemId>& group : groups) {
      // The recorded parameters are used again with their `ids` replaced, so the step acts on the
      // present targets and not on those it was first made for.
      const json::Value call = engine::clone_params_with_field(step.params, "ids", ids_json(group));
      auto done = row->run(engine, DeclaredView(call));
      if (!done) return fail(done.error());
    }
    // The step's call as its command's reader let it through.
    if (DeclaredView(step.params).flag("copy").value_or(false))
      if (const engine::DocumentSlot* slot = engine::active_slot(engine))
        groups = {to_item_ids(slot->selection.items)};
  }
  // Counts the steps, not the objects or the lists they ran on.
  return json::Value::object({{"repeated", steps.size()}});
}

// Reads `count`, `rows` or `columns`. An absent key counts as 1; the range from 1 to kMaxRepeat
// includes both ends.
Result<std::uint64_t, CommandError> read_count_param(const DeclaredView& params, std::string_view key) {
  constexpr std::string_view kId = "edit.stepAndRepeat";
  const json::Value* v = params.value(key);
  if (!v) return 1;
  // Read from the value itself: a count of another type (2.5, -1, 2.0, a
  // text) is refused here in this command's own words.
  if (!v->is_u64())
    return fail(engine::invalid_params_error_owned(kId, fmt::format("`{}` must be an integer", key)));
  const std::optional<std::uint64_t> n = v->get_u64();
  if (*n < 1 || *n > kMaxRepeat)
    return fail(engine::invalid_params_error_owned(kId, fmt::format("`{}` must be between 1 and {}", key, kMaxRepeat)));
  return *n;
}

Result<double, CommandError> read_offset_param(const DeclaredView& params, std::string_view key) {
  const json::Value* v = params.value(key);
  if (!v) return 12.0;
  // The type is tested first, so a value that is no number gives the same refusal as one that is
  // not finite.
  const std::optional<double> n = v->is_number() ? v->get_f64() : std::nullopt;
  if (!n || !std::isfinite(*n))
    return fail(engine::invalid_params_error_owned("edit.stepAndRepeat", fmt::format("`{}` must be a finite number", key)));
  return *n;
}

// Every copy's offset finite and within ±kMaxOffset.
Result<void, CommandError> check_step_offsets(const std::vector<Point>& offsets) {
  // Tests the multiplied offsets: a dx of 2e6 is within range itself, but copy 1000 would lie at
  // 2e9 and is refused.
  for (Point o : offsets)
    if (!std::isfinite(o.x) || !std::isfinite(o.y) || std::abs(o.x) > kMaxOffset || std::abs(o.y) > kMaxOffset)
      return fail(engine::invalid_params_error_owned(
          "edit.stepAndRepeat", fmt::format("generated offsets must stay between -{0:.0f} and {0:.0f}", kMaxOffset)));
  return {};
}

// The offsets of `count` copies in a row: k·(dx, dy) for k = 1 … count.
Result<std::vector<Point>, CommandError> step_and_repeat_offsets(std::uint64_t count, double dx, double dy) {
  std::vector<Point> out;
  // k starts at 1, as 0 would put a copy right on top of the original. Three copies with dx = 12
  // lie at 12, 24 and 36.
  for (std::uint64_t k = 1; k <= count; ++k) out.push_back({static_cast<double>(k) * dx, static_cast<double>(k) * dy});
  if (auto checked = check_step_offsets(out); !checked) return fail(checked.error());
  return out;
}

namespace {

// A selected item and where it lies.
struct LocatedId {
  ItemId id;
  doc::ItemLocation loc;
};

// The selected items that lie in no selected group, in selection order.
std::vector<ItemId> selection_without_nested(const std::vector<LocatedId>& selection) {
  // A path lists the indices from the spread's list down to the item, so a group's path is the
  // start of the paths of everything in it: [2] holds [2, 0] and [2, 0, 1]. The shorter length is
  // required so that no item counts as inside itself.
  auto inside = [](const doc::ItemLocation& outer, const doc::ItemLocation& inner) {
    return outer.spread == inner.spread && outer.path.size() < inner.path.size() &&
           std::equal(outer.path.begin(), outer.path.end(), inner.path.begin());
  };
  std::vector<ItemId> roots;
  for (const LocatedId& t : selection)
    if (std::none_of(selection.begin(), selection.end(), [&](const LocatedId& o) { return inside(o.loc, t.loc); }))
      roots.push_back(t.id);
  return roots;
}

}  // namespace

CommandResult cmd_edit_step_and_repeat(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "edit.stepAndRepeat";
  auto ids = resolve_targets(engine, view);
  if (!ids) return fail(ids.error());
  auto dx = read_offset_param(view, "dx");
  if (!dx) return fail(dx.error());
  auto dy = read_offset_param(view, "dy");
  if (!dy) return fail(dy.error());
  const bool has_rows = view.has("rows"), has_columns = view.has("columns");
  // One without the other has no clear meaning. With both given a grid is made and `count` is not
  // read.
  if (has_rows != has_columns)
    return fail(engine::invalid_params_error(kId, "`rows` and `columns` must be provided together"));
  std::vector<Point> offsets;
  if (has_rows) {
    auto rows = read_count_param(view, "rows");
    if (!rows) return fail(rows.error());
    auto columns = read_count_param(view, "columns");
    if (!columns) return fail(columns.error());
    // Both numbers are at most 1000 by now, so the product stays far below the limit of the type.
    if (*rows * *columns > kMaxRepeat)
      return fail(engine::invalid_params_error_owned(kId, fmt::format("`rows` × `columns` must not exceed {}", kMaxRepeat)));
    // Columns step by dx and rows by dy. Cell (0, 0) is the original and is left out, so 2 rows
    // and 3 columns give 5 offsets, and a grid of one cell gives none.
    for (std::uint64_t i = 0; i < *rows; ++i)
      for (std::uint64_t j = 0; j < *columns; ++j)
        if (i != 0 || j != 0) offsets.push_back({static_cast<double>(j) * *dx, static_cast<double>(i) * *dy});
    if (auto checked = check_step_offsets(offsets); !checked) return fail(checked.error());
  } else {
    auto count = read_count_param(view, "count");
    if (!count) return fail(count.error());
    auto made = step_and_repeat_offsets(*count, *dx, *dy);
    if (!made) return fail(made.error());
    offsets = std::move(*made);
  }

  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  const doc::Document& d = *slot->document;
  std::vector<LocatedId> targets;
  for (ItemId id : *ids) {
    // An id given twice is taken once, or it would be copied twice to the same place.
    if (std::any_of(targets.begin(), targets.end(), [&](const LocatedId& t) { return t.id == id; })) continue;
    if (auto loc = doc::locate_item_by_id(d, id)) targets.push_back({id, *loc});
  }
  if (targets.empty()) return fail(engine::invalid_params_error(kId, "nothing to repeat"));
  // A group's copy already brings its contents, so a child selected along with its group must not
  // be repeated on its own.
  const std::vector<ItemId> roots = selection_without_nested(targets);
  std::set<ItemId> tree;
  for (ItemId root : roots) collect_item_tree_ids(**doc::item_by_id(d, root), tree);
  // The limit counts nested items too: 20 offsets of a tree of 51 items would make 1020 and are
  // refused, although 20 copies alone would pass.
  if (offsets.size() * tree.size() > kMaxRepeat)
    return fail(engine::invalid_params_error_owned(
        kId, fmt::format("a single command may create at most {} items, including group contents", kMaxRepeat)));
  return apply_edit_step_and_repeat(engine, roots, offsets);
}

// A move within the largest page either way, as every move the engine
// takes; a turn either way, as the Rotate dialog gives. A scale goes as far
// as the objects may reach (the handler refuses one that takes them past
// it, and one too small to undo). Left out, a move, turn or shear is by 0
// and a scale by 1, as the dialogs open.
constexpr engine::DeclaredType kRecordForm[] = {T::kObject};
constexpr engine::ParamDecl kMoveMembers[] = {
    {.name = "dx", .type = T::kNumber, .minimum = -kSide, .maximum = kSide, .unit = "pt", .fallback = "0"},
    {.name = "dy", .type = T::kNumber, .minimum = -kSide, .maximum = kSide, .unit = "pt", .fallback = "0"},
    {.name = "copy", .type = T::kBool, .fallback = "false"},
    // A spread reference as the document file writes one, read by its own
    // reader.
    {.name = "toSpread", .type = T::kAny, .members = engine::kSpreadRefMembers, .own_check = true,
     .forms = kRecordForm},
};
// Each command's full list is its own members joined with the shared target members, which give it
// `ids`. The lists below are built in the same way.
constexpr auto kMoveParams = joined<kMoveMembers, kTargetIdMembers>();
const engine::ParamList kMove{kMoveParams};

constexpr engine::ParamDecl kResizeMembers[] = {
    // The rectangle scaled from and the one scaled to.
    engine::rect_param("from", {}, "missing from"),
    engine::rect_param("to", {}, "missing to"),
    {.name = "content", .type = T::kBool, .fallback = "false"},
    {.name = "distribute", .type = T::kBool, .fallback = "false"},
};
constexpr auto kResizeParams = joined<kResizeMembers, kTargetIdMembers>();
const engine::ParamList kResize{kResizeParams};

constexpr engine::ParamDecl kRotateMembers[] = {
    {.name = "angle", .type = T::kNumber, .minimum = -360, .maximum = 360, .unit = "\u00b0", .fallback = "0"},
};
constexpr auto kRotateParams = joined<kRotateMembers, kTargetIdMembers>();
const engine::ParamList kRotate{kRotateParams};

// No range is declared; the handler refuses factors below 0.0001, and `sy` has no fixed fallback
// because it follows `sx`.
constexpr engine::ParamDecl kScaleMembers[] = {
    {.name = "sx", .type = T::kNumber, .fallback = "1"},
    // Left out: the same as `sx`.
    {.name = "sy", .type = T::kNumber},
};
constexpr auto kScaleParams = joined<kScaleMembers, kTargetIdMembers>();
const engine::ParamList kScale{kScaleParams};

constexpr engine::ParamDecl kAgainMembers[] = {
    {.name = "individually", .type = T::kBool, .fallback = "false"},
    {.name = "sequence", .type = T::kBool, .fallback = "false"},
};
constexpr auto kAgainParams = joined<kAgainMembers, kTargetIdMembers>();
const engine::ParamList kAgain{kAgainParams};

// A shear past 85 degrees either way is brought to it.
constexpr engine::ParamDecl kShearMembers[] = {
    {.name = "angle", .type = T::kNumber, .minimum = -85, .maximum = 85, .unit = "\u00b0", .fallback = "0",
     .clamp = engine::Clamp::kBoth},
};
constexpr auto kShearParams = joined<kShearMembers, kTargetIdMembers>();
const engine::ParamList kShear{kShearParams};

constexpr engine::ParamDecl kMatchMembers[] = {
    {.name = "from", .type = T::kInteger, .required = true, .minimum = 0,
     .fault_words = "`from` must be a non-negative integer", .missing_words = "missing from"},
};
constexpr auto kMatchParams = joined<kMatchMembers, kTargetIdMembers>();
const engine::ParamList kMatch{kMatchParams};

constexpr std::string_view kFlipAxes[] = {"horizontal", "vertical"};
// A fallback is written as JSON text, so a string carries its own quotes inside the literal, while
// numbers and booleans do not.
constexpr engine::ParamDecl kFlipMembers[] = {
    {.name = "axis", .type = T::kString, .fallback = "\"horizontal\"", .values = kFlipAxes},
};
constexpr auto kFlipParams = joined<kFlipMembers, kTargetIdMembers>();
const engine::ParamList kFlip{kFlipParams};

// The panel's fields: a place within the widest spread and a size up to it
// (one below 0.01 pt is brought to it), refused past it in the handler's
// words; a scale from 0.01 % to a hundredfold either way, a rotation
// within a turn, a shear brought into 85 degrees either way. The reference
// point is one of the nine of the proxy, top left to bottom right.
constexpr engine::ParamDecl kSetMembers[] = {
    {.name = "x", .type = T::kNumber, .minimum = -kReach, .maximum = kReach, .unit = "pt", .own_check = true},
    {.name = "y", .type = T::kNumber, .minimum = -kReach, .maximum = kReach, .unit = "pt", .own_check = true},
    {.name = "width", .type = T::kNumber, .minimum = 0.01, .maximum = kReach, .unit = "pt", .own_check = true, .clamp = engine::Clamp::kBelow},
    {.name = "height", .type = T::kNumber, .minimum = 0.01, .maximum = kReach, .unit = "pt", .own_check = true, .clamp = engine::Clamp::kBelow},
    {.name = "scaleX", .type = T::kNumber, .minimum = -10000, .maximum = 10000, .unit = "%"},
    {.name = "scaleY", .type = T::kNumber, .minimum = -10000, .maximum = 10000, .unit = "%"},
    {.name = "rotation", .type = T::kNumber, .minimum = -360, .maximum = 360, .unit = "\u00b0"},
    {.name = "shear", .type = T::kNumber, .minimum = -85, .maximum = 85, .unit = "\u00b0", .clamp = engine::Clamp::kBoth},
    {.name = "ref", .type = T::kInteger, .minimum = 0, .maximum = 8},
};
// `ref` has no declared fallback, since the handler uses two: 4 for angles and scales, 0 for place
// and size.
constexpr auto kSetParams = joined<kSetMembers, kTargetIdMembers>();
const engine::ParamList kSet{kSetParams};

// At most 1000 copies, rows or columns (and cells), offsets within 1e9 pt;
// the handler refuses past them in its own words.
constexpr engine::ParamDecl kStepMembers[] = {
    {.name = "count", .type = T::kInteger, .minimum = 1, .maximum = kMaxRepeat, .fallback = "1", .own_check = true},
    {.name = "dx", .type = T::kNumber, .minimum = -kMaxOffset, .maximum = kMaxOffset, .unit = "pt", .fallback = "12",
     .own_check = true},
    {.name = "dy", .type = T::kNumber, .minimum = -kMaxOffset, .maximum = kMaxOffset, .unit = "pt", .fallback = "12",
     .own_check = true},
    {.name = "rows", .type = T::kInteger, .minimum = 1, .maximum = kMaxRepeat, .own_check = true},
    {.name = "columns", .type = T::kInteger, .minimum = 1, .maximum = kMaxRepeat, .own_check = true},
};
// `rows` and `columns` have no fallback, because the handler tells a grid from a row of copies by
// whether they are present.
constexpr auto kStepParams = joined<kStepMembers, kTargetIdMembers>();
const engine::ParamList kStep{kStepParams};

}  // namespace

std::vector<engine::CommandDescriptor> transform_rows() {
  using engine::require_selection;
  // The rows marked `transform_again` are move, rotate, scale, shear and flip. "transform.again"
  // finds a recorded step by its id in the command table and calls its run function, so a marked
  // command must give a sensible result when its parameters are used again with other `ids`.
  return {
      {std::nullopt, "transform.move", "Move", kTransformMenu,
       "{dx, dy, copy?: bool, ids?, toSpread?} \u2192 {moved, ids: the objects moved (with copy, the copies)}",
       require_selection, cmd_transform_move, true, true, "dx dy", &kMove, {.transform_again = true}},
      {std::nullopt, "transform.resize", "Resize", {},
       "{from: rect, to: rect, content?: bool (scale content), distribute?: bool (Live Distribute: objects keep "
       "their size, their centres spread with the bounds), ids?}",
       require_selection, cmd_transform_resize, true, true, {}, &kResize},
      {std::nullopt, "transform.rotate", "Rotate", kTransformMenu, "{angle (degrees, CCW), ids?}", require_selection,
       cmd_transform_rotate, true, true, "angle", &kRotate, {.transform_again = true}},
      {std::nullopt, "transform.scale", "Scale", kTransformMenu, "{sx, sy, ids?} (about the selection centre)",
       require_selection, cmd_transform_scale, true, true, "sx sy", &kScale, {.transform_again = true}},
      {"Cmd+Alt+3", "transform.again", "Transform Again", kTransformAgainMenu,
       "{individually?: bool, sequence?: bool, ids?} \u2014 repeat the last transform (or the whole sequence applied "
       "to this selection), on the selection as a whole or on each object about its own centre",
       require_selection, cmd_transform_again, true, true, {}, &kAgain},
      {std::nullopt, "transform.clear", "Clear Transformations", kTransformMenu,
       "{ids?} \u2014 remove rotation, shear and scaling (the object keeps its centre)", require_selection,
       cmd_transform_clear, true, true, {}, &kTargetsOnly},
      {std::nullopt, "transform.shear", "Shear", kTransformMenu, "{angle (degrees), ids?}", require_selection,
       cmd_transform_shear, true, true, "angle", &kShear, {.transform_again = true}},
      {std::nullopt, "object.matchAttributes", "Apply Attributes (Eyedropper)", {},
       "{from: id, ids?} \u2014 copy fill, stroke, corners, opacity, effects, wrap", require_selection,
       cmd_object_match_attributes, true, true, {}, &kMatch},
      {std::nullopt, "transform.flip", "Flip", kTransformMenu, "{axis: horizontal|vertical, ids?}", require_selection,
       cmd_transform_flip, true, true, "axis", &kFlip, {.transform_again = true}},
      {std::nullopt, "transform.set", "Transform Panel", {},
       "{x?, y?, width?, height?, scaleX? (%), scaleY? (%), rotation? (\u00b0), shear? (\u00b0), ref?: 0..8, ids?} "
       "\u2014 reference-point based geometry; rotation and shear are absolute (Transformations are Totals decides "
       "whether nested objects measure them on the pasteboard)",
       require_selection, cmd_transform_set, true, true, {}, &kSet},
      {std::nullopt, "transform.info", "Transform Values", {},
       "{ids?} \u2192 {scaleX, scaleY (%), rotation, shear (\u00b0), content?: the same for a placed graphic} of the "
       "first target",
       require_selection, cmd_transform_info, false, false, {}, &kTargetsOnly},
      {"Cmd+Alt+U", "edit.stepAndRepeat", "Step and Repeat\u2026", kEditMenu,
       "{count?: 1..1000, dx?, dy?, rows?, columns?, ids?} \u2014 copies of the selection (or ids) offset by (dx, "
       "dy); with rows/columns, a grid of at most 1000 cells, and at most 1000 item copies including group "
       "contents \u2192 {created, ids: the copies}",
       require_selection, cmd_edit_step_and_repeat, true, true, {}, &kStep},
  };
}

}  // namespace object_detail
}  // namespace qw::commands
