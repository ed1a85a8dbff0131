// Creating frames, lines and paths, changing a frame's kind of content,
// and the anchor edits of paths.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

#include "families.hpp"
#include "object_internal.hpp"
#include "qw/commands/object/bodies.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/edit_routines.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/number_params.hpp"
#include "qw/geom/path_data.hpp"
#include "qw/geom/shapes.hpp"

namespace qw::commands {

using namespace object_detail;

// Builds a polygon, or a star when the inset is above 0, that fills the rectangle. The inset is a
// fraction of the outer radius: 0.3 puts the inner points at radius 0.7, and 1 or more puts them
// at the centre.
doc::PathData make_polygon_frame_path(const Box& rect, std::uint32_t sides, double star_inset) {
  const std::uint32_t n = std::max<std::uint32_t>(sides, 3);
  // The shape around a unit circle, then stretched over the rectangle.
  doc::PathData unit = star_inset > 0 ? geom::make_star_path(n, 0, 0, 1, std::max(1.0 - star_inset, 0.0), 0)
                                      : geom::make_polygon_path(n, 0, 0, 1, 0);
  const Box box = geom::compute_path_data_bounds(unit).value_or(Box{});
  // The scale comes from the shape's real box and not from the circle's diameter, since a polygon
  // need not touch all four sides of its circle's square. The floor of 1e-9 keeps a shape without
  // width or height from dividing by zero.
  const double sx = rect.width() / std::max(box.width(), 1e-9);
  const double sy = rect.height() / std::max(box.height(), 1e-9);
  // Centre is matched to centre because the box of a shape with an odd number of sides can lie off
  // the circle's centre; scaling about the circle would leave the shape shifted in the rectangle.
  const Point from = box.center(), to = rect.center();
  for (doc::AnchorRepr& a : unit.subpaths.front().anchors) {
    a.p = {to.x + (a.p.x - from.x) * sx, to.y + (a.p.y - from.y) * sy};
    // Both handles sit on the point, which keeps the sides straight.
    a.in = a.out = a.p;
  }
  return unit;
}

namespace {

// Reads the first two elements of an array and ignores further ones. A null pointer, a shorter
// array or an element that is not a number gives none; whether the numbers are finite is left to
// the caller.
std::optional<Point> point_of(const json::Value* v) {
  const json::Array* a = v ? v->as_array() : nullptr;
  if (!a || a->size() < 2 || !(*a)[0].is_number() || !(*a)[1].is_number()) return std::nullopt;
  return Point{*(*a)[0].get_f64(), *(*a)[1].get_f64()};
}

// A point parameter whose two numbers are finite.
std::optional<Point> finite_point_param(const DeclaredView& params, std::string_view key) {
  auto p = point_of(params.value(key));
  // A point with a number that is not finite reads as if it had not been given.
  if (!p || !std::isfinite(p->x) || !std::isfinite(p->y)) return std::nullopt;
  return p;
}

// Whether a point or handle given lies far past any spread: refused, as the
// transforms refuse a change that takes an object there (points and handles
// at 1e40 were kept).
bool past_reach(std::initializer_list<std::optional<Point>> points) {
  constexpr double reach = engine::kMaxPageSide * engine::kMaxSpreadPages;
  // Points that are not given pass. A NaN passes too, since its comparisons are false; this tests
  // distance only, and whether numbers are finite is tested apart.
  return std::ranges::any_of(
      points, [](const std::optional<Point>& q) { return q && (std::abs(q->x) > reach || std::abs(q->y) > reach); });
}

}  // namespace

// Needs an object with a readable p; without one there is no anchor. A missing or unreadable
// handle is put on the point itself, where it has no effect on the curve.
std::optional<doc::AnchorRepr> read_anchor_param(const json::Value& value) {
  if (!value.is_object()) return std::nullopt;
  const DeclaredView anchor(value);
  auto p = point_of(anchor.value("p"));
  if (!p) return std::nullopt;
  const Point in = point_of(anchor.value("in")).value_or(*p);
  const Point out = point_of(anchor.value("out")).value_or(*p);
  auto far = [&](Point h) { return std::hypot(h.x - p->x, h.y - p->y) > 1e-9; };
  // One handle away from the point is enough for a smooth anchor. With p [10, 10] and out [20, 10]
  // the anchor is smooth; with p alone it is a corner. Distances up to 1e-9 count as on the point.
  return doc::AnchorRepr{*p, in, out, far(in) || far(out) ? doc::AnchorKind::kSmooth : doc::AnchorKind::kCorner};
}

// Follows the item's position from the spread down through its groups and tests each item on the
// way, so a locked group, or a group on a locked layer, locks the paths inside it. An id that is
// not in the document is an error too, which callers rely on before they use the item.
Result<void, engine::CommandError> ensure_path_unlocked(const doc::Document& doc, ItemId id,
                                                        std::string_view command) {
  auto loc = doc::locate_item_by_id(doc, id);
  if (!loc) return fail(engine::command_error_from_doc_error(doc::DocError::no_such_item(id)));
  const doc::Spread* spread = doc::spread_by_ref(doc, loc->spread);
  const std::vector<doc::ItemRef>* items = spread ? &spread->items : nullptr;
  for (std::size_t index : loc->path) {
    if (!items || index >= items->size()) break;
    const doc::Item& item = *(*items)[index];
    if (item.locked || layer_locked(doc, item.layer))
      return fail(engine::invalid_params_error(command, "the path is locked"));
    const auto* group = item.content.group();
    // Goes one level down; the next index counts within this group's members.
    items = group ? &group->items : nullptr;
  }
  return {};
}

// ---- bodies ----

CommandResult apply_frame_create(Engine& engine, const FrameCreateSpec& spec) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  doc::Document& d = edit->doc;
  // The spread is checked before any geometry is built, so a bad reference is reported in the
  // command's own words.
  if (!doc::spread_by_ref(d, spec.spread))
    return fail(engine::invalid_params_error("frame.create", "no such spread"));
  const Point p0{spec.rect.x0, spec.rect.y0}, p1{spec.rect.x1, spec.rect.y1};
  doc::PathData path;
  doc::Shape shape = doc::Shape::kRectangle;
  // Both words give the same oval.
  if (spec.shape == "oval" || spec.shape == "ellipse") {
    path = geom::make_ellipse_path(p0, p1);
    shape = doc::Shape::kOval;
  } else if (spec.shape == "polygon") {
    path = make_polygon_frame_path(spec.rect, spec.sides, spec.star_inset);
    shape = doc::Shape::kPolygon;
  } else {
    // A shape word that is not known ends here as a rectangle.
    path = geom::make_rect_path(p0, p1);
  }
  // Checked before the path is moved into an item; finite corners can still overflow when the
  // shape is built from them.
  if (!is_finite(path)) return fail(CommandError::message(std::string(kNonFinite)));

