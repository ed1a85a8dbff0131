// Anchored objects: page items moved into story text (one marker character
// each, the n-th marker owning the n-th entry of the story's objects),
// their position options, their release back onto the page and the list.
#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "object_internal.hpp"
#include "qw/commands/object/object_commands.hpp"
#include "qw/commands/object/special_commands.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/doc/anchored_json.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_markers.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/number_params.hpp"

namespace qw::commands {

using namespace object_detail;

namespace {

// Length in UTF-8 bytes of the marker character. Every offset in this file counts bytes of the
// story text, so stepping past a marker or deleting one moves by 3, not by 1.
constexpr std::size_t kMarkerBytes = 3;
const std::string_view kAnchoredMenu[] = {"Object", "Anchored Object"};

// The refusals of the handlers go through here: `id` is the command being refused, and the message
// is moved along because many are built at run time.
CommandError invalid(std::string_view id, std::string message) {
  return engine::invalid_params_error_owned(id, std::move(message));
}

// anchored.insert's own refusal of an id that names no item; the engine
// refuses such an id before the handler runs, so only a direct call of the
// handler meets it.
CommandError no_item_error(ItemId id) { return invalid("anchored.insert", fmt::format("no item {}", id.value)); }

// A reference point, brought to at most 8 by the declaration.
std::uint8_t read_reference_point_param(const DeclaredView& params, std::string_view key, std::uint8_t fallback) {
  // An absent parameter keeps `fallback`, which is the value of the position being edited, so a
  // call changes only the points it names.
  if (auto v = params.integer<std::uint8_t>(key)) return *v;
  return fallback;
}

// A reference, as a word or in the map form.
doc::AnchorRelative read_anchor_relative_param(const DeclaredView& params, std::string_view key,
                                               doc::AnchorRelative fallback) {
  // Both forms, word and map, are read by the same record reader. A missing value, or one the
  // reader can't turn into a reference, leaves `fallback` in place.
  const json::Value* v = params.value(key);
  return v ? read_record<doc::AnchorRelative>(v).value_or(fallback) : fallback;
}

// The word for the alternative the variant holds, taken from that type's own constant.
// read_anchor_position compares it with the words of the "position" parameter, so the constants
// and those words have to stay equal.
std::string_view kind_name(const doc::AnchorPosition& p) {
  return std::visit([](const auto& v) -> std::string_view { return std::decay_t<decltype(v)>::kKindName; }, p);
}

// The position the call gives over the current one: its words are the
// declaration's (an alignment or a reference that names none is refused
// whatever the position it goes with).
doc::AnchorPosition read_anchor_position(const DeclaredView& p, const doc::AnchorPosition& c) {
  // Without "position" the kind stays as it is. With a current aboveLine position whose
  // space_before is 6, a call giving only spaceAfter 4 yields 6 and 4; a call giving position
  // "custom" drops both and starts from the custom defaults.
  const std::string kind(p.text("position").value_or(kind_name(c)));
  // Guards each std::get below: asking the variant for an alternative it doesn't hold throws, so
  // the old values are taken over only when the kind is unchanged.
  const bool same = kind == kind_name(c);
  if (kind == "inline") {
    doc::InlinePosition out = same ? std::get<doc::InlinePosition>(c) : doc::InlinePosition{};
    if (auto y = p.number("yOffset")) out.y_offset = *y;
    return doc::AnchorPosition(out);
  }
  if (kind == "aboveLine") {
    doc::AboveLinePosition out = same ? std::get<doc::AboveLinePosition>(c) : doc::AboveLinePosition{};
    // No else branch: the declaration has already limited the word to these three, and without
    // "align" the current alignment stays.
    if (auto align = p.text("align")) {
      if (*align == "left") out.align = doc::AnchorAlign::kLeft;
      else if (*align == "center") out.align = doc::AnchorAlign::kCenter;
      else if (*align == "right") out.align = doc::AnchorAlign::kRight;
    }
    if (auto v = p.number("spaceBefore")) out.space_before = *v;
    if (auto v = p.number("spaceAfter")) out.space_after = *v;
    return doc::AnchorPosition(out);
  }
  if (kind == "custom") {
    doc::CustomPosition out;
    if (same) {
      out = std::get<doc::CustomPosition>(c);
    } else {
      // Starting references for an object that was not custom before: across from the text frame,
      // down from the anchor. The reads below can still replace either one.
      out.x_relative = doc::AnchorRelative::kTextFrame;
      out.y_relative = doc::AnchorRelative::kAnchor;
    }
    // From here on each read falls back to what `out` already holds, so the order is fixed: first
    // the base values, then the call's parameters over them.
    out.x_relative = read_anchor_relative_param(p, "xRelative", out.x_relative);
    out.y_relative = read_anchor_relative_param(p, "yRelative", out.y_relative);
    if (auto v = p.number("xOffset")) out.x_offset = *v;
    if (auto v = p.number("yOffset")) out.y_offset = *v;
    out.object_point = read_reference_point_param(p, "objectPoint", out.object_point);
    out.ref_point = read_reference_point_param(p, "refPoint", out.ref_point);
    out.keep_within_column = p.flag("keepWithinColumn").value_or(out.keep_within_column);
    return doc::AnchorPosition(out);
  }
  // A kind that matches none of the branches becomes a plain inline position, so the function
  // returns a valid position on every path.
  return doc::AnchorPosition(doc::InlinePosition{});
}

// Byte offsets of the markers in the whole text. Entry n belongs to `extras->objects[n]`; this
// shared numbering is what "index" means in the commands, so the two lists must be kept in step by
// every edit.
std::vector<std::size_t> marker_offsets(const doc::Story& story) {
  return doc::marker_offsets_in(story.text, doc::kAnchoredObjectMarker, 0, story.text.size());
}

// Names an object by its story and its ordinal among that story's markers. `index` is not a byte
// offset; marker_offsets turns one into the other.
struct AnchoredTarget {
  StoryId story;
  std::size_t index = 0;
};

// Explicit `story` and `index` count only as a pair; with just one of them the text selection
// decides. The pair is returned without being looked up, so each caller has to check that the
// story exists and that the index is in range.
Result<AnchoredTarget, CommandError> resolve_anchored_target(const Engine& engine, const engine::DeclaredView& params,
                                                             std::string_view id) {
  auto story = engine::uint_member(params, "story");
  auto index = engine::uint_member(params, "index");
  if (story && index) return AnchoredTarget{StoryId(*story), *index};
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  const auto& caret = slot->selection.text;
  // A caret with `cell` set is turned down as well, since the offsets compared below are those of
  // the story's own text.
  if (!caret || caret->cell)
    return fail(invalid(id, "give `story` and `index`, or put the insertion point next to an anchored object"));
  const doc::Story* s = doc::story_by_id(*slot->document, caret->story);
  if (!s) return fail(invalid(id, "no such story"));
  // A selection can run backwards, with the focus before the anchor, so the ends are put in order
  // before they are compared with marker offsets.
  const std::size_t lo = std::min(caret->anchor, caret->focus), hi = std::max(caret->anchor, caret->focus);
  const std::vector<std::size_t> offsets = marker_offsets(*s);
  // Three passes, so that the kind of match outranks text order. With markers at 10 and 13, a
  // caret at 13 touches both: the first pass takes object 1, which starts there, before the second
  // could take object 0, which ends there. A caret at 16 reaches object 1 in the second pass. A
  // selection from 8 to 14 falls through to the third, which takes object 0, the first marker
  // wholly inside it.
  auto pick = [&]() -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < offsets.size(); ++i)
      if (offsets[i] == lo) return i;
    for (std::size_t i = 0; i < offsets.size(); ++i)
      if (offsets[i] + kMarkerBytes == lo) return i;
    for (std::size_t i = 0; i < offsets.size(); ++i)
      if (offsets[i] >= lo && offsets[i] + kMarkerBytes <= hi) return i;
    return std::nullopt;
  }();
  if (!pick) return fail(invalid(id, "no anchored object at the insertion point"));
  return AnchoredTarget{caret->story, *pick};
}

