// Stacking order, groups, alignment and the Gap tool.
#include <algorithm>
#include <cmath>
#include <set>

#include <fmt/format.h>

#include "families.hpp"
#include "object_internal.hpp"
#include "qw/commands/object/bodies.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/pages.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/queries_pages.hpp"
#include "qw/geom/path_data.hpp"
#include "qw/geom/shapes.hpp"

namespace qw::commands {

using namespace object_detail;

namespace {

// The page box of the spread's page under x.
std::optional<Box> page_box_at(const doc::Spread& spread, double x) {
  // Only x picks the page, and the box then runs from 0 down to the page's height. A point above
  // or below the page still gets that page's box.
  auto page = doc::spread_page_at_x(spread, x);
  if (!page) return std::nullopt;
  const doc::Page& p = spread.pages[*page];
  return Box{p.x, 0, p.x + p.width, p.height};
}

std::optional<Box> margin_box_at(const doc::Spread& spread, double x) {
  auto page = doc::spread_page_at_x(spread, x);
  if (!page) return std::nullopt;
  return engine::page_margin_box(spread.pages[*page]);
}

// Where each of the ids lies when it names a top-level item, in the set's
// order (the caller sorts them).
std::vector<doc::ItemLocation> top_level_item_locations(const doc::Document& d, const std::set<ItemId>& ids) {
  // A location's path of length 1 means the item sits directly in its spread's list, and a longer
  // one means it is inside a group. Ids that are unknown or nested are left out.
  std::vector<doc::ItemLocation> places;
  for (ItemId id : ids)
    if (auto loc = doc::locate_item_by_id(d, id); loc && loc->path.size() == 1) places.push_back(*loc);
  return places;
}

}  // namespace

std::optional<Box> align_reference_box(const doc::Document& doc, const std::vector<ItemId>& ids, std::string_view to,
                                       std::optional<ItemId> key) {
  // Ids that no longer exist are left out before the bounds are united, and if none remain there
  // is no reference at all.
  std::vector<ItemId> present;
  for (ItemId id : ids)
    if (doc::item_by_id(doc, id)) present.push_back(id);
  if (present.empty()) return std::nullopt;
  const Box selection = union_bounds_of_ids(doc, present);
  // The spread is taken from the first id, so that one has to exist even though others may be
  // skipped. Targets on other spreads are still measured against this spread's pages.
  auto loc = doc::locate_item_by_id(doc, ids.front());
  if (!loc) return std::nullopt;
  const doc::Spread& spread = *doc::spread_by_ref(doc, loc->spread);
  std::optional<Box> box;
  if (to == "page") {
    // The page is the one under the middle of the selection. A selection from x 500 to 700 goes by
    // the page at 600, even if part of it lies over the neighbouring page.
    box = page_box_at(spread, selection.center().x);
  } else if (to == "margins") {
    box = margin_box_at(spread, selection.center().x);
  } else if (to == "spread") {
    box = doc::spread_pages_bounds(spread);
  } else if (to == "keyObject" && key) {
    if (auto item = doc::item_by_id(doc, *key)) box = doc::item_bounds(**item);
  }
  // A reference that gives no box, such as a page when the centre lies beyond the pages or a key
  // object that is gone, falls back to the selection's own bounds.
  return box.value_or(selection);
}

void set_default_fill_stroke(doc::Item& item) {
  item.fill->swatch = "[None]";
  item.fill->tint = 1;
  item.stroke->swatch = "[Black]";
  item.stroke->tint = 1;
  // Written as a negation so that a weight that is not a number is replaced as well as zero and
  // negative ones. A weight of 2 stays 2.
  if (!(item.stroke->weight > 0)) item.stroke->weight = doc::default_black_stroke().weight;
}

// ---- bodies ----

CommandResult apply_object_arrange(Engine& engine, const std::vector<ItemId>& ids, std::string_view to) {
  // The spread's item list is the stacking order, with later items in front. One-step moves swap a
  // target with its neighbour on the same layer, while the other moves take it to an end of the
  // whole list. Targets inside groups are passed over.
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  doc::Document& d = edit->doc;
  if (to == "forward" || to == "backward") {
    // The set also drops repeated ids, so an item named twice moves one step and not two.
    const std::set<ItemId> targets(ids.begin(), ids.end());
    std::vector<doc::ItemLocation> places = top_level_item_locations(d, targets);
    std::stable_sort(places.begin(), places.end(), [](const doc::ItemLocation& a, const doc::ItemLocation& b) {
      return std::tuple(a.spread.kind, a.spread.index, a.path[0]) < std::tuple(b.spread.kind, b.spread.index, b.path[0]);
    });
    // Going forward, the topmost target has to move first to clear the way for the one below. With
    // A, B, C and targets A and B, B passes C to give A, C, B, then A passes C to give C, A, B.
    // Starting with A would leave it stuck behind B.
    if (to == "forward") std::reverse(places.begin(), places.end());
    for (const doc::ItemLocation& place : places) {
      doc::Spread& spread = *doc::spread_mut(d, place.spread);
      auto& items = spread.items;
      const std::size_t i = place.path[0];
      const LayerId layer = items[i]->layer;
      std::optional<std::size_t> j;
      if (to == "forward") {
        // Items on other layers are skipped in the search, so one step may pass several entries of
        // the list. The same holds for the backward search below.
        for (std::size_t k = i + 1; k < items.size() && !j; ++k)
          if (items[k]->layer == layer) j = k;
      } else {
        // The index is unsigned, so it is tested against 0 before it is lowered. The body sees i -
        // 1 down to 0 and does not run at all for the bottom item.
        for (std::size_t k = i; k-- > 0 && !j;)
          if (items[k]->layer == layer) j = k;
      }
      // A neighbour that is itself a target has already had its turn and could go no further, so
      // this item stays put and the targets keep their order. It also means a swap never touches
      // another target's slot, so the recorded places stay right throughout the loop.
      if (!j || targets.contains(items[*j]->id)) continue;
      std::swap(items[i], items[*j]);
    }
  } else {
    for (ItemId id : ids) {
      // Looked up afresh for each id, because the erase and insert for the previous one shift the
      // indices. The items move in the order of the ids, so with "front" the last id ends on top.
      auto loc = doc::locate_item_by_id(d, id);
      if (!loc || loc->path.size() != 1) continue;
      auto& items = doc::spread_mut(d, loc->spread)->items;
      const std::size_t i = loc->path[0];
      // A reference of its own keeps the item alive while it is out of the list.
      doc::ItemRef item = items[i];
      items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
      const std::size_t at = to == "front" ? items.size() : 0;
      items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    }
  }
  commit(engine, *edit);
  return json::Value();
}

// Gathers the targets that lie directly on the first target's spread into one new item. Targets
// elsewhere stay where they are and are named in the warnings, so the command can succeed with
// only part of what was asked.
CommandResult apply_object_group(Engine& engine, const std::vector<ItemId>& ids) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  doc::Document& d = edit->doc;
  if (ids.empty()) return fail(engine::invalid_params_error("object.group", "select at least two objects"));
  auto loc = doc::locate_item_by_id(d, ids.front());
  if (!loc) return fail(engine::command_error_from_doc_error(doc::DocError::no_such_item(ids.front())));
  doc::Spread& spread = *doc::spread_mut(d, loc->spread);
  const std::set<ItemId> wanted(ids.begin(), ids.end());
  // Collected by walking the spread and not the ids, so the indices come in rising stacking order.
  // The group's place, the order of its children and the erasing below all rely on that.
  std::vector<std::size_t> members;
  for (std::size_t i = 0; i < spread.items.size(); ++i)
    if (wanted.contains(spread.items[i]->id)) members.push_back(i);
  if (members.empty())
    return fail(engine::invalid_params_error("object.group", "select objects that are not inside groups"));
  // The targets left where they are, each said: inside a group, or on
  // another spread than the first target's.
  json::Array left_out;
  // Repeated ids give a single warning. This loop has to run before the members are erased, since
  // it finds them through their indices in the spread's list.
  std::set<ItemId> said;
  for (ItemId other : ids) {
    if (!said.insert(other).second) continue;
    if (std::ranges::any_of(members, [&](std::size_t i) { return spread.items[i]->id == other; })) continue;
    const std::optional<doc::ItemLocation> at_other = doc::locate_item_by_id(d, other);
    if (!at_other) continue;
    left_out.emplace_back(at_other->spread == loc->spread
                              ? fmt::format("item {} is inside a group and was not grouped", other.value)
                              : fmt::format("item {} is on another spread and was not grouped", other.value));
  }
  // The group takes the topmost member's place, counted as it will be once the members are out.
  // With members at 1, 3 and 4 the result is 4 + 1 - 3 = 2: above the old item 2 and below the old
  // item 5.
  const std::size_t at = members.back() + 1 - members.size();
  // The group goes on the layer of its lowest member, even when the other members come from
  // different layers.
  const LayerId layer = spread.items[members.front()]->layer;
  doc::Content::Group group;
  for (std::size_t i : members) group.items.push_back(spread.items[i]);
  // Erased from the highest index down, so the lower ones still point at the right items.
  for (std::size_t k = members.size(); k-- > 0;)
    spread.items.erase(spread.items.begin() + static_cast<std::ptrdiff_t>(members[k]));
  // `next_id` holds the last id given out, so it is raised first and the new value used.
  const ItemId id(++d.next_id);
  doc::Item item = doc::new_item(id, layer, doc::Shape::kGroup, {});
  item.content.value = std::move(group);
  if (auto added = doc::add_item_to_spread(d, loc->spread, std::move(item), at); !added)
    return fail(engine::command_error_from_doc_error(added.error()));
  select_items(edit->selection, {id});
  commit(engine, *edit);
  json::Value result = json::Value::object({{"id", id.value}});
  if (!left_out.empty()) result.set("warnings", json::Value(std::move(left_out)));
  return result;
}