  json::Value result;
  if (spec.content == "text") {
    doc::ParaFormat format = doc::default_para_format();
    // The default format's own style stays when the document names no default paragraph style.
    if (!d.styles->default_paragraph.empty()) format.style = d.styles->default_paragraph;
    auto made = doc::create_text_frame_with_story(d, spec.spread, p0, p1, spec.layer, spec.text, format);
    if (!made) return fail(engine::command_error_from_doc_error(made.error()));
    const auto [frame, story] = *made;
    if (doc::Item* item = doc::item_by_id_mut(d, frame)) {
      // The text frame was made from the two corners alone, so the oval or polygon outline is put
      // in afterwards together with its shape.
      item->path = std::move(path);
      item->shape = shape;
    }
    // The revision goes up only when the direction really changes, so that a story which already
    // runs the right way is not marked as edited.
    if (doc::Story* s = doc::story_by_id_mut(d, story); s && s->vertical != spec.vertical) {
      s->vertical = spec.vertical;
      ++s->rev;
    }
    if (spec.caret) {
      // A caret and selected items are alternatives: the selection is emptied before the text
      // position is set, so typing can start in the new frame.
      clear_selection(edit->selection);
      const std::size_t end = doc::story_by_id(d, story) ? doc::story_by_id(d, story)->text.size() : 0;
      // Start and end are the same place after the last character, which makes this a caret and
      // not a range of text.
      edit->selection.text = engine::TextCaret{story, end, end, frame, std::nullopt};
    } else {
      select_items(edit->selection, {frame});
    }
    result = json::Value::object({{"id", frame.value}, {"story", story.value}});
  } else {
    // The counter holds the last id given out, so it is raised first and then used. This happens
    // in the copied document, so a failed edit uses up no id in the open one.
    const ItemId id(++d.next_id);
    doc::Item item = doc::new_item(id, spec.layer, shape, std::move(path));
    // The content word decides only the look here: "graphic" takes the document's default style
    // for graphic frames, any other word gets a plain black stroke.
    if (spec.content == "graphic")
      item.object_style = d.styles->default_graphic_frame;
    else
      item.stroke = doc::default_black_stroke();
    if (auto added = doc::add_item_to_spread(d, spec.spread, std::move(item)); !added)
      return fail(engine::command_error_from_doc_error(added.error()));
    select_items(edit->selection, {id});
    result = json::Value::object({{"id", id.value}});
  }
  // The answer and the selection are complete by now, as the commit moves the edit's parts away.
  commit(engine, *edit);
  return result;
}

namespace {

// A new path item with the default black stroke on top of the spread,
// selected.
CommandResult add_path_item(Engine& engine, doc::Shape shape, doc::PathData path, LayerId layer,
                            doc::SpreadRef spread) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  // The path is tested while it is still here; below it is moved into the item.
  if (!is_finite(path)) return fail(CommandError::message(std::string(kNonFinite)));
  const ItemId id(++edit->doc.next_id);
  doc::Item item = doc::new_item(id, layer, shape, std::move(path));
  item.stroke = doc::default_black_stroke();
  // A spread that does not exist is found out only here. The edit is then dropped, with the raised
  // id counter in it.
  if (auto added = doc::add_item_to_spread(edit->doc, spread, std::move(item)); !added)
    return fail(engine::command_error_from_doc_error(added.error()));
  select_items(edit->selection, {id});
  commit(engine, *edit);
  return json::Value::object({{"id", id.value}});
}

}  // namespace

CommandResult apply_line_create(Engine& engine, LayerId layer, Point a, Point b, doc::SpreadRef spread) {
  // The points are stored as given, in spread coordinates; the new item gets no transform of its
  // own here.
  return add_path_item(engine, doc::Shape::kGraphicLine, geom::make_line_path(a.x, a.y, b.x, b.y), layer, spread);
}