// Takes the items off the page and puts their copies into the text as one edit. `copies` must have
// been made before the call, because the originals are gone once the first loop ends. An error
// returns ahead of commit, so the active document keeps its items.
CommandResult apply_anchored_insert(Engine& engine, const std::vector<ItemId>& ids, StoryId story, std::size_t pos,
                                    const std::vector<doc::Item>& copies, const doc::AnchorPosition& position) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  for (ItemId id : ids)
    if (auto removed = doc::remove_item_by_id(edit->doc, id); !removed)
      return fail(engine::command_error_from_doc_error(removed.error()));
  auto end = insert_items_as_anchored(edit->doc, story, pos, copies, position);
  if (!end) return fail(engine::command_error_from_doc_error(end.error()));
  // The old selection may still name items that have just left the page, so it is emptied before
  // the caret is set.
  clear_selection(edit->selection);
  // Anchor and focus are equal, which gives a plain caret after the last marker. Two items
  // inserted at byte 5 leave it at 11.
  edit->selection.text = engine::TextCaret{story, *end, *end, std::nullopt, std::nullopt};
  commit(engine, *edit);
  return json::Value::object({{"pos", static_cast<std::uint64_t>(*end)}, {"story", story.value}});
}

// Reads and checks everything against the active document, without changing it, then hands copies
// to apply_anchored_insert. The insertion place comes from `story` with `pos`, or else from the
// text selection.
CommandResult cmd_anchored_insert(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "anchored.insert";
  const json::Value* list = view.value("ids");
  if (list && !list->is_array()) engine::note_wrong_param_type("ids", "an array");
  if (!list || !list->is_array()) return fail(invalid(kId, "missing ids"));
  std::vector<ItemId> ids;
  for (const json::Value& v : *list->as_array()) {
    // A JSON integer can be held unsigned or signed; both forms are taken, and the sign is tested
    // first because an item id is unsigned.
    if (const std::uint64_t* n = v.as_u64()) ids.emplace_back(*n);
    else if (const std::int64_t* i = v.as_i64(); i && *i >= 0) ids.emplace_back(static_cast<std::uint64_t>(*i));
  }
  // A new object has no earlier position, so the parameters are laid over a default inline one;
  // without any it is simply inline.
  const doc::AnchorPosition position = read_anchor_position(view, doc::InlinePosition{});
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  const doc::Document& d = *slot->document;
  StoryId story;
  std::size_t pos = 0;
  if (auto s = engine::uint_member(view, "story")) {
    story = StoryId(*s);
    const doc::Story* found = doc::story_by_id(d, story);
    // Without `pos` the objects go to the end of the story. For a story that isn't there the value
    // is just 0, and insert_items_as_anchored reports the missing story later.
    pos = engine::uint_member(view, "pos").value_or(found ? found->text.size() : 0);
  } else {
    const auto& caret = slot->selection.text;
    if (!caret || caret->cell) return fail(invalid(kId, "give `story` or place the insertion point in story text"));
    story = caret->story;
    // For a selected range this is its start; the selected text is not replaced, the markers go in
    // front of it.
    pos = std::min(caret->anchor, caret->focus);
  }
  std::vector<doc::Item> copies;
  for (ItemId id : ids) {
    auto loc = doc::locate_item_by_id(d, id);
    auto item = doc::item_by_id(d, id);
    if (!loc || !item) return fail(no_item_error(id));
    bool no_text = true;
    // The check walks into groups too, so a text frame nested in a group also refuses the whole
    // call, before any item has been removed.
    check_no_text_frames(**item, no_text);
    if (!no_text) return fail(invalid(kId, "text frames can't be anchored yet"));
    doc::Item copy = **item;
    // Adds the transforms of the groups above the item. The copy leaves those groups, and without
    // this step a member of a scaled or rotated group would change its look in the text.
    copy.xf = copy.xf.then(doc::item_parent_transform(d, *loc));
    copies.push_back(std::move(copy));
  }
  return apply_anchored_insert(engine, ids, story, pos, copies, position);
}