// Replaces each top-level group by its children, one level deep: a group among the children stays
// a group. Targets that are no group, or lie inside one, are passed over.
CommandResult apply_object_ungroup(Engine& engine, const std::vector<ItemId>& ids) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  doc::Document& d = edit->doc;
  std::vector<ItemId> released;
  for (ItemId id : ids) {
    // The place is found again for every id, as releasing an earlier group on the same spread
    // shifts the items above it.
    auto loc = doc::locate_item_by_id(d, id);
    if (!loc || loc->path.size() != 1) continue;
    auto& items = doc::spread_mut(d, loc->spread)->items;
    const std::size_t v = loc->path[0];
    if (!items[v]->is_group()) continue;
    // Copying the reference keeps the group alive after it leaves the list, since its children and
    // transform are still read in the loop.
    const doc::ItemRef group = items[v];
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(v));
    std::size_t k = 0;
    for (doc::ItemRef child : group->content.group()->items) {
      doc::Item& c = child.mut();
      // A child's transform is relative to its group, so the group's is applied after it to leave
      // the child where it was seen. A child shifted by 10 in a group shifted by 100 ends with a
      // shift of 110.
      c.xf = c.xf.then(group->xf);
      released.push_back(c.id);
      // The children fill the group's old place in their own order, so those of a group at index 2
      // with three children go to 2, 3 and 4.
      items.insert(items.begin() + static_cast<std::ptrdiff_t>(v + k++), std::move(child));
    }
  }
  if (auto finite = check_items_finite(d, released); !finite) return fail(finite.error());
  select_items(edit->selection, released);
  commit(engine, *edit);
  return json::Value();
}