CommandResult apply_path_create(Engine& engine, std::vector<doc::AnchorRepr> anchors, bool closed, LayerId layer,
                                doc::SpreadRef spread) {
  // Settled before the anchors are moved into the subpath, since the size is read from them. Two
  // anchors make a line only while open; closed, they are a path, as apply_path_close also has it.
  const doc::Shape shape = anchors.size() == 2 && !closed ? doc::Shape::kGraphicLine : doc::Shape::kPath;
  doc::PathData path;
  path.subpaths.push_back(doc::SubPath{std::move(anchors), closed});
  return add_path_item(engine, shape, std::move(path), layer, spread);
}

namespace {

// The frame leaves its story; a story left without frames goes.
void detach_from_story(doc::Document& d, ItemId frame, StoryId story) {
  const doc::Story* s = doc::story_by_id(d, story);
  if (!s) return;
  // The one frame left is taken to be the frame that is leaving, so the story and its text are
  // erased whole. In a story threaded through several frames, the text stays and only this frame
  // is taken from the list.
  if (s->frames.size() == 1) {
    d.stories.erase(story);
    return;
  }
  // The story is fetched again for writing, as the pointer above is read-only.
  qw::erase(doc::story_by_id_mut(d, story)->frames, frame.value);
}

}  // namespace

namespace {

// The data-merge bindings a change of content leaves without what they
// fill: a picture or QR code field bound to a frame that now holds text,
// and a text field whose story went with the frame. They are removed; the
// names of their fields are given back. A frame's label that named its
// picture field goes too.
struct DroppedBindings {
  // One entry for each binding removed, in the order of the placeholders; a field bound twice is
  // named twice.
  json::Array fields;
  bool frames = false;   // a picture or QR code binding of a frame now holding text
  bool stories = false;  // a text field's story removed with its frame
};

// Tests every placeholder once, and the test also does the recording and clears labels, so it must
// not be run again for the same change. It judges by the document as it stands and therefore has
// to come after the frames' contents have been replaced.
DroppedBindings drop_unfilled_bindings(doc::Document& d, const std::vector<ItemId>& made_text) {
  DroppedBindings dropped;
  std::erase_if(d.data_merge.placeholders, [&](const doc::Placeholder& p) {
    if (const auto* item = std::get_if<doc::PlaceholderAnchor::Item>(&p.anchor.value)) {
      // Other roles bound to a frame do not depend on it holding a picture and are kept.
      if (p.role != doc::PlaceholderRole::kImage && p.role != doc::PlaceholderRole::kQr) return false;
      // Only frames turned into text by this very change count, not those that held text before.
      if (std::ranges::find(made_text, item->id) == made_text.end()) return false;
      // Only a label that exactly names the field is cleared: for the field photo that is
      // "<<photo>>". A label with any other words stays.
      if (doc::Item* frame = doc::item_by_id_mut(d, item->id); frame && frame->extras->label == "<<" + p.field + ">>")
        frame->extras.mut().label.clear();
      dropped.frames = true;
    } else {
      // A field placed in text lives as long as its story. If the frame was one of several in a
      // thread, the story is still there and the field is kept.
      if (d.stories.contains(std::get<doc::PlaceholderAnchor::Text>(p.anchor.value).story)) return false;
      dropped.stories = true;
    }
    dropped.fields.emplace_back(p.field);
    return true;
  });
  return dropped;
}

constexpr std::string_view kFrameBindingDropped =
    "a frame that now holds text takes no picture from data merge: its data field binding was removed";
constexpr std::string_view kStoryBindingDropped =
    "the frame's text was removed, and with it the data fields placed in it";

}  // namespace

// Changes the kind of content frame by frame. Text can be given to empty and graphic frames, a
// graphic frame can be emptied, and a text frame asked to be graphic or unassigned becomes
// unassigned. Other pairs, such as text asked of a text frame or anything asked of a group, leave
// the item as it is.
CommandResult apply_object_content(Engine& engine, const std::vector<ItemId>& ids, std::string_view type) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  doc::Document& d = edit->doc;
  std::vector<ItemId> made_text;
  for (ItemId id : ids) {
    auto found = doc::item_by_id(d, id);
    if (!found) continue;
    const doc::ContentKind kind = (*found)->content.kind();
    if (type == "text" && (kind == doc::ContentKind::kUnassigned || kind == doc::ContentKind::kGraphic)) {
      // Remembered so that the picture bindings of these frames can be removed after the loop.
      made_text.push_back(id);
      const StoryId story(++d.next_id);
      doc::Story fresh = doc::new_story(story.value);
      // Story and frame must name each other: the frame's id goes into the story here, and the
      // story's id into the frame's content below.
      fresh.frames.push_back(id.value);
      d.stories.insert_or_assign(story, doc::StoryRef(std::move(fresh)));
      doc::item_by_id_mut(d, id)->content.value = doc::TextFrame{story, doc::default_text_frame_options()};
    } else if (type == "unassigned" && kind == doc::ContentKind::kGraphic) {
      // The picture's reference and its placement are part of the content and go with it.
      doc::item_by_id_mut(d, id)->content.value = doc::Content::Unassigned{};
    } else if ((type == "unassigned" || type == "graphic") && kind == doc::ContentKind::kText) {
      // The story's id is stored in the content, so the frame leaves its story before the content
      // is replaced.
      detach_from_story(d, id, (*found)->content.text()->story);
      doc::item_by_id_mut(d, id)->content.value = doc::Content::Unassigned{};
    }
  }
  // Runs once, after all frames are done: when two frames of one thread are both emptied, the
  // story is erased only with the second.
  DroppedBindings dropped = drop_unfilled_bindings(d, made_text);
  commit(engine, *edit);
  // An ordinary change answers null; an object comes back only when bindings were lost.
  if (dropped.fields.empty()) return json::Value();
  // The interface says it wherever the change was made (a type tool's
  // click into the frame, a menu); callers read the answer.
  json::Array warnings;
  // There is at most one warning of each kind, however many bindings were removed. The fields list
  // carries the details.
  for (auto [told, text] : {std::pair{dropped.frames, kFrameBindingDropped}, {dropped.stories, kStoryBindingDropped}})
    if (told) {
      engine.interface_requests.push_back(json::Value::object({{"kind", "notice"}, {"text", text}}));
      warnings.emplace_back(std::string(text));
    }
  return json::Value::object(
      {{"unbound", json::Value(std::move(dropped.fields))}, {"warnings", json::Value(std::move(warnings))}});
}