// The anchored object takes the new position.
CommandResult apply_anchored_options(Engine& engine, const AnchoredTarget& target,
                                     const doc::AnchorPosition& position) {
  // The handler checked the target in the active document; the same check is made here on the copy
  // being edited, since this body indexes the list itself.
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  doc::Story* s = doc::story_by_id_mut(edit->doc, target.story);
  if (!s || target.index >= s->extras->objects.size())
    return fail(invalid("anchored.options", "no such anchored object"));
  s->extras.mut().objects.mut()[target.index].mut().position = position;
  // The position is written straight into the object rather than through a story edit function, so
  // the story's revision has to be raised here.
  ++s->rev;
  commit(engine, *edit);
  // Returns the whole merged position, including the values the call didn't mention.
  return json::Value::object({{"position", doc::anchor_position_to_value(position)}});
}

// Edits an existing position: it finds the target, reads the object's current position and passes
// it as the base for the parameters, so that values not given survive.
CommandResult cmd_anchored_options(Engine& engine, const engine::DeclaredView& params) {
  constexpr std::string_view kId = "anchored.options";
  auto target = resolve_anchored_target(engine, params, kId);
  if (!target) return fail(target.error());
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  const doc::Story* story = doc::story_by_id(*slot->document, target->story);
  // Has to come before the next line, which indexes the list; a target given by explicit numbers
  // has not been looked up yet.
  if (!story || target->index >= story->extras->objects.size()) return fail(invalid(kId, "no such anchored object"));
  return apply_anchored_options(engine, *target, read_anchor_position(params, story->extras->objects[target->index]->position));
}