// Shifts each target so that one edge or centre meets the reference box, without resizing it.
// Locked and missing items are skipped, and an unknown edge ends the command before anything is
// committed.
CommandResult apply_object_align(Engine& engine, const std::vector<ItemId>& ids, std::string_view edge,
                                 std::string_view to, std::optional<ItemId> key) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  doc::Document& d = edit->doc;
  // Measured once, before the first item moves. Measuring again inside the loop would give later
  // items a box already altered by the earlier ones.
  auto reference = align_reference_box(d, ids, to, key);
  if (!reference) return fail(engine::invalid_params_error("object.align", "nothing to align"));
  const Box r = *reference;
  for (ItemId id : ids) {
    // The key object is what the others align to, so it has to stay still.
    if (to == "keyObject" && key && *key == id) continue;
    doc::Item* item = doc::item_by_id_mut(d, id);
    if (!item || item->locked) continue;
    const Box b = doc::item_bounds(*item);
    // Each edge changes one axis and leaves the other shift at 0. For "hcenter", a reference from
    // 0 to 200 and an item from 10 to 50 give dx = 100 - 30 = 70.
    double dx = 0, dy = 0;
    if (edge == "left")
      dx = r.x0 - b.x0;
    else if (edge == "right")
      dx = r.x1 - b.x1;
    else if (edge == "hcenter")
      dx = (r.x0 + r.x1) / 2 - (b.x0 + b.x1) / 2;
    else if (edge == "top")
      dy = r.y0 - b.y0;
    else if (edge == "bottom")
      dy = r.y1 - b.y1;
    else if (edge == "vcenter")
      dy = (r.y0 + r.y1) / 2 - (b.y0 + b.y1) / 2;
    else
      return fail(engine::invalid_params_error_owned("object.align", fmt::format("unknown edge `{}`", edge)));
    item->xf.e += dx;
    item->xf.f += dy;
  }
  if (auto finite = check_items_finite(d, ids); !finite) return fail(finite.error());
  commit(engine, *edit);
  return json::Value();
}

