// Walking the selection through the stacking order and through groups,
// and converting shapes.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "object_internal.hpp"
#include "qw/commands/object/bodies.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/engine.hpp"
#include "qw/geom/path_data.hpp"
#include "qw/geom/shapes.hpp"

namespace qw::commands {

using namespace object_detail;

// Converts items to another shape, and moves the selection to a neighbouring, enclosing or
// contained object. A conversion runs from the command through resolve_targets into one edit,
// where convert_item_shape redraws the path within its old bounding box or opens or closes it; the
// commit comes last, so a refusal drops the whole edit. The selecting commands make no edit: they
// locate the first selected id as a spread plus an index path, work out the id to select, and
// leave select_one to write the selection and raise the slot's generation. With no candidate on
// the spread, or no group to walk, they answer null and keep the selection.
Result<void, std::string> convert_item_shape(doc::Item& item, std::string_view shape, std::uint32_t sides,
                                             double star_inset) {
  // The new outline is built from this box alone, so it must be taken before the path is replaced.
  // A path without bounds falls back to a default Box.
  const Box b = geom::compute_path_data_bounds(item.path).value_or(Box{});
  const bool text = item.content.text() != nullptr;
  const Point p0{b.x0, b.y0}, p1{b.x1, b.y1};
  auto corners_all = [&](doc::CornerShape corner, double size) {
    for (doc::Corner& c : item.extras.mut().corners->corners) c = {corner, size};
  };
  double w = b.width(), h = b.height();
  // If one side is not a number, the other stands in for it, so that the corner size below comes
  // from a usable side.
  if (std::isnan(w)) w = h;
  if (std::isnan(h)) h = w;
  // The corner size is a sixth of the shorter side, held to 1 to 12. A 60 by 30 box gives 5, a 200
  // by 100 box gives 12 instead of 16.7, and a 3 by 3 box gives 1 instead of 0.5.
  const double r = std::clamp(std::min(w, h) / 6.0, 1.0, 12.0);

  if (shape == "rectangle" || shape == "roundedRectangle" || shape == "beveledRectangle" ||
      shape == "inverseRoundedRectangle") {
    item.path = geom::make_rect_path(p0, p1);
    item.shape = doc::Shape::kRectangle;
    if (shape == "rectangle")
      corners_all(doc::CornerShape::kNone, 0);
    else if (shape == "roundedRectangle")
      corners_all(doc::CornerShape::kRounded, r);
    else if (shape == "beveledRectangle")
      corners_all(doc::CornerShape::kBevel, r);
    else
      corners_all(doc::CornerShape::kInverseRounded, r);
  } else if (shape == "ellipse") {
    item.path = geom::make_ellipse_path(p0, p1);
    item.shape = doc::Shape::kOval;
    corners_all(doc::CornerShape::kNone, 0);
  } else if (shape == "polygon" || shape == "triangle") {
    // A triangle is a polygon with fixed values: 3 sides and no inset, whatever `sides` and
    // `star_inset` say. For a polygon the side count is capped here before the path is built.
    item.path = shape == "triangle" ? make_polygon_frame_path(b, 3, 0)
                                    : make_polygon_frame_path(b, std::min<std::uint32_t>(sides, geom::kMaxPolygonSides),
                                                              star_inset);
    item.shape = doc::Shape::kPolygon;
    corners_all(doc::CornerShape::kNone, 0);
  } else if (shape == "line" || shape == "orthogonalLine") {
    // Text has no room on a line, so this is refused before the path, shape or corners are
    // touched.
    if (text) return fail(std::string("a text frame can't become a line"));
    if (shape == "line") {
      item.path = geom::make_line_path(b.x0, b.y0, b.x1, b.y1);
    } else if (b.width() >= b.height()) {
      // The line runs through the middle of the box along its longer side; a square counts as
      // wide. A box from (0, 0) to (100, 40) gives the line from (0, 20) to (100, 20).
      const double m = (b.y0 + b.y1) / 2;
      item.path = geom::make_line_path(b.x0, m, b.x1, m);
    } else {
      const double m = (b.x0 + b.x1) / 2;
      item.path = geom::make_line_path(m, b.y0, m, b.y1);
    }
    item.shape = doc::Shape::kGraphicLine;
    corners_all(doc::CornerShape::kNone, 0);
  } else if (shape == "openPath" || shape == "closedPath") {
    if (text && shape == "openPath") return fail(std::string("a text frame needs a closed path"));
    // This branch keeps the anchors and the corner settings and flips the closed flag of each
    // subpath. The other branches replace the path and set all corners.
    for (doc::SubPath& sub : item.path.subpaths) sub.closed = shape == "closedPath";
    item.shape = doc::Shape::kPath;
  } else {
    return fail(fmt::format("unknown shape `{}`", shape));
  }
  return {};
}

// Converts all the ids in one edit. The first item that refuses ends the call before the commit,
// so items converted earlier in the loop do not reach the document either.
CommandResult apply_object_convert_shape(Engine& engine, const std::vector<ItemId>& ids, std::string_view to,
                                         std::uint32_t sides, double star_inset) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  for (ItemId id : ids) {
    doc::Item* item = doc::item_by_id_mut(edit->doc, id);
    // Ids that are not found and groups are passed over without an error, so a mixed selection
    // still converts its other items.
    if (!item || item->shape == doc::Shape::kGroup) continue;
    if (auto done = convert_item_shape(*item, to, sides, star_inset); !done)
      return fail(engine::invalid_params_error_owned("object.convertShape", done.error()));
  }
  // Must run before the commit, as it looks at the edited copy and can still turn the whole
  // conversion down.
  if (auto finite = check_items_finite(edit->doc, ids); !finite) return fail(finite.error());
  return changed_json(commit_changed(engine, *edit, ids));
}