// The anchored item becomes a page item of `spread` where it is drawn now
// (`placement`), with an id of its own, and its marker leaves the text.
CommandResult apply_anchored_release(Engine& engine, const AnchoredTarget& target, std::size_t marker, doc::Item item,
                                     const Transform& placement, doc::SpreadRef spread) {
  // All steps act on the edit's copy and commit comes last, so a failure after the item is on the
  // spread, such as a missing story, leaves no half-released object in the active document.
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  doc::Document& e = edit->doc;
  // The counter is raised first and then used: from 41 the item gets 42 and the counter stays at
  // 42. The new id lets the released item be selected and returned like other page items.
  item.id = ItemId(++e.next_id);
  // The item's own transform is applied first and the placement after it, so any scaling or
  // rotation it has is kept and then carried to the place where it was drawn.
  item.xf = item.xf.then(placement);
  // The item's layer may have been deleted while it sat in the text, so an unknown one is replaced
  // by the first layer. In a document without layers the value is left alone.
  if (std::none_of(e.layers.begin(), e.layers.end(), [&](const doc::Layer& l) { return l.id == item.layer; }) &&
      !e.layers.empty())
    item.layer = e.layers.front().id;
  // Kept aside because the item is moved into the spread on the next line, and the id is still
  // needed for the selection and the result.
  const ItemId id = item.id;
  if (auto added = doc::add_item_to_spread(e, spread, std::move(item)); !added)
    return fail(engine::command_error_from_doc_error(added.error()));
  doc::Story* s = doc::story_by_id_mut(e, target.story);
  if (!s) return fail(engine::command_error_from_doc_error(doc::DocError::no_such_story(target.story)));
  // `marker` was measured on the active document. It still fits this copy because no step above
  // changes the text; an edit to the story placed before this line would shift it. The end of the
  // range is exclusive.
  doc::delete_story_range(*s, marker, marker + kMarkerBytes);
  select_items(edit->selection, {id});
  commit(engine, *edit);
  return json::Value::object({{"id", id.value}});
}