namespace {

// The item for an anchor edit with its inverse full transform.
struct PathTarget {
  // Points into the edit's document copy, so it must be used before that edit is committed.
  doc::Item* item = nullptr;
  // Takes spread coordinates, in which the commands receive their points, to the item's own space,
  // in which its path is stored.
  Transform to_item;
};

// Finds the item and readies it for points given in spread coordinates. The lock check comes first
// and also settles that the id exists.
Result<PathTarget, CommandError> path_target(doc::Document& d, ItemId id, std::string_view command) {
  if (auto unlocked = ensure_path_unlocked(d, id, command); !unlocked) return fail(unlocked.error());
  auto full = item_full_transform(d, id);
  auto inverse = full ? invert_checked(*full) : std::nullopt;
  // An item squeezed flat, or inside a group squeezed flat, has no inverse: a point on the spread
  // then has no single place in the path.
  if (!inverse) return fail(engine::invalid_params_error(command, kNotInvertible));
  return PathTarget{doc::item_by_id_mut(d, id), *inverse};
}

// Without a subpath given, the last one is chosen, so appending goes on where the path was last
// extended. Positions count from 0: with three subpaths the default is 2, and 3 is refused.
Result<std::size_t, CommandError> subpath_index(const doc::Item& item, std::optional<std::size_t> subpath,
                                                std::string_view command) {
  const std::size_t count = item.path.subpaths.size();
  if (subpath) {
    if (*subpath >= count) return fail(engine::invalid_params_error(command, "no such subpath"));
    return *subpath;
  }
  // Tested before the subtraction, which for an empty path would wrap round to a huge index.
  if (count == 0) return fail(engine::invalid_params_error(command, "empty path"));
  return count - 1;
}

}  // namespace

CommandResult apply_path_append_anchor(Engine& engine, ItemId id, const doc::AnchorRepr& anchor,
                                       std::optional<std::size_t> subpath) {
  constexpr std::string_view kId = "path.appendAnchor";
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  auto target = path_target(edit->doc, id, kId);
  if (!target) return fail(target.error());
  auto index = subpath_index(*target->item, subpath, kId);
  if (!index) return fail(index.error());
  doc::SubPath& sub = target->item->path.subpaths[*index];
  // A closed subpath has no open end for an anchor to follow.
  if (sub.closed) return fail(engine::invalid_params_error(kId, "the subpath is closed"));
  const Transform& m = target->to_item;
  // Handles are stored as places and not as offsets from the anchor, so they go through the full
  // transform just as the point does.
  sub.anchors.push_back(doc::AnchorRepr{m.apply(anchor.p), m.apply(anchor.in), m.apply(anchor.out), anchor.kind});
  // A line with a third anchor is a path.
  if (target->item->shape == doc::Shape::kGraphicLine) target->item->shape = doc::Shape::kPath;
  // Tested after the mapping: points that are finite on the spread can overflow under the inverse
  // of a very small scale. The edit is then dropped uncommitted.
  if (auto finite = check_items_finite(edit->doc, {id}); !finite) return fail(finite.error());
  commit(engine, *edit);
  return json::Value();
}

