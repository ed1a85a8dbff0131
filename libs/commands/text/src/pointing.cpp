// Pointing into text: a point of a text frame turned into an offset of its
// story, one of its footnotes or a cell of one of its tables, and the
// commands that place the caret or select there.
#include <fmt/format.h>

#include <cmath>

#include "qw/commands/text/text_commands.hpp"
#include "qw/compose/caret.hpp"
#include "qw/compose/compose.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/compose/notes.hpp"
#include "qw/compose/path_text.hpp"
#include "qw/compose/table_compose.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_slice.hpp"
#include "qw/geom/segments.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/declared_members.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/inspect_rows.hpp"
#include "qw/engine/result_rows.hpp"
#include "text_edit.hpp"

namespace qw::commands {
namespace {

using compose::ComposedStory;
using engine::CellRef;

// Where a point landed in text. `offset` counts within the text that was hit, which is a cell's or
// footnote's own text when `cell` is set and the story's main text otherwise.
struct TextHit {
  StoryId story;
  std::size_t offset = 0;
  // Footnotes are carried here too, with `kFootnoteCellTable` as the table and the footnote's id
  // as the row.
  std::optional<CellRef> cell;
};

// The composer's caret position nearest to a point of a frame.
using PositionFn = std::optional<std::uint64_t> (*)(const ComposedStory&, std::size_t frame, double x, double y);

// Gives the insertion position nearest to the point, for placing and dragging the caret.
std::optional<std::uint64_t> caret_at_point(const ComposedStory& text, std::size_t frame, double x, double y) {
  return compose::text_offset_at_point(text, frame, x, y);
}

// Gives the character under the point instead of the nearest gap between characters, and none when
// no character is found.
std::optional<std::uint64_t> char_at_point(const ComposedStory& text, std::size_t frame, double x, double y) {
  const compose::CharacterHit hit = compose::character_at_point(text, frame, x, y);
  if (!hit.found) return std::nullopt;
  return hit.offset;
}

// The story composed through frame item `frame`, all a point in that frame
// reads: after a keystroke in a long story, the later frames are left for
// whoever reads them.
compose::ComposedStoryRef composed_story(Engine& engine, const doc::Document& document, StoryId story,
                                         std::uint64_t frame) {
  // The cache can stop at the requested frame; without one, the whole story is composed for this
  // call.
  if (compose::CompositionCache* cache = engine::composition_cache_of(engine))
    return compose::compose_story_through(*cache, document, story, frame);
  return std::make_shared<const ComposedStory>(compose::compose_story(document, story, {}));
}

std::optional<std::uint64_t> read_frame(const engine::DeclaredView& params) {
  return engine::uint_member(params, "frame");
}

// Turns a point into a `TextHit`, with `position` deciding whether carets or characters are looked
// for. None means that the item is no text frame, its transform cannot be inverted, or the
// composition lacks the frame. A point that merely misses the text is still a hit, at offset 0.
std::optional<TextHit> hit_test_text_frame(Engine& engine, std::uint64_t frame_id, PositionFn position, Point point) {
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return std::nullopt;
  const doc::Document& document = *slot->document;
  const std::optional<doc::ItemLocation> loc = doc::locate_item_by_id(document, ItemId{frame_id});
  const doc::Item* item = loc ? doc::item_at(document, *loc) : nullptr;
  const doc::TextFrame* frame = item ? item->content.text() : nullptr;
  if (!frame) return std::nullopt;
  // Maps the frame's text coordinates to those the point is given in, so the inverse brings the
  // point into text space. A transform that flattens the frame to nothing has no inverse, and then
  // there is no hit.
  const Transform to_spread = doc::item_parent_transform(document, *loc) * doc::text_frame_text_transform(document, *item);
  const std::optional<Transform> to_text = to_spread.invert();
  if (!to_text) return std::nullopt;
  const Point p = to_text->apply(point);

  const compose::ComposedStoryRef composed = composed_story(engine, document, frame->story, frame_id);
  std::optional<std::size_t> index;
  for (std::size_t i = 0; i < composed->frames.size(); ++i)
    if (composed->frames[i].frame_id == frame_id) index = i;
  if (!index) return std::nullopt;
  // Text on a path is one line laid along the path: the point is taken at
  // its distance along the path, less where the text starts, on that line.
  if (frame->options->path) {
    const std::optional<compose::TypeOnPathGeometry> along =
        compose::build_type_on_path_segments(*item, composed->frames[*index].lines);
    // The path lies in the item's own space, so the point is mapped with the item's transform and
    // not with the text transform used above.
    const std::optional<Transform> to_own = (doc::item_parent_transform(document, *loc) * item->xf).invert();
    if (along && to_own) {
      const geom::SegmentedPath path{along->segments, along->total_length, along->flip};
      // With the nearest spot 30 along the path and the text starting at 12, x is 18 on the line.
      // When the geometry cannot be built, control falls through to the ordinary hit test.
      const double x = geom::find_nearest_path_offset(path, to_own->apply(point)) - along->start;
      return TextHit{frame->story, position(*composed, *index, x, along->first_baseline).value_or(0), std::nullopt};
    }
  }
  // Handed to the table and footnote tests, which call it with the composed body of a cell or
  // note; frame 0 is the one looked at there.
  const compose::OffsetAtPointFn locate = [&](const ComposedStory& body, Point at) {
    return position(body, 0, at.x, at.y);
  };
  // Cells are tried first, then footnotes, and the main text takes what is left.
  if (const std::optional<compose::CellHit> cell = compose::hit_test_table_cell(*composed, *index, p, locate))
    return TextHit{frame->story, cell->offset, CellRef{cell->table, cell->row, cell->column}};
  const std::optional<compose::NoteHit> note = compose::hit_test_footnotes(*composed, *index, p, locate);
  if (note)
    return TextHit{frame->story, note->offset, CellRef{kFootnoteCellTable, note->footnote_id, 0}};
  return TextHit{frame->story, position(*composed, *index, p.x, p.y).value_or(0), std::nullopt};
}

// Offsets can be compared just when story and cell both agree, since a cell counts from its own
// start. The frame is left out, so threaded frames of one story count as the same text.
bool same_target(const engine::TextCaret& caret, const TextHit& hit) {
  return caret.story == hit.story && caret.cell == hit.cell;
}

// Whether the hit lies inside the selected range (not at its end) of the
// same text; an insertion point holds nothing.
bool hit_in_text_selection(const TextHit& hit, const engine::TextCaret& selection) {
  // The anchor may lie after the focus when the selection was dragged backwards.
  const std::size_t start = std::min(selection.anchor, selection.focus);
  const std::size_t end = std::max(selection.anchor, selection.focus);
  // For a selection from 4 to 9, hits at 4 and 8 are inside and a hit at 9 is not.
  return same_target(selection, hit) && start < end && start <= hit.offset && hit.offset < end;
}

json::Value cell_json(const std::optional<CellRef>& cell) {
  if (!cell) return json::Value(nullptr);
  return engine::table_cell_ref_to_value(*cell);
}

// Shared by placing and extending. Placing sets both ends to the hit, unless the press falls on
// selected text; that press may start a drag, so the selection stays and `text.release` settles
// it. Extending keeps the anchor and moves the focus, or selects whole cells once the drag crosses
// into another cell of the same table.
CommandResult place_or_extend_caret(Engine& engine, const engine::DeclaredView& params, bool extend) {
  constexpr std::string_view kId = "text.placeCaret";
  auto found = engine::get_active_document_slot(engine);
  if (!found) return fail(found.error());
  const std::optional<std::uint64_t> frame_id = read_frame(params);
  if (!frame_id) return fail(engine::invalid_params_error(kId, "missing frame"));
  const Point point = engine::read_point_param(params, "point").value_or(Point{0, 0});

  // An empty frame becomes a text frame first, unless it is locked.
  {
    // These references point into the current document and end with the block, because the command
    // run below edits that document.
    const doc::Document& document = *(*found)->document;
    const std::optional<doc::ItemLocation> loc = doc::locate_item_by_id(document, ItemId{*frame_id});
    const doc::Item* item = loc ? doc::item_at(document, *loc) : nullptr;
    if (item && std::holds_alternative<doc::Content::Unassigned>(item->content.value)) {
      // A lock on the item or on its layer both count.
      bool locked = item->locked;
      for (const doc::Layer& layer : document.layers)
        if (layer.id == item->layer && layer.locked) locked = true;
      if (locked) return fail(engine::invalid_params_error(kId, "the frame is locked"));
      auto converted = engine::execute_command(
          engine, "object.content",
          json::Value::object({{"ids", json::Value::array({*frame_id})}, {"type", "text"}}));
      if (!converted) return fail(converted.error());
    }
  }

  const std::optional<TextHit> hit = hit_test_text_frame(engine, *frame_id, caret_at_point, point);
  if (!hit) return fail(engine::invalid_params_error(kId, "not a text frame"));
  // The slot is fetched again because the conversion above may have run a command since `found`
  // was read.
  engine::DocumentSlot& slot = *engine::active_slot(engine);
  // A reference into the selection, so what is needed from it is read before `set_text_selection`
  // overwrites it.
  const std::optional<engine::TextCaret>& current = slot.selection.text;
  std::size_t anchor = hit->offset;
  if (extend) {
    // The press was on selected text, so this drag carries that text and must not change the
    // selection.
    if (engine.press_in_selection) return json::Value::object({{"dragging", true}, {"story", hit->story.value}});
    // Footnotes are excluded because their references share one table value and would pass for
    // cells of a common table. Two hits in the same cell go on to the ordinary text selection
    // below.
    if (current && current->story == hit->story && current->cell && hit->cell &&
        current->cell->table != kFootnoteCellTable && current->cell->table == hit->cell->table &&
        !(*current->cell == *hit->cell)) {
      const CellRef& a = *current->cell;
      const CellRef& b = *hit->cell;
      // Row and column indexes of cells the click found: far below 2^32.
      auto index = [](std::uint64_t i) { return static_cast<std::uint32_t>(i); };
      // Ordering the corners makes the drag's direction irrelevant: from row 3, column 1 to row 1,
      // column 2 gives rows 1 to 3 and columns 1 to 2. The text caret is left alone, so the next
      // drag step still measures from the starting cell.
      slot.selection.cells = engine::CellSelection{hit->story,
                                                   a.table,
                                                   index(std::min(a.row, b.row)),
                                                   index(std::min(a.column, b.column)),
                                                   index(std::max(a.row, b.row)),
                                                   index(std::max(a.column, b.column))};
      // The addition stops at the maximum, so the counter cannot wrap to a lower value.
      slot.generation = engine::saturating_add(slot.generation, 1);
      const engine::CellSelection& c = *slot.selection.cells;
      return json::Value::object(
          {{"cell", engine::cell_range_to_value(doc::CellRange{c.r0, c.c0, c.r1, c.c1})},
           {"story", hit->story.value}});
    }
    // An anchor in another text has no meaning here; without a match the anchor stays at the hit
    // and the selection is an insertion point.
    if (current && same_target(*current, *hit)) anchor = current->anchor;
  } else if (current) {
    // Remembered for the `text.extendTo` and `text.release` calls that follow this press.
    engine.press_in_selection = hit_in_text_selection(*hit, *current);
    if (engine.press_in_selection) return json::Value::object({{"dragging", true}, {"story", hit->story.value}});
  } else {
    // With no text selection there is nothing to drag, so a flag left by an earlier press is
    // cleared.
    engine.press_in_selection = false;
  }
  set_text_selection(slot, engine::TextCaret{hit->story, anchor, hit->offset, ItemId{*frame_id}, hit->cell});
  // The pending format belonged to the former caret position.
  engine.caret_format.reset();
  return json::Value::object({{"cell", cell_json(hit->cell)}, {"pos", hit->offset}, {"story", hit->story.value}});
}

// The composed line holding the offset: the first with start <= offset <
// end, else the first with start <= offset <= end.
std::optional<std::pair<std::size_t, std::size_t>> line_range_at(const ComposedStory& text, std::size_t offset) {
  for (bool closed_end : {false, true})
    for (const auto& frame : text.frames)
      for (const auto& line : frame.lines)
        if (line.start <= offset && (offset < line.end || (closed_end && offset == line.end)))
          return std::pair<std::size_t, std::size_t>{line.start, line.end};
  return std::nullopt;
}

// The selection of a range found at a point.
json::Value select_found_range(Engine& engine, std::uint64_t frame, const TextHit& hit, std::size_t anchor,
                               std::size_t focus) {
  // The frame is stored with the selection, which lets `text.exitToFrame` return to the frame that
  // was clicked.
  set_text_selection(*engine::active_slot(engine), engine::TextCaret{hit.story, anchor, focus, ItemId{frame}, hit.cell});
  return json::Value::object({{"anchor", anchor}, {"focus", focus}, {"story", hit.story.value}});
}

// Selects the unit around the character at a point. The unit is looked up in the text that was
// hit, so "story" within a cell or footnote means that text alone. Unlike the other pointing
// commands, a missing point is refused.
CommandResult select_text_unit_at_point(Engine& engine, const engine::DeclaredView& params, std::string_view unit) {
  constexpr std::string_view kId = "text.selectAt";
  auto found = engine::get_active_document_slot(engine);
  if (!found) return fail(found.error());
  const std::optional<std::uint64_t> frame = read_frame(params);
  if (!frame) return fail(engine::invalid_params_error(kId, "missing frame"));
  const std::optional<Point> point = engine::read_point_param(params, "point");
  if (!point) return fail(engine::invalid_params_error(kId, "missing point"));
  // Asks for the character, not the nearest caret: on the right half of a word's last letter, the
  // nearest caret is the one after the word, which could pick the wrong unit.
  const std::optional<TextHit> hit = hit_test_text_frame(engine, *frame, char_at_point, *point);
  if (!hit) return fail(engine::invalid_params_error(kId, "not a text frame"));
  // Built to pass the hit's story and cell to `sub_target_of`.
  const engine::TextCaret as_caret{hit->story, 0, 0, std::nullopt, hit->cell};
  const doc::Document& document = *(*found)->document;
  const doc::Story* target = doc::text_target(document, hit->story, sub_target_of(as_caret));
  if (!target) return fail(no_such_story(hit->story));
  const std::string_view text = target->text;
  const std::size_t pos = doc::normalize_offset(text, hit->offset);
  // Starts as an empty range at the hit, which is what remains when no composed line holds the
  // offset.
  std::pair<std::size_t, std::size_t> range{pos, pos};
  if (unit == "word") {
    range = word_range_at(text, pos);
  } else if (unit == "line") {
    // Line ends exist just in the composition, so this unit needs the composed text of the same
    // cell or note.
    const compose::ComposedStoryRef composed = composed_story(engine, document, hit->story, *frame);
    if (auto line = line_range_at(composed_text_of_target(*composed, sub_target_of(as_caret)), pos)) range = *line;
  } else if (unit == "paragraph") {
    const auto [start, end] = paragraph_bounds_at(text, pos);
    // Takes in one position past the paragraph's end, capped at the text's length: in a text of
    // length 5, bounds 0 and 2 give 0 to 3, while 3 and 5 stay as they are. `text.selectParagraph`
    // uses the bounds without this step.
    range = {start, std::min(end + 1, text.size())};
  } else if (unit == "story") {
    range = {0, text.size()};
  } else {
    return fail(engine::invalid_params_error_owned(
        kId, fmt::format("unknown unit `{}` (word, line, paragraph or story)", unit)));
  }
  // Clearing the flag makes the `text.release` after this click do nothing, so the new selection
  // survives it. An unknown unit has returned by now, with the state untouched.
  engine.press_in_selection = false;
  engine.caret_format.reset();
  return select_found_range(engine, *frame, *hit, range.first, range.second);
}

using RangeFn = std::pair<std::size_t, std::size_t> (*)(std::string_view text, std::size_t pos);

// Selects whatever `range_of` returns for the hit text and offset; the first value becomes the
// anchor, the second the focus. A missing point is read as the origin.
CommandResult select_range_at_point(Engine& engine, const engine::DeclaredView& params, std::string_view id,
                                    RangeFn range_of) {
  auto found = engine::get_active_document_slot(engine);
  if (!found) return fail(found.error());
  const std::optional<std::uint64_t> frame = read_frame(params);
  if (!frame) return fail(engine::invalid_params_error(id, "missing frame"));
  const Point point = engine::read_point_param(params, "point").value_or(Point{0, 0});
  const std::optional<TextHit> hit = hit_test_text_frame(engine, *frame, caret_at_point, point);
  if (!hit) return fail(engine::invalid_params_error(id, "not a text frame"));
  const engine::TextCaret as_caret{hit->story, 0, 0, std::nullopt, hit->cell};
  const doc::Story* target = doc::text_target(*(*found)->document, hit->story, sub_target_of(as_caret));
  // `range_of` must accept an empty text, which it also gets when the target cannot be found.
  const std::string_view text = target ? std::string_view(target->text) : std::string_view();
  const auto [anchor, focus] = range_of(text, doc::normalize_offset(text, hit->offset));
  return select_found_range(engine, *frame, *hit, anchor, focus);
}

}  // namespace

CommandResult cmd_text_select_word(Engine& engine, const engine::DeclaredView& params) {
  return select_text_unit_at_point(engine, params, "word");
}

CommandResult cmd_text_select_at(Engine& engine, const engine::DeclaredView& view) {
  // Without a `unit` this does the same as `text.selectWord`.
  return select_text_unit_at_point(engine, view, engine::text_member(view, "unit").value_or("word"));
}

CommandResult cmd_text_select_sentence(Engine& engine, const engine::DeclaredView& params) {
  return select_range_at_point(engine, params, "text.selectSentence", sentence_bounds_at);
}

CommandResult cmd_text_select_paragraph(Engine& engine, const engine::DeclaredView& params) {
  return select_range_at_point(engine, params, "text.selectParagraph", paragraph_bounds_at);
}

CommandResult cmd_text_select_story(Engine& engine, const engine::DeclaredView& params) {
  // The offset is ignored, but the point still matters: it decides whether the main text, a cell
  // or a footnote is selected.
  return select_range_at_point(engine, params, "text.selectStory", [](std::string_view text, std::size_t) {
    return std::pair<std::size_t, std::size_t>{0, text.size()};
  });
}

// Swaps a text selection for its frame. Cells are deselected and the generation is raised even
// when no text was selected.
CommandResult cmd_text_exit_to_frame(Engine& engine, const engine::DeclaredView&) {
  auto found = engine::get_active_document_slot(engine);
  if (!found) return fail(found.error());
  engine::DocumentSlot& slot = **found;
  if (slot.selection.text) {
    // Copied because the reset on the next line destroys the original.
    const engine::TextCaret caret = *slot.selection.text;
    slot.selection.text.reset();
    // The frame the caret was placed in is preferred, then the story's first frame. With neither,
    // the selected items stay as they were.
    std::optional<ItemId> frame = caret.frame;
    if (!frame)
      if (const doc::Story* story = doc::story_by_id(*slot.document, caret.story); story && !story->frames.empty())
        frame = ItemId{story->frames.front()};
    if (frame) slot.selection.items = {frame->value};
  }
  slot.selection.cells.reset();
  slot.generation = engine::saturating_add(slot.generation, 1);
  return json::Value(nullptr);
}

CommandResult cmd_text_place_caret(Engine& engine, const engine::DeclaredView& params) {
  return place_or_extend_caret(engine, params, false);
}

CommandResult cmd_text_extend_to(Engine& engine, const engine::DeclaredView& params) {
  return place_or_extend_caret(engine, params, true);
}

}  // namespace qw::commands