namespace {

// The candidates whose far edge along `axis` lies within 0.5 pt of `edge`,
// in candidate order.
std::vector<ItemId> gap_low_side_ids(const std::vector<GapCandidate>& candidates, GapAxis axis, double edge) {
  std::vector<ItemId> ids;
  for (const GapCandidate& c : candidates)
    if (std::abs((axis == GapAxis::kHorizontal ? c.box.x1 : c.box.y1) - edge) < 0.5) ids.push_back(c.id);
  return ids;
}

// The candidates whose near edge along `axis` lies within 0.5 pt of `edge`.
std::vector<ItemId> gap_high_side_ids(const std::vector<GapCandidate>& candidates, GapAxis axis, double edge) {
  std::vector<ItemId> ids;
  for (const GapCandidate& c : candidates)
    if (std::abs((axis == GapAxis::kHorizontal ? c.box.x0 : c.box.y0) - edge) < 0.5) ids.push_back(c.id);
  return ids;
}

}  // namespace

// Starts from the page's edges and draws them in to the nearest items on either side of the point.
// On a page from 0 to 600 with items at 50 to 200 and 300 to 450, the point 250 gives a gap from
// 200 to 300.
std::optional<Gap> find_gap_along_axis(Point point, const Box& page, const std::vector<GapCandidate>& candidates,
                                       GapAxis axis) {
  const bool h = axis == GapAxis::kHorizontal;
  // `p` is the point's place along the axis and `q` its place across it. With these and the
  // helpers below, one body serves both directions.
  const double p = h ? point.x : point.y, q = h ? point.y : point.x;
  auto near_edge = [&](const Box& b) { return h ? b.x0 : b.y0; };
  auto far_edge = [&](const Box& b) { return h ? b.x1 : b.y1; };
  auto spans = [&](const Box& b) { return h ? (b.y0 <= q && q <= b.y1) : (b.x0 <= q && q <= b.x1); };
  Gap gap;
  gap.axis = axis;
  gap.lower = h ? page.x0 : page.y0;
  gap.upper = h ? page.x1 : page.y1;
  std::vector<GapCandidate> spanning;
  for (const GapCandidate& c : candidates) {
    // Only items that cross the line through the point can border the gap, and an item that just
    // touches the line counts. Those beside it neither narrow the gap nor are resized with it.
    if (!spans(c.box)) continue;
    spanning.push_back(c);
    if (far_edge(c.box) <= p) gap.lower = std::max(gap.lower, far_edge(c.box));
    if (near_edge(c.box) >= p) gap.upper = std::min(gap.upper, near_edge(c.box));
  }
  // The sides are gathered after both limits are final. Every crossing item whose edge meets a
  // limit is taken, so stacked items with matching edges are resized together.
  gap.before = gap_low_side_ids(spanning, axis, gap.lower);
  gap.after = gap_high_side_ids(spanning, axis, gap.upper);
  // One empty side is fine, as the gap may run to the page edge there. With both empty there is no
  // item to resize.
  if (gap.before.empty() && gap.after.empty()) return std::nullopt;
  return gap;
}