// Moves an anchor, its handles or both; the points come in spread coordinates. The anchor is named
// by an index or by "first" or "last", within the given subpath or else the last one.
CommandResult apply_path_set_anchor(Engine& engine, ItemId id, std::optional<std::size_t> subpath,
                                    const json::Value& anchor, std::optional<Point> p, std::optional<Point> in,
                                    std::optional<Point> out) {
  constexpr std::string_view kId = "path.setAnchor";
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  auto target = path_target(edit->doc, id, kId);
  if (!target) return fail(target.error());
  doc::Item& item = *target->item;
  const std::size_t count = item.path.subpaths.size();
  // For a path without subpaths the 0 is only a filler; such a path is refused below before the
  // index is used.
  std::size_t sub_index = count == 0 ? 0 : count - 1;
  if (subpath) {
    if (*subpath >= count) return fail(engine::invalid_params_error(kId, "no such subpath"));
    sub_index = *subpath;
  }
  if (count == 0) return fail(engine::invalid_params_error(kId, "no such subpath"));
  doc::SubPath& sub = item.path.subpaths[sub_index];
  std::optional<std::size_t> index;
  // A negative number is not an unsigned integer, so it falls through to the last branch and is
  // refused there.
  if (const std::uint64_t* n = anchor.as_u64()) {
    index = static_cast<std::size_t>(*n);
  } else if (const std::string* s = anchor.as_string(); s && (*s == "first" || *s == "last")) {
    // An empty subpath is turned away before its size is lowered by one, which would wrap round.
    if (sub.anchors.empty()) return fail(engine::invalid_params_error(kId, "no such anchor"));
    index = *s == "first" ? 0 : sub.anchors.size() - 1;
  } else {
    return fail(engine::invalid_params_error(kId, "anchor: an index, \"first\" or \"last\""));
  }
  if (*index >= sub.anchors.size()) return fail(engine::invalid_params_error(kId, "no such anchor"));
  doc::AnchorRepr& a = sub.anchors[*index];
  const Transform& m = target->to_item;
  if (p) {
    const Point to = m.apply(*p);
    // Taken before the point is overwritten, as the handles need the distance it moves.
    const Point shift = to - a.p;
    a.p = to;
    // The handles travel with the point and keep the curve's form there. In an item without a
    // transform, moving (10, 10) to (30, 10) takes a handle at (5, 10) to (25, 10).
    a.in = a.in + shift;
    a.out = a.out + shift;
  }
  // Comes after the move, so a handle that is given lands exactly where asked and is not shifted
  // as well.
  if (in) a.in = m.apply(*in);
  if (out) a.out = m.apply(*out);
  // The kind is judged anew only when both handles are given; moving the point or one handle keeps
  // the kind the anchor had.
  if (in && out) {
    const Point u = a.in - a.p, v = a.out - a.p;
    const double cross = std::abs(u.x * v.y - u.y * v.x);
    const double dot = u.x * v.x + u.y * v.y;
    // The cross product grows with both lengths, so the tolerance does too; lengths below 1 count
    // as 1, so that very short handles are not held to a vanishing limit.
    const double limit = 1e-6 * std::max(std::hypot(u.x, u.y), 1.0) * std::max(std::hypot(v.x, v.y), 1.0);
    // Smooth means on one line and on opposite sides. Handles (-10, 0) and (20, 0) from the point
    // have cross 0 and dot -200, so the anchor is smooth. With (20, 1) the cross is 10, far above
    // the limit of about 0.0002, and with (10, 0) and (20, 0) the dot is positive; both make a
    // corner.
    a.kind = cross <= limit && dot <= 0 ? doc::AnchorKind::kSmooth : doc::AnchorKind::kCorner;
  }
  if (auto finite = check_items_finite(edit->doc, {id}); !finite) return fail(finite.error());
  commit(engine, *edit);
  return json::Value();
}

// Reverses the given items without testing locks; cmd_path_reverse sorts out the locked ones
// first. Ids that are not found are passed over, and so are groups.
CommandResult apply_path_reverse(Engine& engine, const std::vector<ItemId>& ids, std::optional<std::size_t> subpath) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  std::size_t reversed = 0;
  for (ItemId id : ids) {
    doc::Item* item = doc::item_by_id_mut(edit->doc, id);
    if (!item || item->shape == doc::Shape::kGroup) continue;
    for (std::size_t s = 0; s < item->path.subpaths.size(); ++s) {
      // With a subpath given, the others keep their direction. An index past the end changes
      // nothing in that item.
      if (subpath && s != *subpath) continue;
      auto& anchors = item->path.subpaths[s].anchors;
      std::reverse(anchors.begin(), anchors.end());
      // The in handle faces the anchor before and the out handle the one after. Once the order is
      // turned, the two must change places, or the curve would take another form.
      for (doc::AnchorRepr& a : anchors) std::swap(a.in, a.out);
    }
    // Counts items, not subpaths.
    ++reversed;
  }
  commit(engine, *edit);
  return json::Value::object({{"reversed", reversed}});
}

// Marks subpaths as closed and adds no anchor. No point is mapped, so unlike the anchor edits this
// needs no inverse and also works on an item squeezed flat.
CommandResult apply_path_close(Engine& engine, ItemId id, std::optional<std::size_t> subpath) {
  constexpr std::string_view kId = "path.close";
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  if (auto unlocked = ensure_path_unlocked(edit->doc, id, kId); !unlocked) return fail(unlocked.error());
  // The item exists, since the lock check above fails for an unknown id.
  doc::Item& item = *doc::item_by_id_mut(edit->doc, id);
  if (subpath) {
    if (*subpath >= item.path.subpaths.size()) return fail(engine::invalid_params_error(kId, "no such subpath"));
    item.path.subpaths[*subpath].closed = true;
  } else {
    // Without an index all subpaths are closed, unlike the anchor edits, where leaving it out
    // means the last.
    for (doc::SubPath& sub : item.path.subpaths) sub.closed = true;
  }
  // A closed line is a path.
  if (item.shape == doc::Shape::kGraphicLine) item.shape = doc::Shape::kPath;
  commit(engine, *edit);
  return json::Value();
}

namespace object_detail {
namespace {

constexpr std::string_view kObjectContentMenu[] = {"Object", "Content"};
constexpr std::string_view kPathsMenu[] = {"Object", "Paths"};

// Gathers a frame's description from the parameters, the user's preferences and the active layer,
// and hands it to apply_frame_create. All that can be refused from the parameters is refused here,
// before the document is copied.
CommandResult cmd_frame_create(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "frame.create";
  auto rect = engine::read_rect_param(view, "rect");
  if (!rect) return fail(engine::invalid_params_error(kId, "missing rect"));
  auto spread = engine::read_spread_param(view, kId);
  if (!spread) return fail(spread.error());
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());