// Works out three things before any edit: which marker goes, where the object is drawn, and on
// which spread. The last two come from the composed text, because a stored anchored object only
// has a position relative to its text.
CommandResult cmd_anchored_release(Engine& engine, const engine::DeclaredView& params) {
  constexpr std::string_view kId = "anchored.release";
  auto target = resolve_anchored_target(engine, params, kId);
  if (!target) return fail(target.error());
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  const doc::Document& d = *slot->document;
  const doc::Story* story = doc::story_by_id(d, target->story);
  if (!story) return fail(invalid(kId, "no such story"));
  if (target->index >= story->extras->objects.size()) return fail(invalid(kId, "no such anchored object"));
  const std::vector<std::size_t> offsets = marker_offsets(*story);
  // The object list and the markers are checked separately, since the next line indexes the
  // offsets, not the objects.
  if (target->index >= offsets.size()) return fail(invalid(kId, "no mark"));
  const std::size_t marker = offsets[target->index];

  // Where the object is drawn now: its first placement in the composed
  // frames; an object not placed anywhere (overset) keeps its transform.
  Transform placement;
  // The first spread, together with the identity placement above, is what an object gets that no
  // composed frame holds.
  doc::SpreadRef spread = doc::SpreadRef::doc(0);
  auto composed = compose::compose_story_cached(*engine.composition_cache, d, target->story);
  // The frames are searched in order and the search ends at the first one holding the object, so a
  // single placement and spread are used.
  for (const compose::ComposedFrame& frame : composed->frames) {
    auto at = std::find_if(frame.anchors.begin(), frame.anchors.end(),
                           [&](const compose::AnchorPlacement& a) { return a.object == target->index; });
    if (at == frame.anchors.end()) continue;
    auto loc = doc::locate_item_by_id(d, ItemId(frame.frame_id));
    const doc::Item* item = loc ? doc::item_at(d, *loc) : nullptr;
    if (!item) return fail(invalid(kId, "frame not found"));
    // Read in order of application: from the object to its place in the composed text, from the
    // text into the frame's container, then through the groups above the frame to the spread.
    // Changing the order would misplace objects in rotated or grouped frames.
    placement = Transform::translate(at->x, at->y)
                    .then(doc::text_frame_text_transform(d, *item))
                    .then(doc::item_parent_transform(d, *loc));
    spread = loc->spread;
    break;
  }
  // The item goes by value, so the body works on its own copy while the story still owns the
  // anchored one.
  return apply_anchored_release(engine, *target, marker, story->extras->objects[target->index]->item, placement, spread);
}

// Only reads the document. The `index` and `story` in each entry are the pair that the options and
// release commands accept.
CommandResult cmd_anchored_list(Engine& engine, const engine::DeclaredView& params) {
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  const doc::Document& d = *slot->document;
  const auto only = engine::uint_member(params, "story");
  // An unknown story is an error; an empty list therefore means that nothing is anchored in the
  // stories asked about.
  if (only && !doc::story_by_id(d, StoryId{*only}))
    return fail(invalid("anchored.list", "no such story"));
  json::Array out;
  for (const auto& [id, ref] : d.stories) {
    if (only && id.value != *only) continue;
    const std::vector<std::size_t> offsets = marker_offsets(*ref);
    // Stops at the shorter of the two lists, so an entry always has both a marker and an object
    // behind it.
    for (std::size_t n = 0; n < offsets.size() && n < ref->extras->objects.size(); ++n) {
      const doc::AnchoredObject& object = *ref->extras->objects[n];
      const Box b = doc::item_bounds(object.item);
      out.push_back(json::Value::object({{"index", static_cast<std::uint64_t>(n)},
                                         {"pos", static_cast<std::uint64_t>(offsets[n])},
                                         {"position", doc::anchor_position_to_value(object.position)},
                                         {"size", json::Value::array({b.width(), b.height()})},
                                         {"story", id.value}}));
    }
  }
  return json::Value(std::move(out));
}

}  // namespace