namespace {

// Selects one object, as "selection.set" does with one id.
json::Value select_one(engine::DocumentSlot& slot, ItemId id, bool content = false) {
  select_items(slot.selection, {id}, content);
  // A change of selection raises the generation although the document stays the same. The addition
  // saturates, so at its largest value the counter stays there and does not wrap to 0.
  slot.generation = engine::saturating_add(slot.generation, 1);
  return json::Value::object({{"id", id.value}});
}

// Where an item sits: `path` holds one index per nesting level, starting in the spread's own item
// list. {2, 0} is the first member of the third top-level item, so front() leads to the top-level
// ancestor and back() is the place among the siblings.
struct Found {
  doc::SpreadRef spread;
  std::vector<std::size_t> path;
};

std::optional<Found> find_in_spreads(const doc::Document& d, ItemId id) {
  auto loc = doc::locate_item_by_id(d, id);
  if (!loc) return std::nullopt;
  return Found{loc->spread, loc->path};
}

// The enclosing item of the item at `path` (the path without its last index).
const doc::Item* enclosing_item(const doc::Document& d, const Found& found) {
  const doc::Spread* spread = doc::spread_by_ref(d, found.spread);
  // A path of one index is a top-level item, which has nothing around it.
  if (!spread || found.path.size() < 2) return nullptr;
  const std::vector<doc::ItemRef>* items = &spread->items;
  const doc::Item* item = nullptr;
  // Stops one index before the end. For {2, 0, 3} it takes top-level item 2, then its member 0,
  // and returns that member.
  for (std::size_t k = 0; k + 1 < found.path.size(); ++k) {
    if (!items || found.path[k] >= items->size()) return nullptr;
    item = (*items)[found.path[k]].ptr().get();
    const auto* group = item->content.group();
    // An item that is not a group ends the descent: it can be returned as the enclosing item, but
    // a further level below it gives null. Callers that need siblings must therefore check for a
    // group themselves.
    items = group ? &group->items : nullptr;
  }
  return item;
}

enum class StackMode { kFirstAbove, kNextAbove, kNextBelow, kLastBelow };

// Lists the selectable top-level items of one spread from back to front, finds the reference item
// in that list and picks a neighbour or an end. Group members are not candidates themselves.
CommandResult select_by_stacking(Engine& engine, StackMode mode) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const doc::Document& d = *(*slot)->document;
  std::optional<ItemId> reference;
  std::optional<doc::SpreadRef> where;
  if (!(*slot)->selection.items.empty())
    if (auto found = find_in_spreads(d, ItemId((*slot)->selection.items.front()))) {
      where = found->spread;
      // A selected item inside a group is represented by its top-level ancestor, since the
      // candidates are top-level items: for the path {2, 0} the reference is item 2 of the spread.
      reference = doc::spread_by_ref(d, found->spread)->items[found->path.front()]->id;
    }
  // With nothing selected, or a selected id that is not found, the first document spread is used,
  // and the first parent spread when there are no document spreads.
  if (!where) {
    if (!d.spreads.empty())
      where = doc::SpreadRef::doc(0);
    else if (!d.parents.empty())
      where = doc::SpreadRef::parent(0);
    else
      return fail(engine::invalid_params_error("select", "no spread"));
  }
  const doc::Spread& spread = *doc::spread_by_ref(d, *where);
  std::vector<ItemId> candidates;
  // Layers are walked from the last to the first, which puts the frontmost layer's items at the
  // end of the list. Hidden or locked layers and items are left out, so these commands do not land
  // on them.
  for (auto layer = d.layers.rbegin(); layer != d.layers.rend(); ++layer) {
    if (!layer->visible || layer->locked) continue;
    for (const doc::ItemRef& item : spread.items)
      if (item->layer == layer->id && !item->hidden && !item->locked) candidates.push_back(item->id);
  }
  if (candidates.empty()) return json::Value();
  const std::size_t n = candidates.size();
  // Stays empty when there is no reference or when the reference was filtered out as hidden or
  // locked; both are treated as no starting point.
  std::optional<std::size_t> p;
  if (reference)
    if (auto at = std::find(candidates.begin(), candidates.end(), *reference); at != candidates.end())
      p = static_cast<std::size_t>(at - candidates.begin());
  std::size_t index = 0;
  // Index 0 is the backmost candidate and n - 1 the frontmost. Steps stop at the ends: with 4
  // candidates, next above from 3 stays at 3 and next below from 0 stays at 0. Without a starting
  // point, next above begins at the back and next below at the front.
  switch (mode) {
    case StackMode::kFirstAbove: index = n - 1; break;
    case StackMode::kNextAbove: index = p ? std::min(*p + 1, n - 1) : 0; break;
    case StackMode::kNextBelow: index = p ? (*p == 0 ? 0 : *p - 1) : n - 1; break;
    case StackMode::kLastBelow: index = 0; break;
  }
  return select_one(**slot, candidates[index]);
}