  FrameCreateSpec spec;
  spec.spread = *spread;
  spec.shape = own_string(view, "shape").value_or("rectangle");
  spec.content = own_string(view, "content").value_or("graphic");
  spec.text = engine::read_text_param_normalized(view, "text");
  // A text frame opens with the caret in it unless told otherwise. For other contents the value is
  // false by default, and apply_frame_create reads it for text alone.
  spec.caret = view.flag("caret").value_or(spec.content == "text");
  spec.vertical = view.flag("vertical").value_or(false);
  const std::uint64_t sides = engine::uint_member(view, "sides").value_or(engine.prefs.polygon_sides);
  // Brought into range while still 64 bits wide. Narrowed first, 4294967297 would turn into 1 and
  // lose its meaning as a very large number.
  spec.sides = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(sides, 3, geom::kMaxPolygonSides));
  // Percent becomes a fraction, so 30 is handed on as 0.3; the preference is in percent as well.
  const double inset = engine::number_member(view, "starInset").value_or(engine.prefs.star_inset) / 100.0;
  // The finite test is needed because clamping leaves a NaN as it is; such an inset counts as none
  // and gives a plain polygon.
  spec.star_inset = std::isfinite(inset) ? std::clamp(inset, 0.0, 1.0) : 0.0;
  spec.rect = *rect;
  // A frame is at least 0.5 wide and high, grown from its top left corner: a click at (10, 10)
  // without a drag gives a frame to (10.5, 10.5). This also takes care of a rectangle whose second
  // corner lies before its first.
  spec.rect.x1 = std::max(rect->x1, rect->x0 + 0.5);
  spec.rect.y1 = std::max(rect->y1, rect->y0 + 0.5);
  // The least size a frame keeps must not take it past the widest spread.
  if (past_reach({Point{spec.rect.x1, spec.rect.y1}}))
    return fail(engine::invalid_params_error(kId, std::string(kPastReach)));
  // The new frame goes on the active layer, so that layer is asked before anything is made.
  if (auto open = engine::check_active_layer_takes_items(*slot->document, slot->active_layer, kId); !open)
    return fail(open.error());
  spec.layer = LayerId(slot->active_layer);
  return apply_frame_create(engine, spec);
}

CommandResult cmd_line_create(Engine& engine, const engine::DeclaredView& params) {
  constexpr std::string_view kId = "line.create";
  auto a = engine::read_point_param(params, "a");
  if (!a) return fail(engine::invalid_params_error(kId, "missing a"));
  auto b = engine::read_point_param(params, "b");
  if (!b) return fail(engine::invalid_params_error(kId, "missing b"));
  auto spread = engine::read_spread_param(params, kId);
  if (!spread) return fail(spread.error());
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  if (auto open = engine::check_active_layer_takes_items(*slot->document, slot->active_layer, kId); !open)
    return fail(open.error());
  // No least length is enforced here, so two equal points are passed on as they are.
  return apply_line_create(engine, LayerId(slot->active_layer), *a, *b, *spread);
}

CommandResult cmd_path_create(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "path.create";
  std::vector<doc::AnchorRepr> anchors;
  // The wrong type is noted as a parameter fault here, because otherwise only the count of anchors
  // would be complained of.
  if (const json::Value* list = view.value("anchors"); list && !list->is_array())
    engine::note_wrong_param_type("anchors", "an array");
  for (const json::Value& element : view.list("anchors"))
    if (auto anchor = read_anchor_param(element)) anchors.push_back(*anchor);
  if (anchors.size() < 2) return fail(engine::invalid_params_error(kId, "a path needs at least two anchors"));
  for (const doc::AnchorRepr& a : anchors)
    if (past_reach({a.p, a.in, a.out})) return fail(engine::invalid_params_error(kId, std::string(kPastReach)));
  const bool closed = view.flag("closed").value_or(false);
  auto spread = engine::read_spread_param(view, kId);
  if (!spread) return fail(spread.error());
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  if (auto open = engine::check_active_layer_takes_items(*slot->document, slot->active_layer, kId); !open)
    return fail(open.error());
  return apply_path_create(engine, std::move(anchors), closed, LayerId(slot->active_layer), *spread);
}

CommandResult cmd_object_content(Engine& engine, const engine::DeclaredView& params) {
  auto ids = resolve_targets(engine, params);
  if (!ids) return fail(ids.error());
  // Left out, the type empties the frames.
  return apply_object_content(engine, *ids, own_string(params, "type").value_or("unassigned"));
}

CommandResult cmd_path_append_anchor(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "path.appendAnchor";
  auto id = engine::uint_member(view, "id");
  if (!id) return fail(engine::invalid_params_error(kId, "missing id"));
  const json::Value* value = view.value("anchor");
  // An anchor that is missing and one that cannot be read are answered alike.
  auto anchor = value ? read_anchor_param(*value) : std::nullopt;
  if (!anchor) return fail(engine::invalid_params_error(kId, "missing anchor"));
  // The test is in spread coordinates, before the mapping into the item; apply_path_append_anchor
  // tests the mapped numbers only for being finite.
  if (past_reach({anchor->p, anchor->in, anchor->out}))
    return fail(engine::invalid_params_error(kId, std::string(kPastReach)));
  return apply_path_append_anchor(engine, ItemId(*id), *anchor, engine::uint_member(view, "subpath"));
}