// Puts the items in one after the other and returns the byte after the last marker. With `pos` 5,
// three items get markers at 5, 8 and 11 and the result is 14; with no items it is the adjusted
// `pos` itself.
doc::DocResult<std::size_t> insert_items_as_anchored(doc::Document& d, StoryId story, std::size_t pos,
                                                     const std::vector<doc::Item>& items,
                                                     const doc::AnchorPosition& position) {
  doc::Story* s = doc::story_by_id_mut(d, story);
  if (!s) return fail(doc::DocError::no_such_story(story));
  // Never inside a character: a marker there would break the UTF-8 text.
  pos = doc::normalize_offset(s->text, pos);
  for (const doc::Item& item : items) {
    doc::Item placed = item;
    const Box b = doc::item_bounds(placed);
    // Shifts only the translation part, which acts after scaling and rotation. Bounds starting at
    // (20, 30) lower e by 20 and f by 30, so the object begins at (0, 0) and its place comes from
    // the anchor alone.
    placed.xf.e -= b.x0;
    placed.xf.f -= b.y0;
    doc::insert_anchored_object(*s, pos, doc::AnchoredObject{std::move(placed), position});
    // Moves past the marker just written, so the items keep their order; inserting again at the
    // old place would reverse them. The new position lies between characters, which is why
    // adjusting `pos` once before the loop is enough.
    pos += kMarkerBytes;
  }
  return pos;
}

namespace {

// Where an anchored object sits: a kind of position, alignment or
// reference that names none is refused under the readers' shared module
// word, a reference point past 8 is brought to it; offsets and spaces lie
// within the largest page either way.
constexpr std::string_view kAnchorPositions[] = {"inline", "aboveLine", "custom"};
// These are the words that read_anchor_position compares one by one; a word added here also needs
// a branch there, or it would be accepted and change nothing.
constexpr std::string_view kAnchorAligns[] = {"left", "center", "right"};
constexpr std::string_view kAnchorRelatives[] = {"anchor", "textFrame", "columnEdge", "pageMargin", "pageEdge"};
// The range is the same on both sides of zero, so an offset or a space may be negative.
constexpr engine::ParamDecl anchor_length(std::string_view name) {
  return {.name = name, .type = T::kNumber, .minimum = -kSide, .maximum = kSide, .unit = "pt"};
}
// Only the upper end is clamped: 12 becomes 8, while a negative number is refused with `words`.
constexpr engine::ParamDecl anchor_point(std::string_view name, std::string_view words) {
  return {.name = name, .type = T::kInteger, .minimum = 0, .maximum = 8, .clamp = engine::Clamp::kAbove,
          .fault_words = words};
}
// Any value that is no reference, null too.
constexpr engine::ParamDecl anchor_relative(std::string_view name, std::string_view words) {
  // `map_form` admits the map spelling of a reference beside the listed words, matching what
  // read_anchor_relative_param can read.
  return {.name = name, .type = T::kString, .values = kAnchorRelatives, .map_form = true, .fault_words = words,
          .refuses_null = true, .module = "anchored"};
}
// Shared by insert and options. None of the members is required, because a missing one means the
// current or default value; the names have to match the keys read in read_anchor_position.
constexpr engine::ParamDecl kAnchorPositionMembers[] = {
    {.name = "position", .type = T::kString, .values = kAnchorPositions, .own_words = "unknown position `{}`",
     .module = "anchored"},
    anchor_length("yOffset"),
    {.name = "align", .type = T::kString, .values = kAnchorAligns, .own_words = "unknown align `{}`",
     .module = "anchored"},
    anchor_length("spaceBefore"),
    anchor_length("spaceAfter"),
    anchor_relative("xRelative", "`xRelative`: anchor|textFrame|columnEdge|pageMargin|pageEdge"),
    anchor_relative("yRelative", "`yRelative`: anchor|textFrame|columnEdge|pageMargin|pageEdge"),
    anchor_length("xOffset"),
    anchor_point("objectPoint", "`objectPoint` must be a non-negative integer"),
    anchor_point("refPoint", "`refPoint` must be a non-negative integer"),
    {.name = "keepWithinColumn", .type = T::kBool},
};
// The story, and the place in it or the object's index there.
constexpr engine::ParamDecl kStoryMember{.name = "story", .type = T::kInteger, .minimum = 0,
                                         .fault_words = "`story` must be a non-negative integer"};
// Only `ids` is required. `story` and `pos` may be left out because the handler falls back to the
// text selection.
constexpr engine::ParamDecl kAnchorInsertOwn[] = {
    {.name = "ids", .type = T::kArray, .required = true, .minimum = 0, .element = T::kInteger, .own_check = true,
     .ids_of = engine::IdsOf::kObjects},
    kStoryMember,
    {.name = "pos", .type = T::kInteger, .minimum = 0, .hint = "default: the text insertion point",
     .fault_words = "`pos` must be a non-negative integer"},
};
// Joined at compile time from the command's own members and the shared position members, so a
// change to the latter reaches both insert and options.
constexpr auto kAnchorInsertParams = joined<kAnchorInsertOwn, kAnchorPositionMembers>();
const engine::ParamList kAnchorInsert{kAnchorInsertParams};
// The pair that resolve_anchored_target reads. It serves release as it stands and forms the first
// part of the options list.
constexpr engine::ParamDecl kAnchoredObjectMembers[] = {
    kStoryMember,
    {.name = "index", .type = T::kInteger, .minimum = 0, .hint = "default: the object at the insertion point",
     .fault_words = "`index` must be a non-negative integer"},
};
const engine::ParamList kAnchoredObject{kAnchoredObjectMembers};
constexpr auto kAnchorOptionParams = joined<kAnchoredObjectMembers, kAnchorPositionMembers>();
const engine::ParamList kAnchorOptions{kAnchorOptionParams};
constexpr engine::ParamDecl kAnchoredListMembers[] = {kStoryMember};
const engine::ParamList kAnchoredList{kAnchoredListMembers};

}  // namespace