// Moves the far edges of the items before the gap and the near edges of those after it by the same
// distance, so the gap shifts while the items' outer edges stay in place.
CommandResult apply_gap_move(Engine& engine, const Gap& gap, double distance) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  doc::Document& d = edit->doc;
  const bool h = gap.axis == GapAxis::kHorizontal;
  std::size_t changed = 0;
  auto resize = [&](ItemId id, bool before) -> Result<void, CommandError> {
    doc::Item* item = doc::item_by_id_mut(d, id);
    if (!item) return {};
    const Box b = doc::item_bounds(*item);
    Box n = b;
    double& lo = h ? n.x0 : n.y0;
    double& hi = h ? n.x1 : n.y1;
    // The edge stops 1 pt short of the opposite one, so an item can't collapse or turn over.
    // Moving the far edge of an item from 50 to 200 by -180 asks for 20 and gets 51.
    if (before)
      hi = std::max(lo + 1, hi + distance);
    else
      lo = std::min(hi - 1, lo + distance);
    // An edge that does not move leaves the item as it was: not counted.
    if (n.x0 == b.x0 && n.y0 == b.y0 && n.x1 == b.x1 && n.y1 == b.y1) return {};
    // The floor on the old size avoids dividing by zero for an item with no extent on one axis,
    // such as a straight horizontal line.
    const double kx = n.width() / std::max(b.width(), 1e-9), ky = n.height() / std::max(b.height(), 1e-9);
    // Scales about the origin and shifts the result so that the old box lands on the new one. From
    // 50..200 to 50..230, kx is 1.2 and the shift 50 - 60 = -10, so 50 stays at 50 and 200 goes to
    // 230.
    const Transform s{kx, 0, 0, ky, n.x0 - kx * b.x0, n.y0 - ky * b.y0};
    // A group takes the scaling into its transform, which carries the children along. Any other
    // item has its path rewritten and keeps its transform, and for that the scaling, given in
    // spread coordinates, is wrapped between the item's transform and its inverse.
    if (item->is_group()) {
      item->xf = item->xf.then(s);
    } else {
      auto inverse = invert_checked(item->xf);
      if (!inverse) return fail(engine::invalid_params_error("gap.move", kNotInvertible));
      transform_item_path(*item, item->xf.then(s).then(*inverse));
    }
    ++changed;
    return {};
  };
  for (ItemId id : gap.before)
    if (auto done = resize(id, true); !done) return fail(done.error());
  for (ItemId id : gap.after)
    if (auto done = resize(id, false); !done) return fail(done.error());
  std::vector<ItemId> touched = gap.before;
  touched.insert(touched.end(), gap.after.begin(), gap.after.end());
  if (auto finite = check_items_finite(d, touched); !finite) return fail(finite.error());
  // Nothing moved: the document stays, and with it no undo step.
  if (changed > 0) commit(engine, *edit);
  return json::Value::object({{"axis", h ? "x" : "y"}, {"changed", changed}});
}

// Four of the modes place the graphic inside an unchanged frame, while "fitFrameToContent" changes
// the frame and leaves the graphic. Targets without a graphic are skipped.
CommandResult apply_object_fit(Engine& engine, const std::vector<ItemId>& ids, std::string_view mode) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  doc::Document& d = edit->doc;
  constexpr std::pair<std::string_view, doc::Fitting> kModes[] = {
      {"fillProportionally", doc::Fitting::kFillProportionally},
      {"fitProportionally", doc::Fitting::kFitProportionally},
      {"fitContentToFrame", doc::Fitting::kFitContentToFrame},
      {"centerContent", doc::Fitting::kCenterContent},
  };
  for (ItemId id : ids) {
    auto found = doc::item_by_id(d, id);
    if (!found || !(*found)->content.graphic()) continue;
    doc::Item& item = *doc::item_by_id_mut(d, id);
    doc::Graphic& graphic = *item.content.graphic();
    if (mode == "fitFrameToContent") {
      // The graphic's natural size is mapped by its own transform into the item's coordinates. A
      // 400 by 300 graphic scaled by half gives a 200 by 150 frame. The new path is a plain
      // rectangle, whatever outline the frame had.
      const Box content = Box{0, 0, graphic.size.width, graphic.size.height}.transformed(graphic.xf);
      item.path = geom::make_rect_path({content.x0, content.y0}, {content.x1, content.y1});
      continue;
    }
    const auto* known = std::find_if(std::begin(kModes), std::end(kModes), [&](const auto& m) { return m.first == mode; });
    if (known == std::end(kModes))
      return fail(engine::invalid_params_error_owned("object.fit", fmt::format("unknown mode `{}`", mode)));
    const Box frame = geom::compute_path_data_bounds(item.path).value_or(Box{});
    // When no placement comes back, the graphic keeps the transform it had.
    if (auto placed = doc::fit_content_in_frame(graphic, frame, known->second)) graphic.xf = *placed;
  }
  if (auto finite = check_items_finite(d, ids); !finite) return fail(finite.error());
  commit(engine, *edit);
  return json::Value();
}