CommandResult cmd_path_set_anchor(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "path.setAnchor";
  auto id = engine::uint_member(view, "id");
  if (!id) return fail(engine::invalid_params_error(kId, "missing id"));
  auto p = finite_point_param(view, "p");
  auto in = finite_point_param(view, "in");
  auto out = finite_point_param(view, "out");
  // A point that could not be read counts as not given, so a call with only unreadable points ends
  // here too.
  if (!p && !in && !out) return fail(engine::invalid_params_error(kId, "give p, in or out"));
  if (past_reach({p, in, out})) return fail(engine::invalid_params_error(kId, std::string(kPastReach)));
  const json::Value* anchor = view.value("anchor");
  // A missing anchor is passed on as null, which the body refuses with the words that list the
  // accepted forms.
  return apply_path_set_anchor(engine, ItemId(*id), engine::uint_member(view, "subpath"), anchor ? *anchor : json::Value(),
                               p, in, out);
}

namespace {

// The targets "path.reverse" may change, in their order: those that are
// not locked, nor in a locked group or on a locked layer. The first
// refusal is kept for when none is left.
std::vector<ItemId> keep_reversible_path_ids(const doc::Document& d, const std::vector<ItemId>& ids,
                                             std::optional<CommandError>& first_error) {
  std::vector<ItemId> kept;
  for (ItemId id : ids) {
    // An id that is no longer in the document fails this test as well and is left out like a
    // locked one.
    auto unlocked = ensure_path_unlocked(d, id, "path.reverse");
    if (unlocked)
      kept.push_back(id);
    else if (!first_error)
      first_error = unlocked.error();
  }
  return kept;
}

}  // namespace

// Reverses what may be reversed: with one locked path among three, the other two are turned and
// the lock is not reported. Only when none is left does the command fail, with the first refusal.
CommandResult cmd_path_reverse(Engine& engine, const engine::DeclaredView& params) {
  constexpr std::string_view kId = "path.reverse";
  auto ids = resolve_targets(engine, params);
  if (!ids) return fail(ids.error());
  const auto subpath = engine::uint_member(params, "subpath");
  std::vector<ItemId> targets = *ids;
  // Without an active document the checks are skipped, and begin_edit in the body reports the
  // error.
  if (const engine::DocumentSlot* slot = engine::active_slot(engine); slot && !targets.empty()) {
    const doc::Document& d = *slot->document;
    if (subpath) {
      auto first = doc::item_by_id(d, targets.front());
      if (!first || (*first)->path.subpaths.size() <= *subpath)
        return fail(engine::invalid_params_error(kId, "no such subpath"));
      // A subpath index has a meaning for one path only, so the first target alone is kept. It was
      // tested just above, hence the body can pass over indices that do not fit.
      targets.resize(1);
    }
    std::optional<CommandError> first_error;
    std::vector<ItemId> kept = keep_reversible_path_ids(d, targets, first_error);
    // An error is present here: there was at least one target, and each target that is not kept
    // leaves one if none was stored before.
    if (kept.empty()) return fail(*first_error);
    targets = std::move(kept);
  }
  return apply_path_reverse(engine, targets, subpath);
}

CommandResult cmd_path_close(Engine& engine, const engine::DeclaredView& view) {
  auto id = engine::uint_member(view, "id");
  if (!id) return fail(engine::invalid_params_error("path.close", "missing id"));
  // The existence of the item, its locks and the subpath are all tested in the body.
  return apply_path_close(engine, ItemId(*id), engine::uint_member(view, "subpath"));
}

// A frame's look as the frame tools and the Gridify gesture give it: a
// shape or content the handler does not know makes a rectangle or an
// unassigned frame (so the names are offered, not the only ones taken), sides are brought into 3..100 and a star inset into
// 0..100 %. The spread is read by its own reader (an index or a
// reference).
constexpr std::string_view kFrameShapes[] = {"rectangle", "ellipse", "polygon"};
constexpr std::string_view kFrameContents[] = {"graphic", "text", "unassigned"};
// The sides and the star inset declare no fallback, because their defaults come from the user's
// preferences when the command runs.
constexpr engine::ParamDecl kFrameLookMembers[] = {
    engine::kSpreadParam,
    {.name = "shape", .type = T::kString, .fallback = "\"rectangle\"", .suggested = kFrameShapes},
    {.name = "content", .type = T::kString, .fallback = "\"graphic\"", .suggested = kFrameContents},
    {.name = "sides", .type = T::kInteger, .minimum = 3, .maximum = geom::kMaxPolygonSides, .clamp = engine::Clamp::kBoth,
     .fault_words = "`sides` must be a non-negative integer"},
    {.name = "starInset", .type = T::kNumber, .minimum = 0, .maximum = 100, .unit = "%", .clamp = engine::Clamp::kBoth},
    {.name = "text", .type = T::kString},
    {.name = "vertical", .type = T::kBool, .fallback = "false"},
};
constexpr engine::ParamDecl kRectMember = engine::rect_param("rect", "x0, y0, x1, y1; spread coordinates", "missing rect");
// The caret is declared without a fallback, since its default depends on the content.
constexpr engine::ParamDecl kFrameCreateOwn[] = {kRectMember, {.name = "caret", .type = T::kBool}};
constexpr auto kFrameCreateParams = joined<kFrameCreateOwn, kFrameLookMembers>();
const engine::ParamList kFrameCreate{kFrameCreateParams};

// A point in spread coordinates, within the widest spread.
constexpr engine::ParamDecl point_member(std::string_view name, bool required) {
  // Both numbers share one range, the reach to either side of zero, as spread coordinates can be
  // negative.
  return {.name = name, .type = T::kArray, .required = required, .minimum = -kReach, .maximum = kReach, .unit = "pt",
          .element = T::kNumber, .own_check = true, .hint = "x, y; spread coordinates"};
}
constexpr engine::ParamDecl kLineCreateMembers[] = {
    engine::kSpreadParam, engine::point_param("a", "x, y; spread coordinates", "missing a"),
    engine::point_param("b", "x, y; spread coordinates", "missing b")};