// Ties each command to its handler and its parameter list. The usage texts are written separately
// from the declarations above, so a parameter that is added or renamed has to be changed in both.
std::vector<engine::CommandDescriptor> anchored_commands() {
  using engine::require_document;
  // Ends with the closing brace of the parameter list; the opening one, written as a doubled brace
  // for fmt, comes from the two format strings below.
  constexpr std::string_view kPosition =
      "position?: inline|aboveLine|custom, yOffset?, align?: left|center|right, spaceBefore?, spaceAfter?, "
      "xRelative?/yRelative?: anchor|textFrame|columnEdge|pageMargin|pageEdge, xOffset?, objectPoint?/refPoint?: "
      "0..8, keepWithinColumn?}";
  // Static, so the text is built once and outlives the call, whatever view of it a row keeps.
  static const std::string insert_params =
      fmt::format("{{ids, story?, pos? (default: the text insertion point), {} \u2014 moves the items into the text",
                  kPosition);
  static const std::string options_params =
      fmt::format("{{story?, index? (default: the object at the insertion point), {}", kPosition);
  // The three rows that edit pass true for both flags after their handler; the list, which changes
  // nothing, passes false for both and has no menu path.
  return {
      {std::nullopt, "anchored.insert", "Insert Anchored Object\u2026", kAnchoredMenu, insert_params, require_document,
       cmd_anchored_insert, true, true, {}, &kAnchorInsert},
      {std::nullopt, "anchored.options", "Anchored Object Options\u2026", kAnchoredMenu, options_params,
       require_document, cmd_anchored_options, true, true, {}, &kAnchorOptions},
      {std::nullopt, "anchored.release", "Release", kAnchoredMenu,
       "{story?, index? (default: the object at the insertion point)} \u2014 puts the object back on the page where "
       "it is now and removes it from the text",
       require_document, cmd_anchored_release, true, true, {}, &kAnchoredObject},
      {std::nullopt, "anchored.list", "Anchored Objects", {}, "{story?} \u2192 [{story, index, pos, position, size}]",
       require_document, cmd_anchored_list, false, false, {}, &kAnchoredList},
  };
}

}  // namespace qw::commands