// Moves to a sibling in the group that directly holds the first selected item, wrapping at the
// ends. An item outside a group gives null.
CommandResult select_in_group(Engine& engine, long step) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const doc::Document& d = *(*slot)->document;
  if ((*slot)->selection.items.empty()) return json::Value();
  auto found = find_in_spreads(d, ItemId((*slot)->selection.items.front()));
  if (!found || found->path.size() < 2) return json::Value();
  const doc::Item* parent = enclosing_item(d, *found);
  const auto* group = parent ? parent->content.group() : nullptr;
  if (!group || group->items.empty()) return json::Value();
  const long m = static_cast<long>(group->items.size());
  const long i = static_cast<long>(found->path.back());
  // A positive step goes to a lower index. The second addition of m is needed because % keeps the
  // sign of a negative dividend: with 3 members, index 0 and step 1, -1 % 3 is -1, and adding 3
  // gives 2. Index 2 with step -1 gives 0.
  const long next = ((i - step) % m + m) % m;
  return select_one(**slot, group->items[static_cast<std::size_t>(next)]->id);
}

CommandResult cmd_select_first_above(Engine& engine, const engine::DeclaredView&) {
  return select_by_stacking(engine, StackMode::kFirstAbove);
}
CommandResult cmd_select_next_above(Engine& engine, const engine::DeclaredView&) {
  return select_by_stacking(engine, StackMode::kNextAbove);
}
CommandResult cmd_select_next_below(Engine& engine, const engine::DeclaredView&) {
  return select_by_stacking(engine, StackMode::kNextBelow);
}
CommandResult cmd_select_last_below(Engine& engine, const engine::DeclaredView&) {
  return select_by_stacking(engine, StackMode::kLastBelow);
}

CommandResult cmd_select_next_in_group(Engine& engine, const engine::DeclaredView&) { return select_in_group(engine, 1); }
CommandResult cmd_select_previous_in_group(Engine& engine, const engine::DeclaredView&) { return select_in_group(engine, -1); }

CommandResult cmd_select_container(Engine& engine, const engine::DeclaredView&) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const engine::SelectionState& selection = (*slot)->selection;
  if (selection.items.empty()) return json::Value();
  const ItemId first(selection.items.front());
  // When the content of a frame is selected, its container is the frame with the same id, so
  // stepping out just drops the content flag.
  if (selection.content) return select_one(**slot, first);
  const doc::Document& d = *(*slot)->document;
  auto found = find_in_spreads(d, first);
  if (!found || found->path.size() < 2) return json::Value();
  const doc::Item* parent = enclosing_item(d, *found);
  if (!parent) return json::Value();
  return select_one(**slot, parent->id);
}