// ---- run functions ----

namespace object_detail {
namespace {

constexpr std::string_view kArrangeMenu[] = {"Object", "Arrange"};
constexpr std::string_view kObjectMenu[] = {"Object"};
constexpr std::string_view kAlignMenu[] = {"Window", "Object & Rodove", "Align"};
constexpr std::string_view kFittingMenu[] = {"Object", "Fitting"};

CommandResult cmd_object_arrange(Engine& engine, const engine::DeclaredView& params) {
  const std::string to = own_string(params, "to").value_or("front");
  auto ids = resolve_targets(engine, params);
  if (!ids) return fail(ids.error());
  return apply_object_arrange(engine, *ids, to);
}

// The stacking shortcuts arrange the selection through the entry point:
// they run the arrange body themselves rather than a nested
// "object.arrange", which would leave an undo entry of its own beside the
// shortcut's, one of them undoing nothing.
CommandResult cmd_object_bring_to_front(Engine& engine, const engine::DeclaredView&) {
  // The view built here carries no ids, so the arrange command finds its targets the way it does
  // for a request without them, and the shortcut's own parameters are not read.
  return cmd_object_arrange(engine, engine::DeclaredView(json::Value::object({{"to", "front"}})));
}
CommandResult cmd_object_bring_forward(Engine& engine, const engine::DeclaredView&) {
  return cmd_object_arrange(engine, engine::DeclaredView(json::Value::object({{"to", "forward"}})));
}
CommandResult cmd_object_send_backward(Engine& engine, const engine::DeclaredView&) {
  return cmd_object_arrange(engine, engine::DeclaredView(json::Value::object({{"to", "backward"}})));
}
CommandResult cmd_object_send_to_back(Engine& engine, const engine::DeclaredView&) {
  return cmd_object_arrange(engine, engine::DeclaredView(json::Value::object({{"to", "back"}})));
}

CommandResult cmd_object_fit(Engine& engine, const engine::DeclaredView& params) {
  auto ids = resolve_targets(engine, params);
  if (!ids) return fail(ids.error());
  return apply_object_fit(engine, *ids, own_string(params, "mode").value_or("fitProportionally"));
}

CommandResult cmd_object_group(Engine& engine, const engine::DeclaredView& params) {
  auto ids = resolve_targets(engine, params);
  if (!ids) return fail(ids.error());
  // Counts the resolved targets before an edit is begun. The body makes a narrower test of its
  // own, for an empty list and for targets that are all unusable.
  if (ids->size() < 2) return fail(engine::invalid_params_error("object.group", "select at least two objects"));
  return apply_object_group(engine, *ids);
}

CommandResult cmd_object_ungroup(Engine& engine, const engine::DeclaredView& params) {
  auto ids = resolve_targets(engine, params);
  if (!ids) return fail(ids.error());
  return apply_object_ungroup(engine, *ids);
}

CommandResult cmd_object_align(Engine& engine, const engine::DeclaredView& view) {
  auto ids = resolve_targets(engine, view);
  if (!ids) return fail(ids.error());
  const std::string edge = own_string(view, "edge").value_or("left");
  // A single item aligned to its own bounds would not move, so one target is measured against the
  // page by default and two or more against each other.
  const std::string to = own_string(view, "to").value_or(ids->size() >= 2 ? "selection" : "page");
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  std::optional<ItemId> key;
  // The key is passed on whatever `to` says, but it has an effect only when that is "keyObject".
  if (slot->selection.key) key = ItemId(*slot->selection.key);
  return apply_object_align(engine, *ids, edge, to, key);
}

// The top-level items of the spread that are neither hidden nor locked, on
// a layer that is visible and not locked, with their bounds.
std::vector<GapCandidate> gap_item_bounds(const doc::Document& d, const doc::Spread& spread) {
  std::vector<GapCandidate> candidates;
  for (const doc::ItemRef& item : spread.items) {
    if (item->hidden || item->locked) continue;
    auto layer = std::find_if(d.layers.begin(), d.layers.end(), [&](const doc::Layer& l) { return l.id == item->layer; });
    // An item whose layer is not found in the list still counts as a candidate. Just a layer that
    // is found and is hidden or locked rules it out.
    if (layer != d.layers.end() && (!layer->visible || layer->locked)) continue;
    candidates.push_back({item->id, doc::item_bounds(*item)});
  }
  return candidates;
}

// `dx` for a horizontal gap, `dy` for a vertical one; 0 when not a number.
double read_gap_delta(const DeclaredView& view, GapAxis axis) {
  return view.number(axis == GapAxis::kHorizontal ? "dx" : "dy").value_or(0);
}

// The gap a "gap.move" request points at, and how far it moves.
struct FoundGap {
  Gap gap;
  // Positive values move the gap towards larger x or y, which is right for a horizontal gap and
  // down for a vertical one.
  double distance = 0;
};

// The narrower of the gaps across the point on the page under it, between
// items that are neither hidden nor locked; a point inside an item has none.
Result<FoundGap, CommandError> find_gap_at_point(Engine& engine, const engine::DeclaredView& params) {
  constexpr std::string_view kId = "gap.move";
  auto at = engine::read_point_param(params, "at");
  const std::optional<double> delta = params.number("delta");
  if (!at) return fail(engine::invalid_params_error(kId, "missing at"));
  auto spread_ref = engine::read_spread_param(params, kId);
  if (!spread_ref) return fail(spread_ref.error());
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const doc::Document& d = *(*slot)->document;
  const CommandError no_gap = engine::invalid_params_error(kId, "no gap there");
  const doc::Spread* spread = doc::spread_by_ref(d, *spread_ref);
  if (!spread) return fail(no_gap);
  auto page = page_box_at(*spread, at->x);
  if (!page) return fail(no_gap);
  const std::vector<GapCandidate> candidates = gap_item_bounds(d, *spread);
  // The near edges belong to the item and the far edges do not, so a point exactly on an item's
  // right or bottom edge can still find the gap that begins there.
  for (const GapCandidate& c : candidates)
    if (c.box.x0 <= at->x && at->x < c.box.x1 && c.box.y0 <= at->y && at->y < c.box.y1) return fail(no_gap);
  auto across_x = find_gap_along_axis(*at, *page, candidates, GapAxis::kHorizontal);
  auto across_y = find_gap_along_axis(*at, *page, candidates, GapAxis::kVertical);
  if (!across_x && !across_y) return fail(no_gap);
  Gap gap;
  // The narrower gap is taken as the one pointed at. A gap 100 wide and 40 high at the same point
  // gives the vertical one, and equal sizes give the horizontal one.
  if (across_x && across_y)
    gap = (across_y->upper - across_y->lower) < (across_x->upper - across_x->lower) ? *across_y : *across_x;
  else
    gap = across_x ? *across_x : *across_y;
  // `delta` applies along whichever axis was found and wins over `dx` and `dy`. Without it only
  // the matching one is read, so a `dx` sent for a vertical gap counts as 0.
  return FoundGap{gap, delta ? *delta : read_gap_delta(params, gap.axis)};
}

CommandResult cmd_gap_move(Engine& engine, const engine::DeclaredView& params) {
  auto found = find_gap_at_point(engine, params);
  if (!found) return fail(found.error());
  return apply_gap_move(engine, found->gap, found->distance);
}

// The body tests for "front", "forward" and "backward" and sends any other word to the back, so a
// word added here needs its own branch there.
constexpr std::string_view kArrangeTo[] = {"front", "forward", "backward", "back"};
constexpr engine::ParamDecl kArrangeMembers[] = {
    {.name = "to", .type = T::kString, .fallback = "\"front\"", .values = kArrangeTo, .own_words = "unknown `to` `{}`: use front, forward, backward or back"},
};
constexpr auto kArrangeParams = joined<kArrangeMembers, kTargetIdMembers>();
const engine::ParamList kArrange{kArrangeParams};

// The first four words are matched again in the mode table of apply_object_fit and the last has a
// branch of its own there. The two places have to be kept in step.
constexpr std::string_view kFitModes[] = {"fillProportionally", "fitProportionally", "fitContentToFrame",
                                          "centerContent", "fitFrameToContent"};
constexpr engine::ParamDecl kFitMembers[] = {
    {.name = "mode", .type = T::kString, .fallback = "\"fitProportionally\"", .values = kFitModes, .own_words = "unknown mode `{}`"},
};
constexpr auto kFitParams = joined<kFitMembers, kTargetIdMembers>();
const engine::ParamList kFit{kFitParams};

// An edge the handler does not know is refused in its words (left out, the
// left edges align); a reference it does not know aligns to the selection.
constexpr std::string_view kAlignEdges[] = {"left", "hcenter", "right", "top", "vcenter", "bottom"};
constexpr std::string_view kAlignTo[] = {"selection", "keyObject", "margins", "page", "spread"};
constexpr engine::ParamDecl kAlignMembers[] = {
    {.name = "edge", .type = T::kString, .fallback = "\"left\"", .values = kAlignEdges, .own_words = "unknown edge `{}`"},
    {.name = "to", .type = T::kString, .suggested = kAlignTo},
};
constexpr auto kAlignParams = joined<kAlignMembers, kTargetIdMembers>();
const engine::ParamList kAlign{kAlignParams};

// The gap's distance within the largest page either way; the spread is
// read by its own reader (an index or a reference).
constexpr engine::ParamDecl kGapMoveMembers[] = {
    engine::point_param("at", "x, y; spread", "missing at"),
    {.name = "delta", .type = T::kNumber, .minimum = -kSide, .maximum = kSide, .unit = "pt"},
    {.name = "dx", .type = T::kNumber, .minimum = -kSide, .maximum = kSide, .unit = "pt"},
    {.name = "dy", .type = T::kNumber, .minimum = -kSide, .maximum = kSide, .unit = "pt"},
    engine::kSpreadParam,
};
const engine::ParamList kGapMove{kGapMoveMembers};

}  // namespace

std::vector<engine::CommandDescriptor> arrange_rows() {
  using engine::require_document;
  using engine::require_selection;
  // The fallback texts in the parameter lists repeat the defaults that the run functions apply, so
  // a default has to change in both. The four stacking shortcuts use a list that ignores
  // parameters, in line with their run functions.
  return {
      {std::nullopt, "object.arrange", "Arrange", kArrangeMenu, "{to: front|forward|backward|back, ids?}",
       require_selection, cmd_object_arrange, true, true, "to", &kArrange},
      {"Cmd+Shift+]", "object.bringToFront", "Bring to Front", kArrangeMenu, "{}", require_selection,
       cmd_object_bring_to_front, true, true, {}, &kIgnoresParams},
      {"Cmd+]", "object.bringForward", "Bring Forward", kArrangeMenu, "{}", require_selection,
       cmd_object_bring_forward, true, true, {}, &kIgnoresParams},
      {"Cmd+[", "object.sendBackward", "Send Backward", kArrangeMenu, "{}", require_selection,
       cmd_object_send_backward, true, true, {}, &kIgnoresParams},
      {"Cmd+Shift+[", "object.sendToBack", "Send to Back", kArrangeMenu, "{}", require_selection,
       cmd_object_send_to_back, true, true, {}, &kIgnoresParams},
      {"Cmd+G", "object.group", "Group", kObjectMenu, "{ids?}", require_selection, cmd_object_group, true, true, {}, &kTargetsOnly},
      {"Cmd+Shift+G", "object.ungroup", "Ungroup", kObjectMenu, "{ids?}", require_selection, cmd_object_ungroup, true,
       true, {}, &kTargetsOnly},
      {std::nullopt, "object.fit", "Fitting", kFittingMenu,
       "{mode: fillProportionally (preserves aspect ratio, covers frame, clips overflow)|fitProportionally "
       "(preserves aspect ratio, shows whole image, may leave empty space)|fitContentToFrame (stretches content to "
       "frame)|centerContent (keeps current size, positions at fitting alignment)|fitFrameToContent (resizes frame to "
       "content), ids?}",
       require_selection, cmd_object_fit, true, true, "mode", &kFit},
      {std::nullopt, "object.align", "Align", kAlignMenu,
       "{edge: left|hcenter|right|top|vcenter|bottom, to?: selection|keyObject|margins|page|spread, ids?}",
       require_selection, cmd_object_align, true, true, "edge", &kAlign},
      {std::nullopt, "gap.move", "Move Gap", {},
       "{at: [x, y] (spread), delta | dx/dy, spread?} \u2014 Gap tool: the gap at `at` between objects (or an object "
       "and the page edge) moves by `delta`; the objects on both sides resize \u2192 {axis, changed}",
       require_document, cmd_gap_move, true, true, {}, &kGapMove},
  };
}

}  // namespace object_detail
}  // namespace qw::commands