namespace qw::commands {
namespace {

// Moves (or copies) the selected range to the drop offset of the same text
// and selects it there.
CommandResult apply_text_release(Engine& engine, const TextHit& hit, std::size_t start, std::size_t end, bool copy,
                                 std::uint64_t frame) {
  // The caller has checked that a text selection exists and that the hit is in the same text; both
  // are used here without a test.
  engine::DocumentSlot& slot = *engine::active_slot(engine);
  const engine::TextCaret caret = *slot.selection.text;
  // The edit is made on a copy and committed at the end, so a missing target leaves the document
  // as it was.
  doc::Document edited = engine::clone_document_snapshot(*slot.document);
  engine::SelectionState selection = slot.selection;
  doc::Story* target = doc::text_target_mut(edited, caret.story, sub_target_of(caret));
  if (!target) return fail(no_such_story(caret.story));
  start = doc::normalize_offset(target->text, start);
  end = doc::normalize_offset(target->text, end);
  // The three offsets are normalized against the unedited text, since they were measured in it.
  std::size_t drop = doc::normalize_offset(target->text, hit.offset);
  // Must come before the deletion, which removes the text it takes.
  const doc::StorySlice slice = doc::extract_story_slice(*target, start, end);
  if (!copy) {
    doc::delete_story_range(*target, start, end);
    // Deleting text before the drop point moves that point back. Moving 2 to 6 to offset 10 gives
    // 10 - min(8, 4) = 6; a drop before the range is unaffected.
    if (drop > start) drop -= std::min(drop - start, end - start);
  }
  // Returns the offset after the inserted text, so `drop` to `after` is the new selection and
  // their difference the length moved.
  const std::size_t after = doc::insert_story_slice(*target, drop, slice);
  selection.text = engine::TextCaret{caret.story, drop, after, ItemId{frame}, hit.cell};
  engine::commit_document(engine, slot, std::move(edited), std::move(selection));
  return json::Value::object({{"at", drop}, {"moved", after - drop}});
}

}  // namespace

// Finishes a press that began on selected text: without movement it becomes a plain click, with
// movement the text is moved or copied to the point.
CommandResult cmd_text_release(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "text.release";
  const bool pressed_in_selection = engine.press_in_selection;
  // Cleared before the first return, so no way out of this command leaves the flag set for a later
  // release.
  engine.press_in_selection = false;
  // A press elsewhere was already handled when the caret was placed.
  if (!pressed_in_selection) return json::Value(nullptr);
  const std::optional<std::uint64_t> frame = read_frame(view);
  if (!frame) return fail(engine::invalid_params_error(kId, "missing frame"));
  const Point point = engine::read_point_param(view, "point").value_or(Point{0, 0});
  auto flag = [&](std::string_view key) { return view.flag(key).value_or(false); };

  if (!flag("moved")) {
    // The selection has to go first. Otherwise `place_or_extend_caret` would find the hit inside
    // it and report a drag again instead of placing the caret.
    if (engine::DocumentSlot* slot = engine::active_slot(engine)) slot->selection.text.reset();
    // JSON has no form for infinity or NaN, so such a coordinate is passed on as null.
    auto coordinate = [](double v) { return std::isfinite(v) ? json::Value(v) : json::Value(nullptr); };
    const json::Value click = json::Value::object(
        {{"frame", *frame}, {"point", json::Value::array({coordinate(point.x), coordinate(point.y)})}});
    return place_or_extend_caret(engine, engine::DeclaredView(click), false);
  }

  auto found = engine::get_active_document_slot(engine);
  if (!found) return fail(found.error());
  // The selection may have gone since the press; then there is nothing to drop.
  if (!(*found)->selection.text) return json::Value(nullptr);
  const engine::TextCaret caret = *(*found)->selection.text;
  const std::optional<TextHit> hit = hit_test_text_frame(engine, *frame, caret_at_point, point);
  // Text is dropped within its own text alone; a release over another story, cell or footnote
  // changes nothing.
  if (!hit || !same_target(caret, *hit)) return json::Value(nullptr);
  const std::size_t start = std::min(caret.anchor, caret.focus);
  const std::size_t end = std::max(caret.anchor, caret.focus);
  const bool copy = flag("copy");
  // Moving a range into itself changes nothing and is skipped. A copy dropped there goes ahead and
  // inserts the text a second time.
  if (start <= hit->offset && hit->offset < end && !copy) return json::Value(nullptr);
  return apply_text_release(engine, *hit, start, end, copy, *frame);
}

}  // namespace qw::commands