// The way in that cmd_select_container reverses: a frame with a graphic keeps its id and gains the
// content flag, and a group with members hands over to its first one. Other items answer null.
CommandResult cmd_select_content(Engine& engine, const engine::DeclaredView&) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  if ((*slot)->selection.items.empty()) return json::Value();
  const ItemId first((*slot)->selection.items.front());
  auto item = doc::item_by_id(*(*slot)->document, first);
  if (!item) return json::Value();
  if ((*item)->content.graphic()) return select_one(**slot, first, true);
  if (const auto* group = (*item)->content.group(); group && !group->items.empty())
    return select_one(**slot, group->items.front()->id);
  return json::Value();
}

// The side count and star inset come from the preferences, not from the parameters. The inset is
// stored as a percentage and passed on as a fraction held to 0 to 1, so 25 becomes 0.25 and 150
// becomes 1.
CommandResult cmd_object_convert_shape(Engine& engine, const engine::DeclaredView& params) {
  auto to = own_string(params, "to");
  if (!to) return fail(engine::invalid_params_error("object.convertShape", "`to` required"));
  auto ids = resolve_targets(engine, params);
  if (!ids) return fail(ids.error());
  return apply_object_convert_shape(engine, *ids, *to, engine.prefs.polygon_sides,
                                    std::clamp(engine.prefs.star_inset / 100.0, 0.0, 1.0));
}

constexpr std::string_view kSelectMenu[] = {"Object", "Select"};
constexpr std::string_view kConvertMenu[] = {"Object", "Convert Shape"};

// A shape the body does not know is refused in its words.
constexpr std::string_view kShapes[] = {"rectangle", "roundedRectangle", "beveledRectangle", "inverseRoundedRectangle",
                                        "ellipse",   "triangle",         "polygon",          "line",
                                        "orthogonalLine", "openPath",    "closedPath"};
constexpr engine::ParamDecl kConvertShapeMembers[] = {
    {.name = "to", .type = T::kString, .required = true, .values = kShapes, .own_words = "unknown shape `{}`"},
};
constexpr auto kConvertShapeParams = joined<kConvertShapeMembers, kTargetIdMembers>();
const engine::ParamList kConvertShape{kConvertShapeParams};

}  // namespace

// The four stacking commands ask for a document and not for a selection, which is why
// select_by_stacking has to cope with an empty one. The other rows require a selection.
std::vector<engine::CommandDescriptor> select_commands() {
  using engine::require_document;
  using engine::require_selection;
  return {
      {"Cmd+Alt+Shift+]", "select.firstAbove", "First Object Above", kSelectMenu,
       "{} \u2014 the frontmost object on the spread (layers included)", require_document,
       cmd_select_first_above, true, false, {}, &kIgnoresParams},
      {"Cmd+Alt+]", "select.nextAbove", "Next Object Above", kSelectMenu, "{}", require_document,
       cmd_select_next_above, true, false, {}, &kIgnoresParams},
      {"Cmd+Alt+[", "select.nextBelow", "Next Object Below", kSelectMenu, "{}", require_document,
       cmd_select_next_below, true, false, {}, &kIgnoresParams},
      {"Cmd+Alt+Shift+[", "select.lastBelow", "Last Object Below", kSelectMenu,
       "{} \u2014 the backmost object on the spread", require_document, cmd_select_last_below,
       true, false, {}, &kIgnoresParams},
      {std::nullopt, "select.container", "Container", kSelectMenu, "{} \u2014 the group or frame holding the selection",
       require_selection, cmd_select_container, true, false, {}, &kIgnoresParams},
      {std::nullopt, "select.content", "Content", kSelectMenu,
       "{} \u2014 the graphic in a frame, or the first object in a group", require_selection, cmd_select_content, true,
       false, {}, &kIgnoresParams},
      {std::nullopt, "select.nextInGroup", "Next Object in Group", kSelectMenu, "{}", require_selection,
       cmd_select_next_in_group, true, false, {}, &kIgnoresParams},
      {std::nullopt, "select.previousInGroup", "Previous Object in Group", kSelectMenu, "{}", require_selection,
       cmd_select_previous_in_group, true, false, {}, &kIgnoresParams},
      {std::nullopt, "object.convertShape", "Convert Shape", kConvertMenu,
       "{to: rectangle|roundedRectangle|beveledRectangle|inverseRoundedRectangle|ellipse|triangle|polygon|line|"
       "orthogonalLine|openPath|closedPath, ids?}",
       require_selection, cmd_object_convert_shape, true, true, {}, &kConvertShape},
  };
}

}  // namespace qw::commands