const engine::ParamList kLineCreate{kLineCreateMembers};

// The anchors are read by the anchor reader, each point within reach.
constexpr engine::ParamDecl kPathCreateMembers[] = {
    engine::kSpreadParam,
    {.name = "anchors", .type = T::kArray, .required = true, .own_check = true},
    {.name = "closed", .type = T::kBool, .fallback = "false"},
};
const engine::ParamList kPathCreate{kPathCreateMembers};

constexpr engine::ParamDecl kContentMembers[] = {
    // Left out, the frames' content is unassigned.
    {.name = "type", .type = T::kString, .fallback = "\"unassigned\"", .values = kFrameContents},
};
constexpr auto kContentParams = joined<kContentMembers, kTargetIdMembers>();
const engine::ParamList kContent{kContentParams};

constexpr engine::ParamDecl kPathIdMember{.name = "id", .type = T::kInteger, .required = true, .minimum = 0,
                                          .own_check = true};
constexpr engine::ParamDecl kSubpathMember{.name = "subpath", .type = T::kInteger, .minimum = 0, .own_check = true,
                                           .hint = "a position, counted from 0"};
constexpr engine::ParamDecl kAppendAnchorMembers[] = {
    kPathIdMember,
    {.name = "anchor", .type = T::kAny, .required = true, .own_check = true,
     .hint = "{p, in?, out?}; spread coordinates"},
    kSubpathMember,
};
const engine::ParamList kAppendAnchor{kAppendAnchorMembers};
// The anchor is an index, "first" or "last"; at least one of the points is
// given.
constexpr std::string_view kAnchorEnds[] = {"first", "last"};
// Each point is optional by itself; that at least one is given is a rule across parameters, which
// the command tests.
constexpr engine::ParamDecl kSetAnchorMembers[] = {
    kPathIdMember,
    kSubpathMember,
    {.name = "anchor", .type = T::kAny, .required = true, .own_check = true,
     .hint = "a position, counted from 0 or first or last", .suggested = kAnchorEnds},
    point_member("p", false),
    point_member("in", false),
    point_member("out", false),
};
const engine::ParamList kSetAnchor{kSetAnchorMembers};
constexpr engine::ParamDecl kReverseMembers[] = {kSubpathMember};
constexpr auto kReverseParams = joined<kReverseMembers, kTargetIdMembers>();
const engine::ParamList kReverse{kReverseParams};
constexpr engine::ParamDecl kCloseMembers[] = {kPathIdMember, kSubpathMember};
const engine::ParamList kClose{kCloseMembers};

}  // namespace

// Commands that make something new or take a single id require a document; those that work on ids
// or, without them, on the selection require a selection. The rows keep pointers to the parameter
// lists above, so those lists must last as long as the rows do.
std::vector<engine::CommandDescriptor> creation_rows() {
  using engine::require_document;
  using engine::require_selection;
  return {
      {std::nullopt, "frame.create", "Create Frame", {},
       "{spread?: index | {kind: doc|parent, index} (a parent spread: index into `parents` of document.inspect), "
       "rect: [x0,y0,x1,y1] (spread coords), shape?: rectangle|ellipse|polygon, content?: graphic|text|unassigned, "
       "sides?: 6, text?: string, caret?: bool, vertical?: bool (text: a new vertical story)}",
       require_document, cmd_frame_create, true, true, {}, &kFrameCreate},
      {std::nullopt, "line.create", "Create Line", {}, "{spread?, a: [x,y], b: [x,y]}", require_document,
       cmd_line_create, true, true, {}, &kLineCreate},
      {std::nullopt, "object.content", "Content", kObjectContentMenu, "{type: graphic|text|unassigned, ids?}",
       require_selection, cmd_object_content, true, true, "type", &kContent},
      {std::nullopt, "path.create", "Create Path", {},
       "{spread?, anchors: [{p:[x,y], in?:[x,y], out?:[x,y]}], closed?: bool}", require_document, cmd_path_create,
       true, true, {}, &kPathCreate},
      {std::nullopt, "path.appendAnchor", "Add Anchor", {},
       "{id, anchor: {p, in?, out?} (spread coords), subpath?: index (default the last)} \u2014 after the subpath's "
       "last anchor",
       require_document, cmd_path_append_anchor, true, true, {}, &kAppendAnchor},
      {std::nullopt, "path.setAnchor", "Set Anchor", {},
       "{id, subpath?: index (default the last), anchor: index|\"first\"|\"last\", p?, in?, out? (spread coords)} "
       "\u2014 moves an anchor or its direction lines; with both lines given and collinear it becomes smooth",
       require_document, cmd_path_set_anchor, true, true, {}, &kSetAnchor},
      {std::nullopt, "path.reverse", "Reverse Path", kPathsMenu,
       "{ids?, subpath?: index (only that subpath of the first target)} \u2014 the anchors run the other way (the "
       "end point becomes the start)",
       require_selection, cmd_path_reverse, true, true, {}, &kReverse},
      {std::nullopt, "path.close", "Close Path", kPathsMenu, "{id, subpath?: index (default every subpath)}",
       require_document, cmd_path_close, true, true, {}, &kClose},
  };
}

}  // namespace object_detail
}  // namespace qw::commands
